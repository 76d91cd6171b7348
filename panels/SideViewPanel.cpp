/*
 * Draws a vertical cut along the path ahead, with ground, airspaces, course and aircraft, and lets
 * the pilot zoom it and drag altitude handles. Each render picks a profile from the procedure
 * manager, fixes the ceiling and altitude range, then paints the parts over one another. The area
 * and range it stores are what the input methods use to turn pixels back into points and
 * altitudes, so input is judged against the last frame drawn. Altitudes are in metres, and rows
 * count down from the top. Parts drawn in the profile's viewport count pixels from its corner; the
 * others add left and top.
 */
#include "panels/SideViewPanel.h"

#include <IGUIButton.h>
#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IGUISkin.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <limits>
#include <string>

#include "chart/AirspaceElement.h"
#include "chart/ExtendedChart.h"
#include "chart/IChartElement.h"
#include "chart/IChartElementRenderer.h"
#include "common/IniFile.h"
#include "common/Matrix3x3.h"
#include "common/UnitConverter.h"
#include "common/flightMath.h"
#include "common/mathUtils.h"
#include "common/timing.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "core/IScreenServices.h"
#include "fusion/Altitude_Data.h"
#include "fusion/Attitude_Data.h"
#include "fusion/Position_Data.h"
#include "gui/ButtonStyle.h"
#include "gui/Drawer2D.h"
#include "gui/FlexibleFont.h"
#include "gui/Skin.h"
#include "panels/GaugeDrawing.h"
#include "panels/PanelManager.h"
#include "procedures/IProcedure.h"
#include "procedures/ProcedureManager.h"
#include "sensors/SensorManager.h"

using irr::core::rect;
using irr::core::vector2d;
using irr::video::SColor;

namespace {

// Marks a handle without an altitude of its own, which follows the course instead. It is assigned
// and never computed, so comparing it with == is exact.
constexpr double kAutomatic = std::numeric_limits<double>::max();
// An airspace limit of this value is handled like 0: the airspace reaches the edge of the drawing
// on that side.
constexpr int kUnsetAltitude = -999999;

// Said while the position is not current. A profile straight ahead is then the one of an earlier
// place (the procedure manager takes none from a position that is not current).
const std::wstring kNoPosition = L"No position";
const std::wstring kNoPositionAhead = L"No position: profile not current";

// Half away from zero, in double (no int range to overflow).
double roundHalfAwayExact(double v) {
    // Both signs round outwards: 2.5 gives floor(3.0) = 3, and -2.5 gives -floor(3.0) = -3.
    return v < 0 ? -std::floor(0.5 - v) : std::floor(v + 0.5);
}

// A screen value far outside any screen stays an integer.
int toPixel(double v) {
    // Only NaN differs from itself. It must be caught here, because clamp would let it through and
    // converting it to int is undefined.
    if (!(v == v)) return 0;
    return static_cast<int>(std::clamp(v, -1.0e6, 1.0e6));
}

// The result is used as an index into the unit converter's length factors, so a missing converter
// or a value of 5 and above falls back to 1, which this code treats as feet.
unsigned altitudeUnit(Context* context) {
    const unsigned unit = context != nullptr && context->unitConverter != nullptr
                              ? context->unitConverter->defaultUnits[units::ALTITUDE]
                              : 1u;
    return unit < 5 ? unit : 1u;
}

// A linear search in which the earlier point wins a tie. A profile without points gives index 0
// and an infinite distance, so callers test pointCount before they use the index.
unsigned nearestPoint(const PointCall& profile, const ChartPosition& position, double& distance) {
    unsigned best = 0;
    distance = std::numeric_limits<double>::infinity();
    for (unsigned i = 0; i < profile.pointCount; ++i) {
        const double d = calcDistance2(profile.positions[i], position);
        if (d < distance) {
            distance = d;
            best = i;
        }
    }
    return best;
}

}  // namespace

namespace sideview {

// Turns one limit of an airspace into rows counted from the top of the drawing. The result has at
// least two entries: two equal ones for a level limit, or one for each profile point crossed when
// the limit follows the ground. The range must not be 0, as the rows are divided by it.
void fillSideAltitudeArray(bool top, irr::core::array<int>& out, int altitudeFeet, unsigned char reference,
                           const SideAirspace& airspace, const PointCall* profile, int height, double range,
                           double seaLevelPressure) {
    // Empties the array but keeps its storage, so the same two arrays serve one airspace after
    // another without new allocations.
    out.set_used(0);
    // Without a usable limit or profile the edge is flat: row 0 for a top, the last row for a
    // bottom.
    if (altitudeFeet == 0 || altitudeFeet == kUnsetAltitude || profile == nullptr) {
        const int edge = top ? 0 : height;
        out.push_back(edge);
        out.push_back(edge);
        return;
    }
    const double lo = profile->minHeight;
    double m = altitudeFeet * 0.3048;
    // The lowest altitude lands on row height and lo + range on row 0. With height 200, lo 0 and
    // range 4000, an altitude of 1000 gives 200 - 50 = 150.
    const auto y = [&](double altitude) { return toPixel(height - (altitude - lo) * height / range); };
    if (reference == AirspaceElement::AGL) {
        // The crossing's point numbers are cut to those the profile has, so that heights is not
        // read outside its bounds.
        const int first = std::max(0, airspace.firstPoint);
        const int last = std::min(static_cast<int>(profile->pointCount) - 1, airspace.lastPoint);
        const int count = std::max(2, last - first + 1);
        for (int k = 0; k < count; ++k) {
            const int i = std::min(first + k, last);
            // A crossing of a single point has no second height to read. The first row is
            // repeated, so the edge still has two ends.
            if (k == 1 && first >= last) {
                out.push_back(out[0]);
                continue;
            }
            out.push_back(i >= 0 ? y(profile->heights[i] + m) : y(m));
        }
        return;
    }
    // A flight level is an altitude by standard pressure, so it is shifted by the present
    // sea-level pressure before it is compared with ground heights. The remaining references are
    // used as they are.
    if (reference == AirspaceElement::FL) m = convertPressureAltitude2MSL(m, seaLevelPressure);
    out.push_back(y(m));
    out.push_back(y(m));
}

// For callers that keep no vector between calls. render uses scaleTicksInto directly so that the
// labels' storage is reused from frame to frame.
std::vector<ScaleTick> scaleTicks(double lo, double ceiling, int height, unsigned altitudeUnit, int minSpacing) {
    std::vector<ScaleTick> ticks;
    scaleTicksInto(ticks, lo, ceiling, height, altitudeUnit, minSpacing);
    return ticks;
}

// Places the ticks at whole thousands of feet whatever unit is shown; only the label is converted.
// An empty range or a height of 0 leaves no ticks.
void scaleTicksInto(std::vector<ScaleTick>& ticks, double lo, double ceiling, int height, unsigned altitudeUnit,
                    int minSpacing) {
    size_t used = 0;
    const double range = ceiling - lo;
    if (range > 0 && height > 0) {
        // About a fifth of the range, cut to whole thousands and at least 1000: a range of 42000
        // ft gives 8.4, so a step of 8000.
        long long step = std::max(1000LL, static_cast<long long>(range / 0.3048 / 5 / 1000) * 1000);
        const double pixelsPerFoot = height / (range / 0.3048);
        // Where ticks would stand too close, the step grows to the next 1, 2 or 5 times a power of
        // ten: from 8000 to 10000, 20000, 50000, 100000. The pass with nice at 1000 finds nothing
        // above 8000 and only raises nice to 10000. The bound on nice ends the search when the
        // spacing cannot be reached.
        for (long long nice = 1000; step * pixelsPerFoot < minSpacing && nice < 1000000000LL;) {
            for (const long long m : {1LL, 2LL, 5LL})
                if (nice * m > step) {
                    step = nice * m;
                    break;
                }
            if (step >= nice * 5) nice *= 10;
        }
        const double unit = altitudeUnit < 5 ? altitudeUnit : 1;
        // Starts at the first whole thousand above the lowest altitude: 500 m is 1640 ft, so the
        // first tick is at 2000. From 0 it starts at 1000, which leaves the ground line
        // unlabelled.
        for (long long a = (static_cast<long long>(lo / 0.3048) / 1000 + 1) * 1000; a < ceiling / 0.3048; a += step) {
            // The ticks of the frame before are written over: their labels keep their storage.
            if (used == ticks.size()) ticks.emplace_back();
            ScaleTick& tick = ticks[used++];
            tick.y = toPixel(height - (0.3048 * a - lo) * height / range);
            // In feet the label counts thousands, so the tick at 5000 reads 5. In other units it
            // is the full altitude, rounded to a whole number.
            const long long shown =
                altitudeUnit == 1 ? a / 1000
                                  : static_cast<long long>(roundHalfAwayExact(
                                        a * units::UnitConverter::lengthFactors[static_cast<int>(unit)][1]));
            wchar_t buffer[32];
            // A failed conversion returns a negative count, which becomes an empty label below
            // instead of a huge length.
            const int n = std::swprintf(buffer, sizeof buffer / sizeof buffer[0], L"%lld", shown);
            tick.label.assign(buffer, n < 0 ? 0 : static_cast<size_t>(n));
        }
    }
    // Drops ticks left from a frame that had more of them. This also empties the vector when the
    // range or height was unusable.
    ticks.resize(used);
}

// An eighth of the text height, with a floor of 2 pixels: 24 gives 3, while 10 gives 2.
int textMargin(int h) {
    return std::max(2, h / 8);
}

// Looks for room for a box of w by h near column xc: it starts at the area's top row and moves
// down below boxes already in the way. Returns false when the bottom of the area is reached, and
// out is then left unchanged.
bool placeLabel(int xc, int w, int h, int gap, const rect<int>& area, const std::vector<rect<int>>& placed,
                LabelBox& out) {
    // Centred on xc, then pushed inwards at the area's sides. Only the box shifts: out.centre
    // stays xc, so a line drawn from it still points at the right place.
    int x0 = std::max(area.UpperLeftCorner.X, xc - w / 2);
    if (x0 + w > area.LowerRightCorner.X) x0 = area.LowerRightCorner.X - w;
    int y0 = area.UpperLeftCorner.Y;
    // Each move starts the box at a bottom below its top, so the search ends.
    for (bool moved = true; moved;) {
        // The scan is repeated after a move, since the lower place may meet a box that was passed
        // before.
        moved = false;
        for (const rect<int>& p : placed) {
            // Sideways the boxes must be more than gap apart, while the row test below lets them
            // touch. A box moved to another's bottom row therefore no longer collides with it.
            const bool nearAcross = x0 - gap <= p.LowerRightCorner.X && p.UpperLeftCorner.X <= x0 + w + gap;
            const bool sharesRows = y0 < p.LowerRightCorner.Y && p.UpperLeftCorner.Y < y0 + h;
            if (nearAcross && sharesRows) {
                y0 = p.LowerRightCorner.Y;
                moved = true;
            }
        }
    }
    if (y0 + h > area.LowerRightCorner.Y) return false;
    out = {xc, rect<int>(x0, y0, x0 + w, y0 + h)};
    return true;
}

}  // namespace sideview

