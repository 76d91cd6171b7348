#pragma once
// The chart database: all installed chart data of the user's chart data folder (sub-charts
// grouped by vendor), the world-wide area tree and the name index over the current vendor's
// sub-charts and the user-made elements, and the caches of built elements and textures.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chart/BackgroundMipMaps.h"
#include "chart/IChart.h"
#include "common/LRUCache.h"

class Context;
struct CachedTexture;
class VendorBackgrounds;
namespace irr {
namespace video {
class IVideoDriver;
}
}  // namespace irr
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

    // Reads the sub-charts of the chart data folder again, after one was added or removed there:
    // the area tree, the name index and the user-made elements are rebuilt for the current
    // vendor. The flight plan is cleared only when a sub-chart that stays takes another index,
    // since procedures address chart elements by id.
    void reloadSubCharts();

    // The sub-charts of the current vendor, in index order (empty without one).
    const std::vector<SubChart*>& currentSubCharts() const;
    int getElementCacheCapacity() const { return elementCache.getCapacity(); }
    int getElementCacheCount() const { return elementCache.getCount(); }
    int getBackgroundCacheCapacity(int type) const { return backgroundTextureCaches[type]->getCapacity(); }
    int getBackgroundCacheCount(int type) const { return backgroundTextureCaches[type]->getCount(); }
    int getBackgroundCacheMisses(int type) const { return backgroundTextureCaches[type]->getMisses(); }
    int getTileCacheCapacity() const { return tileTextureCache.getCapacity(); }
    int getTileCacheCount() const { return tileTextureCache.getCount(); }
    int getTileCacheMisses() const { return tileTextureCache.getMisses(); }

    // ---- vendors and background sets ----
    using BackgroundSets = std::vector<VendorBackgrounds*>;
    // Gives the chart-data and background vendor maps the same keys and rebuilds the vendor list.
    void secureVendorPointer(const std::string& vendor);
    // The registry: background sets per vendor, in scan order.
    const std::map<std::string, BackgroundSets>& getVendorBackgrounds() const { return vendorBackgrounds; }
    // The vendor whose background sets are tried first; empty when none is.
    std::string getCurrentBackgroundVendorName() const;
    // The image of the area among the vendor's sets, or "" (also without a vendor).
    std::string getBackgroundTexturePath(const BackgroundSets* sets, IArea::BgType kind, int area) const;
    // Rebuilds one vendor's parent images and common list; false when the user cancelled.
    // written, when given, tells whether every image and the common list were written.
    bool bgSync(BackgroundSets* sets, const MipMapProgress& progress, bool* written = nullptr);

    // Where textures come from: the application's image loader unless replaced. The loader calls
    // done on the GUI thread with the texture, or null when the image cannot be loaded.
    using TextureLoader =
        std::function<void(const std::string& path, std::function<void(irr::video::ITexture*)> done)>;
    void setTextureLoader(TextureLoader loader) { textureLoader = std::move(loader); }
    // Replaces the progress dialog of the parent-image rebuild (answers true to cancel).
    void setRebuildProgress(MipMapProgress progress) { rebuildProgress = std::move(progress); }
    // How often the data were loaded (twice when the static data check failed).
    int getLoadCount() const { return loadCount; }

private:
    using TextureCache = LRUCache<int, CachedTexture>;
    using TileCache = LRUCache<OSMTileIndex, CachedTexture>;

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
    irr::video::IVideoDriver* videoDriver() const;
    void startTextureLoad(const std::string& path, std::function<void(irr::video::ITexture*)> done);
    // A load finished for the key of the cache: stored, or released when its entry is gone.
    template <typename Cache, typename Key>
    static void storeLoadedTexture(Cache& cache, const Key& key, irr::video::ITexture* texture,
                                   irr::video::IVideoDriver* driver);

    Context* context;
    int elementCacheFloor;
    int textureCacheFloor;
    LRUCache<int, IChartElement> elementCache;
    std::unique_ptr<TextureCache> backgroundTextureCaches[5];
    TileCache tileTextureCache;
    std::vector<std::string> vendorNames;
    std::map<std::string, std::vector<SubChart*>> chartVendors;
    std::map<std::string, std::vector<SubChart*>>::iterator currentChartVendor;
    std::map<std::string, BackgroundSets> vendorBackgrounds;
    std::map<std::string, BackgroundSets>::iterator currentVendorBackgrounds;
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
    TextureLoader textureLoader;
    MipMapProgress rebuildProgress;
    // Texture loads still pending hold a weak reference: once the chart is gone they only
    // release what they deliver.
    std::shared_ptr<int> aliveToken = std::make_shared<int>(0);
};
