// The FlyBox link against a loopback box the test starts. The link's silence limit and retry delay
// are short parameters; every wait ends when its state holds.
#include "sensors/FlyBoxSensor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "HeldClock.h"
#include "LoopbackTCPServer.h"
#include "NetTestKit.h"
#include "QuietAppFolder.h"
#include "TempDir.h"
#include "common/IniFile.h"
#include "common/flightMath.h"
#include "core/ICourseSource.h"
#include "fusion/Acceleration_Data.h"
#include "fusion/Attitude_Data.h"
#include "fusion/Heading_Data.h"
#include "fusion/Pressure_Data.h"
#include "fusion/TurnRate_Data.h"
#include "fusion/VerticalSpeed_Data.h"
#include "panels/PanelManager.h"
#include "sensors/LogFileForwarder.h"
#include "sensors/RecordingFile.h"
#include "sensors/SensorManager.h"

namespace flybox_test {

using namespace std::chrono_literals;

template <class Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds limit = 5000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

std::string withChecksum(const std::string& body) {
    unsigned sum = 0;
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", sum);
    return "$" + body + "*" + hex + "\r\n";
}

TEST(FlyBoxParser, FieldsIdentifiersAndChecksums) {
    struct Case {
        std::vector<std::string> fields;
        bool checksumOk;
        bool taken;
    };
    const std::vector<std::string> ten = {"PFBX", "5", "-10", "45", "45", "1000", "500", "1013.25", "90", "0.1"};
    std::vector<std::string> fbx = ten;
    fbx[0] = "FBX";
    std::vector<std::string> nine(ten.begin(), ten.end() - 1);
    std::vector<std::string> other = ten;
    other[0] = "GPXYZ";
    for (const Case& c : {Case{ten, true, true}, Case{fbx, true, true}, Case{nine, true, false},
                          Case{other, true, false}, Case{ten, false, false}}) {
        FlyBoxParser parser;
        EXPECT_EQ(parser.parse(c.fields, c.checksumOk), c.taken) << c.fields[0] << " " << c.fields.size();
        if (!c.taken) {
            EXPECT_EQ(parser.seaLevelPressure, 1013.25);
            EXPECT_EQ(parser.pitch, 0.0);
            continue;
        }
        const bool swapped = c.fields[0] == "FBX";
        EXPECT_NEAR(parser.pitch * 57.29577950560105, swapped ? -10 : 5, 1e-12);
        EXPECT_NEAR(parser.roll * 57.29577950560105, swapped ? 5 : -10, 1e-12);
        EXPECT_NEAR(parser.heading * 57.29577950560105, 90, 1e-12);
        EXPECT_NEAR(parser.verticalSpeed, 2.54, 1e-12);
        EXPECT_NEAR(parser.altitude, 304.8, 1e-9);
    }
    EXPECT_EQ(createALT(2499.6, 120.5), "$ALT,2500,121\n");
    EXPECT_EQ(createALT(-0.5, -120.5), "$ALT,-1,-121\n");
}

// A field that is no number in its range leaves the value of the last good sentence and is
// marked as not brought; read as 0 it would have levelled the attitude or zeroed the airspeed.
TEST(FlyBoxParser, AFieldThatIsNoNumberKeepsTheLastGoodValue) {
    const std::vector<std::string> good = {"PFBX", "5", "-10", "45", "45", "1000", "500", "1013.25", "90", "0.1"};
    struct Case {
        size_t field;
        const char* text;
        FlyBoxParser::Field value;
    };
    const Case cases[] = {
        {1, "nan", FlyBoxParser::PITCH},          {1, "95", FlyBoxParser::PITCH},
        {2, "inf", FlyBoxParser::ROLL},           {2, "-181", FlyBoxParser::ROLL},
        {3, "1e999", FlyBoxParser::HEADING},      {4, "", FlyBoxParser::HEADING},
        {4, "400", FlyBoxParser::HEADING},        {5, "12.3.4", FlyBoxParser::ALTITUDE},
        {6, "-inf", FlyBoxParser::VERTICAL_SPEED}, {7, "nan", FlyBoxParser::SEA_LEVEL_PRESSURE},
        {8, "-5", FlyBoxParser::AIRSPEED},        {9, "0x1", FlyBoxParser::ACCELERATION_FACTOR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "field " << c.field << " \"" << c.text << "\"");
        FlyBoxParser parser;
        ASSERT_TRUE(parser.parse(good, true));
        std::vector<std::string> bad = {"PFBX", "6", "-11", "46", "46", "1100", "600", "1000", "95", "0.2"};
        bad[c.field] = c.text;
        ASSERT_TRUE(parser.parse(bad, true));
        for (int f = 0; f < FlyBoxParser::FIELD_COUNT; ++f) EXPECT_EQ(parser.fresh[f], f != c.value) << f;
        const bool kept[] = {c.value == FlyBoxParser::PITCH, c.value == FlyBoxParser::ROLL, c.value == FlyBoxParser::HEADING,
                             c.value == FlyBoxParser::ALTITUDE, c.value == FlyBoxParser::VERTICAL_SPEED,
                             c.value == FlyBoxParser::SEA_LEVEL_PRESSURE, c.value == FlyBoxParser::AIRSPEED,
                             c.value == FlyBoxParser::ACCELERATION_FACTOR};
        EXPECT_NEAR(parser.pitch * 57.29577950560105, kept[0] ? 5 : 6, 1e-12);
        EXPECT_NEAR(parser.roll * 57.29577950560105, kept[1] ? -10 : -11, 1e-12);
        EXPECT_NEAR(parser.heading * 57.29577950560105, kept[2] ? 90 : 92, 1e-12);
        EXPECT_NEAR(parser.altitude, (kept[3] ? 1000 : 1100) * 0.3048, 1e-9);
        EXPECT_NEAR(parser.verticalSpeed, (kept[4] ? 500 : 600) * 0.00508, 1e-12);
        EXPECT_EQ(parser.seaLevelPressure, kept[5] ? 1013.25 : 1000);
        EXPECT_EQ(parser.airspeed, kept[6] ? 90 : 95);
        EXPECT_EQ(parser.accelerationFactor, kept[7] ? 0.1 : 0.2);
    }
}

// The box on loopback; the sensor without a program.
class FlyBoxLink : public ::testing::Test {
protected:
    void start(double silenceLimit = 0.3) {
        FlyBoxEndpoint endpoint;
        endpoint.address = "127.0.0.1";
        endpoint.port = box.port();
        endpoint.silenceLimit = silenceLimit;
        endpoint.retryDelay = 0.05;
        sensor = std::make_unique<FlyBoxSensor>(nullptr, nullptr, endpoint);
        ASSERT_TRUE(box.accept());
        ASSERT_TRUE(waitUntil([&] {
            sensor->Update();
            return sensor->isConnected();
        }));
    }
    // Sends the lines and updates until the type's record came.
    bool feed(const std::string& lines, ISensorData::Type type) {
        box.write(lines);
        return waitUntil([&] {
            sensor->Update();
            return sensor->lastTimeUpdated(type);
        });
    }
    LoopbackTCPServer box;
    std::unique_ptr<FlyBoxSensor> sensor;
};

TEST_F(FlyBoxLink, BoxSentencesBecomeRecordsAndTheFixSetsTheHeadingReference) {
    start();
    ASSERT_TRUE(feed(withChecksum("PFBX,5,-10,45,45,1000,500,1013.25,90,0.1"), ISensorData::HEADING));
    EXPECT_NEAR(static_cast<Heading_Data*>(sensor->getData(ISensorData::HEADING))->heading, 90, 1e-9);
    EXPECT_NEAR(static_cast<VerticalSpeed_Data*>(sensor->getData(ISensorData::VERTICAL_SPEED))->verticalSpeed, 2.54, 1e-12);
    const auto* acc = static_cast<Acceleration_Data*>(sensor->getData(ISensorData::ACCELERATION));
    EXPECT_NEAR(acc->x, 0.981, 1e-12);
    EXPECT_EQ(acc->y, -9.81);
    EXPECT_EQ(acc->z, 0.0);
    EXPECT_NEAR(static_cast<Pressure_Data*>(sensor->getData(ISensorData::OUTSIDE_PRESSURE))->pressure,
                calcPressureFromAltitude(304.8, 1013.25), 1e-9);
    // A wrong checksum that is present: dropped. Without one: taken.
    std::string bad = withChecksum("PFBX,0,0,10,0,0,0,1013.25,90,0.1");
    bad[bad.size() - 3] = bad[bad.size() - 3] == '0' ? '1' : '0';
    box.write(bad);
    ASSERT_TRUE(feed("$PFBX,0,0,20,0,0,0,0,90,0.1\r\n", ISensorData::HEADING));
    EXPECT_NEAR(static_cast<Heading_Data*>(sensor->getData(ISensorData::HEADING))->heading, 20, 1e-9) << "10 was dropped";
    // QNH 0 and 100: no outside pressure.
    EXPECT_EQ(static_cast<Pressure_Data*>(sensor->getData(ISensorData::OUTSIDE_PRESSURE))->pressure, -300.0);
    ASSERT_TRUE(feed("$PFBX,0,0,90,0,0,0,100,90,0.1\r\n", ISensorData::OUTSIDE_PRESSURE));
    EXPECT_EQ(static_cast<Pressure_Data*>(sensor->getData(ISensorData::OUTSIDE_PRESSURE))->pressure, -300.0);
    // A fix with ground track 180 after the box said 90: the box's 100 shows as 190.
    ASSERT_TRUE(feed(withChecksum("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,180.0,230394,003.1,W"), ISensorData::GPS));
    ASSERT_TRUE(feed("$PFBX,0,0,100,0,0,0,1013.25,90,0.1\r\n", ISensorData::HEADING));
    EXPECT_NEAR(static_cast<Heading_Data*>(sensor->getData(ISensorData::HEADING))->heading, 190, 1e-9);
    // A roll that is no number: the attitude keeps its last value and time (banked, not levelled
    // as a roll read as 0 would), the heading and the airspeed come.
    ASSERT_TRUE(feed("$PFBX,5,-10,100,0,0,0,1013.25,90,0.1\r\n", ISensorData::ATTITUDE));
    const auto* attitude = static_cast<Attitude_Data*>(sensor->getData(ISensorData::ATTITUDE));
    const Matrix3x3 banked = attitude->orientation;
    const uint32_t stamp = attitude->timeStamp;
    ASSERT_TRUE(feed("$PFBX,5,nan,110,0,0,0,1013.25,80,0.1\r\n", ISensorData::AIR_SPEED));
    EXPECT_FALSE(sensor->lastTimeUpdated(ISensorData::ATTITUDE));
    EXPECT_NEAR(static_cast<Heading_Data*>(sensor->getData(ISensorData::HEADING))->heading, 200, 1e-9);
    EXPECT_EQ(attitude->timeStamp, stamp);
    const Matrix3x3& is = attitude->orientation;
    EXPECT_TRUE(is.m00 == banked.m00 && is.m01 == banked.m01 && is.m02 == banked.m02 && is.m10 == banked.m10 &&
                is.m11 == banked.m11 && is.m12 == banked.m12 && is.m20 == banked.m20 && is.m21 == banked.m21 &&
                is.m22 == banked.m22);
}

TEST_F(FlyBoxLink, SilenceDropsTheLinkAndEveryTypeTurnsWrong) {
    start();
    ASSERT_TRUE(feed("$PFBX,0,0,90,0,0,0,1013.25,90,0.1\r\n", ISensorData::ATTITUDE));
    EXPECT_NE(sensor->getWarning(ISensorData::ATTITUDE), ISensor::WRONG);
    ASSERT_TRUE(waitUntil([&] {
        sensor->Update();
        return !sensor->isConnected();
    }));
    EXPECT_EQ(sensor->getWarning(ISensorData::ATTITUDE), ISensor::WRONG);
    EXPECT_EQ(sensor->getSensorDetails(), "Disconnected");
    EXPECT_TRUE(box.accept()) << "reconnects";
}

// A box that closes its end is gone at once, said in one line: the link neither waits for its
// silence limit nor fails a send (with a report and a backtrace each) at every pass until then.
TEST_F(FlyBoxLink, AClosedLinkIsDroppedAtOnceAndSaidOnce) {
    start(600.0);
    ASSERT_TRUE(feed("$PFBX,0,0,90,0,0,0,1013.25,90,0.1\r\n", ISensorData::ATTITUDE));
    testing::internal::CaptureStdout();
    box.closeConnection();
    const bool dropped = waitUntil([&] {
        sensor->Update();
        return !sensor->isConnected();
    });
    const bool back = box.accept();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(dropped) << "still connected to a closed box";
    EXPECT_TRUE(back) << "reconnects";
    size_t said = 0;
    for (size_t at = out.find("closed the connection"); at != std::string::npos;
         at = out.find("closed the connection", at + 1))
        ++said;
    EXPECT_EQ(said, 1u) << out;
    EXPECT_EQ(out.find("socket error"), std::string::npos) << out;
}

// Two forwarders on one box (a recording and a UDP peer) each get every record of an update:
// asking whether a type was renewed takes nothing away from the next one who asks.
TEST_F(FlyBoxLink, TwoForwardersBothGetEveryRecord) {
    start(600.0);
    TempDir dir;
    SensorForwarderBase::TypeMapping mapping;
    for (ISensorData::Type t : sensor->getSupportedDataTypes()) mapping[t] = sensor.get();
    testing::internal::CaptureStdout();
    auto first = std::make_unique<LogFileForwarder>(dir.path() + "/first.dat", mapping);
    auto second = std::make_unique<LogFileForwarder>(dir.path() + "/second.dat", mapping);
    testing::internal::GetCapturedStdout();
    first->setForwardPeriod(-1);
    second->setForwardPeriod(-1);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(feed("$PFBX,5,-10,45,45,1000,500,1013.25,90,0.1\r\n" +
                             withChecksum("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"),
                         ISensorData::ATTITUDE));
        // Each as the manager asks a forwarder: what the sensor says was renewed.
        first->forward(sensor.get());
        second->forward(sensor.get());
        std::this_thread::sleep_for(2ms);  // the next update's records in another millisecond
    }
    testing::internal::CaptureStdout();
    first.reset();
    second.reset();
    testing::internal::GetCapturedStdout();
    auto typesIn = [](const std::string& path) {
        RecordingFile file(path);
        std::multiset<int> types;
        ISensorData::Type type;
        for (int k = 0; k < file.getRecordCount(); ++k)
            if (file.readType(k, type)) types.insert(type);
        return types;
    };
    const std::multiset<int> a = typesIn(dir.path() + "/first.dat");
    const std::multiset<int> b = typesIn(dir.path() + "/second.dat");
    EXPECT_GE(a.count(ISensorData::ATTITUDE), 5u);
    EXPECT_EQ(a, b);
}