SideViewPanel::SideViewPanel(Context* context)
    : context(context),
      drawer(context->drawer),
      procedureManager(context->procedureManager),
      panelManager(context->panelManager),
      driver(context->device->getVideoDriver()),
      environment(context->device->getGUIEnvironment()) {
    // Paths go through the context, and the textures come from the driver, which this class does
    // not release them from.
    const auto load = [&](const char* path) { return driver->getTexture(context->getPath(path).c_str()); };
    planeTexture = load("media/plane_side.png");
    tickTexture = load("media/roundline.png");
    flaggedCourseTexture = load("media/entry.png");
    courseTexture = load("media/course.png");
    handleTexture = load("media/procnob.png");
    pointerTexture = load("media/aoaPointer.png");
    noseTexture = load("media/nose.png");
    // Entry i styles buttons[i], so this order must match the button constants used as indices
    // elsewhere in the class.
    const char* styles[BUTTON_COUNT] = {"maphelp", "mapbutton", "mapfullscreen", "mapextend",
                                        "mapadd",  "mapcenter", "mapsub"};
    for (int i = 0; i < BUTTON_COUNT; ++i) {
        // The style number is passed on as the button's element id; -1, the usual id for none,
        // stands in when there is no skin.
        const int id = context->skin != nullptr ? context->skin->getButtonStyle(std::string(styles[i])) : -1;
        // The rectangle is only a start value. render sets the real places before it draws.
        buttons[i] = environment->addButton(rect<int>(0, 0, 10, 10), nullptr, id, L"", nullptr);
    }
    setModeText();
    if (context->skin != nullptr) drawingBox = context->skin->getButtonTexture("drawing");
    setGUIVisible(false);
    buttonsShown = false;
    const irr::core::dimension2d<irr::u32> screen = driver->getScreenSize();
    screenWidth = screen.Width;
    screenHeight = screen.Height;
    // The geometric mean of both sides, so turning the screen changes no symbol size. A screen of
    // 1600 by 900 gives 1200, and handles of 30 pixels.
    screenMeasure = std::sqrt(static_cast<double>(screenWidth) * screenHeight);
    handleSize = static_cast<int>(0.025 * screenMeasure);
}

// The GUI environment's element tree holds the buttons, so they would stay on the screen after the
// panel is gone if they were not removed here.
SideViewPanel::~SideViewPanel() {
    for (irr::gui::IGUIButton* button : buttons)
        if (button != nullptr) button->remove();
}

// The mode button has a further condition: it appears only while there are procedures, as there is
// no flight plan to switch to otherwise. The method leaves buttonsShown as it is.
void SideViewPanel::setGUIVisible(bool visible) {
    for (int i = 0; i < BUTTON_COUNT; ++i)
        if (i != MODE && buttons[i] != nullptr) buttons[i]->setVisible(visible);
    if (buttons[MODE] != nullptr)
        buttons[MODE]->setVisible(visible && procedureManager != nullptr && !procedureManager->getProcedures().empty());
}

// The text names the mode in force, not the one a press would lead to.
void SideViewPanel::setModeText() {
    const bool vs = procedureManager != nullptr && procedureManager->getForceNoFPLPC();
    if (buttons[MODE] != nullptr) buttons[MODE]->setText(vs ? L"VS" : L"FPL");
}

// Which panel fills the screen is the panel manager's state, so the text is derived from it anew
// and not toggled here.
void SideViewPanel::setFullScreenText() {
    const bool full = panelManager != nullptr && panelManager->getFullScreenPanel() == this;
    if (buttons[FULLSCREEN] != nullptr) buttons[FULLSCREEN]->setText(full ? L"-> <-" : L"<-->");
}

// The ceiling itself is kept. With only the flag set, updateCeiling can raise it for the present
// heights but not lower it, so the pilot's zoom outwards survives a change of page.
void SideViewPanel::OnPageChange() {
    setGUIVisible(false);
    recomputeCeiling = true;
    setFullScreenText();
    setModeText();
}

// Unlike a page change, this also clears the ceiling, so the next frame can choose a lower one
// that suits the new profile.
void SideViewPanel::OnProcedureChanged() {
    ceiling = 0.0;
    recomputeCeiling = true;
}

void SideViewPanel::gotoPos(const ChartPosition& position) {
    if (panelManager == nullptr) return;
    // Round-trip texts: six significant digits would move the map up to 100 m off the point.
    panelManager->emitPanelEvent("gotoPos",
                                 {{"longitude", roundTripNumberText(position.longitude)},
                                  {"latitude", roundTripNumberText(position.latitude)}},
                                 true);
}

