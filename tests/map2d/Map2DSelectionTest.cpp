// The elements under the crosshair and under a long tap: the area walk, the list's order, its
// input rules, and the long-tap menu's rows and buttons on the null device.
#include <IGUIButton.h>
#include <IGUIEnvironment.h>
#include <IGUIWindow.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "MapTestContext.h"
#include "NullChart.h"
#include "TestShapeElement.h"
#include "chart/AirwayElement.h"
#include "chart/IChartElementRenderer.h"
#include "chart/area/AreaTree.h"
#include "gui/AggregateGUIElement.h"
#include "gui/ScrollBar.h"
#include "map2d/Map2D.h"
#include "procedures/DirectProcedure.h"
#include "procedures/IProcedureFactory.h"
#include "procedures/ProcedureManager.h"

namespace {

// Used in two places that must agree: as the first static byte of each id in leaf(), and as the
// slot of the renderer table the fixture fills. An id whose type byte names an empty slot would
// have no scripted renderer.
constexpr IChartElement::Type selectionType = IChartElement::AIRPORT;

// A chart of a few areas and elements; the best-fitting query answers what the test sets.
class SelectionChart : public NullChart {
public:
    // An unknown index gives null, which the last check of the meridian test relies on with index
    // 12345.
    IArea* getArea(int index) override {
        auto it = areas.find(index);
        return it == areas.end() ? nullptr : it->second.get();
    }
    // The id is logged before the lookup, so even a request for an unknown id leaves a trace. The
    // ordering test reads this log to prove that some ids were never requested. Ids in elements
    // win over the same ids in others.
    IChartElement* getChartElement(int id) override {
        loaded.push_back(id);
        auto it = elements.find(id);
        if (it != elements.end()) return it->second.get();
        auto other = others.find(id);
        return other == others.end() ? nullptr : other->second.get();
    }
    // The query box is ignored: the walk starts from best whatever is asked. Leaving far elements
    // out is therefore the work of the map's own box test, not of this fake.
    std::list<int> getBestFittingAreaList(ChartPosition, ChartPosition, double) override { return best; }

    // The chart owns the node, and the returned pointer is only borrowed. Calling this again with
    // the same index destroys the area stored there before.
    AreaNode* node(int index, ChartPosition nw, ChartPosition se, std::vector<int> children) {
        auto* n = new AreaNode(nw, se, -1);
        n->children = std::move(children);
        areas[index].reset(n);
        return n;
    }
    // A leaf holding the ids, each with static bytes of the test type.
    AreaLeaf* leaf(int index, ChartPosition nw, ChartPosition se, std::vector<int32_t> ids) {
        // elementIds and staticData grow in step, three bytes for each id with the type first, so
        // entry n of one belongs to bytes 3n to 3n+2 of the other. Code that adds ids by hand must
        // append to both.
        auto* l = new AreaLeaf(nw, se, -1);
        for (int32_t id : ids) {
            l->elementIds.push_back(id);
            l->staticData.insert(l->staticData.end(), {static_cast<uint8_t>(selectionType), 0, 0});
            // An id already known keeps its element, so an id listed in two leaves is one element.
            // The name carries the id, for example E5, and the renderer reads it back from there.
            if (elements.find(id) == elements.end())
                elements[id] = std::make_unique<TestShapeElement>(selectionType, std::vector<ChartPosition>{},
                                                                  "E" + std::to_string(id));
        }
        // Replaces and destroys any earlier leaf at this index, which lets a test lay out new
        // contents between passes. The elements made for the old leaf stay in the map.
        areas[index].reset(l);
        return l;
    }

