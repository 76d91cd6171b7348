#pragma once
// The terrain service: the tile tree over the terrain folder of the user data, the cache of
// loaded tile grids, and the terrain thread that samples the tree: the elevation under the
// aircraft, terrain images for 2D panels and heights along paths. The GUI thread talks to the
// thread only through one mutex and the hand-over area below; Update hands work over and picks
// results up every 500 ms.
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "common/LRUCache.h"
#include "core/ITerrainSource.h"
#include "map3d/TerrainMeshes.h"

class Context;
class ITerrainData;
class ITerrainNode;
class ProgressDialog;

// One terrain image request and, once painted, its result.
struct ImageCall {
    IPanel* caller = nullptr;
    ChartPosition nw;
    ChartPosition se;
    irr::video::IImage* image = nullptr;  // the panel's
    bool undefined = true;                // no pixel had a known height
    float minHeight = 0.0f;
    float averageHeight = 0.0f;
    float maxHeight = 0.0f;
};

class TerrainManager : public ITerrainSource {
public:
    // The tree types of the terrain store; only the mip-mapped tile tree exists.
    enum TerrainTreeType { TREE_DEFAULT = 0 };
    // Manual: no thread is started; tests step it with runThreadCycle.
    enum class Stepping { Thread, Manual };

    // Over the terrain folder; checkDirtyNow: the terrain store's dirty check is still to be done
    // (it runs at the first Update, once the frame loop can draw its progress); cacheCapacity:
    // tile grids kept in memory. Cheap: the tile tree is built when it is first needed, on the
    // terrain thread when that needs it first.
    TerrainManager(Context* context, std::string terrainPath, bool checkDirtyNow, TerrainTreeType type,
                   int cacheCapacity);
    TerrainManager(Stepping stepping, Context* context, std::string terrainPath, bool checkDirtyNow,
                   TerrainTreeType type, int cacheCapacity);
    // Waits for the thread's cycle to end, then frees everything. Point calls not yet returned
    // are deleted.
    ~TerrainManager() override;
    TerrainManager(const TerrainManager&) = delete;
    TerrainManager& operator=(const TerrainManager&) = delete;

    // Sets the terrain grid spacing from the current distance unit: 926 m for feet and nautical
    // miles, 804.672 m for statute miles, else 1000 m.
    void calculateSuitableGridSizeForUnit() override;
    void setTerrain3DGridSize(double gridSize);
    // Once per frame: every 500 ms the default position and altitude go to the thread with the
    // waiting requests, and finished images and point calls go back to their callers. Each is the
    // current one, else the last known one; before any, none.
    void Update() override;
    // Update after the sensors were read: without position or altitude sensor (sensorsPresent
    // false) nothing happens; a null position or altitude is none known. The meshes follow the
    // position given; the elevation under the aircraft is published only while it is current.
    void exchange(bool sensorsPresent, const ChartPosition* position, const double* altitude,
                  bool positionCurrent = true);
    // Metres under the aircraft as last computed by the terrain thread; +infinity while unknown,
    // or 0 with zeroWhenUnknown.
    float getCurrentElevation(bool zeroWhenUnknown) const override;

    void setPauseThreadRequest(bool pause) override;
    bool isThreadPaused() const override;
    void pauseThread(bool pause) override;
    // Frees every cached grid and lowers the cache's capacity by a tenth, never below 45 percent
    // of the first capacity. The caller pauses the terrain thread first.
    void OnMustFreeMemory() override;
    // Frees every cached grid; the capacity stays. The terrain thread is paused or ended.
    void dropCachedGrids();
    // When "dirty.ini" of the terrain folder holds a dirty flag (checked once, or always with
    // force): pauses the thread, rebuilds the coarser levels and the tile edges from the leaves
    // on this thread behind the progress window (the update run) and clears the flag; a
    // cancelled run leaves it set.
    void dirtyCheck(bool force) override;
    // Whether the dirty check is still to be done (it runs at the next Update).
    bool isDirtyCheckPending() const { return !dirtyChecked; }
    // One frame that shows only the text, white and centred on black (nothing without a device).
    void showState(wchar_t const* text);
    // The machine figures the update run plans its threads with (tests set small ones).
    void setUpdateRunMachine(unsigned long systemMemory, unsigned coreCount);

    // The node's grid through the cache, loaded on a miss; null when it cannot be loaded (then
    // nothing is cached and the next request tries again). Unlocked: the terrain thread's, or
    // the GUI thread's while that thread is paused.
    ITerrainData* requestCachedTerrainData(ITerrainNode* node);

    void requestTerrainImage(IPanel* panel, const ChartPosition& northWest, const ChartPosition& southEast,
                             irr::video::IImage* image) override;
    // Also returns while the thread is paused or ended (nothing can be in its hands then).
    void deleteTerrainImageRequestsFromCaller(IPanel* panel) override;
    bool requestHeightPoints(PointCall* call) override;

    // One cycle of the terrain thread (without its idle sleep); false once it should end.
    bool runThreadCycle();
    // Paints one image call (the terrain thread's work, also used by tests and benchmarks).
    void paintImageCall(ImageCall& call);
    // Fills one point call's heights.
    void fillPointCall(PointCall& call);

