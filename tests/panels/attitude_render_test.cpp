// The attitude indicator in a real OpenGL window: the horizon tilts with the bank the right way
// round, and the outline comes and goes with the style.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "panels/AttitudeIndicator.h"
#include "fusion/Attitude_Data.h"
#include "CockpitFolder.h"
#include "app/AppContext.h"
#include "GLTestWindow.h"
#include "GaugeProgram.h"
#include "gui/Skin.h"
#include "TempDir.h"
#include "TestPaths.h"

using irr::core::rect;
using irr::video::SColor;

namespace {

bool skyBlue(SColor c) {
    return c.getBlue() > c.getRed() + 60;
}
bool groundBrown(SColor c) {
    return c.getRed() > c.getBlue() + 60;
}

std::string show(SColor c) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X%02X%02X", c.getRed(), c.getGreen(), c.getBlue());
    return text;
}

bool artPresent() {
    for (const char* name : {AttitudeIndicator::backgroundImage, AttitudeIndicator::pitchImage,
                             AttitudeIndicator::overlayImage, AttitudeIndicator::topImage}) {
        if (!std::filesystem::exists(testpaths::sourceDir() + "/" + name)) return false;
    }
    return true;
}

// Bank right (right wing down) by rollDeg, wings otherwise level, heading north.
Matrix3x3 banked(double rollDeg) {
    const double r = rollDeg * M_PI / 180.0;
    return Matrix3x3(irr::core::vector3d<double>(std::sin(r), std::cos(r), 0), irr::core::vector3d<double>(0, 0, 1));
}

}  // namespace

TEST(AttitudeRender, HorizonRisesOnTheRightInARightBank) {
    if (!artPresent()) GTEST_SKIP() << "attitude indicator images not generated yet";
    GLTestWindow win(irr::core::dimension2d<irr::u32>(800, 600));
    if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    win.device()->getLogger()->setLogLevel(irr::ELL_ERROR);
    TempDir app;
    seedCockpitFolder(app, "", testpaths::sourceDir());
    pointUserDataIntoFolder(app);
    auto context = std::make_unique<AppContext>(win.device(), (app / "cockpit").c_str(), false);
    context->skin->setMode(Skin::DARK);
    SensorRig rig(context.get());
    auto* sensor = new FakeSensor("attitude");
    Attitude_Data* record = sensor->add(new Attitude_Data(banked(0)));
    rig.load({sensor}, {{ISensorData::ATTITUDE, 1}});
    irr::video::IVideoDriver* driver = win.driver();
    AttitudeIndicator gauge(context.get());

    // Square 600 at (100, 0), centre (400, 300). The two probes lie 100 px either side of the
    // centre, 30 px off the level horizon: level, the right one is sky and the left one ground;
    // in a 30 degree right bank the horizon rises by 58 px at the right probe and drops as much
    // at the left one, so they swap.
    struct Case {
        double roll;
        bool rightIsSky;
    };
    for (const Case& c : {Case{0, true}, Case{30, false}, Case{-30, true}}) {
        SCOPED_TRACE(c.roll);
        record->orientation = banked(c.roll);
        ASSERT_TRUE(driver->beginScene(true, true, SColor(0xFF000000)));
        gauge.render(rect<int>(0, 0, 800, 600));
        const SColor right = win.pixel(500, 270);
        const SColor left = win.pixel(300, 330);
        driver->endScene();
        if (c.rightIsSky) {
            EXPECT_TRUE(skyBlue(right)) << show(right);
            EXPECT_TRUE(groundBrown(left)) << show(left);
        } else {
            EXPECT_TRUE(groundBrown(right)) << show(right);
            EXPECT_TRUE(skyBlue(left)) << show(left);
        }
    }

    // The outline around the square appears with a style that has one and goes with one that
    // has none.
    const SColor red(0xFFFF0000);
    for (bool withOutline : {true, false}) {
        SCOPED_TRACE(withOutline);
        gauge.setStyle(SColor(0xFF202020), withOutline ? &red : nullptr);
        ASSERT_TRUE(driver->beginScene(true, true, SColor(0xFF000000)));
        gauge.render(rect<int>(0, 0, 800, 600));
        bool redEdge = false;
        for (int x : {99, 100, 101})
            for (int y : {150, 300}) redEdge = redEdge || win.pixel(x, y).color == red.color;
        driver->endScene();
        EXPECT_EQ(redEdge, withOutline);
    }
}