    std::map<int, std::unique_ptr<IArea>> areas;
    std::map<int, std::unique_ptr<TestShapeElement>> elements;
    std::map<int, std::unique_ptr<IChartElement>> others;  // elements of other kinds
    std::list<int> best;
    // Grows over the whole test and is never cleared, so a count covers each update made so far.
    std::vector<int> loaded;
};

// Draws nothing. Its answers come from sets keyed by element id, and it records what the map
// asked, so a test can steer the hit test, the order and the zoom filter separately.
struct SelectionRenderer : IChartElementRenderer {
    void render3D(IChartElement*, Map3D*, int) override {}
    void render2D(IChartElement*, Map2D*, int index, bool, bool highlight) override {
        // Only highlighted draws are recorded; an ordinary draw leaves no trace.
        if (highlight) highlighted.push_back(index);
    }
    bool isMouseOver2D(Map2D*, IChartElement*, int index, const irr::core::vector2d<int>& point) override {
        points.push_back(point);
        return hits.count(index) != 0;
    }
    int getSelectPriority(IChartElement* element) override {
        // Turns a name such as E12 back into 12. The cast holds only for TestShapeElement, so a
        // renderer for another element class must override this. An id without an entry gets
        // priority 0, which the tests with ids from 100 up use to have equal priorities.
        return priority[std::stoi(static_cast<TestShapeElement*>(element)->name.substr(1))];
    }
    // This answer is given from the id alone, before an element is needed, which is what allows
    // the map to drop a hidden id without loading it.
    bool isPotentiallyRenderable(int index, Map2D*, char*) override { return hidden.count(index) == 0; }
    bool isPotentiallyRenderable3D(int, Map3D*, char*) override { return true; }

    std::set<int> hits, hidden;
    std::map<int, int> priority;
    std::vector<int> highlighted;
    std::vector<irr::core::vector2d<int>> points;
};

// Offers procedures for every element or for none.
struct SelectionProcedureFactory : IProcedureFactory {
    // The answer is the same for whichever element is asked about. Create returns null, so this
    // factory can decide whether buttons are shown but cannot supply a procedure.
    explicit SelectionProcedureFactory(bool possible) : possible(possible) {}
    void writeGeneralValues(IProcedure*) override {}
    bool areProceduresPossible(IChartElement*) override { return possible; }
    IProcedure* Create() override { return nullptr; }
    IProcedure* CreateFromIni(IChart*, IniFile*, const std::string&, unsigned) override { return nullptr; }
    std::string getName() override { return "fake"; }
    int getType() override { return 1; }
    void renderPreview(IndicatedProcedure*, irr::core::rect<int>) override {}
    bool possible;
};

class SelectionMap : public Map2D {
public:
    using Map2D::Map2D;
    // Takes the map's chart from the field below, so it is null until the fixture's constructor
    // has set it.
    IChart* getChart() override { return chart; }
    IChart* chart = nullptr;
};

// Lies inside leaf 1, but 0.1 degrees east and 0.02 degrees north of leaf 2. Element 2 is thus
// found only if the query box reaches past the point itself.
const ChartPosition selectionCentreAt{9.1, 48.52};

struct Map2DSelectionTest : ::testing::Test {
    Map2DSelectionTest() : map(app.context.get()) {
        map.chart = &chart;
        table[selectionType] = &renderer;
        map.renderers = table;
        map.setView(selectionCentreAt, 0.1, 800, 600);
        map.viewMode = Map2D::INTERACTIVE;
        // Root 0 with two leaves near the centre and one far away; the same element 5 in both
        // near leaves, 6 never renderable at this zoom, 7 hit but outside the query.
        chart.node(0, {0, 90}, {360, -90}, {1, 2, 3});
        // The order of the ids is the walk order the tests expect: 3, 1, 5, 6 here, then 5, 2, 8
        // from the next leaf.
        chart.leaf(1, {9.0, 49.0}, {9.5, 48.5}, {3, 1, 5, 6});
        chart.leaf(2, {8.5, 48.5}, {9.0, 48.0}, {5, 2, 8});
        chart.leaf(3, {20.0, 10.0}, {20.5, 9.5}, {7});
        chart.best = {0};
        // Element 8 is left out although its leaf is walked, so it stands for an element that is
        // near but not under the crosshair.
        renderer.hits = {1, 2, 3, 5, 6, 7};
        renderer.hidden = {6};
        // Elements 6, 7 and 8 have the highest priority, 9, so if one of them slipped through its
        // filter it would head the list and the order check would fail.
        renderer.priority = {{1, 0}, {2, 5}, {3, 5}, {5, 1}, {6, 9}, {7, 9}, {8, 9}};
    }
    // This body runs before the members are destroyed. The menu window must go while the device
    // still exists, and the context must forget the manager because plan is destroyed before app.
    ~Map2DSelectionTest() override {
        map.removeLongTapWin();
        app.context->procedureManager = nullptr;
    }
    // The long-tap menu's list of rows.
    AggregateGUIElement* menuRows() const {
        // Needs an open menu. The first aggregate child of the window holds the rows as
        // sub-element 0 and, when there is one, the scroll bar as sub-element 1.
        for (irr::gui::IGUIElement* child : map.longTapWindow->getChildren()) {
            if (auto* outer = dynamic_cast<AggregateGUIElement*>(child))
                return static_cast<AggregateGUIElement*>(outer->getSubElement(0));
        }
        return nullptr;
    }
    static irr::SEvent click(irr::gui::IGUIElement* button) {
        irr::SEvent e{};
        e.EventType = irr::EET_GUI_EVENT;
        e.GUIEvent.Caller = button;
        e.GUIEvent.Element = nullptr;
        e.GUIEvent.EventType = irr::gui::EGET_BUTTON_CLICKED;
        return e;
    }
    // A procedure manager whose factories offer procedures, or none.
    ProcedureManager& procedures(bool possible) {
        // Each call replaces the previous manager and its procedures. The context gets a plain
        // pointer while the fixture keeps ownership.
        plan = std::make_unique<ProcedureManager>(app.context.get());
        plan->addProcedureFactory(new SelectionProcedureFactory(possible));
        plan->addProcedureFactory(new SelectionProcedureFactory(possible));
        app.context->procedureManager = plan.get();
        return *plan;
    }

