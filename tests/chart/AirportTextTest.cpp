// What the airport tells the pilot and the chart: labels, names for the search, frequencies,
// the details markup, the same-airport test and merging, and the editor's forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/AirportElement.h"
#include "chart/AirportSketch.h"
#include "chart/ElementForm.h"
#include "chart/MarkElement.h"
#include "chart/Runway.h"
#include "common/IniFile.h"
#include "common/UnitConverter.h"
#include "common/mathUtils.h"

namespace {

// Walks the names by index as a user of the search would, so the comparison covers their order as
// well as their number.
std::vector<std::string> insertionNames(AirportElement& a) {
    std::vector<std::string> names;
    for (int i = 0; i < a.getTrieInsertionNameCount(); ++i) names.push_back(a.getTrieInsertionName(i));
    return names;
}

// The position d metres north of p.
ChartPosition north(const ChartPosition& p, double d) {
    // Goes from the flat frame back to a position. Z points north, so the distance between p and
    // the result is d.
    return Vector3df642ChartPosition(p, irr::core::vector3d<double>(0, 0, d));
}

// The direction serves as a mark: tests give the two airports different ones to see whose runways
// were kept.
Runway runwayWithAccuracy(int accuracy, int direction = 90) {
    Runway r;
    r.direction = direction;
    r.length = 3000;
    r.accuracy = accuracy;
    return r;
}

}  // namespace

TEST(AirportText, Labels) {
    // The short label is the identifier, or the name when that is empty. The long one joins both
    // and adds the kind for a heliport; a plain airport shows its kind when one of the two texts
    // is missing.
    struct Case {
        const char *identifier, *name;
        uint8_t heliport;
        const char *brief, *detailed;
    } cases[] = {
        {"EDFE", "Egelsbach", 0, "EDFE", "EDFE - Egelsbach"},
        {"EDFE", "Egelsbach", 2, "EDFE", "EDFE - Egelsbach - Heliport"},
        {"EDFE", "", 0, "EDFE", "EDFE - Airport"},
        {"EDFE", "", 1, "EDFE", "EDFE - Heliport"},
        {"", "Egelsbach", 0, "Egelsbach", "Egelsbach - Airport"},
        {"", "Egelsbach", 1, "Egelsbach", "Egelsbach - Heliport"},
    };
    for (const Case& c : cases) {
        AirportElement a;
        a.identifier = c.identifier;
        a.name = c.name;
        a.isHeliport = c.heliport;
        EXPECT_EQ(a.getIndicatedLabel(false, nullptr), c.brief);
        EXPECT_EQ(a.getIndicatedLabel(true, nullptr), c.detailed);
    }
}

TEST(AirportText, InsertionNames) {
    // The full name comes first, followed by its words. Bytes of UTF-8 letters do not split a
    // word, a name of one word is not repeated, and "A B" gives no entry for its one-letter first
    // word. The IATA code precedes the alias whatever their order in the remarks.
    struct Case {
        const char *identifier, *name, *remarks;
        std::vector<std::string> names;
    } cases[] = {
        {"ABCD", "North-East Field", "", {"ABCD", "North-East Field", "North", "East", "Field"}},
        {"", "A B", "", {"A B", "B"}},
        {"", "Single", "", {"Single"}},
        {"X.Y", "", "", {"X.Y", "Y"}},
        {"", "Z\xC3\xBCrich (Kloten)", "", {"Z\xC3\xBCrich (Kloten)", "Z\xC3\xBCrich", "Kloten"}},
        {"", "Trailing-", "", {"Trailing-", "Trailing"}},
        {"EDDB", "", "text\x02g=Sch\xC3\xB6nefeld;i=BER", {"EDDB", "BER", "Sch\xC3\xB6nefeld"}},
        {"", "", "", {}},
    };
    for (const Case& c : cases) {
        AirportElement a;
        a.identifier = c.identifier;
        a.name = c.name;
        a.remarks = c.remarks;
        EXPECT_EQ(insertionNames(a), c.names) << c.identifier << "/" << c.name;
    }
    // A new read refreshes the names.
    AirportElement a;
    // Asking before the read matters: the names of the default airport have been produced once and
    // must not survive setFromIni.
    EXPECT_EQ(insertionNames(a), (std::vector<std::string>{"0000", "unnamed"}));
    IniFile ini;
    ini.set("", "Ident", "EDFE");
    a.setFromIni(&ini);
    EXPECT_EQ(insertionNames(a), (std::vector<std::string>{"EDFE"}));
}

