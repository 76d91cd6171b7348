// The element editors on the null device, answered through their forms: what a form shows (the
// defaults, a stored element, a map position), the file the chart container stores after the
// last OK, and the ends that leave the chart untouched (Cancel, a screen change, a stopped
// device, an id without element). Each stored file is read back by its element class.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "chart/ElementEditors.h"
#include "chart/ExtendedChart.h"
#include "chart/IChartElementFactory.h"
#include "chart/MarkElement.h"
#include "chart/WaypointElement.h"
#include "common/ChartPosition.h"
#include "common/IniFile.h"
#include "ElementEditorScript.h"
#include "NullChart.h"
#include "TempDir.h"

namespace {

using Section = std::map<std::string, std::string>;

Section sectionOf(const IniFile& ini, const std::string& name) {
    const auto& s = ini.getSection(name);
    return Section(s.begin(), s.end());
}

// A chart in a fresh folder with an editor script on its context.
struct EditorRig {
    ChartTestApp app;
    EditorScript script{app};
    std::unique_ptr<ExtendedChart> chart = std::make_unique<ExtendedChart>(app.context.get(), true, nullptr, 100000, 80);
};

// A chart that holds one mark under -1 and counts what the editor asks of it.
class RecordingChart : public NullChart {
public:
    IChartElementFactory* getChartElementFactory(IChartElement::Type type) override {
        return context->getChartElementFactories()[type];
    }
    IChartElement* getChartElement(int id) override {
        if (id != -1) return nullptr;
        mark = std::make_unique<MarkElement>();
        mark->name = "kept";
        return mark.get();
    }
    void deleteCache() override {
        ++cacheDeletions;
        mark.reset();
    }
    int addCustomChartElementFromIni(IniFile*) override { return ++adds, -2; }
    void setCustomChartElementFromIni(IniFile*, int) override { ++replacements; }

    Context* context = nullptr;
    std::unique_ptr<MarkElement> mark;
    int cacheDeletions = 0, adds = 0, replacements = 0;
};

class ElementEditors : public ::testing::Test {
protected:
    // Starts again in a new folder.
    void fresh() {
        rig.reset();
        rig = std::make_unique<EditorRig>();
        chart = rig->chart.get();
        script = &rig->script;
    }
    void SetUp() override { fresh(); }

    IChartElementFactory* factory(IChartElement::Type type) { return chart->getChartElementFactory(type); }
    std::string customFile(int id) { return rig->app.dir / ("customElements/e" + std::to_string(id) + ".ini"); }
    IniFile stored(int id) { return IniFile(customFile(id)); }

    // Runs the factory's editor, answering its forms with the steps.
    std::vector<ShownValues> edit(IChartElement::Type type, bool isNew, int id, ChartPosition* position,
                                  std::vector<FormStep> steps) {
        IChartElementFactory* f = factory(type);
        return script->run(std::move(steps), [&] { f->edit(chart, isNew, id, position); });
    }

    int addFromIni(const std::string& text) {
        IniFile ini;
        ini.setFromString(text.c_str());
        return chart->addCustomChartElementFromIni(&ini);
    }

    std::unique_ptr<EditorRig> rig;
    ExtendedChart* chart = nullptr;
    EditorScript* script = nullptr;
};

}  // namespace

TEST_F(ElementEditors, NewMarkShowsTheDefaultsAndStoresTheFormsKeys) {
    const auto shown = edit(IChartElement::MARK, true, 0, nullptr,
                            {{MarkElement::settingsForm(), {{"Name", "Tower"}, {"Rem", "red light"}}, FormStep::OK, 2}});
    ASSERT_EQ(shown.size(), 1u);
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

    const IniFile file = stored(-1);
    EXPECT_EQ(sectionOf(file, ""),
              (Section{{"Type", "MARK"}, {"Long", "8"}, {"Lat", "49"}, {"Name", "Tower"}, {"Rem", "red light"}}));
    MarkElement mark;
    IniFile readBack = file;
    mark.setFromIni(&readBack);
    EXPECT_EQ(mark.name, "Tower");
    EXPECT_EQ(mark.remarks, "red light");
    EXPECT_DOUBLE_EQ(mark.position.longitude, 8.0);
    EXPECT_DOUBLE_EQ(mark.position.latitude, 49.0);
    EXPECT_EQ(chart->getChartElement(-1)->getIndicatedLabel(false, nullptr), "Tower");
}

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
    WaypointElement w;
    IniFile readBack = file;
    w.setFromIni(&readBack);
    EXPECT_EQ(w.identifier, "WPT01");
    EXPECT_EQ(w.remarks, "over the lake");
    EXPECT_DOUBLE_EQ(w.position.longitude, -3.25);
    EXPECT_DOUBLE_EQ(w.position.latitude, 51.5);
    EXPECT_EQ(w.highAltUsage, 1);
    EXPECT_EQ(w.lowAltUsage, 0);
    EXPECT_FALSE(w.isPublic);
}

// A map position fills "Long" and "Lat" with every digit it has (the map's point, not a rounded one).
TEST_F(ElementEditors, MapPositionFillsLongAndLatExactly) {
    struct Case {
        double lon, lat;
        const char* longText;
        const char* latText;
    };
    const Case cases[] = {{11.5, 48.123456, "11.5", "48.123456"}, {8.6821234, -33.000000123, "8.6821234", "-33.000000123"}};
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.longText);
        ChartPosition at;
        at.longitude = c.lon;
        at.latitude = c.lat;
        const auto shown = edit(IChartElement::MARK, true, 0, &at, {{MarkElement::settingsForm(), {}}});
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].at("Long"), c.longText);
        EXPECT_EQ(shown[0].at("Lat"), c.latText);
        --id;
        IniFile file = stored(id);
        MarkElement mark;
        mark.setFromIni(&file);
        EXPECT_EQ(mark.position.longitude, c.lon);
        EXPECT_EQ(mark.position.latitude, c.lat);
    }
}

