// One damaged sentence in a receiver's stream, flown through the whole engine: the fixes of a
// synthetic level flight are written as the GGA, GSA and RMC sentences a receiver sends and read
// back by the NMEA parser, as the serial GNSS, the FlyBox and the external source read them.
// Once a field that is no number ("nan" in the speed) read as 0 kt with the speed flag set: the
// attitude of this flight pitched by 23 degrees. A field that does not read is absent now, and the
// attitude must stay within a degree of the same flight without the damage. The flight heads
// north, so a track read as 0 shows nothing in still air; in a crosswind the track is not the
// heading, and a track read as 0 turned the attitude by one and a half degrees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "TempDir.h"
#include "fusion/GPS_Filter.h"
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

// The trace with every fix replaced by what the parser makes of its sentences; the fix numbered
// damagedFix (counting from 0) carries the damage.
Trace throughReceiver(Trace trace, Damage damage, const std::string& text, int damagedFix) {
    NMEA_Parser parser(NMEA_Parser::NMEA_ANY_TALKER, 5000);
    int count = 0;
    for (Sample& s : trace.samples) {
        if (!s.hasFix) continue;
        const std::string bytes = sentencesOf(s.fix, count == damagedFix ? damage : Damage::None, text);
        for (char c : bytes) parser.doStep(c);
        s.fix = parser.getGPSData();
        ++count;
    }
    return trace;
}

