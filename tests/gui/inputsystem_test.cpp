// The input system's colour setting and its ownership of the input methods.
#include "InputSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IInput.h"
#include "IniFile.h"
#include "KeyboardLayouts.h"
#include "TouchKeyboard.h"

namespace {

// Records the colour it was given and reports its destruction.
class RecordingInput : public IInput {
public:
    explicit RecordingInput(int* destroyedIn) : destroyed(destroyedIn) {}
    ~RecordingInput() override { ++*destroyed; }
    void render() override {}
    bool processEvent(const irr::SEvent&) override { return true; }
    void OnSelect() override {}
    void setColor(irr::video::SColor c) override { color = c; }
    void OnDeSelect() override {}
    bool isPreferredInput(int) override { return false; }
    irr::video::SColor color{0};

private:
    int* destroyed;
};

struct ColourCase {
    const char* settings;
    irr::u32 expected;
};

class InputColour : public testing::TestWithParam<ColourCase> {};

TEST_P(InputColour, ComesFromTheSettingsAndReachesEveryMethod) {
    int destroyed = 0;
    auto* first = new RecordingInput(&destroyed);
    auto* second = new RecordingInput(&destroyed);
    {
        InputSystem input(nullptr, keyBoardDefs, "media/change.png", {first, second}, false);
        EXPECT_EQ(first->color.color, 0xFFFFFFFFu) << "white until the settings are read";
        IniFile ini;
        ini.setFromString(GetParam().settings);
        input.loadInputSettingsFromIni(&ini);
        EXPECT_EQ(input.getColor().color, GetParam().expected);
        EXPECT_EQ(first->color.color, GetParam().expected);
        EXPECT_EQ(second->color.color, GetParam().expected);
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 2) << "the input system owns the methods it was given";
}

INSTANTIATE_TEST_SUITE_P(
    Settings, InputColour,
    testing::Values(
        ColourCase{"inputColor.R = 255\ninputColor.G = 128\ninputColor.B = 0\ninputColor.A = 200\n", 0xC8FF8000},
        // Missing or unreadable components count as 0.
        ColourCase{"inputColor.G = 16\n", 0x00001000},
        ColourCase{"inputColor.R = abc\ninputColor.A = 255\n", 0xFF000000},
        // Only the leading integer counts, and only its low 8 bits.
        ColourCase{"inputColor.R = 300\ninputColor.G = 12.9\ninputColor.B = -1\ninputColor.A = 256\n", 0x002C0CFF},
        // Keys inside a section are not the input colour.
        ColourCase{"[Input]\ninputColor.R = 255\ninputColor.A = 255\n", 0x00000000}));

TEST(TouchKeyboard, PrefersTheEditBoxesOfItsLayout) {
    TouchKeyboard full(nullptr, irr::video::SColor(0xA000FF00), keyBoardDefs[0]);
    TouchKeyboard pad(nullptr, irr::video::SColor(0xA000FF00), keyBoardDefs[1]);
    for (int id = TERMINAL_EDIT; id <= INT_EDIT; ++id) {
        const bool text = id == STRING_EDIT || id == MULTILINE_STRING_EDIT || id == DESTINATION_EDIT;
        const bool number = id == INT_EDIT || id == DOUBLE_EDIT;
        EXPECT_EQ(full.isPreferredInput(id), text) << id;
        EXPECT_EQ(pad.isPreferredInput(id), number) << id;
    }
    EXPECT_FALSE(full.isPreferredInput(0));
}

}  // namespace