    // Declaration order matters: members are destroyed in reverse, so plan goes first, then the
    // map, then the renderer and chart it points to, and the application last.
    MapTestApp app;
    SelectionChart chart;
    SelectionRenderer renderer;
    IChartElementRenderer* table[10] = {};
    SelectionMap map;
    std::unique_ptr<ProcedureManager> plan;
};

irr::SEvent selectionMouse(irr::EMOUSE_INPUT_EVENT kind, int x, int y, bool leftHeld) {
    irr::SEvent e{};
    e.EventType = irr::EET_MOUSE_INPUT_EVENT;
    e.MouseInput.Event = kind;
    e.MouseInput.X = x;
    e.MouseInput.Y = y;
    e.MouseInput.ButtonStates = leftHeld ? irr::EMBSM_LEFT : 0;
    return e;
}

}  // namespace

// The walk meets 3, 1, 5 and then 5, 2 as hits, with priorities 5, 0, 1 and 5. Sorted from high to
// low with ties left in place this gives 3, 2, 5, 1.
TEST_F(Map2DSelectionTest, ListOrderedByPriorityThenWalkOrder) {
    map.updateSelection();
    // 3 and 2 share priority 5 and keep the walk's order; 5 is listed once though in two leaves.
    EXPECT_EQ(map.selectionIds, (std::vector<int>{3, 2, 5, 1}));
    EXPECT_EQ(map.selectionPriority, 5);
    // Two different filters are covered: 6 is in a walked leaf but hidden by the renderer, while 7
    // sits in leaf 3 at 20 degrees east, outside the query box.
    for (int skipped : {6, 7}) {
        EXPECT_EQ(std::count(chart.loaded.begin(), chart.loaded.end(), skipped), 0)
            << skipped << " is skipped without loading";
    }
    ASSERT_FALSE(renderer.points.empty());
    EXPECT_EQ(renderer.points.front(), irr::core::vector2d<int>(400, 300)) << "tested at the panel centre";
    // The highlighted element is drawn again, highlighted, unless a new pass is about to start.
    EXPECT_TRUE(renderer.highlighted.empty());
    map.restartPending = false;
    map.updateSelection();
    EXPECT_EQ(renderer.highlighted, (std::vector<int>{3}));
    map.selectedRow = 5;
    map.updateSelection();
    EXPECT_EQ(map.selectionIndex, 1u);  // 5 mod 4
}

