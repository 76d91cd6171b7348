/*
 * Shows a glider pilot the glide ratio achieved, the ratio planned with and the arrival heights
 * that follow from each. Every frame, render reads the current sensor records, feeds the speeds
 * into two SampleHistory objects, averages them over 30 s, has calcValuesInto turn the results
 * into texts and draws these. Button clicks arrive through processEvent, which only stores the
 * entered ratio; the next frame picks it up through ratioInUse. The constructor creates the button
 * and the hidden dialog and calls oneSegment::hold, which the destructor balances with release.
 * The factory keeps the configured colour and hands it to each panel it creates.
 */
#include "panels/GlideInfoPanel.h"

#include <IGUIButton.h>
#include <IGUIEditBox.h>
#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IGUISkin.h>
#include <IGUIWindow.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cwchar>
#include <cstdlib>

#include "aircraft/Aircraft.h"
#include "aircraft/AircraftManager.h"
#include "common/IniFile.h"
#include "common/StringHelpers.h"
#include "common/TextHelpers.h"
#include "common/UnitConverter.h"
#include "common/mathUtils.h"
#include "common/timing.h"
#include "core/Context.h"
#include "core/IniEditor.h"
#include "core/Logger.h"
#include "core/StandardDialogs.h"
#include "fusion/Altitude_Data.h"
#include "fusion/GroundSpeed_Data.h"
#include "fusion/Position_Data.h"
#include "fusion/VerticalSpeed_Data.h"
#include "gui/ButtonStyle.h"
#include "gui/Drawer2D.h"
#include "gui/Skin.h"
#include "panels/GaugeDrawing.h"
#include "panels/OneSegmentPanel.h"
#include "panels/PanelManager.h"
#include "procedures/IProcedure.h"
#include "procedures/ProcedureManager.h"
#include "sensors/SensorManager.h"

using irr::core::rect;
using irr::video::SColor;

namespace {

// Brings the ground speed to the unit of the vertical speed, so that their quotient is a plain
// ratio: 60 knots become about 30.87 m/s.
constexpr double kKnotsToMetresPerSecond = 0.514444444;
// Where the search for three consecutive free element ids starts; the constructor counts up from
// here.
constexpr irr::s32 kFirstDialogId = 708639;

// Depth-first search that tests the element itself before its children, so a call on the root
// covers the whole GUI tree, hidden elements included.
bool idUsed(irr::gui::IGUIElement* element, irr::s32 id) {
    if (element->getID() == id) return true;
    for (irr::gui::IGUIElement* child : element->getChildren())
        if (idUsed(child, id)) return true;
    return false;
}

// Whole units of a magnitude: adding a half and truncating.
long long wholeUnits(double magnitude) {
    // Converting NaN or infinity to an integer is undefined, so they count as 0. The cap below
    // stays under the long long limit of about 9.22e18 for the same reason. 39.4 gives 39 and 39.5
    // gives 40; callers pass absolute values, as truncation would round negative ones wrongly.
    if (!std::isfinite(magnitude)) return 0;
    return static_cast<long long>(std::min(magnitude + 0.5, 9.0e18));
}

// Formats into out, reusing its storage, so that a frame whose texts have had their length
// allocates nothing.
void formatGlideText(std::wstring& out, const wchar_t* pattern, ...) {
    wchar_t buffer[96];
    va_list args;
    va_start(args, pattern);
    // The size is given in characters, not bytes. A text that does not fit returns a negative
    // count, which leaves out empty rather than cut off.
    const int n = std::vswprintf(buffer, sizeof buffer / sizeof buffer[0], pattern, args);
    va_end(args);
    out.assign(buffer, n < 0 ? 0 : static_cast<size_t>(n));
}

void signedAltitudeInto(std::wstring& out, double metres, const units::UnitConverter* units) {
    const double factor =
        units != nullptr ? units::UnitConverter::lengthFactors[units->defaultUnits[units::ALTITUDE] % 5][0] : 1.0;
    // The sign is written separately because wholeUnits works on magnitudes: -120.6 m without a
    // converter reads "-121".
    formatGlideText(out, L"%ls%lld", metres >= 0 ? L"+" : L"-", wholeUnits(std::fabs(metres) * factor));
}

}  // namespace

