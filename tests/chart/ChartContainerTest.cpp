// The chart container on the null device: sub-charts found per vendor, element ids, the update
// box, the static data file of the first load, the reload after a failed check, the element cache
// and the user-made elements with their files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "chart/ExtendedChart.h"
#include "chart/IChartElementFactory.h"
#include "chart/MarkElement.h"
#include "chart/SubChart.h"
#include "chart/WaypointElement.h"
#include "chart/area/AreaTree.h"
#include "common/IniFile.h"
#include "common/mathUtils.h"
#include "gui/CMBox.h"
#include "tools/chartfixture/ChartFixture.h"
#include "ChartTestContext.h"
#include "TestShapeElement.h"

namespace fs = std::filesystem;

namespace {

std::string sci(const std::string& vendor, const std::string& location) {
    return "ChartVersion = 1\nVendor = " + vendor + "\nAreaName = " + location + "\nLocation = " + location + "\n";
}

std::string waypoint(const std::string& ident, double lon, double lat) {
    return "---\nType = WAYPOINT\npub = 1\nIdent = " + ident + "\nLong = " + std::to_string(lon) +
           "\nLat = " + std::to_string(lat) + "\n";
}

class ChartContainer : public ::testing::Test {
protected:
    void fixture(const std::string& sciName, const std::string& description) {
        auto r = chartfixture::writeSubChart(description, app.dir / "ChartData", sciName);
        ASSERT_TRUE(r.ok) << r.error;
    }
    std::unique_ptr<ExtendedChart> load() {
        return std::make_unique<ExtendedChart>(app.context.get(), true, nullptr, 100000, 80);
    }
    int messageBoxes() {
        int n = 0;
        for (auto* child : app.device->getGUIEnvironment()->getRootGUIElement()->getChildren())
            if (dynamic_cast<CMBox*>(child) != nullptr) ++n;
        return n;
    }
    std::string customFile(int id) { return app.dir / ("customElements/e" + std::to_string(id) + ".ini"); }
    int addMark(ExtendedChart& chart, const std::string& name, double lon, double lat) {
        IniFile ini;
        ini.set("", "Type", "MARK");
        ini.set("", "Name", name);
        ini.set("", "Long", std::to_string(lon));
        ini.set("", "Lat", std::to_string(lat));
        return chart.addCustomChartElementFromIni(&ini);
    }
    std::string nameOf(ExtendedChart& chart, int id) {
        IChartElement* e = chart.getChartElement(id);
        return e == nullptr ? std::string("<none>") : e->getIndicatedLabel(false, nullptr);
    }

    ChartTestApp app;
};

}  // namespace

TEST_F(ChartContainer, VendorsSubChartIndexesAndIds) {
    fixture("a1.sci", sci("A", "a1") + waypoint("AONE", 11.6, 48.1));
    fixture("a2.sci", sci("A", "a2") + waypoint("ATWO", 11.7, 48.2) + waypoint("ATHREE", 11.8, 48.3));
    fixture("b1.sci", sci("B", "b1") + waypoint("BONE", 8.5, 50.0));
    fixture("c.SCI", sci("A", "c") + waypoint("UPPER", 1, 1));  // upper case: not a sub-chart
    app.dir.write("ChartData/d.sci", "Vendor = A\nLocation = /etc\n");        // outside: skipped
    app.dir.write("ChartData/e.sci", "Vendor = A\nLocation = a1/../../x\n");  // outside: skipped

    auto chart = load();
    EXPECT_EQ(chart->getVendorCount(), 2);
    EXPECT_EQ(chart->getCurrentVendorName(), "A");
    ASSERT_EQ(chart->currentSubCharts().size(), 2u);
    EXPECT_EQ(chart->getStaticElementCount(), 3);
    EXPECT_EQ(nameOf(*chart, composeElementId(0, 0)), "AONE");
    EXPECT_EQ(nameOf(*chart, composeElementId(1, 1)), "ATHREE");
    EXPECT_EQ(chart->getChartElement(composeElementId(1, 2)), nullptr);
    EXPECT_EQ(chart->getChartElement(composeElementId(2, 0)), nullptr);
    EXPECT_EQ(messageBoxes(), 0);

    // Names, areas and vicinity answer with sub-chart ids.
    EXPECT_EQ(chart->getMatchingChartElements("ATH", 10), std::list<int>{composeElementId(1, 1)});
    EXPECT_EQ(chart->findChartElementsInVicinity({11.6, 48.1}, 5, false, true).front(), composeElementId(0, 0));
    EXPECT_EQ(chart->getArea(431576), nullptr);
    EXPECT_EQ(chart->getArea(-1), nullptr);
    EXPECT_NE(chart->getArea(18171), nullptr);
    EXPECT_EQ(chart->getChartElementFactory(static_cast<IChartElement::Type>(10)), nullptr);
    EXPECT_EQ(chart->getName(), "Extended Chart");
    EXPECT_FALSE(chart->Sync());
    chart.reset();

    // A vendor that has no sub-chart: the first in byte order.
    app.dir.write("data/data.ini", "Vendor = Zulu\n");
    EXPECT_EQ(load()->getCurrentVendorName(), "A");
    app.dir.write("data/data.ini", "Vendor = B\n");
    chart = load();
    EXPECT_EQ(nameOf(*chart, 0), "BONE");
}