TEST_F(Map2DSelectionTest, ListKeptUnlessTheCrosshairMovesMoreThanTwoMetres) {
    map.updateSelection();
    map.selectedRow = 2;
    // From here a new search would find nothing, so a list that still has four entries proves that
    // no search took place.
    renderer.hits.clear();
    // One metre as degrees of latitude, at about 111195 metres to the degree. The moves are north
    // only, so no correction for longitude is needed.
    const double metre = 1.0 / 111194.94;
    map.setView({selectionCentreAt.longitude, selectionCentreAt.latitude + 1.5 * metre}, 0.1, 800, 600);
    map.updateSelection();
    EXPECT_EQ(map.selectionIds.size(), 4u);
    EXPECT_EQ(map.selectedRow, 2u);
    // This is 4 metres from the place of the first list and 2.5 from the previous view, beyond two
    // metres by either measure.
    map.setView({selectionCentreAt.longitude, selectionCentreAt.latitude + 4 * metre}, 0.1, 800, 600);
    map.updateSelection();
    EXPECT_TRUE(map.selectionIds.empty());
    EXPECT_EQ(map.selectionPriority, -1);
    EXPECT_EQ(map.selectedRow, 0u);
    // Outside the interactive modes nothing is searched.
    renderer.hits = {1};
    // Element 1 would be found at this place in the interactive mode, so the empty list comes from
    // the mode and not from the position.
    map.viewMode = Map2D::IDLE;
    map.setView(selectionCentreAt, 0.1, 800, 600);
    map.updateSelection();
    EXPECT_TRUE(map.selectionIds.empty());
}

TEST_F(Map2DSelectionTest, LeavesMeetTheQueryAcrossTheZeroMeridian) {
    // The query's west edge, 359.85, is numerically greater than its east edge, 0.35, so a plain
    // comparison of bounds would fail. The leaf 359.0 to 359.5 ends 0.35 degrees short of the
    // query, and 0.36 to 0.86 starts 0.01 past it.
    struct Case {
        double west, east;  // the leaf's
        bool found;
    };
    // Query 359.85 .. 0.35 east, latitudes 0.25 either side of 0.
    const Case cases[] = {{359.5, 360.0, true}, {0.0, 0.5, true},      {0.35, 0.85, true},  // touching counts
                          {0.36, 0.86, false},  {359.0, 359.5, false}, {180.0, 180.5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.west << ".." << c.east);
        // Area 9 hangs under no node and is handed to the walk directly. Element 1 counts as hit
        // in each case, so only the leaf's bounds decide whether it becomes a candidate.
        chart.leaf(9, {c.west, 0.5}, {c.east, 0.0}, {1});
        std::list<std::pair<int, int>> candidates;
        map.checkAreaSelection(&chart, {0, 0}, 9, {359.85, 0.25}, {0.35, -0.25}, candidates);
        EXPECT_EQ(candidates.size(), c.found ? 1u : 0u);
    }
    std::list<std::pair<int, int>> none;
    map.checkAreaSelection(&chart, {0, 0}, 12345, {0, 1}, {1, 0}, none);  // no such area
    EXPECT_TRUE(none.empty());
}

