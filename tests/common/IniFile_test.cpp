/*
 * Pins down how settings text becomes a model of sections, keys and values and how that model is
 * written back, byte for byte. Text enters through setFromString, through a file name given to the
 * constructor, or byte by byte through IniParser; it leaves through toString and save. Many tests
 * flatten the model into a list of triples with pairsOf, which walks it through IniIterator, and
 * compare that list with the expected one. The later tests cover the typed helpers for one
 * section, round trips with random bytes, and saving to disk when the write fails. The tests share
 * no model: each builds its own, and those that touch the disk work in a TempDir of their own.
 */
#include "common/IniFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <random>
#include <tuple>
#include <vector>

#include "common/IniIterator.h"
#include "common/IniParser.h"
#include "TempDir.h"

namespace {

using Triple = std::tuple<std::string, std::string, std::string>;

// Every (section, key, value) of a model, in the model's order, through the iterator.
std::vector<Triple> pairsOf(const IniFile& ini) {
    // A section without keys adds nothing to the list, so this result cannot tell an empty section
    // from an absent one. Tests that care about that difference use isSectionAvailable or toString
    // instead.
    std::vector<Triple> out;
    // The iterator is allocated for the caller, who has to delete it.
    IniIterator* it = ini.createNewIterator();
    while (it->isSectionAvail()) {
        while (it->isValueAvail()) {
            out.emplace_back(it->getCurrentSection(), it->getCurrentKey(), it->getCurrentValue());
            it->gotoNextValue();
        }
        // Running out of values does not move on to the next section by itself, so this step is
        // needed after the inner loop, and also for a section that had no values.
        it->gotoNextSection();
    }
    delete it;
    return out;
}

// One input text and the pairs it must give. The name becomes part of the test's name, where
// GoogleTest accepts only letters, digits and underscores and wants no duplicates.
struct ReadCase {
    const char* name;
    std::string text;
    // Listed in the model's order, not in the order of the text: sections by name, then keys by
    // name, both compared as unsigned bytes. That is why RepeatedHeadersMerge lists both pairs of
    // A before the one of B.
    std::vector<Triple> expected;
};

class IniReadCases : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniReadCases, ReadsAsTheStateTableSays) {
    IniFile ini;
    // The text is passed as a C string, so a case holding a zero byte would be cut there. The
    // "\\0" in the table is a backslash and the digit 0, not such a byte.
    ini.setFromString(GetParam().text.c_str());
    EXPECT_EQ(pairsOf(ini), GetParam().expected);
}

const ReadCase readCases[] = {
    {"NoFinalLineFeed", "a=1\nb = 2", {{"", "a", "1"}, {"", "b", "2"}}},
    {"OnlyCommentsBlanksAndHeaders", "; c\n# d\n\n  \t\n[S]\n[T]\n", {}},
    {"NoBlanks", "key=value", {{"", "key", "value"}}},
    {"Blanks", "key = value", {{"", "key", "value"}}},
    {"MixedBlanks", " \t key \t=\t  value", {{"", "key", "value"}}},
    {"TrailingSpacesOfValueKept", "key = value  ", {{"", "key", "value  "}}},
    {"CrLf", "[S]\r\na = 1\r\nb = 2\r\n", {{"S", "a", "1"}, {"S", "b", "2"}}},
    {"CrInsideValueDropped", "k = a\rb", {{"", "k", "ab"}}},
    {"SectionBlanksKept", "[ Name ]\nk=v", {{" Name ", "k", "v"}}},
    {"RestOfHeaderLineIgnored", "[Name] comment\nk=v", {{"Name", "k", "v"}}},
    {"LineWithoutEqualsJoinsNextKey", "junk\nk = v", {{"", "junk\nk", "v"}}},
    {"HeaderWithoutBracketSwallowsLines", "[Sec\nk = v\n]\nx = y", {{"Sec\nk = v\n", "x", "y"}}},
    {"Utf8SignatureStartsFirstKey", "\xEF\xBB\xBF[S]\nk = v", {{"", "\xEF\xBB\xBF[S]\nk", "v"}}},
    {"SemicolonInValue", "k = a;b", {{"", "k", "a;b"}}},
    {"CommentLine", "; k = v", {}},
    {"LaterValueWins", "[A]\nk=1\nk=2", {{"A", "k", "2"}}},
    {"RepeatedHeadersMerge", "[A]\na=1\n[B]\nb=1\n[A]\nc=1", {{"A", "a", "1"}, {"A", "c", "1"}, {"B", "b", "1"}}},
    {"UnknownEscapeKeepsField", "k = a\\qb", {{"", "k", "a\\qb"}}},
    {"FinalBackslashKeepsField", "k = ab\\", {{"", "k", "ab\\"}}},
    {"OneBadEscapeKeepsAllEscapes", "k = x\\ y\\q", {{"", "k", "x\\ y\\q"}}},
    {"EscapedSpace", "k = a\\ b", {{"", "k", "a b"}}},
    {"AllEscapes", "[\\0s\\1]\n\\0x\\1 = \\#\\;\\\\\\n\\r\\t\\2\\ ", {{"[s]", "[x]", "#;\\\n\r\t= "}}},
    {"EmptyValue", "k =\n", {{"", "k", ""}}},
    {"KeyWithoutEqualsAtEnd", "k", {}},
    {"EmptyHeaderIsGlobal", "[A]\na=1\n[]\nk=v", {{"", "k", "v"}, {"A", "a", "1"}}},
    {"LeadingEqualsStartsKey", "=v\nk = w", {{"", "=v\nk", "w"}}},
    {"HighBytesAreOrdinary", "\xC3\xA4=\xFF\xFE", {{"", "\xC3\xA4", "\xFF\xFE"}}},
    {"ByteOrderIsUnsigned",
     "b=1\n\xC3=2\na=3\nB=4",
     {{"", "B", "4"}, {"", "a", "3"}, {"", "b", "1"}, {"", "\xC3", "2"}}},
};

