/*
 * Gives each chart element type its own renderer class over IChartElementRenderer, so the types
 * can be told apart and constructed alike from a Context pointer. None adds a field or an
 * override. Context is only declared here, so code that uses its members includes its header
 * itself.
 */
#pragma once
// The chart element renderers, one per element type.
#include "chart/IChartElementRenderer.h"

class Context;

class AirspaceRenderer : public IChartElementRenderer {
public:
    // Explicit, as in the classes below, so a Context pointer is not silently converted into a
    // renderer.
    explicit AirspaceRenderer(Context* context);
};

class AirwayRenderer : public IChartElementRenderer {
public:
    explicit AirwayRenderer(Context* context);
};

class ObstructionRenderer : public IChartElementRenderer {
public:
    explicit ObstructionRenderer(Context* context);
};

class WaypointRenderer : public IChartElementRenderer {
public:
    explicit WaypointRenderer(Context* context);
};

class MarkRenderer : public IChartElementRenderer {
public:
    explicit MarkRenderer(Context* context);
};

class NDBRenderer : public IChartElementRenderer {
public:
    explicit NDBRenderer(Context* context);
};

class VORRenderer : public IChartElementRenderer {
public:
    explicit VORRenderer(Context* context);
};

class AirportRenderer : public IChartElementRenderer {
public:
    explicit AirportRenderer(Context* context);
};

class GroundGeometryRenderer : public IChartElementRenderer {
public:
    explicit GroundGeometryRenderer(Context* context);
};

class POIRenderer : public IChartElementRenderer {
public:
    explicit POIRenderer(Context* context);
};
