// Every flight gauge with and without a source for the values it shows. With one it draws its
// needles, pointers, card or horizon and no flag; without one (nothing loaded, the null sensor's
// empty records, a receiver gone silent) it leaves them out and flags each value over its area,
// so no made-up value reads as a measurement.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fusion/Acceleration_Data.h"
#include "fusion/AirSpeed_Data.h"
#include "fusion/Altitude_Data.h"
#include "fusion/Attitude_Data.h"
#include "fusion/GroundSpeed_Data.h"
#include "fusion/Heading_Data.h"
#include "fusion/Pressure_Data.h"
#include "fusion/TurnRate_Data.h"
#include "fusion/VerticalSpeed_Data.h"
#include "GaugeProgram.h"
#include "panels/Altimeter.h"
#include "panels/AttitudeIndicator.h"
#include "panels/Compass.h"
#include "panels/GMeter.h"
#include "panels/SlipIndicator.h"
#include "panels/SpeedIndicator.h"
#include "panels/TurnRateIndicator.h"
#include "panels/VerticalSpeedIndicator.h"

namespace gauge_flags_test {

using irr::core::rect;

namespace {

// Renders gauges under different sensor situations and compares the recorded flags and image draws
// with tables. The suite shares one GaugeProgram, loaded with the pictures listed here, while
// every situation gets a sensor rig of its own. A rig has to be in place before its gauge is built
// and rendered, and the DrawRecording opened in between catches what that one render draws. The
// main test crosses all gauges with all situations; the other two take the gauges that can get
// their value from more than one record.
const std::vector<std::string> gaugeImages = {
    "media/gauge_back_back.png", "media/gauge_back_alpha.png", "media/alt_bg.png",    "media/alt_10000.png",
    "media/alt_1000.png",        "media/alt_100.png",          "media/comp_bg.png",   "media/comp_bug.png",
    "media/comp_plane.png",      "media/white.png",            "media/roundline.png", "media/speed_preview.png",
    AttitudeIndicator::backgroundImage, AttitudeIndicator::pitchImage, AttitudeIndicator::overlayImage,
    AttitudeIndicator::topImage, TurnRateIndicator::frameImage, TurnRateIndicator::dialImage,
    TurnRateIndicator::planeImage, TurnRateIndicator::ballImage, SlipIndicator::tubeImage, SlipIndicator::lowerImage,
    SlipIndicator::upperImage, VerticalSpeedIndicator::dialImage, VerticalSpeedIndicator::needleImage,
    GMeter::dialImage};

// A record of the type with an ordinary value.
ISensorData* recordOf(ISensorData::Type type) {
    // Every call allocates a new record. The cases cover the types named in the gauges table; a
    // gauge added there with another type needs its case here, or a null record goes to the
    // sensor.
    switch (type) {
        case ISensorData::ATTITUDE:
            return new Attitude_Data(Matrix3x3());
        case ISensorData::HEADING:
            return new Heading_Data(90, 1);
        case ISensorData::ACCELERATION:
            return new Acceleration_Data(1, -9.81, 0);
        case ISensorData::ALTITUDE:
            return new Altitude_Data(300, 1);
        case ISensorData::VERTICAL_SPEED:
            return new VerticalSpeed_Data(2, 1);
        case ISensorData::TURN_RATE:
            return new TurnRate_Data(3, 1);
        case ISensorData::AIR_SPEED:
            return new AirSpeed_Data(80, 1);
        default:
            return nullptr;
    }
}

struct Gauge {
    const char* name;
    // Returns a newly allocated panel that the caller owns; the test puts it straight into a
    // unique_ptr.
    std::function<IPanel*(Context*)> make;
    std::vector<ISensorData::Type> types;  // the values it shows
    // The order counts, because the list is compared as a whole with the recorded labels. The turn
    // coordinator flags TRN before SLIP, the slip indicator the other way round.
    std::vector<std::wstring> flags;       // its flags when none of them has a source
    // Only pictures that depend on the value belong here, since a flagged gauge must not draw them
    // at all. The altimeter lists its three needles but not its background media/alt_bg.png.
    std::vector<std::string> valueImages;  // drawn only with a source
};

const Gauge gauges[] = {
    {"attitude indicator", [](Context* c) { return new AttitudeIndicator(c); }, {ISensorData::ATTITUDE}, {L"ATT"},
     {AttitudeIndicator::backgroundImage, AttitudeIndicator::pitchImage, AttitudeIndicator::overlayImage}},
    {"altimeter", [](Context* c) { return new Altimeter(c, false); }, {ISensorData::ALTITUDE}, {L"ALT"},
     {"media/alt_10000.png", "media/alt_1000.png", "media/alt_100.png"}},
    {"compass", [](Context* c) { return new Compass(c); }, {ISensorData::HEADING}, {L"HDG"},
     {"media/comp_bg.png", "media/comp_bug.png"}},
    {"airspeed indicator",
     [](Context* c) { return new SpeedIndicator(c, 40, 200, 58, 145, 200, -1, 55, 105, 1.0, 20); },
     {ISensorData::AIR_SPEED}, {L"IAS"}, {"media/alt_100.png"}},
    {"vertical speed indicator", [](Context* c) { return new VerticalSpeedIndicator(c, false); },
     {ISensorData::VERTICAL_SPEED}, {L"VS"}, {VerticalSpeedIndicator::needleImage}},
    {"G-meter", [](Context* c) { return new GMeter(c, false); }, {ISensorData::ACCELERATION}, {L"G"},
     {GMeter::needleImage}},
    {"turn coordinator", [](Context* c) { return new TurnRateIndicator(c, true); },
     {ISensorData::TURN_RATE, ISensorData::ACCELERATION}, {L"TRN", L"SLIP"},
     {TurnRateIndicator::planeImage, TurnRateIndicator::ballImage}},
    {"slip indicator",
     [](Context* c) { return new SlipIndicator(c, true, irr::video::SColor(0xFFFFFFFF), irr::video::SColor(0)); },
     {ISensorData::ACCELERATION, ISensorData::TURN_RATE}, {L"SLIP", L"TRN"},
     {SlipIndicator::upperImage, SlipIndicator::lowerImage}},
};

// The program lives as long as the suite and the rig only as long as one test at most. A rig
// therefore goes before the context it was built on.
struct GaugeFlagsTest : ::testing::Test {
    static GaugeProgram* program;
    static void SetUpTestSuite() { program = new GaugeProgram(gaugeImages); }
    static void TearDownTestSuite() {
        delete program;
        program = nullptr;
    }

