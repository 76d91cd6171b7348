// The skin's drawing of engine buttons, panes, windows and check box ticks.
#include <IGUIButton.h>
#include <IGUIFont.h>
#include <IGUIElement.h>
#include <IVideoDriver.h>

#include <algorithm>

#include "gui/Drawer2D.h"
#include "gui/Skin.h"
#include "common/flightMath.h"

using namespace irr;

namespace {
// Serves both as the neutral tint and as the colour the drawer is put back to after a coloured
// draw.
const video::SColor opaqueWhite(0xFFFFFFFF);
}

// A pane from (0,0) to (100,40) gives the area (4,4) to (96,36) at rest and (5,5) to (97,37)
// pressed: the size stays 92 x 32, only the place moves.
core::rect<s32> skinIconRect(const core::rect<s32>& pane, const core::dimension2d<u32>& iconSize, bool pressed) {
    const core::rect<s32> area = pressed ? core::rect<s32>(pane.UpperLeftCorner.X + 5, pane.UpperLeftCorner.Y + 5,
                                                           pane.LowerRightCorner.X - 3, pane.LowerRightCorner.Y - 3)
                                         : core::rect<s32>(pane.UpperLeftCorner.X + 4, pane.UpperLeftCorner.Y + 4,
                                                           pane.LowerRightCorner.X - 4, pane.LowerRightCorner.Y - 4);
    // Avoids a division by zero. skinIconBesideTextRect also relies on this, passing a size of 0 x
    // 0 to get the bare area.
    if (iconSize.Width == 0 || iconSize.Height == 0) return area;
    return makeXic(area, static_cast<float>(iconSize.Width) / static_cast<float>(iconSize.Height));
}

// With a pane of 200 x 40 at the origin and a text 80 wide, the area is (4,4) to (196,36) and the
// text starts at 60. The gap is 32 / 8 = 4, so the icon has to end at 56 and has 52 pixels of
// room. With a text 180 wide it would have to end at 6, which leaves 2 pixels, less than 32 / 3 =
// 10, and the result is empty.
core::rect<s32> skinIconBesideTextRect(const core::rect<s32>& pane, const core::dimension2d<u32>& iconSize,
                                       bool pressed, const core::dimension2d<u32>& textSize) {
    if (textSize.Width == 0) return skinIconRect(pane, iconSize, pressed);
    const core::rect<s32> area = skinIconRect(pane, core::dimension2d<u32>(0, 0), pressed);
    const s32 height = area.getHeight();
    // The engine puts the text's left edge half the spare width in, moved with a pressed pane.
    const s32 textLeft = pane.UpperLeftCorner.X + (pane.getWidth() - static_cast<s32>(textSize.Width)) / 2 +
                         (pressed ? 1 : 0);
    // Grows with the pane but never falls below 2 pixels, so on a low button the icon still does
    // not touch the text.
    const s32 gap = std::max(2, height / 8);
    const s32 right = textLeft - gap;
    // Narrower than a third of the pane's height an icon is no longer made out.
    if (right - area.UpperLeftCorner.X < height / 3 || height <= 0) return core::rect<s32>(0, 0, 0, 0);
    // An icon without a known size is treated as square, which keeps the ratio free of a division
    // by zero.
    core::rect<s32> icon = makeXic(core::rect<s32>(area.UpperLeftCorner.X, area.UpperLeftCorner.Y, right,
                                                   area.LowerRightCorner.Y),
                                   iconSize.Width == 0 || iconSize.Height == 0
                                       ? 1.f
                                       : static_cast<float>(iconSize.Width) / static_cast<float>(iconSize.Height));
    // Against the text, not in the middle of the room left of it.
    icon += core::vector2d<s32>(right - icon.LowerRightCorner.X, 0);
    return icon;
}

int skinWindowShadowDepth(const core::rect<s32>& window, const core::dimension2d<u32>& screen) {
    // The corner of the shadow picture, whose soft edge is a fixed part of its corner.
    const int corner = nineSliceCornerSize(window, screen, 0.4f, 0.1f);
    // Dividing by the double 0.4 keeps the fraction until the final cut: a corner of 100 gives
    // 15.87 and so a depth of 15.
    return static_cast<int>(corner / 0.4 * 0.063477);
}