void SampleHistory::add(double value, double now) {
    // Values arriving too early are skipped, not merged. With an interval of 0.1 s, a display at
    // 60 frames per second stores about every seventh value. Times must not decrease, since the
    // trimming at the front relies on the oldest sample being there.
    if (samples.empty() || now - samples.back().time >= minimumInterval) samples.push_back({value, now});
    while (!samples.empty() && samples.front().time < now - maximumAge) samples.pop_front();
}

// Not const: samples before the window are gone for later calls too, so a wide window asked for
// after a narrow one finds only what the narrow one left.
double SampleHistory::average(double now, double window) {
    const double start = now - window;
    while (!samples.empty() && samples.front().time < start) samples.pop_front();
    // A window that is zero, negative or NaN cannot be divided by; the newest value stands in for
    // the mean.
    if (samples.empty() || !(window > 0)) return samples.empty() ? 0.0 : samples.back().value;
    // The three parts of the integral cover the window without a gap, so a short history is not
    // pulled towards 0. With a window of 10 s, now = 10 and samples 2 at 4 s and 4 at 8 s: 2 * 4 +
    // 3 * 4 + 4 * 2 = 28, mean 2.8. A single sample gives its own value.
    double integral = samples.front().value * (samples.front().time - start);
    for (size_t i = 1; i < samples.size(); ++i)
        integral += (samples[i - 1].value + samples[i].value) / 2 * (samples[i].time - samples[i - 1].time);
    integral += samples.back().value * (now - samples.back().time);
    return integral / window;
}

GlideInfoPanel::Values GlideInfoPanel::calcValues(int ratioInUse, double distance, double altitude, double groundSpeed,
                                                  double verticalSpeed, bool verticalSpeedCurrent,
                                                  const units::UnitConverter* units) {
    Values v;
    calcValuesInto(v, ratioInUse, distance, altitude, groundSpeed, verticalSpeed, verticalSpeedCurrent, units);
    return v;
}

void GlideInfoPanel::calcValuesInto(Values& v, int ratioInUse, double distance, double altitude, double groundSpeed,
                                    double verticalSpeed, bool verticalSpeedCurrent,
                                    const units::UnitConverter* units) {
    // Sinking has a negative vertical speed, so the minus sign makes a normal glide positive: 30
    // m/s forward and -1 m/s give 30, shown as "+1:30". Climbing gives a negative ratio. Near
    // level flight the quotient would explode, so 0 marks "no ratio".
    const double g = std::fabs(verticalSpeed) < 0.0001 ? 0.0 : -groundSpeed / verticalSpeed;
    // 0 is how render says that the location, position or altitude is unknown.
    const bool place = distance != 0.0 && altitude != 0.0;
    // The ratio test also keeps the division below from dividing by 0. From 1000 m, 20000 m away
    // at 1:40, 500 m are used up and the text is "+500".
    if (ratioInUse < 1 || !place)
        v.arrivalUsed = L"n/A";
    else
        signedAltitudeInto(v.arrivalUsed, altitude - distance / ratioInUse, units);
    if (g == 0.0)
        v.current = L"-";
    else
        formatGlideText(v.current, L"%ls1:%lld", g >= 0 ? L"+" : L"-", wholeUnits(std::fabs(g)));
    // Climbing or level flight has no arrival height. A negative result means the glide ends
    // short: 1000 m high, 30000 m away at 1:25 gives "-200".
    if (!place || !(g > 0.0001))
        v.arrivalNow = L"n/A";
    else
        signedAltitudeInto(v.arrivalNow, altitude - distance / g, units);
    // Without a current vertical speed there is nothing to average: no reading, not 0.
    if (!verticalSpeedCurrent) {
        v.verticalSpeed = L"n/A";
    } else {
        // Without a converter, row 0 is used, which is metres per second.
        const unsigned unit = units != nullptr ? units->defaultUnits[units::VERTICAL_SPEED] % 5 : 0;
        // Row 0 gets one decimal because its numbers are small, the other units whole numbers:
        // -0.84 reads "-0.8".
        const double magnitude = std::fabs(verticalSpeed) * units::UnitConverter::speedFactors[unit][0];
        // Fixed notation as the classic locale writes it; the program never sets another one.
        if (unit == 0)
            formatGlideText(v.verticalSpeed, L"%ls%.1f", verticalSpeed >= 0 ? L"+" : L"-", magnitude);
        else
            formatGlideText(v.verticalSpeed, L"%ls%lld", verticalSpeed >= 0 ? L"+" : L"-",
                            static_cast<long long>(std::llround(magnitude)));
    }
}

