// The airspeed dial face and the battery bars in a real OpenGL window: colours probed at known
// places of the back buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fusion/Acceleration_Data.h"
#include "fusion/AirSpeed_Data.h"
#include "fusion/Altitude_Data.h"
#include "fusion/Attitude_Data.h"
#include "fusion/Heading_Data.h"
#include "fusion/TurnRate_Data.h"
#include "fusion/VerticalSpeed_Data.h"
#include "GaugeProgram.h"
#include "panels/Altimeter.h"
#include "panels/AttitudeIndicator.h"
#include "panels/BatteryPanel.h"
#include "panels/Compass.h"
#include "panels/GMeter.h"
#include "panels/SlipIndicator.h"
#include "panels/TurnRateIndicator.h"
#include "panels/VerticalSpeedIndicator.h"
#include "CockpitFolder.h"
#include "app/AppContext.h"
#include "GLTestWindow.h"
#include "sensors/SensorManager.h"
#include "gui/Skin.h"
#include "panels/SpeedIndicator.h"
#include "TempDir.h"
#include "common/UnitConverter.h"
#include "TestPaths.h"

namespace instrument_render_test {

using irr::core::rect;
using irr::video::SColor;

namespace {

// Compares channel by channel and ignores alpha. The casts matter because the channels are
// unsigned: 10 - 20 would wrap to a huge number instead of giving -10.
bool near(SColor a, SColor b, int tolerance = 24) {
    return std::abs(static_cast<int>(a.getRed()) - static_cast<int>(b.getRed())) <= tolerance &&
           std::abs(static_cast<int>(a.getGreen()) - static_cast<int>(b.getGreen())) <= tolerance &&
           std::abs(static_cast<int>(a.getBlue()) - static_cast<int>(b.getBlue())) <= tolerance;
}

// Formats a colour for failure messages as RRGGBB without alpha; six digits and the terminator fit
// easily into the 16 bytes.
std::string show(SColor c) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X%02X%02X", c.getRed(), c.getGreen(), c.getBlue());
    return text;
}

// Member order matters: the context is declared last and so destroyed first, while the window's
// device and the temporary folder it was built on still exist.
struct ProgramInWindow {
    GLTestWindow win{irr::core::dimension2d<irr::u32>(800, 600)};
    TempDir app;
    std::unique_ptr<Context> context;
    // Must return true before the context is used; without a window it stays null, and the calling
    // test has to stop there.
    bool start() {
        if (!win.ok()) return false;
        win.device()->getLogger()->setLogLevel(irr::ELL_ERROR);
        // The folder has to be filled before the context is constructed, since the constructor is
        // given its path.
        seedCockpitFolder(app, "", testpaths::sourceDir());
        pointUserDataIntoFolder(app);
        context = std::make_unique<AppContext>(win.device(), (app / "cockpit").c_str(), false);
        // Pins the speed unit, so that the dial positions worked out in knots below hold whatever
        // the seeded settings say.
        context->unitConverter->defaultUnits[units::SPEED] = 2;  // knots
        return true;
    }
};

}  // namespace

