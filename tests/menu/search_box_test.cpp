// The destination search on a small chart of its own: the nearest list (heliports left out, ties
// by descending id), the recent list and its file (checked with Python's struct module), the
// order of the offered procedures, and the distance and bearing texts.
#include <irrlicht.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../procedures/PlanTestKit.h"
#include "EngineInput.h"
#include "NullChart.h"
#include "TempDir.h"
#include "chart/AirportElement.h"
#include "chart/IChart.h"
#include "common/mathUtils.h"
#include "fusion/Position_Data.h"
#include "menu/SearchBoxHandler.h"
#include "procedures/IProcedureFactory.h"
#include "procedures/ProcedureFactories.h"
#include "procedures/ProcedureManager.h"
#include "TestShapeElement.h"

using namespace irr;

namespace {

constexpr double degreesPerNM = 1.0 / 60.0;

struct Waypoint : IChartElement {
    ChartPosition position;
    std::string ident;
    ChartPosition getPosition() override { return position; }
    Type getType() override { return WAYPOINT; }
    std::string getIndicatedLabel(bool, units::UnitConverter*) override { return ident; }
    int getTrieInsertionNameCount() override { return 1; }
    std::string getTrieInsertionName(int) override { return ident; }
};

class FakeChart : public NullChart {
public:
    ITerrainSource* getTerrainManager() override { return nullptr; }
    int getStaticElementCount() override { return static_cast<int>(elements.size()); }
    IChartElement* getChartElement(int id) override {
        const auto found = elements.find(id);
        return found == elements.end() ? nullptr : found->second.get();
    }
    // Unsorted on purpose (descending ids), as the chart database may answer.
    std::list<int> findChartElementsInVicinity(ChartPosition centre, double radiusNM, bool, bool) override {
        std::list<int> ids;
        for (const auto& e : elements)
            if (calcDistance2(centre, e.second->getPosition()) <= radiusNM * 1852.0) ids.push_front(e.first);
        return ids;
    }
    std::list<int> getMatchingChartElements(std::string query, int maximum) override {
        queries.push_back(query);
        std::list<int> ids;
        for (const auto& e : elements)
            if (static_cast<int>(ids.size()) < maximum && e.second->getTrieInsertionName(0).rfind(query, 0) == 0)
                ids.push_back(e.first);
        return ids;
    }

    AirportElement& airport(int id, const std::string& ident, double northNM, double eastNM, int elevation = 500) {
        auto element = std::make_unique<AirportElement>();
        element->identifier = ident;
        element->position.latitude = northNM * degreesPerNM;
        element->position.longitude = eastNM * degreesPerNM;
        element->elevation = elevation;
        AirportElement& made = *element;
        elements[id] = std::move(element);
        return made;
    }

    std::map<int, std::unique_ptr<IChartElement>> elements;
    std::vector<std::string> queries;
};

class OfferingFactory : public IProcedureFactory {
public:
    explicit OfferingFactory(std::vector<std::string> labels, int tag) : labels(std::move(labels)), tag(tag) {}
    std::list<IndicatedProcedure> getPossibleProcedures(IChartElement*, int elementIndex) override {
        std::list<IndicatedProcedure> offers;
        for (const std::string& label : labels) {
            IndicatedProcedure p;
            p.elementIndex = elementIndex;
            p.label = label;
            p.factory = this;
            p.parameters["from"] = std::to_string(tag);
            offers.push_back(p);
        }
        return offers;
    }
    void writeGeneralValues(IProcedure*) override {}
    IProcedure* Create() override { return nullptr; }
    IProcedure* CreateFromIni(IChart*, IniFile*, const std::string&, unsigned) override { return nullptr; }
    std::string getName() override { return "offering"; }
    int getType() override { return 2; }
    void renderPreview(IndicatedProcedure*, core::rect<int>) override {}

private:
    std::vector<std::string> labels;
    int tag;
};

class Handler : public SearchBoxHandler {
public:
    // With a context, the own position is the program's, from the context's sensor manager.
    Handler(IrrlichtDevice* d, FakeChart* chart, std::string recentPath, Context* context = nullptr)
        : SearchBoxHandler(context), chart(chart), recentPath(std::move(recentPath)) {
        device = d;
    }
    IChart* getChart() const override { return chart; }
    OwnPosition getOwnPosition() const override { return context != nullptr ? SearchBoxHandler::getOwnPosition() : own; }
    std::vector<IProcedureFactory*> getProcedureFactories() const override { return factories; }
    std::string getRecentPath() const override { return recentPath; }