TEST_F(Map2DSelectionTest, RowsChosenByTapAndScrolledByDrag) {
    map.selectionIds = {3, 2, 5};
    map.selectionPriority = 5;
    // The rectangles are set by hand, so no drawing is needed. With inclusive edges, y 30 belongs
    // to the first row and y 31 to the second, and no pixel belongs to two rows.
    map.listRowRects = {{0, 0, 100, 30}, {0, 31, 100, 61}, {0, 62, 100, 92}};
    EXPECT_EQ(map.getSelectOffsetFromMouseInRectList({100, 30}), 0);  // edges inclusive
    EXPECT_EQ(map.getSelectOffsetFromMouseInRectList({0, 31}), 1);
    EXPECT_EQ(map.getSelectOffsetFromMouseInRectList({101, 10}), -1);

    // A tap chooses the row; a move within 2 % of the screen height (14.4 px) stays a tap.
    map.processSelectionListInput(selectionMouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 50, 40, true));
    EXPECT_EQ(map.listScrollState, 1);
    map.processSelectionListInput(selectionMouse(irr::EMIE_MOUSE_MOVED, 50, 54, true));
    EXPECT_EQ(map.listScrollState, 1);
    map.processSelectionListInput(selectionMouse(irr::EMIE_LMOUSE_LEFT_UP, 50, 54, false));
    EXPECT_EQ(map.listScrollState, 0);
    EXPECT_EQ(map.selectedRow, 1u);
    EXPECT_EQ(map.listSelectedId, 2);

    // Further than that it scrolls, never below the unscrolled position.
    map.processSelectionListInput(selectionMouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 50, 5, true));
    // Moves 20 pixels from the press at y 5, more than 14.4, so the gesture becomes a scroll,
    // state 2.
    map.processSelectionListInput(selectionMouse(irr::EMIE_MOUSE_MOVED, 50, 25, true));
    EXPECT_EQ(map.listScrollState, 2);
    map.processSelectionListInput(selectionMouse(irr::EMIE_MOUSE_MOVED, 50, 60, true));
    EXPECT_EQ(map.listScrollOffset, 0);
    // The offset is measured from the press: -40 - 5 = -45. Adding up single moves from the
    // clamped 0 would instead give -100 for the way from y 60 to y -40.
    map.processSelectionListInput(selectionMouse(irr::EMIE_MOUSE_MOVED, 50, -40, true));
    EXPECT_EQ(map.listScrollOffset, -45);
    map.processSelectionListInput(selectionMouse(irr::EMIE_LMOUSE_LEFT_UP, 50, -40, false));
    EXPECT_EQ(map.listScrollState, 0);
    EXPECT_EQ(map.selectedRow, 1u) << "scrolling chooses nothing";

    // The same highlighted element keeps the offset; another one resets it.
    map.selectionIndex = 1;
    map.syncSelectionListScroll();
    EXPECT_EQ(map.listScrollOffset, -45);
    // Row 2 holds element 5, a different id, so the offset returns to 0 and the new id is
    // remembered.
    map.selectionIndex = 2;
    map.syncSelectionListScroll();
    EXPECT_EQ(map.listScrollOffset, 0);
    EXPECT_EQ(map.listSelectedId, 5);

    // Outside the interactive mode a gesture in progress is dropped.
    map.processSelectionListInput(selectionMouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 50, 5, true));
    map.viewMode = Map2D::DRAGGING;
    map.processSelectionListInput(selectionMouse(irr::EMIE_MOUSE_MOVED, 50, 80, true));
    EXPECT_EQ(map.listScrollState, 0);
}

TEST_F(Map2DSelectionTest, InfoButtonNeedsASelection) {
    // The list is still empty here because no update has run, so the first call must leave both
    // the mode and the armed tap as they are.
    map.tapArmed = true;
    map.showSelectionDetails();
    EXPECT_EQ(map.viewMode, Map2D::INTERACTIVE);
    EXPECT_TRUE(map.tapArmed);
    map.updateSelection();
    // A speed other than zero makes it visible that opening the details also stops the map's
    // motion.
    map.mouseSpeed = irr::core::vector2d<double>(3.0, 4.0);
    map.showSelectionDetails();
    EXPECT_EQ(map.viewMode, Map2D::IDLE);
    EXPECT_FALSE(map.tapArmed);
    EXPECT_EQ(map.mouseSpeed, irr::core::vector2d<double>(0.0, 0.0));
}

TEST_F(Map2DSelectionTest, DirectButtonWithoutProceduresOpensTheMenuAtTheCentre) {
    map.updateSelection();
    EXPECT_TRUE(map.runDirectButton());
    ASSERT_NE(map.longTapWindow, nullptr);
    ASSERT_FALSE(map.longTapItems.empty());
    EXPECT_TRUE(map.longTapItems[0].isPosition);
    EXPECT_NEAR(map.longTapItems[0].position.longitude, selectionCentreAt.longitude, 1e-4);
    EXPECT_NEAR(map.longTapItems[0].position.latitude, selectionCentreAt.latitude, 1e-4);
}

