#pragma once
// The chart database: all installed chart data of the user's chart data folder (sub-charts
// grouped by vendor), the world-wide area tree and the name index over the current vendor's
// sub-charts and the user-made elements, and the caches of built elements and textures.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chart/IChart.h"
#include "chart/LRUCache.h"

class Context;
class IProgressCallback;
class IProgressOutput;
class ProgressDialog;
class SubChart;
class Trie;

class ExtendedChart : public IChart {
public:
    // startup: true when the application starts, false when the chart is created again later.
    ExtendedChart(Context* context, bool startup, IProgressCallback* progress, int elementCapacity,
                  int textureCapacity);
    ~ExtendedChart() override;
    ExtendedChart(const ExtendedChart&) = delete;
    ExtendedChart& operator=(const ExtendedChart&) = delete;

    // IChartElementSource
    IChartElement* getChartElement(int id) override;
    IArea* getArea(int index) override;

    // IChart
    void OnMustFreeMemory() override;
    ITerrainSource* getTerrainManager() override { return terrainManager; }
    void deleteCustomChartElement(int id) override;
    IChartElementFactory* getChartElementFactory(IChartElement::Type type) override;
    int getStaticElementCount() override;
    int getCustomElementCount() override { return customElementCount; }
    std::list<int> getMatchingChartElements(std::string query, int maximum) override;
    std::string getName() override { return "Extended Chart"; }
    irr::video::ITexture* getTexture(IArea::BgType type, int area) override;
    irr::video::ITexture* getTileTexture(OSMTileIndex index) override;
    void deleteCache() override;
    int addCustomChartElement(IChartElement* element) override;
    int addCustomChartElementFromIni(IniFile* description) override;
    void setCustomChartElementFromIni(IniFile* description, int id) override;
    bool Sync() override { return false; }
    bool doesAreaTreeContainCustomElements() override { return true; }
    int getVendorCount() override;
    std::string getVendorName(int index) override;
    void setCurrentVendor(int index) override;
    int getCurrentVendor() override;
    std::string getCurrentVendorName() override;
    void dirtyCheckAndSync(bool force) override;
    void loadBackgrounds(std::string vendor) override;
    void deleteBackgrounds() override;
    int getElementCacheMissCount() override { return elementCache.getMisses(); }

    // User-made elements: a new element built from the file of id (null when the file is
    // missing with checkExists, or gives no element), or from a description.
    IChartElement* loadCustomChartElement(int id, bool checkExists);
    IChartElement* createChartElementFromIni(IniFile* description);
    // Enters the element's names (upper case) under id in the name index.
    void insertInTrie(IChartElement* element, int id);
    // The file of a user-made element.
    std::string customElementPath(int id);

    // The sub-charts of the current vendor, in index order (empty without one).
    const std::vector<SubChart*>& currentSubCharts() const;
    int getElementCacheCapacity() const { return elementCache.getCapacity(); }
    int getElementCacheCount() const { return elementCache.getCount(); }
    int getBackgroundCacheCapacity(int type) const { return backgroundTextureCaches[type]->getCapacity(); }
    // How often the data were loaded (twice when the static data check failed).
    int getLoadCount() const { return loadCount; }

private:
    struct TextureRelease {
        void operator()(irr::video::ITexture*) const {}
    };
    using TextureCache = LRUCache<int, irr::video::ITexture, TextureRelease>;
    using TileCache = LRUCache<OSMTileIndex, irr::video::ITexture, TextureRelease>;

    void loadData(IProgressCallback* progress, bool startup);
    void loadSCIs(const std::string& vendor);
    void buildTrieAndLoadCustomElements();
    void mergeAreaTree();
    void deleteSCIs();
    void deleteData();
    void runDevice();
    void enterInAreaTree(IChartElement* element, int id);
    void removeFromIndexes(int id);
    bool checkStaticDataSanity();
    void mergeStaticData(SubChart* subChart, int index);
    void reportFailure(const std::string& text);
    // Saves the description as the file of id and files the element; false when nothing was saved.
    bool storeCustomChartElement(IniFile* description, int id);
    // The name index (the area library's trie).
    void createNameIndex();
    void deleteNameIndex();
    void mergeNames(SubChart* subChart);
    void insertName(const std::string& name, int id);
    void removeName(int id);

    Context* context;
    int elementCacheFloor;
    int textureCacheFloor;
    LRUCache<int, IChartElement> elementCache;
    std::unique_ptr<TextureCache> backgroundTextureCaches[5];
    TileCache tileTextureCache;
    std::vector<std::string> vendorNames;
    std::map<std::string, std::vector<SubChart*>> chartVendors;
    std::map<std::string, std::vector<SubChart*>>::iterator currentChartVendor;
    Trie* nameTrie = nullptr;
    IChartElementFactory** chartElementFactories = nullptr;
    int customElementCount = 0;
    IArea** areas = nullptr;
    std::string imagesFolder, terrainFolder, chartDataFolder, logsFolder;
    ProgressDialog* progressDialog = nullptr;
    ITerrainSource* terrainManager = nullptr;
    bool mipMapDirtyChecked;
    bool forceStaticDataRecalculation = false;
    int loadCount = 0;
};
