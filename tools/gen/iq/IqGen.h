#pragma once
// Test signals for the radio receivers, made without any of the receivers' code: Mode S / ADS-B
// scenes near 52 N 10 E as 2 MS/s unsigned 8-bit I/Q (UC8) with a truth table, or as the USB
// unit's "*hex;\r\n" text; and ILS localizer or glideslope carriers at 300 kS/s.
#include <cstdint>
#include <string>
#include <vector>

namespace iqgen {

// Mode S frames: the parity is computed by plain long division with the generator 0x1FFF409.
uint32_t modeSParity(const std::vector<uint8_t>& frame);  // over all but the last 3 bytes
std::vector<uint8_t> df17Identification(uint32_t icao, const std::string& callsign);
// Airborne position (type 11) with the 12-bit altitude in 25 ft steps.
std::vector<uint8_t> df17Position(uint32_t icao, double latitude, double longitude, double altitudeFeet, bool odd);
// Airborne velocity, subtype 1: east and north in knots, vertical rate in feet per minute.
std::vector<uint8_t> df17Velocity(uint32_t icao, double eastKnots, double northKnots, int verticalRateFpm);
std::vector<uint8_t> df11AllCall(uint32_t icao, int capability);
// DF 4 and 20 carry the altitude (25 ft steps), DF 5 and 21 the identity (squawk); the last three
// bytes are the parity exclusive-or the address.
std::vector<uint8_t> surveillanceReply(int df, uint32_t icao, double altitudeFeet, int squawk);
std::string hex(const std::vector<uint8_t>& frame);  // upper case

struct SceneOptions {
    uint32_t seed = 1;
    double seconds = 1.0;
    int aircraft = 8;
    double snrDb = 30.0;             // pulse power against the noise power of one sample
    double levelDb = -6.0;           // pulse amplitude of the strongest aircraft against full scale
    double levelSpreadDb = 10.0;     // weaker aircraft down to this much below
    double carrierOffsetHz = 0.0;    // each aircraft gets up to this, either sign
    double timingJitter = 1.0;       // start times anywhere within this fraction of a sample
    double fixedOffset = -1.0;       // 0 .. 1: every start this far into a 2 MS/s sample instead
    bool overlaps = false;           // let frames overlap in time
    double framesPerSecond = 6.0;    // each aircraft, on average
    // Samples a second: 2 MS/s for our receivers; the same scene (frames and times) renders at
    // 2.4 MS/s for a peer decoder that reads only that rate.
    double sampleRate = 2000000.0;
};

struct TruthRow {
    double time = 0.0;  // seconds from the start of the recording to the preamble
    std::string hex;
    int df = 0;
    uint32_t icao = 0;
    double latitude = 0.0, longitude = 0.0, altitudeFeet = 0.0;  // the aircraft at that time
    bool overlapped = false;
    bool odd = false;  // position frames: the CPR format
};

struct Scene {
    std::vector<uint8_t> iq;  // UC8 at the scene's sample rate, 127.5 is zero
    std::vector<TruthRow> truth;
};

Scene makeScene(const SceneOptions& options);
std::string truthCsv(const std::vector<TruthRow>& truth);
// The frames as the USB unit sends them: "*" + hex + ";\r\n" each.
std::string unitText(const std::vector<TruthRow>& truth);

struct IlsOptions {
    uint32_t seed = 1;
    double seconds = 1.0;
    int sampleRate = 300000;
    double carrierLevel = 0.5;    // of full scale; 0: no carrier, noise only
    double depth90 = 0.2;
    double depth150 = 0.2;
    double identDepth = 0.0;      // 1020 Hz ident keyed in Morse
    std::string ident = "IVNT";
    double snrDb = 40.0;          // carrier power against the noise power of one sample
    double carrierOffsetHz = 0.0;
};

std::vector<uint8_t> makeIls(const IlsOptions& options);

}  // namespace iqgen
