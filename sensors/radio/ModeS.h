#pragma once
// Mode S downlink frames at 1090 MHz: parity (CRC-24, generator 0xFFF409), single-bit repair,
// address recovery from the address/parity field, the altitude and identity codes and the
// extended squitter messages the traffic display uses (identification, airborne position,
// airborne velocity); and the demodulator that finds frames in 2 MS/s magnitudes.
//
// A ModeSDecoder belongs to one thread: it keeps the cache of addresses heard in good DF 11 and
// 17 frames, against which the frames that carry their address only inside the parity are checked.
#include <cstddef>
#include <cstdint>
#include <functional>

struct modesMessage {
    unsigned char msg[14] = {};
    int bits = 56;
    int df = 0;
    uint32_t crc = 0;  // the parity received
    bool crcOk = false;
    int errorBit = -1;  // the repaired bit, -1 when none
    int ca = 0;
    unsigned char aa[3] = {};  // address, most significant byte first
    int metype = 0;
    int mesub = 0;
    int identity = 0;
    bool altitudeKnown = false;  // false: the frame's altitude code carries no usable value
    int altitude = 0;
    int unit = 0;  // 0 feet, 1 metres
    char flight[9] = {};
    int fflag = 0;  // 1: odd CPR frame
    int rawLatitude = 0;
    int rawLongitude = 0;
    // Airborne velocity (type 19, subtypes 1 and 2); each part only when the frame carries it.
    bool velocityKnown = false;
    double speed = 0.0;    // knots over ground
    double heading = 0.0;  // degrees true, 0 .. 360
    bool vertRateKnown = false;
    int vertRateSign = 0;  // 1: descending
    int vertRate = 0;      // the raw value, 64 ft/min steps plus 1

    uint32_t address() const { return (uint32_t(aa[0]) << 16) | (uint32_t(aa[1]) << 8) | aa[2]; }
};

class ModeSDecoder {
public:
    // Parity of a frame of bits 56 or 112: the CRC-24 of all but its last 24 bits.
    static uint32_t modesChecksum(const unsigned char* msg, int bits);
    static int modesMessageLenByType(int df);
    // 360 * sqrt(i^2 + j^2) for i, j in 0 .. 128, rounded; index i * 129 + j.
    static const uint16_t* magnitudeTable();
    // One magnitude per interleaved unsigned 8-bit I/Q pair (127 is zero).
    static void computeMagnitudeVector(const unsigned char* iq, size_t pairs, uint16_t* magnitudes);

    // Decodes 14 bytes (a short frame in the first 7). nowSecs: wall-clock seconds, for the cache.
    void decodeModesMessage(modesMessage& mm, const unsigned char* bytes, int64_t nowSecs);
    // Finds frames in count magnitudes (0.5 us each) and hands every frame whose parity checks to
    // found. The magnitudes are restored after a phase-corrected retry.
    void detectModeS(uint16_t* m, size_t count, int64_t nowSecs, const std::function<void(const modesMessage&)>& found);

    void addRecentlySeenICAOAddr(uint32_t addr, int64_t nowSecs);
    bool ICAOAddressWasRecentlySeen(uint32_t addr, int64_t nowSecs) const;
    static uint32_t ICAOCacheHashAddress(uint32_t a);

    static constexpr int kCacheSize = 1024;
    static constexpr int kCacheSeconds = 60;

private:
    int fixSingleBitErrors(unsigned char* msg, int bits) const;
    bool bruteForceAP(const unsigned char* msg, modesMessage& mm, int64_t nowSecs) const;

    uint32_t cacheAddr[kCacheSize] = {};
    uint32_t cacheTime[kCacheSize] = {};
};
