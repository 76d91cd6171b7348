#pragma once
// The 2D moving map panel: background charts or map tiles with the 2D terrain colouring, the
// chart elements drawn by their renderers into a grid of render targets a slice per frame,
// overlap-free labels, procedures, traffic, the own aircraft and the map's own controls and
// dialogs. The renderers meet it through its view (the conversions between chart positions and
// pixels), its options and zoom measure, its drawing helpers and its label queue.
//
// The class is one panel; its source is split by concern into Map2D*.cpp files.
#include <SColor.h>
#include <dimension2d.h>
#include <line2d.h>
#include <rect.h>
#include <vector2d.h>

#include <cstdint>
#include <list>
#include <map>
#include <unordered_map>
#include <set>
#include <string>
#include <vector>

#include "chart/area/IArea.h"
#include "common/ChartPosition.h"
#include "map2d/RTTCoverage.h"
#include "map2d/labels/RectangleGradientDescent.h"
#include "panels/IPanel.h"

class AggregateGUIElement;
class ConcurrentRectangleGradientDescent;
class Context;
class GUI;
class IChart;
class IChartElement;
class IProcedure;
class PanelManager;
class Drawer2D;
class FlexibleFont;
class IChartElementRenderer;
struct Map2DPlace;
namespace irrcompat {
struct STouchInput;
}
namespace irr {
class IrrlichtDevice;
namespace gui {
class IGUIButton;
class IGUICheckBox;
class IGUIComboBox;
class IGUIEditBox;
class IGUIElement;
class IGUIEnvironment;
class IGUIStaticText;
class IGUIWindow;
}  // namespace gui
namespace scene {
template <class T>
class CMeshBuffer;
}  // namespace scene
namespace video {
class IImage;
class ITexture;
class IVideoDriver;
struct S3DVertex;
}  // namespace video
}  // namespace irr

class Map2D : public IPanel {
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

    // One queued label: a text (kind 0) or a symbol its callback draws (kind 1). A text label's
    // glyph quads and background box are built once, at queueing, into its two mesh buffers.
    struct RGDContent {
        // A callback label without callback: id -1, everything else zero, no rectangle.
        RGDContent();
        // A text label. Without a font it keeps a zero size and empty meshes.
        RGDContent(FlexibleFont* font, const std::wstring& text, const ChartPosition& position, double angle,
                   irr::video::SColor colour, double anchorWidth, double anchorHeight, float cornerFraction,
                   float cornerSize, irr::video::ITexture* backgroundTexture,
                   const irr::video::SColor* backgroundColour, double metersPerPixel, double rotation, float scale,
                   bool background, bool centreLines, float borderFactor);
        // A callback label.
        RGDContent(IRGDCallback* callback, long id, const ChartPosition& position, double angle, double anchorWidth,
                   double anchorHeight, irr::core::dimension2d<irr::u32> size, double metersPerPixel,
                   double rotation);
        // Copies are never linked to the optimiser.
        RGDContent(const RGDContent& other);
        RGDContent& operator=(const RGDContent& other);
        ~RGDContent();

        // Adds the label's rectangle (screen pixels relative to the reference, turned by rotation
        // degrees) to the optimiser; when the optimiser is running it only unlinks the label.
        void calculateRGDRect(ConcurrentRectangleGradientDescent* optimizer, double rotation,
                              const ChartPosition& reference, double metersPerPixel);
        // Takes the linked rectangle's centre over as the placed position.
        void backAnnotatePosition(double metersPerPixel);

        int kind = 1;
        irr::video::IVideoDriver* videoDriver = nullptr;  // kind 0: holds the meshes' hardware buffers
        IRGDCallback* callback = nullptr;                 // kind 1, not owned
        irr::core::dimension2d<irr::u32> textDimension;   // kind 0: at scale 1, tab size 4
        long id = -1;                                     // kind 1: the caller's identifier (an element index)
        float scale = 0.f;  // kind 0: the size factor times the map's text size
        bool hasBackground = false;
        float borderFactor = 0.f;
        irr::scene::CMeshBuffer<irr::video::S3DVertex>* textMesh = nullptr;        // owned
        irr::scene::CMeshBuffer<irr::video::S3DVertex>* backgroundMesh = nullptr;  // owned
        ChartPosition position;    // the anchor
        double angle = 0.0;        // preferred direction from the anchor, degrees clockwise from up
        double anchorWidth = 0.0;  // the symbol at the anchor that the label keeps clear of
        double anchorHeight = 0.0;
        irr::core::dimension2d<irr::u32> size;  // on the screen, pixels
        ChartPosition referencePosition;        // of the rectangle
        double rotation = 0.0;                  // map rotation the rectangle was built for, degrees
        RectangleGradientDescent::PlacedRectangle* rectangle = nullptr;  // inside the optimiser; not owned
        ChartPosition placedPosition;  // where the label's centre is drawn

