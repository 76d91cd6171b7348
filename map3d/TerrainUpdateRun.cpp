// The terrain update run: after new leaf tiles were installed, every inner tile is averaged
// anew from its children (the level stage), the ids go into "common.ti", every node's last row
// and column are taken from its neighbours' first (the edge stage) and the nodes that reach the
// 360-degree meridian take their samples there from the nodes at longitude 0 (the seam pass).
// The stages run on one pool of worker threads while the GUI thread draws the progress; grids
// and data objects come from pools instead of being allocated for each of the 133,151 nodes.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <list>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/Threading.h"
#include "core/Logger.h"
#include "core/ProgressDialog.h"
#include "map3d/TerrainInfoFile.h"
#include "map3d/TerrainManager.h"
#include "map3d/TerrainTree.h"

// ---- Pools ----

template <class T>
class IAllocationCollector {
public:
    // Destroys what lies free in the pool; elements still in use are untouched and may be put back
    // later.
    virtual void clear() = 0;
    virtual ~IAllocationCollector() = default;
};

// Free elements kept for reuse; take() makes a new one when none is free.
template <class T>
class CollectorBase : public IAllocationCollector<T> {
public:
    // The name serves as the prefix of the console lines.
    explicit CollectorBase(const char* name) : name(name) {}
    ~CollectorBase() override = default;
    // The lock is released before made() runs, so a large allocation does not hold up the other
    // workers. A reused element keeps the contents its last user left, and the caller has to
    // initialise it.
    T* take() {
        std::unique_lock<std::mutex> lock(mutex);
        if (freeList.empty()) {
            ++counter;
            std::printf("%s counter: %d\n", name.c_str(), counter);
            lock.unlock();
            return made();
        }
        T* element = freeList.front();
        freeList.pop_front();
        lock.unlock();
        // A null that was put into the list is replaced by a new element here, without raising the
        // counter.
        return element != nullptr ? element : made();
    }
    // The pool owns the element from here on. Putting the same pointer twice would hand one
    // element to two takers.
    void put(T* element) {
        std::lock_guard<std::mutex> lock(mutex);
        freeList.push_back(element);
    }
    // The list is swapped out under the lock and emptied outside it, so other threads wait for the
    // swap and not for the deletions.
    void clear() override {
        std::list<T*> taken;
        {
            std::lock_guard<std::mutex> lock(mutex);
            taken.swap(freeList);
        }
        for (T* element : taken) destroy(element);
    }
    // Counts the takes that found the list empty; clear() does not reset it.
    int getCounter() {
        std::lock_guard<std::mutex> lock(mutex);
        return counter;
    }

protected:
    virtual T* create() = 0;
    virtual const char* kind() const = 0;
    T* made() {
        std::printf("%s create %s\n", name.c_str(), kind());
        return create();
    }
    // Must match create(): an array made with new[] needs delete[], a single object needs delete.
    virtual void destroy(T* element) = 0;

private:
    std::mutex mutex;
    std::list<T*> freeList;
    int counter = 0;
    std::string name;
};

template <class T, size_t N>
class ArrayAllocationCollector : public CollectorBase<T> {
public:
    using CollectorBase<T>::CollectorBase;
    // The clearing has to happen in this destructor. By the time the base destructor runs, the
    // override of destroy() is gone and the call would reach a pure virtual function.
    ~ArrayAllocationCollector() override { this->clear(); }

protected:
    T* create() override { return new T[N]; }
    const char* kind() const override { return "Array"; }
    void destroy(T* element) override { delete[] element; }
};

template <class T>
class ObjectAllocationCollector : public CollectorBase<T> {
public:
    using CollectorBase<T>::CollectorBase;
    ~ObjectAllocationCollector() override { this->clear(); }

protected:
    T* create() override { return new T(); }
    const char* kind() const override { return "Object"; }
    void destroy(T* element) override { delete element; }
};

// One subtree handed to a worker. The thread that waits for it owns the task; result and done are
// guarded by the task's own mutex, and childIndex tells the parent which slot the result belongs
// to, whatever order the tasks end in.
struct MipMapTask {
    unsigned childIndex = 0;
    MMTerrainNode* node = nullptr;
    std::string folder;
    std::mutex mutex;
    MMData* result = nullptr;
    bool done = false;
};

// One job of the edge stage: a node and the three neighbours whose first samples complete its last
// row and column. A null neighbour leaves that edge as it is. The job puts its own parameters back
// into the collector, so whoever starts it must not touch them afterwards. startedOnPool says
// whether the job holds a slot of syncThreadCount that it has to give back.
struct SyncNodeParams {
    MMTerrainNode* node = nullptr;
    MMTerrainNode* east = nullptr;
    MMTerrainNode* south = nullptr;
    MMTerrainNode* southEast = nullptr;
    bool onlyInnerNodes = true;
    bool startedOnPool = false;
};