TEST_F(ChartContainer, DamagedOffsetTablesAskForOneUpdate) {
    fixture("good.sci", sci("A", "good") + waypoint("GOOD", 11.6, 48.1));
    fixture("v1.sci", sci("A", "v1") + waypoint("VONE", 11.6, 48.1));
    fixture("down.sci", sci("A", "down") + waypoint("D1", 11.6, 48.1) + waypoint("D2", 11.6, 48.1));
    fixture("huge.sci", sci("A", "huge") + waypoint("H", 11.6, 48.1));
    fixture("past.sci", sci("A", "past") + waypoint("P", 11.6, 48.1));
    auto le = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    app.dir.write("ChartData/v1/ElementOffsets.dat", le(1) + le(1) + le(0));
    app.dir.write("ChartData/down/ElementOffsets.dat", le(2) + le(2) + le(40) + le(0));
    app.dir.write("ChartData/huge/ElementOffsets.dat", le(2) + le(0x7FFFFFFF) + le(0));
    app.dir.write("ChartData/past/ElementOffsets.dat", le(2) + le(1) + le(100000));

    auto chart = load();
    EXPECT_EQ(messageBoxes(), 1);
    int updates = 0;
    for (SubChart* s : chart->currentSubCharts()) {
        updates += s->isFormatUpdateRequired();
        if (s->getName() == "good") {
            EXPECT_FALSE(s->isFormatUpdateRequired());
            EXPECT_EQ(s->getElementCount(), 1u);
        } else {
            EXPECT_EQ(s->getElementCount(), 0u) << s->getName();
        }
    }
    EXPECT_EQ(updates, 4);
}

TEST_F(ChartContainer, RecordsThatGiveNoElement) {
    // An unknown type, an airspace and a waypoint cut short, an empty record.
    fixture("r.sci", sci("A", "r") + waypoint("OK", 11.6, 48.1) + "---\nHex = 0c000000 00\n" +
                         "---\nHex = 00000000 00000000\n" + "---\nHex = 03000000 0000\n" + "---\nHex = \n" +
                         waypoint("LAST", 11.6, 48.1));
    auto chart = load();
    EXPECT_EQ(nameOf(*chart, 0), "OK");
    testing::internal::CaptureStdout();
    for (int local = 1; local <= 4; ++local) EXPECT_EQ(chart->getChartElement(local), nullptr) << local;
    for (int local = 1; local <= 4; ++local) chart->getChartElement(local);
    const std::string said = testing::internal::GetCapturedStdout();
    // The damaged records are reported once, by the first of them.
    EXPECT_NE(said.find("the record of element 2 (AIRSPACE) is shorter than its contents"), std::string::npos) << said;
    EXPECT_EQ(said.find("is shorter than its contents"), said.rfind("is shorter than its contents")) << said;
    EXPECT_EQ(nameOf(*chart, 5), "LAST");
    EXPECT_EQ(chart->getChartElement(6), nullptr);
}

