#include "TerrainManager.h"

// Placeholder until the terrain database lands.

void TerrainManager::calculateSuitableGridSizeForUnit() {}
