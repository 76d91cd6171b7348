// A direct-to from the map, end to end on a virtual X display: the program started as scripts/run
// starts it, on its full-screen map, a long click on the demo chart's airport EDVE and its
// "Insert Fix"; the course is drawn where the great circle to the airport lies, and F5 lists it.
#include <IImage.h>
#include <IVideoDriver.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tools/gen/demo/DemoFlight.h"
#include "CockpitFolder.h"
#include "InstrumentProbe.h"
#include "SkipOrFailInCi.h"
#include "StandingRecording.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "WaitLimits.h"
#include "XCockpitSession.h"  // last: see XWindowClient.h

namespace direct_to_run_test {

namespace fs = std::filesystem;
using namespace demoflight;
using probe::Rgb;
using probe::purpleButtons;
using probe::rgbAt;

constexpr double kEdveLatitude = 52.319199, kEdveLongitude = 10.5561;
// The aircraft stands south-west of the airport, some 38 km off, so the map stays put under the
// pictures and the airport shows below the top bar (the wait for the map to stand on the
// recorded position looks for its symbol). It points at the airport: the starting turn is nil
// and the course is the great circle, whose first half lies under the aircraft's heading line.
constexpr double kLatitude = 52.119199, kLongitude = 10.1061;

double radians(double degrees) { return degrees * kPi / 180.0; }

// The initial great-circle course from the aircraft to the airport.
double bearingToAirport() {
    const double p1 = radians(kLatitude), p2 = radians(kEdveLatitude), dl = radians(kEdveLongitude - kLongitude);
    const double b = std::atan2(std::sin(dl) * std::cos(p2), std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl));
    return std::fmod(b * 180.0 / kPi + 360.0, 360.0);
}

// The point a fraction f of the way along the great circle from the aircraft to the airport.
std::pair<double, double> alongTheWay(double f) {
    const auto unit = [](double lat, double lon) {
        return std::array<double, 3>{std::cos(radians(lat)) * std::cos(radians(lon)),
                                     std::cos(radians(lat)) * std::sin(radians(lon)), std::sin(radians(lat))};
    };
    const auto a = unit(kLatitude, kLongitude), b = unit(kEdveLatitude, kEdveLongitude);
    const double omega = std::acos(a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
    std::array<double, 3> p{};
    for (int i = 0; i < 3; ++i)
        p[i] = (std::sin((1 - f) * omega) * a[i] + std::sin(f * omega) * b[i]) / std::sin(omega);
    return {std::atan2(p[2], std::hypot(p[0], p[1])) * 180.0 / kPi, std::atan2(p[1], p[0]) * 180.0 / kPi};
}

struct Pixel {
    int x, y;
};

// Where the map draws a position: north up, the aircraft in the middle of the map, which fills
// the window above the bar (a fifteenth of the height), at the scale the map starts with (the
// window's height spans 0.75 degrees of latitude).
Pixel pixelOf(double latitude, double longitude, int width, int height) {
    const double mapHeight = height - height / 15.0;
    const double pixelsPerDegree = height / 0.75;
    return {static_cast<int>(std::lround(width / 2.0 + (longitude - kLongitude) * pixelsPerDegree *
                                                           std::cos(radians(kLatitude)))),
            static_cast<int>(std::lround(mapHeight / 2.0 - (latitude - kLatitude) * pixelsPerDegree))};
}

// The course's colour (magenta) within 2 pixels of a point.
bool courseNear(irr::video::IImage* shot, Pixel p) {
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const Rgb c = rgbAt(shot, p.x + dx, p.y + dy);
            if (c.r > 150 && c.g < 110 && c.b > 130) return true;
        }
    return false;
}

// The airport symbol's blue disc (of a towered airport with a hard runway, as EDVE is) within 3
// pixels of a point.
bool symbolNear(irr::video::IImage* shot, Pixel p) {
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            const Rgb c = rgbAt(shot, p.x + dx, p.y + dy);
            if (c.r < 70 && c.g > 70 && c.g < 130 && c.b > 160) return true;
        }
    return false;
}


}  // namespace direct_to_run_test

