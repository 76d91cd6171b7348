// The committed demo chart (data/demo/chart, written by tools/gen/demochart from public data),
// installed by the default run's seed and loaded through the chart database: its elements per
// kind, the airport EDVE with its details, and the coastlines and borders around the demo flight
// (which starts at 52.05 N, 10.02 E, between Hanover and Brunswick).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ChartTestContext.h"
#include "TestPaths.h"
#include "chart/AirportElement.h"
#include "chart/ExtendedChart.h"
#include "chart/GroundGeometryElement.h"
#include "chart/area/AreaTree.h"
#include "common/UnitConverter.h"
#include "tools/seed/DemoChartSeed.h"

namespace fs = std::filesystem;

namespace {

const std::string& demoChartSource() {
    static const std::string path = testpaths::sourceDir() + "/data/demo/chart";
    return path;
}

double kmBetween(ChartPosition a, ChartPosition b) {
    const double k = M_PI / 180.0;
    const double dLat = (b.latitude - a.latitude) * k, dLon = (b.longitude - a.longitude) * k;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(a.latitude * k) * std::cos(b.latitude * k) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * 6371.0 * std::asin(std::sqrt(h));
}

// One chart for the suite: the seed's copy of the committed chart in a fresh application folder.
class DemoChart : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        app = new ChartTestApp();
        app->dir.write("data/data.ini", "Vendor = Vantora\n");
        ASSERT_TRUE(seeding::installDemoChart(demoChartSource(), app->dir / "ChartData"));
        chart = new ExtendedChart(app->context.get(), true, nullptr, 100000, 80);
    }
    static void TearDownTestSuite() {
        delete chart;
        chart = nullptr;
        delete app;
        app = nullptr;
    }

    // The nearest vertex of a ground geometry piece of that kind among the elements of the
    // leaves around the demo flight, in kilometres.
    static double nearestOfKind(int kind, ChartPosition p) {
        double best = 1e9;
        for (int id : idsAroundTheDemoFlight()) {
            auto* g = dynamic_cast<GroundGeometryElement*>(chart->getChartElement(id));
            if (g == nullptr || g->kind != kind) continue;
            for (const ChartPosition& v : g->vertices) best = std::min(best, kmBetween(p, v));
        }
        return best;
    }
    // The elements the area tree holds between 5 and 16 E, 47 and 56 N.
    static const std::set<int>& idsAroundTheDemoFlight() {
        static std::set<int> ids;
        if (ids.empty())
            for (int leaf : chart->getOverlappingLeafes({5.0, 56.0}, {16.0, 47.0}))
                for (int id : static_cast<AreaLeaf*>(chart->getArea(leaf))->elementIds) ids.insert(id);
        return ids;
    }

    static ChartTestApp* app;
    static ExtendedChart* chart;
};

ChartTestApp* DemoChart::app = nullptr;
ExtendedChart* DemoChart::chart = nullptr;

}  // namespace

