/*
 * Lets the user set a GDL90 sensor's roll and pitch offsets and its altitude interpretation on a
 * full-screen page with a live attitude gauge. The page is built once, hidden, from a landscape or
 * portrait definition, and is built anew when the screen changes. OnCalibrate fills it with the
 * sensor's current values, shows it and runs a modal loop whose event handler writes each edit
 * straight into the sensor. Confirming therefore only closes the page, while cancelling or a
 * pending screen change puts back the values kept at the start. Elements missing from the
 * definition are null pointers, which the code that uses them has to allow for.
 */
#include "sensors/GDL90CalibrationScreen.h"

#include <irrlicht.h>

#include <cmath>
#include <locale>
#include <sstream>

#include "gui/CMBox.h"
#include "core/Context.h"
#include "core/EventReceiver.h"
#include "core/ICalibrationGauges.h"
#include "core/IScreenServices.h"
#include "core/ScreenLoop.h"
#include "sensors/GDL90Sensor.h"
#include "gui/GUI.h"
#include "gui/GUIUtils.h"
#include "common/IniFile.h"
#include "gui/Skin.h"
#include "common/flightMath.h"
#include "common/timing.h"

using namespace irr;

namespace {

constexpr const char* kLandscapeDefinition = "media/GUI/gdl90Calib.gui";
constexpr const char* kPortraitDefinition = "media/GUI/gdl90Calib_portrait.gui";
// The general setting with the address of the maker's own sensor unit.
constexpr const char* kProductPageKey = "makerPageAddress";

const wchar_t* const kTalosHint = L"Please use the free Talos A-EFIS app for calibration.";
const wchar_t* const kNotConnected = L"Error: GDL90 interface in use but no GDL90 device connected.";

// The element of the id when it is of the expected kind: a definition that puts another kind
// under a known id must not be used as the wrong type.
template <class Element>
Element* lookUp(GUI* gui, const char* id, gui::EGUI_ELEMENT_TYPE type) {
    // A null gui, an unknown id and an element of another kind all end as null, so callers need a
    // single check.
    gui::IGUIElement* element = gui != nullptr ? gui->getElement(id) : nullptr;
    return element != nullptr && element->getType() == type ? static_cast<Element*>(element) : nullptr;
}

// The style number is stored as the button's element id, so that id cannot tell the buttons apart;
// the event handler compares pointers instead.
void setStyle(Context* context, gui::IGUIButton* button, const char* style) {
    if (button != nullptr && context->skin != nullptr) button->setID(context->skin->getButtonStyle(style));
}

// The element itself counts as inside, and a null element, such as no focus at all, gives false.
bool isInside(gui::IGUIElement* element, const gui::IGUIElement* ancestor) {
    for (; element != nullptr; element = element->getParent())
        if (element == ancestor) return true;
    return false;
}

}  // namespace

// The position in this array is the value stored in the sensor: choosing "MSL" sets
// altitudeInterpretation to 1. Reordering the labels would change what a stored value means.
const wchar_t* const GDL90CalibrationScreen::interpretationLabels[3] = {L"Auto", L"MSL", L"WGS84 Ellipsoid"};

GDL90CalibrationScreen::GDL90CalibrationScreen(Context* context, GDL90Sensor* sensor)
    : context(context), sensor(sensor) {
    // Read once here, so a rebuild keeps the address. Without a context it stays empty and build()
    // makes no window.
    if (context != nullptr) productPage = IniFile(context->getPath("data/config.ini")).get("", kProductPageKey);
    build();
}

// Hiding a page that is still open reaches into the context for the back button and the focus, so
// the context has to outlive this object.
GDL90CalibrationScreen::~GDL90CalibrationScreen() {
    hide();
    removeScreen();
}

// Only the text is rounded to one decimal; the caller's value keeps its precision. An offset of
// 2.04 shows as 2.0, and a step of 1.0 makes it 3.04, shown as 3.0. The classic locale writes a
// decimal point whatever the system language, which readEditBox relies on.
void GDL90CalibrationScreen::putInEditBox(gui::IGUIEditBox* box, double value) {
    if (box == nullptr) return;
    std::wostringstream text;
    text.imbue(std::locale::classic());
    text.setf(std::ios::fixed, std::ios::floatfield);
    text.precision(1);
    text << value;
    box->setText(text.str().c_str());
}

