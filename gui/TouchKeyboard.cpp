#include "gui/TouchKeyboard.h"

#include <IGUIEditBox.h>
#include <IGUIEnvironment.h>
#include <ITexture.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <cmath>

#include "gui/Drawer2D.h"
#include "gui/FlexibleFont.h"
#include "common/ICommonAppContext.h"
#include "gui/InputSystem.h"
#include "common/flightMath.h"
#include "common/timing.h"

using namespace irr;

namespace {
const video::SColor black(255, 0, 0, 0);
const video::SColor opaqueWhite(255, 255, 255, 255);

// Half away from zero, as std::round does.
s32 roundToInt(double value) {
    return static_cast<s32>(std::round(value));
}

std::wstring labelOf(wchar_t character) {
    return character ? std::wstring(1, character) : std::wstring();
}

bool isLowerCaseLatinLetter(wchar_t character) {
    return character >= L'a' && character <= L'z';
}

// Keys whose press must never be turned into a replacement of the character typed before.
bool replacesNothing(EKEY_CODE key) {
    return key == KEY_BACK || key == KEY_RETURN || key == KEY_SHIFT || key == KEY_LEFT || key == KEY_RIGHT;
}

core::dimension2d<u32> sizeOf(const core::rect<s32>& r) {
    return core::dimension2d<u32>(static_cast<u32>(std::max(0, r.getWidth())),
                                  static_cast<u32>(std::max(0, r.getHeight())));
}
}  // namespace

TouchKey::TouchKey(ICommonAppContext* contextIn, wchar_t characterIn, wchar_t shiftedCharacterIn, EKEY_CODE keyIn,
                   const core::rect<s32>& rectangleIn, video::ITexture* textureIn)
    : context(contextIn),
      drawer(contextIn ? contextIn->getDrawer() : nullptr),
      driver(nullptr),
      character(characterIn),
      label(labelOf(characterIn)),
      shiftedCharacter(shiftedCharacterIn),
      shiftedLabel(labelOf(shiftedCharacterIn)),
      keyCode(keyIn),
      rectangle(rectangleIn),
      icon(textureIn),
      event{} {
    IrrlichtDevice* device = context ? context->getIrrlichtDevice() : nullptr;
    driver = device ? device->getVideoDriver() : nullptr;
    event.Char = character;
    event.Key = keyCode;
    event.PressedDown = false;
    event.Shift = false;
    event.Control = false;
}

bool TouchKey::isInside(s32 x, s32 y) const {
    // Neighbouring keys share their edges: the right and bottom ones belong to the next key.
    return x >= rectangle.UpperLeftCorner.X && x < rectangle.LowerRightCorner.X && y >= rectangle.UpperLeftCorner.Y &&
           y < rectangle.LowerRightCorner.Y;
}

bool TouchKey::processMouseEvent(const SEvent::SMouseInput& mouse, bool* inside) {
    const bool in = isInside(mouse.X, mouse.Y);
    if (inside) *inside = in;
    if (in) {
        if (mouse.Event == EMIE_LMOUSE_PRESSED_DOWN) {
            event.PressedDown = true;
            pressTime = getSecs();
            lastRepeat = 0.0;
            return true;
        }
        if (mouse.Event == EMIE_LMOUSE_LEFT_UP) {
            event.PressedDown = false;
            pressedDownOutside = false;
            return true;
        }
        return false;
    }
    const bool wasPressed = event.PressedDown;
    event.PressedDown = false;
    pressedDownOutside = mouse.isLeftPressed();
    return wasPressed;
}

void TouchKey::setShiftPressed(bool shift) {
    event.Shift = shift;
    event.Char = shift ? shiftedCharacter : character;
}

void TouchKey::reset() {
    event.PressedDown = false;
    pressedDownOutside = false;
    pressTime = 0.0;
    lastRepeat = 0.0;
}

void TouchKey::setRectangle(const core::rect<s32>& rectangleIn) {
    rectangle = rectangleIn;
}

