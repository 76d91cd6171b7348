// The side view: airspace limits as screen rows, the altitude scale, label stacking, the ceiling
// rules (with the flat-sea-level and pinch mends), and, on the null device with profiles handed
// over as the terrain thread hands them, the airspace search over frames, the course line's
// straight-piece ends, altitude handles dragged by the pointer, taps, the mode button and the
// buttons' removal, and the own aircraft with its nose line.
#include <IGUIButton.h>
#include <IGUIEnvironment.h>
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "GaugeProgram.h"
#include "chart/AirspaceElement.h"
#include "common/IniFile.h"
#include "common/UnitConverter.h"
#include "common/flightMath.h"
#include "fusion/Altitude_Data.h"
#include "fusion/Position_Data.h"
#include "panels/GaugeDrawing.h"
#include "panels/PanelManager.h"
#include "panels/SideViewPanel.h"
#include "procedures/IProcedure.h"
#include "procedures/ProcedureManager.h"

namespace side_view_panel_test {

using irr::core::rect;
using irr::core::vector2d;

constexpr double kAutomatic = std::numeric_limits<double>::max();

// n points, terrain heights given, course altitudes and flags given (or none).
std::unique_ptr<PointCall> profile(std::vector<float> heights, std::vector<float> course = {},
                                   std::vector<unsigned char> flags = {}, ITerrainPointCallback* receiver = nullptr) {
    const auto n = static_cast<unsigned>(heights.size());
    auto call = std::make_unique<PointCall>(receiver, n, 1.0, 1000.0 * n);
    call->minHeight = 1e9f;
    call->maxHeight = -1e9f;
    for (unsigned i = 0; i < n; ++i) {
        call->positions[i] = {11.0 + 0.01 * i, 48.0};
        call->heights[i] = heights[i];
        call->courseAltitudes[i] = course.empty() ? 0.0f : course[i];
        call->pointFlags[i] = flags.empty() ? 0 : flags[i];
        call->minHeight = std::min(call->minHeight, heights[i]);
        call->maxHeight = std::max(call->maxHeight, heights[i]);
    }
    return call;
}

TEST(SideViewValues, AirspaceLimitsAsScreenRows) {
    // Terrain 100..500 m, lowest 100; 300 px for 1000 m: 0.3 px per metre.
    auto p = profile({100, 200, 300, 400, 500});
    irr::core::array<int> out;
    const SideAirspace across{1, 1, 3};
    using R = AirspaceElement;
    // Unset limits reach the top and bottom edges.
    for (int unset : {0, -999999}) {
        sideview::fillSideAltitudeArray(true, out, unset, R::MSL, across, p.get(), 300, 1000.0, 1013.25);
        EXPECT_EQ((std::vector<int>{out[0], out[1]}), (std::vector<int>{0, 0}));
        ASSERT_EQ(out.size(), 2u);
        sideview::fillSideAltitudeArray(false, out, unset, R::AGL, across, p.get(), 300, 1000.0, 1013.25);
        EXPECT_EQ((std::vector<int>{out[0], out[1]}), (std::vector<int>{300, 300}));
    }
    // 1000 ft MSL: 304.8 m, 204.8 above lo.
    sideview::fillSideAltitudeArray(true, out, 1000, R::MSL, across, p.get(), 300, 1000.0, 1013.25);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], static_cast<int>(300 - 204.8 * 0.3));
    EXPECT_EQ(out[1], out[0]);
    // 1000 ft AGL follows the terrain of points 1 to 3.
    sideview::fillSideAltitudeArray(true, out, 1000, R::AGL, across, p.get(), 300, 1000.0, 1013.25);
    ASSERT_EQ(out.size(), 3u);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(out[k], static_cast<int>(300 - (100.0 * (k + 2) + 304.8 - 100) * 0.3)) << k;
    // One point inside: the row twice.
    sideview::fillSideAltitudeArray(true, out, 1000, R::AGL, SideAirspace{1, 2, 2}, p.get(), 300, 1000.0, 1013.25);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1], out[0]);
    // FL 65 moves with the sea-level pressure.
    for (double qnh : {1013.25, 990.0, 1030.0}) {
        sideview::fillSideAltitudeArray(true, out, 6500, R::FL, across, p.get(), 3000, 3000.0, qnh);
        EXPECT_EQ(out[0], static_cast<int>(3000 - (convertPressureAltitude2MSL(6500 * 0.3048, qnh) - 100))) << qnh;
    }
}

