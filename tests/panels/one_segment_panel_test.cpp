// The one-value panel: the value texts of its types from scripted sensors, the time texts against
// python's datetime, its factory's settings, the text boxes of the looks, and the background
// texture the one-value panels share while they come and go.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "GaugeProgram.h"
#include "common/UnitConverter.h"
#include "fusion/Altitude_Data.h"
#include "fusion/GPS_Data.h"
#include "fusion/GroundSpeed_Data.h"
#include "fusion/Heading_Data.h"
#include "fusion/Position_Data.h"
#include "fusion/Pressure_Data.h"
#include "fusion/Temperature_Data.h"
#include "panels/OneSegmentPanel.h"
#include "procedures/DirectProcedure.h"
#include "procedures/ProcedureManager.h"

namespace one_segment_panel_test {

using irr::core::rect;
using irr::video::SColor;

struct OneSegmentPanelTest : ::testing::Test {
    static GaugeProgram* program;
    static void SetUpTestSuite() { program = new GaugeProgram({}); }
    static void TearDownTestSuite() {
        delete program;
        program = nullptr;
    }
    void SetUp() override { saved = *context->unitConverter; }
    void TearDown() override {
        *context->unitConverter = saved;
        context->skin->setMode(Skin::MODERN_DARK);
    }

    // The label and value a panel of the type shows now.
    std::pair<std::wstring, std::wstring> texts(OneSegmentPanel::SegmentType type) {
        OneSegmentPanel panel(context, SColor(255, 0, 0, 128), type, false, false, true);
        std::pair<std::wstring, std::wstring> shown;
        panel.calcTexts(shown.first, shown.second);
        return shown;
    }