// The last argument replaces the default numbering with the case's name, so a failure shows which
// input broke.
INSTANTIATE_TEST_SUITE_P(Ini, IniReadCases, ::testing::ValuesIn(readCases),
                         [](const ::testing::TestParamInfo<ReadCase>& p) { return std::string(p.param.name); });

// Feeds the parser one byte at a time, where doStep answers true just when a pair is complete.
TEST(IniParser, ReportsEachPairOnTheByteThatEndsIt) {
    IniParser parser;
    const std::string text = "[S]\nk = v\nx=\n";
    std::vector<size_t> completedAt;
    for (size_t i = 0; i < text.size(); ++i)
        if (parser.doStep(text[i])) completedAt.push_back(i);
    // Counting from 0, the line feed after "v" is byte 9 and the one after "x=" is byte 12. The
    // header's line feed at 3 reports nothing, and an empty value still counts as a pair.
    EXPECT_EQ(completedAt, (std::vector<size_t>{9, 12}));
    // The getters still hold the last pair after the parser has gone back to LineStart, so a
    // caller can read them once doStep has answered true.
    EXPECT_EQ(parser.getSection(), "S");
    EXPECT_EQ(parser.getKey(), "x");
    EXPECT_EQ(parser.getValue(), "");
    EXPECT_EQ(parser.getState(), IniParser::LineStart);
}

// The keys are set out of order on purpose: the text comes out sorted. The global section has the
// empty name, so it sorts first, and it is written without a header. A blank line closes each
// section.
TEST(IniWrite, MatchesTheScreenDefinitionForm) {
    IniFile ini;
    ini.set("", "Ratio", "1.77778");
    ini.set("", "EleCount", "4");
    ini.set("E0", "VisibilityDomain", "0");
    ini.set("E0", "Type", "Text");
    ini.set("E0", "Text", "Title");
    ini.set("E0", "Rect", "0.0625,0.0625,0.9375,0.3125");
    ini.set("E0", "Id", "ttitle");
    ini.set("E0", "VAlign", "Center");
    ini.set("E0", "HAlign", "Center");
    EXPECT_EQ(ini.toString(),
              "EleCount = 4\nRatio = 1.77778\n\n[E0]\nHAlign = Center\nId = ttitle\n"
              "Rect = 0.0625,0.0625,0.9375,0.3125\nText = Title\nType = Text\nVAlign = Center\n"
              "VisibilityDomain = 0\n\n");
}