// Uses only the first of the style's colours, as a nine-slice pane has a single tint. Disabling
// halves red, green and blue and keeps alpha, so 200 becomes 100 and a translucent pane stays as
// translucent as before.
video::SColor skinPaneTint(const ButtonStyle& style, bool enabled, bool pressed) {
    if (!style.hasColors) return enabled || pressed ? opaqueWhite : video::SColor(0xFF808080);
    video::SColor tint = style.colors[0];
    if (!enabled && !pressed)
        tint = video::SColor(tint.getAlpha(), tint.getRed() / 2, tint.getGreen() / 2, tint.getBlue() / 2);
    return tint;
}

int Skin::styleIndexOf(gui::IGUIElement* element) const {
    const s32 id = element ? element->getID() : defaultStyleIndex;
    // The cast to unsigned turns a negative id, such as the engine's default of -1, into a huge
    // number, so one comparison catches both ends. The result can still be -1 while no default
    // style is set, so callers have to test for it.
    if (static_cast<u32>(id) >= styles.size()) return defaultStyleIndex;
    return id;
}

// The button material applies only for the duration of the draw. The drawer is shared, so the
// earlier material is put back, or whatever is drawn next would inherit this one. Without a drawer
// the texture is still drawn, just with no change of material.
void Skin::drawNineSlice(ButtonTexture* texture, const core::rect<s32>& rect, const core::rect<s32>* clip,
                         const video::SColor* tint, bool buttonMaterial) {
    if (!texture) return;
    if (!buttonMaterial || !drawer) {
        texture->drawButton(rect, clip, tint, false);
        return;
    }
    const video::E_MATERIAL_TYPE previous = drawer->getMaterialType();
    drawer->setMaterialType(buttonMaterialType);
    texture->drawButton(rect, clip, tint, false);
    drawer->setMaterialType(previous);
}

// Rotation and wrap mode are state of the shared drawer and have to be set before the draw.
// Clamping keeps filtering at the icon's border from picking up texels of the opposite edge;
// repeat is set again afterwards for the other users.
void Skin::drawStyleIcon(const ButtonStyle& style, const core::rect<s32>& pane, const core::rect<s32>* clip) {
    if (!style.icon || !drawer) return;
    drawer->setTexCoordsRotation(style.rotation);
    drawer->setTextureWrap(video::ETC_CLAMP, video::ETC_CLAMP);
    drawer->draw(style.icon, pane, clip);
    drawer->setTextureWrap(video::ETC_REPEAT, video::ETC_REPEAT);
    drawer->setTextureCoordinates();
}

void Skin::armButtonText(gui::IGUIElement* element, const ButtonStyle& style) {
    // Cleared before any early return, so a colour the previous button never read cannot pass to
    // this one.
    buttonTextPending = false;
    // The type test has to come before the static cast below, which does no check of its own.
    if (!element || element->getType() != gui::EGUIET_BUTTON || !style.hasTextColor) return;
    // The button reads the colour only when it has text, a font and is enabled (disabled text
    // is grey); otherwise the colour would go to whoever asks next.
    gui::IGUIButton* button = static_cast<gui::IGUIButton*>(element);
    const wchar_t* text = button->getText();
    if (!button->isEnabled() || !text || !*text || !button->getActiveFont()) return;
    pendingButtonText = style.textColor;
    buttonTextPending = true;
}

// Reading the button text colour uses up the pending one: the first read gives the style's colour,
// the second the skin's. Reads of other colours leave it waiting. The flag is mutable because this
// happens in a const method.
video::SColor Skin::getColor(gui::EGUI_DEFAULT_COLOR which) const {
    if (which == gui::EGDC_BUTTON_TEXT && buttonTextPending) {
        buttonTextPending = false;
        return pendingButtonText;
    }
    return IExtendableSkin::getColor(which);
}

void Skin::draw3DButtonPaneStandard(gui::IGUIElement* element, const core::rect<s32>& rect,
                                    const core::rect<s32>* clip) {
    drawButtonPane(element, rect, clip, false);
}

void Skin::draw3DButtonPanePressed(gui::IGUIElement* element, const core::rect<s32>& rect,
                                   const core::rect<s32>* clip) {
    drawButtonPane(element, rect, clip, true);
}

