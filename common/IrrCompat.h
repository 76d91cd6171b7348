#pragma once
// What our code uses of engine features that this Irrlicht build (Debian 1.8.5, desktop OpenGL)
// does not have. Everything that would name a missing engine symbol goes through here.
#include <IEventReceiver.h>
#include <Keycodes.h>
#include <irrArray.h>
#include <matrix4.h>

namespace irr {
namespace video {
class IImage;
class IVideoDriver;
}  // namespace video
}  // namespace irr

namespace irrcompat {

// The browser-back key has no name in this engine's key table; other engine builds deliver it
// with the Windows virtual-key code, which is what we compare against.
constexpr irr::EKEY_CODE KEY_BROWSER_BACK = static_cast<irr::EKEY_CODE>(0xA6);

// Touch input. The desktop engine delivers no touch events, so nothing feeds the touch handlers
// of the map, the side view and the 3D view in the running program: their mouse rules give the
// whole single-finger behaviour, and the two-finger pinch is not available (a pointer is one
// finger). The handlers take these records so that a platform with touch events, and the
// tests, can drive them. touchFromMouse() turns a left-button mouse event into finger 0; the
// program does not feed it to the handlers, which would see the pointer twice.
enum ETOUCH_INPUT_EVENT { ETIE_PRESSED_DOWN = 0, ETIE_LEFT_UP, ETIE_MOVED };

struct STouchInput {
    int ID = 0;
    int X = 0;
    int Y = 0;
    ETOUCH_INPUT_EVENT Event = ETIE_MOVED;
};

// Finger 0 from a left-button press, a left-button release, or a move while the left button is
// held; false for every other event.
bool touchFromMouse(const irr::SEvent& event, STouchInput* touch);

// The engine has no application events: the low-memory warning is a user event of our own,
// made when the memory watcher (common/MemoryWatcher.h) sees memory run short. The event receiver
// frees memory on it and hands it to nobody else.
constexpr irr::s32 kMemoryWarningUserData = 0x4D454D57;  // "MEMW"

inline irr::SEvent memoryWarningEvent() {
    irr::SEvent event{};
    event.EventType = irr::EET_USER_EVENT;
    event.UserEvent.UserData1 = kMemoryWarningUserData;
    event.UserEvent.UserData2 = 0;
    return event;
}

inline bool isMemoryWarning(const irr::SEvent& event) {
    return event.EventType == irr::EET_USER_EVENT && event.UserEvent.UserData1 == kMemoryWarningUserData &&
           event.UserEvent.UserData2 == 0;
}

// Loads the images of a file (one per page or frame). This engine reads one image per file;
// the array is empty when the file cannot be read. The caller drops every image.
irr::core::array<irr::video::IImage*> createImagesFromFile(irr::video::IVideoDriver* driver, const char* fileName);

// The rotation of a matrix in degrees. This engine's getRotationDegrees takes no scale and is
// wrong for a scaled matrix, so the scale is divided out of the rows first.
inline irr::core::vector3df getRotationDegrees(const irr::core::matrix4& m) {
    const irr::core::vector3df scale = m.getScale();
    if (scale.X == 0.f || scale.Y == 0.f || scale.Z == 0.f) return m.getRotationDegrees();
    irr::core::matrix4 unscaled(m);
    const irr::f32 inverse[3] = {1.f / scale.X, 1.f / scale.Y, 1.f / scale.Z};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) unscaled(row, column) *= inverse[row];
    return unscaled.getRotationDegrees();
}

}  // namespace irrcompat