TEST_F(ChartContainer, StaticDataWrittenAtFirstLoadAndRecalculatedWhenNeeded) {
    fixture("a.sci", sci("A", "a") + waypoint("ONE", 11.6, 48.1) + waypoint("TWO", 12.6, 47.1));
    const std::string acc = app.dir / "ChartData/a/AreaLeafesAcc.dat";
    EXPECT_FALSE(fs::exists(acc));
    load();
    ASSERT_TRUE(fs::exists(acc));
    EXPECT_EQ(IniFile(acc + ".dirty").get("", "dirty"), "0");
    const std::string first = TempDir::read(acc);

    // Read back at the next load: the leaves carry the bytes (the check passes, one load).
    auto chart = load();
    EXPECT_EQ(chart->getLoadCount(), 1);
    auto* leaf = static_cast<AreaLeaf*>(chart->getArea(18171));
    ASSERT_EQ(leaf->elementIds.size(), 1u);
    EXPECT_EQ(leaf->staticData[0], 3);
    chart.reset();

    // A flag left at "1" and a file of version 1 are calculated again.
    for (const char* damage : {"flag", "version"}) {
        if (std::string(damage) == "flag")
            app.dir.write("ChartData/a/AreaLeafesAcc.dat.dirty", "dirty = 1\n");
        else
            app.dir.write("ChartData/a/AreaLeafesAcc.dat", std::string("\x01\0\0\0", 4));
        load();
        EXPECT_EQ(TempDir::read(acc), first) << damage;
        EXPECT_EQ(IniFile(acc + ".dirty").get("", "dirty"), "0") << damage;
    }

    // Too few bytes for a leaf: the check fails and everything is loaded once more.
    std::string shortRecord = first.substr(0, 4) + first.substr(4, 4) + std::string("\x01\0\0\0", 4);
    app.dir.write("ChartData/a/AreaLeafesAcc.dat", shortRecord);
    app.context->terrainStartupFlags.clear();
    chart = load();
    EXPECT_EQ(chart->getLoadCount(), 2);
    EXPECT_EQ(app.context->terrainStartupFlags, "10");
    EXPECT_EQ(TempDir::read(acc), first);
}

TEST_F(ChartContainer, CacheMissesCapacitiesAndLowMemory) {
    fixture("a.sci", sci("A", "a") + waypoint("ONE", 11.6, 48.1));
    auto chart = load();
    ASSERT_NE(chart->getChartElement(0), nullptr);
    const int misses = chart->getElementCacheMissCount();
    chart->getChartElement(0);
    EXPECT_EQ(chart->getElementCacheMissCount(), misses);
    chart->getChartElement(composeElementId(7, 0));  // no element, still a miss
    EXPECT_EQ(chart->getElementCacheMissCount(), misses + 1);
    chart->deleteCache();
    EXPECT_EQ(chart->getElementCacheMissCount(), misses + 1);
    EXPECT_EQ(chart->getElementCacheCapacity(), 100000);
    chart->OnMustFreeMemory();
    EXPECT_EQ(chart->getElementCacheCapacity(), 90000);
    EXPECT_EQ(chart->getBackgroundCacheCapacity(0), 72);
    EXPECT_EQ(static_cast<ChartTestTerrain*>(chart->getTerrainManager())->freed, 1);
    EXPECT_FALSE(static_cast<ChartTestTerrain*>(chart->getTerrainManager())->paused);
    for (int i = 0; i < 20; ++i) chart->OnMustFreeMemory();
    EXPECT_EQ(chart->getElementCacheCapacity(), 40000);
    EXPECT_EQ(chart->getBackgroundCacheCapacity(4), 32);
}

