/*
 * Keeps the turn rate, ground speed and tolerances that are written into a new procedure, and
 * gives derived factories shared helpers: a settings dialog, a chart name search, sensor reads and
 * a preview. The constructor builds the settings window first and then sets the standard values,
 * because setting them also fills the window's edit boxes. During the dialog an accepted edit goes
 * straight into the value fields, which writeGeneralValues later copies with unit conversion.
 * Sensor reads go through one accessor that gives null without a current record. A screen change
 * rebuilds the window but leaves the value fields alone.
 */
#include "procedures/GeneralProcedureFactory.h"

#include <IGUIButton.h>
#include <IGUIEditBox.h>
#include <IGUIEnvironment.h>
#include <IGUIListBox.h>
#include <IGUIStaticText.h>
#include <IGUIWindow.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <line2d.h>

#include <cmath>
#include <sstream>

#include "common/StringHelpers.h"
#include "common/utf8.h"

#include "chart/IChart.h"
#include "chart/IChartElement.h"
#include "chart/IChartElementRenderer.h"
#include "common/mathUtils.h"
#include "core/Context.h"
#include "core/ICurrentAircraft.h"
#include "core/IScreenServices.h"
#include "fusion/Altitude_Data.h"
#include "fusion/Heading_Data.h"
#include "fusion/Position_Data.h"
#include "gui/Drawer2D.h"
#include "procedures/IProcedure.h"
#include "procedures/ProcedureDialogs.h"
#include "sensors/SensorManager.h"

using namespace irr;

// The ray is cut to a segment of twice the box's diagonal, long enough to cross an edge from an
// origin inside the box. For the box (0, 0) to (100, 50), origin (50, 25) and direction (1, 0),
// the segment ends near (273.6, 25) and the result is (100, 25).
irr::core::vector2d<double> boxIntersection(irr::core::rect<double> box, irr::core::vector2d<double> origin,
                                            irr::core::vector2d<double> direction) {
    // The length in single precision, as the engine's vectors of floats measure it.
    const float length = static_cast<float>(std::sqrt(direction.X * direction.X + direction.Y * direction.Y));
    // Only the direction counts, not its length: (3, 4) becomes (0.6, 0.8). A zero vector skips
    // the division, which would give NaN.
    if (length != 0.0f) direction /= static_cast<double>(length);
    const irr::core::vector2d<double> a = box.UpperLeftCorner, b = box.LowerRightCorner;
    const double diagonal = (b - a).getLength();
    const irr::core::line2d<double> ray(origin, origin + direction * 2.0 * diagonal);
    const irr::core::line2d<double> edges[] = {
        {a.X, a.Y, a.X, b.Y}, {a.X, b.Y, b.X, b.Y}, {b.X, b.Y, b.X, a.Y}, {b.X, a.Y, a.X, a.Y}};
    for (const irr::core::line2d<double>& edge : edges) {
        irr::core::vector2d<double> hit;
        // The last argument limits the test to the two segments. As infinite lines they would also
        // meet behind the origin or beyond the box's corners.
        if (ray.intersectWith(edge, hit, true)) return hit;
    }
    return origin;
}

// The switch lists the accepted types, so a type added to the chart is refused until it gets a
// case here.
bool isPointFix(IChartElement* element) {
    if (element == nullptr) return false;
    switch (element->getType()) {
        case IChartElement::WAYPOINT:
        case IChartElement::NDB:
        case IChartElement::VOR:
            return true;
        default:
            return false;
    }
}

// Null covers a missing context, sensor manager and current record alike. defaultSensorRecord
// casts this result, and dynamic_cast of null gives null again, so its callers need a single test.
const ISensorData* GeneralProcedureFactory::defaultSensorData(ISensorData::Type type) const {
    SensorManager* sensors = context != nullptr ? context->sensorManager : nullptr;
    return sensors != nullptr ? sensors->currentRecord(type) : nullptr;
}

// Without a device planeTexture stays null and renderPreview shows the sketch alone.
// setGeneralStandardValues is virtual, but called from here it runs this class's version, even for
// a derived factory.
GeneralProcedureFactory::GeneralProcedureFactory(Context* context) : context(context) {
    initGeneralWindow();
    if (context != nullptr && context->device != nullptr)
        planeTexture = context->device->getVideoDriver()->getTexture(context->getPath("media/plane.png").c_str());
    setGeneralStandardValues();
}