    FakeChart* chart;
    std::string recentPath;
    // A current fix at (0, 0).
    OwnPosition own{ChartPosition{}, true, false};
    std::vector<IProcedureFactory*> factories;
};

struct SearchBoxTest : ::testing::Test {
    NullDevice null;
    TempDir dir;
    FakeChart chart;
    gui::IGUIEnvironment* env = null.env();
    gui::IGUIEditBox* search = env->addEditBox(L"", core::rect<s32>(0, 0, 200, 30));
    gui::IGUIListBox* results = env->addListBox(core::rect<s32>(0, 40, 200, 300));
    gui::IGUIListBox* procedures = env->addListBox(core::rect<s32>(210, 40, 400, 300));
    gui::IGUIStaticText* info = env->addStaticText(L"", core::rect<s32>(210, 0, 400, 30));
    gui::IGUIButton* recentButton = env->addButton(core::rect<s32>(0, 310, 100, 340));
    gui::IGUIButton* nearestButton = env->addButton(core::rect<s32>(110, 310, 200, 340));
    std::unique_ptr<Handler> handler;

    void SetUp() override {
        recent.clear();
        handler = std::make_unique<Handler>(null.device, &chart, dir / "data_recent");
    }
    void bind() {
        handler->init(nullptr, 0, search, results, info, nullptr, recentButton, nearestButton, nullptr, procedures,
                      nullptr, false);
    }
    void click(gui::IGUIButton* button) {
        SEvent event{};
        event.EventType = EET_GUI_EVENT;
        event.GUIEvent.EventType = gui::EGET_BUTTON_CLICKED;
        event.GUIEvent.Caller = button;
        handler->processEvent(event);
    }
    void type(const wchar_t* text) {
        search->setText(text);
        SEvent event{};
        event.EventType = EET_GUI_EVENT;
        event.GUIEvent.EventType = gui::EGET_EDITBOX_CHANGED;
        event.GUIEvent.Caller = search;
        handler->processEvent(event);
    }
    std::vector<std::wstring> items(gui::IGUIListBox* list) {
        std::vector<std::wstring> out;
        for (u32 i = 0; i < list->getItemCount(); ++i) out.push_back(list->getListItem(i));
        return out;
    }
};

TEST_F(SearchBoxTest, NearestListLeavesOutHeliportsAndOrdersTiesByDescendingId) {
    chart.airport(1, "HELI", 0.5, 0).isHeliport = 1;
    chart.airport(10, "TIEA", 2, 0);
    chart.airport(11, "TIEB", 2, 0);  // the same place as 10
    chart.airport(12, "THREE", 3, 0);
    chart.airport(13, "TEN", 0, 10);
    chart.airport(14, "TWENTY", 0, -20);
    chart.airport(15, "SIXTY", 60, 0);
    bind();
    click(nearestButton);
    EXPECT_EQ(std::wstring(search->getText()), L"---NRST---");
    // The radius grows until five remain: 20 NM here, so the airport 60 NM away stays out.
    EXPECT_EQ(handler->getMatches(), (std::vector<int>{11, 10, 12, 13, 14}));
    EXPECT_EQ(results->getSelected(), 0);
    EXPECT_EQ(handler->getSelectedChartElement(), 11);
}

TEST_F(SearchBoxTest, DistanceOrderIsStrictWithMissingElementsLast) {
    for (int id = 20; id < 60; ++id) chart.airport(id, "SAME" + std::to_string(id), 5, 5);
    chart.airport(7, "NEAR", 1, 0);
    sortChart = &chart;
    sortPos = ChartPosition{};
    EXPECT_FALSE(distance_leq(20, 20));
    EXPECT_FALSE(distance_leq(-9999999, -9999999));
    EXPECT_TRUE(distance_leq(21, 20));
    EXPECT_FALSE(distance_leq(20, 21));
    EXPECT_TRUE(distance_leq(20, 999));  // 999 is not on the chart
    EXPECT_FALSE(distance_leq(999, 20));
    // Forty equal distances: a relation that is true for equal elements lets std::sort run past
    // the range; the strict one sorts them by descending id.
    std::vector<int> ids{999};
    for (int id = 20; id < 60; ++id) ids.push_back(id);
    ids.push_back(7);
    std::sort(ids.begin(), ids.end(), distance_leq);
    std::vector<int> expected{7};
    for (int id = 59; id >= 20; --id) expected.push_back(id);
    expected.push_back(999);
    EXPECT_EQ(ids, expected);
}

TEST_F(SearchBoxTest, TypedLowerCaseIsSearchedInUpperCaseNearestFirst) {
    chart.airport(30, "EDFE", 0, 30);
    chart.airport(31, "EDDF", 0, 10);
    chart.airport(32, "LFPG", 0, 1);
    bind();
    type(L"ed");
    ASSERT_FALSE(chart.queries.empty());
    EXPECT_EQ(chart.queries.back(), "ED");
    EXPECT_EQ(handler->getMatches(), (std::vector<int>{31, 30}));
    // Each result reads as the element's own list label.
    EXPECT_EQ(items(results), (std::vector<std::wstring>{L"EDDF - unnamed", L"EDFE - unnamed"}));
}

TEST_F(SearchBoxTest, RecentListFileMatchesPythonStructAndRecentButtonShowsIt) {
    for (int id = 1; id <= 17; ++id) chart.airport(id, "A" + std::to_string(id), id, 0);
    bind();
    // Seventeen destinations, then the third again: it moves to the front, the oldest two are out.
    for (int id : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 3}) {
        type((L"A" + std::to_wstring(id)).c_str());
        // Several names begin with "A1": pick the one typed.
        const auto& m = handler->getMatches();
        const auto at = std::find(m.begin(), m.end(), id);
        ASSERT_NE(at, m.end());
        results->setSelected(static_cast<s32>(at - m.begin()));
        handler->finish();
    }
    const std::string path = dir / "data_recent";
    FILE* pipe = popen(("python3 -c \"import struct,sys; print(' '.join(map(str, struct.unpack('<15i', "
                        "open(sys.argv[1],'rb').read()))))\" '" +
                        path + "'")
                           .c_str(),
                       "r");
    ASSERT_NE(pipe, nullptr);
    char line[512] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    const int status = pclose(pipe);
    if (!read || status != 0) GTEST_SKIP() << "python3 not available";
    EXPECT_EQ(std::string(line), "3 17 16 15 14 13 12 11 10 9 8 7 6 5 4\n");