// A pressed button is always drawn as enabled; its gradient runs the other way up and its icon
// sits one pixel lower and to the right.
void Skin::drawButtonPane(gui::IGUIElement* element, const core::rect<s32>& rect, const core::rect<s32>* clip,
                          bool pressed) {
    // Affects only the nine-slice tint; stretched and gradient panes look the same whether enabled
    // or not.
    const bool enabled = pressed || !element || element->isEnabled();
    const int index = styleIndexOf(element);
    // No style fits and there is no default, so neither pane nor icon is drawn.
    if (index < 0) return;
    const ButtonStyle& style = styles[index][mode];
    switch (style.style) {
        case ButtonStyle::NINE_SLICE: {
            const video::SColor tint = skinPaneTint(style, enabled, pressed);
            // The pressed texture is common to the modes; only at rest does Modern Dark have a
            // flat one of its own.
            drawNineSlice(pressed ? bPressed : (mode == MODERN_DARK ? bNormalFlat : bNormal), rect, clip, &tint, true);
            break;
        }
        case ButtonStyle::STRETCHED: {
            video::ITexture* image = pressed ? buttonPressedImage : buttonImage;
            if (drawer && image) {
                // The four colours stay in the drawer after the draw, hence the return to white,
                // without which later images would be tinted as well.
                if (style.hasColors) drawer->setColors(style.colors);
                drawer->draw(image, rect, clip);
                if (style.hasColors) drawer->setColor(opaqueWhite);
            }
            break;
        }
        case ButtonStyle::GRADIENT:
            if (driver) {
                // The driver takes the corners as upper left, upper right, lower left, lower
                // right, so starting with entries 2 and 3 puts the lower colours on top for a
                // pressed button.
                const video::SColor* c = style.colors;
                if (!style.hasColors)
                    driver->draw2DRectangle(rect, opaqueWhite, opaqueWhite, opaqueWhite, opaqueWhite, clip);
                else if (pressed)
                    driver->draw2DRectangle(rect, c[2], c[3], c[0], c[1], clip);
                else
                    driver->draw2DRectangle(rect, c[0], c[1], c[2], c[3], clip);
            }
            break;
    }
    if (style.icon) {
        // A button with a text gets its icon beside the text, never over it.
        core::dimension2d<u32> textSize(0, 0);
        // Other element types, and a call without an element, keep a text size of 0, which centres
        // the icon on the pane. So does a button without text or font.
        if (element != nullptr && element->getType() == gui::EGUIET_BUTTON) {
            gui::IGUIButton* button = static_cast<gui::IGUIButton*>(element);
            const wchar_t* text = button->getText();
            gui::IGUIFont* font = button->getActiveFont();
            if (text != nullptr && *text != 0 && font != nullptr) textSize = font->getDimension(text);
        }
        const core::rect<s32> icon = skinIconBesideTextRect(rect, style.icon->getOriginalSize(), pressed, textSize);
        // An empty rectangle is the sign that the text leaves no room for the icon.
        if (icon.getWidth() > 0 && icon.getHeight() > 0) drawStyleIcon(style, icon, clip);
    }
    // Comes last, so that the next read of the button text colour is the one the engine makes for
    // this button's text.
    armButtonText(element, style);
}

// Takes its texture by the same rule as drawButtonPane but looks up no style, so it draws no icon
// and leaves a pending text colour alone.
void Skin::drawStandardButton(const core::rect<s32>& rect, const core::rect<s32>* clip, bool pressed,
                              video::SColor* colour) {
    ButtonTexture* texture = pressed ? bPressed : (mode == MODERN_DARK ? bNormalFlat : bNormal);
    drawNineSlice(texture, rect, clip, colour, true);
}

// Modern Dark has one texture and ignores flat. In the other modes a list box gets the sunken look
// even when flat is set; other elements follow the flag. The background colour serves as the tint.
void Skin::draw3DSunkenPane(gui::IGUIElement* element, video::SColor bgcolor, bool flat, bool /*fillBackGround*/,
                            const core::rect<s32>& rect, const core::rect<s32>* clip) {
    ButtonTexture* texture = sunkenPaneModern;
    if (mode != MODERN_DARK) {
        const bool listBox = element && element->getType() == gui::EGUIET_LIST_BOX;
        texture = listBox || !flat ? sunkenPane : sunkenPaneFlat;
    }
    drawNineSlice(texture, rect, clip, &bgcolor, false);
}

