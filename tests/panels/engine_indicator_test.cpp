// The engine gauge: its settings form and value texts, the recorded geometry of the bar and round
// styles for scripted engine records of the Default profile's built-in inputs, the failure flag
// without a current record, and gauges of one factory keeping their own settings.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "GaugeProgram.h"
#include "aircraft/Aircraft.h"
#include "aircraft/AircraftManager.h"
#include "aircraft/EngineSensorIndication.h"
#include "fusion/Engine_Data.h"
#include "panels/EngineIndicator.h"

namespace engine_indicator_test {

using irr::core::rect;
using irr::video::SColor;

struct EngineIndicatorTest : ::testing::Test {
    static GaugeProgram* program;
    static void SetUpTestSuite() { program = new GaugeProgram({"media/aoaPointer.png"}); }
    static void TearDownTestSuite() {
        delete program;
        program = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(aircraft(), nullptr) << "the first start makes the Default profile";
        sensor = new FakeSensor("engine unit");
        record = sensor->add(new Engine_Data());
        rig.load({sensor}, {{ISensorData::ENGINE, 1}});
    }
    Aircraft* aircraft() {
        AircraftManager* m = context->aircraftManager;
        return m != nullptr ? m->getAircraft(m->getCurrentAircraftIndex()) : nullptr;
    }
    // The index of an input of the Default profile.
    int inputIndex(const std::wstring& name) {
        for (size_t i = 0; i < aircraft()->indications.size(); ++i)
            if (aircraft()->indications[i]->getInterfaceName() == name) return static_cast<int>(i);
        return -1;
    }
    // A gauge of the thermocouple T1, which reads tenths of a degree from record slot 14.
    std::unique_ptr<EngineIndicator> gauge(EngineIndicator::Style style, const EngineIndicator::Limits& limits) {
        return std::make_unique<EngineIndicator>(context, nullptr, limits, style, inputIndex(L"T1"));
    }
    // One frame of the gauge at a value of T1, seen by the recording; long enough after the last
    // one that the indication's smoothing has forgotten earlier values.
    void frame(EngineIndicator& g, double value, const rect<int>& r) {
        record->values[14] = static_cast<int16_t>(std::lround(value * 10));
        forget();
        g.render(r);
    }
    // The indications (and their smoothing) belong to the profile, which outlives each test's
    // clock: every frame comes later than any before it.
    void forget() {
        static int frames = 0;
        rig.clock.advanceSecs(1.0e5 * ++frames - getSecs());
    }

    Context* context = program->context;
    SensorRig rig{context};
    FakeSensor* sensor = nullptr;
    Engine_Data* record = nullptr;
};
GaugeProgram* EngineIndicatorTest::program = nullptr;

TEST_F(EngineIndicatorTest, ValueTextDecimalsFollowTheUnroundedValue) {
    const struct {
        double value;
        const wchar_t* text;
    } cases[] = {{9.999, L"10.00"}, {10.0, L"10.0"}, {123.4, L"123"}, {-5.5, L"-5.50"}, {99.96, L"100.0"},
                 {std::numeric_limits<double>::infinity(), L"inf"}, {-std::numeric_limits<double>::infinity(), L"-inf"}};
    for (const auto& c : cases) EXPECT_EQ(EngineIndicator::valueText(c.value), c.text) << c.value;
    EXPECT_NE(EngineIndicator::valueText(std::nan("")).find(L"nan"), std::wstring::npos);
}

TEST_F(EngineIndicatorTest, SettingsFormListsTheProfilesInputs) {
    const std::wstring code = EngineIndicator::calcGUICode(aircraft());
    EXPECT_EQ(code.rfind(L"style,Style:,round\\;horizontal\\;vertical\\;text,ONE_OF;input,Data Source: Aircraft "
                         L"Setup,None\\;A1\\;",
                         0),
              0u)
        << std::string(code.begin(), code.end());
    EXPECT_NE(code.find(L"\\;C2,ONE_OF;limits.minimum,Minimum Value:,0,DOUBLE;limits.maximum,Maximum Value,,DOUBLE;"
                        L"green.used,Enable Green Arc,0,BOOLEAN;green.start,Green Arc Start:,,DOUBLE;green.end,Green "
                        L"Arc End:,,DOUBLE;firstYellow.used,Enable First Yellow Arc,0,BOOLEAN;"),
              std::wstring::npos);
    EXPECT_NE(EngineIndicator::calcGUICode(nullptr).find(L"Aircraft Setup,None,ONE_OF;"), std::wstring::npos);
}

// 400 x 100 at (100, 100) on a 1280 x 720 screen: margin int(960 * 0.005) = 4, scale from (104, 150)
// to (496, 150), 98 px per unit on 0 to 4.
TEST_F(EngineIndicatorTest, BarAcrossPlacesValuesAndRanges) {
    const rect<int> r(100, 100, 500, 200);
    EngineIndicator::Limits limits;
    limits.ranges[EngineIndicator::GREEN] = {-10.0, 2.0, true};
    limits.ranges[EngineIndicator::FIRST_RED] = {3.0, 3.0, true};  // empty: not drawn
    auto g = gauge(EngineIndicator::HORIZONTAL, limits);
    std::vector<gauge::TextDraw> texts;
    gauge::textRecorder = &texts;
    DrawRecording shot;
    frame(*g, 6.0, r);
    gauge::textRecorder = nullptr;
    const auto lines = shot.of(Drawer2DCall::DRAW_LINE);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].from, (irr::core::vector2d<irr::f32>(104, 150)));
    EXPECT_EQ(lines[0].to, (irr::core::vector2d<irr::f32>(496, 150)));
    EXPECT_FLOAT_EQ(lines[0].width, 14.f);
    EXPECT_EQ(lines[0].color, EngineIndicator::greyColor);
    // The green range starts left of the scale.
    EXPECT_EQ(lines[1].from, (irr::core::vector2d<irr::f32>(104 - 980, 150)));
    EXPECT_EQ(lines[1].to, (irr::core::vector2d<irr::f32>(104 + 196, 150)));
    EXPECT_EQ(lines[1].color, SColor(0xFF00FF00));
    // 6 on 0..4: the pointer at the right end, 0.07 h below the line, turned a quarter clockwise.
    ASSERT_EQ(shot.draws.size(), 1u);
    EXPECT_FLOAT_EQ(shot.draws[0].pos.X, 496.f);
    EXPECT_FLOAT_EQ(shot.draws[0].pos.Y, 157.f);
    EXPECT_FLOAT_EQ(shot.draws[0].rotation, -90.f);
    EXPECT_FLOAT_EQ(shot.draws[0].size.Width, 50.f);
    EXPECT_EQ(shot.draws[0].pivot, (irr::core::vector2d<irr::f32>(0.2f, 0.5f)));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, aircraft()->indications[static_cast<size_t>(inputIndex(L"T1"))]->getName() + L": 6.00");
    EXPECT_EQ(texts[0].rect, rect<int>(100, 100, 500, 143));
}

