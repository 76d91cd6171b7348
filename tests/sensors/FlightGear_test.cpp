// The FlightGear link: records built byte by byte from the simulator's record layout, sent over
// loopback UDP to the sensor's own socket, and checked in the flight-data records; time-out,
// bounded reading per frame, refused lengths, binding and the factory's settings. Nothing leaves
// loopback.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "gui/CMBox.h"
#include "core/Context.h"
#include "sensors/FlightGearSensor.h"
#include "sensors/FlightGearSensorFactory.h"
#include "sensors/FlightGearSocket.h"
#include "common/IniFile.h"
#include "common/Matrix3x3.h"
#include "NetTestKit.h"
#include "QuietAppFolder.h"
#include "fusion/RecordBytes.h"
#include "sensors/SensorManager.h"
#include "TempDir.h"
#include "common/timing.h"
#include "TestPaths.h"

namespace {

// ---- Records written at the byte offsets of the layout, independently of the decoder ----

struct Wire {
    // 168 bytes are 16 doubles, 6 integers and 2 doubles: 128 + 24 + 16. Bytes that no put call
    // reaches stay zero.
    unsigned char bytes[168] = {};
    // Copies the bit pattern into an integer and peels it off from the low end, filling from
    // offset + 7 down to offset, so the highest byte lands first whatever the host's byte order.
    // 1.0 gives 3F at offset, F0 at offset + 1 and zeros after them. offset may be at most 160,
    // where the last double starts.
    void putDouble(int offset, double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        for (int i = 7; i >= 0; --i, bits >>= 8) bytes[offset + i] = static_cast<unsigned char>(bits);
    }
    // Same scheme over four bytes: 2026 is 0x7EA and gives 00 00 07 EA. The unsigned copy keeps
    // the shifts free of sign bits, so -1 gives four FF bytes.
    void putInt(int offset, int32_t v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        for (int i = 3; i >= 0; --i, bits >>= 8) bytes[offset + i] = static_cast<unsigned char>(bits);
    }
};

// A flight over the Alps with every field distinct.
struct Flight {
    // Radians. Positive pitch is nose up and positive bank right wing down, which the attitude
    // check below relies on.
    double pitch = 0.1, heading = 3.141592654, bank = -0.2;
    double rate[3] = {0.01, 0.02, 0.03};
    // Different sizes and signs, so that a swapped axis or a lost minus sign in the sensor's
    // mapping shows.
    double accX = 9.5, accY = 0.25, accZ = -1.5;
    double track = 181.5, groundSpeed = 102.25, altitude = 2345.5, lat = 46.5, lon = 8.25, vs = -2.5, temp = -7.25;
    int32_t hour = 23, minute = 59, second = 58, day = 31, month = 12, year = 2026;
    double pressure = 1013.25, kias = 95.5;