// Takes the longest number at the start of the text and ignores what follows: "2.5x" gives 2.5,
// and "1,5" gives 1 because a comma ends the number. Empty text or a lone minus sign gives 0,
// which happens while a negative number is being typed.
double GDL90CalibrationScreen::readEditBox(const wchar_t* text) {
    if (text == nullptr) return 0.0;
    std::wistringstream in(text);
    in.imbue(std::locale::classic());
    double value = 0.0;
    // An overflowing number fails the extraction too: it is no usable offset either.
    if (!(in >> value) || !std::isfinite(value)) return 0.0;
    return value;
}

void GDL90CalibrationScreen::rebuild() {
    // The order matters: hide() recognises its own back button by comparing it with bcancel, which
    // removeScreen() sets to null.
    hide();
    removeScreen();
    build();
}

// Expects that no page exists, since window and gui are overwritten without being released.
// Without a device or GUI environment it returns early, and show(), hide() and OnCalibrate() take
// the null window as having no page.
void GDL90CalibrationScreen::build() {
    IrrlichtDevice* device = context != nullptr ? context->device : nullptr;
    gui::IGUIEnvironment* env = device != nullptr ? device->getGUIEnvironment() : nullptr;
    if (env == nullptr) return;
    const core::dimension2du size = device->getVideoDriver()->getScreenSize();
    const core::rect<s32> screen(0, 0, static_cast<s32>(size.Width), static_cast<s32>(size.Height));

    window = env->addWindow(screen, false, L"", nullptr, -1);
    // Our own reference: the pointer stays valid even if the GUI tree is cleared behind us.
    window->grab();
    // The engine's own close button would take the window out of the GUI tree without passing
    // through cancel, so neither the old values nor the back button would be restored.
    window->getCloseButton()->setVisible(false);
    window->setDrawTitlebar(false);
    window->setDrawBackground(false);
    window->setDraggable(false);

    IniFile definition;
    readIniWithAssetSupport(device->getFileSystem(),
                            context->getPath(context->portrait ? kPortraitDefinition : kLandscapeDefinition),
                            definition);
    gui = new GUI(env, &definition, screen, window, false);

    eroll = lookUp<gui::IGUIEditBox>(gui, "eroll", gui::EGUIET_EDIT_BOX);
    epitch = lookUp<gui::IGUIEditBox>(gui, "epitch", gui::EGUIET_EDIT_BOX);
    brollplus = lookUp<gui::IGUIButton>(gui, "brollplus", gui::EGUIET_BUTTON);
    brollminus = lookUp<gui::IGUIButton>(gui, "brollminus", gui::EGUIET_BUTTON);
    bpitchplus = lookUp<gui::IGUIButton>(gui, "bpitchplus", gui::EGUIET_BUTTON);
    bpitchminus = lookUp<gui::IGUIButton>(gui, "bpitchminus", gui::EGUIET_BUTTON);
    calt = lookUp<gui::IGUIComboBox>(gui, "calt", gui::EGUIET_COMBO_BOX);
    bgetonline = lookUp<gui::IGUIButton>(gui, "bgetonline", gui::EGUIET_BUTTON);
    bcancel = lookUp<gui::IGUIButton>(gui, "bcancel", gui::EGUIET_BUTTON);
    bok = lookUp<gui::IGUIButton>(gui, "bok", gui::EGUIET_BUTTON);

    const struct {
        gui::IGUIButton* button;
        const char* style;
    } styles[] = {{brollplus, "roll_leftNormal"},  {brollminus, "roll_rightNormal"}, {bpitchplus, "pitch_downNormal"},
                  {bpitchminus, "pitch_upNormal"}, {bcancel, "cancellation"},        {bok, "confirmation"}};
    for (const auto& s : styles) setStyle(context, s.button, s.style);
    for (gui::IGUIButton* step : {brollplus, brollminus, bpitchplus, bpitchminus})
        if (step != nullptr) step->setText(L"");

    // The engine's combo box has no row height of its own: its pop-up rows follow the font.
    if (calt != nullptr) {
        for (const wchar_t* label : interpretationLabels) calt->addItem(label);
        // The row index equals the interpretation value, so no translation is needed; without a
        // sensor the first row, "Auto", is selected.
        calt->setSelected(sensor != nullptr ? sensor->getAltitudeInterpretation() : 0);
    }

    // The gauge is drawn square: the largest square in the definition's rectangle keeps it round
    // on screens of other proportions.
    attitudeRect = makeQuadratic(gui->getSpecialRectangle("sattitude"));

    const GDL90Sensor::Flavor flavor = sensor != nullptr ? sensor->getFlavor() : GDL90Sensor::Generic;
    if (flavor == GDL90Sensor::Talos) {
        if (gui::IGUIElement* hint = gui->getElement("thint")) hint->setText(kTalosHint);
    }
    // The pointer to the maker's unit only where it can lead somewhere: not for devices that
    // bring their own calibration, and not without an address the browser may open.
    const bool offerProductPage =
        flavor != GDL90Sensor::Talos && flavor != GDL90Sensor::Levil && isOpenableWebAddress(productPage);
    if (gui::IGUIElement* pointer = gui->getElement("tad")) pointer->setVisible(offerProductPage);
    if (bgetonline != nullptr) bgetonline->setVisible(offerProductPage);

    // Starts hidden because show() returns at once for a visible window and would then skip taking
    // over the back button and the focus.
    window->setVisible(false);
}

