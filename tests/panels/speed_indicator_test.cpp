// The airspeed indicator: the scale from the aircraft's V-speeds and the display unit, the dial
// angle, the face's ticks, numbers, limit lines and arcs, which speed the needle shows, the
// images of a frame, and the factory's settings.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "fusion/AirSpeed_Data.h"
#include "aircraft/Aircraft.h"
#include "GaugeProgram.h"
#include "fusion/GroundSpeed_Data.h"
#include "gui/Skin.h"
#include "panels/SpeedIndicator.h"
#include "common/UnitConverter.h"

using irr::core::rect;

namespace {

// These names must cover the textures that the frame and preview tests look up with image() and
// compare against the recorded draws.
const std::vector<std::string> speedImages = {"media/gauge_back_back.png", "media/gauge_back_alpha.png",
                                              "media/alt_100.png",         "media/white.png",
                                              "media/roundline.png",       "media/speed_preview.png"};

// One GaugeProgram serves the whole suite, so its context outlives each test. Skin mode and speed
// unit live in that shared context, and tests change both, which is why SetUp fixes them and
// TearDown puts them back. Without this a km/h test would shift the numbers of the next one.
struct SpeedIndicatorTest : ::testing::Test {
    static GaugeProgram* program;
    static void SetUpTestSuite() { program = new GaugeProgram(speedImages); }
    static void TearDownTestSuite() {
        delete program;
        program = nullptr;
    }
    void SetUp() override {
        context->skin->setMode(Skin::DARK);
        // The old unit has to be read before the next line overwrites it, since TearDown restores
        // from this copy.
        savedUnit = context->unitConverter->defaultUnits[units::SPEED];
        context->unitConverter->defaultUnits[units::SPEED] = 2;  // knots
    }
    void TearDown() override {
        context->skin->setMode(Skin::DARK);
        context->unitConverter->defaultUnits[units::SPEED] = savedUnit;
    }
    // The standard aircraft's scale (Vso 55, Vs 58, Vfe 105, Vno 145, Vne 200).
    SpeedIndicator* standard(double fallOff = 1.0, int deltaDesc = 20, int Vsse = -1, int Vfe = 105) {
        // The constructor takes lowest, highest, Vs, Vno, Vne, Vsse, Vso, Vfe, then the exponent
        // and the number spacing. The ends 40 and 200 become 50 and 210 in knots, the scale the
        // angle tests count from. The caller owns the result; the tests put it straight into a
        // unique_ptr.
        return new SpeedIndicator(context, 40, 200, 58, 145, 200, Vsse, 55, Vfe, fallOff, deltaDesc);
    }
    irr::video::ITexture* image(const std::string& name) { return program->image(name); }

    // Initialised for each test object, which gtest creates after SetUpTestSuite, so program is
    // already set. It must stay declared before rig, whose initialiser uses it.
    Context* context = program->context;
    SensorRig rig{context};
    unsigned savedUnit = 2;
};
GaugeProgram* SpeedIndicatorTest::program = nullptr;

// Every character 8 x 12 pixels.
irr::core::dimension2d<irr::u32> fixedFont(const std::wstring& text) {
    // Fixed sizes keep the expected number boxes independent of a real font: "50" is 16 x 12 with
    // a diagonal of 20.
    return irr::core::dimension2d<irr::u32>(static_cast<irr::u32>(8 * text.size()), 12);
}

// Distance from (128, 128), the centre of a 256 x 256 face. This and angleOf give right results
// only for a layout in that rectangle.
double radiusOf(const irr::core::vector2d<irr::f32>& p) {
    return std::hypot(p.X - 128.0, p.Y - 128.0);
}
// Clockwise from the top, 0 to 360.
double angleOf(const irr::core::vector2d<irr::f32>& p) {
    // X comes first and Y is flipped because screen Y grows downwards; that puts zero at the top
    // and turns clockwise. A point straight right of the centre gives atan2(100, 0), so 90
    // degrees.
    double a = std::atan2(p.X - 128.0, 128.0 - p.Y) * 180.0 / 3.14159265358979323846;
    return a < 0 ? a + 360.0 : a;
}

}  // namespace

