// The airspace import as a unit of the user's chart data: the command's statuses and messages,
// the chart database loading the imported airspaces beside installed charts (drawn where they
// lie, found by search, with either vendor), a second import replacing the first, removal
// leaving every other file as it was, and the GeoJSON read back by GDAL's ogrinfo.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "BuiltProgram.h"
#include "ChartTestContext.h"
#include "SkipOrFailInCi.h"
#include "TempDir.h"
#include "chart/AirspaceElement.h"
#include "chart/ExtendedChart.h"
#include "chart/IIndexCorrectionCallback.h"
#include "chart/area/AreaTree.h"
#include "exchange/AirspaceImport.h"
#include "exchange/OpenAirReader.h"
#include "tools/chartfixture/ChartFixture.h"

namespace airspace_import_test {

namespace fs = std::filesystem;

const char* const kTriangle =
    "DP 53:00:00 N 008:00:00 E\n"
    "DP 53:10:00 N 008:10:00 E\n"
    "DP 53:00:00 N 008:20:00 E\n";

// Two airspaces near Bremen and one with a bad coordinate on line 13.
const std::string kBremen = std::string("* two good, one bad\n") + "AC D\nAN BREMEN CTR\nAL GND\nAH 2500 ft MSL\n" +
                            kTriangle +
                            "AC R\nAN ED-R 37\nAL FL 65\nAH FL 95\n"
                            "DP 53:99:00 N 008:00:00 E\n" +
                            "AC Q\nAN ED-D 44\nAL 1000 ft AGL\nAH 4500 ft\n"
                            "V X=53:20:00 N 008:30:00 E\nDC 3\n";
const std::string kHannover = "AC D\nAN HANNOVER CTR\nAL GND\nAH 3000 ft\nV X=52:27:40 N 009:41:07 E\nDC 6\n";

std::string quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct CommandRun {
    int status = -1;
    std::string out, err;
};

// A shell command with its standard output and error.
CommandRun runCommand(const std::string& command) {
    TempDir scratch;
    const std::string errFile = scratch / "stderr";
    FILE* pipe = ::popen((command + " 2>" + quote(errFile)).c_str(), "r");
    CommandRun run;
    if (pipe == nullptr) return run;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = TempDir::read(errFile);
    return run;
}

// Every file below the folder with its bytes.
std::map<std::string, std::string> snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) files[fs::relative(e.path(), folder).string()] = TempDir::read(e.path().string());
    return files;
}

TEST(AirspaceImportProgram, SaysWhatItImportedAndSkippedAndFailsWithoutWritingHalf) {
    const std::string program = builtProgram("exchange");
    if (program.empty()) SKIP_OR_FAIL_IN_CI() << "the exchange program is not built";
    TempDir dir;
    const std::string good = dir.write("bremen.txt", kBremen);
    const std::string allBad = dir.write("bad.txt", "AC D\nAN ONLY\nAL GND\nDP 1\n");
    const std::string chart = dir / "ChartData";
    auto exchange = [&](const std::string& args) { return runCommand(quote(program) + " airspace-import " + args); };

    struct Failure {
        const char* what;
        std::string args;
        int status;
        std::string says;
    };
    const std::vector<Failure> failures = {
        {"no arguments", "", 2, "usage:"},
        {"one argument", quote(good), 2, "usage:"},
        {"an unknown option", quote(good) + " " + quote(chart) + " --kml x", 2, "unknown option \"--kml\""},
        {"--geojson without a name", quote(good) + " " + quote(chart) + " --geojson", 2, "--geojson needs"},
        {"a missing file", quote(dir / "none.txt") + " " + quote(chart), 1, dir / "none.txt: cannot be read"},
        {"a folder as the file", quote(dir.path()) + " " + quote(chart), 1, "a folder, not an OpenAir file"},
        {"nothing to import", quote(allBad) + " " + quote(chart), 1, allBad + ": no airspace could be imported"},
        {"the chart folder's parent missing", quote(good) + " " + quote(dir / "no/ChartData"), 1, "cannot be made"},
        {"a GeoJSON file that cannot be written",
         quote(good) + " " + quote(chart) + " --geojson " + quote(dir / "no/out.geojson"), 1,
         dir / "no/out.geojson: cannot be written"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.what);
        const CommandRun run = exchange(f.args);
        EXPECT_EQ(run.status, f.status);
        EXPECT_NE(run.err.find(f.says), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        // Nothing of the unit is written, not even a scratch folder.
        if (fs::exists(chart)) EXPECT_TRUE(fs::is_empty(chart));
    }

    {
        // A failure after the GeoJSON could have been written leaves no GeoJSON either.
        const std::string blocked = dir / "blocked";
        dir.write("blocked/zz_ImportedAirspaces", "a file");
        const CommandRun failed =
            exchange(quote(good) + " " + quote(blocked) + " --geojson " + quote(dir / "blocked.geojson"));
        EXPECT_EQ(failed.status, 1);
        EXPECT_NE(failed.err.find("is in the way"), std::string::npos) << failed.err;
        EXPECT_FALSE(fs::exists(dir / "blocked.geojson"));
        EXPECT_EQ(snapshot(blocked), (std::map<std::string, std::string>{{"zz_ImportedAirspaces", "a file"}}));
    }

    const CommandRun run = exchange(quote(good) + " " + quote(chart));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Imported 2 airspaces, skipped 1, into " + chart +
                           "/zz_ImportedAirspaces (chart vendor "
                           "Vantora)"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.err, good + ":13: airspace \"ED-R 37\" skipped: bad coordinate \"53:99:00 N 008:00:00 E\"\n");
    // A new folder gets the program's own vendor and nothing else than the unit.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(chart)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"zz_ImportedAirspaces", "zz_ImportedAirspaces.sci"}));
    EXPECT_NE(TempDir::read(chart + "/zz_ImportedAirspaces.sci").find("Vendor = Vantora"), std::string::npos);
}