GlideInfoPanel::GlideInfoPanel(Context* context, SColor colour)
    : context(context),
      drawer(context->getDrawer()),
      driver(context->getIrrlichtDevice()->getVideoDriver()),
      env(context->getIrrlichtDevice()->getGUIEnvironment()),
      colour(colour) {
    const bool modernDark = context->skin != nullptr && context->skin->getMode() == Skin::MODERN_DARK;
    // Only a skin in another mode than modern dark supplies a style of its own; otherwise -1 is
    // passed.
    const irr::s32 style =
        modernDark || context->skin == nullptr ? -1 : context->skin->getButtonStyle(std::string("yellowVis"));
    // Size and caption are placeholders: render places the button, sets its text and makes it
    // visible.
    ratioButton = env->addButton(rect<int>(0, 0, 10, 10), nullptr, style, L"1:40");
    ratioButton->setVisible(false);
    oneSegment::hold();
    // Outside modern dark, the text takes the inverse of the panel colour: (0, 0, 128) gives (255,
    // 255, 127).
    textColour = modernDark && env->getSkin() != nullptr
                     ? env->getSkin()->getColor(irr::gui::EGDC_BUTTON_TEXT)
                     : SColor(255, 255 - colour.getRed(), 255 - colour.getGreen(), 255 - colour.getBlue());
    irr::gui::IGUIElement* root = env->getRootGUIElement();
    // The dialog's parts are fetched by id below, so an id already in use could return a foreign
    // element. All three must be free, and the search must run before the dialog adds its own.
    irr::s32 n = kFirstDialogId;
    while (idUsed(root, n) || idUsed(root, n + 1) || idUsed(root, n + 2)) ++n;
    dialog = addInputDialog(env, L"",
                            L"Please enter your inverse glide ratio (e.g. 40 for 1:40) or 0 for your aircraft's default "
                            L"glide ratio:",
                            L"0", true, true, n, n + 1, n + 2);
    // The lookup has to come before the edit box's id changes to -1. A part that is missing or of
    // another type becomes null, which the later code checks for.
    editBox = dynamic_cast<irr::gui::IGUIEditBox*>(root->getElementFromId(n, true));
    okButton = dynamic_cast<irr::gui::IGUIButton*>(root->getElementFromId(n + 1, true));
    cancelButton = dynamic_cast<irr::gui::IGUIButton*>(root->getElementFromId(n + 2, true));
    // The input system offers whole-number entry for edit boxes of id -1.
    if (editBox != nullptr) editBox->setID(-1);
    if (dialog != nullptr) {
        dialog->setVisible(false);
        if (auto* window = dynamic_cast<irr::gui::IGUIWindow*>(dialog)) window->setDraggable(false);
    }
}