// Sends the map to the path point under a screen position; positions outside the profile are
// ignored.
void SideViewPanel::emitSetPosition(const vector2d<int>& p) {
    PointCall* profile = procedureManager != nullptr ? procedureManager->getLastPointCall() : nullptr;
    if (profile == nullptr || width <= 0) return;
    if (p.X < left || p.X >= left + width || p.Y < top || p.Y >= top + height) return;
    // Scales the column to a point number: with 200 points over 400 pixels, a touch 100 pixels
    // from the left gives 50. The right edge is excluded above, so the result stays below
    // pointCount. The wide type keeps the product from overflowing.
    const long long index = static_cast<long long>(p.X - left) * profile->pointCount / width;
    if (index >= 0 && index < static_cast<long long>(profile->pointCount)) gotoPos(profile->positions[index]);
}

// Does nothing without a current position, so the map stays where it is.
void SideViewPanel::centerMapPosition() {
    if (auto* position = gauge::currentRecord<Position_Data>(context->sensorManager, ISensorData::POSITION))
        gotoPos({position->longitude, position->latitude});
}

// The result counts from the corner of the profile area, without left and top. It relies on the
// width, height and range stored by the last render.
vector2d<float> SideViewPanel::transfromToScreenCoords(PointCall* profile, unsigned index, double altitude) const {
    const double n = profile->pointCount > 0 ? profile->pointCount : 1;
    return {static_cast<float>(index / n * width),
            static_cast<float>(height - (altitude - profile->minHeight) * height / range)};
}

// Settles the top altitude of the drawing for this frame. Zoom buttons and pinches change the
// ceiling freely; their limits are applied here, before render derives the range from it.
void SideViewPanel::updateCeiling(double hi, double lo, bool hasAltitude, double altitude) {
    if (recomputeCeiling) {
        // Half the height difference is left free above the highest ground: 200 to 1000 m gives
        // 1400.
        ceiling = std::max(ceiling, hi + 0.5 * (hi - lo));
        // The aircraft needs room above it too. At 400 m the fixed 300 m wins with 700; from 600 m
        // upwards the factor does, so 2000 m gives 3000.
        if (hasAltitude) ceiling = std::max({ceiling, altitude + 300.0, 1.5 * altitude});
        recomputeCeiling = false;
    } else if (ceiling > 121920.0) {
        // Takes back one zoom step per frame, the same factor as the zoom button, until the
        // ceiling is within the limit.
        ceiling /= 1.5;
    } else if (ceiling < lo + 20.0) {
        ceiling *= 1.5;
    }
    // Over flat ground at sea level 1.5 times the ceiling stays 0 and a pinch can leave no number:
    // every transform divides by the range, so it is kept at 20 m or more.
    if (!std::isfinite(ceiling) || ceiling < lo + 20.0) ceiling = lo + 20.0;
}

// Picks the profile to draw and moves the airspace fill of the newest one along, a slice per
// frame. Until the newest is finished the one before it stays in view, so the panel does not go
// blank during a change.
void SideViewPanel::chooseProfile(PointCall*& drawn) {
    PointCall* newest = procedureManager != nullptr ? procedureManager->getLastPointCall() : nullptr;
    PointCall* before = procedureManager != nullptr ? procedureManager->getPointCallBeforeLast() : nullptr;
    if (newest != lastSeen) {
        lastSeen = newest;
        // A new profile that is already being filled is simply carried on. One not yet begun takes
        // over fillRunning as fillStarted: if the profile it replaces was in the middle of a fill,
        // the wait of one frame is skipped.
        if (newest != nullptr && !newest->isFillingFinished()) {
            if (newest->isFilling()) {
                fillStarted = false;
                fillRunning = true;
            } else {
                fillStarted = fillRunning;
                fillRunning = false;
            }
        }
    }
    // lastRecentred makes this happen once for each newly finished profile. The view is reset only
    // if the mode button asked for it; other new profiles leave zoom and map alone.
    if (newest != nullptr && newest != lastRecentred && newest->isFillingFinished()) {
        lastRecentred = newest;
        if (recentreWhenFinished) {
            recentreWhenFinished = false;
            recomputeCeiling = true;
            ceiling = 0.0;
            centerMapPosition();
        }
    }
    if (newest == nullptr) {
        // With no newest profile there is nothing to fill either. The result may be null, which
        // render handles.
        drawn = before;
        return;
    }
    // An unfinished profile is shown only when there is no earlier one to show in its place.
    drawn = before == nullptr || newest->isFillingFinished() ? newest : before;
    if (!newest->isFilled()) {
        if (!fillStarted) {
            // The preparation waits a frame, so this one is drawn first.
            fillStarted = true;
        } else {
            fillStarted = false;
            fillRunning = true;
            newest->prepareAirspaceFill(context);
        }
    }
    // Can follow the preparation in the same frame. The call reports whether the work is done; if
    // not, fillRunning stays set and the next frame goes on.
    if (fillRunning) {
        const bool finished = newest->continueAirspaceFill(context, 0.03);
        fillRunning = !finished;
        if (finished) newest->finishAirspaceFill();
    }
}

