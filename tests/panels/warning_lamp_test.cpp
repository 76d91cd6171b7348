// The warning lamp: its colours from the sensors' warnings and the procedure's tolerances, its
// stripes, images and overlay, the sensor details box a tap opens, and its factory's settings.
#include <IGUIElement.h>
#include <IGUIEnvironment.h>
#include <gtest/gtest.h>

#include "gui/CMBox.h"
#include "GaugeProgram.h"
#include "fusion/Position_Data.h"
#include "procedures/IProcedure.h"
#include "procedures/ProcedureManager.h"
#include "gui/Skin.h"
#include "panels/WarningLamp.h"

using irr::core::rect;
using irr::video::SColor;

namespace {

// Colours are packed as alpha, red, green, blue, one byte each, so 0xFFFFFF00 is opaque yellow.
const irr::u32 green = 0xFF00FF00;
const irr::u32 yellow = 0xFFFFFF00;
const irr::u32 red = 0xFFFF0000;
const irr::u32 white = 0xFFFFFFFF;

// Loaded once for the whole suite. The tests fetch their expected textures by these same paths, so
// a test that expects another image needs its path added here.
const std::vector<std::string> lampImages = {"media/lamp.png",       "media/lamp_bg.png",  "media/circle.png",
                                             "media/logo_plane.png", "media/lamp_alt.png", "media/lamp_course.png",
                                             "media/lamp_speed.png"};

// A procedure whose tolerance checks and warnings the test sets.
class ScriptedProcedure : public IProcedure {
public:
    // The check switches (checkAltitude, checkCourse, checkGroundSpeed) come from the base class;
    // the three fields below feed the warning getters. A test sets the two independently.
    ScriptedProcedure() : IProcedure(nullptr) {}
    bool shallSwitchToNextProc() override { return false; }
    void calculateCourseList(ChartPosition, double, double) override {}
    std::string getName() override { return "scripted"; }
    int getType() override { return 1; }
    bool getAltitudeWarning() override { return altitudeWarning; }
    bool getCourseWarning() override { return courseWarning; }
    bool getGroundSpeedWarning() override { return speedWarning; }
    bool altitudeWarning = false;
    bool courseWarning = false;
    bool speedWarning = false;
};

// Value-initialising the event leaves the fields not set here, such as the button and modifier
// states, at zero.
irr::SEvent press(int x, int y) {
    irr::SEvent event{};
    event.EventType = irr::EET_MOUSE_INPUT_EVENT;
    event.MouseInput.Event = irr::EMIE_LMOUSE_PRESSED_DOWN;
    event.MouseInput.X = x;
    event.MouseInput.Y = y;
    return event;
}

// One entry per stripe, from left to right. Raw numbers let a whole lamp be compared with a vector
// in a single check.
std::vector<irr::u32> colours(const WarningLamp& lamp) {
    std::vector<irr::u32> out;
    for (SColor c : lamp.lampColours()) out.push_back(c.color);
    return out;
}

// The program and its context are shared by the tests of the suite, while the rig is built anew
// for each test. Whatever a test changes in the shared context has to be undone in TearDown, or it
// leaks into the next test.
struct WarningLampTest : ::testing::Test {
    static GaugeProgram* program;
    static void SetUpTestSuite() { program = new GaugeProgram(lampImages); }
    static void TearDownTestSuite() {
        delete program;
        program = nullptr;
    }
    void SetUp() override { context->skin->setMode(Skin::DARK); }
    void TearDown() override {
        context->skin->setMode(Skin::DARK);
        context->procedureManager->deleteAllProcedures();
        // OnPositive takes a box out of the GUI tree. The loop runs over the copied list from
        // boxes(), so the removal does not disturb it.
        for (CMBox* box : boxes()) box->OnPositive();
    }
    // Looks at the direct children of the root element and keeps those that are a CMBox. The
    // pointers are borrowed from the GUI and go stale once a box is closed.
    std::vector<CMBox*> boxes() {
        std::vector<CMBox*> found;
        for (irr::gui::IGUIElement* e :
             context->getIrrlichtDevice()->getGUIEnvironment()->getRootGUIElement()->getChildren())
            if (auto* box = dynamic_cast<CMBox*>(e)) found.push_back(box);
        return found;
    }
    // Joins the static texts depth first, a parent's text before its children's. Other elements,
    // such as buttons, add no text of their own, but their children are still searched.
    static std::wstring textOf(irr::gui::IGUIElement* element) {
        std::wstring text;
        for (irr::gui::IGUIElement* e : element->getChildren()) {
            if (e->getType() == irr::gui::EGUIET_STATIC_TEXT) text += e->getText();
            text += textOf(e);
        }
        return text;
    }
    irr::video::ITexture* image(const char* name) { return program->image(name); }

