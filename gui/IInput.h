#pragma once
// One text input method (an on-screen keyboard, the swipe input, the hardware keyboard).
#include <IEventReceiver.h>
#include <SColor.h>
#include <dimension2d.h>
#include <rect.h>

class IInput {
public:
    // Draws the method while it is shown for a focused edit box.
    virtual void render() = 0;
    // Sees events first while shown: false means the event was used and goes no further.
    virtual bool processEvent(const irr::SEvent& event) = 0;
    // It became the shown method.
    virtual void OnSelect() = 0;
    virtual void setColor(irr::video::SColor color) = 0;
    // It is no longer shown.
    virtual void OnDeSelect() = 0;
    virtual bool isPreferredInput(int editBoxId) = 0;
    // Where the input system's change key goes while the method is shown, for a key of about
    // the given size: inside what the method covers anyway, so that the key hides nothing of the
    // window the method serves; the method keeps that place free of its own drawing and touch.
    // An empty rectangle, the default, leaves the key where it is.
    virtual irr::core::rect<irr::s32> placeChangeKey(const irr::core::dimension2d<irr::s32>& size) {
        (void)size;
        return {};
    }
    // The part of the screen the method draws on and takes touches in while it is shown, so that
    // the window it serves can keep its buttons out of it; empty for a method that draws nothing.
    virtual irr::core::rect<irr::s32> getCoveredArea() const { return {}; }
    virtual ~IInput() = default;
};