    // Offsets follow on without gaps: doubles every 8 bytes up to 120, integers every 4 from 128
    // to 148, then the last two doubles at 152 and 160. They are plain numbers, so a wrong offset
    // in the decoder cannot cancel itself out here.
    Wire wire() const {
        Wire w;
        w.putDouble(0, pitch);
        w.putDouble(8, heading);
        w.putDouble(16, bank);
        for (int i = 0; i < 3; ++i) w.putDouble(24 + 8 * i, rate[i]);
        w.putDouble(48, accX);
        w.putDouble(56, accY);
        w.putDouble(64, accZ);
        w.putDouble(72, track);
        w.putDouble(80, groundSpeed);
        w.putDouble(88, altitude);
        w.putDouble(96, lat);
        w.putDouble(104, lon);
        w.putDouble(112, vs);
        w.putDouble(120, temp);
        w.putInt(128, hour);
        w.putInt(132, minute);
        w.putInt(136, second);
        w.putInt(140, day);
        w.putInt(144, month);
        w.putInt(148, year);
        w.putDouble(152, pressure);
        w.putDouble(160, kias);
        return w;
    }
};

TEST(FlightGearRecord, DecodesEveryFieldAtItsOffsetBigEndian) {
    Flight f;
    f.year = -1;  // FF FF FF FF: two's complement
    const Wire w = f.wire();
    FlightGearData d;
    ASSERT_TRUE(decodeFlightGearRecord(w.bytes, 168, d));
    // Listed in record order, so the index in a failure message tells the field: #9 is the ground
    // track, #16 the pressure. Plain equality is right because the bits pass through without any
    // arithmetic.
    const std::vector<std::pair<double, double>> doubles = {{d.rotation[0], f.pitch},
                                                            {d.rotation[1], f.heading},
                                                            {d.rotation[2], f.bank},
                                                            {d.rate[0], f.rate[0]},
                                                            {d.rate[1], f.rate[1]},
                                                            {d.rate[2], f.rate[2]},
                                                            {d.accX, f.accX},
                                                            {d.accY, f.accY},
                                                            {d.accZ, f.accZ},
                                                            {d.groundTrack, f.track},
                                                            {d.groundSpeed, f.groundSpeed},
                                                            {d.altitude, f.altitude},
                                                            {d.latitude, f.lat},
                                                            {d.longitude, f.lon},
                                                            {d.verticalSpeed, f.vs},
                                                            {d.temperature, f.temp},
                                                            {d.pressure, f.pressure},
                                                            {d.kias, f.kias}};
    for (size_t i = 0; i < doubles.size(); ++i) EXPECT_EQ(doubles[i].first, doubles[i].second) << "double #" << i;
    const std::vector<std::pair<int32_t, int32_t>> ints = {{d.utcHour, 23}, {d.utcMinute, 59}, {d.utcSecond, 58},
                                                           {d.day, 31},     {d.month, 12},     {d.year, -1}};
    for (size_t i = 0; i < ints.size(); ++i) EXPECT_EQ(ints[i].first, ints[i].second) << "int #" << i;

    // The encoder is the exact inverse.
    unsigned char again[168];
    // again is not initialised, so the encoder has to write every one of the 168 bytes for the
    // comparison to hold.
    encodeFlightGearRecord(d, again);
    EXPECT_EQ(std::memcmp(again, w.bytes, 168), 0);
}

TEST(FlightGearRecord, FirstEightBytes3FF0DecodeAsPitchOneRadian) {
    // 3FF is the exponent field of 2 to the power 0 and the remaining bits are zero, which makes
    // 1.0. Bytes 8 to 15 are zero as well, so the heading reads 0.0.
    unsigned char bytes[168] = {0x3F, 0xF0};
    FlightGearData d;
    ASSERT_TRUE(decodeFlightGearRecord(bytes, 168, d));
    EXPECT_EQ(d.rotation[0], 1.0);
    EXPECT_EQ(d.rotation[1], 0.0);
}

TEST(FlightGearRecord, OnlyExactlyOneRecordLengthDecodes) {
    std::vector<unsigned char> bytes(400, 0x40);
    // Among these are one byte short, one byte over and two whole records: two records in one
    // block are refused, not split.
    for (int length : {0, 1, 167, 169, 336}) {
        FlightGearData d;
        d.kias = 7.0;
        EXPECT_FALSE(decodeFlightGearRecord(bytes.data(), length, d)) << length;
        EXPECT_EQ(d.kias, 7.0) << "untouched for " << length;
    }
    FlightGearData d;
    EXPECT_FALSE(decodeFlightGearRecord(nullptr, 168, d));
}

// The committed FlightGear protocol file sends exactly this record: binary, big-endian, no
// footer, 16 doubles, 6 integers and 2 doubles in that order.
TEST(FlightGearRecord, CommittedProtocolFileDescribesTheRecordLayout) {
    std::ifstream file(testpaths::sourceDir() + "/data/flightgear/vantora.xml");
    ASSERT_TRUE(file) << "data/flightgear/vantora.xml";
    const std::string xml((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(xml.find("<binary_mode>true</binary_mode>"), std::string::npos);
    EXPECT_NE(xml.find("<byte_order>network</byte_order>"), std::string::npos);
    EXPECT_NE(xml.find("<binary_footer>none</binary_footer>"), std::string::npos);
    std::string order;
    int bytes = 0;
    // A hit is a tag of 6 characters, so the value starts at at + 6 and ends at the next closing
    // tag. With at = 0 and the closing tag at 9 the length is 9 - 0 - 6 = 3, the word int.
    // Searching on from at + 1 finds the next one.
    for (size_t at = xml.find("<type>"); at != std::string::npos; at = xml.find("<type>", at + 1)) {
        const std::string type = xml.substr(at + 6, xml.find("</type>", at) - at - 6);
        order += type == "double" ? 'd' : type == "int" ? 'i' : '?';
        bytes += type == "double" ? 8 : 4;
    }
    EXPECT_EQ(order, std::string(16, 'd') + std::string(6, 'i') + "dd");
    EXPECT_EQ(bytes, kFlightGearRecordLength);
}

// ---- The sensor on a loopback socket ----

class Sender {
public:
    // The socket is left unbound, since the kernel gives it a source port at the first send.
    // Address and port go in network byte order.
    explicit Sender(uint16_t port) : handle(::socket(AF_INET, SOCK_DGRAM, 0)) {
        target.sin_family = AF_INET;
        target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        target.sin_port = htons(port);
    }
    ~Sender() { ::close(handle); }
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;
    // ASSERT needs a void function and leaves just this one, so the calling test runs on after a
    // failure here. A datagram goes out whole, hence the comparison with the full length.
    void send(const void* data, size_t length) {
        ASSERT_EQ(::sendto(handle, data, length, 0, reinterpret_cast<const sockaddr*>(&target), sizeof target),
                  static_cast<ssize_t>(length));
    }
    void send(const Flight& f) {
        const Wire w = f.wire();
        send(w.bytes, sizeof w.bytes);
    }

private:
    int handle;
    sockaddr_in target{};
};

class FlightGearSensorTest : public ::testing::Test {
protected:
    // Port 0 lets the kernel pick a free port, which localPort reads back for the sender. The
    // handle has to be taken before the socket is moved into the sensor.
    // TurnRateIsTakenAcrossNorthTheShortWay calls this again to get a fresh sensor in the middle
    // of a test.
    void SetUp() override {
        // The rate limit on reports outlives a sensor, so a report from an earlier test could
        // otherwise hold back an expected one.
        resetRecordProblemReports();
        auto socket = std::make_unique<FlightGearSocket>(0, "127.0.0.1");
        ASSERT_TRUE(socket->isBound());
        handle = socket->getSocketHandle();
        sender = std::make_unique<Sender>(localPort(handle));
        sensor = std::make_unique<FlightGearSensor>(nullptr, std::move(socket));
    }
    // Loopback delivers at once; waiting for the socket to be readable keeps the test honest.
    void waitForData() {
        // Waits up to 2 s and takes nothing out of the queue, so the following Update still finds
        // the datagram.
        pollfd p{handle, POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 2000), 1);
    }
    void sendAndUpdate(const Flight& f) {
        sender->send(f);
        waitForData();
        ASSERT_TRUE(sensor->Update());
    }
    template <class T>
    T& record(ISensorData::Type type) {
        // The cast below is unchecked: T has to be the class the sensor keeps for this type, such
        // as Pressure_Data for OUTSIDE_PRESSURE.
        ISensorData* data = sensor->getData(type);
        EXPECT_NE(data, nullptr) << type;
        return *static_cast<T*>(data);
    }

    ManualClock clock{5000000};  // 5 s after program start
    ScopedClock scopedClock{clock};
    int handle = -1;
    std::unique_ptr<Sender> sender;
    std::unique_ptr<FlightGearSensor> sensor;
};

TEST_F(FlightGearSensorTest, OneDatagramFillsTheTwelveRecordsAsTheLayoutMapsThem) {
    // Gives the frame's time a millisecond part: 5000 + 1234 = 6234 ms, so gps.millisecond has to
    // be 234. The record itself carries whole seconds.
    clock.advanceMilliSecs(1234);
    const uint32_t now = static_cast<uint32_t>(getMilliSecs());
    const Flight f;
    sendAndUpdate(f);

    const auto& acc = record<Acceleration_Data>(ISensorData::ACCELERATION);
    // The axes are turned between the two systems: accX 9.5, accY 0.25 and accZ -1.5 become x
    // -0.25, y 1.5 and z 9.5.
    EXPECT_EQ(acc.x, -f.accY);
    EXPECT_EQ(acc.y, -f.accZ);
    EXPECT_EQ(acc.z, f.accX);
    EXPECT_EQ(record<AirSpeed_Data>(ISensorData::AIR_SPEED).airSpeed, f.kias);
    EXPECT_EQ(record<Altitude_Data>(ISensorData::ALTITUDE).altitude, f.altitude);
    EXPECT_EQ(record<GroundSpeed_Data>(ISensorData::GROUND_SPEED).groundSpeed, f.groundSpeed);
    EXPECT_EQ(record<VerticalSpeed_Data>(ISensorData::VERTICAL_SPEED).verticalSpeed, f.vs);
    const auto& pos = record<Position_Data>(ISensorData::POSITION);
    EXPECT_EQ(pos.longitude, f.lon);
    EXPECT_EQ(pos.latitude, f.lat);
    // 3.141592654 rad is 180 degrees with the program's conversion factor.
    EXPECT_NEAR(record<Heading_Data>(ISensorData::HEADING).heading, 180.0, 1e-7);

    const auto& pressure = record<Pressure_Data>(ISensorData::OUTSIDE_PRESSURE);
    EXPECT_EQ(pressure.pressure, f.pressure);
    // An unfilled pressure record counts as inside, so the sensor has to relabel it; the type
    // shows that it did.
    EXPECT_EQ(pressure.getType(), ISensorData::OUTSIDE_PRESSURE);
    const auto& temperature = record<Temperature_Data>(ISensorData::OUTSIDE_TEMPERATURE);
    EXPECT_EQ(temperature.temperature, f.temp);
    EXPECT_EQ(temperature.getType(), ISensorData::OUTSIDE_TEMPERATURE);

    // Nose up and right wing down are passed negated.
    const auto& att = record<Attitude_Data>(ISensorData::ATTITUDE);
    // Matrix products depend on their order, so yaw, pitch and roll have to be multiplied as here.
    // The heading goes in with its sign kept.
    const Matrix3x3 expected = createYawMatrix(f.heading) * createPitchMatrix(-f.pitch) * createRollMatrix(-f.bank);
    for (int r = 0; r < 3; ++r) {
        EXPECT_DOUBLE_EQ(att.orientation.getRow(r).X, expected.getRow(r).X) << r;
        EXPECT_DOUBLE_EQ(att.orientation.getRow(r).Y, expected.getRow(r).Y) << r;
        EXPECT_DOUBLE_EQ(att.orientation.getRow(r).Z, expected.getRow(r).Z) << r;
    }
    // The nose points 0.1 rad up, and with the left wing down (bank -0.2) the right wing is up.
    EXPECT_NEAR(att.orientation.getForwardVector().Y, std::sin(f.pitch), 1e-12);
    // Column 0 is the right wing; its height is about sin(0.2) * cos(0.1) = 0.198, and a wrong
    // sign of the bank would make it negative.
    EXPECT_GT(att.orientation.getColumn(0).Y, 0.1);
    EXPECT_EQ(att.resetRequest, 0);

    const auto& gps = record<GPS_Data>(ISensorData::GPS);
    EXPECT_EQ(gps.hour, 23);
    EXPECT_EQ(gps.minute, 59);
    EXPECT_EQ(gps.second, 58);
    EXPECT_EQ(gps.millisecond, static_cast<int32_t>(now % 1000));
    EXPECT_EQ(gps.day, 31);
    EXPECT_EQ(gps.month, 12);
    EXPECT_EQ(gps.year, 2026);
    EXPECT_EQ(gps.latitude, f.lat);
    EXPECT_EQ(gps.longitude, f.lon);
    EXPECT_EQ(gps.altitude, f.altitude);
    EXPECT_EQ(gps.groundSpeed, f.groundSpeed);
    EXPECT_EQ(gps.groundTrack, f.track);
    // The record has no field for fix quality, satellites, fix type, hdop or status, so the sensor
    // has to supply these itself.
    EXPECT_EQ(gps.fixQuality, 1);
    EXPECT_EQ(gps.satellites, 99);
    EXPECT_EQ(gps.fixType, 3);
    EXPECT_EQ(gps.hdop, 1.0);
    EXPECT_EQ(gps.status, 1);
    EXPECT_TRUE(gps.timeAvail && gps.positionAvail && gps.altitudeAvail && gps.dopAvail && gps.dateAvail &&
                gps.speedAvail && gps.trackAvail);
    EXPECT_FALSE(gps.magVarAvail);

    // Every record carries the frame's time but the turn rate, which needs a second heading (see
    // the turn-rate tests).
    for (ISensorData::Type type : FlightGearSensorFactory::standardTypes()) {
        ISensorData* data = sensor->getData(type);
        ASSERT_NE(data, nullptr) << type;
        EXPECT_EQ(sensor->lastTimeUpdated(type), type != ISensorData::TURN_RATE) << type;
        EXPECT_EQ(sensor->hasCurrentData(type), type != ISensorData::TURN_RATE) << type;
        EXPECT_EQ(sensor->getWarning(type), type != ISensorData::TURN_RATE ? ISensor::GOOD : ISensor::WRONG) << type;
    }
    EXPECT_EQ(record<TurnRate_Data>(ISensorData::TURN_RATE).timeStamp, 0u);
    EXPECT_EQ(gps.timeStamp, now);
    EXPECT_EQ(att.timeStamp, now);
    EXPECT_EQ(temperature.timeStamp, now);
}

TEST_F(FlightGearSensorTest, ServesExactlyItsTwelveTypes) {
    for (int t = 0; t < ISensorData::TYPE_COUNT; ++t) {
        const auto type = static_cast<ISensorData::Type>(t);
        // Types 0 to 9, 11 and 13 make twelve. They are spelled out instead of taken from
        // standardTypes(), so that list is checked too.
        const bool served = t <= 9 || t == 11 || t == 13;
        EXPECT_EQ(sensor->isDataTypeSupported(type), served) << t;
        EXPECT_EQ(sensor->getData(type) != nullptr, served) << t;
    }
    EXPECT_EQ(sensor->getSupportedDataTypes(), FlightGearSensorFactory::standardTypes());
    EXPECT_EQ(sensor->getName(), "FlightGearSensor");
    EXPECT_THAT(sensor->getSensorDetails(),
                testing::StartsWith("Useful in combination with the FlightGear flight simulator.\n"));
    EXPECT_TRUE(hasLargeQuietReceiveQueue(sensor->getSensorDetails()));
    EXPECT_FALSE(sensor->isUsableForAutomaticLogging());
}

TEST_F(FlightGearSensorTest, BeforeTheFirstRecordEverythingIsWrongAndTheRecordsHoldTheirDefaults) {
    // Even in the first second after program start: no record means no trustworthy data.
    EXPECT_FALSE(sensor->Update());
    EXPECT_FALSE(sensor->isConnected());
    for (ISensorData::Type type : FlightGearSensorFactory::standardTypes()) {
        EXPECT_EQ(sensor->getWarning(type), ISensor::WRONG) << type;
        EXPECT_FALSE(sensor->lastTimeUpdated(type));
        EXPECT_FALSE(sensor->hasCurrentData(type));
    }
    // A pressure of -300 and an hour of -1 cannot be measured, so a reader can tell an unfilled
    // record from a real one.
    EXPECT_EQ(record<Pressure_Data>(ISensorData::OUTSIDE_PRESSURE).pressure, -300.0);
    EXPECT_TRUE(record<Pressure_Data>(ISensorData::OUTSIDE_PRESSURE).inside);
    EXPECT_EQ(record<Temperature_Data>(ISensorData::OUTSIDE_TEMPERATURE).temperature, -300.0);
    EXPECT_EQ(record<GPS_Data>(ISensorData::GPS).fixQuality, 0);
    EXPECT_EQ(record<GPS_Data>(ISensorData::GPS).hour, -1);
}

TEST_F(FlightGearSensorTest, LinkIsLostOneSecondAfterTheLastRecordAndTheRecordsKeepTheirValues) {
    sendAndUpdate(Flight());
    struct Step {
        int advanceMs;
        bool connected;
    };
    // The steps add up: 999 ms, 1000 ms and 61 s after the record. At exactly 1000 ms the link
    // already counts as lost.
    for (const Step& s : {Step{999, true}, Step{1, false}, Step{60000, false}}) {
        clock.advanceMilliSecs(static_cast<uint64_t>(s.advanceMs));
        EXPECT_FALSE(sensor->Update());
        // lastTimeUpdated answers for the latest Update alone, while hasCurrentData goes by the
        // age of the data: after 999 ms the first is false and the second still true.
        EXPECT_FALSE(sensor->lastTimeUpdated(ISensorData::GPS));
        EXPECT_EQ(sensor->isConnected(), s.connected);
        EXPECT_EQ(sensor->getWarning(ISensorData::HEADING), s.connected ? ISensor::GOOD : ISensor::WRONG);
        EXPECT_EQ(sensor->getWarning(ISensorData::OUTSIDE_TEMPERATURE), s.connected ? ISensor::GOOD : ISensor::WRONG);
        EXPECT_EQ(sensor->hasCurrentData(ISensorData::ATTITUDE), s.connected);
    }
    // Old values look just like new ones, so a reader has to ask hasCurrentData or getWarning
    // before using them.
    EXPECT_EQ(record<AirSpeed_Data>(ISensorData::AIR_SPEED).airSpeed, Flight().kias);
}

TEST_F(FlightGearSensorTest, TwoRecordsInOneFrameTheSecondWinsAndOnlyTheFirstHeadingIsSampled) {
    Flight a, b;
    // The divisor is 180 / 3.141592654, the program's factor. With a more exact pi, 20 degrees
    // would come back about 2.6e-9 off and miss the 1e-9 tolerance below.
    a.heading = 10.0 / 57.29577950560105;
    a.kias = 80.0;
    b.heading = 20.0 / 57.29577950560105;
    b.kias = 81.0;
    sender->send(a);
    sender->send(b);
    waitForData();
    ASSERT_TRUE(sensor->Update());
    EXPECT_EQ(sensor->getLastRecord().kias, 81.0);
    EXPECT_EQ(record<AirSpeed_Data>(ISensorData::AIR_SPEED).airSpeed, 81.0);
    EXPECT_NEAR(record<Heading_Data>(ISensorData::HEADING).heading, 20.0, 1e-9);
    // Both records came at the same clock time, so there is no time span to divide a heading
    // change by.
    EXPECT_FALSE(sensor->hasCurrentData(ISensorData::TURN_RATE));

    // 0.1 s later at 21 degrees: the only difference quotient is against the 10 degrees of the
    // first record, (21 - 10) / 0.1 = 110 deg/s, all there is to blur (once blurred with a start
    // value of 0, it read 55).
    Flight c = a;
    c.heading = 21.0 / 57.29577950560105;
    clock.advanceMilliSecs(100);
    sendAndUpdate(c);
    EXPECT_TRUE(sensor->hasCurrentData(ISensorData::TURN_RATE));
    EXPECT_TRUE(sensor->lastTimeUpdated(ISensorData::TURN_RATE));
    EXPECT_NEAR(record<TurnRate_Data>(ISensorData::TURN_RATE).turnRate, 110.0, 1e-6);
}

TEST_F(FlightGearSensorTest, TurnRateIsTakenAcrossNorthTheShortWay) {
    struct Case {
        double from, to, rate;  // degrees, degrees, deg/s over 0.1 s
    };
    // 359 to 1 is -358 taken directly but +2 the short way, and 2 / 0.1 s = 20. The way back gives
    // -20, and -179 to 179 is 358 directly, -2 the short way. Right turns are positive.
    for (const Case& k : {Case{359.0, 1.0, 20.0}, Case{1.0, 359.0, -20.0}, Case{-179.0, 179.0, -20.0}}) {
        // A new sensor for each case, so the heading of the case before does not enter the turn
        // rate.
        SetUp();
        Flight f;
        f.heading = k.from / 57.29577950560105;
        sendAndUpdate(f);
        clock.advanceMilliSecs(100);
        f.heading = k.to / 57.29577950560105;
        sendAndUpdate(f);
        EXPECT_NEAR(record<TurnRate_Data>(ISensorData::TURN_RATE).turnRate, k.rate, 1e-6) << k.from << " -> " << k.to;
    }
}

TEST_F(FlightGearSensorTest, TheFirstHeadingGivesNoTurnRateHoweverLongAfterProgramStartItComes) {
    // Taking the missing earlier heading as 0 at program start would give a false rate: the 90
    // degrees from 0 back to 270 over 105 s are about -0.86 deg/s. Exactly 0 is expected instead.
    clock.advanceSecs(100.0);
    Flight f;
    f.heading = 270.0 / 57.29577950560105;
    sendAndUpdate(f);
    EXPECT_EQ(record<TurnRate_Data>(ISensorData::TURN_RATE).turnRate, 0.0);
    EXPECT_FALSE(sensor->hasCurrentData(ISensorData::TURN_RATE));
}

TEST_F(FlightGearSensorTest, AFrameReadsAtMostTenDatagramsAndLeavesTheRestQueued) {
    // Room in the kernel for the whole burst, whatever the system granted the link.
    const int size = 1 << 17;
    ASSERT_EQ(::setsockopt(handle, SOL_SOCKET, SO_RCVBUF, &size, sizeof size), 0);
    Flight f;
    // The airspeed numbers the datagrams. The first Update stops after 10, the second takes 11 to
    // 15, and the third finds the queue empty.
    for (int i = 1; i <= 15; ++i) {
        f.kias = i;
        sender->send(f);
    }
    waitForData();
    ASSERT_TRUE(sensor->Update());
    EXPECT_EQ(record<AirSpeed_Data>(ISensorData::AIR_SPEED).airSpeed, 10.0);
    ASSERT_TRUE(sensor->Update());
    EXPECT_EQ(record<AirSpeed_Data>(ISensorData::AIR_SPEED).airSpeed, 15.0);
    EXPECT_FALSE(sensor->Update());
}

TEST_F(FlightGearSensorTest, DatagramsOfAnotherLengthAreDroppedAndReportedRateLimited) {
    const std::vector<unsigned char> junk(400, 0x3F);
    const std::string message = "FlightGearSocket #read bytes does not match the protocol: ";
    testing::internal::CaptureStdout();
    // One byte to either side of the 168 allowed, with a good record behind them: refused
    // datagrams must not cost the good one.
    sender->send(junk.data(), 167);
    sender->send(junk.data(), 169);
    sender->send(Flight());
    waitForData();
    // The refused datagram ends the frame's reading; the rest waits for the next frames.
    EXPECT_FALSE(sensor->Update());
    EXPECT_FALSE(sensor->Update());
    EXPECT_TRUE(sensor->Update());
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(message + "167\n"), std::string::npos) << out;
    // The report on 169 is held back but counted; it returns below as the "1 more".
    EXPECT_EQ(out.find("169"), std::string::npos) << "second report within the interval: " << out;
    EXPECT_EQ(record<AirSpeed_Data>(ISensorData::AIR_SPEED).airSpeed, Flight().kias);

    // A datagram longer than the receive buffer is cut at 1680 bytes and refused as such.
    clock.advanceSecs(kRecordWarningInterval);
    testing::internal::CaptureStdout();
    // 2000 bytes are cut to 1680, which is ten times 168. Even so the datagram is refused, because
    // it has to hold one record, not a multiple.
    std::vector<unsigned char> big(2000, 0);
    sender->send(big.data(), big.size());
    waitForData();
    EXPECT_FALSE(sensor->Update());
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(message + "1680 (1 more since the last report)"), std::string::npos) << out;
}