        // What a text label was queued with, kept for diagnostics and the renderers' tests.
        std::wstring text;
        irr::video::SColor colour;
        bool hasBackgroundColour = false;
        irr::video::SColor backgroundColour;  // the box's colour (given, or derived from the text's)
        bool centreLines = false;

    private:
        void copyFrom(const RGDContent& other);
        void release();
    };

    // A label that draws itself.
    class IRGDCallback {
    public:
        virtual ~IRGDCallback() = default;
        // clip: the map panel's rectangle on the screen.
        virtual void render(const RGDContent& label, Map2D* map, const irr::core::rect<int>* clip) = 0;
    };

    // One row of the long-tap menu: a position or a chart element and its buttons.
    struct LongTapMenuItem {
        explicit LongTapMenuItem(const ChartPosition& position) : position(position), isPosition(true) {}
        explicit LongTapMenuItem(int elementIndex) : elementIndex(elementIndex), isPosition(false) {}
        irr::gui::IGUIButton* infoButton = nullptr;
        irr::gui::IGUIButton* procedureButton = nullptr;
        irr::gui::IGUIButton* insertButton = nullptr;
        ChartPosition position;
        int elementIndex = -999999999;
        bool isPosition;
    };

    // The map's settings in the order Map2DFactory passes them (2, 3, 5, 8, 9 and 10 are its fixed
    // values). The defaults make a bare map: no background, elements and airspaces only.
    Map2D(Context* context, double symbolFactor = 0.05, float maxDegAreaOverScreenArea = 10000.f,
          IArea::BgType bgType = IArea::NONE, double aircraftSymbolFactor = 0.1, bool drawNose = false,
          int noseLength = 0, bool translucent = false, int translucentAlpha = 128, bool useRTT = true,
          bool terrainEnable = false, bool lowObstacles = false, bool privateAirports = false,
          bool heliports = false, bool glider = false, bool closed = false, bool succeedingProcedures = false,
          bool lowIFR = false, bool highIFR = false, bool airspaces = true, bool irrelevant = false,
          bool marks = false, bool chartElements = true, bool descriptions = true, int airspacesBelow = 0,
          bool airways = false, bool taxiways = false, bool highways = false, bool railways = false,
          bool water = false, bool coastlines = false, bool countryborders = false, bool pois = false,
          bool cities = false, bool peaks = false, float textSize = 1.f, int trafficFilterAlt = 0);
    ~Map2D() override;
    Map2D(const Map2D&) = delete;
    Map2D& operator=(const Map2D&) = delete;

    // ---- The panel ----
    void OnPageChange() override;
    void render(irr::core::rect<int> rect) override;
    bool renderOnTop(int pass, const irr::core::rect<int>& rect) override;
    bool overridesRenderOnTop() const override { return true; }
    bool processEvent(irr::SEvent event) override;
    std::string getName() override { return "2D-Map"; }
    void OnChartChanged() override { redrawRequested = true; }
    void OnChartStyleChanged() override { redrawRequested = true; }
    void OnProcedureChanged() override { redrawRequested = true; }
    void OnHideGUI() override;
    // The terrain service's answer: the lowest, average and highest height of the image.
    void OnTerrainImageResult(const ChartPosition& northWest, const ChartPosition& southEast,
                              irr::video::IImage* image, bool noData, float lowestHeight, float averageHeight,
                              float highestHeight) override;
    void applyOptimizedSettings(OptimizedSettings settings) override;
    void OnFISDataChanged(bool changed) override { redrawRequested = changed; }
    void applyCurrentConfiguration(IniFile* ini, const std::string& section) override;
    void processPanelEvent(const std::string& name,
                           const std::unordered_map<std::string, std::string>& parameters) override;

    ChartPosition getPosition() const { return aircraftPosition; }
    // The own altitude in metres: the current altitude record, else the last known altitude, else
    // 0. Virtual so tests can fly the map at a given altitude.
    virtual double getAltitude();
    // The map's rotation in track-up mode, 0 otherwise.
    double getTopTrack() const { return viewMode == TRACK_UP ? topTrack : 0.0; }

