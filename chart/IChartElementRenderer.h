#pragma once
// Draws the chart elements of one type everywhere they are shown: on the 2D moving map, in the
// 3D view, as a sketch in a rectangle, as a row of the map's selection list and as an entry of
// the long-tap menu. Renderers hold textures and styles, never element data: they are handed a
// loaded element, or for the cheap pre-filters only the element's id and its three static-data
// bytes, and read the caller's state (options, zoom, style) through the caller.
//
// The element index is always the element's id in the chart database. Every operation with a
// base behaviour below may simply be called: a renderer that does not override it answers as a
// renderer without it would. All calls happen on the GUI thread.
#include <irrArray.h>
#include <rect.h>
#include <vector2d.h>

#include <string>
#include <vector>

#include "core/ChartStyle.h"

class IChartElement;
class Map2D;
class Map3D;
namespace units {
class UnitConverter;
}

class IChartElementRenderer {
public:
    // The 2D colour styles: dark, light, and light for use over map tiles. Read from the context
    // whenever drawing; never kept.
    using Style2D = ChartStyle::Style2D;
    static constexpr Style2D STYLE_DARK = ChartStyle::STYLE_DARK;
    static constexpr Style2D STYLE_LIGHT = ChartStyle::STYLE_LIGHT;
    static constexpr Style2D STYLE_LIGHT_TILES = ChartStyle::STYLE_LIGHT_TILES;

    // Draws the element into the rectangle (no map around it), its reference position at the
    // rectangle's centre, and returns the drawing's scale in pixels per metre: 1.0 for a point
    // symbol, NaN when the drawing has no metric scale (nothing drawn, or only a symbol), in
    // which case callers draw nothing of their own over it. The base draws nothing.
    virtual float renderSketch(IChartElement* element, irr::core::rect<int> rect);
    // Draws the element's cross-section in the side view between the screen columns x0 and x1:
    // tops and bottoms hold the screen y of its upper and lower limit, spread evenly over that
    // span. The base draws nothing (only airspaces have a cross-section).
    virtual void renderSide(IChartElement* element, int x0, int x1, const irr::core::array<int>& tops,
                            const irr::core::array<int>& bottoms);
    // Scene nodes drawn at once and labels queued with the view, for the current frame.
    virtual void render3D(IChartElement* element, Map3D* view, int index) = 0;
    // Draws the element on the 2D map. rtt: screen positions in the frame of the map's current
    // render-target tile (pass it on to the map's conversions); highlight: the one selected or
    // snapped element drawn on top of the finished map in the view frame, with its emphasis.
    virtual void render2D(IChartElement* element, Map2D* map, int index, bool rtt, bool highlight) = 0;
    // Texts on top of all symbols of the pass, in a second sweep over the same queue (highlight
    // always false). The base draws nothing.
    virtual void render2DText(IChartElement* element, Map2D* map, int index, bool rtt, bool highlight);
    // Whether the point (map view pixels, the frame of the map's conversions without rtt) hits
    // the element as drawn; false for an element not drawn at the map's zoom and options.
    virtual bool isMouseOver2D(Map2D* map, IChartElement* element, int index,
                               const irr::core::vector2d<int>& point) = 0;
    // The drawing layer on the 2D map; lower values are drawn first. Base: 0.
    virtual int getPriority(IChartElement* element);
    // Rank in the lists of elements under a point; higher values come first. Base: 0.
    virtual int getSelectPriority(IChartElement* element);
    // A new drawing pass of the 2D map begins: per-pass scratch state is reset here.
    virtual void OnPreRender2D();
    // A new complete redraw of the map's chart contents begins.
    virtual void OnPreRTTRender2D();
    // The pass has been drawn completely, texts included.
    virtual void OnPostRender2D();
    // The last element of the priority has been drawn in this pass.
    virtual void OnPostPriority2D(Map2D* map, int priority);
    // Whether the drawn element would look different now that the own altitude changed from
    // drawnAltitude to currentAltitude (metres). Base: false.
    virtual bool will2DMapChange(Map2D* map, IChartElement* element, double drawnAltitude, double currentAltitude);
    // The same from the static-data bytes alone (the pre-filter of the above). Base: false.
    virtual bool may2DMapPotentiallyChange(Map2D* map, char* staticData, double drawnAltitude, double currentAltitude);
    virtual ~IChartElementRenderer() = default;
    // The cheap 2D pre-filter: false means the element is not even loaded for this pass. Must
    // not need the element itself.
    virtual bool isPotentiallyRenderable(int index, Map2D* map, char* staticData) = 0;
    // The same for the 3D view.
    virtual bool isPotentiallyRenderable3D(int index, Map3D* view, char* staticData) = 0;
    // The label of the element's row in the map's selection list (UTF-8). Base: the element's
    // short label.
    virtual std::string getSelectionListLabel(IChartElement* element, units::UnitConverter* converter);
    // The detail lines under that label (UTF-8); current is true for the row of the selected
    // element. Base: none.
    virtual std::vector<std::string> getSelectionListDetails(IChartElement* element, units::UnitConverter* converter,
                                                             bool current);
    // The two texts naming the element in the long-tap menu and in the title bar shown while a
    // procedure point is dragged onto it. Base: the short label and no subtitle.
    virtual void getTitles(std::wstring& title, std::wstring& subtitle, IChartElement* element,
                           units::UnitConverter* converter);
};

// The chart element type of the three static-data bytes: the low six bits of byte 0.
inline int staticDataType(const char* staticData) {
    return static_cast<unsigned char>(staticData[0]) & 0x3F;
}

// The renderer of a chart element type in the context's table of ten (indexed by type), or null
// for a type without renderer: every value outside 0 to 9 (a static-data type can reach 63) and
// every empty slot. The one lookup every caller uses, so no caller indexes past the table.
IChartElementRenderer* findChartElementRenderer(IChartElementRenderer* const* table, int type);
