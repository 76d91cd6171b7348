#pragma once
// The world-wide tree of terrain tiles. Every node stands for a longitude/latitude box and owns,
// on disk, one tile of 1201 x 1201 heights over that box: the leaves (one degree square) hold
// the finest data, each inner node a coarser grid computed from its children. A height query
// descends only as far as the wanted sample density needs.
#include <atomic>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "common/ChartPosition.h"

class TerrainManager;
class ProgressDialog;
struct MipMapTask;
struct SyncNodeParams;
namespace irr {
namespace video {
class IImage;
class IVideoDriver;
}  // namespace video
}  // namespace irr

// Samples along one side of a tile grid; the last row and column lie on the neighbours' first.
constexpr int kTerrainGridSide = 1201;
constexpr int kTerrainGridSamples = kTerrainGridSide * kTerrainGridSide;
constexpr int kTerrainGridBytes = kTerrainGridSamples * 2;
// A sample without data.
constexpr int kTerrainNoData = -32768;
// The internal lookup's answer when the node that should answer has no grid.
constexpr int kTerrainNoGrid = -32767;
// Nodes of the default tree.
constexpr int kTerrainTreeNodes = 133151;

// A loaded tile.
class ITerrainData {
public:
    virtual ~ITerrainData() = default;
};

// A loaded tile grid (1201 x 1201 heights, row 0 north, column 0 west); null when the node has
// no grid. The grid is released with the object.
class MMData : public ITerrainData {
public:
    explicit MMData(short* grid = nullptr) : grid(grid) {}
    ~MMData() override { delete[] grid; }
    MMData(const MMData&) = delete;
    MMData& operator=(const MMData&) = delete;

    short* grid;
};

// Where the update run shows its progress and learns of a cancel.
class IUpdateProgress {
public:
    virtual ~IUpdateProgress() = default;
    // One progress frame (drawn at most every 50 ms); true when the pilot pressed Cancel.
    virtual bool render(const wchar_t* text, double fraction) = 0;
};

// The thread plan of an update run.
struct TerrainThreadBudget {
    int cpuMaxThreads;
    int maxSyncThreadCount;  // edge jobs at once
    int maxThreadCount;      // level tasks at once
};
// From the memory (bytes) and processor count: two threads per processor up to 8 on small
// machines, one per processor from 8 on; all running tasks' grids within 70 percent of the memory
// less 325,000,000 bytes (gridsPerTask grids per level task, two per edge job).
TerrainThreadBudget planTerrainThreads(unsigned long systemMemory, unsigned int coreCount, int gridsPerTask);

// Halves away from zero, the addition done in double precision.
int roundAway(float v);

class ITerrainNode {
public:
    virtual ~ITerrainNode() = default;
    // Metres at the position from the first level whose samples are dense enough (samples per
    // square kilometre); +infinity where the height is unknown, 0 then with zeroWhenMissing.
    virtual float getHeight(const ChartPosition& position, const double& density, bool interpolate,
                            bool zeroWhenMissing) = 0;
    virtual ChartPosition getNWEdge() = 0;
    virtual ChartPosition getSEEdge() = 0;
    virtual int getId() = 0;
    // The node's tile, owned by the caller; without grid when it has none.
    virtual ITerrainData* loadCorrespondingData(const char* folder) = 0;
    virtual void saveCorrespondingData(const char* folder, ITerrainData* data) = 0;
    virtual int getChildrenCount() = 0;
    virtual ITerrainNode* getChild(int index) = 0;
};

class MMTerrainNode : public ITerrainNode {
public:
    // Builds the node and its whole subtree: the first entries of the split lists are this
    // node's columns (along longitude) and rows; the rest go to each child. Ids are given in
    // depth-first pre-order from *idCounter.
    MMTerrainNode(TerrainManager* terrainManager, ChartPosition nw, ChartPosition se, std::list<int> columnSplits,
                  std::list<int> rowSplits, int* idCounter, MMTerrainNode* parent);
    ~MMTerrainNode() override;
    MMTerrainNode(const MMTerrainNode&) = delete;
    MMTerrainNode& operator=(const MMTerrainNode&) = delete;

    float getHeight(const ChartPosition& position, const double& density, bool interpolate,
                    bool zeroWhenMissing) override;
    // The normalised lookup with its reserved answers (kTerrainNoData, kTerrainNoGrid); the
    // no-terrain table is not consulted.
    int getRawHeight(const ChartPosition& position, const double& density, bool interpolate);
    // The lookup on a position already normalised to [0, 360) x [-90, 90].
    int hlp_getHeight(const ChartPosition& position, const double& density, bool interpolate);