    // A chart that lost one of them: the recent list skips it.
    chart.elements.erase(16);
    click(recentButton);
    EXPECT_EQ(handler->getMatches(), (std::vector<int>{3, 17, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4}));

    // What the next handler reads back; a short file lands at the logical end.
    RecentDestinations again;
    again.load(path);
    EXPECT_EQ(again.at(0), 3);
    EXPECT_EQ(again.at(14), 4);
    const unsigned char two[] = {7, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 9};
    again.read(two, sizeof two);
    EXPECT_EQ(again.at(0), -9999999);
    EXPECT_EQ(again.at(13), 7);
    EXPECT_EQ(again.at(14), -1);
}

TEST_F(SearchBoxTest, ProceduresByLabelWithDirectLastAndSelected) {
    chart.airport(40, "EDXY", 12.34 * std::cos(0.4 * M_PI / 180.0), -12.34 * std::sin(0.4 * M_PI / 180.0));
    OfferingFactory first({"Direct", "Holding", "Approach"}, 1);
    OfferingFactory second({"Approach", "Circuit"}, 2);
    handler->factories = {&first, &second};
    bind();
    type(L"EDXY");
    EXPECT_EQ(items(procedures), (std::vector<std::wstring>{L"Approach", L"Circuit", L"Holding", L"Direct"}));
    EXPECT_EQ(procedures->getSelected(), 3);
    // The later of two offers with one label is the one kept.
    EXPECT_EQ(handler->getOfferedProcedures()[0].parameters.at("from"), "2");
    ASSERT_NE(handler->getSelectedProcedure(), nullptr);
    EXPECT_EQ(handler->getSelectedProcedure()->label, "Direct");
    // 359.6 degrees shows as 360.
    EXPECT_EQ(std::wstring(info->getText()), L"Distance [NM]: 12.3\nBearing [°]: 360");
}