TEST(AirspeedScale, FromTheAircraftProfile) {
    // The rows show rounding in both directions: 0.7 x 55 = 38.5 goes up to 40, while 0.7 x 64 =
    // 44.8 goes down to 40. For Vne, 163 gives 160 and 254 gives 250.
    struct Case {
        int Vso, Vne;
        int lowest, highest;
    };
    // lowest: 0.7 Vso to the nearest ten; highest: Vne to the nearest ten.
    for (const Case& c : {Case{55, 200, 40, 200}, Case{40, 163, 30, 160}, Case{64, 254, 40, 250}}) {
        // Just three speeds are set here. The 58, 145 and 105 expected below are what a new
        // Aircraft already holds.
        Aircraft aircraft;
        aircraft.Vso = c.Vso;
        aircraft.Vne = c.Vne;
        aircraft.Vsse = 88;
        const SpeedIndicator::Speeds s = SpeedIndicatorFactory::scaleFor(&aircraft);
        EXPECT_EQ(s.lowest, c.lowest) << c.Vso;
        EXPECT_EQ(s.highest, c.highest) << c.Vne;
        EXPECT_EQ(s.Vs, 58);
        EXPECT_EQ(s.Vno, 145);
        EXPECT_EQ(s.Vne, c.Vne);
        EXPECT_EQ(s.Vsse, 88);
        EXPECT_EQ(s.Vso, c.Vso);
        EXPECT_EQ(s.Vfe, 105);
    }
    // Without an aircraft there is a separate fallback scale: its Vno is 140, not the 145 of a new
    // Aircraft.
    const SpeedIndicator::Speeds none = SpeedIndicatorFactory::scaleFor(nullptr);
    EXPECT_EQ(none.lowest, 40);
    EXPECT_EQ(none.highest, 200);
    EXPECT_EQ(none.Vno, 140);
    EXPECT_EQ(none.Vsse, -1);
}

TEST_F(SpeedIndicatorTest, SpeedsInTheDisplayUnitWithTheEndsRaised) {
    struct Case {
        unsigned unit;
        SpeedIndicator::Speeds expected;
    };
    // Each end moves to the next ten above it, even when it is already a multiple of ten: 40 kn
    // becomes 50, and 200 kn, 370 km/h after conversion, becomes 380. The V-speeds lose their
    // fraction instead of being rounded: 55 kn is 101.86 km/h and gives 101. A Vsse of -1 stays -1
    // in each unit.
    const Case cases[] = {
        {2, {50, 210, 58, 145, 200, -1, 55, 105}},    // knots
        {3, {80, 380, 107, 268, 370, -1, 101, 194}},  // km/h: 40 kn is 74 km/h, raised to 80
        {4, {50, 240, 66, 166, 230, -1, 63, 120}},    // mph
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        // Set before the indicator is built, so that its construction already sees the unit under
        // test.
        context->unitConverter->defaultUnits[units::SPEED] = c.unit;
        std::unique_ptr<SpeedIndicator> indicator(standard());
        const SpeedIndicator::Speeds& s = indicator->getSpeeds();
        EXPECT_EQ(s.lowest, c.expected.lowest);
        EXPECT_EQ(s.highest, c.expected.highest);
        EXPECT_EQ(s.Vs, c.expected.Vs);
        EXPECT_EQ(s.Vno, c.expected.Vno);
        EXPECT_EQ(s.Vne, c.expected.Vne);
        EXPECT_EQ(s.Vsse, c.expected.Vsse);
        EXPECT_EQ(s.Vso, c.expected.Vso);
        EXPECT_EQ(s.Vfe, c.expected.Vfe);
    }
}