TEST_F(DemoChart, LoadsAsTheProgramsVendorWithItsElementsPerKind) {
    EXPECT_EQ(chart->getCurrentVendorName(), "Vantora");
    // The shipped static data pass the check: one load, nothing recalculated.
    EXPECT_EQ(chart->getLoadCount(), 1);
    EXPECT_FALSE(fs::exists(app->dir / "ChartData/demo/AreaLeafesAcc.dat.dirty"));
    ASSERT_EQ(chart->getStaticElementCount(), 7180);

    std::map<std::string, int> elements, vertices;
    size_t longest = 0;
    for (int id = 0; id < chart->getStaticElementCount(); ++id) {
        IChartElement* e = chart->getChartElement(id);
        ASSERT_NE(e, nullptr) << id;
        if (e->getType() == IChartElement::AIRPORT) {
            auto* a = static_cast<AirportElement*>(e);
            ++elements["airport"];
            // An empty source elevation is unknown; the IATA code is the remark's only content.
            elements["airport without elevation"] += a->elevation == AirportElement::unknownElevation;
            elements["airport with IATA code"] += a->remarks.rfind("\x02i=", 0) == 0;
            EXPECT_TRUE(a->remarks.empty() || a->remarks.rfind("\x02i=", 0) == 0) << a->identifier;
            continue;
        }
        ASSERT_EQ(e->getType(), IChartElement::GROUNDGEOMETRY) << id;
        auto* g = static_cast<GroundGeometryElement*>(e);
        const std::string kind = "ground geometry kind " + std::to_string(g->kind);
        ++elements[kind];
        vertices[kind] += static_cast<int>(g->vertices.size());
        longest = std::max(longest, g->vertices.size());
        // Lines of unknown altitude and no width.
        EXPECT_EQ(g->geotype, 0) << id;
        EXPECT_EQ(g->altitude, 32767) << id;
        EXPECT_EQ(g->additionalData, 0u) << id;
        EXPECT_GE(g->vertices.size(), 2u) << id;
    }
    // The generator's counts (data/demo/chart/SOURCES.md): the source's 61,003 coastline
    // vertices and 11 more where long arcs were cut and neighbouring pieces share a vertex.
    const std::map<std::string, int> expectedElements = {{"airport", 5210},
                                                         {"airport without elevation", 176},
                                                         {"airport with IATA code", 4517},
                                                         {"ground geometry kind 12", 1608},
                                                         {"ground geometry kind 14", 362}};
    const std::map<std::string, int> expectedVertices = {{"ground geometry kind 12", 61014},
                                                         {"ground geometry kind 14", 19614}};
    EXPECT_EQ(elements, expectedElements);
    EXPECT_EQ(vertices, expectedVertices);
    EXPECT_LE(longest, 1000u);
}

TEST_F(DemoChart, ShippedFilesAreWhatTheProgramWritesToday) {
    // Every element written back by its own writer gives the committed records, so the chart
    // need not be generated again after a change to the elements.
    const std::string rewritten = app->dir / "rewritten.dat";
    {
        std::ofstream out(rewritten, std::ios::binary);
        for (int id = 0; id < chart->getStaticElementCount(); ++id) chart->getChartElement(id)->write(out);
    }
    EXPECT_TRUE(TempDir::read(rewritten) == TempDir::read(demoChartSource() + "/demo/Elements.dat"));

    // The shipped static data, read into the leaves at the load, are each element's own bytes.
    size_t entries = 0, differing = 0;
    for (int i = 0; i < areatree::kAreaCount; ++i) {
        IArea* area = chart->getArea(i);
        if (!area->isLeaf()) continue;
        auto* leaf = static_cast<AreaLeaf*>(area);
        ASSERT_EQ(leaf->staticData.size(), 3 * leaf->elementIds.size()) << i;
        for (size_t k = 0; k < leaf->elementIds.size(); ++k) {
            char bytes[3];
            chart->getChartElement(leaf->elementIds[k])->writeStaticData(bytes);
            ++entries;
            differing += std::memcmp(bytes, &leaf->staticData[3 * k], 3) != 0;
        }
    }
    EXPECT_GT(entries, 7180u);
    EXPECT_EQ(differing, 0u);
}

TEST_F(DemoChart, EDVEIsFoundByNameAndCodeWithItsDetails) {
    const std::list<int> found = chart->getMatchingChartElements("EDVE", 10);
    ASSERT_EQ(found.size(), 1u);
    const int id = found.front();
    auto* airport = dynamic_cast<AirportElement*>(chart->getChartElement(id));
    ASSERT_NE(airport, nullptr);
    EXPECT_EQ(airport->getIndicatedLabel(true, nullptr), "EDVE - Braunschweig-Wolfsburg Airport");
    EXPECT_DOUBLE_EQ(airport->getPosition().latitude, 52.319199);
    EXPECT_DOUBLE_EQ(airport->getPosition().longitude, 10.5561);
    EXPECT_EQ(airport->elevation, 295);
    EXPECT_TRUE(airport->runways.empty());

    units::UnitConverter aviation(true);
    EXPECT_EQ(airport->createAML(&aviation, ""),
              "<text>uncontrolled (or no known tower) airport</text>"
              "<text>Warning: Unknown accuracy.</text>"
              "<text>Elevation: 295 ft</text>"
              "<text>Remarks:</text><text></text><text>IATA Code: BWE</text>");

    // Also under its IATA code (the remark extension) and the words of its name.
    for (const char* query : {"BWE", "BRAUNSCHWEIG", "WOLFSBURG"}) {
        const std::list<int> byName = chart->getMatchingChartElements(query, 50);
        EXPECT_NE(std::find(byName.begin(), byName.end(), id), byName.end()) << query;
    }
}

