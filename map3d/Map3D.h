#pragma once
// The synthetic-vision panel: terrain around the own aircraft in 3D with a sky, the own model
// (chase view), traffic, chart elements drawn by their renderers, the procedure tunnel, labels
// sorted far to near and a flight-display overlay (speed, altitude, vertical-speed and track
// tapes, bank and slip, cockpit pitch lines with localizer and glideslope bars).
//
// The view draws itself outside the scene manager's pass: render() drives the video driver and
// renders its nodes one at a time, so its nodes are hidden between frames.
#include <SColor.h>
#include <aabbox3d.h>
#include <irrArray.h>
#include <rect.h>
#include <vector3d.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/ChartPosition.h"
#include "gui/Drawer2D.h"
#include "panels/IPanel.h"

namespace irrcompat {
struct STouchInput;
}
class AreaLeaf;
class Traffic_Data;
class ButtonTexture;
class Context;
class GUI;
class IChart;
class IChartElement;
class IChartElementRenderer;
class IProcedure;
class ITerrainSource;
class TerrainPieces;
class SkyGradient;
class IniFile;
struct CourseElement;
namespace irr {
class IrrlichtDevice;
namespace gui {
class IGUIButton;
class IGUICheckBox;
class IGUIElement;
class IGUIEnvironment;
}  // namespace gui
namespace scene {
class ICameraSceneNode;
class ILightSceneNode;
class IMesh;
class IMeshBuffer;
class IMeshSceneNode;
class ISceneCollisionManager;
class ISceneManager;
class ISceneNode;
}  // namespace scene
namespace video {
class ITexture;
class IVideoDriver;
}  // namespace video
}  // namespace irr

class Map3D : public IPanel {
public:
    // What the view draws of the chart; the renderers read it when they decide on an element.
    struct ElementFilter {
        bool terrain = true;  // terrain and obstacles
        bool lowObstacles = false;
        bool privateAirports = false;
        bool heliports = false;
        bool glider = false;  // ultralight and glider fields
        bool closed = false;  // closed airports
        bool lowIFR = false;
        bool highIFR = false;
        bool standAlone = false;
        bool operator==(const ElementFilter& o) const;
    };

    // One queued label.
    struct SortedLabel {
        std::string text;
        ChartPosition position;
        double labelHeight = 0.0;     // metres MSL of the label's anchor
        double stemFootHeight = 0.0;  // metres MSL of the stem's lower end
        int verticalOffset = 0;       // pixels added to the screen y
        bool drawStem = false;
        bool hasTextColour = false;  // false: the view's label colour
        irr::video::SColor textColour;
        bool drawBox = false;
        bool hasBoxColour = false;  // false: the inverse of the text colour
        irr::video::SColor boxColour;
        double distance = 0.0;  // metres
    };

    // One node drawn by renderNode while recordDrawnNodes is set (tests).
    struct NodeDraw {
        irr::scene::ISceneNode* node = nullptr;
        bool transparent = false;
        irr::core::vector3df position;
        irr::core::vector3df scale;
    };

    // The panel, as its factory makes it (every engine object of the view is created).
    Map3D(Context* context, double viewRange, float modelSize, irr::video::SColor backgroundColor,
          irr::video::SColor labelColor, bool useSkyBox, bool renderSpeedBar, bool renderAltBar, bool renderVSpeedBar,
          bool renderTrackBar, bool renderBank, double pfdVertRatio, irr::video::SColor pfdColor, int speedRange,
          int altRange, int vSpeedRange, int trackRange, double tapeWidthRatio, bool terrain, bool lowObstacles,
          bool privateAirports, bool heliports, bool glider, bool closed, bool lowIFR, bool highIFR, bool standAlone,
          bool renderTrueMagHeading, bool renderTrueAirspeed, bool renderTunnel);
    // A bare view without scene, buttons or options window: where it stands, how far it sees,
    // its filter, its label queue and renderNode. The renderers' tests draw single elements
    // into it; it records the nodes it draws.
    Map3D(Context* context, double viewRange);
    ~Map3D() override;
    Map3D(const Map3D&) = delete;
    Map3D& operator=(const Map3D&) = delete;

