/*
 * Stands in for two engine features: it rewrites left-button mouse events as single-finger touch
 * records, and wraps the loading of one image in an array.
 */
#include "common/IrrCompat.h"

#include <IVideoDriver.h>

namespace irrcompat {

// The record is written after all checks have passed, so on false the caller's touch keeps its old
// contents.
bool touchFromMouse(const irr::SEvent& event, STouchInput* touch) {
    if (event.EventType != irr::EET_MOUSE_INPUT_EVENT || !touch) return false;
    const irr::SEvent::SMouseInput& mouse = event.MouseInput;
    ETOUCH_INPUT_EVENT kind;
    switch (mouse.Event) {
        case irr::EMIE_LMOUSE_PRESSED_DOWN:
            kind = ETIE_PRESSED_DOWN;
            break;
        case irr::EMIE_LMOUSE_LEFT_UP:
            kind = ETIE_LEFT_UP;
            break;
        case irr::EMIE_MOUSE_MOVED:
            // A move without the left button is hovering, which has no touch counterpart.
            if (!mouse.isLeftPressed()) return false;
            kind = ETIE_MOVED;
            break;
        default:
            return false;
    }
    touch->ID = 0;
    touch->X = mouse.X;
    touch->Y = mouse.Y;
    touch->Event = kind;
    return true;
}

irr::core::array<irr::video::IImage*> createImagesFromFile(irr::video::IVideoDriver* driver, const char* fileName) {
    irr::core::array<irr::video::IImage*> images;
    if (!driver || !fileName) return images;
    // A failed load gives a null pointer, which is kept out of the array.
    if (irr::video::IImage* image = driver->createImageFromFile(fileName)) images.push_back(image);
    return images;
}

}  // namespace irrcompat
