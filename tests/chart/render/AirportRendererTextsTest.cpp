// How an airport is named in the map's selection list and the long-tap menu, with the one
// frequency group that serves best as its contact frequency.
#include <gtest/gtest.h>

#include <memory>

#include "chart/AirportElement.h"
#include "chart/render/AirportRenderer.h"

namespace {

// Gives each named group the single frequency 118.500. The groups become keys of a map, so the
// order in which a test lists them is lost and "first group" means first in key order.
std::unique_ptr<AirportElement> airportWith(const std::vector<std::string>& groups, const std::string& identifier = "",
                                            const std::string& name = "") {
    auto a = std::make_unique<AirportElement>();
    a->identifier = identifier;
    a->name = name;
    for (const std::string& g : groups) a->frequencies[g] = {Frequency{118, 500}};
    return a;
}

}  // namespace

// The cases fix a ranking: a keyword found as a whole word decides, the shorter group name breaks
// a tie, and without any match the first key of the map is taken.
TEST(AirportFrequencyChoice, BestKeywordThenShortestNameThenMapOrder) {
    struct Case {
        const char* what;
        std::vector<std::string> groups;
        std::string name;
        std::string chosen;
    };
    // In the first case APPROACH is the first key, so getting TOWER shows that the keyword beats
    // the order. The other cases likewise pair the expected group with a rival that another rule
    // would pick.
    const Case cases[] = {
        {"TOWER over the rest", {"APPROACH", "GROUND", "TOWER"}, "", "TOWER"},
        {"TWR before TOWER", {"APPROACH", "GROUND", "TOWER", "TWR"}, "", "TWR"},
        {"a word inside a longer name", {"INFO", "CITY TOWER"}, "", "CITY TOWER"},
        {"no whole word: the first group", {"TOWERS", "ATIS"}, "", "ATIS"},
        {"same keyword: the shorter name", {"ABCD TOWER", "TOWER"}, "", "TOWER"},
        {"INFO before the airport's name", {"LAKESIDE RADIO", "INFO"}, "Lakeside", "INFO"},
        {"the airport's name before RADIO", {"LAKESIDE RADIO", "BRAVO RADIO"}, "Lakeside", "LAKESIDE RADIO"},
        {"lower case group names", {"ground", "Tower"}, "", "Tower"},
        {"CTAF before UNICOM", {"UNICOM", "CTAF/UNICOM"}, "", "CTAF/UNICOM"},
        {"RDO before RADIO", {"A RADIO", "B RDO"}, "", "B RDO"},
    };
    for (const Case& c : cases) {
        auto a = airportWith(c.groups, "", c.name);
        const auto chosen = findBestFrequencyForIndication(a.get());
        // The iterator is dereferenced on the next line, so the test must stop here if it is the
        // end iterator.
        ASSERT_NE(chosen, a->frequencies.end()) << c.what;
        EXPECT_EQ(chosen->first, c.chosen) << c.what;
    }
    AirportElement none;
    EXPECT_EQ(findBestFrequencyForIndication(&none), none.frequencies.end());
    // The identifier stands in for the name, both ways round.
    auto byIdentifier = airportWith({"APP", "EDXY"}, "EDXY", "Nowhere");
    // APP is the first key and would be the fallback, so any other result in these four checks
    // comes from matching the identifier or the name.
    EXPECT_EQ(findBestFrequencyForIndication(byIdentifier.get())->first, "EDXY");
    auto nameInGroup = airportWith({"APP", "BIG"}, "", "Big Lake");
    EXPECT_EQ(findBestFrequencyForIndication(nameInGroup.get())->first, "BIG") << "a word of the name";
    auto partOfAWord = airportWith({"APP", "BIGGER"}, "", "Big Lake");
    // BIG is only the beginning of BIGGER and not a whole word, so the choice falls back to the
    // first key.
    EXPECT_EQ(findBestFrequencyForIndication(partOfAWord.get())->first, "APP");
    auto groupInName = airportWith({"APP", "BIG LAKE"}, "", "Big");
    EXPECT_EQ(findBestFrequencyForIndication(groupInName.get())->first, "BIG LAKE");
}