// Stores the area, range and ticks on which the drawing helpers and input methods depend, so the
// order of the steps matters. Both ways out pass through finish, which undoes the drawer settings
// made here.
void SideViewPanel::render(rect<int> r) {
    drawer->setAutoResetTransformEnabled(false);
    if (extended) {
        // A panel narrower than the screen is widened to its full width. One that already has it
        // grows up and down instead, by a fifth of the screen height each way, within the panel
        // area: 200 pixels on a screen 1000 high.
        if (r.UpperLeftCorner.X != 0 || r.LowerRightCorner.X != static_cast<int>(screenWidth)) {
            r.UpperLeftCorner.X = 0;
            r.LowerRightCorner.X = static_cast<int>(screenWidth);
        } else {
            const int grow = static_cast<int>(screenHeight) / 5;
            const int areaTop = panelManager != nullptr ? panelManager->panelAreaTop() : 0;
            const int areaBottom = panelManager != nullptr ? panelManager->panelAreaBottom() : static_cast<int>(screenHeight);
            r.UpperLeftCorner.Y = std::max(areaTop, r.UpperLeftCorner.Y - grow);
            r.LowerRightCorner.Y = std::min(areaBottom, r.LowerRightCorner.Y + grow);
        }
    }
    left = r.UpperLeftCorner.X;
    // left moves right below to make room for the scale, while panelLeft keeps the panel's true
    // edge for the numbers.
    panelLeft = left;
    // Cleared first, so the box stays empty in a frame where no aircraft is drawn.
    aircraftBox = rect<int>();
    top = r.UpperLeftCorner.Y;
    width = r.getWidth();
    height = r.getHeight();

    // The buttons are half the recommended width, with a fifth of their own width between them.
    const int b = context->getRecommendedButtonWidth();
    const int s = b / 2, g = b / 10;
    const int order[BUTTON_COUNT] = {ZOOM_IN, RECENTRE, ZOOM_OUT, EXTEND, FULLSCREEN, HELP, MODE};
    // Runs from right to left. With b = 100 the first button lies 60 to 10 pixels from the right
    // edge and the second 120 to 70.
    for (int k = 0; k < BUTTON_COUNT; ++k)
        if (irr::gui::IGUIButton* button = buttons[order[k]])
            button->setRelativePosition(rect<int>(r.LowerRightCorner.X - (k + 1) * s - (k + 1) * g,
                                                  r.LowerRightCorner.Y - s - g,
                                                  r.LowerRightCorner.X - k * s - (k + 1) * g, r.LowerRightCorner.Y - g));

    const bool lightStyle = context->getStyle2D() == 1 || context->getStyle2D() == 2;
    const SColor upper = lightStyle ? SColor(0xff3264ff) : SColor(0xff193280);
    const SColor lower = lightStyle ? SColor(0xffa0a0dc) : SColor(0xff50506e);
    driver->draw2DRectangle(r, upper, upper, lower, lower);

    PointCall* drawn = nullptr;
    // Called before the test for null because it also advances the fill, which must go on in
    // frames that have nothing to draw.
    chooseProfile(drawn);
    const bool positionCurrent =
        gauge::currentRecord<Position_Data>(context->sensorManager, ISensorData::POSITION) != nullptr;
    // No profile means no scale column either: the message or title gets the whole panel, and the
    // buttons are put away.
    if (drawn == nullptr) {
        buttonsShown = false;
        setGUIVisible(false);
        // Without a position the view says why it has nothing to show.
        if (!positionCurrent)
            drawNoPosition(false, false);
        else if (irr::gui::IGUIFont* font = environment->getSkin()->getFont())
            font->draw(L"SideView", r, SColor(0xffffffff), true, true, &r);
        finish(r, false, nullptr);
        return;
    }

    const double hi = drawn->maxHeight;
    const double lo = drawn->minHeight;
    // Only a current altitude takes part in the ceiling. Otherwise the terrain alone decides.
    auto* altitude = gauge::currentRecord<Altitude_Data>(context->sensorManager, ISensorData::ALTITUDE);
    updateCeiling(hi, lo, altitude != nullptr, altitude != nullptr ? altitude->altitude : 0.0);
    // Taken after updateCeiling, which guarantees at least 20 m. The ticks, airspaces, course and
    // handles below divide by it.
    range = ceiling - lo;
    // The scale's labels are placed before the labels along the path, which keep clear of them;
    // a line and a half apart at least, so that neighbouring numbers read apart.
    irr::gui::IGUIFont* scaleFont = environment->getSkin()->getFont();
    const int digitHeight = scaleFont != nullptr ? static_cast<int>(scaleFont->getDimension(L"0").Height) : 0;
    sideview::scaleTicksInto(ticks, lo, ceiling, height, altitudeUnit(context), digitHeight * 3 / 2);
    // The numbers get a column of their own at the left: the profile, its course line and the
    // aircraft start right of them instead of being drawn over them.
    if (scaleFont != nullptr && !ticks.empty()) {
        int widest = 0;
        for (const sideview::ScaleTick& tick : ticks)
            widest = std::max(widest, static_cast<int>(scaleFont->getDimension(tick.label.c_str()).Width));
        // On a screen 1600 wide, numbers 16 wide and 16 high take 20 + 16 + 2 = 38 pixels. The
        // quarter limit keeps most of a narrow panel for the profile.
        const int column = std::min(width / 4, static_cast<int>(0.0125 * screenWidth) + widest +
                                                   sideview::textMargin(digitHeight));
        // From here left and width describe the profile, also for input: a tap on the numbers'
        // column counts as outside.
        left += column;
        width -= column;
    }
    const rect<int> profileArea(left, top, left + width, top + height);

    const rect<int> screen(0, 0, static_cast<int>(screenWidth), static_cast<int>(screenHeight));
    const rect<int> saved = driver->getViewPort();
    // In this viewport drawing coordinates start at the profile's corner and nothing spills over
    // its edges. The labels between the two viewport changes use screen coordinates, so the whole
    // screen is set for them.
    driver->setViewPort(profileArea);
    drawAirspaces(drawn, lo);
    driver->setViewPort(screen);
    drawLabels(drawn);

    driver->setViewPort(profileArea);
    // Kept to be put back at the end, since the drawer is shared through the context.
    const irr::video::E_MATERIAL_TYPE material = drawer->getMaterialType();
    drawer->setTextureWrap(irr::video::ETC_CLAMP_TO_EDGE, irr::video::ETC_CLAMP_TO_EDGE);
    drawer->setMaterialType(irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL);
    drawer->setColor(SColor(0xffffffff));
    // A drawn profile can only have come from the procedure manager, so the pointer needs no test
    // here. The ground texture spans lowest to highest ground and stands on the bottom edge: with
    // height 300, ground from 0 to 1000 m and a ceiling of 1500 it is 200 pixels high. Flat ground
    // has no picture to stretch.
    if (irr::video::ITexture* side = procedureManager->getSideTexture())
        if (hi > lo)
            drawer->draw(side, vector2d<irr::f32>(0.f, static_cast<irr::f32>(height)),
                         irr::core::dimension2d<irr::f32>(static_cast<irr::f32>(width),
                                                          static_cast<irr::f32>(toPixel(height * (hi - lo) / range))),
                         0.f, vector2d<irr::f32>(0.f, 1.f));
    // The order sets what covers what: course over scale, aircraft over course, handles last of
    // all, so that they remain visible for dragging.
    drawScale();
    drawCourse(drawn, lo);
    drawAircraft(drawn, lo);
    driver->setViewPort(screen);
    drawInterestingPoint(drawn);
    drawHandles(drawn, lo);
    if (!positionCurrent) {
        // Either the mode is forced or no procedures exist; in both cases the profile starts at
        // the aircraft and loses its meaning without a position.
        const bool straightAhead =
            procedureManager->getForceNoFPLPC() || procedureManager->getProcedures().empty();
        drawNoPosition(straightAhead, !drawn->isFillingFinished());
    }
    driver->setViewPort(saved);
    drawer->setMaterialType(material);
    finish(r, true, drawn);
}

// Works in the profile's viewport. The profile stores only element numbers and the points where
// each crossing starts and ends, so the airspaces themselves are looked up in the chart every
// frame.
void SideViewPanel::drawAirspaces(PointCall* profile, double /*lo*/) {
    ExtendedChart* chart = panelManager != nullptr ? panelManager->getChart() : nullptr;
    IChartElementRenderer* renderer = findChartElementRenderer(context->getChartElementRenderer(), 0);
    if (chart == nullptr || renderer == nullptr || profile->pointCount == 0) return;
    // 1013.25 hPa is the standard sea-level pressure, at which flight levels and altitudes agree.
    const double pressure = context->sensorManager != nullptr ? context->sensorManager->getSeaLevelPressure() : 1013.25;
    const double n = profile->pointCount;
    for (const SideAirspace& crossing : profile->airspaces) {
        IChartElement* element = chart->getChartElement(crossing.elementId);
        // A number may lead to nothing or to another kind of element. The type test is also what
        // makes the cast below valid.
        if (element == nullptr || element->getType() != IChartElement::AIRSPACE) continue;
        auto* airspace = static_cast<AirspaceElement*>(element);
        const int x0 = toPixel(roundHalfAwayExact(crossing.firstPoint / n * width));
        const int x1 = toPixel(roundHalfAwayExact(crossing.lastPoint / n * width));
        sideview::fillSideAltitudeArray(true, tops, airspace->top, airspace->topReference, crossing, profile, height,
                                        range, pressure);
        sideview::fillSideAltitudeArray(false, bottoms, airspace->bottom, airspace->bottomReference, crossing, profile,
                                        height, range, pressure);
        renderer->renderSide(element, x0, x1, tops, bottoms);
    }
}