TEST(AirportText, NavigationFrequenciesFromApproaches) {
    AirportElement a;
    Runway r80;
    r80.direction = 80;
    // approaches1 belongs to the far end, so a direction of 80 leads to 80 + 180 = 260 and the key
    // "RWY 26 ILS".
    r80.approaches1 = {{"ILS", {110, 300}}};
    Runway r90;
    r90.direction = 90;
    r90.approaches0 = {{"VOR", {113, 50}}};
    r90.approaches1 = {{"ILS", {108, 900}}, {"ILS", {109, 100}}};
    Runway named;
    // Designators take the place of numbers calculated from the direction, which is left unset
    // here.
    named.designator0 = "07L";
    named.designator1 = "25R";
    named.approaches0 = {{"RNP", {0, 0}}};
    a.runways = {r80, r90, named};
    const auto nav = a.getNavFrequencies();
    // Five approaches make four groups, because the two ILS of runway 27 share one key and keep
    // their order.
    ASSERT_EQ(nav.size(), 4u);
    EXPECT_EQ(nav.at("RWY 26 ILS")[0].khz, 300);
    EXPECT_EQ(nav.at("RWY 09 VOR")[0].mhz, 113);
    ASSERT_EQ(nav.at("RWY 27 ILS").size(), 2u);
    EXPECT_EQ(nav.at("RWY 27 ILS")[1].mhz, 109);
    EXPECT_EQ(nav.count("RWY 07L RNP"), 1u);
}

TEST(AirportText, DetailsMarkup) {
    const std::string h = "<text color=\"1\">";
    // The flag selects feet when true and metres when false, as the expected texts show.
    units::UnitConverter aviation(true);
    units::UnitConverter metric(false);

    AirportElement plain;
    // At accuracy 3 no warning is written. The unknown elevation appears as a dash and not as
    // -6000.
    plain.accuracy = 3;
    EXPECT_EQ(plain.createAML(&aviation, " color=\"1\""),
              "<text>uncontrolled (or no known tower) airport</text>" + h + "Elevation: -</text>");

    AirportElement a;
    a.isPrivate = a.isTowered = a.isMilitary = a.isClosed = a.isHeliport = a.hasGliderActivity = 1;
    a.accuracy = 1;
    a.elevation = 1001;  // 305.1 m
    a.patternAltitude = 800;
    a.fuel = "100LL";
    // Three ways to break a line: a semicolon with the spaces after it, a written backslash and n,
    // and a real line feed. What follows the byte 2 is not shown as text but turned into the IATA
    // line.
    a.remarks = "Line one;          two\\nthree\nfour\x02i=XYZ";
    Runway grass;
    grass.surface = Runway::GRASS;
    grass.length = 0;
    grass.width = 98;  // 29.87 m
    grass.direction = 90;
    grass.lights = 1;
    grass.trafficPattern0 = 1;
    // Double quotes delimit the attributes of the markup, so the designator is expected with
    // single quotes.
    grass.designator1 = "27\"R\"";
    Runway water;
    water.surface = static_cast<Runway::Surface>(9);
    // 2001 ft is 609.9 m and is rounded to 610, while the width of 1 ft, 0.3048 m, becomes 0 and
    // is still printed as a number. The text "unknown" is kept for a stored length of 0, as in the
    // grass runway.
    water.length = 2001;
    water.width = 1;
    water.direction = 5;
    a.runways = {grass, water};
    // The converter applies to the elevation and the runway sizes. The traffic pattern altitude
    // remains in feet even in metric units.
    EXPECT_EQ(a.createAML(&metric, " color=\"1\""),
              "<text>private towered military closed heliport (special e.g. glider/ultralight activities)</text>" + h +
                  "Warning: Low accuracy.</text>" + h + "Elevation: 305 m</text>" + h + "RWY: 09-27'R'</text>" +
                  "<text>unknown x 30 m (grass)</text><text>Lights available</text>"
                  "<text>Traffic pattern: 800 feet; RWY 09: left, RWY 27'R': unknown</text>" +
                  h + "RWY: 01-19</text><text>610 x 0 m (water)</text><text>No known lights available</text>" +
                  "<text>Traffic pattern: 800 feet; </text>" + h + "Fuel: 100LL</text>" + h +
                  "Remarks:</text><text>Line one</text><text>two</text><text>three</text><text>four</text>"
                  "<text>IATA Code: XYZ</text>");

    // In feet, and the remaining accuracy words and surfaces.
    AirportElement b;
    b.elevation = -20;
    // Remarks that consist of nothing but the hidden part still open the section: an empty line
    // stands where the text would be, followed by the code.
    b.remarks = "\x02i=BER";
    Runway r;
    r.surface = Runway::SOLID;
    r.length = 2001;
    r.width = 1;
    // Each end is rounded by itself: 184 gives 18, and the opposite 4 gives 36.
    r.direction = 184;
    b.runways = {r};
    // 0 means unknown. The -1 falls into the same branch as 2 and is called medium.
    for (int accuracy : {0, 2, -1}) {
        b.accuracy = accuracy;
        const char* word = accuracy == 0 ? "Unknown" : "Medium";
        EXPECT_EQ(b.createAML(&aviation, ""), std::string("<text>uncontrolled (or no known tower) airport</text>") +
                                                  "<text>Warning: " + word + " accuracy.</text>" +
                                                  "<text>Elevation: -20 ft</text><text>RWY: 18-36</text>"
                                                  "<text>2001 x 1 ft (solid)</text><text>No known lights available</text>"
                                                  "<text>Remarks:</text><text></text><text>IATA Code: BER</text>");
    }
    // Surfaces by name; without a converter the aviation units are used.
    const char* surfaces[] = {"solid", "cracked", "grass", "water", "unknown surface"};
    // The numbers 0 to 4 follow the order of the names above, so a change in the order of the
    // enumeration fails here.
    for (int s = 0; s < 5; ++s) {
        AirportElement c;
        c.accuracy = 3;
        Runway one;
        one.surface = static_cast<Runway::Surface>(s);
        c.runways = {one};
        EXPECT_NE(c.createAML(nullptr, "").find(std::string(" ft (") + surfaces[s] + ")"), std::string::npos) << s;
    }
}

