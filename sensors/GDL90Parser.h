#pragma once
// GDL 90 input: the byte-by-byte frame parser and the decoded message classes.
//
// A receiving sensor keeps one parser per connection (UDP socket, serial line or TCP client) and
// hands it every byte it reads, in order, across datagrams or partial reads alike:
//
//     parser.feed(bytes, count, [&](std::unique_ptr<IGDL90Message> m) { ... });
//
// or, byte by byte, `if (parser.parse(b)) take(parser.createParsedMessage());`.
//
// Every message is decoded only from the bytes of its own frame: a message shorter than the
// layout of its id becomes an UnknownGDL90Message, never a record filled from stale bytes (the
// Levil angle-of-attack message alone may end early, and flags the fields it lacks).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "common/ChartPosition.h"

class IGDL90Message {
public:
    // getType() values; also the index of the message kinds in a sensor's latest-message store.
    enum Type {
        HEARTBEAT = 0,
        UPLINK = 1,  // no class returns it
        OWNSHIP = 2,
        OWNSHIP_GEO_ALT = 3,
        TRAFFIC = 4,
        FFAHRS = 5,
        FFID = 6,
        STRATUX_HEARTBEAT = 7,
        STRATUX_AHRS = 8,
        UAT_UPLINK = 9,
        TALOS_PRESSURE = 10,
        TALOS_TEMPERATURE = 11,
        TALOS_GPS = 12,
        TALOS_GYRO = 13,
        TALOS_ACC = 14,
        TALOS_AOA = 15,
        TALOS_ATTITUDE = 16,
        TALOS_COMPASS = 17,
        LEVIL_AOA = 18,
        LEVIL_GPS_STATUS = 19,
        UNKNOWN = 20
    };
    static constexpr int kNamedTypes = 20;
    // Names of the types 0..19.
    static const char* const type2Name[kNamedTypes];

    virtual ~IGDL90Message() = default;
    virtual int getType() const = 0;
    // Decodes the fields from the unstuffed message (byte 0 is the id) of length bytes. Bytes
    // past length read as 0; the parser only hands over messages long enough for their layout.
    virtual void readFromRaw(const unsigned char* message, std::size_t length) = 0;
    // The class name and every decoded field, to standard output (a diagnostic aid).
    void print() const;
    virtual void print(std::ostream& out) const = 0;
    virtual double getTimeStampIfAvail() const { return 0.0; }
    virtual bool isTimeStampAvail() const { return false; }
    virtual bool isValidMsg() const { return true; }
};

class HeartbeatGDL90Message : public IGDL90Message {
public:
    static constexpr std::size_t kLayoutSize = 7;
    int getType() const override { return HEARTBEAT; }
    void readFromRaw(const unsigned char* message, std::size_t length) override;
    using IGDL90Message::print;
    void print(std::ostream& out) const override;

    unsigned char statusByte1 = 0;
    unsigned char statusByte2 = 0;
    uint32_t secondsSinceMidnight = 0;  // 17 bits, seconds since 0000Z
    uint16_t messageCount = 0;          // bytes 5 (low) and 6 as received

    // Status byte 1, bit 7: the receiver has a position fix. Without one it goes on sending
    // Ownship reports, with the last position or with none.
    bool gpsPositionValid() const { return (statusByte1 & 0x80u) != 0; }
};

class OwnShipGeoAltGDL90Message : public IGDL90Message {
public:
    static constexpr std::size_t kLayoutSize = 5;
    int getType() const override { return OWNSHIP_GEO_ALT; }
    void readFromRaw(const unsigned char* message, std::size_t length) override;
    using IGDL90Message::print;
    void print(std::ostream& out) const override;

    double altitude = 0.0;  // metres
    bool vfomWarning = false;
    double vfom = 0.0;  // metres
    bool vfomAvailable = false;
};

// The GDL 90 Traffic Report layout, shared by the Ownship Report.
class TrafficGDL90Message : public IGDL90Message {
public:
    static constexpr std::size_t kLayoutSize = 28;
    int getType() const override { return TRAFFIC; }
    void readFromRaw(const unsigned char* message, std::size_t length) override;
    using IGDL90Message::print;
    void print(std::ostream& out) const override;

