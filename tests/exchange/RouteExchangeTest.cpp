// GPX routes in and out of the saved flight plans: the reader's errors name the line, points
// become the chart's airports, navaids and fixes of their identifier within 1 NM and user points
// otherwise, a plan is replaced only when asked, and a route exported and imported again is the
// same plan, as GDAL's GPX reader sees it too.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "BuiltProgram.h"
#include "SkipOrFailInCi.h"
#include "TempDir.h"
#include "common/IniFile.h"
#include "common/utf8.h"
#include "exchange/ExchangeCommand.h"
#include "exchange/RouteGpx.h"
#include "tools/chartfixture/ChartFixture.h"

namespace route_exchange_test {

namespace fs = std::filesystem;

// Status and the two streams of one command run are kept apart, so a test can ask for a message on
// the error stream and for nothing at all on the output stream.
struct CommandRun {
    int status;
    std::string out;
    std::string err;
};

// Runs the command inside the test process, so no built program is needed. The arguments begin
// with the subcommand, such as route-import, without a program name before it.
CommandRun exchangeCommand(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = exchange::runCommand(args, out, err);
    return {status, out.str(), err.str()};
}

std::string gpxWith(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n" +
           body + "</gpx>\n";
}

// Four elements of four kinds near Munich.
const char* const kChart = R"(ChartVersion = 1
Vendor = Test
AreaName = Routes
Location = routes
---
Type = AIRPORT
Long = 11.786085
Lat = 48.353783
Ident = EDDM
Name = Muenchen
Ele = 1487
---
Type = VOR
Long = 11.82
Lat = 48.35
MHZ = 112
KHZ = 300
Ident = MUN
Name = Muenchen
VORType = VORDME
---
Type = NDB
Long = 11.3
Lat = 48.45
Freq = 400
Ident = MIQ
Name = Miq
---
Type = WAYPOINT
Ident = ROKIL
Long = 11.45
Lat = 48.33
pub = 1
)";

// The route: the airport and the fix at their places, the VOR's identifier in lower case 1.1 km
// away, the NDB's 2.2 km away (beyond 1 NM), and a farm strip no chart has.
const char* const kRoute = R"(  <rte>
    <name>Round &amp; about</name>
    <rtept lat="48.353783" lon="11.786085"><name>EDDM</name></rtept>
    <rtept lat="48.36" lon="11.82"><name>mun</name></rtept>
    <rtept lat="48.47" lon="11.3"><name>MIQ</name></rtept>
    <rtept lat="48.33" lon="11.45"><name>ROKIL</name></rtept>
    <rtept lat="48.123456789012" lon="-0.5"><name> Farm  strip </name></rtept>
  </rte>
)";

// GoogleTest builds a new fixture object for each test, so each starts with its own folder, chart
// and GPX file and sees no plan that another test saved.
class RouteCommands : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so a chart that could not be
    // written shows its own error instead of a row of points that did not match.
    void SetUp() override {
        const chartfixture::Result chart = chartfixture::writeSubChart(kChart, dir / "ChartData", "routes.sci");
        ASSERT_TRUE(chart.ok) << chart.error;
        gpx = dir.write("route.gpx", gpxWith(kRoute));
        // The folder is made but no plans file in it: the first route-import of a test has to
        // create fpl.ini itself.
        fs::create_directories(dir / "data");
    }
    std::string fpl() const { return dir / "data/fpl.ini"; }
    // The file is opened anew at each call, so an assertion sees what the command before it has
    // saved. Keep a copy where two reads have to come from the same state.
    IniFile plans() const { return IniFile(fpl()); }
    // Builds keys of the form proc[4].locpos.latitude, with the points counted from 0. A key that
    // is not there reads as an empty text, which the tests use to show that a point or a field is
    // absent.
    std::string entry(const std::string& section, unsigned i, const std::string& key) const {
        return plans().get(section, "proc[" + std::to_string(i) + "]." + key);
    }

    TempDir dir;
    std::string gpx;
};

