// The airspace fill of a height point call: the crossings of a path with the airspaces of a small
// chart (starting or ending inside, re-entered, an airspace met in two leaves, two-point outlines
// and skipped classes), the fill resumed after its budget, and the splice of a finished fill.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <map>
#include <memory>
#include <vector>

#include "ChartTestContext.h"
#include "NullChart.h"
#include "TempDir.h"
#include "chart/AirspaceElement.h"
#include "chart/PointCall.h"
#include "chart/area/AreaTree.h"
#include "common/mathUtils.h"
#include "core/IScreenServices.h"

namespace point_call_test {

// Two leaves under a world root: 10-10.5 E and 10.5-11 E, 48-47.5 N.
struct AirspaceChart : NullChart {
    AirspaceChart() : root({0.0, 90.0}, {360.0, -90.0}, -1), west({10.0, 48.0}, {10.5, 47.5}, 0), east({10.5, 48.0}, {11.0, 47.5}, 0) {
        root.addChild(1);
        root.addChild(2);
    }
    IArea* getArea(int index) override {
        ++areaLookups;
        return index == 0 ? static_cast<IArea*>(&root) : index == 1 ? &west : index == 2 ? &east : nullptr;
    }
    IChartElement* getChartElement(int id) override {
        ++elementLookups[id];
        auto it = airspaces.find(id);
        return it == airspaces.end() ? nullptr : it->second.get();
    }
    // An airspace over the box (or the given outline) entered into the leaves named.
    void add(int id, const std::string& airspaceClass, std::vector<ChartPosition> outline, std::vector<AreaLeaf*> leaves) {
        auto airspace = std::make_unique<AirspaceElement>();
        airspace->airspaceClass = airspaceClass;
        airspace->vertices = std::move(outline);
        airspace->recalculateBoundingBox();
        char statics[3];
        airspace->writeStaticData(statics);
        for (AreaLeaf* leaf : leaves) {
            leaf->elementIds.push_back(id);
            leaf->staticData.insert(leaf->staticData.end(), statics, statics + 3);
        }
        airspaces[id] = std::move(airspace);
    }
    static std::vector<ChartPosition> box(double w, double e) { return {{w, 47.9}, {e, 47.9}, {e, 47.6}, {w, 47.6}}; }
    AreaNode root;
    AreaLeaf west, east;
    std::map<int, std::unique_ptr<AirspaceElement>> airspaces;
    std::map<int, int> elementLookups;
    int areaLookups = 0;
};

struct Screen : IScreenServices {
    void setMessage(void*, std::wstring, MESSAGECOLOR, int) override {}
    void setMessage(void*, std::string, MESSAGECOLOR, int) override {}
    void removeMessage(void*) override {}
    bool getMessagesHidden() const override { return false; }
    void setMessagesHidden(bool) override {}
    void Render() override {}
    void RenderAfterGUI() override {}
    void processEvent(const irr::SEvent&) override {}
    void updateSensors() override {}
    void OnSensorChanged() override {}
    void showHelpPage(const std::string&) override {}
    IChart* getChartContainer() override { return chart; }
    bool isIrrelevantAirspace(const std::string& name) const override { return name == "CTA"; }
    IChart* chart = nullptr;
};

struct Fill : ::testing::Test {
    void SetUp() override {
        device = irr::createDevice(irr::video::EDT_NULL);
        context = std::make_unique<ChartTestContext>(device, folder.path());
        screen.chart = &chart;
        context->screen = &screen;
        chart.add(1, "E", AirspaceChart::box(10.105, 10.305), {&chart.west});
        chart.add(2, "TP", AirspaceChart::box(10.0, 10.9), {&chart.west, &chart.east});
        chart.add(3, "E", {{10.0, 47.75}, {10.9, 47.75}}, {&chart.west, &chart.east});  // two points
        chart.add(4, "E", AirspaceChart::box(10.405, 10.805), {&chart.west, &chart.east});
        chart.add(5, "CTA", AirspaceChart::box(10.0, 10.9), {&chart.west, &chart.east});  // not shown
    }
    void TearDown() override {
        context->screen = nullptr;
        context.reset();
        device->drop();
    }
    // A call along 47.75 N through the given longitudes.
    std::unique_ptr<PointCall> path(const std::vector<double>& longitudes) {
        auto call = std::make_unique<PointCall>(nullptr, static_cast<unsigned>(longitudes.size()), 0.01, 1000.0);
        for (size_t i = 0; i < longitudes.size(); ++i) call->positions[i] = {longitudes[i], 47.75};
        return call;
    }
    static std::vector<std::vector<int>> crossings(const PointCall& call) {
        std::vector<std::vector<int>> out;
        for (const SideAirspace& a : call.airspaces) out.push_back({a.elementId, a.firstPoint, a.lastPoint});
        return out;
    }
    TempDir folder;
    irr::IrrlichtDevice* device = nullptr;
    std::unique_ptr<ChartTestContext> context;
    AirspaceChart chart;
    Screen screen;
};

std::vector<double> eastwards(int n) {
    std::vector<double> lon;
    for (int i = 0; i < n; ++i) lon.push_back(10.0 + 0.01 * i);
    return lon;
}

TEST_F(Fill, CrossingsAlongThePath) {
    // Straight through: in at point 11, out at 31; the airspace in both leaves is met once.
    auto through = path(eastwards(91));
    EXPECT_FALSE(through->isFilled());
    through->fillAirspaceList(context.get());
    EXPECT_TRUE(through->isFillingFinished());
    EXPECT_EQ(crossings(*through), (std::vector<std::vector<int>>{{1, 11, 31}, {4, 41, 81}}));
    EXPECT_EQ(chart.elementLookups[4], 1);
    EXPECT_EQ(chart.elementLookups[2], 0);  // "TP" and "CTA" are passed over on their static class
    EXPECT_EQ(chart.elementLookups[5], 0);

    // Starting inside, leaving, coming back, and ending inside another.
    std::vector<double> lon{10.2, 10.21, 10.22, 10.23, 10.24, 10.35, 10.35, 10.35, 10.35, 10.35,
                            10.25, 10.25, 10.25, 10.25, 10.25};
    for (int i = 0; i < 15; ++i) lon.push_back(10.6);
    auto wandering = path(lon);
    EXPECT_TRUE(wandering->continueAirspaceFill(context.get(), 300.0));
    EXPECT_EQ(crossings(*wandering), (std::vector<std::vector<int>>{{1, 0, 5}, {1, 10, 15}, {4, 15, 29}}));
    EXPECT_TRUE(wandering->continueAirspaceFill(context.get(), 300.0));  // finished: at once
    EXPECT_EQ(wandering->airspaces.size(), 3u);

    // West of Greenwich counts from 360: no leaf there, nothing found, no crash.
    auto west = path({-10.0, -9.9});
    west->fillAirspaceList(context.get());
    EXPECT_TRUE(west->airspaces.empty());
}

// A fill with its budget always spent still ends, one step per call, with what one go finds.
TEST_F(Fill, ResumedFillFindsTheSame) {
    auto whole = path(eastwards(91));
    whole->fillAirspaceList(context.get());
    auto stepped = path(eastwards(91));
    int calls = 1;
    while (!stepped->continueAirspaceFill(context.get(), -1.0)) ASSERT_LT(++calls, 10000);
    EXPECT_GT(calls, 5);
    EXPECT_EQ(crossings(*stepped), crossings(*whole));
}

// A route recomputed with the same points takes over a finished fill; an unfinished one is left.
TEST_F(Fill, SpliceTakesOnlyAFinishedFill) {
    auto done = path(eastwards(91));
    done->fillAirspaceList(context.get());
    auto running = path(eastwards(91));
    ASSERT_FALSE(running->continueAirspaceFill(context.get(), -1.0));
    auto fresh = path(eastwards(91));
    fresh->spliceFilledAirspaces(running.get());
    EXPECT_FALSE(fresh->isFilled());
    EXPECT_TRUE(fresh->airspaces.empty());
    fresh->airspaces.push_back({9, 0, 1});  // its own are dropped
    fresh->spliceFilledAirspaces(done.get());
    EXPECT_TRUE(fresh->isFillingFinished());
    EXPECT_EQ(crossings(*fresh), (std::vector<std::vector<int>>{{1, 11, 31}, {4, 41, 81}}));
    EXPECT_TRUE(done->airspaces.empty());
    EXPECT_TRUE(fresh->continueAirspaceFill(context.get(), 300.0));
}

// Airspaces across the 180th meridian and round the North Pole are crossed where they lie: the
// side view finds them along a path across the meridian and one towards the pole.
struct FarChart : NullChart {
    FarChart()
        : root({0.0, 90.0}, {360.0, -90.0}, -1),
          dateline({178.0, 53.0}, {182.0, 51.0}, 0),
          polar({0.0, 90.0}, {360.0, 85.0}, 0) {
        root.addChild(1);
        root.addChild(2);
    }
    IArea* getArea(int index) override {
        return index == 0 ? static_cast<IArea*>(&root) : index == 1 ? &dateline : index == 2 ? &polar : nullptr;
    }
    IChartElement* getChartElement(int id) override {
        auto it = airspaces.find(id);
        return it == airspaces.end() ? nullptr : it->second.get();
    }
    void add(int id, std::vector<ChartPosition> outline, AreaLeaf& leaf) {
        auto airspace = std::make_unique<AirspaceElement>();
        airspace->airspaceClass = "E";
        airspace->vertices = std::move(outline);
        airspace->recalculateBoundingBox();
        char statics[3];
        airspace->writeStaticData(statics);
        leaf.elementIds.push_back(id);
        leaf.staticData.insert(leaf.staticData.end(), statics, statics + 3);
        airspaces[id] = std::move(airspace);
    }
    AreaNode root;
    AreaLeaf dateline, polar;
    std::map<int, std::unique_ptr<AirspaceElement>> airspaces;
};

TEST(FillFarAway, AcrossTheMeridianAndRoundThePole) {
    TempDir folder;
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    {
        ChartTestContext context(device, folder.path());
        FarChart chart;
        Screen screen;
        screen.chart = &chart;
        context.screen = &screen;
        chart.add(1, {{179.0, 52.5}, {-179.0, 52.5}, {-179.0, 51.5}, {179.0, 51.5}}, chart.dateline);
        std::vector<ChartPosition> cap;
        for (int k = 0; k < 36; ++k) cap.push_back({-180.0 + 10.0 * k, 87.0});
        chart.add(2, cap, chart.polar);

        // Along 52 N from 178.55 E by 0.1 degrees: inside from 179.05 E (point 5) to 179.05 W (point 24).
        PointCall across(nullptr, 31, 0.01, 1000.0);
        for (unsigned i = 0; i < 31; ++i) across.positions[i] = {Angle180(178.55 + 0.1 * i), 52.0};
        across.fillAirspaceList(&context);
        ASSERT_EQ(across.airspaces.size(), 1u);
        EXPECT_EQ(across.airspaces.front().elementId, 1);
        EXPECT_EQ(across.airspaces.front().firstPoint, 5);
        EXPECT_EQ(across.airspaces.front().lastPoint, 25);

        // Northwards along 10 E from 86.05 N: inside from 87.05 N (point 10) to the end.
        PointCall north(nullptr, 39, 0.01, 1000.0);
        for (unsigned i = 0; i < 39; ++i) north.positions[i] = {10.0, 86.05 + 0.1 * i};
        north.fillAirspaceList(&context);
        ASSERT_EQ(north.airspaces.size(), 1u);
        EXPECT_EQ(north.airspaces.front().elementId, 2);
        EXPECT_EQ(north.airspaces.front().firstPoint, 10);
        EXPECT_EQ(north.airspaces.front().lastPoint, 38);
        // The same when the fill goes a step a call.
        PointCall stepped(nullptr, 39, 0.01, 1000.0);
        for (unsigned i = 0; i < 39; ++i) stepped.positions[i] = north.positions[i];
        int calls = 1;
        while (!stepped.continueAirspaceFill(&context, -1.0)) ASSERT_LT(++calls, 10000);
        EXPECT_GT(calls, 3);
        ASSERT_EQ(stepped.airspaces.size(), 1u);
        EXPECT_EQ(stepped.airspaces.front().firstPoint, 10);
        EXPECT_EQ(stepped.airspaces.front().lastPoint, 38);
        context.screen = nullptr;
    }
    device->drop();
}

}  // namespace point_call_test
