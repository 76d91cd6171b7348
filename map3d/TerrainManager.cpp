#include "map3d/TerrainManager.h"

#include <limits>

// Placeholder until the terrain database lands: no elevation is ever known.

TerrainManager::TerrainManager(Context* /*context*/, const std::string& /*terrainFolder*/, bool /*dirtyCheckPending*/,
                               TerrainTreeType /*type*/, int /*treeDepth*/) {}

void TerrainManager::calculateSuitableGridSizeForUnit() {}

float TerrainManager::getCurrentElevation(bool zeroWhenUnknown) const {
    return zeroWhenUnknown ? 0.0f : std::numeric_limits<float>::lowest();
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
