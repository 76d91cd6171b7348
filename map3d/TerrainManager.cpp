#include "map3d/TerrainManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "chart/PointCall.h"
#include "common/timing.h"
#include "core/Context.h"
#include "fusion/Altitude_Data.h"
#include "fusion/ISensor.h"
#include "fusion/Position_Data.h"
#include "map3d/TerrainTree.h"
#include "panels/IPanel.h"
#include "panels/PanelManager.h"
#include "sensors/SensorManager.h"

namespace {
// The tree's split lists: five by five twice, then halves down to one-degree leaves.
const std::list<int> kColumnSplits{5, 5, 2, 2, 2, 2};
const std::list<int> kRowSplits{5, 5, 2, 2, 2, 1};
// Samples per square kilometre for the elevation under the aircraft.
constexpr double kElevationDensity = 200.0;
constexpr auto kIdle = std::chrono::milliseconds(10);
constexpr auto kPauseWait = std::chrono::milliseconds(100);
}  // namespace

TerrainManager::TerrainManager(Context* context, std::string terrainPath, bool checkDirtyNow, TerrainTreeType type,
                               int cacheCapacity)
    : TerrainManager(Stepping::Thread, context, std::move(terrainPath), checkDirtyNow, type, cacheCapacity) {}

TerrainManager::TerrainManager(Stepping stepping, Context* context, std::string path, bool /*checkDirtyNow*/,
                               TerrainTreeType type, int cacheCapacity)
    : context(context),
      treeType(type),
      terrainPath(std::move(path)),
      dataCache(cacheCapacity),
      minCacheCapacity(static_cast<int>(cacheCapacity * 0.45)),
      elevation(std::numeric_limits<float>::infinity()),
      currentElevation(std::numeric_limits<float>::infinity()) {
    if (terrainPath.empty() || terrainPath.back() != '/') terrainPath += '/';
    int idCounter = 0;
    terrainTree = std::make_unique<MMTerrainNode>(this, ChartPosition{0.0, 100.0}, ChartPosition{400.0, -100.0},
                                                  kColumnSplits, kRowSplits, &idCounter, nullptr);
    if (stepping == Stepping::Thread) terrThread = std::thread(&TerrainManager::terrMain, this);
}

TerrainManager::~TerrainManager() {
    {
        std::lock_guard<std::mutex> lock(mutexMessageAndPos);
        exitRequest = true;
    }
    if (terrThread.joinable()) terrThread.join();
    dataCache.clear();
    for (std::list<PointCall*>* list : {&pendingPointCalls, &pCalls, &finishedpCalls}) {
        for (PointCall* call : *list) delete call;
        list->clear();
    }
}

void TerrainManager::calculateSuitableGridSizeForUnit() {}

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

bool TerrainManager::runThreadCycle() {
    std::unique_lock<std::mutex> lock(mutexMessageAndPos);
    while (pauseRequest) {
        if (exitRequest) return false;
        lock.unlock();
        std::this_thread::sleep_for(kPauseWait);
        lock.lock();
        isPaused = pauseRequest;
    }
    if (exitRequest) return false;
    const ChartPosition here = pos;
    const bool located = posAltSensorAvail;
    std::list<ImageCall> images;
    images.splice(images.end(), calls);
    std::list<PointCall*> points;
    points.splice(points.end(), pCalls);
    callsFinished = false;
    lock.unlock();

    for (PointCall* call : points) fillPointCall(*call);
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

    if (located) {
        const float height = terrainTree->getHeight(here, kElevationDensity, true, false);
        lock.lock();
        currentElevation = height;
        lock.unlock();
    }
    return true;
}

void TerrainManager::fillPointCall(PointCall& call) {
    call.maxHeight = -10000.0f;
    call.minHeight = 10000.0f;
    const double density = 1.0 / call.areaPerPoint;
    for (unsigned i = 0; i < call.pointCount; ++i) {
        const float h = terrainTree->getHeight(call.positions[i], density, true, true);
        call.heights[i] = h;
        call.maxHeight = std::max(call.maxHeight, h);
        call.minHeight = std::min(call.minHeight, h);
    }
}

// ---- The GUI thread's side ----

void TerrainManager::Update() {
    const uint64_t now = getMilliSecs();
    if (now - lastUpdateMs <= 499) return;
    lastUpdateMs = now;
    SensorManager* sensors = context != nullptr ? context->sensorManager : nullptr;
    ISensor* altitudeSensor = sensors != nullptr ? sensors->getDefaultSensor(ISensorData::ALTITUDE) : nullptr;
    ISensor* positionSensor = sensors != nullptr ? sensors->getDefaultSensor(ISensorData::POSITION) : nullptr;
    if (altitudeSensor == nullptr || positionSensor == nullptr) return;
    const auto* altitudeData = static_cast<Altitude_Data*>(altitudeSensor->getData(ISensorData::ALTITUDE));
    const auto* positionData = static_cast<Position_Data*>(positionSensor->getData(ISensorData::POSITION));
    double altitude = 0.0;
    ChartPosition position;
    if (altitudeData != nullptr) altitude = altitudeData->altitude;
    if (positionData != nullptr) position = {positionData->longitude, positionData->latitude};
    exchange(true, positionData != nullptr ? &position : nullptr, altitudeData != nullptr ? &altitude : nullptr);
}

void TerrainManager::exchange(bool sensorsPresent, const ChartPosition* position, const double* altitude) {
    if (!sensorsPresent) return;
    PanelManager* panels = context != nullptr ? context->panelManager : nullptr;
    std::list<PointCall*> done;
    {
        std::lock_guard<std::mutex> lock(mutexMessageAndPos);
        pCalls.splice(pCalls.end(), pendingPointCalls);
        for (auto it = pendingImageCalls.begin(); it != pendingImageCalls.end();) {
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
            imageCallPanels.erase(call.caller);
        }
        finishedCalls.clear();
        done.splice(done.end(), finishedpCalls);
        pos = position != nullptr ? *position : ChartPosition{};
        alt = altitude != nullptr ? *altitude : 0.0;
        posAltSensorAvail = position != nullptr && altitude != nullptr;
        elevation = currentElevation;
    }
    for (PointCall* call : done) {
        if (call->receiver != nullptr)
            call->receiver->OnPointCallResult(call);
        else
            delete call;
    }
}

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

void TerrainManager::deleteTerrainImageRequestsFromCaller(IPanel* panel) {
    hlp_deleteRequestByCaller(panel, pendingImageCalls);
    std::unique_lock<std::mutex> lock(mutexMessageAndPos);
    // A paused or ended thread holds no batch; a thread never started holds none either.
    while (!callsFinished && !isPaused && !exitRequest && terrThread.joinable()) {
        lock.unlock();
        std::this_thread::sleep_for(kPauseWait);
        lock.lock();
    }
    hlp_deleteRequestByCaller(panel, calls);
    hlp_deleteRequestByCaller(panel, finishedCalls);
    lock.unlock();
    imageCallPanels.erase(panel);
}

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

void TerrainManager::pauseThread(bool pause) {
    setPauseThreadRequest(pause);
    if (!pause || !terrThread.joinable()) return;
    while (!isThreadPaused()) std::this_thread::sleep_for(kPauseWait);
}

ITerrainData* TerrainManager::requestCachedTerrainData(ITerrainNode* node) {
    const int id = node->getId();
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
    dataCache.setCapacity(std::max(static_cast<int>(dataCache.getCapacity() * 0.9), minCacheCapacity));
}

void TerrainManager::dropCachedGrids() {
    dataCache.clear();
}