GeneralProcedureFactory::~GeneralProcedureFactory() {
    removeGeneralWindow();
}

// Rows follow each other at one button height plus 10 pixels. At W = 1200 and b = 40, y0 is 200,
// the heading row spans 210 to 250, the turn rate row 260 to 300 and the speed row 310 to 350. The
// buttons are placed from the bottom edge instead, in sevenths of the width.
void GeneralProcedureFactory::initGeneralWindow() {
    generalWindow = addProcedureWindow(context);
    // Without a window the widget pointers stay null; generalDialog then returns false and
    // showGeneralValues skips each box.
    if (generalWindow == nullptr) return;
    gui::IGUIEnvironment* env = context->device->getGUIEnvironment();
    const core::dimension2du size = context->device->getVideoDriver()->getScreenSize();
    const int W = static_cast<int>(size.Width), H = static_cast<int>(size.Height);
    const int b = context->getRecommendedButtonHeight();
    const int y0 = W / 6;
    using R = core::rect<int>;
    const auto text = [&](const wchar_t* caption, const R& where, gui::EGUI_ALIGNMENT horizontal) {
        gui::IGUIStaticText* t = env->addStaticText(caption, where, false, false, generalWindow, -1, false);
        t->setTextAlignment(horizontal, gui::EGUIA_CENTER);
        return t;
    };
    const auto edit = [&](const R& where, int id) { return env->addEditBox(L"", where, true, generalWindow, id); };
    generalTexts[0] = text(L"General Settings (default values should be applicable for the most cases): ",
                           R(10, y0 + 10, W - 10, y0 + b + 10), gui::EGUIA_CENTER);
    generalTexts[1] = text(L"Target TurnRate [\u00b0/s]:", R(10, y0 + b + 20, W / 4, y0 + 2 * b + 20), gui::EGUIA_LOWERRIGHT);
    turnRateEdit = edit(R(W / 4 + 10, y0 + b + 20, W / 2 - 10, y0 + 2 * b + 20), -2);
    generalTexts[2] = text(L"approx. GS [Kts]:", R(10, y0 + 2 * b + 30, W / 4, y0 + 3 * b + 30), gui::EGUIA_LOWERRIGHT);
    groundSpeedEdit = edit(R(W / 4 + 10, y0 + 2 * b + 30, W / 2 - 10, y0 + 3 * b + 30), -1);
    generalTexts[3] = text(L"Tolerances: ", R(10, y0 + 3 * b + 40, W / 4, y0 + 4 * b + 40), gui::EGUIA_UPPERLEFT);
    generalTexts[4] = text(L"Pos. [feet]:", R(10, y0 + 4 * b + 50, W / 6, y0 + 5 * b + 50), gui::EGUIA_LOWERRIGHT);
    positionEdit = edit(R(W / 6 + 10, y0 + 4 * b + 50, W / 3, y0 + 5 * b + 50), -1);
    generalTexts[5] = text(L"Alt. [feet]:", R(W / 3 + 10, y0 + 4 * b + 50, W / 2, y0 + 5 * b + 50), gui::EGUIA_LOWERRIGHT);
    altitudeEdit = edit(R(W / 2 + 10, y0 + 4 * b + 50, 4 * W / 6, y0 + 5 * b + 50), -1);
    generalBackButton = env->addButton(R(W / 7, H - 10 - b, 2 * W / 7, H - 10), generalWindow,
                                       procedureButtonStyle(context, "cancellation"), L"Back");
    generalHelpButton = env->addButton(R(3 * W / 7, H - 10 - b, 4 * W / 7, H - 10), generalWindow, -1, L"Help");
    generalFinishButton = env->addButton(R(5 * W / 7, H - 10 - b, 6 * W / 7, H - 10), generalWindow,
                                         procedureButtonStyle(context, "confirmation"), L"Finish");
}