    bool trafficAlertStatus = false;
    int addressType = 1;  // 0..6; the reserved 7..15 read as 6
    uint32_t address = 0;
    ChartPosition pos;  // degrees
    bool posAvail = false;
    double pressureAltitude = 0.0;  // metres
    bool altitudeValid = false;
    int miscId = 0;  // 0 invalid, 1 true track, 2 magnetic heading, 3 true heading
    bool isExtrapolated = true;
    bool isAirborne = false;
    int navigationIntegrityCategory = 0;
    int navigationAccuracyCategoryPosition = 0;
    double velocity = 0.0;  // knots
    bool velocityAvailable = false;
    double verticalSpeed = 0.0;  // m/s
    bool verticalSpeedAvailable = false;
    double track = 0.0;  // degrees
    int emitterCategory = 0;
    std::string callSign;
    int emergencyPriorityCode = 0;

protected:
    void printFields(std::ostream& out) const;
};

class OwnShipGDL90Message : public TrafficGDL90Message {
public:
    int getType() const override { return OWNSHIP; }
    using IGDL90Message::print;
    void print(std::ostream& out) const override;
};

class UATUplinkGDL90Message : public IGDL90Message {
public:
    static constexpr std::size_t kPayloadSize = 432;
    static constexpr std::size_t kLayoutSize = 4 + kPayloadSize;
    int getType() const override { return UAT_UPLINK; }
    void readFromRaw(const unsigned char* message, std::size_t length) override;
    using IGDL90Message::print;
    void print(std::ostream& out) const override;

    uint32_t tor = 0;  // time of reception, units of 80 ns
    bool torvalid = false;
    // Owned; a receiver may take it over (then it also sets payloadLength to 0).
    std::unique_ptr<unsigned char[]> payload;
    uint32_t payloadLength = 0;
};

class FFIdMessage : public IGDL90Message {
public:
    static constexpr std::size_t kLayoutSize = 39;
    int getType() const override { return FFID; }
    void readFromRaw(const unsigned char* message, std::size_t length) override;
    using IGDL90Message::print;
    void print(std::ostream& out) const override;

    uint64_t serialNumber = ~uint64_t(0);
    std::string deviceName;
    std::string deviceLongName;
    bool isOwnShipMSLAltitude = true;  // else the geometric altitude is WGS-84 ellipsoid height
};

class FFAHRSMessage : public IGDL90Message {
public:
    static constexpr std::size_t kLayoutSize = 12;
    int getType() const override { return FFAHRS; }
    void readFromRaw(const unsigned char* message, std::size_t length) override;
    using IGDL90Message::print;
    void print(std::ostream& out) const override;

    double roll = 0.0;  // degrees
    bool rollValid = false;
    double pitch = 0.0;  // degrees
    bool pitchValid = false;
    double heading = 0.0;  // degrees
    bool headingValid = false;
    bool isTrueHeading = true;
    double indicatedAirspeed = 0.0;  // knots
    bool indicatedAirspeedValid = false;
    double trueAirspeed = 0.0;  // knots
    bool trueAirspeedValid = false;
};

class StratuxHeartbeatMessage : public IGDL90Message {
public:
    static constexpr std::size_t kLayoutSize = 2;
    int getType() const override { return STRATUX_HEARTBEAT; }
    void readFromRaw(const unsigned char* message, std::size_t length) override;
    using IGDL90Message::print;
    void print(std::ostream& out) const override;

    bool isGPSValid = false;
    bool isAHRSValid = false;
    int protocolVersion = 0;
};

class StratuxAHRSMessage : public IGDL90Message {
public:
    static constexpr std::size_t kLayoutSize = 22;
    int getType() const override { return STRATUX_AHRS; }
    void readFromRaw(const unsigned char* message, std::size_t length) override;
    using IGDL90Message::print;
    void print(std::ostream& out) const override;

    double roll = 0.0;  // degrees
    bool rollValid = false;
    double pitch = 0.0;  // degrees
    bool pitchValid = false;
    double heading = 0.0;  // degrees
    bool headingValid = false;
    double slipSkid = 0.0;
    bool slipSkidValid = false;
    double yawRate = 0.0;  // degrees per second
    bool yawRateValid = false;
    double gLoad = 9.81;  // m/s²
    bool gLoadValid = false;
    double indicatedAirspeed = 0.0;  // knots
    bool indicatedAirspeedValid = false;
    double pressureAltitude = 0.0;  // metres
    bool pressureAltitudeValid = false;
    double verticalSpeed = 0.0;  // m/s
    bool verticalSpeedValid = false;
};