    // ---- Construction and the frame's parts ----
    // The media file through the context's path; null when it cannot be loaded.
    irr::video::ITexture* loadTexture(const char* file);
    void loadTextures();
    void createMenuButtons();
    void createOptionsWindow();
    void createElementCreationWindow();
    // Withdraws the map's requests for terrain images (built by backgrounds).
    void withdrawTerrainImageRequests();
    // The knobs of the procedures that can be dragged (built by procedures).
    void drawProcedureDragHandles();
    // The traffic targets of the default traffic sensor.
    void drawTraffic(const irr::core::rect<int>& rect);
    // The colour of a target |differenceFeet| above or below: red, yellow, green by style.
    // On: the background colour and the terrain (with its turning light) are kept between frames
    // in a picture of the view, of which a frame draws one band of rows again, instead of the
    // whole terrain; off (the tests' reference): drawn whole in every frame.
    static bool keepBackdrop;
    // On: the render targets are drawn with the bilinear filter alone while they land at their
    // own size (see drawRTTs); off (the tests' reference): always as the pass filters.
    static bool plainFilterAtOwnSize;
    // On: while the chart contents and the kept backdrop stay, the render targets are drawn once
    // over the backdrop into a picture of the view that the frames put onto the screen (see
    // Map2DBackdrop.cpp); off (the tests' reference): the targets drawn over it in every frame.
    static bool composeChartContents;

    static irr::video::SColor calcTrafficColor(double differenceFeet, int style);
    // The scale bar's length in distance units for the wanted length.
    static double chooseScaleLength(double wanted);
    // The point of the unturned panel view where it is drawn (turned and moved in TRACK_UP).
    irr::core::vector2d<double> turnForTrackUp(irr::core::vector2d<double> p) const;
    void advanceMotion(double now);
    // The own aircraft, its nose and the range circle; without a current position none of them,
    // only the nose length is published.
    void drawOwnShip();
    void drawButtonsAndZoomWidget(const irr::core::rect<int>& rect, bool proceduresPossible, int bottomReserve);
    void drawCentreItems(const irr::core::rect<int>& rect, int bottomReserve);
    // The row height and texts of the map's small texts (distance line, scale bar).
    int textHeight();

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
    // Queues the name of a point the pilot brought in (a mark, a named point of the flight plan):
    // magenta on a grey box, beside a symbol of boxSize pixels.
    void addUserPointLabel(const std::wstring& name, const ChartPosition& position, double boxSize);
    // Queues the names of the flight plan's points that are places of their own (the points of an
    // imported route) rather than chart elements, whose labels the chart gives; with every pass.
    void queueProcedureLocationLabels();
    // Queues a label its callback draws, size pixels large.
    void addRGDCallback(IRGDCallback* callback, long index, const ChartPosition& anchor, double direction,
                        double boxWidth, double boxHeight, irr::core::dimension2d<unsigned int> size);
    // The label's centre (pixels relative to the panel) and its rectangle (absolute screen
    // pixels), from its placed position, turned with the map in track-up mode.
    void calcFinalRGDContentRect(const RGDContent& label, irr::core::vector2d<double>& anchor,
                                 irr::core::rect<int>& rect) const;

    // ---- Backgrounds, map tiles and 2D terrain ----
    // The chart images, then the terrain image over them.
    void renderBackgroundAndTerrain();
    // The map tiles and the chart images of the view; sets rasterChartDrawn.
    void drawRasterBackgrounds();
    // The terrain image as this frame draws it: where, turned how, with which shader values.
    struct TerrainLayer {
        bool shown = false;  // there is one, and a shader to draw it with
        bool overRaster = false;
        int material = -1;
        irr::core::vector2d<irr::f32> corner;
        irr::core::dimension2d<irr::f32> size;
        irr::f32 rotation = 0.f;
        double altitude = 0.0;    // of the own aircraft, metres
        bool warnings = true;     // the colours of terrain close below the aircraft
        double lightAngle = 0.0;  // of the light turning about the vertical, radians
    };
    // After drawRasterBackgrounds (the shader depends on whether one was drawn).
    TerrainLayer terrainLayerNow();
    // Upside down in a render target of `height` rows with `mirrored`.
    void drawTerrainLayer(const TerrainLayer& layer, bool mirrored = false, int height = 0);
    // The background colour in rect, the chart images and the terrain of the view: drawn, or
    // from the backdrop kept between frames (Map2DBackdrop.cpp).
    void drawBackdrop(const irr::core::rect<int>& rect, irr::video::SColor background);
    void drawBackdropOnScreen(const irr::core::rect<int>& rect, irr::video::SColor background);
    void requestTerrainImage();
    // -- backgrounds: further declarations here --
    // The background image of each area depth levels below `area` that overlaps the box.
    void drawAreaBackgrounds(IChart* chart, int area, bool intoRTT, int depth, ChartPosition northWest,
                             ChartPosition southEast);
    // The map tiles of the box at the zoom that gives the panel its share of 921600 pixels.
    void drawTileBackgrounds(IChart* chart, const ChartPosition& northWest, const ChartPosition& southEast);
    // The texture stretched between the corners (turned in track-up mode); marks a raster drawn.
    void drawImage(irr::video::ITexture* texture, ChartPosition northWest, ChartPosition southEast, bool intoRTT);
    // One element through the renderer of its type.
    void drawChartElement(IChartElement* element, int id, bool intoRTT);
    // The area's outline in white.
    void drawAreaBorder(IArea* area, bool intoRTT);
    // A blinking cross at the position and, unless direction is -9999, a line in that direction.
    void drawDebugPoint(ChartPosition position, double direction);
    // A vector at right angles to v, not normalised.
    static irr::core::vector2d<irr::f32> calcOrtho(irr::core::vector2d<irr::f32> v);
    // The chart the map shows: the panel manager's (null without one). Virtual so tests and
    // benchmarks can show a chart of their own.
    virtual IChart* getChart();