// The texts, boxes and buttons are children of the window and go with it. Their pointers are
// cleared so that the null tests elsewhere do not pass on elements that no longer exist.
void GeneralProcedureFactory::removeGeneralWindow() {
    removeProcedureWindow(generalWindow);
    for (gui::IGUIStaticText*& t : generalTexts) t = nullptr;
    turnRateEdit = groundSpeedEdit = positionEdit = altitudeEdit = nullptr;
    generalBackButton = generalHelpButton = generalFinishButton = nullptr;
}

// The old window has to go first, because initGeneralWindow overwrites the pointers to it.
void GeneralProcedureFactory::OnScreenChanged() {
    removeGeneralWindow();
    initGeneralWindow();
}

void GeneralProcedureFactory::showGeneralValues() {
    if (turnRateEdit != nullptr) turnRateEdit->setText(formatGeneralValue(targetTurnRate).c_str());
    if (groundSpeedEdit != nullptr) groundSpeedEdit->setText(formatGeneralValue(groundSpeed).c_str());
    if (positionEdit != nullptr) positionEdit->setText(formatGeneralValue(positionTolerance).c_str());
    if (altitudeEdit != nullptr) altitudeEdit->setText(formatGeneralValue(altitudeTolerance).c_str());
}

// Nothing restores the fields on the way out, so edits accepted before Back are kept too; the
// return value only tells how the dialog was left.
bool GeneralProcedureFactory::generalDialog() {
    if (generalWindow == nullptr) return false;
    bool leaving = false;
    ProcedureDialogLoop loop;
    loop.onGuiEvent = [&](const SEvent& event, int& answer) {
        gui::IGUIElement* caller = event.GUIEvent.Caller;
        if (caller == nullptr) return;
        if (event.GUIEvent.EventType == gui::EGET_EDITBOX_CHANGED) {
            const std::wstring text = caller->getText();
            bool taken = true;
            if (caller == turnRateEdit) {
                // A refused text is replaced by the last accepted value: with 2.5 stored, typing
                // 2.5x brings back 2.5. An accepted text stays as typed, so "2." can stand in the
                // box on the way to 2.7.
                taken = takeOverGeneralText(text, targetTurnRate);
                if (!taken) caller->setText(formatGeneralValue(targetTurnRate).c_str());
            } else {
                // Picks the whole-number field that belongs to the box. Null means that another
                // element sent the event, and its text is left alone.
                int* value = caller == groundSpeedEdit  ? &groundSpeed
                             : caller == positionEdit   ? &positionTolerance
                             : caller == altitudeEdit   ? &altitudeTolerance
                                                        : nullptr;
                if (value != nullptr && !takeOverGeneralText(text, *value))
                    caller->setText(formatGeneralValue(*value).c_str());
            }
        } else if (event.GUIEvent.EventType == gui::EGET_BUTTON_CLICKED) {
            // Back finishes the pass it came in; Finish leaves at once.
            if (caller == generalBackButton) leaving = true;
            if (caller == generalHelpButton && context->screen != nullptr)
                context->screen->showHelpPage("GeneralProcedureSettings.hti");
            if (caller == generalFinishButton) answer = 1;
        }
    };
    loop.passEnd = [&](int& answer) {
        if (leaving) answer = 0;
    };
    return runProcedureDialog(context, generalWindow, generalBackButton, loop) == 1;
}

// Both outputs are emptied before the first exit, so a missing chart or edit box gives an empty
// result and not that of the previous search. Row n of the list belongs to the nth id, which lets
// a caller turn a selected row back into an element.
void GeneralProcedureFactory::findMatchingElements(gui::IGUIEditBox* edit, gui::IGUIListBox* list, std::list<int>& ids) {
    ids.clear();
    if (list != nullptr) list->clear();
    IChart* chart = context != nullptr && context->screen != nullptr ? context->screen->getChartContainer() : nullptr;
    if (edit == nullptr || chart == nullptr) return;
    const std::string text = convertStringToUpper(convertWStringToUtf8String(edit->getText()));
    ids = chart->getMatchingChartElements(text, 10);
    // unique drops only neighbouring duplicates, so the sort must come first: 7, 3, 7 becomes 3,
    // 7, 7 and then 3, 7.
    ids.sort();
    ids.unique();
    // The loop header has no increment: erase already returns the next position, and a further
    // step would skip an id.
    for (auto id = ids.begin(); id != ids.end();) {
        IChartElement* element = chart->getChartElement(*id);
        if (element == nullptr) {
            // No row for it, and no id either: the rows stay the ids' rows.
            id = ids.erase(id);
            continue;
        }
        if (list != nullptr)
            list->addItem(convertUtf8ToWString(element->getIndicatedLabel(true, context->unitConverter)).c_str());
        ++id;
    }
}