TEST(IniWrite, EscapesAndEmptyForms) {
    EXPECT_EQ(IniFile().toString(), "");
    IniFile ini;
    ini.set("S", "a", "a b");
    ini.set("S", "[x]", "");
    // "[x]" comes before "a" because "[" is 0x5B and "a" is 0x61. An empty value leaves "= " with
    // its blank, which reads back as empty since blanks after the equals sign are skipped.
    EXPECT_EQ(ini.toString(), "[S]\n\\0x\\1 = \na = a\\ b\n\n");
    // The brackets and the equals sign become digits after a backslash, so the raw characters
    // never appear inside a written name, key or value. Bytes such as 0xFF pass through unchanged.
    EXPECT_EQ(escapeIniStrings(" #;\\[]=\n\r\tx\xFF"), "\\ \\#\\;\\\\\\0\\1\\2\\n\\r\\tx\xFF");
    EXPECT_EQ(unescapeIniStrings(escapeIniStrings(" #;\\[]=\n\r\tx\xFF")), " #;\\[]=\n\r\tx\xFF");
}

TEST(IniWrite, EmptySectionIsWrittenAsBareHeaderAndNotReadBack) {
    IniFile ini;
    // Removing a key from a section that does not exist creates that section, empty.
    ini.removeValue("name", "k");
    EXPECT_TRUE(ini.isSectionAvailable("name"));
    EXPECT_EQ(ini.toString(), "[name]\n\n");
    IniFile back;
    back.setFromString(ini.toString().c_str());
    // When text is read, a section comes into being with its first pair, so a header alone leaves
    // no trace.
    EXPECT_FALSE(back.isSectionAvailable("name"));
}

TEST(IniModel, LookupsNeverCreate) {
    IniFile ini;
    ini.set("S", "k", "v");
    EXPECT_EQ(ini.get("T", "k"), "");
    // Comparing addresses shows that a miss gives a reference to one common string, not a new one
    // per call.
    EXPECT_EQ(&ini.get("T", "k"), &ini.get("S", "missing"));  // one shared empty string
    // A named variable is needed here: on a miss, get returns a reference to the fallback itself,
    // which has to outlive the use of the result.
    const std::string fallback = "dflt";
    EXPECT_EQ(&ini.get("T", "k", fallback), &fallback);
    EXPECT_EQ(&ini.get("S", "x", fallback), &fallback);
    EXPECT_EQ(ini.get("S", "k", fallback), "v");
    EXPECT_TRUE(ini.getSection("T").empty());
    EXPECT_FALSE(ini.isSectionAvailable("T"));
    EXPECT_FALSE(ini.isAvailable("S", "x"));
    EXPECT_TRUE(ini.isAvailable("S", "k"));
    // The text proves that none of the lookups above added section "T" or the keys "missing" and
    // "x".
    EXPECT_EQ(ini.toString(), "[S]\nk = v\n\n");

    // The static form takes the result of a find in the section map, and returns the fallback by
    // reference in the same way.
    IniSectionsMap sections{{"A", {{"k", "1"}}}};
    EXPECT_EQ(IniFile::get(sections.find("A"), "k", fallback), "1");
    EXPECT_EQ(&IniFile::get(sections.find("A"), "z", fallback), &fallback);
}

TEST(IniModel, SectionOperations) {
    IniFile ini;
    ini.set("A", "a", "1");
    ini.set("A", "b", "2");
    ini.setSection("B", {{"x", "9"}});
    ini.setSection("A", {{"c", "3"}});  // replaces the whole content
    EXPECT_EQ(pairsOf(ini), (std::vector<Triple>{{"A", "c", "3"}, {"B", "x", "9"}}));

    ini.moveSection("A", "C");
    EXPECT_FALSE(ini.isSectionAvailable("A"));
    EXPECT_EQ(ini.get("C", "c"), "3");

    // A missing source is treated as an empty section, so the target loses what it held, here x =
    // 9.
    ini.moveSection("missing", "B");  // target ends up existing and empty
    EXPECT_TRUE(ini.isSectionAvailable("B"));
    EXPECT_TRUE(ini.getSection("B").empty());

    // Writing the target and then erasing the source would lose the section when both names are
    // the same.
    ini.moveSection("C", "C");  // moving onto itself keeps the section
    EXPECT_EQ(ini.get("C", "c"), "3");

    // Taking out the last key leaves the section in place; only removeSection, or moving it away,
    // makes it disappear.
    ini.removeValue("C", "c");
    EXPECT_TRUE(ini.isSectionAvailable("C"));
    ini.removeSection("C");
    ini.removeSection("nothing");
    EXPECT_FALSE(ini.isSectionAvailable("C"));
}

