#include "map3d/TerrainManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <list>

#include "map3d/TerrainTree.h"

namespace {
// The tree's split lists: five by five twice, then halves down to one-degree leaves.
const std::list<int> kColumnSplits{5, 5, 2, 2, 2, 2};
const std::list<int> kRowSplits{5, 5, 2, 2, 2, 1};
}  // namespace

TerrainManager::TerrainManager(Context* context, std::string path, bool /*checkDirtyNow*/, TerrainTreeType type,
                               int cacheCapacity)
    : context(context),
      treeType(type),
      terrainPath(std::move(path)),
      dataCache(cacheCapacity),
      minCacheCapacity(static_cast<int>(cacheCapacity * 0.45)),
      elevation(std::numeric_limits<float>::infinity()) {
    if (terrainPath.empty() || terrainPath.back() != '/') terrainPath += '/';
    int idCounter = 0;
    terrainTree = std::make_unique<MMTerrainNode>(this, ChartPosition{0.0, 100.0}, ChartPosition{400.0, -100.0},
                                                  kColumnSplits, kRowSplits, &idCounter, nullptr);
}

TerrainManager::~TerrainManager() {
    dataCache.clear();
}

void TerrainManager::calculateSuitableGridSizeForUnit() {}

float TerrainManager::getCurrentElevation(bool zeroWhenUnknown) const {
    return zeroWhenUnknown && std::isinf(elevation) ? 0.0f : elevation;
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

void TerrainManager::requestTerrainImage(IPanel* panel, const ChartPosition& northWest, const ChartPosition& southEast,
                                         irr::video::IImage* image) {
    if (panel == nullptr) return;
    imageRequests[panel] = TerrainImageRequest{northWest, southEast, image};
}

const TerrainManager::TerrainImageRequest* TerrainManager::pendingImageRequest(IPanel* panel) const {
    const auto it = imageRequests.find(panel);
    return it == imageRequests.end() ? nullptr : &it->second;
}

void TerrainManager::dropCachedGrids() {
    dataCache.clear();
}
