// The details page on the null device: frequency rows and their headings, the destination picked
// from the flight plan, the page with and without an element (label, views, where the sketch goes,
// the weather the weather manager holds), the search window's Ok with and without a selection,
// the full-screen instance's buttons and back key, the Maps toast, and moving with the panel.
#include <IGUIButton.h>
#include <IGUICheckBox.h>
#include <IGUIEditBox.h>
#include <IGUIEnvironment.h>
#include <IGUIWindow.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FakeScreen.h"
#include "GaugeProgram.h"
#include "GuiTreeSearch.h"
#include "NullChart.h"
#include "TestShapeElement.h"
#include "chart/IChartElementRenderer.h"
#include "core/ISearchBoxHandler.h"
#include "gui/AMLGUIElement.h"
#include "gui/AMLTextHelpers.h"
#include "gui/BeautifulListBox.h"
#include "gui/CMBox.h"
#include "panels/DetailsPanel.h"
#include "panels/PanelManager.h"
#include "procedures/IProcedure.h"
#include "procedures/IProcedureFactory.h"
#include "procedures/ProcedureManager.h"
#include "weather/FISDataManager.h"
#include "weather/IChartElementReport.h"

namespace details_panel_test {

using irr::core::rect;
using Frequencies = std::map<std::string, std::vector<Frequency>>;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// An element of a given kind with its own frequencies and description.
class Element : public TestShapeElement {
public:
    // Each element sits at the same single point, since these tests tell elements apart by type,
    // name and frequencies. In the initialisers std::move(com) and std::move(nav) mean the
    // parameters, which hide the members of the same names.
    Element(Type type, std::string name, Frequencies com = {}, Frequencies nav = {})
        : TestShapeElement(type, {{11.5, 48.25}}, std::move(name)), com(std::move(com)), nav(std::move(nav)) {}
    Frequencies getComFrequencies() override { return com; }
    Frequencies getNavFrequencies() override { return nav; }
    // The colour goes in directly after "<text", so the string passed must bring its own leading
    // space. The expectations below build their text the same way, with colour().
    std::string createAML(units::UnitConverter*, const std::string& colour) override {
        return "<text" + colour + ">about " + name + "</text>";
    }
    Frequencies com, nav;
};

// Owns its elements and answers by id. An id without an entry gives nullptr, which is how a leg to
// element 99 comes to have no element. A pointer handed out here is valid until its entry is
// replaced or the chart goes.
class Chart : public NullChart {
public:
    IChartElement* getChartElement(int id) override {
        const auto found = elements.find(id);
        return found == elements.end() ? nullptr : found->second.get();
    }
    std::map<int, std::unique_ptr<IChartElement>> elements;
};

// Records how the panel drives the search: the id given to init, the edit box, and how often
// finish and processEvent were called. It searches nothing itself; a test sets `selected` to play
// the user's choice.
class Search : public ISearchBoxHandler {
public:
    void init(IChartElement*, int elementIndex, irr::gui::IGUIEditBox* box, irr::gui::IGUIListBox*,
              irr::gui::IGUIStaticText*, irr::gui::IGUICheckBox*, irr::gui::IGUIButton*, irr::gui::IGUIButton*,
              irr::gui::IGUIButton*, irr::gui::IGUIListBox*, irr::gui::IGUIButton*, bool) override {
        initIndex = elementIndex;
        searchBox = box;
    }
    bool processEvent(const irr::SEvent&) override {
        ++events;
        return false;
    }
    int getSelectedChartElement() const override { return selected; }
    void finish() override { ++finished; }
    IndicatedProcedure* getSelectedProcedure() override { return nullptr; }
    void renderPreview(rect<int>) override {}

