// The flight plan on the map: course lines (recorded at the 2D drawer), picking procedures by
// distance, snapping to elements, the drag's drop and garbage area, and the overlay drawn while
// dragging. Procedures, factory, chart and renderer are fakes; the plan is the real manager's.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "DrawerRecording.h"
#include "FakeTexture.h"
#include "GLTestWindow.h"
#include "MapTestContext.h"
#include "NullChart.h"
#include "TestShapeElement.h"
#include "chart/IChartElementRenderer.h"
#include "common/mathUtils.h"
#include "common/timing.h"
#include "map2d/Map2D.h"
#include "procedures/DirectProcedure.h"
#include "procedures/NullProcedure.h"
#include "procedures/ProcedureManager.h"

namespace {

// A leg with a course and, when given one, a location it can be dragged from.
class ProcsLeg : public NullProcedure {
public:
    ProcsLeg(std::string name, std::vector<CourseElement> course) : NullProcedure(nullptr), name(std::move(name)) {
        courseList = std::move(course);
    }
    std::string getName() override { return name; }
    void locate(ChartPosition position) {
        locationType = USER_POSITION;
        locationPosition = position;
    }
    std::string name;
};

// Offers a direct-to for airports and VORs only.
class ProcsDirectFactory : public NullProcedureFactory {
public:
    int getType() override { return 1; }
    std::string getName() override { return "Direct"; }
    bool areProceduresPossible(IChartElement* element) override {
        return element != nullptr &&
               (element->getType() == IChartElement::AIRPORT || element->getType() == IChartElement::VOR);
    }
};

// Elements by id, found within the asked radius.
class ProcsChart : public NullChart {
public:
    IChartElement* getChartElement(int id) override {
        const auto found = elements.find(id);
        return found == elements.end() ? nullptr : found->second.get();
    }
    std::list<int> findChartElementsInVicinity(ChartPosition centre, double radiusNM, bool, bool) override {
        std::list<int> found;
        for (const auto& entry : elements)
            if (calcDistance2(centre, entry.second->getPosition()) <= radiusNM * 1852.0) found.push_back(entry.first);
        return found;
    }
    void add(int id, IChartElement::Type type, ChartPosition position, const std::string& name) {
        elements[id] = std::make_unique<TestShapeElement>(type, std::vector<ChartPosition>{position}, name);
    }
    std::map<int, std::unique_ptr<TestShapeElement>> elements;
};

// Draws nothing; records the highlighted draws and the hit tests, and answers hits for the
// elements not listed as missed.
class ProcsRenderer : public IChartElementRenderer {
public:
    void render3D(IChartElement*, Map3D*, int) override {}
    void render2D(IChartElement*, Map2D*, int index, bool rtt, bool highlight) override {
        drawn.push_back({index, rtt, highlight});
    }
    bool isMouseOver2D(Map2D*, IChartElement*, int index, const irr::core::vector2d<int>& point) override {
        hitTests.push_back(point);
        return missed.count(index) == 0;
    }
    bool isPotentiallyRenderable(int, Map2D*, char*) override { return true; }
    bool isPotentiallyRenderable3D(int, Map3D*, char*) override { return true; }
    void getTitles(std::wstring& title, std::wstring& subtitle, IChartElement* element,
                   units::UnitConverter*) override {
        const std::string label = element->getIndicatedLabel(false, nullptr);
        title = L"Title " + std::wstring(label.begin(), label.end());
        subtitle = L"sub";
    }
    struct Draw {
        int index;
        bool rtt, highlight;
    };
    std::vector<Draw> drawn;
    std::vector<irr::core::vector2d<int>> hitTests;
    std::set<int> missed;
};

class ProcsMap : public Map2D {
public:
    ProcsMap(Context* context, IChart* chart) : Map2D(context), chart(chart) {}
    IChart* getChart() override { return chart; }
    IChart* chart;
};

// The chart position of a panel pixel: one pixel per 0.01 degree, 5 E and 52.5 N at the corner.
ChartPosition procsAt(double x, double y) {
    return ChartPosition{5.0 + x / 100.0, 52.5 - y / 100.0};
}

CourseElement procsPoint(double x, double y, bool flag = false) {
    CourseElement point;
    point.position = procsAt(x, y);
    point.isTransition = flag;
    return point;
}

struct Map2DProceduresTest : ::testing::Test {
    Map2DProceduresTest() {
        context()->procedureManager = &procedures;
        context()->recommendedButtonWidth = 120;
        context()->recommendedButtonHeight = 40;
        procedures.addProcedureFactory(direct);
        for (IChartElementRenderer*& slot : rendererTable) slot = &renderer;
        map.renderers = rendererTable;
        // A 1000 x 500 panel at one pixel per 0.01 degree, as procsAt reads it.
        map.setView({10.0, 50.0}, 1.0, 1000, 500);
        map.viewWest = map.queryWest = 5.0;
        map.viewEast = map.queryEast = 15.0;
        map.viewNorth = map.queryNorth = 52.5;
        map.viewSouth = map.querySouth = 47.5;
        map.lonSpan = 10.0;
        map.latSpan = 5.0;
        map.setRTTView(5.0, 52.5, 15.0, 47.5, 1000);
        map.options.succeedingProcedures = true;
        map.courseTexture = &course;
        map.entryTexture = &entry;
        map.proceedingTexture = &proceeding;
        map.garbageTexture = &garbage;
        map.lineTexture = &line;
        map.procKnobTexture = &knob;
        map.dragTexture = &handle;
    }
    ~Map2DProceduresTest() override { context()->procedureManager = nullptr; }