// A Levil box may end the frame before its later fields: a message of kShortestSize bytes and
// more is decoded, each field that it holds with its flag set.
class LevilAoAMessage : public IGDL90Message {
public:
    static constexpr std::size_t kLayoutSize = 25;
    static constexpr std::size_t kShortestSize = 8;
    int getType() const override { return LEVIL_AOA; }
    void readFromRaw(const unsigned char* message, std::size_t length) override;
    using IGDL90Message::print;
    void print(std::ostream& out) const override;

    float aoa = 0.0f;  // fraction of the stall angle
    bool aoaValid = false;
    float outsideTemp = 0.0f;  // as sent (degrees Fahrenheit)
    bool outsideTempValid = false;
    float altitudeOffset = 0.0f;
    bool altitudeOffsetValid = false;  // the message reaches byte 8
    float turbineSpeed = 0.0f;
    bool turbineSpeedValid = false;  // byte 10
    float speedOffset = 0.0f;
    bool speedOffsetValid = false;  // byte 24
};

class LevilGPSStatus : public IGDL90Message {
public:
    static constexpr std::size_t kLayoutSize = 9;
    int getType() const override { return LEVIL_GPS_STATUS; }
    void readFromRaw(const unsigned char* message, std::size_t length) override;
    using IGDL90Message::print;
    void print(std::ostream& out) const override;

    bool sbasValid = false;
    int numSats = 0;
    float power = 0.0f;
    int outputRate = 0;
};

// Talos sensor messages: byte 1 status (valid only when 1), bytes 9-16 the device's time stamp
// (little-endian double), little-endian floats from byte 17.
class ATalosMessage : public IGDL90Message {
public:
    double getTimeStampIfAvail() const override { return timeStamp; }
    bool isTimeStampAvail() const override { return true; }
    bool isValidMsg() const override { return valid; }

    bool valid = false;
    double timeStamp = 0.0;  // the device's clock, unit as sent

protected:
    // Reads status and time stamp; valid becomes (status == 1).
    void readHeader(const unsigned char* message, std::size_t length);
    // The shared part of print: the class name, then "invalid" or the time stamp; false when
    // the fields are not to be printed.
    bool printHeader(std::ostream& out, const char* className) const;
};

class TalosPressureMessage : public ATalosMessage {
public:
    static constexpr std::size_t kLayoutSize = 29;
    int getType() const override { return TALOS_PRESSURE; }
    void readFromRaw(const unsigned char* message, std::size_t length) override;
    using IGDL90Message::print;
    void print(std::ostream& out) const override;

    float staticPressure = 0.0f;
    float pitotPressure = 0.0f;
    float airspeed = 0.0f;  // m/s
};

class TalosTemperatureMessage : public ATalosMessage {
public:
    static constexpr std::size_t kLayoutSize = 21;
    int getType() const override { return TALOS_TEMPERATURE; }
    void readFromRaw(const unsigned char* message, std::size_t length) override;
    using IGDL90Message::print;
    void print(std::ostream& out) const override;

    float temperature = 0.0f;  // °C
};

class TalosGPSMessage : public ATalosMessage {
public:
    static constexpr std::size_t kLayoutSize = 37;
    int getType() const override { return TALOS_GPS; }
    void readFromRaw(const unsigned char* message, std::size_t length) override;
    using IGDL90Message::print;
    void print(std::ostream& out) const override;

    bool hasFix = false;
    int numberOfSatellites = 0;
    int hour = 0;  // UTC
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    bool timeValid = false;    // hour, minute or second non-zero
    float latitude = 0.0f;     // degrees
    float longitude = 0.0f;    // degrees
    float altitude = 0.0f;     // metres
    float groundspeed = 0.0f;  // m/s
    float groundtrack = 0.0f;  // degrees
};

class TalosGyroMessage : public ATalosMessage {
public:
    static constexpr std::size_t kLayoutSize = 29;
    int getType() const override { return TALOS_GYRO; }
    void readFromRaw(const unsigned char* message, std::size_t length) override;
    using IGDL90Message::print;
    void print(std::ostream& out) const override;

    float gyroX = 0.0f;  // rad/s
    float gyroY = 0.0f;
    float gyroZ = 0.0f;
};

