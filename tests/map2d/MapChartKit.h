#pragma once
// A small chart for the map's drawing-pass and background tests: a root area whose children are
// leaves holding test elements (with their static bytes), background textures by kind and area,
// tile textures recorded as asked for; and a renderer that records the pass hooks it hears,
// spending a millisecond of the test clock on every element it draws.
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "NullChart.h"
#include "TestShapeElement.h"
#include "chart/IChartElementRenderer.h"
#include "chart/area/AreaTree.h"
#include "common/timing.h"
#include "map2d/Map2D.h"

namespace mapkit {

class KitChart : public NullChart {
public:
    KitChart() { areas.push_back(std::make_unique<AreaNode>(ChartPosition{0.0, 90.0}, ChartPosition{360.0, -90.0}, -1)); }

    // A leaf under the root (longitudes 0 .. 360); returns its area index.
    int addLeaf(ChartPosition northWest, ChartPosition southEast) {
        areas.push_back(std::make_unique<AreaLeaf>(northWest, southEast, 0));
        const int index = static_cast<int>(areas.size()) - 1;
        root()->addChild(index);
        return index;
    }
    // An element of the type at the position, filed in the leaf; returns its id.
    int addElement(int leaf, IChartElement::Type type, ChartPosition position) {
        const int id = static_cast<int>(elements.size());
        elements.push_back(std::make_unique<TestShapeElement>(type, std::vector<ChartPosition>{position}));
        auto* l = static_cast<AreaLeaf*>(areas[static_cast<size_t>(leaf)].get());
        l->elementIds.push_back(id);
        char data[3];
        elements.back()->writeStaticData(data);
        l->staticData.insert(l->staticData.end(), data, data + 3);
        return id;
    }
    AreaNode* root() { return static_cast<AreaNode*>(areas[0].get()); }

    IChartElement* getChartElement(int id) override {
        return id >= 0 && id < static_cast<int>(elements.size()) ? elements[static_cast<size_t>(id)].get() : nullptr;
    }
    IArea* getArea(int index) override {
        return index >= 0 && index < static_cast<int>(areas.size()) ? areas[static_cast<size_t>(index)].get() : nullptr;
    }
    // The whole (small) tree fits every box.
    std::list<int> getBestFittingAreaList(ChartPosition, ChartPosition, double) override {
        ++areaListQueries;
        return {0};
    }
    irr::video::ITexture* getTexture(IArea::BgType type, int area) override {
        const auto it = backgrounds.find({type, area});
        return it == backgrounds.end() ? nullptr : it->second;
    }
    irr::video::ITexture* getTileTexture(OSMTileIndex index) override {
        askedTiles.push_back(index);
        return tileTexture;
    }
    ITerrainSource* getTerrainManager() override { return terrain; }

    std::vector<std::unique_ptr<IArea>> areas;
    std::vector<std::unique_ptr<IChartElement>> elements;
    std::map<std::pair<int, int>, irr::video::ITexture*> backgrounds;  // (kind, area) -> image
    irr::video::ITexture* tileTexture = nullptr;
    std::vector<OSMTileIndex> askedTiles;
    ITerrainSource* terrain = nullptr;
    int areaListQueries = 0;
};

// Records the hooks in order as text ("pre-rtt", "pre", "draw 3", "text 3", "priority 1", "post",
// "may", "will"); draws and texts advance the clock by a millisecond each.
class RecordingRenderer : public IChartElementRenderer {
public:
    explicit RecordingRenderer(ManualClock* clock = nullptr) : clock(clock) {}
    void render3D(IChartElement*, Map3D*, int) override {}
    void render2D(IChartElement*, Map2D* map, int index, bool rtt, bool) override {
        log.push_back("draw " + std::to_string(index));
        intoRTT = rtt;
        drawnAt.push_back(map->calcScreenCoordinatesf32(0.0, 0.0, rtt));
        if (clock != nullptr) clock->advanceMilliSecs(1);
    }
    void render2DText(IChartElement*, Map2D*, int index, bool, bool) override {
        log.push_back("text " + std::to_string(index));
        if (clock != nullptr) clock->advanceMilliSecs(1);
    }
    int getPriority(IChartElement* element) override {
        const auto it = priorities.find(element->getPosition().longitude);
        return it == priorities.end() ? 0 : it->second;
    }
    void OnPreRender2D() override { log.push_back("pre"); }
    void OnPreRTTRender2D() override { log.push_back("pre-rtt"); }
    void OnPostRender2D() override { log.push_back("post"); }
    void OnPostPriority2D(Map2D*, int priority) override { log.push_back("priority " + std::to_string(priority)); }
    bool will2DMapChange(Map2D*, IChartElement*, double, double) override {
        log.push_back("will");
        return changes;
    }
    bool may2DMapPotentiallyChange(Map2D*, char*, double, double) override {
        log.push_back("may");
        return mayChange;
    }
    bool isPotentiallyRenderable(int index, Map2D*, char*) override { return hidden.count(index) == 0; }
    bool isPotentiallyRenderable3D(int, Map3D*, char*) override { return true; }
    bool isMouseOver2D(Map2D*, IChartElement*, int, const irr::core::vector2d<int>&) override { return false; }

    // The entries of the log that start with the prefix.
    std::vector<std::string> only(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& entry : log)
            if (entry.compare(0, prefix.size(), prefix) == 0) found.push_back(entry);
        return found;
    }

    ManualClock* clock;
    std::vector<std::string> log;
    std::map<double, int> priorities;  // element longitude -> priority
    std::set<int> hidden;              // ids the static-data test turns away
    bool mayChange = false, changes = false;
    bool intoRTT = false;
    std::vector<irr::core::vector2d<irr::f32>> drawnAt;
};

}  // namespace mapkit