// The ids of the airspaces the chart finds under a name.
std::vector<int> airspacesNamed(ExtendedChart& chart, const std::string& name) {
    std::vector<int> ids;
    for (int id : chart.getMatchingChartElements(name, 100)) {
        IChartElement* e = chart.getChartElement(id);
        if (e != nullptr && e->getType() == IChartElement::AIRSPACE) ids.push_back(id);
    }
    return ids;
}

// The leaves that hold the element.
std::vector<IArea*> leavesHolding(ExtendedChart& chart, int id) {
    std::vector<IArea*> found;
    for (int i = 0; i < areatree::kAreaCount; ++i) {
        IArea* area = chart.getArea(i);
        if (area == nullptr || !area->isLeaf()) continue;
        const auto& ids = static_cast<AreaLeaf*>(area)->elementIds;
        if (std::find(ids.begin(), ids.end(), id) != ids.end()) found.push_back(area);
    }
    return found;
}

TEST(AirspaceImport, SecondImportReplacesTheFirstAndRemovalLeavesTheRestOfTheChart) {
    ChartTestApp app;
    const std::string chartData = app.dir / "ChartData";
    // The pilot's installed charts of two vendors; A is in use (data/data.ini).
    for (const char* vendor : {"A", "B"}) {
        const std::string v = vendor;
        const auto made = chartfixture::writeSubChart("ChartVersion = 1\nVendor = " + v + "\nLocation = chart" + v +
                                                          "\n---\nType = WAYPOINT\nIdent = WP" + v +
                                                          "\npub = 1\nLong = 8.5\nLat = 53.1\n---\nType = MARK\nName = "
                                                          "M" +
                                                          v + "\nLong = 8.6\nLat = 53.2\n",
                                                      chartData, "chart" + v + ".sci", true);
        ASSERT_TRUE(made.ok) << made.error;
    }
    const std::map<std::string, std::string> before = snapshot(chartData);
    const std::string bremen = app.dir.write("bremen.txt", kBremen);
    const std::string hannover = app.dir.write("hannover.txt", kHannover);

    const exchange::AirspaceImportResult first = exchange::importAirspaces(bremen, chartData, {}, "");
    ASSERT_TRUE(first.ok) << first.error;
    EXPECT_EQ(first.imported, 2);
    EXPECT_EQ(first.vendors, (std::vector<std::string>{"A", "B"}));

    ExtendedChart chart(app.context.get(), true, nullptr, 100000, 80);
    EXPECT_EQ(chart.getStaticElementCount(), 4);
    // The installed chart keeps its ids: its sub-chart comes first.
    ASSERT_NE(chart.getChartElement(composeElementId(0, 0)), nullptr);
    EXPECT_EQ(chart.getChartElement(composeElementId(0, 0))->getTrieInsertionName(0), "WPA");
    const std::vector<int> ctr = airspacesNamed(chart, "BREMEN");
    ASSERT_EQ(ctr.size(), 1u);
    EXPECT_EQ(subChartOfId(ctr[0]), 1);
    auto* element = static_cast<AirspaceElement*>(chart.getChartElement(ctr[0]));
    EXPECT_EQ(element->name, "BREMEN CTR");
    EXPECT_EQ(element->airspaceClass, "D");
    EXPECT_EQ(element->bottom, 0);
    EXPECT_EQ(element->top, 2500);
    EXPECT_EQ(element->topReference, AirspaceElement::MSL);
    EXPECT_EQ(element->vertices.size(), 3u);
    // Drawn where it lies: the area tree holds it in the leaves of its outline.
    const std::vector<IArea*> leaves = leavesHolding(chart, ctr[0]);
    ASSERT_FALSE(leaves.empty());
    for (const ChartPosition& p : element->vertices)
        EXPECT_TRUE(std::any_of(leaves.begin(), leaves.end(), [&](IArea* a) { return a->isInside(p); }));
    const std::vector<int> danger = airspacesNamed(chart, "ED-D");
    ASSERT_EQ(danger.size(), 1u);
    EXPECT_EQ(static_cast<AirspaceElement*>(chart.getChartElement(danger[0]))->airspaceClass, "DA");
    EXPECT_EQ(static_cast<AirspaceElement*>(chart.getChartElement(danger[0]))->bottomReference, AirspaceElement::AGL);
    // With the other vendor's charts in use as well.
    for (int v = 0; v < chart.getVendorCount(); ++v)
        if (chart.getVendorName(v) == "B") chart.setCurrentVendor(v);
    ASSERT_EQ(chart.getCurrentVendorName(), "B");
    EXPECT_EQ(airspacesNamed(chart, "BREMEN").size(), 1u);
    EXPECT_EQ(chart.getChartElement(composeElementId(0, 0))->getTrieInsertionName(0), "WPB");

    // The second import replaces the unit (and takes away what an import cut off left); the chart
    // reads it again through its own call.
    app.dir.write("ChartData/.zz_ImportedAirspaces.new-cutoff/Elements.dat", "half");
    const exchange::AirspaceImportResult second = exchange::importAirspaces(hannover, chartData, {}, "");
    ASSERT_TRUE(second.ok) << second.error;
    chart.reloadSubCharts();
    EXPECT_EQ(chart.getCurrentVendorName(), "B");
    EXPECT_EQ(chart.getStaticElementCount(), 3);
    EXPECT_TRUE(airspacesNamed(chart, "BREMEN").empty());
    EXPECT_EQ(airspacesNamed(chart, "HANNOVER CTR").size(), 1u);
    for (const auto& [file, bytes] : before) EXPECT_EQ(TempDir::read(chartData + "/" + file), bytes) << file;
    EXPECT_TRUE(exchange::hasImportedAirspaces(chartData));

    std::string error;
    ASSERT_TRUE(exchange::removeImportedAirspaces(chartData, error)) << error;
    chart.reloadSubCharts();
    EXPECT_EQ(chart.getStaticElementCount(), 2);
    EXPECT_TRUE(airspacesNamed(chart, "HANNOVER").empty());
    EXPECT_EQ(chart.getChartElement(composeElementId(0, 0))->getTrieInsertionName(0), "WPB");
    // Every other file as it was, and nothing of the unit left.
    EXPECT_EQ(snapshot(chartData), before);
    for (const auto& e : fs::directory_iterator(chartData))
        EXPECT_EQ(e.path().filename().string().find("zz_ImportedAirspaces"), std::string::npos) << e.path();
    EXPECT_FALSE(exchange::hasImportedAirspaces(chartData));
    EXPECT_TRUE(exchange::removeImportedAirspaces(chartData, error)) << "nothing to remove is no failure";
}