// ---- Binding ----

TEST(FlightGearSocketBinding, ListensOnLoopbackByDefault) {
    FlightGearSocket socket(0);
    ASSERT_TRUE(socket.isBound());
    sockaddr_in a{};
    socklen_t length = sizeof a;
    // Asks the kernel for the address really bound, not the object. INADDR_LOOPBACK is in host
    // order, hence ntohl.
    ASSERT_EQ(::getsockname(socket.getSocketHandle(), reinterpret_cast<sockaddr*>(&a), &length), 0);
    EXPECT_EQ(ntohl(a.sin_addr.s_addr), INADDR_LOOPBACK);
}

TEST(FlightGearSocketBinding, AFailedBindIsReportedAndTheSensorStaysSilent) {
    // Not an address of this machine, not an address at all, and empty: never a socket on every
    // interface.
    for (const char* address : {"192.0.2.1", "localhost", "1.2.3", ""}) {
        testing::internal::CaptureStdout();
        auto socket = std::make_unique<FlightGearSocket>(0, address);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(socket->isBound()) << address;
        EXPECT_NE(out.find("FlightGearSocket bind failed."), std::string::npos) << address;
        FlightGearSensor sensor(nullptr, std::move(socket));
        EXPECT_FALSE(sensor.Update());
        EXPECT_EQ(sensor.getWarning(ISensorData::GPS), ISensor::WRONG);
    }
}

