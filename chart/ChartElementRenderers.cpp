/*
 * Each constructor takes a context and ignores it, so building a renderer here reads, stores and
 * loads nothing, and whatever the objects do when used comes from IChartElementRenderer.
 */
#include "chart/ChartElementRenderers.h"

// Placeholders until the chart renderers land: they draw nothing yet.

AirspaceRenderer::AirspaceRenderer(Context* context) {}

AirwayRenderer::AirwayRenderer(Context* context) {}

ObstructionRenderer::ObstructionRenderer(Context* context) {}

WaypointRenderer::WaypointRenderer(Context* context) {}

MarkRenderer::MarkRenderer(Context* context) {}

NDBRenderer::NDBRenderer(Context* context) {}

VORRenderer::VORRenderer(Context* context) {}

AirportRenderer::AirportRenderer(Context* context) {}

GroundGeometryRenderer::GroundGeometryRenderer(Context* context) {}

POIRenderer::POIRenderer(Context* context) {}
