// The autopilot sentences: fixed invalid forms, field formats, the heading to steer, whole
// sentences from a known fix and procedure, and the fallbacks when data are missing or unset.
// Expected checksums were computed independently (XOR of the bytes between "$" and "*").
#include "sensors/AutopilotSentences.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "fusion/Altitude_Data.h"
#include "common/ChartPosition.h"
#include "fusion/GPS_Data.h"
#include "fusion/GroundSpeed_Data.h"
#include "procedures/IProcedure.h"
#include "fusion/NMEA_Parser.h"
#include "fusion/VerticalSpeed_Data.h"

namespace autopilot_sentences_test {

namespace {

using namespace autopilot;

const std::string CRLF = "\r\n";
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A procedure whose guidance values a test sets directly.
class GuidedProcedure : public IProcedure {
public:
    // Nothing is calculated here, so a builder sees exactly the values that the test wrote.
    GuidedProcedure() : IProcedure(nullptr) {}
    bool shallSwitchToNextProc() override { return false; }
    void calculateCourseList(ChartPosition, double, double) override {}
    std::string getName() override { return "guided"; }
    int getType() override { return 1; }
};

// Longitude comes first, so at(8.25, -47.5) lies in the southern hemisphere.
ChartPosition at(double longitude, double latitude) {
    ChartPosition p;
    p.longitude = longitude;
    p.latitude = latitude;
    return p;
}

// A fix near Munich with every group available, 1 NM south of the target point.
struct Fixture {
    // The values differ wherever two sources could be mixed up: 105.3 kt in the fix against 60 kt
    // in the ground speed record, and a course of 80.4 degrees against a bearing of 0. A builder
    // that takes the wrong one shows it in its text.
    Fixture() {
        gps.hour = 12;
        gps.minute = 34;
        gps.second = 56;
        gps.millisecond = 789;
        gps.latitude = 48.353;
        gps.longitude = 11.786;
        gps.altitude = 453.2;
        gps.satellites = 9;
        gps.hdop = 0.8;
        gps.fixType = 3;
        gps.day = 17;
        gps.month = 12;
        gps.year = 2026;
        gps.groundSpeed = 105.3;
        gps.groundTrack = 271.4;
        gps.timeAvail = gps.positionAvail = gps.altitudeAvail = gps.dopAvail = gps.dateAvail = gps.speedAvail =
            gps.trackAvail = true;

        procedure.crossTrackDistance = 0.42;
        procedure.courseIsRight = true;
        // One minute of latitude is one nautical mile, so the target lies due north at a distance
        // of 001.0.
        procedure.steerTargetPosition = at(11.786, 48.353 + 1.0 / 60.0);
        procedure.bearing = 0.0;
        procedure.steerTargetBearing = 0.0;
        procedure.steerTargetCourse = 80.4;
        procedure.steerTargetAltitude = 3000.0;
        procedure.altitudeError = -120.0;
        procedure.targetGroundSpeed = 120.0;

        // The inputs point at members of this same object. A copied Fixture would still point into
        // the original, so the tests build a new one and change it by reference.
        in.gps = &gps;
        in.gpsMotionCurrent = true;
        in.groundSpeed = &groundSpeed;
        in.verticalSpeed = &verticalSpeed;
        in.altitude = &altitude;
        in.procedure = &procedure;
        // The comma and the asterisk would break the framing of a sentence, so this name shows
        // both the cleaning and the cut to 15 characters.
        in.targetName = "EDMA,AUGSBURG*123456";  // 20 characters
        // Elevation and altitude are in metres: 762 - 100 = 662 m are about 2172 ft, which PGRMH
        // gives as 2100, in whole hundreds.
        in.terrainElevation = 100.0;
    }
    GPS_Data gps;
    GroundSpeed_Data groundSpeed{60.0, 0};
    VerticalSpeed_Data verticalSpeed{2.54, 0};  // 500 ft/min
    Altitude_Data altitude{762.0, 0};           // 2500 ft
    GuidedProcedure procedure;
    Inputs in;
};

TEST(AutopilotChecksum, StandardChecksumSkipsOnlyTheFramingCharacters) {
    EXPECT_EQ(calculateNMEAChecksum("$GPRMB,V,,,---,,,,,,,,,V*"), 0x4b);
    // With nothing to combine the result is the starting value 0, also for a text that consists of
    // the two framing characters alone.
    EXPECT_EQ(calculateNMEAChecksum(""), 0);
    EXPECT_EQ(calculateNMEAChecksum("$*"), 0);
    // A "$" or "*" elsewhere counts.
    EXPECT_EQ(calculateNMEAChecksum("A$*B"), 'A' ^ '$' ^ '*' ^ 'B');
    // Bytes beyond ASCII still give two digits.
    EXPECT_EQ(appendNMEAChecksum("$\xC3\xA9*"),
              "$\xC3\xA9*"
              "6A");
    // A byte above 0x7F is negative where char is signed. It must still print as the two digits C3
    // and not as a sign-extended longer number.
    EXPECT_EQ(appendNMEAChecksum("$\xC3*"),
              "$\xC3*"
              "C3");
}

TEST(AutopilotSentences, InvalidFormsCarryTheirChecksums) {
    const struct {
        const std::string& sentence;
        const char* expected;
    } cases[] = {
        {voidGPRMC, "$GPRMC,000000,V,0000.00,N,00000.00,E,000.0,000.0,010100,,*0A"},
        {voidGPRMB, "$GPRMB,V,0,L,-,-,0000.00,N,00000.00,E,000.0,000.0,000.0,V*0F"},
        {voidGPXTE, "$GPXTE,V,A,0,L,N*57"},
        {voidGPAPB, "$GPAPB,V,V,0,R,N,A,A,0,T,---,0,T,0,T*21"},
        {voidPGRMH, "$PGRMH,V,0,0,0,0,0,0,0*26"},
    };
    // The other tests compare against these constants, so a wrong character in one of them would
    // pass unnoticed there. This is where the text itself is pinned down, without a line end,
    // which the builders append.
    for (const auto& c : cases) EXPECT_EQ(c.sentence, c.expected);
}

// Each formatter except cleanLabel writes its own trailing comma. Rounding must not spoil a field:
// 47.9999999 degrees would be 47 degrees and 60.0000 minutes, so the minute carries and the result
// is 4800.0000. Time is cut instead of rounded, so 789 ms become .78.
TEST(AutopilotSentences, FieldFormats) {
    const struct {
        std::string actual;
        const char* expected;
    } cases[] = {
        {fillUTC(12, 34, 56, 789), "123456.78,"},
        {fillUTC(0, 0, 0, 1999), "000000.99,"},  // milliseconds modulo 1000
        {fillUTC(7, 5, 3, -1), "070503.00,"},    // unknown milliseconds
        {fillPos(at(8.25, -47.5)), "4730.0000,S,00815.0000,E,"},
        {fillPos(at(-122.5, 37.0)), "3700.0000,N,12230.0000,W,"},
        {fillPos(at(0.0, 0.0)), "0000.0000,N,00000.0000,E,"},
        {fillPos(at(179.99999999, 47.9999999)), "4800.0000,N,18000.0000,E,"},  // minutes carry
        {fillPos(at(9.1666666, 0.16666666)), "0010.0000,N,00910.0000,E,"},     // never 3 minute digits
        {fillPos(at(200.0, 10.0)), "1000.0000,N,16000.0000,W,"},               // longitude kept in range
        {fillPos(at(-0.5, -0.0001)), "0000.0060,S,00030.0000,W,"},
        {fill3Digits1Prec(5.3), "005.3,"},
        {fill3Digits1Prec(55.3), "055.3,"},
        {fill3Digits1Prec(155.0), "155.0,"},
        {fill3Digits1Prec(1234.56), "1234.6,"},
        {fill3Digits1Prec(-1.0), "-001.0,"},
        {fill3Digits1Prec(0.04), "000.0,"},
        {fillCourse(359.6, false), "360,"},
        {fillCourse(7.4, false), "007,"},
        {fillCourse(359.6, true), "359.6,"},
        {fillCourse(7.4, true), "007.4,"},
        {fillCourse(-90.0, true), "270.0,"},
        {fillCourse(725.0, false), "005,"},
        {fillCrossTrack(0.0), "0.00,"},
        {fillCrossTrack(0.426), "0.43,"},
        {fillCrossTrack(9.99), "9.99,"},
        {fillCrossTrack(12.3), "9.99,"},
        {cleanLabel("A,B$C*D\rE\nF"), "A-B-C-D-E-F"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

// The expected values follow one rule: the intercept angle is 3600 * distance / speed, at most 30
// degrees, and the bearing's offset from the course is added before the sum is again limited to
// 30. With 0.42 NM at 120 kt the angle is 12.6, so course 80 and bearing 85 give 80 + 5 + 12.6 =
// 97.6.
TEST(AutopilotSentences, HeadingToSteer) {
    const struct {
        double crossTrack, plannedSpeed;
        bool right;
        double bearing, course, expected;
        const char* what;
    } cases[] = {
        {12.3, 120, true, 100, 100, 130, "far off course: full 30 degree intercept"},
        {1.0, 240, false, 10, 10, 355, "1 NM at 240 kt: 15 degrees, across north"},
        {0.42, 120, true, 85, 80, 97.6, "bearing beyond the intercept wins"},
        {0.42, 120, true, 80, 80, 92.6, "intercept angle wins"},
        {0.0, 120, true, 10, 350, 10, "on course, target across north"},
        {0.5, 0, true, 200, 200, 230, "planned speed 0 off course: full intercept"},
        {0.0, 0, false, 200, 200, 200, "planned speed 0 on course: no intercept"},
        {1.0, -120, true, 250, 200, 230, "negative speed: no intercept, bearing limited to 30"},
    };
    for (const auto& c : cases) {
        GuidedProcedure p;
        p.crossTrackDistance = c.crossTrack;
        p.targetGroundSpeed = c.plannedSpeed;
        p.courseIsRight = c.right;
        p.bearing = c.bearing;
        // The course column goes into steerTargetBearing. The field steerTargetCourse stays unset,
        // as the heading does not depend on it.
        p.steerTargetBearing = c.course;
        const double heading = calcHeadingToSteer(p);
        // The planned speed of 0 is the reason for this check: 0 divided by 0 is not a number, and
        // the case on course must still give a usable heading.
        EXPECT_TRUE(std::isfinite(heading)) << c.what;
        EXPECT_NEAR(heading, c.expected, 1e-9) << c.what;
    }
}

TEST(AutopilotSentences, WholeSentencesFromAKnownFixAndProcedure) {
    Fixture f;
    // The format is shared by the whole process, so the test sets it instead of relying on what an
    // earlier test left behind.
    setUseNonIntegerCourseValues(true);
    EXPECT_EQ(buildGPRMC(f.in, CRLF, true), "$GPRMC,123456.78,A,4821.1800,N,01147.1600,E,105.3,271.4,171226,,*3F\r\n");
    EXPECT_EQ(buildGPXTE(f.in, "\n", true), "$GPXTE,A,A,0.42,R,N*76\n");
    EXPECT_EQ(buildPGRMZ(f.in, CRLF, true), "$PGRMZ,1487,f,3*21\r\n");
    // The label is cut to 15 characters here ...
    EXPECT_EQ(buildGPRMB(f.in, CRLF, true),
              "$GPRMB,A,0.42,R,---,EDMA-AUGSBURG-1,4822.1800,N,01147.1600,E,001.0,000.0,060.0,V*3B\r\n");
    // ... and written whole here.
    EXPECT_EQ(buildGPAPB(f.in, CRLF, true),
              "$GPAPB,A,A,0.42,R,N,V,V,000.0,T,EDMA-AUGSBURG-123456,000.0,T,012.6,T*37\r\n");
    // The switch affects the two bearings and the heading to steer, where 12.6 rounds to 013. The
    // cross track distance keeps its two decimals.
    setUseNonIntegerCourseValues(false);
    EXPECT_EQ(buildGPAPB(f.in, CRLF, true), "$GPAPB,A,A,0.42,R,N,V,V,000,T,EDMA-AUGSBURG-123456,000,T,013,T*2E\r\n");
    // Decimals are switched on again for the tests that follow, some of which look for values such
    // as 000.0.
    setUseNonIntegerCourseValues(true);
    // 500 ft/min climb, 120 ft low (correction capped), 500 ft up over 1 NM at 60 kt, 2100 ft
    // above terrain, heading to steer 12.6, course 80.4.
    EXPECT_EQ(buildPGRMH(f.in, CRLF, true), "$PGRMH,A,500,-120,1000,500,2100,13,80*17\r\n");
    const std::string gga = buildGPGGA(f.in, CRLF, true);
    // The comparison stops before the geoid separation, whose value depends on the model data. The
    // dilution of 0.8 appears as 1.0.
    EXPECT_EQ(gga.rfind("$GPGGA,123456.78,4821.1800,N,01147.1600,E,1,9,1.0,453.2,M,", 0), 0u) << gga;
    // The last nine characters are five of fixed text, two checksum digits and the line end, so
    // this reads the empty trailing fields without knowing the checksum.
    EXPECT_EQ(gga.substr(gga.size() - 9, 5), ",M,,*") << gga;
}

TEST(AutopilotSentences, CrossTrackIsCappedInTheSentencesOnly) {
    Fixture f;
    // 12.3 lies beyond the largest value the field takes, and also beyond the distance at which
    // the intercept angle reaches its limit of 30 degrees.
    f.procedure.crossTrackDistance = 12.3;
    f.procedure.courseIsRight = false;
    EXPECT_NE(buildGPXTE(f.in, "", true).find(",9.99,L,"), std::string::npos);
    EXPECT_NE(buildGPRMB(f.in, "", true).find(",9.99,L,"), std::string::npos);
    // Heading to steer uses the full distance: a 30 degree intercept to the left.
    EXPECT_NE(buildGPAPB(f.in, "", true).find(",9.99,L,N,V,V,000.0,T,EDMA-AUGSBURG-123456,000.0,T,330.0,T*"),
              std::string::npos);
}

TEST(AutopilotSentences, VerticalGuidanceLimitsAndUnreachableTarget) {
    Fixture f;
    f.procedure.altitudeError = 5000.0;  // far above the course
    // At a speed of 0 the time to the target would be a division by zero. The field must then read
    // 0, while the error is capped at 999 and the correction at -1000.
    f.groundSpeed.groundSpeed = 0.0;     // hovering: no time to the target
    EXPECT_EQ(buildPGRMH(f.in, "", true).substr(0, 33), "$PGRMH,A,500,999,-1000,0,2100,13,");
    f.groundSpeed.groundSpeed = 60.0;
    // Distance and time to the target are 0 here, and the field for the climb to the target again
    // reads 0. The error of -40 ft stays under the limit: 40 * 12 = 480.
    f.procedure.steerTargetPosition = at(f.gps.longitude, f.gps.latitude);  // at the target
    f.procedure.altitudeError = -40.0;
    EXPECT_EQ(buildPGRMH(f.in, "", true).substr(0, 30), "$PGRMH,A,500,-40,480,0,2100,13");
    // Below the terrain elevation the height is negative hundreds, truncated toward zero.
    f.in.terrainElevation = 800.0;
    // 762 - 800 = -38 m are about -125 ft. Truncation toward zero gives -100, where rounding down
    // would give -200.
    EXPECT_NE(buildPGRMH(f.in, "", true).find(",0,-100,13,"), std::string::npos);
}

TEST(AutopilotSentences, MissingDataGiveTheInvalidFormsOrNothing) {
    const struct {
        const char* what;
        // The GPS-valid flag is an argument of the builders and not part of the inputs, so a case
        // changes it through its own reference.
        void (*change)(Fixture&, bool& gpsValid);
        bool rmc, rmb, xte, gga, apb, rmz, rmh;  // true: the valid sentence is built
    } cases[] = {
        {"everything there", [](Fixture&, bool&) {}, true, true, true, true, true, true, true},
        {"GPS not valid", [](Fixture&, bool& v) { v = false; }, false, false, false, false, false, false, false},
        {"no GPS record", [](Fixture& f, bool&) { f.in.gps = nullptr; }, false, false, true, false, true, false, false},
        // The fix's flags still say the last RMC's speed and track: an RMC alone needs them.
        {"speed and track of the fix not current", [](Fixture& f, bool&) { f.in.gpsMotionCurrent = false; }, false,
         true, true, true, true, true, true},
        {"no procedure", [](Fixture& f, bool&) { f.in.procedure = nullptr; }, true, false, false, true, false, true,
         false},
        {"no ground speed", [](Fixture& f, bool&) { f.in.groundSpeed = nullptr; }, true, false, true, true, true, true,
         false},
        {"no vertical speed", [](Fixture& f, bool&) { f.in.verticalSpeed = nullptr; }, true, true, true, true, true,
         true, false},
        {"no altitude", [](Fixture& f, bool&) { f.in.altitude = nullptr; }, true, true, true, true, true, true, false},
        {"terrain under the aircraft not known",
         [](Fixture& f, bool&) { f.in.terrainElevation = std::numeric_limits<double>::infinity(); }, true, true, true,
         true, true, true, false},
    };
    for (const auto& c : cases) {
        // Each case starts from a complete fixture, so exactly one thing is missing at a time.
        Fixture f;
        bool valid = true;
        c.change(f, valid);
        // The line end belongs to the invalid form too. If a builder returned it without the "|",
        // the comparison would take it for a valid sentence and the case would fail.
        EXPECT_EQ(buildGPRMC(f.in, "|", valid) != voidGPRMC + "|", c.rmc) << c.what;
        EXPECT_EQ(buildGPRMB(f.in, "|", valid) != voidGPRMB + "|", c.rmb) << c.what;
        EXPECT_EQ(buildGPXTE(f.in, "|", valid) != voidGPXTE + "|", c.xte) << c.what;
        // GPGGA and PGRMZ answer missing data with an empty string, so emptiness takes the place
        // of the comparison.
        EXPECT_EQ(!buildGPGGA(f.in, "|", valid).empty(), c.gga) << c.what;
        EXPECT_EQ(buildGPAPB(f.in, "|", valid) != voidGPAPB + "|", c.apb) << c.what;
        EXPECT_EQ(!buildPGRMZ(f.in, "|", valid).empty(), c.rmz) << c.what;
        EXPECT_EQ(buildPGRMH(f.in, "|", valid) != voidPGRMH + "|", c.rmh) << c.what;
    }
}

// The value -1 marks a field that was never filled, even though its group is flagged as available,
// so a builder has to check the flag and the value. Unknown milliseconds, satellites and dilution
// have substitutes and do not hold the sentence back.
TEST(AutopilotSentences, UnsetFieldsSuppressTheSentence) {
    const struct {
        const char* what;
        void (*change)(Fixture&);
        bool rmc, gga;  // true: still built
    } cases[] = {
        {"time flagged unavailable", [](Fixture& f) { f.gps.timeAvail = false; }, false, false},
        {"hours still -1", [](Fixture& f) { f.gps.hour = -1; }, false, false},
        {"minutes still -1", [](Fixture& f) { f.gps.minute = -1; }, false, false},
        {"seconds still -1", [](Fixture& f) { f.gps.second = -1; }, false, false},
        {"milliseconds still -1", [](Fixture& f) { f.gps.millisecond = -1; }, true, true},
        {"date flagged unavailable", [](Fixture& f) { f.gps.dateAvail = false; }, false, true},
        {"day still -1", [](Fixture& f) { f.gps.day = -1; }, false, true},
        {"speed flagged unavailable", [](Fixture& f) { f.gps.speedAvail = false; }, false, true},
        {"track flagged unavailable", [](Fixture& f) { f.gps.trackAvail = false; }, false, true},
        {"latitude not a number", [](Fixture& f) { f.gps.latitude = nan; }, false, false},
        {"altitude not a number", [](Fixture& f) { f.gps.altitude = nan; }, true, false},
        {"satellites and dilution unknown",
         [](Fixture& f) {
             f.gps.satellites = -1;
             f.gps.hdop = -1.0;
         },
         true, true},
    };
    for (const auto& c : cases) {
        Fixture f;
        c.change(f);
        const std::string rmc = buildGPRMC(f.in, "", true);
        const std::string gga = buildGPGGA(f.in, "", true);
        EXPECT_EQ(rmc != voidGPRMC, c.rmc) << c.what << ": " << rmc;
        EXPECT_EQ(!gga.empty(), c.gga) << c.what << ": " << gga;
        for (const std::string& s : {rmc, gga}) {
            // A leaked marker would appear as a field starting with -1, and a value that is not a
            // number as the text nan. Both are searched for in every case, also where the sentence
            // is still built.
            EXPECT_EQ(s.find(",-1"), std::string::npos) << c.what << ": " << s;
            EXPECT_EQ(s.find("nan"), std::string::npos) << c.what << ": " << s;
        }
    }
    Fixture f;
    f.gps.satellites = -1;
    f.gps.hdop = -1.0;
    // The substitutes are 0 satellites and a dilution of 1.0, while position and altitude are
    // written as usual.
    EXPECT_NE(buildGPGGA(f.in, "", true).find(",E,1,0,1.0,453.2,M,"), std::string::npos);

    // Guidance values that are not numbers invalidate the guidance sentences.
    f.procedure.bearing = nan;
    // The same bearing enters all three sentences, directly or through the heading to steer. A
    // single such value must void the whole sentence instead of leaving one unreadable field in
    // it.
    EXPECT_EQ(buildGPAPB(f.in, "", true), voidGPAPB);
    EXPECT_EQ(buildGPRMB(f.in, "", true), voidGPRMB);
    EXPECT_EQ(buildPGRMH(f.in, "", true), voidPGRMH);
}

}  // namespace

}  // namespace autopilot_sentences_test
