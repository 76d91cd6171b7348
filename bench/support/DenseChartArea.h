/*
 * Makes a repeatable set of chart elements and what is needed to draw them. makeArea builds the
 * elements with the factories of a context, so the context comes first; LeafChart then files them
 * into the leaves of an area tree, ChartMap gives that chart to the map, and showEverything sets
 * the view and switches the options on. LeafChart refers to the caller's vector and uses positions
 * in it as ids, so the vector must outlive the chart and keep its order.
 */
#pragma once
// A dense synthetic chart area for the renderer benchmarks, and a program-like context whose
// renderer table is filled from the program's own factory table: whatever renderers the program
// has when the benchmark is built are the ones measured.
//
// The area (seeded, 2.4 x 1 degrees around 10 E 50 N, a 1280 x 720 map over it): 150 airports,
// 400 airspaces of 100 to 2,000 vertices, 3,000 obstacles, 1,500 waypoints, 60 navaids (VORs and
// NDBs), 2,000 points of interest, 300 ground-geometry lines; each element with its three
// static-data bytes, as the chart database hands them to the pre-filters.
#include <irrlicht.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "MapTestContext.h"
#include "NullChart.h"
#include "TestPaths.h"
#include "app/FactoryTables.h"
#include "chart/IChartElementFactory.h"
#include "chart/IChartElementRenderer.h"
#include "chart/MaterialManager.h"
#include "chart/area/AreaTree.h"
#include "chart/ObstructionElement.h"
#include "chart/POIElement.h"
#include "common/IniFile.h"
#include "common/UnitConverter.h"
#include "map2d/Map2D.h"
#include "panels/PanelManager.h"

namespace densearea {

constexpr double west = 8.8, east = 11.2, south = 49.5, north = 50.5;

// Where makeArea spreads its elements; by default the area above.
struct Box {
    // The qualified names are needed: a plain west in here would mean the member itself.
    double west = densearea::west, east = densearea::east, south = densearea::south, north = densearea::north;
};

// Owns its element, so it can be moved but not copied.
struct Element {
    std::unique_ptr<IChartElement> element;
    char staticData[3];
};

// The elements filed into square leaves of `step` degrees under one root, as the world-wide tree
// holds them: leaves from (firstLon, firstLat) east and south until east and south are passed.
class LeafChart : public NullChart {
public:
    // Starting at (8, 51) with east 12, south 49 and a step of 1 gives 4 * 2 = 8 leaves, at
    // indices 1 to 8 behind the root.
    LeafChart(std::vector<Element>& elements, double firstLon, double firstLat, double east, double south, double step)
        : elements(elements) {
        // The root must stay at index 0: addChild below and getBestFittingAreaList both count on
        // it.
        areas.push_back(std::make_unique<AreaNode>(ChartPosition{0.0, 90.0}, ChartPosition{360.0, -90.0}, -1));
        // The last column and row may reach past the limits: from 8 to 11.2 in steps of 1 the last
        // leaf spans 11 to 12.
        for (double lon = firstLon; lon < east; lon += step)
            for (double lat = firstLat; lat > south; lat -= step) {
                areas.push_back(
                    std::make_unique<AreaLeaf>(ChartPosition{lon, lat}, ChartPosition{lon + step, lat - step}, 0));
                static_cast<AreaNode*>(areas[0].get())->addChild(static_cast<int>(areas.size()) - 1);
            }
        for (size_t id = 0; id < elements.size(); ++id) {
            const ChartPosition p = elements[id].element->getPosition();
            for (size_t a = 1; a < areas.size(); ++a) {
                auto* leaf = static_cast<AreaLeaf*>(areas[a].get());
                // West and north edges belong to the leaf, east and south edges to its neighbour,
                // so an element on a shared edge is filed once. One outside every leaf is filed
                // nowhere, though getChartElement still finds it.
                if (p.longitude >= leaf->nwEdge.longitude && p.longitude < leaf->seEdge.longitude &&
                    p.latitude <= leaf->nwEdge.latitude && p.latitude > leaf->seEdge.latitude) {
                    leaf->elementIds.push_back(static_cast<int32_t>(id));
                    const char* d = elements[id].staticData;
                    // Kept in step with elementIds: the bytes of entry k are at 3k to 3k + 2.
                    leaf->staticData.insert(leaf->staticData.end(), d, d + 3);
                    break;
                }
            }
        }
    }
    IChartElement* getChartElement(int id) override {
        return id >= 0 && static_cast<size_t>(id) < elements.size() ? elements[static_cast<size_t>(id)].element.get()
                                                                    : nullptr;
    }
    IArea* getArea(int index) override {
        return index >= 0 && static_cast<size_t>(index) < areas.size() ? areas[static_cast<size_t>(index)].get()
                                                                       : nullptr;
    }
    // Whatever view is asked for, the search starts at the root.
    std::list<int> getBestFittingAreaList(ChartPosition, ChartPosition, double) override { return {0}; }

private:
    std::vector<Element>& elements;
    std::vector<std::unique_ptr<IArea>> areas;
};

// A map that draws the given chart.
class ChartMap : public Map2D {
public:
    // The map does not delete the chart, which has to outlive it.
    ChartMap(Context* context, IChart* chart) : Map2D(context), chart(chart) {}
    IChart* getChart() override { return chart; }
    IChart* chart;
};

// The test context with the program's media, materials, panel manager, unit converter and the
// ten renderers of the program's table.
class RendererContext : public MapTestContext {
public:
    // The media link is made before the managers, and the renderers come last because they are
    // handed this context with its services in place. Creating the link throws if folder already
    // has a media entry, so each context needs a fresh folder.
    RendererContext(irr::IrrlichtDevice* device, const std::string& folder) : MapTestContext(device, folder) {
        std::filesystem::create_directory_symlink(testpaths::sourceDir() + "/media", folder + "/media");
        unitConverter = new units::UnitConverter(true);
        materialManager = new MaterialManager(this);
        drawer->setMaterialType(materialManager->getMaterialType("Alpha"));
        panelManager = new PanelManager(this);
        for (const auto& entry : chartElementRendererTable()) chartElementRenderers[entry.storedIndex] = entry.make(this);
    }
    // Renderers go before the services they were created with. The pointers are members of the
    // base class, whose destructor runs next, so none is left dangling.
    ~RendererContext() override {
        for (auto*& r : chartElementRenderers) {
            delete r;
            r = nullptr;
        }
        delete panelManager;
        panelManager = nullptr;
        delete materialManager;
        materialManager = nullptr;
        delete unitConverter;
        unitConverter = nullptr;
    }
};

// The caller owns the element returned. The context must have a factory for the type.
inline IChartElement* fromIni(Context* context, IChartElement::Type type, const std::string& text) {
    IniFile ini;
    ini.setFromString(text.c_str());
    IChartElement* element = context->getChartElementFactories()[type]->Create(nullptr);
    element->setFromIni(&ini);
    return element;
}

// Fixed notation with seven decimals, about a centimetre of latitude; 10.5 becomes 10.5000000.
inline std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.7f", v);
    return text;
}

