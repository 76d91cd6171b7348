// Runway ends (also against GeographicLib's GeodSolve on the ellipsoid), runway numbers and the
// airport sketch.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "chart/AirportElement.h"
#include "chart/AirportSketch.h"
#include "chart/Runway.h"
#include "chart/RunwayEnds.h"
#include "common/mathUtils.h"
#include "TempDir.h"

namespace {

using Vec = irr::core::vector3d<double>;

// A position in the flat frame around the airport (X east, Z north, metres).
Vec local(const AirportElement& a, const ChartPosition& p) {
    // The airport's own position is the origin, so a runway centred on the airport has ends with
    // opposite signs and each expected value can be written as a plain offset in metres.
    return ChartPosition2Vector3df64(a.position, p, 0.0, 10000.0);
}

// The length and width are in feet. With the defaults of width 0 and no designator the runway is
// not moved sideways, and no threshold is stored, so its ends have to be derived.
Runway runway(int direction, int length, int width = 0, const char* designator0 = "") {
    Runway r;
    r.direction = direction;
    r.length = length;
    r.width = width;
    r.designator0 = designator0;
    return r;
}

// Changes the caller's object and returns it. The elevation of 500 is the fallback that later
// tests expect for an end without a threshold elevation of its own.
AirportElement& airportAt(AirportElement& a, double lon, double lat) {
    a.position = {lon, lat};
    a.elevation = 500;
    return a;
}

}  // namespace

// A runway without thresholds is centred on the airport, with end 0 at the back and end 1 at the
// front as seen along its direction. For 2000 ft pointing north that is 609.6 m in all, so Z runs
// from -304.8 to 304.8.
TEST(RunwayEnds, EndsWithoutStoredThresholdsLieAroundTheAirport) {
    struct Case {
        int direction, length;
        double x0, z0, x1, z1;  // expected ends in the local frame
    } cases[] = {
        {90, 0, -300, 0, 300, 0},                 // unknown length: 600 m
        {90, 20, -5, 0, 5, 0},                    // 6.096 m raised to the 10 m minimum
        {0, 2000, 0, -304.8, 0, 304.8},           // 2000 ft
        {270, -5, 300, 0, -300, 0},               // negative length: unknown
        {45, 1000, -107.763073, -107.763073, 107.763073, 107.763073},  // 152.4 m at 45 degrees
    };
    for (const Case& c : cases) {
        AirportElement a;
        airportAt(a, 8.5, 49.5);
        Runway r = runway(c.direction, c.length);
        ChartPosition p0, p1;
        // The return value tells whether a stored threshold was used. The position is filled in
        // either way, so false means derived, not failed.
        EXPECT_FALSE(selectThreshholdPosition(&a, &r, true, p0));
        EXPECT_FALSE(selectThreshholdPosition(&a, &r, false, p1));
        const Vec v0 = local(a, p0), v1 = local(a, p1);
        // X follows the sine and Z the cosine of the direction: at 45 degrees half of 1000 ft is
        // 152.4 m, and 152.4 * 0.70711 gives 107.763 on both axes.
        EXPECT_NEAR(v0.X, c.x0, 1e-3) << c.direction << "/" << c.length;
        EXPECT_NEAR(v0.Z, c.z0, 1e-3) << c.direction << "/" << c.length;
        EXPECT_NEAR(v1.X, c.x1, 1e-3) << c.direction << "/" << c.length;
        EXPECT_NEAR(v1.Z, c.z1, 1e-3) << c.direction << "/" << c.length;
    }
}