// The face is drawn into its texture during the first frame that shows the gauge, without
// wiping what that frame drew before it; the arcs land where the V-speeds put them.
TEST(InstrumentRender, AirspeedFaceArcsDrawnInTheFirstFrame) {
    ProgramInWindow program;
    if (!program.start()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    Context* context = program.context.get();
    irr::video::IVideoDriver* driver = program.win.driver();
    // The standard aircraft: scale 50 to 210 knots.
    SpeedIndicator indicator(context, 40, 200, 58, 145, 200, -1, 55, 105, 1.0, 20);

    ASSERT_TRUE(driver->beginScene(true, true, SColor(0xFF000000)));
    // Lies outside the gauge's 400 pixel square. Its centre is probed at the end, to show that
    // drawing the face into its texture did not clear the window.
    driver->draw2DRectangle(SColor(0xFF0000FF), rect<int>(600, 500, 700, 580));
    indicator.render(rect<int>(0, 0, 400, 400));

    // Face pixels map onto the dial: 336 of the square's 400 pixels around (200, 200).
    const auto onScreen = [](double dialAngle, double faceRadius) {
        const double scale = 335.0 / 256.0;
        const double a = dialAngle * 3.14159265358979323846 / 180.0;
        // Angle 0 points up and angles grow clockwise; screen y grows downwards, hence the minus.
        // For 80 degrees and radius 116 the distance is 151.8 pixels, which gives the point (349,
        // 173).
        return irr::core::vector2d<int>(static_cast<int>(200 + faceRadius * scale * std::sin(a)),
                                        static_cast<int>(200 - faceRadius * scale * std::cos(a)));
    };
    // Angles are degrees on the dial, radii are pixels of the face texture before scaling. The
    // dial turns 2 degrees per knot from 20 degrees at 50 knots, so 260 degrees stands for 170
    // knots, and 345 lies past the scale's end at 340.
    struct Probe {
        const char* what;
        double angle, radius;
        SColor colour;
    };
    // Arcs from alpha: white 55-105 kn (30-130 degrees, 30 px wide), green 58-145 kn (36-210),
    // yellow 145-200 kn (210-320), each centred on the face's rim.
    const Probe probes[] = {
        {"white arc", 80, 116, SColor(0xFFFFFFFF)},  {"green arc", 120, 124, SColor(0xFF007D32)},
        {"green arc", 180, 124, SColor(0xFF007D32)}, {"yellow arc", 260, 124, SColor(0xFFFFE11F)},
        {"no arc", 345, 124, SColor(0xFF000000)},
    };
    // The white arc reaches to 130 degrees, so the green probe at 120 also shows that green lies
    // over white near the rim, while radius 116 at 80 degrees is still white. All probes come
    // before endScene, because the back buffer's content is not dependable once it has been
    // swapped.
    for (const Probe& p : probes) {
        const irr::core::vector2d<int> at = onScreen(p.angle, p.radius);
        const SColor seen = program.win.pixel(at.X, at.Y);
        EXPECT_TRUE(near(seen, p.colour)) << p.what << " at " << p.angle << " degrees: " << show(seen);
    }
    EXPECT_EQ(program.win.pixel(650, 540).color, 0xFF0000FFu) << "what the frame drew before stays";
    driver->endScene();
}

TEST(InstrumentRender, ModernBatteryBarsInTheirColours) {
    ProgramInWindow program;
    if (!program.start()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    Context* context = program.context.get();
    context->skin->setMode(Skin::MODERN_DARK);
    SensorManager* sensors = context->sensorManager;
    // The levels are fractions of a full bar of 138 pixels: 0.275 * 138 = 38, so the first bar
    // ends at 158 + 38 = 196 and the full one at 296. Just one warning level is given, for the
    // first battery.
    sensors->setOverrideBatteryLevels({0.275f, 1.0f});
    sensors->setOverrideBatteryWarningLevels({ISensor::WRONG});
    BatteryPanel battery(context, true);

    irr::video::IVideoDriver* driver = program.win.driver();
    ASSERT_TRUE(driver->beginScene(true, true, SColor(0xFF000000)));
    const rect<int> panel(100, 50, 400, 250);
    battery.render(panel);
    // Battery (115, 90)-(355, 210); bars from x 158: the first (red, a warning) to 196, the
    // second (the scale's green) to 296, rows 115-147 and 147-180.
    EXPECT_EQ(program.win.pixel(170, 130).color, 0xFFFF0000u);
    // This x lies beyond the first bar's end at 196, so only the full second bar can colour it.
    EXPECT_EQ(program.win.pixel(280, 165).color, 0xFF00FF00u);
    // The alpha bits are forced on because the pixel read back is expected to be opaque, whatever
    // alpha the skin's colour has.
    EXPECT_EQ(program.win.pixel(250, 130).color, context->skin->getBackgroundColor().color | 0xFF000000u)
        << "right of the short bar: the panel's background";
    EXPECT_EQ(program.win.pixel(50, 30).color, 0xFF000000u) << "outside the panel";
    driver->endScene();
    sensors->setOverrideBatteryLevels({});
    sensors->setOverrideBatteryWarningLevels({});
}

namespace {

// Strict enough to tell the flag from other bright colours: white and the yellow arc (FFE11F) both
// have far too much green. The result is added up as 0 or 1 by the counters below.
bool flagRed(SColor c) {
    return c.getRed() > 220 && c.getGreen() < 40 && c.getBlue() < 40;
}

// The share of flag-red pixels on the two diagonals of the area, leaving out the middle, where
// the name box sits.
double redOnDiagonals(const GLTestWindow& win, const rect<int>& area) {
    int red = 0, total = 0;
    for (int i = 0; i <= 100; ++i) {
        // Leaves steps 0 to 30 and 70 to 100, that is 62 steps with one pixel on each diagonal.
        // The total is therefore 124 and the division at the end is never by zero.
        if (i > 30 && i < 70) continue;
        const double t = i / 100.0;
        const int x = area.UpperLeftCorner.X + static_cast<int>(t * area.getWidth());
        const int down = area.UpperLeftCorner.Y + static_cast<int>(t * area.getHeight());
        const int up = area.LowerRightCorner.Y - static_cast<int>(t * area.getHeight());
        red += flagRed(win.pixel(x, down)) + flagRed(win.pixel(x, up));
        total += 2;
    }
    return static_cast<double>(red) / total;
}

// Counts over the whole area, with the right and lower edges included, so a single leftover pixel
// of a cross is found.
int redPixels(const GLTestWindow& win, const rect<int>& area) {
    int red = 0;
    for (int y = area.UpperLeftCorner.Y; y <= area.LowerRightCorner.Y; ++y)
        for (int x = area.UpperLeftCorner.X; x <= area.LowerRightCorner.X; ++x) red += flagRed(win.pixel(x, y));
    return red;
}

// Writes the back buffer to the folder VANTORA_KEEP_SCREENSHOTS names, when it is set.
void keepPicture(const GLTestWindow& win, const std::string& name) {
    const char* folder = std::getenv("VANTORA_KEEP_SCREENSHOTS");
    if (!folder) return;
    std::vector<irr::u32> pixels = win.backBuffer();
    // The first false makes the image copy the pixels instead of taking over the vector's memory,
    // which the vector itself frees. The image is the caller's to release, hence the drop after
    // writing.
    irr::video::IImage* image = win.driver()->createImageFromData(
        irr::video::ECF_A8R8G8B8, win.driver()->getScreenSize(), pixels.data(), false, false);
    win.driver()->writeImageToFile(image, (std::string(folder) + "/" + name + ".png").c_str());
    image->drop();
}

}  // namespace

// Each gauge without a source for its values draws a red cross over the area of each: seen on the
// screen along both diagonals; with a measuring sensor nothing red is there.
TEST(InstrumentRender, GaugesWithoutASourceShowARedCross) {
    ProgramInWindow program;
    if (!program.start()) GTEST_SKIP() << GLTestWindow::skipReason();
    Context* context = program.context.get();
    irr::video::IVideoDriver* driver = program.win.driver();
    // Holds a function that makes the gauge rather than the gauge itself, because each one is
    // built twice, after the sensors of that pass are loaded. The types serve as the expected
    // number of crosses and as the choice of sensors in the second pass.
    struct Gauge {
        const char* name;
        std::function<IPanel*()> make;
        rect<int> panel;
        std::vector<ISensorData::Type> types;
    };
    const Gauge gauges[] = {
        {"attitude", [&] { return new AttitudeIndicator(context); }, rect<int>(50, 50, 350, 350), {ISensorData::ATTITUDE}},
        {"altimeter", [&] { return new Altimeter(context, false); }, rect<int>(50, 50, 350, 350), {ISensorData::ALTITUDE}},
        {"compass", [&] { return new Compass(context); }, rect<int>(50, 50, 350, 350), {ISensorData::HEADING}},
        {"airspeed", [&] { return new SpeedIndicator(context, 40, 200, 58, 145, 200, -1, 55, 105, 1.0, 20); },
         rect<int>(50, 50, 350, 350), {ISensorData::AIR_SPEED}},
        {"vertical speed", [&] { return new VerticalSpeedIndicator(context, false); }, rect<int>(50, 50, 350, 350),
         {ISensorData::VERTICAL_SPEED}},
        {"G-meter", [&] { return new GMeter(context, false); }, rect<int>(50, 50, 350, 350),
         {ISensorData::ACCELERATION}},
        {"turn coordinator", [&] { return new TurnRateIndicator(context, true); }, rect<int>(50, 50, 350, 350),
         {ISensorData::TURN_RATE, ISensorData::ACCELERATION}},
        {"slip indicator",
         [&] { return new SlipIndicator(context, true, SColor(0xFFFFFFFF), SColor(0xFF404040)); },
         rect<int>(20, 100, 767, 242), {ISensorData::TURN_RATE, ISensorData::ACCELERATION}},
    };
    for (const Gauge& g : gauges) {
        SCOPED_TRACE(g.name);
        // Kept outside the two blocks, because the second pass looks for red in the very areas
        // where the first pass recorded its crosses.
        std::vector<gauge::FlagDraw> flags;
        {
            // Each pass has its own block, so this rig is gone before the next one is set up on
            // the same context. The panel is declared after the rig and is therefore deleted
            // before it.
            SensorRig rig(context);
            rig.load({}, {});  // the null sensor only
            rig.frame();
            std::unique_ptr<IPanel> panel(g.make());
            ASSERT_TRUE(driver->beginScene(true, true, SColor(0xFF000000)));
            // Has to exist before render is called, as it collects the crosses drawn from then on.
            DrawRecording rec;
            panel->render(g.panel);
            flags = rec.flags;
            // One cross per type, so two for the turn coordinator and the slip indicator. Stopping
            // here on a mismatch also keeps the second pass from succeeding merely because it had
            // no areas to check.
            ASSERT_EQ(flags.size(), g.types.size());
            // More than 0.9 of 124 samples means at least 112 red ones, which leaves room for up
            // to 12 pixels that miss the line or are covered.
            for (const gauge::FlagDraw& f : flags) EXPECT_GT(redOnDiagonals(program.win, f.area), 0.9) << f.label.size();
            keepPicture(program.win, std::string("flag-") + g.name);
            driver->endScene();
        }
        {
            SensorRig rig(context);
            auto* sensor = new FakeSensor("measuring");
            std::map<int, int> defaults;
            // Selects index 1, the measuring sensor, for just the types this gauge shows. The
            // sensor itself carries records of every type in the table, so one set serves all
            // gauges.
            for (ISensorData::Type t : g.types) defaults[t] = 1;
            sensor->add(new Attitude_Data(Matrix3x3()));
            sensor->add(new Altitude_Data(300, 1));
            sensor->add(new Heading_Data(90, 1));
            sensor->add(new AirSpeed_Data(80, 1));
            sensor->add(new VerticalSpeed_Data(2, 1));
            sensor->add(new Acceleration_Data(1, -9.81, 0));
            sensor->add(new TurnRate_Data(3, 1));
            rig.load({sensor}, defaults);
            rig.frame();
            std::unique_ptr<IPanel> panel(g.make());
            ASSERT_TRUE(driver->beginScene(true, true, SColor(0xFF000000)));
            DrawRecording rec;
            panel->render(g.panel);
            EXPECT_TRUE(rec.flags.empty());
            // Both passes render into the same rectangle, so the areas still fit. The count takes
            // in the gauge's own drawing: a marking on its face that flagRed accepts would fail
            // here just like a cross.
            for (const gauge::FlagDraw& f : flags) EXPECT_EQ(redPixels(program.win, f.area), 0);
            keepPicture(program.win, std::string("data-") + g.name);
            driver->endScene();
        }
    }
}

}  // namespace instrument_render_test