// A minute of latitude is one nautical mile, which gives the two near misses their distances:
// "mun" is 0.01 degrees north of its VOR, 0.01 * 60 = 0.6 NM, and matches. "MIQ" is 0.02 degrees
// north of its NDB, 1.2 NM, and stays a user point although the identifier is the same.
TEST_F(RouteCommands, PointsBecomeTheChartsElementsOfTheirIdentifierWithinOneMile) {
    const CommandRun r = exchangeCommand({"route-import", gpx, fpl(), "Round", "--chart", dir / "ChartData"});
    ASSERT_EQ(r.status, exchange::kExitOk) << r.err;
    EXPECT_NE(r.out.find("5 route points saved as plan \"Round\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("3 matched to the chart, 2 user points"), std::string::npos) << r.out;
    // In the saved plan loctype 2 is an element of the chart and 1 a user point, and a user point
    // has no ownType. The names show where each came from: MUN is the chart's spelling, not the
    // file's lower case, and "Farm strip" is the file's name with its blanks trimmed and joined.
    const struct {
        const char* loctype;
        const char* ownType;  // the element type, for a chart element
        const char* name;
    } expected[] = {{"2", "7", "EDDM"}, {"2", "6", "MUN"}, {"1", "", "MIQ"}, {"2", "3", "ROKIL"}, {"1", "", "Farm strip"}};
    // The name "Round" was given without a slash; the plan's section has one in front.
    EXPECT_EQ(plans().get("/Round", "cnt"), "5");
    for (unsigned i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // The key "name" holds the word Direct for each of these points; the name of the place is
        // in "locname".
        EXPECT_EQ(entry("/Round", i, "name"), "Direct");
        EXPECT_EQ(entry("/Round", i, "loctype"), expected[i].loctype);
        EXPECT_EQ(entry("/Round", i, "ownType"), expected[i].ownType);
        EXPECT_EQ(entry("/Round", i, "locname"), expected[i].name);
    }
    // A user point keeps its coordinates as the file gave them.
    EXPECT_EQ(entry("/Round", 4, "locpos.latitude"), "48.123456789012");
    EXPECT_EQ(entry("/Round", 4, "locpos.longitude"), "-0.5");

    // Without chart data every point is a user point.
    const CommandRun plain = exchangeCommand({"route-import", gpx, fpl(), "Plain"});
    ASSERT_EQ(plain.status, exchange::kExitOk) << plain.err;
    EXPECT_NE(plain.out.find("0 matched to the chart, 5 user points"), std::string::npos) << plain.out;
    for (unsigned i = 0; i < 5; ++i) EXPECT_EQ(entry("/Plain", i, "loctype"), "1") << i;
    // The second import went into the same file under another name and must have left the first
    // plan in it.
    EXPECT_TRUE(plans().isSectionAvailable("/Round"));
}

// What GDAL's GPX driver reads from a file: per route point its name and coordinates.
std::string ogrRoutePoints(const std::string& file) {
    // The filter keeps the lines that begin with two blanks and then name or POINT, so the result
    // can be compared as one text. The path goes to a shell within single quotes and must hold
    // none itself. Error output is dropped and a missing ogrinfo gives an empty text, so callers
    // look for the tool first.
    const std::string command =
        "ogrinfo -ro -al -q -fields=YES -geom=YES '" + file + "' route_points 2>/dev/null | grep -E \"^  (name|POINT)\"";
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

// The second import gives the same plan because the export writes the chart's own places and
// identifiers: EDDM, MUN and ROKIL now lie at distance 0 from their elements and match again. MIQ
// is written at its own 48.47, still 1.2 NM from the NDB, and so stays a user point. Without
// either of these the two sections would differ.
TEST_F(RouteCommands, ExportedAndImportedAgainItIsTheSamePlan) {
    const std::string chart = dir / "ChartData";
    // The plan is saved in a folder this time. The route in the exported file carries just the
    // last part, "Round", as its name.
    ASSERT_EQ(exchangeCommand({"route-import", gpx, fpl(), "/Tours/Round", "--chart", chart}).status, exchange::kExitOk);

    // The built program, as a script runs it.
    const std::string program = builtProgram("exchange");
    if (program.empty()) SKIP_OR_FAIL_IN_CI() << "the exchange program is not built";
    const std::string out = dir / "out.gpx";
    const int status = std::system(("'" + program + "' route-export '" + fpl() + "' /Tours/Round '" + out + "' >/dev/null").c_str());
    // std::system returns a wait status, not the exit code, so it has to be taken apart. A program
    // ended by a signal fails the first half.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    // The same points read back, and named: the identifiers as the chart writes them.
    exchange::Route route;
    std::string error;
    ASSERT_TRUE(exchange::readGpxRoute(out, route, error)) << error;
    EXPECT_EQ(route.name, "Round");
    // This has to stop the test when it fails, as the lines below index into the points.
    ASSERT_EQ(route.points.size(), 5u);
    EXPECT_EQ(route.points[1].name, "MUN");
    EXPECT_EQ(route.points[4].name, "Farm strip");
    EXPECT_DOUBLE_EQ(route.points[4].latitude, 48.123456789012);

    // GDAL's view is an extra check where the tool is installed; the rest of the round trip is
    // tested without it.
    if (std::system("command -v ogrinfo >/dev/null 2>&1") == 0) {
        // The chart elements' places, not the file's (the VOR's 1.1 km off).
        EXPECT_EQ(ogrRoutePoints(out),
                  "  name (String) = EDDM\n  POINT (11.786085 48.353783)\n"
                  "  name (String) = MUN\n  POINT (11.82 48.35)\n"
                  "  name (String) = MIQ\n  POINT (11.3 48.47)\n"
                  "  name (String) = ROKIL\n  POINT (11.45 48.33)\n"
                  "  name (String) = Farm strip\n  POINT (-0.5 48.123456789012)\n");
    }

    ASSERT_EQ(exchangeCommand({"route-import", out, fpl(), "Again", "--chart", chart}).status, exchange::kExitOk);
    const IniFile saved = plans();
    // The sections are compared as a whole, so a field that gets lost or changed on the way is
    // found even if no other test asks for it. The plans' names are the section names and take no
    // part in the comparison.
    EXPECT_EQ(saved.getSection("/Again"), saved.getSection("/Tours/Round"));
    // Without the chart the chart elements come back as user points at their places.
    const CommandRun bare = exchangeCommand({"route-export", fpl(), "Again", dir / "bare.gpx"});
    ASSERT_EQ(bare.status, exchange::kExitOk) << bare.err;
    EXPECT_NE(bare.out.find("as a GPX route of 5 points"), std::string::npos) << bare.out;
}

// Both halves matter: without --replace the file must stay the same byte for byte, and with it
// nothing of the longer old plan may show behind the shorter new one.
TEST_F(RouteCommands, APlanIsReplacedOnlyWhenAsked) {
    ASSERT_EQ(exchangeCommand({"route-import", gpx, fpl(), "Round"}).status, exchange::kExitOk);
    const std::string before = TempDir::read(fpl());
    // The file has a waypoint and no route, so its points come from the waypoints, which the
    // message after the replacement has to say.
    const std::string shorter = dir.write("short.gpx", gpxWith("<wpt lat=\"47\" lon=\"8\"><name>ONE</name></wpt>\n"));

    const CommandRun refused = exchangeCommand({"route-import", shorter, fpl(), "Round"});
    EXPECT_EQ(refused.status, exchange::kExitFailed);
    EXPECT_NE(refused.err.find("a plan \"Round\" is saved already; --replace replaces it"), std::string::npos) << refused.err;
    EXPECT_EQ(TempDir::read(fpl()), before);

    const CommandRun replaced = exchangeCommand({"route-import", shorter, fpl(), "Round", "--replace"});
    ASSERT_EQ(replaced.status, exchange::kExitOk) << replaced.err;
    EXPECT_NE(replaced.out.find("1 waypoint (the file has no route)"), std::string::npos) << replaced.out;
    // The line break belongs to the text looked for: without it "1 user points" would pass as
    // well.
    EXPECT_NE(replaced.out.find("0 matched to the chart, 1 user point\n"), std::string::npos) << replaced.out;
    EXPECT_NE(replaced.out.find("replacing the plan of that name"), std::string::npos) << replaced.out;
    EXPECT_EQ(plans().get("/Round", "cnt"), "1");
    EXPECT_EQ(entry("/Round", 0, "locname"), "ONE");
    // The old plan had five points and the new one has one. A second point found here would be
    // left over from the old plan.
    EXPECT_EQ(entry("/Round", 1, "loctype"), "");
}

TEST_F(RouteCommands, BadInputWritesNothing) {
    // One plan without points serves two export cases: it is the plan listed when "Other" is not
    // found, and the one refused as empty when it is asked for itself.
    const std::string plansText = "[/Mine]\ncnt = 0\n\n";
    const std::string settings = dir.write("config.ini", "major = 3\nminor = 9\n");
    // Larger than any route needs (a sparse file: refused before it is read).
    const std::string big = dir.write("big.gpx", gpxWith(kRoute));
    // One byte above the limit is enough. The bytes added are NULs, which are refused with a
    // message of their own when a file is parsed, so getting the size message shows that the size
    // is checked first.
    fs::resize_file(big, exchange::kMaxGpxFileBytes + 1);
    // The input files are written while this table is built, before the first case runs. The cut
    // file ends after 300 bytes, inside the tag of the third route point: two whole points come
    // before the cut, and they must not be saved as a shorter plan.
    const struct {
        const char* what;
        std::vector<std::string> args;
        // 1 means that the input or the plan was refused, 2 that the arguments themselves were
        // wrong.
        int status;
        std::string says;
    } cases[] = {
        {"no route, no waypoints", {"route-import", dir.write("empty.gpx", gpxWith("<trk><trkseg/></trk>\n")), fpl(), "X"},
         1, "empty.gpx: the file has no route with points and no waypoints"},
        {"a latitude out of range",
         {"route-import", dir.write("far.gpx", gpxWith("<rte>\n<rtept lat=\"48\" lon=\"11\"/>\n<rtept lat=\"95\" lon=\"11\"/>\n</rte>\n")), fpl(), "X"},
         1, "far.gpx:5: route point 2: the latitude 95 is outside -90..90"},
        {"a longitude that is no number",
         {"route-import", dir.write("text.gpx", gpxWith("<wpt lat=\"48\" lon=\"11,5\"/>\n")), fpl(), "X"},
         1, "text.gpx:3: waypoint 1: the longitude \"11,5\" is no number"},
        {"no latitude", {"route-import", dir.write("nolat.gpx", gpxWith("<wpt lon=\"11\"/>\n")), fpl(), "X"}, 1,
         "nolat.gpx:3: waypoint 1 has no lat"},
        {"a file cut short", {"route-import", dir.write("cut.gpx", gpxWith(kRoute).substr(0, 300)), fpl(), "X"}, 1,
         "cut.gpx: the file ends before its GPX document does"},
        {"no GPX", {"route-import", dir.write("kml.gpx", "<kml><Placemark/></kml>\n"), fpl(), "X"}, 1,
         "kml.gpx:1: this is no GPX file"},
        {"no file", {"route-import", dir / "missing.gpx", fpl(), "X"}, 1, "missing.gpx: the file cannot be read"},
        {"a file too large", {"route-import", big, fpl(), "X"}, 1, "big.gpx: the file is larger than 64 MiB"},
        {"a line break in the name", {"route-import", gpx, fpl(), "A\nB"}, 1, "the name has control characters"},
        {"a folder climbing out", {"route-import", gpx, fpl(), "../X"}, 1, "no \"..\""},
        {"an empty name", {"route-import", gpx, fpl(), ""}, 1, "a plan needs a name"},
        {"another settings file", {"route-import", gpx, settings, "X"}, 1, "config.ini: this is no file of saved flight plans"},
        {"empty chart data", {"route-import", gpx, fpl(), "X", "--chart", dir.path() + "/data"}, 1, "holds no chart data"},
        {"no such plan", {"route-export", fpl(), "Other", dir / "out.gpx"}, 1, "no plan \"Other\" is saved (the plans: \"/Mine\")"},
        {"an empty plan", {"route-export", fpl(), "Mine", dir / "out.gpx"}, 1, "the plan \"Mine\" has no points"},
        {"too few arguments", {"route-import", gpx, fpl()}, 2, "three arguments are needed, 2 given"},
        {"an unknown option", {"route-export", fpl(), "Mine", dir / "out.gpx", "--replace"}, 2, "unknown option --replace"},
        {"a chart option without its folder", {"route-export", fpl(), "Mine", dir / "out.gpx", "--chart"}, 2,
         "--chart needs the chart data folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The plans file is written again for each case, so that one case which does change it
        // fails alone and does not spoil those after it.
        dir.write("data/fpl.ini", plansText);
        const CommandRun r = exchangeCommand(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(TempDir::read(fpl()), plansText);
        EXPECT_EQ(TempDir::read(settings), "major = 3\nminor = 9\n");
        // The export cases name this file as their target, so it shows whether a refused export
        // had already begun to write.
        EXPECT_FALSE(fs::exists(dir / "out.gpx"));
        // A file beside the plans would be one that a refused import began to write and did not
        // remove.
        for (const auto& file : fs::directory_iterator(dir / "data"))
            EXPECT_EQ(file.path().filename(), "fpl.ini") << "left behind";
    }
}

// Files that are no well-formed XML, or that ask for more than a route file may, are refused
// with the line of the fault, and nothing is written.
TEST_F(RouteCommands, MalformedXmlIsRefusedNamingItsLine) {
    std::string deep = "<gpx>\n";
    for (int i = 0; i < 300; ++i) deep += "<extensions>";
    const std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE gpx [\n<!ENTITY a \"aaaaaaaaaa\">\n"
                               "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n]>\n<gpx><wpt lat=\"1\" lon=\"2\"><name>&b;</name></wpt></gpx>\n";
    // The two &nbsp; cases differ on purpose. Without outside definitions an undeclared entity is
    // a fault of well-formedness, which the parser reports. With a document type that names an
    // outside definition XML does not count it as one, so the reader has to refuse it with a
    // message of its own; otherwise the name would silently lose a character.
    const struct {
        const char* what;
        // A std::string holds the NUL of one case as a character like others; a plain character
        // pointer would end the text there.
        std::string text;
        std::string says;  // after the file's name
    } cases[] = {
        {"an end tag that does not match", gpxWith("<rte>\n<rtept lat=\"1\" lon=\"2\">\n</rte>\n"), ":5: this is no well-formed XML (mismatched tag)"},
        {"a second root", gpxWith("<wpt lat=\"1\" lon=\"2\"/>\n") + "<gpx/>\n",
         ":5: this is no well-formed XML (junk after document element)"},
        {"a NUL in a name", gpxWith("<wpt lat=\"1\" lon=\"2\">\n<name>A" + std::string(1, '\0') + "B</name></wpt>\n"),
         ":4: the file holds a NUL character, which XML does not allow"},
        {"an external entity",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE gpx [\n<!ENTITY x SYSTEM \"file:///etc/hostname\">\n]>\n"
         "<gpx><wpt lat=\"1\" lon=\"2\"><name>&x;</name></wpt></gpx>\n",
         ":3: the file declares the external entity x, and no entity of a file's own is read"},
        {"entities expanding each other", laughs, ":3: the file declares the entity a"},
        {"an entity nobody declared", gpxWith("<wpt lat=\"1\" lon=\"2\">\n<name>&nbsp;</name></wpt>\n"),
         ":4: this is no well-formed XML (undefined entity)"},
        {"an entity a definition elsewhere would declare",
         "<!DOCTYPE gpx SYSTEM \"gpx.dtd\">\n<gpx><wpt lat=\"1\" lon=\"2\">\n<name>&nbsp;</name></wpt></gpx>\n",
         ":3: the entity &nbsp; is not defined in the file (definitions outside it are not read)"},
        {"an encoding expat does not know", "<?xml version=\"1.0\" encoding=\"X-NONE\"?>\n<gpx/>\n",
         ":1: this is no well-formed XML (unknown encoding)"},
        {"a byte windows-1252 leaves undefined",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<gpx>\n<wpt lat=\"1\" lon=\"2\"><name>\x81</name></wpt></gpx>\n",
         ":3: this is no well-formed XML (invalid token)"},
        {"elements nested too deep", deep, ":2: the elements are nested deeper than 256"},
        {"an exponent in a coordinate", gpxWith("<wpt lat=\"1e1\" lon=\"2\"/>\n"), ":3: waypoint 1: the latitude \"1e1\" is no number"},
        {"a GPX of another namespace", "<gpx xmlns=\"urn:other\"><wpt lat=\"1\" lon=\"2\"/></gpx>",
         ":1: this is no GPX file: its <gpx> is of the namespace \"urn:other\""},
    };
    const std::string plansText = "[/Mine]\ncnt = 0\n\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("data/fpl.ini", plansText);
        const std::string file = dir.write("bad.gpx", c.text);
        const CommandRun r = exchangeCommand({"route-import", file, fpl(), "X"});
        EXPECT_EQ(r.status, exchange::kExitFailed);
        // Searching backwards from position 0 can match at the start alone, so the message must
        // begin with the file's path and the line. Text after the expected part is allowed.
        EXPECT_EQ(r.err.rfind(file + c.says, 0), 0u) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(TempDir::read(fpl()), plansText);
    }
}

// A plan made in the program names its chart elements by place and type only: with the chart
// data they are named by their identifiers, a user point by its name, and only a point without
// either by its number.
TEST_F(RouteCommands, APlanMadeInTheProgramExportsItsPointsByWhatTheyAre) {
    // Hides the fixture's entry() in this test: that one reads a saved value, this one makes the
    // text of one point. It puts the point's prefix before each line of keys, in the file's own
    // spelling: point 0 with "loctype = 2" becomes proc\00\1.loctype = 2. A name of Direct and a
    // target altitude follow, neither of which may turn up as the point's name.
    const auto entry = [](unsigned i, const std::string& keys) {
        std::string text;
        std::istringstream lines(keys);
        for (std::string line; std::getline(lines, line);) text += "proc\\0" + std::to_string(i) + "\\1." + line + "\n";
        return text + "proc\\0" + std::to_string(i) + "\\1.name = Direct\nproc\\0" + std::to_string(i) +
               "\\1.targetAltitude = 914.4\n";
    };
    // Four ways to a name: two chart elements without a locname, a user point with one, and a user
    // point without. The second plan has a single point, for the wording of the singular.
    dir.write("data/fpl.ini", "[/Made]\ncnt = 4\n" +
                                  entry(0, "loctype = 2\nownType = 7\nlocpos.longitude = 11.786085\nlocpos.latitude = 48.353783") +
                                  entry(1, "loctype = 2\nownType = 6\nlocpos.longitude = 11.82\nlocpos.latitude = 48.35") +
                                  entry(2, "loctype = 1\nlocname = Farm strip\nlocpos.longitude = -0.5\nlocpos.latitude = 48.123456789012") +
                                  entry(3, "loctype = 1\nlocpos.longitude = 11.1\nlocpos.latitude = 0.1") +
                                  "[/One]\ncnt = 1\n" + entry(0, "loctype = 1\nlocpos.longitude = 8\nlocpos.latitude = 47"));
    const CommandRun named = exchangeCommand({"route-export", fpl(), "Made", dir / "named.gpx", "--chart", dir / "ChartData"});
    ASSERT_EQ(named.status, exchange::kExitOk) << named.err;
    EXPECT_NE(named.out.find("as a GPX route of 4 points\n"), std::string::npos) << named.out;
    // With the chart just the last point is left without a name. It is the one at index 3, and
    // numbers count from 1 with two digits, so it is written as WPT04.
    EXPECT_NE(named.out.find(": 1 point has no name in the plan and is named by its number\n"), std::string::npos) << named.out;
    // The shortest decimals that read back exactly.
    const std::string text = TempDir::read(dir / "named.gpx");
    EXPECT_NE(text.find("    <rtept lat=\"48.353783\" lon=\"11.786085\"><name>EDDM</name></rtept>\n"
                        "    <rtept lat=\"48.35\" lon=\"11.82\"><name>MUN</name></rtept>\n"
                        "    <rtept lat=\"48.123456789012\" lon=\"-0.5\"><name>Farm strip</name></rtept>\n"
                        "    <rtept lat=\"0.1\" lon=\"11.1\"><name>WPT04</name></rtept>\n"),
              std::string::npos)
        << text;
    if (std::system("command -v ogrinfo >/dev/null 2>&1") == 0)
        EXPECT_EQ(ogrRoutePoints(dir / "named.gpx"),
                  "  name (String) = EDDM\n  POINT (11.786085 48.353783)\n"
                  "  name (String) = MUN\n  POINT (11.82 48.35)\n"
                  "  name (String) = Farm strip\n  POINT (-0.5 48.123456789012)\n"
                  "  name (String) = WPT04\n  POINT (11.1 0.1)\n");

    // Without the chart data the chart elements have no names but their numbers, and it says so.
    const CommandRun bare = exchangeCommand({"route-export", fpl(), "Made", dir / "bare.gpx"});
    ASSERT_EQ(bare.status, exchange::kExitOk) << bare.err;
    // Three of the four points are without a name now: the two chart elements, which have nothing
    // but place and type in the plan, and the last user point. Farm strip keeps the name that the
    // plan holds.
    EXPECT_NE(bare.out.find(": 3 points have no name in the plan and are named by their number (--chart names the "
                            "chart's airports, navaids and fixes by their identifiers)\n"),
              std::string::npos)
        << bare.out;
    EXPECT_NE(TempDir::read(dir / "bare.gpx").find("<name>WPT01</name>"), std::string::npos);

    const CommandRun one = exchangeCommand({"route-export", fpl(), "One", dir / "one.gpx"});
    ASSERT_EQ(one.status, exchange::kExitOk) << one.err;
    EXPECT_NE(one.out.find("as a GPX route of 1 point\n"), std::string::npos) << one.out;
}

// The first route that has points is taken, although a waypoint and a route without points come
// before it in the file.
TEST(RouteGpx, NamesAreCleanedAndRoutesComeBeforeWaypoints) {
    exchange::Route route;
    std::string error;
    const std::string text = gpxWith(
        "<!-- planned -->\n<wpt lat=\"1\" lon=\"2\"><name>W</name></wpt>\n<rte><name>Empty</name></rte>\n"
        "<rte>\n<name>  First\tleg &lt;1&gt; </name>\n<rtept lat=\"-33.5\" lon=\"-70.25\"><name>A&#x7F;\xC2\x85"
        "B</name><ele>500</ele></rtept>\n<rtept lat=\"-33.6\" lon=\"180\"/>\n</rte>\n"
        "<rte><rtept lat=\"0\" lon=\"0\"/></rte>\n");
    ASSERT_TRUE(exchange::parseGpxRoute(text, "t.gpx", route, error)) << error;
    EXPECT_EQ(route.name, "First leg <1>");
    EXPECT_FALSE(route.fromWaypoints);
    // The count leaves out the route without points: three are in the file, two of them can be
    // flown.
    EXPECT_EQ(route.routesInFile, 2);
    ASSERT_EQ(route.points.size(), 2u);
    EXPECT_EQ(route.points[0].name, "AB");
    EXPECT_EQ(route.points[0].line, 8);
    EXPECT_DOUBLE_EQ(route.points[0].latitude, -33.5);
    // The limit itself is a valid longitude.
    EXPECT_DOUBLE_EQ(route.points[1].longitude, 180.0);
    EXPECT_EQ(route.points[1].name, "");
    EXPECT_EQ(exchange::cleanRouteName(std::string(100, 'x')).size(), exchange::kMaxRouteNameLength);

    // Markup characters in names, and coordinates as decimals (GPX has no exponents), are
    // written so that a reader gets them back.
    exchange::Route written;
    written.name = "R&D <test>";
    written.points.push_back({"\"Q\" & A", 47.000000000001, 8.5, 0});
    // Usual number formatting would write these as 1e-05 and -1e-300, and the reader refuses
    // exponents. As a decimal the second one has 299 zeros between the point and its 1.
    written.points.push_back({"tiny", 0.00001, -1e-300, 0});
    const std::string text2 = exchange::gpxRouteText(written);
    EXPECT_NE(text2.find("<rtept lat=\"0.00001\" lon=\"-0.000"), std::string::npos) << text2;
    // The result goes into the route that still holds the two points of the first reading. The
    // count of two below also shows that a reading starts afresh and does not append.
    ASSERT_TRUE(exchange::parseGpxRoute(text2, "w.gpx", route, error)) << error;
    EXPECT_EQ(route.name, written.name);
    ASSERT_EQ(route.points.size(), 2u);
    EXPECT_EQ(route.points[0].name, written.points[0].name);
    // Compared for exact equality, not for closeness: writing and reading must lose no bit.
    EXPECT_EQ(route.points[0].latitude, 47.000000000001);
    EXPECT_EQ(route.points[1].latitude, 0.00001);
    EXPECT_EQ(route.points[1].longitude, -1e-300);
}

namespace route_gpx_forms_test {

struct Point {
    std::string name;
    double latitude;
    double longitude;
};

const char* const kGpx11 = "http://www.topografix.com/GPX/1/1";

// The text as UTF-16 of the byte order given, with its byte order mark.
std::string utf16(const std::string& utf8, bool bigEndian) {
    // Writes one 16-bit unit for each character, without surrogate pairs, so the text must keep to
    // characters up to U+FFFF. The letter U+00FC becomes the bytes 00 FC with the big end first
    // and FC 00 with the little end first. Building a std::string from the two characters keeps
    // the zero bytes.
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (wchar_t c : convertUtf8ToWString(utf8)) {
        const char high = static_cast<char>((c >> 8) & 0xFF), low = static_cast<char>(c & 0xFF);
        out += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return out;
}

// The declaration can be replaced, to name another encoding, or left empty, as the second UTF-16
// case does: there the byte order mark alone tells the encoding.
std::string document(const std::string& body, const std::string& declaration = "<?xml version=\"1.0\"?>\n") {
    return declaration + "<gpx version=\"1.1\" creator=\"t\" xmlns=\"" + kGpx11 + "\">\n" + body + "</gpx>\n";
}

// Each form XML allows, as planning tools write it, against the points and names it means.
TEST(RouteGpxForms, EachFormXmlAllowsIsReadAsThePointsItMeans) {
    const std::string zurich = "<rte><rtept lat=\"47.5\" lon=\"8.5\"><name>Z\xC3\xBCrich</name></rtept></rte>\n";
    // Whatever the encoding of the file, names are expected in UTF-8: the byte E8 of ISO-8859-1
    // becomes C3 A8. In the case with prefixes it is the namespace that counts, not the local
    // name: x:name and the unprefixed name are passed over, and the g:rtept within x:rte is no
    // route point, so one waypoint remains.
    const struct {
        const char* what;
        std::string text;
        std::vector<Point> points;
    } cases[] = {
        {"single quotes", document("<wpt lat='47.5' lon='8.25'><name>Q</name></wpt>\n"), {{"Q", 47.5, 8.25}}},
        {"character and entity references",
         document("<wpt lat=\"1\" lon=\"2\"><name>M&#252;nchen &#xE9;&#xe9; &apos;x&apos; &amp; &quot;y&quot; &lt;</name></wpt>\n"),
         {{"M\xC3\xBCnchen \xC3\xA9\xC3\xA9 'x' & \"y\" <", 1, 2}}},
        {"a name in CDATA", document("<wpt lat=\"1\" lon=\"2\"><name><![CDATA[<A&B> ]]>C</name></wpt>\n"), {{"<A&B> C", 1, 2}}},
        {"a comment holding \"->\" and a point",
         document("<rte>\n<rtept lat=\"1\" lon=\"2\"><name>A</name></rtept>\n"
                  "<!-- dropped leg A->B: <rtept lat=\"10\" lon=\"20\"><name>B</name></rtept> -->\n"
                  "<rtept lat=\"3\" lon=\"4\"><name>C</name></rtept>\n</rte>\n"),
         {{"A", 1, 2}, {"C", 3, 4}}},
        {"declared ISO-8859-1",
         document("<wpt lat=\"46.2\" lon=\"6.15\"><name>Gen\xE8ve</name></wpt>\n",
                  "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"),
         {{"Gen\xC3\xA8ve", 46.2, 6.15}}},
        {"declared windows-1252",
         document("<wpt lat=\"1\" lon=\"2\"><name>\x80 caf\xE9 \x93x\x94</name></wpt>\n",
                  "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\n"),
         {{"\xE2\x82\xAC caf\xC3\xA9 \xE2\x80\x9Cx\xE2\x80\x9D", 1, 2}}},
        {"UTF-16, little end first",
         utf16(document(zurich, "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"), false), {{"Z\xC3\xBCrich", 47.5, 8.5}}},
        {"UTF-16, big end first", utf16(document(zurich, ""), true), {{"Z\xC3\xBCrich", 47.5, 8.5}}},
        {"UTF-8 with its byte order mark", "\xEF\xBB\xBF" + document(zurich), {{"Z\xC3\xBCrich", 47.5, 8.5}}},
        {"a namespace prefix, and a name of another vocabulary passed over",
         "<g:gpx xmlns:g=\"http://www.topografix.com/GPX/1/1\" xmlns:x=\"urn:x\">\n"
         "<g:wpt lat=\"1\" lon=\"2\"><x:name>not this</x:name><name>nor this</name><g:name>P</g:name></g:wpt>\n"
         "<x:rte><g:rtept lat=\"5\" lon=\"5\"/></x:rte>\n</g:gpx>\n",
         {{"P", 1, 2}}},
        {"a document type line", "<?xml version=\"1.0\"?>\n<!DOCTYPE gpx>\n<gpx><wpt lat=\"1\" lon=\"2\"/></gpx>\n", {{"", 1, 2}}},
        {"a document type naming a definition elsewhere, never read",
         "<!DOCTYPE gpx PUBLIC \"-//T//GPX//EN\" \"gpx.dtd\">\n<gpx><wpt lat=\"1\" lon=\"2\"/></gpx>\n", {{"", 1, 2}}},
        {"GPX 1.0", "<gpx version=\"1.0\" xmlns=\"http://www.topografix.com/GPX/1/0\"><wpt lat=\"1\" lon=\"2\"/></gpx>", {{"", 1, 2}}},
        {"decimals with a sign, blanks or no digit before or after the point",
         document("<rte><rtept lat=\"+47.5\" lon=\" -8. \"/><rtept lat=\"-.5\" lon=\"+0\"/></rte>\n"),
         {{"", 47.5, -8.0}, {"", -0.5, 0.0}}},
        {"a name over lines, and CR LF line ends",
         document("<wpt lat=\"1\" lon=\"2\">\r\n<name>\r\n  Farm\r\n  strip\r\n</name>\r\n</wpt>\r\n"), {{"Farm strip", 1, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        exchange::Route route;
        std::string error;
        ASSERT_TRUE(exchange::parseGpxRoute(c.text, "f.gpx", route, error)) << error;
        // Checked before the loop, which indexes both lists by the expected count. It also catches
        // a point read out of a comment, which would make one too many.
        ASSERT_EQ(route.points.size(), c.points.size());
        for (size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_EQ(route.points[i].name, c.points[i].name) << i;
            EXPECT_EQ(route.points[i].latitude, c.points[i].latitude) << i;
            EXPECT_EQ(route.points[i].longitude, c.points[i].longitude) << i;
        }
    }
}

// GDAL's GPX reader, also built on expat, reads the same points and names from a file of the
// forms it recognises (its GPX driver finds neither prefixed nor UTF-16 files).
TEST(RouteGpxForms, GdalReadsTheSamePointsAndNames) {
    if (std::system("command -v ogrinfo >/dev/null 2>&1") != 0) SKIP_OR_FAIL_IN_CI() << "ogrinfo is not installed";
    TempDir dir;
    // The coordinates are multiples of an eighth, which a double holds exactly, so both sides
    // print the same digits and the texts can be compared as they are. The point inside the
    // comment would show as an additional pair of lines.
    const std::string file = dir.write(
        "forms.gpx",
        document("<rte><name>R</name>\n<!-- dropped leg A->B: <rtept lat=\"10.5\" lon=\"20.5\"><name>B</name></rtept> -->\n"
                 "<rtept lat='47.5' lon=\"8.25\"><name>M&#252;nchen &#xE9; &apos;</name></rtept>\n"
                 "<rtept lat=\"+47.625\" lon=\"8.5\"><name><![CDATA[C&D <x>]]></name></rtept>\n</rte>\n"));
    exchange::Route route;
    std::string error;
    ASSERT_TRUE(exchange::readGpxRoute(file, route, error)) << error;
    // The points are put into the form that ogrinfo prints, with the longitude first, the other
    // way round from the attributes in the file.
    std::string mine;
    for (const exchange::RoutePoint& p : route.points)
        mine += "  name (String) = " + p.name + "\n  POINT (" + roundTripNumberText(p.longitude) + " " +
                roundTripNumberText(p.latitude) + ")\n";
    // Checked against fixed text before GDAL is asked, so a failure tells which of the two readers
    // differs from what the file means.
    EXPECT_EQ(mine, "  name (String) = M\xC3\xBCnchen \xC3\xA9 '\n  POINT (8.25 47.5)\n"
                    "  name (String) = C&D <x>\n  POINT (8.5 47.625)\n");
    EXPECT_EQ(route_exchange_test::ogrRoutePoints(file), mine);
}

}  // namespace route_gpx_forms_test

}  // namespace route_exchange_test