core::rect<s32> Skin::draw3DWindowBackground(gui::IGUIElement* element, bool drawTitleBar, video::SColor titleBarColor,
                                             const core::rect<s32>& rect, const core::rect<s32>* clip,
                                             core::rect<s32>* checkClientArea) {
    // With checkClientArea the window only asks for its client area (it does so on every layout
    // and every frame before it draws): nothing may be drawn then, or it would be drawn twice.
    const bool onlyMeasure = checkClientArea != nullptr;
    const core::dimension2d<u32> screen = driver ? driver->getScreenSize() : core::dimension2d<u32>(0, 0);
    // Measured before the cases split, because both the titled window and the untitled one in Dark
    // and Light draw the same shadow.
    const int depth = skinWindowShadowDepth(rect, screen);
    const core::rect<s32> shadow(rect.UpperLeftCorner, rect.LowerRightCorner + core::vector2d<s32>(depth, depth));

    if (drawTitleBar) {
        // Drawn without a clip, as it reaches past the right and bottom edges of the window and
        // clipping to the window would cut off just that part. It has to come before the window so
        // that it lies underneath.
        if (!onlyMeasure) drawNineSlice(windowShadow, shadow, nullptr, nullptr, false);
        // The engine's skin draws the titled window, fills in the client area when asked and
        // returns the title bar's rectangle.
        return parent->draw3DWindowBackground(element, true, titleBarColor, rect, clip, checkClientArea);
    }
    if (onlyMeasure) {
        *checkClientArea = rect;
        // Without a title bar the whole window is client area, and the empty rectangle says that
        // there is no bar.
        return core::rect<s32>(0, 0, 0, 0);
    }
    const video::SColor* windowColour = getWindowColor();
    if (mode == MODERN_DARK) {
        // The rounded window of Modern Dark comes without a shadow.
        drawNineSlice(windowBgRound, rect, clip, windowColour, false);
    } else {
        drawNineSlice(windowShadow, shadow, nullptr, nullptr, false);
        drawNineSlice(mode == DARK ? windowBg : windowBgBright, rect, clip, windowColour, false);
    }
    return core::rect<s32>(0, 0, 0, 0);
}

void Skin::draw2DRectangle(gui::IGUIElement* /*element*/, const video::SColor& color, const core::rect<s32>& pos,
                           const core::rect<s32>* clip) {
    drawNineSlice(guiRectangle, pos, clip, &color, false);
}

void Skin::drawIcon(gui::IGUIElement* element, gui::EGUI_DEFAULT_ICON icon, const core::position2di position,
                    u32 starttime, u32 currenttime, bool loop, const core::rect<s32>* clip) {
    // Only the check box tick has a look of its own; other icons go to the wrapped skin with their
    // timing arguments unchanged.
    if (icon != gui::EGDI_CHECK_BOX_CHECKED) {
        parent->drawIcon(element, icon, position, starttime, currenttime, loop, clip);
        return;
    }
    // The test looks at the position alone and the draw below gets no clip, so a tick is shown
    // whole or not at all. A position exactly on the clip's edge still counts as inside.
    if (clip && (position.X < clip->UpperLeftCorner.X || position.Y < clip->UpperLeftCorner.Y ||
                 position.X > clip->LowerRightCorner.X || position.Y > clip->LowerRightCorner.Y))
        return;
    const bool modern = mode == MODERN_DARK;
    video::ITexture* tick = modern ? modernTickTexture : tickTexture;
    if (!drawer || !tick) return;
    // Both sides come from the last OnScreenChanged: on 1600 x 900 the modern tick is 35 pixels
    // and the classic one 45.
    const s32 side = modern ? sizes.checkBoxWidth : sizes.tickSize;
    drawer->setTextureWrap(video::ETC_CLAMP, video::ETC_CLAMP);
    drawer->draw(tick, core::vector2d<s32>(position.X, position.Y), core::dimension2d<s32>(side, side), 0.f,
                 core::vector2d<f32>(0.5f, 0.5f));
    drawer->setTextureWrap(video::ETC_REPEAT, video::ETC_REPEAT);
}
