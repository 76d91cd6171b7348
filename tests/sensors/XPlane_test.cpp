// The X-Plane link end to end: DATA datagrams from a loopback sender through the sensor's own
// socket into the records, plus the traffic helpers on their own.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "fusion/Acceleration_Data.h"
#include "fusion/AirSpeed_Data.h"
#include "fusion/Altitude_Data.h"
#include "fusion/Attitude_Data.h"
#include "fusion/GPS_Data.h"
#include "fusion/GroundSpeed_Data.h"
#include "fusion/Heading_Data.h"
#include "sensors/ISensorDataFactory.h"
#include "common/IniFile.h"
#include "fusion/LocGs_Data.h"
#include "common/Matrix3x3.h"
#include "NetTestKit.h"
#include "panels/PanelManager.h"
#include "QuietAppFolder.h"
#include "TempDir.h"
#include "core/Context.h"
#include "fusion/Position_Data.h"
#include "fusion/Pressure_Data.h"
#include "fusion/SampleList.h"
#include "sensors/SensorManager.h"
#include "fusion/Temperature_Data.h"
#include "fusion/Traffic_Data.h"
#include "fusion/TurnRate_Data.h"
#include "fusion/VerticalSpeed_Data.h"
#include "sensors/XPlaneSensor.h"
#include "sensors/XPlaneSensorFactory.h"
#include "common/timing.h"

namespace xplane_test {

namespace {

// One entry of a DATA datagram: a 4-byte index and eight floats, 36 bytes on the wire. With the
// 5-byte header a datagram of n groups is 5 + 36 * n bytes long, so one group makes 41 and
// fourteen make 509.
struct Group {
    int32_t index;
    float values[8];
};

// The header must have at least five readable characters. Index and values are copied in the
// host's own byte order, without any conversion.
std::vector<unsigned char> datagram(const std::vector<Group>& groups, const char* header = "DATA*") {
    // A range of exactly five bytes leaves the terminator out and carries a header of five zero
    // bytes whole; a copy by string length would make that one empty.
    std::vector<unsigned char> bytes(header, header + 5);
    for (const Group& g : groups) {
        const auto* raw = reinterpret_cast<const unsigned char*>(&g.index);
        bytes.insert(bytes.end(), raw, raw + 4);
        const auto* values = reinterpret_cast<const unsigned char*>(g.values);
        bytes.insert(bytes.end(), values, values + 32);
    }
    return bytes;
}

// A plain IPv4 UDP socket that sends to the sensor's port on 127.0.0.1.
class Sender {
public:
    // The socket is not connected or bound; the target is kept in network byte order and named
    // again in every sendto().
    explicit Sender(int port) : handle(::socket(AF_INET, SOCK_DGRAM, 0)) {
        target.sin_family = AF_INET;
        target.sin_port = htons(static_cast<uint16_t>(port));
        target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    // The object owns the descriptor. Copying is deleted below because a copy would close the same
    // descriptor a second time.
    ~Sender() { ::close(handle); }
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;
    // ASSERT_EQ needs a function returning void, and its failure leaves just this function: the
    // calling test runs on. One call is one datagram. The tests call Update() right afterwards
    // without a wait, so they count on loopback having queued the datagram by then.
    void send(const std::vector<unsigned char>& bytes) {
        ASSERT_EQ(::sendto(handle, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&target), sizeof target),
                  static_cast<ssize_t>(bytes.size()));
    }

private:
    int handle;
    sockaddr_in target{};
};

// Fixture with a sensor on a real loopback socket but on a hand-driven clock, so ages of data are
// exact and no test has to sleep. The member order matters: the clock comes before what installs
// it, the manager before the factory that points to it, and sensor and sender are destroyed first.
class XPlaneLink : public ::testing::Test {
protected:
    // The data factories are registered here, so they are in the manager before SetUp() builds the
    // sensor on it.
    XPlaneLink() : scoped(clock), factory(nullptr, &manager) { registerSensorDataFactories(&manager); }

    // This part is in SetUp() and not in the constructor because the ASSERT macros return from the
    // function, which a constructor does not allow.
    void SetUp() override {
        // Port 0 lets the system pick a free port, so tests running at the same time do not
        // collide. The real number is read back below for the sender.
        sensor = std::make_unique<XPlaneSensor>(&factory, &manager, ISensor::GOOD, 0, XPlaneSensorFactory::kBufferSize);
        ASSERT_TRUE(sensor->isBound());
        ASSERT_GT(sensor->getLocalPort(), 0);
        sender = std::make_unique<Sender>(sensor->getLocalPort());
    }

    // Sends one datagram and runs one frame of the sensor; the result is Update()'s own. Tests
    // that need another header, an odd length or several datagrams in a frame use the sender
    // directly.
    bool sendAndUpdate(const std::vector<Group>& groups) {
        sender->send(datagram(groups));
        return sensor->Update();
    }
    // The pointer leads to the sensor's own record, so it shows the values of later updates too.
    // Record must fit the type: the cast gives null for another class, and most callers
    // dereference the result at once.
    template <class Record>
    Record* data(ISensorData::Type type) {
        return dynamic_cast<Record*>(sensor->getData(type));
    }
    // Cut to 32 bits to compare with the records' timeStamp.
    uint32_t nowMs() const { return static_cast<uint32_t>(getMilliSecs()); }