// Writes the names of the places along the path, each with a line down to its point. Works in
// screen coordinates and fills the lists of boxes as it goes.
void SideViewPanel::drawLabels(PointCall* profile) {
    ExtendedChart* chart = panelManager != nullptr ? panelManager->getChart() : nullptr;
    irr::gui::IGUIFont* font = environment->getSkin()->getFont();
    // Emptied before the early return, so no boxes of an earlier frame remain when nothing is
    // drawn.
    placedLabels.clear();
    scaleBoxes.clear();
    if (chart == nullptr || font == nullptr || !(profile->pathLength > 0)) return;
    const rect<int> area(left, top, left + width, top + height);
    // The scale's numbers stand at the left edge: a name there starts right of them, half a line
    // across (less its box's margin) as between two names, instead of being drawn over them.
    rect<int> namesArea = area;
    // Uses the same box function as drawScale, so the names avoid the place where the numbers
    // really appear. The widest number decides. With text 16 high, the names start 8 - 2 = 6
    // pixels right of it.
    for (const sideview::ScaleTick& tick : ticks) {
        const irr::core::dimension2d<irr::u32> size = font->getDimension(tick.label.c_str());
        const int h = static_cast<int>(size.Height);
        const rect<int> number = scaleLabelBox(tick.y, static_cast<int>(size.Width), h);
        scaleBoxes.push_back(number);
        namesArea.UpperLeftCorner.X = std::max(namesArea.UpperLeftCorner.X,
                                               number.LowerRightCorner.X + std::max(0, h / 2 - sideview::textMargin(h)));
    }
    // The labels of the frame before are kept by element: a chart element's label changes only
    // with the units it is shown in.
    const units::UnitConverter* units = context->unitConverter;
    if (units != nullptr && !std::equal(units->defaultUnits, units->defaultUnits + 6, labelUnits)) {
        std::copy(units->defaultUnits, units->defaultUnits + 6, labelUnits);
        labelCache.clear();
    }
    // Grown before the loop: the previous label is compared through a pointer into the cache.
    if (labelCache.size() < profile->destinations.size()) labelCache.resize(profile->destinations.size());
    const std::wstring* before = nullptr;
    size_t k = 0;
    for (const PointCall::Destination& destination : profile->destinations) {
        IChartElement* element = chart->getChartElement(destination.second);
        if (element == nullptr) continue;
        // k counts only the elements found, so a slot can belong to another element than in the
        // last frame. The comparison of element and id below notices this and reads the text
        // again.
        CachedLabel& cached = labelCache[k++];
        // Elements past the static ones (user points, traffic) may change: read each frame.
        const bool fixed = destination.second >= 0 && destination.second < chart->getStaticElementCount();
        if (!fixed || cached.element != element || cached.id != destination.second) {
            cached.element = element;
            cached.id = destination.second;
            cached.text = convertUtf8ToWString(element->getIndicatedLabel(false, context->unitConverter));
        }
        const std::wstring& label = cached.text;
        // Neighbours with the same text are named once: A, A, B, A is reduced to A, B, A. The text
        // counts as the previous one even if there was no room to draw it.
        if (before != nullptr && label == *before) continue;
        before = &label;
        const int x = toPixel(roundHalfAwayExact(destination.first / profile->pathLength * width));
        const irr::core::dimension2d<irr::u32> size = font->getDimension(label.c_str());
        const int h = static_cast<int>(size.Height);
        // Each label is placed with a margin on both sides, so that a name at an end of the path
        // keeps clear of the panel's edge (its text is centred in the box); half a line across
        // between two names, margins included: closer they read as one.
        const int margin = sideview::textMargin(h);
        sideview::LabelBox box;
        // With text 16 high the margin is 2 and the gap 8 - 4 = 4; together with a margin from
        // each box this makes the half line of 8. A name that finds no free row is left out.
        if (!sideview::placeLabel(left + x - 1, static_cast<int>(size.Width) + 2 * margin, h,
                                  std::max(0, h / 2 - 2 * margin), namesArea, placedLabels, box))
            continue;
        placedLabels.push_back(box.box);
        // Starts at the bottom of the box and runs down at the point's own column, even if the box
        // was pushed sideways.
        driver->draw2DLine({box.centre, box.box.LowerRightCorner.Y}, {box.centre, top + height}, SColor(0xffffffff));
        font->draw(label.c_str(), box.box, SColor(0xffffffff), true, true, &area);
    }
}

// Gives the screen box of one scale number, centred on its tick and moved inwards at the top and
// bottom edges. y counts from the top of the profile, as in the ticks, while the result includes
// top and panelLeft.
rect<int> SideViewPanel::scaleLabelBox(int y, int w, int h) const {
    const int x0 = static_cast<int>(panelLeft + 0.0125 * screenWidth);
    int y0 = top + y - h / 2;
    y0 = std::max(y0, top);
    y0 = std::min(y0, top + height - h);
    return {x0, y0, x0 + w, y0 + h};
}

// The tick lines are drawn in the profile's viewport, where column 0 is the right border of the
// numbers' column.
void SideViewPanel::drawScale() {
    drawer->setColor(SColor(0xff000000));
    const int tickLength = static_cast<int>(0.01 * screenWidth);
    for (const sideview::ScaleTick& tick : ticks)
        drawer->drawLine(tickTexture, vector2d<irr::s32>(0, tick.y), vector2d<irr::s32>(tickLength, tick.y),
                         static_cast<irr::s32>(0.008 * screenWidth), 0.5f);
    irr::gui::IGUIFont* font = environment->getSkin()->getFont();
    if (font == nullptr) return;
    const rect<int> area(panelLeft, top, left + width, top + height);
    const rect<int> saved = driver->getViewPort();
    // The numbers stand left of the profile's viewport and would be cut off by it. The old
    // viewport is restored afterwards because the course and the aircraft follow in it.
    driver->setViewPort(rect<int>(0, 0, static_cast<int>(screenWidth), static_cast<int>(screenHeight)));
    for (const sideview::ScaleTick& tick : ticks) {
        const irr::core::dimension2d<irr::u32> size = font->getDimension(tick.label.c_str());
        font->draw(tick.label.c_str(),
                   scaleLabelBox(tick.y, static_cast<int>(size.Width), static_cast<int>(size.Height)),
                   SColor(0xffffffff), true, true, &area);
    }
    driver->setViewPort(saved);
}

// Draws the points collected so far in the texture of their flag and empties the list for the next
// stretch. Two points are a plain line, three or more a joined one; a single point draws nothing.
void SideViewPanel::runCourseRun(bool flag) {
    Drawer2DPoints& points = course;
    const float lineWidth = static_cast<float>(0.01 * screenWidth);
    irr::video::ITexture* texture = flag ? flaggedCourseTexture : courseTexture;
    if (points.size() == 2)
        drawer->drawLine(texture, vector2d<irr::s32>(static_cast<int>(points[0].X), static_cast<int>(points[0].Y)),
                         vector2d<irr::s32>(static_cast<int>(points[1].X), static_cast<int>(points[1].Y)),
                         static_cast<irr::s32>(lineWidth), 0.5f);
    else if (points.size() >= 3)
        drawer->drawPolygon(points, SColor(0xffffffff), lineWidth, 0.1f, texture, false, 0.5f, true);
    points.set_used(0);
}

// Reduces the course to the points where it bends or its flag changes, and draws one line for each
// stretch of equal flags. Works in the profile's viewport.
void SideViewPanel::drawCourse(PointCall* profile, double lo) {
    const unsigned n = profile->pointCount;
    // The course line looks one point ahead and behind: a profile of fewer points has none.
    if (n < 2) return;
    course.set_used(0);
    drawer->setColor(SColor(0xffffffff));
    drawer->setTextureWrap(irr::video::ETC_REPEAT, irr::video::ETC_REPEAT);
    const float* a = profile->courseAltitudes.get();
    const unsigned char* flags = profile->pointFlags.get();
    bool runFlag = flags[0] != 0;
    for (unsigned i = 0; i < n; ++i) {
        const bool flag = flags[i] != 0;
        // Tested before the altitude, so a point without one still ends the stretch. The old flag
        // is passed, as it belongs to the points collected.
        if (flag != runFlag) {
            runCourseRun(runFlag);
            runFlag = flag;
        }
        // An altitude of practically 0 adds no point; the line then joins the points kept on
        // either side of it.
        if (std::fabs(a[i]) < 0.0001f) continue;
        // Compares the climb before and after the point. For 100, 200, 300, 300 the second point
        // has 100 on both sides and is dropped, while the third has 100 and 0 and is kept. The
        // large values at the two ends stand for missing neighbours and force a difference.
        const double dPrev = i == 0 ? -9999.0 : static_cast<double>(a[i]) - a[i - 1];
        const double dNext = i + 1 == n ? 9999.0 : static_cast<double>(a[i + 1]) - a[i];
        // The last point pretends that a change follows, so it is kept, like the last point before
        // a real change.
        const bool nextFlag = i + 1 == n ? !flag : flags[i + 1] != 0;
        if (std::fabs(dPrev - dNext) > 0.1 || flag != runFlag || nextFlag != flag)
            course.push_back({static_cast<float>(static_cast<double>(i) / n * width),
                                      static_cast<float>(height - (a[i] - lo) * height / range)});
    }
    runCourseRun(runFlag);
}