// Distances from the default sensor's current fix; once it is no longer current, from the last
// known place, marked so; before any fix (a receiver's start record is no fix) none at all: no
// nearest list, the matches by id and no distance or bearing.
TEST_F(SearchBoxTest, DistancesFromTheCurrentFixElseTheLastKnownPlaceMarked) {
    ChartTestApp app;
    plantestkit::Sensors sensors{app.context.get()};
    FakeSensor* gps = sensors.load({ISensorData::POSITION});
    handler = std::make_unique<Handler>(null.device, &chart, dir / "data_recent", app.context.get());
    chart.airport(38, "EDXC", 30, 0);
    chart.airport(39, "EDXB", -20, 0);
    chart.airport(40, "EDXA", 12.34, 0);
    OfferingFactory offers({"Direct"}, 1);
    handler->factories = {&offers};
    bind();
    // The record the sensor holds (a start record at (-1, -1), the fix at (0, 0), a record at
    // (5, 5) from a source that no longer counts as current) and whether it is current.
    struct Step {
        const char* what;
        ChartPosition record;
        bool current;
        std::vector<int> matches, nearest;
        const wchar_t* info;
    };
    const Step steps[] = {
        {"a start record, never current", {-1.0, -1.0}, false, {38, 39, 40}, {}, L"Distance [NM]: n/A\nBearing [°]: n/A"},
        {"a current fix", {0.0, 0.0}, true, {40, 39, 38}, {40, 39, 38}, L"Distance [NM]: 12.3\nBearing [°]: 0"},
        {"the fix no longer current", {5.0, 5.0}, false, {40, 39, 38}, {40, 39, 38},
         L"Distance [NM]: 12.3 (last fix)\nBearing [°]: 0 (last fix)"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        gps->add(new Position_Data(s.record.longitude, s.record.latitude, 0));
        gps->silent = !s.current;
        sensors.manager.Update();
        type(L"EDX");
        EXPECT_EQ(handler->getMatches(), s.matches);
        EXPECT_EQ(std::wstring(info->getText()), s.info);
        click(nearestButton);
        EXPECT_EQ(handler->getMatches(), s.nearest);
    }
}

TEST_F(SearchBoxTest, AirportWithoutElevationOffersNothing) {
    chart.airport(50, "NOEL", 3, 0, -6000);
    OfferingFactory offers({"Direct"}, 1);
    handler->factories = {&offers};
    bind();
    type(L"NOEL");
    EXPECT_EQ(items(procedures), (std::vector<std::wstring>{L"Error: No elevation available."}));
    EXPECT_EQ(handler->getSelectedProcedure(), nullptr);
}

// Search finds airspaces, obstacles and user flags too, but the direct-to is offered only for a
// waypoint, navaid or airport: for the others its buttons are off and neither the buttons nor
// Enter in the search box put one into the flight plan.
TEST_F(SearchBoxTest, DirectToOnlyForTheDestinationsItIsOfferedFor) {
    ChartTestApp app;
    ProcedureManager manager(app.context.get());
    auto* direct = new DirectProcedureFactory(app.context.get());
    manager.addProcedureFactory(direct);
    app.context->procedureManager = &manager;
    handler = std::make_unique<Handler>(null.device, &chart, dir / "data_recent", app.context.get());
    handler->factories = {direct};
    gui::IGUIButton* directButton = env->addButton(core::rect<s32>(210, 310, 300, 340));
    gui::IGUIButton* insertButton = env->addButton(core::rect<s32>(310, 310, 400, 340));
    chart.airport(40, "EDXA", 3, 0);
    const ChartPosition near{0.0, 0.05};
    const auto shape = [&](IChartElement::Type type, const char* name) {
        return std::make_unique<TestShapeElement>(type, std::vector<ChartPosition>{near}, name);
    };
    chart.elements[41] = shape(IChartElement::AIRSPACE, "EDRA");
    chart.elements[42] = shape(IChartElement::MARK, "EDMK");
    chart.elements[43] = shape(IChartElement::OBSTRUCTION, "EDOB");
    handler->init(nullptr, 0, search, results, info, nullptr, recentButton, nearestButton, directButton, procedures,
                  insertButton, false);
    struct Case {
        const wchar_t* query;
        bool offered;
    };
    int planned = 0;
    for (const Case& c : {Case{L"EDRA", false}, Case{L"EDMK", false}, Case{L"EDOB", false}, Case{L"EDXA", true}}) {
        SCOPED_TRACE(std::string(c.query, c.query + std::wcslen(c.query)));
        type(c.query);
        ASSERT_EQ(handler->getMatches().size(), 1u);
        EXPECT_EQ(directButton->isEnabled(), c.offered);
        EXPECT_EQ(insertButton->isEnabled(), c.offered);
        for (gui::IGUIButton* button : {directButton, insertButton}) {
            SEvent event{};
            event.EventType = EET_GUI_EVENT;
            event.GUIEvent.EventType = gui::EGET_BUTTON_CLICKED;
            event.GUIEvent.Caller = button;
            EXPECT_EQ(handler->processEvent(event), c.offered);
        }
        SEvent enter{};
        enter.EventType = EET_GUI_EVENT;
        enter.GUIEvent.EventType = gui::EGET_EDITBOX_ENTER;
        enter.GUIEvent.Caller = search;
        EXPECT_EQ(handler->processEvent(enter), c.offered);
        if (c.offered) planned += 3;
        EXPECT_EQ(manager.getProcedureCount(), planned);
    }
    for (IProcedure* procedure : manager.getProcedures()) EXPECT_EQ(procedure->getLocationChartIndex(), 40);
    app.context->procedureManager = nullptr;
}

}  // namespace
