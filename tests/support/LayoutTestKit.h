#pragma once
// What the layout element tests share: a null device of 1000 x 625 pixels (screen unit 790.57)
// with an extendable skin whose extensions record what they are asked to draw, a parent element
// that records the events climbing the tree, a manual clock, and pointer events.
#include <IEventReceiver.h>
#include <IGUIElement.h>
#include <IGUIEnvironment.h>
#include <IGUISkin.h>
#include <IrrlichtDevice.h>
#include <irrlicht.h>

#include <vector>

#include "gui/AggregateSkinExtension.h"
#include "gui/Drawer2D.h"
#include "gui/IAggregatableSkinExtension.h"
#include "gui/IExtendableSkin.h"
#include "gui/ScrollBarSkinExtension.h"
#include "common/timing.h"

namespace layoutkit {

// Ids under which the fixture's skin files its extensions.
constexpr irr::s32 HIGHLIGHT_ID = 1;
constexpr irr::s32 BAR_ID = 2;
constexpr irr::s32 PANE_ID = 3;
constexpr irr::s32 NO_EXTENSION_ID = 77;

struct RecordingHighlight : IAggregatableSkinExtension {
    RecordingHighlight(IExtendableSkin* skin) : IAggregatableSkinExtension(skin, true, true) {}
    void drawHighlight(irr::gui::IGUIElement* element, const irr::core::rect<irr::s32>&,
                       const irr::core::rect<irr::s32>*) override {
        calls.push_back({'A', element});
    }
    void drawPressedHighlight(irr::gui::IGUIElement* element, const irr::core::rect<irr::s32>&,
                              const irr::core::rect<irr::s32>*) override {
        calls.push_back({'P', element});
    }
    struct Call {
        char kind;  // 'A' active, 'P' pressed
        irr::gui::IGUIElement* element;
    };
    std::vector<Call> calls;
};

struct RecordingBar : ScrollBarSkinExtension {
    // Handle share 0.25 of the bar, at most 0.1 screen units long.
    explicit RecordingBar(IExtendableSkin* skin)
        : ScrollBarSkinExtension(skin, {irr::video::SColor(0xFFFFFFFF), irr::video::SColor(0xFF000000)}, 0.1f, 0.25f) {}
    void drawScrollbar(irr::gui::IGUIElement*, const irr::core::rect<int>& handle, const irr::core::rect<int>& bar,
                       const irr::core::rect<int>*) override {
        handles.push_back(handle);
        bars.push_back(bar);
    }
    std::vector<irr::core::rect<int>> handles;
    std::vector<irr::core::rect<int>> bars;
};

struct RecordingPane : AggregateSkinExtension {
    explicit RecordingPane(IExtendableSkin* skin)
        : AggregateSkinExtension(skin, false, true, nullptr, nullptr, false) {}
    void drawSunkenPane(irr::gui::IGUIElement* element, const irr::core::rect<int>& rect,
                        const irr::core::rect<int>*) override {
        panes.push_back({element, rect});
    }
    struct Pane {
        irr::gui::IGUIElement* element;
        irr::core::rect<int> rect;
    };
    std::vector<Pane> panes;
};

// A plain parent that records every event its children pass up, then passes it on itself.
class RecordingParent : public irr::gui::IGUIElement {
public:
    RecordingParent(irr::gui::IGUIEnvironment* environment, const irr::core::rect<irr::s32>& rectangle)
        : irr::gui::IGUIElement(irr::gui::EGUIET_ELEMENT, environment, environment->getRootGUIElement(), -1,
                                rectangle) {
        drop();  // the root owns it
    }
    bool OnEvent(const irr::SEvent& event) override {
        events.push_back(event);
        return irr::gui::IGUIElement::OnEvent(event);
    }
    // The GUI events of the given type, in arrival order.
    std::vector<irr::SEvent::SGUIEvent> gui(irr::gui::EGUI_EVENT_TYPE type) const {
        std::vector<irr::SEvent::SGUIEvent> out;
        for (const irr::SEvent& e : events)
            if (e.EventType == irr::EET_GUI_EVENT && e.GUIEvent.EventType == type) out.push_back(e.GUIEvent);
        return out;
    }
    size_t mouse(irr::EMOUSE_INPUT_EVENT type) const {
        size_t n = 0;
        for (const irr::SEvent& e : events)
            if (e.EventType == irr::EET_MOUSE_INPUT_EVENT && e.MouseInput.Event == type) ++n;
        return n;
    }
    std::vector<irr::SEvent> events;
};

inline irr::SEvent mouseEvent(irr::EMOUSE_INPUT_EVENT type, irr::s32 x, irr::s32 y, float wheel = 0.f) {
    irr::SEvent event{};
    event.EventType = irr::EET_MOUSE_INPUT_EVENT;
    event.MouseInput.Event = type;
    event.MouseInput.X = x;
    event.MouseInput.Y = y;
    event.MouseInput.Wheel = wheel;
    event.MouseInput.ButtonStates = type == irr::EMIE_LMOUSE_LEFT_UP ? 0 : irr::EMBSM_LEFT;
    return event;
}

class LayoutFixture {
public:
    LayoutFixture()
        : device(irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2d<irr::u32>(1000, 625))),
          clockScope(clock) {
        if (!device) return;
        env = device->getGUIEnvironment();
        drawer = new Drawer2D(device);
        base = env->createSkin(irr::gui::EGST_WINDOWS_CLASSIC);
        skin = new IExtendableSkin(base, drawer);
        highlight = new RecordingHighlight(skin);
        bar = new RecordingBar(skin);
        pane = new RecordingPane(skin);
        skin->registerExtension(highlight, HIGHLIGHT_ID);
        skin->registerExtension(bar, BAR_ID);
        skin->registerExtension(pane, PANE_ID);
        env->setSkin(skin);
        parent = new RecordingParent(env, irr::core::rect<irr::s32>(0, 0, 1000, 625));
    }
    ~LayoutFixture() {
        if (!device) return;
        env->clear();
        env->setSkin(base);
        skin->drop();
        base->drop();
        delete drawer;
        device->drop();
    }
    LayoutFixture(const LayoutFixture&) = delete;
    LayoutFixture& operator=(const LayoutFixture&) = delete;

    // Pointer input as the user gives it: the environment hands it to the element under the
    // pointer (or the focused one), which passes it up the tree.
    bool post(irr::EMOUSE_INPUT_EVENT type, irr::s32 x, irr::s32 y, float wheel = 0.f) {
        return env->postEventFromUser(mouseEvent(type, x, y, wheel));
    }
    // One frame 40 ms after the last.
    void frame() {
        clock.advanceMilliSecs(40);
        env->drawAll();
    }

    ManualClock clock{1000000};  // start at 1 s, so the first speed sample has a time step
    irr::IrrlichtDevice* device;
    ScopedClock clockScope;
    irr::gui::IGUIEnvironment* env = nullptr;
    Drawer2D* drawer = nullptr;
    irr::gui::IGUISkin* base = nullptr;
    IExtendableSkin* skin = nullptr;
    RecordingHighlight* highlight = nullptr;
    RecordingBar* bar = nullptr;
    RecordingPane* pane = nullptr;
    RecordingParent* parent = nullptr;
};

}  // namespace layoutkit
