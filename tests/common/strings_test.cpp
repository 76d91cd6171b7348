#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <list>
#include <random>
#include <string>
#include <vector>

#include "common/StringHelpers.h"

using Pieces = std::vector<std::string>;

TEST(StringHelpers, ConvertToStringWritesLikeADefaultStream) {
    EXPECT_EQ(convertToString(0.5), "0.5");
    EXPECT_EQ(convertToString(1234567.0), "1.23457e+06");
    EXPECT_EQ(convertToString(1.0), "1");
    EXPECT_EQ(convertToString(0.0001), "0.0001");
    EXPECT_EQ(convertToString(0.00001), "1e-05");
    EXPECT_EQ(convertToString(123456.0), "123456");
    EXPECT_EQ(convertToString(-2.25), "-2.25");
    EXPECT_EQ(convertToString(-42), "-42");
    EXPECT_EQ(convertToString(4294967295u), "4294967295");
    EXPECT_EQ(convertToString(LONG_MIN), std::to_string(LONG_MIN));
    EXPECT_EQ(convertToString(ULONG_MAX), std::to_string(ULONG_MAX));
}

TEST(StringHelpers, ConvertStringToReadsLikeADefaultStream) {
    EXPECT_EQ(convertStringTo<int>("12abc"), 12);
    EXPECT_EQ(convertStringTo<int>("abc"), 0);
    EXPECT_EQ(convertStringTo<int>(""), 0);
    EXPECT_EQ(convertStringTo<int>("  \t-17 "), -17);
    EXPECT_EQ(convertStringTo<int>("+5"), 5);
    EXPECT_EQ(convertStringTo<int>("99999999999"), INT_MAX);
    EXPECT_EQ(convertStringTo<int>("-99999999999"), INT_MIN);
    EXPECT_EQ(convertStringTo<long>("-99999999999"), -99999999999L);
    EXPECT_EQ(convertStringTo<unsigned int>("4294967295"), 4294967295u);
    EXPECT_EQ(convertStringTo<unsigned int>("4294967296"), UINT_MAX);
    EXPECT_DOUBLE_EQ(convertStringTo<double>(" 2.5e1"), 25.0);
    EXPECT_DOUBLE_EQ(convertStringTo<double>("-0.125xyz"), -0.125);
    EXPECT_DOUBLE_EQ(convertStringTo<double>(".5"), 0.5);
    EXPECT_DOUBLE_EQ(convertStringTo<double>("x1"), 0.0);
    EXPECT_FLOAT_EQ(convertStringTo<float>("3.25"), 3.25f);
}

// The settings' integer reading: strtol's reading of the text, then the caller's range with the
// caller's choice for what lies outside it.
TEST(StringHelpers, ReadIntegerKeepsToTheCallersRange) {
    struct Case {
        const char* text;
        long low;
        long high;
        OutOfRange outside;
        long expected;
    };
    const Case cases[] = {
        {"42", INT_MIN, INT_MAX, OutOfRange::Clamp, 42},
        {"  -17 knots", INT_MIN, INT_MAX, OutOfRange::Clamp, -17},
        {"+8", INT_MIN, INT_MAX, OutOfRange::Clamp, 8},
        {"", INT_MIN, INT_MAX, OutOfRange::Clamp, 0},
        {"abc", INT_MIN, INT_MAX, OutOfRange::Zero, 0},
        {"0x1F", INT_MIN, INT_MAX, OutOfRange::Clamp, 0},  // decimal only
        {"1.9", INT_MIN, INT_MAX, OutOfRange::Clamp, 1},
        // The limits are inside the range; one beyond is clamped to them.
        {"2147483647", INT_MIN, INT_MAX, OutOfRange::Clamp, INT_MAX},
        {"2147483648", INT_MIN, INT_MAX, OutOfRange::Clamp, INT_MAX},
        {"-2147483649", INT_MIN, INT_MAX, OutOfRange::Clamp, INT_MIN},
        {"2147483647", INT_MIN, INT_MAX - 1, OutOfRange::Clamp, INT_MAX - 1},
        {"99999999999999999999999", INT_MIN, INT_MAX, OutOfRange::Clamp, INT_MAX},
        // The whole long range: what strtol gives, its own limits for values beyond a long.
        {"-99999999999", LONG_MIN, LONG_MAX, OutOfRange::Clamp, -99999999999L},
        {"99999999999999999999999", LONG_MIN, LONG_MAX, OutOfRange::Clamp, LONG_MAX},
        {"-99999999999999999999999", LONG_MIN, LONG_MAX, OutOfRange::Clamp, LONG_MIN},
        // Outside the range as 0: the limits still read, anything past them gives 0.
        {"2147483647", INT_MIN, INT_MAX, OutOfRange::Zero, INT_MAX},
        {"2147483648", INT_MIN, INT_MAX, OutOfRange::Zero, 0},
        {"-2147483649", INT_MIN, INT_MAX, OutOfRange::Zero, 0},
        {"99999999999999999999999", LONG_MIN, LONG_MAX, OutOfRange::Zero, 0},
        // A range without 0: unreadable text reads as 0 and then is held like any other value.
        {"junk", 1, 10, OutOfRange::Clamp, 1},
        {"junk", 1, 10, OutOfRange::Zero, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\" in " + std::to_string(c.low) + ".." + std::to_string(c.high));
        EXPECT_EQ(readInteger(c.text, c.low, c.high, c.outside), c.expected);
    }
}

