// What a flight plan's procedures lead to when the chart's elements are numbered anew: airspaces
// imported, replaced and removed beside an installed chart (the chart database reading its
// sub-charts again), and the plan saved and loaded. A procedure keeps the element it was made for,
// found again by what it is, or the place where it was; never another element under its old id.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "PlanTestKit.h"
#include "chart/ExtendedChart.h"
#include "chart/IIndexCorrectionCallback.h"
#include "fusion/Altitude_Data.h"
#include "fusion/Heading_Data.h"
#include "fusion/Position_Data.h"
#include "procedures/DirectProcedure.h"
#include "procedures/NullProcedure.h"
#include "procedures/ProcedureFactories.h"
#include "procedures/ProcedureManager.h"
#include "tools/chartfixture/ChartFixture.h"

namespace plan_targets_test {

using namespace plantestkit;

// An airspace of the class and name whose outline starts at (8.6, 53.0).
std::string airspace(const std::string& airspaceClass, const std::string& name, double east) {
    return "---\nType = AIRSPACE\nClass = " + airspaceClass + "\nname = " + name +
           "\nTop = 2500\nBot = 0\nmslReferenceTop = 1\nVCount = 3\n[0]\nLong = 8.6\nLat = 53.0\n[1]\nLong = " +
           std::to_string(east) + "\nLat = 53.1\n[2]\nLong = " + std::to_string(east) + "\nLat = 52.9\n";
}

struct PlanTargetsTest : ::testing::Test {
    PlanTargetsTest() {
        app.context->screen = &screen;
        const auto installed = chartfixture::writeSubChart(
            "ChartVersion = 1\nVendor = A\nAreaName = a\nLocation = chartA\n---\nType = WAYPOINT\nIdent = WPA\n"
            "pub = 1\nLong = 8.5\nLat = 53.1\n",
            chartData(), "chartA.sci", true);
        EXPECT_TRUE(installed.ok) << installed.error;
        auto* aircraft = sensors.load({ISensorData::POSITION, ISensorData::ALTITUDE, ISensorData::HEADING});
        aircraft->add(new Position_Data(8.0, 53.0, 0));
        aircraft->add(new Altitude_Data())->altitude = 600.0;
        aircraft->add(new Heading_Data(90.0, 0));
        sensors.manager.Update();
    }
    ~PlanTargetsTest() override {
        managers.clear();
        app.context->screen = nullptr;
    }
    std::string chartData() { return app.dir / "ChartData"; }

    // The imported airspaces replaced by these (none: removed), as the airspace import writes
    // them: one sub-chart that sorts after the installed ones.
    void importAirspaces(const std::string& elements) {
        std::filesystem::remove_all(chartData() + "/zz_ImportedAirspaces");
        std::filesystem::remove(chartData() + "/zz_ImportedAirspaces.sci");
        if (elements.empty()) return;
        const auto made = chartfixture::writeSubChart(
            "ChartVersion = 1\nVendor = A\nAreaName = z\nLocation = zz_ImportedAirspaces\n" + elements, chartData(),
            "zz_ImportedAirspaces.sci", true);
        ASSERT_TRUE(made.ok) << made.error;
    }
    // The chart reads its sub-charts again and the procedures are told, as after an import.
    void chartChanged() {
        chart->reloadSubCharts();
        for (auto& manager : managers) manager->OnChartDataChanged();
    }
    ProcedureManager& newManager() {
        managers.push_back(std::make_unique<ProcedureManager>(app.context.get()));
        ProcedureManager& manager = *managers.back();
        manager.addProcedureFactory(new NullProcedureFactory());
        manager.addProcedureFactory(new DirectProcedureFactory(app.context.get()));
        return manager;
    }
    IProcedure* leg(ProcedureManager& manager, size_t i) {
        auto it = manager.getProcedures().begin();
        std::advance(it, static_cast<long>(i));
        return *it;
    }
    std::string labelAt(int id) {
        IChartElement* element = chart->getChartElement(id);
        return element != nullptr ? element->getIndicatedLabel(false, nullptr) : "(none)";
    }