// ---- Factory and settings ----

uint16_t freeUdpPort() {
    // Binds to port 0, notes the port the kernel chose and closes the socket, so that the sensor
    // can bind the port itself. The detour is needed because the settings refuse port 0.
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    const uint16_t port = localPort(s);
    ::close(s);
    return port;
}

TEST(FlightGearSensorFactoryTest, ReadsPortAndBindAddressWithDefaultsForMissingOrBadValues) {
    struct Case {
        const char* settings;
        int port;
        const char* address;
    };
    // Valid ports run from 1 to 65535, so 0 and 65536 lie one step outside. 12x is refused as a
    // whole, not read as 12, and a bad port falls back to the default, not to the nearest valid
    // value.
    const Case cases[] = {
        {"", 6789, "127.0.0.1"},
        {"port = 7000\nbindAddress = 0.0.0.0\n", 7000, "0.0.0.0"},
        {"port = 0\n", 6789, "127.0.0.1"},
        {"port = 65536\n", 6789, "127.0.0.1"},
        {"port = 12x\n", 6789, "127.0.0.1"},
        {"port = -5\n", 6789, "127.0.0.1"},
    };
    FlightGearSensorFactory factory(nullptr);
    for (const Case& c : cases) {
        IniFile ini;
        ini.setFromString((std::string("[S1]\n") + c.settings).c_str());
        testing::internal::CaptureStdout();
        factory.loadSetupFromIni(&ini, "S1");
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(factory.getPort(), c.port) << c.settings;
        EXPECT_EQ(factory.getBindAddress(), c.address) << c.settings;
    }
    EXPECT_TRUE(factory.setup(nullptr, "S1"));
    EXPECT_EQ(factory.getName(), "FlightGear Flight Simulator");
    EXPECT_EQ(factory.getSupportedDataTypes(), FlightGearSensorFactory::standardTypes());
    for (int t = 0; t < ISensorData::TYPE_COUNT; ++t)
        EXPECT_EQ(factory.isDataTypeSupported(static_cast<ISensorData::Type>(t)), t <= 9 || t == 11 || t == 13) << t;
}