// A turn rate is the change between two headings the box sent over the time between them. The
// first heading of a connection gives none: taken against no heading over the milliseconds since
// connecting, it once read thousands of degrees a second for a steady heading.
TEST_F(FlyBoxLink, TheTurnRateComesFromTwoHeadingsTheBoxSent) {
    HeldClock clock(static_cast<uint64_t>(getSecs() * 1e9));
    ScopedClock scoped(clock);
    start(600.0);
    ASSERT_TRUE(feed("$PFBX,0,0,90,0,0,0,1013.25,90,0.1\r\n", ISensorData::HEADING));
    EXPECT_FALSE(sensor->lastTimeUpdated(ISensorData::TURN_RATE));
    EXPECT_FALSE(sensor->hasCurrentData(ISensorData::TURN_RATE));
    clock.advanceMs(1000);
    // Sent until a pass of the link's thread that read the clock after it moved takes it in; a
    // pass that read it before sees no time between the headings and takes no rate.
    ASSERT_TRUE(waitUntil([&] {
        box.write("$PFBX,0,0,100,0,0,0,1013.25,90,0.1\r\n");
        return waitUntil([&] {
            sensor->Update();
            return sensor->lastTimeUpdated(ISensorData::TURN_RATE);
        }, 50ms);
    }));
    EXPECT_TRUE(sensor->hasCurrentData(ISensorData::TURN_RATE));
    EXPECT_NEAR(static_cast<TurnRate_Data*>(sensor->getData(ISensorData::TURN_RATE))->turnRate, 10.0, 1e-9);
}

