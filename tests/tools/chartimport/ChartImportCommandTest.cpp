// The chartimport command as a user runs it: argument checks and their status, and bad inputs
// that must leave no partial file behind and a list naming only the tiles on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "ChartImportKit.h"
#include "SkipOrFailInCi.h"
#include "TempDir.h"
#include "chart/area/BackgroundList.h"
#include "tools/chartimport/ImportCommand.h"

namespace {

namespace fs = std::filesystem;

// Runs the command in this process; returns the status and what it printed.
std::pair<int, std::string> runInProcess(std::vector<std::string> args) {
    args.insert(args.begin(), "chartimport");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    const int status = chartimport::run(static_cast<int>(args.size()), argv.data());
    return {status, testing::internal::GetCapturedStdout()};
}

std::vector<std::string> args(const std::string& file, const std::string& vendor, const std::string& kind,
                              const std::string& out, const std::string& count, std::vector<std::string> more = {"-", "-", "-", "-"}) {
    std::vector<std::string> a = {file, vendor, kind, out, count};
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

TEST(ChartImportCommand, ArgumentsAreCheckedBeforeAnythingIsWritten) {
    TempDir dir;
    const std::string out = dir / "out";
    const std::string chart = cikit::fixture("notatiff.tif");
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        int status;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"eight arguments", {chart, "Me", "vfr", out, "1", "-", "-", "-"}, 255, "Usage chartimport"},
        {"reserved vendor", args(chart, "ICAO", "vfr", out, "1"), 255, "ICAO vendor name is reserved"},
        {"kind in capitals", args(chart, "Me", "IFR", out, "1"), 255, "vfr, ifr or ifrh"},
        {"empty vendor", args(chart, "", "vfr", out, "1"), 255, "vendor name"},
        {"vendor ..", args(chart, "..", "vfr", out, "1"), 255, "vendor name"},
        {"vendor with a slash", args(chart, "a/b", "vfr", out, "1"), 255, "vendor name"},
        {"vendor with a backslash", args(chart, "a\\b", "vfr", out, "1"), 255, "vendor name"},
        {"vendor with a line break", args(chart, "a\nb", "vfr", out, "1"), 255, "vendor name"},
        {"empty output folder", args(chart, "Me", "vfr", "", "1"), 255, "output folder"},
        {"count 0", args(chart, "Me", "vfr", out, "0"), 255, "anti-aliasing"},
        {"count 4x", args(chart, "Me", "vfr", out, "4x"), 255, "anti-aliasing"},
        {"border --", args(chart, "Me", "vfr", out, "1", {"--", "-", "-", "-"}), 255, "west border"},
        {"border 10x", args(chart, "Me", "vfr", out, "1", {"-", "-", "10x", "-"}), 255, "north border"},
        {"one rectangle value", args(chart, "Me", "vfr", out, "1", {"-", "-", "-", "-", "5"}), 255, "all four"},
        {"three rectangle values", args(chart, "Me", "vfr", out, "1", {"-", "-", "-", "-", "5", "6", "7"}), 255, "all four"},
        {"rectangle 1.5", args(chart, "Me", "vfr", out, "1", {"-", "-", "-", "-", "1.5", "0", "9", "9"}), 255, "whole numbers"},
        // In increasing order, west and east may not span more than half the globe either.
        {"borders 340 degrees apart", args(chart, "Me", "vfr", out, "1", {"-170", "170", "-", "-"}), 255,
         "the west border -170 and the east border 170 span 340 degrees"},
        // These pass the checks and fail only at the file.
        {"vendor in lower case", args(chart, "icao", "vfr", out, "1"), 1, "Error loading geotiff file"},
        {"vendor with one more letter", args(chart, "ICAOx", "vfr", out, "1"), 1, "Error loading geotiff file"},
        {"nine arguments, numbers", args(chart, "Me", "ifrh", out, "4", {"-20.5", "10", "50", "1e1"}), 1, "Error loading geotiff file"},
        {"borders 180 degrees apart", args(chart, "Me", "vfr", out, "1", {"-90", "90", "-", "-"}), 1, "Error loading geotiff file"},
        {"thirteen arguments", args(chart, "Me", "ifr", out, "2", {"-", "-", "-", "-", "0", "0", "5", "5"}), 1, "Error loading geotiff file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = runInProcess(c.arguments);
        EXPECT_EQ(result.first, c.status);
        EXPECT_NE(result.second.find(c.says), std::string::npos) << result.second;
        if (c.status == 255 && std::string(c.what) != "reserved vendor") {
            EXPECT_NE(result.second.find("<minX> <minY> <maxX> <maxY>"), std::string::npos);
        }
        EXPECT_FALSE(fs::exists(out));
    }
}

class ChartImportProgram : public testing::Test {
protected:
    void SetUp() override {
        program = cikit::builtChartImport();
        if (program.empty()) SKIP_OR_FAIL_IN_CI() << "the chartimport program is not built";
    }
    std::pair<std::string, int> runProgram(const std::vector<std::string>& arguments) {
        std::string command = cikit::quote(program);
        for (const std::string& a : arguments) command += " " + cikit::quote(a);
        return cikit::run(command);
    }
    std::string program;
};

// What a failed import may leave: no temporary file, and a list that names only tiles on disk.
void expectNoPartialFiles(const std::string& out, const std::string& listName) {
    std::set<int> onDisk;
    for (const std::string& name : cikit::filesBelow(out)) {
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
        IArea::BgType type;
        int index;
        if (parseBgFileName(fs::path(name).filename().string(), type, index)) onDisk.insert(index);
    }
    if (fs::exists(out + "/" + listName)) {
        const std::list<int> listed = parseBgFile(out + "/" + listName, nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(std::set<int>(listed.begin(), listed.end()), onDisk);
    }
}

TEST_F(ChartImportProgram, BadInputsSayWhatIsWrongAndLeaveNothingHalfWritten) {
    TempDir dir;
    struct Case {
        const char* what;
        std::string chart;
        std::string says;
    };
    const std::vector<Case> inputs = {
        {"not a TIFF", cikit::fixture("notatiff.tif"), "cannot be opened as a TIFF"},
        {"no georeferencing", cikit::fixture("nogeo.tif"), "no projection"},
        {"huge declared size", cikit::fixture("huge.tif"), "100000 x 100000"},
    };
    for (const Case& c : inputs) {
        SCOPED_TRACE(c.what);
        // The output folder exists with a file of its own: it stays exactly as it was.
        const std::string out = dir / c.what;
        fs::create_directories(out);
        std::ofstream(out + "/mine.txt") << "x";
        const auto result = runProgram({c.chart, "Me", "vfr", out, "1", "-", "-", "-", "-"});
        EXPECT_EQ(result.second, 1);
        EXPECT_NE(result.first.find(c.says), std::string::npos) << result.first;
        EXPECT_NE(result.first.find("Error loading geotiff file: " + c.chart), std::string::npos);
        EXPECT_EQ(cikit::filesBelow(out), std::vector<std::string>{"mine.txt"});
    }
}

// Lines of the output that start with "Error".
std::vector<std::string> errorLines(const std::string& output) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < output.size();) {
        const std::size_t end = std::min(output.find('\n', at), output.size());
        if (output.compare(at, 5, "Error") == 0) lines.push_back(output.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

TEST_F(ChartImportProgram, BordersTheWrongWayRoundAreRefusedBeforeAnythingIsWritten) {
    // geo.tif lies at 10..12 E, 48..49 N: borders inside it, but the wrong way round, kept no
    // pixel, and the import still reported success. West above east is what a chart across 180
    // takes: dateline.tif (179..181 E) keeps its two leaves either side of it.
    TempDir dir;
    struct Case {
        const char* what;
        std::string chart;
        std::vector<std::string> borders;  // west, east, north, south
        int status;
        std::string says;
        std::size_t tiles;
    };
    const std::vector<Case> cases = {
        {"north below south", "geo.tif", {"-", "-", "48.3", "48.7"}, 255,
         "Error: the north border 48.3 lies south of the south border 48.7", 0},
        {"west east of east", "geo.tif", {"10.9", "10.6", "-", "-"}, 255,
         "Error: the west border 10.9 lies east of the east border 10.6 (read across the 180 meridian they would "
         "span 359.7 degrees",
         0},
        {"across the 180 meridian", "dateline.tif", {"179.6", "-179.6", "-9.5", "-10"}, 0, "Writing image", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string out = dir / c.what;
        std::vector<std::string> arguments = {cikit::fixture(c.chart), "Me", "vfr", out, "1"};
        arguments.insert(arguments.end(), c.borders.begin(), c.borders.end());
        const auto result = runProgram(arguments);
        EXPECT_EQ(result.second, c.status) << result.first;
        EXPECT_NE(result.first.find(c.says), std::string::npos) << result.first;
        if (c.tiles == 0) {
            EXPECT_FALSE(fs::exists(out));
        } else {
            std::size_t tiles = 0;
            for (const std::string& name : cikit::filesBelow(out)) tiles += name.find(".png") != std::string::npos;
            EXPECT_EQ(tiles, c.tiles);
        }
    }
}

TEST_F(ChartImportProgram, OutputThatCannotBeWrittenStopsTheImport) {
    TempDir dir;
    // A regular file where the output folder goes, and an output folder whose parent is missing:
    // one message, naming the folder, and not the GeoTIFF's load error (the chart was fine).
    {
        struct Case {
            const char* what;
            std::string out;
            std::string why;
        };
        const std::vector<Case> cases = {
            {"a file in the way", dir.write("file-out", "x"), "a file of that name is in the way"},
            {"no parent", dir / "missing/out", "the folder it goes in does not exist"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const auto result = runProgram({cikit::fixture("overlap.tif"), "Me", "vfr", c.out, "1", "-", "-", "-", "-"});
            EXPECT_EQ(result.second, 1);
            EXPECT_EQ(errorLines(result.first),
                      std::vector<std::string>{"Error: cannot create the folder " + c.out + "/: " + c.why})
                << result.first;
        }
        EXPECT_EQ(TempDir::read(cases[0].out), "x");
        EXPECT_FALSE(fs::exists(dir / "missing"));
    }
    // A folder where one of the four tiles of zero.tif goes, the last or the second written: the
    // tiles before it are written and listed, nothing after it (though later tiles may already
    // be filled on other threads), and no temporary file stays. The order is that of a free run.
    std::vector<int> order;
    {
        const auto free = runProgram({cikit::fixture("zero.tif"), "Me", "vfr", dir / "free/", "1", "-", "-", "-", "-"});
        ASSERT_EQ(free.second, 0) << free.first;
        const std::string mark = "Writing image: ";
        for (std::size_t at = free.first.find(mark); at != std::string::npos; at = free.first.find(mark, at + 1)) {
            IArea::BgType type;
            int index;
            const std::size_t end = free.first.find("...", at);
            if (parseBgFileName(fs::path(free.first.substr(at + mark.size(), end - at - mark.size())).filename().string(),
                                type, index))
                order.push_back(index);
        }
        ASSERT_EQ(order.size(), 4u) << free.first;
    }
    for (const std::size_t blockedAt : {std::size_t{3}, std::size_t{1}}) {
        SCOPED_TRACE(blockedAt);
        const std::string out = dir / ("tile-out-" + std::to_string(blockedAt));
        const int blocked = order[blockedAt];
        const std::set<int> before(order.begin(), order.begin() + static_cast<long>(blockedAt));
        fs::create_directories(out + "/Me_Backgrounds/vfr_" + std::to_string(blocked) + ".png/inside");
        const auto result = runProgram({cikit::fixture("zero.tif"), "Me", "vfr", out + "/", "1", "-", "-", "-", "-"});
        EXPECT_EQ(result.second, 1);
        EXPECT_NE(result.first.find("cannot write the tile"), std::string::npos) << result.first;
        EXPECT_EQ(errorLines(result.first).size(), 1u) << result.first;
        expectNoPartialFiles(out, "zero.tif.bg");
        const std::list<int> listed = parseBgFile(out + "/zero.tif.bg", nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(std::set<int>(listed.begin(), listed.end()), before);
        EXPECT_TRUE(fs::exists(out + "/zero.tif.bg"));
        EXPECT_EQ(TempDir::read(out + "/Me_Backgrounds/dirty.ini"), "dirty = 1\n");
    }
}

TEST_F(ChartImportProgram, TrailingSlashOrNotGivesTheSameFiles) {
    TempDir dir;
    const std::string a = dir / "a", b = dir / "b";
    ASSERT_EQ(runProgram({cikit::fixture("overlap.tif"), "Me", "ifr", a, "1", "-", "-", "-", "-"}).second, 0);
    const auto result = runProgram({cikit::fixture("overlap.tif"), "Me", "ifr", b + "/", "1", "-", "-", "-", "-"});
    ASSERT_EQ(result.second, 0);
    EXPECT_NE(result.first.find("Writing image: " + b + "/Me_Backgrounds/ifr_"), std::string::npos) << result.first;
    const auto files = cikit::filesBelow(a);
    EXPECT_EQ(files, cikit::filesBelow(b));
    EXPECT_EQ(files.size(), 3u);  // the list, the dirty flag and one tile
    for (const std::string& name : files) EXPECT_EQ(TempDir::read(a + "/" + name), TempDir::read(b + "/" + name)) << name;
}

}  // namespace
