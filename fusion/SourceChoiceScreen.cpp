/*
 * Runs the modal screen on which the user picks between the internal GPS and an external Bluetooth
 * device, then writes the pick to the settings file. The GUI is built from the INI text below, and
 * the external side goes through an IExternalDeviceChoice, with NoDevices standing in when the
 * context supplies none. Lambdas given to the screen loop share the local flags closed and
 * abandoned: OK sets the first, a screen change the second, and either one ends the loop. The
 * settings are saved after the loop and only if the screen was not abandoned, and the GUI objects
 * are then taken down in a fixed order.
 */
#include "fusion/SourceChoiceScreen.h"

#include <irrlicht.h>

#include <cstdlib>
#include <memory>

#include "common/IniFile.h"
#include "core/Context.h"
#include "core/EventReceiver.h"
#include "core/IExternalDevices.h"
#include "core/Logger.h"
#include "core/ScreenLoop.h"
#include "fusion/IConfigSaveCallback.h"
#include "gui/CMBox.h"
#include "gui/GUI.h"
#include "gui/GUIUtils.h"

// The Id values are the keys that runSourceChoiceScreen looks up, so both must change together.
// EleCount matches the seven sections E0 to E6. The two check boxes name each other as exclusive
// counterparts, and the list, the discovery button and the note share visibility domain 1, the
// number in the Hides entry of btCheck.
const char* const guiGPSCoose =
    "EleCount=7\n"
    "Ratio=0.95\n"
    "[E0]\nId=selText\nType=Text\nRect=0.03125,0.03125,0.96875,0.09375\nText=Select\\ source\\ of\\ gps\\ data:\n"
    "HAlign=Center\nVAlign=Center\nVisibilityDomain=0\n"
    "[E1]\nId=intCheck\nType=CheckBox\nRect=0.03125,0.125,0.96875,0.1875\nText=Internal\\ gps\\ only\nDefault=1\n"
    "ExclusiveCounterParts=btCheck\nHides=-1\nSwitches=-1\nHAlign=\nVAlign=\nVisibilityDomain=0\n"
    "[E2]\nId=btCheck\nType=CheckBox\nRect=0.03125,0.21875,0.96875,0.28125\n"
    "Text=External\\ gps\\ (via\\ bluetooth)\nDefault=0\nExclusiveCounterParts=intCheck\nHides=1\nSwitches=-1\n"
    "HAlign=\nVAlign=\nVisibilityDomain=0\n"
    "[E3]\nId=btList\nType=ListBox\nRect=0.03125,0.3125,0.96875,0.625\nText=\nHAlign=\nVAlign=\nVisibilityDomain=1\n"
    "[E4]\nId=discoveryBut\nType=Button\nRect=0.03125,0.65625,0.96875,0.71875\nText=Start\\ Discovery\nHAlign=\n"
    "VAlign=\nVisibilityDomain=1\n"
    "[E5]\nId=infoText\nType=Text\nRect=0.03125,0.75,0.96875,0.875\n"
    "Text=Note:\\ Internal\\ gps\\ will\\ be\\ used\\ automatically\\ as\\ soon\\ as\\ external\\ gps\\ becomes\\ "
    "unavailable.\nHAlign=Center\nVAlign=Center\nVisibilityDomain=1\n"
    "[E6]\nId=okBut\nType=Button\nRect=0.03125,0.90625,0.96875,0.96875\nText=Ok\nHAlign=\nVAlign=\n"
    "VisibilityDomain=0\n";

