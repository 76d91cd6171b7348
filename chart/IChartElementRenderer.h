#pragma once
// Draws the chart elements of one type.
#include <rect.h>

#include "core/ChartStyle.h"

class IChartElement;

class IChartElementRenderer {
public:
    // The 2D colour styles: dark, light, and light for use over map tiles.
    using Style2D = ChartStyle::Style2D;
    static constexpr Style2D STYLE_DARK = ChartStyle::STYLE_DARK;
    static constexpr Style2D STYLE_LIGHT = ChartStyle::STYLE_LIGHT;
    static constexpr Style2D STYLE_LIGHT_TILES = ChartStyle::STYLE_LIGHT_TILES;

    virtual ~IChartElementRenderer() = default;
    // A sketch of the element in a screen rectangle; the base draws nothing.
    virtual void renderSketch(IChartElement* /*element*/, irr::core::rect<int> /*rect*/) {}
};
