// The weather data manager on a fake chart, a fake source and the test clock: resolving typed
// identifiers, the 300-second entries, the cache bound, filing replies, failures and the
// ten-second notice to the panels; then the dialog on the null device.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <climits>
#include <set>

#include "WeatherTestKit.h"
#include "TempDir.h"
#include "common/IniFile.h"
#include "gui/AMLTextHelpers.h"
#include "common/timing.h"
#include "gui/GUI.h"
#include "weather/CachedFISData.h"
#include "weather/FISDataManager.h"

namespace weather_manager_test {

using weatherkit::FakeSource;
using weatherkit::TestContext;

// Holds the scene each test starts from: a null device, a context built on it, a chart with eight
// airports and a manager wired to a scripted source. Time moves only through advance(), so the age
// limits can be tested to the second.
class WeatherManager : public testing::Test {
protected:
    void SetUp() override {
        device = irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2d<irr::u32>(1280, 720));
        ASSERT_NE(device, nullptr);
        context = std::make_unique<TestContext>(device);
        // "K" and "JFK", like "ED" and "DF", are airports of their own. "K JFK" must therefore
        // resolve to 4 and 5; joining the words would give KJFK, id 1.
        for (auto [id, name] : std::vector<std::pair<int, std::string>>{
                 {1, "KJFK"}, {2, "EDDF"}, {3, "EGLL"}, {4, "K"}, {5, "JFK"}, {6, "ED"}, {7, "DF"}, {8, "EDDM"}})
            context->chart.add(id, name, name + " - Airport");
        // The fixture keeps this bare pointer only to script replies and read the recorded
        // requests, and never deletes it. Tests must not touch it once the manager has been reset.
        source = new FakeSource;
        manager = std::make_unique<FISDataManager>(context.get(), source);
    }
    // Teardown runs against the order of construction: the manager was given the context, and the
    // context the device. It also runs when the assertion in SetUp() has failed, so the device may
    // still be null here.
    void TearDown() override {
        manager.reset();
        context.reset();
        if (device != nullptr) device->drop();
    }
    // Keeps the order and the duplicates of the manager's request list. The map handed to the
    // source shows neither, as it is keyed by identifier.
    std::list<int> requestedIds() const {
        std::list<int> ids;
        for (const auto& [id, name] : manager->requestedIndices) ids.push_back(id);
        return ids;
    }
    void advance(double seconds) { clock.advanceSecs(seconds); }

    // Must be declared before `scoped`, which is built on it. Both come before the manager, so the
    // test clock is in force for the manager's whole life.
    ManualClock clock{1000000000};
    ScopedClock scoped{clock};
    irr::IrrlichtDevice* device = nullptr;
    std::unique_ptr<TestContext> context;
    FakeSource* source = nullptr;
    std::unique_ptr<FISDataManager> manager;
};

TEST(WeatherManagerPure, ExactIdentifierAmongTheFirstTenAnswers) {
    weatherkit::FakeChart chart;
    // EDDA to EDDJ take ids 1 to 10 and all begin with "EDD". They fill the first ten answers, so
    // the exact "EDD" added next comes eleventh and is not found.
    for (int i = 0; i < 10; ++i) chart.add(i + 1, "EDD" + std::string(1, static_cast<char>('A' + i)));
    chart.add(20, "EDD");
    chart.add(30, "EDDX");
    EXPECT_EQ(getExactEleIdx(&chart, "EDD"), INT_MIN);  // the eleventh answer
    // Blanks around the text are ignored but case is not: " EDDX " gives 30, while "eddb" gives
    // INT_MIN. Lower-case input has to be raised before it gets here.
    EXPECT_EQ(getExactEleIdx(&chart, " EDDX "), 30);
    EXPECT_EQ(getExactEleIdx(&chart, "EDDB"), 2);
    EXPECT_EQ(getExactEleIdx(&chart, "eddb"), INT_MIN);
    EXPECT_EQ(getExactEleIdx(nullptr, "EDDB"), INT_MIN);
}