    Context* context = program->context;
    units::UnitConverter saved{true};
};
GaugeProgram* OneSegmentPanelTest::program = nullptr;

// Values of scripted records in the display units; a record whose sensor has fallen silent is
// no reading.
TEST_F(OneSegmentPanelTest, ValuesOfTheRecordsInDisplayUnits) {
    SensorRig rig(context);
    auto* sensor = new FakeSensor("all");
    auto* gps = sensor->add(new GPS_Data());
    gps->satellites = -1;
    gps->dateAvail = false;
    sensor->add(new GroundSpeed_Data(101.4, 0));
    sensor->add(new Altitude_Data(1000.0, 0));
    auto* outside = sensor->add(new Pressure_Data(29.921 / 0.02953, false, 0));
    sensor->add(new Temperature_Data(-300.0, false, 0));
    sensor->add(new Temperature_Data(21.5, true, 0));
    rig.load({sensor}, {{ISensorData::GPS, 1},
                        {ISensorData::GROUND_SPEED, 1},
                        {ISensorData::ALTITUDE, 1},
                        {ISensorData::OUTSIDE_PRESSURE, 1},
                        {ISensorData::INSIDE_TEMPERATURE, 1},
                        {ISensorData::OUTSIDE_TEMPERATURE, 1}});
    units::UnitConverter& u = *context->unitConverter;
    u.defaultUnits[units::PRESSURE] = 0;     // inHg
    u.defaultUnits[units::ALTITUDE] = 1;     // ft
    u.defaultUnits[units::SPEED] = 3;        // km/h
    u.defaultUnits[units::TEMPERATURE] = 1;  // Fahrenheit
    using P = OneSegmentPanel;
    const struct {
        P::SegmentType type;
        const wchar_t* label;
        const wchar_t* value;
    } cases[] = {
        {P::SATCOUNT, L"#Sats", L"-"},
        {P::DATE, L"Date", L"n/A"},
        {P::POSITION, L"Pos", L"n/A"},
        {P::GROUNDSPEED, L"GS:", L"188"},  // 101.4 kt = 187.79 km/h
        {P::ALTITUDE, L"Alt MSL:", L"3281"},
        {P::PRESSURE_OUTSIDE, L"Pout [Hg]", L"29.92"},
        {P::PRESSURE_INSIDE, L"Pin [Hg]", L"n/A"},
        {P::TEMPERATURE_OUTSIDE, L"OAT [\u00b0F]", L"n/A"},  // -300 °C
        {P::TEMPERATURE_INSIDE, L"IAT [\u00b0F]", L"71"},    // 70.7 °F
        {P::PRESSURE_ALTITUDE, L"P.Alt", L"0"},
        {P::ETE, L"ETE", L"n/A"},  // no procedure with a time en route
        {P::BEARING, L"Bearing", L"n/A"},  // the null procedure's bearing 0 is no reading
        {P::NEXTWPT, L"Next", L"-"},
        {P::HEADING, L"Track", L"n/A"},  // no heading record
    };
    for (const auto& c : cases) {
        const auto shown = texts(c.type);
        EXPECT_EQ(shown.second, c.value) << OneSegmentPanel::typeNames[c.type];
        EXPECT_EQ(shown.first, c.label) << OneSegmentPanel::typeNames[c.type];
    }
    u.defaultUnits[units::PRESSURE] = 1;  // mbar
    outside->pressure = 1013.25;
    EXPECT_EQ(texts(P::PRESSURE_OUTSIDE).second, L"1013");
    gps->satellites = 7;
    gps->dateAvail = true;
    gps->day = 5;
    gps->month = 3;
    gps->year = 2026;
    EXPECT_EQ(texts(P::SATCOUNT).second, L"7");
    EXPECT_EQ(texts(P::DATE).second, L"03/05/2026");
    // The receiver falls silent: its records stay, none is a reading (ALTITUDE too, instead of
    // the manager's -1 m converted).
    sensor->silent = true;
    for (P::SegmentType type : {P::SATCOUNT, P::DATE, P::GROUNDSPEED, P::ALTITUDE, P::PRESSURE_OUTSIDE,
                                P::TEMPERATURE_INSIDE, P::PRESSURE_ALTITUDE})
        EXPECT_EQ(texts(type).second, L"n/A") << OneSegmentPanel::typeNames[type];
}

// A GNSS-only source without a fix publishes -1 for the track and the ground speed it does not
// know; the panels show no reading, not "-1°" and "-1".
TEST_F(OneSegmentPanelTest, UnknownTrackAndGroundSpeedAreNoReading) {
    SensorRig rig(context);
    auto* sensor = new FakeSensor("gnss only");
    auto* heading = sensor->add(new Heading_Data(-1.0, 0));
    auto* gs = sensor->add(new GroundSpeed_Data(-1.0, 0));
    rig.load({sensor}, {{ISensorData::HEADING, 1}, {ISensorData::GROUND_SPEED, 1}});
    EXPECT_EQ(texts(OneSegmentPanel::HEADING).second, L"n/A");
    EXPECT_EQ(texts(OneSegmentPanel::GROUNDSPEED).second, L"n/A");
    heading->heading = 12.4;
    gs->groundSpeed = 0.0;  // standing still is a reading
    EXPECT_EQ(texts(OneSegmentPanel::HEADING).second, L"12\u00b0");
    EXPECT_EQ(texts(OneSegmentPanel::GROUNDSPEED).second, L"0");
}

// Bearing, distance and the times of a direct-to are measured from the own position: they show
// while the position is current and none of them once its source has gone silent (the
// procedure's last values would stand for a place the aircraft has left).
TEST_F(OneSegmentPanelTest, ProcedureValuesOnlyWithACurrentPosition) {
    SensorRig rig(context);
    auto* sensor = new FakeSensor("gnss");
    sensor->add(new Position_Data(11.0, 47.0, 0));
    sensor->add(new GroundSpeed_Data(100.0, 0));
    rig.load({sensor}, {{ISensorData::POSITION, 1}, {ISensorData::GROUND_SPEED, 1}});
    units::UnitConverter& u = *context->unitConverter;
    u.defaultUnits[units::DISTANCE] = 3;  // NM
    ProcedureManager* plan = context->procedureManager;
    auto* direct = new DirectProcedure(ChartPosition{11.0, 47.5}, nullptr);
    plan->addProcedure(direct);
    direct->calculateCourseList(ChartPosition{11.0, 47.0}, 1000.0, 0.0);
    direct->updatePosRelated(ChartPosition{11.0, 47.0}, 1000.0, 100.0, 0.0);
    ASSERT_GT(direct->getLength(), 29.0);
    ASSERT_GT(direct->getETE(), 0);
    using P = OneSegmentPanel;
    const struct {
        P::SegmentType type;
        std::wstring live;
    } cases[] = {
        {P::BEARING, std::to_wstring(static_cast<long long>(direct->getDesiredBearing(context->sensorManager) + 0.5)) +
                         L"\u00b0"},
        {P::DISTANCE, std::to_wstring(std::llround(direct->getLength()))},
        {P::ETE, OneSegmentPanel::clockText(direct->getETE())},
    };
    for (const auto& c : cases) EXPECT_EQ(texts(c.type).second, c.live) << OneSegmentPanel::typeNames[c.type];
    EXPECT_NE(texts(P::ETA).second, L"n/A");
    sensor->silent = true;
    for (P::SegmentType type : {P::BEARING, P::DISTANCE, P::ETE, P::ETA})
        EXPECT_EQ(texts(type).second, L"n/A") << OneSegmentPanel::typeNames[type];
    plan->deleteAllProcedures();
}

// A magnetic bearing just west of north: the true bearing (under a degree) minus the easterly
// variation of the Alps (about 4 degrees) is below zero, which must read as 35x degrees, not as no
// bearing at all.
TEST_F(OneSegmentPanelTest, MagneticBearingJustWestOfNorthIsShown) {
    SensorRig rig(context);
    auto* sensor = new FakeSensor("gnss");
    sensor->add(new Position_Data(11.0, 47.0, 0));
    sensor->add(new Altitude_Data(500.0, 0));
    sensor->add(new Heading_Data(0.0, 0));
    rig.load({sensor}, {{ISensorData::POSITION, 1}, {ISensorData::ALTITUDE, 1}, {ISensorData::HEADING, 1}},
             "trackMode = Magnetic North\n");
    rig.manager.handleMagneticVariation();
    ASSERT_TRUE(rig.manager.isMagneticVariationAvailable());
    ProcedureManager* plan = context->procedureManager;
    auto* direct = new DirectProcedure(ChartPosition{11.01, 47.5}, nullptr);
    plan->addProcedure(direct);
    direct->calculateCourseList(ChartPosition{11.0, 47.0}, 1000.0, 0.0);
    direct->updatePosRelated(ChartPosition{11.0, 47.0}, 1000.0, 100.0, 0.0);
    const double trueBearing = direct->getBearing();
    const double variation = rig.manager.getMagneticVariation();
    ASSERT_GE(trueBearing, 0.0);
    ASSERT_GT(variation, trueBearing + 1.0);
    const double magnetic = 360.0 + trueBearing - variation;
    EXPECT_NEAR(direct->getDesiredBearing(&rig.manager), magnetic, 1e-9);
    EXPECT_EQ(texts(OneSegmentPanel::BEARING).second,
              std::to_wstring(static_cast<long long>(magnetic + 0.5)) + L"\u00b0");
    plan->deleteAllProcedures();
}

TEST_F(OneSegmentPanelTest, PortraitShortensTheAltitudeLabels) {
    const bool was = context->portrait;
    context->portrait = true;
    EXPECT_EQ(texts(OneSegmentPanel::ALTITUDE).first, L"MSL:");
    EXPECT_EQ(texts(OneSegmentPanel::ALTITUDE_AGL).first, L"AGL:");
    context->portrait = was;
    EXPECT_EQ(texts(OneSegmentPanel::ALTITUDE_AGL).first, L"Alt AGL:");
}

// Times en route and of arrival, the arrival across midnight, as python's datetime adds them.
TEST_F(OneSegmentPanelTest, AsPythonsDatetimeAddsThem) {
    EXPECT_EQ(OneSegmentPanel::clockText(37230), L"10:20:30");
    EXPECT_EQ(OneSegmentPanel::clockText(100000), L"27:46:40");
    EXPECT_EQ(OneSegmentPanel::etaText(5400, 23, 30, 0), L"01:00:00");
    if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not available";
    const struct {
        long long ete;
        int h, m, s;
    } cases[] = {{5400, 23, 30, 0}, {0, 0, 0, 0}, {59, 23, 59, 59}, {86400 * 3 + 1, 12, 0, 0}, {37230, 17, 45, 12}};
    std::string script = "import datetime\n";
    for (const auto& c : cases)
        script += "print((datetime.datetime(2026, 12, 31, " + std::to_string(c.h) + ", " + std::to_string(c.m) + ", " +
                  std::to_string(c.s) + ") + datetime.timedelta(seconds=" + std::to_string(c.ete) +
                  ")).strftime('%H:%M:%S'))\n";
    FILE* pipe = popen(("python3 -c \"" + script + "\"").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    for (const auto& c : cases) {
        char line[64] = {};
        ASSERT_NE(std::fgets(line, sizeof line, pipe), nullptr);
        const std::string expected(line, 8);
        EXPECT_EQ(OneSegmentPanel::etaText(c.ete, c.h, c.m, c.s), std::wstring(expected.begin(), expected.end()))
            << c.ete << " after " << c.h << ":" << c.m << ":" << c.s;
    }
    EXPECT_EQ(pclose(pipe), 0);
}

TEST_F(OneSegmentPanelTest, FactoryReadsItsSection) {
    OneSegmentPanelFactory factory(context);
    IniFile ini;
    ini.setFromString("[P]\nColor.R = 300\nColor.G = 17\nType = PRESSURE_ALTITUDE_INSIDE\ndrawRightBorder = 2\n");
    factory.loadSetupFromIni(&ini, "P");
    EXPECT_EQ(factory.getColour(), SColor(255, 300 & 0xFF, 17, 0));
    EXPECT_EQ(factory.getType(), OneSegmentPanel::PRESSURE_ALTITUDE);
    EXPECT_TRUE(factory.getDrawRightBorder());
    EXPECT_FALSE(factory.getDrawBottomBorder());
    // An unknown name (the names are case-sensitive) keeps the type.
    ini.set("P", "Type", "heading");
    factory.loadSetupFromIni(&ini, "P");
    EXPECT_EQ(factory.getType(), OneSegmentPanel::PRESSURE_ALTITUDE);
    ini.set("P", "Type", "ALTITUDE_AGL");
    factory.loadSetupFromIni(&ini, "P");
    std::unique_ptr<IPanel> panel(factory.Create());
    EXPECT_EQ(panel->factory, &factory);
    EXPECT_EQ(static_cast<OneSegmentPanel*>(panel.get())->getType(), OneSegmentPanel::ALTITUDE_AGL);
    EXPECT_EQ(panel->getName(), "OneSegmentPanel");
}

TEST_F(OneSegmentPanelTest, ModernDarkInsetsTheTexts) {
    rect<int> label, value;
    OneSegmentPanel::textBoxes(rect<int>(100, 40, 300, 140), true, label, value);
    EXPECT_EQ(label, rect<int>(115, 47, 285, 90));
    EXPECT_EQ(value, rect<int>(115, 90, 285, 132));
    OneSegmentPanel::textBoxes(rect<int>(100, 40, 300, 140), false, label, value);
    EXPECT_EQ(label, rect<int>(100, 40, 300, 90));
    EXPECT_EQ(value, rect<int>(100, 90, 300, 140));
}

// The background is made once while one-value panels come and go, as long as one of them lives;
// previews never free it.
TEST_F(OneSegmentPanelTest, SharedBackgroundOutlivesEachPanel) {
    context->skin->setMode(Skin::DARK);
    const rect<int> r(0, 0, 200, 100);
    const int before = oneSegment::creations();
    auto first = std::make_unique<OneSegmentPanel>(context, SColor(255, 0, 0, 128), OneSegmentPanel::UTC, false,
                                                   false, false);
    first->render(r);
    EXPECT_EQ(oneSegment::creations(), before + 1);
    auto second = std::make_unique<OneSegmentPanel>(context, SColor(255, 0, 0, 128), OneSegmentPanel::ETA, false,
                                                    false, false);
    OneSegmentPanelFactory factory(context);
    for (int frame = 0; frame < 3; ++frame) {
        second->render(r);
        factory.renderPreview(r);
        if (frame == 0) first.reset();
    }
    EXPECT_EQ(oneSegment::creations(), before + 1);
    ButtonTexture* shared = oneSegment::get(context);
    ASSERT_NE(shared, nullptr);
    EXPECT_NE(shared->getTexture(), nullptr) << "media/onesegment.png did not load";
    second.reset();
    second = std::make_unique<OneSegmentPanel>(context, SColor(255, 0, 0, 128), OneSegmentPanel::ETA, false, false,
                                               false);
    second->render(r);
    EXPECT_EQ(oneSegment::creations(), before + 2);
}

}  // namespace one_segment_panel_test