TEST_F(EngineIndicatorTest, InvertedLimitsAreNotClamped) {
    EngineIndicator::Limits limits;
    limits.minimum = 100.0;
    limits.maximum = 0.0;
    for (const auto& c : {std::pair<double, float>{100.0, 104.f}, {0.0, 496.f}, {150.0, 104.f - 196.f}}) {
        auto g = gauge(EngineIndicator::HORIZONTAL, limits);
        DrawRecording shot;
        frame(*g, c.first, rect<int>(100, 100, 500, 200));
        ASSERT_EQ(shot.draws.size(), 1u) << c.first;
        EXPECT_FLOAT_EQ(shot.draws[0].pos.X, c.second) << c.first;
    }
}

TEST_F(EngineIndicatorTest, UprightBarScalesWithTheWidth) {
    EngineIndicator::Limits limits;
    auto g = gauge(EngineIndicator::VERTICAL, limits);
    // 60 x 200 at (10, 0): scale from (40, 160) up to (40, 10), 37.5 px per unit.
    DrawRecording shot;
    frame(*g, 2.0, rect<int>(10, 0, 70, 200));
    const auto lines = shot.of(Drawer2DCall::DRAW_LINE);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].from, (irr::core::vector2d<irr::f32>(40, 160)));
    EXPECT_EQ(lines[0].to, (irr::core::vector2d<irr::f32>(40, 10)));
    EXPECT_FLOAT_EQ(lines[0].width, 0.14f * 60);
    ASSERT_EQ(shot.draws.size(), 1u);
    EXPECT_FLOAT_EQ(shot.draws[0].pos.X, 40.f + 0.07f * 60);
    EXPECT_FLOAT_EQ(shot.draws[0].pos.Y, 85.f);
    EXPECT_FLOAT_EQ(shot.draws[0].rotation, 0.f);
}

// 400 x 100: k = 58.58, the wide branch; the dial keeps the geometry of its first draw.
TEST_F(EngineIndicatorTest, RoundDialKeepsItsFirstGeometry) {
    const EngineIndicator::Dial dial = EngineIndicator::dialFor(rect<int>(0, 0, 400, 100));
    EXPECT_NEAR(dial.centre.Y, 58.5786, 1e-3);
    EXPECT_NEAR(dial.centre.X, 200.0, 1e-6);
    EXPECT_NEAR(dial.radius, 58.5786 - 0.06 * 200, 1e-3);
    EXPECT_EQ(EngineIndicator::dialFor(rect<int>(0, 0, 100, 400)).centre.Y, 200.f);  // narrow: the middle
    EngineIndicator::Limits limits;
    auto g = gauge(EngineIndicator::ROUND, limits);
    // The needle: faint as a whole, then bright where no text lies; every part turned about the
    // hub.
    DrawRecording first;
    frame(*g, 2.0, rect<int>(0, 0, 400, 100));
    ASSERT_GE(first.draws.size(), 2u);
    for (const Drawer2DCall& needle : first.draws) {
        EXPECT_FLOAT_EQ(needle.rotation, -360.f);  // 2 of 0..4: straight up
        EXPECT_NEAR(needle.pos.Y, 58.5786, 1e-3);
    }
    first.clear();
    frame(*g, 4.0, rect<int>(0, 0, 200, 300));
    ASSERT_GE(first.draws.size(), 2u);
    for (const Drawer2DCall& needle : first.draws) {
        EXPECT_NEAR(needle.pos.Y, 58.5786, 1e-3);
        EXPECT_FLOAT_EQ(needle.rotation, -495.f);
    }
}