    MapTestContext* context() { return app.context.get(); }
    ProcsLeg* leg(const std::string& name, std::vector<CourseElement> course) {
        auto* added = new ProcsLeg(name, std::move(course));
        procedures.addProcedure(added);
        return added;
    }
    // A straight east-west course at row y from column x0 to x1.
    static std::vector<CourseElement> across(double y, double x0, double x1) {
        return {procsPoint(x0, y), procsPoint(x1, y)};
    }
    std::vector<std::string> names() {
        std::vector<std::string> found;
        for (IProcedure* p : procedures.getProcedures()) found.push_back(p->getName());
        return found;
    }
    // The map's point of a chart position, as a pixel.
    irr::core::vector2d<irr::f32> pixel(const ChartPosition& p) {
        return map.calcScreenCoordinatesf32(p.longitude, p.latitude, false);
    }

    MapTestApp app;
    ProcedureManager procedures{app.context.get()};
    ProcsDirectFactory* direct = new ProcsDirectFactory();
    ProcsChart chart;
    ProcsRenderer renderer;
    IChartElementRenderer* rendererTable[10] = {};
    ProcsMap map{app.context.get(), &chart};
    FakeTexture course{{16, 16}}, entry{{16, 16}}, proceeding{{16, 16}}, garbage{{64, 64}}, line{{16, 4}},
        knob{{32, 32}}, handle{{32, 32}};
};

}  // namespace

// ---- Course lines ----

