/*
 * Pins down the text helpers for prefix tests, rounding to text, replacement and number parsing,
 * mostly through tables of inputs and expected results. Number parsing is covered twice: first
 * against fixed values, then against an input stream that serves as the reference for the integer
 * and floating types. The tests share no state and can run in any order.
 */
#include "common/TextHelpers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstring>
#include <locale>
#include <sstream>
#include <string>

// The second argument is the prefix. A text shorter than it does not match, and case counts.
TEST(TextHelpers, IsStringPrefixEqual) {
    EXPECT_TRUE(isStringPrefixEqual(std::string("FM1200"), std::string("FM")));
    EXPECT_TRUE(isStringPrefixEqual(std::string(""), std::string("")));
    EXPECT_TRUE(isStringPrefixEqual(std::string("abc"), std::string("abc")));
    EXPECT_FALSE(isStringPrefixEqual(std::string("F"), std::string("FM")));
    EXPECT_FALSE(isStringPrefixEqual(std::string("fm12"), std::string("FM")));
}

// Rounding works on the stored binary value. 2.5 and 0.125 are exact ties and go to the even
// digit, giving "2" and "0.12", while 1.005 is stored slightly below its decimal form and gives
// "1.00". A negative value that rounds to zero keeps its sign, and -1 decimals falls back to six,
// as a negative printf precision does.
TEST(TextHelpers, RoundToString) {
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {29.921, 2, "29.92"},  {7.0, 1, "7.0"},
        {-0.004, 2, "-0.00"},  {1234567.891, 0, "1234568"},
        {3.0, 0, "3"},         {2.5, 0, "2"},
        {0.125, 2, "0.12"},    {1.005, 2, "1.00"},
        {1.5, -1, "1.500000"}, {1e21, 0, "1000000000000000000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(roundToString<char>(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
        // The expected texts are plain ASCII, so widening them character by character gives the
        // right wide string.
        const std::string narrow = c.text;
        EXPECT_EQ(roundToString<wchar_t>(c.value, c.decimals), std::wstring(narrow.begin(), narrow.end()));
    }
}