// The trace's flight in a steady wind of windKnots blowing from windFrom (degrees true), with
// exact fixes fixRate times a second: the aircraft and its sensors fly as in still air (a steady
// wind adds no acceleration, the air data see the airspeed), only the path over the ground
// drifts, and track and ground speed are those of the drifting path.
Trace inWind(Trace trace, double windFrom, double windKnots, double fixRate) {
    constexpr double kDeg = 3.14159265358979323846 / 180.0;
    constexpr double kMetresPerSecondPerKnot = 1852.0 / 3600.0;
    const double windEast = -windKnots * std::sin(windFrom * kDeg);  // knots, toward east
    const double windNorth = -windKnots * std::cos(windFrom * kDeg);
    const GPS_Data first = trace.samples.front().fix;
    long lastSlot = -1;
    for (size_t k = 0; k < trace.samples.size(); ++k) {
        Sample& s = trace.samples[k];
        const Truth& truth = trace.truth[k];
        const long slot = static_cast<long>(std::floor(s.time * fixRate + 1e-9));
        s.hasFix = slot != lastSlot;
        if (!s.hasFix) continue;
        lastSlot = slot;
        GPS_Data& fix = s.fix;
        fix = first;
        extrapolateTime(fix, first, static_cast<unsigned>(std::llround(s.time * 1000.0)));
        const double driftEast = windEast * kMetresPerSecondPerKnot * s.time;  // metres
        const double driftNorth = windNorth * kMetresPerSecondPerKnot * s.time;
        const double radius = 6371000.0 + truth.altitude;
        fix.latitude = truth.latitude + driftNorth / radius / kDeg;
        fix.longitude = truth.longitude + driftEast / (radius * std::cos(fix.latitude * kDeg)) / kDeg;
        fix.altitude = truth.altitude;
        const double east = truth.velocity.X / kMetresPerSecondPerKnot + windEast;
        const double north = truth.velocity.Z / kMetresPerSecondPerKnot + windNorth;
        fix.groundSpeed = std::hypot(east, north);
        fix.groundTrack = std::fmod(std::atan2(east, north) / kDeg + 360.0, 360.0);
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

// The largest difference of the headings of two flights of the trace between two times.
double mostHeadingChange(const Trace& trace, const std::vector<Matrix3x3>& clean,
                         const std::vector<Matrix3x3>& damaged, double from, double until) {
    double most = 0;
    for (size_t i = 0; i < clean.size() && i < damaged.size(); ++i) {
        if (trace.samples[i].time < from || trace.samples[i].time > until) continue;
        double a[3], b[3];
        anglesFromAttitude(clean[i], a[0], a[1], a[2]);
        anglesFromAttitude(damaged[i], b[0], b[1], b[2]);
        most = std::max(most, wrapped(a[0] - b[0]));
    }
    return most;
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

// A receiver sending two fixes a second, 20 kt of wind from the left: the track is 11 degrees
// right of the heading. One RMC whose track does not read must leave the heading as an RMC
// without a track does: within a degree of the undamaged flight over the next 15 s.
TEST(DamagedSentenceFlight, TrackThatDoesNotReadInACrosswindKeepsTheHeading) {
    Options options;
    options.scenario = Scenario::GnssOutage;  // straight and level at 100 kt for its first 30 s
    options.rate = 50.0;
    options.duration = 28.0;
    const Trace trace = inWind(generate(options), 270.0, 20.0, 2.0);
    constexpr int kDamagedFix = 24;  // at 12 s
    constexpr double kFrom = 12.0, kUntil = kFrom + 15.0;
    const std::vector<Matrix3x3> clean = fly(throughReceiver(trace, Damage::None, "", kDamagedFix));
    double cleanHeading = 0, pitch = 0, bank = 0;
    anglesFromAttitude(clean.back(), cleanHeading, pitch, bank);
    // The attitude follows the track here, so the flight does show the wind.
    EXPECT_GT(wrapped(cleanHeading), 5.0);
    for (const char* text : {"nan", "inf", ""}) {
        SCOPED_TRACE(testing::Message() << "track \"" << text << "\"");
        const std::vector<Matrix3x3> damaged = fly(throughReceiver(trace, Damage::Track, text, kDamagedFix));
        ASSERT_EQ(damaged.size(), clean.size());
        const double most = mostHeadingChange(trace, clean, damaged, kFrom, kUntil);
        std::printf("  track \"%s\" in a crosswind: heading %.3f degrees at most\n", text, most);
        EXPECT_LE(most, 1.0);
    }
}

// The same with air data: level at 1000 m heading 090 at 100 kt, 20 kt of wind from 180, static
// and total pressure and the outside temperature beside the fixes, so the engine estimates the
// attitude from the airspeed as well; once near the start of the longitudes, once close to the
// date line. The heading stays within a degree of the flight with every track present. (The fix
// without a track once failed the engine's usability tests, and for that half second the engine
// took the attitude from the airspeed and the magnetic heading, 11 degrees right of the track:
// the heading moved by 1.9 degrees.)
TEST(DamagedSentenceFlight, TrackThatDoesNotReadWithAirDataKeepsTheHeading) {
    constexpr int kDamagedFix = 24;  // at 12 s
    constexpr double kFrom = 12.0, kUntil = kFrom + 15.0;
    for (double longitude : {10.0, 179.94}) {
        SCOPED_TRACE(testing::Message() << "at " << longitude << " E");
        Options options;
        options.scenario = Scenario::GnssOutage;  // straight and level at 100 kt for its first 30 s
        options.rate = 50.0;
        options.duration = 28.0;
        options.airData = true;
        options.startHeading = 90.0;
        options.startAltitude = 1000.0;
        options.startLongitude = longitude;
        const Trace trace = inWind(generate(options), 180.0, 20.0, 2.0);
        const std::vector<Matrix3x3> clean = fly(throughReceiver(trace, Damage::None, "", kDamagedFix));
        double cleanHeading = 0, pitch = 0, bank = 0;
        anglesFromAttitude(clean.back(), cleanHeading, pitch, bank);
        // The attitude follows the track, 11 degrees left of the heading flown: the magnetic
        // heading and the track disagree by the wind correction angle.
        EXPECT_GT(wrapped(cleanHeading - 90.0), 5.0);
        for (const char* text : {"nan", ""}) {
            SCOPED_TRACE(testing::Message() << "track \"" << text << "\"");
            const std::vector<Matrix3x3> damaged = fly(throughReceiver(trace, Damage::Track, text, kDamagedFix));
            ASSERT_EQ(damaged.size(), clean.size());
            const double most = mostHeadingChange(trace, clean, damaged, kFrom, kUntil);
            std::printf("  track \"%s\" with air data at %.2f E: heading %.3f degrees at most\n", text, longitude,
                        most);
            EXPECT_LE(most, 1.0);
        }
    }
}

}  // namespace damagedsentence_test
