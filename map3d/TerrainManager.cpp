/*
 * Keeps two terrain meshes around the aircraft, a near and a wide one, and answers image and
 * height requests, with the slow work on a thread of its own. Requests queue in pending lists;
 * exchange moves them under mutexMessageAndPos to lists shared with the thread, and runThreadCycle
 * takes them into locals, works unlocked and puts the results back for the next exchange. A mesh
 * passes from loading, which the thread fills, through buffer to active, which the getters hand
 * out. dirtyCheck pauses the thread while it drops the cached grids and updates the terrain data.
 */
#include "map3d/TerrainManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

#include "chart/PointCall.h"
#include "chart/TerrainColor.h"
#include "common/IniFile.h"
#include "common/UnitConverter.h"
#include "common/mathUtils.h"
#include "common/timing.h"
#include "core/Context.h"
#include "core/IScreenServices.h"
#include "core/ProgressDialog.h"
#include "core/SystemManager.h"
#include "core/Logger.h"
#include "fusion/Altitude_Data.h"
#include "fusion/ISensor.h"
#include "fusion/Position_Data.h"
#include "gui/GUIUtils.h"
#include "map3d/TerrainTree.h"
#include "panels/IPanel.h"
#include "panels/PanelManager.h"
#include "sensors/SensorManager.h"

namespace {
// The tree's split lists: five by five twice, then halves down to one-degree leaves.
const std::list<int> kColumnSplits{5, 5, 2, 2, 2, 2};
// Column factors multiply to 400 for 400 degrees, row factors to 200 for 200 degrees. Level by
// level that is 1 + 25 + 625 + 2500 + 10000 + 40000 + 80000 = 133,151 nodes; the last level splits
// columns only.
const std::list<int> kRowSplits{5, 5, 2, 2, 2, 1};
// Samples per square kilometre for the elevation under the aircraft.
constexpr double kElevationDensity = 200.0;
constexpr auto kIdle = std::chrono::milliseconds(10);
constexpr auto kPauseWait = std::chrono::milliseconds(100);
}  // namespace

TerrainManager::TerrainManager(Context* context, std::string terrainPath, bool checkDirtyNow, TerrainTreeType type,
                               int cacheCapacity)
    : TerrainManager(Stepping::Thread, context, std::move(terrainPath), checkDirtyNow, type, cacheCapacity) {}

// With a stepping other than Thread no thread starts, and work is done only when something calls
// runThreadCycle. Until a height is known both elevations are infinite, the mark for unknown.
TerrainManager::TerrainManager(Stepping stepping, Context* context, std::string path, bool checkDirtyNow,
                               TerrainTreeType type, int cacheCapacity)
    : context(context),
      treeType(type),
      terrainPath(std::move(path)),
      dataCache(cacheCapacity),
      minCacheCapacity(static_cast<int>(cacheCapacity * 0.45)),
      dirtyChecked(!checkDirtyNow),
      elevation(std::numeric_limits<float>::infinity()),
      currentElevation(std::numeric_limits<float>::infinity()) {
    // File names are appended directly, as in dirtyCheck, so the slash has to be there; an empty
    // path becomes the root.
    if (terrainPath.empty() || terrainPath.back() != '/') terrainPath += '/';
    irr::IrrlichtDevice* device = context != nullptr ? context->device : nullptr;
    if (device != nullptr && device->getSceneManager() != nullptr)
        manipulator = device->getSceneManager()->getMeshManipulator();
    if (device != nullptr && device->getVideoDriver() != nullptr) {
        const irr::video::E_DRIVER_TYPE driver = device->getVideoDriver()->getDriverType();
        // The only shader driver of this engine (it has no OpenGL ES 2).
        const bool shaders = driver == irr::video::EDT_OPENGL;
        setTerrainShaderSupported(shaders);
        logLine(std::string("shaderSupported: ") + (shaders ? "1" : "0") + "\n");
    }
    const int detail = context != nullptr && context->panelManager != nullptr
                           ? context->panelManager->getTerrainDetailLevel()
                           : 0;
    sampleAmount = detail == 1 || detail == 2 ? 181 : 128;
    if (device != nullptr) device->run();
    for (irr::scene::SMesh** near : {&active, &buffer, &loading}) *near = terrainmesh::createNearTerrainMesh(sampleAmount);
    for (irr::scene::SMesh** wide : {&activeWide, &bufferWide, &loadingWide}) *wide = terrainmesh::createWideTerrainMesh();
    calculateSuitableGridSizeForUnit();
    // Started last: from here on the thread uses the meshes and the grid size set above.
    if (stepping == Stepping::Thread) terrThread = std::thread(&TerrainManager::terrMain, this);
    if (device != nullptr) device->run();
    // The dirty check (checkDirtyNow) waits for the first Update: a rebuild then runs behind its
    // progress window instead of holding the start in a window that shows nothing.
}

