/*
 * Checks text layout against fonts with predictable widths, so each expected string can be worked
 * out by hand. A table of cases runs through the wrapping function directly, and a second group
 * counts the dashes that underline a heading. The last test goes through a real static text
 * element on the null device, where the wrap width comes from the element's rectangle and a
 * margin.
 */
#include "gui/WordWrap.h"

#include <IGUIEnvironment.h>
#include <IGUIStaticText.h>
#include <IrrlichtDevice.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <string>

#include "FixedWidthFont.h"

namespace {

struct WrapCase {
    // Becomes the suffix of the generated test's name, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char* name;
    std::wstring text;
    // In pixels. At zero, blanks still break the line but a word stays whole.
    unsigned width;
    // The dash counts towards the width: at 50 pixels a long word gives four letters and a dash
    // per line.
    bool hyphenate;
    // Drops line feeds at the end of the text only; those between lines stay.
    bool trim;
    std::wstring expected;
};

class WordWrap : public testing::TestWithParam<WrapCase> {};

TEST_P(WordWrap, BreaksLinesToFitTheWidth) {
    FixedWidthFont font;
    const WrapCase& c = GetParam();
    EXPECT_EQ(makeWordWrappedText(c.text, c.width, &font, c.hyphenate, c.trim), c.expected);
}

// Every character is 10 pixels wide.
INSTANTIATE_TEST_SUITE_P(
    Cases, WordWrap,
    testing::Values(WrapCase{"BlankAtBreakIsDropped", L"hello world", 60, false, false, L"hello\nworld"},
                    WrapCase{"FittingTextUnchanged", L"hello world", 200, false, false, L"hello world"},
                    WrapCase{"LongWordHyphenated", std::wstring(12, L'a'), 50, true, false, L"aaaa-\naaaa-\naaaa"},
                    WrapCase{"LongWordCutPlain", std::wstring(12, L'a'), 50, false, false, L"aaaa\naaaa\naaaa"},
                    WrapCase{"TwoCharactersNeverBroken", L"ab", 15, true, false, L"ab"},
                    WrapCase{"ZeroWidthKeepsWord", L"ab", 0, false, false, L"ab"},
                    WrapCase{"ZeroWidthBreaksAtBlank", L"a b", 0, false, false, L"a\nb"},
                    WrapCase{"TrailingLineFeedsTrimmed", L"one\ntwo\n\n", 200, false, true, L"one\ntwo"},
                    WrapCase{"TrailingLineFeedsKept", L"one\ntwo\n\n", 200, false, false, L"one\ntwo\n\n"},
                    WrapCase{"LastBlankOfLineUsed", L"a b c", 30, false, false, L"a b\nc"},
                    WrapCase{"TabIsABreakPosition", L"a\tb\tc", 30, false, false, L"a\tb\nc"},
                    WrapCase{"LineFeedForgetsEarlierBlank", L"a b\ncccc", 30, true, false, L"a b\ncc-\ncc"},
                    WrapCase{"BlankBreakIgnoresHyphenation", L"hello world", 60, true, false, L"hello\nworld"},
                    WrapCase{"EmptyText", L"", 10, true, true, L""}),
    [](const testing::TestParamInfo<WrapCase>& param) { return std::string(param.param.name); });

// Reports one width for every text but the dash.
class MeasuredFont : public FixedWidthFont {
public:
    MeasuredFont(unsigned textWidthIn, unsigned dashWidthIn) : textWidth(textWidthIn), dashWidth(dashWidthIn) {}
    irr::core::dimension2d<irr::u32> getDimension(const wchar_t* text) const override {
        // Compares contents, not pointers, so a dash string built anywhere gets the dash width.
        // Even an empty text reports textWidth.
        return irr::core::dimension2d<irr::u32>(std::wstring(text) == L"-" ? dashWidth : textWidth, 10);
    }
    unsigned textWidth, dashWidth;
};

TEST(UnderlineDashes, WholeDashesThatFitTheTextWidth) {
    const struct {
        unsigned textWidth, dashWidth;
        // The text width divided by the dash width, rounded down: 95 / 10 gives 9. With a zero
        // dash width the count equals the text width, 7 here.
        size_t dashes;
    } cases[] = {{95, 10, 9}, {100, 10, 10}, {9, 10, 0}, {0, 10, 0}, {7, 0, 7}};
    for (const auto& c : cases) {
        MeasuredFont font(c.textWidth, c.dashWidth);
        EXPECT_EQ(calculateUnderlineDashes(&font, L"any"), std::wstring(c.dashes, L'-')) << c.textWidth;
    }
    FixedWidthFont fixed;
    EXPECT_EQ(calculateUnderlineDashes(&fixed, L"Heading"), L"-------");
    EXPECT_EQ(calculateUnderlineDashes(&fixed, L""), L"");
}

TEST(BreakGUIElementText, WrapsToTheWidthLessBothMargins) {
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    FixedWidthFont font;
    const std::wstring nineteen(19, L'a');
    const struct {
        float margin;
        const wchar_t* text;
        const wchar_t* expected;
    } cases[] = {
        {0.05f, nineteen.c_str(), L"aaaaaaaaaaaaaaaaa\naa"},  // 180 pixels: 18 fit, the 19th does not
        {0.025f, nineteen.c_str(), nineteen.c_str()},         // 190 pixels
        {0.5f, L"a b", L"a\nb"},                              // no width left: every blank breaks
        {0.7f, L"a b", L"a\nb"},
    };
    for (const auto& c : cases) {
        // The rectangle is 200 pixels wide but starts at x 5, so using its right edge as the width
        // would show. A margin of 0.05 takes 10 pixels from each side and leaves 180; 0.7 would
        // leave less than nothing and acts like zero.
        irr::gui::IGUIStaticText* element =
            device->getGUIEnvironment()->addStaticText(c.text, irr::core::rect<irr::s32>(5, 0, 205, 20));
        breakGUIElementText(element, &font, c.margin, false, true);
        EXPECT_EQ(std::wstring(element->getText()), c.expected) << c.margin;
        // The text has to be read before this, as the environment gives up its reference to the
        // element here.
        element->remove();
    }
    device->drop();
}

}  // namespace