namespace {

// A null element or one of another type counts as unchecked. The type is tested first because the
// static_cast itself verifies nothing.
bool checked(irr::gui::IGUIElement* element) {
    return element != nullptr && element->getType() == irr::gui::EGUIET_CHECK_BOX &&
           static_cast<irr::gui::IGUICheckBox*>(element)->isChecked();
}

// Without the sensor links there is no Bluetooth to search or to connect to.
class NoDevices : public IExternalDeviceChoice {
public:
    explicit NoDevices(irr::IrrlichtDevice* device) : device(device) {}
    void initFromExtConfig(IniFile&) override {}
    void storeExtConfig(IniFile&) override {}
    void runDiscovery() override { say(L"Error: Bluetooth® not available or switched off."); }
    // Returning false keeps the screen open after OK, so the user can still switch to another
    // source.
    bool runConnectionCheck(std::string&, std::string&) override {
        say(L"Error: No Bluetooth® device selected.");
        return false;
    }

private:
    void say(const wchar_t* text) {
        if (device != nullptr) new CMBox(device, text, 0.75f, 0.75f, L"OK", nullptr);
    }
    irr::IrrlichtDevice* device;
};

}  // namespace

bool runSourceChoiceScreen(Context* context, IConfigSaveCallback* configSaveCallback, SourceChoice& choice) {
    irr::IrrlichtDevice* device = context->getIrrlichtDevice();
    irr::gui::IGUIEnvironment* environment = device->getGUIEnvironment();
    const irr::core::dimension2du size = device->getVideoDriver()->getScreenSize();
    const int w = static_cast<int>(size.Width), h = static_cast<int>(size.Height);
    const std::string path = context->getPath("data/extSensorConfig.ini");
    IniFile file(path);
    // atoi yields 0, the internal mode, for text that does not start with a number.
    int mode = std::atoi(file.get("", "mode").c_str());

    irr::gui::IGUIWindow* backdrop = environment->addWindow(irr::core::rect<int>(0, 0, w, h), false, L"", nullptr, -1);
    backdrop->setDrawTitlebar(false);
    // An Irrlicht window removes itself when its close button is clicked. Hiding the button keeps
    // the pointer valid until the removal at the end.
    backdrop->getCloseButton()->setVisible(false);
    backdrop->setDraggable(false);
    IniFile definition;
    definition.setFromString(guiGPSCoose);
    irr::gui::IGUIElement* window =
        addWindowForRatio(environment, &definition, irr::core::rect<int>(5, 5, w - 5, h - 5), true, nullptr, -1);
    if (window == nullptr) {
        backdrop->remove();
        return false;
    }
    if (window->getType() == irr::gui::EGUIET_WINDOW) static_cast<irr::gui::IGUIWindow*>(window)->setDraggable(false);
    const irr::core::rect<int> area = window->getRelativePosition();
    // The rectangle takes corner coordinates, not a size: in a window 700 wide the content runs
    // from x = 10 to x = 680.
    auto screen = std::make_unique<GUI>(environment, &definition,
                                        irr::core::rect<int>(10, 10, area.getWidth() - 20, area.getHeight() - 20),
                                        window, true);
    irr::gui::IGUIElement* intCheck = screen->getElement("intCheck");
    irr::gui::IGUIElement* btCheck = screen->getElement("btCheck");
    irr::gui::IGUIElement* listElement = screen->getElement("btList");
    irr::gui::IGUIElement* discovery = screen->getElement("discoveryBut");
    irr::gui::IGUIElement* ok = screen->getElement("okBut");
    auto* list = listElement != nullptr && listElement->getType() == irr::gui::EGUIET_LIST_BOX
                     ? static_cast<irr::gui::IGUIListBox*>(listElement)
                     : nullptr;
    if (ok != nullptr) environment->setFocus(ok);
    if (list != nullptr) list->setItemHeight(context->getRecommendedButtonHeight());
    // The list may be null here if the definition has no list box of that id. A context without
    // external devices and a createChoice that returns null both lead to NoDevices, so devices can
    // be used below without a test.
    std::unique_ptr<IExternalDeviceChoice> devices =
        context->externalDevices ? context->externalDevices->createChoice(context, list) : nullptr;
    if (!devices) devices = std::make_unique<NoDevices>(device);
    devices->initFromExtConfig(file);
    EventReceiver* receiver = context->eventReceiver;
    // Kept so that the caller's back button can be restored; OK takes its place only while this
    // screen runs.
    irr::gui::IGUIButton* previousBack = receiver != nullptr ? receiver->getBackButton() : nullptr;
    if (receiver != nullptr && ok != nullptr && ok->getType() == irr::gui::EGUIET_BUTTON) {
        receiver->setBackButton(static_cast<irr::gui::IGUIButton*>(ok));
    }

    bool closed = false, abandoned = false;
    // With both boxes checked the internal one wins, giving 0; with neither checked the result is
    // 2.
    auto currentMode = [&] { return checked(intCheck) ? 0 : checked(btCheck) ? 1 : 2; };
    ScreenLoopOptions loop;
    loop.clearColour = irr::video::SColor(0xff808080);
    loop.keepRunning = [&] { return !closed && !abandoned; };
    loop.events = ModalEvents::AllQueued;
    loop.eventsToScreen = true;
    loop.onEvent = [&](const irr::SEvent& event) {
        // Events that arrive after the decision are dropped, so a second OK click cannot start
        // another connection check.
        if (closed || abandoned || event.EventType != irr::EET_GUI_EVENT) return;
        screen->Update(event.GUIEvent);
        if (event.GUIEvent.EventType == irr::gui::EGET_BUTTON_CLICKED) {
            if (event.GUIEvent.Caller == discovery) {
                devices->runDiscovery();
            } else if (event.GUIEvent.Caller == ok) {
                // A nonzero result means a screen change, which has to win over OK: nothing is
                // checked or stored then.
                if (context->runModalFrameWork() != 0) {
                    abandoned = true;
                    return;
                }
                showState(device, L"Please wait...");
                if (mode == 1) {
                    // The check works on copies, so a failed one leaves the caller's choice as it
                    // was. closed also stays false then, and the user can try again.
                    std::string name = choice.deviceName, address = choice.deviceAddress;
                    if (devices->runConnectionCheck(name, address)) {
                        choice.deviceName = name;
                        choice.deviceAddress = address;
                        choice.externalEnabled = choice.deviceKnown = true;
                        closed = true;
                    }
                } else {
                    // Modes 0 and 2 both end here. The name, address and deviceKnown of an earlier
                    // external device are kept.
                    choice.externalEnabled = false;
                    closed = true;
                }
            }
        }
        // Refreshed after the event is handled, so an OK click acts on the mode left by the GUI
        // event before it.
        mode = currentMode();
    };
    loop.frameWork = ModalFrameWork::BeforeDraw;
    loop.onFrameWork = [&](int screenChange) {
        if (screenChange != 0) abandoned = true;
        return abandoned;
    };
    runScreenLoop(context, loop);

    // Must come before the window is removed, since the receiver may still hold the OK button that
    // goes with it.
    if (receiver != nullptr) receiver->setBackButton(previousBack);
    if (!abandoned) {
        showState(device, L"Please wait...");
        // This part also runs when the device stopped without OK. The boxes are then stored as
        // they stand, while the choice structure keeps its old values.
        const int stored = currentMode();
        file.set("", "mode", std::to_string(stored));
        // Writes into the same IniFile that is saved next, so it has to precede save. In the other
        // modes the device entries already in the file are left alone.
        if (stored == 1) devices->storeExtConfig(file);
        // A failed save is logged and the callback is not told, but the function still returns
        // true because the choice holds for the running program.
        if (!file.save(path)) {
            logLine("The source choice could not be saved to " + path);
        } else if (configSaveCallback != nullptr) {
            configSaveCallback->OnConfigSaved();
        }
    }
    // Taken down from user to owner: devices was given the list box, screen was built inside
    // window, and backdrop lies behind them.
    devices.reset();
    screen.reset();
    window->remove();
    backdrop->remove();
    return !abandoned;
}