// Puts the aircraft at the profile point nearest to it and at its own altitude. Both position and
// altitude must be current, or no symbol appears; a missing attitude only leaves it level.
void SideViewPanel::drawAircraft(PointCall* profile, double lo) {
    if (profile->pointCount == 0) return;
    SensorManager* sensors = context->sensorManager;
    auto* position = gauge::currentRecord<Position_Data>(sensors, ISensorData::POSITION);
    auto* altitude = gauge::currentRecord<Altitude_Data>(sensors, ISensorData::ALTITUDE);
    if (position == nullptr || altitude == nullptr) return;
    double pitch = 0.0;
    // Pitch is the arc sine of the forward vector's upward part, in degrees. The clamp is needed
    // because rounding can push that part slightly past 1, where the arc sine gives NaN.
    if (auto* attitude = gauge::currentRecord<Attitude_Data>(sensors, ISensorData::ATTITUDE))
        pitch = std::asin(std::clamp(attitude->orientation.getForwardVector().Y, -1.0, 1.0)) * 57.29577951308232;
    double d = 0.0;
    const unsigned k = nearestPoint(*profile, {position->longitude, position->latitude}, d);
    // Darkens the symbol as the aircraft leaves the path: white at distance 0, grey 127 at 4630,
    // black from 9260 on.
    const double c = std::clamp(1.0 - d / 9260.0, 0.0, 1.0);
    const auto grey = static_cast<irr::u32>(c * 255.0);
    drawer->setColor(SColor(255, grey, grey, grey));
    // The symbol is twice as long as it is high: 84 by 42 for a screen measure of 1200.
    const int s1 = static_cast<int>(0.035 * screenMeasure);
    const int s2 = static_cast<int>(0.07 * screenMeasure);
    // The symbol is centred on the aircraft's place, but kept whole inside the drawing area: at the
    // start of the path it stands with its tail on the area's left edge.
    const float x = static_cast<float>(std::clamp(
        roundHalfAwayExact(static_cast<double>(k) / profile->pointCount * width), s2 / 2.0, std::max(s2 / 2.0, width - s2 / 2.0)));
    const float y = static_cast<float>(roundHalfAwayExact(height - (altitude->altitude - lo) * height / range));
    const double nose =
        panelManager != nullptr && profile->pathLength > 0 ? panelManager->getMapNoseLength() * width / profile->pathLength : 0.0;
    // The nose line starts at the symbol's centre, so a short one would hide behind it. With a
    // symbol 84 long it must exceed 56 pixels, where 42 are covered.
    if (nose > (2 * s2) / 3)
        drawer->drawLine(noseTexture, vector2d<irr::f32>(x, y),
                         vector2d<irr::f32>(x + static_cast<float>(roundHalfAwayExact(nose)), y),
                         static_cast<irr::f32>(2 * s1), 0.5f);
    // Kept in screen coordinates, so left and top are added, although the drawing itself counts
    // from the profile's corner. The box does not turn with the pitch.
    aircraftBox = rect<int>(left + static_cast<int>(x) - s2 / 2, top + static_cast<int>(y) - s1 / 2,
                            left + static_cast<int>(x) - s2 / 2 + s2, top + static_cast<int>(y) - s1 / 2 + s1);
    drawer->draw(planeTexture, vector2d<irr::f32>(x, y),
                 irr::core::dimension2d<irr::f32>(static_cast<irr::f32>(s2), static_cast<irr::f32>(s1)),
                 static_cast<irr::f32>(pitch), vector2d<irr::f32>(0.5f, 0.5f));
}

// Marks the path point nearest to the map's selected place with a line and a pointer, however far
// that place is from the path. The line's red follows blink(). Runs with the whole screen as
// viewport.
void SideViewPanel::drawInterestingPoint(PointCall* profile) {
    const ChartPosition* point = panelManager != nullptr ? panelManager->getInterestingPoint() : nullptr;
    if (point == nullptr || profile->pointCount == 0) return;
    double d = 0.0;
    const unsigned k = nearestPoint(*profile, *point, d);
    const int x = left + toPixel(roundHalfAwayExact(static_cast<double>(k) / profile->pointCount * width));
    driver->draw2DLine({x, top}, {x, top + height}, SColor(255, static_cast<irr::u32>(blink() * 255.0), 0, 0));
    drawer->setColor(SColor(0xffffffff));
    // The pointer keeps its texture's 128 to 48 shape: in a panel 320 high it is 53 long and 19
    // across. It is turned about the middle of its left end, which sits at the top edge.
    const int length = height / 6;
    drawer->draw(pointerTexture, vector2d<irr::f32>(static_cast<irr::f32>(x), static_cast<irr::f32>(top)),
                 irr::core::dimension2d<irr::f32>(static_cast<irr::f32>(length), static_cast<irr::f32>(length * 48 / 128)),
                 -90.f, vector2d<irr::f32>(0.f, 0.5f));
}

// An automatic handle sits on the course line at its point. drawHandles and hitHandle both ask
// here, so a handle is hit where it is drawn.
double SideViewPanel::handleAltitude(const PointCall* profile, const AltitudeHandle& handle) const {
    if (handle.locationAltitude == kAutomatic && handle.pointIndex < profile->pointCount)
        return profile->courseAltitudes[handle.pointIndex];
    return handle.locationAltitude;
}

// Draws the handles with their altitudes, in screen coordinates. hitHandle repeats the formulas
// for x and y, so a change here must be made there as well.
void SideViewPanel::drawHandles(PointCall* profile, double lo) {
    drawer->setColor(SColor(0xffffffff));
    drawer->setTextureWrap(irr::video::ETC_CLAMP_TO_EDGE, irr::video::ETC_CLAMP_TO_EDGE);
    irr::gui::IGUIFont* font = environment->getSkin()->getFont();
    const rect<int> area(left, top, left + width, top + height);
    const unsigned unit = altitudeUnit(context);
    for (const AltitudeHandle& handle : profile->altitudeHandles) {
        const double altitude = handleAltitude(profile, handle);
        const float x = static_cast<float>(
            roundHalfAwayExact(static_cast<double>(handle.pointIndex) / std::max(1u, profile->pointCount) * width));
        const float y = static_cast<float>(roundHalfAwayExact(height - (altitude - lo) * height / range));
        // The texture in the panel's own pixels: the viewport is the whole screen here.
        drawer->draw(handleTexture, vector2d<irr::f32>(x + left, y + top),
                     irr::core::dimension2d<irr::f32>(static_cast<irr::f32>(handleSize), static_cast<irr::f32>(handleSize)),
                     0.f, vector2d<irr::f32>(0.5f, 0.5f));
        if (font == nullptr) continue;
        // A member is used for the text so that its storage lasts from one handle and frame to the
        // next.
        std::wstring& label = handleLabel;
        if (handle.locationAltitude == kAutomatic) {
            label = L"Auto";
        } else {
            // The clamp keeps the rounded value within what long long can hold, and its 16 digits
            // and sign fit the buffer.
            wchar_t buffer[32];
            const int n = std::swprintf(buffer, sizeof buffer / sizeof buffer[0], L"%lld",
                                        static_cast<long long>(roundHalfAwayExact(std::clamp(
                                            altitude * units::UnitConverter::lengthFactors[unit][0], -1e15, 1e15))));
            label.assign(buffer, n < 0 ? 0 : static_cast<size_t>(n));
        }
        const irr::core::dimension2d<irr::u32> size = font->getDimension(label.c_str());
        const int h = static_cast<int>(size.Height);
        // With a margin on both sides, kept inside the panel: a handle at an end of the route
        // has its altitude beside the panel's edge, not against it, and one above the ceiling
        // or below the ground its altitude at the top or the bottom edge.
        const int margin = sideview::textMargin(h);
        const int w = static_cast<int>(size.Width) + 2 * margin;
        int x0 = left + static_cast<int>(x) - w / 2;
        x0 = std::max(x0, left);
        if (x0 + w > left + width) x0 = left + width - w;
        // In the upper half the altitude goes below the handle, in the lower half above it, so it
        // normally has room. With handles of 30 pixels, a handle at row 100 of 300 has its text
        // from row 115.
        int y0 = y <= height / 2 ? top + static_cast<int>(y) + handleSize / 2 : top + static_cast<int>(y) - handleSize / 2 - h;
        y0 = std::max(top, std::min(y0, top + height - h));
        font->draw(label.c_str(), rect<int>(x0, y0, x0 + w, y0 + h), SColor(0xffffffff), true, true, &area);
    }
}

