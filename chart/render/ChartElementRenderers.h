#pragma once
// The chart element renderers, one per element type, for the context's table.
#include "chart/IChartElementRenderer.h"
#include "chart/render/AirportRenderer.h"
#include "chart/render/AirspaceRenderer.h"
#include "chart/render/AirwayRenderer.h"
#include "chart/render/GroundGeometryRenderer.h"
#include "chart/render/MarkRenderer.h"
#include "chart/render/NDBRenderer.h"
#include "chart/render/ObstructionRenderer.h"
#include "chart/render/POIRenderer.h"
#include "chart/render/VORRenderer.h"
#include "chart/render/WaypointRenderer.h"