GlideInfoPanel::~GlideInfoPanel() {
    // The GUI tree holds these elements and would keep them on screen after the panel is gone;
    // remove takes them out.
    if (ratioButton != nullptr) ratioButton->remove();
    if (dialog != nullptr) dialog->remove();
    oneSegment::release();
}

void GlideInfoPanel::OnPageChange() {
    // The button is a GUI element that stays visible by itself once shown. If the panel is still
    // on display, its next render shows it again.
    ratioButton->setVisible(false);
}

void GlideInfoPanel::OnHideGUI() {
    ratioButton->setVisible(false);
}

int GlideInfoPanel::ratioInUse() const {
    // 0 means nothing entered. A negative entry also takes precedence, and calcValuesInto then
    // answers "n/A" for the arrival height.
    if (enteredRatio != 0) return enteredRatio;
    AircraftManager* manager = context->aircraftManager;
    Aircraft* aircraft = manager != nullptr ? manager->getAircraft(manager->getCurrentAircraftIndex()) : nullptr;
    // 0 travels on as "no ratio": the button reads "1:0" and the arrival height "n/A".
    if (aircraft == nullptr) return 0;
    const double r = aircraft->inverseGlideRatio;
    // Rounds to the nearest whole ratio, 38.6 to 39; a value that is not finite cannot be rounded
    // and counts as unknown.
    return std::isfinite(r) ? static_cast<int>(std::lround(r)) : 0;
}

bool GlideInfoPanel::processEvent(irr::SEvent event) {
    if (event.EventType != irr::EET_GUI_EVENT || event.GUIEvent.EventType != irr::gui::EGET_BUTTON_CLICKED) return true;
    // Events are matched by the element's address. The null tests beside the comparisons keep an
    // event without a caller from matching a button that was not found.
    const irr::gui::IGUIElement* caller = event.GUIEvent.Caller;
    if (caller == ratioButton && dialog != nullptr) {
        dialog->setVisible(true);
        env->setFocus(editBox);
    } else if (caller == okButton && okButton != nullptr) {
        // Leading blanks skipped, read up to the first character that cannot continue the number;
        // a text without a number is 0 (the aircraft's ratio).
        const long typed = std::wcstol(editBox != nullptr ? editBox->getText() : L"", nullptr, 10);
        // long can be wider than int, so 99999999999 becomes 2147483647. The lower bound stops one
        // above INT_MIN, which shownRatio uses for "nothing shown yet".
        enteredRatio = static_cast<int>(std::clamp(typed, -2147483647L, 2147483647L));
        dialog->setVisible(false);
    } else if (caller == cancelButton && cancelButton != nullptr) {
        // Cancelling keeps the ratio in use; the typed text is not reset either.
        dialog->setVisible(false);
    }
    return true;
}

