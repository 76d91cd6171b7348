#pragma once
// The 2D colour styles of the chart. The context keeps the current one, so it lives here; the
// chart renderers know it as IChartElementRenderer::Style2D.
struct ChartStyle {
    enum Style2D { STYLE_DARK = 0, STYLE_LIGHT = 1, STYLE_LIGHT_TILES = 2 };
};
