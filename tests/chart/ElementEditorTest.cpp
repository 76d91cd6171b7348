// The element editors on the null device, answered through their forms: what a form shows (the
// defaults, a stored element, a map position), the file the chart container stores after the
// last OK, and the ends that leave the chart untouched (Cancel, a screen change, a stopped
// device, an id without element). Each stored file is read back by its element class.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "ElementEditorScript.h"
#include "NullChart.h"
#include "TempDir.h"
#include "chart/AirwayElement.h"
#include "chart/ElementEditors.h"
#include "chart/ExtendedChart.h"
#include "chart/IChartElementFactory.h"
#include "chart/MarkElement.h"
#include "chart/NDBElement.h"
#include "chart/ObstructionElement.h"
#include "chart/POIElement.h"
#include "chart/VORElement.h"
#include "chart/WaypointElement.h"
#include "common/ChartPosition.h"
#include "common/IniFile.h"

namespace {

using ElementEditors = ChartEditorFixture;

// A chart that holds one mark under -1 and counts what the editor asks of it.
class RecordingChart : public NullChart {
public:
    // Reads the context, which is null until the test assigns it, so that has to happen before the
    // first lookup.
    IChartElementFactory* getChartElementFactory(IChartElement::Type type) override {
        return context->getChartElementFactories()[type];
    }
    // -1 and the chart data's 3: a mark.
    IChartElement* getChartElement(int id) override {
        // Every accepted call builds a new mark and destroys the one before, so a pointer from an
        // earlier call is dead after the next one. Any other id answers null, as for a missing
        // element.
        if (id != -1 && id != 3) return nullptr;
        mark = std::make_unique<MarkElement>();
        mark->name = "kept";
        return mark.get();
    }
    // Frees the mark as well as counting, so an element fetched before this call must not be used
    // after it.
    void deleteCache() override {
        ++cacheDeletions;
        mark.reset();
    }
    // The comma counts the call first and then returns -2 as the id of the new element. Nothing is
    // stored, so the counter is the only trace.
    int addCustomChartElementFromIni(IniFile*) override { return ++adds, -2; }
    void setCustomChartElementFromIni(IniFile*, int) override { ++replacements; }

    Context* context = nullptr;
    std::unique_ptr<MarkElement> mark;
    // The tests compare these with exact numbers; each RecordingChart starts at zero, so a count
    // belongs to one edit.
    int cacheDeletions = 0, adds = 0, replacements = 0;
};

}  // namespace

// The 2 at the end of the step is extraClicks: three OK clicks are queued at once, and only the
// first may have an effect.
TEST_F(ElementEditors, NewMarkShowsTheDefaultsAndStoresTheFormsKeys) {
    const auto shown =
        edit(IChartElement::MARK, true, 0, nullptr,
             {{MarkElement::settingsForm(), {{"Name", "Tower"}, {"Rem", "red light"}}, FormStep::OK, 2}});
    // Asserted, not expected, because the next line indexes the first entry and an edit without a
    // form returns none.
    ASSERT_EQ(shown.size(), 1u);
    // The script reads each field before it types into it, so "Name" is still "Mark" here although
    // "Tower" is what gets stored.
    EXPECT_EQ(shown[0], (ShownValues{{"Long", "8"}, {"Lat", "49"}, {"Name", "Mark"}, {"Rem", "-"}}));
    EXPECT_EQ(script->unexpectedForms, 0);

    // One element from one OK: the clicks queued behind it were taken and did nothing.
    EXPECT_EQ(chart->getCustomElementCount(), 1);
    EXPECT_FALSE(script->receiver.isEventAvailable());
    EXPECT_EQ(script->screen.chartChanges, 1);
    EXPECT_GT(script->screen.sensorUpdates, 0);
    EXPECT_GT(script->screen.afterGUI, 0);
    EXPECT_EQ(script->screen.routed, 0);  // the dialog takes every event itself
    EXPECT_FALSE(script->screen.hidden);  // the messages are shown again

    // Custom elements count downwards from -1, so the first one in a fresh folder is e-1.ini.
    const IniFile file = stored(-1);
    // The whole section is compared, so a surplus key fails as well as a missing one. "Type" is
    // not among the form's fields above; it has to be added when the element is stored.
    EXPECT_EQ(sectionOf(file, ""),
              (Section{{"Type", "MARK"}, {"Long", "8"}, {"Lat", "49"}, {"Name", "Tower"}, {"Rem", "red light"}}));
    MarkElement mark;
    // setFromIni takes a pointer to a non-const IniFile, so it gets a copy and the const original
    // stays as stored.
    IniFile readBack = file;
    mark.setFromIni(&readBack);
    EXPECT_EQ(mark.name, "Tower");
    EXPECT_EQ(mark.remarks, "red light");
    EXPECT_DOUBLE_EQ(mark.position.longitude, 8.0);
    EXPECT_DOUBLE_EQ(mark.position.latitude, 49.0);
    // Asks the chart and not the file: the new element must be usable under its id without
    // reloading the chart.
    EXPECT_EQ(chart->getChartElement(-1)->getIndicatedLabel(false, nullptr), "Tower");
}

