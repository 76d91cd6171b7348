#pragma once
// A vertical cut through the world along the path ahead: the terrain silhouette, the airspaces
// the path crosses, the chart elements along it, the planned course altitude with handles that
// change a procedure's altitude, the own aircraft and an altitude scale. The procedure manager
// builds the profiles (along the flight plan, or straight ahead in vertical situation mode) and
// has the terrain thread fill in their heights; this panel draws the newest complete one and
// searches its airspaces a little every frame. A tap or drag moves the map to that point.
#include <irrArray.h>
#include <vector2d.h>

#include <cstdint>
#include <string>
#include <vector>

#include "chart/PointCall.h"
#include "common/IrrCompat.h"
#include "panels/IPanel.h"
#include "panels/NoSetupGUIPanelFactory.h"

namespace irr {
namespace gui {
class IGUIButton;
class IGUIEnvironment;
}  // namespace gui
namespace video {
class ITexture;
class IVideoDriver;
}  // namespace video
}  // namespace irr
class ButtonTexture;
class IChartElement;
class Context;
class Drawer2D;
class PanelManager;
class ProcedureManager;

namespace sideview {

// The screen y of an airspace limit along its crossing (see SideViewPanel::render): two entries
// for a limit at one altitude, one per path point for a limit above ground. An unset limit (0 or
// -999999 ft) reaches the top edge for a top and the bottom edge for a bottom.
void fillSideAltitudeArray(bool top, irr::core::array<int>& out, int altitudeFeet, unsigned char reference,
                           const SideAirspace& airspace, const PointCall* profile, int height, double range,
                           double seaLevelPressure);

// One tick of the altitude scale: y in panel pixels and its label.
struct ScaleTick {
    int y;
    std::wstring label;
};
// The ticks from the lowest terrain lo to the ceiling (metres) over a panel height, labelled in
// thousands of feet for the altitude unit feet, else in that unit. About five ticks, every whole
// thousand feet; where they would stand closer than minSpacing pixels (labels running into each
// other on a low panel) the step grows through 2000, 5000, 10000, 20000 ft and so on.
std::vector<ScaleTick> scaleTicks(double lo, double ceiling, int height, unsigned altitudeUnit, int minSpacing = 0);
// The same into ticks, reusing the ticks (and their labels' storage) it holds.
void scaleTicksInto(std::vector<ScaleTick>& ticks, double lo, double ceiling, int height, unsigned altitudeUnit,
                    int minSpacing = 0);

// Pixels kept free on either side of a text of line height h in the panel: between its ink and
// the panel's edge or its box's edge. A letter whose ink reaches its advance (A, V, W) drawn
// flush against the edge shows no end and reads as a name cut off.
int textMargin(int h);

// A label box along the path in screen coordinates.
struct LabelBox {
    int centre = 0;  // x of its line
    irr::core::rect<int> box;
};
// Places the next label of text size (w, h) whose line is at xc: inside the area's width, and at
// the top unless it would come nearer than gap pixels across to a label placed before it (the
// boxes of placed) that it shares rows with; then it moves down to start at that box's bottom,
// as often as needed. False, and the label is left out, when it would then end below the area:
// labels that ran into each other would read as one name.
bool placeLabel(int xc, int w, int h, int gap, const irr::core::rect<int>& area,
                const std::vector<irr::core::rect<int>>& placed, LabelBox& out);

}  // namespace sideview

class SideViewPanel : public IPanel {
public:
    explicit SideViewPanel(Context* context);
    ~SideViewPanel() override;

    void OnPageChange() override;
    void render(irr::core::rect<int> rect) override;
    bool processEvent(irr::SEvent event) override;
    std::string getName() override { return "SideViewPanel"; }
    void OnProcedureChanged() override;

    void setGUIVisible(bool visible);
    // Sends "gotoPos" with the position to the panels of the page shown.
    void gotoPos(const ChartPosition& position);
    // Moves the map to the point of the newest profile under the screen point, if any.
    void emitSetPosition(const irr::core::vector2d<int>& p);
    // Moves the map to the own position, when there is one.
    void centerMapPosition();
    // The point of the profile at the altitude (metres) in the panel's own pixels.
    irr::core::vector2d<float> transfromToScreenCoords(PointCall* profile, unsigned index, double altitude) const;

    // The ceiling step of one frame (lowest and highest terrain of the drawn profile, the own
    // altitude when known). Keeps the ceiling a finite number at least lo + 20 m.
    void updateCeiling(double hi, double lo, bool hasAltitude, double altitude);
    // Two-finger zoom (fingers 0 and 1); the desktop engine delivers no touch events.
    bool processTouch(const irrcompat::STouchInput& touch);