    // Members are initialised in the order they are declared, so this must stay above rig, which
    // is built from it.
    Context* context = program->context;
    SensorRig rig{context};
    // Wider than high: the lamp is the square (150, 100)-(350, 300).
    const rect<int> panel{100, 100, 400, 300};
};
GaugeProgram* WarningLampTest::program = nullptr;

}  // namespace

TEST_F(WarningLampTest, SensorLampShowsTheWorstDefaultSensorWarning) {
    auto* gps = new FakeSensor("gps");
    auto* ahrs = new FakeSensor("ahrs");
    // The numbers count the sensors in the list from 1: position and altitude come from gps,
    // attitude and heading from ahrs.
    rig.load({gps, ahrs}, {{ISensorData::POSITION, 1},
                           {ISensorData::ALTITUDE, 1},
                           {ISensorData::ATTITUDE, 2},
                           {ISensorData::HEADING, 2}});
    WarningLamp lamp(context, WarningLamp::DEFAULTSENSORS, false, false);
    struct Case {
        ISensor::WarningLevel position, heading;
        irr::u32 colour;
    };
    // In the last case one sensor reports MAYBE_WRONG and the other WRONG. Red shows that the lamp
    // weighs both sensors and does not stop at the first warning.
    for (const Case& c : {Case{ISensor::GOOD, ISensor::GOOD, green}, Case{ISensor::MAYBE_WRONG, ISensor::GOOD, yellow},
                          Case{ISensor::MAYBE_WRONG, ISensor::WRONG, red}}) {
        gps->warnings[ISensorData::POSITION] = c.position;
        ahrs->warnings[ISensorData::HEADING] = c.heading;
        rig.manager.Update();
        // The braces make a vector holding this one colour; parentheses would take the colour as
        // an element count.
        EXPECT_EQ(colours(lamp), std::vector<irr::u32>{c.colour});
    }
    // Levels a sensor pushes replace the default sensors' level, one stripe each.
    rig.manager.setOverrideWarningLevels({ISensor::GOOD, ISensor::MAYBE_WRONG, ISensor::WRONG});
    // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(colours(lamp), (std::vector<irr::u32>{green, yellow, red}));
    DrawRecording rec;
    lamp.render(panel);
    // Three stripes and one overlay over them all. The assertion ends the test before the indexing
    // below could run past the recorded draws.
    ASSERT_EQ(rec.draws.size(), 4u);
    // The square is 200 wide, so a stripe is 200 / 3 = 66.67, cut to 66. The starts are cut from
    // the exact thirds, 150, 216.67 and 283.33, rather than summed from the cut width, which would
    // put the third at 282.
    const float x[] = {150.f, 216.f, 283.f};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rec.draws[i].texture, image("media/lamp_bg.png"));
        EXPECT_FLOAT_EQ(rec.draws[i].pos.X, x[i]);
        EXPECT_FLOAT_EQ(rec.draws[i].pos.Y, 100.f);
        EXPECT_FLOAT_EQ(rec.draws[i].size.Width, 66.f);
        EXPECT_FLOAT_EQ(rec.draws[i].size.Height, 200.f);
    }
    EXPECT_EQ(rec.draws[3].texture, image("media/lamp.png"));
}