TEST_F(Map2DProceduresTest, EachRunOfEqualFlagsIsOnePolylineJoinedAtTheChange) {
    ProcsLeg* current = leg("A", {procsPoint(100, 100), procsPoint(200, 100), procsPoint(300, 100, true),
                                  procsPoint(400, 100, true), procsPoint(500, 100), procsPoint(600, 100)});
    DrawerRecording rec;
    map.drawProcedure(current, false, false);
    const std::vector<Drawer2DCall> lines = rec.of(Drawer2DCall::DRAW_POLYGON);
    ASSERT_EQ(lines.size(), 3u);
    const struct {
        irr::video::ITexture* texture;
        std::vector<float> xs;
    } expected[] = {{&course, {100, 200, 300}}, {&entry, {300, 400, 500}}, {&course, {500, 600}}};
    for (size_t i = 0; i < 3; ++i) {
        const Drawer2DCall& l = lines[i];
        EXPECT_EQ(l.texture, expected[i].texture) << i;
        ASSERT_EQ(l.points.size(), expected[i].xs.size()) << i;
        for (size_t k = 0; k < l.points.size(); ++k) {
            EXPECT_NEAR(l.points[k].X, expected[i].xs[k], 1e-3);
            EXPECT_NEAR(l.points[k].Y, 100.f, 1e-3);
        }
        EXPECT_EQ(l.color, irr::video::SColor(0xFFFFFFFF));
        EXPECT_FLOAT_EQ(l.width, static_cast<float>(0.016443700339272616 * map.screenSize));
        EXPECT_FLOAT_EQ(l.texScale, 0.1f);
        EXPECT_FLOAT_EQ(l.centre, 0.5f);
        EXPECT_FALSE(l.closed);
        EXPECT_TRUE(l.joined);
    }

    // As a succeeding procedure every run has the succeeding look.
    rec.clear();
    map.drawProcedure(current, false, true);
    for (const Drawer2DCall& l : rec.of(Drawer2DCall::DRAW_POLYGON)) EXPECT_EQ(l.texture, &proceeding);

    // One flag throughout: one line; no course, one point, the null procedure: nothing.
    rec.clear();
    map.drawProcedure(leg("B", across(50, 0, 900)), false, false);
    EXPECT_EQ(rec.of(Drawer2DCall::DRAW_POLYGON).size(), 1u);
    rec.clear();
    map.drawProcedure(leg("C", {}), false, false);
    map.drawProcedure(leg("D", {procsPoint(5, 5)}), false, false);
    map.drawProcedure(procedures.getNullProcedure(), false, false);
    map.drawProcedure(nullptr, false, false);
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(Map2DProceduresTest, TheCurrentProcedureComesLastAfterAtMostTheGivenNumberOfSucceedingOnes) {
    leg("flown", across(10, 0, 100));
    ProcsLeg* current = leg("current", across(20, 0, 100));
    for (int i = 0; i < 10; ++i) leg("next" + std::to_string(i), across(30 + i, 0, 100));
    procedures.setCurrentProcedure(1);
    ASSERT_EQ(procedures.getCurrentProcedure(), current);
    struct Case {
        bool succeeding;
        int maxSucceeding;
        size_t following;
    };
    for (const Case& c : {Case{true, 7, 7}, Case{true, 0, 10}, Case{true, -1, 0}, Case{false, 7, 0}}) {
        map.options.succeedingProcedures = c.succeeding;
        DrawerRecording rec;
        map.drawAllProcedures(false, c.maxSucceeding);
        const std::vector<Drawer2DCall> lines = rec.of(Drawer2DCall::DRAW_POLYGON);
        ASSERT_EQ(lines.size(), c.following + 1) << c.maxSucceeding;
        for (size_t i = 0; i < c.following; ++i) {
            EXPECT_EQ(lines[i].texture, &proceeding);
            EXPECT_NEAR(lines[i].points[0].Y, 30.f + i, 1e-3) << "in flight-plan order";
        }
        EXPECT_EQ(lines.back().texture, &course);
        EXPECT_NEAR(lines.back().points[0].Y, 20.f, 1e-3) << "the current one on top";
    }
    // Without a plan nothing at all is drawn.
    procedures.deleteAllProcedures();
    DrawerRecording rec;
    map.drawAllProcedures(false, 7);
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(Map2DProceduresTest, TrackUpTurnsTheCourseAboutThePanelCentreExceptInRenderTargets) {
    // From the centre (500, 250) to 100 pixels east of it.
    ProcsLeg* current = leg("A", {procsPoint(500, 250), procsPoint(600, 250)});
    map.viewMode = Map2D::TRACK_UP;
    map.topTrack = 90.0;
    map.topTrackCos = 0.0;
    map.topTrackSin = 1.0;
    DrawerRecording rec;
    map.drawProcedure(current, false, false);
    map.drawProcedure(current, true, false);
    const std::vector<Drawer2DCall> lines = rec.of(Drawer2DCall::DRAW_POLYGON);
    ASSERT_EQ(lines.size(), 2u);
    // Track 090 up: east becomes up, and the centre moves down by a quarter of the height.
    EXPECT_NEAR(lines[0].points[0].X, 500.f, 1e-3);
    EXPECT_NEAR(lines[0].points[0].Y, 375.f, 1e-3);
    EXPECT_NEAR(lines[0].points[1].X, 500.f, 1e-3);
    EXPECT_NEAR(lines[0].points[1].Y, 275.f, 1e-3);
    // The render target (1000 pixels square over the same rectangle) holds it north up.
    EXPECT_NEAR(lines[1].points[1].X, 600.f, 1e-3);
    EXPECT_NEAR(lines[1].points[1].Y, 500.f, 1e-3);
}

// ---- Picking ----

TEST_F(Map2DProceduresTest, DraggableProcedureIsTheNearestLocationFromTheCurrentOneOn) {
    ProcsLeg* flown = leg("flown", across(100, 0, 100));
    flown->locate(procsAt(300, 300));
    ProcsLeg* a = leg("a", across(100, 0, 100));
    a->locate(procsAt(300, 310));
    ProcsLeg* b = leg("b", across(100, 0, 100));
    b->locate(procsAt(300, 290));
    ProcsLeg* fixed = leg("fixed", across(300, 0, 900));  // no location: never grabbed by it
    ProcsLeg* last = leg("last", across(100, 0, 100));
    last->locate(procsAt(700, 300));
    procedures.setCurrentProcedure(1);
    struct Case {
        float x, y, radius;
        IProcedure* found;
        IProcedure* next;
    };
    const Case cases[] = {
        {300, 288, 24, b, fixed},    // b is nearest; the flown leg before the current one is not asked
        {300, 300, 24, a, b},        // equally near: the earlier one
        {700, 305, 24, last, nullptr},
        {700, 330, 24, nullptr, nullptr},  // farther than the radius
    };
    for (const Case& c : cases) {
        IProcedure* next = reinterpret_cast<IProcedure*>(0x1);
        EXPECT_EQ(map.getDraggableProcedure({c.x, c.y}, c.radius, &next), c.found) << c.x << "," << c.y;
        if (c.found != nullptr) EXPECT_EQ(next, c.next);
    }
    // A location outside the widened view is not offered, however large the radius.
    last->locate(procsAt(1600, 300));
    EXPECT_EQ(map.getDraggableProcedure({990, 300}, 5000, nullptr), a);
    map.options.succeedingProcedures = false;
    EXPECT_EQ(map.getDraggableProcedure({300, 288}, 24, nullptr), nullptr);
}

// The points of an imported route are places of their own, not chart elements, so the chart
// labels none of them: the map gives each named one its name, as it does a user's mark (magenta
// on a grey box), with every pass of labels. A point without a name (the pilot's own tap), a
// chart element's procedure (labelled by the chart) and a point outside the map get none.
TEST_F(Map2DProceduresTest, NamedPointsOfThePlanAreLabelledAsUserPoints) {
    ProcsLeg* alpha = leg("Direct: ALPHA1", across(100, 0, 100));
    alpha->locate(procsAt(300, 300));
    alpha->setLocationName("ALPHA1");
    ProcsLeg* bravo = leg("Direct: BRAVO2", across(100, 0, 100));
    bravo->locate(procsAt(500, 200));
    bravo->setLocationName("BRAVO2");
    ProcsLeg* tapped = leg("Direct: User Position", across(100, 0, 100));
    tapped->locate(procsAt(400, 300));
    ProcsLeg* far = leg("Direct: FAR", across(100, 0, 100));
    far->locate(procsAt(3000, 300));
    far->setLocationName("FAR");
    leg("no location", across(300, 0, 900))->setLocationName("NONE");
    map.currentDegAreaOverScreenArea = 0.001;
    // Drawn straight onto the screen (the view's area), and into render targets (their grid, here
    // the view's area too).
    map.gridWest = 5.0;
    map.gridEast = 15.0;
    map.gridNorth = 52.5;
    map.gridSouth = 47.5;
    for (const bool rtt : {false, true}) {
        SCOPED_TRACE(rtt ? "render targets" : "direct");
        map.useRTT = rtt;
        map.labels.clear();
        map.queueProcedureLocationLabels();
        std::map<std::wstring, ChartPosition> shown;
        for (const Map2D::RGDContent& label : map.labels) {
            shown[label.text] = label.position;
            EXPECT_EQ(label.colour.color, 0xFFC900D0u);
            EXPECT_EQ(label.backgroundColour.color, 0xFFC8C8C8u);
        }
        ASSERT_EQ(shown.size(), 2u);
        for (const auto& [name, at] : {std::pair<std::wstring, ChartPosition>{L"ALPHA1", procsAt(300, 300)},
                                       {L"BRAVO2", procsAt(500, 200)}}) {
            EXPECT_DOUBLE_EQ(shown[name].longitude, at.longitude);
            EXPECT_DOUBLE_EQ(shown[name].latitude, at.latitude);
        }
    }
}

// A frame drawn straight onto the screen queues them with the chart's labels.
TEST_F(Map2DProceduresTest, AFrameLabelsTheNamedPointsOfThePlan) {
    ProcsLeg* alpha = leg("Direct: ALPHA1", across(100, 0, 100));
    alpha->locate(procsAt(500, 250));
    alpha->setLocationName("ALPHA1");
    map.useRTT = false;
    map.render(irr::core::rect<int>(0, 0, 1000, 500));
    int named = 0;
    for (const Map2D::RGDContent& label : map.labels) named += label.text == L"ALPHA1" ? 1 : 0;
    EXPECT_EQ(named, 1);
}

TEST_F(Map2DProceduresTest, ClosestProcedureIsTheCourseNearestToThePoint) {
    leg("flown", across(200, 0, 900));
    ProcsLeg* a = leg("a", across(210, 0, 900));
    ProcsLeg* b = leg("b", {procsPoint(100, 100), procsPoint(100, 400)});  // north to south
    ProcsLeg* empty = leg("empty", {});
    procedures.setCurrentProcedure(1);
    struct Case {
        float x, y;
        IProcedure* found;
        IProcedure* next;
    };
    const Case cases[] = {
        {500, 205, a, b},        // beside a segment's middle
        {103, 300, b, empty},  // b lies nearer than a
        {500, 240, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        IProcedure* next = nullptr;
        EXPECT_EQ(map.getClosestProcedure({c.x, c.y}, map.pickRadius, &next), c.found) << c.x << "," << c.y;
        EXPECT_EQ(next, c.next);
    }
    map.options.succeedingProcedures = false;
    EXPECT_EQ(map.getClosestProcedure({500, 205}, map.pickRadius, nullptr), nullptr);
}

// ---- Snapping ----

TEST_F(Map2DProceduresTest, SnapTakesTheNearestElementADirectToCanLeadToWithinThePickRadius) {
    // The candidates lie within 5 NM (about 13 pixels east at this scale) of the drag point.
    chart.add(1, IChartElement::AIRPORT, procsAt(512.4, 250), "NEAR");    // 12.4 px
    chart.add(2, IChartElement::VOR, procsAt(494, 250), "MISS");          // 6 px, the renderer misses it
    chart.add(3, IChartElement::OBSTRUCTION, procsAt(500, 252), "OBST");  // 2 px, no direct-to to it
    renderer.missed.insert(2);
    map.dragPos.set(500.f, 250.f);
    map.determineDragPosAndSnap();
    EXPECT_EQ(map.snappedElement, 1);
    EXPECT_NEAR(map.dragPos.X, 512.4f, 1e-3) << "the finger moves onto the element";
    EXPECT_DOUBLE_EQ(map.dragTarget.longitude, chart.elements[1]->getPosition().longitude);
    // The hit test gets the element's own point, rounded; the obstruction is never tested.
    ASSERT_EQ(renderer.hitTests.size(), 2u);
    EXPECT_EQ(renderer.hitTests[0], irr::core::vector2d<int>(512, 250));
    EXPECT_EQ(renderer.hitTests[1], irr::core::vector2d<int>(494, 250));

    // Within 5 NM but beyond the pick radius: no snap, the target lies under the finger.
    map.pickRadius = 12.f;
    map.dragPos.set(500.f, 250.f);
    map.determineDragPosAndSnap();
    EXPECT_EQ(map.snappedElement, -999999999);
    EXPECT_NEAR(map.dragTarget.longitude, 10.0, 1e-9);
    EXPECT_NEAR(map.dragTarget.latitude, 50.0, 1e-9);
    EXPECT_FLOAT_EQ(map.dragPos.X, 500.f);
}

// ---- Grab, drop and garbage ----

TEST_F(Map2DProceduresTest, GrabPrefersALocationToACourseAndRemembersTheMode) {
    ProcsLeg* a = leg("a", across(250, 0, 900));
    ProcsLeg* b = leg("b", across(100, 0, 900));
    b->locate(procsAt(500, 260));
    procedures.setCurrentProcedure(0);
    map.viewMode = Map2D::INTERACTIVE;
    ASSERT_TRUE(map.grabProcedure({500, 252}));
    EXPECT_EQ(map.draggedProcedure, b) << "a's course is nearer, but a location wins";
    EXPECT_TRUE(map.dragExisting);
    EXPECT_EQ(map.nextProcedure, nullptr);
    EXPECT_EQ(map.viewMode, Map2D::IDLE);
    EXPECT_EQ(map.modeBeforeDrag, Map2D::INTERACTIVE);
    map.dropProcedure({2000, 2000});  // outside the panel: nothing changes
    EXPECT_EQ(map.viewMode, Map2D::INTERACTIVE);
    EXPECT_EQ(map.draggedProcedure, nullptr);

    ASSERT_TRUE(map.grabProcedure({300, 245}));
    EXPECT_EQ(map.draggedProcedure, a);
    EXPECT_FALSE(map.dragExisting);
    EXPECT_EQ(map.nextProcedure, b);
    map.dropProcedure({2000, 2000});
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b"}));

    EXPECT_FALSE(map.grabProcedure({300, 150})) << "nothing near";
    EXPECT_EQ(map.viewMode, Map2D::INTERACTIVE);
    map.options.succeedingProcedures = false;
    EXPECT_FALSE(map.grabProcedure({500, 252}));
}

TEST_F(Map2DProceduresTest, DropMovesTheLocationOrInsertsADirectToAndTheGarbageDeletes) {
    chart.add(9, IChartElement::VOR, procsAt(700, 100), "TGO");
    struct Case {
        const char* what;
        bool existing;        // grab b's location, else a's course
        float dropX, dropY;   // garbage area: the panel's lower right corner
        std::vector<std::string> plan;
        int locationType;     // of the inserted or moved direct-to
        double longitude;
    };
    // The garbage area is 90 x 90 (three quarters of the button width) in the corner.
    const Case cases[] = {
        {"move", true, 300, 400, {"a", "Direct: User Position"}, 1, 8.0},
        {"move onto an element", true, 710, 100, {"a", "Direct: TGO"}, 2, 12.0},
        {"insert", false, 300, 400, {"Direct: User Position", "a", "Direct: User Position"}, 1, 8.0},
        {"insert at an element", false, 705, 95, {"Direct: TGO", "a", "Direct: User Position"}, 2, 12.0},
        {"existing into the garbage", true, 910, 410, {"a"}, -1, 0.0},
        {"existing onto the garbage edge", true, 910, 500, {"a"}, -1, 0.0},
        {"new into the garbage", false, 990, 490, {"a", "Direct: User Position"}, -1, 0.0},
        {"outside the panel", true, 1001, 200, {"a", "Direct: User Position"}, 1, 6.0},
    };
    for (const Case& c : cases) {
        procedures.deleteAllProcedures();
        leg("a", across(250, 0, 900));
        auto* b = new DirectProcedure(procsAt(100, 100), direct);
        procedures.addProcedure(b);
        procedures.setCurrentProcedure(0);
        map.viewMode = Map2D::INTERACTIVE;
        map.longTapCandidate = true;
        ASSERT_TRUE(map.grabProcedure(c.existing ? irr::core::vector2d<int>(100, 100)
                                                 : irr::core::vector2d<int>(300, 251)))
            << c.what;
        map.moveProcedureDrag({static_cast<int>(c.dropX), static_cast<int>(c.dropY)});
        map.dropProcedure({static_cast<int>(c.dropX), static_cast<int>(c.dropY)});
        EXPECT_EQ(names(), c.plan) << c.what;
        EXPECT_EQ(map.viewMode, Map2D::INTERACTIVE) << c.what;
        EXPECT_EQ(map.draggedProcedure, nullptr);
        EXPECT_FALSE(map.longTapCandidate);
        if (c.locationType < 0) continue;
        // The moved one is b; an inserted one stands before the procedure it was pulled from.
        IProcedure* moved = c.existing ? static_cast<IProcedure*>(b) : procedures.getProcedures().front();
        EXPECT_EQ(moved->getLocationType(), c.locationType) << c.what;
        EXPECT_NEAR(moved->getLocationPosition().longitude, c.longitude, 1e-9) << c.what;
        if (!c.existing) {
            EXPECT_EQ(moved->getFactory(), direct);
            EXPECT_EQ(procedures.getCurrentProcedure(), moved) << "pulled out of the current leg";
        }
    }
}

TEST_F(Map2DProceduresTest, AfterADropOtherProceduresOfNoLengthGoButUnmeasuredOnesStay) {
    ProcsLeg* a = leg("a", across(250, 0, 900));
    a->locate(procsAt(900, 250));
    leg("short", {procsPoint(500, 100), procsPoint(500, 100)});
    leg("unmeasured", {});
    procedures.setCurrentProcedure(0);
    ASSERT_TRUE(map.grabProcedure({900, 250}));
    map.dropProcedure({800, 200});
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "unmeasured"}));
}