// Can be called repeatedly, or when nothing was built. remove() detaches the window from the GUI
// tree and drop() returns the reference taken in build(). The element pointers are cleared because
// their targets go away with the window.
void GDL90CalibrationScreen::removeScreen() {
    delete gui;
    gui = nullptr;
    if (window != nullptr) {
        window->remove();
        window->drop();
        window = nullptr;
    }
    eroll = epitch = nullptr;
    brollplus = brollminus = bpitchplus = bpitchminus = bgetonline = bcancel = bok = nullptr;
    calt = nullptr;
    attitudeRect = core::rect<int>(0, 0, 0, 0);
}

// Unlike lookUp, this does not check the kind of element, so a caller must do so before casting.
gui::IGUIElement* GDL90CalibrationScreen::getElement(const std::string& id) const {
    return gui != nullptr ? gui->getElement(id) : nullptr;
}

void GDL90CalibrationScreen::show() {
    // A second call while visible must do nothing: it would save bcancel as the previous back
    // button, and hide() would then hand back this page's own button instead of the earlier one.
    if (window == nullptr || window->isVisible()) return;
    EventReceiver* receiver = context->eventReceiver;
    previousBackButton = receiver != nullptr ? receiver->getBackButton() : nullptr;
    window->setVisible(true);
    if (receiver != nullptr) receiver->setBackButton(bcancel);
    gui::IGUIEnvironment* env = context->device->getGUIEnvironment();
    env->getRootGUIElement()->bringToFront(window);
    env->setFocus(window);
}

void GDL90CalibrationScreen::hide() {
    if (window == nullptr || !window->isVisible()) return;
    window->setVisible(false);
    EventReceiver* receiver = context->eventReceiver;
    // The earlier button is put back only if ours is still registered, so a button someone else
    // set in the meantime is kept.
    if (receiver != nullptr && receiver->getBackButton() == bcancel) receiver->setBackButton(previousBackButton);
    previousBackButton = nullptr;
    gui::IGUIEnvironment* env = context->device->getGUIEnvironment();
    // Focus left in a hidden edit box would keep sending the keyboard there. Focus outside this
    // window is not touched.
    if (isInside(env->getFocus(), window)) env->setFocus(nullptr);
}

// Screen size and orientation are read only while building, so a change of either needs a new
// page.
void GDL90Sensor::OnScreenChanged() {
    if (calibScreen) calibScreen->rebuild();
}