ITerrainNode* TerrainManager::getTerrainTree() const {
    // 133,151 nodes: built once, when first asked for, so a chart load that never needs terrain
    // (most tests, a start without position) does not pay for it.
    std::call_once(treeOnce, [this]() {
        int idCounter = 0;
        terrainTree = std::make_unique<MMTerrainNode>(const_cast<TerrainManager*>(this), ChartPosition{0.0, 100.0},
                                                      ChartPosition{400.0, -100.0}, kColumnSplits, kRowSplits,
                                                      &idCounter, nullptr);
        // Both threads may ask for the tree, and call_once makes the later one wait. The release
        // order lets a reader that acquires true also see the finished tree.
        treeBuilt.store(true, std::memory_order_release);
    });
    return terrainTree.get();
}

TerrainManager::~TerrainManager() {
    progressDialog.reset();
    {
        std::lock_guard<std::mutex> lock(mutexMessageAndPos);
        exitRequest = true;
    }
    // The thread reads exitRequest only at the start of a cycle and while paused, so this waits
    // for a running batch or mesh build to end. After it the lists and meshes need no lock.
    if (terrThread.joinable()) terrThread.join();
    dataCache.clear();
    PanelManager* panels = context != nullptr ? context->panelManager : nullptr;
    if (panels != nullptr) {
        panels->OnTerrainNodesDelete();
        panels->OnWideTerrainNodesDelete();
    }
    irr::video::IVideoDriver* driver =
        context != nullptr && context->device != nullptr ? context->device->getVideoDriver() : nullptr;
    for (irr::scene::SMesh* mesh : {active, buffer, loading, activeWide, bufferWide, loadingWide}) {
        if (mesh == nullptr) continue;
        if (driver != nullptr) removeMeshHardwareBuffers(driver, mesh);
        mesh->drop();
    }
    for (std::list<PointCall*>* list : {&pendingPointCalls, &pCalls, &finishedpCalls}) {
        for (PointCall* call : *list) delete call;
        list->clear();
    }
}

// The 926 m are half a nautical mile, used for feet too; 804.672 m is half a statute mile. Without
// a unit converter the unit counts as metres and the grid is 1000 m.
void TerrainManager::calculateSuitableGridSizeForUnit() {
    const unsigned unit = context != nullptr && context->unitConverter != nullptr
                              ? context->unitConverter->defaultUnits[units::DISTANCE]
                              : 0u;
    // Length units: 0 m, 1 ft, 2 km, 3 NM, 4 SM.
    setTerrain3DGridSize(unit == 1 || unit == 3 ? 926.0 : unit == 4 ? 804.672 : 1000.0);
}

// The thread copies the size at the start of a cycle. A new size alone starts no rebuild; it shows
// in the next mesh built.
void TerrainManager::setTerrain3DGridSize(double size) {
    std::lock_guard<std::mutex> lock(mutexMessageAndPos);
    gridSize = size;
}

irr::scene::IMesh* TerrainManager::getActiveMesh() const {
    return active;
}