    // ---- Chart drawing into render targets ----
    void createRTTs();
    void renderIntoRTTs();
    void continueRTTRender(double budget);
    void drawRTTs();
    // Where the grid lands in the panel's view: the upper left corner of target (0, 0) before
    // any turn, and each target's size on the screen.
    struct GridPlacement {
        irr::core::vector2d<irr::f32> corner;
        irr::f32 width = 0.f, height = 0.f;
    };
    GridPlacement gridPlacementNow();
    // The grid at `placement`, into the screen or render target now set, the panel's view with
    // its upper left corner at `origin` of it; only the pixels inside `limit` when one is given.
    // With `mirrored` upside down in the render target now set (`limit` counts its rows).
    void drawRTTGrid(const GridPlacement& placement, irr::core::position2d<int> origin,
                     const irr::core::rect<int>* limit, bool mirrored = false);
    bool areRTTsFitting();
    void renderChartContents(bool intoRTT);
    // -- render targets: further declarations here --
    // Starts an element pass for the target being drawn (intoRTT) or for the view.
    void prepareRender(bool intoRTT);
    // Continues the element pass for about budget seconds; true when it has finished.
    bool continueRender(bool intoRTT, double budget);
    // The end of an element pass on its own: renderers' end hooks, procedures, area list emptied.
    void finishRender(bool intoRTT);
    // Files the renderable elements of the area subtree overlapping the box into renderQueue.
    void pushMapElementsToRenderQueue(IChart* chart, int area, ChartPosition northWest, ChartPosition southEast,
                                      bool intoRTT);
    // Whether changing from rttAltitude to altitude alters an element of the subtree inside the box.
    bool checkChange(IChart* chart, int area, ChartPosition northWest, ChartPosition southEast, double altitude);
    // The static-data tests of the i-th element of a leaf, through its renderer.
    bool isPotentiallyRenderable(class AreaLeaf* leaf, int i);
    bool mayPotentiallyChangeMap(class AreaLeaf* leaf, int i, double oldAltitude, double newAltitude);
    // Seconds from a trigger until a new pass may start: long on sparse maps, none on dense ones.
    double restartHoldOff() const;
    // The time slice of a pass's frame: 0.03 s growing by 0.004 s a frame to 0.15 s.
    static double sliceBudget(int framesSinceRestart);
    // The edge of the render targets for a screen and the driver's largest texture.
    static int calcRTTSize(int screenWidth, int screenHeight, unsigned maxTextureWidth, unsigned maxTextureHeight);
    // Columns and rows of targets of that edge for a panel, enough to turn it in track-up mode.
    static void calcRTTGrid(int panelWidth, int panelHeight, int size, int& columns, int& rows);
    // The coverage record of a target (null outside the grid); measuring it reads the target
    // bound now; forgetting all makes the grid be drawn whole until the next pass measures it.
    RTTCoverage* coverageOf(int row, int column);
    void measureCoverage(RTTCoverage* coverage);
    void forgetCoverage();
    // The screen boxes that a target drawn from `corner` at that scale, turned by `rotation`
    // degrees about the corner as Drawer2D turns it, needs for its covered parts.
    static std::vector<irr::core::rect<int>> screenBoxesOf(const RTTCoverage& coverage,
                                                           irr::core::vector2d<irr::f32> corner, irr::f32 scaleX,
                                                           irr::f32 scaleY, irr::f32 rotation);

