#pragma once
// Answering a modal form from inside its own loop: the form's loop waits for the next frame through
// the program clock, and the hooked clock runs the test's step there.
#include <irrlicht.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Context.h"
#include "GuiTreeSearch.h"
#include "gui/Skin.h"
#include "common/timing.h"

// A manual clock that runs a hook whenever the program waits for the next frame.
class HookedClock : public ManualClock {
public:
    using ManualClock::ManualClock;
    void sleepMicroseconds(uint64_t us) override {
        ManualClock::sleepMicroseconds(us);
        if (onSleep) onSleep();
    }
    std::function<void()> onSleep;
};

// Posts a click on the shown button of the skin style; false while none is on screen.
inline bool clickButton(Context& context, const char* style) {
    irr::IrrlichtDevice* device = context.getIrrlichtDevice();
    const irr::s32 id = context.skin->getButtonStyle(std::string(style));
    std::vector<irr::gui::IGUIElement*> all;
    collect(device->getGUIEnvironment()->getRootGUIElement(), all);
    for (irr::gui::IGUIElement* e : all) {
        bool shown = true;
        for (irr::gui::IGUIElement* up = e; up; up = up->getParent()) shown = shown && up->isVisible();
        if (e->getType() != irr::gui::EGUIET_BUTTON || e->getID() != id || !shown) continue;
        irr::SEvent event{};
        event.EventType = irr::EET_GUI_EVENT;
        event.GUIEvent.Caller = e;
        event.GUIEvent.EventType = irr::gui::EGET_BUTTON_CLICKED;
        device->postEventFromUser(event);
        return true;
    }
    return false;
}
