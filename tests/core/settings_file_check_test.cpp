// Telling a damaged settings text from a sound one: a sound file taken for damaged would be moved
// away from the pilot, so the forms the settings format allows must all pass.
#include <gtest/gtest.h>

#include <string>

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
        {"blanks, tabs and comments", "  key = value\n\t; note\n# note\n\n   \n[Section] trailing words\nk=v", ""},
        {"carriage returns", "[A]\r\nkey = value\r\n\r\n", ""},
        {"UTF-8 values and brackets in values", "name = Zürich ✈\nlist = [a]\n", ""},
        {"an empty key or value", "= value\nkey =\n", ""},
        {"nothing at all", "", "the file is empty"},
        {"a line without \"=\"", "key = value\nFactoryInd", "line 2 is neither"},
        {"a header without \"]\"", "[Section\nkey = value\n", "line 1 is neither"},
        {"a NUL byte", std::string("key = va\0lue\n", 13), "it holds bytes that are not text (at byte 8)"},
        {"a control byte", "key = \x1b[0m\n", "it holds bytes that are not text"},
        {"broken UTF-8", "key = \xC3(\n", "it holds bytes that are not text"},
        {"UTF-8 cut short at the end", "key = \xE2\x9C", "it holds bytes that are not text"},
    };
    for (const Case& c : cases) {
        const std::string damage = settingsTextDamage(c.text);
        if (*c.damage == '\0')
            EXPECT_EQ(damage, "") << c.what;
        else
            EXPECT_EQ(damage.rfind(c.damage, 0), 0u) << c.what << ": " << damage;
    }
}
