/*
 * Overrides the chart interface with inline stubs that keep no state, so no call changes what a
 * later one answers.
 */
#pragma once
// A chart that holds nothing: every question has the empty answer. Tests derive from it and
// answer only what the code under test asks.
#include <list>
#include <string>

#include "chart/IChart.h"

class NullChart : public IChart {
public:
    void OnMustFreeMemory() override {}
    // Null here, as from the other pointer getters: a test whose code dereferences the result has
    // to override the getter.
    ITerrainSource* getTerrainManager() override { return nullptr; }
    void deleteCustomChartElement(int) override {}
    IChartElementFactory* getChartElementFactory(IChartElement::Type) override { return nullptr; }
    int getStaticElementCount() override { return 0; }
    int getCustomElementCount() override { return 0; }
    std::list<int> getMatchingChartElements(std::string, int) override { return {}; }
    std::string getName() override { return "NullChart"; }
    irr::video::ITexture* getTexture(IArea::BgType, int) override { return nullptr; }
    irr::video::ITexture* getTileTexture(OSMTileIndex) override { return nullptr; }
    void deleteCache() override {}
    // The element is neither stored nor deleted, so it stays with the caller. Two adds both return
    // 0, getCustomElementCount() stays 0 and getChartElement(0) still gives null.
    int addCustomChartElement(IChartElement*) override { return 0; }
    int addCustomChartElementFromIni(IniFile*) override { return 0; }
    void setCustomChartElementFromIni(IniFile*, int) override {}
    // Reports true without doing any work, so a caller that branches on the result takes its true
    // path on the first call.
    bool Sync() override { return true; }
    bool doesAreaTreeContainCustomElements() override { return false; }
    int getVendorCount() override { return 0; }
    std::string getVendorName(int) override { return ""; }
    void setCurrentVendor(int) override {}
    // Stays 0 even after setCurrentVendor(3), and although getVendorCount() is 0.
    int getCurrentVendor() override { return 0; }
    std::string getCurrentVendorName() override { return ""; }
    void dirtyCheckAndSync(bool) override {}
    void loadBackgrounds(std::string) override {}
    void deleteBackgrounds() override {}
    int getElementCacheMissCount() override { return 0; }
    IChartElement* getChartElement(int) override { return nullptr; }
    IArea* getArea(int) override { return nullptr; }
};