    ChartTestApp app;
    RecordingScreen screen;
    Sensors sensors{app.context.get()};
    std::unique_ptr<ExtendedChart> chart;
    std::vector<std::unique_ptr<ProcedureManager>> managers;
};

TEST_F(PlanTargetsTest, AnImportOrRemovalOfAirspacesNeverGivesAProcedureAnotherElement) {
    ASSERT_NO_FATAL_FAILURE(importAirspaces(airspace("RA", "ED-R 37", 8.7)));
    chart = std::make_unique<ExtendedChart>(app.context.get(), true, nullptr, 100000, 80);
    screen.chart = chart.get();
    const int waypoint = composeElementId(0, 0);
    const int restricted = composeElementId(1, 0);
    ASSERT_EQ(labelAt(waypoint), "WPA");
    ASSERT_EQ(labelAt(restricted), "Class RA");
    const ChartPosition restrictedPlace = chart->getChartElement(restricted)->getPosition();

    // A plan to the waypoint and, as a plan stored before airspaces were refused as destinations
    // may hold, to the restricted area.
    ProcedureManager& plan = newManager();
    IProcedureFactory* direct = plan.findProcedureFactorybyType(DirectProcedure::directToType);
    plan.addProcedure(new DirectProcedure(chart.get(), waypoint, direct));
    plan.addProcedure(new DirectProcedure(chart.get(), restricted, direct));
    plan.calculateCourseList(true, false);
    ASSERT_EQ(leg(plan, 1)->getName(), "Direct: Class RA");

    // Another file whose first airspace, a control zone, takes the restricted area's id; the
    // restricted area comes second.
    ASSERT_NO_FATAL_FAILURE(importAirspaces(airspace("CTR", "BREMEN CTR", 8.8) + airspace("RA", "ED-R 37", 8.7)));
    chartChanged();
    ASSERT_EQ(labelAt(restricted), "Class CTR");
    EXPECT_EQ(leg(plan, 0)->getLocationChartIndex(), waypoint);
    EXPECT_EQ(leg(plan, 0)->getName(), "Direct: WPA");
    EXPECT_EQ(leg(plan, 1)->getLocationType(), IProcedure::CHART_ELEMENT);
    EXPECT_EQ(leg(plan, 1)->getLocationChartIndex(), composeElementId(1, 1));
    EXPECT_EQ(labelAt(leg(plan, 1)->getLocationChartIndex()), "Class RA");
    EXPECT_EQ(leg(plan, 1)->getName(), "Direct: Class RA");

    // Saved and loaded while both airspaces are there: the same elements.
    plan.insertFlightPlan("Plan");
    ASSERT_TRUE(plan.saveFlightPlans());
    ProcedureManager& loaded = newManager();
    loaded.retrieveFlightPlan("Plan");
    ASSERT_EQ(loaded.getProcedureCount(), 2);
    EXPECT_EQ(leg(loaded, 0)->getLocationChartIndex(), waypoint);
    EXPECT_EQ(leg(loaded, 1)->getLocationChartIndex(), composeElementId(1, 1));
    EXPECT_EQ(leg(loaded, 1)->getName(), "Direct: Class RA");

    // The restricted area no longer imported: the control zone alone, at the old id. The
    // procedure leads to where the restricted area was, as a user position.
    ASSERT_NO_FATAL_FAILURE(importAirspaces(airspace("CTR", "BREMEN CTR", 8.8)));
    chartChanged();
    for (ProcedureManager* m : {&plan, &loaded}) {
        EXPECT_EQ(leg(*m, 0)->getLocationChartIndex(), waypoint);
        EXPECT_EQ(leg(*m, 1)->getLocationType(), IProcedure::USER_POSITION);
        EXPECT_EQ(leg(*m, 1)->getName(), "Direct: User Position");
        EXPECT_EQ(leg(*m, 1)->getLocationPosition().longitude, restrictedPlace.longitude);
        EXPECT_EQ(leg(*m, 1)->getLocationPosition().latitude, restrictedPlace.latitude);
    }
    // The plan saved before, loaded now (a new start): the control zone near the stored place
    // is not taken for the restricted area either.
    ProcedureManager& restarted = newManager();
    restarted.retrieveFlightPlan("Plan");
    ASSERT_EQ(restarted.getProcedureCount(), 2);
    EXPECT_EQ(leg(restarted, 0)->getLocationChartIndex(), waypoint);
    EXPECT_EQ(leg(restarted, 1)->getLocationType(), IProcedure::USER_POSITION);
    EXPECT_EQ(leg(restarted, 1)->getName(), "Direct: User Position");

    // All imported airspaces removed: the waypoint's procedures are untouched.
    ASSERT_NO_FATAL_FAILURE(importAirspaces(""));
    chartChanged();
    for (auto& m : managers) {
        EXPECT_EQ(leg(*m, 0)->getLocationType(), IProcedure::CHART_ELEMENT);
        EXPECT_EQ(leg(*m, 0)->getLocationChartIndex(), waypoint);
        EXPECT_EQ(leg(*m, 0)->getName(), "Direct: WPA");
    }
}

}  // namespace plan_targets_test