void GlideInfoPanel::render(rect<int> r) {
    SensorManager* sensors = context->sensorManager;
    auto* gs = gauge::currentRecord<GroundSpeed_Data>(sensors, ISensorData::GROUND_SPEED);
    auto* vs = gauge::currentRecord<VerticalSpeed_Data>(sensors, ISensorData::VERTICAL_SPEED);
    auto* position = gauge::currentRecord<Position_Data>(sensors, ISensorData::POSITION);
    auto* altitudeRecord = gauge::currentRecord<Altitude_Data>(sensors, ISensorData::ALTITUDE);
    const bool vsCurrent = vs != nullptr;

    double distance = 0.0, altitude = 0.0;
    IProcedure* procedure = context->procedureManager != nullptr ? context->procedureManager->getCurrentProcedure() : nullptr;
    // Everything is needed at once; if one part is missing, distance and altitude stay 0 and both
    // arrival texts become "n/A".
    if (procedure != nullptr && procedure->getType() != IProcedure::NULL_PROCEDURE && position != nullptr &&
        altitudeRecord != nullptr) {
        distance = calcDistance2(procedure->getLocationPosition(), ChartPosition{position->longitude, position->latitude});
        altitude = altitudeRecord->altitude;
    }
    const int ratio = ratioInUse();
    double groundSpeed = 0.0, verticalSpeed = 0.0;
    // Taken only as a pair, since a ratio needs both; otherwise zeros enter both histories.
    if (gs != nullptr && vs != nullptr) {
        groundSpeed = gs->groundSpeed * kKnotsToMetresPerSecond;
        verticalSpeed = vs->verticalSpeed;
    }
    // One clock reading serves both histories, so their samples share the same times and none lies
    // after the end of the window. Adding before averaging ensures there is a sample.
    const double now = getSecs();
    groundSpeeds.add(groundSpeed, now);
    verticalSpeeds.add(verticalSpeed, now);
    // The ratio is later formed from the two averages rather than averaged itself, as single
    // moments of almost level flight would give huge ratios.
    groundSpeed = groundSpeeds.average(now, 30.0);
    verticalSpeed = verticalSpeeds.average(now, 30.0);

    const bool modernDark = context->skin != nullptr && context->skin->getMode() == Skin::MODERN_DARK;
    if (modernDark && context->skin != nullptr) {
        context->skin->draw3DSunkenPane(nullptr, env->getSkin()->getColor(irr::gui::EGDC_3D_HIGH_LIGHT), true, true, r,
                                        nullptr);
    } else {
        ButtonTexture* background = oneSegment::get(context);
        // Leaves before the texts and the button are updated, so both keep their state from the
        // last complete frame; the speed samples are already stored.
        if (background == nullptr) {
            logLine("GlideInfoPanel: no background texture");
            return;
        }
        const SColor colours[4] = {colour, colour, colour, colour};
        background->drawButton(r, nullptr, colours, false);
    }

    calcValuesInto(values, ratio, distance, altitude, groundSpeed, verticalSpeed, vsCurrent, context->unitConverter);
    const float x = static_cast<float>(r.UpperLeftCorner.X), y = static_cast<float>(r.UpperLeftCorner.Y);
    const float w = static_cast<float>(r.getWidth()), h = static_cast<float>(r.getHeight());
    // Maps fractions of the panel to pixels. The order is left, right, top, bottom, unlike that of
    // rect. For a 200 by 100 panel at (10, 20), at(0.35, 0.65, 0.35, 0.65) spans x 80 to 140 and y
    // 55 to 85.
    const auto at = [&](float l, float rt, float t, float b) {
        return rect<int>(static_cast<int>(x + l * w), static_cast<int>(y + t * h), static_cast<int>(x + rt * w),
                         static_cast<int>(y + b * h));
    };
    irr::gui::IGUIFont* font = env->getSkin() != nullptr ? env->getSkin()->getFont() : nullptr;
    // The box is also the clip rectangle, so a long text cannot run into its neighbours. Without a
    // font, the texts are left out and the rest is still drawn.
    const auto text = [&](const wchar_t* t, const rect<int>& box, bool vcenter) {
        if (font != nullptr) font->draw(t, box, textColour, true, vcenter, &box);
    };
    text(L"Glide Ratio / Glide Alt.:", at(0.05f, 0.65f, 0.05f, 0.35f), false);
    text(values.current.c_str(), at(0.35f, 0.65f, 0.35f, 0.65f), true);
    text(values.arrivalUsed.c_str(), at(0.05f, 0.35f, 0.65f, 0.95f), true);
    text(values.arrivalNow.c_str(), at(0.35f, 0.65f, 0.65f, 0.95f), true);
    text(L"  Average\nVert. Speed:", at(0.675f, 0.95f, 0.05f, 0.65f), false);
    text(values.verticalSpeed.c_str(), at(0.65f, 0.95f, 0.65f, 0.95f), true);
    // Midway between the caption boxes, which end at 0.65 and start again at 0.675.
    const int lineX = static_cast<int>(x + 0.6625f * w);
    driver->draw2DLine(irr::core::position2d<int>(lineX, static_cast<int>(y + 0.05f * h)),
                       irr::core::position2d<int>(lineX, static_cast<int>(y + 0.95f * h)), textColour);
    ratioButton->setVisible(true);
    // Recomputed every frame so the button follows the panel when it moves or changes size; it
    // fills the cell left of the achieved ratio.
    ratioButton->setRelativePosition(at(0.05f, 0.35f, 0.35f, 0.65f));
    // The button's text only when the ratio changes: a frame allocates nothing for it.
    if (ratio != shownRatio) {
        shownRatio = ratio;
        std::wstring caption;
        formatGlideText(caption, L"1:%d", ratio);
        ratioButton->setText(caption.c_str());
    }
}