class TalosAccMessage : public ATalosMessage {
public:
    static constexpr std::size_t kLayoutSize = 29;
    int getType() const override { return TALOS_ACC; }
    void readFromRaw(const unsigned char* message, std::size_t length) override;
    using IGDL90Message::print;
    void print(std::ostream& out) const override;

    float accX = 0.0f;  // m/s²
    float accY = 0.0f;
    float accZ = 0.0f;
};

class TalosAoAMessage : public ATalosMessage {
public:
    static constexpr std::size_t kLayoutSize = 49;
    int getType() const override { return TALOS_AOA; }
    void readFromRaw(const unsigned char* message, std::size_t length) override;
    using IGDL90Message::print;
    void print(std::ostream& out) const override;

    float AoA = 0.0f;  // degrees
    float cleanAoA = 0.0f;
    float dirtyAoA = 0.0f;
};

class TalosAttitudeMessage : public ATalosMessage {
public:
    static constexpr std::size_t kLayoutSize = 53;
    int getType() const override { return TALOS_ATTITUDE; }
    void readFromRaw(const unsigned char* message, std::size_t length) override;
    using IGDL90Message::print;
    void print(std::ostream& out) const override;

    float roll = 0.0f;  // radians
    float pitch = 0.0f;
    float yaw = 0.0f;
    float slipBall = 0.0f;
    float turnCoordinator = 0.0f;
    float qx = 0.0f;
    float qy = 0.0f;
    float qz = 0.0f;
    float qw = 0.0f;
};

class TalosCompassMessage : public ATalosMessage {
public:
    static constexpr std::size_t kLayoutSize = 25;
    int getType() const override { return TALOS_COMPASS; }
    void readFromRaw(const unsigned char* message, std::size_t length) override;
    using IGDL90Message::print;
    void print(std::ostream& out) const override;

    float heading = 0.0f;  // degrees, magnetic
    float trueHeading = 0.0f;
};

class UnknownGDL90Message : public IGDL90Message {
public:
    int getType() const override { return UNKNOWN; }
    void readFromRaw(const unsigned char* message, std::size_t length) override;
    using IGDL90Message::print;
    void print(std::ostream& out) const override;

    unsigned char id = 0xFF;  // 0xFF: the frame had no id byte
};

class GDL90Parser {
public:
    static constexpr uint32_t kBufferSize = 65536;

    GDL90Parser();
    GDL90Parser(const GDL90Parser&) = delete;
    GDL90Parser& operator=(const GDL90Parser&) = delete;

    // Takes the next received byte; true when it closed a frame whose check sequence is
    // accepted. That frame stays in the buffer until the next opening flag arrives. Check bytes
    // 00 00 (no check sequence) are accepted unchecked only until the receiver has sent a frame
    // with a correct check sequence of its own; from then on every frame is checked.
    bool parse(unsigned char byte);

    // Feeds count bytes and hands every accepted frame, decoded, to onMessage in order.
    // Returns the number of accepted frames.
    unsigned feed(const unsigned char* data, std::size_t count,
                  const std::function<void(std::unique_ptr<IGDL90Message>)>& onMessage);

    // The frame buffer: after an accepted frame, the opening flag, the unstuffed message, the
    // two received check bytes and the closing flag.
    const unsigned char* getRawData() const { return buffer.get(); }
    // Size of the last complete frame, both flags and check bytes included (0 before any).
    uint32_t getRawDataSize() const { return frameSize; }

    // The last complete frame, decoded; call it right after parse returned true.
    std::unique_ptr<IGDL90Message> createParsedMessage() const;

    // Decodes one unstuffed message (id and data) of length bytes.
    static std::unique_ptr<IGDL90Message> decodeMessage(const unsigned char* message, std::size_t length);

private:
    bool store(unsigned char byte);  // false: overflow, frame dropped
    bool closeFrame();

    std::unique_ptr<unsigned char[]> buffer;
    uint32_t writePosition = 0;  // 0: waiting for an opening flag
    uint32_t frameSize = 0;
    bool escape = false;
    // The buffer holds an accepted frame that no later opening flag has begun to overwrite.
    bool frameReady = false;
    // The receiver has sent a frame with a correct check sequence other than 00 00. The parser
    // lives as long as its connection, so this is remembered per receiver.
    bool sendsCheckSequences = false;
};
