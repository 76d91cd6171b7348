/*
 * Stands in for an engine skin so that a test can set expectations on the calls reaching it and
 * choose what its getters return. No method draws or stores anything, so a value passed to a
 * setter does not come back from the matching getter unless the test scripts it with an action.
 */
#pragma once
// An engine skin whose every operation is a mock, to see what a wrapping skin passes on.
#include <IGUISkin.h>
#include <gmock/gmock.h>

class MockGUISkin : public irr::gui::IGUISkin {
public:
    using Rect = irr::core::rect<irr::s32>;
    MOCK_METHOD(irr::video::SColor, getColor, (irr::gui::EGUI_DEFAULT_COLOR), (const, override));
    MOCK_METHOD(void, setColor, (irr::gui::EGUI_DEFAULT_COLOR, irr::video::SColor), (override));
    MOCK_METHOD(irr::s32, getSize, (irr::gui::EGUI_DEFAULT_SIZE), (const, override));
    // Without an action gmock returns a null pointer here, as it does for getFont and
    // getSpriteBank, so code that dereferences the result needs a return value set first.
    MOCK_METHOD(const wchar_t*, getDefaultText, (irr::gui::EGUI_DEFAULT_TEXT), (const, override));
    MOCK_METHOD(void, setDefaultText, (irr::gui::EGUI_DEFAULT_TEXT, const wchar_t*), (override));
    MOCK_METHOD(void, setSize, (irr::gui::EGUI_DEFAULT_SIZE, irr::s32), (override));
    MOCK_METHOD(irr::gui::IGUIFont*, getFont, (irr::gui::EGUI_DEFAULT_FONT), (const, override));
    // Takes no reference to the font: the mock neither grabs nor drops it, so the caller's
    // reference alone must keep it alive.
    MOCK_METHOD(void, setFont, (irr::gui::IGUIFont*, irr::gui::EGUI_DEFAULT_FONT), (override));
    MOCK_METHOD(irr::gui::IGUISpriteBank*, getSpriteBank, (), (const, override));
    MOCK_METHOD(void, setSpriteBank, (irr::gui::IGUISpriteBank*), (override));
    MOCK_METHOD(irr::u32, getIcon, (irr::gui::EGUI_DEFAULT_ICON), (const, override));
    MOCK_METHOD(void, setIcon, (irr::gui::EGUI_DEFAULT_ICON, irr::u32), (override));
    // A plain value given for the clip pointer matches by address; comparing the rectangle behind
    // it takes a matcher such as Pointee.
    MOCK_METHOD(void, draw3DButtonPaneStandard, (irr::gui::IGUIElement*, const Rect&, const Rect*), (override));
    MOCK_METHOD(void, draw3DButtonPanePressed, (irr::gui::IGUIElement*, const Rect&, const Rect*), (override));
    MOCK_METHOD(void, draw3DSunkenPane,
                (irr::gui::IGUIElement*, irr::video::SColor, bool, bool, const Rect&, const Rect*), (override));
    // The last pointer is not const, but the mock writes through it only if an action does; by
    // default the returned rectangle is all zeros.
    MOCK_METHOD(Rect, draw3DWindowBackground,
                (irr::gui::IGUIElement*, bool, irr::video::SColor, const Rect&, const Rect*, Rect*), (override));
    MOCK_METHOD(void, draw3DMenuPane, (irr::gui::IGUIElement*, const Rect&, const Rect*), (override));
    MOCK_METHOD(void, draw3DToolBar, (irr::gui::IGUIElement*, const Rect&, const Rect*), (override));
    MOCK_METHOD(void, draw3DTabButton,
                (irr::gui::IGUIElement*, bool, const Rect&, const Rect*, irr::gui::EGUI_ALIGNMENT), (override));
    MOCK_METHOD(void, draw3DTabBody,
                (irr::gui::IGUIElement*, bool, bool, const Rect&, const Rect*, irr::s32, irr::gui::EGUI_ALIGNMENT),
                (override));
    MOCK_METHOD(void, drawIcon,
                (irr::gui::IGUIElement*, irr::gui::EGUI_DEFAULT_ICON, const irr::core::position2di, irr::u32, irr::u32,
                 bool, const Rect*),
                (override));
    MOCK_METHOD(void, draw2DRectangle, (irr::gui::IGUIElement*, const irr::video::SColor&, const Rect&, const Rect*),
                (override));
    MOCK_METHOD(irr::gui::EGUI_SKIN_TYPE, getType, (), (const, override));
};