TEST(SideViewValues, ScaleInThousandsOfFeetOrInTheUnit) {
    // 0 to 3048 m (10000 ft) over 100 px: a tick every 2000 ft from 1000 ft.
    const auto feet = sideview::scaleTicks(0.0, 3048.0, 100, 1);
    ASSERT_EQ(feet.size(), 5u);
    EXPECT_EQ(feet[0].label, L"1");
    EXPECT_EQ(feet[2].label, L"5");
    EXPECT_EQ(feet[2].y, 50);
    const auto metres = sideview::scaleTicks(0.0, 3048.0, 100, 0);
    EXPECT_EQ(metres[2].label, L"1524");
    // A low range: steps of 1000 ft; lowest terrain 500 m: the first tick at 2000 ft.
    const auto low = sideview::scaleTicks(500.0, 1000.0, 100, 1);
    ASSERT_FALSE(low.empty());
    EXPECT_EQ(low[0].label, L"2");
    EXPECT_EQ(low.size(), 2u);  // 2000 and 3000 ft below 3281 ft

    // The panel writes each frame's ticks over the last frame's: fewer, more, another unit and
    // an empty range all come out as from scratch, with nothing left over.
    std::vector<sideview::ScaleTick> reused = feet;
    const auto same = [](const std::vector<sideview::ScaleTick>& a, const std::vector<sideview::ScaleTick>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].y != b[i].y || a[i].label != b[i].label) return false;
        return true;
    };
    sideview::scaleTicksInto(reused, 500.0, 1000.0, 100, 1);
    EXPECT_TRUE(same(reused, low));
    sideview::scaleTicksInto(reused, 0.0, 3048.0, 100, 0);
    EXPECT_TRUE(same(reused, metres));
    sideview::scaleTicksInto(reused, 0.0, 3048.0, 100, 1);
    EXPECT_TRUE(same(reused, feet));
    sideview::scaleTicksInto(reused, 100.0, 100.0, 100, 1);
    EXPECT_TRUE(reused.empty());
}

TEST(SideViewValues, LabelsStackAndStayInside) {
    const rect<int> area(10, 20, 410, 320);
    std::vector<rect<int>> placed;
    sideview::LabelBox box;
    ASSERT_TRUE(sideview::placeLabel(100, 40, 12, 0, area, placed, box));
    EXPECT_EQ(box.box, rect<int>(80, 20, 120, 32));
    placed.push_back(box.box);
    // A label nearly at the same distance starts at the first one's bottom.
    ASSERT_TRUE(sideview::placeLabel(105, 40, 12, 0, area, placed, box));
    EXPECT_EQ(box.box, rect<int>(85, 32, 125, 44));
    placed.push_back(box.box);
    // Far away: back at the top; at the edges: moved inside.
    ASSERT_TRUE(sideview::placeLabel(300, 40, 12, 0, area, placed, box));
    EXPECT_EQ(box.box.UpperLeftCorner.Y, 20);
    ASSERT_TRUE(sideview::placeLabel(12, 40, 12, 0, area, {}, box));
    EXPECT_EQ(box.box.UpperLeftCorner.X, 10);
    ASSERT_TRUE(sideview::placeLabel(405, 40, 12, 0, area, {}, box));
    EXPECT_EQ(box.box.LowerRightCorner.X, 410);
}

