#pragma once
// The terrain database as the folders below the 3D view see it: the chart makes it through the
// Context's terrainManagerMaker and owns it, the panel manager steps it every frame and the
// autopilot output reads the ground under the aircraft; the 2D map asks it for shaded terrain
// images of its view; the route profile asks it for heights along a path.
#include "common/ChartPosition.h"

class IPanel;
class PointCall;
namespace irr {
namespace video {
class IImage;
}
namespace scene {
class IMesh;
}
}  // namespace irr

class ITerrainSource {
public:
    virtual ~ITerrainSource() = default;
    // The main-thread step, once per frame before the panels are drawn.
    virtual void Update() = 0;
    // Metres under the current position as last computed by the terrain thread; when none is
    // known, 0 with zeroWhenUnknown set, else +infinity.
    virtual float getCurrentElevation(bool zeroWhenUnknown) const = 0;
    // Sets the terrain grid spacing from the current distance unit.
    virtual void calculateSuitableGridSizeForUnit() = 0;
    // Asks the terrain worker thread to pause (true) or to go on (false).
    virtual void setPauseThreadRequest(bool pause) = 0;
    // True once the worker has paused.
    virtual bool isThreadPaused() const = 0;
    // Sets the pause request; when pausing, returns once the worker has paused.
    virtual void pauseThread(bool pause) { setPauseThreadRequest(pause); }
    // Frees the cached terrain data and lowers the cache's capacity; called while the worker is paused.
    virtual void OnMustFreeMemory() = 0;
    // Rebuilds the coarser terrain levels when the terrain folder is marked dirty (always looks
    // with force, else only the first time).
    virtual void dirtyCheck(bool /*force*/) {}
    // Asks for the terrain of the rectangle painted into the panel's image; the answer comes back
    // on the GUI thread through the panel's OnTerrainImageResult (lowest, average, highest
    // height). A newer request of the same panel replaces one not yet started. The image stays
    // the panel's and must live until the answer or until deleteTerrainImageRequestsFromCaller.
    // A source without terrain images never answers.
    virtual void requestTerrainImage(IPanel* /*panel*/, const ChartPosition& /*northWest*/,
                                     const ChartPosition& /*southEast*/, irr::video::IImage* /*image*/) {}
    // Drops the panel's requests; afterwards no result reaches it (a panel going away calls it).
    virtual void deleteTerrainImageRequestsFromCaller(IPanel* /*panel*/) {}
    // Takes the call over (true) and fills its heights; the receiver gets it back through
    // OnPointCallResult. A newer call of the same receiver replaces one not yet started. A source
    // without terrain takes nothing: false, the call stays the caller's.
    virtual bool requestHeightPoints(PointCall* /*call*/) { return false; }

    // Statistics of the active near and wide terrain meshes (metres) and whether they hold no
    // known height at all.
    virtual double getMaxTerrainElevationInVicinity() const { return 0.0; }
    virtual double getMinTerrainElevationInVicinity() const { return 0.0; }
    virtual double getAverageTerrainElevationInVicinity() const { return 0.0; }
    virtual double getMaxWideTerrainElevation() const { return 0.0; }
    virtual double getMinWideTerrainElevation() const { return 0.0; }
    virtual bool isWholeMeshUndefined() const { return true; }
    virtual bool isWholeWideMeshUndefined() const { return true; }
    virtual ChartPosition getActiveMeshPosition() const { return {}; }
    virtual ChartPosition getActiveWideMeshPosition() const { return {}; }
    virtual double getActiveMeshRadius() const { return 10000.0; }
    virtual double getActiveWideMeshRadius() const { return 10258245.76766247; }
    // The active near mesh has samples without known height (drawn transparent).
    virtual bool isMeshPartlyUndefined() const { return true; }
    // The terrain meshes panels draw (GUI thread, between the exchange notifications); null
    // without terrain.
    virtual irr::scene::IMesh* getActiveMesh() const { return nullptr; }
    virtual irr::scene::IMesh* getActiveWideMesh() const { return nullptr; }
};
