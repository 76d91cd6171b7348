// The GDL 90 sensor's merge of its latest messages into the flight-data records: decoded messages
// go in through processReceivedGDL90Message under a manual clock, then the merge runs and the
// records and warnings are read back. The sensor is connected once over loopback (a heartbeat
// datagram), since a disconnected sensor answers WRONG for every type.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fusion/Acceleration_Data.h"
#include "fusion/AirSpeed_Data.h"
#include "fusion/Altitude_Data.h"
#include "fusion/AngleOfAttack_Data.h"
#include "fusion/Attitude_Data.h"
#include "fusion/ExtendedHeading_Data.h"
#include "sensors/GDL90Helpers.h"
#include "sensors/GDL90Parser.h"
#include "sensors/GDL90Sensor.h"
#include "sensors/GDL90SensorFactory.h"
#include "fusion/GPS_Data.h"
#include "common/Geoid.h"
#include "fusion/GroundSpeed_Data.h"
#include "fusion/Heading_Data.h"
#include "sensors/ISensorDataFactory.h"
#include "common/Matrix3x3.h"
#include "fusion/Position_Data.h"
#include "fusion/Pressure_Data.h"
#include "sensors/SensorManager.h"
#include "GDL90Stream.h"
#include "fusion/Temperature_Data.h"
#include "fusion/TurnRate_Data.h"
#include "fusion/VerticalSpeed_Data.h"
#include "common/timing.h"

namespace {

// Degrees per radian, for turning atan2 and asin results, and the gyro's rad/s, into the degrees
// the records use.
constexpr double kDeg = 57.29577950560105;

// Angles read off the attitude matrix's columns (right, up, forward in x east, y up, z north).
struct Angles {
    double rightWingUp;    // bank, degrees, positive with the right wing up
    double noseElevation;  // degrees the nose points up
    double heading;        // degrees of the nose from north towards east, 0..360
};
// Bank comes from the heights of the right and up columns: both shrink by the same factor as the
// nose rises, so their ratio does not depend on pitch, as long as the nose is not vertical. The
// elevation needs a forward column of length 1, since asin gives NaN above 1.
Angles anglesOf(const Matrix3x3& m) {
    const auto right = m.getColumn(0);
    const auto up = m.getColumn(1);
    const auto forward = m.getColumn(2);
    // The arguments are east first, then north, so that the angle runs clockwise from north: a
    // nose along +x (1, 0, 0) gives 90.
    double heading = std::atan2(forward.X, forward.Z) * kDeg;
    // atan2 answers within -180..180; a nose pointing west comes out as -90 and is reported as
    // 270.
    if (heading < 0) heading += 360.0;
    return {std::atan2(right.Y, up.Y) * kDeg, std::asin(forward.Y) * kDeg, heading};
}

// Sends one framed heartbeat from a throwaway UDP socket. An ASSERT in here returns from this
// helper only, so without a socket connect() goes on and fails while it waits for the datagram.
void sendHeartbeat(int port) {
    const unsigned char heartbeat[7] = {0x00, 0x81, 0x00, 0x00, 0x00, 0x00, 0x00};
    const std::vector<unsigned char> frame = createGDL90Message(heartbeat, sizeof heartbeat);
    const int handle = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(handle, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<uint16_t>(port));
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // EXPECT and not ASSERT: a failed send must still reach the close below, or the handle would
    // leak. A datagram goes out whole or not at all, so the full length is the one good answer.
    EXPECT_EQ(::sendto(handle, frame.data(), frame.size(), 0, reinterpret_cast<sockaddr*>(&target), sizeof target),
              static_cast<ssize_t>(frame.size()));
    ::close(handle);
}

// Message builders with the fields most cases need.
std::unique_ptr<StratuxAHRSMessage> stratuxAhrs(double roll, double pitch, double heading, bool headingValid = true) {
    // Roll and pitch are in degrees and marked valid; a case that wants them invalid clears the
    // flag afterwards. With headingValid false the heading value is still stored, which lets a
    // case show that the flag decides and not the number.
    auto m = std::make_unique<StratuxAHRSMessage>();
    m->roll = roll;
    m->pitch = pitch;
    m->rollValid = m->pitchValid = true;
    m->heading = heading;
    m->headingValid = headingValid;
    return m;
}
// Same angles and signs as stratuxAhrs, but the heading is always valid, and isTrue tells whether
// it is a true or a magnetic one. That choice decides which half of the extended heading it fills
// and whether the heading counts as GOOD or MAYBE_WRONG.
std::unique_ptr<FFAHRSMessage> ffAhrs(double roll, double pitch, double heading, bool isTrue) {
    auto m = std::make_unique<FFAHRSMessage>();
    m->roll = roll;
    m->pitch = pitch;
    m->rollValid = m->pitchValid = true;
    m->heading = heading;
    m->headingValid = true;
    m->isTrueHeading = isTrue;
    return m;
}
// Works for message types that have valid and timeStamp members. The stamp is the device's own
// time and is apart from the manual clock: advancing the clock ages a message, while the stamp
// only tells one sample from the next.
template <class Talos>
std::unique_ptr<Talos> talos(double timeStamp) {
    auto m = std::make_unique<Talos>();
    m->valid = true;
    m->timeStamp = timeStamp;
    return m;
}
// A complete fix as a Talos device reports it. Speed is in m/s here and in knots in the records,
// so 51.4444444 is read back as 100. The fields are floats, hence the tolerances where their
// values are compared.
std::unique_ptr<TalosGPSMessage> talosFix(float latitude, float longitude, float track, float speedMs) {
    auto m = talos<TalosGPSMessage>(1.0);
    m->hasFix = true;
    m->latitude = latitude;
    m->longitude = longitude;
    m->groundtrack = track;
    m->groundspeed = speedMs;
    m->numberOfSatellites = 11;
    m->altitude = 512.0f;
    m->hour = 13;
    m->minute = 14;
    m->second = 15;
    m->timeValid = true;
    return m;
}
// Only a position. The meaning of the track field depends on miscId, and the velocity on its own
// flag, so a test that needs either sets them itself: miscId 1 goes with a true track, 3 with a
// true heading.
std::unique_ptr<OwnShipGDL90Message> ownship(double latitude, double longitude) {
    auto m = std::make_unique<OwnShipGDL90Message>();
    m->pos.latitude = latitude;
    m->pos.longitude = longitude;
    m->posAvail = true;
    return m;
}

// Shared fixture: connect() first, then any number of give() calls, then merge(), then the
// readers. The members are public because the tables' feed lambdas call give() from outside the
// class.
class GDL90FlightData : public ::testing::Test {
public:
    // The record factories are registered before connect() creates a sensor with this manager,
    // because the tests read the records back through that sensor.
    GDL90FlightData() : scoped(clock), factory(nullptr) { registerSensorDataFactories(&manager); }

