/*
 * Turns mouse events on a strip and three keys into key events posted to the Irrlicht device, so
 * the focused element receives them like typed keys. processEvent first picks the character set
 * from the focused element's ID, then offers the event to the keys, and last handles the strip. A
 * press on the strip stores a start character and height, and later moves are measured from that
 * start, not from the previous move. render draws the state processEvent left behind, dimFactor
 * above all, and can also post key events itself.
 */
#include "menu/WipeInput.h"

#include <IGUIElement.h>
#include <IGUIEnvironment.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <string>

#include "common/ICommonAppContext.h"
#include "gui/FlexibleFont.h"
#include "gui/TouchKeyboard.h"

namespace {
// The order of a set is the order a swipe passes through it, and its last character is followed by
// its first again.
const wchar_t* const lettersSet = L"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
const wchar_t* const intSet = L"0123456789-";
const wchar_t* const doubleSet = L"0123456789.-";

// The engine's key code of each character of the sets (189 minus, 190 period).
int keyCodeOf(wchar_t c) {
    if (c == L'-') return 189;
    if (c == L'.') return 190;
    return static_cast<int>(c);  // digits and capitals share their code
}

// The array runs parallel to the set and has no end mark, so it is usable only with the set's
// length. The caller owns it and frees it with delete[].
int* makeKeyCodes(const wchar_t* set) {
    const size_t n = std::wcslen(set);
    int* codes = new int[n];
    for (size_t i = 0; i < n; ++i) codes[i] = keyCodeOf(set[i]);
    return codes;
}
}  // namespace

// With a null context the constructor stops after the character sets: the three keys stay null,
// which the other methods test for before they use them.
WipeInput::WipeInput(ICommonAppContext* ctx, irr::video::SColor initialColor, int swipeSensitivity)
    : context(ctx), color(initialColor), sensitivity(swipeSensitivity) {
    keyCodesLetters = makeKeyCodes(lettersSet);
    keyCodesInt = makeKeyCodes(intSet);
    keyCodesDouble = makeKeyCodes(doubleSet);
    characters = lettersSet;
    keyCodes = keyCodesLetters;
    setLength = static_cast<int>(std::wcslen(lettersSet));
    if (!context) return;
    device = context->getIrrlichtDevice();
    drawer = context->getDrawer();
    if (device) {
        driver = device->getVideoDriver();
        cursor = device->getCursorControl();
        env = device->getGUIEnvironment();
    }
    if (driver) {
        screenWidth = static_cast<irr::s32>(driver->getScreenSize().Width);
        screenHeight = static_cast<irr::s32>(driver->getScreenSize().Height);
    }
    // Keys are a quarter larger than the recommended button: a recommended width of 80 gives bw =
    // 100.
    bw = static_cast<int>(context->getRecommendedButtonWidth() * 1.25);
    bh = static_cast<int>(context->getRecommendedButtonHeight() * 1.25);
    const int W = screenWidth, H = screenHeight;
    auto texture = [this](const char* path) {
        return driver ? driver->getTexture(context->getPath(path).c_str()) : nullptr;
    };
    appendKey = new TouchKey(context, 0, 0, irr::KEY_RIGHT, irr::core::rect<irr::s32>(W - bw, 0, W, bh),
                             texture("media/arrow_right.png"));
    backspaceKey = new TouchKey(context, 8, 8, irr::KEY_BACK, irr::core::rect<irr::s32>(W - 2 * bw, 0, W - bw, bh),
                                texture("media/backspace.png"));
    enterKey = new TouchKey(context, 1, 1, irr::KEY_RETURN, irr::core::rect<irr::s32>(W - 3 * bw, 0, W - 2 * bw, bh),
                            texture("media/enter.png"));
    // The strip reaches the bottom of the screen until placeChangeKey shortens it.
    strip = irr::core::rect<irr::s32>(W - bw, bh, W, H);
}

WipeInput::~WipeInput() {
    delete appendKey;
    delete backspaceKey;
    delete enterKey;
    delete[] keyCodesLetters;
    delete[] keyCodesInt;
    delete[] keyCodesDouble;
}