// Names along the path as the demo flight met them ("DLE ATROS", "TOMKIHA"): no two boxes come
// nearer than the gap across while they share rows, whichever label came before; one that finds
// no row left in the area is left out.
TEST(SideViewValues, LabelsKeepApartFromEveryLabelPlacedBefore) {
    const rect<int> area(0, 0, 600, 40);  // three rows of 12
    const int gap = 6;
    struct Label {
        int xc, w;
        bool shown;
        int row;  // when shown
    };
    const Label labels[] = {
        {100, 40, true, 0},  // A: 80..120
        {70, 40, true, 1},   // B over A's left: below it
        {145, 40, true, 1},  // 5 px after A (B lies elsewhere, one row down): the row under A
        {300, 40, true, 0},  // 300: alone
        {342, 40, true, 1},  // 2 px after the one at 300 would read as one name: a row down
        {112, 40, true, 2},  // over A and both of its neighbours below: the third row
        {105, 40, false, 0}, // no row left
    };
    std::vector<rect<int>> placed;
    for (const Label& label : labels) {
        SCOPED_TRACE(label.xc);
        sideview::LabelBox box;
        const bool shown = sideview::placeLabel(label.xc, label.w, 12, gap, area, placed, box);
        ASSERT_EQ(shown, label.shown);
        if (!shown) continue;
        EXPECT_EQ(box.box.UpperLeftCorner.Y, 12 * label.row);
        EXPECT_LE(box.box.LowerRightCorner.Y, area.LowerRightCorner.Y);
        for (const rect<int>& other : placed) {
            const bool sharesRows =
                box.box.UpperLeftCorner.Y < other.LowerRightCorner.Y && other.UpperLeftCorner.Y < box.box.LowerRightCorner.Y;
            const bool apart = box.box.UpperLeftCorner.X - other.LowerRightCorner.X > gap ||
                               other.UpperLeftCorner.X - box.box.LowerRightCorner.X > gap;
            EXPECT_TRUE(!sharesRows || apart) << other.UpperLeftCorner.X << ".." << other.LowerRightCorner.X;
        }
        placed.push_back(box.box);
    }
}

// A procedure whose altitude a handle edits.
class Leg : public IProcedure {
public:
    Leg() : IProcedure(nullptr) { locationAltitude = 600.0; }
    void calculateCourseList(ChartPosition, double, double) override {}
    std::string getName() override { return "leg"; }
    int getType() override { return DIRECT; }
    bool isLocationAltitudeMutable() override { return true; }
};

struct SideViewPanelTest : ::testing::Test {
    static GaugeProgram* program;
    static void SetUpTestSuite() { program = new GaugeProgram({}); }
    static void TearDownTestSuite() {
        delete program;
        program = nullptr;
    }
    void SetUp() override {
        context = program->context;
        procedures = context->procedureManager;
        ASSERT_NE(procedures, nullptr);
        savedUnit = context->unitConverter->defaultUnits[units::ALTITUDE];
        context->unitConverter->defaultUnits[units::ALTITUDE] = 1;
    }
    void TearDown() override {
        context->unitConverter->defaultUnits[units::ALTITUDE] = savedUnit;
        procedures->setForceNoFPLPC(false);
    }
    // The procedure manager takes the profile over as from the terrain thread.
    PointCall* hand(std::unique_ptr<PointCall> call) {
        PointCall* raw = call.release();
        raw->receiver = procedures;
        procedures->OnPointCallResult(raw);
        return raw;
    }
    static irr::SEvent mouse(irr::EMOUSE_INPUT_EVENT kind, int x, int y, bool left) {
        irr::SEvent event{};
        event.EventType = irr::EET_MOUSE_INPUT_EVENT;
        event.MouseInput.Event = kind;
        event.MouseInput.X = x;
        event.MouseInput.Y = y;
        event.MouseInput.ButtonStates = left ? irr::EMBSM_LEFT : 0;
        return event;
    }
    static irr::SEvent click(irr::gui::IGUIElement* caller) {
        irr::SEvent event{};
        event.EventType = irr::EET_GUI_EVENT;
        event.GUIEvent.EventType = irr::gui::EGET_BUTTON_CLICKED;
        event.GUIEvent.Caller = caller;
        return event;
    }
    // Frames until the profile's airspaces are found, and one more that draws it.
    void untilSearched(SideViewPanel& panel, PointCall* call) {
        for (int frame = 0; frame < 1000 && !call->isFillingFinished(); ++frame) panel.render(area);
        ASSERT_TRUE(call->isFillingFinished());
        panel.render(area);
    }
    Context* context = nullptr;
    ProcedureManager* procedures = nullptr;
    unsigned savedUnit = 1;
    const rect<int> area{0, 0, 500, 300};
};
GaugeProgram* SideViewPanelTest::program = nullptr;

