// The procedure windows' screen definitions, landscape and portrait: every element the windows
// look up is there with the kind they use it as. A missing id only logs one line at run time and
// the window runs without that button or box, so an edited definition would fail unseen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "TestPaths.h"
#include "common/IniFile.h"

namespace procedure_definitions_test {

using Elements = std::vector<std::pair<const char*, const char*>>;

// id -> kind ("Type" of its section) of every element of one definition.
std::map<std::string, std::string> readDefinition(const std::string& path) {
    IniFile file(path);
    std::map<std::string, std::string> kinds;
    // The count sits above the first section, hence the empty section name. atoi gives 0 for text
    // that doesn't start with a number, so such a file yields an empty map, which the test rejects
    // before it looks up ids.
    const int count = std::atoi(file.get("", "EleCount").c_str());
    for (int i = 0; i < count; ++i) {
        // Sections are numbered from 0 without gaps: with EleCount = 3 the loop reads E0, E1 and
        // E2, and an E3 beyond the count stays unread, so its id would be reported as lacking.
        const std::string section = "E" + std::to_string(i);
        // If two sections carry the same Id, the later one's Type replaces the earlier one's.
        kinds[file.get(section, "Id")] = file.get(section, "Type");
    }
    return kinds;
}

TEST(ProcedureDefinitions, EveryWindowFindsItsElements) {
    // Each pair is an Id and the Type it must have, matched exactly. The lists are a minimum:
    // further elements in a definition don't fail the test.
    const Elements window = {{"edest", "EditBox"},      {"sdest", "SpecialRectangle"},
                             {"tdistbearing", "Text"},  {"cpos", "CheckBox"},
                             {"brecent", "Button"},     {"bnrst", "Button"},
                             {"bdirect", "Button"},     {"sprocedures", "SpecialRectangle"},
                             {"bintermediate", "Button"}, {"bcancel", "Button"},
                             {"bhelp", "Button"},       {"bnext", "Button"},
                             {"previewBox", "SpecialRectangle"}};
    const Elements approach = {{"lprofiles", "ListBox"}, {"bback", "Button"},
                               {"bhelp", "Button"},      {"bnext", "Button"},
                               {"binsert", "Button"},    {"tdescentrate", "Text"},
                               {"sfinal", "SpecialRectangle"}, {"saltitude", "SpecialRectangle"},
                               {"tprofiles", "Text"},    {"tdetailed", "Text"},
                               {"tfinal", "Text"},       {"talt", "Text"}};
    // The ids differ between windows: here it is "back" and "help", in the approach list "bback"
    // and "bhelp".
    const Elements intercept = {{"cairway", "CheckBox"}, {"cradial", "CheckBox"}, {"tconnawy", "Text"},
                                {"lbox", "ListBox"},     {"cawyto", "CheckBox"}, {"cawyfrom", "CheckBox"},
                                {"tawyintoff", "Text"},  {"eawyintoff", "EditBox"}, {"tradial", "Text"},
                                {"eradial", "EditBox"},  {"cradto", "CheckBox"}, {"cradfrom", "CheckBox"},
                                {"tradintoff", "Text"},  {"eradintoff", "EditBox"}, {"back", "Button"},
                                {"help", "Button"},      {"next", "Button"},     {"binsert", "Button"}};
    const std::pair<const char*, const Elements*> definitions[] = {
        {"procedures", &window}, {"approach", &approach}, {"intercept", &intercept}};
    for (const auto& [name, elements] : definitions) {
        // Both layouts are held to the same list, so "approach" is checked in approach.gui and in
        // approach_portrait.gui.
        for (const char* suffix : {"", "_portrait"}) {
            const std::string file = std::string(name) + suffix + ".gui";
            const auto kinds = readDefinition(testpaths::sourceDir() + "/media/GUI/" + file);
            // A fatal failure ends the whole test, so definitions after this one go unchecked
            // until it is mended.
            ASSERT_FALSE(kinds.empty()) << file;
            for (const auto& [id, kind] : *elements) {
                const auto found = kinds.find(id);
                if (found == kinds.end()) {
                    ADD_FAILURE() << file << " lacks " << id;
                    // Skips the comparison, as found is the end iterator and must not be
                    // dereferenced; the remaining ids are still checked, so one run lists all that
                    // this definition lacks.
                    continue;
                }
                // Compares the text, not the pointer, because found->second is a std::string.
                EXPECT_EQ(kind, found->second) << file << ": " << id;
            }
        }
    }
}

}  // namespace procedure_definitions_test