bool TouchKey::render(FlexibleFont* font, bool drawBackground, video::SColor colour) {
    const bool pressed = event.PressedDown;
    const video::SColor keyColour =
        pressed ? video::SColor(255, colour.getRed() * 3 / 4, colour.getGreen() * 3 / 4, colour.getBlue() * 3 / 4)
                : colour;
    const video::SColor edgeColour(255, keyColour.getRed() / 2, keyColour.getGreen() / 2, keyColour.getBlue() / 2);

    if (drawBackground && driver) {
        driver->draw2DRectangle(keyColour, rectangle);
        const core::rect<s32> inset(rectangle.UpperLeftCorner.X + 1, rectangle.UpperLeftCorner.Y + 1,
                                    rectangle.LowerRightCorner.X - 1, rectangle.LowerRightCorner.Y - 1);
        driver->draw2DRectangleOutline(inset, edgeColour);
    }

    if (icon) {
        const core::dimension2d<u32> size = icon->getOriginalSize();
        if (drawer && size.Width > 0 && size.Height > 0) {
            const core::rect<s32> target =
                makeXic(rectangle, static_cast<float>(size.Width) / static_cast<float>(size.Height));
            drawer->setColor(opaqueWhite);
            drawer->setTextureWrap(video::ETC_CLAMP, video::ETC_CLAMP);
            drawer->draw(icon, target, nullptr);
            drawer->setTextureWrap(video::ETC_REPEAT, video::ETC_REPEAT);
        }
    } else if (font) {
        const std::wstring& shown = event.Shift ? shiftedLabel : label;
        if (!shown.empty()) font->draw(shown.c_str(), rectangle, black, true, true, &rectangle);
        // Keys whose shifted form is not simply the capital show it small in their corner.
        if (!event.Shift && !isLowerCaseLatinLetter(character) && !shiftedLabel.empty()) {
            const core::rect<s32> quarter(rectangle.UpperLeftCorner, rectangle.getCenter());
            const core::dimension2d<u32> box = sizeOf(quarter);
            if (box.Width > 0 && box.Height > 0) {
                const core::vector2d<f32> defaultScale = font->getDefaultScale();
                const f32 scale = font->calculateOptimalScale(shiftedLabel.c_str(), box, -1);
                font->setDefaultScale(core::vector2d<f32>(scale, scale));
                font->draw(shiftedLabel.c_str(), quarter, edgeColour, true, true, &quarter);
                font->setDefaultScale(defaultScale);
            }
        }
    }

    if (!pressed) return false;
    const double t = getSecs() - pressTime;
    const double slope = (slowestRepeat - fastestRepeat) / (2.0 * rampCentre);
    const double interval = std::clamp(slowestRepeat - slope * (t - rampCentre), fastestRepeat, slowestRepeat);
    if (t - lastRepeat >= interval) {
        lastRepeat = t;
        return true;
    }
    return false;
}

TouchKeyboard::TouchKeyboard(ICommonAppContext* contextIn, video::SColor colorIn, const KeyboardDefinition& layout)
    : context(contextIn),
      driver(nullptr),
      drawer(contextIn ? contextIn->getDrawer() : nullptr),
      device(contextIn ? contextIn->getIrrlichtDevice() : nullptr),
      color(colorIn),
      screenSize(0, 0),
      backspace{},
      preferredEditBoxIds(layout.preferredEditBoxIds) {
    driver = device ? device->getVideoDriver() : nullptr;
    if (driver) screenSize = driver->getScreenSize();
    const double width = static_cast<double>(screenSize.Width);
    const double height = static_cast<double>(screenSize.Height);

    const size_t rowCount = layout.rows.size();
    const double buttonRow = 1.5 * (context ? context->getRecommendedButtonHeight() : 0);
    const double rowHeight = rowCount ? std::min(buttonRow, 0.5 * height / static_cast<double>(rowCount)) : buttonRow;
    top = roundToInt(height - static_cast<double>(rowCount) * rowHeight);

    // A layout without width (no keys, negative margins) gets keys of no size rather than a
    // division by zero.
    const double widths = layout.keyWidthsPerRow + 2.0 * layout.sideMargin;
    const double keyWidth = widths > 0.0 ? width / widths : 0.0;
    sideMarginPixels = layout.sideMargin * keyWidth;
    labelBox = core::dimension2d<u32>(static_cast<u32>(std::max(0.0, keyWidth * 0.75)),
                                      static_cast<u32>(std::max(0.0, rowHeight * 0.75)));

    keys.resize(rowCount);
    double y = top;
    for (size_t r = 0; r < rowCount; ++r) {
        double x = sideMarginPixels;
        for (const KeyDefinition& definition : layout.rows[r]) {
            const double right = x + definition.width * keyWidth;
            const core::rect<s32> area(roundToInt(x), roundToInt(y), roundToInt(right), roundToInt(y + rowHeight));
            video::ITexture* texture = nullptr;
            if (!definition.iconPath.empty() && driver && context) {
                texture = driver->getTexture(context->getPath(definition.iconPath).c_str());
            }
            keys[r].emplace_back(context, definition.character, definition.shiftedCharacter, definition.keyCode, area,
                                 texture);
            x = right;
        }
        y += rowHeight;
    }

    backspace.EventType = EET_KEY_INPUT_EVENT;
    backspace.KeyInput.Char = 0;
    backspace.KeyInput.Key = KEY_BACK;
    backspace.KeyInput.PressedDown = false;
    backspace.KeyInput.Shift = false;
    backspace.KeyInput.Control = false;
    shift = false;
}

bool TouchKeyboard::isPreferredInput(int editBoxId) {
    return preferredEditBoxIds.count(editBoxId) != 0;
}

void TouchKeyboard::OnSelect() {
    for (std::list<TouchKey>& row : keys)
        for (TouchKey& key : row) key.reset();
}

void TouchKeyboard::OnDeSelect() {
    for (std::list<TouchKey>& row : keys)
        for (TouchKey& key : row) key.reset();
}

