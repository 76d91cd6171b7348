#pragma once
// The chart element renderers, one per element type. Placeholders until the renderers land:
// every pre-filter answers false, so the map never loads an element for them, and they draw
// nothing and are never hit.
#include "chart/IChartElementRenderer.h"
#include "chart/render/AirportRenderer.h"
#include "chart/render/AirspaceRenderer.h"
#include "chart/render/AirwayRenderer.h"
#include "chart/render/GroundGeometryRenderer.h"
#include "chart/render/MarkRenderer.h"
#include "chart/render/NDBRenderer.h"
#include "chart/render/VORRenderer.h"
#include "chart/render/WaypointRenderer.h"

class Context;

// What every placeholder answers.
class EmptyChartElementRenderer : public IChartElementRenderer {
public:
    void render3D(IChartElement* element, Map3D* view, int index) override;
    void render2D(IChartElement* element, Map2D* map, int index, bool rtt, bool highlight) override;
    bool isMouseOver2D(Map2D* map, IChartElement* element, int index, const irr::core::vector2d<int>& point) override;
    bool isPotentiallyRenderable(int index, Map2D* map, char* staticData) override;
    bool isPotentiallyRenderable3D(int index, Map3D* view, char* staticData) override;
};

class ObstructionRenderer : public EmptyChartElementRenderer {
public:
    explicit ObstructionRenderer(Context* context);
};

class POIRenderer : public EmptyChartElementRenderer {
public:
    explicit POIRenderer(Context* context);
};