TEST(RunwayEnds, StoredThresholdsDirectionAndElevation) {
    AirportElement a;
    airportAt(a, 8.5, 49.5);
    Runway r = runway(90, 3281);  // 1000.0488 m
    r.threshold0 = {8.51, 49.51};
    r.hasThreshold0 = 1;
    ChartPosition p0, p1;
    EXPECT_TRUE(selectThreshholdPosition(&a, &r, true, p0));
    // Compared exactly, because a stored threshold is handed out as it is and goes through no
    // calculation.
    EXPECT_EQ(p0.longitude, 8.51);
    // With one threshold stored, the other end is measured from that threshold and no longer from
    // the airport's centre. The position of the airport, about a kilometre away, has no influence
    // here.
    EXPECT_FALSE(selectThreshholdPosition(&a, &r, false, p1));
    // End 1 lies one length from threshold 0 along the runway's direction.
    EXPECT_NEAR(calcDistance2(r.threshold0, p1), 3281 * 0.3048, 0.01);
    EXPECT_NEAR(calcBearing2(r.threshold0, p1), 90.0, 0.01);

    double direction = 0;
    // Seen from end 1 the runway points the other way, 90 + 180 = 270. For the runway of 270
    // below, the sum of 450 has to wrap to 90.
    EXPECT_FALSE(selectRunwayDirection(&r, false, direction));
    EXPECT_EQ(direction, 270.0);
    Runway west = runway(270, 0);
    EXPECT_FALSE(selectRunwayDirection(&west, false, direction));
    EXPECT_EQ(direction, 90.0);
    EXPECT_FALSE(selectRunwayDirection(&west, true, direction));
    EXPECT_EQ(direction, 270.0);
    // Once both thresholds are stored, the bearing between them replaces the whole-degree
    // direction and the function returns true. Each end gets its own bearing, taken from that end
    // towards the other.
    r.threshold1 = {8.52, 49.51};
    r.hasThreshold1 = 1;
    EXPECT_TRUE(selectRunwayDirection(&r, true, direction));
    EXPECT_NEAR(direction, calcBearing2(r.threshold0, r.threshold1), 1e-12);
    EXPECT_TRUE(selectRunwayDirection(&r, false, direction));
    EXPECT_NEAR(direction, calcBearing2(r.threshold1, r.threshold0), 1e-12);

    int elevation = 0;
    // End 1 alone has an elevation, so end 0 falls back to the airport's 500 and reports false.
    r.thresholdElevation1 = 480;
    r.hasThresholdElevation1 = 1;
    EXPECT_FALSE(selectThreshholdElevation(&a, &r, true, elevation));
    EXPECT_EQ(elevation, 500);
    EXPECT_TRUE(selectThreshholdElevation(&a, &r, false, elevation));
    EXPECT_EQ(elevation, 480);
    // The fallback does not filter the mark for an unknown elevation: the caller receives -6000
    // and has to recognise it.
    a.elevation = AirportElement::unknownElevation;
    EXPECT_FALSE(selectThreshholdElevation(&a, &r, true, elevation));
    EXPECT_EQ(elevation, -6000);
}

TEST(RunwayEnds, ParallelRunwaysMoveSideways) {
    // The shift is not proportional to the width: 150 ft gives 91.44 m (300 ft), 50 ft gives 60.96
    // m (200 ft) and a negative width 36.576 m (120 ft), while a width of 0 moves nothing. Left of
    // a runway pointing east is north, hence the positive sign for L.
    struct Case {
        const char* designator;
        int width;
        bool storedThreshold1;
        double northShift;  // of both ends of a runway pointing east
    } cases[] = {
        {"09L", 150, false, 91.44}, {"09L", 50, false, 60.96}, {"09L", -1, false, 36.576},
        {"09R", 150, false, -91.44}, {"09C", 150, false, 0},   {"", 150, false, 0},
        {"09L", 0, false, 0},        {"09L", 150, true, 0},
    };
    for (const Case& c : cases) {
        AirportElement a;
        airportAt(a, 8.5, 49.5);
        Runway r = runway(90, 2000, c.width, c.designator);
        r.designator1 = "27X";  // only end 0's designator counts
        // The threshold is stored at the very point that would be derived anyway. The expected
        // shift of 0 therefore comes from the flag alone: one stored threshold keeps both ends
        // where they are.
        if (c.storedThreshold1) {
            selectThreshholdPosition(&a, &r, false, r.threshold1);
            r.hasThreshold1 = 1;
        }
        ChartPosition p0, p1;
        selectAndCorrectThresholdPositions(&a, &r, p0, p1);
        const Vec v0 = local(a, p0), v1 = local(a, p1);
        EXPECT_NEAR(v0.Z, c.northShift, 1e-6) << c.designator << " " << c.width;
        EXPECT_NEAR(v1.Z, c.northShift, 1e-6) << c.designator << " " << c.width;
        // Both ends move by the same amount at right angles to the runway, so its length of 2000
        // ft, 609.6 m, is kept.
        EXPECT_NEAR(v1.X - v0.X, 609.6, 1e-6);
    }
    // Two equal points give no direction to be right of: nothing moves.
    Runway r = runway(90, 2000, 150, "09L");
    // The points differ in height alone. The direction is taken in the X-Z plane, where their
    // distance is 0 and cannot be normalised.
    Vec p(5, 7, 9), q(5, 8, 9);
    correctThreshholdPosition(&r, p, q);
    EXPECT_EQ(p, Vec(5, 7, 9));
    EXPECT_EQ(q, Vec(5, 8, 9));
}