TEST_F(WeatherManager, TypedIdentifiersAreCutResolvedAndSentOnce) {
    struct Row {
        const char* text;
        std::list<int> ids;
    };
    // In the last row the unknown "xxxx" is dropped and EDDF stays twice in the manager's list, as
    // {2, 2}. The source still gets one entry, which is why its size is compared with a set of the
    // ids.
    for (const Row& row : {Row{"kjfk, EDDF egll", {1, 2, 3}}, Row{"K JFK", {4, 5}}, Row{"ED-DF", {6, 7}},
                           Row{"eddf EDDF xxxx", {2, 2}}}) {
        // Empties the cache between rows. Otherwise EDDF, asked for in the first row, would still
        // be valid in the last one and no request would go out.
        manager->OnChartChanged();
        source->requests.clear();
        manager->requestFISData(row.text);
        EXPECT_EQ(requestedIds(), row.ids) << row.text;
        ASSERT_EQ(source->requests.size(), 1u) << row.text;
        EXPECT_EQ(source->requests[0].size(), std::set<int>(row.ids.begin(), row.ids.end()).size()) << row.text;
        EXPECT_TRUE(manager->isReceiving);
        // No reply is played in this loop, so the flag is cleared by hand; with it set, the next
        // request would be refused as already in progress.
        manager->isReceiving = false;
    }
    // Blanks only: nothing named, the default text.
    manager->requestFISData("   ");
    EXPECT_TRUE(manager->requestedIndices.empty());
    EXPECT_NE(manager->getShownAML().find("can be viewed here."), std::string::npos);
}

TEST_F(WeatherManager, EntriesValidForThreeHundredSecondsThenAskedAgain) {
    manager->requestFISData("EDDF EGLL");
    ASSERT_EQ(source->requests.size(), 1u);
    source->metar("EDDF 121850Z 24015KT 9999 FEW040 12/05 Q1013");
    // The result is what the source's update() reports: 2 ends the request with success, 1 with a
    // failure. Until one of them is set, the manager goes on receiving.
    source->result = 2;
    manager->update();
    EXPECT_FALSE(manager->isReceiving);
    ASSERT_NE(manager->getCachedFISData(2), nullptr);
    EXPECT_NE(manager->getCachedFISData(2)->getReport(IChartElementReport::METAR), nullptr);
    // EGLL got nothing: its empty entry counts as valid too.
    ASSERT_NE(manager->getCachedFISData(3), nullptr);
    EXPECT_TRUE(manager->getCachedFISData(3)->empty());
    EXPECT_NE(manager->getShownAML().find("EDDF - Airport"), std::string::npos);
    EXPECT_NE(manager->getShownAML().find("Wind from 240"), std::string::npos);

    // Both entries are 299 s old now. EGLL is answered from the cache although it holds no report,
    // so a station without weather is not asked for again on each search.
    advance(299.0);
    manager->requestFISData("EDDF egll");
    EXPECT_EQ(source->requests.size(), 1u);  // nothing to fetch: the summary at once
    EXPECT_FALSE(manager->isReceiving);
    EXPECT_NE(manager->getShownAML().find("Wind from 240"), std::string::npos);

    // 299 + 1 = 300 s: an entry of exactly that age has already expired, so the limit itself is
    // outside the valid range.
    advance(1.0);  // exactly 300 s after the request
    manager->requestFISData("EDDF");
    ASSERT_EQ(source->requests.size(), 2u);
    // The map leads from identifier to chart id. EGLL is just as old but was not named this time,
    // so it is not refreshed along with EDDF.
    EXPECT_EQ(source->requests[1], (std::map<std::string, int>{{"EDDF", 2}}));
    // The stale entry lost its reports at the moment it was asked for again.
    EXPECT_TRUE(manager->getCachedFISData(2)->empty());
}

TEST_F(WeatherManager, FisReportKeepsItsEntryFromTheWeb) {
    Taf none({});
    Metar metar(splitReportText("EDDF 121850Z 24015KT"));
    // Filing a report creates the entry and dates it with the time passed in. One METAR is enough
    // for the station to count as known: the missing TAF does not cause a request.
    manager->addReport(2, &metar, getSecs());
    manager->requestFISData("EDDF");
    EXPECT_TRUE(source->requests.empty());
    EXPECT_NE(manager->getShownAML().find("EDDF - Airport"), std::string::npos);
}