// The text written for tricky inputs and edits, byte for byte: stored settings files are read
// back and diffed by people, so neither order nor escaping may drift.
TEST(IniModel, TextOfTrickyInputsAndEdits) {
    // A text to load, an optional edit and the exact text the model must then give. A null change
    // means load and write only.
    struct Case {
        const char* name;
        const char* text;
        std::function<void(IniFile&)> change;
        const char* written;
    };
    const Case cases[] = {
        {"repeated keys and headers: the last value wins",
         "a = 1\na = 2\n[S]\nk = 1\n[T]\nx = 0\n[S]\nk = 2\nk=3\n", nullptr, "a = 2\n\n[S]\nk = 3\n\n[T]\nx = 0\n\n"},
        {"names differ by case, upper case first", "[s]\nK = 1\n[S]\nk = 2\nK = 3\n[s]\nk = 4\n", nullptr,
         "[S]\nK = 3\nk = 2\n\n[s]\nK = 1\nk = 4\n\n"},
        {"comments", "; c = 1\n# d = 2\n[S] = trailing\nk = v ; not a comment # nor this\n  ;x = 1\nz=\n", nullptr,
         "[S]\nk = v\\ \\;\\ not\\ a\\ comment\\ \\#\\ nor\\ this\nz = \n\n"},
        {"empty sections", "[E]\n[F]\n; only a comment\n[G]\nk = v\n",
         [](IniFile& i) {
             i.set("H", "a", "1");
             i.removeValue("H", "a");
             i.removeValue("I", "none");
         },
         "[G]\nk = v\n\n[H]\n\n[I]\n\n"},
        {"keys set after removal", "[S]\nk = 1\nj = 2\n",
         [](IniFile& i) {
             i.removeSection("S");
             i.set("S", "k", "3");
             i.removeValue("S", "k");
             i.set("S", "k", "4");
             i.set("S", "a", "0");
         },
         "[S]\na = 0\nk = 4\n\n"},
        {"moved sections", "[A]\nk = 1\n[B]\nx = 2\n",
         [](IniFile& i) {
             // Once A has moved, setting a key in it starts a fresh section that holds nothing of
             // the old one.
             i.moveSection("A", "C");
             i.set("A", "n", "new");
             i.moveSection("missing", "B");
         },
         "[A]\nn = new\n\n[B]\n\n[C]\nk = 1\n\n"},
        {"the global section by name", "top = 1\n[]\nk = 2\n[ spaced name ]\nv = a b\n",
         [](IniFile& i) { i.set("", "z", "3"); }, "k = 2\ntop = 1\nz = 3\n\n[\\ spaced\\ name\\ ]\nv = a\\ b\n\n"},
        {"replaced sections", "[S]\nk = 1\n",
         [](IniFile& i) {
             // The map given replaces k = 1 entirely, while the later set adds to it. An empty map
             // still creates its section, as T shows.
             i.setSection("S", {{"b", "2"}, {"a", "1"}});
             i.set("S", "c", "3");
             i.setSection("T", {});
         },
         "[S]\na = 1\nb = 2\nc = 3\n\n[T]\n\n"},
        {"text merged into a model", "[S]\nk = 1\n",
         [](IniFile& i) { i.setFromString("[S]\nk = 2\nm = 3\n[R]\nq = 4\n"); }, "[R]\nq = 4\n\n[S]\nk = 2\nm = 3\n\n"},
        {"a header without its bracket", "[Open\nk = 1\n[Shut]\nj = 2", nullptr, "[Open\\nk\\ \\2\\ 1\\n\\0Shut]\nj = 2\n\n"},
    };
    for (const Case& c : cases) {
        IniFile ini;
        ini.setFromString(c.text);
        // An empty std::function throws when called, so the cases without an edit have to be
        // skipped here.
        if (c.change) c.change(ini);
        EXPECT_EQ(ini.toString(), c.written) << c.name;
    }
}

