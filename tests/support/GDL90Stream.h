#pragma once
// Builders of GDL 90 messages and frames for tests and benchmarks. Each builder takes its values
// in the units a pilot reads (degrees, feet, knots, feet per minute) and encodes them with the
// scalings of the GDL 90 interface document and of the ForeFlight and Stratux extensions, so a
// test can send a frame and compare the decoded records with the values it put in.
//
//     gdl90stream::Traffic t;
//     t.address = 0xABCDEF;
//     t.latitude = 47.5;
//     sender.send(t.frame());
//
// message() gives the unstuffed message (id and data), frame() the complete byte-stuffed frame
// with its check sequence. A field left empty (std::nullopt) is sent as "not available".
// LoopbackSender sends datagrams to a port on 127.0.0.1 and nowhere else.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "WaitLimits.h"
#include "sensors/GDL90Helpers.h"

namespace gdl90stream {

using Bytes = std::vector<unsigned char>;

inline Bytes frameOf(const Bytes& message) {
    return createGDL90Message(message.data(), static_cast<unsigned>(message.size()));
}

// Several frames back to back, as one datagram or one stretch of a serial stream.
inline Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

namespace detail {

inline void put16be(Bytes& b, std::size_t at, unsigned v) {
    b[at] = static_cast<unsigned char>((v >> 8) & 0xFF);
    b[at + 1] = static_cast<unsigned char>(v & 0xFF);
}

inline void put24be(Bytes& b, std::size_t at, uint32_t v) {
    b[at] = static_cast<unsigned char>((v >> 16) & 0xFF);
    b[at + 1] = static_cast<unsigned char>((v >> 8) & 0xFF);
    b[at + 2] = static_cast<unsigned char>(v & 0xFF);
}

// value / step rounded to the nearest integer and kept within [lo, hi].
inline long scaled(double value, double step, long lo, long hi) {
    return std::clamp(std::lround(value / step), lo, hi);
}

// A signed tenth (or other fraction) in 16 bits, with `invalid` for a missing value. The
// invalid pattern itself is never produced by a present value.
inline unsigned signed16(const std::optional<double>& value, double step, unsigned invalid) {
    if (!value) return invalid;
    const long raw = scaled(*value, step, -32767, 32766);
    return static_cast<unsigned>(raw) & 0xFFFFu;
}

// Text in a fixed-width field: cut to width, padded with `pad`.
inline void putText(Bytes& b, std::size_t at, std::size_t width, const std::string& text, unsigned char pad) {
    for (std::size_t i = 0; i < width; ++i) b[at + i] = i < text.size() ? static_cast<unsigned char>(text[i]) : pad;
}

}  // namespace detail

// One latitude or longitude step of the traffic and ownship reports: 180 / 2^23 degrees.
constexpr double kSemicircleStep = 180.0 / 8388608.0;

// Heartbeat (id 0x00).
struct Heartbeat {
    bool gpsPositionValid = true;    // status byte 1, bit 7
    bool uatInitialized = true;      // status byte 1, bit 0
    bool utcOk = true;               // status byte 2, bit 0
    unsigned char otherStatus1 = 0;  // further status bits, ORed in as given
    unsigned char otherStatus2 = 0;
    uint32_t secondsSinceMidnight = 0;  // 17 bits
    unsigned uplinkCount = 0;           // 5 bits
    unsigned basicAndLongCount = 0;     // 10 bits

    Bytes message() const {
        Bytes b(7, 0);
        b[1] = static_cast<unsigned char>(otherStatus1 | (gpsPositionValid ? 0x80 : 0) | (uatInitialized ? 0x01 : 0));
        b[2] = static_cast<unsigned char>((otherStatus2 & 0x7E) | ((secondsSinceMidnight >> 9) & 0x80) |
                                          (utcOk ? 0x01 : 0));
        b[3] = static_cast<unsigned char>(secondsSinceMidnight & 0xFF);
        b[4] = static_cast<unsigned char>((secondsSinceMidnight >> 8) & 0xFF);
        b[5] = static_cast<unsigned char>(((uplinkCount & 0x1F) << 3) | ((basicAndLongCount >> 8) & 0x03));
        b[6] = static_cast<unsigned char>(basicAndLongCount & 0xFF);
        return b;
    }
    Bytes frame() const { return frameOf(message()); }
};

// Traffic Report (id 0x14); the Ownship Report (id 0x0A) has the same layout.
struct Traffic {
    enum TrackType { Invalid = 0, TrueTrack = 1, MagneticHeading = 2, TrueHeading = 3 };