TEST(AirportText, SameAirport) {
    // The allowed distance shrinks as the evidence gets weaker: 9 km for the same identifier, 1.5
    // km when identifiers are missing, 100 m for airports whose texts differ. A heliport and an
    // airport do not match even at 10 m with the same identifier.
    struct Case {
        const char *ownIdent, *ownName;
        uint8_t ownHeli, ownClosed;
        const char *otherIdent, *otherName;
        uint8_t otherHeli, otherClosed;
        double metres;
        bool equal;
    } cases[] = {
        {"H1", "", 1, 0, "H1", "", 1, 0, 50, true},        // heliports: identical identifiers, below 100 m
        {"H1", "", 1, 0, "H2", "", 1, 0, 50, false},
        {"H1", "", 1, 0, "H2", "", 1, 0, 4, true},         // below 5 m whatever the names
        {"H1", "", 1, 0, "H1", "", 1, 0, 150, false},
        {"EDFE", "", 0, 0, "EDFE", "", 0, 0, 8000, true},  // same non-empty identifier below 9 km
        {"EDFE", "", 0, 0, "EDFE", "", 0, 0, 9500, false},
        {"", "", 0, 0, "", "", 0, 0, 1200, true},          // both without identifier: below 1.5 km
        {"", "", 0, 0, "", "", 0, 0, 1600, false},
        {"", "Field", 0, 0, "EDXX", "Field", 0, 0, 1000, true},
        {"EDXX", "Field", 0, 0, "", "Field", 0, 0, 1000, false},  // not symmetric
        {"EDXX", "A", 0, 0, "EDYY", "B", 0, 0, 80, true},
        {"EDXX", "A", 0, 0, "EDYY", "B", 0, 0, 120, false},
        {"EDFE", "", 0, 1, "EDFE", "", 0, 2, 10, false},   // closed bytes compared as stored
        {"EDFE", "", 1, 0, "EDFE", "", 0, 0, 10, false},
    };
    for (const Case& c : cases) {
        AirportElement a, b;
        a.position = {8.64, 49.96};
        b.position = north(a.position, c.metres);
        a.identifier = c.ownIdent;
        a.name = c.ownName;
        a.isHeliport = c.ownHeli;
        a.isClosed = c.ownClosed;
        b.identifier = c.otherIdent;
        b.name = c.otherName;
        b.isHeliport = c.otherHeli;
        b.isClosed = c.otherClosed;
        // The call is made from a to b, and the order matters: the own side with an empty
        // identifier accepts the other at 1000 m, but not the reverse.
        EXPECT_EQ(a.equals(&b), c.equal) << c.ownIdent << "/" << c.otherIdent << " " << c.metres;
    }
    AirportElement a;
    MarkElement m;
    // The argument may be any chart element, so its kind has to be checked before it is treated as
    // an airport.
    EXPECT_FALSE(a.equals(&m));
    a.merge(&m);  // another kind: nothing happens
    EXPECT_EQ(a.name, "unnamed");
}