    // --- IPanel ---
    void OnPageChange() override { OnHideGUI(); }
    void render(irr::core::rect<int> rect) override;
    bool processEvent(irr::SEvent event) override;
    // Fingers 0 and 1: the pinch zoom (touch comes from the platform layer, not the engine).
    bool processTouchEvent(const irrcompat::STouchInput& touch);
    std::string getName() override { return "3D-Map"; }
    void OnHideGUI() override;
    void OnTerrainNodesDelete() override;
    void OnTerrainMeshExchanged() override;
    void OnWideTerrainNodesDelete() override;
    void OnWideTerrainMeshExchanged() override;
    void OnProcedureNodesDelete() override;
    void OnProcedureMeshExchanged() override;
    void applyOptimizedSettings(OptimizedSettings settings) override;
    void applyCurrentConfiguration(IniFile* ini, const std::string& section) override;

    void setVisible(bool visible);
    void setButtonsVisibility(bool visible);
    void setTerrainNodeMaterial(irr::scene::ISceneNode* node, irr::scene::IMesh* mesh);

    ChartPosition* getPosition() { return &position; }
    // Metres MSL.
    double* getAltitude() { return &altitude; }

    // Queues a label, drawn after the elements, farthest first. The key is minus the distance in
    // whole feet; a label whose distance rounds to a key already queued replaces that label. A
    // null colour is not given.
    void renderLabel(std::string text, ChartPosition position, double labelHeight, double stemFootHeight,
                     int verticalOffset, bool drawStem, irr::video::SColor* textColour, bool drawBox,
                     irr::video::SColor* boxColour, double distance);
    void renderLabelNow(const SortedLabel& label);
    // Renders one node at once, outside the scene manager's pass; transparent selects the
    // transparent materials (the engine offers no way to set its render pass from outside).
    void renderNode(irr::scene::ISceneNode* node, bool transparent);
    bool isPotentiallyRenderable(AreaLeaf* leaf, int index);
    bool isInside(ChartPosition where) const;
    void renderMapElements(int areaIndex, double* clearance, ChartPosition northWest, ChartPosition southEast);
    void renderChartElement(IChartElement* element, double* clearance, int elementId);

    // Keeps a tape rectangle at least margin pixels inside the panel's top and bottom, keeping
    // its centre and (by pfdVertRatio) its aspect.
    void correctPFDRect(irr::core::rect<int>& r, int margin) const;
    // The scale of the tapes' and boxes' titles, relative to the default: 1 / 2.5, raised to what
    // keeps their capitals readable (never above the default).
    float smallScale() const;
    // The margin the speed and altitude tapes keep from the panel's top and bottom: m, or more
    // where the boxes under them need it, so that none runs past the panel into a bar.
    int tapeMargin() const;

    // --- tunnel drawn gate by gate ---
    void renderProcedure(IProcedure* procedure);
    void renderRectLine(const CourseElement& from, const CourseElement& to, int maximum, int& counter);
    void renderRectNode(irr::core::vector3df position, float yaw);
    void setRectNodeColor(const CourseElement& a, const CourseElement& b);
    float getCourseElementDistanceMetric(const CourseElement& element) const;

