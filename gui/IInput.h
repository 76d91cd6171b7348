#pragma once
// One text input method (an on-screen keyboard, the swipe input, the hardware keyboard).
#include <IEventReceiver.h>
#include <SColor.h>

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
    virtual ~IInput() = default;
};
