#pragma once
// Draws ground geometry on the 2D map: taxiways, aprons, buildings, helipads and runway surfaces
// of airports as filled and outlined areas, roads, railways, rivers, coastlines and borders as
// lines as wide as they are in metres (never thinner than a share of the view). Each kind has its
// own layer, zoom ceiling and map option; taxiways get one name label per layer. Nothing in the
// 3D view and no sketch.
#include <SColor.h>
#include <irrArray.h>
#include <vector2d.h>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "chart/IChartElementRenderer.h"
#include "common/ChartPosition.h"

class Context;
class GroundGeometryElement;
namespace irr {
namespace video {
class ITexture;
class IVideoDriver;
}  // namespace video
}  // namespace irr

class GroundGeometryRenderer : public IChartElementRenderer {
public:
    explicit GroundGeometryRenderer(Context* context);
    ~GroundGeometryRenderer() override;
    GroundGeometryRenderer(const GroundGeometryRenderer&) = delete;
    GroundGeometryRenderer& operator=(const GroundGeometryRenderer&) = delete;

    void render3D(IChartElement* element, Map3D* view, int index) override;
    void render2D(IChartElement* element, Map2D* map, int index, bool rtt, bool highlight) override;
    void render2DText(IChartElement* element, Map2D* map, int index, bool rtt, bool highlight) override;
    bool isMouseOver2D(Map2D* map, IChartElement* element, int index, const irr::core::vector2d<int>& point) override;
    int getPriority(IChartElement* element) override;
    int getSelectPriority(IChartElement* element) override;
    void OnPreRender2D() override;
    // Queues the taxiway names collected in the layer just drawn, one label per name.
    void OnPostPriority2D(Map2D* map, int priority) override;
    bool isPotentiallyRenderable(int index, Map2D* map, char* staticData) override;
    bool isPotentiallyRenderable3D(int index, Map3D* view, char* staticData) override;

    irr::video::SColor calcColor(bool terrainShown, GroundGeometryElement* element, bool highlight);
    irr::video::ITexture* calcTex(GroundGeometryElement* element, bool a, bool b);
    // Metres of a line whose element gives no width.
    int getFallbackWidth(GroundGeometryElement* element);
    // Whether the loaded element shows at the map's zoom and options; boxArea is the screen area
    // (square pixels) of its bounding box.
    bool isVisible2D(GroundGeometryElement* element, Map2D* map, double boxArea);

    // Layer of each kind 0 to 20 (a larger value lies higher).
    static const int featurePriority[21];

private:
    void projectVertices(GroundGeometryElement* element, Map2D* map, bool rtt);
    void collectLabel(GroundGeometryElement* element, Map2D* map, irr::core::vector2d<float> p1,
                      irr::core::vector2d<float> p2);

    Context* context;
    irr::video::IVideoDriver* driver = nullptr;
    irr::video::ITexture* whiteTexture = nullptr;  // none on desktop OpenGL
    irr::video::ITexture* helipadTexture = nullptr;
    irr::video::ITexture* railTexture = nullptr;
    irr::core::array<irr::core::vector2d<irr::f32>> points;
    // Elements drawn in this pass (one element sits in several area leaves).
    std::unordered_set<int> drawnInPass;
    // Taxiway names of the current layer: where to put the label, and the screen area of the
    // segment that placed it (the largest wins).
    std::unordered_map<std::wstring, std::pair<ChartPosition, double>> labels;
};