// Eight of the nine fields are typed. "lowAltUsage" is left out on purpose of the comparison
// below: it must keep its default "0" in the file. "pub" goes from 1 to 0 and "rp" from 0 to 1, so
// boxes are switched in both directions.
TEST_F(ElementEditors, NewWaypointStoresEveryFieldAsTyped) {
    const auto shown = edit(IChartElement::WAYPOINT, true, 0, nullptr,
                            {{WaypointElement::settingsForm(),
                              {{"Long", "-3.25"},
                               {"Lat", "51.5"},
                               {"Ident", "WPT01"},
                               {"Rem", "over the lake"},
                               {"highAltUsage", "1"},
                               {"usedByAirways", "1"},
                               {"pub", "0"},
                               {"rp", "1"}}}});
    // The step names no action, so it ends with the default, OK, clicked once.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], (ShownValues{{"Long", "8"},
                                     {"Lat", "49"},
                                     {"Ident", "XXX"},
                                     {"Rem", "-"},
                                     {"highAltUsage", "0"},
                                     {"lowAltUsage", "0"},
                                     {"usedByAirways", "0"},
                                     {"pub", "1"},
                                     {"rp", "0"}}));
    const IniFile file = stored(-1);
    EXPECT_EQ(sectionOf(file, ""), (Section{{"Type", "WAYPOINT"},
                                            {"Long", "-3.25"},
                                            {"Lat", "51.5"},
                                            {"Ident", "WPT01"},
                                            {"Rem", "over the lake"},
                                            {"highAltUsage", "1"},
                                            {"lowAltUsage", "0"},
                                            {"usedByAirways", "1"},
                                            {"pub", "0"},
                                            {"rp", "1"}}));
    // Text equality in the file does not prove that the element class understands the keys, so the
    // same file is parsed by WaypointElement too.
    WaypointElement w;
    IniFile readBack = file;
    w.setFromIni(&readBack);
    EXPECT_EQ(w.identifier, "WPT01");
    EXPECT_EQ(w.remarks, "over the lake");
    EXPECT_DOUBLE_EQ(w.position.longitude, -3.25);
    EXPECT_DOUBLE_EQ(w.position.latitude, 51.5);
    EXPECT_EQ(w.highAltUsage, 1);
    EXPECT_EQ(w.lowAltUsage, 0);
    // The cleared "pub" box must arrive as a false flag and not fall back to the default of 1.
    EXPECT_FALSE(w.isPublic);
}