// Shows the notice in the middle of whatever area left and width describe: the whole panel without
// a profile, else the part right of the scale.
void SideViewPanel::drawNoPosition(bool straightAhead, bool drawingNotice) {
    const rect<int> area(left, top, left + width, top + height);
    // A profile straight ahead of an earlier place is not the one ahead of the aircraft: it is
    // veiled and said to be not current, as the instruments flag a value that has no source.
    if (straightAhead) driver->draw2DRectangle(SColor(0x80000000), area);
    irr::gui::IGUIFont* font = environment->getSkin()->getFont();
    const auto measure = [font](const std::wstring* text) {
        return font != nullptr ? font->getDimension(text->c_str()) : irr::core::dimension2d<irr::u32>(0, 0);
    };
    const std::wstring* text = straightAhead ? &kNoPositionAhead : &kNoPosition;
    irr::core::dimension2d<irr::u32> size = measure(text);
    const int margin = sideview::textMargin(static_cast<int>(size.Height));
    // Where the whole sentence does not fit, its first words.
    if (straightAhead && static_cast<int>(size.Width) + 4 * margin > width) {
        text = &kNoPosition;
        size = measure(text);
    }
    // In the colours of the instruments' flags: red on black, framed in red; never wider or
    // taller than the panel.
    const int w = std::min(width, static_cast<int>(size.Width) + 4 * margin);
    const int h = std::min(height, static_cast<int>(size.Height) + 2 * margin);
    int x0 = left + (width - w) / 2;
    int y0 = top + (height - h) / 2;
    // Above the "Drawing..." notice when that is shown too.
    if (drawingNotice) {
        // Repeats the height calculation of drawDrawing, and the two must stay equal for the
        // notices not to overlap. A button width of 100 gives a box 125 wide and 41 high.
        const int drawingHeight = static_cast<int>(static_cast<int>(1.25 * context->getRecommendedButtonWidth()) /
                                                   3.0476190476190474);
        y0 = top + height / 2 - drawingHeight / 2 - margin - h;
    }
    // In a low panel the shift upwards can pass the top edge, so the box is brought back inside
    // last.
    x0 = std::max(left, x0);
    y0 = std::max(top, y0);
    const rect<int> box(x0, y0, x0 + w, y0 + h);
    const SColor red(0xffff0000);
    driver->draw2DRectangle(SColor(0xff000000), box, &area);
    driver->draw2DRectangleOutline(box, red);
    // The cast also gives null for a null font, which then takes the second branch. Only the first
    // form is given the area as well.
    if (auto* scalable = dynamic_cast<FlexibleFont*>(font))
        gauge::drawCentredText(scalable, *text, box, red, area);
    else
        gauge::drawCentredText(font, *text, box, red);
}

// Shows that the newest profile is still being prepared. The text gets the inner four fifths of
// the box: 50 pixels to each side of the centre for a box 125 wide.
void SideViewPanel::drawDrawing(const rect<int>& clip) {
    const int w = static_cast<int>(1.25 * context->getRecommendedButtonWidth());
    const int h = static_cast<int>(w / 3.0476190476190474);
    const int cx = left + width / 2, cy = top + height / 2;
    const rect<int> box(cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h);
    if (drawingBox != nullptr) drawingBox->drawButton(box, nullptr, nullptr, false);
    FlexibleFont* font = panelManager != nullptr ? panelManager->getFlexibleFont() : nullptr;
    if (font == nullptr) return;
    const rect<int> inner(cx - static_cast<int>(0.4 * w), cy - static_cast<int>(0.4 * h), cx + static_cast<int>(0.4 * w),
                          cy + static_cast<int>(0.4 * h));
    font->drawWithOptimalScale(L"Drawing...", SColor(0xff000000), inner, &clip, false);
}

// The common end of both ways through render. It puts the shared drawer back to white, repeating
// textures and automatic resets, so that what is drawn next does not inherit this panel's
// settings.
void SideViewPanel::finish(const rect<int>& r, bool drawNotice, PointCall* drawn) {
    drawer->setColor(SColor(0xffffffff));
    drawer->setTextureWrap(irr::video::ETC_REPEAT, irr::video::ETC_REPEAT);
    if (drawNotice) {
        if (drawn != nullptr && !drawn->isFillingFinished()) drawDrawing(r);
        // Buttons brought up by a tap disappear after five seconds without use. Taps, drags and
        // most button presses restart the time by setting lastInteraction.
        if (buttonsShown && TimeDiff(static_cast<uint32_t>(getMilliSecs()), lastInteraction) > 5000) {
            buttonsShown = false;
            setGUIVisible(false);
        }
    }
    drawer->setAutoResetTransformEnabled(true);
    drawer->reset2DTransforms();
    if (panelManager != nullptr) panelManager->drawPanelSeperator(r, SColor(0x80000000));
}

// Returns false for clicks dealt with here. Help is the exception: it returns true, as a click on
// a foreign element does.
bool SideViewPanel::processButton(irr::gui::IGUIElement* caller) {
    const auto now = [] { return static_cast<uint32_t>(getMilliSecs()); };
    if (caller == buttons[ZOOM_IN] || caller == buttons[ZOOM_OUT] || caller == buttons[RECENTRE]) {
        // A lower ceiling spreads fewer metres over the same height: 3000 becomes 2000. The limits
        // are applied by updateCeiling in the next frame.
        if (caller == buttons[ZOOM_IN]) ceiling /= 1.5;
        if (caller == buttons[ZOOM_OUT]) ceiling *= 1.5;
        // Clearing the ceiling together with setting the flag makes the next frame choose it from
        // the terrain and aircraft alone, which drops the pilot's zoom.
        if (caller == buttons[RECENTRE]) {
            recomputeCeiling = true;
            ceiling = 0.0;
        }
        lastInteraction = now();
        centerMapPosition();
        return false;
    }
    if (caller == buttons[EXTEND]) {
        // Only the flag and text change here; render enlarges the area when it next runs.
        extended = !extended;
        buttons[EXTEND]->setText(extended ? L"<-" : L"->");
        lastInteraction = now();
        centerMapPosition();
        return false;
    }
    if (caller == buttons[FULLSCREEN]) {
        // A second press gives the full screen back by passing null. The text is set afterwards,
        // because it is read from the manager.
        if (panelManager != nullptr) panelManager->setFullScreenPanel(panelManager->getFullScreenPanel() == this ? nullptr : this);
        setFullScreenText();
        centerMapPosition();
        return false;
    }
    if (caller == buttons[MODE]) {
        if (procedureManager == nullptr) return false;
        procedureManager->setForceNoFPLPC(!procedureManager->getForceNoFPLPC());
        // Read back from the manager, so the message tells the mode that is really in force.
        const bool vs = procedureManager->getForceNoFPLPC();
        setModeText();
        if (panelManager != nullptr)
            panelManager->setMessage(this,
                                     std::wstring(vs ? L"Switched to vertical situation mode. Please wait..."
                                                     : L"Switched to flightplan mode. Please wait..."),
                                     IScreenServices::GREY, 5000);
        centerMapPosition();
        // The new profile takes some frames to be ready. chooseProfile carries out the request
        // when it is finished, and until then the scale stays as it was.
        recentreWhenFinished = true;
        return false;
    }
    if (caller == buttons[HELP]) {
        if (panelManager != nullptr) panelManager->showHelpPage("SideView.hti");
        return true;
    }
    return true;
}

// Selects the handle under a point and returns whether there is one. The caller must have checked
// that a newest profile exists. Where handles overlap the last one wins, which is also the one
// drawn on top.
bool SideViewPanel::hitHandle(const vector2d<int>& p) {
    PointCall* newest = procedureManager->getLastPointCall();
    const int half = handleSize / 2;
    selectedHandle = nullptr;
    for (AltitudeHandle& handle : newest->altitudeHandles) {
        const double altitude = handleAltitude(newest, handle);
        const double x = roundHalfAwayExact(static_cast<double>(handle.pointIndex) / std::max(1u, newest->pointCount) * width);
        const double y = roundHalfAwayExact(height - (altitude - newest->minHeight) * height / range);
        if (std::fabs(p.X - (x + left)) <= half && std::fabs(p.Y - (y + top)) <= half) selectedHandle = &handle;
    }
    // The handle points into the profile's own list, so the profile is remembered with it to tell
    // later whether the pointer may still be used.
    selectedProfile = selectedHandle != nullptr ? newest : nullptr;
    return selectedHandle != nullptr;
}