    Context* context = nullptr;
    irr::IrrlichtDevice* device = nullptr;
    irr::video::IVideoDriver* driver = nullptr;
    irr::scene::ISceneManager* sceneManager = nullptr;
    irr::gui::IGUIEnvironment* guiEnvironment = nullptr;
    irr::scene::ISceneCollisionManager* collisionManager = nullptr;
    Drawer2D* drawer = nullptr;
    irr::video::SColor backgroundColor{0xFF000000};
    irr::video::SColor labelColor{0xFFFFFFFF};
    irr::scene::IMesh* aircraftMesh = nullptr;
    irr::scene::IMeshSceneNode* aircraftNode = nullptr;
    irr::scene::ICameraSceneNode* camera = nullptr;
    irr::scene::ILightSceneNode* light = nullptr;
    irr::scene::ISceneNode* skyNode = nullptr;
    std::unique_ptr<SkyGradient> skyGradient;  // null where the sky's images are no plain gradient
    irr::scene::IMesh* gateMesh = nullptr;
    irr::scene::IMeshSceneNode* gateNode = nullptr;
    irr::scene::IMeshSceneNode* tunnelNode = nullptr;
    float tunnelMeshAltitude = 0.f;
    ChartPosition tunnelMeshOrigin;
    irr::video::ITexture* whiteTexture = nullptr;
    irr::video::ITexture* whiteAATexture = nullptr;
    irr::gui::IGUIButton* altButton = nullptr;
    irr::gui::IGUIButton* zoomInButton = nullptr;
    irr::gui::IGUIButton* centerButton = nullptr;
    irr::gui::IGUIButton* zoomOutButton = nullptr;
    irr::gui::IGUIButton* settingsButton = nullptr;
    irr::gui::IGUIButton* helpButton = nullptr;
    bool buttonsShown = false;
    bool dragging = false;
    irr::core::vector2d<int> lastDragPoint{-1, -1};
    float viewElevationOffset = 0.f;
    float viewAzimuthOffset = 0.f;
    double chaseZoom = 0.0;
    uint32_t lastInteractionTime = 0;
    GUI* optionsGui = nullptr;
    irr::gui::IGUIElement* optionsWindow = nullptr;
    irr::gui::IGUICheckBox* terrainCheck = nullptr;
    irr::gui::IGUICheckBox* lowObstaclesCheck = nullptr;
    irr::gui::IGUICheckBox* privateAirportsCheck = nullptr;
    irr::gui::IGUICheckBox* heliportsCheck = nullptr;
    irr::gui::IGUICheckBox* gliderCheck = nullptr;
    irr::gui::IGUICheckBox* closedCheck = nullptr;
    irr::gui::IGUICheckBox* lowIFRCheck = nullptr;
    irr::gui::IGUICheckBox* highIFRCheck = nullptr;
    irr::gui::IGUICheckBox* standAloneCheck = nullptr;
    irr::gui::IGUICheckBox* trueMagHeadingCheck = nullptr;
    irr::gui::IGUIElement* cancelButton = nullptr;
    irr::gui::IGUIElement* optionsHelpButton = nullptr;
    irr::gui::IGUIElement* okButton = nullptr;
    irr::gui::IGUIElement* applyAllButton = nullptr;
    irr::gui::IGUICheckBox* trueAirspeedCheck = nullptr;
    irr::gui::IGUICheckBox* tunnelCheck = nullptr;
    float modelSize = 20.f;
    float doubleModelSize = 40.f;
    float modelScale = 1.f;
    double gateSpacing = 1000.0;
    irr::core::rect<int> panelRect;
    double viewWest = 0.0, viewNorth = 0.0, viewEast = 0.0, viewSouth = 0.0;
    double viewLonSpan = 0.0, viewLatSpan = 0.0;
    irr::core::dimension2d<uint32_t> screenSize;
    double screenScale = 1.0;
    // The frame's place: the current records, else the sensor manager's last known place, else
    // (nothing known yet) these start values.
    double heading = 0.0;
    double altitude = 0.0;
    ChartPosition position{9.1, 48.52};
    IChart* chart = nullptr;
    float liveElevationOffset = 0.f;
    float liveAzimuthOffset = 0.f;
    IChartElementRenderer** renderers = nullptr;
    irr::video::ITexture* trafficTexture = nullptr;
    irr::scene::IMesh* trafficMesh = nullptr;
    irr::scene::IMeshSceneNode* trafficNode = nullptr;
    irr::core::aabbox3d<irr::f32> trafficBox{-1, -1, -1, 1, 1, 1};
    int viewMode = 0;  // 0 chase, 1 cockpit, 2 zoomed cockpit
    double cockpitZoom = 0.0;
    double pinchStartZoom = 0.0;
    float fieldOfView = 1.2217305f;
    irr::video::ITexture* cockpitSymbolTexture = nullptr;
    double turnRateAverage = 0.0;
    double turnRateWindowStart = 0.0;
    double turnRateSum = 0.0;
    int turnRateSamples = 1;
    bool renderSpeedBar = true, renderAltBar = true, renderVSpeedBar = true, renderTrackBar = true, renderBank = true;
    bool renderTrueMagHeading = false, renderTrueAirspeed = true, renderTunnel = true;
    double pfdVertRatio = 0.3;
    int speedRange = 40, altRange = 400, vSpeedRange = 400, trackRange = 40;
    double tapeWidthRatio = 0.142857143;
    irr::video::ITexture* roundLineTexture = nullptr;
    irr::video::ITexture* speedBarTexture = nullptr;
    irr::video::ITexture* pfdPointerTexture = nullptr;
    irr::video::ITexture* bankBackgroundTexture = nullptr;
    irr::video::ITexture* bankArrowTexture = nullptr;
    irr::video::ITexture* bankArrow2Texture = nullptr;
    // The parts of the three bank images that hold something (background, arrow, slip ball),
    // measured when first drawn; none: the image is drawn whole.
    irr::core::array<irr::core::rect<irr::f32>> bankParts[3];
    bool bankPartsMeasured = false;
    irr::video::ITexture* detailTexture = nullptr;
    irr::video::ITexture* aoaTextures[7] = {};
    float aoaAspect = 1.f;
    irr::video::ITexture* aoaPointerTexture = nullptr;
    float aoaPointerAspect = 1.f;
    irr::scene::IMeshSceneNode* terrainNode = nullptr;
    ChartPosition terrainMeshOrigin;
    double maxElevationNearby = 0.0;
    irr::video::ITexture* terrainGradientTexture = nullptr;
    irr::scene::IMeshSceneNode* wideTerrainNode = nullptr;
    // The pieces of the near and the wide mesh the view draws (cullOutsideView).
    std::unique_ptr<TerrainPieces> nearPieces, widePieces;
    // The triangles drawn of each mesh with coarseFarTerrain, made again when its vertices change
    // or the mesh is handed over.
    struct CoarseTerrain {
        const irr::scene::IMeshBuffer* from = nullptr;
        irr::u32 vertexState = 0;
        std::vector<irr::u16> triangles;
    } coarseNear, coarseWide;
    const std::vector<irr::u16>* coarseTriangles(const irr::scene::IMeshBuffer* buffer, bool wide, irr::u32 hidden,
                                                 ITerrainSource* terrain);
    // The sky box's depth tests while it is drawn behind the terrain (kept, not made every frame).
    std::vector<irr::u8> skyDepthTests;
    ChartPosition wideTerrainMeshOrigin;
    std::map<int, SortedLabel> sortedLabels;
    int vertexAlphaMaterial = 0, vertexAndTextureColorMaterial = 0, terrainMaterial = 0, terrainPerPixelMaterial = 0;
    ButtonTexture* pfdRectTexture = nullptr;
    ButtonTexture* pfdLabelTexture = nullptr;
    ButtonTexture* pfdLabel2Texture = nullptr;
    irr::video::SColor pfdColor{0xFF808080};
    irr::video::SColor readoutColors[2] = {irr::video::SColor(0xFF000000), irr::video::SColor(0xFFC0C0C0)};
    ButtonTexture* labelBackground = nullptr;
    bool touchDown[2] = {false, false};
    irr::core::vector2d<int> touchPoint[2];
    double pinchStartDistance = 0.0;
    double pinchStartChaseZoom = 0.0;
    bool singlePointerActive = true;
    irr::core::vector2d<int> pressPoint;
    bool tapArmed = false;
    int solidMaterial = 0, procedureMaterial = 0, aircraftMaterial = 0;
    double viewRange = 25000.0;
    ElementFilter storedFilter;
    bool storedTunnel = true;
    ElementFilter activeFilter;