irr::scene::IMesh* TerrainManager::getActiveWideMesh() const {
    return activeWide;
}

// Infinity stands for unknown. The value is the GUI side's copy, taken in exchange, so no lock is
// needed here.
float TerrainManager::getCurrentElevation(bool zeroWhenUnknown) const {
    return zeroWhenUnknown && std::isinf(elevation) ? 0.0f : elevation;
}

// ---- The terrain thread ----

void TerrainManager::terrMain() {
    while (true) {
        std::this_thread::sleep_for(kIdle);
        if (!runThreadCycle()) return;
    }
}

// One pass of the thread, false only once exit is requested. Requests are answered before meshes
// are built, so a panel does not wait for a mesh of the same cycle.
bool TerrainManager::runThreadCycle() {
    std::unique_lock<std::mutex> lock(mutexMessageAndPos);
    while (pauseRequest) {
        if (exitRequest) return false;
        lock.unlock();
        std::this_thread::sleep_for(kPauseWait);
        lock.lock();
        // Set only after a wait, with the lock held again and no work in hand; it turns false the
        // same way when the request is withdrawn.
        isPaused = pauseRequest;
    }
    if (exitRequest) return false;
    const ChartPosition here = pos;
    const double altitude = alt;
    const bool located = posAltSensorAvail;
    const bool current = posCurrent;
    const bool nearWanted = terrContinue;
    const bool wideWanted = terrWideContinue;
    const double grid = gridSize;
    std::list<ImageCall> images;
    images.splice(images.end(), calls);
    std::list<PointCall*> points;
    points.splice(points.end(), pCalls);
    // Marks the images as held in this cycle's local list, where
    // deleteTerrainImageRequestsFromCaller cannot remove them, until they are in finishedCalls.
    callsFinished = false;
    lock.unlock();

    for (PointCall* call : points) fillPointCall(*call);
    // Heights are handed over before the images are painted, so they can go out with an earlier
    // exchange.
    if (!points.empty()) {
        lock.lock();
        finishedpCalls.splice(finishedpCalls.end(), points);
        lock.unlock();
    }
    for (ImageCall& call : images) paintImageCall(call);
    lock.lock();
    finishedCalls.splice(finishedCalls.end(), images);
    callsFinished = true;
    lock.unlock();

    // Only published with a current position: without one the tree need not even exist, and the
    // elevation under the last known place is not the elevation under the aircraft.
    const float height = located && current ? getTerrainTree()->getHeight(here, kElevationDensity, true, false)
                                            : std::numeric_limits<float>::infinity();
    // The wish stays false from a finished build until exchange has taken the mesh; building in
    // between would overwrite loading before it is collected.
    if (nearWanted && located) {
        // Measured from where the aircraft was at the last build, not from the centre
        // rebuildCentre chose. On the spot, after a build at altitude 500, 590 keeps the mesh and
        // 610 builds a new one.
        if (!meshBuilt || calcDistance2(lastMeshPos, here) > 300.0 || std::fabs(altitude - lastMeshAlt) > 100.0) {
            std::printf("Calculate Terrain Mesh...\n");
            const ChartPosition centre = terrainmesh::rebuildCentre(here, meshBuilt ? &lastMeshPos : nullptr, 150.0);
            const terrainmesh::MeshStatistics built = terrainmesh::buildNearMesh(
                loading, sampleAmount, sigma, getTerrainTree(), centre, grid, currentGridOrigin);
            // The result, both flags and the elevation change under one lock, so exchange cannot
            // see the flag without its figures.
            lock.lock();
            nearResult = built;
            terrContinue = false;
            newMeshAvailable = true;
            currentElevation = height;
            lock.unlock();
            lastMeshPos = here;
            lastMeshAlt = altitude;
            meshBuilt = true;
        } else {
            lock.lock();
            currentElevation = height;
            lock.unlock();
        }
    }
    if (!located) {
        // Both meshes are built anew as soon as position and altitude return.
        meshBuilt = false;
        wideMeshBuilt = false;
        return true;
    }
    if (!wideWanted) return true;
    if (!wideMeshBuilt || calcDistance2(lastWideMeshPos, here) > 5000.0) {
        const ChartPosition centre =
            terrainmesh::rebuildCentre(here, wideMeshBuilt ? &lastWideMeshPos : nullptr, 2500.0);
        const terrainmesh::MeshStatistics built =
            terrainmesh::buildWideMesh(loadingWide, getTerrainTree(), centre, grid, currentGridOrigin, manipulator);
        lock.lock();
        wideResult = built;
        terrWideContinue = false;
        newWideMeshAvailable = true;
        currentElevation = height;
        lock.unlock();
        lastWideMeshPos = here;
        wideMeshBuilt = true;
    }
    return true;
}

