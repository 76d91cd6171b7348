// The serial NMEA GNSS receiver and the Levil AHRS through a pseudo-terminal pair, the GNSS values
// checked against pynmea2 reading the same sentences.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

#include "PtyPair.h"
#include "SkipOrFailInCi.h"
#include "TempDir.h"
#include "common/IniFile.h"
#include "common/Matrix3x3.h"
#include "common/timing.h"
#include "fusion/Acceleration_Data.h"
#include "fusion/Attitude_Data.h"
#include "fusion/GPS_Data.h"
#include "fusion/Heading_Data.h"
#include "fusion/TurnRate_Data.h"
#include "fusion/VerticalSpeed_Data.h"
#include "sensors/ComGPSReceiver.h"
#include "sensors/LevilOutputParser.h"
#include "sensors/LevilSensor.h"
#include "sensors/SerialSensorFactory.h"

namespace serial_sensors_test {

// The checksum is the XOR of the characters between $ and *, written as two upper-case hex digits.
// pynmea2 rejects a sentence whose checksum does not match, so every test sentence is built here
// instead of being typed with its sum.
std::string nmea(const std::string& body) {
    unsigned char sum = 0;
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    // The tail takes six bytes with its closing zero (*, two digits, CR, LF). The sum is a single
    // byte, so it never prints as more than two digits.
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

// Updates until the sensor reports new data or the limit passes (the pty delivers asynchronously).
template <typename Sensor>
bool updateUntilNew(Sensor& sensor) {
    // The limit runs on the real steady clock: the clock the sensors see is held by the fixture,
    // and a limit measured on it would never pass.
    const auto end = std::chrono::steady_clock::now() + waitlimits::kAnswer;
    while (std::chrono::steady_clock::now() < end) {
        // Returns at the first update with news, so later sentences of the same write may still be
        // waiting. Callers that need all of them go on updating.
        if (sensor.Update()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// Each test gets a fresh pseudo-terminal pair: the sensor opens one end by its path while the test
// writes to the other. A failed assertion in SetUp keeps the test body from running without a
// device.
class SerialSensors : public ::testing::Test {
protected:
    void SetUp() override {
        if (!PtyPair::socatAvailable()) SKIP_OR_FAIL_IN_CI() << "socat is not installed";
        pty = std::make_unique<PtyPair>(dir.path());
        ASSERT_TRUE(pty->ready());
    }
    // Members are destroyed in reverse order, so the pair ends before the folder holding its
    // device paths is removed.
    TempDir dir;
    std::unique_ptr<PtyPair> pty;
    // In microseconds, so the held time starts at 1000 s. It moves only when a test advances it,
    // which lets timeouts be checked to the millisecond however long the real waiting takes.
    ManualClock clock{1000000000ull};
    ScopedClock scoped{clock};
};

// One receiver is led through three consecutive seconds of sentences, and each step builds on the
// track and altitude left by the one before, so the steps cannot be reordered.
TEST_F(SerialSensors, GnssFollowsTheSentencesAndPynmea2) {
    ComGPSReceiver gps(pty->a, 256, 1100, 4800, 1.0, 10.0);
    EXPECT_FALSE(gps.Update());
    EXPECT_FALSE(gps.lastTimeUpdated(ISensorData::POSITION));
    // Latitude and longitude are degrees and minutes run together: 5201.2345 is 52 + 1.2345/60 =
    // 52.020575 degrees, and 01002.5000 is 10 + 2.5/60, about 10.0416667 degrees.
    const std::string gga = nmea("GPGGA,120000.00,5201.2345,N,01002.5000,E,1,06,0.9,545.4,M,46.9,M,,");
    const std::string gsa = nmea("GPGSA,A,3,04,05,09,12,24,25,,,,,,,2.5,1.3,2.1");
    const std::string rmc = nmea("GPRMC,120000.00,A,5201.2345,N,01002.5000,E,012.0,359.0,181226,,,A");
    // The first 20 characters end inside the latitude ("$GPGGA,120000.00,520"), so the receiver
    // must keep a partial field between updates. The pause below lets these bytes arrive;
    // otherwise the false would only show an empty line.
    ASSERT_TRUE(pty->write(gga.substr(0, 20)));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(gps.Update()) << "half a sentence";
    ASSERT_TRUE(pty->write(gga.substr(20) + gsa + rmc));
    ASSERT_TRUE(updateUntilNew(gps));
    for (int i = 0; i < 20; ++i) gps.Update();  // whatever is left of the three sentences
    const auto& record = *static_cast<GPS_Data*>(gps.getData(ISensorData::GPS));

    // The reference reads the same sentences.
    const std::string script = dir.write("ref.py",
                                         "import sys, pynmea2\n"
                                         "g = pynmea2.parse(sys.argv[1].strip()); r = pynmea2.parse(sys.argv[2].strip())\n"
                                         "print(repr(g.latitude), repr(g.longitude), g.altitude, r.spd_over_grnd, r.true_course)\n");
    // The single quotes keep the shell from expanding $GPGGA and $GPRMC as variables, which would
    // leave the reference without its sentences. The last two characters cut off are CR and LF.
    FILE* p = popen(("/usr/bin/python3 '" + script + "' '" + gga.substr(0, gga.size() - 2) + "' '" + rmc.substr(0, rmc.size() - 2) + "'").c_str(), "r");
    double lat = 0, lon = 0, alt = 0, speed = 0, track = 0;
    // If Python or pynmea2 is missing, nothing is printed and fewer than five numbers are read.
    // The pipe is closed before the skip, which leaves the function at once.
    const bool read = p != nullptr && std::fscanf(p, "%lf %lf %lf %lf %lf", &lat, &lon, &alt, &speed, &track) == 5;
    if (p != nullptr) pclose(p);
    if (!read) SKIP_OR_FAIL_IN_CI() << "python3 with pynmea2 is not installed";
    // Both sides turn minutes into degrees in floating point and may differ in the last digits;
    // 1e-9 degrees is about a tenth of a millimetre on the ground.
    EXPECT_NEAR(record.latitude, lat, 1e-9);
    EXPECT_NEAR(record.longitude, lon, 1e-9);
    EXPECT_DOUBLE_EQ(record.altitude, alt);
    EXPECT_DOUBLE_EQ(record.groundSpeed, speed);
    EXPECT_DOUBLE_EQ(record.groundTrack, track);

    // A turn and a climb need a second track and altitude: not current yet, so WRONG.
    for (ISensorData::Type t : gps.getSupportedDataTypes()) {
        const bool derived = t == ISensorData::TURN_RATE || t == ISensorData::VERTICAL_SPEED;
        EXPECT_EQ(gps.getWarning(t), derived ? ISensor::WRONG : ISensor::GOOD) << t;
    }

    // The RMC leads from here on; each sentence gives only what it carries, so each second's
    // track comes from its RMC and each altitude from its GGA, none from the sentence before
    // at a later time. Track 359, then 1 degree (through north) and 8 knots; 545.4 m, then
    // 555.4 m twice.
    ASSERT_TRUE(pty->write(nmea("GPRMC,120001.00,A,5201.2345,N,01002.5000,E,012.0,359.0,181226,,,A") +
                           nmea("GPGGA,120001.00,5201.2345,N,01002.5000,E,1,06,0.9,555.4,M,46.9,M,,")));
    ASSERT_TRUE(updateUntilNew(gps));
    for (int i = 0; i < 20; ++i) gps.Update();
    // (555.4 - 545.4) m over the one second between the sentence times gives 10. The held clock
    // has not moved, so the time step can only come from the sentences.
    EXPECT_NEAR(static_cast<VerticalSpeed_Data*>(gps.getData(ISensorData::VERTICAL_SPEED))->verticalSpeed, 10.0, 1e-9)
        << "545.4 m, then 555.4 m a second later";
    ASSERT_TRUE(pty->write(nmea("GPRMC,120002.00,A,5201.2345,N,01002.5000,E,008.0,001.0,181226,,,A") +
                           nmea("GPGGA,120002.00,5201.2345,N,01002.5000,E,1,06,0.9,555.4,M,46.9,M,,")));
    ASSERT_TRUE(updateUntilNew(gps));
    for (int i = 0; i < 20; ++i) gps.Update();
    const auto& turn = *static_cast<TurnRate_Data*>(gps.getData(ISensorData::TURN_RATE));
    // The plain difference 1 - 359 is -358; taken the short way round it is +2 degrees, over one
    // second.
    EXPECT_NEAR(turn.turnRate, 2.0, 1e-9) << "359 then 1 a second later";
    // Time of day in milliseconds: 12:00:01 is 43201000 and 12:00:02 is 43202000. The rate belongs
    // to the middle of that span, not to either sentence.
    EXPECT_EQ(turn.timeStamp, 43201500u) << "the midpoint of the two sentences";
    EXPECT_NEAR(static_cast<VerticalSpeed_Data*>(gps.getData(ISensorData::VERTICAL_SPEED))->verticalSpeed, 0.0, 1e-9)
        << "555.4 m at 1 s and at 2 s";
    // Warnings are kept per type, so some records can be doubtful while the position and ground
    // speed from the same sentences stay good.
    for (ISensorData::Type t : {ISensorData::GPS, ISensorData::HEADING, ISensorData::TURN_RATE, ISensorData::ALTITUDE,
                                ISensorData::VERTICAL_SPEED})
        EXPECT_EQ(gps.getWarning(t), ISensor::MAYBE_WRONG) << t;
    EXPECT_EQ(gps.getWarning(ISensorData::POSITION), ISensor::GOOD);
    EXPECT_EQ(gps.getWarning(ISensorData::GROUND_SPEED), ISensor::GOOD);
    EXPECT_EQ(gps.getData(ISensorData::ATTITUDE), nullptr);

    // Everything was received at the held time, so its age is now exactly the timeout of 1100 ms.
    // That is already too old, and the receiver counts as disconnected.
    clock.advanceMilliSecs(1100);
    for (ISensorData::Type t : gps.getSupportedDataTypes()) EXPECT_EQ(gps.getWarning(t), ISensor::WRONG) << t;
    EXPECT_FALSE(gps.isConnected());
}

// A path without a device must not make construction fail: the sensor exists, brings no news and
// reports its data as wrong.
TEST_F(SerialSensors, MissingDeviceAndOddBufferSizes) {
    ComGPSReceiver missing(dir.path() + "/nothing", 256, 1100, 4800, 1.0, 10.0);
    EXPECT_FALSE(missing.Update());
    EXPECT_EQ(missing.getWarning(ISensorData::POSITION), ISensor::WRONG);
    LevilSensor levilMissing(dir.path() + "/nothing", 256, 1100, 4800);
    EXPECT_EQ(levilMissing.getSensorDetails(), "Error: Device not connected.");

    ComGPSReceiver negative(pty->a, -5, 1100, 4800, 1.0, 10.0);
    ASSERT_TRUE(pty->write(nmea("GPGGA,120000.00,5201.2345,N,01002.5000,E,1,06,0.9,545.4,M,46.9,M,,")));
    EXPECT_TRUE(updateUntilNew(negative)) << "a negative buffer size reads as 256";
}

// Both readers sit on the shared serial port and come back as the network links do, each within
// two timeouts of the held clock (the line is opened again after twice its timeout of silence): a device missing at the start is opened once it is at its path;
// one unplugged and plugged back at the same path (socat ended and started again) is opened again;
// one that stays open but falls silent is closed and opened again by its path (which leads to
// another device meanwhile, as after a re-plug the old line never noticed).
constexpr int kTimeoutMs = 1100;

// Two readers times three outages make six rounds. The pair is carried from round to round, while
// the node path and the sensor are new in each.
TEST_F(SerialSensors, AReaderReadsItsDeviceAgainOnceItIsBack) {
    struct Reader {
        const char* name;
        // Makes the reader for a given path, so that both kinds go through the same steps as a
        // plain ISensor.
        std::function<std::unique_ptr<ISensor>(const std::string&)> make;
        std::string line;
    };
    const Reader readers[] = {
        {"GNSS",
         [](const std::string& device) {
             return std::make_unique<ComGPSReceiver>(device, 256, kTimeoutMs, 4800, 1.0, 10.0);
         },
         nmea("GPGGA,120000.00,5201.2345,N,01002.5000,E,1,06,0.9,545.4,M,46.9,M,,")},
        {"Levil", [](const std::string& device) { return std::make_unique<LevilSensor>(device, 256, kTimeoutMs, 4800); },
         "$RPYL,100,-50,900,0,30,1000,0,0\r\n"},
    };
    enum class Outage { AbsentAtStart, Unplugged, SilentWhileOpen };
    const std::pair<const char*, Outage> outages[] = {{"absent at the start", Outage::AbsentAtStart},
                                                      {"unplugged and plugged back", Outage::Unplugged},
                                                      {"open but silent", Outage::SilentWhileOpen}};
    int round = 0;
    for (const Reader& reader : readers) {
        for (const auto& [outageName, outage] : outages) {
            SCOPED_TRACE(std::string(reader.name) + ", " + outageName);
            // The device node the sensor is set to, a link to the pseudo-terminal of the moment.
            const std::string node = dir.path() + "/ttyUSB" + std::to_string(round++);
            // symlink() fails if the path exists, and in the silent outage the node is already
            // there. So the link is made under a second name and renamed over the node, which
            // replaces it in one step.
            auto plugIn = [&](const PtyPair& device) {
                const std::string next = node + ".new";
                ASSERT_EQ(::symlink(device.a.c_str(), next.c_str()), 0);
                ASSERT_EQ(::rename(next.c_str(), node.c_str()), 0);
            };
            std::unique_ptr<ISensor> sensor;
            if (outage == Outage::AbsentAtStart) {
                sensor = reader.make(node);
                // The node does not exist yet, so these updates must fail quietly and still leave
                // the sensor able to open it later.
                for (int i = 0; i < 3; ++i) EXPECT_FALSE(sensor->Update());
                plugIn(*pty);
            } else {
                plugIn(*pty);
                sensor = reader.make(node);
                // Written once to the open line: nothing left over to count as news later.
                ASSERT_TRUE(pty->write(reader.line));
                ASSERT_TRUE(updateUntilNew(*sensor));
            }
            std::unique_ptr<PtyPair> other;  // the device the node leads to after a silent outage
            if (outage == Outage::Unplugged) {
                // The node link stays as it is while the pair is gone; the new pair is made in the
                // same folder, so the link leads to a device again without a second plugIn.
                pty.reset();
                for (int i = 0; i < 3; ++i) EXPECT_FALSE(sensor->Update());
                pty = std::make_unique<PtyPair>(dir.path());
                ASSERT_TRUE(pty->ready());
            } else if (outage == Outage::SilentWhileOpen) {
                // round was already raised for the node name: the first silent outage uses ttyUSB2
                // and the folder other3. A folder of its own keeps the second pair's paths apart
                // from those of the pair still open.
                const std::string folder = dir.path() + "/other" + std::to_string(round);
                ASSERT_TRUE(std::filesystem::create_directory(folder));
                other = std::make_unique<PtyPair>(folder);
                ASSERT_TRUE(other->ready());
                plugIn(*other);
            }
            // Just past two timeouts (exactly at it, the seconds in floating point may fall short).
            clock.advanceMilliSecs(2 * kTimeoutMs + 1);
            // After a silent outage the sentence goes only to the second pair. News can therefore
            // arrive only if the sensor closed its old line, which still works, and opened the
            // node again.
            EXPECT_TRUE((other ? *other : *pty).feedUntilUpdated(*sensor, reader.line));
        }
    }
}

TEST(LevilParser, SentencesAndLimits) {
    LevilOutputParser parser;
    // Counts the sentences completed by the text, as parse() takes one character and tells whether
    // it ended a sentence.
    auto feed = [&](const std::string& text) {
        int done = 0;
        for (char c : text) done += parser.parse(c);
        return done;
    };
    EXPECT_EQ(feed("junk$RPYL,1,2,3\r\n"), 1);
    EXPECT_EQ(parser.getName(), "$RPYL");
    EXPECT_EQ(parser.getValueCount(), 3);
    // Only the line feed ends a sentence, so a carriage return before it stays in the last field,
    // and whoever reads that field must cope with it.
    EXPECT_EQ(parser.getValue(2), "3\r");
    EXPECT_EQ(feed("$RPYL,a$b,c*1F\n"), 1) << "a $ inside a sentence belongs to its field";
    EXPECT_EQ(parser.getValue(0), "a$b");
    EXPECT_EQ(parser.getValue(1), "c*1F");
    // These refusals are pinned at a 21-character name with its $, a field of 65 characters and 33
    // fields. Where exactly acceptance ends is not tested here.
    EXPECT_EQ(feed("$" + std::string(20, 'N') + ",1\n"), 0) << "name too long";
    EXPECT_EQ(feed("$RPYL," + std::string(65, '1') + "\n"), 0) << "field too long";
    std::string many = "$RPYL";
    for (int i = 0; i < 33; ++i) many += ",1";
    EXPECT_EQ(feed(many + "\n"), 0) << "too many fields";
    EXPECT_EQ(feed("$RPYL,9\n"), 1) << "and the next sentence is read again";
    EXPECT_EQ(parser.getValue(0), "9");
}

TEST_F(SerialSensors, LevilRpyl) {
    LevilSensor levil(pty->a, 256, 1100, 4800);
    EXPECT_EQ(levil.getData(ISensorData::GPS), nullptr);
    // The carriage return alone must not complete the sentence, so the update below finds bytes
    // but no record.
    ASSERT_TRUE(pty->write("$RPYL,100,-50,900,0,30,1000,0,0\r"));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(levil.Update()) << "no line end yet";
    EXPECT_EQ(levil.getWarning(ISensorData::ATTITUDE), ISensor::WRONG) << "bytes came, but no attitude yet";
    ASSERT_TRUE(pty->write("\n"));
    ASSERT_TRUE(updateUntilNew(levil));
    EXPECT_EQ(levil.getWarning(ISensorData::ATTITUDE), ISensor::MAYBE_WRONG);
    // Degrees per radian, rounded. With the exact factor, 90 degrees would come out about 2e-10
    // radians different, far outside the 1e-12 allowed for the matrix elements below.
    const double rad = 57.29577950560105;
    // The angles are sent in tenths of a degree: 100, -50 and 900 are 10, -5 and 90 degrees. Roll
    // and pitch enter the matrix with their signs turned, yaw does not.
    const Matrix3x3 expected = createYawMatrix(90 / rad) * createPitchMatrix(5 / rad) * createRollMatrix(-10 / rad);
    const auto& att = *static_cast<Attitude_Data*>(levil.getData(ISensorData::ATTITUDE));
    for (int r = 0; r < 3; ++r) {
        const auto got = att.orientation.getRow(r), want = expected.getRow(r);
        EXPECT_NEAR(got.X, want.X, 1e-12);
        EXPECT_NEAR(got.Y, want.Y, 1e-12);
        EXPECT_NEAR(got.Z, want.Z, 1e-12);
    }
    EXPECT_DOUBLE_EQ(static_cast<Heading_Data*>(levil.getData(ISensorData::HEADING))->heading, 90.0);
    // The fifth value is in tenths too: 30 gives 3.0.
    EXPECT_DOUBLE_EQ(static_cast<TurnRate_Data*>(levil.getData(ISensorData::TURN_RATE))->turnRate, 3.0);
    // This reference is read again after the next sentence, so the test relies on the sensor
    // updating its record in place rather than replacing it.
    const auto& acc = *static_cast<Acceleration_Data*>(levil.getData(ISensorData::ACCELERATION));
    EXPECT_NEAR(acc.x, 0.0, 1e-12);
    // The sixth value is in thousandths of g: 1000 is 9.81, pointing along negative y while the
    // fourth value is 0.
    EXPECT_NEAR(acc.y, -9.81, 1e-12);

    // The fourth value, 900 tenths or 90 degrees, turns the whole 1 g from y to x.
    ASSERT_TRUE(pty->write("$RPYL,0,0,0,900,0,1000,0,0\n"));
    ASSERT_TRUE(updateUntilNew(levil));
    EXPECT_NEAR(acc.x, 9.81, 1e-12);
    // The rounded factor makes 90 degrees miss the right angle slightly, which leaves about 2e-9
    // in y; hence the wider tolerance.
    EXPECT_NEAR(acc.y, 0.0, 1e-8) << "about 0";

    // In order: a seventh value other than 0, seven values, nine values, and another name. A
    // sentence counts only with the name $RPYL, eight values and an accepted seventh one.
    for (const char* ignored : {"$RPYL,1,1,1,1,1,1,3,0\n", "$RPYL,1,1,1,1,1,1,0\n", "$RPYL,1,1,1,1,1,1,0,0,0\n",
                                "$XXXX,1,1,1,1,1,1,0,0\n"}) {
        ASSERT_TRUE(pty->write(ignored));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (int i = 0; i < 10; ++i) EXPECT_FALSE(levil.Update()) << ignored;
        // The heading is still the 0 of the last good sentence; had one of these been taken, its
        // third value would have made it 0.1.
        EXPECT_DOUBLE_EQ(static_cast<Heading_Data*>(levil.getData(ISensorData::HEADING))->heading, 0.0) << ignored;
    }
    EXPECT_EQ(levil.getSensorDetails(), "Warning: Sensor data integrity can not be determined.");
    clock.advanceMilliSecs(1100);
    EXPECT_EQ(levil.getWarning(ISensorData::HEADING), ISensor::WRONG);
    EXPECT_EQ(levil.getSensorDetails(), "Error: Device not connected.");
}

TEST(SerialSensorFactories, SettingsAndNames) {
    IniFile ini;
    ini.set("s", "device", "/dev/ttyS9");
    ini.set("s", "bufferSize", "512");
    ini.set("s", "timeoutMs", "900");
    ini.set("s", "baudRate", "9600");
    ComGPSReceiverFactory gps(nullptr);
    // The device has a default before any loading; the section's values then replace the settings.
    EXPECT_EQ(gps.getSettings().device, "/dev/ttyUSB0");
    gps.loadSetupFromIni(&ini, "s");
    EXPECT_EQ(gps.getSettings().bufferSize, 512);
    EXPECT_EQ(gps.getSettings().baudRate, 9600);
    EXPECT_EQ(gps.getName(), "GPSReceiver (RS232)");
    LevilSensorFactory levil(nullptr);
    // A missing section does not keep the defaults: the device becomes empty and the timeout 0.
    levil.loadSetupFromIni(&ini, "missing");
    EXPECT_EQ(levil.getSettings().device, "");
    EXPECT_EQ(levil.getSettings().timeoutMs, 0);
    EXPECT_EQ(levil.getName(), "3rd party LevilSensor (RS232)");
    EXPECT_TRUE(levil.isDataTypeSupported(ISensorData::ATTITUDE));
    EXPECT_FALSE(levil.isDataTypeSupported(ISensorData::GPS));
    EXPECT_FALSE(levil.setup(&ini, "s")) << "no device to show a form on";
}

}  // namespace serial_sensors_test