TEST_F(WeatherManager, CapacityFollowsLargeRequestsUpToTwoThousand) {
    for (int i = 0; i < 2500; ++i) manager->requestedIndices.emplace_back(10000 + i, "X" + std::to_string(i));
    // Cuts the 2500 pairs to the first 1500. One request of that size raises the capacity to
    // exactly 1500, so that its own entries fit.
    manager->requestedIndices.resize(1500);
    manager->handleRequestedIndices();
    EXPECT_EQ(manager->getCacheCapacity(), 1500);
    manager->isReceiving = false;
    manager->requestedIndices.clear();
    for (int i = 0; i < 2500; ++i) manager->requestedIndices.emplace_back(20000 + i, "Y" + std::to_string(i));
    // 2500 stations exceed the upper bound, so the capacity stops at 2000 and the cache holds 2000
    // entries. That is 500 fewer than were requested.
    manager->handleRequestedIndices();
    EXPECT_EQ(manager->getCacheCapacity(), 2000);
    EXPECT_EQ(manager->getCacheCount(), 2000);
    // The first of the request were evicted before the reply; their reports make new entries.
    EXPECT_EQ(manager->getCachedFISData(20000), nullptr);
    // "Y0" belongs to id 20000, whose entry is gone. The request list still links the identifier
    // to the id, so the report can be filed under a new entry.
    source->metar("Y0 121850Z 24015KT");
    source->result = 2;
    manager->update();
    EXPECT_NE(manager->getCachedFISData(20000), nullptr);
    // A later request for ten stations leaves the capacity at 2000: it grows with demand and does
    // not shrink again.
    manager->requestedIndices.resize(10);
    manager->handleRequestedIndices();
    EXPECT_EQ(manager->getCacheCapacity(), 2000);
}

TEST_F(WeatherManager, PanelsToldAtOnceThenAtMostEveryTenSeconds) {
    Metar metar(splitReportText("EDDF 121850Z 24015KT"));
    Taf taf(splitReportText("TAF EDDF 121700Z 1218/1324 24010KT"));
    // With nothing filed, an update sends no notice, not even the first one.
    manager->update();
    EXPECT_TRUE(context->screenRecord.notices.empty());
    manager->addReport(2, &metar, getSecs());
    manager->update();
    // The recorded flag tells whether a report was added since the last notice. It is true for the
    // first METAR, false when a METAR only replaced the one of the same station, and true again
    // for the TAF.
    EXPECT_EQ(context->screenRecord.notices, std::vector<bool>{true});
    advance(5.0);
    manager->addReport(2, &metar, getSecs());  // replaces: no new report
    manager->update();
    EXPECT_EQ(context->screenRecord.notices.size(), 1u);
    // 5 + 5 = 10 s since the first notice, and the interval has to be exceeded, not just reached.
    // The replacement filed at 5 s is not lost: it goes out at 10.01 s.
    advance(5.0);
    manager->update();
    EXPECT_EQ(context->screenRecord.notices.size(), 1u);  // exactly 10 s: not yet
    advance(0.01);
    manager->update();
    EXPECT_EQ(context->screenRecord.notices, (std::vector<bool>{true, false}));
    advance(20.0);
    manager->update();
    EXPECT_EQ(context->screenRecord.notices.size(), 2u);  // nothing filed meanwhile
    // The last notice is 20 s old, so the TAF is announced by the very next update. The interval
    // delays only notices that follow each other closely.
    manager->addReport(2, &taf, getSecs());
    manager->update();
    EXPECT_EQ(context->screenRecord.notices, (std::vector<bool>{true, false, true}));
}

TEST_F(WeatherManager, ChartChangeDropsTheCacheAndThePendingReply) {
    manager->requestFISData("EDDF");
    EXPECT_TRUE(manager->isReceiving);
    // The source is still busy with EDDF at this point. Its reply ends the receiving state as
    // usual, but the report is not filed, because it answers a request made for the previous
    // chart.
    manager->OnChartChanged();
    EXPECT_EQ(manager->getCachedFISData(2), nullptr);
    source->metar("EDDF 121850Z 24015KT");
    source->result = 2;
    manager->update();
    EXPECT_FALSE(manager->isReceiving);
    EXPECT_EQ(manager->getCachedFISData(2), nullptr);
}

