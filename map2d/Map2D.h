#pragma once
// The 2D moving map, as far as the chart element renderers meet it: its view (centre, zoom,
// panel size and the conversions between chart positions and pixels), its options and zoom
// measure, the drawing helpers the renderers draw through (all through Drawer2D), the
// once-per-pass label lock and the label queue. Labels are queued and kept in the order given;
// placing them clear of each other, the panel, its frame, input and the chart drawing pass come
// with the moving map itself.
#include <SColor.h>
#include <dimension2d.h>
#include <line2d.h>
#include <rect.h>
#include <vector2d.h>

#include <list>
#include <set>
#include <string>
#include <vector>

#include "common/ChartPosition.h"

class Context;
class Drawer2D;
class IChartElementRenderer;
namespace irr {
class IrrlichtDevice;
namespace video {
class ITexture;
class IVideoDriver;
}  // namespace video
}  // namespace irr

class Map2D {
public:
    // The view modes; in TRACK_UP the finished drawing is turned by the track.
    enum ViewMode { INTERACTIVE = 0, DRAGGING = 1, IDLE = 2, TRACK_UP = 3 };

    // The options the renderers read, named as the map's settings keys.
    struct MapOptions {
        bool terrainEnable = false;
        bool lowObstacles = false;
        bool chartElements = true;
        bool descriptions = true;
        bool privateAirports = false;
        bool heliports = false;
        bool glider = false;
        bool closed = false;
        bool succeedingProcedures = false;
        bool lowIFR = false;
        bool highIFR = false;
        bool airspaces = true;
        bool irrelevant = false;
        bool marks = false;
        bool airways = false;
        bool taxiways = false;
        bool highways = false;
        bool railways = false;
        bool water = false;
        bool coastlines = false;
        bool countryborders = false;
        bool pois = false;
        bool cities = false;
        bool peaks = false;
    };

    class IRGDCallback;

    // One queued label: a text (kind 0) or a symbol its callback draws (kind 1).
    struct RGDContent {
        int kind = 1;
        IRGDCallback* callback = nullptr;  // kind 1, not owned
        long id = -1;                      // kind 1: the caller's identifier (an element index)
        // Kind 0: the text and how it is drawn.
        std::wstring text;
        irr::video::SColor colour;
        bool hasBackgroundColour = false;
        irr::video::SColor backgroundColour;
        float scale = 0.f;  // the size factor times the map's text size
        bool hasBackground = false;
        bool centreLines = false;
        float borderFactor = 0.f;
        // Both kinds.
        ChartPosition position;    // the anchor
        double angle = 0.0;        // preferred direction from the anchor, degrees clockwise from up
        double anchorWidth = 0.0;  // the symbol at the anchor that the label keeps clear of
        double anchorHeight = 0.0;
        irr::core::dimension2d<irr::u32> size;  // on the screen, pixels
        ChartPosition placedPosition;           // where the label's centre is drawn
    };

    // A label that draws itself.
    class IRGDCallback {
    public:
        virtual ~IRGDCallback() = default;
        // clip: the map panel's rectangle on the screen.
        virtual void render(const RGDContent& label, Map2D* map, const irr::core::rect<int>* clip) = 0;
    };

    // symbolFactor sets symbolRadius (a share of the screen size); the chart pass draws elements
    // while the zoom measure is at most maxDegAreaOverScreenArea.
    explicit Map2D(Context* context, double symbolFactor = 0.05, float maxDegAreaOverScreenArea = 10000.f);
    virtual ~Map2D();
    Map2D(const Map2D&) = delete;
    Map2D& operator=(const Map2D&) = delete;

    std::string getName() { return "2D-Map"; }
    ChartPosition getPosition() const { return aircraftPosition; }
    // The own altitude in metres from the default altitude sensor; 0 without a value. Virtual so
    // tests can fly the map at a given altitude.
    virtual double getAltitude();
    // The map's rotation in track-up mode, 0 otherwise.
    double getTopTrack() const { return viewMode == TRACK_UP ? topTrack : 0.0; }

    // ---- View ----
    // Spans and metres per pixel from the zoom and the panel size.
    void calculateResolutionParameters();
    // View bounds, query box, turned bounds and ground area; after the above and after a move.
    void calculateViewPortParameters();
    // The panel of width x height pixels at zoom pixels per metre, centred on the position (the
    // aircraft's, no pan offset): both of the above and the zoom measure.
    void setView(ChartPosition centre, double zoom, int width, int height);
    // The render-target view: one square target of size pixels covering the rectangle (its
    // query box widened by symbolRadius pixels).
    void setRTTView(double west, double north, double east, double south, int size);

    // Pixel position in the screen view (rtt false, relative to the panel) or in the render
    // target being drawn; not clipped.
    irr::core::vector2d<irr::f32> calcScreenCoordinatesf32(double longitude, double latitude, bool rtt) const;
    // The same, each coordinate rounded half away from zero.
    irr::core::vector2d<int> calcScreenCoordinates(double longitude, double latitude, bool rtt) const;
    // The chart position under a pixel (longitude in -180..180).
    ChartPosition calcChartPositionFromScreenCoordinates(irr::core::vector2d<irr::f32> point, bool rtt) const;
    // Whether the position lies in the view's query box widened by the margins (degrees).
    bool isInside(ChartPosition position, double lonMargin, double latMargin, bool rtt) const;
    // Whether a panel pixel lies in the panel widened by margin pixels.
    bool isInside(irr::core::vector2d<int> point, int margin) const;
    // A drawable end of a line from `from` towards `position`: the position's pixel when it is
    // in the view, else the point one view diagonal from `from` in the position's direction.
    irr::core::vector2d<irr::f32> calcClosestVisibleScreenCoordinates(const ChartPosition& position,
                                                                      const ChartPosition& from, bool rtt) const;
    // Whether the rectangle covers the whole visible panel (turned in track-up mode).
    bool doesCoverScreen(const ChartPosition& northWest, const ChartPosition& southEast) const;
    // Whether a panel pixel inside the panel lies within half the symbol radius (whole pixels)
    // of the segment.
    bool isMouseOverLine(const irr::core::line2d<irr::f32>& segment, const irr::core::vector2d<int>& point) const;