// The tolerances are held in feet, so 50 becomes 15.24 m; the ground speed stays in knots and is
// only widened to double.
void GeneralProcedureFactory::writeGeneralValues(IProcedure* procedure) {
    if (procedure == nullptr) return;
    procedure->targetTurnRate = targetTurnRate;
    procedure->targetGroundSpeed = static_cast<double>(groundSpeed);
    procedure->positionTolerance = positionTolerance * 0.3048;
    procedure->altitudeTolerance = altitudeTolerance * 0.3048;
    procedure->checkAltitude = true;
    procedure->checkCourse = true;
    procedure->checkGroundSpeed = false;
}

namespace {
template <typename T>
T readGeneralText(const std::wstring& text) {
    std::wistringstream in(text);
    T value{};
    // A failed read does not have to leave zero: a number too large for an int leaves the largest
    // int. The reset makes every failure give 0.
    if (!(in >> value)) value = T{};
    return value;
}

// Only the text is rounded, not the stored value: 2.1234567 is shown as 2.12346, and 3.0 as 3.
template <typename T>
std::wstring formatGeneral(T value) {
    std::wostringstream out;
    out << value;
    return out.str();
}
}  // namespace

// The check comes before the read because the stream alone would take a leading number and ignore
// the rest, reading 12abc as 12.
bool GeneralProcedureFactory::takeOverGeneralText(const std::wstring& text, double& value) {
    if (!isADouble(convertWStringToUtf8String(text))) return false;
    value = readGeneralText<double>(text);
    return true;
}

// The field's type selects the overload, so a decimal point passes for the turn rate but not here:
// 2.5 typed as ground speed leaves the speed unchanged.
bool GeneralProcedureFactory::takeOverGeneralText(const std::wstring& text, int& value) {
    if (!isAnInteger(convertWStringToUtf8String(text))) return false;
    value = readGeneralText<int>(text);
    return true;
}

std::wstring GeneralProcedureFactory::formatGeneralValue(double value) { return formatGeneral(value); }

std::wstring GeneralProcedureFactory::formatGeneralValue(int value) { return formatGeneral(value); }