TEST_F(WarningLampTest, ProcedureLampsShowTheirOwnTolerance) {
    WarningLamp altitude(context, WarningLamp::ALTITUDE, false, false);
    WarningLamp course(context, WarningLamp::COURSE, false, false);
    WarningLamp speed(context, WarningLamp::SPEED, false, false);
    // No procedure: white, whatever the sensors say.
    rig.manager.setOverrideWarningLevels({ISensor::WRONG, ISensor::WRONG});
    // The two levels pushed above would give a sensor lamp two red stripes; these lamps keep a
    // single white one.
    for (WarningLamp* lamp : {&altitude, &course, &speed}) EXPECT_EQ(colours(*lamp), std::vector<irr::u32>{white});

    auto* procedure = new ScriptedProcedure();
    // The manager holds the procedure from here on. The test does not delete it; TearDown empties
    // the manager.
    context->procedureManager->addProcedure(procedure);
    // Without a position the guidance is stale: no procedure to show.
    auto* gps = new FakeSensor("gps");
    rig.load({gps}, {{ISensorData::POSITION, 1}});
    // With a procedure to show, this switch and no warning would give green, so white below can
    // only come from the lacking position.
    procedure->checkAltitude = true;
    context->procedureManager->Update(false);
    EXPECT_EQ(colours(altitude), std::vector<irr::u32>{white});
    // The position has to be there before the next Update, which then makes the procedure
    // available to the lamps.
    gps->add(new Position_Data(8.0, 48.0, 1));
    context->procedureManager->Update(false);
    struct Case {
        bool check, warning;
        irr::u32 colour;
    };
    // A warning counts only while its check is switched on, hence white for the first case. A
    // warning within a checked tolerance gives yellow, not the red of a wrong sensor.
    for (const Case& c : {Case{false, true, white}, Case{true, false, green}, Case{true, true, yellow}}) {
        SCOPED_TRACE(testing::Message() << c.check << c.warning);
        // Each lamp watches only its own switch and warning.
        procedure->checkAltitude = c.check;
        procedure->altitudeWarning = c.warning;
        procedure->checkCourse = procedure->checkGroundSpeed = false;
        // The other two warnings are raised on purpose: in the green case, a lamp that read a
        // neighbour's warning would turn yellow.
        procedure->courseWarning = procedure->speedWarning = true;
        EXPECT_EQ(colours(altitude), std::vector<irr::u32>{c.colour});
        EXPECT_EQ(colours(course), std::vector<irr::u32>{white});
        procedure->checkAltitude = procedure->checkGroundSpeed = false;
        procedure->checkCourse = c.check;
        procedure->courseWarning = c.warning;
        EXPECT_EQ(colours(course), std::vector<irr::u32>{c.colour});
        procedure->checkCourse = false;
        procedure->checkGroundSpeed = c.check;
        procedure->speedWarning = c.warning;
        EXPECT_EQ(colours(speed), std::vector<irr::u32>{c.colour});
        EXPECT_EQ(colours(altitude), std::vector<irr::u32>{white});
    }
}