// Replacement is one pass from the left that never looks at its own output: "aaaa" with "aa" to
// "a" gives "aa", not "a", and "a" to "aa" comes to an end. An empty search text leaves the input
// unchanged.
TEST(TextHelpers, ReplaceString) {
    const struct {
        const char *text, *search, *replacement, *result;
    } cases[] = {
        {"a b c", " ", "_", "a_b_c"}, {"abc", "", "x", "abc"},          {"ab", "abc", "x", "ab"},
        {"aaaa", "aa", "a", "aa"},    {"x<y>", "<", "&lt;", "x&lt;y>"}, {"aaa", "aa", "b", "ba"},
        {"a.a", "a", "aa", "aa.aa"},  {"xyz", "q", "r", "xyz"},         {"ab", "b", "", "a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(replaceString(std::string(c.text), std::string(c.search), std::string(c.replacement)), c.result)
            << c.text;
    EXPECT_EQ(replaceString(std::wstring(L"a\u00E4a"), std::wstring(L"\u00E4"), std::wstring(L"ae")), L"aaea");
}

// The shared header offers the one text-to-number conversion of the program.
TEST(TextHelpers, ConvertStringTo) {
    // Read as decimal; octal would give 13.
    EXPECT_EQ(convertStringTo<int>("015"), 15);
    EXPECT_EQ(convertStringTo<int>("M05"), 0);
    // Out-of-range integers stop at the nearest limit instead of wrapping.
    EXPECT_EQ(convertStringTo<int>("99999999999"), INT_MAX);
    EXPECT_EQ(convertStringTo<int>("-99999999999"), INT_MIN);
    // Integer reading ends at the first character that does not fit, so the fraction is dropped,
    // not rounded, and "0x1A" yields its leading 0.
    EXPECT_EQ(convertStringTo<int>("3.7"), 3);
    EXPECT_EQ(convertStringTo<int>("0x1A"), 0);
    EXPECT_EQ(convertStringTo<long>(" 42 "), 42);
    EXPECT_EQ(convertStringTo<unsigned int>("1020="), 1020u);
    EXPECT_DOUBLE_EQ(convertStringTo<double>("1013.2hPa"), 1013.2);
    EXPECT_EQ(convertStringTo<double>(""), 0.0);
    EXPECT_EQ(convertStringTo<double>("-"), 0.0);
    // Overflow gives the largest finite value, not infinity. The limit is that of the target type:
    // 1e40 fits a double but not a float.
    EXPECT_EQ(convertStringTo<double>("1e400"), DBL_MAX);
    EXPECT_EQ(convertStringTo<double>("-1e400"), -DBL_MAX);
    EXPECT_EQ(convertStringTo<float>("1e40"), FLT_MAX);
}

// Plain numbers are read without a stream: every type reads exactly what a default-formatted
// input stream in the classic locale reads from the same text.
template <typename T>
T streamReading(const std::string& text) {
    std::istringstream stream(text);
    // A new stream takes the global locale, which could change the decimal point or digit
    // grouping.
    stream.imbue(std::locale::classic());
    // Needed for empty or blank text, where extraction fails before it stores anything.
    T value = 0;
    stream >> value;
    return value;
}

TEST(TextHelpers, ConvertStringToReadsAsTheStream) {
    const char* const texts[] = {
        "0", "7", "-7", "+7", "  \t42", "\n-0", "015", "000000000000000001", "123456789012345678",
        "1234567890123456789", "99999999999", "-99999999999", "2147483647", "2147483648", "-2147483648",
        "-2147483649", "4294967295", "4294967296", "65535", "65536", "-1", "32767", "32768", "-32769",
        "3.7", "-3.7", "3.", ".5", "-.5", "1.25e2", "1e400", "-1e400", "1e40", "0x1A", "0X1f", "12abc",
        "1020=", "1013.2hPa", "", "-", "+", " ", "abc", "M05", "1.2.3", "0.1", "0.30000000000000004",
        "123456.789012345678", "9007199254740993", "1e-400", "00.000", "-0.0", "12e", "12E+", "5p3",
        "1,5", "7 8", "٣"};
    for (const char* t : texts) {
        const std::string text(t);
        // The same text meets different limits in each type: "32768" becomes 32767 as a 16-bit
        // short but is read in full as an int.
        EXPECT_EQ(convertStringTo<short>(text), streamReading<short>(text)) << text;
        EXPECT_EQ(convertStringTo<unsigned short>(text), streamReading<unsigned short>(text)) << text;
        EXPECT_EQ(convertStringTo<int>(text), streamReading<int>(text)) << text;
        // The stream accepts a minus sign for unsigned types and negates within the type, so "-1"
        // gives the largest value.
        EXPECT_EQ(convertStringTo<unsigned int>(text), streamReading<unsigned int>(text)) << text;
        EXPECT_EQ(convertStringTo<long>(text), streamReading<long>(text)) << text;
        EXPECT_EQ(convertStringTo<unsigned long>(text), streamReading<unsigned long>(text)) << text;
        EXPECT_EQ(convertStringTo<long long>(text), streamReading<long long>(text)) << text;
        EXPECT_EQ(convertStringTo<unsigned long long>(text), streamReading<unsigned long long>(text)) << text;
        // Bit for bit (NaN never comes out of either).
        const float f = convertStringTo<float>(text), fs = streamReading<float>(text);
        // Comparing with == would let 0.0 pass for -0.0; the bytes also hold the sign of zero.
        EXPECT_EQ(std::memcmp(&f, &fs, sizeof f), 0) << text << ": " << f << " vs " << fs;
        const double d = convertStringTo<double>(text), ds = streamReading<double>(text);
        EXPECT_EQ(std::memcmp(&d, &ds, sizeof d), 0) << text << ": " << d << " vs " << ds;
        const long double l = convertStringTo<long double>(text), ls = streamReading<long double>(text);
        // Compared by value, since a long double can contain padding bytes with arbitrary
        // contents.
        EXPECT_EQ(l, ls) << text;
    }
}