    // For tests.
    double getCeiling() const { return ceiling; }
    void setCeiling(double value) { ceiling = value; }
    bool isRecomputeCeiling() const { return recomputeCeiling; }
    bool areButtonsShown() const { return buttonsShown; }
    bool isExtended() const { return extended; }
    irr::gui::IGUIButton* getButton(int index) const { return buttons[index]; }
    enum ButtonIndex { HELP = 0, MODE, FULLSCREEN, EXTEND, ZOOM_IN, RECENTRE, ZOOM_OUT, BUTTON_COUNT };
    int getHandleSize() const { return handleSize; }
    const AltitudeHandle* getSelectedHandle() const { return selectedHandle; }
    // Where the profile is drawn: the panel less the scale's column at its left.
    irr::core::rect<int> getDrawingArea() const { return {left, top, left + width, top + height}; }
    // The own aircraft's symbol in the last frame (empty when none was drawn).
    const irr::core::rect<int>& getAircraftBox() const { return aircraftBox; }
    // The boxes of the names along the path and of the scale's labels in the last frame.
    const std::vector<irr::core::rect<int>>& getNameBoxes() const { return placedLabels; }
    const std::vector<irr::core::rect<int>>& getScaleLabelBoxes() const { return scaleBoxes; }
    bool isFillStarted() const { return fillStarted; }
    bool isFillRunning() const { return fillRunning; }

private:
    void chooseProfile(PointCall*& drawn);
    void drawAirspaces(PointCall* profile, double lo);
    void drawLabels(PointCall* profile);
    void drawScale();
    // The box of a scale label of text size (w, h) at the panel row y, in screen coordinates.
    irr::core::rect<int> scaleLabelBox(int y, int w, int h) const;
    // The notice while the position is not current, the profile veiled when it is straight
    // ahead; above the "Drawing..." notice when that is drawn too.
    void drawNoPosition(bool straightAhead, bool drawingNotice);
    void drawCourse(PointCall* profile, double lo);
    void drawAircraft(PointCall* profile, double lo);
    void drawInterestingPoint(PointCall* profile);
    void drawHandles(PointCall* profile, double lo);
    void drawDrawing(const irr::core::rect<int>& clip);
    void finish(const irr::core::rect<int>& rect, bool drawNotice, PointCall* drawn);
    void runCourseRun(bool flag);
    bool processButton(irr::gui::IGUIElement* caller);
    bool processMouse(const irr::SEvent::SMouseInput& mouse);
    double handleAltitude(const PointCall* profile, const AltitudeHandle& handle) const;
    bool hitHandle(const irr::core::vector2d<int>& p);
    void setModeText();
    void setFullScreenText();

    Context* context;
    Drawer2D* drawer;
    ProcedureManager* procedureManager;
    PanelManager* panelManager;
    irr::video::IVideoDriver* driver;
    irr::gui::IGUIEnvironment* environment;
    irr::video::ITexture* planeTexture;
    irr::video::ITexture* tickTexture;
    irr::video::ITexture* flaggedCourseTexture;
    irr::video::ITexture* courseTexture;
    irr::video::ITexture* handleTexture;
    irr::video::ITexture* pointerTexture;
    irr::video::ITexture* noseTexture;
    irr::gui::IGUIButton* buttons[BUTTON_COUNT] = {};
    PointCall* lastSeen = nullptr;
    ButtonTexture* drawingBox = nullptr;
    bool buttonsShown = false;
    double screenMeasure = 0.0;
    uint32_t screenWidth = 0, screenHeight = 0;
    int left = 0, top = 0, width = 0, height = 0;
    int panelLeft = 0;  // the panel's left edge; the scale's numbers stand between it and left
    irr::core::rect<int> aircraftBox;
    uint32_t lastInteraction = 0;
    double ceiling = 0.0;
    bool recomputeCeiling = true;
    bool extended = false;
    bool fillStarted = false, fillRunning = false;
    bool recentreWhenFinished = true;
    PointCall* lastRecentred = nullptr;
    // The course line's current run, kept between frames.
    irr::core::array<irr::core::vector2d<irr::f32>> course;
    bool touchPressed[2] = {false, false};
    irr::core::vector2d<int> touchPoint[2];
    double pinchStartDistance = 0.0, pinchStartCeiling = 0.0;
    double range = 1.0;
    int handleSize = 0;
    AltitudeHandle* selectedHandle = nullptr;
    // The profile the selected handle belongs to.
    PointCall* selectedProfile = nullptr;
    irr::core::vector2d<int> pressPosition;
    bool tapCandidate = false;
    irr::core::array<int> tops, bottoms;
    // Kept between frames so that a steady frame allocates nothing for its texts.
    std::vector<sideview::ScaleTick> ticks;
    std::wstring handleLabel;
    struct CachedLabel {
        IChartElement* element = nullptr;
        int id = -1;
        std::wstring text;
    };
    std::vector<CachedLabel> labelCache;
    // The boxes of the names drawn so far in this frame, and of the scale's labels.
    std::vector<irr::core::rect<int>> placedLabels, scaleBoxes;
    unsigned labelUnits[6] = {99, 99, 99, 99, 99, 99};
};

class SideViewPanelFactory : public NoSetupGUIPanelFactory {
public:
    explicit SideViewPanelFactory(Context* context);
    IPanel* Create() override;
};