// The warning lamp reads the warnings of position, attitude, heading and altitude: what is not
// current is WRONG, however good the last fix was.
TEST_F(FlyBoxLink, TheWarningsFollowWhetherTheDataAreCurrent) {
    HeldClock clock(static_cast<uint64_t>(getSecs() * 1e9));
    ScopedClock scoped(clock);
    start(4.0);
    const std::string boxSentence = "$PFBX,2,-3,45,45,1000,0,1013.25,90,1.0\r\n";
    const std::string fix = withChecksum("GPGGA,120000,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,") +
                            withChecksum("GPGSA,A,3,04,05,09,12,24,,,,,,,,1.8,0.9,1.5") +
                            withChecksum("GPRMC,120000,A,4807.038,N,01131.000,E,100.0,084.4,230394,003.1,W");
    auto lamp = [&] {
        sensor->Update();
        std::string levels;
        for (ISensorData::Type t : {ISensorData::POSITION, ISensorData::ATTITUDE, ISensorData::HEADING, ISensorData::ALTITUDE})
            levels += std::to_string(sensor->getWarning(t));
        return levels;
    };
    box.write(boxSentence + fix);
    ASSERT_TRUE(waitUntil([&] { return lamp() == "0000"; })) << lamp();
    // Only the box's own sentences stop: attitude and heading are not current after 2 s (and the
    // fix is not after 3 s, until the next one).
    clock.advanceMs(3500);
    box.write(fix);
    EXPECT_TRUE(waitUntil([&] { return lamp() == "0220"; })) << lamp();
    // Everything stops: the link drops after its silence and comes up again with nothing.
    clock.advanceMs(5000);
    ASSERT_TRUE(waitUntil([&] {
        sensor->Update();
        return !sensor->isConnected();
    }));
    clock.advanceMs(100);
    ASSERT_TRUE(box.accept());
    ASSERT_TRUE(waitUntil([&] {
        sensor->Update();
        return sensor->isConnected();
    }));
    EXPECT_EQ(lamp(), "2222");
}