struct OgrFeature {
    std::map<std::string, std::string> fields;
    std::vector<ChartPosition> ring;
};

// The features ogrinfo reads from the file: their string fields and the outer ring.
std::vector<OgrFeature> ogrFeatures(const std::string& file) {
    const CommandRun run = runCommand("ogrinfo -ro -al " + quote(file));
    std::vector<OgrFeature> features;
    std::istringstream lines(run.out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("OGRFeature", 0) == 0) {
            features.emplace_back();
            continue;
        }
        if (features.empty()) continue;
        const size_t type = line.find(" (String) = ");
        if (type != std::string::npos) {
            size_t start = line.find_first_not_of(' ');
            features.back().fields[line.substr(start, type - start)] = line.substr(type + 12);
            continue;
        }
        const size_t polygon = line.find("POLYGON ((");
        if (polygon == std::string::npos) continue;
        std::string coordinates = line.substr(polygon + 10);
        for (char& c : coordinates)
            if (c == ',' || c == ')') c = ' ';
        std::istringstream numbers(coordinates);
        double lon, lat;
        while (numbers >> lon >> lat) features.back().ring.push_back(ChartPosition{lon, lat});
    }
    return features;
}

TEST(AirspaceImport, GeoJsonReadsBackThroughOgrinfoWithTheSamePolygons) {
    if (std::system("command -v ogrinfo >/dev/null 2>&1") != 0) GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
    TempDir dir;
    const std::string text = kBremen +
                             "AC R\nAN ED-R 2\nAL FL 65\nAH UNL\nV X=53:00:00 N 010:00:00 E\nV D=-\n"
                             "DA 4,270,90\nDP 53:00:00 N 010:00:00 E\n";
    const std::string file = dir.write("in.txt", text);
    const std::string geoJson = dir / "out.geojson";
    const exchange::AirspaceImportResult result = exchange::importAirspaces(file, dir / "ChartData", {}, geoJson);
    ASSERT_TRUE(result.ok) << result.error;
    const exchange::OpenAirContents expected = exchange::readOpenAir(text);
    ASSERT_EQ(expected.airspaces.size(), 3u);

    const std::vector<OgrFeature> features = ogrFeatures(geoJson);
    ASSERT_EQ(features.size(), 3u);
    const std::map<std::string, std::string> limits[] = {
        {{"name", "BREMEN CTR"}, {"class", "D"}, {"floor", "SFC"}, {"ceiling", "2500 ft MSL"}},
        {{"name", "ED-D 44"}, {"class", "DA"}, {"floor", "1000 ft AGL"}, {"ceiling", "4500 ft MSL"}},
        {{"name", "ED-R 2"}, {"class", "RA"}, {"floor", "FL 65"}, {"ceiling", "UNL"}},
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(features[i].fields, limits[i]);
        std::vector<ChartPosition> ring = features[i].ring;
        const std::vector<ChartPosition>& outline = expected.airspaces[i].outline;
        // Closed, and anticlockwise as GeoJSON's outer rings are.
        ASSERT_EQ(ring.size(), outline.size() + 1);
        EXPECT_EQ(ring.front().longitude, ring.back().longitude);
        EXPECT_EQ(ring.front().latitude, ring.back().latitude);
        double twiceArea = 0;
        for (size_t k = 0; k + 1 < ring.size(); ++k)
            twiceArea += ring[k].longitude * ring[k + 1].latitude - ring[k + 1].longitude * ring[k].latitude;
        EXPECT_GT(twiceArea, 0.0);
        // The same points (ogrinfo prints 15 digits), in the outline's order or the reverse of it.
        ring.pop_back();
        auto sameRing = [&ring](std::vector<ChartPosition> points) {
            auto near = [](const ChartPosition& p, const ChartPosition& q) {
                return std::fabs(p.longitude - q.longitude) < 1e-9 && std::fabs(p.latitude - q.latitude) < 1e-9;
            };
            const auto at =
                std::find_if(points.begin(), points.end(), [&](const ChartPosition& p) { return near(p, ring[0]); });
            if (at == points.end()) return false;
            std::rotate(points.begin(), at, points.end());
            return std::equal(points.begin(), points.end(), ring.begin(), near);
        };
        const std::vector<ChartPosition> reversed(outline.rbegin(), outline.rend());
        EXPECT_TRUE(sameRing(outline) || sameRing(reversed));
    }
}

