#pragma once
// The engine's null device for GUI logic tests, and input as the pilot makes it, posted through
// the device so that it takes the same way as real input.
#include <irrlicht.h>

// A null device of the given size, dropped at the end of the test.
struct NullDevice {
    irr::IrrlichtDevice* device;
    explicit NullDevice(irr::core::dimension2d<irr::u32> size = irr::core::dimension2d<irr::u32>(1280, 720))
        : device(irr::createDevice(irr::video::EDT_NULL, size)) {}
    ~NullDevice() {
        if (device) device->drop();
    }
    NullDevice(const NullDevice&) = delete;
    NullDevice& operator=(const NullDevice&) = delete;
    irr::gui::IGUIEnvironment* env() const { return device->getGUIEnvironment(); }
    irr::gui::IGUIElement* root() const { return env()->getRootGUIElement(); }
};

// One keystroke: the key goes down and up again.
inline void postKeystroke(irr::IrrlichtDevice* device, irr::EKEY_CODE key) {
    irr::SEvent event{};
    event.EventType = irr::EET_KEY_INPUT_EVENT;
    event.KeyInput.Key = key;
    for (const bool down : {true, false}) {
        event.KeyInput.PressedDown = down;
        device->postEventFromUser(event);
    }
}

// A left click at the point: the pointer moves there, the button goes down and up again.
inline void postClick(irr::IrrlichtDevice* device, irr::core::position2d<irr::s32> at) {
    irr::SEvent event{};
    event.EventType = irr::EET_MOUSE_INPUT_EVENT;
    event.MouseInput.X = at.X;
    event.MouseInput.Y = at.Y;
    event.MouseInput.Event = irr::EMIE_MOUSE_MOVED;
    device->postEventFromUser(event);
    event.MouseInput.Event = irr::EMIE_LMOUSE_PRESSED_DOWN;
    event.MouseInput.ButtonStates = irr::EMBSM_LEFT;
    device->postEventFromUser(event);
    event.MouseInput.Event = irr::EMIE_LMOUSE_LEFT_UP;
    event.MouseInput.ButtonStates = 0;
    device->postEventFromUser(event);
}