namespace {

ArrayAllocationCollector<short, kTerrainGridSamples> mmDataCollector("mmDataCollector");
ObjectAllocationCollector<MMData> mmObjCollector("mmObjCollector");
ObjectAllocationCollector<SyncNodeParams> syncNodeParamsCollector("syncNodeParamsCollector");

// The level stage.
std::mutex mutexAllTasks;
// Guarded by mutexAllTasks, like nodeCounter, cancelCalculation and commonIds. It counts the level
// tasks that hold a slot, the first task included.
int threadCounter = 0;
int maxThreadCount = 8;
int nodeCounter = 0;
// The workers' copy of updateCancelled, refreshed by the waiting loop.
bool cancelCalculation = false;
std::list<int>* commonIds = nullptr;
// The tiles present at the start of the stage, sorted: one listing instead of a failed open
// for each of the 80,000 leaves without data, and since a subtree's ids follow its root's, a
// subtree without any tile is passed over whole.
const std::vector<int>* presentTiles = nullptr;

// A subtree covers the ids from id to id + count - 1. With id 10 and 5 nodes that is 10 to 14: for
// the tiles 3, 12, 40 the search finds 12, which is below 15, so the answer is true; for 3, 15 it
// finds 15 and the answer is false. Without a listing the answer is true, so nothing is passed
// over.
bool tilesBelow(const MMTerrainNode* node, int id) {
    if (presentTiles == nullptr) return true;
    const auto it = std::lower_bound(presentTiles->begin(), presentTiles->end(), id);
    return it != presentTiles->end() && *it < id + node->getSubtreeNodeCount();
}

// Shared by the stages.
std::atomic<bool> updateCancelled{false};
// Points to the pool that lives in OnUpdate and is null outside a run; the start functions then
// return false and the caller does the work itself.
ThreadPool* pool = nullptr;

// The edge stage.
int maxSyncThreadCount = 8;
std::mutex mutexSync;
// Guarded by mutexSync. Zero means that no pool job of the stage is running, which is what the
// stage waits for before it ends.
int syncThreadCount = 0;
int syncNodesProcessed = 0;
bool mustCancel = false;
std::string terrainPath;
// The root of the run, for the seam pass's counterparts when there is no service.
ITerrainNode* seamRoot = nullptr;
// Being in this set is the lock: a node is locked while its pointer is present.
std::set<MMTerrainNode*> nodeLocks;
std::mutex mutexNodeLock;

constexpr int kNodeCount = kTerrainTreeNodes;
constexpr auto kRound = std::chrono::milliseconds(50);
constexpr auto kTaskWait = std::chrono::milliseconds(10);

// Collects the numbers of the files named like "12.terr". Names such as "12a.terr" are passed
// over, and a folder that cannot be opened gives an empty list, which makes the level stage skip
// the whole tree.
std::vector<int> tilesIn(const char* folder) {
    std::vector<int> ids;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() < 6 || name.compare(name.size() - 5, 5, ".terr") != 0) continue;
        const std::string digits = name.substr(0, name.size() - 5);
        // At most nine digits keep std::stoi below the limit of a 32-bit int, so it cannot throw.
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        ids.push_back(std::stoi(digits));
    }
    // tilesBelow() searches by halves and needs ascending ids, while a directory is listed in no
    // fixed order.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Grid and object go back to separate pools. The pointer is cleared before the object is put, as
// the next taker would otherwise hold a grid that someone else may have taken.
void returnMMGarbage(MMData* data) {
    if (data == nullptr) return;
    if (data->grid != nullptr) mmDataCollector.put(data->grid);
    data->grid = nullptr;
    mmObjCollector.put(data);
}

// The result is not null, but its grid is when the node could not supply data. In that case the
// buffer offered to the load was not used and goes back at once. The caller returns the result
// through returnMMGarbage().
MMData* loadMMDataWithCollector(MMTerrainNode* node, const char* folder) {
    short* grid = mmDataCollector.take();
    MMData* data = mmObjCollector.take();
    data->grid = nullptr;
    node->loadCorrespondingData(folder, data, grid);
    if (data->grid == nullptr) mmDataCollector.put(grid);
    return data;
}