// Past the file's point limit the import stops at once: one line, a failing status, nothing written.
TEST(AirspaceImportProgram, AFilePastItsPointLimitFailsWithOneLine) {
    const std::string program = builtProgram("exchange");
    if (program.empty()) SKIP_OR_FAIL_IN_CI() << "the exchange program is not built";
    TempDir dir;
    std::string text;
    // 360 points a circle: the limit is passed in the 13,889th airspace.
    const size_t circles = exchange::kMaxFilePoints / 360 + 10;
    for (size_t i = 0; i < circles; ++i)
        text += "AC D\nAN C" + std::to_string(i) + "\nAL GND\nAH FL 100\nV X=53:00:00 N 008:00:00 E\nDC 50\n";
    const std::string file = dir.write("many.txt", text);
    const std::string chart = dir / "ChartData";
    const CommandRun run = runCommand(quote(program) + " airspace-import " + quote(file) + " " + quote(chart));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "exchange: " + file + ":" + std::to_string((exchange::kMaxFilePoints / 360 + 1) * 6) +
                           ": the file holds more than 5000000 points; nothing imported\n");
    EXPECT_TRUE(run.out.empty());
    EXPECT_FALSE(fs::exists(chart));
}

// Every file below the folder, hidden ones too, and the GeoJSON's folder beside it.
std::map<std::string, std::string> everything(const TempDir& dir) {
    std::map<std::string, std::string> files = snapshot(dir / "ChartData");
    for (const auto& [name, bytes] : snapshot(dir / "out")) files["out/" + name] = bytes;
    return files;
}

