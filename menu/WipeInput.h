#pragma once
// Swipe character input for short identifiers and numbers on a touch screen without a keyboard:
// swiping up or down the strip at the right edge runs the last character of the focused edit box
// through its character set; three keys in the top right corner append a character, delete the
// last one and confirm; a box left of the strip shows the text being edited.
#include <SColor.h>
#include <rect.h>

#include "gui/IInput.h"

namespace irr {
class IrrlichtDevice;
namespace gui {
class ICursorControl;
class IGUIEnvironment;
}  // namespace gui
namespace video {
class IVideoDriver;
}
}  // namespace irr
class Drawer2D;
class ICommonAppContext;
class TouchKey;

class WipeInput : public IInput {
public:
    // sensitivity: characters passed per strip height.
    WipeInput(ICommonAppContext* context, irr::video::SColor color, int sensitivity);
    ~WipeInput() override;
    WipeInput(const WipeInput&) = delete;
    WipeInput& operator=(const WipeInput&) = delete;

    void render() override;
    // False when the event hit a key or the strip (used here), true when it goes on.
    bool processEvent(const irr::SEvent& event) override;
    void OnSelect() override;
    void setColor(irr::video::SColor newColor) override;
    void OnDeSelect() override;
    // Integer, decimal, text and destination fields.
    bool isPreferredInput(int editBoxId) override;
    // The foot of the strip, as large as the three keys; the strip ends above it.
    irr::core::rect<irr::s32> placeChangeKey(const irr::core::dimension2d<irr::s32>& size) override;
    // The column at the right edge that holds the three keys, the text box and the strip.
    irr::core::rect<irr::s32> getCoveredArea() const override;

    const irr::core::rect<irr::s32>& getStrip() const { return strip; }
    float getDimFactor() const { return dimFactor; }
    bool isDragging() const { return dragging; }

private:
    void chooseSet();
    void emitEvent(TouchKey* key);
    void postKeyStroke(wchar_t character, int keyCode);

    ICommonAppContext* context;
    irr::video::IVideoDriver* driver = nullptr;
    [[maybe_unused]] Drawer2D* drawer = nullptr;
    irr::IrrlichtDevice* device = nullptr;
    [[maybe_unused]] irr::gui::ICursorControl* cursor = nullptr;
    irr::gui::IGUIEnvironment* env = nullptr;
    irr::s32 screenWidth = 0;
    irr::s32 screenHeight = 0;
    irr::video::SColor color;
    TouchKey* appendKey = nullptr;
    TouchKey* backspaceKey = nullptr;
    TouchKey* enterKey = nullptr;
    irr::core::rect<irr::s32> strip;
    // The set and key codes of the focused edit box.
    const wchar_t* characters = nullptr;
    const int* keyCodes = nullptr;
    int setLength = 0;
    int* keyCodesLetters = nullptr;
    int* keyCodesInt = nullptr;
    int* keyCodesDouble = nullptr;
    bool dragging = false;
    int startIndex = 0;
    int startY = 0;
    int sensitivity;
    float dimFactor = 1.0f;
    int bw = 0;
    int bh = 0;
};
