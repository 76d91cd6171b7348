#include "WordWrap.h"

#include <gtest/gtest.h>

#include <string>

#include "FixedWidthFont.h"

namespace {

struct WrapCase {
    const char* name;
    std::wstring text;
    unsigned width;
    bool hyphenate;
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

}  // namespace