TEST(AirportFrequencyChoice, WholeWords) {
    struct Case {
        const char* text;
        const char* word;
        bool inside;
    };
    // "TW TWR" and "TTWR" begin with a partial match, after which the search has to go on
    // correctly: the first finds the word, the second finds TWR only behind another letter. An
    // empty word counts as inside an empty text.
    const Case cases[] = {
        {"A-TWR", "TWR", true},
        {"TW TWR", "TWR", true},
        {"ATWR", "TWR", false},
        {"TWRX", "TWR", false},
        {"TWR", "TWR", true},
        {"X(TWR)", "TWR", true},
        {"TWR?", "TWR", true},
        {"", "", true},
        {"", "TWR", false},
        {"TW", "TWR", false},
        {"CITY TOWER", "CITY TOWER", true},
        {"BIG LAKE RADIO", "BIG LAKE", true},
        {"BIG LAKES", "BIG LAKE", false},
        {"TTWR", "TWR", false},
        {"A\tTWR", "TWR", true},
    };
    for (const Case& c : cases) EXPECT_EQ(isWordInside(c.text, c.word), c.inside) << c.text << " / " << c.word;
    for (char separator : std::string(".:,; \t-_/\\()[]=!?"))
        EXPECT_TRUE(isWordInside(std::string("A") + separator + "TWR" + separator, "TWR")) << separator;
    // None of these ends a word, so a TWR behind one of them is still part of a longer word.
    for (char other : std::string("+*#&'\"<>{}|~@0aZ"))
        EXPECT_FALSE(isWordInside(std::string("A") + other + "TWR", "TWR")) << other;
}

TEST(AirportTexts, SelectionListRow) {
    // The texts are made without a context, so a null one is enough here.
    AirportRenderer renderer(nullptr);
    auto a = airportWith({}, "ABCD", "Lakeside");
    a->frequencies["TOWER"] = {Frequency{118, 500}, Frequency{121, 750}};
    // GROUND sorts before TOWER but ranks lower, so its frequency must not show up in the rows
    // below.
    a->frequencies["GROUND"] = {Frequency{121, 5}};
    EXPECT_EQ(renderer.getSelectionListLabel(a.get(), nullptr), "ABCD");
    EXPECT_EQ(renderer.getSelectionListDetails(a.get(), nullptr, true),
              (std::vector<std::string>{"Lakeside", "TOWER", "118.500, 121.750"}));
    EXPECT_EQ(renderer.getSelectionListDetails(a.get(), nullptr, false),
              (std::vector<std::string>{"TOWER", "118.500, 121.750"}));
    // An emptied group is still chosen; its frequency line stays in the list as an empty string.
    a->frequencies["TOWER"].clear();
    EXPECT_EQ(renderer.getSelectionListDetails(a.get(), nullptr, false), (std::vector<std::string>{"TOWER", ""}));
    a->identifier.clear();
    EXPECT_EQ(renderer.getSelectionListLabel(a.get(), nullptr), "Lakeside");
    EXPECT_EQ(renderer.getSelectionListDetails(a.get(), nullptr, true), (std::vector<std::string>{"TOWER", ""}))
        << "the name is the label already";
    // The name already serves as the label, so without any group no line is left.
    a->frequencies.clear();
    EXPECT_TRUE(renderer.getSelectionListDetails(a.get(), nullptr, true).empty());
}

TEST(AirportTexts, TitleAndSubtitle) {
    AirportRenderer renderer(nullptr);
    struct Case {
        const char* identifier;
        const char* name;
        bool heliport, isPrivate;
        const wchar_t* title;
    };
    // An identifier is followed by a space even when there is no name. The generic words are used
    // when both are missing, and the UTF-8 name must come out as wide characters.
    const Case cases[] = {
        {"ABCD", "", false, false, L"ABCD "},         {"ABCD", "Lakeside", false, false, L"ABCD Lakeside"},
        {"", "Zürich", false, false, L"Z\u00fcrich"}, {"", "", true, true, L"Private Heliport"},
        {"", "", true, false, L"Heliport"},           {"", "", false, true, L"Private Airport"},
        {"", "", false, false, L"Airport"},
    };
    for (const Case& c : cases) {
        auto a = airportWith({}, c.identifier, c.name);
        a->isHeliport = c.heliport;
        a->isPrivate = c.isPrivate;
        // Filled with old text to show that getTitles overwrites both strings, also when the
        // subtitle becomes empty.
        std::wstring title = L"old", subtitle = L"old";
        renderer.getTitles(title, subtitle, a.get(), nullptr);
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(subtitle, L"") << "no frequency groups";
    }
    auto a = airportWith({}, "ABCD", "");
    a->frequencies["TOWER"] = {Frequency{118, 500}, Frequency{121, 750}};
    a->frequencies["APPROACH"] = {Frequency{119, 0}};
    std::wstring title, subtitle;
    renderer.getTitles(title, subtitle, a.get(), nullptr);
    // One group alone is shown, the best one, with its frequencies first and a line break at the
    // end.
    EXPECT_EQ(subtitle, L"118.500, 121.750 TOWER\n");
}