TEST(AirportText, MergeCompletesFromTheOther) {
    AirportElement a, b;
    a.name = "";
    a.remarks = "own\x02i=AAA";
    b.elevation = 1500;
    b.accuracy = 2;
    b.name = "Other";
    b.fuel = "MOGAS";
    b.remarks = "other\x02i=BBB;g=Alias";
    a.frequencies["TWR"] = {{122, 500}};
    // 122.500 is listed by the other airport under a different name. Duplicates are looked for
    // across all groups, so INFO receives 119.005 alone.
    b.frequencies["INFO"] = {{122, 500}, {119, 5}};
    b.frequencies["TWR"] = {{118, 100}};
    // The flags are not treated alike: closed keeps the own 0 although the other is set, while
    // private is taken over with its stored 3.
    a.isClosed = 0;
    b.isClosed = 1;
    b.isPrivate = 3;
    a.isTowered = 1;
    // Called before the merge so that the names exist already; the check at the end then proves
    // that they are renewed.
    EXPECT_EQ(insertionNames(a), (std::vector<std::string>{"0000", "AAA"}));
    a.merge(&b);
    // The own elevation was unknown, so the other's value is taken, and its accuracy comes with
    // it.
    EXPECT_EQ(a.elevation, 1500);
    EXPECT_EQ(a.accuracy, 2);
    EXPECT_EQ(a.name, "Other");
    EXPECT_EQ(a.fuel, "MOGAS");
    EXPECT_EQ(a.frequencies["INFO"].size(), 1u);  // 122.500 is held by TWR already
    EXPECT_EQ(a.frequencies["INFO"][0].mhz, 119);
    EXPECT_EQ(a.frequencies["TWR"].size(), 2u);
    EXPECT_EQ(a.isClosed, 0);
    EXPECT_EQ(a.isPrivate, 3);
    EXPECT_EQ(a.isTowered, 1);
    // The readable parts are joined with a space in front of the separator, which occurs once. For
    // the code i, the other's BBB replaces the own AAA.
    EXPECT_EQ(a.remarks.substr(0, 10), "own other\x02");
    // The names follow what the merge changed: the other's name, its IATA code and its alias.
    EXPECT_EQ(insertionNames(a), (std::vector<std::string>{"0000", "Other", "BBB", "Alias"}));

    // A known elevation stays, and so does the accuracy.
    AirportElement c, d;
    c.elevation = 100;
    c.accuracy = 1;
    d.elevation = 200;
    d.accuracy = 3;
    c.merge(&d);
    EXPECT_EQ(c.elevation, 100);
    EXPECT_EQ(c.accuracy, 1);
}

// The sketch points into the runway list; a merge that replaces the list rebuilds it.
TEST(AirportText, MergeReplacingRunwaysRebuildsTheSketch) {
    // The list is replaced as a whole or not at all; runways are not mixed. {3, 2} against {1, 2}
    // is not enough, although one runway is better and none is worse, and equal accuracies keep
    // the own list. An empty own list takes what the other has.
    struct Case {
        std::vector<int> own, other;  // runway accuracies
        bool replaced;
    } cases[] = {
        {{}, {2, 3}, true},
        {{1, 2}, {3, 3}, true},
        {{1, 2}, {3, 2}, false},
        {{0}, {1}, true},
        {{3}, {3}, false},
        {{1}, {}, false},
    };
    for (const Case& c : cases) {
        AirportElement a, b;
        IniFile empty;
        a.setFromIni(&empty);  // a sketch of no runways
        for (int accuracy : c.own) a.runways.push_back(runwayWithAccuracy(accuracy, 90));
        // Built after the last push_back, because growing the vector may move the runways and
        // leave older pointers dangling.
        a.sketch = std::make_unique<AirportSketch>(&a);
        for (int accuracy : c.other) b.runways.push_back(runwayWithAccuracy(accuracy, 180));
        a.merge(&b);
        const size_t expected = c.replaced ? c.other.size() : c.own.size();
        ASSERT_EQ(a.runways.size(), expected);
        ASSERT_NE(a.sketch, nullptr);
        ASSERT_EQ(a.sketch->getRunwaySketchCount(), static_cast<int>(expected));
        // Compares addresses, not contents: a sketch that still pointed into the replaced list
        // would fail even if the runways looked the same.
        for (int i = 0; i < a.sketch->getRunwaySketchCount(); ++i)
            EXPECT_EQ(a.sketch->getRunwaySketch(i)->runway, &a.runways[static_cast<size_t>(i)]);
        if (c.replaced && !c.other.empty()) {
            EXPECT_EQ(a.runways[0].direction, 180);
        }
    }
}

