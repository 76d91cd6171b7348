#pragma once
// The terrain database of the 3D view and the terrain shading.
#include <atomic>
#include <map>
#include <string>

#include "core/ITerrainSource.h"

class Context;

class TerrainManager : public ITerrainSource {
public:
    // The tree types of the terrain store.
    enum TerrainTreeType { TREE_DEFAULT = 0 };

    TerrainManager() = default;
    // Over the terrain folder; dirtyCheckPending: the terrain store's dirty check is still to be done.
    TerrainManager(Context* context, const std::string& terrainFolder, bool dirtyCheckPending, TerrainTreeType type,
                   int treeDepth);
    ~TerrainManager() override = default;

    // Sets the terrain grid spacing from the current distance unit.
    void calculateSuitableGridSizeForUnit() override;
    // The main-thread step, once per frame before the panels are drawn.
    void Update() override {}
    // Metres under the current position as last computed by the terrain thread; when none is
    // known, 0 with zeroWhenUnknown set, else the lowest float.
    float getCurrentElevation(bool zeroWhenUnknown) const override;
    // There is no worker yet: a pause request is granted at once.
    void setPauseThreadRequest(bool pause) override { paused = pause; }
    bool isThreadPaused() const override { return paused; }
    void OnMustFreeMemory() override {}

    // The newest request of each panel is kept; with no terrain database yet none is answered.
    struct TerrainImageRequest {
        ChartPosition northWest;
        ChartPosition southEast;
        irr::video::IImage* image = nullptr;
    };
    void requestTerrainImage(IPanel* panel, const ChartPosition& northWest, const ChartPosition& southEast,
                             irr::video::IImage* image) override;
    void forgetTerrainImageRequests(IPanel* panel) override { imageRequests.erase(panel); }
    // The waiting request of the panel, null when there is none.
    const TerrainImageRequest* pendingImageRequest(IPanel* panel) const;

private:
    std::map<IPanel*, TerrainImageRequest> imageRequests;
    std::atomic<bool> paused{false};
};