// With a program: the toasts and the autopilot output.
struct FakeCourse : ICourseSource {
    CourseGuidance guidance;
    bool active = true;
    const CourseGuidance* getCurrentGuidance() const override { return active ? &guidance : nullptr; }
    std::string getCurrentProcedureTargetName() const override { return "TGT"; }
};

TEST(FlyBoxApp, ToastsAndAutopilotSentences) {
    TempDir dir;
    seedQuietAppFolder(dir);
    NullDeviceApp app;
    app.device = createQuietNullDevice(1280, 720);
    ASSERT_NE(app.device, nullptr);
    Context& context = app.start(dir);
    FakeCourse course;
    course.guidance.desiredAltitude = 2499.6;
    course.guidance.altitudeError = 120.5;
    ICourseSource* previous = context.courseSource;
    context.courseSource = &course;
    auto* factory = context.sensorManager->getSensorFactory(3);
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->getName(), "Flybox Autopilot + Sensors");

    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        context.sensorManager->getAutopilotConfig()->set("Flybox Autopilot + Sensors", "apEnabled", enabled ? "1" : "0");
        // Listening only after the first poll, so that poll sees the link down.
        LoopbackTCPServer box(freePort(SOCK_STREAM), false);
        FlyBoxEndpoint endpoint;
        endpoint.address = "127.0.0.1";
        endpoint.port = box.port();
        endpoint.silenceLimit = 0.3;
        endpoint.retryDelay = 0.05;
        FlyBoxSensor sensor(&context, factory, endpoint);
        EXPECT_EQ(sensor.isAutopilotEnabled(), enabled) << "the stored choice holds from the start";
        sensor.Update();
        // Nothing had connected: nothing was disconnected.
        const PanelManager::MessageContent* toast = context.panelManager->getMessage(&sensor);
        EXPECT_EQ(toast, nullptr) << (toast ? std::string(toast->text.begin(), toast->text.end()) : std::string());
        ASSERT_TRUE(box.listen());
        ASSERT_TRUE(box.accept());
        ASSERT_TRUE(waitUntil([&] {
            sensor.Update();
            return sensor.isConnected();
        }));
        toast = context.panelManager->getMessage(&sensor);
        ASSERT_NE(toast, nullptr);
        EXPECT_EQ(toast->text, L"\nFlyBox Sensors/Autopilot connected\n");
        const std::string expected = enabled ? std::string("$ALT,2500,121\n") : std::string(FlyBoxSensor::kDisabledGPRMB);
        EXPECT_TRUE(waitUntil([&] {
            sensor.Update();
            box.readFor(5ms);
            return box.received().find(expected) != std::string::npos;
        })) << box.received();
        if (enabled) {
            const size_t alt = box.received().find("$ALT,");
            const size_t rmb = box.received().rfind("$GPRMB", alt);
            EXPECT_NE(rmb, std::string::npos) << "the altitude sentence follows a GPRMB";
        } else {
            EXPECT_EQ(box.received().find("$ALT,"), std::string::npos);
        }
        // A link that was up goes down.
        box.closeConnection();
        ASSERT_TRUE(waitUntil([&] {
            sensor.Update();
            return !sensor.isConnected();
        }));
        toast = context.panelManager->getMessage(&sensor);
        ASSERT_NE(toast, nullptr);
        EXPECT_EQ(toast->text, L"\nWarning: FlyBox Sensors/Autopilot disconnected\n");
        EXPECT_EQ(toast->colour, IScreenServices::RED);
        EXPECT_EQ(toast->duration, 60000);
        // The next round's sensor may be made at this one's address, the owner of the message.
        context.panelManager->removeMessage(&sensor);
    }
    context.courseSource = previous;
}

}  // namespace flybox_test