    // ---- Procedures on the map and the drag overlay ----
    void drawAllProcedures(bool renderTargetView, int maxSucceeding);
    // -- procedures: further declarations here --
    // One procedure's course as textured polylines, one per run of equal course-point flags.
    void drawProcedure(IProcedure* procedure, bool renderTargetView, bool succeeding);
    // From the current procedure on (only with succeedingProcedures): the draggable procedure
    // whose location lies nearest to the panel point within radius pixels, or the one whose
    // course passes nearest; *next is the procedure after it (null for the last one).
    IProcedure* getDraggableProcedure(irr::core::vector2d<irr::f32> point, float radius, IProcedure** next);
    IProcedure* getClosestProcedure(irr::core::vector2d<irr::f32> point, float radius, IProcedure** next);
    // dragTarget from dragPos, snapped to the nearest element a direct-to can lead to.
    void determineDragPosAndSnap();
    // The steps of processEvent that drag procedures, at panel-relative points: a left press on
    // the map in INTERACTIVE or IDLE while not coasting (true: a procedure was grabbed, the
    // press is used up), a move while dragging, and the release that drops (onto the garbage
    // area: delete) and restores the view mode.
    bool grabProcedure(irr::core::vector2d<int> point);
    void moveProcedureDrag(irr::core::vector2d<int> point);
    void dropProcedure(irr::core::vector2d<int> point);
    // The garbage area in the panel's lower right corner (garbageRect).
    void layoutGarbageArea();

    // ---- Selection and the long-tap menu ----
    void askForDirect(ChartPosition position);
    void checkAreaSelection(IChart* chart, const irr::core::vector2d<int>& point, int areaIndex, ChartPosition nw,
                            ChartPosition se, std::list<std::pair<int, int>>& candidates);
    void removeLongTapWin();
    // -- selection: further declarations here --
    // Adds the element when its renderer reports the point over it and it is not listed yet.
    void checkSelection(IChartElement* element, const irr::core::vector2d<int>& point, int index,
                        std::list<std::pair<int, int>>& candidates);
    // Index of the first list row containing the point (edges inclusive), -1 for none.
    int getSelectOffsetFromMouseInRectList(irr::core::vector2d<int> point) const;
    // The elements drawn under a screen point within a quarter degree of the position, best
    // select priority first (equal priorities in walk order): (priority, element index).
    std::list<std::pair<int, int>> findElementsAt(const ChartPosition& position,
                                                  const irr::core::vector2d<int>& point);
    // The frame's crosshair search: tells the panel manager the point under the crosshair, and
    // rebuilds the list once the crosshair moved more than 2 m, and highlights the chosen element.
    // Only while interacting or dragging. True when procedures are possible for that element.
    bool updateSelection();
    // The list rows' press, choose and scroll rules (interactive mode only).
    void processSelectionListInput(const irr::SEvent& event);
    // A changed highlighted element brings the list back to its unscrolled position.
    void syncSelectionListScroll();
    // The map's info button: the details of the highlighted element (nothing without a selection).
    void showSelectionDetails();
    // The map's direct button: procedures for the highlighted element when its style says so,
    // else the long-tap menu at the view centre.
    bool runDirectButton();
    // One row of the long-tap menu into the list, its buttons stored in the item.
    void addLongTapItem(AggregateGUIElement* list, float rowHeight, const std::wstring& title,
                        const std::wstring& subtitle, bool withInfo, bool withProcedure, bool withInsert,
                        LongTapMenuItem& item, int aggregationId, int actionButtonStyle);
    // The long-tap menu's buttons; called first for every GUI event. True when it took the event.
    bool processLangTapGUIEvents(const irr::SEvent::SGUIEvent& guiEvent);

    // ---- Label placement and drawing (the frame's label step) ----
    // Stops the optimiser, forgets its rectangles and empties the queue (a new pass starts).
    void clearLabels();
    // The frame's label step: re-place on rotation, start the optimiser or take its result over,
    // then draw every placed label that overlaps the panel rectangle.
    void renderLabels(const irr::core::rect<int>& rect);
    // -- labels: further declarations here --

    // ---- Input, panel events and the map's dialogs ----
    void modifyZoom(double value, bool refresh, bool relative);
    void setButtonsVisibility(bool visible);
    // -- input: further declarations here --
    // The touch rules of two fingers (identifiers 0 and 1). The desktop engine delivers no touch
    // events, so only a multi-touch source of the platform or a test calls this; single-finger
    // panning, taps and long taps come through the mouse rules of processEvent.
    bool processTouchEvent(const irrcompat::STouchInput& touch);
    // Drag speed in panel pixels per second from the last sample at least 0.01 s old.
    void updateMouseSpeed(int x, int y);
    // Ends a drag gesture's state: DRAGGING becomes INTERACTIVE, no row chosen, no tap armed.
    void resetMouseStates();
    // The GUI events of the map's menu, options window, creation window and selection buttons;
    // false only after the options were stored (the layout may have been rebuilt: the map may no
    // longer exist when this returns false).
    bool processMapGUIEvent(const irr::SEvent::SGUIEvent& event);

