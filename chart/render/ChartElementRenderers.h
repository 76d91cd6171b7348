#pragma once
// The chart element renderers, one per element type. Placeholders until the renderers land:
// every pre-filter answers false, so the map never loads an element for them, and they draw
// nothing and are never hit.
#include "chart/IChartElementRenderer.h"
#include "chart/render/ObstructionRenderer.h"
#include "chart/render/POIRenderer.h"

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

class AirspaceRenderer : public EmptyChartElementRenderer {
public:
    explicit AirspaceRenderer(Context* context);
};

class AirwayRenderer : public EmptyChartElementRenderer {
public:
    explicit AirwayRenderer(Context* context);
};

class WaypointRenderer : public EmptyChartElementRenderer {
public:
    explicit WaypointRenderer(Context* context);
};

class MarkRenderer : public EmptyChartElementRenderer {
public:
    explicit MarkRenderer(Context* context);
};

class NDBRenderer : public EmptyChartElementRenderer {
public:
    explicit NDBRenderer(Context* context);
};

class VORRenderer : public EmptyChartElementRenderer {
public:
    explicit VORRenderer(Context* context);
};

class AirportRenderer : public EmptyChartElementRenderer {
public:
    explicit AirportRenderer(Context* context);
};

class GroundGeometryRenderer : public EmptyChartElementRenderer {
public:
    explicit GroundGeometryRenderer(Context* context);
};