TEST(FlightGearSensorFactoryTest, CreatedSensorReceivesOnTheConfiguredPort) {
    const uint16_t port = freeUdpPort();
    IniFile ini;
    ini.setFromString(("[S1]\nport = " + std::to_string(port) + "\n").c_str());
    FlightGearSensorFactory factory(nullptr);
    factory.loadSetupFromIni(&ini, "S1");
    std::unique_ptr<ISensor> sensor(factory.Create());
    auto* fg = dynamic_cast<FlightGearSensor*>(sensor.get());
    ASSERT_NE(fg, nullptr);
    ASSERT_TRUE(fg->getSocket()->isBound());
    EXPECT_EQ(localPort(fg->getSocket()->getSocketHandle()), port);
    Sender sender(port);
    sender.send(Flight());
    pollfd p{fg->getSocket()->getSocketHandle(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 2000), 1);
    EXPECT_TRUE(sensor->Update());
}

// ---- In the application ----

int countNotices(irr::gui::IGUIElement* element) {
    // Walks the whole GUI tree below element and counts the message boxes that hold the notice,
    // wherever in the box the text sits.
    int n = 0;
    for (irr::gui::IGUIElement* child : element->getChildren()) {
        if (dynamic_cast<CMBox*>(child)) {
            std::function<bool(irr::gui::IGUIElement*)> hasText = [&](irr::gui::IGUIElement* e) {
                // getText may return null, from which a wstring must not be built.
                const std::wstring text = e->getText() ? e->getText() : L"";
                if (text.find(L"FlightGear Sensor Interface is in use.") != std::wstring::npos &&
                    text.find(L"The visualizations do NOT represent the actual situation.") != std::wstring::npos)
                    return true;
                for (irr::gui::IGUIElement* c : e->getChildren())
                    if (hasText(c)) return true;
                return false;
            };
            if (hasText(child)) ++n;
        }
        // Goes on below each child, boxes included, so nested boxes are found too.
        n += countNotices(child);
    }
    return n;
}

