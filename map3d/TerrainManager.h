#pragma once
// The terrain database of the 3D view and the terrain shading.
#include "core/ITerrainSource.h"

class TerrainManager : public ITerrainSource {
public:
    // Sets the terrain grid spacing from the current distance unit.
    void calculateSuitableGridSizeForUnit() override;
    // The main-thread step, once per frame before the panels are drawn.
    void Update() override {}
    // Metres under the current position as last computed by the terrain thread; when none is
    // known, 0 with zeroWhenUnknown set, else the lowest float.
    float getCurrentElevation(bool zeroWhenUnknown) const override;
};