TEST_F(Map2DSelectionTest, LongTapMenuRowsAndSizes) {
    const int W = 1280, H = 720;
    // The margin: the square root of 1280 * 720 is 960, and 2 % of that is 19.2, cut to 19 pixels.
    const int M = static_cast<int>(0.02 * std::sqrt(double(W) * H));
    const int bh = app.context->getRecommendedButtonHeight();
    struct Case {
        int elements;
        bool portrait;
        int windowHeight;  // -1: the full square
        float rowShare;
        bool scrollBar;
    };
    const int landscapeSide = 720, portraitSide = 450;  // the square of the middle 10/16
    // The list's height in the full square, after three margins and one button height: 720 - 57 -
    // bh.
    const int fullList = landscapeSide - 3 * M - bh;
    // With no elements the single row needs 0.16 of the full list, so the window loses the other
    // four fifths. That amount is halved, cut to whole pixels and doubled, as equal parts come off
    // above and below the centre. Six rows share the list evenly; from seven on each has the fixed
    // share 0.16, and eight rows bring the scroll bar.
    const Case cases[] = {
        {0, false, landscapeSide - 2 * (static_cast<int>((5 - 0) * 0.16 * fullList) / 2), 1.f, false},
        {5, false, -1, 1.f / 6, false},
        {5, true, -1, 1.f / 6, false},
        {6, false, -1, 0.16f, false},
        {7, false, -1, 0.16f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.elements << " elements" << (c.portrait ? ", portrait" : ""));
        app.context->portrait = c.portrait;
        // Empties the second leaf so that its elements add no rows to the counted ones.
        chart.leaf(2, {8.5, 48.5}, {9.0, 48.0}, {});
        std::vector<int32_t> ids;
        renderer.hits.clear();
        for (int i = 0; i < c.elements; ++i) {
            ids.push_back(100 + i);
            renderer.hits.insert(100 + i);
        }
        // Moves the leaf to the southern hemisphere, where the tapped point lies 0.02 degrees
        // south of its edge. The negative latitude also shows that the position text keeps its
        // sign with a fixed N.
        chart.leaf(1, {9.0, -48.0}, {9.5, -48.5}, ids);
        map.askForDirect(ChartPosition{9.1, -48.52});
        ASSERT_NE(map.longTapWindow, nullptr);
        const irr::core::rect<int> window = map.longTapWindow->getAbsolutePosition();
        const int side = c.portrait ? portraitSide : landscapeSide;
        EXPECT_EQ(window.getWidth(), side);
        EXPECT_EQ(window.getHeight(), c.windowHeight < 0 ? side : c.windowHeight);
        EXPECT_EQ(window.getCenter(),
                  c.portrait ? irr::core::vector2d<int>(640, 360) : irr::core::vector2d<int>(640, 360));
        ASSERT_EQ(map.longTapItems.size(), static_cast<size_t>(c.elements) + 1);
        AggregateGUIElement* rows = menuRows();
        ASSERT_NE(rows, nullptr);
        ASSERT_EQ(rows->getSubElementCount(), static_cast<unsigned>(c.elements) + 1);
        EXPECT_FLOAT_EQ(rows->getSubElement(0)->getRecommendedSpace(), c.rowShare);
        auto* outer = static_cast<AggregateGUIElement*>(rows->getParent());
        EXPECT_EQ(outer->getSubElementCount(), c.scrollBar ? 2u : 1u);
        if (c.scrollBar) EXPECT_EQ(outer->getSubElement(1)->getID(), 10);
        // Row 0 is the position with its direct and insert buttons.
        EXPECT_TRUE(map.longTapItems[0].isPosition);
        EXPECT_EQ(map.longTapItems[0].infoButton, nullptr);
        EXPECT_NE(map.longTapItems[0].procedureButton, nullptr);
        EXPECT_NE(map.longTapItems[0].insertButton, nullptr);
        auto* text = static_cast<AggregateGUIElement*>(
            static_cast<AggregateGUIElement*>(rows->getSubElement(0))->getSubElement(1));
        EXPECT_STREQ(text->getSubElement(0)->getText(), L"Selected Position");
        EXPECT_STREQ(text->getSubElement(1)->getText(), L"9.10000\u00B0E -48.52000\u00B0N");
        // The position row has ID 6, so the first element row starts with 7 and the two values
        // alternate from there.
        for (int i = 0; i < c.elements; ++i)
            EXPECT_EQ(rows->getSubElement(i + 1)->getID(), i % 2 == 0 ? 7 : 6) << "rows alternate";
        EXPECT_EQ(rows->getSubElement(0)->getID(), 6);
    }
}