// Empty sections are not skipped: the iterator stops on "A" with no value available. A caller
// therefore has to ask isValueAvail before it reads a key, even when isSectionAvail is true.
TEST(IniIterator, WalksEmptySectionsAndStopsAtTheEnd) {
    const IniSectionsMap noSections;
    IniIterator none(&noSections);
    EXPECT_FALSE(none.isSectionAvail());
    EXPECT_FALSE(none.isValueAvail());
    none.gotoNextSection();  // no effect past the end
    EXPECT_FALSE(none.isSectionAvail());

    const IniSectionsMap sections{{"A", {}}, {"B", {{"k", "v"}}}};
    IniIterator it(&sections);
    ASSERT_TRUE(it.isSectionAvail());
    EXPECT_EQ(it.getCurrentSection(), "A");
    EXPECT_FALSE(it.isValueAvail());
    it.gotoNextSection();
    EXPECT_EQ(it.getCurrentSection(), "B");
    ASSERT_TRUE(it.isValueAvail());
    EXPECT_EQ(it.getCurrentKey(), "k");
    EXPECT_EQ(it.getCurrentValue(), "v");
    it.gotoNextValue();
    EXPECT_FALSE(it.isValueAvail());
    it.gotoNextSection();
    EXPECT_FALSE(it.isSectionAvail());
    // Past the last section this is simply false, so the question may be asked without checking
    // the section first.
    EXPECT_FALSE(it.isValueAvail());
}

// The value counts as true when the number at its start is not zero. " 7x" reads as 7, while "yes"
// and "true" hold no number and read as false. The default applies only when the key is missing,
// not when its text is odd or empty.
TEST(IniSectionHelpers, BoolReadsAsDecimalInteger) {
    const IniSectionMap section{{"one", "1"},  {"two", "2"},   {"minus", "-1"},  {"seven", " 7x"},       {"zero", "0"},
                                {"empty", ""}, {"yes", "yes"}, {"true", "true"}, {"huge", "99999999999"}};
    // The default passed is the opposite of the expected answer, here and in the loop below, so a
    // result that came from the default would fail.
    for (const char* key : {"one", "two", "minus", "seven", "huge"})
        EXPECT_TRUE(getFromIniSection(section, key, false)) << key;
    for (const char* key : {"zero", "empty", "yes", "true"}) EXPECT_FALSE(getFromIniSection(section, key, true)) << key;
    EXPECT_TRUE(getFromIniSection(section, "missing", true));
    EXPECT_FALSE(getFromIniSection(section, "missing", false));
}

TEST(IniSectionHelpers, TextForms) {
    IniSectionMap section;
    // Wide text is stored as UTF-8: U+00FC becomes the two bytes C3 BC.
    setToIniSection(section, "w", std::wstring(L"Gr\u00FCn"));
    EXPECT_EQ(section["w"], "Gr\xC3\xBCn");
    EXPECT_EQ(getFromIniSection(section, "w", std::wstring(L"x")), L"Gr\u00FCn");
    EXPECT_EQ(getFromIniSection(section, "none", std::wstring(L"x")), L"x");

    setToIniSection(section, "s", std::string("a b"));
    const std::string fallback = "f";
    EXPECT_EQ(getFromIniSection(section, "s", fallback), "a b");
    EXPECT_EQ(&getFromIniSection(section, "none", fallback), &fallback);
    // A literal default must not turn into the bool form.
    EXPECT_EQ(getFromIniSection(section, "none", "literal"), "literal");
    EXPECT_EQ(getFromIniSection(section, "s", "literal"), "a b");
    EXPECT_EQ(getFromIniSection(section, "none", L"wide"), L"wide");
    // A literal is a pointer, and C++ prefers turning a pointer into bool over building a
    // std::string from it. Without a form for literals this would store "1".
    setToIniSection(section, "lit", "text");
    EXPECT_EQ(section["lit"], "text");
    setToIniSection(section, "wlit", L"\u00B0C");
    // The expected text is split because "C" is a hexadecimal digit and would otherwise be taken
    // into the escape before it.
    EXPECT_EQ(section["wlit"],
              "\xC2\xB0"
              "C");

    setToIniSection(section, "t", true);
    setToIniSection(section, "f", false);
    EXPECT_EQ(section["t"], "1");
    EXPECT_EQ(section["f"], "0");
}