// The sketch comes first because it yields the scale that places the icon, and because the icon
// has to lie on top of it.
void GeneralProcedureFactory::renderPreview(IndicatedProcedure* offer, core::rect<int> area) {
    if (offer == nullptr || context == nullptr || context->screen == nullptr) return;
    IChart* chart = context->screen->getChartContainer();
    IChartElement* element = chart != nullptr ? chart->getChartElement(offer->elementIndex) : nullptr;
    if (element == nullptr) return;
    IChartElementRenderer* renderer = findChartElementRenderer(context->getChartElementRenderer(), element->getType());
    if (renderer == nullptr) return;
    const float scale = renderer->renderSketch(element, area);
    // The scale is a divisor below, so zero, a negative value or NaN ends the preview here.
    if (std::isnan(scale) || scale <= 0.0f) return;

    const int x1 = area.UpperLeftCorner.X, y1 = area.UpperLeftCorner.Y;
    const int x2 = area.LowerRightCorner.X, y2 = area.LowerRightCorner.Y;
    // The icon's side s is a fifth of the square root of the area, and m is just over half the
    // icon's diagonal, its greatest extent from the centre at any rotation. For 400 by 400 pixels
    // s is 80 and m is 57.
    const int s = static_cast<int>(0.2 * std::sqrt(static_cast<double>(x2 - x1) * (y2 - y1)));
    const int m = static_cast<int>(0.5 * std::sqrt(2.0 * s * s) + 1);
    const int cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    // The reach: how far from the element the preview's inset corner lies.
    const ChartPosition origin = element->getPosition();
    // Dividing the corner's pixel offset from the centre by the scale gives its offset on the
    // chart. In the 400 by 400 case that is -143 pixels on both axes, so the reach is what about
    // 202 pixels stand for.
    const ChartPosition corner =
        Vector3df642ChartPosition(origin, core::vector3d<f64>((x1 + m - cx) / static_cast<double>(scale), 0.0,
                                                              (y1 + m - cy) / static_cast<double>(scale)));
    const double reach = calcDistance2(origin, corner);

    // The own aircraft only where a current fix puts it: a record kept after its source stopped,
    // or the start record of a sensor that never had a fix, would draw it at a made-up place.
    const auto* heading = defaultSensorRecord<Heading_Data>(ISensorData::HEADING);
    const auto* position = defaultSensorRecord<Position_Data>(ISensorData::POSITION);
    if (position == nullptr || planeTexture == nullptr || context->drawer == nullptr) return;
    const ChartPosition own{position->longitude, position->latitude};

    core::vector2d<int> centre;
    if (calcDistance2(origin, own) > reach) {
        // Beyond the sketch: at the edge towards the aircraft, moved inwards by the inset.
        const double bearing = calcBearing2(origin, own) * core::DEGTORAD64;
        // Screen Y grows downwards, hence the minus: bearing 0 gives (0, -1), up, and bearing 90
        // gives (1, 0), to the right.
        const core::vector2d<double> towards(std::sin(bearing), -std::cos(bearing));
        const core::vector2d<double> p1 = boxIntersection(core::rect<double>(x1, y1, x2, y2),
                                                          core::vector2d<double>((x1 + x2) / 2.0, (y1 + y2) / 2.0), towards);
        // A box of half-width m around the edge point is met by the ray back towards the centre.
        // With m = 57 and the edge point (400, 200) of that area, the icon's centre becomes (343,
        // 200).
        const core::vector2d<double> p2 =
            boxIntersection(core::rect<double>(p1.X - m, p1.Y - m, p1.X + m, p1.Y + m), p1, -towards);
        centre.set(static_cast<int>(p2.X), static_cast<int>(p2.Y));
    } else {
        const core::vector3d<f64> v = ChartPosition2Vector3df64(origin, own, 0.0, 10000.0);
        // Z changes sign because it grows to the north while screen Y grows downwards.
        centre.set(cx + static_cast<int>(scale * v.X), cy + static_cast<int>(-scale * v.Z));
    }
    // A missing heading does not suppress the icon; it is drawn with a rotation of 0.
    const double headingDegrees = heading != nullptr ? heading->heading : 0.0;
    context->drawer->draw(planeTexture, centre, core::dimension2d<s32>(s, s), static_cast<f32>(-headingDegrees),
                          core::vector2d<f32>(0.5f, 0.5f));
}

// A Vno of 0 is taken over, while a negative one leaves 120 knots. Earlier edits are overwritten;
// HoldingProcedureFactory::setup calls this at its start, so they do not carry over to the next
// setup.
void GeneralProcedureFactory::setGeneralStandardValues() {
    targetTurnRate = 2.5;
    groundSpeed = 120;
    AircraftValues aircraft;
    if (context != nullptr && context->currentAircraft != nullptr &&
        context->currentAircraft->getCurrentAircraftValues(aircraft) && aircraft.Vno >= 0)
        groundSpeed = aircraft.Vno;
    positionTolerance = 50;
    altitudeTolerance = 50;
    showGeneralValues();
}

// Position and altitude are filled independently, so the caller should preset all three outputs
// with usable fallbacks.
void GeneralProcedureFactory::fillAltAndPos(double& latitude, double& longitude, int& altitudeFeet) {
    if (const auto* position = defaultSensorRecord<Position_Data>(ISensorData::POSITION)) {
        latitude = position->latitude;
        longitude = position->longitude;
    }
    if (const auto* altitude = defaultSensorRecord<Altitude_Data>(ISensorData::ALTITUDE)) {
        const double feet = altitude->altitude / 0.3048;
        // Converting NaN or a value beyond int's range to int is undefined, so such readings are
        // dropped. The cast cuts towards zero: 100 m are 328.08 feet and give 328.
        if (std::isfinite(feet) && std::fabs(feet) < 1e9) altitudeFeet = static_cast<int>(feet);
    }
}