TEST_F(WeatherManager, FailureKeepsWhatArrivedAndForgetsTheRest) {
    // A reply whose TAF stage failed: the METAR is filed, the stations without a report leave
    // the cache so that the next request asks for them again.
    manager->requestFISData("EDDF EGLL EDDM");
    source->metar("EDDF 121850Z 24015KT");
    source->metar("KXXX 121850Z 24015KT");  // not requested
    // Failure is reported after two METARs have been handed over. The manager must file what is
    // there before it drops the entries that stayed empty.
    source->result = 1;
    manager->update();
    EXPECT_FALSE(manager->isReceiving);
    EXPECT_EQ(manager->getLastMessage(), L"Connection error");
    ASSERT_NE(manager->getCachedFISData(2), nullptr);
    EXPECT_NE(manager->getCachedFISData(2)->getReport(IChartElementReport::METAR), nullptr);
    EXPECT_EQ(manager->getCachedFISData(3), nullptr);
    EXPECT_EQ(manager->getCachedFISData(8), nullptr);
    EXPECT_NE(manager->getShownAML().find("Wind from 240"), std::string::npos);
    manager->requestFISData("EDDF EGLL");
    ASSERT_EQ(source->requests.size(), 2u);
    // EDDF has a valid entry from the METAR that came through, so only EGLL, whose empty entry was
    // removed, is fetched again.
    EXPECT_EQ(source->requests[1], (std::map<std::string, int>{{"EGLL", 3}}));
    // A failure that brought nothing: the view no longer says a request is under way.
    EXPECT_NE(manager->getShownAML().find("Checking weather..."), std::string::npos);
    source->result = 1;
    manager->update();
    EXPECT_EQ(manager->getShownAML().find("Checking weather..."), std::string::npos);
    EXPECT_NE(manager->getShownAML().find("Wind from 240"), std::string::npos);
}

TEST_F(WeatherManager, RefusalAndOneRequestAtATime) {
    source->accept = false;
    source->error = "Weather server not configured: set weatherServerAddress in data/config.ini.";
    manager->requestFISData("EDDF");
    EXPECT_EQ(manager->getLastMessage(),
              L"Weather server not configured: set weatherServerAddress in data/config.ini.");
    // A refused request must leave no entry behind. An empty one would count as valid for 300 s
    // and keep the user from trying again.
    EXPECT_EQ(manager->getCachedFISData(2), nullptr);
    EXPECT_FALSE(manager->isReceiving);

    source->accept = true;
    manager->requestFISData("EDDF");
    EXPECT_TRUE(manager->isReceiving);
    manager->requestFISData("EGLL");
    EXPECT_EQ(manager->getLastMessage(), L"Weather receiving already in progress. Please wait...");
    // The two are the refused and the accepted request for EDDF; the one for EGLL never reached
    // the source. The list of ids stays that of EDDF as well, so the coming reply is still matched
    // with its own request.
    EXPECT_EQ(source->requests.size(), 2u);
    EXPECT_EQ(requestedIds(), std::list<int>{2});
}

TEST_F(WeatherManager, NoChartNoRequest) {
    context->screenRecord.chart = nullptr;
    manager->requestFISData("EDDF");
    EXPECT_EQ(manager->getLastMessage(), L"Error: No chart data loaded.");
    EXPECT_TRUE(source->requests.empty());
}