TEST_F(Map2DSelectionTest, ElementRowsShowProcedureButtonsOnlyWhenPossible) {
    for (bool possible : {false, true}) {
        SCOPED_TRACE(possible);
        procedures(possible);
        map.askForDirect(selectionCentreAt);
        ASSERT_EQ(map.longTapItems.size(), 5u);  // the position and 3, 2, 5, 1
        // Row 0 is the position, so row 1 is the head of the sorted list, element 3.
        const Map2D::LongTapMenuItem& row = map.longTapItems[1];
        EXPECT_FALSE(row.isPosition);
        EXPECT_EQ(row.elementIndex, 3);
        EXPECT_NE(row.infoButton, nullptr);
        EXPECT_EQ(row.procedureButton != nullptr, possible);
        EXPECT_EQ(row.insertButton != nullptr, possible);
        auto* cells = static_cast<AggregateGUIElement*>(menuRows()->getSubElement(1));
        // The two extra cells are the procedure and insert buttons. In both layouts the first and
        // last of the remaining cells keep the same share: 1 - 0.5125 - 0.3167 and 1 - 0.8292 both
        // leave 0.1708.
        EXPECT_EQ(cells->getSubElementCount(), possible ? 5u : 3u);
        // Without procedure buttons the text column takes their two widths.
        EXPECT_NEAR(cells->getSubElement(1)->getRecommendedSpace(), possible ? 0.5125 : 0.5125 + 2 * 0.15833333, 1e-6);
        float sum = 0.f;
        for (unsigned i = 0; i < cells->getSubElementCount(); ++i)
            sum += cells->getSubElement(i)->getRecommendedSpace();
        EXPECT_NEAR(sum, 1.0, 1e-5);
    }
}

// At a fix where two segments of G5 meet, beside one of L179: one row for each airway (the rows
// of the two G5 segments would read the same), every segment still found under the finger.
TEST_F(Map2DSelectionTest, LongTapListsEachAirwayOnce) {
    // The inherited version casts to TestShapeElement and parses the id from the name, which an
    // AirwayElement named G5 does not allow. Equal priorities also leave the walk order unchanged.
    struct AirwayRenderer : SelectionRenderer {
        int getSelectPriority(IChartElement*) override { return 0; }
    } airways;
    airways.hits = {21, 22, 23};
    table[IChartElement::AIRWAY_SEGMENT] = &airways;
    map.renderers = table;
    // Starts empty because leaf() would give the ids the airport type and shape elements. The loop
    // below adds ids and type bytes in step itself.
    AreaLeaf* leaf = chart.leaf(4, {9.0, 49.0}, {9.5, 48.5}, {});
    for (const auto& [id, name] : {std::pair<int, const char*>{21, "G5"}, {22, "L179"}, {23, "G5"}}) {
        auto airway = std::make_unique<AirwayElement>();
        airway->name = name;
        chart.others[id] = std::move(airway);
        leaf->elementIds.push_back(id);
        leaf->staticData.insert(leaf->staticData.end(), {static_cast<uint8_t>(IChartElement::AIRWAY_SEGMENT), 0, 0});
    }
    // Replaces the fixture's root, so leaf 4 is the only one walked and the airports do not
    // appear.
    chart.node(0, {0, 90}, {360, -90}, {4});
    EXPECT_EQ(map.findElementsAt(selectionCentreAt, {400, 300}).size(), 3u);
    map.askForDirect(selectionCentreAt);
    std::vector<int> rows;
    for (const Map2D::LongTapMenuItem& item : map.longTapItems)
        if (!item.isPosition) rows.push_back(item.elementIndex);
    // Segment 23 carries the same name as 21 and is dropped; the first one met supplies the row.
    EXPECT_EQ(rows, (std::vector<int>{21, 22}));
}