    unsigned char id = 0x14;
    bool alert = false;
    unsigned addressType = 0;  // 0 ADS-B with ICAO address, 1 self-assigned, ...
    uint32_t address = 0;      // 24 bits
    // Degrees. Both 0 with NIC 0 reads as "no position".
    double latitude = 0.0;
    double longitude = 0.0;
    std::optional<double> pressureAltitudeFt;  // 25 ft steps from -1000 ft
    TrackType trackType = TrueTrack;
    bool extrapolated = false;
    bool airborne = true;
    unsigned nic = 0;                        // navigation integrity category, 4 bits
    unsigned nacp = 0;                       // navigation accuracy category for position, 4 bits
    std::optional<double> groundSpeedKt;     // whole knots
    std::optional<double> verticalSpeedFpm;  // 64 ft/min steps
    double trackDeg = 0.0;                   // 360/256 degree steps
    unsigned emitterCategory = 1;
    std::string callSign;  // up to eight characters, padded with spaces
    unsigned emergencyCode = 0;

    Bytes message() const {
        Bytes b(28, 0);
        b[0] = id;
        b[1] = static_cast<unsigned char>(((alert ? 1u : 0u) << 4) | (addressType & 0x0F));
        detail::put24be(b, 2, address & 0xFFFFFF);
        // Cut toward zero, as the worked example of the interface document does; the position is
        // then at most one step (2.1e-5 degrees) off.
        const long rawLatitude = std::clamp(static_cast<long>(latitude / kSemicircleStep), -8388608L, 8388607L);
        // Longitudes wrap: +180 is the same 24 bits as -180.
        const long rawLongitude = static_cast<long>(longitude / kSemicircleStep);
        detail::put24be(b, 5, static_cast<uint32_t>(rawLatitude) & 0xFFFFFF);
        detail::put24be(b, 8, static_cast<uint32_t>(rawLongitude) & 0xFFFFFF);

        const unsigned altitude =
            pressureAltitudeFt ? static_cast<unsigned>(detail::scaled(*pressureAltitudeFt + 1000.0, 25.0, 0, 0xFFE))
                               : 0xFFFu;
        const unsigned misc = (airborne ? 0x8u : 0u) | (extrapolated ? 0x4u : 0u) | (trackType & 0x3u);
        b[11] = static_cast<unsigned char>(altitude >> 4);
        b[12] = static_cast<unsigned char>(((altitude & 0xF) << 4) | misc);
        b[13] = static_cast<unsigned char>(((nic & 0xF) << 4) | (nacp & 0xF));

        const unsigned speed =
            groundSpeedKt ? static_cast<unsigned>(detail::scaled(*groundSpeedKt, 1.0, 0, 0xFFE)) : 0xFFFu;
        // +-510 steps is the largest rate the field carries; 0x800 marks "not available".
        const unsigned vertical =
            verticalSpeedFpm ? static_cast<unsigned>(detail::scaled(*verticalSpeedFpm, 64.0, -510, 510)) & 0xFFFu
                             : 0x800u;
        b[14] = static_cast<unsigned char>(speed >> 4);
        b[15] = static_cast<unsigned char>(((speed & 0xF) << 4) | (vertical >> 8));
        b[16] = static_cast<unsigned char>(vertical & 0xFF);

        double track = std::fmod(trackDeg, 360.0);
        if (track < 0) track += 360.0;
        b[17] = static_cast<unsigned char>(std::lround(track * 256.0 / 360.0) & 0xFF);
        b[18] = static_cast<unsigned char>(emitterCategory);
        detail::putText(b, 19, 8, callSign, ' ');
        b[27] = static_cast<unsigned char>((emergencyCode & 0xF) << 4);
        return b;
    }
    Bytes frame() const { return frameOf(message()); }
};

// Ownship Report: a traffic report about the receiver's own aircraft.
struct Ownship : Traffic {
    Ownship() { id = 0x0A; }
};

// Ownship Geometric Altitude (id 0x0B).
struct OwnshipGeoAltitude {
    double altitudeFt = 0.0;             // 5 ft steps
    std::optional<unsigned> vfomMetres;  // vertical figure of merit; 32766 and above read "at least"
    bool verticalWarning = false;