TEST_F(SideViewPanelTest, CeilingRulesAndTheirMends) {
    SideViewPanel panel(context);
    // Recompute: terrain 100..500 gives 700; an aircraft at 1000 m gives 1500.
    panel.updateCeiling(500, 100, false, 0);
    EXPECT_DOUBLE_EQ(panel.getCeiling(), 700);
    panel.OnProcedureChanged();
    panel.updateCeiling(500, 100, true, 1000);
    EXPECT_DOUBLE_EQ(panel.getCeiling(), 1500);
    // Above 121920 m: shrinks by 1.5 a frame; close above the ground: grows by 1.5.
    panel.setCeiling(200000);
    panel.updateCeiling(500, 100, true, 1000);
    EXPECT_DOUBLE_EQ(panel.getCeiling(), 200000 / 1.5);
    panel.setCeiling(100);
    panel.updateCeiling(500, 90, true, 1000);
    EXPECT_DOUBLE_EQ(panel.getCeiling(), 150);
    // Flat sea level without altitude: the recompute gives 0 = lo, which 1.5 never lifts; the
    // range stays 20 m. A ceiling that is no number is reset alike.
    panel.OnProcedureChanged();
    panel.updateCeiling(0, 0, false, 0);
    EXPECT_DOUBLE_EQ(panel.getCeiling(), 20);
    panel.setCeiling(std::numeric_limits<double>::quiet_NaN());
    panel.updateCeiling(0, 0, false, 0);
    EXPECT_DOUBLE_EQ(panel.getCeiling(), 20);
    // A pinch: twice the start distance halves the ceiling; fingers from one point do nothing.
    panel.render(area);
    const auto touch = [&](int id, irrcompat::ETOUCH_INPUT_EVENT kind, int x, int y) {
        irrcompat::STouchInput t;
        t.ID = id;
        t.X = x;
        t.Y = y;
        t.Event = kind;
        return panel.processTouch(t);
    };
    panel.setCeiling(4000);
    EXPECT_FALSE(touch(0, irrcompat::ETIE_PRESSED_DOWN, 200, 100));
    EXPECT_FALSE(touch(1, irrcompat::ETIE_PRESSED_DOWN, 300, 100));
    touch(1, irrcompat::ETIE_MOVED, 400, 100);
    EXPECT_DOUBLE_EQ(panel.getCeiling(), 2000);
    touch(0, irrcompat::ETIE_LEFT_UP, 200, 100);
    touch(1, irrcompat::ETIE_LEFT_UP, 400, 100);
    touch(0, irrcompat::ETIE_PRESSED_DOWN, 200, 100);
    touch(1, irrcompat::ETIE_PRESSED_DOWN, 200, 100);
    touch(1, irrcompat::ETIE_MOVED, 300, 100);
    EXPECT_DOUBLE_EQ(panel.getCeiling(), 2000);
    EXPECT_TRUE(touch(0, irrcompat::ETIE_LEFT_UP, 900, 900));
    touch(1, irrcompat::ETIE_LEFT_UP, 300, 100);
}