bool GDL90Sensor::OnCalibrate() {
    IrrlichtDevice* device = context != nullptr ? context->device : nullptr;
    if (device == nullptr || device->getGUIEnvironment() == nullptr) return true;
    if (!connected) {
        new CMBox(device, kNotConnected, 0.75f, 0.75f, L"OK", nullptr);
        return true;
    }
    GDL90CalibrationScreen* screen = calibScreen.get();
    if (screen == nullptr || screen->window == nullptr) return true;

    // Copies for undoing, as edits take effect at once: with a roll offset of 2.0, two presses of
    // the plus button make it 4.0, and cancelling sets 2.0 again.
    const double keptRoll = rollOffset;
    const double keptPitch = pitchOffset;
    const int keptInterpretation = altitudeInterpretation;
    const auto restore = [&] { setCalibration(keptRoll, keptPitch, keptInterpretation); };
    // The page is reused between calls, so its fields may still show values from a cancelled
    // session and are refilled each time.
    GDL90CalibrationScreen::putInEditBox(screen->eroll, rollOffset);
    GDL90CalibrationScreen::putInEditBox(screen->epitch, pitchOffset);
    if (screen->calt != nullptr) screen->calt->setSelected(altitudeInterpretation);

    IScreenServices* services = context->screen;
    // The gauges receive a pointer to this local copy, so the overlay has to be switched off
    // before the function returns.
    core::rect<int> attitudeArea = screen->attitudeRect;
    ICalibrationGauges* gauges = context->calibrationGauges.get();
    if (gauges != nullptr) gauges->setAttitudeIndicatorOverlay(true, &attitudeArea);
    screen->show();

    // One offset step: the sum is written back so the box shows what is used.
    const auto step = [](double& offset, gui::IGUIEditBox* box, double delta) {
        offset += delta;
        GDL90CalibrationScreen::putInEditBox(box, offset);
    };

    bool open = true;
    ScreenLoopOptions loop;
    loop.clearColour = video::SColor(0xFF808080);
    loop.keepRunning = [&] { return open; };
    loop.events = ModalEvents::UntilStopped;
    loop.eventsToScreen = true;
    loop.onEvent = [&](const SEvent& event) {
        if (event.EventType != EET_GUI_EVENT) return;
        // The caller is only compared with the screen's elements, never dereferenced.
        const gui::IGUIElement* caller = event.GUIEvent.Caller;
        if (caller == nullptr) return;
        switch (event.GUIEvent.EventType) {
            case gui::EGET_COMBO_BOX_CHANGED:
                // The engine reports -1 when no row is selected, which is no valid interpretation,
                // so the old one is kept.
                if (caller == screen->calt && screen->calt->getSelected() >= 0)
                    altitudeInterpretation = screen->calt->getSelected();
                break;
            case gui::EGET_EDITBOX_CHANGED:
                // The box is not rewritten here, unlike after a step, so the text stays as typed.
                // Typing "-3" passes through an offset of 0 before it becomes -3.
                if (caller == screen->eroll) rollOffset = GDL90CalibrationScreen::readEditBox(screen->eroll->getText());
                if (caller == screen->epitch)
                    pitchOffset = GDL90CalibrationScreen::readEditBox(screen->epitch->getText());
                break;
            case gui::EGET_BUTTON_CLICKED:
                if (caller == screen->bcancel) {
                    // Only the sensor's values are put back; the fields keep the abandoned text
                    // until the next opening refills them.
                    restore();
                    open = false;
                } else if (caller == screen->bok) {
                    open = false;
                } else if (caller == screen->brollplus) {
                    step(rollOffset, screen->eroll, 1.0);
                } else if (caller == screen->brollminus) {
                    step(rollOffset, screen->eroll, -1.0);
                } else if (caller == screen->bpitchplus) {
                    step(pitchOffset, screen->epitch, 1.0);
                } else if (caller == screen->bpitchminus) {
                    step(pitchOffset, screen->epitch, -1.0);
                } else if (caller == screen->bgetonline && !screen->productPage.empty()) {
                    // The message is optional, the browser is started without it too, and the page
                    // stays open.
                    if (services != nullptr)
                        services->setMessage(this, std::wstring(L"Browser starting..."), IScreenServices::GREY, 5000);
                    context->gotoURL(screen->productPage);
                }
                break;
            default:
                break;
        }
    };
    loop.stopAfterEvents = true;
    loop.sensors = ScreenLoopOptions::SENSORS_AFTER_EVENTS;
    // A pending screen change: the screen is abandoned and the change goes ahead.
    loop.onFrameWork = [&](int screenChange) {
        if (screenChange != 0) restore();
        return screenChange != 0;
    };
    loop.renderAfterGUI = true;
    loop.textInput = true;
    loop.screenshot = true;
    loop.passEnd = [] { delay(10); };
    runScreenLoop(context, loop);

    // Reached by every way out of the loop, so the back button, the focus and the gauge overlay
    // are given back after a screen change as well.
    screen->hide();
    if (gauges != nullptr) gauges->setAttitudeIndicatorOverlay(false, nullptr);
    return true;
}
