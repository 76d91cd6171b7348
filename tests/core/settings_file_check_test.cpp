// Telling a damaged settings text from a sound one: a sound file taken for damaged would be moved
// away from the pilot, so the forms the settings format allows must all pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/SettingsFileCheck.h"
#include "core/StandardConfig.h"

TEST(SettingsTextDamage, SoundFormsPassAndDamageIsNamed) {
    struct Case {
        const char* what;
        std::string text;
        const char* damage;  // the start of the reason; "" for a sound text
    };
    const Case cases[] = {
        {"the standard configuration", standardConfigINI, ""},
        {"blanks, tabs and comments", "  key = value\n\t; note\n# note\n\n   \n[Section] trailing words\nk=v\n", ""},
        {"carriage returns", "[A]\r\nkey = value\r\n\r\n", ""},
        {"UTF-8 values and brackets in values", "name = Zürich ✈\nlist = [a]\n", ""},
        // Bytes from 0x80 up are text in any encoding: Latin-1 as an older editor writes it, and
        // bytes no UTF-8 text has.
        {"Latin-1 and other bytes from 0x80 up", "[A0]\nName = Cessna Aer\xE9o\nx = \xC3(\x80\xFF\n\n", ""},
        {"an empty key or value", "= value\nkey =\n", ""},
        {"nothing at all", "", "the file is empty"},
        {"a line without \"=\"", "key = value\nFactoryInd", "line 2 is neither"},
        {"a header without \"]\"", "[Section\nkey = value\n", "line 1 is neither"},
        {"a NUL byte", std::string("key = va\0lue\n", 13), "it holds bytes that are not text (at byte 8)"},
        {"a control byte", "key = \x1b[0m\n", "it holds bytes that are not text"},
        {"DEL", "key = a\x7F\n", "it holds bytes that are not text"},
        {"cut inside a value", "[A]\nkey = val", "its last line has no end"},
        {"cut inside a UTF-8 letter", "key = \xE2\x9C", "its last line has no end"},
    };
    for (const Case& c : cases) {
        const std::string damage = settingsTextDamage(c.text);
        if (*c.damage == '\0')
            EXPECT_EQ(damage, "") << c.what;
        else
            EXPECT_EQ(damage.rfind(c.damage, 0), 0u) << c.what << ": " << damage;
    }
}

// Only a text that ends as the program writes one is taken for the whole file.
TEST(SettingsTextDamage, EndsAsWrittenOnlyWithTheEmptyLineAfterTheLastSection) {
    const struct {
        const char* text;
        bool written;
    } cases[] = {{"", true},           {"a = 1\n\n", true},      {"a = 1\r\n\r\n", true},
                 {"a = 1\n", false},   {"[S]\nk = v\n", false}, {"\n", false}};
    for (const auto& c : cases) EXPECT_EQ(endsAsWritten(c.text), c.written) << c.text;
}

// The notice names sections briefly: counted ones as runs.
TEST(SettingsNotice, SectionsAreNamedAsRuns) {
    std::vector<std::string> layout = {"", "S1"};
    for (int n = 0; n <= 310; ++n) layout.push_back("P" + std::to_string(n));
    const struct {
        std::vector<std::string> names;
        size_t limit;
        const wchar_t* text;
    } cases[] = {
        {layout, 8, L"the general settings, P0-P310, S1"},
        {{"A0", "A2", "A3", "AnalogSensor1", "Area", "P01", "A10"}, 8, L"A0, A2-A3, A10, AnalogSensor1, Area, P01"},
        {{"A0", "A2", "B1", "C1"}, 2, L"A0, A2 and 2 more"},
        {{}, 8, L""},
    };
    for (const auto& c : cases) EXPECT_EQ(describeSections(c.names, c.limit), c.text);
}

std::string zeros(size_t n) {
    return std::string(n, '\0');
}

// What a damaged text gives up: a section only when it is whole (every line a settings line, its
// end seen), the global section line by line.
TEST(SettingsSalvage, OnlyWholeSectionsAndWholeGlobalLinesAreTaken) {
    struct Case {
        const char* what;
        std::string text;
        const char* taken;  // the model taken, in the program's text form
        int seen;
        int whole;
    };
    const Case cases[] = {
        {"a sound text is taken whole", "a = 1\n\n[S]\nk = v\n\n[T]\nk = w\n\n", "a = 1\n\n[S]\nk = v\n\n[T]\nk = w\n\n", 3,
         3},
        {"a section ended by the next header", "[S]\nk = v\n[T]\nk = w\n\n", "[S]\nk = v\n\n[T]\nk = w\n\n", 2, 2},
        {"cut inside a setting of the last section", "a = 1\n\n[S]\nk = v\n\n[T]\nk = w\nl = ", "a = 1\n\n[S]\nk = v\n\n",
         3, 2},
        {"cut at a line end of the last section", "a = 1\n\n[S]\nk = v\n\n[T]\nk = w\n", "a = 1\n\n[S]\nk = v\n\n", 3, 2},
        {"cut inside the next header", "[S]\nk = v\n\n[T", "[S]\nk = v\n\n", 2, 1},
        {"a damaged header does not end a section", "[S]\nk = v\n[T\x01]\nk = w\n\n[U]\nk = u\n\n", "[U]\nk = u\n\n",
         3, 1},
        {"a damaged line spoils its section only", "[S]\nk = v\nbroken\n\n[T]\nk = w\n\n", "[T]\nk = w\n\n", 2, 1},
        {"zeros after a whole section", "[S]\nk = v\n\n" + zeros(4) + "\n[T]\nk = w\n", "[S]\nk = v\n\n", 2, 1},
        {"zeros inside a section", "[S]\nk = v\nl = " + zeros(2) + "\n\n[T]\nk = w\n\n", "[T]\nk = w\n\n", 2, 1},
        {"the global section keeps its whole lines", "a = 1\nb = 2\nc", "a = 1\nb = 2\n\n", 1, 1},
        {"and skips its damaged ones", "a = 1\nbroken\nb = \x01\nc = 3\n\n[S]\nk = v\n\n", "a = 1\nc = 3\n\n[S]\nk = v\n\n", 2,
         2},
        {"carriage returns", "a = 1\r\n\r\n[S]\r\nk = v\r\n\r\n[T]\r\nk", "a = 1\n\n[S]\nk = v\n\n", 3, 2},
        {"nothing whole", zeros(64), "", 1, 0},
        {"nothing at all", "", "", 0, 0},
    };
    for (const Case& c : cases) {
        const SettingsSalvage salvage = salvageSettingsText(c.text);
        EXPECT_EQ(salvage.settings.toString(), c.taken) << c.what;
        EXPECT_EQ(salvage.sectionsSeen, c.seen) << c.what;
        EXPECT_EQ(salvage.sectionsTaken, c.whole) << c.what;
    }
}