    // The search starts without a selection, so Ok with the following box unchecked is refused
    // until a test sets `selected`. Changing this default would take away the error case.
    int initIndex = 0, selected = invalidElementId, finished = 0, events = 0;
    irr::gui::IGUIEditBox* searchBox = nullptr;
};

// The screen services with the test's chart, search and a record of the help pages.
class Screen : public FakeScreen {
public:
    IChart* getChartContainer() override { return &chart; }
    ISearchBoxHandler* getSearchBoxHandler() override { return &search; }
    void showHelpPage(const std::string& page) override { helpPages.push_back(page); }
    Chart chart;
    Search search;
    std::vector<std::string> helpPages;
};

// Put in place of the renderer of every element type, so a test's elements are not drawn by
// renderers meant for other classes. Only renderSketch leaves a trace: the element and the
// rectangle, in the order of the calls.
class SketchRecorder : public IChartElementRenderer {
public:
    void render3D(IChartElement*, Map3D*, int) override {}
    void render2D(IChartElement*, Map2D*, int, bool, bool) override {}
    bool isMouseOver2D(Map2D*, IChartElement*, int, const irr::core::vector2d<int>&) override { return false; }
    bool isPotentiallyRenderable(int, Map2D*, char*) override { return false; }
    bool isPotentiallyRenderable3D(int, Map3D*, char*) override { return false; }
    float renderSketch(IChartElement* element, rect<int> r) override {
        sketches.emplace_back(element, r);
        return 1.0f;
    }
    std::vector<std::pair<IChartElement*, rect<int>>> sketches;
};

// A leg of the flight plan to a chart element.
class Leg : public IProcedure {
public:
    // The id is stored as given and not looked up, so a leg may name an element the chart does not
    // have.
    explicit Leg(int elementId) : IProcedure(nullptr) {
        locationType = CHART_ELEMENT;
        locationChartIndex = elementId;
    }
    void calculateCourseList(ChartPosition, double, double) override {}
    std::string getName() override { return "leg"; }
    int getType() override { return DIRECT; }
};

// The text says whether the raw or the decoded form was asked for, so a test sees which one the
// panel requested. The class has no state, so newCopy can return a fresh object.
class Report : public IChartElementReport {
public:
    std::string calcHTITranslation(bool) const override { return {}; }
    std::string calcAMLTranslation(const std::string& attributes, bool raw) const override {
        return "<text" + attributes + ">METAR EDXX " + (raw ? "raw" : "decoded") + "</text>";
    }
    Type getType() const override { return METAR; }
    IChartElementReport* newCopy() const override { return new Report(); }
};

// Offers procedures at waypoints only, or nowhere.
class WaypointFactory : public IProcedureFactory {
public:
    explicit WaypointFactory(bool offers) : offers(offers) {}
    void writeGeneralValues(IProcedure*) override {}
    bool areProceduresPossible(IChartElement* element) override {
        // `offers` and the null check come before getType, so a missing element is answered with
        // false and not dereferenced.
        return offers && element != nullptr && element->getType() == IChartElement::WAYPOINT;
    }
    IProcedure* Create() override { return nullptr; }
    IProcedure* CreateFromIni(IChart*, IniFile*, const std::string&, unsigned) override { return nullptr; }
    std::string getName() override { return "waypoints"; }
    // The type follows the flag, which gives the two factories registered below different types, 0
    // and 1.
    int getType() override { return offers ? 1 : 0; }
    void renderPreview(IndicatedProcedure*, rect<int>) override {}
    bool offers;
};

// One program serves the whole suite, because it is built once in SetUpTestSuite. Whatever a test
// changes in its context therefore reaches the next test unless TearDown puts it back: screen,
// renderers, flight plan, web map address, open boxes and queued events.
struct DetailsPanelTest : ::testing::Test {
    static GaugeProgram* program;
    static void SetUpTestSuite() {
        program = new GaugeProgram({});
        // The program's procedure kinds are not registered in this context; two of the test's.
        program->context->procedureManager->addProcedureFactory(new WaypointFactory(false));
        // The order matters: the factory that offers nothing is registered first, so a panel that
        // asked only the first factory would find no procedure for a waypoint.
        program->context->procedureManager->addProcedureFactory(new WaypointFactory(true));
    }
    static void TearDownTestSuite() {
        delete program;
        program = nullptr;
    }
    void SetUp() override {
        // The pointer kept here is put back in TearDown. The replacement is a member of the
        // fixture and dies with it, so the shared context must not keep its address after the
        // test. The same holds for `sketch` in the renderer table.
        saved = context->screen;
        context->screen = &screen;
        // The program's renderers expect their own element classes.
        for (int type = 0; type < Context::chartElementTypeCount; ++type) {
            savedRenderers[type] = context->getChartElementRenderer()[type];
            context->getChartElementRenderer()[type] = &sketch;
        }
        // Each test starts with an empty plan, so a panel that follows the destination has no
        // element until plan() is called.
        context->procedureManager->deleteAllProcedures();
        add(1, IChartElement::WAYPOINT, "WPT");
        add(2, IChartElement::VOR, "VOR");
        // The two frequencies cover both kinds of row: {118, 5} is shown as 118.005, while the
        // single {0, 0} of INFO leaves just the name.
        add(3, IChartElement::AIRPORT, "EDAA Alpha", {{"TWR", {{118, 5}}}, {"INFO", {{0, 0}}}});
        add(4, IChartElement::AIRPORT, "EDBB Bravo");
        add(5, IChartElement::AIRSPACE, "CTR");
    }
    void TearDown() override {
        context->procedureManager->deleteAllProcedures();
        for (int type = 0; type < Context::chartElementTypeCount; ++type)
            context->getChartElementRenderer()[type] = savedRenderers[type];
        context->screen = saved;
        context->webMapAddress.clear();
        // The boxes are collected first and closed in a second loop, because closing one may
        // change the list of children that the first loop walks.
        std::vector<CMBox*> boxes;
        for (irr::gui::IGUIElement* e : env()->getRootGUIElement()->getChildren())
            if (auto* box = dynamic_cast<CMBox*>(e)) boxes.push_back(box);
        for (CMBox* box : boxes) box->OnPositive();
        while (context->eventReceiver->isEventAvailable()) context->eventReceiver->popEvent();
    }
    // Adding under an id already in use destroys the former element, so pointers taken from the
    // chart before are then invalid. The chart owns the new element; the returned pointer is for
    // looking at it.
    Element* add(int id, IChartElement::Type type, const std::string& name, Frequencies com = {}, Frequencies nav = {}) {
        auto* e = new Element(type, name, std::move(com), std::move(nav));
        screen.chart.elements[id].reset(e);
        return e;
    }
    // Replaces the whole plan. `current` is an index into `ids`, not an element id, and is set
    // last, when the legs are there. Tests that change the plan under a living panel call
    // OnProcedureChanged afterwards.
    void plan(const std::vector<int>& ids, int current = 0) {
        ProcedureManager* procedures = context->procedureManager;
        procedures->deleteAllProcedures();
        for (int id : ids) procedures->addProcedure(new Leg(id));
        procedures->setCurrentProcedure(current);
    }
    irr::gui::IGUIEnvironment* env() { return context->getIrrlichtDevice()->getGUIEnvironment(); }
    static irr::SEvent gui(irr::gui::EGUI_EVENT_TYPE type, irr::gui::IGUIElement* caller) {
        // The braces zero the event, so the fields not set below, such as the GUI event's second
        // element, are null and not leftovers from the stack.
        irr::SEvent event{};
        event.EventType = irr::EET_GUI_EVENT;
        event.GUIEvent.EventType = type;
        event.GUIEvent.Caller = caller;
        return event;
    }
    static irr::SEvent click(irr::gui::IGUIElement* caller) { return gui(irr::gui::EGET_BUTTON_CLICKED, caller); }
    // Counts the boxes whose text is exactly this one, so a second box with the same message shows
    // up as 2.
    std::size_t messageBoxes(const std::wstring& text) {
        return shownBoxesWhere(env()->getRootGUIElement(), [&](const std::wstring& t) { return t == text; }).size();
    }
    // The highlight colour is read from the skin and turned into the attribute as it stands in the
    // AML, so the expectations hold with another skin colour too.
    std::string colour() { return getColorAttr(env()->getSkin()->getColor(irr::gui::EGDC_HIGH_LIGHT)); }

