// The Help buttons of the settings forms of the forwarding, receiving and replay sensors: each
// shows its page in the manual window, the manual's Ok returns to the form, and the form still
// works afterwards.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <functional>
#include <string>
#include <vector>

#include "ModalFormClicks.h"
#include "PanelManagerProbe.h"
#include "QuietAppFolder.h"
#include "TempDir.h"
#include "app/AppContext.h"
#include "common/IniFile.h"
#include "gui/CHyperTextElement.h"
#include "panels/PanelManager.h"
#include "sensors/LogFileSensor.h"
#include "sensors/SensorManager.h"
#include "sensors/UDPForwarder.h"
#include "sensors/UDPSensorFactory.h"

namespace {

// Posts a click on the shown button with this text; false while none is on screen.
bool clickButtonWithText(Context& context, const wchar_t* text) {
    // Walks the whole element tree from the root, so it finds buttons of any open window. The
    // first match in that order gets the click, and true means only that the event was posted.
    irr::IrrlichtDevice* device = context.getIrrlichtDevice();
    std::vector<irr::gui::IGUIElement*> all;
    collect(device->getGUIEnvironment()->getRootGUIElement(), all);
    for (irr::gui::IGUIElement* e : all) {
        // An element's own flag stays set when a window around it is hidden, so the parents up to
        // the root must be visible as well.
        bool shown = true;
        for (irr::gui::IGUIElement* up = e; up; up = up->getParent()) shown = shown && up->isVisible();
        if (e->getType() != irr::gui::EGUIET_BUTTON || !shown || e->getText() == nullptr ||
            std::wstring(e->getText()) != text)
            continue;
        irr::SEvent event{};
        event.EventType = irr::EET_GUI_EVENT;
        event.GUIEvent.Caller = e;
        event.GUIEvent.EventType = irr::gui::EGET_BUTTON_CLICKED;
        device->postEventFromUser(event);
        return true;
    }
    return false;
}

template <class Factory>
Factory* sensorFactory(SensorManager& manager) {
    // Returns the first factory that is a Factory or derives from it; the caller has to check for
    // null.
    for (unsigned i = 0; i < manager.getSensorFactoryCount(); ++i)
        if (auto* f = dynamic_cast<Factory*>(manager.getSensorFactory(i))) return f;
    return nullptr;
}

TEST(HelpButtons, SettingsFormsShowTheirPageAndComeBack) {
    HookedClock clock{1000000};
    // Declared after the clock it installs, so it is destroyed first.
    ScopedClock scoped(clock);
    TempDir dir;
    seedQuietAppFolder(dir);
    NullDeviceApp app;
    app.device = createQuietNullDevice(1280, 720);
    ASSERT_NE(app.device, nullptr);
    Context& context = app.start(dir);
    SensorManager& sensors = *context.sensorManager;
    PanelManager& panels = *context.panelManager;

    UDPForwarderFactory* forwarder = nullptr;
    // There is no early exit here: with several matches the last one would be kept.
    for (int i = 0; i < sensors.getForwarderFactoryCount(); ++i)
        if (auto* f = dynamic_cast<UDPForwarderFactory*>(sensors.getForwarderFactory(i))) forwarder = f;
    ASSERT_NE(forwarder, nullptr);
    auto* receiver = sensorFactory<UDPSensorFactory>(sensors);
    auto* replay = sensorFactory<LogFileSensorFactory>(sensors);
    ASSERT_NE(receiver, nullptr);
    ASSERT_NE(replay, nullptr);

    IniFile ini;
    struct Form {
        const char* screen;
        std::function<bool()> run;
        const char* page;
    };
    // The lambdas capture by reference and run only inside this test, while ini and the factories
    // are alive.
    const Form forms[] = {
        {"network receiver", [&] { return receiver->setup(&ini, "S1"); }, "Forwarding.hti"},
        {"network forwarder", [&] { return forwarder->setup(); }, "Forwarding.hti"},
        {"replay", [&] { return replay->setup(&ini, "S2"); }, "Forwarding.hti"},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.screen);
        // The three forms expect the same page, so the manual goes back to the index first.
        // Otherwise the page left by the previous form would pass for this one's.
        panels.getManualText()->gotoFile("index.hti", nullptr);
        // Help first; in the manual, look and press Ok; back in the form, Cancel.
        int step = 0;
        std::string shown;
        // form.run() comes back only when the form has closed, so the clicks are made from inside
        // its waiting, each time the clock is asked to sleep. The step moves on only once its
        // click has been posted, so Help is pressed once. Cancel waits until the manual is hidden
        // again.
        clock.onSleep = [&] {
            if (step == 0 && clickButtonWithText(context, L"Help")) step = 1;
            if (step == 1 && panels.isManualVisible()) {
                // The page name is read before Ok is posted, while the manual is still showing.
                shown = panels.getManualText()->getDocument().getCurrentFile();
                irr::SEvent ok{};
                ok.EventType = irr::EET_GUI_EVENT;
                ok.GUIEvent.Caller = PanelManagerProbe::manualOkButton(panels);
                ok.GUIEvent.EventType = irr::gui::EGET_BUTTON_CLICKED;
                context.getIrrlichtDevice()->postEventFromUser(ok);
                step = 2;
            } else if (step == 2 && !panels.isManualVisible() && clickButton(context, "cancellation")) {
                step = 3;
            }
        };
        // False is the answer of a cancelled form.
        EXPECT_FALSE(form.run());
        // The hook refers to step and shown, which end with this pass of the loop.
        clock.onSleep = nullptr;
        // Step 3 is reached only through Help, Ok and Cancel in that order, so a form that gave up
        // early fails here.
        EXPECT_EQ(step, 3);
        EXPECT_EQ(shown, form.page);
        EXPECT_FALSE(panels.isManualVisible());
    }
}

}  // namespace
