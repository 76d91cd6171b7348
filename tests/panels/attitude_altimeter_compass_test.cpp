// The attitude indicator, the altimeter and the compass: image placements and rotations for given
// sensor values, the fall-backs without data, their input and their factories.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "panels/Altimeter.h"
#include "fusion/Altitude_Data.h"
#include "panels/AttitudeIndicator.h"
#include "fusion/Attitude_Data.h"
#include "panels/Compass.h"
#include "gui/Drawer2D.h"
#include "GaugeProgram.h"
#include "fusion/Heading_Data.h"
#include "fusion/Position_Data.h"
#include "procedures/NullProcedure.h"
#include "procedures/ProcedureManager.h"
#include "panels/PanelManager.h"
#include "common/IniFile.h"
#include "common/UnitConverter.h"

namespace attitude_altimeter_compass_test {

using irr::core::rect;
using irr::video::SColor;

namespace {

// These two are drawn from the square's top left corner at full size with pivot 0, whereas the
// dial layers are placed by their centre with pivot 0.5. The expected positions below therefore
// read 0, 0 for one group and 305, 305 for the other.
const char* const bezelImage = "media/gauge_back_back.png";
const char* const frameImage = "media/gauge_back_alpha.png";

// The texture names handed to the shared program. The tests ask for their expected textures
// through image() with the same names, so an image checked in a new test belongs in this list too.
const std::vector<std::string> gaugeImages = {bezelImage,
                                              frameImage,
                                              AttitudeIndicator::backgroundImage,
                                              AttitudeIndicator::pitchImage,
                                              AttitudeIndicator::overlayImage,
                                              AttitudeIndicator::topImage,
                                              "media/alt_bg.png",
                                              "media/alt_10000.png",
                                              "media/alt_1000.png",
                                              "media/alt_100.png",
                                              "media/comp_bg.png",
                                              "media/comp_bug.png",
                                              "media/comp_plane.png"};

// One GaugeProgram serves the whole suite, so its context outlives each test. A test that changes
// the skin mode, the altitude unit or the procedures relies on SetUp and TearDown to keep that
// change from its neighbours; sensors are isolated by the rig, which is new for each fixture
// object.
struct AttitudeAltimeterCompassTest : ::testing::Test {
    static GaugeProgram* program;
    static void SetUpTestSuite() { program = new GaugeProgram(gaugeImages); }
    static void TearDownTestSuite() {
        delete program;
        program = nullptr;
    }
    // Dark mode is the baseline because the frame image is drawn in it. The draw counts asserted
    // below, such as 6 for the attitude indicator and 5 for the altimeter, include that frame.
    void SetUp() override {
        context->skin->setMode(Skin::DARK);
        savedUnit = context->unitConverter->defaultUnits[units::ALTITUDE];
    }
    // Runs even when an ASSERT has ended the test body early, so the unit is restored and a
    // procedure still registered at that point is removed here.
    void TearDown() override {
        context->skin->setMode(Skin::DARK);
        context->unitConverter->defaultUnits[units::ALTITUDE] = savedUnit;
        context->procedureManager->deleteAllProcedures();
    }
    irr::video::ITexture* image(const std::string& name) { return program->image(name); }

    // One scripted sensor, default for the types given.
    FakeSensor* sensorFor(std::initializer_list<ISensorData::Type> types) {
        // The sensor is handed to the rig and never deleted by a test. The returned pointer is for
        // feeding records or setting its flags while this rig is in place; the next call replaces
        // the rig.
        auto* sensor = new FakeSensor("gauge data");
        std::map<int, int> defaults;
        for (ISensorData::Type t : types) defaults[t] = 1;
        // The old rig first: it puts back the manager it replaced.
        rig.reset();
        // Assigning without the reset would construct the new rig while the old one still exists.
        // The old one would then be destroyed last and its restoring of the manager would undo the
        // new installation.
        rig = std::make_unique<SensorRig>(context);
        rig->load({sensor}, defaults);
        return sensor;
    }
    // An attitude record of the pitch and bank (right wing down positive), heading north.
    static Attitude_Data* attitude(double pitchDeg, double rollDeg) {
        // The axes are x to the right, y up and z north. Pitch 10 gives a forward vector of about
        // (0, 0.17, 0.98). Pitch 100 gives (0, 0.98, -0.17) with an up vector pointing down, which
        // is how the loop test gets an inverted aircraft.
        const double p = pitchDeg * M_PI / 180.0;
        const double r = rollDeg * M_PI / 180.0;
        const irr::core::vector3d<double> forward(0, std::sin(p), std::cos(p));
        const irr::core::vector3d<double> levelUp(0, std::cos(p), -std::sin(p));
        const irr::core::vector3d<double> levelRight(1, 0, 0);
        // Bank tilts the up vector towards the right wing: at 90 degrees it equals levelRight.
        // Both inputs are unit vectors at right angles, so the result has unit length and stays
        // perpendicular to forward.
        return new Attitude_Data(Matrix3x3(levelUp * std::cos(r) + levelRight * std::sin(r), forward));
    }

