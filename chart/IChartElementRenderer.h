#pragma once
// Draws the chart elements of one type.

class IChartElementRenderer {
public:
    // The 2D colour styles: dark, light, and light for use over map tiles.
    enum Style2D { STYLE_DARK = 0, STYLE_LIGHT = 1, STYLE_LIGHT_TILES = 2 };

    virtual ~IChartElementRenderer() = default;
};