// ---- The overlay ----

TEST_F(Map2DProceduresTest, OverlayDrawsOnlyInPassOneWhileDragging) {
    leg("a", across(250, 0, 900));
    DrawerRecording rec;
    EXPECT_TRUE(map.renderOnTop(0, {0, 0, 1000, 500}));
    EXPECT_TRUE(map.renderOnTop(1, {0, 0, 1000, 500}));
    EXPECT_TRUE(rec.calls.empty());
    ASSERT_TRUE(map.grabProcedure({300, 250}));
    EXPECT_TRUE(map.renderOnTop(2, {0, 0, 1000, 500}));
    EXPECT_TRUE(rec.calls.empty());
    map.viewMode = Map2D::INTERACTIVE;  // a drag shows only while the map is idle
    EXPECT_TRUE(map.renderOnTop(1, {0, 0, 1000, 500}));
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(Map2DProceduresTest, OverlayDrawsGarbageRubberBandsKnobAndHandle) {
    ManualClock clock(1800000);  // the blink's phase 0: the garbage symbol's level is 250
    ScopedClock scope(clock);
    leg("a", across(250, 100, 900));
    procedures.setCurrentProcedure(0);
    ASSERT_TRUE(map.grabProcedure({300, 251}));  // a new direct-to pulled out of a's course
    map.moveProcedureDrag({400, 300});
    DrawerRecording rec;
    ASSERT_TRUE(map.renderOnTop(1, {10, 20, 1010, 520}));
    EXPECT_EQ(map.garbageRect, irr::core::rect<int>(910, 410, 1000, 500));

    ASSERT_EQ(rec.draws.size(), 3u);  // the garbage, knob and handle
    const Drawer2DCall& bin = rec.draws[0];
    EXPECT_EQ(bin.texture, &garbage);
    EXPECT_EQ(bin.color, irr::video::SColor(255, 250, 250, 250));
    EXPECT_EQ(bin.pos, irr::core::vector2d<irr::f32>(910, 410));
    EXPECT_EQ(bin.size, irr::core::dimension2d<irr::f32>(90, 90));

    // From the course's start to the finger, and from the finger's other end: the same
    // procedure's end, since a new direct-to goes in before it.
    const std::vector<Drawer2DCall> bands = rec.of(Drawer2DCall::DRAW_LINE);
    ASSERT_EQ(bands.size(), 2u);
    for (const Drawer2DCall& band : bands) {
        EXPECT_EQ(band.texture, &line);
        EXPECT_EQ(band.color, irr::video::SColor(0xffff0000));
        EXPECT_FLOAT_EQ(band.width, 7.f);  // 0.0075 of the screen size 960
        EXPECT_EQ(band.to, irr::core::vector2d<irr::f32>(400, 300));
    }
    EXPECT_EQ(bands[0].from, irr::core::vector2d<irr::f32>(100, 250));
    EXPECT_EQ(bands[1].from, irr::core::vector2d<irr::f32>(900, 250));

    const Drawer2DCall& knobDraw = rec.draws[1];
    EXPECT_EQ(knobDraw.texture, &knob);
    EXPECT_EQ(knobDraw.pos, irr::core::vector2d<irr::f32>(400, 300));
    EXPECT_EQ(knobDraw.size, irr::core::dimension2d<irr::f32>(24, 24));
    const Drawer2DCall& handleDraw = rec.draws[2];
    EXPECT_EQ(handleDraw.texture, &handle);
    EXPECT_EQ(handleDraw.size, irr::core::dimension2d<irr::f32>(60, 60));
    EXPECT_EQ(handleDraw.color, irr::video::SColor(0x80ffffff)) << "the dark style's handle tint";
    EXPECT_EQ(rec.calls.back().kind, Drawer2DCall::SET_COLOR);
    EXPECT_EQ(rec.calls.back().color, irr::video::SColor(0xffffffff));

    // The finger on the garbage area's edge turns the symbol red; a small screen keeps the
    // bands 2 pixels wide.
    rec.clear();
    map.dragPos.set(910.4f, 499.6f);
    map.screenSize = 200.0;
    map.renderOnTop(1, {10, 20, 1010, 520});
    EXPECT_EQ(rec.draws[0].color, irr::video::SColor(255, 250, 0, 0));
    for (const Drawer2DCall& band : rec.of(Drawer2DCall::DRAW_LINE)) EXPECT_FLOAT_EQ(band.width, 2.f);
}

TEST_F(Map2DProceduresTest, OverlayOfAnExistingLastPointHasOneBandAndTheSnappedElementsName) {
    chart.add(9, IChartElement::VOR, procsAt(600, 300), "TGO");
    auto* d = new DirectProcedure(procsAt(500, 250), direct);
    procedures.addProcedure(d);
    ASSERT_TRUE(map.grabProcedure({500, 250}));
    map.moveProcedureDrag({605, 300});
    ASSERT_EQ(map.snappedElement, 9);
    map.viewportX = 10;
    map.viewportY = 20;
    map.drawnTexts.clear();
    DrawerRecording rec;
    map.renderOnTop(1, {10, 20, 1010, 520});
    EXPECT_EQ(rec.of(Drawer2DCall::DRAW_LINE).size(), 1u) << "the last point has no following procedure";
    ASSERT_EQ(renderer.drawn.size(), 1u);
    EXPECT_EQ(renderer.drawn[0].index, 9);
    EXPECT_FALSE(renderer.drawn[0].rtt);
    EXPECT_TRUE(renderer.drawn[0].highlight);
    ASSERT_EQ(map.drawnTexts.size(), 1u);
    EXPECT_EQ(map.drawnTexts[0].text, "Title TGO");
    EXPECT_EQ(map.drawnTexts[0].x, 10 + 500);
    EXPECT_EQ(map.drawnTexts[0].colour, irr::video::SColor(0xff000000));
    EXPECT_EQ(map.drawnTexts[0].background, irr::video::SColor(0xf5ffb366));

    // A snapped id the chart does not resolve: neither the element nor its name.
    map.snappedElement = 77;
    renderer.drawn.clear();
    map.drawnTexts.clear();
    map.renderOnTop(1, {10, 20, 1010, 520});
    EXPECT_TRUE(renderer.drawn.empty());
    EXPECT_TRUE(map.drawnTexts.empty());
}

// The viewport on a real driver (the null driver keeps none).
TEST(Map2DProceduresViewport, OnlyPassOneSetsAndRestoresTheViewport) {
    GLTestWindow window({320, 240});
    if (!window.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    MapTestContext context(window.device(), "");
    Map2D map(&context);
    irr::video::IVideoDriver* driver = window.device()->getVideoDriver();
    driver->beginScene(true, true);
    const irr::core::rect<int> panel(10, 20, 200, 120);
    driver->setViewPort(panel);
    EXPECT_TRUE(map.renderOnTop(2, panel));
    EXPECT_EQ(driver->getViewPort(), panel);
    EXPECT_TRUE(map.renderOnTop(1, panel));
    EXPECT_EQ(driver->getViewPort(), irr::core::rect<int>(0, 0, 320, 240));
    driver->endScene();
}
