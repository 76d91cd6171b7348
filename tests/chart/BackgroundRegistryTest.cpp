// Chart vendors and the registry of background sets, loaded from fixture folders on the null
// device: the vendor union, sets per vendor in scan order, what is not registered, the current
// vendor without chart data, and the vendor switch.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "chart/IIndexCorrectionCallback.h"
#include "chart/VendorBackgrounds.h"
#include "core/ICourseSource.h"
#include "tools/chartfixture/ChartFixture.h"
#include "BackgroundTestKit.h"

namespace {

std::string sci(const std::string& vendor, const std::string& location, const std::string& ident) {
    return "ChartVersion = 1\nVendor = " + vendor + "\nAreaName = " + location + "\nLocation = " + location +
           "\n---\nType = WAYPOINT\npub = 1\nIdent = " + ident + "\nLong = 11.6\nLat = 48.1\n";
}

std::vector<std::string> keys(const std::map<std::string, ExtendedChart::BackgroundSets>& m) {
    std::vector<std::string> out;
    for (const auto& entry : m) out.push_back(entry.first);
    return out;
}

std::vector<std::string> vendorList(ExtendedChart& chart) {
    std::vector<std::string> out;
    for (int i = 0; i < chart.getVendorCount(); ++i) out.push_back(chart.getVendorName(i));
    return out;
}

struct CountingCourse : ICourseSource {
    const CourseGuidance* getCurrentGuidance() const override { return nullptr; }
    std::string getCurrentProcedureTargetName() const override { return "---"; }
    void deleteAllProcedures() override { ++deleted; }
    int deleted = 0;
};

class BackgroundRegistry : public ::testing::Test {
protected:
    void subChart(const std::string& name, const std::string& vendor, const std::string& ident) {
        auto r = chartfixture::writeSubChart(sci(vendor, name, ident), app.dir / "ChartData", name + ".sci");
        ASSERT_TRUE(r.ok) << r.error;
    }
    ChartTestApp app;
};

TEST_F(BackgroundRegistry, VendorsAreTheUnionAndSetsKeepScanOrder) {
    subChart("a", "A", "AONE");
    subChart("c", "C", "CONE");
    const std::string images = bgkit::imagesFolder(app), logs = bgkit::logsFolder(app);
    bgkit::writeList(images, "b.bg", "B", IArea::VFR, {1});
    bgkit::writeList(images, "c_ifr.bg", "C", IArea::IFR, {2});
    bgkit::writeList(logs, "c_logs.bg", "C", IArea::VFR, {3});
    bgkit::writeList(images, "upper.BG", "U", IArea::VFR, {4});  // suffix in upper case
    // Vendor lines that would reach outside the images folder, or name none.
    bgkit::writeList(images, "dots.bg", "..", IArea::VFR, {5});
    bgkit::writeList(images, "slash.bg", "x/y", IArea::VFR, {5});
    bgkit::writeList(images, "back.bg", "x\\y", IArea::VFR, {5});
    app.dir.write("Images/empty.bg", "");
    std::filesystem::create_directories(images + "folder.bg");

    auto chart = bgkit::loadChart(app);
    EXPECT_EQ(vendorList(*chart), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(keys(chart->getVendorBackgrounds()), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_TRUE(chart->getVendorBackgrounds().at("A").empty());
    const auto& c = chart->getVendorBackgrounds().at("C");
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0]->getBgFilePath(), images + "c_ifr.bg");  // the images folder's first
    EXPECT_EQ(c[1]->getBgFilePath(), logs + "c_logs.bg");
    EXPECT_EQ(c[1]->getFolderPath(), logs + "C_Backgrounds/");
    EXPECT_EQ(chart->getCurrentVendorName(), "A");
    EXPECT_EQ(chart->getCurrentVendor(), 0);
    // The constructor leaves no background vendor preferred.
    EXPECT_EQ(chart->getCurrentBackgroundVendorName(), "");

    // A reload alone drops the empty entries and keeps the vendor list; an unknown name makes
    // the first vendor preferred.
    chart->deleteBackgrounds();
    chart->loadBackgrounds("Zulu");
    EXPECT_EQ(keys(chart->getVendorBackgrounds()), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(chart->getCurrentBackgroundVendorName(), "B");
    EXPECT_EQ(vendorList(*chart), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(BackgroundRegistry, NoChartVendorIsNotAvailable) {
    bgkit::writeList(bgkit::imagesFolder(app), "b.bg", "B", IArea::VFR, {1});
    auto chart = bgkit::loadChart(app);  // data.ini names A, which has no data at all
    EXPECT_EQ(vendorList(*chart), std::vector<std::string>{"B"});
    EXPECT_EQ(chart->getCurrentVendorName(), "n/A");
    EXPECT_EQ(chart->getCurrentVendor(), -1);
    EXPECT_EQ(chart->getVendorName(1), "");
}

TEST_F(BackgroundRegistry, SwitchingVendorsReloadsTheTreeAndPrefersItsBackgrounds) {
    subChart("a", "A", "AONE");
    subChart("c", "C", "CONE");
    bgkit::writeList(bgkit::imagesFolder(app), "b.bg", "B", IArea::VFR, {1});
    bgkit::writeList(bgkit::imagesFolder(app), "c.bg", "C", IArea::VFR, {1});
    CountingCourse course;
    app.context->courseSource = &course;
    auto chart = bgkit::loadChart(app);
    auto name = [&](int id) {
        IChartElement* e = chart->getChartElement(id);
        return e == nullptr ? std::string("<none>") : e->getIndicatedLabel(false, nullptr);
    };
    EXPECT_EQ(name(0), "AONE");

    chart->setCurrentVendor(0);  // already current: nothing happens
    EXPECT_EQ(course.deleted, 0);

    chart->setCurrentVendor(2);
    EXPECT_EQ(chart->getCurrentVendorName(), "C");
    EXPECT_EQ(chart->getCurrentBackgroundVendorName(), "C");
    EXPECT_EQ(course.deleted, 1);
    EXPECT_EQ(name(0), "CONE");
    EXPECT_EQ(chart->getMatchingChartElements("CON", 5), std::list<int>{0});
    EXPECT_TRUE(chart->getMatchingChartElements("AON", 5).empty());

    // B has backgrounds only: its empty chart entry becomes current, no elements.
    chart->setCurrentVendor(1);
    EXPECT_EQ(chart->getCurrentVendor(), 1);
    EXPECT_EQ(chart->getCurrentBackgroundVendorName(), "B");
    EXPECT_EQ(name(0), "<none>");

    // After a reload the registry has no entry for A: the preferred background vendor stays.
    chart->deleteBackgrounds();
    chart->loadBackgrounds("C");
    chart->setCurrentVendor(0);
    EXPECT_EQ(chart->getCurrentVendorName(), "A");
    EXPECT_EQ(chart->getCurrentBackgroundVendorName(), "C");
    EXPECT_EQ(name(0), "AONE");

    chart->setCurrentVendor(7);  // no such index
    EXPECT_EQ(chart->getCurrentVendorName(), "A");
    app.context->courseSource = nullptr;
}

TEST(VendorBackgrounds, PathsLeavesAndDeletion) {
    TempDir dir;
    const std::string folder = dir.path() + "/";
    ASSERT_TRUE(writeBgFile(folder + "x.bg", "X", IArea::IFRH, false, {42, 100, 9, 42}));
    VendorBackgrounds set(nullptr, folder + "x.bg", folder);
    EXPECT_EQ(set.getVendor(), "X");
    EXPECT_EQ(set.getFolderPath(), folder + "X_Backgrounds/");
    EXPECT_EQ(set.getBackgroundTexturePath(IArea::IFRH, 42), folder + "X_Backgrounds/ifrh_42.png");
    EXPECT_EQ(set.getBackgroundTexturePath(IArea::NONE, 42), folder + "X_Backgrounds/42.png");
    EXPECT_TRUE(set.isBackgroundTextureLoadable(IArea::IFRH, 9));
    EXPECT_FALSE(set.isBackgroundTextureLoadable(IArea::VFR, 9));
    EXPECT_FALSE(set.isBackgroundTextureLoadable(IArea::IFRH, 10));
    // Once each, ordered by decimal text.
    EXPECT_EQ(set.calculateLeafList(), (std::list<int>{100, 42, 9}));

    // A list that ends before its kind line is kind 5 and common, with no areas.
    dir.write("k5.bg", "K\n");
    VendorBackgrounds none(nullptr, folder + "k5.bg", folder);
    EXPECT_EQ(none.getBgType(), bglist::kNoKind);
    EXPECT_TRUE(none.isCommon());
    EXPECT_TRUE(none.calculateLeafList().empty());

    // Deletion removes the list and the listed images of the set's kind only.
    dir.write("K_Backgrounds/ifrh_7.png", "x");
    dir.write("K_Backgrounds/vfr_7.png", "x");
    ASSERT_TRUE(writeBgFile(folder + "v.bg", "K", IArea::VFR, false, {7}));
    VendorBackgrounds vfr(nullptr, folder + "v.bg", folder);
    vfr.deleteFromStorage();
    EXPECT_FALSE(std::filesystem::exists(folder + "v.bg"));
    EXPECT_FALSE(std::filesystem::exists(folder + "K_Backgrounds/vfr_7.png"));
    EXPECT_TRUE(std::filesystem::exists(folder + "K_Backgrounds/ifrh_7.png"));
}

}  // namespace

// A sub-chart added or removed while the program runs: read again in place, keeping the vendor in
// use, and the flight plan kept as long as the sub-charts that stay keep their indexes.
TEST_F(BackgroundRegistry, ReloadingSubChartsKeepsTheVendorAndThePlanWhileIdsStay) {
    subChart("b", "B", "BONE");
    subChart("c", "C", "CONE");
    CountingCourse course;
    app.context->courseSource = &course;
    auto chart = bgkit::loadChart(app);  // data.ini names A, which has no data: B is taken
    for (int v = 0; v < chart->getVendorCount(); ++v)
        if (chart->getVendorName(v) == "C") chart->setCurrentVendor(v);
    course.deleted = 0;
    auto name = [&](int id) {
        IChartElement* e = chart->getChartElement(id);
        return e == nullptr ? std::string("<none>") : e->getIndicatedLabel(false, nullptr);
    };

    subChart("d", "C", "DONE");  // after c: c keeps index 0
    chart->reloadSubCharts();
    EXPECT_EQ(chart->getCurrentVendorName(), "C");
    EXPECT_EQ(name(composeElementId(0, 0)), "CONE");
    EXPECT_EQ(name(composeElementId(1, 0)), "DONE");
    EXPECT_EQ(chart->getMatchingChartElements("DON", 5), std::list<int>{composeElementId(1, 0)});
    EXPECT_EQ(course.deleted, 0);

    std::filesystem::remove(app.dir / "ChartData/d.sci");  // the last one goes: c stays
    chart->reloadSubCharts();
    EXPECT_EQ(chart->getStaticElementCount(), 1);
    EXPECT_EQ(course.deleted, 0);

    subChart("a", "C", "AONE");  // before c: c moves to index 1, the plan's ids are wrong now
    chart->reloadSubCharts();
    EXPECT_EQ(name(composeElementId(1, 0)), "CONE");
    EXPECT_EQ(course.deleted, 1);
    app.context->courseSource = nullptr;
}