// The limits start reversed so that the first height replaces them; with no points they stay at
// -10000 and 10000, and the tree is not even asked for. Density is the reciprocal of the area:
// 0.005 per point gives 200.
void TerrainManager::fillPointCall(PointCall& call) {
    call.maxHeight = -10000.0f;
    call.minHeight = 10000.0f;
    const double density = 1.0 / call.areaPerPoint;
    ITerrainNode* tree = call.pointCount > 0 ? getTerrainTree() : nullptr;
    for (unsigned i = 0; i < call.pointCount; ++i) {
        const float h = tree->getHeight(call.positions[i], density, true, true);
        call.heights[i] = h;
        call.maxHeight = std::max(call.maxHeight, h);
        call.minHeight = std::min(call.minHeight, h);
    }
}

// ---- The GUI thread's side ----

void TerrainManager::Update() {
    if (!dirtyChecked) dirtyCheck(false);
    const uint64_t now = getMilliSecs();
    // A difference of 499 ms returns, 500 goes on, so the exchange runs at most about twice a
    // second.
    if (now - lastUpdateMs <= 499) return;
    lastUpdateMs = now;
    SensorManager* sensors = context != nullptr ? context->sensorManager : nullptr;
    if (sensors == nullptr || sensors->getDefaultSensor(ISensorData::ALTITUDE) == nullptr ||
        sensors->getDefaultSensor(ISensorData::POSITION) == nullptr)
        return;
    // The meshes stand around the current fix, else around the last known place (a receiver gone
    // silent, a recording at its end: the view keeps the terrain where the aircraft was last
    // seen), never around a record nothing measured, such as a sensor's start record.
    const SensorManager::LastKnownPlace& last = sensors->getLastKnownPlace();
    const auto* positionData = sensors->currentRecord<Position_Data>(ISensorData::POSITION);
    const auto* altitudeData = sensors->currentRecord<Altitude_Data>(ISensorData::ALTITUDE);
    ChartPosition position;
    double altitude = 0.0;
    // Position and altitude fall back to the last known place independently. The last argument of
    // exchange tells a current position from an old one: around an old one the meshes stay, but no
    // elevation is looked up.
    const bool positionKnown = positionData != nullptr || last.positionKnown;
    const bool altitudeKnown = altitudeData != nullptr || last.altitudeKnown;
    if (positionKnown)
        position = positionData != nullptr ? ChartPosition{positionData->longitude, positionData->latitude} : last.position;
    if (altitudeKnown) altitude = altitudeData != nullptr ? altitudeData->altitude : last.altitude;
    exchange(true, positionKnown ? &position : nullptr, altitudeKnown ? &altitude : nullptr, positionData != nullptr);
}