TEST_F(SideViewPanelTest, NewProfileIsSearchedOverFramesAndShownWhenComplete) {
    SideViewPanel panel(context);
    // A profile with a climb and a level piece, then one without a course (vertical situation).
    PointCall* climb = hand(profile({0, 0, 0, 0, 0, 0, 0, 0, 1000}, {100, 200, 300, 400, 400, 400, 400, 400, 400}));
    DrawerRecording rec;
    untilSearched(panel, climb);
    rec.clear();
    panel.render(area);
    // Only the ends of straight pieces: the first point, the top of the climb, the last point.
    const auto polygons = rec.of(Drawer2DCall::DRAW_POLYGON);
    ASSERT_EQ(polygons.size(), 1u);
    ASSERT_EQ(polygons[0].points.size(), 3u);
    EXPECT_FLOAT_EQ(polygons[0].points[0].X, 0.f);
    // Across the drawing area, which leaves the scale's numbers a column of their own.
    const auto drawn = static_cast<float>(panel.getDrawingArea().getWidth());
    EXPECT_LT(drawn, 500.f);
    EXPECT_FLOAT_EQ(polygons[0].points[1].X, 3.f / 9 * drawn);
    EXPECT_FLOAT_EQ(polygons[0].points[2].X, 8.f / 9 * drawn);
    const double range = panel.getCeiling();  // lowest terrain 0
    EXPECT_NEAR(polygons[0].points[1].Y, 300 - 400 * 300 / range, 1e-3);

    PointCall* flat = hand(profile({0, 0, 0, 0, 0, 0, 0, 0, 1000}));
    // First frame: the previous profile stays, the search waits a frame.
    rec.clear();
    panel.render(area);
    EXPECT_EQ(rec.of(Drawer2DCall::DRAW_POLYGON).size(), 1u);
    EXPECT_TRUE(panel.isFillStarted());
    EXPECT_FALSE(flat->isFilled());
    // Then prepared and searched (a little every frame), still with the old picture.
    for (int frame = 0; frame < 1000 && !flat->isFillingFinished(); ++frame) {
        rec.clear();
        panel.render(area);
        EXPECT_TRUE(flat->isFilled());
        EXPECT_EQ(rec.of(Drawer2DCall::DRAW_POLYGON).size(), 1u);
    }
    ASSERT_TRUE(flat->isFillingFinished());
    // Third: the new profile, which has no course line.
    rec.clear();
    panel.render(area);
    EXPECT_TRUE(rec.of(Drawer2DCall::DRAW_POLYGON).empty());
    EXPECT_TRUE(rec.of(Drawer2DCall::DRAW_LINE).size() >= 1u);  // scale ticks only
    for (const Drawer2DCall& line : rec.of(Drawer2DCall::DRAW_LINE))
        EXPECT_NE(line.texture, program->image("media/course.png"));
}