    // Google Test runs SetUpTestSuite before it constructs the first fixture object, so program is
    // set when this initialiser reads it. The context has to stay declared before the rig, whose
    // initialiser uses it.
    Context* context = program->context;
    std::unique_ptr<SensorRig> rig = std::make_unique<SensorRig>(context);
    unsigned savedUnit = 0;
};
GaugeProgram* AttitudeAltimeterCompassTest::program = nullptr;

// Uses EXPECT checks throughout, so one wrong draw reports all its mismatches at once. Rotations
// get an absolute tolerance because they come out of trigonometry; positions and sizes are
// compared as nearly equal floats. The one pivot value applies to both axes.
void expectDraw(const Drawer2DCall& d, irr::video::ITexture* texture, float x, float y, float w, float h,
                float rotation, float pivot) {
    EXPECT_EQ(d.texture, texture);
    EXPECT_FLOAT_EQ(d.pos.X, x);
    EXPECT_FLOAT_EQ(d.pos.Y, y);
    EXPECT_FLOAT_EQ(d.size.Width, w);
    EXPECT_FLOAT_EQ(d.size.Height, h);
    EXPECT_NEAR(d.rotation, rotation, 1e-3);
    EXPECT_FLOAT_EQ(d.pivot.X, pivot);
    EXPECT_FLOAT_EQ(d.pivot.Y, pivot);
}

// Counts by texture regardless of position in the drawing order, for tests that ask only whether
// an image was drawn and how often.
int countOf(const std::vector<Drawer2DCall>& draws, irr::video::ITexture* texture) {
    int n = 0;
    for (const Drawer2DCall& d : draws) n += d.texture == texture;
    return n;
}

// The event is zeroed first, so fields not set here hold no stray values. The button mask defaults
// to 0, as when the only pressed button has just been released.
irr::SEvent mouse(irr::EMOUSE_INPUT_EVENT kind, int x, int y, irr::u32 buttons = 0) {
    irr::SEvent e{};
    e.EventType = irr::EET_MOUSE_INPUT_EVENT;
    e.MouseInput.Event = kind;
    e.MouseInput.X = x;
    e.MouseInput.Y = y;
    e.MouseInput.ButtonStates = buttons;
    return e;
}

}  // namespace

// ---- Attitude indicator ----

// Square 610: centre 305, dial 512, pitch layer 389 (0.76 of the dial); a pitch of p moves the
// layer p / 90 of its height along the rolled vertical.
TEST_F(AttitudeAltimeterCompassTest, AttitudeLayersFollowPitchAndRoll) {
    // The layer offsets are derived from the 389 pixel height. Pitch 10 gives 389 / 9 = 43.2,
    // hence 348 or 261 after truncation. Pitch 20 gives 86.4; with a bank of -30 that splits into
    // 86.4 * sin 30 = 43.2 to the left and 86.4 * cos 30 = 74.9 down, hence 261 and 379. The
    // rotation equals the bank angle.
    struct Case {
        const char* name;
        double pitch, roll;
        float layerX, layerY;
        float rotation;  // counter-clockwise
    };
    const Case cases[] = {
        {"level", 0, 0, 305, 305, 0},
        {"nose up 10: layer lh/9 below the centre", 10, 0, 305, 348, 0},
        {"nose down 10: above it", -10, 0, 305, 261, 0},
        {"bank 90 right, nose up 10: layer to the right, turned counter-clockwise", 10, 90, 348, 305, 90},
        {"bank 30 left, nose up 20", 20, -30, 261, 379, -30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig and sensor for each case, so no record of the case before can be the one
        // displayed.
        sensorFor({ISensorData::ATTITUDE})->add(attitude(c.pitch, c.roll));
        AttitudeIndicator gauge(context);
        DrawRecording rec;
        gauge.render(rect<int>(0, 0, 610, 610));
        // Fatal, because the indexing that follows would run past the end of a shorter list. The
        // indices also pin the drawing order: three rolled layers, then bezel and frame over them,
        // and the fixed symbol on top.
        ASSERT_EQ(rec.draws.size(), 6u);
        expectDraw(rec.draws[0], image(AttitudeIndicator::backgroundImage), 305, 305, 512, 512, c.rotation, 0.5f);
        // Whole pixels, truncated: noise in the sensor's angles may cost one pixel.
        expectDraw(rec.draws[1], image(AttitudeIndicator::pitchImage), rec.draws[1].pos.X, rec.draws[1].pos.Y, 389, 389,
                   c.rotation, 0.5f);
        EXPECT_NEAR(rec.draws[1].pos.X, c.layerX, 1.f);
        EXPECT_NEAR(rec.draws[1].pos.Y, c.layerY, 1.f);
        expectDraw(rec.draws[2], image(AttitudeIndicator::overlayImage), 305, 305, 512, 512, c.rotation, 0.5f);
        expectDraw(rec.draws[3], image(bezelImage), 0, 0, 610, 610, 0, 0);
        expectDraw(rec.draws[4], image(frameImage), 0, 0, 610, 610, 0, 0);
        expectDraw(rec.draws[5], image(AttitudeIndicator::topImage), 305, 305, 610, 610, 0, 0.5f);
    }
}

// Over the top of a loop the indicated pitch passes 90 and is folded back: 100 reads as 80,
// upside down, which moves the layer up by 80/90 of its height.
TEST_F(AttitudeAltimeterCompassTest, AttitudePitchBeyondNinetyIsFolded) {
    sensorFor({ISensorData::ATTITUDE})->add(attitude(100, 0));
    AttitudeIndicator gauge(context);
    DrawRecording rec;
    gauge.render(rect<int>(0, 0, 610, 610));
    ASSERT_EQ(rec.draws.size(), 6u);
    // A half turn may come out as 180 or -180, which look the same, so only the magnitude is
    // compared.
    EXPECT_NEAR(std::fabs(rec.draws[0].rotation), 180.f, 1e-3);
    EXPECT_NEAR(rec.draws[1].pos.X, 305.f, 1.f);
    // The layer's centre ends up near 305 - 345.8 = -41, above the square's top edge. The offset
    // is measured along the rolled vertical, and with the dial upside down a positive pitch of 80
    // points up the screen.
    EXPECT_NEAR(rec.draws[1].pos.Y, 305.f - 389.f * 80.f / 90.f, 1.f);
}

// Without current attitude data no horizon is drawn (a level one would read as wings level):
// the bezel, the frame and the fixed symbol stay, and the dial is flagged.
TEST_F(AttitudeAltimeterCompassTest, AttitudeWithoutCurrentDataIsFlaggedInsteadOfLevel) {
    struct Case {
        const char* name;
        std::function<void()> setUp;
    };
    // Each entry is a different way to have no usable attitude, and all must look alike. The last
    // one matters most: a record with pitch 10 and bank 30 was delivered before the sensor went
    // silent, and that old value must not be drawn.
    const Case cases[] = {
        {"no sensor loaded", [] {}},
        {"the null sensor", [this] { rig->load({}, {}); }},
        {"default sensor without attitude support", [this] { sensorFor({ISensorData::ATTITUDE}); }},
        {"supported but no record",
         [this] { sensorFor({ISensorData::ATTITUDE})->supportWithoutRecord(ISensorData::ATTITUDE); }},
        {"receiver gone silent",
         [this] {
             FakeSensor* sensor = sensorFor({ISensorData::ATTITUDE});
             sensor->add(attitude(10, 30));
             sensor->silent = true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each case a fresh rig, so the first one, whose setUp does nothing, really starts
        // with no sensor loaded. The old rig goes first for the same reason as in sensorFor.
        rig.reset();
        rig = std::make_unique<SensorRig>(context);
        c.setUp();
        AttitudeIndicator gauge(context);
        DrawRecording rec;
        // Wider than high: the square of 400 sits in the middle from left to right.
        gauge.render(rect<int>(100, 50, 900, 450));
        // The three horizon layers are missing from the usual six draws, leaving bezel, frame and
        // symbol.
        ASSERT_EQ(rec.draws.size(), 3u);
        EXPECT_EQ(rec.draws[0].texture, image(bezelImage));
        EXPECT_EQ(rec.draws[1].texture, image(frameImage));
        EXPECT_EQ(rec.draws[2].texture, image(AttitudeIndicator::topImage));
        ASSERT_EQ(rec.flagLabels(), std::vector<std::wstring>{L"ATT"});
        // The panel is 800 by 400, so the square starts at 100 + (800 - 400) / 2 = 300 and ends at
        // 700. The flag has to be placed by this square and not by the whole panel.
        EXPECT_EQ(rec.flags[0].area, gauge::dialFlagArea(rect<int>(300, 50, 700, 450)));
        // processEvent returns true when the gauge leaves the event to others and false when it
        // consumes it. The attitude indicator does not react to a release in the middle of its
        // dial.
        EXPECT_TRUE(gauge.processEvent(mouse(irr::EMIE_LMOUSE_LEFT_UP, 500, 250)));
    }
}

TEST_F(AttitudeAltimeterCompassTest, FrameOfEveryGaugeOnlyOutsideModernDark) {
    irr::video::ITexture* frame = image(frameImage);
    for (Skin::Mode mode : {Skin::DARK, Skin::LIGHT, Skin::MODERN_DARK}) {
        SCOPED_TRACE(mode);
        // Set before the gauges are constructed, so each of them sees this mode both at
        // construction and while drawing.
        context->skin->setMode(mode);
        const int expected = mode == Skin::MODERN_DARK ? 0 : 1;
        DrawRecording rec;
        AttitudeIndicator(context).render(rect<int>(0, 0, 200, 200));
        EXPECT_EQ(countOf(rec.draws, frame), expected);
        // The recording keeps collecting across renders; without clearing it, the count for the
        // next gauge would include this frame.
        rec.draws.clear();
        Altimeter(context, true).render(rect<int>(0, 0, 200, 200));
        EXPECT_EQ(countOf(rec.draws, frame), expected);
        rec.draws.clear();
        Compass(context).render(rect<int>(0, 0, 200, 200));
        EXPECT_EQ(countOf(rec.draws, frame), expected);
    }
}

// ---- Altimeter ----

TEST_F(AttitudeAltimeterCompassTest, AltimeterPointersTurnClockwisePerUnit) {
    // Rotations are negative for clockwise and 36 degrees per pointer unit: 1250 / 100 * -36 =
    // -450, not reduced to -90. A negative reading is folded by adding 360 pointer units before
    // the multiplication: -1 / 100 becomes 359.99, and times -36 that is -12959.64, which is 36
    // full turns less 0.36 degrees.
    struct Case {
        const char* name;
        double metres;
        unsigned unit;  // 0 m, 1 ft
        float r10000, r1000, r100;
        // The looser 0.02 covers unit conversion and large angles. Near 12960 neighbouring float
        // values are already about 0.001 apart, so the finer tolerance would leave no room for
        // rounding.
        float tolerance;
    };
    const Case cases[] = {
        {"1250: 100-unit pointer at the 90 degree position after a full turn", 1250, 0, -4.5f, -45.f, -450.f, 1e-3f},
        {"zero", 0, 0, 0.f, 0.f, 0.f, 1e-3f},
        {"feet: 381 m read as 1250 ft", 381, 1, -4.5f, -45.f, -450.f, 2e-2f},
        {"no altitude (-1 m) shown like any value", -1, 0, -36.f * 359.9999f, -36.f * 359.999f, -36.f * 359.99f, 2e-2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sensorFor({ISensorData::ALTITUDE})->add(new Altitude_Data(c.metres, 1));
        // Set in each pass because the context keeps the unit from the case before. The 381 m case
        // reads 1250 ft, as 381 / 0.3048 = 1250, so it expects the same pointers as the first
        // case.
        context->unitConverter->defaultUnits[units::ALTITUDE] = c.unit;
        // The second argument makes the preview form, which leaves out the setting text but draws
        // the same five images.
        Altimeter gauge(context, true);
        DrawRecording rec;
        gauge.render(rect<int>(0, 0, 610, 610));
        ASSERT_EQ(rec.draws.size(), 5u);
        expectDraw(rec.draws[0], image("media/alt_bg.png"), 305, 305, 512, 512, 0, 0.5f);
        EXPECT_EQ(rec.draws[1].texture, image("media/alt_10000.png"));
        EXPECT_EQ(rec.draws[2].texture, image("media/alt_1000.png"));
        EXPECT_EQ(rec.draws[3].texture, image("media/alt_100.png"));
        EXPECT_NEAR(rec.draws[1].rotation, c.r10000, c.tolerance);
        EXPECT_NEAR(rec.draws[2].rotation, c.r1000, c.tolerance);
        EXPECT_NEAR(rec.draws[3].rotation, c.r100, c.tolerance);
        // Texture and rotation have just been checked, so they are passed back in and only
        // placement, size and pivot are tested here.
        for (int i = 1; i <= 3; ++i)
            expectDraw(rec.draws[i], rec.draws[i].texture, 305, 305, 512, 512, rec.draws[i].rotation, 0.5f);
        expectDraw(rec.draws[4], image(frameImage), 0, 0, 610, 610, 0, 0);
    }
}

// Below zero the pointers stand counter-clockwise from zero: -50 puts the 100-unit pointer 18
// degrees counter-clockwise (its rotation is a whole number of turns plus 18).
TEST_F(AttitudeAltimeterCompassTest, AltimeterNegativeAltitudeCounterClockwise) {
    for (double alt : {-50.0, -950.0}) {
        SCOPED_TRACE(alt);
        const double expected = alt == -50.0 ? 18.0 : 342.0;
        // fmod keeps the sign of its first operand, hence the 360 added to negative results. For
        // -50 the pointer rotation is 359.5 * -36 = -12942, fmod gives -342 and the comparison
        // sees 18. For -950 it is 350.5 * -36 = -12618, which gives -18 and then 342.
        const double shown = std::fmod(static_cast<double>(Altimeter::pointerRotation(alt, 100.0)), 360.0);
        EXPECT_NEAR(shown < 0 ? shown + 360.0 : shown, expected, 1e-3);
    }
    // Never a jump at a fold: just below zero sits next to zero.
    const double justBelow = std::fmod(static_cast<double>(Altimeter::pointerRotation(-0.01, 100.0)), 360.0);
    // -0.01 / 100 * -36 is 0.0036 degrees counter-clockwise. A result on the other side of zero
    // would read about 359.996 and fail in spite of the generous tolerance.
    EXPECT_NEAR(justBelow < 0 ? justBelow + 360.0 : justBelow, 0.0036, 1e-2);
}

TEST_F(AttitudeAltimeterCompassTest, AltimeterSettingTextUnderThePointers) {
    sensorFor({ISensorData::ALTITUDE})->add(new Altitude_Data(300, 1));
    std::vector<gauge::TextDraw> texts;
    // The recorder is a global pointer to a local vector, so it has to be cleared before the
    // vector goes out of scope.
    gauge::textRecorder = &texts;
    // Collects the images of both altimeters, five each, which is where the 10 at the end comes
    // from.
    DrawRecording rec;
    // Tall panel: square 300 from (50, 150).
    Altimeter(context, false).render(rect<int>(50, 50, 350, 550));
    Altimeter(context, true).render(rect<int>(50, 50, 350, 550));
    // Cleared ahead of the ASSERT, which could leave the function and would otherwise leave the
    // global pointing at a destroyed vector.
    gauge::textRecorder = nullptr;
    ASSERT_EQ(texts.size(), 1u);  // the preview writes none
    EXPECT_EQ(texts[0].text, context->sensorManager->getAltimeterSetting());
    // Without this check two empty strings would satisfy the comparison above.
    EXPECT_FALSE(texts[0].text.empty());
    EXPECT_EQ(texts[0].colour, SColor(0xFFFFFFFF));
    const irr::core::vector2d<int> middle = texts[0].rect.getCenter();
    EXPECT_NEAR(middle.X, 200, 1);
    // The square's centre is at y 300, and the text sits a twelfth of its side lower, at 325. One
    // pixel is allowed because the rectangle's centre is computed in integers.
    EXPECT_NEAR(middle.Y, 300 + 300 / 12, 1);
    // The text comes between the dial and the pointers, which still land in the square.
    EXPECT_EQ(rec.draws.size(), 10u);
}

TEST_F(AttitudeAltimeterCompassTest, AltimeterTapOnTheDrawnSquareEdgesIncluded) {
    Altimeter gauge(context, true);
    // Nothing drawn yet on this page: no tap counts, not even at the origin.
    EXPECT_FALSE(gauge.isTap(mouse(irr::EMIE_LMOUSE_LEFT_UP, 0, 0)));
    // The tap area is set by rendering and covers only the centred square, not the panel's 400
    // pixel width.
    gauge.render(rect<int>(100, 100, 500, 300));  // square (200, 100)-(400, 300)
    struct Case {
        irr::EMOUSE_INPUT_EVENT kind;
        int x, y;
        bool tap;
    };
    // Both opposite corners count as inside and one pixel beyond does not. The last two entries
    // lie inside the square but are not releases, so the kind of event alone rules them out.
    const Case cases[] = {{irr::EMIE_LMOUSE_LEFT_UP, 200, 100, true},  {irr::EMIE_LMOUSE_LEFT_UP, 400, 300, true},
                          {irr::EMIE_LMOUSE_LEFT_UP, 300, 200, true},  {irr::EMIE_LMOUSE_LEFT_UP, 199, 200, false},
                          {irr::EMIE_LMOUSE_LEFT_UP, 300, 301, false}, {irr::EMIE_LMOUSE_PRESSED_DOWN, 300, 200, false},
                          {irr::EMIE_MOUSE_MOVED, 300, 200, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " kind " << c.kind);
        EXPECT_EQ(gauge.isTap(mouse(c.kind, c.x, c.y, 1)), c.tap);
        EXPECT_TRUE(gauge.processEvent(mouse(c.kind, c.x, c.y, 1)));  // never consumed
    }
    // A page change forgets the drawn square, so the same point that was a tap before is none
    // until the next render.
    gauge.OnPageChange();
    EXPECT_FALSE(gauge.isTap(mouse(irr::EMIE_LMOUSE_LEFT_UP, 300, 200)));
}

// ---- Compass ----

TEST_F(AttitudeAltimeterCompassTest, CompassCardTurnsWithTrackAndBugsFollow) {
    // One sensor is the default for both types, so the position can be added later, halfway
    // through the test.
    FakeSensor* sensor = sensorFor({ISensorData::HEADING, ISensorData::POSITION});
    sensor->add(new Heading_Data(90, 1));
    auto* procedure = new NullProcedure(nullptr);
    context->procedureManager->addProcedure(procedure);
    // The bug shows the guidance of the last frame, which needs a position.
    Compass gauge(context);
    context->procedureManager->Update(false);
    {
        DrawRecording rec;
        gauge.render(rect<int>(0, 0, 610, 610));
        // The one bug counted is the heading bug, which is drawn with or without guidance.
        EXPECT_EQ(countOf(rec.draws, image("media/comp_bug.png")), 1) << "no position: no bearing bug";
    }
    sensor->add(new Position_Data(8.0, 48.0, 1));
    context->procedureManager->Update(false);
    // Assigned after the update, so the frame below must show this 120. Another update in between
    // could change what the test sees.
    procedure->bearing = 120;
    DrawRecording rec;
    gauge.render(rect<int>(0, 0, 610, 610));
    // Card, aircraft symbol, heading bug, bearing bug and frame, in this order. Both bugs use the
    // same texture, so only their rotation tells them apart: the heading bug turns with the card
    // at 90 + 0, the bearing bug stands at 90 - 120 = -30, which is 30 clockwise.
    ASSERT_EQ(rec.draws.size(), 5u);
    // Track 90: the card turned 90 counter-clockwise puts east at the top.
    expectDraw(rec.draws[0], image("media/comp_bg.png"), 305, 305, 512, 512, 90, 0.5f);
    expectDraw(rec.draws[1], image("media/comp_plane.png"), 305, 305, 512, 512, 0, 0.5f);
    expectDraw(rec.draws[2], image("media/comp_bug.png"), 305, 305, 512, 512, 90, 0.5f);   // heading bug on north
    expectDraw(rec.draws[3], image("media/comp_bug.png"), 305, 305, 512, 512, -30, 0.5f);  // bearing 120
    expectDraw(rec.draws[4], image(frameImage), 0, 0, 610, 610, 0, 0);
    // The drawer is shared by the gauges, so it must be left with plain white or the next image
    // would be tinted.
    EXPECT_EQ(context->getDrawer()->getColor(0), SColor(0xFFFFFFFF));

    // Without a procedure there is no bearing bug.
    context->procedureManager->deleteAllProcedures();
    rec.draws.clear();
    gauge.render(rect<int>(0, 0, 610, 610));
    EXPECT_EQ(countOf(rec.draws, image("media/comp_bug.png")), 1);
}

// The heading bug points where the pilot tapped and then stays on that card graduation.
TEST_F(AttitudeAltimeterCompassTest, CompassTapSetsHeadingBug) {
    // The track of 30 is what separates the two quantities checked here: the stored offset is
    // relative to the card, the drawn rotation is relative to the screen.
    sensorFor({ISensorData::HEADING})->add(new Heading_Data(30, 1));
    struct Case {
        const char* name;
        int dx, dy;  // from the panel centre, screen pixels
        double offset;
    };
    // Each offset is tapDirection(dx, dy) - 90 - 30. Straight above gives 90 - 90 - 30 = -30, the
    // lower left gives 225 - 90 - 30 = 105. The centre has direction 0, the same as a tap to the
    // right, so both yield -120.
    const Case cases[] = {
        {"straight above: bug at the top, on the card's 30", 0, -100, -30},
        {"at the centre: 90 clockwise from the top", 0, 0, -120},
        {"right", 100, 0, -120},
        {"left", -100, 0, 60},
        {"below", 0, 100, 150},
        {"upper right", 100, -100, -75},
        {"lower left", -50, 50, 105},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Compass gauge(context);
        gauge.render(rect<int>(100, 0, 700, 400));  // tap area: the whole panel, centre (400, 200)
        // False means consumed, unlike the altimeter, which passes its taps on.
        EXPECT_FALSE(gauge.processEvent(mouse(irr::EMIE_LMOUSE_LEFT_UP, 400 + c.dx, 200 + c.dy)));
        EXPECT_NEAR(gauge.getBugOffset(), c.offset, 1e-9);
        DrawRecording rec;
        gauge.render(rect<int>(100, 0, 700, 400));
        // Index 2 is the heading bug, after card and aircraft symbol. Adding the track back
        // cancels it, so the bug appears in the tapped direction: for the lower left 30 + 105 =
        // 135 counter-clockwise from the top.
        EXPECT_NEAR(rec.draws[2].rotation, 30 + c.offset, 1e-3);
    }
}

// A window resize rebuilds every panel from the settings; the heading bug is no setting, and each
// compass's bug comes back on the compass of its own section.
TEST_F(AttitudeAltimeterCompassTest, HeadingBugOutlivesTheRebuildForANewScreen) {
    sensorFor({ISensorData::HEADING})->add(new Heading_Data(30, 1));
    // A panel manager of the test's own whose one kind is the compass.
    auto manager = std::make_unique<PanelManager>(context);
    PanelManager* panels = manager.get();
    // The only factory registered, hence index 0, which both sections of the layout name as their
    // FactoryIndex.
    panels->addPanelFactory(new CompassFactory(context));
    IniFile layout;
    // Two landscape panels on page 0, the first in the left half of the screen and the second in
    // the right half.
    layout.setFromString(("PanelCount = 2\n\n[P0]\nPortrait = 0\nPage = 0\nFactoryIndex = 0\nViewPortSX = 0\n"
                          "ViewPortSY = 0\nViewPortTX = 0.5\nViewPortTY = 1\n\n[P1]\nPortrait = 0\nPage = 0\n"
                          "FactoryIndex = 0\nViewPortSX = 0.5\nViewPortSY = 0\nViewPortTX = 1\nViewPortTY = 1\n"));
    panels->loadPanelSettingsFromIni(&layout, nullptr, false, false);
    // Looks the compasses up anew on each call, because the panel list changes when the manager
    // rebuilds.
    const auto compasses = [&] {
        std::vector<Compass*> found;
        for (IPanel* p : panels->getPanels())
            if (auto* compass = dynamic_cast<Compass*>(p)) found.push_back(compass);
        return found;
    };
    const std::vector<Compass*> before = compasses();
    ASSERT_EQ(before.size(), 2u);
    // Taps straight above the first one's centre and right of the second one's: the bugs on the
    // card's 30 and 120 degree graduations.
    for (std::size_t i = 0; i < 2; ++i) {
        const rect<int> r = panels->getPanelRects()[i];
        // Rendering comes before the tap, since a compass has an empty tap area until its first
        // frame.
        before[i]->render(r);
        const irr::core::vector2d<int> c = r.getCenter();
        const irr::core::vector2d<int> at = i == 0 ? c - irr::core::vector2d<int>(0, 50) : c + irr::core::vector2d<int>(50, 0);
        EXPECT_FALSE(before[i]->processEvent(mouse(irr::EMIE_LMOUSE_LEFT_UP, at.X, at.Y)));
    }
    // With track 30 a tap above gives 90 - 90 - 30 = -30 and one to the right 0 - 90 - 30 = -120.
    // Different values for the two panels would expose bugs that were swapped or copied from one
    // to the other.
    EXPECT_DOUBLE_EQ(before[0]->getBugOffset(), -30.0);
    EXPECT_DOUBLE_EQ(before[1]->getBugOffset(), -120.0);
    // A style set on the old panel tells it from a new one.
    before[0]->setStyle(SColor(0xFF102030), SColor(0xFFFF0000));

    panels->OnScreenChanged(&layout);
    // The pointers in before belong to the panels from before the rebuild and must not be used
    // from here on.
    const std::vector<Compass*> after = compasses();
    ASSERT_EQ(after.size(), 2u);
    {
        DrawRecording rec;
        after[0]->render(panels->getPanelRects()[0]);
        // A styled compass draws the bezel, an unstyled one does not. A count of 0 therefore shows
        // that this is a new object; on the old one the bug would have survived trivially.
        EXPECT_EQ(countOf(rec.draws, image(bezelImage)), 0) << "the panels were built anew";
    }
    EXPECT_DOUBLE_EQ(after[0]->getBugOffset(), -30.0);
    EXPECT_DOUBLE_EQ(after[1]->getBugOffset(), -120.0);
}

TEST_F(AttitudeAltimeterCompassTest, CompassTapDirection) {
    struct Case {
        int dx, dy;
        double degrees;
    };
    // The angle runs counter-clockwise from the right, from 0 up to below 360. Screen y grows
    // downwards, so (0, -1) is up and gives 90. A zero vector is defined as 0. The pair 866 and
    // 500 is a rounded 30 degree triangle, whose true angle is atan(500 / 866) = 30.00073.
    const Case cases[] = {{1, 0, 0},
                          {0, -1, 90},
                          {-1, 0, 180},
                          {0, 1, 270},
                          {0, 0, 0},
                          {5, -5, 45},
                          {-5, -5, 135},
                          {-5, 5, 225},
                          {5, 5, 315},
                          {866, -500, 30.00073},
                          {-866, 500, 210.00073},
                          {500, 866, 300.00073},
                          {-500, -866, 120.00073}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        EXPECT_NEAR(Compass::tapDirection(c.dx, c.dy), c.degrees, 1e-3);
    }
}

// No heading sensor is set up here: handling input does not depend on one.
TEST_F(AttitudeAltimeterCompassTest, CompassConsumesOnlyReleaseOrLeftDragInside) {
    Compass gauge(context);
    // Before the first frame the empty area catches nothing.
    EXPECT_TRUE(gauge.processEvent(mouse(irr::EMIE_LMOUSE_LEFT_UP, 0, 0)));
    gauge.render(rect<int>(100, 100, 300, 300));  // centre (200, 200)
    struct Case {
        const char* name;
        irr::EMOUSE_INPUT_EVENT kind;
        int x, y;
        irr::u32 buttons;
        bool consumed;
    };
    // Edge pixels count as inside, as 300, 300 and y 100 show, while 301 and 99 are outside.
    // Movement counts only with the left button held, and a press does nothing until its release
    // or a drag.
    const Case cases[] = {
        {"release on the corner pixel", irr::EMIE_LMOUSE_LEFT_UP, 300, 300, 0, true},
        {"drag with the left button", irr::EMIE_MOUSE_MOVED, 200, 100, irr::EMBSM_LEFT, true},
        {"move without a button", irr::EMIE_MOUSE_MOVED, 300, 200, 0, false},
        {"move with the right button", irr::EMIE_MOUSE_MOVED, 300, 200, irr::EMBSM_RIGHT, false},
        {"press", irr::EMIE_LMOUSE_PRESSED_DOWN, 300, 200, irr::EMBSM_LEFT, false},
        {"release one pixel outside", irr::EMIE_LMOUSE_LEFT_UP, 301, 200, 0, false},
        {"drag outside", irr::EMIE_MOUSE_MOVED, 200, 99, irr::EMBSM_LEFT, false},
    };
    double offset = gauge.getBugOffset();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Negated because the table says consumed, while processEvent returns false for that.
        EXPECT_EQ(!gauge.processEvent(mouse(c.kind, c.x, c.y, c.buttons)), c.consumed);
        if (!c.consumed) {
            // Compared exactly: an event that is passed on must not touch the bug, not even to
            // recompute it.
            EXPECT_EQ(gauge.getBugOffset(), offset);
        }
        // Consumed events may move the bug, so the reference is taken again for the next case.
        offset = gauge.getBugOffset();
    }
    irr::SEvent key{};
    key.EventType = irr::EET_KEY_INPUT_EVENT;
    // Events that are not from the mouse are passed on.
    EXPECT_TRUE(gauge.processEvent(key));
    // A page change keeps the bug.
    gauge.OnPageChange();
    EXPECT_EQ(gauge.getBugOffset(), offset);
}

TEST_F(AttitudeAltimeterCompassTest, CompassTintedBezelOnlyWhileStyled) {
    sensorFor({ISensorData::HEADING})->add(new Heading_Data(0.0, 1));
    Compass gauge(context);
    const SColor tint(0xFF102030), outline(0xFFFF0000);
    struct Step {
        const SColor* tint;
        const SColor* outline;
        int bezels;
    };
    // All steps run on the same compass, so the last one proves that clearing the style removes
    // the bezel again. The third shows that a tint without an outline is enough to draw it.
    const Step steps[] = {{nullptr, nullptr, 0}, {&tint, &outline, 1}, {&tint, nullptr, 1}, {nullptr, nullptr, 0}};
    for (const Step& s : steps) {
        gauge.setStyle(s.tint, s.outline);
        DrawRecording rec;
        gauge.render(rect<int>(0, 0, 300, 300));
        EXPECT_EQ(countOf(rec.draws, image(bezelImage)), s.bezels);
        // The first draw is the card. At heading 0 nothing has to be computed, so an exact
        // comparison holds.
        EXPECT_EQ(rec.draws[0].rotation, 0.f);  // heading north
        if (s.bezels) {
            // The frame comes last, so the tinted bezel lies directly under it and over the dial
            // and the bug.
            EXPECT_EQ(rec.draws[rec.draws.size() - 2].texture, image(bezelImage));
        }
    }
}

// ---- Factories ----

TEST_F(AttitudeAltimeterCompassTest, FactoriesWriteFixedKeysAndMakeTheirPanels) {
    AttitudeIndicatorFactory attitudeFactory(context);
    AltimeterFactory altimeterFactory(context);
    CompassFactory compassFactory(context);
    struct Case {
        IPanelFactory* factory;
        const char* factoryName;
        const char* panelName;
    };
    const Case cases[] = {{&attitudeFactory, "AttitudeIndicator", "Attitude Indicator"},
                          {&altimeterFactory, "Altimeter", "Altimeter"},
                          {&compassFactory, "Compass", "Compass"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factoryName);
        IniFile ini;
        // Setup writes into an empty ini, so the section size checked below proves that these two
        // keys are all it adds.
        EXPECT_TRUE(c.factory->setup(&ini, "P4"));
        EXPECT_EQ(ini.get("P4", "SensorCount"), "1");
        EXPECT_EQ(ini.get("P4", "Sensor0"), "-1");
        EXPECT_EQ(ini.getSection("P4").size(), 2u);
        EXPECT_EQ(c.factory->getName(), c.factoryName);
        c.factory->loadSetupFromIni(&ini, "P4");
        // Create returns a raw pointer that the test takes over. The setup is loaded first, as the
        // factory would do for a panel from a saved layout.
        std::unique_ptr<IPanel> panel(c.factory->Create());
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->factory, c.factory);
        EXPECT_EQ(panel->getName(), c.panelName);
        // The preview draws a temporary panel of the kind into the rectangle.
        DrawRecording rec;
        c.factory->renderPreview(rect<int>(0, 0, 300, 200));
        ASSERT_FALSE(rec.draws.empty());
        // Holds for the three kinds although their last image differs: the attitude indicator ends
        // with its symbol, the other two with the frame. Each spans the full square, whose side is
        // the smaller of 300 and 200.
        EXPECT_FLOAT_EQ(rec.draws.back().size.Width, 200.f);
    }
    // The altimeter's preview has no text; its panel does.
    std::vector<gauge::TextDraw> texts;
    gauge::textRecorder = &texts;
    altimeterFactory.renderPreview(rect<int>(0, 0, 300, 200));
    EXPECT_TRUE(texts.empty());
    std::unique_ptr<IPanel> altimeter(altimeterFactory.Create());
    altimeter->render(rect<int>(0, 0, 300, 200));
    // Cleared before texts is destroyed; the checks since the recorder was set do not return
    // early, so this is reached.
    gauge::textRecorder = nullptr;
    EXPECT_EQ(texts.size(), 1u);
}

}  // namespace attitude_altimeter_compass_test
