// The traffic side of the USB unit link: FLARM sentences through the real NMEA parser, the raw
// ADS-B frame ring and the throttled data lines, on a manual clock.
#include "sensors/USBSensorPrivate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "FakeUsbUnit.h"
#include "common/timing.h"
#include "fusion/NMEA_Parser.h"

namespace usb_sensor_private_test {

// Wraps a body in "$", "*", its checksum and CR LF. The mask keeps the checksum within one byte,
// so "%02X" yields exactly two digits, which with the terminating zero fit in the four bytes of
// sum.
std::string sentence(const std::string& body) {
    char sum[4];
    std::snprintf(sum, sizeof sum, "%02X", calculateNMEAChecksum(body) & 0xFF);
    return "$" + body + "*" + sum + "\r\n";
}

// A link with no unit traffic of its own, reached through a real parser. nmea keeps a pointer into
// link, so link is declared first and destroyed last.
struct Link {
    USBSensorPrivate link{nullptr, false, std::make_shared<FakeUsbDevice>(), fakeusbunit::noDongles()};
    NMEA_Parser nmea{NMEA_Parser::NMEA_ANY_TALKER, 5000};
    Link() { nmea.setAdditionalParser(&link.nmeaHook); }
    void feed(const std::string& text) {
        for (char c : text) nmea.doStep(c);
    }
    // Writes the own fix straight into the link instead of sending a position sentence, so a test
    // decides when targets can be placed. Altitude is in metres here, while targets report feet.
    void placeAt(double latitude, double longitude, double altitudeMetres) {
        link.gps.latitude = latitude;
        link.gps.longitude = longitude;
        link.gps.altitude = altitudeMetres;
        link.gps.positionAvail = true;
        link.gps.altitudeAvail = true;
    }
};

// Field 5 is the id type and field 6 the hexadecimal id, counting PFLAA as field 0. Type 1 uses
// the id as it stands; types 0 and 2 also set the top bit, so 3C6543 becomes 0x803C6543 and cannot
// collide with the same id under type 1.
TEST(USBSensorFlarm, KeysFollowTheIdType) {
    struct Case {
        const char* body;
        bool taken;
        uint32_t key;
    };
    const Case cases[] = {
        {"PFLAA,0,100,200,50,1,3C6543,90,,25,2,1", true, 0x3C6543u},
        {"PFLAA,0,100,200,50,1,3c6543,90,,25,2,1", true, 0x3C6543u},
        {"PFLAA,0,100,200,50,2,3C6543,90,,25,2,1", true, 0x803C6543u},
        {"PFLAA,0,100,200,50,0,DDX1,90,,25,2,1", true, 0x8000DD01u},  // X reads as 0
        {"PFLAA,0,100,200,50,1,3C6543,90,,25,2", false, 0},            // 11 fields
        {"PFLAA,0,100,200,50,1,,90,,25,2,1", false, 0},                 // no id
        {"PFLAA,0,100,,50,1,3C6543,90,,25,2,1", false, 0},              // no relative east
        {"PFLAU,3,1,2,1,0,,0,,,", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // A fresh link per row, so that flarmChanged and the target map start out unset and one
        // row's target cannot satisfy the next.
        Link l;
        l.feed(sentence(c.body));
        // Holds for the refused rows too: their checksums match, so it is the content that keeps
        // them out of the map.
        EXPECT_TRUE(l.link.nmeaHook.goodSentence);
        EXPECT_EQ(l.link.flarmChanged, c.taken);
        ASSERT_EQ(l.link.incomingFlarm.size(), c.taken ? 1u : 0u);
        if (c.taken) {
            EXPECT_EQ(l.link.incomingFlarm.begin()->first, c.key);
            EXPECT_EQ(l.link.incomingFlarm.begin()->second.element.icaoAddress, c.key);
        }
    }
}

TEST(USBSensorFlarm, TargetIsPlacedFromTheOwnFix) {
    // The manual clock counts microseconds: 5000000 is the 5.0 s expected as receive time below.
    ManualClock clock(5000000);
    ScopedClock scoped(clock);
    Link l;
    l.placeAt(52.0, 10.0, 500.0);
    l.feed(sentence("PFLAA,0,1000,500,100,1,ABCDEF,270,,25,2,1"));
    ASSERT_EQ(l.link.incomingFlarm.count(0xABCDEFu), 1u);
    const auto& t = l.link.incomingFlarm.at(0xABCDEFu);
    EXPECT_DOUBLE_EQ(t.receiveTime, 5.0);
    EXPECT_DOUBLE_EQ(t.extrapolationTime, 5.0);
    const TrafficElement& e = t.element;
    // 1000 m north and 500 m east on a sphere of 6371 km, to 2 %.
    const double degPerMetre = 180.0 / (M_PI * 6371000.0);
    EXPECT_NEAR(e.latitude - 52.0, 1000 * degPerMetre, 0.02 * 1000 * degPerMetre);
    // Meridians close up with latitude, so a distance east spans more degrees than the same
    // distance north: 500 m is 0.0045 degrees divided by cos 52 = 0.6157, about 0.0073 degrees.
    EXPECT_NEAR(e.longitude - 10.0, 500 * degPerMetre / std::cos(52.0 * M_PI / 180.0), 0.02 * 500 * degPerMetre / 0.6157);
    // The relative altitude is added to the own one in metres and then turned into feet: 500 + 100
    // = 600 m, about 1968.5 ft.
    EXPECT_NEAR(e.altitude, 600.0 / 0.3048, 1e-6);
    // Conversions cut off the fraction instead of rounding: 25 m/s is 48.6 knots and gives 48, and
    // 2 m/s is 393.7 ft/min and gives 393.
    EXPECT_EQ(e.velocity, 48);    // 25 m/s
    EXPECT_EQ(e.climbRate, 393);  // 2 m/s
    EXPECT_FLOAT_EQ(e.groundtrack, 270.0f);
    EXPECT_EQ(e.capabilityIndex, 1000);
    EXPECT_TRUE(e.hasPosition());
}

TEST(USBSensorFlarm, NoOwnPositionLeavesTheTargetUnplaced) {
    Link l;
    l.feed(sentence("PFLAA,0,1000,500,100,1,ABCDEF,270,,25,2,1"));
    // The target is stored even though it has no position; the sentences below update this same
    // entry, as the id is unchanged.
    ASSERT_EQ(l.link.incomingFlarm.size(), 1u);
    EXPECT_FALSE(l.link.incomingFlarm.begin()->second.element.hasPosition());
    // A later sentence after the fix arrives places it; losing the fix unplaces it again.
    l.placeAt(52.0, 10.0, 500.0);
    l.feed(sentence("PFLAA,0,1000,500,100,1,ABCDEF,270,,25,2,1"));
    EXPECT_TRUE(l.link.incomingFlarm.begin()->second.element.hasPosition());
    // Latitude and longitude still hold the old fix, so the flag alone decides whether a target
    // may be placed.
    l.link.gps.positionAvail = false;
    l.feed(sentence("PFLAA,0,1000,500,100,1,ABCDEF,270,,25,2,1"));
    EXPECT_FALSE(l.link.incomingFlarm.begin()->second.element.hasPosition());
}

// Speed and climb of 3e12 m/s are valid numbers but far beyond int32_t, and converting such a
// double to an integer is undefined in C++. They have to end as the absent value, not as whatever
// a cast would give.
TEST(USBSensorFlarm, HugeNumbersStayDefined) {
    Link l;
    l.feed(sentence("PFLAA,0,1000,500,100,1,1,400,,3000000000000,-3000000000000,1"));
    ASSERT_EQ(l.link.incomingFlarm.size(), 1u);
    const TrafficElement& e = l.link.incomingFlarm.begin()->second.element;
    EXPECT_EQ(e.velocity, TrafficElement::invalidInt);
    EXPECT_EQ(e.climbRate, TrafficElement::invalidInt);
    EXPECT_FLOAT_EQ(e.groundtrack, -360.0f);  // beyond 360: absent
}

// A field that is no number is absent: read as 0, a "nan" north once put the target on top of
// the own aircraft. Without its relative position or id type the sentence is not used; any other
// field keeps what the last good sentence gave the target.
TEST(USBSensorFlarm, FieldsThatAreNoNumbersAreAbsent) {
    ManualClock clock(5000000);
    ScopedClock scoped(clock);
    // Each measured value differs from the first sentence (1100 for 1000 north, 200 for 100 up, 30
    // for 25 m/s), so the result shows which sentence a value came from.
    const std::vector<std::string> second = {"PFLAA", "0", "1100", "600", "200", "1", "ABCDEF", "90", "", "30", "3", "1"};
    // The texts fail in different ways: strtod accepts "nan" and "inf", overflows to infinity on
    // "1e999", and stops after 12.3 in "12.3.4" with text left over.
    for (const char* bad : {"nan", "inf", "1e999", "", "12.3.4"}) {
        // Counting PFLAA as 0: north, relative altitude, id type, track, speed and climb rate.
        for (size_t field : {2u, 4u, 5u, 7u, 9u, 10u}) {
            SCOPED_TRACE(testing::Message() << "field " << field << " \"" << bad << "\"");
            Link l;
            l.placeAt(52.0, 10.0, 500.0);
            l.feed(sentence("PFLAA,0,1000,500,100,1,ABCDEF,270,,25,2,1"));
            // Separates the sentences by their receive time: 5.0 s for the first, 6.0 s for the
            // second.
            clock.advanceSecs(1.0);
            std::vector<std::string> fields = second;
            fields[field] = bad;
            std::string body = fields[0];
            for (size_t i = 1; i < fields.size(); ++i) body += "," + fields[i];
            l.feed(sentence(body));
            ASSERT_EQ(l.link.incomingFlarm.size(), 1u);
            const auto& t = l.link.incomingFlarm.begin()->second;
            const TrafficElement& e = t.element;
            // Without north or id type the whole second sentence is dropped, so the target keeps
            // the first one's time and its other values need no check.
            if (field == 2 || field == 5) {
                EXPECT_DOUBLE_EQ(t.receiveTime, getSecs() - 1.0) << "not used";
                continue;
            }
            EXPECT_DOUBLE_EQ(t.receiveTime, getSecs());
            // With field 4 bad, the altitude stays at 500 + 100 = 600 m; otherwise the second
            // sentence makes it 500 + 200 = 700 m.
            EXPECT_NEAR(e.altitude, (field == 4 ? 600.0 : 700.0) / 0.3048, 1e-6);
            EXPECT_FLOAT_EQ(e.groundtrack, field == 7 ? 270.0f : 90.0f);
            // 30 m/s is 58.3 knots, cut to 58; 3 m/s is 590.6 ft/min, cut to 590. The other values
            // are those of the first sentence.
            EXPECT_EQ(e.velocity, field == 9 ? 48 : 58);
            EXPECT_EQ(e.climbRate, field == 10 ? 393 : 590);
        }
    }
}

// The target's longitude keeps the range of the own fix west of Greenwich and across 180.
TEST(USBSensorFlarm, TargetLongitudesStayInTheFixesRange) {
    struct Case {
        double own, east, want;  // longitude, metres east, longitude
    };
    // About 68.5 km per degree at 52 north, so 500 m is 0.0073 degrees. From 179.999 that passes
    // 180 by 0.0063 and must come out as -179.9937.
    const double metresPerDegree = M_PI * 6371000.0 / 180.0 * std::cos(52.0 * M_PI / 180.0);
    const Case cases[] = {{-70.0, 500.0, -70.0 + 500.0 / metresPerDegree},
                          {179.999, 500.0, -180.0 + (500.0 / metresPerDegree - 0.001)},
                          {-179.999, -500.0, 180.0 - (500.0 / metresPerDegree - 0.001)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.own);
        Link l;
        l.placeAt(52.0, c.own, 500.0);
        l.feed(sentence("PFLAA,0,0," + std::to_string(c.east) + ",100,1,ABCDEF,270,,25,2,1"));
        ASSERT_EQ(l.link.incomingFlarm.size(), 1u);
        const double longitude = l.link.incomingFlarm.begin()->second.element.longitude;
        // The range is open at -180 and closed at 180, so the antimeridian has a single spelling.
        EXPECT_GT(longitude, -180.0);
        EXPECT_LE(longitude, 180.0);
        EXPECT_NEAR(longitude, c.want, 1e-4);
    }
}

TEST(USBSensorFlarm, BadChecksumStillParsesButIsNoGoodSentence) {
    Link l;
    // Fed as raw text, because sentence() would compute a matching checksum.
    l.feed("$PFLAA,0,100,200,50,1,3C6543,90,,25,2,1*00\r\n");
    EXPECT_FALSE(l.link.nmeaHook.goodSentence);
}

// Pushing 1000 frames into a ring that holds 999 overwrites frame 0, so reading gives 1 to 999 in
// order.
TEST(USBSensorADSB, FullRingKeepsTheNewest999OldestFirst) {
    USBSensorPrivate link(nullptr, false, std::make_shared<FakeUsbDevice>(), fakeusbunit::noDongles());
    unsigned char frame[15] = {};
    for (unsigned i = 0; i < 1000; ++i) {
        // The frame number goes into the first two bytes, low byte first: 999 is 0xE7, 0x03. One
        // byte could not tell frame 1 from frame 257.
        frame[0] = static_cast<unsigned char>(i & 0xFF);
        frame[1] = static_cast<unsigned char>(i >> 8);
        link.adsbSource.push(frame);
    }
    link.adsbSource.lock();
    unsigned n = 0;
    while (const unsigned char* f = link.adsbSource.getNextPackage()) {
        const unsigned i = f[0] | (f[1] << 8);
        EXPECT_EQ(i, n + 1);
        ++n;
    }
    link.adsbSource.unlock();
    EXPECT_EQ(n, 999u);
    // Reading consumes: a second pass under a new lock finds nothing, so a frame is handed out
    // once.
    link.adsbSource.lock();
    EXPECT_EQ(link.adsbSource.getNextPackage(), nullptr);
    link.adsbSource.unlock();
}

TEST(USBSensorDataLines, OncePerSecondPerKindWithACount) {
    ManualClock clock(1000000);
    ScopedClock scoped(clock);
    DataLineThrottle lines;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(lines.print("a", "first"));
    // Four attempts at 0.2 to 0.8 s are held back and counted. The next, at exactly 1.0 s, prints,
    // so a full second is enough.
    for (int i = 0; i < 4; ++i) {
        clock.advanceMilliSecs(200);
        EXPECT_FALSE(lines.print("a", "held"));
    }
    // Kinds are timed separately: "b" prints at 0.8 s while "a" is still held.
    EXPECT_TRUE(lines.print("b", "other kind"));
    EXPECT_EQ(lines.heldBack("a"), 4u);
    clock.advanceMilliSecs(200);
    EXPECT_TRUE(lines.print("a", "again"));
    EXPECT_EQ(lines.heldBack("a"), 0u);
    // The count is added when lines were held back, so "first" and "other kind" carry none;
    // printing also sets it back to 0.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "first\nother kind\nagain (4 more)\n");
}

}  // namespace usb_sensor_private_test