TEST_F(Map2DSelectionTest, LongTapButtons) {
    ProcedureManager& plan = procedures(true);
    irr::gui::IGUIEnvironment* gui = app.device->getGUIEnvironment();

    // Info: the details and back to the same open menu.
    map.askForDirect(selectionCentreAt);
    irr::gui::IGUIElement* window = map.longTapWindow;
    // Row 2 is element 2, since the list is 3, 2, 5, 1 after the position. The insert check
    // further down uses the same row and expects chart index 2.
    EXPECT_TRUE(map.processLangTapGUIEvents(click(map.longTapItems[2].infoButton).GUIEvent));
    EXPECT_EQ(map.longTapWindow, window);
    EXPECT_TRUE(window->isVisible());

    // A click elsewhere is not the menu's.
    irr::gui::IGUIButton* other = gui->addButton({0, 0, 10, 10});
    EXPECT_FALSE(map.processLangTapGUIEvents(click(other).GUIEvent));
    other->remove();

    // Insert as fix: a direct-to the element at the cheapest place; the menu closes.
    EXPECT_TRUE(map.processLangTapGUIEvents(click(map.longTapItems[2].insertButton).GUIEvent));
    EXPECT_EQ(map.longTapWindow, nullptr);
    EXPECT_TRUE(map.longTapItems.empty());
    ASSERT_EQ(plan.getProcedures().size(), 1u);
    EXPECT_EQ(plan.getProcedures().front()->getLocationChartIndex(), 2);

    // The procedure button closes the menu before the procedures dialog.
    map.askForDirect(selectionCentreAt);
    // The procedures window runs its own screen loop; a closed device ends it at once.
    app.device->closeDevice();
    EXPECT_TRUE(map.processLangTapGUIEvents(click(map.longTapItems[1].procedureButton).GUIEvent));
    EXPECT_EQ(map.longTapWindow, nullptr);
    EXPECT_FALSE(app.context->isResizeLocked());

    // Close; a new menu replaces an open one.
    map.askForDirect(selectionCentreAt);
    irr::gui::IGUIElement* first = map.longTapWindow;
    // The extra reference keeps the old window alive after the menu drops it, so its parent can
    // still be read. It also stops the new window from getting the same address, which would make
    // the comparison below meaningless. The drop below gives it back.
    first->grab();
    map.askForDirect(selectionCentreAt);
    EXPECT_NE(map.longTapWindow, first);
    EXPECT_EQ(first->getParent(), nullptr) << "the old menu left the GUI";
    first->drop();
    EXPECT_TRUE(map.processLangTapGUIEvents(click(map.longTapCloseButton).GUIEvent));
    EXPECT_EQ(map.longTapWindow, nullptr);
    EXPECT_FALSE(map.processLangTapGUIEvents(click(other).GUIEvent)) << "no menu, nothing taken";

    // The position row: a direct-to the position itself, after the current procedure and as a fix.
    const std::size_t before = plan.getProcedures().size();
    for (bool asFix : {false, true}) {
        // A menu is opened for each pass because either button closes it. Closing empties the item
        // list, so the row reference below must not be read after the click.
        map.askForDirect(selectionCentreAt);
        const Map2D::LongTapMenuItem& row = map.longTapItems[0];
        ASSERT_TRUE(row.isPosition);
        EXPECT_TRUE(map.processLangTapGUIEvents(click(asFix ? row.insertButton : row.procedureButton).GUIEvent));
        EXPECT_EQ(map.longTapWindow, nullptr);
    }
    ASSERT_EQ(plan.getProcedures().size(), before + 2);
    int toThePosition = 0;
    for (IProcedure* procedure : plan.getProcedures()) {
        // The target must match the tapped point within 1e-9 degrees, about a tenth of a
        // millimetre, so a direct-to one of the elements nearby does not count by mistake.
        const ChartPosition target = procedure->getLocationPosition();
        if (procedure->getLocationType() == 1 && std::fabs(target.longitude - selectionCentreAt.longitude) < 1e-9 &&
            std::fabs(target.latitude - selectionCentreAt.latitude) < 1e-9)
            ++toThePosition;
    }
    EXPECT_EQ(toThePosition, 2);
}