// The elements in a mixed order (as area leaves hold them); the id is the position. A smaller
// box gives the same elements, denser.
inline std::vector<Element> makeArea(Context* context, uint32_t seed = 20261217u, Box box = Box{}) {
    // Every element draws from this one generator, so adding, removing or reordering a draw
    // changes all that follows and makes earlier results hard to compare.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> lon(box.west, box.east), lat(box.south, box.north), unit(0.0, 1.0);
    std::vector<Element> area;
    // Takes ownership of e and writes its static bytes straight into the stored entry. An element
    // must therefore be completely filled in before it is added.
    const auto add = [&](IChartElement* e) {
        area.push_back(Element{std::unique_ptr<IChartElement>(e), {}});
        e->writeStaticData(area.back().staticData);
    };
    const auto ll = [&](double lo, double la) { return "Long = " + number(lo) + "\nLat = " + number(la) + "\n"; };

    for (int i = 0; i < 150; ++i) {
        const int dir = static_cast<int>(unit(random) * 180);
        add(fromIni(context, IChartElement::AIRPORT,
                    "Type = AIRPORT\nIdent = EX" + std::to_string(100 + i) + "\nName = Airfield " + std::to_string(i) +
                        "\n" + ll(lon(random), lat(random)) +
                        "Ele = 400\nRunCnt = 1\nFreqCnt = 1\n[Run0]\nType = " + (i % 3 ? "SOLID" : "GRASS") +
                        "\nLen = " + std::to_string(1500 + i * 20) + "\nDir = " + std::to_string(dir) +
                        "\nName0 = 09\nName1 = 27\n[Freq0]\nName = TWR\nCount = 1\nMHZ0 = 118\nKHZ0 = 500\n"));
    }
    const char* classes[] = {"CTR", "D", "C", "E", "TMZ", "R", "P", "RMZ"};
    for (int i = 0; i < 400; ++i) {
        // From 100 to 1,999 vertices, with a radius of 0.02 to 0.22 degrees.
        const int vertices = 100 + static_cast<int>(unit(random) * 1900);
        const double cx = lon(random), cy = lat(random), radius = 0.02 + unit(random) * 0.2;
        std::string text = std::string("Type = AIRSPACE\nClass = ") + classes[i % 8] + "\nname = Space " +
                           std::to_string(i) + "\nTop = " + std::to_string(2500 + (i % 10) * 1000) +
                           "\nBot = 0\nmslReferenceTop = 1\nVCount = " + std::to_string(vertices) + "\n";
        for (int v = 0; v < vertices; ++v) {
            const double a = 2.0 * M_PI * v / vertices;
            // The radius varies by up to a tenth while the angle only grows, so the outline is
            // ragged but never crosses itself.
            const double r = radius * (0.9 + 0.1 * unit(random));
            // A degree of longitude is shorter than one of latitude; dividing by 0.64, about the
            // cosine of 50 degrees, keeps the shape round on the ground.
            text += "[" + std::to_string(v) + "]\n" + ll(cx + r * std::cos(a) / 0.64, cy + r * std::sin(a));
        }
        add(fromIni(context, IChartElement::AIRSPACE, text));
    }
    for (int i = 0; i < 3000; ++i) {
        auto* o = new ObstructionElement();
        o->position = {lon(random), lat(random)};
        // Heights are 50 to 1,249 above ground, with the ground taken as 300 everywhere.
        o->altitudeAGL = 50 + static_cast<int>(unit(random) * 1200);
        o->altitudeMSL = o->altitudeAGL + 300;
        o->group = i % 7 == 0;
        add(o);
    }
    for (int i = 0; i < 1500; ++i)
        add(fromIni(context, IChartElement::WAYPOINT,
                    "Type = WAYPOINT\n" + ll(lon(random), lat(random)) + "Ident = W" + std::to_string(1000 + i) +
                        "\npub = 1\nrp = " + (i % 5 == 0 ? "1" : "0") + "\nlowAltUsage = 1\n"));
    // Each pass adds one VOR and one NDB, which makes the 60 navaids.
    for (int i = 0; i < 30; ++i) {
        add(fromIni(context, IChartElement::VOR,
                    "Type = VOR\n" + ll(lon(random), lat(random)) + "MHZ = 113\nKHZ = 500\nIdent = V" +
                        std::to_string(10 + i) + "\nName = Beacon\nVORType = VORDME\nlowAltUsage = 1\n"));
        add(fromIni(context, IChartElement::NDB,
                    "Type = NDB\n" + ll(lon(random), lat(random)) + "Ident = N" + std::to_string(10 + i) +
                        "\nName = Marker\nFreq = 400\nlowAltUsage = 1\n"));
    }
    const char* names[] = {"Au", "Sankt Peter am Hart", "Garmisch-Partenkirchen", "Oberschleissheim", "Hill"};
    for (int i = 0; i < 2000; ++i) {
        auto* p = new POIElement();
        p->position = {lon(random), lat(random)};
        p->poiType = static_cast<POIElement::POIType>(i % 25);
        // As 5 divides 25, a given type always gets the same name: type 7 is always names[2].
        p->name = names[i % 5];
        // Peaks get 4000 + i, at most 5999, which fits the 16 bits; other types are marked as
        // having no altitude.
        p->altitude = static_cast<int16_t>(p->poiType == POIElement::PEAK ? 4000 + i : POIElement::noAltitude);
        add(p);
    }
    for (int i = 0; i < 300; ++i) {
        const int points = 20 + static_cast<int>(unit(random) * 180);
        double x = lon(random), y = lat(random);
        std::string text = "Type = GROUNDGEOMETRY\ntype = " + std::to_string(i % 21) +
                           "\ngeotype = 0\naltitude = 32767\nposCount = " + std::to_string(points) + "\nname = Line " +
                           std::to_string(i) + "\n";
        for (int p = 0; p < points; ++p) {
            text += "[p" + std::to_string(p) + "]\n" + ll(x, y);
            // The step averages 0.002 degrees east, so a line of 100 points wanders about 0.2
            // degrees that way and may leave the box. Latitude has no such drift.
            x += (unit(random) - 0.3) * 0.01;
            y += (unit(random) - 0.5) * 0.01;
        }
        add(fromIni(context, IChartElement::GROUNDGEOMETRY, text));
    }
    // Area leaves mix the kinds.
    std::shuffle(area.begin(), area.end(), random);
    return area;
}

// A 1280 x 720 map over the area with every element option on.
inline void showEverything(Map2D& map) {
    map.setView({0.5 * (west + east), 0.5 * (south + north)}, 1.0, 1280, 720);
    // Written after setView, so these exact bounds hold whatever it worked out for itself.
    map.viewWest = map.queryWest = west;
    map.viewEast = map.queryEast = east;
    map.viewNorth = map.queryNorth = north;
    map.viewSouth = map.querySouth = south;
    // Follows the bounds above: 2.4 * 1 = 2.4 square degrees.
    map.currentDegAreaOverScreenArea = (east - west) * (north - south);
    Map2D::MapOptions& o = map.options;
    o.terrainEnable = o.lowObstacles = o.chartElements = o.descriptions = true;
    o.privateAirports = o.heliports = o.glider = o.closed = true;
    o.lowIFR = o.highIFR = o.airspaces = o.marks = o.airways = true;
    o.taxiways = o.highways = o.railways = o.water = o.coastlines = o.countryborders = true;
    o.pois = o.cities = o.peaks = true;
}

}  // namespace densearea
