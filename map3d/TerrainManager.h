#pragma once
// The terrain database of the 3D view and the terrain shading.

class TerrainManager {
public:
    // Sets the terrain grid spacing from the current distance unit.
    void calculateSuitableGridSizeForUnit();
};