    // ---- Links, fixed for the map's life ----
    Context* context;
    irr::IrrlichtDevice* device;
    irr::video::IVideoDriver* driver;
    Drawer2D* drawer;
    PanelManager* panelManager = nullptr;
    irr::gui::IGUIEnvironment* guiEnvironment = nullptr;
    IChartElementRenderer** renderers;

    // ---- Screen metrics, fixed at construction ----
    int screenWidth = 0;
    int screenHeight = 0;
    double screenSize = 0.0;
    irr::core::dimension2d<int> aircraftSymbolSize;
    int symbolRadius = 0;  // half edge of a standard map symbol; widens the query box
    int iconSize = 0;      // the renderers' symbol unit: the same as symbolRadius
    double trafficSymbolSize = 0.0;
    float pickRadius = 0.f;
    double tapTolerance = 0.0;
    double longTapTolerance2 = 0.0;
    double pinchPanThreshold2 = 0.0;

    // ---- View ----
    // Takes the shared pan over as this map's, and writes this map's pan into it at every frame
    // from now on. The place must outlive the map (the factory's does).
    void sharePlace(Map2DPlace* place);
    Map2DPlace* sharedPlace = nullptr;
    ChartPosition aircraftPosition{9.1, 48.52};
    // Whether the frame's position is current: without it aircraftPosition is only where the
    // aircraft was (or the built-in start), and nothing is drawn or measured from it.
    bool positionCurrent = false;
    double topTrack = 0.0;
    double topTrackCos = 1.0, topTrackSin = 0.0;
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
    irr::core::vector2d<double> viewCentre;
    double screenAreaRatio = 1.0;
    // The zoom measure: the view's square degrees over its share of the screen's pixel area;
    // larger means zoomed out.
    double currentDegAreaOverScreenArea = 1.0;
    double maxDegAreaOverScreenArea;
    int viewMode = IDLE;
    int savedMode = IDLE;

    int rttSize = 0;
    double rttLonSpan = 0.0, rttLatSpan = 0.0;
    double rttWest = 0.0, rttNorth = 0.0, rttEast = 0.0, rttSouth = 0.0;
    double rttQueryWest = 0.0, rttQueryNorth = 0.0, rttQueryEast = 0.0, rttQuerySouth = 0.0;

    // ---- Options ----
    int bgType = IArea::NONE;  // IArea::BgType
    bool drawNose = true;
    int noseLength = 5;  // whole distance units
    int airspacesBelow = 0;
    float textSize = 1.f;
    int trafficFilterAlt = 0;  // feet; 0: every target
    bool translucent = false;
    int translucentAlpha = 128;
    MapOptions options;       // live: what the renderers read
    MapOptions savedOptions;  // as last stored

    // ---- Render-target pass ----
    bool useRTT = true;
    bool redrawRequested = false;
    bool restartPending = true;  // the first frame starts a pass
    double nextRestartTime = 0.0;
    bool passComplete = false;
    std::vector<std::vector<irr::video::ITexture*>> rttTiles;  // rows from the north, columns from the west
    int rttColumns = 0, rttRows = 0, rttPage = 0;
    int framesSinceRestart = 0;
    std::map<int, std::list<int>> renderQueue;  // priority -> element indices
    // Element indices already handled in this pass.
    std::set<int> handledIndices;
    // -- render targets: further members here --
    // Grid geometry, fixed at the start of each pass.
    double lonPerPixel = 0.0, latPerPixel = 0.0;
    double gridWest = 0.0, gridNorth = 0.0, gridEast = 0.0, gridSouth = 0.0;
    // The target being drawn and whether the next one starts fresh.
    int currentRow = 0, currentColumn = 0;
    bool newCell = true;
    double rttAltitude = 0.0;  // metres, at the last altitude-change test
    // The element pass: its box, the areas to file, the queue's cursors.
    double queryBoxWest = 0.0, queryBoxNorth = 0.0, queryBoxEast = 0.0, queryBoxSouth = 0.0;
    std::list<int> areaList;
    std::list<int>::iterator areaCursor = areaList.end();
    std::map<int, std::list<int>>::iterator priorityCursor = renderQueue.end();
    std::list<int>::iterator idCursor;
    bool fillPending = false, drawPending = false, listStart = true;
    // The switch to direct mode for want of a render target is logged once.
    bool rttShortageLogged = false;
    // What each target of rttTiles holds, measured when its part of a pass is done.
    std::vector<std::vector<RTTCoverage>> rttCoverage;

    // ---- Labels ----
    // The labels in the order queued; entries never move.
    std::list<RGDContent> labels;
    bool labelsDirty = true;
    bool labelResultPending = false;
    double labelRotation = 0.0;
    ConcurrentRectangleGradientDescent* labelOptimizer = nullptr;  // owned
    // -- labels: further members here --

