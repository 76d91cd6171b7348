// The dirty check and the rebuild of a vendor's parent images, on generated background sets:
// what lands on disk (compared with an independent numpy build through GDAL), the flag cleared
// once, a cancelled rebuild repeated, a failed write keeping the flag, and a set written by the
// chart import tool registered and built at the chart's start.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <set>

#include "chart/VendorBackgrounds.h"
#include "chart/area/AreaTree.h"
#include "common/IniFile.h"
#include "tools/gen/bgsets/BgSetGen.h"
#include "BackgroundTestKit.h"
#include "SkipOrFailInCi.h"
#include "TestPaths.h"

namespace fs = std::filesystem;

namespace {

std::string dirtyValue(const std::string& imageFolder) {
    return IniFile(imageFolder + "dirty.ini").get("", "dirty");
}

int runCommand(const std::string& command, std::string* output) {
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return -1;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output->append(buffer, n);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class BackgroundRebuild : public ::testing::Test {
protected:
    bgsetgen::Result generate(const std::string& vendor, double west, double east, double south, double north,
                              bool dirty = true) {
        bgsetgen::Options o;
        o.folder = bgkit::imagesFolder(app);
        o.vendor = vendor;
        o.west = west;
        o.east = east;
        o.south = south;
        o.north = north;
        o.dirty = dirty;
        bgsetgen::Result r = bgsetgen::writeBackgroundSet(o);
        EXPECT_TRUE(r.ok) << r.error;
        return r;
    }
    std::string vendorFolder(const std::string& vendor) { return bgVendorFolder(bgkit::imagesFolder(app), vendor); }
    std::list<int> commonList(const std::string& vendor, bool* common = nullptr) {
        return parseBgFile(bgkit::imagesFolder(app) + vendor + "Common.bg", nullptr, nullptr, nullptr, common, nullptr);
    }

    ChartTestApp app;
};

TEST_F(BackgroundRebuild, DirtyVendorIsRebuiltOnceAndMatchesAnIndependentBuild) {
    const auto leaves = generate("G", 10.0, 11.0, 47.0, 48.0);
    ASSERT_EQ(leaves.leaves.size(), 4u);
    // A second list of the vendor with an area outside the tree: left out, the rest is built.
    bgkit::writeList(bgkit::imagesFolder(app), "G_more.bg", "G", IArea::VFR, {leaves.leaves.front(), 500000});

    auto chart = bgkit::loadChart(app);
    bool common = false;
    const std::list<int> built = commonList("G", &common);
    EXPECT_TRUE(common);
    ASSERT_FALSE(built.empty());
    EXPECT_EQ(built.back(), 0);  // the root last
    EXPECT_EQ(std::set<int>(built.begin(), built.end()).size(), built.size());
    for (int index : built) EXPECT_TRUE(fs::exists(vendorFolder("G") + "vfr_" + std::to_string(index) + ".png")) << index;
    EXPECT_EQ(dirtyValue(vendorFolder("G")), "0");
    // The registry was reloaded with the new common list.
    const auto& sets = chart->getVendorBackgrounds().at("G");
    ASSERT_EQ(sets.size(), 3u);  // by path without case: "G_more", "G_vfr", "GCommon" ('_' < 'c')
    EXPECT_EQ(sets[2]->getBgFilePath(), bgkit::imagesFolder(app) + "GCommon.bg");
    EXPECT_TRUE(sets[2]->isCommon());
    EXPECT_FALSE(sets[0]->isCommon());
    EXPECT_EQ(chart->getCurrentBackgroundVendorName(), "");

    // Each parent image against numpy's, children read through GDAL.
    if (::access("/usr/bin/python3", X_OK) != 0 ||
        std::system("/usr/bin/python3 -c 'import numpy; from osgeo import gdal' >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "python3 with numpy and GDAL not available";
    }
    {
        std::ofstream description(app.dir / "parents.txt");
        description.precision(17);
        auto line = [&](char tag, int index) {
            IArea* a = chart->getArea(index);
            description << tag << ' ' << index << ' ' << a->getNWEdge().longitude << ' ' << a->getNWEdge().latitude
                        << ' ' << a->getSEEdge().longitude << ' ' << a->getSEEdge().latitude << '\n';
        };
        for (int index : built) {
            line('P', index);
            for (int c : static_cast<AreaNode*>(chart->getArea(index))->getChildren()) line('C', c);
        }
    }
    std::string output;
    const int status = runCommand("/usr/bin/python3 '" + testpaths::sourceDir() + "/tests/chart/mipmap_reference.py' '" +
                                      app.dir / "parents.txt" + "' '" + vendorFolder("G") + "vfr_' 512",
                                  &output);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output, "ok " + std::to_string(built.size()) + "\n");

    // The next start finds the flag cleared: nothing is built again.
    chart.reset();
    fs::remove(vendorFolder("G") + "vfr_0.png");
    chart = bgkit::loadChart(app);
    chart->dirtyCheckAndSync(false);
    EXPECT_FALSE(fs::exists(vendorFolder("G") + "vfr_0.png"));
    EXPECT_EQ(commonList("G"), built);
}

TEST_F(BackgroundRebuild, CancelAtLevelThreeLeavesTheFlagAndTheNextCheckRebuilds) {
    generate("G", 10.0, 10.5, 47.0, 47.5, false);
    auto chart = bgkit::loadChart(app);
    EXPECT_FALSE(fs::exists(bgkit::imagesFolder(app) + "GCommon.bg"));  // no flag, no rebuild

    std::ofstream(vendorFolder("G") + "dirty.ini") << "dirty = 2\n";  // any value but 0
    std::vector<std::wstring> seen;
    chart->setRebuildProgress([&](const std::wstring& text, double) {
        seen.push_back(text);
        return text.find(L"Processing level 3 of 7.") != std::wstring::npos;
    });
    chart->dirtyCheckAndSync(true);
    ASSERT_FALSE(seen.empty());
    EXPECT_NE(seen.front().find(L"Calculating MipMap levels for Background Charts...\nThis will take a long time.\n"),
              std::wstring::npos);
    EXPECT_FALSE(fs::exists(bgkit::imagesFolder(app) + "GCommon.bg"));
    EXPECT_EQ(dirtyValue(vendorFolder("G")), "2");
    EXPECT_EQ(chart->getVendorBackgrounds().at("G").size(), 1u);  // not reloaded

    chart->setRebuildProgress([](const std::wstring&, double) { return false; });
    chart->dirtyCheckAndSync(true);
    EXPECT_EQ(commonList("G").size(), 7u);  // one parent per level above the single leaf
    EXPECT_EQ(dirtyValue(vendorFolder("G")), "0");
    EXPECT_EQ(chart->getVendorBackgrounds().at("G").size(), 2u);
    // No background vendor was preferred before the forced check, and none is after it.
    EXPECT_EQ(chart->getCurrentBackgroundVendorName(), "");
}

TEST_F(BackgroundRebuild, ACommonListThatCannotBeWrittenKeepsTheFlag) {
    generate("G", 10.0, 10.5, 47.0, 47.5);
    // A folder in the common list's place: the list cannot replace it.
    fs::create_directories(bgkit::imagesFolder(app) + "GCommon.bg/keep");
    auto chart = bgkit::loadChart(app);
    EXPECT_TRUE(fs::exists(vendorFolder("G") + "vfr_0.png"));
    EXPECT_EQ(dirtyValue(vendorFolder("G")), "1");

    // Once it can be written, the next check completes and clears the flag.
    fs::remove_all(bgkit::imagesFolder(app) + "GCommon.bg");
    chart->dirtyCheckAndSync(true);
    EXPECT_EQ(dirtyValue(vendorFolder("G")), "0");
    EXPECT_EQ(commonList("G").size(), 7u);
}

TEST_F(BackgroundRebuild, OnlyACommonSetOrTheRootGiveAnEmptyCommonList) {
    auto chart = bgkit::loadChart(app);
    struct Case {
        const char* what;
        bool common;
        std::list<int> areas;
    };
    const Case cases[] = {{"only a common set", true, {5, 6}}, {"the root listed", false, {0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = bgkit::imagesFolder(app);
        bgkit::writeList(folder, "r.bg", "R", IArea::IFR, c.areas, c.common);
        VendorBackgrounds set(app.context.get(), folder + "r.bg", folder);
        ExtendedChart::BackgroundSets sets{&set};
        bool written = false;
        EXPECT_TRUE(chart->bgSync(&sets, nullptr, &written));
        EXPECT_TRUE(written);
        IArea::BgType kind = IArea::VFR;
        bool common = false;
        EXPECT_TRUE(parseBgFile(folder + "RCommon.bg", nullptr, nullptr, &kind, &common, nullptr).empty());
        EXPECT_EQ(kind, IArea::IFR);
        EXPECT_TRUE(common);
    }
}

// A set written by the chart import tool is registered at the chart's start and its parent
// images are built.
TEST_F(BackgroundRebuild, ImportedSetIsRegisteredAndBuiltAtStart) {
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "chartimport";
    if (ec || !fs::exists(program)) SKIP_OR_FAIL_IN_CI() << "the chartimport program is not built";
    std::string output;
    const std::string images = bgkit::imagesFolder(app);
    fs::create_directories(images);
    ASSERT_EQ(runCommand("'" + program.string() + "' '" + testpaths::testDataDir() + "/chartimport/geo.tif' Me vfr '" +
                             images + "' 1 - - - -",
                         &output),
              0)
        << output;
    ASSERT_EQ(dirtyValue(vendorFolder("Me")), "1");

    auto chart = bgkit::loadChart(app);
    const auto& registry = chart->getVendorBackgrounds();
    ASSERT_EQ(registry.count("Me"), 1u);
    ASSERT_EQ(registry.at("Me").size(), 2u);  // the import's list and the new common list
    EXPECT_EQ(registry.at("Me")[0]->getBgFilePath(), images + "geo.tif.bg");
    EXPECT_TRUE(registry.at("Me")[1]->isCommon());
    EXPECT_EQ(dirtyValue(vendorFolder("Me")), "0");
    const std::list<int> built = commonList("Me");
    ASSERT_FALSE(built.empty());
    EXPECT_EQ(built.back(), 0);
    for (int index : built) EXPECT_TRUE(fs::exists(vendorFolder("Me") + "vfr_" + std::to_string(index) + ".png"));
    EXPECT_EQ(chart->getVendorName(0), "Me");
}

}  // namespace