    irr::scene::IMesh* getActiveMesh() const override;
    irr::scene::IMesh* getActiveWideMesh() const override;
    ChartPosition getActiveMeshPosition() const override { return activeMeshPosition; }
    ChartPosition getActiveWideMeshPosition() const override { return activeWideMeshPosition; }
    double getActiveMeshRadius() const override { return activeMeshRadius; }
    double getMaxTerrainElevationInVicinity() const override { return maxElevationInVicinity; }
    double getMinTerrainElevationInVicinity() const override { return minElevationInVicinity; }
    double getAverageTerrainElevationInVicinity() const override { return averageElevationInVicinity; }
    double getMaxWideTerrainElevation() const override { return maxWideElevation; }
    double getMinWideTerrainElevation() const override { return minWideElevation; }
    bool isWholeMeshUndefined() const override { return wholeMeshUndefined; }
    bool isWholeWideMeshUndefined() const override { return wholeWideMeshUndefined; }
    bool isMeshPartlyUndefined() const override { return meshPartlyUndefined; }
    int getSampleAmount() const { return sampleAmount; }

    const std::string& getTerrainPath() const { return terrainPath; }
    // Built on first use (any thread; a second caller waits for the first).
    ITerrainNode* getTerrainTree() const;
    // Whether the tree has been built yet.
    bool isTerrainTreeBuilt() const { return treeBuilt.load(std::memory_order_acquire); }
    TerrainTreeType getTerrainTreeType() const { return treeType; }
    int getCacheCapacity() const { return dataCache.getCapacity(); }
    int getCachedGridCount() const { return dataCache.getCount(); }
    int getCacheMisses() const { return dataCache.getMisses(); }
    // Requests waiting for the thread (GUI thread).
    const std::list<ImageCall>& getPendingImageCalls() const { return pendingImageCalls; }
    size_t getPendingPointCallCount() const { return pendingPointCalls.size(); }

private:
    // Removes every entry of the caller from the list.
    static void hlp_deleteRequestByCaller(IPanel* caller, std::list<ImageCall>& list);
    // Deletes and removes every call of the receiver.
    static void hlp_deletePRequestByCaller(const void* receiver, std::list<PointCall*>& list);
    void terrMain();

    Context* context;
    TerrainTreeType treeType;
    std::string terrainPath;
    mutable std::once_flag treeOnce;
    mutable std::unique_ptr<ITerrainNode> terrainTree;
    mutable std::atomic<bool> treeBuilt{false};
    std::unique_ptr<ProgressDialog> progressDialog;
    unsigned long machineMemory = 0;
    unsigned machineCores = 0;
    bool machineSet = false;
    LRUCache<int, ITerrainData> dataCache;
    int minCacheCapacity;
    uint64_t lastUpdateMs = 0;
    bool dirtyChecked;
    float elevation;
    std::list<ImageCall> pendingImageCalls;
    std::list<PointCall*> pendingPointCalls;
    std::set<IPanel*> imageCallPanels;

    // The hand-over area, guarded by mutexMessageAndPos.
    mutable std::mutex mutexMessageAndPos;
    bool pauseRequest = false;
    bool isPaused = false;
    bool exitRequest = false;
    ChartPosition pos;
    double alt = 0.0;
    bool posAltSensorAvail = false;
    // The position is a current fix (not the last known place).
    bool posCurrent = false;
    std::list<ImageCall> calls;
    std::list<ImageCall> finishedCalls;
    // The thread holds no batch of image calls.
    bool callsFinished = true;
    std::list<PointCall*> pCalls;
    std::list<PointCall*> finishedpCalls;
    float currentElevation;

    // The meshes: the thread builds into loading, Update exchanges loading with buffer under the
    // mutex and buffer with active outside it, so the thread never touches what panels draw.
    irr::scene::SMesh* active = nullptr;
    irr::scene::SMesh* buffer = nullptr;
    irr::scene::SMesh* loading = nullptr;
    irr::scene::SMesh* activeWide = nullptr;
    irr::scene::SMesh* bufferWide = nullptr;
    irr::scene::SMesh* loadingWide = nullptr;
    int sampleAmount = 128;
    double sigma = 0.4;
    irr::scene::IMeshManipulator* manipulator = nullptr;
    // Guarded by the mutex.
    double gridSize = 1000.0;
    bool newMeshAvailable = false;
    bool newWideMeshAvailable = false;
    bool terrContinue = true;
    bool terrWideContinue = true;
    terrainmesh::MeshStatistics nearResult;
    terrainmesh::MeshStatistics wideResult;
    // The thread's own.
    ChartPosition currentGridOrigin;
    ChartPosition lastMeshPos, lastWideMeshPos;
    double lastMeshAlt = 0.0;
    bool meshBuilt = false, wideMeshBuilt = false;
    // The GUI thread's copies of the active meshes' statistics.
    double maxElevationInVicinity = 0.0, minElevationInVicinity = 0.0, averageElevationInVicinity = 0.0;
    double maxWideElevation = 0.0, minWideElevation = 0.0;
    bool wholeMeshUndefined = true, wholeWideMeshUndefined = true, meshPartlyUndefined = true;
    ChartPosition activeMeshPosition, activeWideMeshPosition;
    double activeMeshRadius = 10000.0;

    std::thread terrThread;
};