    // ---- Terrain ----
    irr::video::IImage* terrainImage = nullptr;  // owned reference
    irr::video::ITexture* terrainTexture = nullptr;
    ChartPosition terrainImageNW, terrainImageSE;
    bool rasterChartDrawn = false;
    float terrainLowestHeight = 0.f, terrainAverageHeight = 0.f, terrainHighestHeight = 0.f;
    bool terrainNoData = false;
    // The backdrop kept in a render target of the view's size (see Map2DBackdrop.cpp).
    struct KeptBackdrop {
        irr::video::ITexture* target = nullptr;
        unsigned framebuffer = 0;
        bool unavailable = false;  // no render target of the size
        bool valid = false;
        PictureKey key;            // what it was drawn from, but for the light and the altitude
        PictureKey previousKey;    // the frame before's
        PictureKey scratch;
        // The light and the altitude each band of rows was drawn with.
        struct Band {
            double lightAngle = 0.0;
            double altitude = 0.0;
        };
        std::vector<Band> bands;
        int next = 0;             // the band drawn again next
        bool rasterSeen = false;  // chart images lie under the terrain: they move with the view
        unsigned long wholeDraws = 0, bandDraws = 0, direct = 0;  // frames of each kind (tests)
    } backdrop;
    void releaseBackdrop();
    // The backdrop with the render targets drawn over it, kept between frames.
    struct ComposedView {
        irr::video::ITexture* target = nullptr;
        unsigned framebuffer = 0;
        bool unavailable = false;
        bool valid = false;
        PictureKey key;          // what the grid was drawn from, but where it lies
        PictureKey previousKey;  // the frame before's
        PictureKey scratch;
        GridPlacement placement;  // where the grid was drawn
        unsigned long wholeDraws = 0, bandDraws = 0, copies = 0;  // frames of each kind (tests)
    } composed;
    // Changes whenever the render targets are drawn into or may have been.
    unsigned long rttContent = 0;
    // This frame's grid is in the picture put onto the screen: drawRTTs is spared.
    bool rttsComposed = false;
    void releaseComposedView();
    // After the kept backdrop's bands were drawn (those of `redrawn`; all with `all`): the
    // grid over it into the composed view, put onto the screen. False when the grid is to be
    // drawn onto the screen after the backdrop instead.
    bool composeGrid(const std::vector<bool>& redrawn, bool all, const irr::core::rect<int>& rect);
    // -- backgrounds: further members here --

    // ---- Input and gestures ----
    uint32_t lastInteractionMs = 0;
    irr::core::vector2d<int> pressPos;
    double pressTime = 0.0;
    irr::core::vector2d<int> lastDragPos{-1, -1};
    ChartPosition releaseOffset;
    irr::core::vector2d<double> mouseSpeed;
    irr::core::vector2d<int> speedSamplePos;
    double speedSampleTime = 0.0;
    bool tapArmed = false;
    bool coasting = false;
    bool recentreActive = false;
    double recentreStart = 0.0;
    ChartPosition recentreFrom, recentreTo;
    bool touchDown[2] = {false, false};
    irr::core::vector2d<int> touchPos[2];
    irr::core::vector2d<int> pinchCentre;
    double pinchStartDistance = 0.0;
    double zoomAtPinchStart = 0.0;
    bool pinchPanning = false;
    bool mouseAccepted = true;
    irr::core::rect<int> compassRect, lockRect, centreRect;  // relative to the panel
    irr::core::rect<int> zoomWidgetRect;                     // on the screen
    bool compassPressed = false, lockPressed = false, centrePressed = false;
    bool zoomDragActive = false;
    bool zoomTapCandidate = false;
    int zoomPressY = 0;
    double zoomAtWidgetPress = 0.0;
    bool longTapCandidate = false;
    double longTapTime = 0.0;
    irr::core::vector2d<int> longTapPos;  // on the screen
    // -- input: further members here --

    // ---- Long-tap menu ----
    irr::gui::IGUIElement* longTapWindow = nullptr;
    std::vector<LongTapMenuItem> longTapItems;
    irr::gui::IGUIButton* longTapCloseButton = nullptr;

    // ---- Procedure drag ----
    IProcedure* draggedProcedure = nullptr;
    IProcedure* nextProcedure = nullptr;
    bool dragExisting = false;
    irr::core::vector2d<irr::f32> dragPos;
    ChartPosition dragTarget;
    int modeBeforeDrag = IDLE;
    int snappedElement = -999999999;
    irr::core::rect<int> garbageRect;
    // -- procedures: further members here --

