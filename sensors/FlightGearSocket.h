#pragma once
// The FlightGear simulator's flight record: one datagram of exactly 168 bytes, no header, every
// double an IEEE 754 binary64 and every int32 two's complement, all big-endian. FlightGear sends
// it through the generic protocol in data/flightgear/; the field order below is the wire order.
#include <cstdint>
#include <memory>
#include <string>

class IPv4UDPSocket;

struct FlightGearData {
    double rotation[3] = {};  // pitch (nose up), true heading, bank (right wing down); radians
    double rate[3] = {};      // decoded, not used
    double accX = 0.0;        // acceleration in the unit of the acceleration record
    double accY = 0.0;
    double accZ = 0.0;
    double groundTrack = 0.0;    // degrees
    double groundSpeed = 0.0;    // knots
    double altitude = 0.0;       // metres
    double latitude = 0.0;       // degrees
    double longitude = 0.0;      // degrees
    double verticalSpeed = 0.0;  // metres per second
    double temperature = 0.0;    // degrees C
    int32_t utcHour = 0;
    int32_t utcMinute = 0;
    int32_t utcSecond = 0;
    int32_t day = 0;
    int32_t month = 0;
    int32_t year = 0;       // as sent
    double pressure = 0.0;  // hPa
    double kias = 0.0;      // knots

    // Thirteen diagnostic lines on standard output; nothing in the program calls it.
    void print() const;
};

constexpr int kFlightGearRecordLength = 168;

// Decodes one datagram; false (out untouched) unless it is exactly one record long.
bool decodeFlightGearRecord(const unsigned char* data, int length, FlightGearData& out);
// The wire form of a record (tests and the fuzz target feed it back through the decoder).
void encodeFlightGearRecord(const FlightGearData& in, unsigned char out[kFlightGearRecordLength]);

// Receives FlightGear records on a UDP port without ever blocking.
class FlightGearSocket {
public:
    // Binds at once to port on bindAddress (an IPv4 literal; "0.0.0.0" listens on every
    // interface). A failed bind is logged once and leaves a socket that never receives.
    explicit FlightGearSocket(int port, const std::string& bindAddress = "127.0.0.1");
    ~FlightGearSocket();
    FlightGearSocket(const FlightGearSocket&) = delete;
    FlightGearSocket& operator=(const FlightGearSocket&) = delete;

    // Reads one queued datagram. True when it was one record, decoded into out. A datagram of
    // another length is reported (rate-limited) and dropped, and the answer is false, as when
    // nothing is queued.
    bool recv(FlightGearData& out);

    bool isBound() const { return bound; }
    // The system's handle (tests read the port a bind to port 0 obtained).
    int getSocketHandle() const;

    // Room for ten records: a longer datagram is cut there and refused by its length.
    static constexpr int kBufferSize = 10 * kFlightGearRecordLength;

private:
    std::unique_ptr<IPv4UDPSocket> socket;
    bool bound = false;
    std::unique_ptr<unsigned char[]> buffer;
};