    // Read from the static program when the fixture object is built. That works because GoogleTest
    // runs SetUpTestSuite before it constructs the first fixture.
    Context* context = program->context;
    IScreenServices* saved = nullptr;
    Screen screen;
    SketchRecorder sketch;
    IChartElementRenderer* savedRenderers[Context::chartElementTypeCount] = {};
    // 800 by 600, away from the origin on purpose of the checks: a position that forgets the
    // panel's offset of 100 and 50 differs from the expected one.
    const rect<int> area{100, 50, 900, 650};
};
GaugeProgram* DetailsPanelTest::program = nullptr;

TEST(DetailsFrequencies, RowsAlternateOverFrequencyRowsAndPadThousandths) {
    // The opening of a row with frequencies up to the attributes of its name; a coloured row goes
    // on with " c>" and a plain one with ">".
    const std::string row = " <aggregate space=\"child\" align=\"horizontal\" scrollable=\"no\"><text space=\"0.5\"";
    std::stringstream out;
    // Key order: A (name only) B C (name only) D E<>; the name is text, never markup.
    details::addFrequenciesToAML(out,
                                 {{"B", {{118, 0}}},
                                  {"A", {{0, 0}}},
                                  {"C", {}},
                                  {"D", {{121, 5}, {122, 50}, {123, 500}}},
                                  {"E<>", {{0, 0}, {0, 0}}}},
                                 " c");
    // The colour changes after a row with frequencies and not after a bare name. A and B are
    // plain, B's row switches, C and D are coloured, D's row switches back, and E is plain. One
    // frequency of {0, 0} counts as none, as for A, but two of them are listed as 0.000, 0.000.
    // The second number is thousandths, padded to three digits: {121, 5} gives 121.005 and {122,
    // 50} gives 122.050.
    EXPECT_EQ(out.str(), "<text>A</text>" + row + ">B</text><text space=\"0.5\">118.000</text></aggregate>" +
                             "<text c>C</text>" + row + " c>D</text><text space=\"0.5\" c>121.005, 122.050, 123.500</text>" +
                             "</aggregate>" + row + ">E&lt;&gt;</text><text space=\"0.5\">0.000, 0.000</text></aggregate>");
}

TEST(DetailsFrequencies, HeadingsOnlyForListsThatHaveRows) {
    const std::string com = "COM Frequencies:", nav = "NAV Frequencies:", gap = "<empty space=\"0.05\" />";
    // Without any rows the result is empty, with neither heading nor gap.
    EXPECT_EQ(details::frequencyAML({}, {}, ""), "");
    const std::string navOnly = details::frequencyAML({}, {{"VOR", {{112, 300}}}}, "");
    EXPECT_FALSE(contains(navOnly, com));
    // The gap separates the two lists, so a single list has none.
    EXPECT_FALSE(contains(navOnly, gap));
    EXPECT_TRUE(contains(navOnly, nav));
    const std::string both = details::frequencyAML({{"TWR", {{118, 5}}}}, {{"VOR", {{112, 300}}}}, "");
    // Asserted before the order is compared: find returns npos for a missing gap, the greatest
    // value there is, and the first comparison would then pass for the wrong reason.
    ASSERT_TRUE(contains(both, gap));
    EXPECT_LT(both.find(com), both.find(gap));
    EXPECT_LT(both.find(gap), both.find(nav));
    EXPECT_FALSE(contains(details::frequencyAML({{"TWR", {}}}, {}, ""), nav));
}

// The rows, traced: {1, 2, 3} gives airport 3 although two legs come before it; {1, 2} gives 2, as
// a VOR ranks above a waypoint; {99, 1} skips the leg without an element; {5, 99} takes the
// airspace for want of anything better. From leg 1, {3, 1, 4} gives 4 and {3, 1} gives 1, since
// airport 3 lies behind.
TEST_F(DetailsPanelTest, DestinationIsTheFirstAirportAheadElseTheBestRankedLeg) {
    struct Row {
        std::vector<int> plan;
        int current;
        // An element id, not a position in the plan.
        int expected;
    };
    // 1 waypoint, 2 VOR, 3 and 4 airports, 5 an airspace, 99 no element.
    for (const Row& row : {Row{{}, 0, details::noElement}, Row{{1, 2, 3}, 0, 3}, Row{{3, 4}, 0, 3}, Row{{1, 2}, 0, 2},
                           Row{{99, 1}, 0, 1}, Row{{5, 99}, 0, 5}, Row{{3, 1, 4}, 1, 4}, Row{{3, 1}, 1, 1}}) {
        plan(row.plan, row.current);
        EXPECT_EQ(details::destinationElementId(context, &screen.chart), row.expected)
            << ::testing::PrintToString(row.plan) << " from " << row.current;
    }
}

TEST_F(DetailsPanelTest, WithoutElementThePageSaysSoAndDrawsNoSketch) {
    DetailsPanel panel(context, false);
    // The views are made by the first render and not by the constructor, so code that reads them
    // has to cope with null before that.
    EXPECT_EQ(panel.getDescriptionView(), nullptr);
    panel.render(area);
    ASSERT_NE(panel.getDescriptionView(), nullptr);
    EXPECT_EQ(std::wstring(panel.getElementButton()->getText()), L"Select ChartElement");
    EXPECT_TRUE(contains(panel.getDescriptionView()->getCode(), details::noElementText));
    EXPECT_TRUE(contains(panel.getWeatherView()->getCode(), details::noWeatherText));
    EXPECT_FALSE(panel.getFrequencyView()->isVisible());
    EXPECT_FALSE(panel.getMapsButton()->isVisible());
    EXPECT_TRUE(panel.getHelpButton()->isVisible());
    // The Ok and procedure buttons belong to the full-screen instance, which is made with `true`;
    // a page panel returns null for both.
    EXPECT_EQ(panel.getOkButton(), nullptr);
    EXPECT_EQ(panel.getProcedureButton(), nullptr);
    EXPECT_TRUE(sketch.sketches.empty());
    // Leaving the page hides the widgets, which belong to the GUI environment and would otherwise
    // stay on the screen over the next page.
    panel.OnPageChange();
    EXPECT_FALSE(panel.getElementButton()->isVisible());
}

TEST_F(DetailsPanelTest, FollowsTheDestinationWithFrequenciesSketchDescriptionAndWeather) {
    // The waypoint is the current leg, but the airport after it is the destination, so the page
    // shows element 3.
    plan({1, 3});
    DetailsPanel panel(context, false);
    panel.render(area);
    EXPECT_EQ(panel.getShownElementId(), 3);
    EXPECT_EQ(std::wstring(panel.getElementButton()->getText()), L"EDAA Alpha");
    EXPECT_TRUE(panel.getMapsButton()->isVisible());
    ASSERT_TRUE(panel.getFrequencyView()->isVisible());
    EXPECT_TRUE(contains(panel.getFrequencyView()->getCode(), "118.005"));
    // INFO sorts before TWR in the map, so its row comes before the first row with frequencies and
    // carries no colour.
    EXPECT_TRUE(contains(panel.getFrequencyView()->getCode(), "<text>INFO</text>"));
    EXPECT_TRUE(contains(panel.getDescriptionView()->getCode(), "<text" + colour() + ">about EDAA Alpha</text>"));
    // With frequencies the sketch takes the upper right quarter: m = 0.02 * sqrt(w * h) of the
    // screen, top below the buttons, bottom at the middle line less m / 2.
    const irr::core::dimension2d<irr::u32> screenSize = context->getIrrlichtDevice()->getVideoDriver()->getScreenSize();
    // Truncated to whole pixels, as is each half below. On a screen of 800 by 600 the root is
    // about 692.8, so m is 13. With buttons 40 high, T = 66, B = 587 and M = 66 + 260 = 326, all
    // counted from the top of the area.
    const int m = static_cast<int>(std::sqrt(double(screenSize.Width) * screenSize.Height) * 0.02);
    const int bh = context->getRecommendedButtonHeight();
    const int T = bh + 2 * m, B = 600 - m, M = T + (B - T) / 2;
    ASSERT_EQ(sketch.sketches.size(), 1u);
    EXPECT_EQ(sketch.sketches[0].first, screen.chart.elements[3].get());
    // The left edge is the middle of the area, 100 + 800 / 2 = 500, and the area's top of 50 is
    // added to both heights. With the numbers above the sketch runs from 116 to 370.
    EXPECT_EQ(sketch.sketches[0].second, rect<int>(500, 50 + T, 900, 50 + M - m / 2));
    EXPECT_TRUE(contains(panel.getWeatherView()->getCode(), details::noWeatherText));

    // Weather arrives for the airport: the panel is told, the next frame shows it decoded.
    FISDataManager* weather = context->panelManager->getFISDataManager();
    Report report;
    weather->addReport(3, &report, 0.0);
    // The notice alone need not change the text; the view is checked after the next render.
    panel.OnFISDataChanged(true);
    panel.render(area);
    EXPECT_TRUE(contains(panel.getWeatherView()->getCode(), "<text" + colour() + ">METAR EDXX decoded</text>"));
    // The weather manager belongs to the shared program, and the report was filed under id 3,
    // which the other tests use for their airport too.
    weather->OnChartChanged();

    // The flight plan goes on to a waypoint only: no frequencies, the sketch spans the upper half.
    plan({1});
    panel.OnProcedureChanged();
    panel.render(area);
    EXPECT_EQ(std::wstring(panel.getElementButton()->getText()), L"WPT");
    EXPECT_FALSE(panel.getFrequencyView()->isVisible());
    // The left edge moves from 500 to 100, while top and bottom stay. The recorder keeps every
    // call, so the last entry is the current sketch.
    EXPECT_EQ(sketch.sketches.back().second, rect<int>(100, 50 + T, 900, 50 + M - m / 2));
    EXPECT_TRUE(contains(panel.getWeatherView()->getCode(), details::noWeatherText));

    // Moved and resized: the top row, frequency view and sketch follow; the lower views stay.
    const rect<int> description = panel.getDescriptionView()->getRelativePosition();
    // The waypoint is still shown, without frequencies, so the sketch reaches across the new width
    // of 600.
    panel.render(rect<int>(0, 0, 600, 500));
    EXPECT_EQ(panel.getHelpButton()->getRelativePosition().LowerRightCorner.X, 600 - m);
    EXPECT_EQ(sketch.sketches.back().second.LowerRightCorner.X, 600);
    EXPECT_EQ(panel.getDescriptionView()->getRelativePosition(), description);

    // A chart change returns to following the destination.
    panel.setChartElement(true, screen.chart.getChartElement(4), 4);
    EXPECT_EQ(panel.getShownElementId(), 4);
    panel.OnChartChanged();
    EXPECT_TRUE(panel.isFollowingDestination());
    // The plan still holds the waypoint alone, so following it again leads from the chosen element
    // 4 back to 1.
    EXPECT_EQ(panel.getShownElementId(), 1);
}

TEST_F(DetailsPanelTest, SearchOkTakesTheSelectionOrKeepsFollowing) {
    plan({3});
    DetailsPanel panel(context, false);
    panel.render(area);
    // The click opens the search window although the result is false, so the result says nothing
    // about whether the click had an effect.
    EXPECT_FALSE(panel.processEvent(click(panel.getElementButton())));
    ASSERT_TRUE(panel.getSearchWindow()->isVisible());
    EXPECT_EQ(screen.search.initIndex, 3);
    EXPECT_EQ(screen.search.searchBox, panel.getSearchEdit());
    // While the search window is open, its Cancel is registered as the back button, so the back
    // key closes the window and not the page.
    EXPECT_EQ(context->eventReceiver->getBackButton(), panel.getSearchCancelButton());
    // Following: the search widgets stay hidden, and Ok is accepted without a selection.
    EXPECT_TRUE(panel.getDestinationCheckBox()->isChecked());
    EXPECT_FALSE(panel.getSearchEdit()->isVisible());
    EXPECT_TRUE(panel.processEvent(click(panel.getSearchOkButton())));
    EXPECT_FALSE(panel.getSearchWindow()->isVisible());
    EXPECT_EQ(screen.search.finished, 1);
    EXPECT_EQ(panel.getShownElementId(), 3);

    // Not following and nothing selected: an error box, the window stays, the page too.
    panel.processEvent(click(panel.getElementButton()));
    panel.getDestinationCheckBox()->setChecked(false);
    // Irrlicht's setChecked changes the box without sending an event, so the event a real click
    // would bring is sent by hand. The search widgets appear in answer to it.
    panel.processEvent(gui(irr::gui::EGET_CHECKBOX_CHANGED, panel.getDestinationCheckBox()));
    EXPECT_TRUE(panel.getSearchEdit()->isVisible());
    EXPECT_TRUE(panel.getResultList()->isVisible());
    panel.processEvent(click(panel.getSearchOkButton()));
    EXPECT_EQ(messageBoxes(L"Error: No ChartElement selected."), 1u);
    EXPECT_TRUE(panel.getSearchWindow()->isVisible());
    EXPECT_EQ(panel.getShownElementId(), 3);
    // A refused Ok must not finish the search, as the window remains open and the user goes on
    // with it. The count is still that of the first, accepted Ok.
    EXPECT_EQ(screen.search.finished, 1);

    // A selection is taken and stays through flight plan changes.
    screen.search.selected = 2;
    panel.processEvent(click(panel.getSearchOkButton()));
    EXPECT_FALSE(panel.getSearchWindow()->isVisible());
    EXPECT_EQ(panel.getShownElementId(), 2);
    EXPECT_EQ(std::wstring(panel.getElementButton()->getText()), L"VOR");
    plan({4});
    panel.OnProcedureChanged();
    // The plan now leads to airport 4, but a chosen element is no longer following the
    // destination, so 2 remains.
    EXPECT_EQ(panel.getShownElementId(), 2);
    // Cancel only closes; the search handler saw the events the panel passed on.
    panel.processEvent(click(panel.getElementButton()));
    panel.processEvent(click(panel.getSearchCancelButton()));
    EXPECT_FALSE(panel.getSearchWindow()->isVisible());
    // A lower bound: which events are passed on to the handler is the panel's affair, as long as
    // the handler is not left out.
    EXPECT_GE(screen.search.events, 4);
    panel.processEvent(click(panel.getHelpButton()));
    EXPECT_EQ(screen.helpPages, std::vector<std::string>{"Details.hti"});
}

TEST_F(DetailsPanelTest, MapsSaysWhenNoWebMapIsConfigured) {
    // The full-screen page, which keeps the toasts off its panes, says so in a box of its own.
    {
        DetailsPanel page(context, true);
        page.setChartElement(false, screen.chart.getChartElement(3), 3);
        page.render(area);
        page.processEvent(click(page.getMapsButton()));
        EXPECT_EQ(messageBoxes(L"Web map not configured (setting webMapAddress)"), 1u);
        EXPECT_EQ(screen.message(&page), nullptr);
        page.OnHideGUI();
    }
    DetailsPanel panel(context, false);
    panel.setChartElement(true, screen.chart.getChartElement(3), 3);
    panel.render(area);
    panel.processEvent(click(panel.getMapsButton()));
    // Asserted because the following lines dereference the message.
    ASSERT_NE(screen.message(&panel), nullptr);
    EXPECT_EQ(screen.message(&panel)->text, "Web map not configured (setting webMapAddress)");

    std::vector<std::string> started;
    const ProgramStarter savedStarter = context->programStarter;
    // Records the arguments and starts nothing. All arguments go into one list, since the address
    // may stand anywhere in the command line.
    context->programStarter = [&](const std::vector<std::string>& argv) {
        started.insert(started.end(), argv.begin(), argv.end());
        return 0;
    };
    context->webMapAddress = "http://127.0.0.1:9/map?";
    panel.processEvent(click(panel.getMapsButton()));
    // Put back right after the click: the lambda refers to the local `started`, and the context
    // outlives this test.
    context->programStarter = savedStarter;
    EXPECT_EQ(screen.message(&panel)->text, "Going to maps...");
    EXPECT_EQ(screen.message(&panel)->colour, IScreenServices::GREY);
    EXPECT_EQ(screen.message(&panel)->duration, 5000);
    bool opened = false;
    for (const std::string& s : started) opened = opened || contains(s, "127.0.0.1:9/map?");
    EXPECT_TRUE(opened) << ::testing::PrintToString(started);
}

TEST_F(DetailsPanelTest, FullScreenPageHasOkAndProcedureButtonAndClosesOnBack) {
    DetailsPanel panel(context, true);
    ASSERT_NE(panel.getOkButton(), nullptr);
    ASSERT_NE(panel.getProcedureButton(), nullptr);
    const rect<int> full(0, 0, 1000, 700);
    const int bw = context->getRecommendedButtonWidth(), bh = context->getRecommendedButtonHeight();
    // An airspace offers no procedure (the first factory offers none at all): Help stays at the
    // top right.
    panel.setChartElement(false, screen.chart.getChartElement(5), 5);
    panel.render(full);
    EXPECT_FALSE(panel.getBackPressedState());
    EXPECT_FALSE(panel.areProceduresPossible());
    EXPECT_FALSE(panel.getProcedureButton()->isVisible());
    EXPECT_EQ(panel.getHelpButton()->getRelativePosition().UpperLeftCorner.Y, panel.getMapsButton()->getRelativePosition().UpperLeftCorner.Y);
    // The button ends 5 pixels above the bottom of the 700 pixel high page.
    EXPECT_EQ(panel.getOkButton()->getRelativePosition().LowerRightCorner.Y, 695);
    // A waypoint does (the second factory): the procedure button takes Help's place, Help goes bottom left.
    panel.setChartElement(false, screen.chart.getChartElement(1), 1);
    panel.render(full);
    EXPECT_TRUE(panel.areProceduresPossible());
    EXPECT_TRUE(panel.getProcedureButton()->isVisible());
    const rect<int> help = panel.getHelpButton()->getRelativePosition();
    // Help's left edge is taken from the button itself, so this checks the other three: with
    // buttons 40 high it runs from 655 to 695.
    EXPECT_EQ(help, rect<int>(help.UpperLeftCorner.X, 700 - bh - 5, bw + 10, 695));
    // The margins mirror each other: if Help starts at 10, the procedure button ends at 990.
    EXPECT_EQ(panel.getProcedureButton()->getRelativePosition().LowerRightCorner.X, 1000 - (help.UpperLeftCorner.X));

    // The bottom Ok leaves the page.
    panel.processEvent(click(panel.getOkButton()));
    EXPECT_TRUE(panel.getBackPressedState());
    // So does the back key, but not while the search window is open (it is that window's Cancel).
    panel.setChartElement(false, screen.chart.getChartElement(3), 3);
    irr::SEvent back{};
    back.EventType = irr::EET_KEY_INPUT_EVENT;
    back.KeyInput.Key = irr::KEY_ESCAPE;
    // The key is sent as a release, so it is letting go of Escape that leaves the page.
    back.KeyInput.PressedDown = false;
    panel.processEvent(click(panel.getElementButton()));
    EXPECT_TRUE(panel.processEvent(back));
    // This also shows that the earlier press of Ok no longer counts after the page was given an
    // element anew.
    EXPECT_FALSE(panel.getBackPressedState());
    panel.processEvent(click(panel.getSearchCancelButton()));
    // With the search window closed the same event takes effect. The result turns to false
    // together with the back state becoming true.
    EXPECT_FALSE(panel.processEvent(back));
    EXPECT_TRUE(panel.getBackPressedState());
    // A page panel ignores the back key.
    DetailsPanel page(context, false);
    EXPECT_TRUE(page.processEvent(back));

    // Opened again for the same id after the chart was replaced: built afresh.
    panel.setChartElement(false, screen.chart.getChartElement(3), 3);
    // This destroys the element the panel is showing, so the panel must not use its old pointer
    // when it is given the new one.
    add(3, IChartElement::AIRPORT, "EDCC Charlie");
    // The id is the same and just the element differs. A panel that compared ids alone would keep
    // the name EDAA Alpha.
    panel.setChartElement(false, screen.chart.getChartElement(3), 3);
    EXPECT_EQ(std::wstring(panel.getElementButton()->getText()), L"EDCC Charlie");
    // Hidden, it leaves the back key to others.
    panel.processEvent(click(panel.getElementButton()));
    EXPECT_EQ(context->eventReceiver->getBackButton(), panel.getSearchCancelButton());
    panel.OnHideGUI();
    // The registration has to end with the page, or the event receiver would go on pointing to a
    // button that is later removed.
    EXPECT_EQ(context->eventReceiver->getBackButton(), nullptr);
}

TEST_F(DetailsPanelTest, FactoryMakesPagePanelsAndRemovesNothingOfOthers) {
    DetailsPanelFactory factory(context);
    const std::size_t before = env()->getRootGUIElement()->getChildren().size();
    {
        // The inner scope destroys the panel before the children are counted again.
        std::unique_ptr<IPanel> panel(factory.Create());
        EXPECT_EQ(panel->getName(), "Details");
        EXPECT_EQ(panel->factory, &factory);
        // The widgets are made by rendering; without this call the count afterwards could be equal
        // without anything having been removed.
        panel->render(area);
        EXPECT_GT(env()->getRootGUIElement()->getChildren().size(), before);
    }
    EXPECT_EQ(env()->getRootGUIElement()->getChildren().size(), before);
    // Has to exist before the preview is drawn in order to catch it; the preview is then a single
    // draw.
    DrawRecording recording;
    factory.renderPreview(rect<int>(0, 0, 256, 144));
    ASSERT_EQ(recording.draws.size(), 1u);
}

}  // namespace details_panel_test