// Waits by looking again every 25 ms. The lock is not recursive: a thread that locks a node it
// already holds waits for ever. The code here holds one node lock at a time, which rules out two
// threads waiting for each other.
void lockNode(MMTerrainNode* node) {
    while (true) {
        {
            std::lock_guard<std::mutex> lock(mutexNodeLock);
            // insert() reports false when another thread has the node in the set already.
            if (nodeLocks.insert(node).second) return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
}

void unlockNode(MMTerrainNode* node) {
    std::lock_guard<std::mutex> lock(mutexNodeLock);
    nodeLocks.erase(node);
}

// A missing node, a leaf or an index past the children gives null, so a missing neighbour carries
// on as a missing neighbour on the levels below.
MMTerrainNode* childOf(MMTerrainNode* node, int index) {
    if (node == nullptr) return nullptr;
    lockNode(node);
    MMTerrainNode* child = index >= 0 && index < node->getChildrenCount()
                               ? static_cast<MMTerrainNode*>(node->getChild(index))
                               : nullptr;
    unlockNode(node);
    return child;
}

std::wstring threadText(const char* head, int threads, const char* tail) {
    std::wostringstream text;
    text << head << threads << tail;
    return text.str();
}

// Progress counters go to the console only.
void consoleLine(const std::string& text, int, int) {
    Logger::logStringConsole(text);
}

class DialogProgress : public IUpdateProgress {
public:
    explicit DialogProgress(ProgressDialog* dialog) : dialog(dialog) {}
    // True means the wish to cancel: the stages set updateCancelled on it.
    bool render(const wchar_t* text, double fraction) override { return dialog->renderAll(text, fraction, true); }

private:
    ProgressDialog* dialog;
};

}  // namespace

// ---- Thread plan ----

TerrainThreadBudget planTerrainThreads(unsigned long systemMemory, unsigned int coreCount, int gridsPerTask) {
    TerrainThreadBudget plan{};
    // Below eight cores the number is doubled, up to 8: 2 cores give 4 threads, 6 give 8, and 12
    // cores stay at 12.
    plan.cpuMaxThreads = coreCount >= 8 ? static_cast<int>(coreCount) : static_cast<int>(std::min(2u * coreCount, 8u));
    const unsigned long long seventy = static_cast<unsigned long long>(systemMemory) / 10 * 7;
    // Returning here keeps the unsigned subtraction below from wrapping round; both limits are
    // then the CPU figure alone.
    if (seventy < 325000000ULL) {
        plan.maxSyncThreadCount = plan.maxThreadCount = plan.cpuMaxThreads;
        return plan;
    }
    const unsigned long long budget = seventy - 325000000ULL;
    // At least one grid per task, so the division below cannot be by zero.
    const unsigned long long perTask = static_cast<unsigned long long>(std::max(1, gridsPerTask)) * kTerrainGridBytes;
    plan.maxSyncThreadCount =
        static_cast<int>(std::min<unsigned long long>(plan.cpuMaxThreads, budget / 4 / kTerrainGridSamples));
    // The smaller of the CPU figure and the number of tasks the budget holds: 8 threads with room
    // for 5 tasks give 5. With room for none the limit is 0, and the children are then computed on
    // the thread of the first task.
    plan.maxThreadCount = static_cast<int>(std::min<unsigned long long>(plan.cpuMaxThreads, budget / perTask));
    return plan;
}

// The grids one task may hold at once. While the last child of a node is computed, the results of
// its siblings wait to be averaged, which adds the number of children less one for each level,
// plus one for the grid at the bottom. 4 children with 9 children each give 1 + 3 + 8 = 12. Only
// the first child is followed down, so the tree is taken to be even.
int gridsPerLevelTask(ITerrainNode* node) {
    int grids = 1;
    for (ITerrainNode* n = node; n != nullptr && n->getChildrenCount() > 0; n = n->getChild(0))
        grids += n->getChildrenCount() - 1;
    return grids;
}

// ---- The level stage ----

bool MMTerrainNode::startMMTask(MipMapTask* task) {
    // After false the task was not started and still belongs to the caller, who computes it on its
    // own thread.
    return pool != nullptr && pool->startThreadedFunction(&MMTerrainNode::MipMapMain, task) != nullptr;
}

void* MMTerrainNode::MipMapMain(void* argument) {
    auto* task = static_cast<MipMapTask*>(argument);
    MMData* result = task->node->hlp_recalculateMipMapLevels(task->folder.c_str());
    {
        // Once done is visible the waiting thread may delete the task, so nothing after this block
        // may use it. The result is stored under the same lock and is therefore in place for
        // whoever sees done.
        std::lock_guard<std::mutex> lock(task->mutex);
        task->result = result;
        task->done = true;
    }
    std::lock_guard<std::mutex> lock(mutexAllTasks);
    --threadCounter;
    return nullptr;
}

void MMTerrainNode::recalculateMipMapLevels(const char* folder, std::list<int>* ids, IUpdateProgress* progress) {
    resetLoadable();
    // Listed before the first task starts. presentTiles points to this local vector, so the method
    // must not return while a task is running.
    const std::vector<int> present = tilesIn(folder);
    {
        std::lock_guard<std::mutex> lock(mutexAllTasks);
        commonIds = ids;
        cancelCalculation = false;
        nodeCounter = 0;
        presentTiles = &present;
        // The first task is counted before it starts; MipMapMain takes the one off again,
        // whichever thread runs it.
        threadCounter = 1;
    }
    MipMapTask first;
    first.node = this;
    first.folder = folder != nullptr ? folder : "";
    // A first task the pool cannot start runs here (the stage must not wait for ever).
    if (!startMMTask(&first)) MipMapMain(&first);
    for (int round = 0;; ++round) {
        bool done = false;
        int threads = 0, nodes = 0;
        // Without progress to draw the stage only waits: it looks every round.
        if (round % 10 == 0 || progress == nullptr) {
            {
                std::lock_guard<std::mutex> lock(mutexAllTasks);
                threads = threadCounter;
                nodes = nodeCounter;
                cancelCalculation = updateCancelled;
            }
            std::lock_guard<std::mutex> lock(first.mutex);
            done = first.done;
        }
        if (progress != nullptr) {
            // After a cancel nothing more is drawn, but the loop goes on until the first task is
            // done, because the tasks still use the local listing and the local first task.
            if (!updateCancelled) {
                const std::wstring text = threadText(
                    "Calculating terrain levels. This will take some time.\nYour CPU is occupied by the calculation "
                    "(Threads: ",
                    threads,
                    ") and may become hot.\nThis is normal and modern CPUs also have the ability to regulate their "
                    "frequency depending on the temperature.");
                if (round % 10 == 0) {
                    consoleLine("nodeCounter: " + std::to_string(nodes) + ", threadCounter: " + std::to_string(threads) +
                                "\n",
                            2, 0);
                }
                if (progress->render(text.c_str(), static_cast<double>(nodes) / kNodeCount)) updateCancelled = true;
            } else {
                std::printf("Cancelled\n");
            }
        }
        if (done) break;
        std::this_thread::sleep_for(progress != nullptr ? kRound : kTaskWait);
    }
    // The root's result has no parent to average it and goes straight back to the pools.
    returnMMGarbage(first.result);
    std::lock_guard<std::mutex> lock(mutexAllTasks);
    // Both pointers refer to lists that die with their owners, so they are cleared before the
    // method returns.
    presentTiles = nullptr;
    commonIds = nullptr;
}

// Works from the leaves up: the children's results are computed first, here or on the pool, then
// averaged, saved and given back. The result is not null and belongs to the caller; a null grid in
// it means that there is nothing known or that the run was cancelled.
MMData* MMTerrainNode::hlp_recalculateMipMapLevels(const char* folder) {
    // presentTiles is set before the first task starts and cleared after the last ends.
    if (!tilesBelow(this, id)) {
        // Nothing to average anywhere below: no grids, and old tiles of inner nodes are not read.
        setSubtreeLoadable(false);
        MMData* data = mmObjCollector.take();
        data->grid = nullptr;
        std::lock_guard<std::mutex> lock(mutexAllTasks);
        // The skipped nodes are counted as well, so the progress still approaches the full number.
        nodeCounter += subtreeNodes;
        return data;
    }
    // A leaf is only loaded; its grid goes up to the parent, which returns it to the pool after
    // averaging.
    if (children.empty()) {
        MMData* data = mmObjCollector.take();
        data->grid = nullptr;
        short* grid = mmDataCollector.take();
        loadCorrespondingData(folder, data, grid);
        if (data->grid == nullptr) mmDataCollector.put(grid);
        std::lock_guard<std::mutex> lock(mutexAllTasks);
        ++nodeCounter;
        return data;
    }
    MMData* result = mmObjCollector.take();
    result->grid = nullptr;
    std::vector<MMData*> results(children.size(), nullptr);
    std::vector<MipMapTask*> tasks;
    bool cancelSeen = false;
    for (size_t i = 0; i < children.size(); ++i) {
        bool onPool = false;
        bool cancel;
        {
            std::lock_guard<std::mutex> lock(mutexAllTasks);
            // Read before the child is started but acted on after it, so a cancelled node still
            // goes through one child before it stops.
            cancel = cancelCalculation;
            // The slot is taken under the same lock as the check, so two threads cannot both take
            // the last one. The last child stays on this thread, which would otherwise do nothing
            // but wait.
            if (threadCounter < maxThreadCount && i + 1 < children.size()) {
                ++threadCounter;
                onPool = true;
            }
        }
        if (onPool) {
            auto* task = new MipMapTask();
            task->childIndex = static_cast<unsigned>(i);
            task->node = children[i];
            task->folder = folder;
            if (startMMTask(task)) {
                tasks.push_back(task);
            } else {
                // A pool that cannot start a thread: the child is computed here.
                delete task;
                {
                    std::lock_guard<std::mutex> lock(mutexAllTasks);
                    // Gives back the slot reserved above, as no MipMapMain will run to do it.
                    --threadCounter;
                }
                results[i] = children[i]->hlp_recalculateMipMapLevels(folder);
            }
        } else {
            results[i] = children[i]->hlp_recalculateMipMapLevels(folder);
        }
        if (cancel) {
            cancelSeen = true;
            break;
        }
    }
    // Started tasks are waited for even after a cancel: they write into objects owned here, and
    // their grids have to return to the pool.
    for (MipMapTask* task : tasks) {
        while (true) {
            {
                std::lock_guard<std::mutex> lock(task->mutex);
                if (task->done) break;
            }
            std::this_thread::sleep_for(kTaskWait);
        }
        results[task->childIndex] = task->result;
        delete task;
    }
    bool anyGrid = false;
    // After a cancel the slots of children that were not started are null.
    for (MMData* child : results) anyGrid = anyGrid || (child != nullptr && child->grid != nullptr);
    // After a cancel nothing is saved, since children not visited would show up as blocks without
    // data.
    if (!cancelSeen && anyGrid) {
        // Unknown stays unknown: a child without grid leaves its block without data, and a
        // sample averages only the known samples under it (none known: no data). The last row
        // and column are the neighbours' and come with the edge stage.
        short* grid = mmDataCollector.take();
        std::fill(grid, grid + kTerrainGridSamples, static_cast<short>(kTerrainNoData));
        result->grid = grid;
        // Each child fills one block of the parent's grid. With a side of 1201 samples and 4
        // columns a block is 300 samples wide; the one sample left over is the last column.
        const int stepX = (kTerrainGridSide - 1) / columns;
        const int stepY = (kTerrainGridSide - 1) / rows;
        for (size_t k = 0; k < results.size(); ++k) {
            const short* child = results[k] != nullptr ? results[k]->grid : nullptr;
            if (child == nullptr) continue;
            // Children are numbered row by row: with 4 columns, child 5 goes to block row 1 and
            // block column 1.
            const int blockRow = static_cast<int>(k) / columns * stepY;
            const int blockColumn = static_cast<int>(k) % columns * stepX;
            for (int rr = 0; rr < stepY; ++rr) {
                for (int cc = 0; cc < stepX; ++cc) {
                    float sum = 0.0f;
                    int count = 0;
                    // One target sample covers rows by columns samples of the child. With 4
                    // columns, cc = 2 reads the child's columns 8 to 11. Source and target ranges
                    // both stop before the last row and column.
                    for (int r = rows * rr; r < rows * rr + rows; ++r) {
                        const short* line = child + r * kTerrainGridSide;
                        for (int c = columns * cc; c < columns * cc + columns; ++c) {
                            if (line[c] == kTerrainNoData) continue;
                            sum += line[c];
                            ++count;
                        }
                    }
                    if (count == 0) continue;
                    // The divisor is the number of known samples: 10 and 11 beside two samples
                    // without data give 21 / 2 = 10.5 before rounding, not a value pulled down by
                    // the gaps.
                    grid[(blockRow + rr) * kTerrainGridSide + blockColumn + cc] =
                        static_cast<short>(roundAway(sum / static_cast<float>(count)));
                }
            }
        }
        saveCorrespondingData(folder, result);
        std::lock_guard<std::mutex> lock(mutexAllTasks);
        // Ids arrive in the order the nodes finish, not sorted, and only for nodes whose tile was
        // handed to the save.
        if (commonIds != nullptr) commonIds->push_back(id);
    }
    for (MMData* child : results) returnMMGarbage(child);
    // The edge stage relies on this flag to pass over whole subtrees.
    setLoadable(anyGrid);
    std::lock_guard<std::mutex> lock(mutexAllTasks);
    ++nodeCounter;
    return result;
}

// ---- The edge stage ----

bool MMTerrainNode::startSyncTask(SyncNodeParams* params) {
    return pool != nullptr &&
           pool->startThreadedFunction(&MMTerrainNode::hlp_synchronizeWithNeighborsAndSave, params) != nullptr;
}

// Starts the job of this node and waits until no job is left. A job does not wait for those it
// starts, so the end of the first one says nothing about the stage; the count of running jobs
// does.
void MMTerrainNode::synchronizeWithNeighborsAndSave(bool onlyInnerNodes, IUpdateProgress* progress) {
    {
        std::lock_guard<std::mutex> lock(mutexSync);
        syncNodesProcessed = 0;
        mustCancel = updateCancelled;
        syncThreadCount = 1;
    }
    // The manager's path takes precedence over the folder stored by OnUpdate.
    if (terrainManager != nullptr) terrainPath = terrainManager->getTerrainPath();
    SyncNodeParams* first = syncNodeParamsCollector.take();
    *first = SyncNodeParams{this, nullptr, nullptr, nullptr, onlyInnerNodes, true};
    // A first job the pool cannot start runs here.
    if (!startSyncTask(first)) {
        {
            std::lock_guard<std::mutex> lock(mutexSync);
            // A job run on this thread holds no slot. The count and startedOnPool have to be
            // changed together, or the job would take the count below zero.
            syncThreadCount = 0;
        }
        first->startedOnPool = false;
        hlp_synchronizeWithNeighborsAndSave(first);
    }
    const int nodes = subtreeNodes;
    for (int round = 0; !updateCancelled; ++round) {
        bool end = false;
        int processed = 0, threads = 0;
        if (round % 10 == 0 || progress == nullptr) {
            {
                std::lock_guard<std::mutex> lock(mutexSync);
                processed = syncNodesProcessed;
                threads = syncThreadCount;
                mustCancel = updateCancelled;
            }
            // Either sign ends the drawing: all nodes are counted, or no job is left to count more
            // of them.
            end = processed >= nodes || threads == 0 || updateCancelled;
            if (progress != nullptr)
                consoleLine("syncNodesProcessed: " + std::to_string(processed) +
                            " syncThreadCount: " + std::to_string(threads) + "\n",
                        2, 0);
        }
        if (progress != nullptr && !updateCancelled) {
            const std::wstring text = threadText(
                "Synchronizing terrain data. This will take some time.\nYour CPU is occupied by the calculation "
                "(Threads: ",
                threads,
                ") and may become hot.\nThis is normal and modern CPUs can regulate their frequency depending on the "
                "temperature.");
            if (progress->render(text.c_str(), static_cast<double>(processed) / kNodeCount)) updateCancelled = true;
        }
        if (end) break;
        std::this_thread::sleep_for(progress != nullptr ? kRound : kTaskWait);
    }
    // Jobs may still be running after the loop above, also after a cancel. The collector is
    // cleared once all of them have put their parameters back.
    while (true) {
        {
            std::lock_guard<std::mutex> lock(mutexSync);
            if (syncThreadCount == 0) break;
        }
        std::this_thread::sleep_for(progress != nullptr ? kRound : kTaskWait);
    }
    syncNodeParamsCollector.clear();
}

void* MMTerrainNode::hlp_synchronizeWithNeighborsAndSave(void* argument) {
    SyncNodeParams* p = static_cast<SyncNodeParams*>(argument);
    MMTerrainNode* n = p->node;
    // After the level stage a node without grid has no grid anywhere below it either: its whole
    // subtree would load nothing and save nothing.
    if (!n->isLoadable()) {
        // Read before the put: from then on another job may take the parameters and overwrite
        // them.
        const bool pooled = p->startedOnPool;
        syncNodeParamsCollector.put(p);
        std::lock_guard<std::mutex> lock(mutexSync);
        // The whole subtree counts as processed, since no job will be started for its nodes.
        syncNodesProcessed += n->subtreeNodes;
        if (pooled) --syncThreadCount;
        return nullptr;
    }
    lockNode(n);
    const std::vector<MMTerrainNode*> list = n->children;
    const int columns = n->columns, rows = n->rows;
    unlockNode(n);
    bool cancelSeen = false;
    // With onlyInnerNodes a leaf is neither loaded nor saved, just counted.
    if (!(p->onlyInnerNodes && list.empty())) {
        for (int i = 0; i < rows && !cancelSeen; ++i) {
            for (int j = 0; j < columns && !cancelSeen; ++j) {
                const size_t index = static_cast<size_t>(i * columns + j);
                if (index >= list.size()) continue;
                const bool lastColumn = j + 1 == columns, lastRow = i + 1 == rows;
                // Inside the node the neighbours are siblings; at its rim they are children of the
                // node's own neighbours. With 4 columns, child 7 (row 1, column 3) has child 4 of
                // the east node as its east neighbour and child 8 of it as its south-east one.
                // This takes for granted that neighbouring nodes are divided alike.
                MMTerrainNode* east = !lastColumn ? list[index + 1] : childOf(p->east, i * columns);
                MMTerrainNode* south = !lastRow ? list[index + static_cast<size_t>(columns)] : childOf(p->south, j);
                MMTerrainNode* southEast;
                if (!lastColumn && !lastRow)
                    southEast = list[index + static_cast<size_t>(columns) + 1];
                else if (lastColumn && !lastRow)
                    southEast = childOf(p->east, (i + 1) * columns);
                else if (!lastColumn && lastRow)
                    southEast = childOf(p->south, j + 1);
                else
                    southEast = childOf(p->southEast, 0);
                bool onPool = false;
                {
                    std::lock_guard<std::mutex> lock(mutexSync);
                    cancelSeen = mustCancel;
                    // Unlike in the level stage the last child may go to the pool too, because
                    // this job does not wait for its children.
                    if (syncThreadCount < maxSyncThreadCount) {
                        ++syncThreadCount;
                        onPool = true;
                    }
                }
                SyncNodeParams* child = syncNodeParamsCollector.take();
                *child = SyncNodeParams{list[index], east, south, southEast, p->onlyInnerNodes, onPool};
                if (onPool) {
                    if (!startSyncTask(child)) {
                        {
                            std::lock_guard<std::mutex> lock(mutexSync);
                            --syncThreadCount;
                        }
                        // The parameters are still ours when the start failed. Without the change
                        // the job would give back the slot a second time.
                        child->startedOnPool = false;
                        hlp_synchronizeWithNeighborsAndSave(child);
                    }
                } else {
                    hlp_synchronizeWithNeighborsAndSave(child);
                }
            }
        }
        lockNode(n);
        // Loaded after the children, so a thread that works its way down does not hold a grid for
        // each level.
        MMData* data = loadMMDataWithCollector(n, terrainPath.c_str());
        unlockNode(n);
        if (data->grid != nullptr && !cancelSeen) {
            auto fromNeighbour = [&](MMTerrainNode* neighbour, auto copy) {
                if (neighbour == nullptr) return;
                // The lock keeps the load from reading a tile that another job is saving at that
                // moment.
                lockNode(neighbour);
                MMData* other = loadMMDataWithCollector(neighbour, terrainPath.c_str());
                unlockNode(neighbour);
                if (other->grid != nullptr) copy(other->grid);
                returnMMGarbage(other);
            };
            short* grid = data->grid;
            constexpr int last = kTerrainGridSide - 1;
            // The order of the jobs does not matter: they write the last row and column, but read
            // from a neighbour only samples outside these. For that reason the copies stop before
            // the last index, and the corner comes from the south-east node instead.
            fromNeighbour(p->east, [&](const short* g) {
                for (int r = 0; r < last; ++r) grid[r * kTerrainGridSide + last] = g[r * kTerrainGridSide];
            });
            fromNeighbour(p->south, [&](const short* g) {
                for (int c = 0; c < last; ++c) grid[last * kTerrainGridSide + c] = g[c];
            });
            fromNeighbour(p->southEast, [&](const short* g) { grid[last * kTerrainGridSide + last] = g[0]; });
            lockNode(n);
            n->saveCorrespondingData(terrainPath.c_str(), data);
            unlockNode(n);
        }
        returnMMGarbage(data);
    }
    const bool pooled = p->startedOnPool;
    // The parameters go back before the count falls, so at a count of zero they are all in the
    // collector.
    syncNodeParamsCollector.put(p);
    std::lock_guard<std::mutex> lock(mutexSync);
    ++syncNodesProcessed;
    if (pooled) --syncThreadCount;
    return nullptr;
}

// ---- The seam pass ----

void synchronize0Longitude(ITerrainNode* node, TerrainManager* service, bool onlyInnerNodes, double progressStart,
                           double progressSpan, IUpdateProgress* progress) {
    // Runs on the calling thread, after the edge stage, and goes down only into nodes that touch
    // the meridian.
    if (updateCancelled || node == nullptr) return;
    if (onlyInnerNodes && node->getChildrenCount() == 0) return;
    auto* mm = static_cast<MMTerrainNode*>(node);
    const std::string folder = service != nullptr ? service->getTerrainPath() : terrainPath;
    ITerrainNode* root = service != nullptr ? service->getTerrainTree() : seamRoot;
    MMData data;
    mm->loadCorrespondingData(folder.c_str(), &data, nullptr);
    const double west = node->getNWEdge().longitude, north = node->getNWEdge().latitude;
    const double south = node->getSEEdge().latitude;
    double east = node->getSEEdge().longitude;
    while (east < west) east += 360.0;
    // The line above has lifted the east edge of a tile that runs past the meridian, such as 350
    // to 10, to 370. A tile from 330 to 360 passes this test; one from 300 to 330 ends here
    // together with its subtree.
    if (west > 360.0001 || east < 359.9999) return;
    if (data.grid != nullptr) {
        // The grid column on the meridian: 350 to 370 gives 10 / 20 * 1200 = 600, and 330 to 360
        // gives 1200, the last one.
        const int column = std::min(std::max(static_cast<int>(std::floor((360.0 - west) / (east - west) * 1200.0)), 0), 1200);
        // The counterpart has the same latitudes and the same width but starts at longitude 0: for
        // 330 to 360 it is 0 to 30. The root begins there itself and takes its own first column.
        ITerrainNode* counterpart = node->getId() == 0 ? node : findFittingNode(root, {0.0, north}, {east - west, south});
        if (counterpart == nullptr) {
            std::printf("No corresponding node for node %i for 0-Synchronization found.\n", node->getId());
        } else {
            MMData other;
            static_cast<MMTerrainNode*>(counterpart)->loadCorrespondingData(folder.c_str(), &other, nullptr);
            if (other.grid != nullptr) {
                for (int r = 0; r < kTerrainGridSide; ++r) {
                    const short v = other.grid[r * kTerrainGridSide];
                    data.grid[r * kTerrainGridSide + column] = v;
                    // When the meridian falls inside the tile, the column after it gets the same
                    // sample.
                    if (column < 1200) data.grid[r * kTerrainGridSide + column + 1] = v;
                }
            }
            mm->saveCorrespondingData(folder.c_str(), &data);
        }
    }
    const int n = node->getChildrenCount();
    for (int k = 0; k < n; ++k) {
        ITerrainNode* child = node->getChild(k);
        // Each child gets an equal share of the parent's span: with 4 children and the span 0 to
        // 1, child 2 runs from 0.5 to 0.75. The picture is drawn after the children, at the end of
        // the share, so the bar moves forward.
        if (!updateCancelled && (!onlyInnerNodes || child->getChildrenCount() > 0))
            synchronize0Longitude(child, service, onlyInnerNodes, progressStart + k * progressSpan / n, progressSpan / n,
                                  progress);
    }
    if (!updateCancelled && progress != nullptr &&
        progress->render(L"Finalizing terrain data...", progressStart + progressSpan))
        updateCancelled = true;
}

// ---- The run ----

bool MMTerrainNode::OnUpdate(const char* folder, ProgressDialog* dialog, unsigned long systemMemory,
                             unsigned int coreCount) {
    // The cast picks the other overload; a plain nullptr would fit both.
    if (dialog == nullptr) return OnUpdate(folder, static_cast<IUpdateProgress*>(nullptr), systemMemory, coreCount);
    DialogProgress progress(dialog);
    return OnUpdate(folder, &progress, systemMemory, coreCount);
}

bool MMTerrainNode::OnUpdate(const char* folder, IUpdateProgress* progress, unsigned long systemMemory,
                             unsigned int coreCount) {
    const TerrainThreadBudget plan = planTerrainThreads(systemMemory, coreCount, gridsPerLevelTask(this));
    maxSyncThreadCount = plan.maxSyncThreadCount;
    maxThreadCount = plan.maxThreadCount;
    logLine("cpuMaxThreads: " + std::to_string(plan.cpuMaxThreads) +
                " maxSyncThreadCount: " + std::to_string(maxSyncThreadCount) +
                " maxThreadCount: " + std::to_string(maxThreadCount) + "\n" + "systemMemory: " +
                std::to_string(systemMemory) + " cpuCoreCount: " + std::to_string(coreCount) + "\n");
    // One pool serves both stages, which run one after the other, so the larger of the two limits
    // is enough.
    ThreadPool workers(std::max(maxSyncThreadCount, maxThreadCount));
    pool = &workers;
    terrainPath = folder != nullptr ? folder : "";
    seamRoot = this;
    if (terrainManager != nullptr) terrainManager->showState(L"Calculating terrain levels...");
    updateCancelled = false;
    resetLoadable();
    std::list<int> ids;
    recalculateMipMapLevels(terrainPath.c_str(), &ids, progress);
    // Written after a cancel too, with the ids of the tiles saved until then.
    writeTIFile(terrainPath + "common.ti", "N/A", ids, "N/A");
    // Needs the finished level stage: it reads the tiles saved there and the flags that say where
    // there is data.
    synchronizeWithNeighborsAndSave(true, progress);
    if (terrainManager != nullptr) terrainManager->showState(L"Finalizing terrain data...");
    // Comes last because it copies the counterpart's whole first column, including the sample in
    // the last row, which the edge stage fills in.
    if (!updateCancelled && !children.empty()) synchronize0Longitude(this, terrainManager, true, 0.0, 1.0, progress);
    mmDataCollector.clear();
    mmObjCollector.clear();
    // Cleared while the workers still exist, so that no later call finds a pointer to a pool
    // already destroyed.
    pool = nullptr;
    // The pool's destructor joins its idle workers.
    return !updateCancelled;
}