    // A fresh sensor manager: with a sensor of the gauge's types (silent or not), with only the
    // null sensor, or with nothing loaded at all.
    enum class Setup { Measuring, Silent, NullSensor, NothingLoaded };
    void set(Setup setup, const Gauge& g) {
        // Destroys the old rig before the new one is built. Assignment alone would construct the
        // new rig first, and for a moment two of them would share the same context.
        rig.reset();
        rig = std::make_unique<SensorRig>(context);
        // Leaves the manager without any load call, which differs from loading an empty list as
        // the null sensor setup does.
        if (setup == Setup::NothingLoaded) return;
        if (setup == Setup::NullSensor) {
            rig->load({}, {});
        } else {
            auto* sensor = new FakeSensor("gauge data");
            // Maps a data type to the sensor that supplies it, counted from 1 in the order of the
            // loaded list. Here one sensor supplies everything, so each type gets 1; the altimeter
            // test below uses 2 for its second sensor.
            std::map<int, int> defaults;
            for (ISensorData::Type t : g.types) {
                sensor->add(recordOf(t));
                defaults[t] = 1;
            }
            // Set before loading and before the first frame, so a silent sensor has its records in
            // place but never counts as a current source.
            sensor->silent = setup == Setup::Silent;
            rig->load({sensor}, defaults);
        }
        // The vertical speed filter takes its first sample in a frame.
        rig->frame();
    }
    // Counts draws by texture pointer, which relies on the program returning the same texture each
    // time it is asked for the same name.
    int drawsOf(const DrawRecording& rec, const std::string& image) const {
        int n = 0;
        for (const Drawer2DCall& d : rec.draws) n += d.texture == program->image(image);
        return n;
    }