TEST_F(WarningLampTest, ImagesByKindAndSkinMode) {
    struct Case {
        Skin::Mode mode;
        WarningLamp::WarningType type;
        bool useCircle;
        const char* lamp;
        bool overlay;
    };
    // useCircle matters only for the sensor lamp in MODERN_DARK: the first row sets it in DARK and
    // still gets lamp_bg.png. Procedure lamps have their own image in each mode listed and no
    // overlay.
    const Case cases[] = {
        {Skin::DARK, WarningLamp::DEFAULTSENSORS, true, "media/lamp_bg.png", true},
        {Skin::LIGHT, WarningLamp::DEFAULTSENSORS, false, "media/lamp_bg.png", true},
        {Skin::MODERN_DARK, WarningLamp::DEFAULTSENSORS, true, "media/circle.png", false},
        {Skin::MODERN_DARK, WarningLamp::DEFAULTSENSORS, false, "media/logo_plane.png", false},
        {Skin::DARK, WarningLamp::ALTITUDE, false, "media/lamp_alt.png", false},
        {Skin::MODERN_DARK, WarningLamp::COURSE, true, "media/lamp_course.png", false},
        {Skin::LIGHT, WarningLamp::SPEED, false, "media/lamp_speed.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lamp);
        context->skin->setMode(c.mode);
        WarningLamp lamp(context, c.type, true, c.useCircle);
        DrawRecording rec;
        // Higher than wide: the square takes the full width of 50 and is centred in the height, so
        // its top is at (300 - 50) / 2 = 125.
        rect<int> tall(10, 0, 60, 300);
        lamp.render(tall);
        // No sensors are loaded in this test, yet the lamp still draws one full-width stripe, plus
        // the overlay where there is one.
        ASSERT_EQ(rec.draws.size(), c.overlay ? 2u : 1u);
        EXPECT_EQ(rec.draws[0].texture, image(c.lamp));
        EXPECT_FLOAT_EQ(rec.draws[0].pos.X, 10.f);
        EXPECT_FLOAT_EQ(rec.draws[0].pos.Y, 125.f);
        EXPECT_FLOAT_EQ(rec.draws[0].size.Width, 50.f);
        EXPECT_FLOAT_EQ(rec.draws[0].size.Height, 50.f);
        if (c.overlay) {
            EXPECT_EQ(rec.draws[1].texture, image("media/lamp.png"));
        }
    }
}

TEST_F(WarningLampTest, TapListsTheSensorsAndTheAccuracyOfWhatTheySupply) {
    auto* box = new FakeSensor("GPS box");
    auto* compass = new FakeSensor("Compass");
    box->details = "fix 3D";
    box->warnings[ISensorData::ALTITUDE] = ISensor::WRONG;
    compass->warnings[ISensorData::HEADING] = ISensor::MAYBE_WRONG;
    // The first sensor also supplies GPS, but the expected text below has no line for it. Position
    // has no warning set and reads as high accuracy.
    rig.load(
        {box, compass},
        {{ISensorData::POSITION, 1}, {ISensorData::ALTITUDE, 1}, {ISensorData::GPS, 1}, {ISensorData::HEADING, 2}});
    WarningLamp lamp(context, WarningLamp::DEFAULTSENSORS, false, false);
    // Neither the constructor nor processEvent is given the panel, so the lamp learns its tap area
    // from render, which has to come first.
    lamp.render(panel);

    // One pixel left of the square but still inside the panel. True means the event was not
    // consumed and may go on to others.
    EXPECT_TRUE(lamp.processEvent(press(149, 200)));
    EXPECT_TRUE(boxes().empty());
    EXPECT_FALSE(lamp.processEvent(press(350, 300)));  // the corner belongs to the lamp
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(textOf(boxes()[0]),
              L"Sensor Details:\n"
              L"\nSensor: GPS box\nfix 3D\nPosition: high accuracy\nAltitude: wrong\n"
              L"\nSensor: Compass\nHeading: low accuracy");  // the box drops the last line break
    // Closed here so that the empty list checked next speaks for the second tap alone.
    boxes()[0]->OnPositive();

    // A sensor that handles the tap itself: consumed, nothing shown.
    compass->handlesLamp = true;
    EXPECT_FALSE(lamp.processEvent(press(200, 200)));
    EXPECT_TRUE(boxes().empty());

    // Procedure lamps pass taps on.
    WarningLamp altitude(context, WarningLamp::ALTITUDE, false, false);
    altitude.render(panel);
    // The point lies inside this lamp's square, so it is the kind of lamp that lets the tap
    // through, not the position.
    EXPECT_TRUE(altitude.processEvent(press(200, 200)));
    EXPECT_TRUE(boxes().empty());
}

TEST_F(WarningLampTest, FactoryReadsKindAndFlagsPerSection) {
    WarningLampFactory factory(context);
    EXPECT_EQ(factory.getName(), "WarningLamp");
    IniFile ini;
    ini.setFromString(
        "[P0]\nType = SPEED\nfillBackground = 1\n"
        "[P1]\nuseCircle = 1\n"
        "[P2]\nType = COURSE\n"
        "[P3]\nType = speed\n"
        "[P4]\nType = ALTITUDE\nuseCircle = 2\n");
    struct Case {
        const char* section;
        WarningLamp::WarningType type;
        bool fill, circle;
    };
    // A section without a valid kind is a sensor lamp, whatever the section before it held.
    const Case cases[] = {{"P0", WarningLamp::SPEED, true, false},
                          {"P1", WarningLamp::DEFAULTSENSORS, false, true},
                          {"P2", WarningLamp::COURSE, false, false},
                          {"P3", WarningLamp::DEFAULTSENSORS, false, false},
                          {"P4", WarningLamp::ALTITUDE, false, true}};
    // One factory reads the sections in turn, so leftovers would show: P1 follows SPEED with a
    // filled background and names neither. In P3 the lower-case kind is not recognised, and in P4
    // a useCircle of 2 counts as set.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        factory.loadSetupFromIni(&ini, c.section);
        EXPECT_EQ(factory.getType(), c.type);
        EXPECT_EQ(factory.getFillBackground(), c.fill);
        EXPECT_EQ(factory.getUseCircle(), c.circle);
        IPanel* made = factory.Create();
        EXPECT_EQ(made->factory, &factory);
        EXPECT_EQ(static_cast<WarningLamp*>(made)->getType(), c.type);
        // Create hands over a new panel that the caller must delete; the factory it points back to
        // outlives it.
        delete made;
    }
}