TEST_F(SideViewPanelTest, HandlesDraggedInStepsMadeAutomaticSidewaysAndTaps) {
    SideViewPanel panel(context);
    Leg leg;
    auto p = profile({0, 250, 500, 750, 1000});
    p->altitudeHandles.push_back({2, &leg, 600.0});
    PointCall* call = hand(std::move(p));
    untilSearched(panel, call);
    // Ceiling 1500 m over 300 px: 5 m a pixel; the handle at two fifths of the drawing area,
    // y 300 - 600 / 5.
    ASSERT_DOUBLE_EQ(panel.getCeiling(), 1500);
    // (Found again after each frame: the scale's column is as wide as its numbers in the unit.)
    const auto handleX = [&panel] {
        return panel.getDrawingArea().UpperLeftCorner.X + panel.getDrawingArea().getWidth() * 2 / 5;
    };
    int x = handleX();
    EXPECT_FALSE(panel.processEvent(mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, x + 5, 175, true)));
    ASSERT_NE(panel.getSelectedHandle(), nullptr);
    // 735 m: whole 250 ft (2500 ft = 762 m).
    panel.processEvent(mouse(irr::EMIE_MOUSE_MOVED, x + 5, 153, true));
    EXPECT_NEAR(call->altitudeHandles.front().locationAltitude, 2500 * 0.3048, 1e-9);
    panel.processEvent(mouse(irr::EMIE_LMOUSE_LEFT_UP, x + 5, 153, false));
    EXPECT_NEAR(leg.getLocationAltitude(), 2500 * 0.3048, 1e-9);
    EXPECT_EQ(panel.getSelectedHandle(), nullptr);
    EXPECT_FALSE(panel.areButtonsShown());  // a drag, not a tap

    // Metres: whole 100 m. Released within 1 m of the procedure's altitude: nothing changes,
    // and the press was a tap: the buttons show.
    context->unitConverter->defaultUnits[units::ALTITUDE] = 0;
    panel.render(area);
    x = handleX();
    panel.processEvent(mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, x, 148, true));
    ASSERT_NE(panel.getSelectedHandle(), nullptr);
    panel.processEvent(mouse(irr::EMIE_MOUSE_MOVED, x, 160, true));
    EXPECT_DOUBLE_EQ(call->altitudeHandles.front().locationAltitude, 700);
    panel.processEvent(mouse(irr::EMIE_MOUSE_MOVED, x, 148, true));
    EXPECT_DOUBLE_EQ(call->altitudeHandles.front().locationAltitude, 800);
    leg.setLocationAltitude(800.5);
    EXPECT_FALSE(panel.processEvent(mouse(irr::EMIE_LMOUSE_LEFT_UP, x, 148, false)));
    EXPECT_DOUBLE_EQ(leg.getLocationAltitude(), 800.5);
    EXPECT_TRUE(panel.areButtonsShown());
    EXPECT_TRUE(panel.getButton(SideViewPanel::ZOOM_IN)->isVisible());
    EXPECT_FALSE(panel.getButton(SideViewPanel::MODE)->isVisible());  // no flight plan

    // More than twice the handle size sideways: automatic, for the handle and its procedure.
    panel.render(area);
    x = handleX();
    panel.processEvent(mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, x, 140, true));
    ASSERT_NE(panel.getSelectedHandle(), nullptr);
    panel.processEvent(mouse(irr::EMIE_MOUSE_MOVED, x + 2 * panel.getHandleSize() + 1, 140, true));
    EXPECT_EQ(panel.getSelectedHandle(), nullptr);
    EXPECT_EQ(call->altitudeHandles.front().locationAltitude, kAutomatic);
    EXPECT_EQ(leg.getLocationAltitude(), kAutomatic);
    panel.processEvent(mouse(irr::EMIE_LMOUSE_LEFT_UP, x + 60, 140, false));

    // A handle of a profile that is no longer the newest is never touched: the automatic handle
    // sits on the course altitude 0, the bottom edge.
    leg.setLocationAltitude(600);
    panel.processEvent(mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, x, 298, true));
    ASSERT_NE(panel.getSelectedHandle(), nullptr);
    hand(profile({0, 0}));
    panel.processEvent(mouse(irr::EMIE_MOUSE_MOVED, x + 3 * panel.getHandleSize(), 120, true));
    panel.processEvent(mouse(irr::EMIE_LMOUSE_LEFT_UP, x, 120, false));
    EXPECT_EQ(call->altitudeHandles.front().locationAltitude, kAutomatic);
    EXPECT_EQ(leg.getLocationAltitude(), 600);
}