TEST(DirectToRun, LongClickOnAnAirportDrawsTheCourseAndF5ListsIt) {
    using namespace direct_to_run_test;
    const std::string program = builtCockpitProgram();
    const std::string seedTool = probe::builtSeedTool();
    if (program.empty() || seedTool.empty()) SKIP_OR_FAIL_IN_CI() << "cockpit or seed_sensor_setup not built";
    if (!std::getenv("DISPLAY")) SKIP_OR_FAIL_IN_CI() << "needs an X display (run the suite under xvfb-run)";
    XLib x;
    ASSERT_TRUE(x.load()) << "X library functions not found";
    PrivateXServer xserver;
    ASSERT_TRUE(xserver.start()) << "could not start a virtual X server of the test's own";

    TempDir app;
    seedCockpitFolder(app, program, testpaths::sourceDir());
    writeUserDataLocations(app);
    {
        ProgramRun seed;
        ASSERT_TRUE(seed.startProgram(seedTool, app.path(), {"--demo", app.path()}, false));
        ASSERT_TRUE(waitFor([&] { return seed.poll() >= 0; }, waitlimits::kStart));
        ASSERT_EQ(seed.poll(), 0) << TempDir::read(app / "output.txt");
    }
    ASSERT_TRUE(writeStandingRecording(app / ".Vantora/Logs/demo_flight.dat", kLatitude, kLongitude, bearingToAirport(),
                                       600.0));

    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    const auto load = [&](const std::string& path) { return device->getVideoDriver()->createImageFromFile(path.c_str()); };
    const int width = 1280, height = 720;
    const Pixel airport = pixelOf(kEdveLatitude, kEdveLongitude, width, height);
    // On the map, not under the top bar, whose dark grey would pass for the symbol.
    ASSERT_GT(airport.y, height / 10);

    probe::RunningCockpit run;
    // The pictures kept for a look, also when a check above failed.
    struct KeepShots {
        const probe::RunningCockpit& run;
        ~KeepShots() {
            const char* keep = std::getenv("VANTORA_KEEP_SCREENSHOTS");
            std::error_code ignored;
            if (keep != nullptr)
                for (const auto& entry : fs::directory_iterator(run.shots(), ignored))
                    fs::copy_file(entry.path(), fs::path(keep) / ("direct-" + entry.path().filename().string()),
                                  fs::copy_options::overwrite_existing, ignored);
        }
    } keepShots{run};
    ASSERT_TRUE(run.start(app, x)) << run.error();
    // The replay's message is modal: answered first.
    run.key(XK_Return);
    // The chart is drawn behind the view: pictures until the airport's symbol shows where it
    // is projected, which also tells that the map stands on the recorded position. Loading the
    // chart and its first drawing are part of the start, so the start's limit bounds this wait.
    const std::string before = run.screenshotUntil(
        [&](const std::string& path) {
            irr::video::IImage* picture = load(path);
            const bool shown = picture && symbolNear(picture, airport);
            if (picture) picture->drop();
            return shown;
        },
        waitlimits::kStart);
    ASSERT_FALSE(before.empty()) << run.output();

    // A long press on the airport opens the menu of what lies there while the button is held:
    // the position's row, then the airport's, each ending in its purple action button.
    irr::video::IImage* shot = load(before);
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(symbolNear(shot, airport)) << airport.x << "," << airport.y;
    EXPECT_TRUE(purpleButtons(shot).empty());
    shot->drop();
    run.press(airport.x, airport.y);
    std::vector<irr::core::rect<int>> buttons;
    const std::string menu = run.screenshotUntil([&](const std::string& path) {
        irr::video::IImage* picture = load(path);
        buttons = picture ? purpleButtons(picture) : std::vector<irr::core::rect<int>>();
        if (picture) picture->drop();
        return buttons.size() == 2;
    });
    run.release(airport.x, airport.y);
    ASSERT_EQ(buttons.size(), 2u) << run.output();
    // The airport row's "Insert Fix" stands left of its action button: into the empty plan it
    // goes as the direct-to to the airport.
    const irr::core::rect<int> action = buttons[1];
    run.click(action.UpperLeftCorner.X - action.getWidth() / 2 - 2, action.getCenter().Y);

    // The course lies on the great circle from the aircraft to the airport: seven and eight and
    // a half tenths of the way (beyond the heading line).
    const auto [lat1, lon1] = alongTheWay(0.7);
    const auto [lat2, lon2] = alongTheWay(0.85);
    const Pixel third = pixelOf(lat1, lon1, width, height), twoThirds = pixelOf(lat2, lon2, width, height);
    shot = load(before);
    ASSERT_NE(shot, nullptr);
    EXPECT_FALSE(courseNear(shot, third) || courseNear(shot, twoThirds)) << "magenta before the direct-to";
    shot->drop();
    const std::string drawn = run.screenshotUntil([&](const std::string& path) {
        irr::video::IImage* picture = load(path);
        const bool both = picture && courseNear(picture, third) && courseNear(picture, twoThirds);
        if (picture) picture->drop();
        return both;
    });
    ASSERT_FALSE(drawn.empty()) << run.output();
    shot = load(drawn);
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(courseNear(shot, third)) << third.x << "," << third.y;
    EXPECT_TRUE(courseNear(shot, twoThirds)) << twoThirds.x << "," << twoThirds.y;
    // Not a band across the map: 12 pixels beside the line there is none.
    EXPECT_FALSE(courseNear(shot, Pixel{third.x - 9, third.y - 9})) << "too wide or misplaced";
    shot->drop();

    // F5 lists the plan: the one leg, to the airport.
    run.key(XK_F5);
    ASSERT_TRUE(run.nextScreenshot()) << run.output();
    EXPECT_TRUE(waitFor([&] { return run.output().find("name: Direct: EDVE") != std::string::npos; },
                        waitlimits::kAnswer))
        << run.output();

    EXPECT_EQ(run.close(), 0) << run.output();
    device->drop();
}