    // ---- Drawing helpers of the renderers ----
    // The texture centred on the position, its longer side iconSize x scale pixels.
    void drawSingleMapElement(int index, irr::video::ITexture* texture, ChartPosition position, bool rtt,
                              irr::core::dimension2d<int>* sourceSize, float scale, bool unused);
    // A textured strip along the line (width < 1: the texture's height), its centre line at
    // stripCentre of the width; without a texture a one-pixel line. arrow: the map's arrow at
    // the middle, pointing from the first point to the second.
    void drawLine(irr::core::line2d<irr::f32> line, irr::video::ITexture* texture, irr::video::SColor colour,
                  float stripCentre, bool rtt, int width, bool arrow);
    // A UTF-8 text at the point with the skin's font, aligned by the fractions of its size, on a
    // plate of the background colour when one is given.
    void drawText(const std::string& text, int x, int y, irr::video::SColor colour, bool rtt,
                  irr::core::vector2d<irr::f32> align, irr::video::SColor* background);

    // True at once with force; otherwise true when the index was already handled in this pass,
    // and else records it and answers false.
    bool handleOneTimeRenderLock(int index, bool force);
    // A new pass: no index handled yet.
    void clearOneTimeRenderLocks() { handledIndices.clear(); }

    // ---- Labels ----
    // Queues a text label (nothing for an empty text, with "descriptions" off, or unless force
    // when zoomed out beyond 6).
    void addRGDText(const std::wstring& text, const ChartPosition& anchor, double direction,
                    irr::video::SColor textColour, double boxWidth, double boxHeight, irr::video::SColor* background,
                    bool force, float textScale, bool hasBackground, bool centreLines, float borderFactor);
    // Queues a label its callback draws, size pixels large.
    void addRGDCallback(IRGDCallback* callback, long index, const ChartPosition& anchor, double direction,
                        double boxWidth, double boxHeight, irr::core::dimension2d<unsigned int> size);
    // The label's centre (pixels relative to the panel) and its rectangle (absolute screen
    // pixels). Until labels are placed, a label stands just outside its anchor box in its
    // preferred direction.
    void calcFinalRGDContentRect(const RGDContent& label, irr::core::vector2d<double>& anchor,
                                 irr::core::rect<int>& rect) const;

    // ---- Values the renderers read ----
    Context* context;
    irr::IrrlichtDevice* device;
    irr::video::IVideoDriver* driver;
    Drawer2D* drawer;
    IChartElementRenderer** renderers;

    int screenWidth = 0;
    int screenHeight = 0;
    double screenSize = 0.0;
    int symbolRadius = 0;  // half edge of a standard map symbol; widens the query box
    int iconSize = 0;      // the renderers' symbol unit: the same as symbolRadius
    float pickRadius = 0.f;

    ChartPosition aircraftPosition{9.1, 48.52};
    double topTrack = 0.0;
    ChartPosition panOffset;
    ChartPosition liveDragOffset;
    double zoom = 0.0;  // pixels per metre
    double lonSpan = 0.5, latSpan = 0.5;
    double queryLonSpan = 0.6, queryLatSpan = 0.6;
    double viewWest = 0.0, viewNorth = 0.0, viewEast = 0.0, viewSouth = 0.0;
    double queryWest = 0.0, queryNorth = 0.0, queryEast = 0.0, querySouth = 0.0;
    double rotatedWest = 0.0, rotatedNorth = 0.0, rotatedEast = 0.0, rotatedSouth = 0.0;
    double viewAreaMetric = 0.0;
    double metersPerPixel = 0.0;
    int viewportX = 0, viewportY = 0, viewportWidth = 0, viewportHeight = 0;
    double screenAreaRatio = 1.0;
    // The zoom measure: the view's square degrees over its share of the screen's pixel area;
    // larger means zoomed out.
    double currentDegAreaOverScreenArea = 1.0;
    double maxDegAreaOverScreenArea;
    int viewMode = IDLE;

    int rttSize = 0;
    double rttLonSpan = 0.0, rttLatSpan = 0.0;
    double rttWest = 0.0, rttNorth = 0.0, rttEast = 0.0, rttSouth = 0.0;
    double rttQueryWest = 0.0, rttQueryNorth = 0.0, rttQueryEast = 0.0, rttQuerySouth = 0.0;

    int bgType = 3;  // IArea::BgType; 3: no background chart
    int airspacesBelow = 0;
    float textSize = 1.f;
    MapOptions options;

    // Element indices already labelled in this pass.
    std::set<int> handledIndices;
    // The labels in the order queued; entries never move.
    std::list<RGDContent> labels;

    // Every text drawText wrote (the map's texts go through the font, not the 2D drawer).
    struct TextDraw {
        std::string text;
        int x = 0, y = 0;
        irr::video::SColor colour;
        bool rtt = false;
        irr::core::vector2d<irr::f32> align;
        bool hasBackground = false;
        irr::video::SColor background;
    };
    std::vector<TextDraw> drawnTexts;

    // The arrow drawLine puts on a line's middle (the picture onedir.png, pointing right); none is
    // drawn while it is null. The map loads its textures when it becomes a panel.
    irr::video::ITexture* oneDirTexture = nullptr;
};