    // The start value is in microseconds, while the tests move the clock in milliseconds.
    ManualClock clock{1000ull * 1000 * 1000};  // 1000 s: far from the lists' initial samples at 0
    ScopedClock scoped;
    SensorManager manager{nullptr};
    XPlaneSensorFactory factory;
    std::unique_ptr<XPlaneSensor> sensor;
    std::unique_ptr<Sender> sender;
};

// Six groups in one datagram. The unknown group 7 stands in the middle on purpose: groups 18, 20
// and 21 behind it arrive only if the parser steps over it and goes on.
TEST_F(XPlaneLink, GroupsReachTheirRecordsStampedAndFlagged) {
    // Moves the time away from the sensor's construction, so a stamp equal to the present time
    // must come from this update and not from the records' first filling.
    clock.advanceMilliSecs(250);
    ASSERT_TRUE(sendAndUpdate({
        {3, {95, 0, 0, 102, 0, 0, 0, 0}},
        {6, {29.92f, 0, -5.5f, 0, 0, 0, 0, 0}},
        {7, {1, 2, 3, 4, 5, 6, 7, 8}},  // not a group of ours
        {18, {0, 0, 0, 0, 0, 0, 0, 0}},
        {20, {47.5f, 8.25f, 1500, 0, 0, 0, 0, 0}},
        {21, {0, 0, 0, 0, -2.5f, 0, 0, 0}},
    }));
    // Reading the time after the update is exact, since the manual clock stands still in between.
    const uint32_t t = nowMs();

    // Group 3 has the airspeed in value 0 and the ground speed in value 3; both are passed on
    // without a change of unit.
    EXPECT_DOUBLE_EQ(data<AirSpeed_Data>(ISensorData::AIR_SPEED)->airSpeed, 95.0);
    EXPECT_DOUBLE_EQ(data<GroundSpeed_Data>(ISensorData::GROUND_SPEED)->groundSpeed, 102.0);
    // 29.92 inHg is 1013.2059 hPa.
    for (auto type : {ISensorData::INSIDE_PRESSURE, ISensorData::OUTSIDE_PRESSURE}) {
        // Group 6 has one pressure and one temperature, and each goes to both the inside and the
        // outside record. The tolerance is needed because 29.92 has no exact float.
        EXPECT_NEAR(data<Pressure_Data>(type)->pressure, 1013.2059, 1e-3);
        EXPECT_EQ(data<Pressure_Data>(type)->timeStamp, t);
    }
    for (auto type : {ISensorData::INSIDE_TEMPERATURE, ISensorData::OUTSIDE_TEMPERATURE})
        EXPECT_DOUBLE_EQ(data<Temperature_Data>(type)->temperature, -5.5);
    auto* a = data<Acceleration_Data>(ISensorData::ACCELERATION);
    EXPECT_DOUBLE_EQ(a->x, 0.0);
    // All values of group 18 are 0, so the -9.81 is put in by the sensor: gravity along the
    // negative y axis.
    EXPECT_DOUBLE_EQ(a->y, -9.81);
    EXPECT_DOUBLE_EQ(a->z, 0.0);
    auto* gps = data<GPS_Data>(ISensorData::GPS);
    // 47.5 and 8.25 are exact as floats, which is why they can be compared without a tolerance
    // after widening to double.
    EXPECT_DOUBLE_EQ(gps->latitude, 47.5);
    EXPECT_DOUBLE_EQ(gps->longitude, 8.25);
    EXPECT_NEAR(gps->altitude, 457.2, 1e-9);  // 1500 ft
    // This speed came with group 3, not with the position in group 20: one GPS record is put
    // together from several groups.
    EXPECT_DOUBLE_EQ(gps->groundSpeed, 102.0);
    EXPECT_EQ(gps->timeStamp, t);
    // The date is never sent: the fixed one stays.
    EXPECT_EQ(gps->day, 1);
    EXPECT_EQ(gps->month, 1);
    EXPECT_EQ(gps->year, 2099);
    EXPECT_EQ(gps->satellites, 99);
    EXPECT_TRUE(gps->positionAvail);
    EXPECT_FALSE(gps->magVarAvail);
    // Group 20 feeds three records at once: GPS, position and altitude.
    auto* position = data<Position_Data>(ISensorData::POSITION);
    EXPECT_DOUBLE_EQ(position->longitude, 8.25);
    EXPECT_DOUBLE_EQ(position->latitude, 47.5);
    EXPECT_NEAR(data<Altitude_Data>(ISensorData::ALTITUDE)->altitude, 457.2, 1e-9);
    EXPECT_DOUBLE_EQ(data<VerticalSpeed_Data>(ISensorData::VERTICAL_SPEED)->verticalSpeed, -2.5);

    // Checks the flags both ways over all types, so a flag set too much fails as well. Types 10 to
    // 13 are the pressures and temperatures of group 6. Attitude, heading and turn rate are
    // supported but stay unflagged, as their groups 17 and 16 were not sent.
    for (int type = 0; type < ISensorData::TYPE_COUNT; ++type) {
        const auto ty = static_cast<ISensorData::Type>(type);
        const bool expected = ty == ISensorData::GPS || ty == ISensorData::ACCELERATION ||
                              ty == ISensorData::POSITION || ty == ISensorData::ALTITUDE ||
                              ty == ISensorData::GROUND_SPEED || ty == ISensorData::VERTICAL_SPEED ||
                              ty == ISensorData::AIR_SPEED || (type >= 10 && type <= 13);
        EXPECT_EQ(sensor->lastTimeUpdated(ty), expected) << "type " << type;
    }

    // A frame without datagrams clears every flag and keeps the values.
    EXPECT_FALSE(sensor->Update());
    for (int type = 0; type < ISensorData::TYPE_COUNT; ++type)
        EXPECT_FALSE(sensor->lastTimeUpdated(static_cast<ISensorData::Type>(type)));
    EXPECT_DOUBLE_EQ(data<VerticalSpeed_Data>(ISensorData::VERTICAL_SPEED)->verticalSpeed, -2.5);
}

TEST_F(XPlaneLink, SupportsExactlyTheSimulatorTypes) {
    const std::vector<ISensorData::Type> expected = {ISensorData::GPS,
                                                     ISensorData::ATTITUDE,
                                                     ISensorData::HEADING,
                                                     ISensorData::ACCELERATION,
                                                     ISensorData::POSITION,
                                                     ISensorData::ALTITUDE,
                                                     ISensorData::GROUND_SPEED,
                                                     ISensorData::VERTICAL_SPEED,
                                                     ISensorData::TURN_RATE,
                                                     ISensorData::AIR_SPEED,
                                                     ISensorData::OUTSIDE_PRESSURE,
                                                     ISensorData::INSIDE_PRESSURE,
                                                     ISensorData::INSIDE_TEMPERATURE,
                                                     ISensorData::OUTSIDE_TEMPERATURE,
                                                     ISensorData::TRAFFIC,
                                                     ISensorData::LOCALIZER,
                                                     ISensorData::GLIDESLOPE};
    // Comparing the vectors checks the order of the types too, not just which ones are there.
    EXPECT_EQ(sensor->getSupportedDataTypes(), expected);
    // getData() and isDataTypeSupported() must agree on what is not served. The -1 lies below the
    // first type and must be refused, not used as an index.
    for (int type : {14, 18, 19, 20, 21, 22, -1, 23}) {
        EXPECT_EQ(sensor->getData(static_cast<ISensorData::Type>(type)), nullptr) << type;
        EXPECT_FALSE(sensor->isDataTypeSupported(static_cast<ISensorData::Type>(type)));
    }
    // Every supported type has a record before any datagram came. A non-null record is therefore
    // no sign of data; hasCurrentData() tells that.
    for (ISensorData::Type type : expected) ASSERT_NE(sensor->getData(type), nullptr) << type;
    EXPECT_EQ(sensor->getName(), "XPlane Flight Simulator");
}

// Value 5 of group 1 is the time of day in hours with a fraction. 13.5 gives hour 13 and 0.5 * 60
// = 30 minutes; 10.25 gives 15 minutes.
TEST_F(XPlaneLink, TimeOfDayBecomesClockFields) {
    struct Case {
        float hours;
        int h, m, s, ms;
    };
    // The fractions are exact in binary, so seconds and milliseconds come out as 0 without
    // rounding trouble. Midnight must stay last: the loop over the bad values expects the hour 0
    // it leaves behind.
    for (const Case& c : {Case{13.5f, 13, 30, 0, 0}, Case{10.25f, 10, 15, 0, 0}, Case{0.0f, 0, 0, 0, 0}}) {
        ASSERT_TRUE(sendAndUpdate({{1, {0, 0, 0, 0, 0, c.hours, 0, 0}}}));
        auto* gps = data<GPS_Data>(ISensorData::GPS);
        EXPECT_EQ(gps->hour, c.h) << c.hours;
        EXPECT_EQ(gps->minute, c.m) << c.hours;
        EXPECT_EQ(gps->second, c.s) << c.hours;
        EXPECT_EQ(gps->millisecond, c.ms) << c.hours;
        EXPECT_TRUE(sensor->lastTimeUpdated(ISensorData::GPS));
    }
    // A time of day that is no time of day leaves the clock fields alone.
    for (float bad : {24.0f, -1.0f, 3e30f, std::numeric_limits<float>::quiet_NaN()}) {
        // The update still returns true, since the datagram itself is good and just the value is
        // refused. 24.0 is the first value past the range, 3e30 does not fit an int, and NaN fails
        // every comparison, so a test for "too small or too large" alone would let it through.
        ASSERT_TRUE(sendAndUpdate({{1, {0, 0, 0, 0, 0, bad, 0, 0}}}));
        EXPECT_EQ(data<GPS_Data>(ISensorData::GPS)->hour, 0) << bad;
        EXPECT_FALSE(sensor->lastTimeUpdated(ISensorData::GPS)) << bad;
    }
}

TEST_F(XPlaneLink, DeflectionsBecomeToneAmplitudes) {
    struct Case {
        float deflection;
        float a90, a150;
    };
    for (const Case& c : {Case{0.0f, 0.62f, 0.5f}, Case{-3.0f, 0.0f, 1.0f}, Case{3.0f, 1.24f, 0.0f},
                          Case{-2.5f, 0.0f, 1.0f}, Case{2.5f, 1.24f, 0.0f}}) {
        // Localizer in value 5, glideslope (the opposite deflection) in value 6.
        ASSERT_TRUE(sendAndUpdate({{99, {0, 0, 0, 0, 0, c.deflection, -c.deflection, 0}}}));
        auto* loc = data<LocGs_Data>(ISensorData::LOCALIZER);
        auto* gs = data<LocGs_Data>(ISensorData::GLIDESLOPE);
        EXPECT_NEAR(loc->amplitude90Hz, c.a90, 1e-5) << c.deflection;
        EXPECT_NEAR(loc->amplitude150Hz, c.a150, 1e-5) << c.deflection;
        // The glideslope gets the negated deflection, so its share is 1 - p: its 90 Hz amplitude
        // is 1.24 minus the localizer's, its 150 Hz amplitude 1 minus the localizer's.
        EXPECT_NEAR(gs->amplitude90Hz, 1.24f - c.a90, 1e-5) << c.deflection;
        EXPECT_NEAR(gs->amplitude150Hz, 1.0f - c.a150, 1e-5) << c.deflection;
        EXPECT_TRUE(sensor->lastTimeUpdated(ISensorData::LOCALIZER));
        EXPECT_TRUE(sensor->lastTimeUpdated(ISensorData::GLIDESLOPE));
    }
}

// Group 17 holds pitch, roll and heading in degrees, in this order. The three angles differ, so a
// mix-up of two of them shows in the checks.
TEST_F(XPlaneLink, AttitudeAndHeadingFollowTheAxisConventions) {
    // Heading east, 10 degrees nose up, 20 degrees right wing down.
    ASSERT_TRUE(sendAndUpdate({{17, {10, 20, 90, 0, 0, 0, 0, 0}}}));
    EXPECT_DOUBLE_EQ(data<Heading_Data>(ISensorData::HEADING)->heading, 90.0);
    // The heading also serves as the GPS record's ground track.
    EXPECT_DOUBLE_EQ(data<GPS_Data>(ISensorData::GPS)->groundTrack, 90.0);
    const Matrix3x3& m = data<Attitude_Data>(ISensorData::ATTITUDE)->orientation;
    // In the world axes X is east, Y is up and Z is north. Heading east with 10 degrees nose up,
    // the forward vector is about (0.985, 0.174, 0).
    const auto forward = m.getForwardVector();
    // Column 0 is the aircraft's right axis. Its Y is -sin(20) * cos(10), about -0.337: negative
    // because the right wing points below the horizon.
    const auto right = m.getColumn(0);
    EXPECT_NEAR(forward.Y, std::sin(10.0 / 57.29577950560105), 1e-6);  // nose up
    EXPECT_GT(forward.X, 0.9);                                         // towards east
    EXPECT_NEAR(forward.Z, 0.0, 1e-6);
    // Right wing down: the right axis drops by sin(bank) of the pitched frame.
    EXPECT_NEAR(right.Y, -std::sin(20.0 / 57.29577950560105) * std::cos(10.0 / 57.29577950560105), 1e-6);
    for (auto type : {ISensorData::GPS, ISensorData::HEADING, ISensorData::ATTITUDE})
        EXPECT_TRUE(sensor->lastTimeUpdated(type));
}

TEST_F(XPlaneLink, DatagramLengthsOutsideWholeGroupsAreTakenAsSignsOfLifeOnly) {
    // The length sent is 5 + 36 * groups + extraBytes; applied tells whether the values must reach
    // the record.
    struct Case {
        int groups;
        int extraBytes;
        bool applied;
    };
    // 40 and 42 bytes: no whole group; 509: the 14 groups the buffer holds; 545: 15 groups, cut
    // to the buffer and refused whole.
    ASSERT_TRUE(sendAndUpdate({{21, {0, 0, 0, 0, 1, 0, 0, 0}}}));
    for (const Case& c : {Case{1, -1, false}, Case{1, 1, false}, Case{14, 0, true}, Case{15, 0, false}}) {
        clock.advanceMilliSecs(800);
        // A different value in each case (9, 11, 140 and 150), so a value taken by mistake cannot
        // pass for the one before.
        const float value = static_cast<float>(c.groups * 10 + c.extraBytes);
        // The groups in front are fillers with index 0. The vertical speed is in the last group,
        // so the 509-byte case passes only if the datagram is read to its end.
        std::vector<Group> groups(static_cast<size_t>(c.groups), Group{0, {}});
        groups.back() = Group{21, {0, 0, 0, 0, value, 0, 0, 0}};
        std::vector<unsigned char> bytes = datagram(groups);
        // Cuts the last byte off or adds a zero byte. The sum is done in int because extraBytes
        // can be negative.
        bytes.resize(static_cast<size_t>(static_cast<int>(bytes.size()) + c.extraBytes), 0);
        // Copied before the update, because the record is overwritten in place.
        const double before = data<VerticalSpeed_Data>(ISensorData::VERTICAL_SPEED)->verticalSpeed;
        sender->send(bytes);
        // A refused length still returns true: the header was right, so the simulator is talking.
        EXPECT_TRUE(sensor->Update()) << bytes.size();
        EXPECT_EQ(sensor->lastTimeUpdated(ISensorData::VERTICAL_SPEED), c.applied) << bytes.size();
        EXPECT_DOUBLE_EQ(data<VerticalSpeed_Data>(ISensorData::VERTICAL_SPEED)->verticalSpeed,
                         c.applied ? value : before)
            << bytes.size();
        // 800 ms after the previous datagram, plus 300: still alive.
        clock.advanceMilliSecs(300);
        // The datagram before this one is at least 1100 ms old by now, beyond the 999 ms limit.
        // GOOD can thus only come from the datagram just sent, even where its values were refused.
        EXPECT_EQ(sensor->getWarning(ISensorData::VERTICAL_SPEED), ISensor::GOOD) << bytes.size();
    }
}

TEST_F(XPlaneLink, DatagramsWithoutTheDataHeaderAreIgnored) {
    ASSERT_TRUE(sendAndUpdate({{21, {0, 0, 0, 0, 1, 0, 0, 0}}}));
    clock.advanceMilliSecs(900);
    // Each header breaks the rule in its own way: one wrong letter, lower case, another message
    // kind, and five zero bytes. The last one prints as nothing in a failure message.
    for (const char* header : {"DATX*", "data*", "RREF,", "\0\0\0\0\0"}) {
        sender->send(datagram({{21, {0, 0, 0, 0, 7, 0, 0, 0}}}, header));
        EXPECT_FALSE(sensor->Update()) << header;
        EXPECT_FALSE(sensor->lastTimeUpdated(ISensorData::VERTICAL_SPEED)) << header;
    }
    EXPECT_NE(data<VerticalSpeed_Data>(ISensorData::VERTICAL_SPEED)->verticalSpeed, 7.0);
    // Foreign datagrams do not keep a silent simulator's data looking fresh.
    clock.advanceMilliSecs(200);
    // Sent 1100 ms after the last good datagram and directly before the check. Did a foreign
    // datagram count as a sign of life, the age would be 0 and the warning GOOD.
    sender->send(datagram({{21, {0, 0, 0, 0, 7, 0, 0, 0}}}, "XXXX*"));
    sensor->Update();
    EXPECT_EQ(sensor->getWarning(ISensorData::VERTICAL_SPEED), ISensor::WRONG);
    // The header's fifth byte is X-Plane's own and not looked at.
    ASSERT_TRUE(sendAndUpdate({{21, {0, 0, 0, 0, 7, 0, 0, 0}}}));
    EXPECT_DOUBLE_EQ(data<VerticalSpeed_Data>(ISensorData::VERTICAL_SPEED)->verticalSpeed, 7.0);
    // A single good datagram ends the WRONG state at once.
    EXPECT_EQ(sensor->getWarning(ISensorData::VERTICAL_SPEED), ISensor::GOOD);
}

TEST_F(XPlaneLink, SilenceOfMoreThan999MillisecondsIsWrongForEveryType) {
    // The records the sensor fills before any datagram are no data.
    EXPECT_FALSE(sensor->hasCurrentData(ISensorData::GPS));
    // Filled records and a missing warning are separate matters: without a datagram the state is
    // WRONG from the start.
    EXPECT_EQ(sensor->getWarning(ISensorData::GPS), ISensor::WRONG);
    ASSERT_TRUE(sendAndUpdate({{21, {0, 0, 0, 0, 1, 0, 0, 0}}}));
    // Group 21 carries the vertical speed: current while the simulator talks, and only it.
    EXPECT_TRUE(sensor->hasCurrentData(ISensorData::VERTICAL_SPEED));
    EXPECT_FALSE(sensor->hasCurrentData(ISensorData::ATTITUDE));
    EXPECT_EQ(sensor->getWarning(ISensorData::ATTITUDE), ISensor::WRONG);
    // Exactly 999 ms is still current; the one millisecond added further down makes 1000 and turns
    // the state.
    clock.advanceMilliSecs(999);
    EXPECT_TRUE(sensor->hasCurrentData(ISensorData::VERTICAL_SPEED));
    EXPECT_EQ(sensor->getWarning(ISensorData::VERTICAL_SPEED), ISensor::GOOD);
    clock.advanceMilliSecs(1);
    EXPECT_FALSE(sensor->hasCurrentData(ISensorData::VERTICAL_SPEED));
    EXPECT_EQ(sensor->getWarning(ISensorData::VERTICAL_SPEED), ISensor::WRONG);
}

// The datagrams are numbered from 1 in their vertical speed, so the record tells how many were
// handled. The first update stops at the limit, the second takes the remaining 36, and the third
// finds nothing and returns false.
TEST_F(XPlaneLink, AFloodIsDrainedInBoundedSteps) {
    constexpr int kSent = XPlaneSensor::kMaxDatagramsPerUpdate + 36;
    // All datagrams are queued before the first update, so the socket's receive queue must hold
    // kSent of them; a lost last one would fail the check for kSent.
    for (int i = 1; i <= kSent; ++i) sender->send(datagram({{21, {0, 0, 0, 0, static_cast<float>(i), 0, 0, 0}}}));
    ASSERT_TRUE(sensor->Update());
    EXPECT_DOUBLE_EQ(data<VerticalSpeed_Data>(ISensorData::VERTICAL_SPEED)->verticalSpeed,
                     XPlaneSensor::kMaxDatagramsPerUpdate);
    ASSERT_TRUE(sensor->Update());
    EXPECT_DOUBLE_EQ(data<VerticalSpeed_Data>(ISensorData::VERTICAL_SPEED)->verticalSpeed, kSent);
    EXPECT_FALSE(sensor->Update());
}

TEST_F(XPlaneLink, TurnRateTakesOneSamplePerFrameAndIsBlurred) {
    // Two entries in one frame: one sample; the second entry writes the same blurred rate.
    ASSERT_TRUE(sendAndUpdate({{16, {0, 0, 0.1f, 0, 0, 0, 0, 0}}, {16, {0, 0, 0.3f, 0, 0, 0, 0, 0}}}));
    const double first = data<TurnRate_Data>(ISensorData::TURN_RATE)->turnRate;
    // Value 2 of group 16 is in radians per second. The result is the first entry's 0.1, about
    // 5.73 degrees per second; the 0.3 in the same frame leaves no trace.
    EXPECT_NEAR(first, 0.1f * 57.29577950560105, 1e-9);
    EXPECT_TRUE(sensor->lastTimeUpdated(ISensorData::TURN_RATE));
    // The next frame's sample is averaged with the first, both weighing almost alike.
    clock.advanceMilliSecs(20);
    ASSERT_TRUE(sendAndUpdate({{16, {0, 0, 0.3f, 0, 0, 0, 0, 0}}}));
    // (0.1 + 0.3) / 2 is 0.2 rad/s, about 11.46 degrees per second. The tolerance covers the small
    // difference in weight between two samples 20 ms apart.
    const double mean = (0.1f + 0.3f) / 2 * 57.29577950560105;
    EXPECT_NEAR(data<TurnRate_Data>(ISensorData::TURN_RATE)->turnRate, mean, 0.01);
}

// The blur starts with the first rate the simulator sent. With a start value of 0 at program
// start in it, 0.1 rad/s sent 2 s after the start read 3.57 deg/s instead of 5.73; a rate that is
// no number gives none.
TEST_F(XPlaneLink, TheFirstTurnRateIsTheOneSentHoweverSoonAfterProgramStart) {
    // A second clock at 2 s takes the place of the fixture's for this test. It is declared before
    // the object that installs it, so it outlives that one.
    ManualClock early{2000ull * 1000};
    ScopedClock useEarly(early);
    // The NaN comes first on purpose: had it entered the blur, the mean with the 0.1 sent next
    // would be NaN too.
    ASSERT_TRUE(sendAndUpdate({{16, {0, 0, std::numeric_limits<float>::quiet_NaN(), 0, 0, 0, 0, 0}}}));
    EXPECT_FALSE(sensor->hasCurrentData(ISensorData::TURN_RATE));
    ASSERT_TRUE(sendAndUpdate({{16, {0, 0, 0.1f, 0, 0, 0, 0, 0}}}));
    EXPECT_TRUE(sensor->hasCurrentData(ISensorData::TURN_RATE));
    EXPECT_NEAR(data<TurnRate_Data>(ISensorData::TURN_RATE)->turnRate, 0.1f * 57.29577950560105, 1e-9);
}

TEST_F(XPlaneLink, FailedBindIsReported) {
    // A port held by a socket that allows no sharing.
    const int holder = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const int port = localPort(holder);
    ASSERT_GT(port, 0);

    // A failed bind does not stop the construction: the sensor remains usable, reports port 0,
    // returns false from Update() and names the port in its details.
    XPlaneSensor blocked(&factory, &manager, ISensor::GOOD, port, XPlaneSensorFactory::kBufferSize);
    EXPECT_FALSE(blocked.isBound());
    EXPECT_EQ(blocked.getLocalPort(), 0);
    EXPECT_NE(blocked.getSensorDetails().find("UDP port " + std::to_string(port) + " could not be opened"),
              std::string::npos);
    EXPECT_FALSE(blocked.Update());
    clock.advanceMilliSecs(1000);
    EXPECT_EQ(blocked.getWarning(ISensorData::GPS), ISensor::WRONG);
    ::close(holder);

    // The fixture's own sensor did get its port and shows the normal text for comparison.
    EXPECT_THAT(sensor->getSensorDetails(),
                testing::StartsWith("Receives sensor data from the XPlane flight simulator.\n"));
    EXPECT_TRUE(hasLargeQuietReceiveQueue(sensor->getSensorDetails()));
}

// ---- Traffic ---------------------------------------------------------------------------------

TEST(XPlaneTraffic, RecordHoldsTheOtherAircraftNeverTheOwnOne) {
    // Value 0 of a traffic group is the simulator's own aircraft, whatever it holds; the others
    // count from 1 up to the first value that is exactly 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The values are one group as it arrives, always eight floats because reallocTraffic() gets a
    // bare pointer without a length; the keys are the expected numbers of the other aircraft.
    struct Case {
        std::vector<float> values;
        std::vector<uint32_t> keys;
    };
    // In the first row values 1 and 2 are not 0 and value 3 is, which gives keys 1 and 2. In the
    // fourth, value 1 is already 0, so the figures behind it are not looked at. NaN is not equal
    // to 0 and counts as an aircraft.
    const std::vector<Case> cases = {
        {{47.0f, 47.1f, 47.2f, 0, 0, 0, 0, 0}, {1, 2}},
        {{1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7}},
        {{1, 2, 3, 4, 5, 6, 7, 0}, {1, 2, 3, 4, 5, 6}},
        {{47.0f, 0, 3, 4, 5, 6, 7, 8}, {}},
        {{0, 2, 3, 0, 0, 0, 0, 0}, {1, 2}},  // the own aircraft on the equator
        {{nan, nan, 0, 0, 0, 0, 0, 0}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.values));
        Traffic_Data traffic;
        reallocTraffic(&traffic, c.values.data());
        std::vector<uint32_t> keys;
        for (const auto& [key, element] : traffic.traffic) {
            keys.push_back(key);
            EXPECT_EQ(element.icaoAddress, key);
            // The count alone creates the elements; a position comes with the latitudes and
            // longitudes later.
            EXPECT_FALSE(element.hasPosition());
        }
        // The comparison includes the order, so it relies on the map being walked in ascending key
        // order.
        EXPECT_EQ(keys, c.keys);
    }
    // The same count keeps the elements and what they hold.
    Traffic_Data traffic;
    const float two[8] = {47.0f, 1, 2, 0, 0, 0, 0, 0};
    reallocTraffic(&traffic, two);
    // Stands for what other groups have written. Rebuilding the elements for an unchanged count
    // would wipe it out.
    traffic.traffic[1].altitude = 1200;
    reallocTraffic(&traffic, two);
    EXPECT_DOUBLE_EQ(traffic.traffic[1].altitude, 1200.0);
}

TEST(XPlaneTraffic, BearingsAreAveragedAsDirections) {
    struct Case {
        double a, b, mean;
    };
    // The plain mean of 359 and 1 is 180, the opposite direction; as directions they give 0.
    // Likewise 350 and 20 give 5 and not 185.
    for (const Case& c : {Case{359, 1, 0}, Case{350, 20, 5}, Case{90, 90, 90}, Case{170, 190, 180}, Case{1, 359, 0}}) {
        // Two samples 1.1 ms apart weigh alike under a 2 s blur.
        SampleList<double, double> list(c.a, 10.0, nullptr, nullptr, 0.001, 2.0, true, 2.0);
        list.addSample(c.b, 10.0011);
        // Makes sure the second bearing was kept as a sample of its own; otherwise the mean would
        // be that of one bearing.
        ASSERT_EQ(list.getCount(), 2);
        const double mean = blurBearings(list, 2.0);
        // std::remainder gives the signed shortest difference, so a mean of 359.99999 counts as
        // close to 0. The two checks after it hold the result within 0 up to but excluding 360.
        EXPECT_NEAR(std::remainder(mean - c.mean, 360.0), 0.0, 1e-4) << c.a << " " << c.b;
        EXPECT_GE(mean, 0.0);
        EXPECT_LT(mean, 360.0);
    }
}

// Latitude and longitude arrive in separate groups, so the stack takes them by separate calls. A
// heading needs two different positions; until then calculateHeading() returns false and leaves
// its argument alone.
TEST(XPlaneTraffic, PositionStackKeepsTheLastTwoPositions) {
    XPlanePositionStack stack;
    // A value no heading can have, to show below that the failed calls did not write to it.
    double heading = -1;
    EXPECT_FALSE(stack.calculateHeading(heading));
    stack.OnNewLatitude(47.0);
    stack.OnNewLongitude(8.0);
    EXPECT_FALSE(stack.calculateHeading(heading));
    // A repeated value is no new position.
    stack.OnNewLatitude(47.0);
    stack.OnNewLongitude(8.0);
    EXPECT_FALSE(stack.calculateHeading(heading));
    EXPECT_DOUBLE_EQ(heading, -1);
    // Only the latitude changes here: one changed coordinate is enough for a new position.
    stack.OnNewLatitude(47.01);
    stack.OnNewLongitude(8.0);
    ASSERT_TRUE(stack.calculateHeading(heading));
    EXPECT_NEAR(heading, 0.0, 1e-6);  // due north
}

TEST_F(XPlaneLink, TrafficFromTheThreeGroups) {
    // As X-Plane sends them: the own aircraft first (also in group 20), then aircraft 1 and 2,
    // then a terminating zero.
    ASSERT_TRUE(sendAndUpdate({{20, {47.0f, 8.0f, 1000, 0, 0, 0, 0, 0}},
                               {22, {47.0f, 47.1f, 47.2f, 0, 0, 0, 0, 0}},
                               {23, {8.0f, 8.1f, 8.2f, 0, 0, 0, 0, 0}},
                               {24, {1000, 1234.5f, -12.5f, 0, 0, 0, 0, 0}}}));
    EXPECT_TRUE(sensor->lastTimeUpdated(ISensorData::TRAFFIC));
    // This reference is used through all the updates below, so the sensor must keep the record and
    // its map and change them in place.
    auto& traffic = data<Traffic_Data>(ISensorData::TRAFFIC)->traffic;
    ASSERT_EQ(traffic.size(), 2u);
    EXPECT_EQ(traffic.count(0), 0u);
    EXPECT_NEAR(traffic[1].latitude, 47.1, 1e-5);
    EXPECT_NEAR(traffic[2].longitude, 8.2, 1e-5);
    // Altitudes are rounded to whole numbers, halves away from zero: 1234.5 becomes 1235 and -12.5
    // becomes -13. They stay in the unit sent, unlike the own altitude, which is turned into
    // metres.
    EXPECT_DOUBLE_EQ(traffic[1].altitude, 1235.0);
    EXPECT_DOUBLE_EQ(traffic[2].altitude, -13.0);
    // One position only: no track yet.
    EXPECT_FLOAT_EQ(traffic[1].groundtrack, -360.0f);

    // Aircraft 1 moves 0.01 degrees north and east: 1112 m north and 757 m east at this
    // latitude, a course of 34.25 degrees. Aircraft 2 stays.
    clock.advanceMilliSecs(500);
    ASSERT_TRUE(sendAndUpdate({{22, {47.0f, 47.11f, 47.2f, 0, 0, 0, 0, 0}},
                               {23, {8.0f, 8.11f, 8.2f, 0, 0, 0, 0, 0}},
                               {24, {1000, 1234.5f, -12.5f, 0, 0, 0, 0, 0}}}));
    EXPECT_NEAR(traffic[1].groundtrack, 34.25f, 0.3f);
    // -360 marks a track that is not known; a repeated position does not make one.
    EXPECT_FLOAT_EQ(traffic[2].groundtrack, -360.0f);
    const float track = traffic[1].groundtrack;
    // Standing still keeps the last track.
    clock.advanceMilliSecs(500);
    ASSERT_TRUE(sendAndUpdate(
        {{22, {47.0f, 47.11f, 47.2f, 0, 0, 0, 0, 0}}, {23, {8.0f, 8.11f, 8.2f, 0, 0, 0, 0, 0}}}));
    // Both positions are unchanged, so no new course is worked out, and the earlier one is not
    // reset to -360.
    EXPECT_FLOAT_EQ(traffic[1].groundtrack, track);

    // One aircraft fewer: the record is rebuilt, and what the other groups wrote is gone until
    // they come again.
    ASSERT_TRUE(sendAndUpdate({{22, {47.0f, 47.1f, 0, 0, 0, 0, 0, 0}}}));
    // Key 1 is still there but is a new element: its latitude comes from this group, its longitude
    // and altitude are the marks for unknown, -360 and -100000. The rebuilding must therefore
    // happen before the latitudes are written.
    ASSERT_EQ(traffic.size(), 1u);
    EXPECT_NEAR(traffic[1].latitude, 47.1, 1e-5);
    EXPECT_DOUBLE_EQ(traffic[1].longitude, -360.0);
    EXPECT_DOUBLE_EQ(traffic[1].altitude, -100000.0);
    // Nobody else around.
    ASSERT_TRUE(sendAndUpdate({{22, {47.0f, 0, 0, 0, 0, 0, 0, 0}}}));
    EXPECT_TRUE(traffic.empty());
}

TEST_F(XPlaneLink, TrackAcrossNorthStaysNorth) {
    // Alternating courses just east and just west of north: a plain mean would point south.
    const float latitudes[] = {47.0f, 47.01f, 47.02f, 47.03f};
    // Each step is 0.01 degrees north and 0.0005 degrees of longitude to one side, about 0.00034
    // after the cosine of the latitude. That is 2 degrees off north, so the courses run about 2,
    // 358, 2.
    const float longitudes[] = {8.0f, 8.0005f, 8.0f, 8.0005f};
    for (int i = 0; i < 4; ++i) {
        clock.advanceMilliSecs(200);
        ASSERT_TRUE(sendAndUpdate({{22, {46.0f, latitudes[i], 0, 0, 0, 0, 0, 0}},
                                   {23, {7.0f, longitudes[i], 0, 0, 0, 0, 0, 0}}}));
    }
    const float track = data<Traffic_Data>(ISensorData::TRAFFIC)->traffic[1].groundtrack;
    // The distance from north on either side: 358 and 2 both give 2.
    EXPECT_LT(std::min(track, 360.0f - track), 5.0f) << track;
}

// Soon after program start an aircraft's first track is its own: none of it leans towards the
// north of a start value at time 0.
TEST_F(XPlaneLink, TheFirstTrafficTrackIsTheOneFlownHoweverSoonAfterProgramStart) {
    ManualClock early{2000ull * 1000};
    ScopedClock useEarly(early);
    ASSERT_TRUE(sendAndUpdate({{22, {46.0f, 47.0f, 0, 0, 0, 0, 0, 0}},
                               {23, {7.0f, 8.0f, 0, 0, 0, 0, 0, 0}},
                               {24, {1000, 1000, 0, 0, 0, 0, 0, 0}}}));
    early.advanceMilliSecs(500);
    ASSERT_TRUE(sendAndUpdate({{22, {46.0f, 47.01f, 0, 0, 0, 0, 0, 0}},
                               {23, {7.0f, 8.01f, 0, 0, 0, 0, 0, 0}},
                               {24, {1000, 1000, 0, 0, 0, 0, 0, 0}}}));
    // 0.01 degrees north and east: a course of 34.25 degrees (as in the test above).
    EXPECT_NEAR(data<Traffic_Data>(ISensorData::TRAFFIC)->traffic[1].groundtrack, 34.25f, 0.3f);
}

// ---- Factory ---------------------------------------------------------------------------------

TEST(XPlaneFactory, PortSettingWithItsDefault) {
    SensorManager manager(nullptr);
    registerSensorDataFactories(&manager);
    XPlaneSensorFactory factory(nullptr, &manager);
    struct Case {
        const char* text;
        int port;
    };
    // Whole numbers from 1 to 65535 are ports; the rest falls back to 49000. "12x" is refused as a
    // whole and not read as 12. The one factory serves all cases, so "0" after "49001" also shows
    // that the default is restored and the port before it is not kept.
    for (const Case& c : {Case{"", 49000}, Case{"49001", 49001}, Case{"0", 49000}, Case{"65536", 49000},
                          Case{"-5", 49000}, Case{"12x", 49000}, Case{"abc", 49000}, Case{"65535", 65535}}) {
        IniFile stored;
        stored.set("S1", "port", c.text);
        factory.loadSetupFromIni(&stored, "S1");
        EXPECT_EQ(factory.getPort(), c.port) << c.text;
    }

    IniFile ini;
    // setup() writes the default into settings that have no port, and below it leaves a stored
    // 49002 as it is.
    EXPECT_TRUE(factory.setup(&ini, "Sensor0"));
    EXPECT_EQ(ini.get("Sensor0", "port"), "49000");
    ini.set("Sensor0", "port", "49002");
    EXPECT_TRUE(factory.setup(&ini, "Sensor0"));
    EXPECT_EQ(ini.get("Sensor0", "port"), "49002");

    const int port = freePort();
    ASSERT_GT(port, 0);
    ini.set("Sensor0", "port", std::to_string(port));
    factory.loadSetupFromIni(&ini, "Sensor0");
    EXPECT_EQ(factory.getPort(), port);
    // Create() hands over the ownership, so the pointer goes straight into a unique_ptr.
    std::unique_ptr<ISensor> sensor(factory.Create());
    auto* xplane = dynamic_cast<XPlaneSensor*>(sensor.get());
    ASSERT_NE(xplane, nullptr);
    EXPECT_EQ(xplane->getLocalPort(), port);
    // The level the factory gives, once the simulator's position came.
    Sender sender(port);
    sender.send(datagram({{20, {47.25f, 11.35f, 2000, 0, 0, 0, 0, 0}}}));
    ASSERT_TRUE(xplane->Update());
    EXPECT_EQ(xplane->getWarning(ISensorData::GPS), ISensor::GOOD);
    // Even with a position rated GOOD the simulator must not start automatic logging.
    EXPECT_FALSE(xplane->isUsableForAutomaticLogging());
}

// ---- In the program ---------------------------------------------------------------------------

TEST(XPlaneInTheProgram, TheOwnAircraftIsNoTrafficTarget) {
    // The simulator as the source of every type, traffic warnings on.
    const int port = freePort();
    ASSERT_GT(port, 0);
    std::string config = "SensorCount = 2\nmajor = 3\nminor = 3\nseededMarker = 1\n"
                         "enableTrafficWarnings = 1\ntrafficWarningAlitude = 1000\n";
    // Makes sensor 1 the default for each type. These keys belong to the part without a section,
    // so they must come before the [S1] line, which is appended last.
    for (int t = 0; t < ISensorData::TYPE_COUNT; ++t) config += "D" + std::to_string(t) + " = 1\n";
    config += "[S1]\nFactoryIndex = 5\nport = " + std::to_string(port) + "\n";
    TempDir dir;
    // The folder with its settings must be complete before the program starts in it and reads
    // them.
    seedQuietAppFolder(dir, true, config);
    NullDeviceApp app;
    app.device = createQuietNullDevice(1280, 720);
    ASSERT_NE(app.device, nullptr);
    Context& context = app.start(dir);
    SensorManager* sensors = context.sensorManager;
    ASSERT_NE(sensors, nullptr);
    ASSERT_EQ(sensors->getDefaultSensor(ISensorData::TRAFFIC)->getName(), "XPlane Flight Simulator");

    // Flying north at 1000 ft; one other aircraft 0.3 NM ahead and 200 ft above. Groups 22 to 24
    // carry the own aircraft as number 0, as X-Plane sends them.
    const float ahead = 47.0f + 0.3f / 60.0f;
    Sender sender(port);
    // Everything goes in one datagram so that a single update knows the own heading, position and
    // altitude together with the target.
    sender.send(datagram({{17, {0, 0, 0, 0, 0, 0, 0, 0}},
                          {20, {47.0f, 8.0f, 1000, 0, 0, 0, 0, 0}},
                          {22, {47.0f, ahead, 0, 0, 0, 0, 0, 0}},
                          {23, {8.0f, 8.0f, 0, 0, 0, 0, 0, 0}},
                          {24, {1000, 1200, 0, 0, 0, 0, 0, 0}}}));
    sensors->Update();
    const PanelManager::MessageContent* warning =
        context.panelManager->getMessage(sensors->getMessageOwner(SensorManager::TRAFFIC_MESSAGE));
    ASSERT_NE(warning, nullptr);
    // 0.3 NM falls under the 0.5 step, and 1200 - 1000 gives +200 ft. The "1x" is the point of the
    // test: were the own aircraft taken as a target, there would be a second one at distance 0.
    EXPECT_NE(warning->text.find(L"<0.5NM +200ft  ADS-B 1x"), std::wstring::npos) << warning->text;
    // The target's bearing is 0 and the heading is 0, hence straight ahead.
    EXPECT_NE(warning->text.find(L"Closest: (12 o'clock)"), std::wstring::npos) << warning->text;
}

}  // namespace

}  // namespace xplane_test