    Context* context = program->context;
    std::unique_ptr<SensorRig> rig;
};
GaugeProgram* GaugeFlagsTest::program = nullptr;

}  // namespace

TEST_F(GaugeFlagsTest, EveryGaugeFlagsWhatHasNoSourceAndNothingElse) {
    struct Way {
        const char* name;
        Setup setup;
        bool flagged;
    };
    const Way ways[] = {{"measuring sensor", Setup::Measuring, false},
                        {"receiver gone silent", Setup::Silent, true},
                        {"only the null sensor", Setup::NullSensor, true},
                        {"no sensor loaded", Setup::NothingLoaded, true}};
    // Twice as wide as high and away from the origin. A flag placed as if the gauge started at (0,
    // 0), or one larger than the panel, would break the bounds checked below.
    const rect<int> panel(40, 30, 640, 330);
    for (const Gauge& g : gauges) {
        for (const Way& w : ways) {
            SCOPED_TRACE(std::string(g.name) + ", " + w.name);
            set(w.setup, g);
            // Built after set(), so it meets the rig of this situation, and destroyed at the end
            // of the pass, before the next set() takes that rig away.
            std::unique_ptr<IPanel> gauge(g.make(context));
            DrawRecording rec;
            gauge->render(panel);
            // The whole list is compared, so an extra, missing or repeated flag fails as well. A
            // measuring sensor must give no flag at all.
            EXPECT_EQ(rec.flagLabels(), w.flagged ? g.flags : std::vector<std::wstring>{});
            // The local pointer named gauge does not hide the namespace here: a name in front of
            // :: is looked up among namespaces and types only.
            for (const gauge::FlagDraw& f : rec.flags) {
                // An overlap and a positive area come first; the four comparisons after it require
                // the flag to lie wholly inside the panel.
                EXPECT_TRUE(panel.isRectCollided(f.area) && f.area.getArea() > 0);
                EXPECT_GE(f.area.UpperLeftCorner.X, panel.UpperLeftCorner.X);
                EXPECT_LE(f.area.LowerRightCorner.X, panel.LowerRightCorner.X);
                EXPECT_GE(f.area.UpperLeftCorner.Y, panel.UpperLeftCorner.Y);
                EXPECT_LE(f.area.LowerRightCorner.Y, panel.LowerRightCorner.Y);
            }
            // Comparing the two truth values tests both directions: with a source each picture is
            // drawn at least once, without one not a single time.
            for (const std::string& image : g.valueImages)
                EXPECT_EQ(drawsOf(rec, image) > 0, !w.flagged) << image;
        }
    }
}

// The altimeter shows the altitude the sensor manager derives: from the static pressure when the
// pilot set the altimeter, else from the altitude record. The flag follows the record in use.
TEST_F(GaugeFlagsTest, AltimeterFlagFollowsTheRecordTheAltitudeComesFrom) {
    struct Case {
        const char* name;
        bool forcePressure;
        bool pressureCurrent, altitudeCurrent;
        bool flagged;
    };
    // In both flagged rows the record that is not in use is the current one. An altimeter that
    // dropped its flag as soon as either record was current would fail there.
    const Case cases[] = {
        {"altitude record", false, false, true, false},
        {"altitude record gone silent, pressure not in use", false, true, false, true},
        {"pressure in use", true, true, false, false},
        {"pressure in use but gone silent", true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new manager for every row also keeps the forced pressure setting of one row from
        // reaching the next.
        rig.reset();
        rig = std::make_unique<SensorRig>(context);
        auto* pressure = new FakeSensor("pressure");
        pressure->add(new Pressure_Data(950.0, false, 1));
        pressure->silent = !c.pressureCurrent;
        auto* altitude = new FakeSensor("altitude");
        altitude->add(new Altitude_Data(300, 1));
        altitude->silent = !c.altitudeCurrent;
        // Both sensors are loaded in every row and differ only in being silent. Pressure comes
        // from the first in the list and altitude from the second.
        rig->load({pressure, altitude}, {{ISensorData::OUTSIDE_PRESSURE, 1}, {ISensorData::ALTITUDE, 2}});
        // Chooses the record the altitude is derived from, so it has to be set before the gauge
        // renders.
        rig->manager.setForceAltimeterFallback(c.forcePressure);
        Altimeter gauge(context, true);
        DrawRecording rec;
        gauge.render(rect<int>(0, 0, 300, 300));
        EXPECT_EQ(rec.flagLabels(), c.flagged ? std::vector<std::wstring>{L"ALT"} : std::vector<std::wstring>{});
    }
}

// The airspeed indicator falls back on a measured ground speed, labelled as such; only without
// either is it flagged.
TEST_F(GaugeFlagsTest, AirspeedIndicatorShowsAGroundSpeedUnflagged) {
    rig = std::make_unique<SensorRig>(context);
    auto* sensor = new FakeSensor("gps");
    sensor->add(new GroundSpeed_Data(70.0, 4));
    // Air speed gets no entry and no record, which leaves the ground speed as the only speed the
    // gauge can find.
    rig->load({sensor}, {{ISensorData::GROUND_SPEED, 1}});
    SpeedIndicator gauge(context, 40, 200, 58, 145, 200, -1, 55, 105, 1.0, 20);
    DrawRecording rec;
    std::vector<gauge::TextDraw> texts;
    gauge::textRecorder = &texts;
    gauge.render(rect<int>(0, 0, 300, 300));
    // Cleared before the checks: the ASSERT below may return early, and the vector ends with this
    // function.
    gauge::textRecorder = nullptr;
    EXPECT_TRUE(rec.flags.empty());
    // The picture the table lists for this gauge's value is drawn once, so the ground speed really
    // moves the needle and is not merely left unflagged.
    EXPECT_EQ(drawsOf(rec, "media/alt_100.png"), 1);
    // The label is the only text drawn through the recorder in this frame; the check also guards
    // the index that follows.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, L"GroundSpeed");
}

}  // namespace gauge_flags_test
