#include "common/utf8.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace utf8_test {

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string dataPath(const std::string& name) {
    return testpaths::testDataDir() + "/utf8/" + name;
}

}  // namespace

TEST(Utf8, DecodesAndEncodesTheExample) {
    const std::string bytes = "Gr\xC3\xBCn";
    EXPECT_EQ(convertUtf8ToWString(bytes), std::wstring(L"Gr\u00FCn"));
    EXPECT_EQ(convertWStringToUtf8String(L"Gr\u00FCn"), bytes);
}

TEST(Utf8, DecodingReplacesEachBadSequenceWithOneQuestionMark) {
    struct Case {
        std::string bytes;
        std::wstring expected;
    };
    const Case cases[] = {
        {"caf\xE9 au lait", L"caf? au lait"},
        {std::string("\xC0\x80", 2), L"?"},   // overlong NUL
        {"\xE0\x80\xAF", L"?"},               // overlong '/'
        {"\xF0\x80\x80\xAF", L"?"},           // 4-byte overlong '/'
        {"\xC1\xBF", L"?"},                   // overlong 0x7F
        {"\xE0\x9F\xBF", L"?"},               // overlong 0x7FF
        {"\xF0\x8F\xBF\xBF", L"?"},           // overlong 0xFFFF
        {"\xED\xA0\x80", L"?"},               // U+D800
        {"\xED\xBF\xBF", L"?"},               // U+DFFF
        {"\xED\xA0\x80\xED\xB0\x80", L"??"},  // surrogate pair written as two
        {"\xEF\xBF\xBE", L"?"},               // U+FFFE
        {"\xEF\xBF\xBF", L"?"},               // U+FFFF
        {"\xF4\x90\x80\x80", L"?"},           // above U+10FFFF
        {"\xF7\xBF\xBF\xBF", L"?"},           // 4-byte form, far out of range
        {"a\xE2\x82", L"a??"},                // truncated at the end
        {"\xE2\x82"
         "a",
         L"??a"},                            // interrupted by ASCII
        {"\x80\xBF", L"??"},                 // stray continuation bytes
        {"\xF8\x88\x80\x80\x80", L"?"},      // 5-byte form
        {"\xFC\x84\x80\x80\x80\x80", L"?"},  // 6-byte form
        {"\xF8\x88\x80", L"???"},            // truncated 5-byte form
        {"\xFE"
         "a\xFF",
         L"?a?"},                              // bytes never used in UTF-8
        {"\xC3", L"?"},                        // lead byte alone
        {"\xC3\xC3\xBC", L"?\u00FC"},          // a lead byte interrupted by another
        {std::string("ab\0cd", 5), L"ab"},     // a zero byte ends the text
        {std::string("\xC3\0\xBC", 3), L"?"},  // also inside a sequence
        {"\xEF\xBF\xBD", L"\uFFFD"},           // U+FFFD itself is fine
        {"\xF4\x8F\xBF\xBF", std::wstring(1, wchar_t(0x10FFFF))},
        {"\xF0\x90\x80\x80", std::wstring(1, wchar_t(0x10000))},
        {"", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(convertUtf8ToWString(c.bytes), c.expected) << testing::PrintToString(c.bytes);
    }
}

TEST(Utf8, EncodingBoundariesAndForbiddenCodePoints) {
    struct Case {
        std::wstring text;
        std::string expected;
    };
    const Case cases[] = {
        {std::wstring(1, wchar_t(0x7F)), "\x7F"},
        {std::wstring(1, wchar_t(0x80)), "\xC2\x80"},
        {std::wstring(1, wchar_t(0x7FF)), "\xDF\xBF"},
        {std::wstring(1, wchar_t(0x800)), "\xE0\xA0\x80"},
        {std::wstring(1, wchar_t(0xFFFD)), "\xEF\xBF\xBD"},
        {std::wstring(1, wchar_t(0x10000)), "\xF0\x90\x80\x80"},
        {std::wstring(1, wchar_t(0x1F600)), "\xF0\x9F\x98\x80"},
        {std::wstring(1, wchar_t(0x10FFFF)), "\xF4\x8F\xBF\xBF"},
        {std::wstring(1, wchar_t(0x110000)), "?"},
        {std::wstring(1, wchar_t(0xDC00)), "?"},
        {std::wstring(1, wchar_t(0xD800)), "?"},
        {std::wstring(1, wchar_t(0xFFFE)), "?"},
        {std::wstring(1, wchar_t(0xFFFF)), "?"},
        {std::wstring(1, static_cast<wchar_t>(-1)), "?"},  // read as unsigned: far above U+10FFFF
        {std::wstring(L"ab\0cd", 5), "ab"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(convertWStringToUtf8String(c.text), c.expected) << static_cast<unsigned long>(c.text[0]);
    }
}

TEST(Utf8, NarrowingKeepsLowByteAndWideningIsAscii) {
    EXPECT_EQ(convertWStringToString(std::wstring(1, wchar_t(0x141))), "A");
    EXPECT_EQ(convertWStringToString(std::wstring(L"a\0b", 3)), std::string("a\0b", 3));
    std::string ascii;
    for (int b = 0; b < 0x80; ++b) ascii += static_cast<char>(b);
    const std::wstring wide = convertStringToWString(ascii);
    ASSERT_EQ(wide.size(), ascii.size());
    for (size_t i = 0; i < ascii.size(); ++i) EXPECT_EQ(static_cast<size_t>(wide[i]), i);
    EXPECT_EQ(convertWStringToString(wide), ascii);
    EXPECT_EQ(to_wstring('z'), L'z');
}

// Every valid code point (apart from the two noncharacters the encoder refuses) survives
// encode -> decode, and random valid UTF-8 survives decode -> encode.
TEST(Utf8, RoundTrips) {
    std::wstring all;
    for (uint32_t cp = 1; cp <= 0x10FFFF; ++cp) {
        if ((cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF) continue;
        all += static_cast<wchar_t>(cp);
    }
    EXPECT_EQ(convertUtf8ToWString(convertWStringToUtf8String(all)), all);

    std::mt19937 rng(12345);
    std::uniform_int_distribution<uint32_t> dist(1, 0x10FFFF);
    for (int round = 0; round < 200; ++round) {
        std::wstring text;
        for (int i = 0; i < 50; ++i) {
            uint32_t cp = dist(rng) >> (rng() % 21);  // favour short forms
            if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF) cp = 'x';
            text += static_cast<wchar_t>(cp);
        }
        const std::string bytes = convertWStringToUtf8String(text);
        EXPECT_EQ(convertWStringToUtf8String(convertUtf8ToWString(bytes)), bytes);
    }
}

// The stress file holds the usual categories of broken UTF-8. Decoding must not crash, must
// never yield more code points than bytes, and must only yield encodable code points.
TEST(Utf8, StressTextDecodesSafely) {
    const std::string bytes = readFile(dataPath("stress.txt"));
    ASSERT_GT(bytes.size(), 500u);
    const std::wstring text = convertUtf8ToWString(bytes);
    EXPECT_LE(text.size(), bytes.size());
    for (wchar_t c : text) {
        const uint32_t cp = static_cast<uint32_t>(c);
        EXPECT_TRUE(cp > 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF) && cp != 0xFFFE && cp != 0xFFFF)
            << std::hex << cp;
    }
    // Re-encoding gives valid UTF-8, which then survives another round unchanged.
    const std::string again = convertWStringToUtf8String(text);
    EXPECT_EQ(convertUtf8ToWString(again), text);
    EXPECT_NE(text.find(L"THE END"), std::wstring::npos);  // decoding resynchronised to the end
}

// Valid UTF-8 decodes to the same code points as python3's strict codec; valid.codepoints holds
// its output, written by tests/data/utf8/make_fixtures.py:
//   " ".join("%x" % ord(c) for c in open("valid.txt", "rb").read().decode("utf-8", "strict"))
TEST(Utf8, ValidTextMatchesPythonCodec) {
    const std::string bytes = readFile(dataPath("valid.txt"));
    std::string reference = readFile(dataPath("valid.codepoints"));
    ASSERT_FALSE(reference.empty());
    if (reference.back() == '\n') reference.pop_back();

    const std::wstring text = convertUtf8ToWString(bytes);
    std::string mine;
    char hex[16];
    for (size_t i = 0; i < text.size(); ++i) {
        std::snprintf(hex, sizeof hex, i == 0 ? "%x" : " %x", static_cast<unsigned>(text[i]));
        mine += hex;
    }
    EXPECT_EQ(mine, reference);
    EXPECT_EQ(convertWStringToUtf8String(text), bytes);
    EXPECT_TRUE(isUtf8Text(bytes));
}

TEST(Utf8, TextIsUtf8OnlyWithoutABadSequenceOrAZeroByte) {
    EXPECT_TRUE(isUtf8Text(""));
    EXPECT_TRUE(isUtf8Text("Gen\xC3\xA8ve ?"));
    for (const std::string& bad : {std::string("Gen\xE8ve"), std::string("\xC0\x80"), std::string("\xED\xA0\x80"),
                                  std::string("\xEF\xBF\xBE"), std::string("a\0b", 3), std::string("\xC3")})
        EXPECT_FALSE(isUtf8Text(bad)) << bad;
}

}  // namespace utf8_test