// A default stream writes doubles like printf's "%g": compare over a spread of magnitudes.
TEST(StringHelpers, DoubleTextAgreesWithPrintfG) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-12, 12);
    char expected[64];
    for (int i = 0; i < 2000; ++i) {
        const double v = mantissa(rng) * std::pow(10.0, exponent(rng));
        std::snprintf(expected, sizeof expected, "%g", v);
        ASSERT_EQ(convertToString(v), expected) << v;
    }
}

TEST(StringHelpers, NumberShapeTests) {
    struct Case {
        const char* text;
        bool isDouble, isInteger, isPositive;
    };
    const Case cases[] = {
        {"", true, true, true},       {"0", true, true, true},      {"123", true, true, true},
        {"-", true, true, false},     {".", true, false, false},    {"-.", true, false, false},
        {"-1.5", true, false, false}, {"1.", true, false, false},   {"1.2.3", false, false, false},
        {"1e5", false, false, false}, {"+1", false, false, false},  {" 1", false, false, false},
        {"1 ", false, false, false},  {"--1", false, false, false}, {"1-", false, false, false},
        {"-12", true, true, false},   {"a", false, false, false},   {"..", false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isADouble(c.text), c.isDouble) << '"' << c.text << '"';
        EXPECT_EQ(isAnInteger(c.text), c.isInteger) << '"' << c.text << '"';
        EXPECT_EQ(isPositiveInteger(c.text), c.isPositive) << '"' << c.text << '"';
    }
}

TEST(StringHelpers, StripSpacesOnlyTouchesBlanks) {
    EXPECT_EQ(stripSpaces("  a b  "), "a b");
    EXPECT_EQ(stripSpaces(" \ta "), "\ta");
    EXPECT_EQ(stripSpaces("a\n "), "a\n");
    EXPECT_EQ(stripSpaces("    "), "");
    EXPECT_EQ(stripSpaces(""), "");
    EXPECT_EQ(stripSpaces("x"), "x");
}

TEST(StringHelpers, UpperCaseOnlyChangesAsciiLetters) {
    EXPECT_EQ(convertStringToUpper("abc xyz-AZ09_{}`"), "ABC XYZ-AZ09_{}`");
    // UTF-8 bytes of "ü" stay as they are.
    EXPECT_EQ(convertStringToUpper("gr\xC3\xBCn"), "GR\xC3\xBCN");
}