// Coordinates outside the globe are refused on OK with what is allowed; nothing is stored and
// the form stays open with the value typed (here cancelled next).
TEST_F(ElementEditors, CoordinatesOutsideTheGlobeAreRefused) {
    // One refused entry: the field's key, the text typed into it and the full message expected on
    // the screen.
    struct Case {
        const char* key;
        const char* text;
        const wchar_t* message;
    };
    // -180.5 and 90.01 lie just beyond the limits, and 200 far beyond. The empty latitude must be
    // refused like a wrong number and not pass as 0.
    const Case cases[] = {{"Long", "200", L"Error: Longitude must be a number from -180 to 180."},
                          {"Long", "-180.5", L"Error: Longitude must be a number from -180 to 180."},
                          {"Lat", "90.01", L"Error: Latitude must be a number from -90 to 90."},
                          {"Lat", "", L"Error: Latitude must be a number from -90 to 90."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new rig for each case: an earlier case's message box would otherwise still be in the
        // GUI tree and upset the count of exactly one.
        fresh();
        // The first step's OK is refused, so the loop keeps waiting and the script meets the same
        // form again. The second step reads what it shows and then cancels; without it the form
        // would count as unexpected.
        const auto shown = edit(IChartElement::WAYPOINT, true, 0, nullptr,
                                {{WaypointElement::settingsForm(), {{c.key, c.text}}, FormStep::OK},
                                 {WaypointElement::settingsForm(), {}, FormStep::CANCEL}});
        ASSERT_EQ(shown.size(), 2u) << "the form stays open after the refused OK";
        // Read when the form was met the second time, before Cancel: the refused text is still in
        // its field and was not reset to the default.
        EXPECT_EQ(shown[1].at(c.key), c.text);
        irr::gui::IGUIElement* root = script->device->getGUIEnvironment()->getRootGUIElement();
        // No step answers the message, so it can still be found after the editor has returned.
        EXPECT_EQ(boxesSaying(root, c.message).size(), 1u);
        EXPECT_EQ(chart->getCustomElementCount(), 0);
        EXPECT_FALSE(std::filesystem::exists(customFile(-1)));
    }
    // The ends of the ranges are coordinates.
    fresh();
    // Both limits are inclusive. If OK were refused here, the script would cancel the form left
    // open and no file would hold the "-180" checked below.
    edit(IChartElement::WAYPOINT, true, 0, nullptr,
         {{WaypointElement::settingsForm(), {{"Long", "-180"}, {"Lat", "90"}}, FormStep::OK}});
    EXPECT_EQ(stored(-1).get("", "Long"), "-180");
}

// A map position fills "Long" and "Lat" with every digit it has (the map's point, not a rounded one).
TEST_F(ElementEditors, MapPositionFillsLongAndLatExactly) {
    // Position given to the editor and the exact text the two fields must show for it.
    struct Case {
        double lon, lat;
        const char* longText;
        const char* latText;
    };
    // Chosen to expose rounding: six significant digits would turn 48.123456 into 48.1235, and six
    // decimals would turn -33.000000123 into -33.000000.
    const Case cases[] = {{11.5, 48.123456, "11.5", "48.123456"},
                          {8.6821234, -33.000000123, "8.6821234", "-33.000000123"}};
    // Follows the container's numbering. Both cases use the same chart, so their files are -1 and
    // then -2.
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.longText);
        ChartPosition at;
        at.longitude = c.lon;
        at.latitude = c.lat;
        // Nothing is typed and the default action is OK, so what is stored is just what the
        // position put into the form.
        const auto shown = edit(IChartElement::MARK, true, 0, &at, {{MarkElement::settingsForm(), {}}});
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].at("Long"), c.longText);
        EXPECT_EQ(shown[0].at("Lat"), c.latText);
        --id;
        IniFile file = stored(id);
        MarkElement mark;
        mark.setFromIni(&file);
        // Compared with plain equality and not with a tolerance: number to text to number must
        // return the same double.
        EXPECT_EQ(mark.position.longitude, c.lon);
        EXPECT_EQ(mark.position.latitude, c.lat);
    }
}