// Hands over requests and position and collects results in one locked part; then swaps the
// displayed meshes and delivers the heights unlocked.
void TerrainManager::exchange(bool sensorsPresent, const ChartPosition* position, const double* altitude,
                              bool positionCurrent) {
    if (!sensorsPresent) return;
    PanelManager* panels = context != nullptr ? context->panelManager : nullptr;
    std::list<PointCall*> done;
    bool nearTaken = false, wideTaken = false;
    {
        std::lock_guard<std::mutex> lock(mutexMessageAndPos);
        pCalls.splice(pCalls.end(), pendingPointCalls);
        for (auto it = pendingImageCalls.begin(); it != pendingImageCalls.end();) {
            // One image per caller is under way at a time. A newer request waits here until the
            // earlier result has been delivered below, and goes out with the next exchange.
            if (imageCallPanels.count(it->caller) != 0) {
                ++it;
                continue;
            }
            hlp_deleteRequestByCaller(it->caller, calls);
            imageCallPanels.insert(it->caller);
            calls.push_back(*it);
            it = pendingImageCalls.erase(it);
        }
        // Handlers run with the mutex held: they must not call back into the service's locking calls.
        for (const ImageCall& call : finishedCalls) {
            // Without a context (a test) there is no panel manager to ask.
            const bool valid = context == nullptr || (panels != nullptr && panels->isValidPanel(call.caller));
            if (valid)
                call.caller->OnTerrainImageResult(call.nw, call.se, call.image, call.undefined, call.minHeight,
                                                  call.averageHeight, call.maxHeight);
            // Cleared for a caller that is no longer valid too, or a later panel at the same
            // address could not get a request through.
            imageCallPanels.erase(call.caller);
        }
        finishedCalls.clear();
        done.splice(done.end(), finishedpCalls);
        pos = position != nullptr ? *position : ChartPosition{};
        alt = altitude != nullptr ? *altitude : 0.0;
        posAltSensorAvail = position != nullptr && altitude != nullptr;
        posCurrent = positionCurrent;
        if (newMeshAvailable) {
            newMeshAvailable = false;
            maxElevationInVicinity = nearResult.adjustedHighest;
            minElevationInVicinity = nearResult.lowest;
            averageElevationInVicinity = nearResult.average;
            wholeMeshUndefined = nearResult.wholeUndefined;
            meshPartlyUndefined = nearResult.partlyUndefined;
            // With meshes A in loading, B in buffer and C in active, this gives the thread B and
            // keeps A; the swap after the locked part makes A active and leaves C in buffer. The
            // thread touches only loading, so that second swap needs no lock.
            std::swap(loading, buffer);
            activeMeshPosition = nearResult.centre;
            activeMeshRadius = terrainmesh::kNearHalfSide;
            terrContinue = true;
            nearTaken = true;
        }
        if (newWideMeshAvailable) {
            newWideMeshAvailable = false;
            maxWideElevation = wideResult.adjustedHighest;
            minWideElevation = wideResult.lowest;
            wholeWideMeshUndefined = wideResult.wholeUndefined;
            activeWideMeshPosition = wideResult.centre;
            terrWideContinue = true;
            std::swap(loadingWide, bufferWide);
            wideTaken = true;
        }
        elevation = currentElevation;
    }
    // Panels drop their nodes on the old mesh before it is exchanged; near before wide.
    if (nearTaken) {
        if (panels != nullptr) panels->OnTerrainNodesDelete();
        std::swap(buffer, active);
        if (panels != nullptr) panels->OnTerrainMeshExchanged();
    }
    if (wideTaken) {
        std::printf("new wide terrain mesh\n");
        if (panels != nullptr) panels->OnWideTerrainNodesDelete();
        std::swap(bufferWide, activeWide);
        if (panels != nullptr) panels->OnWideTerrainMeshExchanged();
    }
    // Delivered without the lock, so a receiver may queue its next request from the handler. A
    // call with a receiver is not deleted here; the receiver has to see to it.
    for (PointCall* call : done) {
        if (call->receiver != nullptr)
            call->receiver->OnPointCallResult(call);
        else
            delete call;
    }
}

