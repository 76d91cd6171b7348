#pragma once
// The terrain service: the tile tree over the terrain folder of the user data and the cache of
// loaded tile grids through which the tree answers height queries.
#include <atomic>
#include <map>
#include <memory>
#include <string>

#include "chart/LRUCache.h"
#include "core/ITerrainSource.h"

class Context;
class ITerrainData;
class ITerrainNode;

class TerrainManager : public ITerrainSource {
public:
    // The tree types of the terrain store; only the mip-mapped tile tree exists.
    enum TerrainTreeType { TREE_DEFAULT = 0 };

    // Over the terrain folder; checkDirtyNow: the terrain store's dirty check is still to be done;
    // cacheCapacity: tile grids kept in memory.
    TerrainManager(Context* context, std::string terrainPath, bool checkDirtyNow, TerrainTreeType type,
                   int cacheCapacity);
    ~TerrainManager() override;
    TerrainManager(const TerrainManager&) = delete;
    TerrainManager& operator=(const TerrainManager&) = delete;

    // Sets the terrain grid spacing from the current distance unit.
    void calculateSuitableGridSizeForUnit() override;
    // The main-thread step, once per frame before the panels are drawn.
    void Update() override {}
    // Metres under the current position as last computed by the terrain thread; +infinity while
    // unknown, or 0 with zeroWhenUnknown.
    float getCurrentElevation(bool zeroWhenUnknown) const override;
    // There is no worker yet: a pause request is granted at once.
    void setPauseThreadRequest(bool pause) override { paused = pause; }
    bool isThreadPaused() const override { return paused; }
    // Frees every cached grid and lowers the cache's capacity by a tenth, never below 45 percent
    // of the first capacity. The caller pauses the terrain thread first.
    void OnMustFreeMemory() override;

    // Frees every cached grid; the capacity stays. The terrain thread is paused or ended.
    void dropCachedGrids();

    // The node's grid through the cache, loaded on a miss; null when it cannot be loaded (then
    // nothing is cached and the next request tries again). Unlocked: the terrain thread's, or
    // the GUI thread's while that thread is paused.
    ITerrainData* requestCachedTerrainData(ITerrainNode* node);

    const std::string& getTerrainPath() const { return terrainPath; }
    ITerrainNode* getTerrainTree() const { return terrainTree.get(); }
    TerrainTreeType getTerrainTreeType() const { return treeType; }
    int getCacheCapacity() const { return dataCache.getCapacity(); }
    int getCachedGridCount() const { return dataCache.getCount(); }
    int getCacheMisses() const { return dataCache.getMisses(); }

    // The newest request of each panel is kept; with no terrain database yet none is answered.
    struct TerrainImageRequest {
        ChartPosition northWest;
        ChartPosition southEast;
        irr::video::IImage* image = nullptr;
    };
    void requestTerrainImage(IPanel* panel, const ChartPosition& northWest, const ChartPosition& southEast,
                             irr::video::IImage* image) override;
    void forgetTerrainImageRequests(IPanel* panel) override { imageRequests.erase(panel); }
    // The waiting request of the panel, null when there is none.
    const TerrainImageRequest* pendingImageRequest(IPanel* panel) const;

private:
    Context* context;
    TerrainTreeType treeType;
    std::string terrainPath;
    std::unique_ptr<ITerrainNode> terrainTree;
    LRUCache<int, ITerrainData> dataCache;
    int minCacheCapacity;
    float elevation;
    std::map<IPanel*, TerrainImageRequest> imageRequests;
    std::atomic<bool> paused{false};
};
