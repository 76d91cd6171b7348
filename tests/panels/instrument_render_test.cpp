// The airspeed dial face and the battery bars in a real OpenGL window: colours probed at known
// places of the back buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "panels/BatteryPanel.h"
#include "CockpitFolder.h"
#include "core/Context.h"
#include "GLTestWindow.h"
#include "sensors/SensorManager.h"
#include "gui/Skin.h"
#include "panels/SpeedIndicator.h"
#include "TempDir.h"
#include "common/UnitConverter.h"
#include "TestPaths.h"

using irr::core::rect;
using irr::video::SColor;

namespace {

bool near(SColor a, SColor b, int tolerance = 24) {
    return std::abs(static_cast<int>(a.getRed()) - static_cast<int>(b.getRed())) <= tolerance &&
           std::abs(static_cast<int>(a.getGreen()) - static_cast<int>(b.getGreen())) <= tolerance &&
           std::abs(static_cast<int>(a.getBlue()) - static_cast<int>(b.getBlue())) <= tolerance;
}

std::string show(SColor c) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X%02X%02X", c.getRed(), c.getGreen(), c.getBlue());
    return text;
}

struct ProgramInWindow {
    GLTestWindow win{irr::core::dimension2d<irr::u32>(800, 600)};
    TempDir app;
    std::unique_ptr<Context> context;
    bool start() {
        if (!win.ok()) return false;
        win.device()->getLogger()->setLogLevel(irr::ELL_ERROR);
        seedCockpitFolder(app, "", testpaths::sourceDir());
        pointUserDataIntoFolder(app);
        context = std::make_unique<Context>(win.device(), (app / "cockpit").c_str(), false);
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
    driver->draw2DRectangle(SColor(0xFF0000FF), rect<int>(600, 500, 700, 580));
    indicator.render(rect<int>(0, 0, 400, 400));

    // Face pixels map onto the dial: 336 of the square's 400 pixels around (200, 200).
    const auto onScreen = [](double dialAngle, double faceRadius) {
        const double scale = 335.0 / 256.0;
        const double a = dialAngle * 3.14159265358979323846 / 180.0;
        return irr::core::vector2d<int>(static_cast<int>(200 + faceRadius * scale * std::sin(a)),
                                        static_cast<int>(200 - faceRadius * scale * std::cos(a)));
    };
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
    EXPECT_EQ(program.win.pixel(280, 165).color, 0xFF00FF00u);
    EXPECT_EQ(program.win.pixel(250, 130).color, context->skin->getBackgroundColor().color | 0xFF000000u)
        << "right of the short bar: the panel's background";
    EXPECT_EQ(program.win.pixel(50, 30).color, 0xFF000000u) << "outside the panel";
    driver->endScene();
    sensors->setOverrideBatteryLevels({});
    sensors->setOverrideBatteryWarningLevels({});
}
