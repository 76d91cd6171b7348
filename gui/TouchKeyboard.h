#pragma once
// The on-screen keyboard of one layout and its keys. The keyboard is a placeholder until the
// key widgets land: it keeps its layout and colour and answers which edit boxes it prefers, but
// draws no keys yet. TouchKey is the real key, also used alone as the input system's change key.
#include <rect.h>

#include "IInput.h"
#include "KeyboardDefinition.h"

namespace irr {
namespace video {
class ITexture;
}
}  // namespace irr
class ICommonAppContext;
class FlexibleFont;

// One on-screen key: a rectangle that turns left-button presses and releases into its key event.
class TouchKey {
public:
    // The texture (may be null) belongs to the driver's cache; the key takes no reference.
    TouchKey(ICommonAppContext* context, wchar_t character, wchar_t shiftedCharacter, irr::EKEY_CODE key,
             const irr::core::rect<int>& rectangle, irr::video::ITexture* texture);

    // Inside the rectangle (left and top edges included, right and bottom excluded) a left press
    // presses the key and a left release lets it go, both reporting true; other events there
    // report false. Outside, the key is let go and reports true when it was pressed: sliding off
    // a pressed key counts as its release. inside (when given) tells whether the point was inside.
    bool processMouseEvent(const irr::SEvent::SMouseInput& mouse, bool* inside);

    // The key's key event; its pressed-down flag is the key's current state.
    irr::SEvent::SKeyInput getEvent() const;

    // Draws the key in its rectangle: with drawBackground a plain background in the colour
    // (darkened to 75 % and opaque while pressed) with a darker outline, then the texture fitted
    // into the rectangle, else the character with the font. Returns whether a key repeat is due;
    // repeating is the keyboard's business and not scheduled here yet, so always false.
    bool render(FlexibleFont* font, bool drawBackground, irr::video::SColor colour);

    void setRectangle(const irr::core::rect<int>& rectangle);
    const irr::core::rect<int>& getRectangle() const { return rectangle; }
    bool isPressed() const { return pressed; }

private:
    ICommonAppContext* context;
    wchar_t character;
    [[maybe_unused]] wchar_t shiftedCharacter;  // typed while the keyboard is shifted
    irr::EKEY_CODE key;
    irr::core::rect<int> rectangle;
    irr::video::ITexture* texture;
    bool pressed = false;
    bool leftButtonHeld = false;  // as last seen outside the key
    double pressTime = 0.0;       // getSecs() of the last press, where key repeat starts
};

class TouchKeyboard : public IInput {
public:
    TouchKeyboard(ICommonAppContext* context, irr::video::SColor color, const KeyboardDefinition& layout);

    void render() override {}
    bool processEvent(const irr::SEvent&) override { return true; }
    void OnSelect() override {}
    void setColor(irr::video::SColor newColor) override { color = newColor; }
    void OnDeSelect() override {}
    // True when the id is in the layout's preferred set.
    bool isPreferredInput(int editBoxId) override;

    irr::video::SColor getColor() const { return color; }

private:
    irr::video::SColor color;
    KeyboardDefinition layout;
};