    ChartPosition getNWEdge() override { return nwEdge; }
    ChartPosition getSEEdge() override { return seEdge; }
    int getId() override { return id; }
    int getChildrenCount() override { return static_cast<int>(children.size()); }
    ITerrainNode* getChild(int index) override { return children[static_cast<size_t>(index)]; }
    MMTerrainNode* getParent() const { return parent; }
    double getDensity() const { return density; }
    int countChildren() const;
    // This node and all below it; their ids are this node's id and the ones that follow it.
    int getSubtreeNodeCount() const { return subtreeNodes; }
    // Sets the loadable flag of this node and every node below it.
    void setSubtreeLoadable(bool value);
    void resetLoadable();
    bool isLoadable() const { return loadable.load(std::memory_order_relaxed); }
    void setLoadable(bool value) { loadable.store(value, std::memory_order_relaxed); }

    // The tile file's path under folder (which ends with a separator).
    std::string tilePath(const char* folder) const;
    ITerrainData* loadCorrespondingData(const char* folder) override;
    // Loads the tile into data, inflating into buffer (kTerrainGridSamples, the caller's) when
    // one is given. A missing file or a refused one leaves data without grid and the node not
    // loadable, so later misses do not open it again; a refused file is logged once.
    MMData* loadCorrespondingData(const char* folder, MMData* data, short* buffer);
    // Writes the grid as the node's tile through a temporary file: a failed write keeps the old tile.
    void saveCorrespondingData(const char* folder, ITerrainData* data) override;

    // The level stage: rebuilds every inner grid below this node from the leaves, deepest first,
    // on the update run's worker pool (or this thread without one): each node's grid is the
    // block average of its children's known samples, written as its tile, its id appended to
    // commonIds (may be null) as it finishes. A node none of whose children has a grid gets no
    // grid and no tile. progress (may be null) is drawn every 50 ms and can cancel. The terrain
    // thread must be paused.
    void recalculateMipMapLevels(const char* folder, std::list<int>* commonIds, IUpdateProgress* progress = nullptr);
    // One node of the stage and, through it, its subtree; its data from the pool, possibly
    // without grid.
    MMData* hlp_recalculateMipMapLevels(const char* folder);
    static void* MipMapMain(void* task);
    static bool startMMTask(MipMapTask* task);

    // The update run (called on the root while the terrain thread is paused): the levels, the
    // info file "common.ti", the shared tile edges and the 360-degree seam, on a pool of threads
    // planned from the machine's memory (bytes) and processor count. False when the pilot
    // cancelled it (files already written stay).
    bool OnUpdate(const char* folder, ProgressDialog* dialog, unsigned long systemMemory, unsigned int coreCount);
    bool OnUpdate(const char* folder, IUpdateProgress* progress, unsigned long systemMemory, unsigned int coreCount);
    // The edge stage: every node's last row and column from its southern and eastern neighbours'
    // first (leaves left alone with onlyInnerNodes).
    void synchronizeWithNeighborsAndSave(bool onlyInnerNodes, IUpdateProgress* progress);
    static void* hlp_synchronizeWithNeighborsAndSave(void* params);
    static bool startSyncTask(SyncNodeParams* params);
    int getColumns() const { return columns; }
    int getRows() const { return rows; }

    // The grid as a picture: opaque red where a sample has no data (all red without grid), else
    // opaque black plus the height (negatives as 0) in the low 16 bits.
    irr::video::IImage* calculateTestImage(irr::video::IVideoDriver* driver);

private:
    // The same from the split counts still to use (levels entries of each), without copying lists
    // for each of the 133,151 nodes.
    MMTerrainNode(TerrainManager* terrainManager, ChartPosition nw, ChartPosition se, const int* columnSplits,
                  const int* rowSplits, size_t levels, int* idCounter, MMTerrainNode* parent);

    TerrainManager* terrainManager;
    ChartPosition nwEdge;
    ChartPosition seEdge;
    int id;
    double density = 0.0;
    MMTerrainNode* parent;
    int columns = 0;
    int rows = 0;
    std::vector<MMTerrainNode*> children;
    int subtreeNodes = 1;
    // Threads that load tiles write it without a lock: a stale value costs one more open.
    std::atomic<bool> loadable{true};
};

// The seam pass: the nodes of the subtree that reach the 360-degree meridian take their samples
// there from the nodes that start at longitude 0 (inner nodes only with onlyInnerNodes).
void synchronize0Longitude(ITerrainNode* node, TerrainManager* service, bool onlyInnerNodes, double progressStart,
                           double progressSpan, IUpdateProgress* progress);
// Grids a level task holds at most: 1 plus, down the chain of first children, the other children.
int gridsPerLevelTask(ITerrainNode* node);

// The node below root whose box equals nw-se within 0.0001 degrees; null when none does.
ITerrainNode* findFittingNode(ITerrainNode* root, const ChartPosition& nw, const ChartPosition& se);
// Whether the node's area holds no terrain at all (the parts beyond 360 degrees east and beyond
// the poles).
bool isAllOcean(unsigned id);
// The committed no-terrain table: one bit per node id, bit (id mod 8) of byte (id / 8).
extern const unsigned char kTerrainOceanTable[(kTerrainTreeNodes + 7) / 8];