TEST(FlightGearInTheApplication, RegisteredAsFactoryFourAndShowsTheSimulatorNoticeOnce) {
    ManualClock clock{1000000};
    ScopedClock scoped(clock);
    TempDir dir;
    seedQuietAppFolder(dir);
    NullDeviceApp app;
    app.device = createQuietNullDevice(1280, 720);
    ASSERT_NE(app.device, nullptr);
    Context& context = app.start(dir);
    ASSERT_NE(context.sensorManager, nullptr);
    // The index is part of what is checked: another kind at 4 would make the cast give null.
    auto* factory = dynamic_cast<FlightGearSensorFactory*>(context.sensorManager->getSensorFactory(4));
    ASSERT_NE(factory, nullptr);

    IniFile ini;
    ini.setFromString("[S1]\nport = 0\n");  // refused: the default port stays
    testing::internal::CaptureStdout();
    factory->loadSetupFromIni(&ini, "S1");
    testing::internal::GetCapturedStdout();
    // Port 0 keeps this test off the default port 6789, which may be in use. The factory is the
    // registered one, where the tests above that build a sensor directly pass null.
    FlightGearSensor sensor(factory, std::make_unique<FlightGearSocket>(0));
    irr::gui::IGUIElement* root = app.device->getGUIEnvironment()->getRootGUIElement();
    EXPECT_EQ(countNotices(root), 0);
    // No datagram has been sent: the notice depends on Update being called, not on received data.
    // The second Update must not add another box.
    sensor.Update();
    EXPECT_EQ(countNotices(root), 1);
    sensor.Update();
    EXPECT_EQ(countNotices(root), 1);
}

}  // namespace