    // A connected sensor of the flavour; the merge the connecting Update ran saw no messages.
    void connect(GDL90Sensor::Flavor flavor) {
        // Port 0 lets the system pick a free port, so tests running at the same time do not
        // collide; the port really bound is then asked from the sensor.
        GDL90Sensor::Source source;
        source.port = 0;
        sensor = std::make_unique<GDL90Sensor>(nullptr, source, &factory, &manager, flavor);
        const int port = sensor->getLocalUdpPort(0);
        // Skipping leaves connect() only, not the test that called it. That is why each test body
        // checks IsSkipped() directly afterwards.
        if (port == 0) GTEST_SKIP() << "no loopback UDP socket";
        sendHeartbeat(port);
        // The datagram need not be readable the moment sendto returns, so this waits for its
        // arrival instead of relying on a single Update.
        ASSERT_TRUE(gdl90stream::updateUntilArrived(*sensor));
        ASSERT_TRUE(sensor->isConnected());
    }
    // The sensor takes the raw pointer over, so the caller must not touch the message afterwards.
    // The current clock time passed along is the arrival time from which the message ages; advance
    // the clock before give() if the message is to be fresh.
    void give(std::unique_ptr<IGDL90Message> m) { sensor->processReceivedGDL90Message(m.release(), getSecs()); }
    // Runs the merge alone, without Update, so the connection state is not judged again. Tests can
    // therefore advance the clock by seconds to let one message go stale without the sensor
    // dropping to disconnected, where each warning would be WRONG for a different reason.
    void merge() { sensor->updateDataExceptTrafficAndUAT(getSecs()); }
    template <class Record>
    Record* data(ISensorData::Type type) {
        // A missing record and one of another class both give nullptr. ASSERT cannot be used in a
        // function that returns a value, so this only records the failure, and callers that
        // dereference the result more than once assert on it themselves. The sensor refills its
        // records in place, which lets tests keep the pointer across merges.
        auto* r = dynamic_cast<Record*>(sensor->getData(type));
        EXPECT_NE(r, nullptr) << "no record of type " << type;
        return r;
    }
    ISensor::WarningLevel warning(ISensorData::Type type) { return sensor->getWarning(type); }
    // Differs from the warning in what it tells: it reports whether the record was written from a
    // measurement, so the level-flight acceleration guess answers false although the record holds
    // values.
    bool refreshed(ISensorData::Type type) { return sensor->lastTimeUpdated(type); }

