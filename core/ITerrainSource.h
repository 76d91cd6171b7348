#pragma once
// The terrain database as the folders below the 3D view see it: the chart makes it through the
// Context's terrainManagerMaker and owns it, the panel manager steps it every frame and the
// autopilot output reads the ground under the aircraft; the 2D map asks it for shaded terrain
// images of its view.
#include "common/ChartPosition.h"

class IPanel;
namespace irr {
namespace video {
class IImage;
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
    // Frees the cached terrain data and lowers the cache's capacity; called while the worker is paused.
    virtual void OnMustFreeMemory() = 0;
    // Asks for the terrain of the rectangle painted into the panel's image; the answer comes back
    // on the GUI thread through the panel's OnTerrainImageResult. A newer request of the same
    // panel replaces one not yet started. The image stays the panel's and must live until the
    // answer or until forgetTerrainImageRequests. A source without terrain images never answers.
    virtual void requestTerrainImage(IPanel* /*panel*/, const ChartPosition& /*northWest*/,
                                     const ChartPosition& /*southEast*/, irr::video::IImage* /*image*/) {}
    // Drops the panel's waiting request (a panel going away calls it).
    virtual void forgetTerrainImageRequests(IPanel* /*panel*/) {}
};
