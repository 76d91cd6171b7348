#pragma once
// The on-screen keyboard: one input method per keyboard layout, rows of self-drawing keys along
// the bottom edge of the screen. Key presses are posted to the engine device as ordinary key
// events, so the focused edit box cannot tell them from a hardware keyboard's.
#include <IEventReceiver.h>
#include <SColor.h>
#include <dimension2d.h>
#include <rect.h>

#include <list>
#include <set>
#include <string>
#include <vector>

#include "gui/IInput.h"
#include "gui/KeyboardDefinition.h"

namespace irr {
class IrrlichtDevice;
namespace video {
class ITexture;
class IVideoDriver;
}  // namespace video
}  // namespace irr
class ICommonAppContext;
class Drawer2D;
class FlexibleFont;

// One on-screen key: a rectangle that turns left-button presses and releases into its key
// event, repeats while held and draws itself. Also used alone as the input system's change key.
class TouchKey {
public:
    // The texture (may be null) belongs to the driver's cache; the key takes no reference.
    TouchKey(ICommonAppContext* context, wchar_t character, wchar_t shiftedCharacter, irr::EKEY_CODE key,
             const irr::core::rect<irr::s32>& rectangle, irr::video::ITexture* texture);

    // Inside the rectangle (left and top edges included, right and bottom excluded) a left press
    // presses the key and a left release lets it go, both reporting true; other events there
    // change nothing and report false, so a held key stays pressed while the pointer moves on it.
    // Outside, the key is let go and reports true when it was pressed (sliding off a pressed key
    // is its release), and remembers whether the left button is held there. inside (may be null)
    // tells whether the point was inside.
    bool processMouseEvent(const irr::SEvent::SMouseInput& mouse, bool* inside);

    // Draws the key: with drawBackground a filled rectangle in the colour (darkened to three
    // quarters and opaque while pressed) with an outline in half of it, then the icon fitted into
    // the key, or else the label in black at the font's default scale, and for keys other than
    // the lower-case letters the shifted character small in the upper-left quarter. Returns true
    // when the held key is due to repeat. font may be null (nothing is written then).
    bool render(FlexibleFont* font, bool drawBackground, irr::video::SColor colour);

    // The key event as it is to be posted; its pressed flag is the key's state.
    irr::SEvent::SKeyInput getEvent() const { return event; }
    // Whether the left button was held the last time the pointer was seen outside the key.
    bool mousePressedDownOutside() const { return pressedDownOutside; }
    // Switches the key event (and the label drawn) between the character and the shifted one.
    void setShiftPressed(bool shift);
    // Lets the key go without an event: no press, no repeat clock.
    void reset();

    void setRectangle(const irr::core::rect<irr::s32>& rectangle);
    const irr::core::rect<irr::s32>& getRectangle() const { return rectangle; }
    void setOverrideTexture(irr::video::ITexture* texture) { icon = texture; }
    irr::video::ITexture* getOverrideTexture() const { return icon; }
    bool isPressed() const { return event.PressedDown; }

private:
    bool isInside(irr::s32 x, irr::s32 y) const;

    ICommonAppContext* context;
    Drawer2D* drawer;
    irr::video::IVideoDriver* driver;
    wchar_t character;
    std::wstring label;
    wchar_t shiftedCharacter;
    std::wstring shiftedLabel;
    irr::EKEY_CODE keyCode;
    irr::core::rect<irr::s32> rectangle;
    irr::video::ITexture* icon;
    // Auto-repeat: the interval falls linearly from slowest to fastest, reaching the middle of
    // that ramp rampCentre seconds after the press.
    double slowestRepeat = 1.0;
    double rampCentre = 0.5;
    double fastestRepeat = 0.1;
    double pressTime = 0.0;   // getSecs() of the press
    double lastRepeat = 0.0;  // seconds after the press of the last repeat
    irr::SEvent::SKeyInput event;
    bool pressedDownOutside = false;
};

class TouchKeyboard : public IInput {
public:
    // Lays the keys out once, for the screen size of now.
    TouchKeyboard(ICommonAppContext* context, irr::video::SColor color, const KeyboardDefinition& layout);

    // Draws the keys, a preview of the focused edit box's text above them and the side areas,
    // and posts the repeats of a held key.
    void render() override;
    // Mouse events go to every key; key presses and releases are posted to the device. Events on
    // the keyboard are used up, everything above it passes on.
    bool processEvent(const irr::SEvent& event) override;
    void OnSelect() override;
    void setColor(irr::video::SColor newColor) override { color = newColor; }
    void OnDeSelect() override;
    // True when the id is in the layout's preferred set.
    bool isPreferredInput(int editBoxId) override;
    // The left end of the strip above the keys, where the focused edit box's text is shown, as
    // high as the strip and as wide as asked; the text keeps clear of it.
    irr::core::rect<irr::s32> placeChangeKey(const irr::core::dimension2d<irr::s32>& size) override;
    // The keys and the strip above them, across the whole screen width.
    irr::core::rect<irr::s32> getCoveredArea() const override;

    irr::video::SColor getColor() const { return color; }
    // The keys, top row first, and the keyboard's top edge in screen pixels.
    const std::vector<std::list<TouchKey>>& getKeys() const { return keys; }
    irr::s32 getTop() const { return top; }

private:
    void emit(TouchKey& key, bool repeat);
    // The height of the strip above the keys: the label's capital O in the keys' font and 4
    // pixels; the font's scale is the one the keys are labelled at.
    irr::s32 stripHeight(FlexibleFont* font) const;

    ICommonAppContext* context;
    irr::video::IVideoDriver* driver;
    Drawer2D* drawer;
    irr::IrrlichtDevice* device;
    irr::video::SColor color;
    irr::core::dimension2d<irr::u32> screenSize;
    std::vector<std::list<TouchKey>> keys;
    irr::s32 top = 0;
    irr::SEvent backspace;
    bool shift = false;
    irr::core::dimension2d<irr::u32> labelBox;
    double sideMarginPixels = 0.0;
    std::set<int> preferredEditBoxIds;
    irr::s32 changeKeyWidth = 0;  // the part of the strip the change key takes, at its left end
    irr::s32 changeKeyHeight = 0;  // the strip's height as the change key was last placed
};