// Only the newest waiting request of a panel is kept. The pending list belongs to the GUI side and
// takes no lock. The thread paints the image later, so it has to live until the result arrives or
// the request is withdrawn.
void TerrainManager::requestTerrainImage(IPanel* panel, const ChartPosition& northWest, const ChartPosition& southEast,
                                         irr::video::IImage* image) {
    if (panel == nullptr) return;
    hlp_deleteRequestByCaller(panel, pendingImageCalls);
    ImageCall call;
    call.caller = panel;
    call.nw = northWest;
    call.se = southEast;
    call.image = image;
    pendingImageCalls.push_back(call);
}

// After this returns, neither a list nor the thread holds an image request of the panel; its
// height requests are left alone. It can block for as long as a batch takes to paint.
void TerrainManager::deleteTerrainImageRequestsFromCaller(IPanel* panel) {
    hlp_deleteRequestByCaller(panel, pendingImageCalls);
    std::unique_lock<std::mutex> lock(mutexMessageAndPos);
    // A paused or ended thread holds no batch; a thread never started holds none either.
    while (!callsFinished && !isPaused && !exitRequest && terrThread.joinable()) {
        // The thread needs the mutex to publish its batch; sleeping with it held would never end
        // the wait.
        lock.unlock();
        std::this_thread::sleep_for(kPauseWait);
        lock.lock();
    }
    hlp_deleteRequestByCaller(panel, calls);
    hlp_deleteRequestByCaller(panel, finishedCalls);
    lock.unlock();
    imageCallPanels.erase(panel);
}

// The manager takes over the call and deletes the receiver's earlier one if it is still pending.
// Calls without a receiver count as one receiver, so a new one replaces the one before.
bool TerrainManager::requestHeightPoints(PointCall* call) {
    if (call == nullptr) return false;
    hlp_deletePRequestByCaller(call->receiver, pendingPointCalls);
    pendingPointCalls.push_back(call);
    return true;
}

void TerrainManager::hlp_deleteRequestByCaller(IPanel* caller, std::list<ImageCall>& list) {
    list.remove_if([caller](const ImageCall& call) { return call.caller == caller; });
}

void TerrainManager::hlp_deletePRequestByCaller(const void* receiver, std::list<PointCall*>& list) {
    for (auto it = list.begin(); it != list.end();) {
        if ((*it)->receiver == receiver) {
            delete *it;
            it = list.erase(it);
        } else {
            ++it;
        }
    }
}

// ---- Pausing and the grid cache ----

void TerrainManager::setPauseThreadRequest(bool pause) {
    std::lock_guard<std::mutex> lock(mutexMessageAndPos);
    pauseRequest = pause;
}

bool TerrainManager::isThreadPaused() const {
    std::lock_guard<std::mutex> lock(mutexMessageAndPos);
    // Without a thread there is nothing to wait for.
    return terrThread.joinable() ? isPaused : pauseRequest;
}

// Returns once the thread is between cycles, which can take a whole mesh build. The caller must
// not hold mutexMessageAndPos: the thread needs it to get to the pause. Ending a pause does not
// wait.
void TerrainManager::pauseThread(bool pause) {
    setPauseThreadRequest(pause);
    if (!pause || !terrThread.joinable()) return;
    while (!isThreadPaused()) std::this_thread::sleep_for(kPauseWait);
}

ITerrainData* TerrainManager::requestCachedTerrainData(ITerrainNode* node) {
    const int id = node->getId();
    // The node's id is the key. A load that gives nothing, or data without a grid, is not cached,
    // so the next request for the node tries to load again.
    if (ITerrainData* cached = dataCache.lookup(id)) return cached;
    auto* data = static_cast<MMData*>(node->loadCorrespondingData(terrainPath.c_str()));
    if (data == nullptr) return nullptr;
    if (data->grid == nullptr) {
        delete data;
        return nullptr;
    }
    dataCache.add(id, data);
    return data;
}

void TerrainManager::OnMustFreeMemory() {
    dataCache.clear();
    // Starting from 100 the capacity goes 90, 81, 72, 64, 57, 51, 45 and then stays, as the floor
    // is 45 percent of the first value.
    dataCache.setCapacity(std::max(static_cast<int>(dataCache.getCapacity() * 0.9), minCacheCapacity));
}