// The flat frame against the ellipsoid: every derived end lies within 1 % of its distance from
// where GeodSolve puts it.
TEST(RunwayEnds, EndsAgreeWithGeodSolve) {
    // The shell's exit status is 0 when it finds the tool. On a machine without it the test is
    // skipped instead of failing.
    if (std::system("command -v GeodSolve >/dev/null 2>&1") != 0) GTEST_SKIP() << "GeodSolve missing";
    struct Case {
        double lon, lat;
        int direction, length;
        bool fromThreshold0;
    } cases[] = {
        {13.5033, 52.3667, 72, 9843, false}, {151.1772, -33.9461, 161, 13000, false},
        {23.35, 69.97, 300, 7000, true},      {179.995, -16.5, 90, 10500, false},
        {-70.6, -33.4, 355, 12500, true},     {8.5, 49.5, 0, 600, true},
    };
    std::ostringstream direct;
    std::vector<ChartPosition> ours, starts;
    std::vector<double> distances;
    for (const Case& c : cases) {
        AirportElement a;
        airportAt(a, c.lon, c.lat);
        Runway r = runway(c.direction, c.length);
        ChartPosition start = a.position;
        // The distance from the start to end 1 is half the length from the airport's centre and
        // the whole length from threshold 0. The start is the same point in both cases: 9843 ft
        // from the centre gives 1500.07 m.
        double d = c.length * 0.3048 / 2;
        if (c.fromThreshold0) {
            r.threshold0 = a.position;
            r.hasThreshold0 = 1;
            d = c.length * 0.3048;
        }
        ChartPosition end1;
        selectThreshholdPosition(&a, &r, false, end1);
        ours.push_back(end1);
        starts.push_back(start);
        distances.push_back(d);
        // Seventeen significant digits carry a double through text unchanged, so no rounding of
        // the input is mistaken for an error of the geometry.
        direct.precision(17);
        // GeodSolve expects latitude before longitude, the reverse of the order in ChartPosition's
        // initialisers.
        direct << start.latitude << " " << start.longitude << " " << c.direction << " " << d << "\n";
    }
    TempDir dir;
    const std::string in = dir.write("direct.txt", direct.str());
    // Returns what the command prints. If the pipe cannot be opened the result is empty, and the
    // ASSERT_TRUE on the first value read from it stops the test.
    auto run = [](const std::string& command) {
        std::string out;
        FILE* pipe = popen(command.c_str(), "r");
        std::array<char, 1024> buffer{};
        size_t n;
        while (pipe != nullptr && (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
        if (pipe != nullptr) pclose(pipe);
        return out;
    };
    std::istringstream reference(run("GeodSolve -p 9 --input-file '" + in + "'"));
    std::ostringstream inverse;
    inverse.precision(17);
    for (const ChartPosition& p : ours) {
        double lat = 0, lon = 0, azimuth = 0;
        // The azimuth is not used, but it has to be read to bring the stream to the next line's
        // latitude.
        ASSERT_TRUE(static_cast<bool>(reference >> lat >> lon >> azimuth));
        inverse << lat << " " << lon << " " << p.latitude << " " << p.longitude << "\n";
    }
    const std::string inv = dir.write("inverse.txt", inverse.str());
    std::istringstream separations(run("GeodSolve -i -p 6 --input-file '" + inv + "'"));
    for (size_t i = 0; i < ours.size(); ++i) {
        double az1 = 0, az2 = 0, s = 0;
        ASSERT_TRUE(static_cast<bool>(separations >> az1 >> az2 >> s));
        // The tolerance grows with the distance: about 15 m for an end 1500 m away, but 1.8 m for
        // the 600 ft runway.
        EXPECT_LT(s, 0.01 * distances[i]) << "case " << i << ": " << s << " m off";
    }
}

TEST(RunwayEnds, RunwayNumbers) {
    struct Case {
        float direction;
        const char* label;
    } labels[] = {{-5, "36"},  {354, "35"}, {4.9f, "36"}, {355, "36"}, {0, "36"},    {360, "36"},
                  {5, "01"},   {14.9f, "01"}, {15, "02"}, {85, "09"},  {94.9f, "09"}, {725, "01"}};
    for (const Case& c : labels) EXPECT_EQ(dir2Label(c.direction), c.label) << c.direction;
    // RunwayDir rounds in the same way but does not wrap: (365 + 5) / 10 gives 37 and (3 + 5) / 10
    // gives 00. Integer division cuts towards zero, so -25 / 10 becomes -2.
    struct IntCase {
        int direction;
        const char* label;
    } raw[] = {{3, "00"}, {360, "36"}, {365, "37"}, {94, "09"}, {95, "10"}, {-30, "-2"}};
    for (const IntCase& c : raw) EXPECT_EQ(RunwayDir(c.direction), c.label) << c.direction;
}

TEST(RunwayEnds, LengthAgainstStoredThresholds) {
    AirportElement a;
    airportAt(a, 8.5, 49.5);
    struct Case {
        int lengthFeet;
        bool both;
        int accuracy;
    } cases[] = {{3281, true, 3}, {5906, true, 3}, {1969, true, 1}, {9843, true, 1}, {1969, false, 3}, {0, true, 3}};
    for (const Case& c : cases) {
        Runway r = runway(90, 3281);  // thresholds 1000 m apart
        // Neither flag is set yet, so both thresholds are derived around the airport from the 3281
        // ft. The length under test must replace that value afterwards, or the thresholds would
        // move with it.
        selectThreshholdPosition(&a, &r, true, r.threshold0);
        selectThreshholdPosition(&a, &r, false, r.threshold1);
        r.hasThreshold0 = 1;
        r.hasThreshold1 = c.both ? 1 : 0;
        r.length = c.lengthFeet;
        r.accuracy = 3;
        // The accuracy drops to 1 when the length and the distance disagree too much. The
        // tolerance is lopsided: 5906 ft, 1.8 times the distance, passes, while 1969 ft, 0.6
        // times, does not. An unknown length or a missing threshold leaves nothing to compare.
        checkPosLengthAccuracy(r);
        EXPECT_EQ(r.accuracy, c.accuracy) << c.lengthFeet;
    }
}

TEST(AirportSketch, OneGrassRunway) {
    AirportElement a;
    airportAt(a, 8.5, 49.5);
    Runway r = runway(0, 2000);
    r.surface = Runway::GRASS;
    r.thresholdElevation0 = 480;
    r.hasThresholdElevation0 = 1;
    a.runways = {r};
    // The sketch keeps pointers to the runways in the airport's list, so the list has to be
    // complete before the sketch is built.
    AirportSketch s(&a);
    ASSERT_EQ(s.getRunwaySketchCount(), 1);
    const RunwaySketch* rs = s.getRunwaySketch(0);
    EXPECT_EQ(rs->runway, &a.runways[0]);
    EXPECT_NEAR(rs->end0.Z, -304.8, 1e-6);
    EXPECT_NEAR(rs->end1.Z, 304.8, 1e-6);
    EXPECT_NEAR(rs->end0.X, 0, 1e-6);
    EXPECT_EQ(rs->end0.Y, 480);  // elevation in feet, unconverted
    EXPECT_EQ(rs->end1.Y, 500);
    // The radius is measured in the X-Z plane. With the height of 480 included it would come to
    // about 569.
    EXPECT_NEAR(s.getBCRadius(), 304.8f, 1e-3);
    EXPECT_NEAR(s.getBBMinZ(), -304.8f, 1e-3);
    EXPECT_NEAR(s.getBBMaxX(), 0.0f, 1e-3);
    // The east point lies one radius east of the origin, although this runway runs north and has
    // no extent in X.
    EXPECT_NEAR(local(a, s.getEastPoint()).X, 304.8, 1e-3);
    EXPECT_EQ(s.getOrigin().longitude, 8.5);
}

TEST(AirportSketch, WhichRunwaysAreSketched) {
    using S = Runway::Surface;
    // Without stored thresholds, water runways give way to a solid or grass one but are drawn when
    // there is nothing else. Short runways drop out as well, 150 ft being too short and 151 ft
    // enough. A stored threshold overrides both rules.
    struct Case {
        std::vector<std::pair<S, int>> runways;  // surface, length in feet
        bool storedThreshold;                   // on every runway
        int sketched;
    } cases[] = {
        {{{S::WATER, 3000}, {S::WATER, 3000}, {S::WATER, 3000}, {S::SOLID, 3000}}, false, 1},
        {{{S::WATER, 3000}, {S::WATER, 3000}}, false, 2},
        {{{S::WATER, 3000}, {S::WATER, 3000}, {S::WATER, 3000}}, false, 3},
        {{{S::WATER, 3000}, {S::GRASS, 3000}, {S::SOLID, 3000}}, false, 2},
        {{{S::WATER, 3000}, {S::WATER, 3000}, {S::SOLID, 3000}}, true, 3},
        {{{S::SOLID, 120}}, false, 0},
        {{{S::SOLID, 120}}, true, 1},
        {{{S::SOLID, 151}}, false, 1},
        {{{S::SOLID, -1}}, false, 1},  // a negative length counts as long
        {{{S::WATER, 150}}, false, 0},
    };
    for (const Case& c : cases) {
        AirportElement a;
        airportAt(a, 8.5, 49.5);
        for (const auto& rw : c.runways) {
            Runway r = runway(90, rw.second);
            r.surface = rw.first;
            if (c.storedThreshold) {
                r.threshold1 = {8.51, 49.5};
                r.hasThreshold1 = 1;
            }
            a.runways.push_back(r);
        }
        AirportSketch s(&a);
        EXPECT_EQ(s.getRunwaySketchCount(), c.sketched) << a.runways.size() << " runways";
        // Selects the first case, whose land runway comes last. Sketch 0 then belongs to runway 3,
        // so a sketch's index must not be used as an index into the runways.
        if (c.sketched == 1 && a.runways.size() == 4) {
            EXPECT_EQ(s.getRunwaySketch(0)->runway, &a.runways[3]);
        }
    }
}

TEST(AirportSketch, ScaleFactorAndParallels) {
    AirportElement a;
    airportAt(a, 8.5, 49.5);
    AirportSketch empty(&a);
    EXPECT_EQ(empty.getRunwaySketchCount(), 0);
    EXPECT_EQ(empty.calculatePositionFactor(irr::core::rect<int>(0, 0, 400, 300)), 1.0f);
    // An empty box has its minimum above its maximum, so the first point added sets both.
    EXPECT_GT(empty.getBBMinX(), empty.getBBMaxX());

    Runway r = runway(90, 0);
    RunwaySketch rs(&a, &r);
    rs.end0 = Vec(-500, 0, -100);
    rs.end1 = Vec(500, 0, 100);
    empty.addRunwaySketch(rs);
    // The size of the area counts, not its corner: 400 pixels for 1000 m would be 0.4, and the
    // expected 0.28 leaves 30 percent of the width free.
    EXPECT_FLOAT_EQ(empty.calculatePositionFactor(irr::core::rect<int>(10, 20, 410, 320)), 0.28f);
    EXPECT_NEAR(empty.getBCRadius(), std::sqrt(500.0 * 500 + 100 * 100), 1e-3);
    // A small sketch in a big area is not magnified beyond 1 pixel per metre.
    AirportSketch small(&a);
    rs.end0 = Vec(-50, 0, 0);
    rs.end1 = Vec(50, 0, 0);
    small.addRunwaySketch(rs);
    EXPECT_EQ(small.calculatePositionFactor(irr::core::rect<int>(0, 0, 400, 300)), 1.0f);

    a.runways = {runway(90, 3000, 100, "09L"), runway(90, 3000, 100, "09R")};
    AirportSketch parallels(&a);
    ASSERT_EQ(parallels.getRunwaySketchCount(), 2);
    // The left runway moves 91.44 m north and the right one the same distance south, which leaves
    // 182.88 m between them.
    EXPECT_NEAR(parallels.getRunwaySketch(0)->end0.Z - parallels.getRunwaySketch(1)->end0.Z, 2 * 91.44, 1e-6);
}
