/*
 * Supplies empty drawing methods that show nothing, filters and a hit test that return false
 * whatever the arguments, and constructors for concrete renderers that ignore the context they
 * receive. Because both filters refuse, an element handled by EmptyChartElementRenderer never
 * counts as renderable in either view.
 */
#include "chart/render/ChartElementRenderers.h"

void EmptyChartElementRenderer::render3D(IChartElement*, Map3D*, int) {}

void EmptyChartElementRenderer::render2D(IChartElement*, Map2D*, int, bool, bool) {}

bool EmptyChartElementRenderer::isMouseOver2D(Map2D*, IChartElement*, int, const irr::core::vector2d<int>&) {
    return false;
}

bool EmptyChartElementRenderer::isPotentiallyRenderable(int, Map2D*, char*) {
    return false;
}

bool EmptyChartElementRenderer::isPotentiallyRenderable3D(int, Map3D*, char*) {
    return false;
}

AirspaceRenderer::AirspaceRenderer(Context*) {}

AirwayRenderer::AirwayRenderer(Context*) {}

WaypointRenderer::WaypointRenderer(Context*) {}

MarkRenderer::MarkRenderer(Context*) {}

NDBRenderer::NDBRenderer(Context*) {}

VORRenderer::VORRenderer(Context*) {}

AirportRenderer::AirportRenderer(Context*) {}

GroundGeometryRenderer::GroundGeometryRenderer(Context*) {}