TEST_F(ChartContainer, UserMadeElementsAddReplaceDeleteWithTheirFiles) {
    auto chart = load();
    EXPECT_EQ(addMark(*chart, "M1", 11.6, 48.1), -1);
    EXPECT_EQ(addMark(*chart, "M2", 12.6, 48.1), -2);
    EXPECT_EQ(addMark(*chart, "M3", 13.6, 48.1), -3);
    EXPECT_TRUE(fs::exists(customFile(-1)) && fs::exists(customFile(-3)));
    EXPECT_EQ(chart->getCustomElementCount(), 3);

    // Replace -2 by a waypoint: found by name and in its new place only.
    IniFile wp;
    wp.set("", "Type", "WAYPOINT");
    wp.set("", "Ident", "MYWPT");
    wp.set("", "pub", "1");
    wp.set("", "Long", "9.3");
    wp.set("", "Lat", "50.3");
    chart->setCustomChartElementFromIni(&wp, -2);
    EXPECT_EQ(IniFile(customFile(-2)).get("", "Type"), "WAYPOINT");
    EXPECT_EQ(chart->getMatchingChartElements("MYW", 5), std::list<int>{-2});
    EXPECT_TRUE(chart->findChartElementsInVicinity({12.6, 48.1}, 5, false, false).empty());
    EXPECT_EQ(chart->findChartElementsInVicinity({9.3, 50.3}, 5, false, false), std::list<int>{-2});

    // Out of range: nothing; -4 adds.
    chart->setCustomChartElementFromIni(&wp, -5);
    EXPECT_FALSE(fs::exists(customFile(-5)));
    EXPECT_EQ(chart->getCustomElementCount(), 3);

    // Delete -1: the last file moves into its place in one step.
    chart->deleteCustomChartElement(-1);
    EXPECT_EQ(chart->getCustomElementCount(), 2);
    EXPECT_FALSE(fs::exists(customFile(-3)));
    EXPECT_EQ(IniFile(customFile(-1)).get("", "Name"), "M3");
    EXPECT_EQ(nameOf(*chart, -1), "M3");
    EXPECT_EQ(chart->getChartElement(-3), nullptr);
    EXPECT_EQ(chart->findChartElementsInVicinity({13.6, 48.1}, 5, false, false), std::list<int>{-1});
    EXPECT_TRUE(chart->findChartElementsInVicinity({11.6, 48.1}, 5, false, false).empty());
    // Delete the last one: removed, nothing renamed.
    chart->deleteCustomChartElement(-2);
    EXPECT_FALSE(fs::exists(customFile(-2)));
    EXPECT_TRUE(chart->getMatchingChartElements("MYW", 5).empty());
    EXPECT_EQ(chart->getCustomElementCount(), 1);
    chart->deleteCustomChartElement(-2);  // outside -N..-1: nothing
    EXPECT_EQ(chart->getCustomElementCount(), 1);

    // A finished element: found at once by id and area, by name after the next load.
    auto* w = new WaypointElement();
    w->identifier = "DIRECT";
    w->position = {8.6, 47.6};
    EXPECT_EQ(chart->addCustomChartElement(w), -2);
    EXPECT_EQ(chart->getChartElement(-2), w);
    EXPECT_EQ(chart->findChartElementsInVicinity({8.6, 47.6}, 2, false, false), std::list<int>{-2});
    EXPECT_TRUE(chart->getMatchingChartElements("DIRECT", 5).empty());
    EXPECT_EQ(chart->addCustomChartElement(nullptr), 0);
    chart = load();
    EXPECT_EQ(chart->getCustomElementCount(), 2);
    EXPECT_EQ(chart->getMatchingChartElements("DIRECT", 5), std::list<int>{-2});
}

TEST_F(ChartContainer, UserMadeFilesWithGapsFailuresAndFilesInTheWay) {
    const auto mark = [](const std::string& name) { return "Type = MARK\nName = " + name + "\nLong = 1\nLat = 1\n"; };
    app.dir.write("customElements/e-1.ini", mark("one"));
    app.dir.write("customElements/e-2.ini", mark("two"));
    app.dir.write("customElements/e-4.ini", mark("four"));
    auto chart = load();
    EXPECT_EQ(chart->getCustomElementCount(), 2);

    // The new -3 fills the gap; the next add finds e-4.ini in its way and keeps it aside.
    EXPECT_EQ(addMark(*chart, "three", 2, 2), -3);
    EXPECT_EQ(addMark(*chart, "new four", 3, 3), -4);
    EXPECT_EQ(IniFile(customFile(-4)).get("", "Name"), "new four");
    EXPECT_EQ(IniFile(customFile(-4) + ".kept1").get("", "Name"), "four");

    // A delete whose rename fails changes nothing.
    fs::remove(customFile(-4));
    chart->deleteCustomChartElement(-1);
    EXPECT_EQ(chart->getCustomElementCount(), 4);
    EXPECT_TRUE(fs::exists(customFile(-1)));
    EXPECT_EQ(nameOf(*chart, -1), "one");

    // A save that fails: no id, nothing in memory.
    fs::remove_all(app.dir / "customElements");
    app.dir.write("customElements", "a file where the folder should be");
    EXPECT_EQ(addMark(*chart, "lost", 4, 4), 0);
    EXPECT_EQ(chart->getCustomElementCount(), 4);
    IniFile replacement;
    replacement.set("", "Type", "MARK");
    replacement.set("", "Name", "replaced");
    chart->setCustomChartElementFromIni(&replacement, -2);
    EXPECT_EQ(nameOf(*chart, -2), "two");
}

