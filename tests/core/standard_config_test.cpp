/*
 * Pins down the built-in configuration text at several levels: its exact bytes, the script that
 * generates it, its sections, the keys of each panel kind, and the place of the panels on their
 * pages. config() parses the text once, and panels() wraps the numbered sections in Panel objects
 * that point into that parsed copy. The tests pick panels through panelsOf() and panelsOn() and
 * compare them with tables of expected values written here. They read the shared data without
 * changing it, so they can run in any order. Some checks complete each other: the area sum in
 * PageLayouts proves full cover because the overlap test rules out overlapping data cells.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "common/IniFile.h"
#include "common/IniIterator.h"
#include "core/StandardConfig.h"
#include "common/StringHelpers.h"
#include "TempDir.h"
#include "TestPaths.h"

namespace {

// The sections run from P0 to P310. The same number is stored as text under "PanelCount" in the
// global section, so a change in the number of panels has to be made in both expectations.
constexpr int kPanelCount = 311;

// Parses the text on the first call and hands out the same object afterwards. The object is
// deliberately kept for the life of the process, because the Panel objects hold pointers into its
// sections.
const IniFile& config() {
    static const IniFile* const ini = [] {
        // Allocated and not deleted, so no destructor runs at exit while another static object
        // might still refer to it.
        auto* f = new IniFile();
        f->setFromString(standardConfigINI);
        return f;
    }();
    return *ini;
}

// Edges are fractions of the screen, with 0 at the left and top and 1 at the right and bottom.
// Vertical values grow downwards, so a valid rectangle has top < bottom.
struct Rect {
    double left, top, right, bottom;
};

// Strict on every side, as the panel manager tests overlaps: rectangles that only touch do not.
bool overlaps(const Rect& a, const Rect& b) {
    // Two halves of a page, (0, 0, 0.5, 1) and (0.5, 0, 1, 1), do not overlap: the last comparison
    // is 0.5 < 0.5, which is false. With <= every pair of neighbouring tiles would be reported.
    return a.top < b.bottom && b.top < a.bottom && a.left < b.right && b.left < a.right;
}

// A light view of one numbered section: copying it copies a number and a pointer, not the keys. It
// stays valid as long as the object behind config() does.
struct Panel {
    int number;
    const IniSectionMap* keys;

    // The fallback is an empty string, which looks the same as a key stored without a value. Where
    // that difference matters, a test has to ask has() as well.
    const std::string& get(const std::string& key) const { return getFromIniSection(*keys, key, std::string()); }
    // True for a key that is stored with an empty value too, as it counts entries and does not
    // look at their text.
    bool has(const std::string& key) const { return keys->count(key) != 0; }
    int kind() const { return convertStringTo<int>(get("FactoryIndex")); }
    int page() const { return convertStringTo<int>(get("Page")); }
    // The panel manager reads the key as an integer: an empty value is landscape like "0".
    bool portrait() const { return convertStringTo<int>(get("Portrait")) != 0; }
    // Gives the corners in the order of the fields of Rect: SX and SY are left and top, TX and TY
    // are right and bottom. The second pair is a position, not a width and height.
    Rect rect() const {
        return {convertStringTo<double>(get("ViewPortSX")), convertStringTo<double>(get("ViewPortSY")),
                convertStringTo<double>(get("ViewPortTX")), convertStringTo<double>(get("ViewPortTY"))};
    }
    // Lamps, battery and data cells are drawn over the maps and instruments; all others tile a page.
    bool overlay() const { return kind() == 6 || kind() == 7 || kind() == 12; }
};

// Built on first use and kept for the whole run. Element n is section Pn, so the list is in number
// order, not in the byte order of the text, where P10 comes before P2.
const std::vector<Panel>& panels() {
    static const std::vector<Panel>* const list = [] {
        auto* v = new std::vector<Panel>();
        // Takes the address of the section inside config(), so the keys are not copied. This needs
        // getSection() to return a reference to storage that does not move.
        for (int n = 0; n < kPanelCount; ++n) v->push_back({n, &config().getSection("P" + std::to_string(n))});
        return v;
    }();
    return *list;
}

// Panels with this "FactoryIndex", in ascending number order. A kind that no panel has gives an
// empty list, and a loop over it checks nothing, which is why SectionsPerPanelFactory pins the
// counts.
std::vector<Panel> panelsOf(int kind) {
    std::vector<Panel> out;
    for (const Panel& p : panels())
        if (p.kind() == kind) out.push_back(p);
    return out;
}

// Both orientations number their pages from 0 to 11, so a page is identified by the pair and not
// by the number alone. The number order of the panels is kept, which the drawing order check
// relies on.
std::vector<Panel> panelsOn(bool portrait, int page) {
    std::vector<Panel> out;
    for (const Panel& p : panels())
        if (p.portrait() == portrait && p.page() == page) out.push_back(p);
    return out;
}

// Keys with the values that the 2D map panels (kind 2) share. Some panels of other kinds carry the
// same full set, and MapAndViewKeysLeftOnPanelsOfOtherKinds counts those.
const std::map<std::string, std::string> kMapKeys = {
    {"airspaces", "1"},    {"airspacesBelow", "17000"},
    {"airways", "0"},      {"chartElements", "1"},
    {"cities", "1"},       {"closed", "0"},
    {"coastlines", "0"},   {"countryborders", "1"},
    {"descriptions", "1"}, {"drawNose", "1"},
    {"glider", "0"},       {"heliports", "0"},
    {"highIFR", "0"},      {"highways", "1"},
    {"irrelevant", "0"},   {"lowIFR", "0"},
    {"lowObstacles", "0"}, {"marks", "0"},
    {"noseLength", "10"},  {"peaks", "1"},
    {"pois", "1"},         {"privateAirports", "0"},
    {"railways", "1"},     {"succeedingProcedures", "1"},
    {"taxiways", "1"},     {"terrainEnable", "1"},
    {"textSize", "1"},     {"trafficFilterAlt", "0"},
    {"water", "1"},
};

// One missing key or one different value is enough for false, so a panel with part of the set is
// not counted as carrying it. Further keys on the panel do not matter.
bool hasAllMapKeys(const Panel& p) {
    for (const auto& [key, value] : kMapKeys)
        if (!p.has(key) || p.get(key) != value) return false;
    return true;
}

}  // namespace

// Reads the text and writes it back. Equality shows that nothing is lost or reordered on the way,
// so the order of keys and sections, the escapes and the blank lines must already be in the
// writer's form.
TEST(StandardConfig, TextIsExactlyWhatTheWriterProduces) {
    const std::string text = standardConfigINI;
    EXPECT_EQ(config().toString(), text);
    // The line count catches a text that was shortened or extended in a consistent way, which the
    // round trip alone would accept. It has to be updated whenever a key or section is added or
    // removed.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7665);
    EXPECT_EQ(text.substr(0, 14), "ALTITUDE = ft\n");
    // The text closes with an empty line after its last section, the ending that endsAsWritten()
    // looks for in a complete settings text.
    EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
    // Values with spaces are stored escaped and read back plain.
    EXPECT_NE(text.find("\ntrackMode = True\\ North\n"), std::string::npos);
    // An empty value keeps the blank after "=", so the line ends in "= " and not in "=". An editor
    // that strips trailing blanks would break the round trip.
    EXPECT_NE(text.find("\npreLandingReminder = \n"), std::string::npos);
}

// The committed source is what its generator writes: a change to the script's layout tables
// without a new StandardConfig.cpp, or a hand edit of the file, shows here.
TEST(StandardConfig, CommittedSourceIsWhatTheGeneratorWrites) {
    // Without python3 the generator cannot run, so the test is reported as skipped instead of
    // failed. GTEST_SKIP leaves the test at this point.
    if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not available";
    TempDir dir;
    const std::string fresh = dir / "StandardConfig.cpp";
    // The paths stand in single quotes so that a blank in a directory name does not split them
    // into two arguments. Normal output is dropped, while error messages of the script still reach
    // the test log.
    const std::string command =
        "python3 '" + testpaths::sourceDir() + "/tools/gen/standard_config.py' '" + fresh + "' >/dev/null";
    // Ends the test if the script fails, since there would be no fresh file worth comparing.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // Compares inside EXPECT_TRUE rather than with EXPECT_EQ, so a mismatch prints the short hint
    // on how to regenerate and not two complete source files.
    EXPECT_TRUE(TempDir::read(fresh) == TempDir::read(testpaths::sourceDir() + "/core/StandardConfig.cpp"))
        << "regenerate: python3 tools/gen/standard_config.py";
}

TEST(StandardConfig, GlobalSection) {
    // Values are given as they read after parsing: "True North" has a plain blank here, while the
    // text holds it with a backslash.
    IniSectionMap expected = {
        {"major", "3"},
        {"minor", "3"},
        {"DISTANCE", "NM"},
        {"ALTITUDE", "ft"},
        {"SPEED", "knots"},
        {"VERTICAL_SPEED", "ft/min"},
        {"PRESSURE", "Hg"},
        {"TEMPERATURE", "Celcius"},
        {"units", "ft|nm|knots"},
        {"SensorCount", "1"},
        {"ForwarderCount", "0"},
        {"deriveVerticalSpeedFromPressure", "1"},
        {"enableTrafficWarnings", "1"},
        {"trafficWarningAlitude", "10000"},
        {"trackMode", "True North"},
        {"PanelCount", "311"},
        {"skinMode", "Modern Dark"},
        {"blacklist", "AMA, PROTECT, FIR, O, DO, OTHER, UIR, E, CTA, AOR, AOR-S, MVA, MVA-S, MRVA, ZONE"},
        {"drawFPS", "0"},
        {"messagesDisabled", "0"},
        {"terrainDetailLevel", "HIGH"},
        {"useColoredButtons", "0"},
        {"font", "Heebo Medium"},
        {"fontOffset", "0"},
        {"inputColor.R", "200"},
        {"inputColor.G", "200"},
        {"inputColor.B", "200"},
        {"inputColor.A", "255"},
        {"preLandingReminder", ""},
        {"screenMode", "Auto"},
        {"orientation", "landscape"},
        {"optimized", ""},
        {"showPopups", "0"},
    };
    // Adds D0 to D22, 23 keys in total, with the value "0".
    for (int type = 0; type <= 22; ++type) expected["D" + std::to_string(type)] = "0";
    // Compares the complete maps, so an additional key in the global section fails just like a
    // missing or changed one.
    EXPECT_EQ(config().getSection(""), expected);
}

TEST(StandardConfig, PanelSectionsP0ToP310AndNothingElse) {
    std::vector<std::string> names;
    // The iterator is handed over as a raw pointer that the caller has to delete, hence the
    // unique_ptr.
    std::unique_ptr<IniIterator> it(config().createNewIterator());
    for (; it->isSectionAvail(); it->gotoNextSection()) names.push_back(it->getCurrentSection());
    // 311 panels and the unnamed global section make 312 names. ASSERT stops here on a mismatch,
    // as the fixed indexes below need at least five entries.
    ASSERT_EQ(names.size(), 1u + kPanelCount);
    EXPECT_EQ(names[0], "");
    // Byte order of the names, as the text holds them.
    EXPECT_EQ(names[1], "P0");
    EXPECT_EQ(names[2], "P1");
    // Names are compared as text, character by character: "P10" and "P100" start with "P1" and so
    // come before "P2".
    EXPECT_EQ(names[3], "P10");
    EXPECT_EQ(names[4], "P100");
    // Together with the count above this excludes other sections: 311 of the 312 places are taken
    // by P0 to P310 and the last by the global section.
    for (int n = 0; n < kPanelCount; ++n) EXPECT_TRUE(config().isSectionAvailable("P" + std::to_string(n))) << n;
    const std::set<std::string> common = {"FactoryIndex", "FactoryName", "Page",       "Portrait",
                                          "ViewPortSX",   "ViewPortSY",  "ViewPortTX", "ViewPortTY"};
    // Checks presence and not content, since one of these keys, "Portrait", is stored empty on
    // many panels.
    for (const Panel& p : panels())
        for (const std::string& key : common) EXPECT_TRUE(p.has(key)) << "P" << p.number << " " << key;
}

TEST(StandardConfig, SectionsPerPanelFactory) {
    // Kind number, then the name stored beside it and the number of panels. The counts add up to
    // 311, so a panel moved from one kind to another shows up in two rows. The numbers 10 and 14
    // are not used by this configuration.
    const std::map<int, std::pair<std::string, int>> expected = {
        {0, {"AttitudeIndicator", 2}},
        {1, {"TurnCoordinator", 2}},
        {2, {"2D-Map", 14}},
        {3, {"3D-Map", 14}},
        {4, {"Altimeter", 2}},
        {5, {"Compass", 2}},
        {6, {"OneSegmentPanel", 83}},
        {7, {"WarningLamp", 20}},
        {8, {"VerticalSpeedIndicator", 2}},
        {9, {"Ground/AirSpeedIndicator", 2}},
        {11, {"G-Meter", 2}},
        {12, {"BatteryPanel", 20}},
        {13, {"CheckListPanel", 2}},
        {15, {"Details", 2}},
        {16, {"SideViewPanel", 8}},
        {17, {"GlideInfoPanel", 2}},
        {18, {"EngineIndicator", 132}},
    };
    // Counted in a separate map and compared after the loop, so that the failure message can give
    // the kind with its total.
    std::map<int, int> counts;
    for (const Panel& p : panels()) {
        ++counts[p.kind()];
        // Has to come before the at() below, which throws for a kind that is not in the table.
        // ASSERT ends the test with the number of the offending panel instead.
        ASSERT_EQ(expected.count(p.kind()), 1u) << "P" << p.number << " has factory " << p.kind();
        EXPECT_EQ(p.get("FactoryName"), expected.at(p.kind()).first) << "P" << p.number;
    }
    // Walks the expected kinds, not the found ones. A kind without panels is created by
    // counts[kind] with 0, so it is reported as a wrong count.
    for (const auto& [kind, nameAndCount] : expected) EXPECT_EQ(counts[kind], nameAndCount.second) << kind;
}

TEST(StandardConfig, OrientationsAndPages) {
    // Keyed by the stored text, not by the parsed meaning, so that "0" and the empty value are
    // counted apart although both mean landscape.
    std::map<std::string, int> portraitValues;
    std::map<bool, std::set<int>> pages;
    for (const Panel& p : panels()) {
        ++portraitValues[p.get("Portrait")];
        pages[p.portrait()].insert(p.page());
    }
    // 77 panels with "0" and 78 with an empty value give 155 landscape panels against 156 portrait
    // ones, 311 together. The difference of one comes from the data cells: 41 in landscape and 42
    // in portrait.
    EXPECT_EQ(portraitValues, (std::map<std::string, int>{{"1", 156}, {"0", 77}, {"", 78}}));
    const std::set<int> twelve = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // Set equality works both ways: a page without panels is found as well as a panel on a page
    // outside 0 to 11.
    EXPECT_EQ(pages[false], twelve);
    EXPECT_EQ(pages[true], twelve);
}

TEST(StandardConfig, KeysEveryPanelOfAKindCarries) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // Shared by the kinds that list one sensor slot holding "-1".
    const Pairs oneSensor = {{"SensorCount", "1"}, {"Sensor0", "-1"}};
    // What the panels of a kind have in common; further keys are allowed and not reported. Kind 16
    // has an empty list because even its "SensorCount" differs from panel to panel, so its keys
    // are counted in KeysOnlySomePanelsOfAKindCarry.
    const std::map<int, Pairs> everywhere = {
        {0, oneSensor},
        {1, {{"SensorCount", "2"}, {"Sensor0", "-1"}, {"Sensor1", "-1"}, {"DrawText?", "1"}}},
        {2, {{"SensorCount", "2"}, {"Sensor0", "-1"}, {"Sensor1", "-1"}}},
        {3,
         {{"SensorCount", "0"},
          {"altRange", "400"},
          {"speedRange", "40"},
          {"trackRange", "40"},
          {"vSpeedRange", "400"},
          {"useSkyBox", "1"},
          {"terrain", "1"},
          {"standAlone", "0"},
          {"closed", "0"},
          {"glider", "0"},
          {"heliports", "0"},
          {"highIFR", "0"},
          {"lowObstacles", "0"},
          {"privateAirports", "0"},
          {"renderTrueMagHeading", "0"}}},
        {4, oneSensor},
        {5, oneSensor},
        {6, {{"SensorCount", "0"}, {"Color.R", "0"}, {"Color.G", "0"}, {"Color.B", "128"}}},
        {7, {{"SensorCount", "0"}, {"Type", "DEFAULTSENSORS"}}},
        {8, oneSensor},
        {9, {{"SensorCount", "0"}, {"deltaDesc", "20"}, {"speedFallOff", "1.0"}}},
        {11, {{"SensorCount", "0"}}},
        {12, {{"SensorCount", "0"}}},
        {13, {{"SensorCount", "0"}}},
        {15, {{"SensorCount", ""}}},
        {16, {}},
        {17, {{"SensorCount", "0"}, {"Color.R", "0"}, {"Color.G", "0"}, {"Color.B", "128"}, {"Color.A", "255"}}},
        {18,
         {{"SensorCount", "0"},
          {"secondYellow.used", "0"},
          {"secondYellow.start", ""},
          {"secondYellow.end", ""},
          {"secondRed.used", "0"},
          {"secondRed.start", ""},
          {"secondRed.end", ""}}},
    };
    for (const auto& [kind, pairs] : everywhere)
        for (const Panel& p : panelsOf(kind))
            for (const auto& [key, value] : pairs) {
                // Presence is tested on its own because several expected values are empty, such as
                // "secondRed.start". For those the comparison below would also succeed when the
                // key is missing.
                EXPECT_TRUE(p.has(key)) << "P" << p.number << " " << key;
                EXPECT_EQ(p.get(key), value) << "P" << p.number << " " << key;
            }
    for (const Panel& p : panelsOf(2)) EXPECT_TRUE(hasAllMapKeys(p)) << "P" << p.number;
    // The type differs from cell to cell, so presence is enough here; PageLayouts compares the
    // types themselves.
    for (const Panel& p : panelsOf(6)) EXPECT_TRUE(p.has("Type")) << "P" << p.number;
}

TEST(StandardConfig, KeysOnlySomePanelsOfAKindCarry) {
    // One expectation: how many panels of a kind carry the key, either with the given value or
    // with an arbitrary one.
    struct Case {
        int kind;
        std::string key;
        // An empty string is a real value to look for and differs from nullopt. For kind 16
        // "SensorCount" is "0" on 4 panels and empty on 1, and the nullopt row confirms 5 in
        // total, so 3 of its 8 panels lack the key.
        std::optional<std::string> value;  // nullopt: the key with any value
        int sections;
    };
    // Keys are case sensitive: "bgType" and "bgtype" are two keys, and both are on the 14 map
    // panels (13 + 1 and 11 + 3). Where a row with a value and a row with nullopt give the same
    // count, as for "fillBackground", the panels that carry the key agree on its value.
    const std::vector<Case> cases = {
        {2, "bgType", "none", 13},
        {2, "bgType", "auto", 1},
        {2, "bgtype", "none", 11},
        {2, "bgtype", "auto", 3},
        {2, "mapElementSize", "0.05", 10},
        {2, "maxElementDrawArea", "10000", 10},
        {2, "planeSize", "0.1", 7},
        {2, "planeSize", "0.09", 3},
        {2, "transparency", "0", 10},
        {2, "transpval", "128", 10},
        {2, "useRTT", "1", 10},
        {2, "privateHeliports", "0", 3},
        {3, "lowIFR", "1", 10},
        {3, "lowIFR", "0", 4},
        {3, "pfdVertRatio", "0.3", 13},
        {3, "pfdVertRatio", "0.325", 1},
        {3, "renderAltBar", "1", 12},
        {3, "renderAltBar", "0", 2},
        {3, "renderSpeedBar", "1", 12},
        {3, "renderSpeedBar", "0", 2},
        {3, "renderTrackBar", "1", 12},
        {3, "renderTrackBar", "0", 2},
        {3, "renderVSpeedBar", "1", 12},
        {3, "renderVSpeedBar", "0", 2},
        {3, "renderBank", "1", 12},
        {3, "renderBank", "", 2},
        {3, "renderTrueAirspeed", "0", 9},
        {3, "renderTrueAirspeed", "1", 5},
        {3, "Sight", "25000", 9},
        {3, "planeWidth", "20.0", 9},
        {3, "pfdSize", "0.142857143", 9},
        {3, "pfdColor.R", "128", 9},
        {3, "pfdColor.G", "128", 9},
        {3, "pfdColor.B", "128", 9},
        {3, "pfdColor.A", "64", 9},
        {6, "Color.A", "255", 12},
        {6, "Font", "Roboto", 29},
        {7, "fillBackground", "1", 6},
        {7, "fillBackground", std::nullopt, 6},
        {12, "fillBackground", "1", 6},
        {12, "fillBackground", std::nullopt, 6},
        {16, "maxDist", "10000000", 5},
        {16, "maxDist", std::nullopt, 5},
        {16, "SensorCount", "0", 4},
        {16, "SensorCount", "", 1},
        {16, "SensorCount", std::nullopt, 5},
    };
    for (const Case& c : cases) {
        // Counts matches instead of naming panels, so the key may move to another panel of the
        // same kind without a failure here.
        int found = 0;
        for (const Panel& p : panelsOf(c.kind))
            if (p.has(c.key) && (!c.value || p.get(c.key) == *c.value)) ++found;
        // The message shows "(any)" for a row without a value, which keeps it apart from a row
        // that looks for an empty one.
        EXPECT_EQ(found, c.sections) << c.kind << " " << c.key << " = " << c.value.value_or("(any)");
    }
}

TEST(StandardConfig, BorderKeysOfDataCellsAreZeroOrOne) {
    // A cell draws at most one border, and the last cell of a strip none.
    int withRight = 0, withBottom = 0;
    // A cell may lack one or both keys. A missing key is accepted by the first check and cannot
    // equal "1" in the second.
    for (const Panel& p : panelsOf(6)) {
        for (const char* key : {"drawRightBorder", "drawBottomBorder"})
            EXPECT_TRUE(!p.has(key) || p.get(key) == "0" || p.get(key) == "1") << "P" << p.number << key;
        EXPECT_FALSE(p.get("drawRightBorder") == "1" && p.get("drawBottomBorder") == "1") << "P" << p.number;
        // Adds 1 when the key is present, whatever its value is.
        withRight += p.has("drawRightBorder");
        withBottom += p.has("drawBottomBorder");
    }
    // The loop above would also pass if no cell had these keys. The two totals make sure that the
    // checks had something to work on.
    EXPECT_GT(withRight, 0);
    EXPECT_GT(withBottom, 0);
}

TEST(StandardConfig, MapAndViewKeysLeftOnPanelsOfOtherKinds) {
    // Number of panels per kind, leaving out kind 2, to which these keys belong and which is
    // checked elsewhere.
    std::map<int, int> withMapKeys;
    for (const Panel& p : panels())
        if (p.kind() != 2 && hasAllMapKeys(p)) ++withMapKeys[p.kind()];
    // The comparison covers the whole map, so a further kind that gains the full set fails too. It
    // stands for 7 panels: two each of kinds 3 and 12, and one each of kinds 4, 6 and 15.
    EXPECT_EQ(withMapKeys, (std::map<int, int>{{3, 2}, {4, 1}, {12, 2}, {15, 1}, {6, 1}}));

    // These four keys travel as a group: a panel outside kind 3 has the four together or none of
    // them.
    const std::vector<std::string> viewKeys = {"renderTrueAirspeed", "renderTrueMagHeading", "standAlone", "terrain"};
    std::map<int, int> withViewKeys;
    for (const Panel& p : panels()) {
        if (p.kind() == 3) continue;
        const auto present = std::count_if(viewKeys.begin(), viewKeys.end(), [&](auto& k) { return p.has(k); });
        // A count of 1, 2 or 3 means that the group was torn apart on this panel.
        EXPECT_TRUE(present == 0 || present == 4) << "P" << p.number;
        if (present == 4) ++withViewKeys[p.kind()];
    }
    // Requires at least two kinds with such a panel but does not say which ones. The loop after it
    // then allows a single panel for each of these kinds.
    EXPECT_GE(withViewKeys.size(), 2u);
    for (const auto& [kind, count] : withViewKeys) EXPECT_EQ(count, 1) << kind;
}

TEST(StandardConfig, ViewportsLieOnTheScreenAndTileEachPage) {
    for (const Panel& p : panels()) {
        const Rect r = p.rect();
        // Strict, so a panel without width or height fails. An inverted rectangle would also slip
        // through overlaps() unnoticed, so this check supports the pair test below.
        EXPECT_LT(r.left, r.right) << "P" << p.number;
        EXPECT_LT(r.top, r.bottom) << "P" << p.number;
        EXPECT_GE(r.left, 0.0) << "P" << p.number;
        EXPECT_GE(r.top, 0.0) << "P" << p.number;
        EXPECT_LE(r.bottom, 1.0) << "P" << p.number;
        // The one panel stored past an edge: the landscape details page reaches a thousandth of the
        // width beyond the right side.
        if (p.kind() == 15 && !p.portrait())
            EXPECT_EQ(p.get("ViewPortTX"), "1.001");
        else
            EXPECT_LE(r.right, 1.0) << "P" << p.number;
    }
    for (bool portrait : {false, true})
        for (int page = 0; page < 12; ++page) {
            const std::vector<Panel> on = panelsOn(portrait, page);
            // Visits each pair once. As panelsOn() keeps number order, a has the lower number and
            // is drawn before b, which the last check of the loop depends on.
            for (size_t i = 0; i < on.size(); ++i)
                for (size_t j = i + 1; j < on.size(); ++j) {
                    const Panel& a = on[i];
                    const Panel& b = on[j];
                    if (!overlaps(a.rect(), b.rect())) continue;
                    const std::string where = "P" + std::to_string(a.number) + " and P" + std::to_string(b.number);
                    // Overlays may lie over tiles and over each other: on landscape page 1 the
                    // lamp reaches to 0.0620764 while the battery starts at 0.058. Two tiles may
                    // not overlap. Gaps between tiles are not looked for here; PageLayouts
                    // compares the exact rectangles.
                    EXPECT_TRUE(a.overlay() || b.overlay()) << where;
                    // Data cells are overlays too and would pass the check above, so they need a
                    // rule of their own. PageLayouts builds on it when it adds up their areas.
                    EXPECT_FALSE(a.kind() == 6 && b.kind() == 6) << where;
                    // Panels are drawn in section order, so what lies over a panel comes after it.
                    EXPECT_TRUE(a.overlay() == b.overlay() || b.overlay()) << where;
                }
        }
}

namespace {

// An expected panel, given by its "FactoryName" and its place. The panel number is left out, so
// renumbering does not disturb the layout tables.
struct Placed {
    std::string kind;
    Rect rect;
};

// The expected content of one page. Data cells are described by their types and the area they fill
// together instead of by single rectangles, and the engine band by a flag, because EngineBand
// checks its gauges.
struct PageLayout {
    bool portrait;
    int page;
    std::vector<Placed> panels;      // all but the data cells and the engine band
    std::vector<std::string> cells;  // the data cells' types in reading order
    Rect cellArea;                   // the cells tile this rectangle
    bool engineBand;
};

// The usual lamp and battery places, with L for landscape pages and P for portrait ones. Landscape
// pages 1 and 3 use slightly different rectangles and spell them out.
const Placed kLampL{"WarningLamp", {0, 0, 0.056, 0.0946782}};
const Placed kBatteryL{"BatteryPanel", {0.058, 0, 0.14, 0.0946782}};
const Placed kLampP{"WarningLamp", {0, 0, 0.1, 0.06}};
const Placed kBatteryP{"BatteryPanel", {0.1, 0, 0.225, 0.06}};
// Cell types from left to right and then row by row. The order is part of the expectation.
const std::vector<std::string> kStrip = {"HEADING",  "BEARING", "GROUNDSPEED", "ALTITUDE", "NEXTWPT",
                                         "DISTANCE", "ETE",     "ETA",         "UTC",      "SATCOUNT"};
// "HEADING" appears twice on purpose, as the first and the tenth cell. A vector keeps such
// duplicates, where a set would lose one.
const std::vector<std::string> kColumn = {"HEADING", "BEARING", "GROUNDSPEED", "NEXTWPT", "DISTANCE",    "ETE",
                                          "ETA",     "UTC",     "SATCOUNT",    "HEADING", "ALTITUDE_AGL"};
// For pages without data cells. Its area is 0, which equals the sum over an empty list, so
// PageLayouts needs no special case.
const Rect kNoCells{0, 0, 0, 0};

// Takes the vector by value and extends the copy, so kStrip itself stays as it is for the other
// pages.
std::vector<std::string> withLast(std::vector<std::string> v, std::initializer_list<std::string> more) {
    v.insert(v.end(), more);
    return v;
}

// The twelve landscape pages followed by the twelve portrait ones. Neither the order of the
// entries nor the order of the panels within one matters, since pages are looked up by orientation
// and number and the panels are sorted before they are compared. The order of the cells does
// matter.
const std::vector<PageLayout>& expectedPages() {
    static const std::vector<PageLayout> pages = {
        {false, 0, {{"3D-Map", {0, 0, 0.5, 1}}, {"2D-Map", {0.5, 0, 1, 1}}, kLampL, kBatteryL}, {}, kNoCells, false},
        {false,
         1,
         {{"2D-Map", {0, 0, 1, 0.78}},
          {"SideViewPanel", {0, 0.78, 1, 1}},
          {"WarningLamp", {0, 0, 0.0620764, 0.092737}},
          {"BatteryPanel", {0.058, 0, 0.16691, 0.092737}}},
         kStrip,
         {0.166667, 0, 1, 0.092737},
         false},
        {false, 2, {{"3D-Map", {0, 0, 1, 1}}, kLampL, kBatteryL}, {}, kNoCells, false},
        {false,
         3,
         {{"2D-Map", {0, 0, 1, 1}},
          {"WarningLamp", {0, 0, 0.056, 0.0930253}},
          {"BatteryPanel", {0.0553958, 0, 0.16691, 0.0930253}}},
         kStrip,
         {0.166667, 0, 1, 0.092737},
         false},
        {false,
         4,
         {{"3D-Map", {0, 0, 0.5, 0.781}},
          {"2D-Map", {0.5, 0, 1, 0.781}},
          {"SideViewPanel", {0, 0.781, 1, 1}},
          kLampL,
          kBatteryL},
         {},
         kNoCells,
         false},
        {false,
         5,
         {{"Ground/AirSpeedIndicator", {0.121, 0, 0.414, 0.494667}},
          {"AttitudeIndicator", {0.414, 0, 0.707, 0.494667}},
          {"Altimeter", {0.707, 0, 1, 0.494667}},
          {"TurnCoordinator", {0.121, 0.494667, 0.414, 1}},
          {"Compass", {0.414, 0.494667, 0.707, 1}},
          {"VerticalSpeedIndicator", {0.707, 0.494667, 1, 1}},
          kLampL,
          kBatteryL},
         kColumn,
         {0, 0.0946782, 0.121, 1},
         false},
        {false,
         6,
         {{"2D-Map", {0.5, 0, 1, 1}},
          {"G-Meter", {0, 0.0946782, 0.1, 0.287226}},
          {"GlideInfoPanel", {0.1, 0.095742, 0.5, 0.287226}},
          {"3D-Map", {0, 0.287226, 0.5, 0.710618}},
          {"SideViewPanel", {0, 0.710618, 0.5, 1}},
          kLampL,
          kBatteryL},
         kStrip,
         {0.15, 0, 1, 0.095742},
         false},
        {false, 7, {{"CheckListPanel", {0, 0, 1, 1}}}, {}, kNoCells, false},
        {false, 8, {{"3D-Map", {0, 0, 1, 0.8}}, kLampL, kBatteryL}, {}, kNoCells, true},
        {false,
         9,
         {{"3D-Map", {0, 0, 0.5, 0.6}},
          {"2D-Map", {0.5, 0, 1, 0.6}},
          {"SideViewPanel", {0, 0.6, 1, 0.8}},
          kLampL,
          kBatteryL},
         {},
         kNoCells,
         true},
        {false,
         10,
         {{"3D-Map", {0, 0, 0.5, 0.8}}, {"2D-Map", {0.5, 0, 1, 0.8}}, kLampL, kBatteryL},
         {},
         kNoCells,
         true},
        {false, 11, {{"Details", {0, 0, 1.001, 0.996568}}}, {}, kNoCells, false},

        {true, 0, {{"3D-Map", {0, 0, 1, 0.5}}, {"2D-Map", {0, 0.5, 1, 1}}, kLampP, kBatteryP}, {}, kNoCells, false},
        {true,
         1,
         {{"2D-Map", {0, 0.12, 1, 0.8}}, {"SideViewPanel", {0, 0.8, 1, 1}}, kLampP, kBatteryP},
         withLast(kStrip, {"PRESSURE_ALTITUDE_INSIDE", "ALTITUDE_AGL"}),
         {0.225, 0, 1, 0.12},
         false},
        {true, 2, {{"3D-Map", {0, 0, 1, 1}}, kLampP, kBatteryP}, {}, kNoCells, false},
        {true,
         3,
         {{"2D-Map", {0, 0.12, 1, 1}}, kLampP, kBatteryP},
         withLast(kStrip, {"PRESSURE_ALTITUDE", "ALTITUDE_AGL"}),
         {0.225, 0, 1, 0.12},
         false},
        {true,
         4,
         {{"3D-Map", {0, 0, 1, 0.4125}},
          {"2D-Map", {0, 0.4125, 1, 0.825}},
          {"SideViewPanel", {0, 0.825, 1, 1}},
          kLampP,
          kBatteryP},
         {},
         kNoCells,
         false},
        {true,
         5,
         {{"Ground/AirSpeedIndicator", {0.13, 0, 0.565, 0.333}},
          {"AttitudeIndicator", {0.565, 0, 1, 0.333}},
          {"TurnCoordinator", {0.13, 0.333, 0.565, 0.667}},
          {"Compass", {0.565, 0.333, 1, 0.667}},
          {"Altimeter", {0.13, 0.667, 0.565, 1}},
          {"VerticalSpeedIndicator", {0.565, 0.667, 1, 1}},
          kLampP,
          kBatteryP},
         kColumn,
         {0, 0.06, 0.13, 0.72},
         false},
        {true,
         6,
         {{"3D-Map", {0, 0, 1, 0.18}},
          {"G-Meter", {0.13, 0.18, 0.32, 0.3}},
          {"GlideInfoPanel", {0.32, 0.18, 1, 0.3}},
          {"SideViewPanel", {0.13, 0.3, 1, 0.48}},
          {"2D-Map", {0, 0.48, 1, 1}},
          kLampP,
          kBatteryP},
         {"HEADING", "BEARING", "GROUNDSPEED", "ALTITUDE", "DISTANCE", "ETE", "ALTITUDE_AGL"},
         {0, 0.06, 0.13, 0.48},
         false},
        {true, 7, {{"CheckListPanel", {0, 0, 1, 1}}}, {}, kNoCells, false},
        {true, 8, {{"3D-Map", {0, 0, 0.8, 1}}, kLampP, kBatteryP}, {}, kNoCells, true},
        {true,
         9,
         {{"3D-Map", {0, 0, 0.8, 0.42}},
          {"2D-Map", {0, 0.42, 0.8, 0.84}},
          {"SideViewPanel", {0, 0.84, 0.8, 1}},
          kLampP,
          kBatteryP},
         {},
         kNoCells,
         true},
        {true, 10, {{"3D-Map", {0, 0, 0.8, 0.5}}, {"2D-Map", {0, 0.5, 0.8, 1}}, kLampP, kBatteryP}, {}, kNoCells, true},
        {true, 11, {{"Details", {0, 0, 1, 1}}}, {}, kNoCells, false},
    };
    return pages;
}

// Stored numbers have six significant digits.
bool near(double a, double b) {
    // Rounding to six digits moves a value below 1 by at most half a millionth: a third stored as
    // 0.333333 is about 0.00000033 off and still counts as equal.
    return std::abs(a - b) < 1e-6;
}
// Compares edge by edge, so the tolerance applies to each edge and does not add up over the four
// of them.
bool near(const Rect& a, const Rect& b) {
    return near(a.left, b.left) && near(a.top, b.top) && near(a.right, b.right) && near(a.bottom, b.bottom);
}

// Gives a panel as one line of text, in the form "kind (left, top)-(right, bottom)". PageLayouts
// sorts and compares these lines, so both sides must be built with this function; the text also
// makes its failure messages readable.
std::string describe(const std::string& kind, const Rect& r) {
    return kind + " (" + convertToString(r.left) + ", " + convertToString(r.top) + ")-(" + convertToString(r.right) +
           ", " + convertToString(r.bottom) + ")";
}

}  // namespace

// Sorts the panels of a page into three groups, each with its own check: data cells by order and
// area, engine gauges by number, and the rest by exact name and rectangle. A panel of an
// unexpected kind lands in the last group and fails there.
TEST(StandardConfig, PageLayouts) {
    for (const PageLayout& expected : expectedPages()) {
        SCOPED_TRACE((expected.portrait ? "portrait page " : "landscape page ") + std::to_string(expected.page));
        // Both lists are sorted before the comparison, so the numbering of the panels has no
        // influence, while a duplicate or missing panel still shows.
        std::vector<std::string> got, want;
        std::vector<Panel> cells;
        int engines = 0;
        for (const Panel& p : panelsOn(expected.portrait, expected.page)) {
            if (p.kind() == 6)
                cells.push_back(p);
            else if (p.kind() == 18)
                ++engines;
            else
                got.push_back(describe(p.get("FactoryName"), p.rect()));
        }
        for (const Placed& placed : expected.panels) want.push_back(describe(placed.kind, placed.rect));
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
        // 22 is the number of gauges in the table of EngineBand. With three such pages in each
        // orientation this gives the 132 panels of kind 18.
        EXPECT_EQ(engines, expected.engineBand ? 22 : 0);

        // Reading order: by top edge first, and by left edge among cells with the same top. The
        // edges are compared without tolerance, so the cells of one row need the same stored top
        // to be read from left to right.
        std::sort(cells.begin(), cells.end(), [](const Panel& a, const Panel& b) {
            return std::make_pair(a.rect().top, a.rect().left) < std::make_pair(b.rect().top, b.rect().left);
        });
        std::vector<std::string> types;
        double area = 0;
        for (const Panel& c : cells) {
            types.push_back(c.get("Type"));
            const Rect r = c.rect();
            area += (r.right - r.left) * (r.bottom - r.top);
            const Rect& box = expected.cellArea;
            // The margin of a millionth lets a cell touch the border of the area although its
            // stored edge is rounded.
            EXPECT_TRUE(r.left >= box.left - 1e-6 && r.top >= box.top - 1e-6 && r.right <= box.right + 1e-6 &&
                        r.bottom <= box.bottom + 1e-6)
                << describe("cell P" + std::to_string(c.number), r);
        }
        // Compares the whole sequence, so two cells that changed places fail even though the area
        // is still covered.
        EXPECT_EQ(types, expected.cells);
        // Disjoint cells inside the area that add up to its size cover it without gaps.
        const Rect& box = expected.cellArea;
        // On landscape page 1 the area is (1 - 0.166667) * 0.092737, about 0.07728. The tolerance
        // is wider than for a single edge because the rounding of up to twelve cells adds up. The
        // cells are known to be disjoint from ViewportsLieOnTheScreenAndTileEachPage; without
        // that, an overlap could hide a gap.
        EXPECT_NEAR(area, (box.right - box.left) * (box.bottom - box.top), 1e-5);
    }
}

// Checks that the six engine pages, 8 to 10 in both orientations, carry the same set of gauges
// with the same limits and ranges. The place of a gauge depends on the orientation but not on the
// page.
TEST(StandardConfig, EngineBand) {
    struct Gauge {
        // Kept as text and compared with the stored text, so "300" and "300.0" would differ and an
        // empty maximum can be expected as such.
        std::string input, style, minimum, maximum, green, firstYellow, firstRed;
        Rect landscape, portrait;
    };
    // Ranges as used,start,end.
    const std::string off = "0,,";
    // A range such as "1,120,230" is in use and runs from 120 to 230, while off has "0" and two
    // empty ends. The text gauges have no ranges and an empty maximum. In landscape the band fills
    // the strip below 0.8, in portrait the one to the right of 0.8.
    const std::vector<Gauge> band = {
        {"T1", "vertical", "90", "300", "1,120,230", off, "1,230,240", {0, 0.8, 0.04, 1}, {0.8, 0, 0.85, 0.16}},
        {"T2", "vertical", "90", "300", "1,120,230", off, "1,230,240", {0.04, 0.8, 0.08, 1}, {0.85, 0, 0.9, 0.16}},
        {"T3", "vertical", "90", "300", "1,120,230", off, "1,230,240", {0.08, 0.8, 0.12, 1}, {0.9, 0, 0.95, 0.16}},
        {"T4", "vertical", "90", "300", "1,120,230", off, "1,230,240", {0.12, 0.8, 0.16, 1}, {0.95, 0, 1, 0.16}},
        {"T5", "vertical", "600", "1100", "1,790,800", off, "1,900,910", {0.16, 0.8, 0.2, 1}, {0.8, 0.16, 0.85, 0.32}},
        {"T6", "vertical", "600", "1100", "1,790,800", off, "1,900,910", {0.2, 0.8, 0.24, 1}, {0.85, 0.16, 0.9, 0.32}},
        {"T7", "vertical", "600", "1100", "1,790,800", off, "1,900,910", {0.24, 0.8, 0.28, 1}, {0.9, 0.16, 0.95, 0.32}},
        {"T8", "vertical", "600", "1100", "1,790,800", off, "1,900,910", {0.28, 0.8, 0.32, 1}, {0.95, 0.16, 1, 0.32}},
        {"A8", "text", "0", "", off, off, off, {0.32, 0.8, 0.4, 0.9}, {0.8, 0.32, 0.94, 0.365}},
        {"A9", "text", "0", "", off, off, off, {0.4, 0.8, 0.48, 0.9}, {0.8, 0.365, 0.94, 0.41}},
        {"A1", "text", "0", "", off, off, off, {0.48, 0.8, 0.56, 0.9}, {0.8, 0.41, 0.94, 0.455}},
        {"A7", "text", "0", "", off, off, off, {0.56, 0.8, 0.64, 0.9}, {0.8, 0.455, 0.94, 0.5}},
        {"C1",
         "round",
         "0",
         "4000",
         "1,2100,2690",
         off,
         "1,2680,2720",
         {0.64, 0.8, 0.73, 0.935},
         {0.8, 0.725, 1, 0.815}},
        {"C2", "round", "0", "20", off, off, off, {0.73, 0.8, 0.82, 0.935}, {0.8, 0.815, 1, 0.91}},
        {"A12",
         "round",
         "0",
         "3000",
         "1,0,2900",
         "1,2900,2980",
         "1,2980,3000",
         {0.82, 0.8, 0.91, 0.935},
         {0.8, 0.91, 1, 1}},
        {"A2", "vertical", "0", "200", "1,20,200", "1,5,20", "1,0,5", {0.91, 0.8, 0.955, 1}, {0.94, 0.32, 1, 0.4775}},
        {"A3", "vertical", "0", "200", "1,20,200", "1,5,20", "1,0,5", {0.955, 0.8, 1, 1}, {0.94, 0.4775, 1, 0.635}},
        {"A4", "horizontal", "0", "500", "1,200,400", off, "1,400,410", {0.32, 0.9, 0.48, 1}, {0.8, 0.635, 1, 0.68}},
        {"A5", "horizontal", "0", "500", "1,200,400", off, "1,400,410", {0.48, 0.9, 0.64, 1}, {0.8, 0.68, 1, 0.725}},
        {"A11", "text", "0", "", off, off, off, {0.64, 0.935, 0.73, 1}, {0.8, 0.59, 0.94, 0.635}},
        {"A10", "text", "0", "", off, off, off, {0.73, 0.935, 0.82, 1}, {0.8, 0.545, 0.94, 0.59}},
        {"A6", "text", "0", "", off, off, off, {0.82, 0.935, 0.91, 1}, {0.8, 0.5, 0.94, 0.545}},
    };
    // Joins the three keys of a range into the form used in the table, so one comparison covers
    // them and a failure shows the range as a whole.
    const auto range = [](const Panel& p, const std::string& stem) {
        return p.get(stem + ".used") + "," + p.get(stem + ".start") + "," + p.get(stem + ".end");
    };
    for (bool portrait : {false, true})
        for (int page : {8, 9, 10}) {
            // Indexed by "input", which identifies a gauge within a page, so that the table can be
            // compared without knowing panel numbers.
            std::map<std::string, Panel> byInput;
            for (const Panel& p : panelsOn(portrait, page))
                if (p.kind() == 18) {
                    // emplace() leaves the first entry in place and returns false for a second
                    // gauge with the same input, which would otherwise be dropped silently.
                    EXPECT_TRUE(byInput.emplace(p.get("input"), p).second) << p.get("input");
                }
            // Equal sizes, together with the lookup of each table row below, mean that the page
            // has no gauge beyond those in the table.
            ASSERT_EQ(byInput.size(), band.size());
            for (const Gauge& g : band) {
                SCOPED_TRACE(g.input + (portrait ? " portrait page " : " landscape page ") + std::to_string(page));
                // Must stay ahead of at(), which would throw for a missing input.
                ASSERT_EQ(byInput.count(g.input), 1u);
                const Panel& p = byInput.at(g.input);
                EXPECT_EQ(p.get("style"), g.style);
                EXPECT_EQ(p.get("limits.minimum"), g.minimum);
                EXPECT_EQ(p.get("limits.maximum"), g.maximum);
                // Needed for the text gauges: their expected maximum is empty, and a missing key
                // would pass the comparison above as well.
                EXPECT_TRUE(p.has("limits.maximum"));
                EXPECT_EQ(range(p, "green"), g.green);
                EXPECT_EQ(range(p, "firstYellow"), g.firstYellow);
                EXPECT_EQ(range(p, "firstRed"), g.firstRed);
                // No gauge uses its second yellow or red range, so these are compared with off
                // directly and have no column in the table.
                EXPECT_EQ(range(p, "secondYellow"), off);
                EXPECT_EQ(range(p, "secondRed"), off);
                // Uses the tolerant comparison and not exact equality, and picks the table's
                // rectangle for the current orientation.
                EXPECT_TRUE(near(p.rect(), portrait ? g.portrait : g.landscape))
                    << describe("EngineIndicator", p.rect());
            }
        }
}