// The edit passes isNew = false with id -1. Only "Ident" is typed, so each other value in the
// result comes from the stored element or from the given position.
TEST_F(ElementEditors, EditingShowsTheStoredElementAndReplacesItUnderItsId) {
    // The ids are asserted because the rest of the test names them: -1 is edited, and -2 is a
    // neighbour that must stay as it is.
    ASSERT_EQ(addFromIni("Type = WAYPOINT\nLong = 7.25\nLat = 50.5\nIdent = OLD\nRem = r\npub = 0\nrp = 1\n"), -1);
    ASSERT_EQ(addFromIni("Type = MARK\nLong = 1\nLat = 2\nName = other\n"), -2);
    ChartPosition at;  // a position given with an existing element still wins
    at.longitude = 9.5;
    at.latitude = 47.75;
    const auto shown =
        edit(IChartElement::WAYPOINT, false, -1, &at, {{WaypointElement::settingsForm(), {{"Ident", "NEW"}}}});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].at("Ident"), "OLD");
    EXPECT_EQ(shown[0].at("pub"), "0");  // the Public box shows cleared
    EXPECT_EQ(shown[0].at("rp"), "1");
    // 9.5 from the position stands in place of the stored 7.25, while the other fields show the
    // stored values.
    EXPECT_EQ(shown[0].at("Long"), "9.5");
    EXPECT_EQ(shown[0].at("Lat"), "47.75");

    // Still two: the edit replaced an element and did not add a third.
    EXPECT_EQ(chart->getCustomElementCount(), 2);
    const IniFile file = stored(-1);
    EXPECT_EQ(file.get("", "Ident"), "NEW");
    EXPECT_EQ(file.get("", "pub"), "0");
    // Never typed, so it shows that untouched fields travel through the form and back into the
    // file.
    EXPECT_EQ(file.get("", "Rem"), "r");
    EXPECT_EQ(file.get("", "Type"), "WAYPOINT");
    // Fetched after the edit, so that it is the element now held under the id. The cast also
    // proves its class, and the assert guards the reads below.
    auto* replaced = dynamic_cast<WaypointElement*>(chart->getChartElement(-1));
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->identifier, "NEW");
    EXPECT_DOUBLE_EQ(replaced->position.longitude, 9.5);
    EXPECT_EQ(chart->getChartElement(-2)->getIndicatedLabel(false, nullptr), "other");
    // The old identifier must no longer be found by a search, so the replacement has to reach the
    // chart's search data as well as the file.
    EXPECT_EQ(chart->getMatchingChartElements("OLD", 10), std::list<int>{});
}

// Cancel, a screen change and a stopped device end the edit with the chart as it was, for a
// new element and for an existing one.
TEST(ElementEditorEnds, WithoutConfirmingTheChartIsNotAsked) {
    const FormStep::Action actions[] = {FormStep::CANCEL, FormStep::SCREEN_CHANGE, FormStep::STOP_DEVICE};
    for (FormStep::Action action : actions) {
        for (bool isNew : {true, false}) {
            // The trace prints the enumerator's number: 1 is CANCEL, 2 SCREEN_CHANGE and 3
            // STOP_DEVICE.
            SCOPED_TRACE(std::to_string(action) + (isNew ? " new" : " existing"));
            // Every combination needs its own device, because two of the actions resize it or
            // close it for good.
            ChartTestApp app;
            EditorScript script(app);
            RecordingChart chart;
            chart.context = app.context.get();
            const auto shown = script.run({{MarkElement::settingsForm(), {{"Name", "changed"}}, action}}, [&] {
                // A new element is passed with id 0, an existing one with -1, an id for which this
                // chart has a mark.
                chart.getChartElementFactory(IChartElement::MARK)->edit(&chart, isNew, isNew ? 0 : -1, nullptr);
            });
            ASSERT_EQ(shown.size(), 1u);
            // Tells the two paths apart: "Mark" is the form's default, "kept" is the name the
            // chart gives its element.
            EXPECT_EQ(shown[0].at("Name"), isNew ? "Mark" : "kept");
            EXPECT_EQ(script.unexpectedForms, 0);
            // The script closes the device at frame 2000 to break an endless loop. Reaching that
            // number means the action itself did not end the edit.
            EXPECT_LT(script.frames, 2000);
            // For an existing element the cache is dropped once even though the edit is abandoned;
            // for a new one it is not touched.
            EXPECT_EQ(chart.cacheDeletions, isNew ? 0 : 1);
            EXPECT_EQ(chart.adds + chart.replacements, 0);
            EXPECT_EQ(script.screen.chartChanges, 0);
            // The form must also be out of the GUI tree, not merely left behind by a loop that has
            // ended.
            EXPECT_EQ(script.shownForm(), nullptr);
        }
    }
}