TEST_F(WeatherManager, WeatherLayerRegistry) {
    struct Layer : IWeatherLayer {
        Type getType() override { return NONE; }
    };
    struct Renderer : IWeatherLayerRenderer {
        explicit Renderer(int* calls) : calls(calls) {}
        // Adds the value passed in, and the calls here pass 1.0, so the counter grows by one for
        // each layer drawn.
        void render(Map2D*, IWeatherLayer*, const ChartPosition&, const ChartPosition&, double v) override {
            *calls += static_cast<int>(v);
        }
        int* calls;
    };
    ChartPosition p;
    manager->renderWeatherLayers(nullptr, p, p, 1.0);  // nothing registered
    manager->registerWeatherLayer("b", new Layer);
    manager->registerWeatherLayer("a", new Layer);
    EXPECT_TRUE(manager->isWeatherLayerVisible("a"));
    EXPECT_FALSE(manager->isWeatherLayerVisible("zz"));
    EXPECT_EQ(manager->getWeatherLayer("zz"), nullptr);
    manager->renderWeatherLayers(nullptr, p, p, 1.0);  // no renderer: logged, goes on
    int calls = 0;
    manager->setWeatherLayerRenderer(IWeatherLayer::NONE, new Renderer(&calls));
    // With "a" hidden only "b" is drawn, which gives 1. Registering "a" anew makes it visible, and
    // the next pass draws both: 1 + 2 = 3.
    manager->setWeatherLayerVisible("a", false);
    manager->renderWeatherLayers(nullptr, p, p, 1.0);
    EXPECT_EQ(calls, 1);
    manager->registerWeatherLayer("a", new Layer);  // visible again
    manager->renderWeatherLayers(nullptr, p, p, 1.0);
    EXPECT_EQ(calls, 3);
}

// ---- the dialog ----

irr::SEvent click(irr::gui::IGUIElement* caller) {
    irr::SEvent event{};
    event.EventType = irr::EET_GUI_EVENT;
    event.GUIEvent.EventType = irr::gui::EGET_BUTTON_CLICKED;
    event.GUIEvent.Caller = caller;
    event.GUIEvent.Element = nullptr;
    return event;
}

TEST_F(WeatherManager, DialogOpensSearchesAndCloses) {
    ASSERT_NE(manager->dialogWindow, nullptr);
    for (irr::gui::IGUIElement* e :
         {manager->searchFlightplanButton, manager->searchAirportsButton, manager->corridorEdit, manager->airportEdit,
          manager->closeButton, manager->metarCheckBox, manager->tafCheckBox, manager->decodeCheckBox})
        ASSERT_NE(e, nullptr);
    EXPECT_FALSE(manager->dialogWindow->isVisible());
    manager->OnShowWeatherDialog();
    EXPECT_TRUE(manager->dialogWindow->isVisible());
    EXPECT_FALSE(context->screenRecord.menuVisible);
    EXPECT_TRUE(context->screenRecord.hidden);

    manager->airportEdit->setText(L"");
    // The click is acted on, as the message shows, and processEvent() still returns false. The
    // single request counted after the next search proves that the empty field sent nothing.
    EXPECT_FALSE(manager->processEvent(click(manager->searchAirportsButton)));
    EXPECT_EQ(manager->getLastMessage(), L"Error: No airport identifier provided.");
    manager->airportEdit->setText(L"eddf");
    manager->processEvent(click(manager->searchAirportsButton));
    ASSERT_EQ(source->requests.size(), 1u);
    EXPECT_NE(manager->getShownAML().find("Checking weather..."), std::string::npos);

    // The corridor search waits for the reply too.
    manager->processEvent(click(manager->searchFlightplanButton));
    EXPECT_EQ(manager->getLastMessage(), L"Weather receiving already in progress. Please wait...");
    // The fake flight plan records each corridor width it is searched with. An empty record shows
    // that the refusal came before the flight plan was asked.
    EXPECT_TRUE(context->flightPlan.widths.empty());
    source->result = 2;
    manager->update();

    struct Corridor {
        const wchar_t* text;
        double metres;
        const wchar_t* after;
    };
    // Widths are typed in nautical miles of 1852 m: 2.5 becomes 4630 m and 100 becomes 185200 m.
    // 150 is cut to 100, and the field is rewritten so the user sees the width really used.
    for (const Corridor& row : {Corridor{L"150", 185200.0, L"100"}, Corridor{L"100", 185200.0, L"100"},
                                Corridor{L"2.5", 4630.0, L"2.5"}}) {
        manager->corridorEdit->setText(row.text);
        context->flightPlan.widths.clear();
        manager->processEvent(click(manager->searchFlightplanButton));
        ASSERT_EQ(context->flightPlan.widths.size(), 1u) << row.text;
        EXPECT_DOUBLE_EQ(context->flightPlan.widths[0], row.metres);
        EXPECT_EQ(std::wstring(manager->corridorEdit->getText()), row.after);
        EXPECT_EQ(manager->getLastMessage(), L"Error: No flightplan specified along airports.");
    }
    // A corridor of no width holds no airport: refused with what is allowed, nothing searched.
    for (const wchar_t* text : {L"abc", L"", L"-5", L"0", L"2x"}) {
        manager->corridorEdit->setText(text);
        context->flightPlan.widths.clear();
        manager->processEvent(click(manager->searchFlightplanButton));
        EXPECT_TRUE(context->flightPlan.widths.empty()) << text;
        EXPECT_EQ(std::wstring(manager->corridorEdit->getText()), text);
        EXPECT_EQ(manager->getLastMessage(), L"Error: The corridor must be a width above 0 NM, up to 100 NM.");
    }
    EXPECT_FALSE(context->flightPlan.flagsSet);
    // Ids come back in the order of the flight plan and must stay so: 3 before 2. Their
    // identifiers are looked up from the chart, hence "EGLL" in front.
    context->flightPlan.airports = {3, 2};
    manager->corridorEdit->setText(L"20");
    manager->processEvent(click(manager->searchFlightplanButton));
    EXPECT_EQ(requestedIds(), (std::list<int>{3, 2}));
    EXPECT_EQ(manager->requestedIndices.front().second, "EGLL");

    manager->processEvent(click(manager->closeButton));
    EXPECT_FALSE(manager->dialogWindow->isVisible());
    EXPECT_TRUE(context->screenRecord.menuVisible);
    EXPECT_FALSE(context->screenRecord.hidden);
}

