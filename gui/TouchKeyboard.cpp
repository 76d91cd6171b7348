#include "TouchKeyboard.h"

#include <ITexture.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include "FlexibleFont.h"
#include "ICommonAppContext.h"
#include "flightMath.h"
#include "timing.h"

using namespace irr;

TouchKey::TouchKey(ICommonAppContext* contextIn, wchar_t characterIn, wchar_t shiftedCharacterIn, EKEY_CODE keyIn,
                   const core::rect<int>& rectangleIn, video::ITexture* textureIn)
    : context(contextIn),
      character(characterIn),
      shiftedCharacter(shiftedCharacterIn),
      key(keyIn),
      rectangle(rectangleIn),
      texture(textureIn) {}

bool TouchKey::processMouseEvent(const SEvent::SMouseInput& mouse, bool* inside) {
    // The engine's isPointInside includes all four edges; neighbouring keys share an edge, so
    // the right and bottom ones belong to the next key.
    const bool in = mouse.X >= rectangle.UpperLeftCorner.X && mouse.X < rectangle.LowerRightCorner.X &&
                    mouse.Y >= rectangle.UpperLeftCorner.Y && mouse.Y < rectangle.LowerRightCorner.Y;
    if (inside) *inside = in;
    if (in) {
        if (mouse.Event == EMIE_LMOUSE_PRESSED_DOWN) {
            pressed = true;
            pressTime = getSecs();
            return true;
        }
        if (mouse.Event == EMIE_LMOUSE_LEFT_UP) {
            pressed = false;
            return true;
        }
        return false;
    }
    const bool wasPressed = pressed;
    pressed = false;
    leftButtonHeld = mouse.isLeftPressed();
    return wasPressed;
}

SEvent::SKeyInput TouchKey::getEvent() const {
    SEvent::SKeyInput event{};
    event.Char = character;
    event.Key = key;
    event.PressedDown = pressed;
    event.Shift = false;
    event.Control = false;
    return event;
}

bool TouchKey::render(FlexibleFont* font, bool drawBackground, video::SColor colour) {
    IrrlichtDevice* device = context ? context->getIrrlichtDevice() : nullptr;
    video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr;
    if (!driver) return false;
    video::SColor background = colour;
    if (drawBackground) {
        if (pressed) {
            background =
                video::SColor(255, colour.getRed() * 3 / 4, colour.getGreen() * 3 / 4, colour.getBlue() * 3 / 4);
        }
        const video::SColor outline(background.getAlpha(), background.getRed() / 2, background.getGreen() / 2,
                                    background.getBlue() / 2);
        driver->draw2DRectangle(background, rectangle);
        driver->draw2DRectangleOutline(rectangle, outline);
    }
    if (texture) {
        const core::dimension2d<u32> size = texture->getOriginalSize();
        if (size.Width > 0 && size.Height > 0) {
            const core::rect<s32> target =
                makeXic(rectangle, static_cast<float>(size.Width) / static_cast<float>(size.Height));
            driver->draw2DImage(texture, target,
                                core::rect<s32>(0, 0, static_cast<s32>(size.Width), static_cast<s32>(size.Height)),
                                nullptr, nullptr, true);
        }
    } else if (font && character > 31) {
        // Dark text on light keys, light text on dark ones.
        const u32 luminance =
            (background.getRed() * 299 + background.getGreen() * 587 + background.getBlue() * 114) / 1000;
        const video::SColor text = luminance > 127 ? video::SColor(255, 0, 0, 0) : video::SColor(255, 255, 255, 255);
        const wchar_t shown[2] = {character, 0};
        font->draw(shown, rectangle, text, true, true);
    }
    return false;
}

void TouchKey::setRectangle(const core::rect<int>& rectangleIn) {
    rectangle = rectangleIn;
}

TouchKeyboard::TouchKeyboard(ICommonAppContext*, video::SColor colorIn, const KeyboardDefinition& layoutIn)
    : color(colorIn), layout(layoutIn) {}

bool TouchKeyboard::isPreferredInput(int editBoxId) {
    return layout.preferredEditBoxIds.count(editBoxId) != 0;
}