TEST_F(ElementEditors, EditingShowsTheStoredElementAndReplacesItUnderItsId) {
    ASSERT_EQ(addFromIni("Type = WAYPOINT\nLong = 7.25\nLat = 50.5\nIdent = OLD\nRem = r\npub = 0\nrp = 1\n"), -1);
    ASSERT_EQ(addFromIni("Type = MARK\nLong = 1\nLat = 2\nName = other\n"), -2);
    ChartPosition at;  // a position given with an existing element still wins
    at.longitude = 9.5;
    at.latitude = 47.75;
    const auto shown = edit(IChartElement::WAYPOINT, false, -1, &at,
                            {{WaypointElement::settingsForm(), {{"Ident", "NEW"}}}});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].at("Ident"), "OLD");
    EXPECT_EQ(shown[0].at("pub"), "0");  // the Public box shows cleared
    EXPECT_EQ(shown[0].at("rp"), "1");
    EXPECT_EQ(shown[0].at("Long"), "9.5");
    EXPECT_EQ(shown[0].at("Lat"), "47.75");

    EXPECT_EQ(chart->getCustomElementCount(), 2);
    const IniFile file = stored(-1);
    EXPECT_EQ(file.get("", "Ident"), "NEW");
    EXPECT_EQ(file.get("", "pub"), "0");
    EXPECT_EQ(file.get("", "Rem"), "r");
    EXPECT_EQ(file.get("", "Type"), "WAYPOINT");
    auto* replaced = dynamic_cast<WaypointElement*>(chart->getChartElement(-1));
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->identifier, "NEW");
    EXPECT_DOUBLE_EQ(replaced->position.longitude, 9.5);
    EXPECT_EQ(chart->getChartElement(-2)->getIndicatedLabel(false, nullptr), "other");
    EXPECT_EQ(chart->getMatchingChartElements("OLD", 10), std::list<int>{});
}

// Cancel, a screen change and a stopped device end the edit with the chart as it was, for a
// new element and for an existing one.
TEST(ElementEditorEnds, WithoutConfirmingTheChartIsNotAsked) {
    const FormStep::Action actions[] = {FormStep::CANCEL, FormStep::SCREEN_CHANGE, FormStep::STOP_DEVICE};
    for (FormStep::Action action : actions) {
        for (bool isNew : {true, false}) {
            SCOPED_TRACE(std::to_string(action) + (isNew ? " new" : " existing"));
            ChartTestApp app;
            EditorScript script(app);
            RecordingChart chart;
            chart.context = app.context.get();
            const auto shown =
                script.run({{MarkElement::settingsForm(), {{"Name", "changed"}}, action}},
                           [&] { chart.getChartElementFactory(IChartElement::MARK)->edit(&chart, isNew, isNew ? 0 : -1, nullptr); });
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].at("Name"), isNew ? "Mark" : "kept");
            EXPECT_EQ(script.unexpectedForms, 0);
            EXPECT_LT(script.frames, 2000);
            EXPECT_EQ(chart.cacheDeletions, isNew ? 0 : 1);
            EXPECT_EQ(chart.adds + chart.replacements, 0);
            EXPECT_EQ(script.screen.chartChanges, 0);
            EXPECT_EQ(script.shownForm(), nullptr);
        }
    }
}

// The same through the chart container: its files stay byte for byte.
TEST_F(ElementEditors, CancelLeavesTheStoredFileAsItWas) {
    ASSERT_EQ(addFromIni("Type = MARK\nLong = 1\nLat = 2\nName = kept\nRem = x\n"), -1);
    const std::string before = TempDir::read(customFile(-1));
    for (bool isNew : {true, false}) {
        const auto shown = edit(IChartElement::MARK, isNew, isNew ? 0 : -1, nullptr,
                                {{MarkElement::settingsForm(), {{"Name", "changed"}}, FormStep::CANCEL}});
        EXPECT_EQ(shown.size(), 1u);
    }
    EXPECT_EQ(chart->getCustomElementCount(), 1);
    EXPECT_EQ(TempDir::read(customFile(-1)), before);
    EXPECT_FALSE(std::filesystem::exists(customFile(-2)));
    EXPECT_EQ(chart->getChartElement(-1)->getIndicatedLabel(false, nullptr), "kept");
}

TEST_F(ElementEditors, AnIdWithoutElementShowsNoForm) {
    ASSERT_EQ(addFromIni("Type = MARK\nLong = 1\nLat = 2\nName = kept\n"), -1);
    const std::string before = TempDir::read(customFile(-1));
    const auto shown = edit(IChartElement::MARK, false, -5, nullptr, {});
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(script->unexpectedForms, 0);
    EXPECT_EQ(chart->getCustomElementCount(), 1);
    EXPECT_EQ(TempDir::read(customFile(-1)), before);
    EXPECT_EQ(script->shownForm(), nullptr);
}

TEST(ElementEditorCounts, TypedCountsBecomeFormCounts) {
    const std::pair<const char*, int> cases[] = {{"3", 3},  {"", 0},          {"x", 0},  {"-3", 0},
                                                 {"2x", 2}, {" 4", 4},        {"0", 0},  {"99999999999", 2147483647},
                                                 {"10", 10}, {"-99999999999", 0}};
    for (const auto& [text, count] : cases) EXPECT_EQ(ElementEditor::parseCount(text), count) << text;
}
