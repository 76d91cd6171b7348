// One damaged sentence in a receiver's stream, flown through the whole engine: the fixes of a
// synthetic level flight are written as the GGA, GSA and RMC sentences a receiver sends and read
// back by the NMEA parser, as the serial GNSS, the FlyBox and the external source read them.
// Once a field that is no number ("nan" in the speed) read as 0 kt with the speed flag set: the
// attitude of this flight pitched by 23 degrees. A field that does not read is absent now, and the
// attitude must stay within a degree of the same flight without the damage. (The flight heads
// north, so a track read as 0 showed nothing here; the parser's own tests cover it.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "TempDir.h"
#include "fusion/NMEA_Parser.h"
#include "tools/flighttrace/EngineFlight.h"
#include "tools/flighttrace/FlightTrace.h"

namespace damagedsentence_test {

using namespace flighttrace;

std::string framed(const std::string& body) {
    char sum[8];
    std::snprintf(sum, sizeof sum, "*%02X\r\n", calculateNMEAChecksum(body) & 0xFF);
    return "$" + body + sum;
}

// Degrees as NMEA's degrees and decimal minutes, with the hemisphere field.
std::string angle(double degrees, int degreeDigits, char positive, char negative) {
    const double a = std::fabs(degrees);
    const int whole = static_cast<int>(a);
    char text[40];
    std::snprintf(text, sizeof text, "%0*d%09.6f,%c", degreeDigits, whole, (a - whole) * 60.0,
                  degrees < 0 ? negative : positive);
    return text;
}

std::string number(const char* format, double v) {
    char text[40];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

enum class Damage { None, Speed, Track, Altitude };

// The sentences of one fix; the damaged field, if any, holds text instead of its number.
std::string sentencesOf(const GPS_Data& f, Damage damage, const std::string& text) {
    char time[16];
    std::snprintf(time, sizeof time, "%02d%02d%02d.%03d", f.hour, f.minute, f.second, f.millisecond);
    char date[8];
    std::snprintf(date, sizeof date, "%02d%02d%02d", f.day, f.month, f.year % 100);
    const std::string position = angle(f.latitude, 2, 'N', 'S') + "," + angle(f.longitude, 3, 'E', 'W');
    const std::string altitude = damage == Damage::Altitude ? text : number("%.2f", f.altitude);
    const std::string speed = damage == Damage::Speed ? text : number("%.3f", f.groundSpeed);
    const std::string track = damage == Damage::Track ? text : number("%.3f", f.groundTrack);
    std::string satellites;
    for (int i = 1; i <= 12; ++i) satellites += i <= f.satellites ? "," + std::to_string(i) : ",";
    return framed("GPGGA," + std::string(time) + "," + position + "," + std::to_string(f.fixQuality) + "," +
                  std::to_string(f.satellites) + "," + number("%.1f", f.hdop) + "," + altitude + ",M,47.0,M,,") +
           framed("GPGSA,A," + std::to_string(f.fixType) + satellites + "," + number("%.1f", f.pdop) + "," +
                  number("%.1f", f.hdop) + "," + number("%.1f", f.vdop)) +
           framed("GPRMC," + std::string(time) + ",A," + position + "," + speed + "," + track + "," + date + ",,");
}

// The trace with every fix replaced by what the parser makes of its sentences; the fix at
// damagedSecond carries the damage.
Trace throughReceiver(Trace trace, Damage damage, const std::string& text, int damagedSecond) {
    NMEA_Parser parser(NMEA_Parser::NMEA_ANY_TALKER, 5000);
    int second = 0;
    for (Sample& s : trace.samples) {
        if (!s.hasFix) continue;
        const std::string bytes = sentencesOf(s.fix, second == damagedSecond ? damage : Damage::None, text);
        for (char c : bytes) parser.doStep(c);
        s.fix = parser.getGPSData();
        ++second;
    }
    return trace;
}

std::vector<Matrix3x3> fly(const Trace& trace) {
    TempDir dir;
    std::vector<Matrix3x3> published;
    flyEngine(trace, sensorDefaultSettings(), dir.path() + "/calibration.ini", nullptr, false, &published);
    return published;
}

double wrapped(double a) {
    return std::fabs(std::remainder(a, 360.0));
}

TEST(DamagedSentenceFlight, OneSentenceMovesTheAttitudeByLessThanADegree) {
    // The first 30 s of the outage flight: straight and level at 100 kt, a fix a second, no air
    // data; the damaged fix comes at 20 s.
    Options options;
    options.scenario = Scenario::GnssOutage;
    options.rate = 50.0;
    options.duration = 29.0;
    const Trace trace = generate(options);
    constexpr int kDamagedSecond = 20;
    const std::vector<Matrix3x3> clean = fly(throughReceiver(trace, Damage::None, "", kDamagedSecond));

    struct Case {
        Damage damage;
        const char* text;
    };
    const Case cases[] = {{Damage::Speed, "nan"}, {Damage::Track, "inf"}, {Damage::Altitude, "nan"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "field " << static_cast<int>(c.damage) << " \"" << c.text << "\"");
        const std::vector<Matrix3x3> damaged = fly(throughReceiver(trace, c.damage, c.text, kDamagedSecond));
        ASSERT_EQ(damaged.size(), clean.size());
        double most[3] = {0, 0, 0};  // heading, pitch, bank
        for (size_t i = 0; i < clean.size(); ++i) {
            double a[3], b[3];
            anglesFromAttitude(clean[i], a[0], a[1], a[2]);
            anglesFromAttitude(damaged[i], b[0], b[1], b[2]);
            for (int k = 0; k < 3; ++k) most[k] = std::max(most[k], wrapped(a[k] - b[k]));
        }
        std::printf("  %s in field %d: heading %.3f, pitch %.3f, bank %.3f degrees at most\n", c.text,
                    static_cast<int>(c.damage), most[0], most[1], most[2]);
        EXPECT_LE(most[1], 1.0) << "pitch";
        EXPECT_LE(most[2], 1.0) << "bank";
        EXPECT_LE(most[0], 1.0) << "heading";
    }
}

}  // namespace damagedsentence_test