TEST(IniSectionHelpers, NumbersAreStoredAsPlainDecimalAndDoublesRoundTrip) {
    IniSectionMap section;
    // This is the largest 64-bit unsigned value; a detour through a signed type or a double would
    // change its digits.
    setToIniSection<unsigned long, 0>(section, "id", 18446744073709551615ul);
    EXPECT_EQ(section["id"], "18446744073709551615");
    setToIniSection(section, "n", -42);
    EXPECT_EQ(section["n"], "-42");

    // Short values keep their short text; measured values keep every bit.
    const std::pair<double, const char*> shortForms[] = {
        {0.1, "0.1"}, {1.0, "1"}, {1.77778, "1.77778"}, {-2.5e-7, "-2.5e-07"}};
    for (const auto& [value, text] : shortForms) {
        setToIniSection(section, "d", value);
        EXPECT_EQ(section["d"], text);
    }
    // The fixed seed gives the same angles on each run, so a failure can be repeated.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> angle(-180.0, 180.0);
    for (int i = 0; i < 1000; ++i) {
        const double v = angle(rng);
        setToIniSection(section, "d", v);
        // Compared exactly, with no tolerance: the stored text has to give back the same double.
        EXPECT_EQ(convertStringTo<double>(section["d"]), v) << section["d"];
        // 24 characters are enough for any finite double with 17 significant digits: a sign, 17
        // digits, a point and an exponent such as "e-308".
        EXPECT_LE(section["d"].size(), 24u);
    }
    // A float gets the shortest text at its own precision. Widened to double first, 0.1f would be
    // about 0.10000000149 and would need more digits.
    setToIniSection(section, "f", 0.1f);
    EXPECT_EQ(section["f"], "0.1");
}

// Random models whose names, keys and values are arbitrary bytes survive writing and reading
// back, except the two key forms the text form cannot carry (empty, ending in a space).
TEST(IniRoundTrip, ArbitraryBytesSurviveWriteAndRead) {
    TempDir dir;
    std::mt19937 rng(20240611);
    // Bias towards the bytes the format treats specially.
    std::string special =
        " \t\n\r#;[]=\\\x7F\xFF"
        "0123ntr";
    // The zero byte is appended separately because building a string from a literal stops at the
    // first zero.
    special += '\0';
    // Gives 0 to maxLength bytes. About half are drawn from the special list and the rest from all
    // 256 values.
    auto randomBytes = [&](size_t maxLength) {
        std::string s(rng() % (maxLength + 1), '\0');
        for (char& c : s) c = (rng() % 2) ? special[rng() % special.size()] : static_cast<char>(rng() % 256);
        return s;
    };
    for (int round = 0; round < 200; ++round) {
        IniSectionsMap model;
        const int sectionCount = static_cast<int>(rng() % 5);
        for (int s = 0; s < sectionCount; ++s) {
            // The first section is the global one. A later random name may be empty or repeat an
            // earlier one; its keys then join that section.
            IniSectionMap& section = model[s == 0 ? std::string() : randomBytes(8)];
            // At least one key per section, because a section without keys would not be read back.
            const int keyCount = 1 + static_cast<int>(rng() % 6);
            for (int k = 0; k < keyCount; ++k) {
                std::string key = randomBytes(8);
                // Adding a letter turns either form that cannot be carried into one that can.
                if (key.empty() || key.back() == ' ') key += 'k';
                section[key] = randomBytes(12);
            }
        }
        IniFile ini;
        for (const auto& [name, pairs] : model) ini.setSection(name, pairs);
        const std::string text = ini.toString();

        // Saving is tested on its own below; a plain write keeps this loop fast.
        const IniFile loaded(dir.write("rt.ini", text));
        // The text is compared first, then the pairs, so an error made alike in writing and in
        // reading still shows against the original model.
        ASSERT_EQ(loaded.toString(), text) << "round " << round;
        std::vector<Triple> expected;
        for (const auto& [name, pairs] : model)
            for (const auto& [key, value] : pairs) expected.emplace_back(name, key, value);
        ASSERT_EQ(pairsOf(loaded), expected) << "round " << round;

        // setFromString takes a C string, which would end at a zero byte; texts that hold one are
        // checked only through the file.
        if (text.find('\0') == std::string::npos) {
            IniFile fromText;
            fromText.setFromString(text.c_str());
            ASSERT_EQ(pairsOf(fromText), expected) << "round " << round;
        }
    }
}

TEST(IniRoundTrip, KeysTheTextFormCannotCarry) {
    IniFile emptyKey;
    emptyKey.set("S", "", "v");
    emptyKey.set("S", "n", "1");
    EXPECT_EQ(emptyKey.toString(), "[S]\n = v\nn = 1\n\n");
    IniFile back;
    back.setFromString(emptyKey.toString().c_str());  // "=" starts a key that runs into the next line
    EXPECT_EQ(pairsOf(back), (std::vector<Triple>{{"S", "= v\nn", "1"}}));

    IniFile spaceKey;
    spaceKey.set("S", "k ", "w");
    IniFile back2;
    back2.setFromString(spaceKey.toString().c_str());
    EXPECT_EQ(pairsOf(back2), (std::vector<Triple>{{"S", "k\\", "w"}}));
}