void GlideInfoPanelFactory::loadSetupFromIni(IniFile* ini, std::string section) {
    const auto component = [&](const char* key) {
        // Keeps the low eight bits, so 300 becomes 44 and -1 becomes 255; text without a number
        // gives 0.
        return static_cast<irr::u32>(std::strtol(ini->get(section, key).c_str(), nullptr, 10)) & 0xFFu;
    };
    colour = SColor(255, component("Color.R"), component("Color.G"), component("Color.B"));
}

bool GlideInfoPanelFactory::setup(IniFile* ini, std::string section) {
    if (context == nullptr || context->panelManager == nullptr) return false;
    // Describes one colour setting whose default matches the factory's initial colour. The commas
    // inside that default are escaped because plain ones separate the fields.
    return context->panelManager->runIniSetup(ini, section, L"Color,Select Color,0\\,0\\,128,COLOR_RGB;");
}

IPanel* GlideInfoPanelFactory::Create() {
    // The colour is copied, so a later change of the setup affects only panels created afterwards.
    // The caller receives the new panel.
    auto* panel = new GlideInfoPanel(context, colour);
    panel->factory = this;
    return panel;
}

void GlideInfoPanelFactory::renderPreview(rect<int> r) {
    if (context == nullptr || context->getIrrlichtDevice() == nullptr) return;
    irr::gui::IGUIEnvironment* env = context->getIrrlichtDevice()->getGUIEnvironment();
    const bool modernDark = context->skin != nullptr && context->skin->getMode() == Skin::MODERN_DARK;
    SColor textColour(255, 255 - colour.getRed(), 255 - colour.getGreen(), 255 - colour.getBlue());
    // Draws without creating a panel, so it needs neither sensors nor GUI elements. Unlike in
    // render, a missing background does not end the drawing; the name still appears.
    if (modernDark && context->skin != nullptr && env->getSkin() != nullptr) {
        context->skin->draw3DSunkenPane(nullptr, env->getSkin()->getColor(irr::gui::EGDC_3D_HIGH_LIGHT), true, true, r,
                                        nullptr);
        textColour = env->getSkin()->getColor(irr::gui::EGDC_BUTTON_TEXT);
    } else if (ButtonTexture* background = oneSegment::get(context)) {
        const SColor colours[4] = {colour, colour, colour, colour};
        background->drawButton(r, nullptr, colours, false);
    }
    irr::gui::IGUIFont* font = env->getSkin() != nullptr ? env->getSkin()->getFont() : nullptr;
    if (font != nullptr) {
        const irr::core::dimension2d<irr::u32> size = font->getDimension(L"GlideInfo");
        // The name is drawn only if it is smaller than the preview in both directions; a tiny
        // preview shows just the background.
        if (static_cast<int>(size.Width) < r.getWidth() && static_cast<int>(size.Height) < r.getHeight())
            font->draw(L"GlideInfo", r, textColour, true, true, &r);
    }
    // The drawer is shared through the context, so it is left at opaque white and does not tint
    // what is drawn next.
    if (context->getDrawer() != nullptr) context->getDrawer()->setColor(SColor(255, 255, 255, 255));
}
