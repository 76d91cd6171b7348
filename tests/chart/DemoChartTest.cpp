// The committed demo chart (data/demo/chart, written by tools/gen/demochart from public data),
// installed by the default run's seed and loaded through the chart database: its elements per
// kind, the airports EDVE and EDDV with their runways and ILS, navaids, fixes and airways of the
// region around the demo flight (which starts at 52.05 N, 10.02 E, between Hanover and
// Brunswick), and its coastlines and borders. The expected values are those of the source files
// (FlightGear's apt.dat, nav.dat, fix.dat and awy.dat of data cycle 2013.10, quoted below), read
// back by the chart's own readers; lengths and courses of runways are the WGS 84 geodesics between
// the source's runway ends (GeographicLib's GeodSolve).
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
#include "chart/AirwayElement.h"
#include "chart/ExtendedChart.h"
#include "chart/GroundGeometryElement.h"
#include "chart/NDBElement.h"
#include "chart/VORElement.h"
#include "chart/WaypointElement.h"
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

    // The one element of that type found under the identifier (null when there is none or more).
    template <typename Element>
    static Element* only(const char* identifier, IChartElement::Type type) {
        Element* found = nullptr;
        int count = 0;
        // An element found under its identifier and its name is listed twice.
        const std::list<int> matching = chart->getMatchingChartElements(identifier, 50);
        for (int id : std::set<int>(matching.begin(), matching.end())) {
            IChartElement* e = chart->getChartElement(id);
            if (e == nullptr || e->getType() != type || e->getIndicatedLabel(false, nullptr) != identifier) continue;
            found = static_cast<Element*>(e);
            ++count;
        }
        return count == 1 ? found : nullptr;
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
    ASSERT_EQ(chart->getStaticElementCount(), 18502);

    std::map<std::string, int> elements, vertices;
    size_t longest = 0;
    for (int id = 0; id < chart->getStaticElementCount(); ++id) {
        IChartElement* e = chart->getChartElement(id);
        ASSERT_NE(e, nullptr) << id;
        switch (e->getType()) {
            case IChartElement::AIRPORT: {
                auto* a = static_cast<AirportElement*>(e);
                ++elements["airport"];
                // An empty source elevation is unknown; the IATA code is the remark's only content.
                elements["airport without elevation"] += a->elevation == AirportElement::unknownElevation;
                elements["airport with IATA code"] += a->remarks.rfind("\x02i=", 0) == 0;
                EXPECT_TRUE(a->remarks.empty() || a->remarks.rfind("\x02i=", 0) == 0) << a->identifier;
                elements["airport with runways"] += !a->runways.empty();
                elements["airport towered"] += a->isTowered != 0;
                elements["runway"] += static_cast<int>(a->runways.size());
                // Nothing the sources do not give: no frequencies, pattern altitude or elevations.
                EXPECT_TRUE(a->frequencies.empty()) << a->identifier;
                EXPECT_EQ(a->patternAltitude, -1) << a->identifier;
                for (const Runway& r : a->runways) {
                    EXPECT_TRUE(r.hasThreshold0 && r.hasThreshold1) << a->identifier;
                    EXPECT_FALSE(r.hasThresholdElevation0 || r.hasThresholdElevation1) << a->identifier;
                    EXPECT_EQ(r.trafficPattern0, 2) << a->identifier;
                    EXPECT_EQ(r.trafficPattern1, 2) << a->identifier;
                }
                continue;
            }
            case IChartElement::VOR:
                ++elements["VOR kind " + std::to_string(static_cast<VORElement*>(e)->vorType)];
                continue;
            case IChartElement::NDB:
                ++elements["NDB"];
                continue;
            case IChartElement::WAYPOINT: {
                auto* w = static_cast<WaypointElement*>(e);
                ++elements["fix"];
                EXPECT_TRUE(w->isPublic && !w->isReportingPoint) << w->identifier;
                elements["fix on airways"] += w->usedByAirways;
                continue;
            }
            case IChartElement::AIRWAY_SEGMENT: {
                auto* a = static_cast<AirwayElement*>(e);
                ++elements[a->lowAltUsage ? "low airway segment" : "high airway segment"];
                EXPECT_NE(a->lowAltUsage, a->highAltUsage) << a->name;
                EXPECT_FALSE(a->meaAvail || a->mocaAvail || a->maaAvail) << a->name;
                continue;
            }
            default:
                break;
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
    // vertices and 11 more where long arcs were cut and neighbouring pieces share a vertex; the
    // region's VORs (28 VOR, 23 VORTAC, 120 VOR/DME, 41 TACAN), NDBs, fixes and airway segments.
    const std::map<std::string, int> expectedElements = {{"airport", 5210},
                                                         {"airport without elevation", 176},
                                                         {"airport with IATA code", 4517},
                                                         {"airport with runways", 185},
                                                         {"airport towered", 163},
                                                         {"runway", 297},
                                                         {"VOR kind 0", 28},
                                                         {"VOR kind 1", 23},
                                                         {"VOR kind 2", 120},
                                                         {"VOR kind 3", 41},
                                                         {"NDB", 291},
                                                         {"fix", 6400},
                                                         {"fix on airways", 1426},
                                                         {"low airway segment", 2143},
                                                         {"high airway segment", 2276},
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
    EXPECT_GT(entries, 18502u);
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
    // apt.dat: "1 295 1 0 EDVE Braunschweig-Wolfsburg" (towered), "100 29.87 1 0 0.25 0 3 1 08
    // 52.31842500 010.54210300 ... 26 52.31973900 010.56664700 ..." (asphalt, edge lights) and
    // "100 29.87 3 0 0.25 0 0 0 08R 52.31740600 010.54852500 ... 26L 52.31817200 010.56169200
    // ..." (turf, no lights); 1679.997 m and 901.903 m long. nav.dat: the ILS 26 "BWG" on 108.50
    // MHz with its glide slope of 3.50 degrees.
    ASSERT_EQ(airport->runways.size(), 2u);
    EXPECT_TRUE(airport->isTowered);
    const Runway& asphalt = airport->runways[0];
    ASSERT_EQ(asphalt.approaches1.size(), 1u);
    EXPECT_EQ(asphalt.approaches1[0].name, "ILS CAT I BWG");
    EXPECT_TRUE(asphalt.approaches0.empty());
    EXPECT_TRUE(asphalt.hasGlideSlope1);
    EXPECT_FLOAT_EQ(asphalt.glideSlope1, 3.5f);
    EXPECT_FALSE(asphalt.hasGlideSlope0);

    units::UnitConverter aviation(true);
    EXPECT_EQ(airport->createAML(&aviation, ""),
              "<text>towered airport</text>"
              "<text>Warning: Unknown accuracy.</text>"
              "<text>Elevation: 295 ft</text>"
              "<text>RWY: 08-26</text><text>5512 x 98 ft (solid)</text><text>Lights available</text>"
              "<text>RWY: 08R-26L</text><text>2959 x 98 ft (grass)</text><text>No known lights available</text>"
              "<text>Remarks:</text><text></text><text>IATA Code: BWE</text>");

    // Also under its IATA code (the remark extension) and the words of its name.
    for (const char* query : {"BWE", "BRAUNSCHWEIG", "WOLFSBURG"}) {
        const std::list<int> byName = chart->getMatchingChartElements(query, 50);
        EXPECT_NE(std::find(byName.begin(), byName.end(), id), byName.end()) << query;
    }
}

// Hanover's three runways from apt.dat, each end with the ILS of nav.dat that serves it:
//   100 45.11 2 2 0.25 0 3 0 09R 52.45482105 009.67702104 0.00 0.00 3 1 0 1 27L 52.45386605 009.71140204 ...
//   100 22.86 1 0 0.25 0 0 0 09C 52.46466605 009.68401904 64.92 ... 27C 52.46435705 009.69539604 ...
//   100 45.11 2 0 0.25 1 3 0 09L 52.46819905 009.64853804 299.92 ... 27R 52.46666005 009.70438804 ...
//   4 ... 10870 18 92.600 IHSE EDDV 09R ILS-cat-I      4 ... 10950 18 272.600 IHSW EDDV 27L ILS-cat-I
//   4 ... 10830 18 92.600 IHNE EDDV 09L ILS-cat-III    4 ... 10890 18 272.600 IHNW EDDV 27R ILS-cat-III
// and a glide slope of 3.00 degrees (300092.600, 300272.600) at the four ILS ends. GeodSolve gives
// 2339.654 m at 92.590 degrees (09R), 773.8 m (09C) and 3799.450 m at 92.561 degrees (09L).
TEST_F(DemoChart, EDDVHasItsRunwaysWithTheirILS) {
    auto* airport = only<AirportElement>("EDDV", IChartElement::AIRPORT);
    ASSERT_NE(airport, nullptr);
    EXPECT_TRUE(airport->isTowered);
    ASSERT_EQ(airport->runways.size(), 3u);
    struct End {
        const char* designator;
        double longitude, latitude;
        const char* ils;  // empty: none
        int mhz, khz;
    };
    struct Expected {
        End end0, end1;
        int lengthFeet, widthFeet, direction;
        Runway::Surface surface;
        bool lights;
    };
    const Expected expected[] = {
        {{"09R", 9.67702104, 52.45482105, "ILS CAT I IHSE", 108, 700},
         {"27L", 9.71140204, 52.45386605, "ILS CAT I IHSW", 109, 500}, 7676, 148, 93, Runway::SOLID, true},
        {{"09C", 9.68401904, 52.46466605, "", 0, 0}, {"27C", 9.69539604, 52.46435705, "", 0, 0}, 2539, 75, 93,
         Runway::SOLID, false},
        {{"09L", 9.64853804, 52.46819905, "ILS CAT III IHNE", 108, 300},
         {"27R", 9.70438804, 52.46666005, "ILS CAT III IHNW", 108, 900}, 12465, 148, 93, Runway::SOLID, true},
    };
    for (size_t i = 0; i < 3; ++i) {
        const Runway& r = airport->runways[i];
        const Expected& x = expected[i];
        SCOPED_TRACE(x.end0.designator);
        EXPECT_EQ(r.designator0, x.end0.designator);
        EXPECT_EQ(r.designator1, x.end1.designator);
        EXPECT_DOUBLE_EQ(r.threshold0.longitude, x.end0.longitude);
        EXPECT_DOUBLE_EQ(r.threshold0.latitude, x.end0.latitude);
        EXPECT_DOUBLE_EQ(r.threshold1.longitude, x.end1.longitude);
        EXPECT_DOUBLE_EQ(r.threshold1.latitude, x.end1.latitude);
        EXPECT_EQ(r.length, x.lengthFeet);
        EXPECT_EQ(r.width, x.widthFeet);
        EXPECT_EQ(r.direction, x.direction);
        EXPECT_EQ(r.surface, x.surface);
        EXPECT_EQ(r.lights != 0, x.lights);
        const std::pair<const End*, const std::vector<Approach>*> ends[] = {{&x.end0, &r.approaches0},
                                                                             {&x.end1, &r.approaches1}};
        for (const auto& [end, approaches] : ends) {
            const bool ils = *end->ils != 0;
            ASSERT_EQ(approaches->size(), ils ? 1u : 0u) << end->designator;
            if (!ils) continue;
            EXPECT_EQ(approaches->front().name, end->ils);
            EXPECT_EQ(approaches->front().frequency.mhz, end->mhz);
            EXPECT_EQ(approaches->front().frequency.khz, end->khz);
        }
        EXPECT_EQ(r.hasGlideSlope0 != 0, *x.end0.ils != 0);
        EXPECT_EQ(r.hasGlideSlope1 != 0, *x.end1.ils != 0);
        if (r.hasGlideSlope0) {
            EXPECT_FLOAT_EQ(r.glideSlope0, 3.0f);
        }
        if (r.hasGlideSlope1) {
            EXPECT_FLOAT_EQ(r.glideSlope1, 3.0f);
        }
    }
    // The details panel's navigation frequencies, by runway end and approach.
    const auto nav = airport->getNavFrequencies();
    ASSERT_EQ(nav.count("RWY 27R ILS CAT III IHNW"), 1u);
    ASSERT_EQ(nav.at("RWY 27R ILS CAT III IHNW").size(), 1u);
    EXPECT_EQ(nav.at("RWY 27R ILS CAT III IHNW")[0].mhz, 108);
    EXPECT_EQ(nav.at("RWY 27R ILS CAT III IHNW")[0].khz, 900);
    EXPECT_EQ(nav.size(), 4u);
}

// Navaids and fixes from nav.dat and fix.dat, their airway use from awy.dat:
//   3 52.36339400 010.79521900 413 11730 130 1.0 HLZ HEHLINGEN VOR-DME
//     (on "DLE ... HLZ ... 1 045 240 L179" and "ALOSI ... HLZ ... 2 250 660 T157")
//   3 51.32775800 007.17698300 879 11360 60 0.0 BAM BARMEN VORTAC (113.60 MHz pairs with 83X;
//     on Y841, low, and UM170, high)
//   13 52.46033300 009.44483300 202 11485 80 0.0 WUN WUNSTORF TACAN (114.85 MHz pairs with 95Y)
//   2 52.46851400 009.54644400 0 358 15 0.0 HW HANNOVER NDB (no airway)
//   52.282778 010.138333 ATROS (on UL980 and UM864, both high)
TEST_F(DemoChart, NavaidsAndFixesAroundTheFlightWithTheirAirwayUse) {
    struct Usage {
        bool airways, low, high;
    };
    const auto usage = [](const auto* e) { return Usage{e->usedByAirways != 0, e->lowAltUsage != 0, e->highAltUsage != 0}; };
    const auto expectUsage = [](Usage u, Usage expected, const char* name) {
        EXPECT_EQ(u.airways, expected.airways) << name;
        EXPECT_EQ(u.low, expected.low) << name;
        EXPECT_EQ(u.high, expected.high) << name;
    };
    struct Vor {
        const char* ident;
        const char* name;
        double longitude, latitude;
        VORElement::VORType kind;
        int mhz, khz;
        const char* channel;
        float variation;
        Usage usage;
    };
    const Vor vors[] = {
        {"HLZ", "HEHLINGEN", 10.795219, 52.363394, VORElement::VORDME, 117, 300, "", 1.0f, {true, true, true}},
        {"BAM", "BARMEN", 7.176983, 51.327758, VORElement::VORTAC, 113, 600, "83X", 0.0f, {true, true, true}},
        {"WUN", "WUNSTORF", 9.444833, 52.460333, VORElement::TACAN, 0, 0, "95Y", -2000.0f, {false, false, false}},
    };
    for (const Vor& v : vors) {
        auto* vor = only<VORElement>(v.ident, IChartElement::VOR);
        ASSERT_NE(vor, nullptr) << v.ident;
        EXPECT_EQ(vor->name, v.name);
        EXPECT_DOUBLE_EQ(vor->position.longitude, v.longitude) << v.ident;
        EXPECT_DOUBLE_EQ(vor->position.latitude, v.latitude) << v.ident;
        EXPECT_EQ(vor->vorType, v.kind) << v.ident;
        EXPECT_EQ(vor->frequency.mhz, v.mhz) << v.ident;
        EXPECT_EQ(vor->frequency.khz, v.khz) << v.ident;
        EXPECT_EQ(vor->tacanChannel, v.channel) << v.ident;
        EXPECT_FLOAT_EQ(vor->magneticVariation, v.variation) << v.ident;
        expectUsage(usage(vor), v.usage, v.ident);
    }
    auto* ndb = only<NDBElement>("HW", IChartElement::NDB);
    ASSERT_NE(ndb, nullptr);
    EXPECT_EQ(ndb->getIndicatedLabel(true, nullptr), "HW - HANNOVER - NDB");
    EXPECT_EQ(ndb->frequency, 358);
    EXPECT_DOUBLE_EQ(ndb->position.longitude, 9.546444);
    EXPECT_DOUBLE_EQ(ndb->position.latitude, 52.468514);
    EXPECT_LT(ndb->magneticVariation, -1000.0f);
    expectUsage(usage(ndb), {false, false, false}, "HW");

    auto* fix = only<WaypointElement>("ATROS", IChartElement::WAYPOINT);
    ASSERT_NE(fix, nullptr);
    EXPECT_DOUBLE_EQ(fix->position.longitude, 10.138333);
    EXPECT_DOUBLE_EQ(fix->position.latitude, 52.282778);
    expectUsage(usage(fix), {true, false, true}, "ATROS");
}

// The airway segment "DLE 52.250322 009.883497 HLZ 52.363394 010.795219 1 045 240 L179" of
// awy.dat, among the airways that end at the Leine VOR-DME.
TEST_F(DemoChart, TheLowAirwayL179FromLeineToHehlingen) {
    const ChartPosition leine{9.883497, 52.250322}, hehlingen{10.795219, 52.363394};
    const auto same = [](ChartPosition a, ChartPosition b) { return a.longitude == b.longitude && a.latitude == b.latitude; };
    std::vector<AirwayElement*> segments;
    for (int leaf : chart->getOverlappingLeafes({9.8, 52.4}, {10.9, 52.2}))
        for (int id : static_cast<AreaLeaf*>(chart->getArea(leaf))->elementIds)
            if (auto* a = dynamic_cast<AirwayElement*>(chart->getChartElement(id)))
                if (same(a->start, leine) && same(a->end, hehlingen) && a->name == "L179" &&
                    std::find(segments.begin(), segments.end(), a) == segments.end())
                    segments.push_back(a);
    ASSERT_EQ(segments.size(), 1u);
    AirwayElement* l179 = segments[0];
    EXPECT_TRUE(l179->lowAltUsage);
    EXPECT_FALSE(l179->highAltUsage);
    EXPECT_FALSE(l179->oneDirection);
    EXPECT_EQ(l179->remarks, "DLE - HLZ, base 4500 ft, top 24000 ft");
    EXPECT_EQ(l179->getIndicatedLabel(true, nullptr), "L179 - Airway");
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
