// OpenAir text against the shapes and limits it means: each altitude form, arcs both ways round
// and circles checked point by point against GeographicLib's GeodSolve on WGS 84,
// and the records that leave an airspace out, each named with its line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "exchange/OpenAirReader.h"

namespace openair_reader_test {

using exchange::OpenAirAirspace;
using exchange::OpenAirContents;
using exchange::readOpenAir;

const char* const kTriangle =
    "DP 53:00:00 N 008:00:00 E\n"
    "DP 53:10:00 N 008:10:00 E\n"
    "DP 53:00:00 N 008:20:00 E\n";

std::string airspace(const std::string& floor, const std::string& ceiling, const std::string& shape = kTriangle) {
    return "AC D\nAN TEST\nAL " + floor + "\nAH " + ceiling + "\n" + shape;
}

TEST(OpenAirReader, EachAltitudeFormGivesItsLimit) {
    struct Case {
        const char* text;
        bool ceiling;  // else the floor, under a ceiling of FL 195
        int32_t feet;
        AirspaceElement::AltitudeReference reference;
    };
    const Case cases[] = {
        {"GND", false, 0, AirspaceElement::AGL},
        {"SFC", false, 0, AirspaceElement::AGL},
        {"1500 ft", false, 1500, AirspaceElement::MSL},
        {"1500 ft MSL", false, 1500, AirspaceElement::MSL},
        {"1500ft AMSL", false, 1500, AirspaceElement::MSL},
        {"1500 FT", false, 1500, AirspaceElement::MSL},
        {"1500", false, 1500, AirspaceElement::MSL},
        {"500 m", false, 1640, AirspaceElement::MSL},  // 1640.42 ft
        {"1000 ft AGL", false, 1000, AirspaceElement::AGL},
        {"1000 AGL", false, 1000, AirspaceElement::AGL},
        {"1000ft GND", false, 1000, AirspaceElement::AGL},
        {"FL 65", false, 6500, AirspaceElement::FL},
        {"fl65", false, 6500, AirspaceElement::FL},
        {"2500 ft MSL * the ceiling", true, 2500, AirspaceElement::MSL},
        {"FL 95", true, 9500, AirspaceElement::FL},
        {"UNL", true, exchange::kUnlimited, AirspaceElement::MSL},
        {"UNLIM", true, exchange::kUnlimited, AirspaceElement::MSL},
        {"UNLTD", true, exchange::kUnlimited, AirspaceElement::MSL},
        {"5000 ft STD", true, 5000, AirspaceElement::FL},
        {"6500ft std", false, 6500, AirspaceElement::FL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const OpenAirContents read = readOpenAir(c.ceiling ? airspace("GND", c.text) : airspace(c.text, "FL 195"));
        ASSERT_EQ(read.airspaces.size(), 1u) << (read.skipped.empty() ? "" : read.skipped[0].reason);
        const OpenAirAirspace& a = read.airspaces[0];
        EXPECT_EQ(c.ceiling ? a.top : a.bottom, c.feet);
        EXPECT_EQ(c.ceiling ? a.topReference : a.bottomReference, c.reference);
    }
}

// GeodSolve's inverse from the centre to each point, on WGS 84 (its default ellipsoid): azimuth
// and distance per point.
struct Polar {
    double azimuth, distance;
};
std::vector<Polar> geodSolvePolar(const ChartPosition& centre, const std::vector<ChartPosition>& points) {
    TempDir dir;
    std::ostringstream lines;
    lines.precision(17);
    for (const ChartPosition& p : points)
        lines << centre.latitude << ' ' << centre.longitude << ' ' << p.latitude << ' ' << p.longitude << '\n';
    const std::string input = dir.write("pairs.txt", lines.str());
    FILE* pipe = ::popen(("GeodSolve -i -p 9 < '" + input + "'").c_str(), "r");
    std::string out;
    if (pipe != nullptr) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        ::pclose(pipe);
    }
    std::istringstream rows(out);
    std::vector<Polar> polar;
    double azi1, azi2, s12;
    while (rows >> azi1 >> azi2 >> s12) polar.push_back(Polar{azi1, s12});
    return polar;
}

bool haveGeodSolve() {
    return std::system("command -v GeodSolve >/dev/null 2>&1") == 0;
}

// Arcs and circles run along the circle around their centre, a point at least every degree, in
// the given direction from the start bearing to the end bearing; DB keeps its end points as given.
TEST(OpenAirReader, ArcsAndCirclesFollowTheCircleAroundTheirCentre) {
    if (!haveGeodSolve()) GTEST_SKIP() << "GeodSolve (geographiclib-tools) is not installed";
    const ChartPosition centre{10.0, 53.0};
    const ChartPosition north{10.0, 53.0 + 5.0 / 60.0};  // 53:05:00 N 010:00:00 E
    // A little off the circle, as ends rounded to seconds lie.
    const ChartPosition east{10.0 + 8.0 / 60.0 + 18.0 / 3600.0, 52.0 + 59.0 / 60.0 + 59.7 / 3600.0};
    const std::string ends = "DB 53:05:00 N 010:00:00 E, 52:59:59.7 N 010:08:18 E\n";
    struct Case {
        const char* what;
        std::string records;
        double startAzimuth, sweep;     // degrees, positive clockwise; for DB from its end points
        double startRadius, endRadius;  // metres; for DB from its end points
        bool givenEnds;
        ChartPosition centre = ChartPosition{10.0, 53.0};
    };
    const double tenNM = 10 * 1852.0;
    const Polar first = geodSolvePolar(centre, {north}).at(0), last = geodSolvePolar(centre, {east}).at(0);
    const double clockwiseBetweenEnds = std::fmod(last.azimuth - first.azimuth + 720.0, 360.0);
    const std::vector<Case> cases = {
        {"DA clockwise", "V X=53:00:00 N 010:00:00 E\nDA 10,270,90\n", 270, 180, tenNM, tenNM, false},
        {"DA anticlockwise", "V D=-\nV X=53:00:00 N 010:00:00 E\nDA 10, 90, 270\n", 90, -180, tenNM, tenNM, false},
        {"DA across north, a fraction of a degree", "V X=53:00:00 N 010:00:00 E\nDA 2.5,350.5,10\n", 350.5, 19.5,
         2.5 * 1852, 2.5 * 1852, false},
        {"DB clockwise", "V X=53:00:00 N 010:00:00 E\n" + ends, first.azimuth, clockwiseBetweenEnds, first.distance,
         last.distance, true},
        {"DB anticlockwise", "V D=-\nV X=53:00:00 N 010:00:00 E\n" + ends, first.azimuth, clockwiseBetweenEnds - 360.0,
         first.distance, last.distance, true},
        {"DC", "V X=53:00:00 N 010:00:00 E\nDC 5\n", 0, 360, 5 * 1852.0, 5 * 1852.0, false},
        // Where the sphere is farthest from the ellipsoid (hundreds of metres off).
        {"DC of 100 NM at 50 N", "V X=50:00:00 N 008:00:00 E\nDC 100\n", 0, 360, 100 * 1852.0, 100 * 1852.0, false,
         ChartPosition{8.0, 50.0}},
        {"DC of 20 NM at 16.5 S", "V X=16:30:00 S 068:10:00 W\nDC 20\n", 0, 360, 20 * 1852.0, 20 * 1852.0, false,
         ChartPosition{-68.0 - 10.0 / 60.0, -16.5}},
        {"DA anticlockwise across the 180th meridian", "V D=-\nV X=52:00:00 N 179:30:00 E\nDA 60,120,30\n", 120, -90,
         60 * 1852.0, 60 * 1852.0, false, ChartPosition{179.5, 52.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const OpenAirContents read = readOpenAir(airspace("GND", "FL 100", c.records));
        ASSERT_EQ(read.airspaces.size(), 1u) << (read.skipped.empty() ? "" : read.skipped[0].reason);
        const std::vector<ChartPosition>& outline = read.airspaces[0].outline;
        const std::vector<Polar> polar = geodSolvePolar(c.centre, outline);
        ASSERT_EQ(polar.size(), outline.size());
        // At least a point a degree; a whole turn without its end, the start, again.
        const bool fullTurn = std::fabs(c.sweep) == 360.0;
        const int steps = static_cast<int>(std::ceil(std::fabs(c.sweep) - 1e-9));
        ASSERT_EQ(static_cast<int>(outline.size()), fullTurn ? steps : steps + 1);
        double turned = 0;
        for (size_t k = 0; k < polar.size(); ++k) {
            SCOPED_TRACE(k);
            const double f = static_cast<double>(k) / steps;
            // Each point at its radius, well within a metre.
            EXPECT_NEAR(polar[k].distance, c.startRadius + (c.endRadius - c.startRadius) * f, 0.01);
            if (k == 0) {
                EXPECT_NEAR(std::remainder(polar[0].azimuth - c.startAzimuth, 360.0), 0.0, 1e-7);
                continue;
            }
            const double step = std::remainder(polar[k].azimuth - polar[k - 1].azimuth, 360.0);
            EXPECT_GT(step * c.sweep, 0.0) << "the arc turns the given way";
            EXPECT_LE(std::fabs(step), 1.0 + 1e-7);
            turned += step;
        }
        EXPECT_NEAR(turned, fullTurn ? c.sweep - c.sweep / steps : c.sweep, 1e-6);
        if (c.givenEnds) {
            EXPECT_EQ(outline.front().latitude, north.latitude);
            EXPECT_EQ(outline.front().longitude, north.longitude);
            EXPECT_DOUBLE_EQ(outline.back().latitude, east.latitude);
            EXPECT_DOUBLE_EQ(outline.back().longitude, east.longitude);
        }
    }
}

// An OpenAir polygon closes by itself: with or without the first point again at its end, the
// outline is the points as given.
TEST(OpenAirReader, PolygonsAreClosedWithOrWithoutTheirFirstPointAgain) {
    const std::string closed = std::string(kTriangle) + "DP 53:00:00 N 008:00:00 E\n";
    for (const std::string& shape : {std::string(kTriangle), closed}) {
        const OpenAirContents read = readOpenAir(airspace("GND", "FL 100", shape));
        ASSERT_EQ(read.airspaces.size(), 1u);
        const std::vector<ChartPosition>& v = read.airspaces[0].outline;
        ASSERT_EQ(v.size(), 3u);
        EXPECT_DOUBLE_EQ(v[0].latitude, 53.0);
        EXPECT_DOUBLE_EQ(v[0].longitude, 8.0);
        EXPECT_DOUBLE_EQ(v[1].latitude, 53.0 + 10.0 / 60);
        EXPECT_DOUBLE_EQ(v[1].longitude, 8.0 + 10.0 / 60);
        EXPECT_DOUBLE_EQ(v[2].latitude, 53.0);
        EXPECT_DOUBLE_EQ(v[2].longitude, 8.0 + 20.0 / 60);
    }
    // Seconds with a fraction and southern and western hemispheres.
    const OpenAirContents read = readOpenAir(airspace(
        "GND", "FL 100", "DP 33:52:30.5 S 151:12:00 E\nDP 33:50:00S 151:15:00E\nDP 33:55:15.25 s 151:20:00 e\n"));
    ASSERT_EQ(read.airspaces.size(), 1u);
    EXPECT_DOUBLE_EQ(read.airspaces[0].outline[0].latitude, -(33 + 52 / 60.0 + 30.5 / 3600));
    EXPECT_DOUBLE_EQ(read.airspaces[0].outline[2].latitude, -(33 + 55 / 60.0 + 15.25 / 3600));
    const OpenAirContents west =
        readOpenAir(airspace("GND", "FL 100", "DP 40:00 N 074:00 W\nDP 40:30 N 074:00 W\nDP 40:30 N 073:30.5 W\n"));
    ASSERT_EQ(west.airspaces.size(), 1u);
    EXPECT_DOUBLE_EQ(west.airspaces[0].outline[2].longitude, -73.5 - 0.5 / 60);
}

// Each bad record leaves its airspace out, named with the line and the reason; the good airspace
// after it is read.
TEST(OpenAirReader, AnAirspaceWithABadRecordIsLeftOutAndNamedWithItsLine) {
    struct Case {
        const char* what;
        std::string bad;  // the records of the airspace after "AC D" (line 1) and "AN BAD" (line 2)
        int line;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"minutes of 61", "AL GND\nAH 2000\nDP 53:61:00 N 008:00:00 E\n", 5,
         "bad coordinate \"53:61:00 N 008:00:00 E\""},
        {"latitude above 90", "AL GND\nAH 2000\nDP 91:00:00 N 008:00:00 E\n", 5, "bad coordinate"},
        {"longitude above 180", "AL GND\nAH 2000\nDP 50:00:00 N 181:00:00 E\n", 5, "bad coordinate"},
        {"hemisphere letter", "AL GND\nAH 2000\nDP 53:00:00 X 008:00:00 E\n", 5, "bad coordinate"},
        {"trailing text", "AL GND\nAH 2000\nDP 53:00:00 N 008:00:00 E 12\n", 5, "bad coordinate"},
        {"seconds with a fraction of minutes", "AL GND\nAH 2000\nDP 53:00.5:10 N 008:00:00 E\n", 5, "bad coordinate"},
        {"DA without a centre", "AL GND\nAH 2000\nDA 5,0,90\n", 5, "without a centre"},
        {"DA with two numbers", "AL GND\nAH 2000\nV X=53:00:00 N 008:00:00 E\nDA 5,0\n", 6, "DA needs"},
        {"DC radius 0", "AL GND\nAH 2000\nV X=53:00:00 N 008:00:00 E\nDC 0\n", 6, "radius out of range"},
        {"DB ends far apart",
         "AL GND\nAH 2000\nV X=53:00:00 N 008:00:00 E\nDB 53:05:00 N 008:00:00 E, 53:00:00 N 008:20:00 E\n", 6,
         "different distances"},
        {"direction", "AL GND\nAH 2000\nV D=x\n", 5, "neither + nor -"},
        {"unknown record", std::string("AL GND\nAH 2000\nXY 5\n") + kTriangle, 5, "unknown record \"XY\""},
        // Quoted as written, not upper-cased.
        {"unknown record in lower case", std::string("AL GND\nAH 2000\nxq 5\n") + kTriangle, 5,
         "unknown record \"xq\""},
        {"variable in lower case", std::string("AL GND\nAH 2000\nV q=1\n") + kTriangle, 5, "V q= is not supported"},
        {"airway", "AL GND\nAH 2000\nDY 53:00:00 N 008:00:00 E\n", 5, "DY"},
        {"no ceiling", std::string("AL GND\n") + kTriangle, 1, "no ceiling (AH)"},
        {"no floor", std::string("AH 2000\n") + kTriangle, 1, "no floor (AL)"},
        {"ceiling below floor", std::string("AL 3000 ft\nAH 2000 ft\n") + kTriangle, 4, "not above the floor"},
        // Flight levels against feet MSL through the standard atmosphere, both ways round.
        {"flight level floor over a ceiling in feet", std::string("AL FL 100\nAH 4500 ft MSL\n") + kTriangle, 4,
         "not above the floor"},
        {"ceiling as a flight level under a floor in feet", std::string("AL 8000 ft\nAH FL 75\n") + kTriangle, 4,
         "not above the floor"},
        {"feet on the standard setting under a floor in feet", std::string("AL 6000 ft\nAH 5000 ft STD\n") + kTriangle,
         4, "not above the floor"},
        {"a second AH", std::string("AL GND\nAH 2000\nAH 3000\n") + kTriangle, 5, "a second AH"},
        {"unlimited floor", std::string("AL UNL\nAH 2000\n") + kTriangle, 3, "unlimited floor"},
        {"altitude unit", std::string("AL GND\nAH 2000 yards\n") + kTriangle, 4, "altitude \"2000 yards\""},
        {"altitude out of range", std::string("AL GND\nAH 150000 ft\n") + kTriangle, 4, "out of range"},
        {"two points", "AL GND\nAH 2000\nDP 53:00:00 N 008:00:00 E\nDP 53:10:00 N 008:10:00 E\n", 1,
         "fewer than three points"},
        {"line too long", "AL GND\nAH 2000\n* " + std::string(exchange::kMaxLineLength, 'x') + "\n" + kTriangle, 5,
         "longer than 1024"},
    };
    const std::string good = "AC CTR\nAN GOOD\nAL GND\nAH 2000 ft\n" + std::string(kTriangle);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const OpenAirContents read = readOpenAir("AC D\nAN BAD\n" + c.bad + good);
        ASSERT_EQ(read.skipped.size(), 1u);
        EXPECT_EQ(read.skipped[0].line, c.line);
        EXPECT_EQ(read.skipped[0].name, "BAD");
        EXPECT_NE(read.skipped[0].reason.find(c.reason), std::string::npos) << read.skipped[0].reason;
        ASSERT_EQ(read.airspaces.size(), 1u);
        EXPECT_EQ(read.airspaces[0].name, "GOOD");
        EXPECT_EQ(read.airspaces[0].chartClass, "CTR");
    }

    // Records before the first AC belong to no airspace; the first airspace is still read.
    const OpenAirContents stray = readOpenAir("* header\nAN LOST\n" + good);
    ASSERT_EQ(stray.skipped.size(), 1u);
    EXPECT_EQ(stray.skipped[0].line, 2);
    EXPECT_NE(stray.skipped[0].reason.find("before any AC"), std::string::npos);
    EXPECT_EQ(stray.airspaces.size(), 1u);
}

// What the file adds beside shapes and limits: classes in the chart's words, names in UTF-8 from
// Latin-1 too, comments, blank lines, CR LF line ends, and records that change nothing.
TEST(OpenAirReader, ClassesNamesAndRecordsThatChangeNothing) {
    const std::string text =
        "\xEF\xBB\xBF* made by hand\r\n"
        "AC R\r\nAN ED-R 1 M\xFC"
        "nster\r\nAL FL 65\r\nAH FL 95\r\nSP 0,1,0,0,255\r\nSB -1,-1,-1\r\n"
        "AT 53:00:00 N 008:05:00 E\r\nV Z=100\r\n" +
        std::string(kTriangle) +
        "\r\n"
        "AC Q\nAN ED-D 2 Caf\xC3\xA9\nAL GND\nAH 4500\n" +
        kTriangle + "AC P\nAN ED-P 3\nAL GND\nAH UNL\n" + kTriangle +
        "ac gp\nan glider prohibited\nal gnd\nah 3000 ft\n" + kTriangle;
    const OpenAirContents read = readOpenAir(text);
    ASSERT_TRUE(read.skipped.empty()) << read.skipped[0].reason;
    ASSERT_EQ(read.airspaces.size(), 4u);
    const char* classes[] = {"RA", "DA", "PA", "GP"};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(read.airspaces[i].chartClass, classes[i]);
    EXPECT_EQ(read.airspaces[0].name, "ED-R 1 M\xC3\xBCnster");
    EXPECT_EQ(read.airspaces[1].name, "ED-D 2 Caf\xC3\xA9");
    EXPECT_EQ(read.airspaces[0].line, 2);
    EXPECT_EQ(read.airspaces[0].outline.size(), 3u);
}

// A floor and a ceiling that cannot be compared without the terrain (above the ground against
// above the sea) are taken as given; so are limits that compare right across references.
TEST(OpenAirReader, LimitsOnDifferentReferencesAreComparedWhereTheyCanBe) {
    const std::vector<std::pair<const char*, const char*>> limits = {{"3000 ft AGL", "2500 ft MSL"},
                                                                     {"FL 65", "1000 ft AGL"},
                                                                     {"4500 ft MSL", "FL 100"},
                                                                     {"FL 95", "UNLTD"},
                                                                     {"GND", "FL 65"}};
    for (const auto& [floor, ceiling] : limits) {
        SCOPED_TRACE(std::string(floor) + " to " + ceiling);
        const OpenAirContents read = readOpenAir(airspace(floor, ceiling));
        EXPECT_EQ(read.airspaces.size(), 1u) << (read.skipped.empty() ? "" : read.skipped[0].reason);
    }
}

// The extended records are kept and leave the airspace in, with every form of line end: CR LF, LF
// and CR alone (a file with CR alone is not one long line).
TEST(OpenAirReader, ExtendedRecordsAreKeptWithEveryFormOfLineEnd) {
    // One record a line, the line ends put in below.
    const std::string records =
        "AC D\nAY CTR\nAN Bremen CTR\nAI 8a3f-c21\nAF 119.975\nAG Bremen Tower\nAX 7000\n"
        "AA MON-FRI 0600-2000\nAA SAT 0800-1200\nAL GND\nAH 2500 ft MSL\n"
        "DP 53:00:00 N 008:00:00 E\nDP 53:10:00 N 008:10:00 E\nDP 53:00:00 N 008:20:00 E\n"
        "AC UNCLASSIFIED\nAY RMZ\nAN RMZ Hude\nAI rmz-1\nAL GND\nAH 2000 ft\nV X=53:00:00 N 008:30:00 E\nDC 3\n"
        "AC E\nAY TMZ\nAN TMZ Bremen\nAL 2500 ft\nAH FL 100\nV X=53:00:00 N 009:00:00 E\nDC 5\n"
        "AC C\nAY TMA\nAN Bremen TMA\nAL 2500 ft\nAH FL 100\nV X=53:00:00 N 009:30:00 E\nDC 5\n"
        "AC UNC\nAY DANGER\nAN ED-D 44\nAL GND\nAH 4500 ft\nV X=53:00:00 N 010:00:00 E\nDC 5\n"
        "AC D\nAY gliding\nAN GLIDER SECTOR\nAL GND\nAH 4500 ft\nV X=53:00:00 N 010:30:00 E\nDC 5\n";
    for (const char* end : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(end[0] == '\r' ? (end[1] ? "CR LF" : "CR") : "LF");
        std::string text;
        for (char c : records) text += c == '\n' ? std::string(end) : std::string(1, c);
        const OpenAirContents read = readOpenAir(text);
        ASSERT_TRUE(read.skipped.empty()) << read.skipped[0].line << ": " << read.skipped[0].reason;
        ASSERT_EQ(read.airspaces.size(), 6u);
        const OpenAirAirspace& ctr = read.airspaces[0];
        EXPECT_EQ(ctr.line, 1);
        EXPECT_EQ(ctr.name, "Bremen CTR");
        EXPECT_EQ(ctr.identifier, "8a3f-c21");
        EXPECT_EQ(ctr.type, "CTR");
        EXPECT_EQ(ctr.frequency, "119.975");
        EXPECT_EQ(ctr.station, "Bremen Tower");
        EXPECT_EQ(ctr.transponderCode, "7000");
        EXPECT_EQ(ctr.activationTimes, (std::vector<std::string>{"MON-FRI 0600-2000", "SAT 0800-1200"}));
        EXPECT_EQ(ctr.top, 2500);
        EXPECT_EQ(ctr.outline.size(), 3u);
        EXPECT_EQ(read.airspaces[1].line, 15);
        EXPECT_EQ(read.airspaces[1].identifier, "rmz-1");
        // The type where it says more than the class: a class D control zone stays D, a class C
        // TMA stays C; a mandatory zone, a danger area and any type of an unclassified airspace
        // take the type; a type the chart has no word for leaves the class.
        const char* classes[] = {"D", "RMZ", "TMZ", "C", "DA", "D"};
        for (size_t i = 0; i < 6; ++i) EXPECT_EQ(read.airspaces[i].chartClass, classes[i]) << i;
    }
}

// Past the file's point limit reading stops at once: nothing is taken and one reason is given
// with the line, however many airspaces follow.
TEST(OpenAirReader, AFilePastItsPointLimitStopsAtOnce) {
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "AC D\nAN C" + std::to_string(i) + "\nAL GND\nAH FL 100\nV X=53:00:00 N 008:00:00 E\nDC 50\n";
    // Ten circles of 360 points fit 3600 points; the eleventh (its DC on line 66) does not.
    const OpenAirContents read = readOpenAir(text, 3600);
    EXPECT_TRUE(read.airspaces.empty());
    EXPECT_TRUE(read.skipped.empty());
    EXPECT_EQ(read.stoppedLine, 66);
    EXPECT_EQ(read.stopReason, "the file holds more than 3600 points");
    const OpenAirContents fits = readOpenAir(text.substr(0, text.find("AC D\nAN C10\n")), 3600);
    EXPECT_EQ(fits.airspaces.size(), 10u);
    EXPECT_EQ(fits.stoppedLine, 0);
}

}  // namespace openair_reader_test