    // ---- Selection ----
    std::vector<int> selectionIds;
    int selectionPriority = -1;
    ChartPosition selectionCentre;
    unsigned selectionIndex = 0;
    unsigned selectedRow = 0;
    std::vector<irr::core::rect<int>> listRowRects;
    int listScrollState = 0;
    int listPressY = 0;
    int listScrollOffset = 0;
    int listSelectedId = -999999999;
    // -- selection: further members here --

    // ---- Textures (not grabbed) ----
    irr::video::ITexture* planeTexture = nullptr;
    irr::video::ITexture* crossTexture = nullptr;
    irr::video::ITexture* crossGreenTexture = nullptr;
    irr::video::ITexture* terrainGradientTexture = nullptr;
    irr::video::ITexture* whiteTexture = nullptr;
    irr::video::ITexture* lineTexture = nullptr;
    irr::video::ITexture* airspaceLineTexture = nullptr;
    // The arrow drawLine puts on a line's middle (pointing right); none while it is null.
    irr::video::ITexture* oneDirTexture = nullptr;
    irr::video::ITexture* courseTexture = nullptr;
    irr::video::ITexture* entryTexture = nullptr;
    irr::video::ITexture* proceedingTexture = nullptr;
    irr::video::ITexture* trafficTexture = nullptr;
    irr::video::ITexture* compassBgTexture = nullptr;
    irr::video::ITexture* compassNeedleTexture = nullptr;
    irr::video::ITexture* compassNeedle2Texture = nullptr;
    irr::video::ITexture* zoomWidgetTexture = nullptr;
    irr::video::ITexture* zoomWidgetPressedTexture = nullptr;
    irr::video::ITexture* lockClosedTexture = nullptr;
    irr::video::ITexture* lockOpenTexture = nullptr;
    irr::video::ITexture* centerButtonTexture = nullptr;
    irr::video::ITexture* garbageTexture = nullptr;
    irr::video::ITexture* procKnobTexture = nullptr;
    irr::video::ITexture* dragTexture = nullptr;
    irr::video::ITexture* labelTexture = nullptr;
    irr::video::ITexture* osmLandTexture = nullptr;
    irr::video::ITexture* osmWaterTexture = nullptr;
    irr::video::ITexture* osmIceTexture = nullptr;
    irr::video::ITexture* noseTexture = nullptr;
    irr::video::ITexture* noseSegmentTexture = nullptr;
    irr::video::ITexture* noseSegmentBigTexture = nullptr;
    // Skin button textures (ButtonTexture*), held untyped so this header stays light.
    void* labelBgTexture = nullptr;
    void* label3DBgTexture = nullptr;
    void* sunkenPaneTexture = nullptr;
    void* drawingTexture = nullptr;
    int materialVertexAlpha = -1;
    int materialTerrain2D = -1;
    int materialTerrain2DForRasterChart = -1;
    int materialVertexAndTextureColor = -1;

    // ---- The map's GUI ----
    irr::gui::IGUIButton* menuButton = nullptr;
    irr::gui::IGUIButton* settingsButton = nullptr;
    irr::gui::IGUIButton* helpButton = nullptr;
    irr::gui::IGUIButton* addElementButton = nullptr;
    irr::gui::IGUIButton* menuCloseButton = nullptr;
    irr::gui::IGUIButton* directButton = nullptr;
    irr::gui::IGUIButton* infoButton = nullptr;
    bool menuOpen = false;
    int directButtonStyle = -1;
    int procedureButtonStyle = -1;

    irr::gui::IGUIWindow* optionsWindow = nullptr;
    GUI* optionsGui = nullptr;  // owned
    // The options window's elements by identifier ("cnose", "eairspaces", "boptOk", ...).
    std::unordered_map<std::string, irr::gui::IGUIElement*> optionsElements;

    irr::gui::IGUIWindow* createWindow = nullptr;
    irr::gui::IGUIComboBox* elementTypeCombo = nullptr;
    irr::gui::IGUIStaticText* createAtText = nullptr;
    irr::gui::IGUICheckBox* markedPositionCheckBox = nullptr;
    irr::gui::IGUICheckBox* aircraftPositionCheckBox = nullptr;
    irr::gui::IGUIStaticText* positionText = nullptr;
    irr::gui::IGUIButton* createButton = nullptr;
    irr::gui::IGUIButton* createCloseButton = nullptr;
    irr::core::rect<int> createWindowRect;
    ChartPosition creationCentre;
    // -- dialogs: further members here --

    // The texts of the current frame: those drawText wrote and the frame's own (traffic, distance,
    // scale, list rows). The frame empties it first, so it holds one frame's texts at most.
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
};