// The forms write the keys the settings file is read from.
TEST(AirportText, EditorFormsFeedTheSettingsFile) {
    const ElementForm airport = AirportElement::settingsForm();
    const ElementForm runway = Runway::settingsForm();
    const ElementForm group = AirportElement::frequencyForm();
    // The counts are fixed because the checks below reach into the fields by position, and a field
    // added in the middle would shift them.
    EXPECT_EQ(airport.count, 17u);
    EXPECT_EQ(runway.count, 17u);
    EXPECT_EQ(group.count, 3u);
    EXPECT_STREQ(airport.fields[16].label, "Traffic Pattern Altitude (AGL):");
    EXPECT_STREQ(airport.fields[12].label, "#Frequencies: ");
    EXPECT_EQ(airport.fields[0].kind, CommonIniEditor::NOT_EDITABLE);
    EXPECT_EQ(runway.fields[0].kind, CommonIniEditor::ONE_OF);
    EXPECT_STREQ(runway.fields[0].defaultValue, "SOLID;CRACKED;GRASS;WATER");

    IniFile ini;
    // The defaults go in first and the choices of a user after them. Left alone, the default for
    // the runway's type is the whole list of options, which is not the name of a surface.
    for (const ElementFormField& f : airport) ini.set("", f.key, f.defaultValue);
    for (const ElementFormField& f : runway) ini.set("Run0", f.key, f.defaultValue);
    ini.set("Run0", "Type", "GRASS");  // the editor stores the chosen option
    ini.set("Run0", "Name0", "18");
    for (const ElementFormField& f : group) ini.set("Freq0", f.key, f.defaultValue);
    ini.set("Freq0", "Name", "TWR");
    ini.set("Freq0", "MHZ0", "118");
    ini.set("Freq0", "KHZ0", "705");
    ini.set("Freq0", "Count", "1");  // set by the editor before the group's form opens
    AirportElement a;
    a.setFromIni(&ini);
    EXPECT_EQ(ini.get("", "Type"), "AIRPORT");
    EXPECT_EQ(a.position.longitude, 8.0);
    EXPECT_EQ(a.position.latitude, 49.0);
    EXPECT_EQ(a.identifier, "XXXX");
    EXPECT_EQ(a.name, "Airport");
    EXPECT_EQ(a.remarks, "-");
    EXPECT_EQ(a.fuel, "100LL, JETA1");
    EXPECT_EQ(a.elevation, 0);
    EXPECT_EQ(a.patternAltitude, 1000);
    // The default for the number of runways is what makes the reader look at Run0 at all.
    ASSERT_EQ(a.runways.size(), 1u);
    const Runway& r = a.runways[0];
    EXPECT_EQ(r.surface, Runway::GRASS);
    EXPECT_EQ(r.direction, 180);
    EXPECT_EQ(r.trafficPattern0, 1);
    // The flags are joined with OR, so a single one that is set makes the check fail. The empty
    // defaults of these fields must count as not stored.
    EXPECT_EQ(r.hasThreshold0 | r.hasThreshold1 | r.hasThresholdElevation0 | r.hasGlideSlope1, 0);
    EXPECT_EQ(r.designator0, "18");
    ASSERT_EQ(a.frequencies.at("TWR").size(), 1u);
    EXPECT_EQ(a.frequencies.at("TWR")[0].khz, 705);
    ASSERT_NE(a.sketch, nullptr);
}