// The pilot's chart (vendor A), a first import with its GeoJSON, and the second file.
void prepare(const TempDir& dir) {
    const auto made = chartfixture::writeSubChart(
        "ChartVersion = 1\nVendor = A\nLocation = chartA\n---\nType = WAYPOINT\nIdent = WPA\npub = 1\nLong = 8.5\nLat "
        "= 53.1\n",
        dir / "ChartData", "chartA.sci", true);
    ASSERT_TRUE(made.ok) << made.error;
    fs::create_directory(dir / "out");
    const std::string bremen = dir.write("bremen.txt", kBremen);
    ASSERT_TRUE(exchange::importAirspaces(bremen, dir / "ChartData", {"B"}, dir / "out/air.geojson").ok);
    dir.write("hannover.txt", kHannover);
}

// A fresh copy of the prepared folder.
void copyInto(const TempDir& model, const TempDir& dir) {
    fs::copy(model.path(), dir.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// The second import, failing or cut off at its k-th step (counted from 1); whether the hook came there.
bool importFailingAt(const TempDir& dir, int k, exchange::ImportStep how, exchange::AirspaceImportResult& result,
                     std::string* stepName = nullptr) {
    int calls = 0;
    bool reached = false;
    exchange::setAirspaceImportStepHook([&](const std::string& name) {
        if (++calls != k) return exchange::ImportStep::Proceed;
        reached = true;
        if (stepName != nullptr) *stepName = name;
        return how;
    });
    result = exchange::importAirspaces(dir / "hannover.txt", dir / "ChartData", {}, dir / "out/air.geojson");
    exchange::setAirspaceImportStepHook(nullptr);
    return reached;
}

// A failure at any step of an import (each write and rename) leaves the unit, its announcements
// and the GeoJSON as before, with nothing stray; an import cut off at any step (as by a kill) is
// completed or undone by the next start, leaving everything as before or as after.
TEST(AirspaceImport, AFailureOrACutAtAnyStepLeavesEverythingAsBeforeOrAfter) {
    TempDir model;
    prepare(model);
    std::map<std::string, std::string> before, after;
    {
        TempDir dir;
        copyInto(model, dir);
        before = everything(dir);
        exchange::AirspaceImportResult result;
        EXPECT_FALSE(importFailingAt(dir, 0, exchange::ImportStep::Fail, result));
        ASSERT_TRUE(result.ok) << result.error;
        after = everything(dir);
    }
    ASSERT_NE(before, after);
    ASSERT_TRUE(before.count("out/air.geojson"));
    ASSERT_TRUE(before.count("zz_ImportedAirspaces.2.sci"));
    int steps = 0;
    for (int k = 1;; ++k) {
        SCOPED_TRACE("step " + std::to_string(k));
        TempDir dir;
        copyInto(model, dir);
        exchange::AirspaceImportResult result;
        std::string name;
        if (!importFailingAt(dir, k, exchange::ImportStep::Fail, result, &name)) {
            EXPECT_TRUE(result.ok);
            break;
        }
        SCOPED_TRACE(name);
        steps = k;
        if (result.ok) {
            // Only taking away what was staged is left: the import has landed.
            EXPECT_TRUE(everything(dir) == after);
            continue;
        }
        EXPECT_FALSE(result.error.empty());
        EXPECT_TRUE(everything(dir) == before) << "changed";
    }
    EXPECT_GE(steps, 10) << "every write and rename is a step";
    bool sawBefore = false, sawAfter = false;
    for (int k = 1; k <= steps + 1; ++k) {
        SCOPED_TRACE("cut off at step " + std::to_string(k));
        TempDir dir;
        copyInto(model, dir);
        exchange::AirspaceImportResult result;
        std::string name;
        importFailingAt(dir, k, exchange::ImportStep::CutOff, result, &name);
        SCOPED_TRACE(name);
        // The program's start.
        std::string error;
        ASSERT_TRUE(exchange::completeAirspaceImport(dir / "ChartData", error)) << error;
        const std::map<std::string, std::string> now = everything(dir);
        auto differences = [&now](const std::map<std::string, std::string>& other) {
            std::string names;
            for (const auto& [name, bytes] : now)
                if (!other.count(name) || other.at(name) != bytes) names += " " + name;
            for (const auto& [name, bytes] : other)
                if (!now.count(name)) names += " -" + name;
            return names;
        };
        EXPECT_TRUE(now == before || now == after)
            << "differs from before in" << differences(before) << ", from after in" << differences(after);
        sawBefore = sawBefore || now == before;
        sawAfter = sawAfter || now == after;
    }
    EXPECT_TRUE(sawBefore);
    EXPECT_TRUE(sawAfter);
}

// A ring around the North Pole and one across the 180th meridian, as GeoJSON asks: longitudes
// within -180..180, the polar ring closed over the pole, the other split in two at the meridian,
// exterior rings anticlockwise; read by ogrinfo and checked by shapely.
TEST(AirspaceImport, GeoJsonOfPolarAndAntimeridianRingsIsValid) {
    if (std::system("command -v ogrinfo >/dev/null 2>&1") != 0) GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
    std::string python;
    for (const char* candidate : {"python3", "/usr/bin/python3"})
        if (python.empty() &&
            std::system((std::string(candidate) + " -c \"import shapely\" >/dev/null 2>&1").c_str()) == 0)
            python = candidate;
    if (python.empty()) GTEST_SKIP() << "python3-shapely is not installed";
    TempDir dir;
    const std::string file =
        dir.write("in.txt",
                  "AC R\nAN POLE\nAL GND\nAH FL 100\nV X=89:00:00 N 045:00:00 E\nDC 200\n"
                  "AC R\nAN DATELINE\nAL GND\nAH FL 100\nV X=52:00:00 N 179:30:00 E\nDC 60\n"
                  "AC R\nAN WEST\nAL GND\nAH FL 100\nDP 10:00:00 S 179:00:00 W\n"
                  "DP 10:00:00 S 179:00:00 E\nDP 12:00:00 S 179:00:00 E\nDP 12:00:00 S 179:00:00 W\n");
    const std::string geoJson = dir / "out.geojson";
    const exchange::AirspaceImportResult result = exchange::importAirspaces(file, dir / "ChartData", {}, geoJson);
    ASSERT_TRUE(result.ok) << result.error;
    const CommandRun ogr = runCommand("ogrinfo -ro -al -so " + quote(geoJson));
    EXPECT_EQ(ogr.status, 0) << ogr.err;
    EXPECT_NE(ogr.out.find("Feature Count: 3"), std::string::npos) << ogr.out;
    const std::string script = dir.write("check.py", R"(import json, sys
from shapely.geometry import shape, Point
features = json.load(open(sys.argv[1]))["features"]
def polygons(g):
    return list(g.geoms) if g.geom_type == "MultiPolygon" else [g]
for f in features:
    g = shape(f["geometry"])
    assert g.is_valid, f["properties"]["name"]
    for p in polygons(g):
        assert p.exterior.is_ccw, f["properties"]["name"]
        for x, y in p.exterior.coords:
            assert -180 <= x <= 180 and -90 <= y <= 90, (x, y)
pole, dateline, west = (shape(f["geometry"]) for f in features)
assert pole.contains(Point(45, 89.9)) and pole.contains(Point(-135, 89.9)) and pole.contains(Point(179.9, 88))
assert not pole.contains(Point(45, 84))
assert len(polygons(dateline)) == 2, dateline.geom_type
assert dateline.contains(Point(179.9, 52)) and dateline.contains(Point(-179.9, 52))
assert not dateline.contains(Point(0, 52))
assert len(polygons(west)) == 2 and west.contains(Point(179.5, -11)) and west.contains(Point(-179.5, -11))
assert abs(west.area - 4.0) < 1e-9, west.area
print("ok")
)");
    const CommandRun check = runCommand(python + " " + quote(script) + " " + quote(geoJson));
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_EQ(check.out, "ok\n");
}

}  // namespace airspace_import_test
