// The glide information panel: its value texts, the 30 s averages of its sample histories on the
// test clock, the values its frame draws from sensor records and a flight plan, and the ratio
// dialog answered by button events.
#include <IGUIButton.h>
#include <IGUIEditBox.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "GaugeProgram.h"
#include "aircraft/Aircraft.h"
#include "aircraft/AircraftManager.h"
#include "common/UnitConverter.h"
#include "fusion/Altitude_Data.h"
#include "fusion/GroundSpeed_Data.h"
#include "fusion/Position_Data.h"
#include "fusion/VerticalSpeed_Data.h"
#include "panels/GlideInfoPanel.h"
#include "procedures/DirectProcedure.h"
#include "procedures/ProcedureManager.h"

namespace glide_info_panel_test {

units::UnitConverter metric() {
    units::UnitConverter u(false);
    u.defaultUnits[units::ALTITUDE] = 0;        // m
    u.defaultUnits[units::VERTICAL_SPEED] = 0;  // m/s
    return u;
}

TEST(GlideInfoValues, ArrivalAltitudesAndRatios) {
    const units::UnitConverter m = metric();
    // Ratio 40 from 1000 m: 20 km away arrives 500 m high, 60 km away 500 m short.
    EXPECT_EQ(GlideInfoPanel::calcValues(40, 20000, 1000, 0, 0, true, &m).arrivalUsed, L"+500");
    EXPECT_EQ(GlideInfoPanel::calcValues(40, 60000, 1000, 0, 0, true, &m).arrivalUsed, L"-500");
    // An unset ratio (-1), no flight plan (distance 0): no arrival altitude.
    EXPECT_EQ(GlideInfoPanel::calcValues(-1, 20000, 1000, 0, 0, true, &m).arrivalUsed, L"n/A");
    EXPECT_EQ(GlideInfoPanel::calcValues(40, 0, 1000, 0, 0, true, &m).arrivalUsed, L"n/A");
    // Level: no achieved ratio; a descent of 1 m per 35 m forward: +1:35 and an arrival at it.
    const GlideInfoPanel::Values level = GlideInfoPanel::calcValues(40, 20000, 1000, 30, 0.00005, true, &m);
    EXPECT_EQ(level.current, L"-");
    EXPECT_EQ(level.arrivalNow, L"n/A");
    const GlideInfoPanel::Values gliding = GlideInfoPanel::calcValues(40, 17500, 1000, 35, -1, true, &m);
    EXPECT_EQ(gliding.current, L"+1:35");
    EXPECT_EQ(gliding.arrivalNow, L"+500");
    // A climb: a minus sign and no arrival at it.
    const GlideInfoPanel::Values climbing = GlideInfoPanel::calcValues(40, 17500, 1000, 30, 2, true, &m);
    EXPECT_EQ(climbing.current, L"-1:15");
    EXPECT_EQ(climbing.arrivalNow, L"n/A");
}

TEST(GlideInfoValues, VerticalSpeedInTheUsersUnit) {
    units::UnitConverter u = metric();
    EXPECT_EQ(GlideInfoPanel::calcValues(0, 0, 0, 0, -1.26, true, &u).verticalSpeed, L"-1.3");
    EXPECT_EQ(GlideInfoPanel::calcValues(0, 0, 0, 0, 0.0, true, &u).verticalSpeed, L"+0.0");
    u.defaultUnits[units::VERTICAL_SPEED] = 1;  // ft/min
    EXPECT_EQ(GlideInfoPanel::calcValues(0, 0, 0, 0, -1.27, true, &u).verticalSpeed, L"-250");
    // Without a current vertical speed: no reading.
    EXPECT_EQ(GlideInfoPanel::calcValues(0, 0, 0, 0, 0.0, false, &u).verticalSpeed, L"n/A");
}

TEST(GlideInfoValues, TimeWeightedMeanOverTheWindow) {
    SampleHistory h(0.1, 60.0);
    // A first frame: the one sample held over the whole window.
    h.add(-2.0, 100.0);
    EXPECT_DOUBLE_EQ(h.average(100.0, 30.0), -2.0);
    // Samples closer than 0.1 s are skipped.
    h.add(5.0, 100.05);
    EXPECT_EQ(h.size(), 1u);
    // The window [100, 130]: -2 at its start, a line to 0 at 110, 0 held to 130.
    h.add(0.0, 110.0);
    EXPECT_DOUBLE_EQ(h.average(130.0, 30.0), (-1.0 * 10) / 30);
    // [90, 120]: -2 held from 90 to 100 counts too.
    EXPECT_DOUBLE_EQ(h.average(120.0, 30.0), (-2.0 * 10 - 1.0 * 10) / 30);
    // Samples older than the window are dropped first.
    h.average(150.0, 30.0);
    EXPECT_EQ(h.size(), 0u);
}

struct GlideInfoPanelTest : ::testing::Test {
    static GaugeProgram* program;
    static void SetUpTestSuite() { program = new GaugeProgram({}); }
    static void TearDownTestSuite() {
        delete program;
        program = nullptr;
    }
    static irr::SEvent click(irr::gui::IGUIElement* caller) {
        irr::SEvent event{};
        event.EventType = irr::EET_GUI_EVENT;
        event.GUIEvent.EventType = irr::gui::EGET_BUTTON_CLICKED;
        event.GUIEvent.Caller = caller;
        return event;
    }
    Context* context = program->context;
};
GaugeProgram* GlideInfoPanelTest::program = nullptr;

// The typed ratio is used until 0 (or a text without a number) selects the aircraft's again.
TEST_F(GlideInfoPanelTest, RatioDialog) {
    AircraftManager* manager = context->aircraftManager;
    Aircraft* aircraft = manager->getAircraft(manager->getCurrentAircraftIndex());
    ASSERT_NE(aircraft, nullptr);
    const double saved = aircraft->inverseGlideRatio;
    aircraft->inverseGlideRatio = -1;
    GlideInfoPanel panel(context, irr::video::SColor(255, 0, 0, 128));
    ASSERT_NE(panel.getEditBox(), nullptr);
    ASSERT_NE(panel.getOkButton(), nullptr);
    EXPECT_EQ(panel.ratioInUse(), -1);
    panel.render(irr::core::rect<int>(0, 0, 400, 120));
    EXPECT_STREQ(panel.getRatioButton()->getText(), L"1:-1");
    panel.processEvent(click(panel.getRatioButton()));
    EXPECT_TRUE(panel.getDialog()->isVisible());
    panel.getEditBox()->setText(L" 42x");
    panel.processEvent(click(panel.getOkButton()));
    EXPECT_FALSE(panel.getDialog()->isVisible());
    EXPECT_EQ(panel.ratioInUse(), 42);
    // The button's text follows the ratio in the next frame, and stays while it does not change.
    panel.render(irr::core::rect<int>(0, 0, 400, 120));
    EXPECT_STREQ(panel.getRatioButton()->getText(), L"1:42");
    panel.render(irr::core::rect<int>(0, 0, 400, 120));
    EXPECT_STREQ(panel.getRatioButton()->getText(), L"1:42");
    panel.processEvent(click(panel.getRatioButton()));
    panel.getEditBox()->setText(L"abc");
    panel.processEvent(click(panel.getCancelButton()));
    EXPECT_EQ(panel.ratioInUse(), 42);
    panel.processEvent(click(panel.getRatioButton()));
    panel.processEvent(click(panel.getOkButton()));
    EXPECT_EQ(panel.ratioInUse(), -1);
    aircraft->inverseGlideRatio = 9.35;
    EXPECT_EQ(panel.ratioInUse(), 9);
    panel.render(irr::core::rect<int>(0, 0, 400, 120));
    EXPECT_STREQ(panel.getRatioButton()->getText(), L"1:9");
    aircraft->inverseGlideRatio = saved;
}

// A frame from the records: 70 kt over the ground (36.01 m/s), 1 m/s down, 1000 m high, a
// direct-to 18 km due north (on a sphere of 6371 km, the distance the panel measures within a few
// metres). Achieved 1:36, so the arrival there is 1000 - 18000 / 36.01 = +500 m at it and
// 1000 - 18000 / 40 = +550 m at the aircraft's 1:40. Half the distance, or the ground speed left in
// knots, would read 750 (or 775) and 1:70 instead. A source gone silent leaves no reading.
TEST_F(GlideInfoPanelTest, FrameReadsTheRecordsAndTheFlightPlan) {
    SensorRig rig(context);
    auto* sensor = new FakeSensor("glide");
    sensor->add(new GroundSpeed_Data(70.0, 0));
    sensor->add(new VerticalSpeed_Data(-1.0, 0));
    constexpr double latitude = 47.0, longitude = 11.0, distance = 18000.0;
    sensor->add(new Position_Data(longitude, latitude, 0));
    sensor->add(new Altitude_Data(1000.0, 0));
    rig.load({sensor}, {{ISensorData::POSITION, 1},
                        {ISensorData::ALTITUDE, 1},
                        {ISensorData::GROUND_SPEED, 1},
                        {ISensorData::VERTICAL_SPEED, 1}});
    units::UnitConverter& u = *context->unitConverter;
    const units::UnitConverter saved = u;
    u.defaultUnits[units::ALTITUDE] = 0;        // m
    u.defaultUnits[units::VERTICAL_SPEED] = 0;  // m/s
    Aircraft* aircraft = context->aircraftManager->getAircraft(context->aircraftManager->getCurrentAircraftIndex());
    ASSERT_NE(aircraft, nullptr);
    const double savedRatio = aircraft->inverseGlideRatio;
    aircraft->inverseGlideRatio = 40;
    ProcedureManager* plan = context->procedureManager;
    const double north = distance / 6371000.0 * 180.0 / 3.14159265358979323846;
    plan->addProcedure(new DirectProcedure(ChartPosition{longitude, latitude + north}, nullptr));

    GlideInfoPanel panel(context, irr::video::SColor(255, 0, 0, 128));
    panel.render(irr::core::rect<int>(0, 0, 400, 120));
    const GlideInfoPanel::Values& shown = panel.getShownValues();
    const double groundSpeed = 70.0 * 1852.0 / 3600.0;
    const auto number = [](const std::wstring& text) { return std::wcstod(text.c_str(), nullptr); };
    EXPECT_EQ(shown.current, L"+1:" + std::to_wstring(std::lround(groundSpeed)));
    EXPECT_NEAR(number(shown.arrivalNow), 1000.0 - distance / groundSpeed, 3.0) << shown.arrivalNow;
    EXPECT_NEAR(number(shown.arrivalUsed), 1000.0 - distance / 40.0, 3.0) << shown.arrivalUsed;
    EXPECT_EQ(shown.verticalSpeed, L"-1.0");

    // Silent: half a minute on, nothing of it is averaged or measured from any more.
    sensor->silent = true;
    rig.clock.advanceSecs(31.0);
    panel.render(irr::core::rect<int>(0, 0, 400, 120));
    EXPECT_EQ(shown.current, L"-");
    EXPECT_EQ(shown.arrivalNow, L"n/A");
    EXPECT_EQ(shown.arrivalUsed, L"n/A");
    EXPECT_EQ(shown.verticalSpeed, L"n/A");

    plan->deleteAllProcedures();
    aircraft->inverseGlideRatio = savedRatio;
    u = saved;
}

}  // namespace glide_info_panel_test