TEST_F(WeatherManager, SummaryGoldens) {
    const std::string colour = getColorAttr(device->getGUIEnvironment()->getSkin()->getColor(irr::gui::EGDC_HIGH_LIGHT));
    // The line break in the name splits the heading into two text elements, and only the first
    // carries the highlight colour.
    context->chart.add(9, "EDDH", "EDDH - Hamburg\nsecond line");
    Metar metar(splitReportText("EDDH 121850Z 24015KT"));
    Taf taf(splitReportText("TAF EDDH 121700Z 1218/1324 24010KT"));
    manager->addReport(9, &metar, getSecs());
    manager->addReport(9, &taf, getSecs());
    // Filed under id 2, which is not among the requested ids below, so it must not show up in the
    // summary.
    manager->addReport(2, &metar, getSecs());
    // EDDH is named twice and is shown twice. EGLL between them has no entry and leaves no trace,
    // so the two EDDH blocks follow each other directly.
    manager->requestedIndices = {{9, "EDDH"}, {3, "EGLL"}, {9, "EDDH"}};
    // Setting a check box from code sends no event, so calcAML() has to be called by hand
    // afterwards. With decoding off the raw report text is shown.
    static_cast<irr::gui::IGUICheckBox*>(manager->decodeCheckBox)->setChecked(false);
    static_cast<irr::gui::IGUICheckBox*>(manager->tafCheckBox)->setChecked(false);
    manager->calcAML();
    const std::string heading = "<text" + colour + ">EDDH - Hamburg</text><text>second line</text>";
    const std::string one = heading + "<text>EDDH 121850Z 24015KT</text><empty space=\"0.1\" />";
    const std::string& aml = manager->getShownAML();
    EXPECT_NE(aml.find(one + one + "<text>The displayed data depends on external sources."), std::string::npos) << aml;
    EXPECT_EQ(aml.find("No data found."), std::string::npos);

    static_cast<irr::gui::IGUICheckBox*>(manager->metarCheckBox)->setChecked(false);
    manager->requestedIndices = {{9, "EDDH"}};
    manager->calcAML();
    // EDDH has data but both kinds are switched off: the heading stays, with a dash below it. "No
    // data found." is kept for the case where none of the requested stations has an entry.
    EXPECT_NE(manager->getShownAML().find(heading + "<text>-</text><empty space=\"0.1\" />"), std::string::npos);

    manager->requestedIndices = {{3, "EGLL"}};
    manager->calcAML();
    EXPECT_NE(manager->getShownAML().find("<text>No data found.</text><text>The displayed data"), std::string::npos);
}