TEST_F(WarningLampTest, PreviewShowsTheKindsLampInGreen) {
    WarningLampFactory factory(context);
    IniFile ini;
    ini.setFromString("[A]\nType = ALTITUDE\n[D]\nType = DEFAULTSENSORS\nuseCircle = 1\n");
    struct Case {
        Skin::Mode mode;
        const char* section;
        std::vector<const char*> images;
    };
    // Section D sets useCircle in both modes, but the circle appears only in MODERN_DARK, where it
    // replaces both the background and the overlay.
    const Case cases[] = {{Skin::DARK, "A", {"media/lamp_alt.png"}},
                          {Skin::DARK, "D", {"media/lamp_bg.png", "media/lamp.png"}},
                          {Skin::MODERN_DARK, "D", {"media/circle.png"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        context->skin->setMode(c.mode);
        factory.loadSetupFromIni(&ini, c.section);
        DrawRecording rec;
        factory.renderPreview(panel);
        ASSERT_EQ(rec.draws.size(), c.images.size());
        for (size_t i = 0; i < c.images.size(); ++i) {
            EXPECT_EQ(rec.draws[i].texture, image(c.images[i]));
            EXPECT_FLOAT_EQ(rec.draws[i].pos.X, 150.f);
            // The full width of the square, so the preview draws a single stripe.
            EXPECT_FLOAT_EQ(rec.draws[i].size.Width, 200.f);
        }
    }
}

TEST_F(WarningLampTest, SetupAlwaysWritesSensorCount) {
    WarningLampFactory factory(context);
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        // A fresh file for each answer, so that nothing written in the cancelled round can pass
        // for a result of the accepted one.
        IniFile ini;
        ini.setFromString("[P2]\nType = COURSE\nuseCircle = 1\n");
        // The answer is arranged beforehand because setup returns only with the form's outcome.
        answerSettingsForm(context, rig, ok);
        EXPECT_EQ(factory.setup(&ini, "P2"), ok);
        EXPECT_EQ(ini.get("P2", "SensorCount"), "0");
        EXPECT_EQ(ini.get("P2", "Type"), "COURSE");
        // The section starts without this key: accepting the form writes the flag as 0, cancelling
        // leaves it absent. SensorCount is written either way.
        EXPECT_EQ(ini.get("P2", "fillBackground"), ok ? "0" : "");
        EXPECT_EQ(ini.get("P2", "useCircle"), "1");
    }
}