// Characters, key codes and length are switched together, because an index computed for one set is
// used in both arrays. Without a focused element the ID counts as 0, which selects the letters.
void WipeInput::chooseSet() {
    irr::gui::IGUIElement* focus = env ? env->getFocus() : nullptr;
    const int id = focus ? focus->getID() : 0;
    if (id == -1) {
        characters = intSet;
        keyCodes = keyCodesInt;
    } else if (id == -2) {
        characters = doubleSet;
        keyCodes = keyCodesDouble;
    } else {
        characters = lettersSet;
        keyCodes = keyCodesLetters;
    }
    setLength = static_cast<int>(std::wcslen(characters));
}

// Posts the press and then the release of one key, so the receiver sees a complete stroke.
void WipeInput::postKeyStroke(wchar_t character, int keyCode) {
    irr::SEvent e{};
    e.EventType = irr::EET_KEY_INPUT_EVENT;
    e.KeyInput.Char = character;
    e.KeyInput.Key = static_cast<irr::EKEY_CODE>(keyCode);
    e.KeyInput.Shift = false;
    e.KeyInput.Control = false;
    e.KeyInput.PressedDown = true;
    device->postEventFromUser(e);
    e.KeyInput.PressedDown = false;
    device->postEventFromUser(e);
}

void WipeInput::emitEvent(TouchKey* key) {
    if (key->mousePressedDownOutside() || !device) return;
    irr::SEvent e{};
    e.EventType = irr::EET_KEY_INPUT_EVENT;
    e.KeyInput = key->getEvent();
    if (key == appendKey) {
        // The append key types the first letter whatever the set; a swipe then turns it into a
        // character of the set.
        e.KeyInput.Char = lettersSet[0];
        e.KeyInput.Key = irr::KEY_KEY_0;
    }
    device->postEventFromUser(e);
}

// The set is chosen before the event type is looked at, so any event brings it up to date with the
// focus.
bool WipeInput::processEvent(const irr::SEvent& event) {
    chooseSet();
    if (event.EventType != irr::EET_MOUSE_INPUT_EVENT || !appendKey) return true;
    const irr::SEvent::SMouseInput& mouse = event.MouseInput;
    bool result = true;
    // All three keys get the event even after one was hit, so each can follow presses and
    // releases. Once result is false it stays false.
    for (TouchKey* key : {appendKey, backspaceKey, enterKey}) {
        bool inside = false;
        if (key->processMouseEvent(mouse, &inside)) emitEvent(key);
        if (result) result = !inside;
    }
    const bool inStrip = strip.UpperLeftCorner.X <= mouse.X && mouse.X <= strip.LowerRightCorner.X &&
                         strip.UpperLeftCorner.Y <= mouse.Y && mouse.Y <= strip.LowerRightCorner.Y;
    // Leaving the strip ends the drag. Coming back with the button still held changes nothing
    // until a new press.
    if (!inStrip) {
        dragging = false;
        dimFactor = 1.0f;
        return result;
    }
    if (mouse.Event == irr::EMIE_LMOUSE_PRESSED_DOWN) {
        dragging = true;
        // Equals what the move formula gives at the start point, where v is 0.5, so the brightness
        // does not jump on the first move.
        dimFactor = 0.5f;
        startIndex = 0;
        startY = mouse.Y;
        irr::gui::IGUIElement* focus = env ? env->getFocus() : nullptr;
        if (focus) {
            const wchar_t* text = focus->getText();
            const size_t length = text ? std::wcslen(text) : 0;
            // An empty text starts at the first character of the set. Small letters are raised
            // because the sets hold capitals only: a text ending in "k" starts at K, index 10.
            wchar_t c = length > 0 ? text[length - 1] : characters[0];
            if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
            const wchar_t* found = std::wcschr(characters, c);
            // wcschr also finds the terminating zero, hence the test of c. A character outside the
            // set starts at index 0.
            startIndex = found && c != 0 ? static_cast<int>(found - characters) : 0;
        }
    } else if (mouse.Event == irr::EMIE_LMOUSE_LEFT_UP) {
        dragging = false;
        dimFactor = 1.0f;
    } else if (mouse.Event == irr::EMIE_MOUSE_MOVED && dragging) {
        const int height = strip.LowerRightCorner.Y - strip.UpperLeftCorner.Y;
        // Screen Y grows downwards, so swiping up gives a positive v. With a strip 400 high and
        // sensitivity 10, moving up 100 gives 100 / 400 * 10 + 0.5 = 3, which turns B (index 1)
        // into E (index 4). The added 0.5 keeps the character steady for small movements around
        // the start.
        const float v =
            static_cast<float>(startY - mouse.Y) / static_cast<float>(height > 0 ? height : 1) * sensitivity + 0.5f;
        int index = static_cast<int>(static_cast<float>(startIndex) + v);
        // The strip is brightest just after a character change and darkens as an upward swipe
        // nears the next one. floor keeps the fraction between 0 and 1 for negative v too.
        dimFactor = 1.0f - (v - std::floor(v));
        while (index < 0) index += setLength;
        // Wraps at both ends: in the letters set index -1 becomes 35, the 9. Taking the current
        // setLength also keeps the index in range if the focus moved to a box with a shorter set
        // during the drag.
        index %= setLength;
        // The backspace must come first: it removes the old last character, which the second
        // stroke replaces. Both are posted on each move, even when the index is unchanged.
        postKeyStroke(8, irr::KEY_BACK);
        postKeyStroke(characters[index], keyCodes[index]);
    }
    return false;
}