// The same through the chart container: its files stay byte for byte.
TEST_F(ElementEditors, CancelLeavesTheStoredFileAsItWas) {
    ASSERT_EQ(addFromIni("Type = MARK\nLong = 1\nLat = 2\nName = kept\nRem = x\n"), -1);
    // Taken as raw text before any edit, so a rewrite that only changed order or spacing would
    // show too.
    const std::string before = TempDir::read(customFile(-1));
    // Both edits run on the same chart, one after the other, and the checks after the loop cover
    // the two together.
    for (bool isNew : {true, false}) {
        const auto shown = edit(IChartElement::MARK, isNew, isNew ? 0 : -1, nullptr,
                                {{MarkElement::settingsForm(), {{"Name", "changed"}}, FormStep::CANCEL}});
        EXPECT_EQ(shown.size(), 1u);
    }
    EXPECT_EQ(chart->getCustomElementCount(), 1);
    EXPECT_EQ(TempDir::read(customFile(-1)), before);
    // -2 is the id a new element would have received.
    EXPECT_FALSE(std::filesystem::exists(customFile(-2)));
    EXPECT_EQ(chart->getChartElement(-1)->getIndicatedLabel(false, nullptr), "kept");
}

TEST_F(ElementEditors, AnIdWithoutElementShowsNoForm) {
    ASSERT_EQ(addFromIni("Type = MARK\nLong = 1\nLat = 2\nName = kept\n"), -1);
    const std::string before = TempDir::read(customFile(-1));
    // The list of steps is empty, so a form that did open would be cancelled by the script and
    // counted in unexpectedForms, which must stay 0.
    const auto shown = edit(IChartElement::MARK, false, -5, nullptr, {});
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(script->unexpectedForms, 0);
    EXPECT_EQ(chart->getCustomElementCount(), 1);
    EXPECT_EQ(TempDir::read(customFile(-1)), before);
    EXPECT_EQ(script->shownForm(), nullptr);
}

TEST(ElementEditorCounts, TypedCountsBecomeFormCounts) {
    // The number at the start of the text counts and the rest is dropped: "2x" gives 2, and the
    // space in " 4" is skipped. Text without a number gives 0. Results are held to the range from
    // 0 to 2147483647, so "-3" becomes 0 and 99999999999 becomes the upper end instead of
    // overflowing.
    const std::pair<const char*, int> cases[] = {{"3", 3},   {"", 0},
                                                 {"x", 0},   {"-3", 0},
                                                 {"2x", 2},  {" 4", 4},
                                                 {"0", 0},   {"99999999999", 2147483647},
                                                 {"10", 10}, {"-99999999999", 0}};
    for (const auto& [text, count] : cases) EXPECT_EQ(ElementEditor::parseCount(text), count) << text;
}