TEST_F(SideViewPanelTest, ModeButtonMessagesAndNoButtonLeftBehind) {
    irr::gui::IGUIElement* root = context->device->getGUIEnvironment()->getRootGUIElement();
    const size_t before = root->getChildren().size();
    {
        SideViewPanel panel(context);
        EXPECT_EQ(root->getChildren().size(), before + 7);
        EXPECT_STREQ(panel.getButton(SideViewPanel::MODE)->getText(), L"FPL");
        for (const bool vs : {true, false}) {
            EXPECT_FALSE(panel.processEvent(click(panel.getButton(SideViewPanel::MODE))));
            EXPECT_EQ(procedures->getForceNoFPLPC(), vs);
            EXPECT_STREQ(panel.getButton(SideViewPanel::MODE)->getText(), vs ? L"VS" : L"FPL");
            const PanelManager::MessageContent* message = context->panelManager->getMessage(&panel);
            ASSERT_NE(message, nullptr);
            EXPECT_EQ(message->text, vs ? L"Switched to vertical situation mode. Please wait..."
                                        : L"Switched to flightplan mode. Please wait...");
            EXPECT_EQ(message->duration, 5000);
        }
        // Zoom buttons: by 1.5; extend toggles.
        panel.setCeiling(3000);
        panel.processEvent(click(panel.getButton(SideViewPanel::ZOOM_IN)));
        EXPECT_DOUBLE_EQ(panel.getCeiling(), 2000);
        panel.processEvent(click(panel.getButton(SideViewPanel::ZOOM_OUT)));
        EXPECT_DOUBLE_EQ(panel.getCeiling(), 3000);
        panel.processEvent(click(panel.getButton(SideViewPanel::EXTEND)));
        EXPECT_TRUE(panel.isExtended());
        EXPECT_STREQ(panel.getButton(SideViewPanel::EXTEND)->getText(), L"<-");
        context->panelManager->removeMessage(&panel);
    }
    EXPECT_EQ(root->getChildren().size(), before);
}

// The own aircraft stands at its altitude over its nearest point, and its nose is a thin line
// from it along the path: the nose picture is drawn as a band twice the symbol's height, so
// only a few rows in the middle of that band may show.
TEST_F(SideViewPanelTest, OwnAircraftWithAThinNoseLine) {
    SensorRig rig(context);
    auto* sensor = new FakeSensor("fix");
    sensor->add(new Position_Data(11.01, 48.0, 0));  // the profile's point 1
    sensor->add(new Altitude_Data(600.0, 0));
    rig.load({sensor}, {{ISensorData::POSITION, 1}, {ISensorData::ALTITUDE, 1}});
    SideViewPanel panel(context);
    PointCall* call = hand(profile({0, 250, 500, 750, 1000}));  // 5000 m long
    const double savedNose = context->panelManager->getMapNoseLength();
    context->panelManager->setMapNoseLength(2500.0);  // half the path: 250 px
    untilSearched(panel, call);
    DrawerRecording rec;
    panel.render(area);
    context->panelManager->setMapNoseLength(savedNose);

    irr::video::ITexture* plane = program->image("media/plane_side.png");
    irr::video::ITexture* noseTexture = program->image("media/nose.png");
    const Drawer2DCall* symbol = nullptr;
    for (const Drawer2DCall& draw : rec.draws)
        if (draw.texture == plane) symbol = &draw;
    ASSERT_NE(symbol, nullptr);
    // Ceiling 1500 m over 300 px: 600 m is row 180; point 1 of 5 is a fifth across the drawing area.
    const auto across = static_cast<float>(panel.getDrawingArea().getWidth());
    EXPECT_FLOAT_EQ(symbol->pos.X, static_cast<float>(std::lround(across / 5)));
    EXPECT_FLOAT_EQ(symbol->pos.Y, 180.f);
    std::vector<Drawer2DCall> noses;
    for (const Drawer2DCall& line : rec.of(Drawer2DCall::DRAW_LINE))
        if (line.texture == noseTexture) noses.push_back(line);
    ASSERT_EQ(noses.size(), 1u);
    const Drawer2DCall& nose = noses[0];
    EXPECT_EQ(nose.from, symbol->pos);
    EXPECT_FLOAT_EQ(nose.to.X, symbol->pos.X + static_cast<float>(std::lround(across / 2)));
    EXPECT_FLOAT_EQ(nose.to.Y, 180.f);

    // The rows of the band that show (nearest texel across the band, opaque above half).
    irr::video::IImage* image =
        context->device->getVideoDriver()->createImageFromFile(context->getPath("media/nose.png").c_str());
    ASSERT_NE(image, nullptr);
    const auto band = static_cast<int>(nose.width);
    const irr::core::dimension2d<irr::u32> texels = image->getDimension();
    int shown = 0;
    double middle = 0;
    for (int j = 0; j < band; ++j) {
        const auto row = static_cast<irr::u32>((j + 0.5) / band * texels.Height);
        if (image->getPixel(texels.Width / 2, row).getAlpha() <= 128) continue;
        ++shown;
        middle += j + 0.5;
    }
    image->drop();
    ASSERT_GT(shown, 0);
    EXPECT_LE(shown, symbol->size.Height / 3) << "a band " << shown << " px thick, not a line";
    EXPECT_NEAR(middle / shown, band / 2.0, 1.0);  // on the aircraft's altitude
}