TEST_F(DemoChart, GermanBordersAndTheNorthSeaCoastAroundTheDemoFlight) {
    // Points on Germany's borders and on its North Sea coast: a vertex of the right kind within
    // 10 km (1:50m data), none of the other kind within 20 km.
    struct Place {
        const char* name;
        ChartPosition position;
        int kind;
    };
    const Place places[] = {
        {"German-Dutch border at Gronau", {7.03, 52.21}, 14},
        {"German-Polish border on the Oder at Frankfurt (Oder)", {14.55, 52.35}, 14},
        {"German-Danish border south of Padborg", {9.35, 54.82}, 14},
        {"German-Czech border in the Ore Mountains at Oberwiesenthal", {12.97, 50.42}, 14},
        {"North Sea coast at Cuxhaven", {8.70, 53.87}, 12},
        {"North Sea coast of Jade Bay at Wilhelmshaven", {8.13, 53.52}, 12},
        {"North Sea coast at Sankt Peter-Ording", {8.63, 54.31}, 12},
    };
    for (const Place& p : places) {
        EXPECT_LT(nearestOfKind(p.kind, p.position), 10.0) << p.name;
        EXPECT_GT(nearestOfKind(p.kind == 12 ? 14 : 12, p.position), 20.0) << p.name;
    }
    // The flight itself is inland, far from every coast and border.
    const ChartPosition demoFlight{10.02, 52.05};
    EXPECT_GT(nearestOfKind(12, demoFlight), 150.0);
    EXPECT_GT(nearestOfKind(14, demoFlight), 150.0);
}

TEST(DemoChartSeed, InstallsOnlyIntoChartDataWithoutChartsAndNeverOverwrites) {
    TempDir dir;
    const std::string chartData = dir / "ChartData";
    const std::string committedSci = TempDir::read(demoChartSource() + "/demo.sci");

    ASSERT_TRUE(seeding::installDemoChart(demoChartSource(), chartData));
    EXPECT_EQ(TempDir::read(chartData + "/demo.sci"), committedSci);
    EXPECT_EQ(TempDir::read(chartData + "/demo/Elements.dat"), TempDir::read(demoChartSource() + "/demo/Elements.dat"));
    EXPECT_TRUE(fs::exists(chartData + "/demo/AreaLeafesAcc.dat"));
    EXPECT_FALSE(fs::exists(chartData + "/SOURCES.md"));

    // A pilot's own chart data (any .sci file) or a folder of the same name stay untouched.
    struct Case {
        const char* name;
        const char* file;
    };
    for (const Case& c : {Case{"own sub-chart", "mine.sci"}, Case{"folder of the same name", "demo/Elements.dat"},
                          Case{"announcement of the same name", "demo.sci"}}) {
        TempDir other;
        other.write(std::string("ChartData/") + c.file, "pilot's");
        ASSERT_TRUE(seeding::installDemoChart(demoChartSource(), other / "ChartData")) << c.name;
        EXPECT_EQ(TempDir::read(other / (std::string("ChartData/") + c.file)), "pilot's") << c.name;
        // Nothing of the demo chart came beside them.
        size_t entries = 0;
        for (auto it = fs::recursive_directory_iterator(other / "ChartData"); it != fs::recursive_directory_iterator();
             ++it)
            entries += it->is_regular_file();
        EXPECT_EQ(entries, 1u) << c.name;
    }

    // A missing chart is said and is no failure: the program then starts without chart data.
    TempDir empty;
    EXPECT_TRUE(seeding::installDemoChart(empty / "nowhere", empty / "ChartData"));
    EXPECT_FALSE(fs::exists(empty / "ChartData"));
}