    // The clock counts microseconds. Member order matters here: scoped refers to clock and so
    // comes after it, and sensor comes last so that it is destroyed before the factory and manager
    // it points to.
    ManualClock clock{1000ull * 1000 * 1000};  // starts at 1000 s
    ScopedClock scoped;
    SensorManager manager{nullptr};
    GDL90SensorFactory factory;
    std::unique_ptr<GDL90Sensor> sensor;
};

// ---- Attitude ---------------------------------------------------------------------------------

struct AttitudeCase {
    // Becomes the suffix of the test's name, so it must be unique within its table and made of
    // letters, digits and underscores only; this holds for the other tables too.
    const char* name;
    GDL90Sensor::Flavor flavor;
    // Degrees, handed to setCalibration as its first two arguments.
    double rollOffset, pitchOffset;
    std::function<void(GDL90FlightData&)> feed;
    // In the sense of anglesOf, where bank is positive with the right wing up: a Stratux roll of
    // 10 is expected as -10.
    Angles expected;
    ISensor::WarningLevel attitudeWarning;
};

// WithParamInterface adds GetParam() to the shared fixture; the body runs once per row, each time
// with a fresh clock, manager and sensor.
class GDL90AttitudeTable : public GDL90FlightData, public ::testing::WithParamInterface<AttitudeCase> {};

TEST_P(GDL90AttitudeTable, MatrixShowsTheDevicesAttitude) {
    const AttitudeCase& c = GetParam();
    connect(c.flavor);
    if (IsSkipped()) return;
    // The offsets act in the matrix's own sense, bank positive with the right wing up and pitch
    // positive with the nose down. In the row with offsets 3 and -2, roll 10 becomes -10 + 3 = -7,
    // and pitch 4 becomes -4 - 2 = -6, which is 6 degrees nose up.
    sensor->setCalibration(c.rollOffset, c.pitchOffset, 0);
    c.feed(*this);
    merge();
    auto* attitude = data<Attitude_Data>(ISensorData::ATTITUDE);
    ASSERT_NE(attitude, nullptr);
    const Angles a = anglesOf(attitude->orientation);
    EXPECT_NEAR(a.rightWingUp, c.expected.rightWingUp, 1e-3);
    EXPECT_NEAR(a.noseElevation, c.expected.noseElevation, 1e-3);
    EXPECT_NEAR(a.heading, c.expected.heading, 1e-3);
    EXPECT_EQ(warning(ISensorData::ATTITUDE), c.attitudeWarning);
    // An exact match is possible because the manual clock stands still between the merge and this
    // line. It also holds for the row with the invalid roll: the record is stamped there too, and
    // only the warning tells it apart.
    EXPECT_EQ(attitude->timeStamp, static_cast<uint32_t>(getMilliSecs()));
}

// Where two sources or two headings are given, their values differ, so the angles read back show
// which one was used.
INSTANTIATE_TEST_SUITE_P(GDL90FlightData, GDL90AttitudeTable,
                         ::testing::Values(
                             // The AHRS extensions bank right-wing-down positive: roll 10 lowers the right wing.
                             AttitudeCase{"StratuxRollRightWingDown",
                                          GDL90Sensor::Generic,
                                          0,
                                          0,
                                          [](GDL90FlightData& f) { f.give(stratuxAhrs(10, 0, 0)); },
                                          {-10, 0, 0},
                                          ISensor::GOOD},
                             AttitudeCase{"StratuxPitchNoseUp",
                                          GDL90Sensor::Generic,
                                          0,
                                          0,
                                          [](GDL90FlightData& f) { f.give(stratuxAhrs(0, 5, 0)); },
                                          {0, 5, 0},
                                          ISensor::GOOD},
                             AttitudeCase{"StratuxHeadingTurnsTheNose",
                                          GDL90Sensor::Generic,
                                          0,
                                          0,
                                          [](GDL90FlightData& f) { f.give(stratuxAhrs(10, 0, 90)); },
                                          {-10, 0, 90},
                                          ISensor::GOOD},
                             // Talos sends radians in the matrix's own sense.
                             AttitudeCase{"TalosRollRadians",
                                          GDL90Sensor::Talos,
                                          0,
                                          0,
                                          [](GDL90FlightData& f) {
                                              // 0.17453292 rad is 10 degrees, and it is expected
                                              // as +10: unlike the AHRS extensions, the sign is
                                              // not turned round.
                                              auto a = talos<TalosAttitudeMessage>(1.0);
                                              a->roll = 0.17453292f;
                                              f.give(std::move(a));
                                              // The attitude needs a heading as well as roll and
                                              // pitch, or its warning would be WRONG. The two
                                              // compass values differ so that the expected 200
                                              // proves the true heading went into the matrix, not
                                              // the magnetic 198.
                                              auto c = talos<TalosCompassMessage>(1.0);
                                              c->trueHeading = 200.0f;
                                              c->heading = 198.0f;
                                              f.give(std::move(c));
                                          },
                                          {10, 0, 200},
                                          ISensor::GOOD},
                             // Calibration offsets add to the corrected attitude.
                             AttitudeCase{"ForeFlightWithOffsets",
                                          GDL90Sensor::Generic,
                                          3,
                                          -2,
                                          [](GDL90FlightData& f) { f.give(ffAhrs(10, 4, 45, true)); },
                                          {-7, 6, 45},
                                          ISensor::GOOD},
                             AttitudeCase{"StratuxBeforeForeFlight",
                                          GDL90Sensor::Generic,
                                          0,
                                          0,
                                          [](GDL90FlightData& f) {
                                              // The ForeFlight roll alone would show as +20, so an
                                              // expected bank of -10 can only come from the
                                              // Stratux message.
                                              f.give(ffAhrs(-20, 0, 0, true));
                                              f.give(stratuxAhrs(10, 0, 0));
                                          },
                                          {-10, 0, 0},
                                          ISensor::GOOD},
                             AttitudeCase{"InvalidRollIsWrong",
                                          GDL90Sensor::Generic,
                                          0,
                                          0,
                                          [](GDL90FlightData& f) {
                                              // One invalid angle is enough to make the attitude
                                              // WRONG. The matrix is still built from the values
                                              // received, so the expected bank stays -10, and
                                              // readers must go by the warning.
                                              auto m = stratuxAhrs(10, 0, 0);
                                              m->rollValid = false;
                                              f.give(std::move(m));
                                          },
                                          {-10, 0, 0},
                                          ISensor::WRONG}),
                         [](const ::testing::TestParamInfo<AttitudeCase>& p) { return std::string(p.param.name); });

// ---- Headings ---------------------------------------------------------------------------------

struct HeadingCase {
    const char* name;
    GDL90Sensor::Flavor flavor;
    std::function<void(GDL90FlightData&)> feed;
    // Only the rows without any heading source leave this unchecked, since the record then holds
    // nothing that was measured.
    double heading;  // NaN: not checked
    // In each row the attitude warning equals the heading warning, because the matrix contains the
    // heading: valid roll and pitch with no heading still give WRONG, and a heading that is only
    // magnetic gives MAYBE_WRONG for both.
    ISensor::WarningLevel headingWarning, attitudeWarning, extendedWarning;
    // Compared only when extendedWarning is GOOD; in the other rows the values are mere fillers.
    float extendedTrue, extendedMagnetic;  // NaN: expected not a number
};

class GDL90HeadingTable : public GDL90FlightData, public ::testing::WithParamInterface<HeadingCase> {};

// Checks the chosen heading, the three warnings that depend on it, and the pair of true and
// magnetic headings, which are kept apart from the choice.
TEST_P(GDL90HeadingTable, ChosenHeadingAndWarnings) {
    const HeadingCase& c = GetParam();
    connect(c.flavor);
    if (IsSkipped()) return;
    c.feed(*this);
    merge();
    auto* heading = data<Heading_Data>(ISensorData::HEADING);
    ASSERT_NE(heading, nullptr);
    if (!std::isnan(c.heading)) {
        EXPECT_NEAR(heading->heading, c.heading, 1e-4);
    }
    EXPECT_EQ(warning(ISensorData::HEADING), c.headingWarning);
    EXPECT_EQ(warning(ISensorData::ATTITUDE), c.attitudeWarning);
    EXPECT_EQ(warning(ISensorData::EXTENDED_HEADING), c.extendedWarning);
    auto* extended = data<ExtendedHeading_Data>(ISensorData::EXTENDED_HEADING);
    ASSERT_NE(extended, nullptr);
    // The extended record may count as updated only if a heading was really received; a GOOD
    // warning and a refresh must come together.
    EXPECT_EQ(refreshed(ISensorData::EXTENDED_HEADING), c.extendedWarning == ISensor::GOOD);
    if (c.extendedWarning != ISensor::GOOD) return;
    // Both halves follow one rule: a heading that was not supplied must be NaN, not 0, because 0
    // is a valid heading, north.
    for (auto [got, want] :
         {std::pair{extended->trueHeading, c.extendedTrue}, std::pair{extended->magneticHeading, c.extendedMagnetic}}) {
        if (std::isnan(want)) {
            EXPECT_TRUE(std::isnan(got)) << got;
        } else {
            EXPECT_NEAR(got, want, 1e-4);
        }
    }
}

// Stands for a heading that no message of the row supplied. NaN is unequal to everything, itself
// included, so the test goes through isnan before it compares.
const float kNaN = std::nanf("");

// Rows with two sources give them different angles, so that the winner can be read off the number.
INSTANTIATE_TEST_SUITE_P(GDL90FlightData, GDL90HeadingTable,
                         ::testing::Values(
                             // The GPS track wins over a heading; the heading still reaches the extended record.
                             HeadingCase{"GpsTrackBeforeStratuxHeading", GDL90Sensor::Generic,
                                         [](GDL90FlightData& f) {
                                             // A Talos fix is accepted by a Generic sensor as
                                             // well. Its track of 90 is a direction of movement,
                                             // not a heading, so it takes the heading record but
                                             // leaves the extended one to the Stratux heading of
                                             // 100.
                                             f.give(talosFix(47.0f, 8.0f, 90.0f, 40.0f));
                                             f.give(stratuxAhrs(0, 0, 100));
                                         },
                                         90.0, ISensor::GOOD, ISensor::GOOD, ISensor::GOOD, 100.0f, kNaN},
                             HeadingCase{"MagneticOnlyIsMaybeWrong", GDL90Sensor::Generic,
                                         [](GDL90FlightData& f) { f.give(ffAhrs(0, 0, 123, false)); }, 123.0,
                                         ISensor::MAYBE_WRONG, ISensor::MAYBE_WRONG, ISensor::GOOD, kNaN, 123.0f},
                             HeadingCase{"NoHeadingSource", GDL90Sensor::Generic,
                                         [](GDL90FlightData& f) { f.give(stratuxAhrs(0, 0, 100, false)); },
                                         std::nan(""), ISensor::WRONG, ISensor::WRONG, ISensor::WRONG, kNaN, kNaN},
                             HeadingCase{"TalosCompassBeforeForeFlight", GDL90Sensor::Talos,
                                         [](GDL90FlightData& f) {
                                             // The compass supplies both kinds of heading, so the
                                             // later ForeFlight message must not replace either:
                                             // its magnetic 250 would show up in place of 28. Its
                                             // roll and pitch are still used, which is why the
                                             // attitude is GOOD.
                                             auto c = talos<TalosCompassMessage>(1.0);
                                             c->trueHeading = 30.0f;
                                             c->heading = 28.0f;
                                             f.give(std::move(c));
                                             f.give(ffAhrs(0, 0, 250, false));
                                         },
                                         30.0, ISensor::GOOD, ISensor::GOOD, ISensor::GOOD, 30.0f, 28.0f},
                             HeadingCase{"OwnshipTrueHeading", GDL90Sensor::Generic,
                                         [](GDL90FlightData& f) {
                                             // Supplies roll and pitch only. The heading for the
                                             // matrix then comes from another message, the Ownship
                                             // report, which shows that an attitude can be put
                                             // together from two sources.
                                             f.give(stratuxAhrs(0, 0, 0, false));
                                             auto o = ownship(47, 8);
                                             // Marks the track field as a true heading, so 270
                                             // also reaches the extended record, which a ground
                                             // track does not.
                                             o->miscId = 3;
                                             o->track = 270;
                                             f.give(std::move(o));
                                         },
                                         270.0, ISensor::GOOD, ISensor::GOOD, ISensor::GOOD, 270.0f, kNaN},
                             // A Talos device's Ownship report carries no heading of ours.
                             HeadingCase{"TalosIgnoresOwnshipTrack", GDL90Sensor::Talos,
                                         [](GDL90FlightData& f) {
                                             // The position and track are valid in themselves; it
                                             // is the flavour that rules them out. With no other
                                             // message given, all three warnings stay WRONG.
                                             auto o = ownship(47, 8);
                                             o->miscId = 1;
                                             o->track = 270;
                                             f.give(std::move(o));
                                         },
                                         std::nan(""), ISensor::WRONG, ISensor::WRONG, ISensor::WRONG, kNaN, kNaN}),
                         [](const ::testing::TestParamInfo<HeadingCase>& p) { return std::string(p.param.name); });

// The heading record keeps the last angle of a stale message, but neither it nor the extended
// heading is a current value then.
TEST_F(GDL90FlightData, HeadingOutlivesItsMessageAndExtendedHeadingDegrades) {
    connect(GDL90Sensor::Generic);
    if (IsSkipped()) return;
    give(stratuxAhrs(0, 0, 77));
    merge();
    // Makes sure that the state was GOOD first, so the WRONG expected below is a change caused by
    // age and not the state the sensor started with.
    ASSERT_EQ(warning(ISensorData::EXTENDED_HEADING), ISensor::GOOD);
    clock.advanceSecs(1.5);  // the AHRS message (1 s) is stale
    merge();
    // The old angle is left exactly as it was, not reset to 0, which would read as north. Only the
    // checks below tell that it is old.
    EXPECT_DOUBLE_EQ(data<Heading_Data>(ISensorData::HEADING)->heading, 77.0);
    for (ISensorData::Type type : {ISensorData::HEADING, ISensorData::EXTENDED_HEADING, ISensorData::ATTITUDE}) {
        EXPECT_FALSE(sensor->hasCurrentData(type)) << type;
        EXPECT_EQ(warning(type), ISensor::WRONG) << type;
    }
}

// A ground track kept from before the fix was lost does not stand for the heading an AHRS
// measures now.
TEST_F(GDL90FlightData, FreshHeadingBeatsAKeptTrack) {
    connect(GDL90Sensor::Generic);
    if (IsSkipped()) return;
    auto o = ownship(47, 8);
    o->miscId = 1;
    o->track = 90;
    // The velocity belongs to the track: as the Levil GPS test shows, a report without one offers
    // no track as measured.
    o->velocity = 100;
    o->velocityAvailable = true;
    give(std::move(o));
    merge();
    // The track must have been taken once, otherwise there would be no kept value for the AHRS
    // heading to beat.
    ASSERT_DOUBLE_EQ(data<Heading_Data>(ISensorData::HEADING)->heading, 90.0);
    clock.advanceSecs(4.0);  // the Ownship report is stale
    give(stratuxAhrs(0, 0, 100));
    merge();
    EXPECT_DOUBLE_EQ(data<Heading_Data>(ISensorData::HEADING)->heading, 100.0);
    EXPECT_EQ(warning(ISensorData::HEADING), ISensor::GOOD);
    // The matrix must be built from the same choice as the heading record; the kept track would
    // show as 90 here.
    EXPECT_NEAR(anglesOf(data<Attitude_Data>(ISensorData::ATTITUDE)->orientation).heading, 100.0, 1e-9);
}

// What the instruments may show as a reading: what the latest merge took from a fresh message,
// while the device is connected; neither the guesses nor the angles kept from stale messages.
TEST_F(GDL90FlightData, CurrentDataIsWhatFreshMessagesMeasured) {
    connect(GDL90Sensor::Generic);
    if (IsSkipped()) return;
    // Asks for three types at once, in the order attitude, heading, acceleration, so that one
    // comparison shows the whole state after each step.
    const auto current = [&] {
        std::vector<bool> c;
        for (ISensorData::Type t : {ISensorData::ATTITUDE, ISensorData::HEADING, ISensorData::ACCELERATION})
            c.push_back(sensor->hasCurrentData(t));
        return c;
    };
    // Connected, but without a single message to merge: being connected alone does not make a
    // value current.
    merge();
    EXPECT_EQ(current(), (std::vector<bool>{false, false, false})) << "nothing measured yet";
    give(stratuxAhrs(10, 5, 77));
    merge();
    // The acceleration is the level-flight guess: no reading.
    EXPECT_EQ(current(), (std::vector<bool>{true, true, false}));
    clock.advanceSecs(1.5);  // the AHRS message (1 s) is stale; the heading record keeps 77
    merge();
    EXPECT_DOUBLE_EQ(data<Heading_Data>(ISensorData::HEADING)->heading, 77.0);
    EXPECT_EQ(current(), (std::vector<bool>{false, false, false}));
    // The Ownship report's true track measures the heading while the AHRS is silent.
    auto o = ownship(47, 8);
    o->miscId = 1;
    o->track = 91;
    o->velocity = 90;
    o->velocityAvailable = true;
    give(std::move(o));
    // The attitude stays out of date although the heading is measured again, because the Ownship
    // report brings neither roll nor pitch.
    merge();
    EXPECT_DOUBLE_EQ(data<Heading_Data>(ISensorData::HEADING)->heading, 91.0);
    EXPECT_EQ(current(), (std::vector<bool>{false, true, false}));
    give(stratuxAhrs(10, 5, 78));
    merge();
    EXPECT_EQ(current(), (std::vector<bool>{true, true, false}));
    clock.advanceSecs(2.1);  // the device falls silent
    // Only Update notices that the device fell silent; merge() would leave the sensor connected.
    // From then on no type may be current, whatever the records still hold.
    sensor->Update();
    ASSERT_FALSE(sensor->isConnected());
    EXPECT_EQ(current(), (std::vector<bool>{false, false, false}));
}

// ---- Turn rate --------------------------------------------------------------------------------

TEST_F(GDL90FlightData, TurnRateFromHeadingsAcrossNorth) {
    connect(GDL90Sensor::Generic);
    if (IsSkipped()) return;
    give(stratuxAhrs(0, 0, 350));
    merge();
    // The first heading only starts the sampling: no turn against the initial 0.
    EXPECT_FALSE(refreshed(ISensorData::TURN_RATE));
    EXPECT_EQ(warning(ISensorData::TURN_RATE), ISensor::WRONG);

    // From 350 to 10 the plain difference is -340; taken the short way across north it is +20, and
    // over 2 s that is 10 degrees per second to the right. As the first rate it is not smoothed
    // against anything, so it can be checked to 1e-9.
    clock.advanceSecs(2.0);
    give(stratuxAhrs(0, 0, 10));
    merge();
    EXPECT_NEAR(data<TurnRate_Data>(ISensorData::TURN_RATE)->turnRate, 10.0, 1e-9);
    EXPECT_EQ(warning(ISensorData::TURN_RATE), ISensor::GOOD);

    // Within a second of the last sample nothing is computed and the record stays.
    const uint32_t stamped = data<TurnRate_Data>(ISensorData::TURN_RATE)->timeStamp;
    clock.advanceSecs(0.5);
    // Ten degrees in half a second would be 20 degrees per second if it were used. The unchanged
    // stamp below shows that the record was not even rewritten with the old value.
    give(stratuxAhrs(0, 0, 20));
    merge();
    EXPECT_EQ(data<TurnRate_Data>(ISensorData::TURN_RATE)->timeStamp, stamped);
    EXPECT_NEAR(data<TurnRate_Data>(ISensorData::TURN_RATE)->turnRate, 10.0, 1e-9);
    // ... and stays current while the headings come.
    EXPECT_EQ(warning(ISensorData::TURN_RATE), ISensor::GOOD);

    // Once they stop the rate is no longer current, and when they come again the sampling
    // starts over: no rate from the headings on both sides of the gap.
    clock.advanceSecs(1.5);
    // Two seconds after the last sample the heading message is stale, so the rate loses its
    // standing even though the record still holds it.
    merge();
    EXPECT_EQ(warning(ISensorData::TURN_RATE), ISensor::WRONG);
    clock.advanceSecs(5.0);
    // Counted from the last sampled heading, 10 seven seconds earlier, this would make a rate of
    // 70 / 7 = 10 degrees per second that nobody measured. It must serve as a new first sample
    // only.
    give(stratuxAhrs(0, 0, 80));
    merge();
    EXPECT_EQ(warning(ISensorData::TURN_RATE), ISensor::WRONG);
    clock.advanceSecs(2.0);
    // From 80 to 76 in 2 s is -2 degrees per second; left turns are negative.
    give(stratuxAhrs(0, 0, 76));
    merge();
    EXPECT_NEAR(data<TurnRate_Data>(ISensorData::TURN_RATE)->turnRate, -2.0, 0.5);  // filtered from -2
    EXPECT_EQ(warning(ISensorData::TURN_RATE), ISensor::GOOD);
}

// Walks down the order of sources by letting the better one go stale: gyro first, then the AHRS
// yaw rate. Each is taken directly, without the sampling interval that a rate from headings needs.
TEST_F(GDL90FlightData, GyroAndYawRateBeatTheHeadingRate) {
    connect(GDL90Sensor::Talos);
    if (IsSkipped()) return;
    auto gyro = talos<TalosGyroMessage>(1.0);
    // Turning right is negative about an axis that points up, while the record counts right turns
    // as positive: -0.1 rad/s is expected as about +5.73 degrees per second.
    gyro->gyroZ = -0.1f;  // rad/s about the up axis, right turn
    give(std::move(gyro));
    merge();
    EXPECT_NEAR(data<TurnRate_Data>(ISensorData::TURN_RATE)->turnRate, 0.1 * kDeg, 1e-4);

    // The message carries a valid heading too, but the yaw rate in it is preferred and arrives
    // unsmoothed, as the exact comparison shows.
    auto m = stratuxAhrs(0, 0, 0);
    m->yawRate = 3.0;
    m->yawRateValid = true;
    clock.advanceSecs(3.5);  // the gyro message is stale
    give(std::move(m));
    merge();
    EXPECT_DOUBLE_EQ(data<TurnRate_Data>(ISensorData::TURN_RATE)->turnRate, 3.0);
}

// A corrupt gyro sample is no turn rate.
TEST_F(GDL90FlightData, NonFiniteGyroSampleGivesNoTurnRate) {
    connect(GDL90Sensor::Talos);
    if (IsSkipped()) return;
    // The message is marked valid, so the number itself has to be checked. A NaN let through here
    // would reach the record, and no other source of a turn rate is given that could hide it.
    auto bad = talos<TalosGyroMessage>(1.0);
    bad->gyroZ = std::nanf("");
    give(std::move(bad));
    merge();
    EXPECT_FALSE(refreshed(ISensorData::TURN_RATE));
    EXPECT_EQ(warning(ISensorData::TURN_RATE), ISensor::WRONG);
}

// ---- Filters ----------------------------------------------------------------------------------

TEST(GDL90ExpFilter, StepFollowedToNinetyPercent) {
    // After t seconds a share of exp(-rate * t) of the step is left. With rate ln(10) / 3 that is
    // 0.1 after 3 s, so 90 percent has been followed.
    GDL90Sensor::ExpFilter slow(std::log(10.0) / 3.0);
    // The first value is taken as it is, since there is no earlier one to blend it with.
    EXPECT_DOUBLE_EQ(slow.update(0.0, 50.0), 0.0);
    EXPECT_DOUBLE_EQ(slow.update(1.0, 50.0005), 0.0);  // below the minimum step: unchanged
    // The skipped sample must not have moved the filter's time either: counted from 50.0005 the
    // step would last 2.9995 s and give about 0.89996, far outside the tolerance.
    EXPECT_NEAR(slow.update(1.0, 53.0), 0.9, 1e-12);

    // Here 90 percent is reached after 2 s, the time between the two updates below. One time step
    // serves all three components, so each one ends at nine tenths of its own step: 9, -18 and
    // 0.9.
    GDL90Sensor::VectorExpFilter fast(std::log(10.0) / 2.0);
    const double zero[3] = {0, 0, 0};
    const double step[3] = {10, -20, 1};
    fast.update(zero, 7.0);
    fast.update(step, 9.0);
    EXPECT_NEAR(fast.value[0], 9.0, 1e-12);
    EXPECT_NEAR(fast.value[1], -18.0, 1e-12);
    EXPECT_NEAR(fast.value[2], 0.9, 1e-12);
}

// ---- Vertical speed and pressures ---------------------------------------------------------------

TEST_F(GDL90FlightData, TalosStaticPressureGivesVerticalSpeed) {
    connect(GDL90Sensor::Talos);
    if (IsSkipped()) return;
    // Each sample needs its own device stamp; the time between them for the rate comes from the
    // manual clock.
    auto pressure = [](double stamp, float p) {
        auto m = talos<TalosPressureMessage>(stamp);
        m->staticPressure = p;
        return m;
    };
    // A second source with a value of its own, 2.5, which appears in the record only when the
    // pressures give no rate.
    auto climbing = [] {
        auto m = stratuxAhrs(0, 0, 0);
        m->verticalSpeed = 2.5;
        m->verticalSpeedValid = true;
        return m;
    };
    give(pressure(1, 1000.0f));
    merge();  // first sample: no vertical speed of its own
    // One pressure has nothing to be compared with, and no other source has been given yet.
    EXPECT_EQ(warning(ISensorData::VERTICAL_SPEED), ISensor::WRONG);
    EXPECT_DOUBLE_EQ(data<Pressure_Data>(ISensorData::OUTSIDE_PRESSURE)->pressure, 1000.0);
    EXPECT_EQ(warning(ISensorData::OUTSIDE_PRESSURE), ISensor::GOOD);

    clock.advanceSecs(1.0);
    // The same pressure under a new stamp. It neither counts as a rate of 0 nor restarts the time
    // span: the next change is still measured from the first sample.
    give(pressure(2, 1000.0f));
    give(climbing());
    merge();  // an unchanged pressure leaves the vertical speed to the others
    EXPECT_DOUBLE_EQ(data<VerticalSpeed_Data>(ISensorData::VERTICAL_SPEED)->verticalSpeed, 2.5);

    clock.advanceSecs(1.0);
    give(pressure(3, 990.0f));
    // Given again so that both sources are there to choose from: the pressures lead to about 12.65
    // and must win over 2.5. The 997 comes from 0.3 * 990 + 0.7 * 1000. Measured from the
    // unchanged sample, only 1 s back, the rate would be twice as high.
    give(climbing());
    merge();
    // The intake blends Talos samples 3:7, so 990 after 1000 is kept as 997 hPa. Standard
    // atmosphere: 1000 hPa at 110.9 m, 997 hPa at 136.2 m, two seconds after the last change.
    EXPECT_NEAR(data<VerticalSpeed_Data>(ISensorData::VERTICAL_SPEED)->verticalSpeed, (136.2 - 110.9) / 2.0, 0.05);
    EXPECT_EQ(warning(ISensorData::VERTICAL_SPEED), ISensor::GOOD);

    // Other messages merged before the next pressure keep the rate from the pressures.
    clock.advanceSecs(0.2);
    give(stratuxAhrs(0, 0, 0));
    // This merge has no new pressure, and its AHRS message was built without a vertical speed, so
    // the rate checked below can only be the one kept from the pressures.
    merge();
    EXPECT_NEAR(data<VerticalSpeed_Data>(ISensorData::VERTICAL_SPEED)->verticalSpeed, (136.2 - 110.9) / 2.0, 0.05);
    EXPECT_EQ(warning(ISensorData::VERTICAL_SPEED), ISensor::GOOD);
}

// Two pressures in one instant give no rate: a division by zero would stay in the filter.
TEST_F(GDL90FlightData, PressuresWithoutTimeBetweenGiveNoVerticalSpeed) {
    connect(GDL90Sensor::Talos);
    if (IsSkipped()) return;
    // The stamps differ by a second, but the clock does not move between the two merges. No rate
    // is expected, so the clock's time is what counts and not the device's stamps.
    for (auto [stamp, p] : {std::pair{1.0, 1000.0f}, std::pair{2.0, 990.0f}}) {
        auto m = talos<TalosPressureMessage>(stamp);
        m->staticPressure = p;
        give(std::move(m));
        merge();
    }
    EXPECT_EQ(warning(ISensorData::VERTICAL_SPEED), ISensor::WRONG);

    // With time between the samples the rate must recover. The raw pressure is again 990, but
    // through the blend the kept value still falls, from 997 to 994.9, so there is a change to
    // work with.
    clock.advanceSecs(2.0);
    auto m = talos<TalosPressureMessage>(3.0);
    m->staticPressure = 990.0f;
    give(std::move(m));
    merge();
    // Only finite and positive are checked: falling pressure means a climb. An infinity or NaN
    // left in the filter by the two samples above would show up here.
    const double vs = data<VerticalSpeed_Data>(ISensorData::VERTICAL_SPEED)->verticalSpeed;
    EXPECT_TRUE(std::isfinite(vs));
    EXPECT_GT(vs, 0.0);
    EXPECT_EQ(warning(ISensorData::VERTICAL_SPEED), ISensor::GOOD);
}

// The report carries an altitude and no pressure, so the cabin pressure is worked back from the
// standard atmosphere. The message holds the altitude in metres, 304.8 here.
TEST_F(GDL90FlightData, InsidePressureFromPressureAltitude) {
    connect(GDL90Sensor::Generic);
    if (IsSkipped()) return;
    auto o = ownship(47, 8);
    o->pressureAltitude = 1000 * 0.3048;  // 1000 ft: 977.2 hPa in the standard atmosphere
    o->altitudeValid = true;
    give(std::move(o));
    merge();
    EXPECT_NEAR(data<Pressure_Data>(ISensorData::INSIDE_PRESSURE)->pressure, 977.2, 0.05);
    EXPECT_EQ(warning(ISensorData::INSIDE_PRESSURE), ISensor::GOOD);

    clock.advanceSecs(4.0);  // the Ownship report went stale
    merge();
    // Both values came from the one report, so they lose their standing together.
    EXPECT_EQ(warning(ISensorData::INSIDE_PRESSURE), ISensor::WRONG);
    EXPECT_EQ(warning(ISensorData::POSITION), ISensor::WRONG);
}

// ---- Altitude ---------------------------------------------------------------------------------

struct AltitudeCase {
    const char* name;
    GDL90Sensor::Flavor flavor;
    // Third argument of setCalibration. As the rows show, 0 follows what the device says in its ID
    // message, 1 takes the altitude as mean sea level, and 2 takes it as height above the
    // ellipsoid and converts it.
    int interpretation;
    // 0 and 1 send an ID message whose isOwnShipMSLAltitude is false or true.
    int ffIdMsl;  // -1: no ForeFlight ID message
    // Without a report there is no position, and the geoid's height, which the conversion needs,
    // depends on the place.
    bool withOwnship;
    // Metres. The 6240.78 of the last two rows is the raw value 4095 in the message's steps of 5
    // ft: 4095 * 5 * 0.3048.
    double geometric;
    // Raw expects the altitude as given, Converted the value from the geoid, and Unchanged a
    // record that was never written.
    enum { Raw, Converted, Unchanged } expect;
};

class GDL90AltitudeTable : public GDL90FlightData, public ::testing::WithParamInterface<AltitudeCase> {};

TEST_P(GDL90AltitudeTable, GeometricAltitudeReadAsConfigured) {
    const AltitudeCase& c = GetParam();
    // Near Sri Lanka the geoid lies about 100 m below the ellipsoid: a conversion is plain to see.
    const double lat = 6.0, lon = 80.0;
    // Longitude comes before latitude in this call.
    const double converted = calcMSLFromWGS84Ellipsoid(c.geometric, lon, lat);
    // Guards the table itself: if the two readings lay close together, a wrong choice between them
    // could pass unnoticed.
    ASSERT_GT(converted - c.geometric, 80.0);

    connect(c.flavor);
    if (IsSkipped()) return;
    sensor->setCalibration(0, 0, c.interpretation);
    if (c.ffIdMsl >= 0) {
        auto id = std::make_unique<FFIdMessage>();
        id->isOwnShipMSLAltitude = c.ffIdMsl == 1;
        give(std::move(id));
    }
    // The row without a position expects the raw altitude although a conversion is configured, and
    // it still counts as GOOD.
    if (c.withOwnship) give(ownship(lat, lon));
    auto geo = std::make_unique<OwnShipGeoAltGDL90Message>();
    geo->altitude = c.geometric;
    give(std::move(geo));
    merge();

    auto* altitude = data<Altitude_Data>(ISensorData::ALTITUDE);
    ASSERT_NE(altitude, nullptr);
    switch (c.expect) {
        case AltitudeCase::Raw:
            EXPECT_DOUBLE_EQ(altitude->altitude, c.geometric);
            break;
        case AltitudeCase::Converted:
            EXPECT_DOUBLE_EQ(altitude->altitude, converted);
            break;
        case AltitudeCase::Unchanged:
            // Compared with a newly made record, so the test does not depend on what the default
            // altitude is.
            EXPECT_DOUBLE_EQ(altitude->altitude, Altitude_Data().altitude);
            EXPECT_FALSE(refreshed(ISensorData::ALTITUDE));
            EXPECT_EQ(warning(ISensorData::ALTITUDE), ISensor::WRONG);
            // The checks after the switch are for rows that set the altitude and would contradict
            // this one.
            return;
    }
    EXPECT_TRUE(refreshed(ISensorData::ALTITUDE));
    EXPECT_EQ(warning(ISensorData::ALTITUDE), ISensor::GOOD);
}

// The two override rows set the interpretation against what the device says, so following the
// device would fail them. The last two rows feed the same altitude and differ in flavour only: the
// value means no altitude on a Levil device and is an ordinary height elsewhere.
INSTANTIATE_TEST_SUITE_P(
    GDL90FlightData, GDL90AltitudeTable,
    ::testing::Values(
        AltitudeCase{"AutoDeviceSaysMsl", GDL90Sensor::Generic, 0, 1, true, 1000.0, AltitudeCase::Raw},
        AltitudeCase{"AutoDeviceSaysEllipsoid", GDL90Sensor::Generic, 0, 0, true, 1000.0, AltitudeCase::Converted},
        AltitudeCase{"AutoWithoutIdIsEllipsoid", GDL90Sensor::Generic, 0, -1, true, 1000.0, AltitudeCase::Converted},
        AltitudeCase{"MslOverridesDevice", GDL90Sensor::Generic, 1, 0, true, 1000.0, AltitudeCase::Raw},
        AltitudeCase{"EllipsoidOverridesDevice", GDL90Sensor::Generic, 2, 1, true, 1000.0, AltitudeCase::Converted},
        AltitudeCase{"EllipsoidWithoutPosition", GDL90Sensor::Generic, 2, -1, false, 1000.0, AltitudeCase::Raw},
        AltitudeCase{"LevilNoAltitudeIgnored", GDL90Sensor::Levil, 1, -1, true, 6240.78, AltitudeCase::Unchanged},
        AltitudeCase{"GenericUsesRaw4095", GDL90Sensor::Generic, 1, -1, true, 6240.78, AltitudeCase::Raw}),
    [](const ::testing::TestParamInfo<AltitudeCase>& p) { return std::string(p.param.name); });

// ---- Position, ground speed and GPS ---------------------------------------------------------------

struct PositionCase {
    const char* name;
    GDL90Sensor::Flavor flavor;
    double latitude, longitude;
    // Whether the position is taken; this also stands for its warning and its refresh.
    bool set;
};

class GDL90OwnshipPositionTable : public GDL90FlightData, public ::testing::WithParamInterface<PositionCase> {};

// A latitude or longitude of exactly 0 counts as no fix, even when the other one is plausible, as
// in the row with 51.5 and 0.
TEST_P(GDL90OwnshipPositionTable, OnlyARealFixSetsThePosition) {
    const PositionCase& c = GetParam();
    connect(c.flavor);
    if (IsSkipped()) return;
    auto o = ownship(c.latitude, c.longitude);
    // Gives the ground speed a value of its own, so it can be seen to survive a position that is
    // turned down.
    o->velocity = 95;
    o->velocityAvailable = true;
    give(std::move(o));
    merge();
    EXPECT_EQ(warning(ISensorData::POSITION), c.set ? ISensor::GOOD : ISensor::WRONG);
    EXPECT_EQ(refreshed(ISensorData::POSITION), c.set);
    if (c.set) {
        auto* position = data<Position_Data>(ISensorData::POSITION);
        EXPECT_DOUBLE_EQ(position->latitude, c.latitude);
        // The position record counts longitude eastwards from 0 to 360: -122.25 is kept as 237.75.
        EXPECT_DOUBLE_EQ(position->longitude, c.longitude < 0 ? c.longitude + 360 : c.longitude);
    }
    // Ground speed does not depend on the position check.
    EXPECT_EQ(warning(ISensorData::GROUND_SPEED), c.flavor == GDL90Sensor::Talos ? ISensor::WRONG : ISensor::GOOD);
}

INSTANTIATE_TEST_SUITE_P(GDL90FlightData, GDL90OwnshipPositionTable,
                         ::testing::Values(PositionCase{"West", GDL90Sensor::Generic, 47.5, -122.25, true},
                                           PositionCase{"LatitudeZero", GDL90Sensor::Generic, 0.0, 8.0, false},
                                           PositionCase{"LongitudeZero", GDL90Sensor::Generic, 51.5, 0.0, false},
                                           PositionCase{"TalosIgnoresOwnship", GDL90Sensor::Talos, 47.5, 8.0, false}),
                         [](const ::testing::TestParamInfo<PositionCase>& p) { return std::string(p.param.name); });

TEST_F(GDL90FlightData, TalosFixFillsGpsPositionAndGroundSpeed) {
    connect(GDL90Sensor::Talos);
    if (IsSkipped()) return;
    give(talosFix(-33.85f, -70.5f, 181.0f, 51.4444444f));  // 100 kn
    merge();
    // This pointer is read again after the second merge below, which updates the same record.
    auto* gps = data<GPS_Data>(ISensorData::GPS);
    ASSERT_NE(gps, nullptr);
    EXPECT_NEAR(gps->latitude, -33.85, 1e-5);
    EXPECT_NEAR(gps->longitude, -70.5, 1e-5);  // as received
    EXPECT_NEAR(gps->groundSpeed, 100.0, 1e-4);
    EXPECT_NEAR(gps->groundTrack, 181.0, 1e-5);
    EXPECT_EQ(gps->satellites, 11);
    EXPECT_EQ(gps->hour, 13);
    EXPECT_EQ(gps->fixQuality, 1);
    EXPECT_TRUE(gps->positionAvail && gps->timeAvail && gps->trackAvail);
    // The message has no dilution values, so the record must say so rather than offer defaults as
    // measured.
    EXPECT_FALSE(gps->dopAvail);
    EXPECT_EQ(warning(ISensorData::GPS), ISensor::GOOD);
    // The same fix in the two conventions: -70.5 in the GPS record is 360 - 70.5 = 289.5 in the
    // position record.
    EXPECT_NEAR(data<Position_Data>(ISensorData::POSITION)->longitude, 289.5, 1e-5);
    EXPECT_NEAR(data<GroundSpeed_Data>(ISensorData::GROUND_SPEED)->groundSpeed, 100.0, 1e-4);
    EXPECT_EQ(warning(ISensorData::POSITION), ISensor::GOOD);

    // The fix lost: the record says so, and no fix type is current.
    clock.advanceSecs(1.0);
    // All numbers are the same as before and still plausible; only hasFix changes. So the loss has
    // to be taken from the flag, not from the values.
    auto lost = talosFix(-33.85f, -70.5f, 181.0f, 51.4444444f);
    lost->hasFix = false;
    lost->timeStamp = 2.0;
    give(std::move(lost));
    merge();
    EXPECT_EQ(gps->fixQuality, 0);
    EXPECT_FALSE(gps->positionAvail);
    // The heading is in this list because its only source here was the track of the fix.
    for (ISensorData::Type type :
         {ISensorData::GPS, ISensorData::POSITION, ISensorData::GROUND_SPEED, ISensorData::HEADING}) {
        EXPECT_FALSE(sensor->hasCurrentData(type)) << type;
        EXPECT_EQ(warning(type), ISensor::WRONG) << type;
    }
}

TEST_F(GDL90FlightData, LevilGpsRecordFromMergedValues) {
    connect(GDL90Sensor::Levil);
    if (IsSkipped()) return;
    auto o = ownship(50.25, -10.5);
    o->miscId = 1;
    o->track = 45;
    o->velocity = 88;
    o->velocityAvailable = true;
    give(std::move(o));
    // The status message brings the satellite count. The rest of the GPS record is put together
    // from the Ownship report, so both have to be given for a complete one.
    auto status = std::make_unique<LevilGPSStatus>();
    status->numSats = 9;
    give(std::move(status));
    merge();
    auto* gps = data<GPS_Data>(ISensorData::GPS);
    ASSERT_NE(gps, nullptr);
    EXPECT_DOUBLE_EQ(gps->latitude, 50.25);
    // A western fix stays western (east positive), not 349.5 east.
    EXPECT_DOUBLE_EQ(gps->longitude, -10.5);
    EXPECT_DOUBLE_EQ(gps->groundSpeed, 88.0);
    EXPECT_DOUBLE_EQ(gps->groundTrack, 45.0);
    EXPECT_EQ(gps->satellites, 9);
    EXPECT_EQ(gps->fixQuality, 1);
    EXPECT_TRUE(gps->positionAvail && gps->speedAvail && gps->trackAvail);
    EXPECT_EQ(warning(ISensorData::GPS), ISensor::GOOD);

    // A fix without a velocity: the record has a position, and no speed or track (the one kept
    // from before is not offered as measured).
    clock.advanceSecs(1.0);
    // The earlier report was moved into the sensor, so this is a new one; without a velocity its
    // flag stays unset.
    o = ownship(50.5, -10.5);
    o->miscId = 1;
    o->track = 0;
    give(std::move(o));
    merge();
    EXPECT_DOUBLE_EQ(gps->latitude, 50.5);
    EXPECT_TRUE(gps->positionAvail);
    EXPECT_FALSE(gps->speedAvail);
    EXPECT_FALSE(gps->trackAvail);
    // The track of 45 from the first report must not be carried over into this fix.
    EXPECT_DOUBLE_EQ(gps->groundTrack, 0.0);
    EXPECT_EQ(warning(ISensorData::GPS), ISensor::GOOD);

    // The heartbeat says the receiver has no fix: the report brings no GPS record.
    clock.advanceSecs(1.0);
    auto heartbeat = std::make_unique<HeartbeatGDL90Message>();
    heartbeat->statusByte1 = 0x01;  // initialised, GPS position not valid
    give(std::move(heartbeat));
    // A plausible new position, 50.75, merged together with the heartbeat that denies it. The
    // latitude below stays at 50.5, so the report was not used at all.
    give(ownship(50.75, -10.5));
    merge();
    EXPECT_DOUBLE_EQ(gps->latitude, 50.5);
    EXPECT_EQ(warning(ISensorData::GPS), ISensor::WRONG);
    EXPECT_EQ(warning(ISensorData::POSITION), ISensor::WRONG);
}

// ---- Other quantities -------------------------------------------------------------------------------

struct AoACase {
    const char* name;
    // Limits in degrees; -1 marks one that the device has not set.
    float clean, dirty;
    // The smaller of the usable limits, or 17 when there is none. A plain minimum would not do:
    // for -1 and 15 it would give -1.
    float maxAngle;
};

class GDL90TalosAoATable : public GDL90FlightData, public ::testing::WithParamInterface<AoACase> {};

// The angle itself is the same in each row and must pass through untouched; only the end of the
// scale depends on the limits.
TEST_P(GDL90TalosAoATable, MaximumAngleFromUsableLimits) {
    const AoACase& c = GetParam();
    connect(GDL90Sensor::Talos);
    if (IsSkipped()) return;
    auto m = talos<TalosAoAMessage>(1.0);
    m->AoA = 6.5f;
    m->cleanAoA = c.clean;
    m->dirtyAoA = c.dirty;
    give(std::move(m));
    merge();
    auto* aoa = data<AngleOfAttack_Data>(ISensorData::ANGLE_OF_ATTACK);
    ASSERT_NE(aoa, nullptr);
    EXPECT_FLOAT_EQ(aoa->angleOfAttack, 6.5f);
    EXPECT_FLOAT_EQ(aoa->maxAngle, c.maxAngle);
    EXPECT_EQ(aoa->unit, AngleOfAttack_Data::DEGREES);
    EXPECT_EQ(warning(ISensorData::ANGLE_OF_ATTACK), ISensor::GOOD);
}

INSTANTIATE_TEST_SUITE_P(GDL90FlightData, GDL90TalosAoATable,
                         ::testing::Values(AoACase{"OnlyDirty", -1, 15, 15}, AoACase{"OnlyClean", 14, -1, 14},
                                           AoACase{"Smaller", 16, 12, 12}, AoACase{"Neither", -1, -1, 17}),
                         [](const ::testing::TestParamInfo<AoACase>& p) { return std::string(p.param.name); });

TEST_F(GDL90FlightData, LevilAoAAndOutsideTemperatureBytes) {
    connect(GDL90Sensor::Levil);
    if (IsSkipped()) return;
    // Bytes as a Levil device sends them: byte 4 AoA in hundredths, byte 5 temperature + 50 °F.
    auto levil = [](unsigned char aoa, unsigned char temperature) {
        // Bytes not listed are zero, since a short initialiser fills the rest of the array.
        unsigned char raw[LevilAoAMessage::kLayoutSize] = {0x4C, 0x45, 0x0B, 0x01, aoa, temperature};
        auto m = std::make_unique<LevilAoAMessage>();
        // Goes through the parser instead of setting fields, so the scaling of the bytes is tested
        // along with the merge.
        m->readFromRaw(raw, sizeof raw);
        return m;
    };
    // 40 / 100 is 0.40. For the temperature, 150 - 50 is 100 °F, and (100 - 32) * 5 / 9 gives
    // 37.7778 °C.
    give(levil(40, 150));  // 0.40 of the stall angle, 100 °F
    merge();
    auto* aoa = data<AngleOfAttack_Data>(ISensorData::ANGLE_OF_ATTACK);
    auto* temperature = data<Temperature_Data>(ISensorData::OUTSIDE_TEMPERATURE);
    ASSERT_TRUE(aoa && temperature);
    EXPECT_NEAR(aoa->angleOfAttack, 0.40f, 1e-6);
    // The unit differs from the Talos case: here the angle is a fraction of the stall angle, so
    // the scale ends at 1.
    EXPECT_EQ(aoa->unit, AngleOfAttack_Data::PARTS);
    EXPECT_FLOAT_EQ(aoa->maxAngle, 1.0f);
    EXPECT_NEAR(temperature->temperature, 37.7778, 1e-4);

    const uint32_t stamped = temperature->timeStamp;
    clock.advanceSecs(0.5);
    // Taken as a number, 0xFF would be 205 °F, about 96 °C. The old temperature and its stamp must
    // both stay, which shows that the record was not touched.
    give(levil(0xFF, 0xFF));  // neither value available
    merge();
    EXPECT_NEAR(temperature->temperature, 37.7778, 1e-4);
    EXPECT_EQ(temperature->timeStamp, stamped);
    EXPECT_EQ(warning(ISensorData::ANGLE_OF_ATTACK), ISensor::WRONG);
}

TEST_F(GDL90FlightData, AccelerationSources) {
    connect(GDL90Sensor::Generic);
    if (IsSkipped()) return;
    give(stratuxAhrs(0, 0, 0));
    merge();
    auto* a = data<Acceleration_Data>(ISensorData::ACCELERATION);
    ASSERT_NE(a, nullptr);
    // These are the defaults written when no message carries an acceleration: nothing sideways or
    // lengthwise, and 9.81 along y.
    EXPECT_EQ(std::vector<double>({a->x, a->y, a->z}), std::vector<double>({0.0, -9.81, 0.0}));
    // Level flight at 1 g is a guess, no measurement.
    EXPECT_EQ(warning(ISensorData::ACCELERATION), ISensor::WRONG);
    EXPECT_FALSE(refreshed(ISensorData::ACCELERATION));

    auto m = stratuxAhrs(0, 0, 0);
    m->slipSkid = 0.5;
    m->gLoad = 12.0;
    m->slipSkidValid = m->gLoadValid = true;
    // Both sources are given before one merge, so the result shows which is preferred and does not
    // depend on which arrived alone.
    give(std::move(m));
    auto acc = talos<TalosAccMessage>(1.0);
    acc->accX = 1.0f;
    acc->accY = 2.0f;
    acc->accZ = -9.0f;
    give(std::move(acc));
    merge();  // Talos first, axes turned into the record's frame
    // From the Talos axes (1, 2, -9) the record gets x = -accY = -2, y = accZ = -9 and z = -accX =
    // -1. Three different sizes make a swapped axis visible.
    EXPECT_EQ(std::vector<double>({a->x, a->y, a->z}), std::vector<double>({-2.0, -9.0, -1.0}));
    EXPECT_EQ(warning(ISensorData::ACCELERATION), ISensor::GOOD);

    clock.advanceSecs(3.5);  // the Talos message is stale
    m = stratuxAhrs(0, 0, 0);
    m->slipSkid = 0.5;
    m->gLoad = 12.0;
    m->slipSkidValid = m->gLoadValid = true;
    give(std::move(m));
    merge();
    // The fallback takes x from slipSkid and y from gLoad. The message has nothing for z, which is
    // set to 0 and does not keep the -1 from before.
    EXPECT_EQ(std::vector<double>({a->x, a->y, a->z}), std::vector<double>({0.5, 12.0, 0.0}));
}

TEST_F(GDL90FlightData, AirspeedPreferenceAndDeviceName) {
    connect(GDL90Sensor::Generic);
    if (IsSkipped()) return;
    auto ff = ffAhrs(0, 0, 0, true);
    ff->trueAirspeed = 104;
    ff->trueAirspeedValid = true;
    give(std::move(ff));
    auto id = std::make_unique<FFIdMessage>();
    // The name sent by the device opens the text of getSensorDetails; what follows the first line
    // is left unchecked.
    id->deviceLongName = "Sky Box 2";
    give(std::move(id));
    merge();
    EXPECT_DOUBLE_EQ(data<AirSpeed_Data>(ISensorData::AIR_SPEED)->airSpeed, 104.0);
    EXPECT_THAT(sensor->getSensorDetails(), testing::StartsWith("Sky Box 2 connected\n"));

    // The clock has not moved, so the ForeFlight airspeed of 104 is still fresh. That 50 replaces
    // it is a matter of preference, not of age.
    auto p = talos<TalosPressureMessage>(1.0);
    p->airspeed = 25.7222222f;  // 50 kn
    give(std::move(p));
    merge();
    EXPECT_NEAR(data<AirSpeed_Data>(ISensorData::AIR_SPEED)->airSpeed, 50.0, 1e-4);
}

}  // namespace
