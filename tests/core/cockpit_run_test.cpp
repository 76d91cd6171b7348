// End to end on a real X display: the built program opens its window, draws frames, writes a
// screenshot of the drawn frame when it gets the Insert key and ends with status 0 when the
// window manager asks it to close. Keys and the close request are sent with plain X client
// calls, as a window manager or xdotool would send them.
#include <IImage.h>
#include <IVideoDriver.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CockpitFolder.h"
#include "Screenshots.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "SkipOrFailInCi.h"
#include "WaitLimits.h"
#include "XWindowClient.h"  // last: see there

namespace fs = std::filesystem;

namespace {


bool isSkinBackground(irr::video::SColor c) {
    const irr::u32 colour = c.color | 0xFF000000u;
    return colour == 0xFF40465Bu || colour == 0xFFD5D6DDu || colour == 0xFF434343u;
}

// The moving map's own background (dark and light chart styles), where no chart is drawn.
bool isMapBackground(irr::video::SColor c) {
    const irr::u32 colour = c.color | 0xFF000000u;
    return colour == 0xFF518949u || colour == 0xFFE8FFDBu;
}

// The program in a fresh application folder of its own.
void prepareAppFolder(const TempDir& app, const std::string& program) {
    seedCockpitFolder(app, program, testpaths::sourceDir());
}

int runToEnd(ProgramRun& run) {
    waitFor([&] { return run.poll() >= 0; }, waitlimits::kStart);
    return run.poll();
}

}  // namespace

TEST(CockpitRun, WrongArgumentsOrNoDisplayEndWithAMessageAndAFailure) {
    const std::string program = builtCockpitProgram();
    if (program.empty()) SKIP_OR_FAIL_IN_CI() << "the cockpit program is not built next to the test folder";
    TempDir app;
    prepareAppFolder(app, program);
    const std::string usage = "Usage: " + app.path() + "/cockpit without parameters or ";
    struct Case {
        std::vector<std::string> arguments;
        const char* expected;
    };
    const Case cases[] = {{{"1024"}, usage.c_str()},
                          {{"1024", "600", "1", "2"}, usage.c_str()},
                          {{"0", "600"}, "The window size must be two positive whole numbers"},
                          {{"wide", "tall"}, "The window size must be two positive whole numbers"}};
    for (const Case& c : cases) {
        ProgramRun run;
        ASSERT_TRUE(run.start(app.path(), c.arguments));
        EXPECT_NE(runToEnd(run), 0) << c.arguments[0];
        const std::string output = TempDir::read(app / "output.txt");
        EXPECT_NE(output.find(c.expected), std::string::npos) << output;
    }
    // Nothing was created on the way out.
    EXPECT_FALSE(fs::exists(app / "data/3.3_data_created"));
    EXPECT_FALSE(fs::exists(app / "Screenshots"));

    ProgramRun headless;
    ASSERT_TRUE(headless.start(app.path(), {"800", "600"}, false));
    EXPECT_EQ(runToEnd(headless), 1);
    EXPECT_NE(TempDir::read(app / "output.txt").find("Could not open a 800x600 OpenGL window."), std::string::npos)
        << TempDir::read(app / "output.txt");
}

TEST(CockpitRun, WindowFramesScreenshotAndCleanExit) {
    if (!std::getenv("DISPLAY")) SKIP_OR_FAIL_IN_CI() << "needs an X display (run the suite under xvfb-run)";
    const std::string program = builtCockpitProgram();
    if (program.empty()) SKIP_OR_FAIL_IN_CI() << "the cockpit program is not built next to the test folder";
    XLib x;
    ASSERT_TRUE(x.load()) << "X library functions not found";
    PrivateXServer xserver;
    ASSERT_TRUE(xserver.start()) << "could not start a virtual X server of the test's own";

    // User-data locations point into the program's folder too, so the run writes nothing
    // outside it and needs no location dialog.
    TempDir app;
    prepareAppFolder(app, program);
    pointUserDataIntoFolder(app);

    ProgramRun run;
    ASSERT_TRUE(run.start(app.path(), {"1280", "720"}));
    std::unique_ptr<Display, int (*)(Display*)> connection(x.openDisplay(nullptr), x.closeDisplay);
    Display* display = connection.get();
    ASSERT_NE(display, nullptr);

    const Window window = waitForDrawingWindow(x, display, [&] { return run.poll() >= 0; }, waitlimits::kStart);
    ASSERT_TRUE(window) << TempDir::read(app / "output.txt");
    ASSERT_EQ(run.poll(), -1) << "ended early:\n" << TempDir::read(app / "output.txt");

    sendKey(x, display, window, XK_Insert, true, 1000);
    sendKey(x, display, window, XK_Insert, false, 1100);
    ASSERT_TRUE(waitFor([&] { return isCompletePicture(app / "Screenshots/1.png"); }, waitlimits::kAnswer))
        << TempDir::read(app / "output.txt");

    sendCloseRequest(x, display, window);
    ASSERT_TRUE(waitFor([&] { return run.poll() >= 0; }, waitlimits::kAnswer))
        << TempDir::read(app / "output.txt");
    EXPECT_EQ(run.poll(), 0) << TempDir::read(app / "output.txt");
    connection.reset();

    const std::vector<std::string> shots = screenshotsBelow(app.path());
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0], app / "Screenshots/1.png");

    // The picture is the drawn frame, not a black read of the front buffer: its size is the
    // window's, the places the panels leave free show the skin's background colour or the start
    // page's 3D view (its left half) its sky, and its moving map (the right half) its own.
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    irr::video::IImage* image = device->getVideoDriver()->createImageFromFile(shots[0].c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getDimension(), irr::core::dimension2d<irr::u32>(1280, 720));
    const irr::core::vector2d<irr::u32> probes[] = {{640, 360}, {320, 360}, {5, 715}, {1275, 715}, {1275, 5}};
    int background = 0;
    for (const auto& p : probes) background += isSkinBackground(image->getPixel(p.X, p.Y)) ? 1 : 0;
    // The start page's left half is the 3D view: its sky beside the speed tape.
    int sky = 0;
    for (const auto& p : {irr::core::vector2d<irr::u32>(40, 120), irr::core::vector2d<irr::u32>(40, 160)}) {
        const irr::video::SColor c = image->getPixel(p.X, p.Y);
        sky += c.getBlue() > 150 && c.getBlue() > c.getRed() + 60 ? 1 : 0;
    }
    EXPECT_GT(background + sky, 0) << "no probe shows the background or the 3D view's sky; centre pixel " << std::hex
                                   << image->getPixel(640, 360).color << ", left " << image->getPixel(40, 120).color;
    int map = 0;
    for (const auto& p : {irr::core::vector2d<irr::u32>(700, 100), irr::core::vector2d<irr::u32>(1200, 600)})
        map += isMapBackground(image->getPixel(p.X, p.Y)) ? 1 : 0;
    EXPECT_GT(map, 0) << "the map's background is not drawn; pixel " << std::hex << image->getPixel(700, 100).color;
    image->drop();
    device->drop();
}