    // Per-frame values the instruments share.
    struct FrameState {
        int warning = 0;          // 0 normal, 1 maybe wrong, 2 wrong
        float eyeAltitude = 0.f;  // metres
        double lateral = 0.0;     // lateral acceleration share
        bool hasAcceleration = false;
        double clearance = 0.0;      // metres MSL
        float referenceWidth = 0.f;  // pixels
        float step = 0.f;
        double indicatedAltitude = 0.0;  // metres
        double secs = 0.0;
        // Whether the default position, altitude and heading (the ground track) sensors have
        // current data: without, `position`, `altitude` and `heading` keep their last values for
        // the scene, and nothing read from them is shown as a reading.
        bool positionCurrent = false;
        bool altitudeCurrent = false;
        bool trackCurrent = false;
    } frame;

    // On: the wide terrain is drawn only where the near terrain left the view empty, and no
    // background under a sky box; the same picture for less work. Off (the tests' reference):
    // the scene drawn in its given order, every layer whole.
    static bool terrainShortcuts;
    // On: the terrain's colour ramp and detail texture are read at their nearest texel (of the
    // detail's nearest mip level) instead of a blend of four (of two mip levels, eight): neighbouring texels of both
    // differ by a few levels at most (the ramp's 256 steps, the detail's soft noise, which adds at most a fifth to a
    // pixel's shade), and a software rasteriser pays for every texel it reads.
    static bool nearestTerrainTexels;
    // On: the terrain's light is worked out at the mesh's vertices ("Terrain"); off: at every
    // pixel ("TerrainPerPixelLight", the reference of the tests). See chart/ChartShaders.cpp.
    static bool terrainLightPerVertex;
    // On: the sky box is drawn from vertex colours where its images allow (SkyGradient); off: the
    // engine's textured sky box (the reference of the tests).
    static bool skyFromVertexColours;
    // On: the sky drawn after the near terrain leaves out the directions so far below the horizon
    // that the near terrain surely covers them (Map3DMath's coveredDepressionTangent): the same
    // picture, while a software rasteriser tests the depth of every pixel a triangle covers, and
    // the sky's box reaches all round the view. Off: the whole box.
    static bool skyOnlyWhereUncovered;
    // On: the wide terrain's inner bands that lie under a near mesh with a height everywhere are
    // not drawn; the near mesh hides them wherever the view sees them.
    static bool skipHiddenWideBands;
    // On: the instruments' frames and boxes fill their images' one-coloured middles without the
    // texture (the same pixels; the texture lookups are most of what a software rasteriser pays
    // for these large boxes) and the bank scale shades only the parts of its image that hold
    // something. Off: every image drawn whole (the reference of the tests).
    static bool plainBoxMiddles;
    // On: the terrain meshes are drawn in pieces, and pieces wholly outside the view are not.
    static bool cullOutsideView;
    // On: the terrain far from the aircraft is drawn from every second sample (terrainlevels),
    // the near mesh beyond 5 km and from 1 km where the ground is so flat that no sample moves by
    // more than a milliradian seen from the aircraft (half a pixel), there from every fourth or
    // eighth sample where a larger block is as flat as a whole; the wide mesh's bands beyond
    // 17 km over two rings and beyond 50 km over four, and beyond 10 km over up to four times as
    // many where the ground is as flat. Off: every cell of both meshes.
    static bool coarseFarTerrain;
    // On: of the depths the scene left, those under the own model are cleared for it (by a
    // scissored clear), and none when nothing that tests depths follows; traffic symbols get the
    // whole view cleared. Off: the whole view's depths are cleared after the scene.
    static bool clearDepthsUnderOwnModelOnly;
    static constexpr float kCoarseNearFrom = 5000.f;
    static constexpr float kCoarseFlatFrom = 1000.f, kCoarseFlatness = 0.001f;
    static constexpr double kCoarseWideTwice = 17000.0, kCoarseWideFourTimes = 50000.0, kCoarseWideFlatFrom = 10000.0;
    // The number of the wide mesh's innermost bands the near mesh hides now (0: all are drawn).
    irr::u32 hiddenWideBands(ITerrainSource* terrain) const;
    // The tangent of the depression below which the near terrain, as last placed, covers the active
    // camera's view; negative when that is not sure (skyOnlyWhereUncovered).
    float nearTerrainCoversBelow(ITerrainSource* terrain) const;
    // The depression tangent below which the last sky drawn from vertex colours was left out
    // (negative: drawn whole).
    float skyCutBelow = -1.f;

