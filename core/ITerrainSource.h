#pragma once
// The terrain database as the folders below the 3D view see it: the chart makes it through the
// Context's terrainManagerMaker and owns it, the panel manager steps it every frame and the
// autopilot output reads the ground under the aircraft.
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
    // Asks the terrain worker thread to pause (true) or to go on (false).
    virtual void setPauseThreadRequest(bool pause) = 0;
    // True once the worker has paused.
    virtual bool isThreadPaused() const = 0;
    // Frees the cached terrain data and lowers the cache's capacity; called while the worker is paused.
    virtual void OnMustFreeMemory() = 0;
};