TEST_F(WeatherManager, ScreenChangeRebuildsTheDialogHiddenAndEmpty) {
    manager->OnShowWeatherDialog();
    manager->requestedIndices = {{2, "EDDF"}};
    manager->calcAML();
    context->portrait = true;
    // Rebuilding replaces the widgets and empties the shown text, and the dialog comes back hidden
    // even though it was open. The request list survives, so the summary can be worked out again.
    manager->OnScreenChanged();
    ASSERT_NE(manager->dialogWindow, nullptr);
    EXPECT_FALSE(manager->dialogWindow->isVisible());
    EXPECT_TRUE(manager->getShownAML().empty());
    EXPECT_EQ(manager->requestedIndices.size(), 1u);
    EXPECT_NE(manager->decodeCheckBox, nullptr);
}

TEST_F(WeatherManager, MissingScreenDefinitionOpensWithWhatItHas) {
    // An empty folder stands in for the screen definitions, so the window opens without its
    // buttons and boxes. The text area falls back to the 1280 x 720 screen less 10 pixels on each
    // side: (10, 10) to (1270, 710).
    TempDir empty;
    context->guiFolder = empty.path();
    manager->OnScreenChanged();
    ASSERT_NE(manager->dialogWindow, nullptr);
    EXPECT_EQ(manager->closeButton, nullptr);
    EXPECT_EQ(manager->htiRect, irr::core::rect<int>(10, 10, 1270, 710));
    manager->OnShowWeatherDialog();
    // This click comes from the window itself and not from a button, and processEvent() returns
    // true for it.
    EXPECT_TRUE(manager->processEvent(click(manager->dialogWindow)));
    manager->requestedIndices = {{2, "EDDF"}};
    manager->calcAML();  // no check boxes: everything shown
    EXPECT_NE(manager->getShownAML().find("No data found."), std::string::npos);
}

// Both screen definitions hold every id, inside the window, in both orientations.
TEST(WeatherDialogScreens, EveryIdInsideTheWindow) {
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2d<irr::u32>(100, 100));
    for (const char* file : {"weather.gui", "weather_portrait.gui"}) {
        // The layout follows the rectangle passed to GUI, not the 100 x 100 device. Each file is
        // tried in a wide and a tall window, whatever its name suggests.
        for (auto size : {irr::core::rect<int>(10, 10, 1260, 700), irr::core::rect<int>(10, 10, 700, 1260)}) {
            IniFile definition(testpaths::sourceDir() + "/media/GUI/" + file);
            GUI gui(device->getGUIEnvironment(), &definition, size, nullptr, false);
            for (const char* id : {"searchFlightplan", "searchAirports", "corrEdit", "airportEdit", "close", "metar",
                                   "taf", "decode"}) {
                irr::gui::IGUIElement* e = gui.getElement(id);
                ASSERT_NE(e, nullptr) << file << " " << id;
                // Overlap alone would accept an element hanging over the edge, so its lower right
                // corner is tested as well. One is taken off because that corner lies just past
                // the last pixel.
                EXPECT_TRUE(size.isRectCollided(e->getRelativePosition()) &&
                            size.isPointInside(e->getRelativePosition().LowerRightCorner - irr::core::vector2di(1, 1)))
                    << file << " " << id;
            }
            // Counted first, so that a missing rectangle fails with the file's name before its
            // coordinates are used.
            ASSERT_EQ(gui.getAllSpecialRectangles().count("htiRect"), 1u) << file;
            const auto hti = gui.getSpecialRectangle("htiRect");
            EXPECT_TRUE(size.isPointInside(hti.UpperLeftCorner) &&
                        size.isPointInside(hti.LowerRightCorner - irr::core::vector2di(1, 1)))
                << file;
        }
        // The check boxes start checked.
        IniFile definition(testpaths::sourceDir() + "/media/GUI/" + file);
        GUI gui(device->getGUIEnvironment(), &definition, irr::core::rect<int>(0, 0, 800, 600), nullptr, false);
        for (const char* id : {"metar", "taf", "decode"})
            EXPECT_TRUE(static_cast<irr::gui::IGUICheckBox*>(gui.getElement(id))->isChecked()) << file << id;
    }
    device->drop();
}

}  // namespace weather_manager_test