    // Tests: renderNode records what it draws.
    bool recordDrawnNodes = false;
    std::vector<NodeDraw> drawnNodes;

private:
    void buildOptionsWindow();
    void layoutButtons();
    void applyRecentreRule();
    void hideViewButtons();
    void openOptionsWindow();
    void confirmOptions(bool applyToAll);
    void showHelp(const char* page);
    bool handleMouse(const irr::SEvent::SMouseInput& mouse);
    void handleZoom(bool zoomIn);
    // Tapes of the overlay (drawn in absolute screen pixels).
    void drawSpeedTape();
    void drawAltitudeTape();
    void drawVerticalSpeedTape();
    void drawAngleOfAttack();
    void drawTrackTape();
    void drawBank();
    void drawHeadingTexts();
    void drawCockpitOverlay();
    void drawTraffic();
    // Whether the own model is drawn this frame (the chase view with a current position).
    bool ownModelShown() const;
    // The traffic record whose targets the view places now, or null.
    Traffic_Data* trafficToShow() const;
    void clearDepthsForOverlay();
    // withSky: the sky box is drawn here too (see there).
    void drawTerrain(bool withSky);
    void colourOwnModel();
    void placeCamera(bool hasAttitude, const irr::core::matrix4& attitude);
    // The text height t of the layout ("O" in the default font), at least 1.
    int textHeight() const;
    void drawBox(ButtonTexture* texture, const irr::core::rect<int>& r, irr::video::SColor colour,
                 const irr::core::rect<int>* clip) const;
    void drawText(const std::wstring& text, const irr::core::rect<int>& r, irr::video::SColor colour, float scale,
                  const irr::core::rect<int>* clip, bool centreX = true) const;
    irr::core::dimension2d<int> measure(const std::wstring& text, float scale) const;
    // A tape's scale number in white at y, in the column from left to right, cut only by the top
    // and bottom of band.
    void drawScaleNumber(const std::wstring& text, int left, int right, int y, int t,
                         const irr::core::rect<int>& band) const;
    void drawTick(float x0, float y, float x1, irr::video::SColor colour, float width) const;
    // Draws the ticks kept since the last call, in one draw (the same pixels as one by one).
    void flushTicks() const;
    mutable std::vector<Drawer2D::Line> pendingTicks;
    // pfdPointerTexture (a wedge whose tip is the picture's right edge) with clamped texture
    // coordinates: a quad of size whose point centre (fractions of the size) lies at pos, turned
    // by rotation degrees about it (positive turns the tip from the right towards the top);
    // mirrored points the unturned tip left.
    void drawPointer(irr::core::vector2d<irr::f32> pos, irr::core::dimension2d<irr::f32> size, float rotation,
                     irr::core::vector2d<irr::f32> centre, irr::video::SColor colour, bool mirrored = false) const;
    void drawPointer(const irr::core::rect<int>& r, irr::video::SColor colour, bool mirrored = false) const;
    // A failure flag over the area of a reading that has no current source.
    void drawNoReading(const irr::core::rect<int>& area, const wchar_t* label) const;
    bool bare = false;
};