// Every single-form editor confirmed as it opens: its file holds each key of its form with the
// default, and the file's "Type" names the element's kind.
TEST_F(ElementEditors, SingleFormDefaultsAreStoredUnderTheirType) {
    // An element kind, the form its editor shows, and the complete root section expected in the
    // stored file.
    struct Case {
        IChartElement::Type type;
        ElementForm form;
        Section file;
        // The default initialiser lets most cases leave this member out; only the point of
        // interest fills it.
        std::map<std::string, std::string> typed = {};  // where a default is no value to store
    };
    // Keys are case-sensitive in these maps, so "Type" and "type" can stand side by side in one
    // section.
    const Case cases[] = {
        {IChartElement::AIRWAY_SEGMENT,
         AirwayElement::settingsForm(),
         {{"Type", "AIRWAY_SEGMENT"},
          {"startLong", "0"},
          {"startLat", "0"},
          {"endLong", "0"},
          {"endLat", "0"},
          {"Name", "Airway"},
          {"Rem", "-"},
          {"SD", "0"},
          {"mea", "0"},
          {"meaAvail", "0"},
          {"moca", "0"},
          {"mocaAvail", "0"},
          {"maa", "0"},
          {"maaAvail", "0"},
          {"highAltUsage", "0"},
          {"lowAltUsage", "0"}}},
        {IChartElement::OBSTRUCTION,
         ObstructionElement::settingsForm(),
         {{"Type", "OBSTRUCTION"},
          {"Long", "8"},
          {"Lat", "49"},
          {"Group", "0"},
          {"AGL", "0"},
          {"MSL", "0"},
          {"Rem", "-"},
          {"knownLighting", "0"},
          {"accuratePosition", "0"}}},
        {IChartElement::NDB,
         NDBElement::settingsForm(),
         {{"Type", "NDB"},
          {"Long", "8"},
          {"Lat", "49"},
          {"Ident", "XXX"},
          {"Name", "NDB"},
          {"Freq", "0"},
          {"Rem", "-"},
          {"highAltUsage", "0"},
          {"lowAltUsage", "0"},
          {"usedByAirways", "0"},
          {"magneticVariation", "-2000"}}},
        // Nothing picked: the first kind of VOR; no variation, unlike the NDB.
        {IChartElement::VOR,
         VORElement::settingsForm(),
         {{"Type", "VOR"},
          {"Long", "8"},
          {"Lat", "49"},
          {"MHZ", "0"},
          {"KHZ", "0"},
          {"Ident", "XXX"},
          {"Name", "VOR"},
          {"FSS", "-"},
          {"Rem", "-"},
          {"Tacan", ""},
          {"VORType", "VORTAC"},
          {"highAltUsage", "0"},
          {"lowAltUsage", "0"},
          {"usedByAirways", "0"},
          {"magneticVariation", "0"}}},
        // The form's "type" is the kind of place; the file's "Type" is set apart. Its empty
        // coordinates are no place: they are typed.
        {IChartElement::POI,
         POIElement::settingsForm(),
         {{"Type", "POI"}, {"type", "country"}, {"name", ""}, {"Long", "8"}, {"Lat", "49"}, {"Alt", "32767"}},
         {{"Long", "8"}, {"Lat", "49"}}},
    };
    // One chart serves all the cases, so the n-th case is stored under -n. A case that stored
    // nothing would shift the ids of those after it.
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.at("Type"));
        const auto shown = edit(c.type, true, 0, nullptr, {{c.form, c.typed}});
        ASSERT_EQ(shown.size(), 1u);
        --id;
        // Compares complete sections: a key the editor forgot and a key it added by mistake both
        // fail.
        EXPECT_EQ(sectionOf(stored(id), ""), c.file);
        ASSERT_NE(chart->getChartElement(id), nullptr);
        // Goes through the chart: the "Type" text in the file must make it build an element of the
        // kind that was edited.
        EXPECT_EQ(chart->getChartElement(id)->getType(), c.type);
    }
    // One check for the whole loop is enough, because the script does not reset this counter
    // between runs. An OK that was refused would leave the form open and be counted here.
    EXPECT_EQ(script->unexpectedForms, 0);
}