TEST(StringHelpers, SplitAtOneSeparator) {
    struct Case {
        const char* text;
        bool dropEmpty;
        Pieces expected;
    };
    const Case cases[] = {
        {"a,b", false, {"a", "b"}},
        {"a,,b", false, {"a", "", "b"}},
        {"a,,b", true, {"a", "b"}},
        {",a", false, {"", "a"}},
        {",a", true, {"a"}},
        {"a,b,", false, {"a", "b"}},
        {"a,b,,", false, {"a", "b", ""}},
        {",", false, {""}},
        {",", true, {}},
        {"", false, {}},
        {"abc", false, {"abc"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseSeparatedString(c.text, ',', c.dropEmpty), c.expected)
            << '"' << c.text << "\" dropEmpty=" << c.dropEmpty;
    }
}

TEST(StringHelpers, SplitIntoAListAtAnyOfSeveralSeparatorsAppends) {
    const std::string blanks = " \n\t\r";
    struct Case {
        const char* text;
        bool dropEmpty;
        std::list<std::string> expected;
    };
    const Case cases[] = {
        {"A  B", false, {"A", "", "B"}},
        {"A  B", true, {"A", "B"}},
        {"A B ", false, {"A", "B"}},
        {"A B ", true, {"A", "B"}},
        {"", false, {}},
        {"A\r\nB\tC", true, {"A", "B", "C"}},
    };
    for (const Case& c : cases) {
        std::list<std::string> out;
        parseSeparatedString(out, c.text, blanks, c.dropEmpty);
        EXPECT_EQ(out, c.expected) << '"' << c.text << "\" dropEmpty=" << c.dropEmpty;
    }
    std::list<std::string> out{"kept"};
    parseSeparatedString(out, "x;y", ";", false);
    EXPECT_EQ(out, (std::list<std::string>{"kept", "x", "y"}));
    out.clear();
    parseSeparatedString(out, "x;y", "", true);
    EXPECT_EQ(out, (std::list<std::string>{"x;y"}));
}

TEST(StringHelpers, PathParts) {
    struct Case {
        const char* path;
        const char* dir;    // stripDir
        const char* file;   // stripFile
        const char* noExt;  // stripExt
        const char* ext;    // getExt
    };
    const Case cases[] = {
        {"dir/", "", "dir/", "dir/", ""},
        {"file", "file", "", "file", ""},
        {"a\\b/c", "c", "a\\b/", "a\\b/c", ""},
        {"a/b\\c.txt", "c.txt", "a/b\\", "a/b\\c", "txt"},
        {"a.b/c", "c", "a.b/", "a", "b/c"},
        {"archive.", "archive.", "", "archive", ""},
        {".hidden", ".hidden", "", "", "hidden"},
        {"/x/y.tar.gz", "y.tar.gz", "/x/", "/x/y.tar", "gz"},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stripDir(c.path), c.dir) << c.path;
        EXPECT_EQ(stripFile(c.path), c.file) << c.path;
        EXPECT_EQ(stripExt(c.path), c.noExt) << c.path;
        EXPECT_EQ(getExt(c.path), c.ext) << c.path;
    }
}

TEST(StringHelpers, CleanPathAndGlobalPath) {
    EXPECT_EQ(cleanPath("//a///b/"), "/a/b/");
    EXPECT_EQ(cleanPath("a\\\\b//c"), "a\\\\b/c");
    EXPECT_EQ(cleanPath(""), "");

    struct Case {
        const char* path;
        bool global;
    };
    const Case cases[] = {{"/", true},   {"/usr", true}, {"C:x", false}, {"C:\\x", true}, {"C:/", true}, {"C:\\", true},
                          {"C:", false}, {"./a", false}, {"", false},    {"a/b", false},  {"\\x", false}};
    for (const Case& c : cases) EXPECT_EQ(isGlobalPath(c.path), c.global) << c.path;
}

TEST(StringHelpers, CommandLine) {
    const char* args[] = {"vantora", "-w", "800", "-hfoo", "-f", "-x", "last"};
    char** argv = const_cast<char**>(args);
    const int argc = 7;

    EXPECT_TRUE(hasCommandLineArgument(argc, argv, "-f"));
    EXPECT_TRUE(hasCommandLineArgument(argc, argv, "vantora"));
    EXPECT_FALSE(hasCommandLineArgument(argc, argv, "-h"));
    EXPECT_FALSE(hasCommandLineArgument(1, argv, "-w"));

    struct Case {
        int argc;
        const char* name;
        bool found;
        const char* value;
    };
    const Case cases[] = {
        {argc, "-w", true, "800"},                         // value in the next argument
        {argc, "-h", true, "foo"},                         // value glued to the name
        {argc, "-f", true, ""},                            // next argument is an option
        {argc, "last", true, ""},                          // last argument
        {3, "-w", true, "800"},      {2, "-w", true, ""},  // the value lies beyond argc
        {argc, "-q", false, "dflt"},                       // missing: the default
        {argc, "-", true, "w"},                            // the first argument that begins with the name decides
    };
    for (const Case& c : cases) {
        std::string value = "unchanged";
        EXPECT_EQ(getCommandLineArgument(value, c.argc, argv, c.name, "dflt", '-'), c.found) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
    }
}

TEST(StringHelpers, LatLongToString) {
    EXPECT_EQ(LatLongToString(47.5), "47  30'");
    EXPECT_EQ(LatLongToString(8.123456), "8  7.40736'");
    EXPECT_EQ(LatLongToString(-8.25), "-8  -15'");
    EXPECT_EQ(LatLongToString(12.0), "12  0'");
    EXPECT_EQ(LatLongToString(0.0), "0  0'");
    EXPECT_EQ(LatLongToString(-0.5), "0  -30'");
    // Nonsense angles do not reach the conversion to int.
    EXPECT_EQ(LatLongToString(1e300), "1e+300'");
}