TEST(IniFileIO, LoadsAFileAndAMissingFileGivesAnEmptyModel) {
    TempDir dir;
    const IniFile missing(dir / "nope.ini");
    EXPECT_EQ(missing.toString(), "");
    static const char raw[] = "k = a\0b\r\n[S]\nx = 1";
    // The size is given explicitly so that the zero byte inside the text is kept; one is
    // subtracted for the literal's own terminator.
    const std::string withNul(raw, sizeof raw - 1);
    const IniFile loaded(dir.write("a.ini", withNul));
    EXPECT_EQ(loaded.get("", "k"), std::string("a\0b", 3));
    EXPECT_EQ(loaded.get("S", "x"), "1");
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(IniFileIO, SaveReplacesTheFileAndKeepsItsPermissions) {
    TempDir dir;
    const std::string path = dir.write("c.ini", "old");
    // These bits are set explicitly so the check below does not depend on the umask in force when
    // the file was made.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    IniFile ini;
    ini.set("S", "k", "v");
    ASSERT_TRUE(ini.save(path));
    EXPECT_EQ(TempDir::read(path), "[S]\nk = v\n\n");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"c.ini"});  // no temporary file left

    // Through a symbolic link the link stays and the file it points to is updated.
    const std::string link = dir / "link.ini";
    ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
    ini.set("S", "k", "w");
    // Renaming a new file onto the link's own path would put a plain file in place of the link, so
    // the link has to be followed first.
    ASSERT_TRUE(ini.save(link));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(TempDir::read(path), "[S]\nk = w\n\n");
}

TEST(IniFileIO, FailedSaveReturnsFalseAndLeavesTheOldFile) {
    TempDir dir;
    IniFile ini;
    ini.set("S", "k", "v");
    EXPECT_FALSE(ini.save(dir / "missing/folder/c.ini"));
    // Saving does not create missing folders on the way.
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    std::filesystem::create_directory(dir / "sub");
    EXPECT_FALSE(ini.save(dir / "sub"));  // a folder is not replaced
    EXPECT_TRUE(std::filesystem::is_directory(dir / "sub"));
    // On Linux, writes to this device fail for lack of space, so a successful open is not enough
    // to report a saved file.
    EXPECT_FALSE(ini.save("/dev/full"));  // the write itself fails after a good open
}

TEST(IniFileIO, WriteFailingMidwayKeepsTheOldFile) {
    TempDir dir;
    const std::string path = dir.write("c.ini", "k = old\n");
    IniFile ini;
    // About 20 kB of text against the 4096-byte limit set below, so the write cannot finish.
    ini.set("S", "k", std::string(20000, 'x'));

    // Limit the size of files this process may write, so the write fails part way.
    struct rlimit old;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends the process when a write goes past the limit. Ignored, it lets
    // the write return an error that save can report.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered. The hard one stays as it was, so the old value can be
    // restored without special rights.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked only after the limit and the handler are back, since both
    // apply to the whole process and would affect later tests.
    const bool saved = ini.save(path);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(TempDir::read(path), "k = old\n");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"c.ini"});
}

TEST(IniFileIO, SaveIntoReadOnlyFolderFails) {
    // Root bypasses the permission bits, so the save would succeed and the test would say nothing.
    if (::geteuid() == 0) GTEST_SKIP() << "root may write into read-only folders";
    TempDir dir;
    const std::string path = dir.write("ro/c.ini", "k = old\n");
    // The folder loses its write permission but the file keeps its own. Writing into the file in
    // place would still work, so the expected failure shows that save needs to create or rename
    // entries in the folder.
    ASSERT_EQ(::chmod((dir / "ro").c_str(), 0555), 0);
    IniFile ini;
    ini.set("", "k", "new");
    // The folder's mode is restored right after this, because files in it cannot be deleted while
    // it is read-only.
    EXPECT_FALSE(ini.save(path));
    ::chmod((dir / "ro").c_str(), 0755);
    EXPECT_EQ(TempDir::read(path), "k = old\n");
}

}  // namespace