// What is typed into each form comes back from the element the chart builds from the file.
TEST_F(ElementEditors, TypedValuesAreReadBackByTheElementClasses) {
    // There is no expected file here: the typed texts are themselves the expectation.
    struct Case {
        IChartElement::Type type;
        ElementForm form;
        std::map<std::string, std::string> typed;
    };
    // Values are compared as text, so "10.984" may not come back as "10.984000". The NDB's name
    // holds a two-byte UTF-8 letter, which has to survive the way into the wide-character GUI and
    // back.
    const Case cases[] = {
        {IChartElement::AIRWAY_SEGMENT,
         AirwayElement::settingsForm(),
         {{"startLong", "7.125"},
          {"startLat", "50.25"},
          {"endLong", "8.5"},
          {"endLat", "-1.75"},
          {"Name", "UL607"},
          {"Rem", "upper"},
          {"SD", "1"},
          {"mea", "5000"},
          {"meaAvail", "1"},
          {"moca", "4000"},
          {"mocaAvail", "1"},
          {"maa", "18000"},
          {"maaAvail", "1"},
          {"highAltUsage", "1"}}},
        {IChartElement::OBSTRUCTION,
         ObstructionElement::settingsForm(),
         {{"Long", "-0.5"},
          {"Lat", "51.25"},
          {"Group", "1"},
          {"AGL", "350"},
          {"MSL", "1200"},
          {"Rem", "crane"},
          {"knownLighting", "1"},
          {"accuratePosition", "1"}}},
        {IChartElement::NDB,
         NDBElement::settingsForm(),
         {{"Long", "10.375"},
          {"Lat", "49.0625"},
          {"Ident", "DKB"},
          {"Name", "Dinkelsb\xC3\xBChl"},
          {"Freq", "344"},
          {"Rem", "-"},
          {"lowAltUsage", "1"},
          {"usedByAirways", "1"},
          {"magneticVariation", "2.5"}}},
        {IChartElement::VOR,
         VORElement::settingsForm(),
         {{"MHZ", "114"},
          {"KHZ", "300"},
          {"Ident", "FFM"},
          {"FSS", "Langen"},
          {"Tacan", "90X"},
          {"VORType", "VORDME"},
          {"highAltUsage", "1"},
          {"magneticVariation", "-1.5"}}},
        {IChartElement::POI,
         POIElement::settingsForm(),
         {{"type", "peak"}, {"name", "Zugspitze"}, {"Long", "10.984"}, {"Lat", "47.421"}, {"Alt", "9718"}}},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // The returned values are not needed. An edit that failed shows up below, when the element
        // is missing or its keys are absent.
        edit(c.type, true, 0, nullptr, {{c.form, c.typed}});
        --id;
        // The element writes itself out again, so each value has gone from form to file to element
        // class and back. A key the class does not read would be lost here, though the file has
        // it.
        const Section element = readBack(id);
        // Only the typed keys are checked; fields left at their defaults may be written in any
        // form. "<absent>" makes a missing key readable in the failure text.
        for (const auto& [key, text] : c.typed)
            EXPECT_EQ(element.count(key) ? element.at(key) : "<absent>", text) << key;
    }
    EXPECT_EQ(script->unexpectedForms, 0);
}

// A map position reaches the point-like forms; an airway's ends are typed in.
TEST_F(ElementEditors, TheAirwayIgnoresTheMapPositionThePointOfInterestTakesIt) {
    ChartPosition at;
    at.longitude = 11.5;
    at.latitude = 48.123456;
    // Both edits get the same position, so the difference between the two forms comes from the
    // kind of element alone.
    const auto airway = edit(IChartElement::AIRWAY_SEGMENT, true, 0, &at, {{AirwayElement::settingsForm(), {}}});
    const auto poi = edit(IChartElement::POI, true, 0, &at, {{POIElement::settingsForm(), {}}});
    ASSERT_EQ(airway.size(), 1u);
    ASSERT_EQ(poi.size(), 1u);
    for (const char* key : {"startLong", "startLat", "endLong", "endLat"}) EXPECT_EQ(airway[0].at(key), "0") << key;
    // The position must not slip into the airway's file under a key its form does not have.
    EXPECT_FALSE(stored(-1).isAvailable("", "Long"));
    // Without a position these two fields open empty and have to be typed. Here nothing is typed,
    // and the OK still stores the element, as the last check shows.
    EXPECT_EQ(poi[0].at("Long"), "11.5");
    EXPECT_EQ(poi[0].at("Lat"), "48.123456");
    EXPECT_EQ(stored(-2).get("", "Type"), "POI");
}

// Only user-made elements are edited: an element of the chart data shows no form either.
TEST(ElementEditorEnds, AnElementOfTheChartDataIsNotEdited) {
    ChartTestApp app;
    EditorScript script(app);
    RecordingChart chart;
    chart.context = app.context.get();
    // RecordingChart does have a mark under 3, so the missing form cannot be put down to a missing
    // element; the id itself has to be turned away.
    const auto shown =
        script.run({}, [&] { chart.getChartElementFactory(IChartElement::MARK)->edit(&chart, false, 3, nullptr); });
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(script.unexpectedForms, 0);
    // Not even the cache is dropped, unlike a cancelled edit of -1, which drops it once. The
    // refusal must come before the editor touches the chart's state.
    EXPECT_EQ(chart.cacheDeletions + chart.adds + chart.replacements, 0);
}