// From the lowest speed on, the angle is 20 + 320 x ((speed - 50) / 160) ^ fallOff. At 130 knots
// the ratio is 0.5, giving 180 degrees with exponent 1 and 100 with exponent 2. Below 50 the
// needle moves linearly from 0 to 20 degrees whatever the exponent, so 25 knots is 10. Above the
// scale nothing is clamped: 250 knots gives 420. With exponent 0 even the lowest speed lands on
// 340, as 0 to the power 0 is 1.
TEST_F(SpeedIndicatorTest, DialAngle) {
    struct Case {
        double fallOff;
        double speed;
        double angle;
    };
    // Scale 50 to 210 knots.
    const Case cases[] = {
        {1.0, 0.0, 0.0},
        {1.0, 25.0, 10.0},
        {1.0, 50.0, 20.0},
        {1.0, 130.0, 180.0},
        {1.0, 210.0, 340.0},
        {1.0, 250.0, 420.0},
        {2.0, 130.0, 100.0},
        {0.5, 90.0, 180.0},
        {0.0, 25.0, 10.0},
        {0.0, 50.0, 340.0},
        {0.0, 120.0, 340.0},
        // A negative or unusable exponent is taken as 1.
        {-1.0, 50.0, 20.0},
        {-1.0, 130.0, 180.0},
        {std::nan(""), 130.0, 180.0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<SpeedIndicator> indicator(standard(c.fallOff));
        EXPECT_NEAR(indicator->alpha(c.speed), c.angle, 1e-9) << c.fallOff << " " << c.speed;
    }
    // A scale without range puts every speed at the end.
    std::unique_ptr<SpeedIndicator> flat(new SpeedIndicator(context, 200, 40, 58, 145, 200, -1, 55, 105, 1.0, 20));
    // The ends are swapped here, 200 before 40, so the range is negative. Even speed 0 goes to the
    // end, without the linear part below the scale.
    EXPECT_EQ(flat->alpha(0.0), 340.0);
    EXPECT_EQ(flat->alpha(100.0), 340.0);
}

TEST_F(SpeedIndicatorTest, FaceTicksNumbersAndLimitLines) {
    // A Vsse of 90 brings in the blue line, which the default of -1 leaves out.
    std::unique_ptr<SpeedIndicator> indicator(standard(1.0, 0, 90));
    EXPECT_EQ(indicator->getDeltaDesc(), 20);  // 0 is taken as 20
    const SpeedIndicator::Face face = indicator->layoutFace(rect<int>(0, 0, 256, 256), fixedFont);

    // Every 5 knots from 50 to 210, except at the red and blue lines (200 and 90).
    ASSERT_EQ(face.ticks.size(), 31u);
    // Radii are fractions of the half width 128: ticks end at 0.95 (121.6) and start at 0.75 (96)
    // for multiples of ten or 0.85 (108.8) for the fives between. The tolerance is wide because
    // the points are stored as floats.
    for (const SpeedIndicator::FaceLine& tick : face.ticks) {
        EXPECT_NEAR(radiusOf(tick.to), 121.6, 1e-3);
        EXPECT_EQ(tick.colour.color, 0xFFFFFFFFu);
    }
    EXPECT_NEAR(angleOf(face.ticks[0].from), 20.0, 1e-3);
    EXPECT_NEAR(radiusOf(face.ticks[0].from), 96.0, 1e-3);   // 50: a multiple of ten
    EXPECT_NEAR(radiusOf(face.ticks[1].from), 108.8, 1e-3);  // 55
    EXPECT_NEAR(angleOf(face.ticks.back().to), 340.0, 1e-3);

    // Numbers every 20 from the lowest speed; none overlap at this size.
    std::vector<int> values;
    // 90 keeps its number although the blue line takes the place of its tick.
    for (const SpeedIndicator::FaceNumber& n : face.numbers) values.push_back(n.value);
    EXPECT_EQ(values, (std::vector<int>{50, 70, 90, 110, 130, 150, 170, 190, 210}));
    // "50" at 20 degrees, moved inwards by half its diagonal (10 pixels) from radius 96.
    EXPECT_EQ(face.numbers[0].box, rect<int>(149, 41, 165, 53));

    ASSERT_EQ(face.limitLines.size(), 2u);
    EXPECT_EQ(face.limitLines[0].colour.color, 0xFFC80028u);
    // Vne 200 lies at 20 + 150 / 160 x 320 = 320 degrees. The red line comes first in the list,
    // then the blue one, at 20 + 40 / 160 x 320 = 100.
    EXPECT_NEAR(angleOf(face.limitLines[0].from), 320.0, 1e-3);
    EXPECT_NEAR(radiusOf(face.limitLines[0].from), 96.0, 1e-3);
    EXPECT_EQ(face.limitLines[1].colour.color, 0xFF0080FFu);
    EXPECT_NEAR(angleOf(face.limitLines[1].from), 100.0, 1e-3);
}

TEST_F(SpeedIndicatorTest, NumbersThatWouldOverlapAreLeftOut) {
    // Spacing 5 offers 33 numbers from 50 to 210, 10 degrees apart. At this radius that is about
    // 13 pixels, while the boxes are at least 28 x 26, so neighbours must collide unless some are
    // dropped.
    std::unique_ptr<SpeedIndicator> indicator(standard(1.0, 5));
    const auto wide = [](const std::wstring& text) {
        return irr::core::dimension2d<irr::u32>(static_cast<irr::u32>(14 * text.size()), 26);
    };
    const SpeedIndicator::Face face = indicator->layoutFace(rect<int>(0, 0, 256, 256), wide);
    // Two numbers are the least that gives the loop below a pair to compare; the upper bound shows
    // that something was left out.
    ASSERT_GE(face.numbers.size(), 2u);
    EXPECT_LT(face.numbers.size(), 33u);
    EXPECT_EQ(face.numbers[0].value, 50);
    for (size_t i = 1; i < face.numbers.size(); ++i)
        EXPECT_FALSE(face.numbers[i].box.isRectCollided(face.numbers[i - 1].box)) << face.numbers[i].value;
}

// Arc angles are the dial angle plus 90. White runs from Vso 55 (30 + 90 = 120) to Vfe 105 (130 +
// 90 = 220), green from Vs to Vno, yellow from Vno to Vne. Ends are not wrapped at 360, so Vne 200
// gives 410.
TEST_F(SpeedIndicatorTest, ArcsFromTheVSpeeds) {
    struct Case {
        const char* name;
        int Vfe;
        std::vector<SpeedIndicator::FaceArc> arcs;
    };
    const Case cases[] = {
        {"all set",
         105,
         {{irr::video::SColor(0xFFFFFFFF), 120.f, 220.f, 30},
          {irr::video::SColor(0xFF007D32), 126.f, 300.f, 15},
          {irr::video::SColor(0xFFFFE11F), 300.f, 410.f, 15}}},
        // Without a flap speed there is no white arc to draw.
        {"no Vfe",
         -1,
         {{irr::video::SColor(0xFF007D32), 126.f, 300.f, 15}, {irr::video::SColor(0xFFFFE11F), 300.f, 410.f, 15}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SpeedIndicator> indicator(standard(1.0, 20, -1, c.Vfe));
        const SpeedIndicator::Face face = indicator->layoutFace(rect<int>(0, 0, 256, 256), fixedFont);
        ASSERT_EQ(face.arcs.size(), c.arcs.size());
        for (size_t i = 0; i < c.arcs.size(); ++i) {
            EXPECT_EQ(face.arcs[i].colour.color, c.arcs[i].colour.color);
            EXPECT_NEAR(face.arcs[i].startAngle, c.arcs[i].startAngle, 1e-4);
            EXPECT_NEAR(face.arcs[i].endAngle, c.arcs[i].endAngle, 1e-4);
            EXPECT_EQ(face.arcs[i].width, c.arcs[i].width);
        }
    }
    // On a scale without range each speed is at 340, so the arcs stay in the list but start and
    // end at 340 + 90 = 430.
    std::unique_ptr<SpeedIndicator> flat(new SpeedIndicator(context, 200, 40, 58, 145, 200, -1, 55, 105, 1.0, 20));
    const SpeedIndicator::Face face = flat->layoutFace(rect<int>(0, 0, 256, 256), fixedFont);
    ASSERT_EQ(face.arcs.size(), 3u);
    for (const SpeedIndicator::FaceArc& arc : face.arcs) {
        EXPECT_EQ(arc.startAngle, 430.f);
        EXPECT_EQ(arc.endAngle, 430.f);
    }
}

// A zero airspeed counts as measured only if it has a time stamp. With stamp 0 the ground speed
// replaces it where there is one, otherwise the needle shows zero and the reading still counts as
// available. A negative airspeed is no reading: without a ground speed to fall back on, available
// is false and knots is 0.
TEST_F(SpeedIndicatorTest, WhichSpeedTheNeedleShows) {
    struct Case {
        const char* name;
        bool air;
        double airSpeed;
        uint32_t stamp;
        bool ground;
        double knots;
        bool groundShown;
        // Rows that leave out this last value expect a usable reading.
        bool available = true;
    };
    const Case cases[] = {
        {"airspeed", true, 80.0, 5, true, 80.0, false},
        {"airspeed never set, ground speed known", true, 0.0, 0, true, 70.0, true},
        {"airspeed never set, no ground speed", true, 0.0, 0, false, 0.0, false},
        {"airspeed zero with a time", true, 0.0, 9, true, 0.0, false},
        {"airspeed not available", true, -1.0, 12, true, 70.0, true},
        {"ground speed only", false, 0.0, 0, true, 70.0, true},
        {"nothing", false, 0.0, 0, false, 0.0, false, false},
        {"airspeed not available, no ground speed", true, -1.0, 12, false, 0.0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case keeps the records of one row from reaching the next.
        SensorRig local(context);
        auto* sensor = new FakeSensor("speeds");
        if (c.air) sensor->add(new AirSpeed_Data(c.airSpeed, c.stamp));
        if (c.ground) sensor->add(new GroundSpeed_Data(70.0, 4));
        local.load({sensor}, {{ISensorData::AIR_SPEED, 1}, {ISensorData::GROUND_SPEED, 1}});
        const SpeedIndicator::Reading r = SpeedIndicator::readSpeed(&local.manager);
        EXPECT_EQ(r.knots, c.knots);
        EXPECT_EQ(r.groundSpeed, c.groundShown);
        EXPECT_EQ(r.available, c.available);
    }
    // The program's plain setup: the null sensor's empty records are no speed at all.
    SensorRig plain(context);
    plain.load({}, {});
    const SpeedIndicator::Reading r = SpeedIndicator::readSpeed(&plain.manager);
    EXPECT_FALSE(r.available);
    EXPECT_FALSE(r.groundSpeed);
}

// 70 knots on the scale from 50 to 210 is 20 + 20 / 160 x 320 = 60 degrees. The order of the draws
// matters, since later ones cover earlier ones: the needle comes second, the bezel after it, and
// the frame last, except in MODERN_DARK.
TEST_F(SpeedIndicatorTest, FrameDrawsFaceNeedleAndBezel) {
    auto* sensor = new FakeSensor("speeds");
    sensor->add(new AirSpeed_Data(70.0, 5));
    rig.load({sensor}, {{ISensorData::AIR_SPEED, 1}});
    struct Case {
        unsigned unit;
        Skin::Mode mode;
        double needle;
        bool frame;
    };
    const Case cases[] = {{2, Skin::DARK, 60.0, true},
                          {2, Skin::MODERN_DARK, 60.0, false},
                          // 70 kn = 129.64 km/h on a scale from 80 to 380.
                          {3, Skin::LIGHT, (70 * 1.852 - 80) / 300 * 320 + 20, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        context->unitConverter->defaultUnits[units::SPEED] = c.unit;
        context->skin->setMode(c.mode);
        std::unique_ptr<SpeedIndicator> indicator(standard());
        // Recording starts after the indicator is built, so the counts below cover render alone.
        DrawRecording rec;
        // The square of this rectangle is (200, 50)-(400, 250).
        indicator->render(rect<int>(100, 50, 500, 250));
        ASSERT_EQ(rec.draws.size(), c.frame ? 4u : 3u);
        // All in the square's own pixels: the bezel covers the square from its corner.
        EXPECT_FLOAT_EQ(rec.draws[0].pos.X, 100.f);
        EXPECT_FLOAT_EQ(rec.draws[0].size.Width, 167.f);
        EXPECT_FLOAT_EQ(rec.draws[0].rotation, 0.f);
        EXPECT_EQ(rec.draws[1].texture, image("media/alt_100.png"));
        // The recorded rotation is the negated dial angle.
        EXPECT_NEAR(rec.draws[1].rotation, -c.needle, 1e-4);
        EXPECT_FLOAT_EQ(rec.draws[1].size.Width, 167.f);
        EXPECT_EQ(rec.draws[2].texture, image("media/gauge_back_back.png"));
        EXPECT_FLOAT_EQ(rec.draws[2].pos.X, 0.f);
        EXPECT_FLOAT_EQ(rec.draws[2].pos.Y, 0.f);
        EXPECT_FLOAT_EQ(rec.draws[2].size.Width, 200.f);
        if (c.frame) {
            EXPECT_EQ(rec.draws[3].texture, image("media/gauge_back_alpha.png"));
        }
    }
}

TEST_F(SpeedIndicatorTest, FactorySettingsPanelAndPreview) {
    SpeedIndicatorFactory factory(context);
    EXPECT_EQ(factory.getName(), "Ground/AirSpeedIndicator");
    IniFile ini;
    ini.setFromString("[P0]\nspeedFallOff = 1.5\ndeltaDesc = 10\n[P1]\n[P2]\nspeedFallOff = x\ndeltaDesc = 7.9\n");
    struct Case {
        const char* section;
        double fallOff;
        int deltaDesc, panelDeltaDesc;
    };
    // One factory loads the three sections in turn, so P1 also shows that missing keys reset the
    // values left by P0. In P2 the text "x" reads as 0 and 7.9 is cut to 7. The factory keeps a
    // spacing of 0 as it is; the panel turns it into 20.
    for (const Case& c : {Case{"P0", 1.5, 10, 10}, Case{"P1", 0.0, 0, 20}, Case{"P2", 0.0, 7, 7}}) {
        SCOPED_TRACE(c.section);
        factory.loadSetupFromIni(&ini, c.section);
        EXPECT_EQ(factory.getSpeedFallOff(), c.fallOff);
        EXPECT_EQ(factory.getDeltaDesc(), c.deltaDesc);
        std::unique_ptr<IPanel> panel(factory.Create());
        // The unique_ptr keeps ownership; this is just a typed view for the getters.
        auto* indicator = dynamic_cast<SpeedIndicator*>(panel.get());
        ASSERT_NE(indicator, nullptr);
        EXPECT_EQ(panel->factory, &factory);
        EXPECT_EQ(panel->getName(), "Ground/AirSpeedIndicator");
        EXPECT_EQ(indicator->getSpeedFallOff(), c.fallOff);
        EXPECT_EQ(indicator->getDeltaDesc(), c.panelDeltaDesc);
        // The first-start profile "Default" (Vso 45, Vne 200): 0.7 Vso to the nearest ten, raised.
        EXPECT_EQ(indicator->getSpeeds().lowest, 40);
        EXPECT_EQ(indicator->getSpeeds().Vso, 45);
        EXPECT_EQ(indicator->getSpeeds().Vno, 120);
        // Both ends pass through two steps: 0.7 x 45 = 31.5 is rounded to 30 and then raised to
        // 40, and Vne 200 stays 200 and is then raised to 210.
        EXPECT_EQ(indicator->getSpeeds().highest, 210);
        irr::SEvent tap{};
        tap.EventType = irr::EET_MOUSE_INPUT_EVENT;
        tap.MouseInput.Event = irr::EMIE_LMOUSE_PRESSED_DOWN;
        EXPECT_TRUE(panel->processEvent(tap));
    }
    // The preview is a centred square as well: 300 x 100 leaves a side of 100 starting at X 100.
    // DARK adds a second draw after the picture, MODERN_DARK does not.
    for (Skin::Mode mode : {Skin::DARK, Skin::MODERN_DARK}) {
        context->skin->setMode(mode);
        DrawRecording rec;
        factory.renderPreview(rect<int>(0, 0, 300, 100));
        ASSERT_EQ(rec.draws.size(), mode == Skin::DARK ? 2u : 1u);
        EXPECT_EQ(rec.draws[0].texture, image("media/speed_preview.png"));
        EXPECT_FLOAT_EQ(rec.draws[0].pos.X, 100.f);
        EXPECT_FLOAT_EQ(rec.draws[0].size.Height, 100.f);
    }
}

TEST_F(SpeedIndicatorTest, SetupAlwaysWritesSensorCount) {
    SpeedIndicatorFactory factory(context);
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        // A fresh file for each pass, so that keys written in one cannot satisfy the checks of the
        // other.
        IniFile ini;
        ini.setFromString("[P5]\ndeltaDesc = 10\n");
        // The answer has to be arranged before setup is called, as setup returns only its result.
        answerSettingsForm(context, rig, ok);
        EXPECT_EQ(factory.setup(&ini, "P5"), ok);
        EXPECT_EQ(ini.get("P5", "SensorCount"), "0");
        EXPECT_EQ(ini.get("P5", "deltaDesc"), "10");
        // The exponent is missing from the section at first. It is written only when the form is
        // accepted, while SensorCount is written either way and the existing deltaDesc keeps its
        // value.
        EXPECT_EQ(ini.get("P5", "speedFallOff"), ok ? "1.0" : "");
    }
}
