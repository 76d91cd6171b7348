// The sensor setup screen drawn in a real window: the simple view over the whole screen, probed
// at known places.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/AppContext.h"
#include "core/EventReceiver.h"
#include "GLTestWindow.h"
#include "common/IniFile.h"
#include "QuietAppFolder.h"
#include "Screenshots.h"
#include "sensors/SensorManager.h"
#include "sensors/SensorSetupScreen.h"
#include "TempDir.h"

namespace sensor_setup_screenshot_test {

using namespace irr;

namespace {

void seedAppFolder(const TempDir& dir) {
    seedQuietAppFolder(dir);
}

TEST(SensorSetupScreenshot, SimpleViewShowsKindsSourceAndButtonsOverTheWholeScreen) {
    GLTestWindow win({1280, 720});
    if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    win.device()->getLogger()->setLogLevel(ELL_ERROR);
    TempDir dir;
    seedAppFolder(dir);
    auto context = std::make_unique<AppContext>(win.device(), (dir / "cockpit").c_str(), true);
    context->eventReceiver->getEventQueue().clear();
    SensorManager* manager = context->sensorManager;
    SensorSetupScreen* screen = manager->getSetupScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->complete());

    // The position simulation (kind 7) supplies every type: the simple view names it.
    IniFile config;
    std::string settings = "SensorCount = 2\n";
    for (int t = 0; t < ISensorData::TYPE_COUNT; ++t) settings += "D" + std::to_string(t) + " = 1\n";
    settings += "[S1]\nFactoryIndex = 7\nFactoryName = Position Simulation\n";
    config.setFromString(settings.c_str());

    int pass = 0;
    screen->idlePassHook = [&] {
        if (pass++ == 0) {
            context->eventReceiver->requestScreenshot();  // taken in this pass's frame
            return;
        }
        SEvent click{};
        click.EventType = EET_GUI_EVENT;
        click.GUIEvent.Caller = screen->bcancel;
        click.GUIEvent.EventType = gui::EGET_BUTTON_CLICKED;
        win.device()->postEventFromUser(click);
    };
    EXPECT_FALSE(manager->selectSensorSettings(&config));

    const std::string shot = newestScreenshotBelow(dir.path());
    ASSERT_FALSE(shot.empty()) << "the dialog's frame wrote no screenshot";
    video::IImage* image = win.driver()->createImageFromFile(shot.c_str());
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->getDimension(), core::dimension2du(1280, 720));
    const auto at = [&](u32 x, u32 y) { return image->getPixel(x, y); };
    const auto bright = [&](u32 x0, u32 y0, u32 x1, u32 y1) {
        for (u32 y = y0; y < y1; ++y)
            for (u32 x = x0; x < x1; ++x)
                if (at(x, y).getLuminance() > 180.f) return true;
        return false;
    };
    const video::SColor ground = at(1000, 450);  // the window's face where nothing else is
    EXPECT_NE(ground, video::SColor(255, 128, 128, 128)) << "the window covers the cleared scene";
    // The translucent face lets what lies below shift a channel by a level or two.
    const auto isGround = [&](video::SColor c) {
        return std::abs(static_cast<int>(c.getRed()) - static_cast<int>(ground.getRed())) <= 2 &&
               std::abs(static_cast<int>(c.getGreen()) - static_cast<int>(ground.getGreen())) <= 2 &&
               std::abs(static_cast<int>(c.getBlue()) - static_cast<int>(ground.getBlue())) <= 2;
    };
    EXPECT_TRUE(isGround(at(1270, 100))) << "up to the right edge";

    // The advanced view's lists and buttons are hidden: the right column is bare window.
    for (u32 y : {80u, 200u, 400u, 540u}) EXPECT_TRUE(isGround(at(1150, y))) << "y " << y;
    // The kinds list, a lighter face holding the first kind's name in its first row.
    EXPECT_GT(at(200, 150).getLuminance(), ground.getLuminance() + 10.f);
    EXPECT_TRUE(bright(14, 70, 200, 150)) << "the first kind's name";
    // The data source line in the upper right area.
    EXPECT_TRUE(bright(430, 62, 700, 90)) << "the source line";
    EXPECT_FALSE(bright(430, 120, 800, 250)) << "nothing below the two lines of the source";
    // OK in the confirming style (bluish), Cancel in the cancelling one (reddish).
    const video::SColor ok = at(1137, 640);
    const video::SColor cancel = at(869, 640);
    EXPECT_GT(ok.getBlue(), ok.getRed() + 20u);
    EXPECT_GT(ok.getLuminance(), ground.getLuminance() + 40.f);
    EXPECT_GT(cancel.getRed(), cancel.getGreen() + 60u);
    image->drop();
    context.reset();
}

}  // namespace

}  // namespace sensor_setup_screenshot_test