void TouchKeyboard::emit(TouchKey& key, bool repeat) {
    SEvent posted{};
    posted.EventType = EET_KEY_INPUT_EVENT;
    posted.KeyInput = key.getEvent();
    // A press that comes while the pointer is still held after an earlier key (a second finger,
    // a lost release) replaces the character that key typed. A repeat of that press must not
    // replace its own character again, or holding the key would type nothing more.
    if (device && !repeat && posted.KeyInput.PressedDown && key.mousePressedDownOutside() &&
        !replacesNothing(posted.KeyInput.Key)) {
        backspace.KeyInput.PressedDown = true;
        device->postEventFromUser(backspace);
        backspace.KeyInput.PressedDown = false;
        device->postEventFromUser(backspace);
    }
    if (device) device->postEventFromUser(posted);
    // Shift acts once: its release switches it, any other key's event ends it.
    if (posted.KeyInput.Key != KEY_SHIFT) {
        shift = false;
    } else if (!posted.KeyInput.PressedDown) {
        shift = !shift;
    }
}

bool TouchKeyboard::processEvent(const SEvent& event) {
    if (event.EventType != EET_MOUSE_INPUT_EVENT) return true;
    for (std::list<TouchKey>& row : keys) {
        for (TouchKey& key : row) {
            if (key.processMouseEvent(event.MouseInput, nullptr)) emit(key, false);
        }
    }
    return event.MouseInput.Y < top;
}

s32 TouchKeyboard::stripHeight(FlexibleFont* font) const {
    return font ? static_cast<s32>(font->getDimension(L"O").Height) + 4 : 0;
}

core::rect<s32> TouchKeyboard::placeChangeKey(const core::dimension2d<s32>& size) {
    FlexibleFont* font = context ? context->getFlexibleFont() : nullptr;
    s32 height = size.Height;
    if (font) {
        const core::vector2d<f32> oldScale = font->getDefaultScale();
        const f32 scale = font->calculateOptimalScale(L"O", labelBox, -1);
        font->setDefaultScale(core::vector2d<f32>(scale, scale));
        height = stripHeight(font);
        font->setDefaultScale(oldScale);
    }
    changeKeyWidth = std::max(0, std::min(size.Width, static_cast<s32>(screenSize.Width) / 3));
    changeKeyHeight = height;
    return core::rect<s32>(0, top - height, changeKeyWidth, top);
}

core::rect<s32> TouchKeyboard::getCoveredArea() const {
    const s32 strip = changeKeyHeight > 0 ? changeKeyHeight : (context ? context->getRecommendedButtonHeight() : 0);
    return core::rect<s32>(0, std::max(0, top - strip), static_cast<s32>(screenSize.Width),
                           static_cast<s32>(screenSize.Height));
}

void TouchKeyboard::render() {
    gui::IGUIEnvironment* env = device ? device->getGUIEnvironment() : nullptr;
    FlexibleFont* font = context ? context->getFlexibleFont() : nullptr;
    core::vector2d<f32> oldScale(1.f, 1.f);
    if (font) {
        oldScale = font->getDefaultScale();
        const f32 scale = font->calculateOptimalScale(L"O", labelBox, -1);
        font->setDefaultScale(core::vector2d<f32>(scale, scale));
    }

    for (std::list<TouchKey>& row : keys) {
        for (TouchKey& key : row) {
            key.setShiftPressed(shift);
            if (key.render(font, true, color)) emit(key, true);
        }
    }

    if (driver) {
        const video::SColor overlay(std::min<u32>(color.getAlpha(), 200), color.getRed(), color.getGreen(),
                                    color.getBlue());
        const s32 screenWidth = static_cast<s32>(screenSize.Width);
        const s32 screenHeight = static_cast<s32>(screenSize.Height);

        gui::IGUIElement* focus = env ? env->getFocus() : nullptr;
        if (font && focus && focus->getType() == gui::EGUIET_EDIT_BOX && focus->getID() != MULTILINE_STRING_EDIT &&
            !static_cast<gui::IGUIEditBox*>(focus)->isPasswordBox()) {
            const core::rect<s32> strip(0, top - stripHeight(font), screenWidth, top);
            driver->draw2DRectangle(overlay, strip);
            // Centred between the change key and as much room on the other side.
            const core::rect<s32> textArea(changeKeyWidth, strip.UpperLeftCorner.Y, screenWidth - changeKeyWidth,
                                           strip.LowerRightCorner.Y);
            const wchar_t* text = focus->getText();
            if (text && *text) font->draw(text, textArea, black, true, true, &textArea);
        }

        if (sideMarginPixels >= 1.0) {
            driver->draw2DRectangle(overlay, core::rect<s32>(0, top, roundToInt(sideMarginPixels), screenHeight));
            driver->draw2DRectangle(
                overlay, core::rect<s32>(roundToInt(screenWidth - sideMarginPixels), top, screenWidth, screenHeight));
        }
    }

    if (font) font->setDefaultScale(oldScale);
}
