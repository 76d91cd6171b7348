// The swipe input on the null device: swipes in the strip turn the last character of the
// focused edit box through its set, the three keys append, delete and confirm, and the events it
// uses do not go on to the GUI.
#include "menu/WipeInput.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <string>
#include <vector>

#include "EngineInput.h"
#include "FakeAppContext.h"
#include "common/timing.h"

namespace {

TEST(WipeInput, ServesIntegerDecimalTextAndDestinationFields) {
    WipeInput input(nullptr, irr::video::SColor(0xFFFFFFFF), 10);
    // The edit-box kinds -1 to -7, then an ordinary id.
    const bool expected[] = {true, true, true, false, false, true, false};
    for (int id = -1; id >= -7; --id) EXPECT_EQ(input.isPreferredInput(id), expected[-id - 1]) << id;
    EXPECT_FALSE(input.isPreferredInput(0));
}

irr::SEvent mouse(irr::EMOUSE_INPUT_EVENT kind, int x, int y) {
    irr::SEvent e{};
    e.EventType = irr::EET_MOUSE_INPUT_EVENT;
    e.MouseInput.Event = kind;
    e.MouseInput.X = x;
    e.MouseInput.Y = y;
    e.MouseInput.ButtonStates = kind == irr::EMIE_LMOUSE_LEFT_UP ? 0 : irr::EMBSM_LEFT;
    return e;
}

// Buttons of 100 x 40 on 1280 x 720: keys of 125 x 50, the strip (1155, 50)-(1280, 720), so a
// tenth of its height (one character at sensitivity 10) is 67 pixels.
struct WipeTest : ::testing::Test {
    irr::gui::IGUIEditBox* box(int id, const wchar_t* text) {
        irr::gui::IGUIEditBox* b = null.env()->addEditBox(text, irr::core::rect<int>(10, 10, 400, 50), true, nullptr, id);
        null.env()->setFocus(b);
        irr::SEvent end{};
        end.EventType = irr::EET_KEY_INPUT_EVENT;
        end.KeyInput.Key = irr::KEY_END;
        end.KeyInput.PressedDown = true;
        b->OnEvent(end);
        return b;
    }
    bool at(irr::EMOUSE_INPUT_EVENT kind, int x, int y) { return input.processEvent(mouse(kind, x, y)); }

    NullDevice null;
    FakeAppContext app{null.device};
    WipeInput input{&app, irr::video::SColor(0xFFFFFFFF), 10};
};

TEST_F(WipeTest, TheStripLiesAtTheRightEdgeBelowTheKeys) {
    EXPECT_EQ(input.getStrip(), irr::core::rect<irr::s32>(1155, 50, 1280, 720));
}

struct SwipeCase {
    const char* name;
    int id;
    const wchar_t* text;
    std::vector<int> moves;  // pointer heights after a press at 400
    const wchar_t* expected;
};

const std::vector<SwipeCase> swipeCases = {
    {"IntUpOneTenth", -1, L"12", {333}, L"13"},
    {"IntBackToTheStart", -1, L"12", {333, 400}, L"12"},
    {"DestinationLowerCaseZ", -6, L"Kz", {266}, L"K1"},
    {"SmallDownMoveStaysAtTheFirst", -1, L"0", {467}, L"0"},
    {"LargerDownMoveWraps", -1, L"0", {534}, L"-"},
    {"EmptyBoxStartsAtTheFirst", -3, L"", {400}, L"A"},
    {"DecimalSet", -2, L"1.", {333}, L"1-"},
    {"OutsideTheSetStartsAtTheFirst", -3, L"a/", {333}, L"aB"},
};

class Swipes : public WipeTest, public ::testing::WithParamInterface<SwipeCase> {};

TEST_P(Swipes, ReplaceTheLastCharacter) {
    const SwipeCase& c = GetParam();
    irr::gui::IGUIEditBox* b = box(c.id, c.text);
    EXPECT_FALSE(at(irr::EMIE_LMOUSE_PRESSED_DOWN, 1200, 400));
    EXPECT_TRUE(input.isDragging());
    EXPECT_FLOAT_EQ(input.getDimFactor(), 0.5f);
    for (int y : c.moves) EXPECT_FALSE(at(irr::EMIE_MOUSE_MOVED, 1200, y));
    EXPECT_FALSE(at(irr::EMIE_LMOUSE_LEFT_UP, 1200, c.moves.back()));
    EXPECT_FALSE(input.isDragging());
    EXPECT_FLOAT_EQ(input.getDimFactor(), 1.0f);
    EXPECT_EQ(std::wstring(b->getText()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(WipeInput, Swipes, ::testing::ValuesIn(swipeCases),
                         [](const ::testing::TestParamInfo<SwipeCase>& p) { return std::string(p.param.name); });

TEST_F(WipeTest, TheAppendKeyTypesAEvenInANumberBox) {
    irr::gui::IGUIEditBox* b = box(-1, L"12");
    EXPECT_FALSE(at(irr::EMIE_LMOUSE_PRESSED_DOWN, 1200, 20));
    EXPECT_FALSE(at(irr::EMIE_LMOUSE_LEFT_UP, 1200, 20));
    EXPECT_EQ(std::wstring(b->getText()), L"12A");
    // "A" is not a digit: the swipe starts at "0".
    at(irr::EMIE_LMOUSE_PRESSED_DOWN, 1200, 400);
    at(irr::EMIE_MOUSE_MOVED, 1200, 400);
    EXPECT_EQ(std::wstring(b->getText()), L"120");
}

TEST_F(WipeTest, KeysAndTheStripUseTheirEventsOthersPassOn) {
    box(-3, L"AB");
    EXPECT_FALSE(at(irr::EMIE_MOUSE_MOVED, 950, 20));  // the enter key, even without an event
    EXPECT_FALSE(at(irr::EMIE_LMOUSE_PRESSED_DOWN, 1200, 300));
    EXPECT_TRUE(at(irr::EMIE_MOUSE_MOVED, 600, 300));  // leaving the strip ends the drag
    EXPECT_FALSE(input.isDragging());
    irr::SEvent key{};
    key.EventType = irr::EET_KEY_INPUT_EVENT;
    EXPECT_TRUE(input.processEvent(key));
}

TEST_F(WipeTest, HoldingBackspaceRepeats) {
    ManualClock clock(10 * 1000000ull);
    ScopedClock installed(clock);
    irr::gui::IGUIEditBox* b = box(-3, L"ABCD");
    at(irr::EMIE_LMOUSE_PRESSED_DOWN, 1100, 20);
    EXPECT_EQ(std::wstring(b->getText()), L"ABC");
    input.render();
    EXPECT_EQ(std::wstring(b->getText()), L"ABC");
    clock.advanceSecs(1.0);
    input.render();
    EXPECT_EQ(std::wstring(b->getText()), L"AB");
    at(irr::EMIE_LMOUSE_LEFT_UP, 1100, 20);
    clock.advanceSecs(1.0);
    input.render();
    EXPECT_EQ(std::wstring(b->getText()), L"AB");
}

}  // namespace