void TerrainManager::dropCachedGrids() {
    dataCache.clear();
}

void TerrainManager::setUpdateRunMachine(unsigned long systemMemory, unsigned coreCount) {
    machineMemory = systemMemory;
    machineCores = coreCount;
    machineSet = true;
}

void TerrainManager::dirtyCheck(bool force) {
    if (dirtyChecked && !force) return;
    // Set before the run, so Update does not start it again, not even after a cancelled one; that
    // takes force or a new manager.
    dirtyChecked = true;
    const std::string flagFile = terrainPath + "dirty.ini";
    IniFile flags(flagFile);
    const std::string& value = flags.get("", "dirty");
    char* end = nullptr;
    const long dirty = value.empty() ? 0 : std::strtol(value.c_str(), &end, 10);
    if (dirty == 0) return;
    std::printf("Terrain dirty flag found...\n");
    // Has to come before the cache is emptied: a running cycle could otherwise still be using the
    // grids, or fill the cache again during the rebuild.
    pauseThread(true);
    dropCachedGrids();
    IScreenServices* screen = context != nullptr ? context->screen : nullptr;
    // Made only for a rebuild: every chart load would add its hidden button and load its image.
    if (!progressDialog && context != nullptr && context->device != nullptr)
        progressDialog = std::make_unique<ProgressDialog>(context);
    if (progressDialog) {
        progressDialog->setGUIVisible(true);
        progressDialog->hideOtherGUI();
    }
    if (screen != nullptr) {
        screen->hideAllPanelGUI();
        screen->setMenuVisible(false);
    }
    unsigned long memory = machineMemory;
    unsigned cores = machineCores;
    if (!machineSet) {
        SystemManager* system = context != nullptr ? context->systemManager : nullptr;
        memory = system != nullptr ? static_cast<unsigned long>(system->getSystemMemory()) : 0;
        cores = system != nullptr ? static_cast<unsigned>(std::max(0, system->getCPUCoreCount()))
                                  : std::max(1u, std::thread::hardware_concurrency());
    }
    const bool completed =
        static_cast<MMTerrainNode*>(getTerrainTree())->OnUpdate(terrainPath.c_str(), progressDialog.get(), memory, cores);
    if (screen != nullptr) screen->setMenuVisible(true);
    if (progressDialog) {
        progressDialog->setGUIVisible(false);
        progressDialog->showOtherGUI();
    }
    // Done for a cancelled run too, hence before the return below. The thread notices by itself,
    // within about 100 ms.
    setPauseThreadRequest(false);
    // A cancelled run leaves the flag: the next check starts a new one.
    if (!completed) return;
    flags.set("", "dirty", "0");
    if (!flags.save(flagFile)) logLine("Error writing file: " + flagFile + "\n");
}

// Draws a whole frame of its own, the text centred on black, so it must not be called between
// another beginScene and endScene. Without a font the frame is just black.
void TerrainManager::showState(wchar_t const* text) {
    irr::IrrlichtDevice* device = context != nullptr ? context->device : nullptr;
    if (device == nullptr || text == nullptr) return;
    device->run();
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    irr::gui::IGUIEnvironment* gui = device->getGUIEnvironment();
    if (driver == nullptr) return;
    driver->beginScene(true, true, irr::video::SColor(255, 0, 0, 0));
    irr::gui::IGUIFont* font = gui != nullptr && gui->getSkin() != nullptr ? gui->getSkin()->getFont() : nullptr;
    if (font != nullptr) {
        const irr::core::dimension2du screen = driver->getScreenSize();
        font->draw(text,
                   irr::core::rect<irr::s32>(0, 0, static_cast<irr::s32>(screen.Width), static_cast<irr::s32>(screen.Height)),
                   irr::video::SColor(255, 255, 255, 255), true, true);
    }
    driver->endScene();
}