// Handles dragging of handles, moving the map along the path and the tap that brings up the
// buttons. Returns true for events outside the profile, and false for those inside it.
bool SideViewPanel::processMouse(const irr::SEvent::SMouseInput& mouse) {
    const vector2d<int> p(mouse.X, mouse.Y);
    const bool inside = p.X > left && p.X < left + width && p.Y > top && p.Y < top + height;
    // While two fingers are down the gesture belongs to the zoom, so presses select no handle and
    // movements do not shift the map.
    const bool pinch = touchPressed[0] && touchPressed[1];
    const double buttonHeight = context->getRecommendedButtonHeight();
    const auto fromPress = [&] { return std::hypot(double(p.X - pressPosition.X), double(p.Y - pressPosition.Y)); };
    PointCall* newest = procedureManager != nullptr ? procedureManager->getLastPointCall() : nullptr;
    // A selected handle is only ever read in the profile it belongs to while that is still the newest.
    const bool handleLive = selectedHandle != nullptr && newest != nullptr && newest == lastSeen && newest == selectedProfile;
    switch (mouse.Event) {
        case irr::EMIE_LMOUSE_PRESSED_DOWN:
            pressPosition = p;
            // A press inside may become a tap; the movements that follow can only take this away.
            tapCandidate = inside;
            if (!pinch && newest != nullptr && inside) {
                lastInteraction = static_cast<uint32_t>(getMilliSecs());
                hitHandle(p);
            }
            break;
        case irr::EMIE_MOUSE_MOVED:
            // Once the pointer has been a button height or more away, the gesture is a drag for
            // good, even if it returns to where it began.
            if (tapCandidate && !(fromPress() < buttonHeight)) tapCandidate = false;
            if (handleLive) {
                const double lo = newest->minHeight;
                const double x = left + roundHalfAwayExact(static_cast<double>(selectedHandle->pointIndex) /
                                                      std::max(1u, newest->pointCount) * width);
                // Pulling a handle sideways by more than twice its size, 60 pixels for one of 30,
                // hands its altitude back to the automatic course.
                if (std::fabs(p.X - x) > 2.0 * handleSize) {
                    selectedHandle->locationAltitude = kAutomatic;
                    if (selectedHandle->procedure != nullptr) selectedHandle->procedure->setLocationAltitude(kAutomatic);
                    // Deselected before the recalculation, so that no pointer into this profile
                    // stays selected when a new one may take its place.
                    selectedHandle = nullptr;
                    selectedProfile = nullptr;
                    procedureManager->calculateCourseList(true, true);
                } else {
                    // The reverse of the formula that draws the handles, held at the lowest ground
                    // or above before rounding.
                    double a = std::max(lo, lo + (top + height - p.Y) * range / std::max(1, height));
                    const unsigned unit = altitudeUnit(context);
                    // Rounds to steps of 250 ft: 1000 m is 3280.8 ft, which becomes 3250 ft or
                    // 990.6 m. Metres go in steps of 100, and other units are not rounded.
                    if (unit == 1) a = roundHalfAwayExact(a / 0.3048 / 250.0) * 250.0 * 0.3048;
                    else if (unit == 0) a = roundHalfAwayExact(a / 100.0) * 100.0;
                    // Only the handle moves during the drag. The procedure learns the altitude on
                    // release, which spares a recalculation for each movement.
                    selectedHandle->locationAltitude = a;
                }
            } else if (mouse.isLeftPressed() && !pinch) {
                lastInteraction = static_cast<uint32_t>(getMilliSecs());
                emitSetPosition(p);
            }
            break;
        case irr::EMIE_LMOUSE_LEFT_UP:
            if (handleLive) {
                // Both values are copied out first, since the selection is cleared before they are
                // used.
                IProcedure* procedure = selectedHandle->procedure;
                const double a = selectedHandle->locationAltitude;
                selectedHandle = nullptr;
                selectedProfile = nullptr;
                // A difference of a metre or less counts as no change. A mere tap on a handle thus
                // starts no recalculation and goes on to the tap test below, which shows the
                // buttons.
                if (procedure != nullptr && std::fabs(a - procedure->getLocationAltitude()) > 1.0) {
                    procedure->setLocationAltitude(a);
                    procedureManager->calculateCourseList(true, true);
                    return !inside;
                }
            } else {
                selectedHandle = nullptr;
                selectedProfile = nullptr;
                if (!pinch) emitSetPosition(p);
            }
            // The distance is tested again because the release may lie elsewhere than the last
            // movement reported.
            if (inside && tapCandidate && fromPress() < buttonHeight) {
                buttonsShown = true;
                lastInteraction = static_cast<uint32_t>(getMilliSecs());
                setGUIVisible(true);
                return false;
            }
            break;
        default:
            break;
    }
    return !inside;
}

// Follows two fingers and scales the ceiling by the change in their distance. Touches with other
// numbers are passed on.
bool SideViewPanel::processTouch(const irrcompat::STouchInput& touch) {
    if (touch.ID < 0 || touch.ID > 1) return true;
    const bool inside = touch.X >= left && touch.X < left + width && touch.Y >= top && touch.Y < top + height;
    const int id = touch.ID;
    const auto distance = [this] {
        return std::hypot(double(touchPoint[0].X - touchPoint[1].X), double(touchPoint[0].Y - touchPoint[1].Y));
    };
    switch (touch.Event) {
        case irrcompat::ETIE_PRESSED_DOWN:
            if (inside) {
                touchPoint[id].set(touch.X, touch.Y);
                // Measured at each press, but only the value from the second finger counts: a
                // movement has no effect until both are down, and by then the first measurement
                // has been overwritten.
                pinchStartDistance = distance();
                pinchStartCeiling = ceiling;
                touchPressed[id] = true;
            }
            break;
        case irrcompat::ETIE_LEFT_UP:
            // Done wherever the finger is lifted, so that one leaving the panel does not count as
            // pressed afterwards.
            touchPressed[id] = false;
            break;
        case irrcompat::ETIE_MOVED:
            if (touchPressed[0] && touchPressed[1]) {
                touchPoint[id].set(touch.X, touch.Y);
                // The ceiling changes inversely to the distance: from 200 to 400 pixels the
                // divisor is 1 + 1 = 2, and 3000 becomes 1500. It is computed from the values at
                // the start, so small movements do not add up rounding errors.
                const double d = distance();
                // Fingers that started on one point give no scale: the ceiling stays.
                if (pinchStartDistance > 0 && d > 0) ceiling = pinchStartCeiling / ((d - pinchStartDistance) / pinchStartDistance + 1);
            }
            break;
    }
    return !inside;
}

// Button clicks are handled before the focus test, because a clicked button holds the focus itself
// and its event would otherwise be lost.
bool SideViewPanel::processEvent(irr::SEvent event) {
    if (event.EventType == irr::EET_GUI_EVENT) {
        if (event.GUIEvent.EventType != irr::gui::EGET_BUTTON_CLICKED) return true;
        return processButton(event.GUIEvent.Caller);
    }
    if (event.EventType != irr::EET_MOUSE_INPUT_EVENT) return true;
    // While a GUI element has the focus, mouse input is meant for it, so the panel neither selects
    // handles nor moves the map.
    if (environment->getFocus() != nullptr) return true;
    return processMouse(event.MouseInput);
}

SideViewPanelFactory::SideViewPanelFactory(Context* context)
    : NoSetupGUIPanelFactory(context, "media/sidePanel.png", "SideViewPanel") {}

IPanel* SideViewPanelFactory::Create() {
    auto* panel = new SideViewPanel(context);
    // Set after construction, so the panel's constructor cannot use its factory yet.
    panel->factory = this;
    return panel;
}
