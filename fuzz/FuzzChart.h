#pragma once
// A chart with nothing but the element factories, for the fuzz targets of the chart data readers.
#include <memory>

#include "chart/ChartElementFactories.h"
#include "chart/IChart.h"

class FuzzChart : public IChart {
public:
    FuzzChart() {
        factories[3] = std::make_unique<WaypointFactory>(nullptr);
        factories[4] = std::make_unique<MarkFactory>(nullptr);
        factories[7] = std::make_unique<AirportFactory>(nullptr);
        factories[0] = std::make_unique<AirspaceFactory>(nullptr);
    }
    IChartElement* getChartElement(int) override { return nullptr; }
    IArea* getArea(int) override { return nullptr; }
    void OnMustFreeMemory() override {}
    ITerrainSource* getTerrainManager() override { return nullptr; }
    void deleteCustomChartElement(int) override {}
    IChartElementFactory* getChartElementFactory(IChartElement::Type type) override {
        return type >= 0 && type <= 9 ? factories[type].get() : nullptr;
    }
    int getStaticElementCount() override { return 0; }
    int getCustomElementCount() override { return 0; }
    std::list<int> getMatchingChartElements(std::string, int) override { return {}; }
    std::string getName() override { return "Fuzz"; }
    irr::video::ITexture* getTexture(IArea::BgType, int) override { return nullptr; }
    irr::video::ITexture* getTileTexture(OSMTileIndex) override { return nullptr; }
    void deleteCache() override {}
    int addCustomChartElement(IChartElement*) override { return 0; }
    int addCustomChartElementFromIni(IniFile*) override { return 0; }
    void setCustomChartElementFromIni(IniFile*, int) override {}
    bool Sync() override { return false; }
    bool doesAreaTreeContainCustomElements() override { return true; }
    int getVendorCount() override { return 0; }
    std::string getVendorName(int) override { return {}; }
    void setCurrentVendor(int) override {}
    int getCurrentVendor() override { return -1; }
    std::string getCurrentVendorName() override { return {}; }
    void dirtyCheckAndSync(bool) override {}
    void loadBackgrounds(std::string) override {}
    void deleteBackgrounds() override {}
    int getElementCacheMissCount() override { return 0; }

private:
    std::unique_ptr<IChartElementFactory> factories[10];
};