// A key's render can report that it fired, so drawing may post key events as well.
void WipeInput::render() {
    if (!driver || !appendKey) return;
    FlexibleFont* font = context->getFlexibleFont();
    for (TouchKey* key : {appendKey, backspaceKey, enterKey})
        if (key->render(font, true, color)) emitEvent(key);
    // Only the colour parts are dimmed; the alpha value stays.
    const irr::video::SColor dimmed(color.getAlpha(), static_cast<irr::u32>(color.getRed() * dimFactor),
                                    static_cast<irr::u32>(color.getGreen() * dimFactor),
                                    static_cast<irr::u32>(color.getBlue() * dimFactor));
    driver->draw2DRectangle(dimmed, strip);
    if (!font || bh <= 0) return;
    // The default scale belongs to the shared font, so it is saved here and put back at the end. A
    // return added in between would leave other text at the wrong size.
    const irr::core::vector2d<irr::f32> defaultScale = font->getDefaultScale();
    const irr::f32 scale = font->calculateOptimalScale(
        L"O", irr::core::dimension2d<unsigned>(static_cast<unsigned>(bh), static_cast<unsigned>(bh)), -1);
    font->setDefaultScale(irr::core::vector2d<irr::f32>(scale, scale));
    irr::gui::IGUIElement* focus = env ? env->getFocus() : nullptr;
    // The box is two keys wide and sits under the two left keys, beside the strip. An element with
    // ID -5 gets none, so its text is not shown here.
    if (focus && focus->getID() != -5) {
        const irr::s32 textHeight = static_cast<irr::s32>(font->getDimension(L"O").Height);
        const irr::core::rect<irr::s32> box(screenWidth - 3 * bw, bh, screenWidth - bw, bh + textHeight);
        driver->draw2DRectangle(color, box);
        font->draw(focus->getText() ? focus->getText() : L"", box, irr::video::SColor(0xFF000000), true, true, &box);
    }
    font->setDefaultScale(defaultScale);
}

irr::core::rect<irr::s32> WipeInput::placeChangeKey(const irr::core::dimension2d<irr::s32>&) {
    // The strip takes its borders as its own: it ends a pixel above the key.
    strip.LowerRightCorner.Y = std::max(strip.UpperLeftCorner.Y, screenHeight - bh - 1);
    return irr::core::rect<irr::s32>(screenWidth - bw, screenHeight - bh, screenWidth, screenHeight);
}

// On a screen narrower than three keys the left edge is held at 0: width 320 with bw = 120 would
// otherwise give -40.
irr::core::rect<irr::s32> WipeInput::getCoveredArea() const {
    return irr::core::rect<irr::s32>(std::max(0, screenWidth - 3 * bw), 0, screenWidth, screenHeight);
}

// Clears the keys' press state on both selection and deselection. The keys are null when there was
// no context.
void WipeInput::OnSelect() {
    for (TouchKey* key : {appendKey, backspaceKey, enterKey})
        if (key) key->reset();
}

void WipeInput::setColor(irr::video::SColor newColor) {
    color = newColor;
}

void WipeInput::OnDeSelect() {
    OnSelect();
}

// IDs -3 and -6 have no set of their own in chooseSet and are edited with the letters.
bool WipeInput::isPreferredInput(int editBoxId) {
    return editBoxId == -1 || editBoxId == -2 || editBoxId == -3 || editBoxId == -6;
}