TEST_F(EngineIndicatorTest, NoSpanDrawsOnlyTheTexts) {
    EngineIndicator::Limits limits;
    limits.maximum = limits.minimum = 3.0;
    for (EngineIndicator::Style style : {EngineIndicator::ROUND, EngineIndicator::HORIZONTAL, EngineIndicator::VERTICAL}) {
        auto g = gauge(style, limits);
        std::vector<gauge::TextDraw> texts;
        gauge::textRecorder = &texts;
        DrawRecording shot;
        frame(*g, 1.0, rect<int>(0, 0, 300, 120));
        gauge::textRecorder = nullptr;
        EXPECT_TRUE(shot.draws.empty()) << style;
        EXPECT_TRUE(shot.of(Drawer2DCall::DRAW_LINE).empty()) << style;
        EXPECT_FALSE(texts.empty()) << style;
    }
}

// Without a current record, with a version-0 record or from a silent sensor the gauge is flagged
// with its input's name instead of showing 0.
TEST_F(EngineIndicatorTest, NoCurrentRecordIsFlagged) {
    EngineIndicator::Limits limits;
    auto g = gauge(EngineIndicator::HORIZONTAL, limits);
    const std::wstring name = aircraft()->indications[static_cast<size_t>(inputIndex(L"T1"))]->getName();
    for (int c = 0; c < 2; ++c) {
        if (c == 0) record->version = 0;
        if (c == 1) {
            record->version = Engine_Data::currentVersion;
            sensor->silent = true;
        }
        DrawRecording shot;
        g->render(rect<int>(0, 0, 300, 100));
        EXPECT_EQ(shot.flagLabels(), std::vector<std::wstring>{name}) << c;
        EXPECT_TRUE(shot.of(Drawer2DCall::DRAW_LINE).empty()) << c;
    }
    sensor->silent = false;
}

// Four gauges of one factory, each with its own section, keep their own input and style; an input
// no indication has draws nothing.
TEST_F(EngineIndicatorTest, GaugesOfOneFactoryKeepTheirSettings) {
    EngineIndicatorFactory factory(context);
    IniFile ini;
    ini.setFromString(
        "[P1]\nstyle = text\ninput = T1\n[P2]\nstyle = text\ninput = T2\n[P3]\nstyle = horizontal\ninput = T3\n"
        "limits.maximum = 300\ngreen.used = 1\ngreen.start = 120\ngreen.end = abc\n[P4]\ninput = X9\n");
    std::vector<std::unique_ptr<IPanel>> panels;
    for (const char* section : {"P1", "P2", "P3", "P4"}) {
        factory.loadSetupFromIni(&ini, section);
        panels.emplace_back(factory.Create());
    }
    EXPECT_EQ(factory.getInput(), -1);
    factory.loadSetupFromIni(&ini, "P3");
    EXPECT_EQ(factory.getStyle(), EngineIndicator::HORIZONTAL);
    EXPECT_EQ(factory.getLimits().maximum, 300.0);
    EXPECT_TRUE(factory.getLimits().ranges[EngineIndicator::GREEN].used);
    EXPECT_EQ(factory.getLimits().ranges[EngineIndicator::GREEN].end, 0.0);
    record->values[14] = 101;  // T1 10.1
    record->values[15] = 202;  // T2 20.2
    record->values[16] = 303;
    forget();
    std::vector<gauge::TextDraw> texts;
    gauge::textRecorder = &texts;
    DrawRecording shot;
    for (auto& panel : panels) panel->render(rect<int>(0, 0, 300, 100));
    gauge::textRecorder = nullptr;
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_NE(texts[0].text.find(L"\n10.1"), std::wstring::npos);
    EXPECT_NE(texts[1].text.find(L"\n20.2"), std::wstring::npos);
    EXPECT_NE(texts[2].text.find(L": 30.3"), std::wstring::npos);
    EXPECT_EQ(shot.of(Drawer2DCall::DRAW_LINE).size(), 2u);  // only P3 draws a scale
}

}  // namespace engine_indicator_test
