#pragma once
// The terrain database as the folders below the 3D view see it: the chart owns it, the panel
// manager steps it every frame and the autopilot output reads the ground under the aircraft.
class ITerrainSource {
public:
    virtual ~ITerrainSource() = default;
    // The main-thread step, once per frame before the panels are drawn.
    virtual void Update() = 0;
    // Metres under the current position as last computed by the terrain thread; when none is
    // known, 0 with zeroWhenUnknown set, else the lowest float.
    virtual float getCurrentElevation(bool zeroWhenUnknown) const = 0;
    // Sets the terrain grid spacing from the current distance unit.
    virtual void calculateSuitableGridSizeForUnit() = 0;
};