TEST_F(ChartContainer, AirportCodesFindTheirElementByIataCode) {
    fixture("a.sci", sci("A", "a") + waypoint("EDDM", 11.8, 48.35));
    static const std::map<std::string, std::string> codes = {{"MUC", "EDDM"}, {"XXX", "NONE"}};
    app.context->airportCodeTable = []() -> const std::map<std::string, std::string>& { return codes; };
    auto chart = load();
    EXPECT_EQ(chart->getMatchingChartElements("MUC", 5), std::list<int>{0});
    EXPECT_TRUE(chart->getMatchingChartElements("XXX", 5).empty());
}

// A segment enters the leaves of its ends and of its 10 km samples in between.
TEST_F(ChartContainer, UserMadeSegmentEntersTheLeavesAlongIt) {
    auto chart = load();
    const int id = chart->addCustomChartElement(
        new TestShapeElement(IChartElement::AIRWAY_SEGMENT, {{10.9, 48.25}, {12.1, 48.25}}));
    ASSERT_EQ(id, -1);
    for (int leaf : {18165, 18170, 18171, 18244}) {
        auto* area = static_cast<AreaLeaf*>(chart->getArea(leaf));
        ASSERT_EQ(area->elementIds.size(), 1u) << leaf;
        EXPECT_EQ(area->elementIds[0], -1);
        EXPECT_EQ(area->staticData[0], IChartElement::AIRWAY_SEGMENT);
    }
    EXPECT_TRUE(static_cast<AreaLeaf*>(chart->getArea(18167))->elementIds.empty());
}

// The corridor query of the chart: every element found gets its three distances, checked against
// the great-circle distances of the element and its foot point on the axis (to 1 %: the query
// measures east-west in the plane of the corridor's start); found ids take the new distances over
// what the caller's map held, and the rest of the map stays.
TEST_F(ChartContainer, CorridorGivesAllThreeDistancesAndOverwritesFoundIds) {
    fixture("a.sci", sci("A", "a") + waypoint("EAST", 11.05, 48.2) + waypoint("WEST", 10.8, 48.3) +
                         waypoint("FAR", 11.5, 48.25));
    auto chart = load();
    const int east = composeElementId(0, 0), west = composeElementId(0, 1), far = composeElementId(0, 2);
    const ChartPosition from{11.0, 48.0}, to{11.0, 48.5};
    std::map<int, IChartElementSource::CorridorDistances> out;
    out[east] = {1.0, 2.0, 3.0};
    out[-77] = {4.0, 5.0, 6.0};
    chart->findChartElementsInCartesianCorridor(out, from, to, 20.0, [](int, unsigned char*) { return true; });
    ASSERT_EQ(out.size(), 3u);
    struct Expected {
        int id;
        ChartPosition position, foot;  // the element and its foot point on the axis
    };
    const Expected found[] = {{east, {11.05, 48.2}, {11.0, 48.2}}, {west, {10.8, 48.3}, {11.0, 48.3}}};
    for (const Expected& e : found) {
        SCOPED_TRACE(e.id);
        ASSERT_EQ(out.count(e.id), 1u);
        const IChartElementSource::CorridorDistances& d = out[e.id];
        const double along = calcDistance2(from, e.foot), cross = calcDistance2(e.foot, e.position);
        EXPECT_NEAR(d.alongTrack, along, 0.01 * along);
        EXPECT_NEAR(d.crossTrack, cross, 0.01 * cross);
        const double straight = calcDistance2(from, e.position);
        EXPECT_NEAR(d.distance, straight, 0.01 * straight);
    }
    EXPECT_EQ(out[-77].crossTrack, 6.0);
    EXPECT_EQ(out.count(far), 0u);

    // A second leg, further east: its element joins, the first leg's entries stay as they were.
    const IChartElementSource::CorridorDistances before = out[west];
    chart->findChartElementsInCartesianCorridor(out, {11.5, 48.0}, {11.5, 48.5}, 20.0,
                                                [](int, unsigned char*) { return true; });
    EXPECT_EQ(out.size(), 4u);
    ASSERT_EQ(out.count(far), 1u);
    EXPECT_NEAR(out[far].crossTrack, 0.0, 1.0);
    EXPECT_EQ(out[west].crossTrack, before.crossTrack);
}