    Bytes message() const {
        Bytes b(5, 0);
        b[0] = 0x0B;
        detail::put16be(b, 1, static_cast<unsigned>(detail::scaled(altitudeFt, 5.0, -32768, 32767)) & 0xFFFFu);
        const unsigned vfom = vfomMetres ? std::min(*vfomMetres, 0x7FFEu) : 0x7FFFu;
        detail::put16be(b, 3, (verticalWarning ? 0x8000u : 0u) | vfom);
        return b;
    }
    Bytes frame() const { return frameOf(message()); }
};

// Uplink Data (id 0x07): one UAT ground uplink of 432 bytes.
struct Uplink {
    std::optional<uint32_t> timeOfReception;  // 80 ns units, 24 bits; empty: not valid
    Bytes payload;                            // cut or zero-padded to 432 bytes

    Bytes message() const {
        Bytes b(4 + 432, 0);
        b[0] = 0x07;
        const uint32_t tor = timeOfReception ? (*timeOfReception & 0xFFFFFF) : 0xFFFFFF;
        b[1] = static_cast<unsigned char>(tor & 0xFF);  // little-endian, unlike the rest
        b[2] = static_cast<unsigned char>((tor >> 8) & 0xFF);
        b[3] = static_cast<unsigned char>((tor >> 16) & 0xFF);
        std::copy_n(payload.begin(), std::min<std::size_t>(payload.size(), 432), b.begin() + 4);
        return b;
    }
    Bytes frame() const { return frameOf(message()); }
};

// ForeFlight ID (id 0x65, sub-id 0).
struct ForeFlightId {
    uint64_t serialNumber = ~uint64_t(0);  // all ones: none
    std::string name;                      // eight characters
    std::string longName;                  // sixteen characters
    bool geoAltitudeIsMsl = false;         // capability bit 0; else WGS-84 ellipsoid height

    Bytes message() const {
        Bytes b(39, 0);
        b[0] = 0x65;
        b[1] = 0x00;
        b[2] = 1;  // version
        for (int i = 0; i < 8; ++i) b[3 + i] = static_cast<unsigned char>(serialNumber >> (56 - 8 * i));
        detail::putText(b, 11, 8, name, 0);
        detail::putText(b, 19, 16, longName, 0);
        b[38] = geoAltitudeIsMsl ? 0x01 : 0x00;
        return b;
    }
    Bytes frame() const { return frameOf(message()); }
};

// ForeFlight AHRS (id 0x65, sub-id 1).
struct ForeFlightAhrs {
    std::optional<double> rollDeg;   // right wing down positive, 0.1 degree steps
    std::optional<double> pitchDeg;  // nose up positive
    std::optional<double> headingDeg;
    bool headingIsMagnetic = false;
    std::optional<double> indicatedAirspeedKt;
    std::optional<double> trueAirspeedKt;

    Bytes message() const {
        Bytes b(12, 0);
        b[0] = 0x65;
        b[1] = 0x01;
        detail::put16be(b, 2, detail::signed16(rollDeg, 0.1, 0x7FFF));
        detail::put16be(b, 4, detail::signed16(pitchDeg, 0.1, 0x7FFF));
        unsigned heading = 0xFFFF;
        if (headingDeg) {
            double h = std::fmod(*headingDeg, 360.0);
            if (h < 0) h += 360.0;
            heading = (static_cast<unsigned>(std::lround(h * 10.0)) & 0x7FFF) | (headingIsMagnetic ? 0x8000u : 0u);
        }
        detail::put16be(b, 6, heading);
        detail::put16be(b, 8, detail::signed16(indicatedAirspeedKt, 1.0, 0xFFFF));
        detail::put16be(b, 10, detail::signed16(trueAirspeedKt, 1.0, 0xFFFF));
        return b;
    }
    Bytes frame() const { return frameOf(message()); }
};

// Stratux heartbeat (id 0xCC).
struct StratuxHeartbeat {
    bool gpsValid = true;
    bool ahrsValid = true;
    unsigned protocolVersion = 1;  // 6 bits