// Without a current position the view says so: over a profile straight ahead (no flight plan),
// which was taken at an earlier place, that it is not current; along a plan only that there is
// no position. Where the sentence does not fit the panel, its first words; with a current
// position nothing is said and the aircraft is drawn.
TEST_F(SideViewPanelTest, SaysThereIsNoPositionWhileItIsNotCurrent) {
    SensorRig rig(context);
    auto* sensor = new FakeSensor("fix");
    sensor->add(new Position_Data(11.01, 48.0, 0));
    sensor->add(new Altitude_Data(600.0, 0));
    rig.load({sensor}, {{ISensorData::POSITION, 1}, {ISensorData::ALTITUDE, 1}});
    SideViewPanel panel(context);
    untilSearched(panel, hand(profile({0, 250, 500, 750, 1000})));
    irr::video::ITexture* plane = program->image("media/plane_side.png");
    struct Case {
        const char* what;
        bool current;
        bool plan;
        int width;
        std::wstring said;  // empty: nothing
    };
    const Case cases[] = {
        {"a current position", true, false, 500, L""},
        {"straight ahead", false, false, 500, L"No position: profile not current"},
        {"along a flight plan", false, true, 500, L"No position"},
        {"straight ahead in a narrow panel", false, false, 250, L"No position"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sensor->silentTypes.clear();
        if (!c.current) sensor->silentTypes.insert(ISensorData::POSITION);
        if (c.plan) procedures->addProcedure(new Leg());
        const rect<int> r(0, 0, c.width, 300);
        std::vector<gauge::TextDraw> texts;
        DrawRecording rec;
        gauge::textRecorder = &texts;
        panel.render(r);
        gauge::textRecorder = nullptr;
        if (c.plan) procedures->deleteAllProcedures();
        std::vector<std::wstring> said;
        for (const gauge::TextDraw& t : texts)
            if (t.text.rfind(L"No position", 0) == 0) {
                said.push_back(t.text);
                EXPECT_TRUE(t.rect.UpperLeftCorner.X >= 0 && t.rect.LowerRightCorner.X <= c.width &&
                            t.rect.UpperLeftCorner.Y >= 0 && t.rect.LowerRightCorner.Y <= 300);
            }
        EXPECT_EQ(said, c.said.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{c.said});
        bool aircraft = false;
        for (const Drawer2DCall& draw : rec.draws) aircraft = aircraft || draw.texture == plane;
        EXPECT_EQ(aircraft, c.current);
    }
}

TEST(SideViewValues, GotoPosTextsReadBackEqual) {
    // The map reads the texts back: six significant digits would put it up to 100 m off.
    for (double v : {11.123456789012, -179.99999912, 48.000000001})
        EXPECT_EQ(std::stod(roundTripNumberText(v)), v);
}

}  // namespace side_view_panel_test