    Bytes message() const {
        return {0xCC,
                static_cast<unsigned char>(((protocolVersion & 0x3F) << 2) | (ahrsValid ? 2 : 0) | (gpsValid ? 1 : 0))};
    }
    Bytes frame() const { return frameOf(message()); }
};

// Stratux AHRS report (id 0x4C 0x45 0x01 0x01). Every field is a signed 16-bit value; an empty
// one is sent as 0x7FFF, the pressure altitude as 0xFFFF.
struct StratuxAhrs {
    std::optional<double> rollDeg;  // 0.1 degree steps
    std::optional<double> pitchDeg;
    std::optional<double> headingDeg;
    std::optional<double> slipSkid;     // 0.01 steps
    std::optional<double> yawRateDegS;  // 0.1 degree/s steps
    std::optional<double> gLoad;        // in g, 0.1 g steps
    std::optional<double> indicatedAirspeedKt;
    std::optional<double> pressureAltitudeFt;  // sent as feet + 5000.5, so it reads back +-0.5 ft
    std::optional<double> verticalSpeedFpm;

    Bytes message() const {
        Bytes b(22, 0);
        b[0] = 0x4C;
        b[1] = 0x45;
        b[2] = 0x01;
        b[3] = 0x01;
        detail::put16be(b, 4, detail::signed16(rollDeg, 0.1, 0x7FFF));
        detail::put16be(b, 6, detail::signed16(pitchDeg, 0.1, 0x7FFF));
        detail::put16be(b, 8, detail::signed16(headingDeg, 0.1, 0x7FFF));
        detail::put16be(b, 10, detail::signed16(slipSkid, 0.01, 0x7FFF));
        detail::put16be(b, 12, detail::signed16(yawRateDegS, 0.1, 0x7FFF));
        detail::put16be(b, 14, detail::signed16(gLoad, 0.1, 0x7FFF));
        detail::put16be(b, 16, detail::signed16(indicatedAirspeedKt, 1.0, 0x7FFF));
        unsigned altitude = 0xFFFF;
        if (pressureAltitudeFt)
            altitude =
                static_cast<unsigned>(std::clamp(std::lround(*pressureAltitudeFt + 5000.5), -32768L, 32767L)) & 0xFFFFu;
        detail::put16be(b, 18, altitude);
        detail::put16be(b, 20, detail::signed16(verticalSpeedFpm, 1.0, 0x7FFF));
        return b;
    }
    Bytes frame() const { return frameOf(message()); }
};

// Sends datagrams to a port on 127.0.0.1; the target address is fixed to loopback on purpose.
class LoopbackSender {
public:
    explicit LoopbackSender(int port) : handle(::socket(AF_INET, SOCK_DGRAM, 0)) {
        target.sin_family = AF_INET;
        target.sin_port = htons(static_cast<uint16_t>(port));
        target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    ~LoopbackSender() {
        if (handle >= 0) ::close(handle);
    }
    LoopbackSender(const LoopbackSender&) = delete;
    LoopbackSender& operator=(const LoopbackSender&) = delete;

    bool isOpen() const { return handle >= 0; }
    // True when the whole datagram was handed to the system.
    bool send(const Bytes& bytes) const { return send(bytes.data(), bytes.size()); }
    bool send(const unsigned char* data, std::size_t size) const {
        if (handle < 0) return false;
        return ::sendto(handle, data, size, 0, reinterpret_cast<const sockaddr*>(&target), sizeof target) ==
               static_cast<ssize_t>(size);
    }

private:
    int handle;
    sockaddr_in target{};
};

// Runs the sensor's updates until one says that data arrived: a loopback datagram reaches the
// receiving socket a moment after it was sent when the machine is busy, so the first update may
// find nothing yet. False when none brought data within the limit.
template <class Sensor>
bool updateUntilArrived(Sensor& sensor) {
    for (const auto until = std::chrono::steady_clock::now() + waitlimits::kAnswer;
         std::chrono::steady_clock::now() < until;) {
        if (sensor.Update()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

}  // namespace gdl90stream
