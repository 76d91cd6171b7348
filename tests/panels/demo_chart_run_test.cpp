// The demo chart in the default run, end to end on a virtual X display: the program started as
// scripts/run starts it, over an aircraft standing south of the final of Hanover's runway 27L. The map
// shows the region's navaids and airways around it; a long click on the airport EDDV opens the
// procedures window, which offers its runway approaches; the approach to 27L is set up, drawn
// along the runway's extended centre line and listed by F5.
#include <IImage.h>
#include <IVideoDriver.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CockpitFolder.h"
#include "InstrumentProbe.h"
#include "SkipOrFailInCi.h"
#include "StandingRecording.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "WaitLimits.h"
#include "XCockpitSession.h"  // last: see XWindowClient.h

namespace demo_chart_run_test {

namespace fs = std::filesystem;
using probe::Rgb;
using probe::purpleButtons;
using probe::rgbAt;

constexpr double kPi = 3.14159265358979323846;
double radians(double degrees) { return degrees * kPi / 180.0; }

struct Position {
    double latitude, longitude;
};

// Values of the demo chart (from FlightGear's apt.dat, nav.dat and awy.dat; see
// tests/chart/DemoChartTest.cpp): the threshold of 27L and the runway's landing course there,
// the Leine VOR-DME and the two ends of the low airway L179 from it.
constexpr Position kThreshold27L{52.45386605, 9.71140204};
constexpr double kCourse27L = 272.61693528;  // GeodSolve, from 27L towards 09R
constexpr Position kEddv{52.461102, 9.68508};  // the airport's reference position
constexpr Position kLeine{52.250322, 9.883497};
constexpr Position kHehlingen{52.363394, 10.795219};

// The point `metres` from a position on a true course (a flat earth: enough for some kilometres).
Position moved(Position p, double course, double metres) {
    const double north = metres * std::cos(radians(course)), east = metres * std::sin(radians(course));
    return {p.latitude + north / 111194.9, p.longitude + east / (111194.9 * std::cos(radians(p.latitude)))};
}

// The aircraft stands 4 NM south of the final of 27L, 5 NM out, heading north: its heading line
// (the nose) crosses the final there, clear of the points looked at below.
const Position kAircraft = moved(moved(kThreshold27L, kCourse27L - 180.0, 5 * 1852.0), 180.0, 4 * 1852.0);

struct Pixel {
    int x, y;
};

// Where the map draws a position: north up, the aircraft in the middle of the map, which fills
// the window above the bar (a fifteenth of the height), at the scale the map starts with (the
// window's height spans 0.75 degrees of latitude).
Pixel pixelOf(Position p, int width, int height) {
    const double mapHeight = height - height / 15.0;
    const double pixelsPerDegree = height / 0.75;
    return {static_cast<int>(std::lround(width / 2.0 + (p.longitude - kAircraft.longitude) * pixelsPerDegree *
                                                           std::cos(radians(kAircraft.latitude)))),
            static_cast<int>(std::lround(mapHeight / 2.0 - (p.latitude - kAircraft.latitude) * pixelsPerDegree))};
}

Position along(Position a, Position b, double f) {
    return {a.latitude + f * (b.latitude - a.latitude), a.longitude + f * (b.longitude - a.longitude)};
}

// How many pixels within `r` of a point (a square) pass the test.
template <typename Test>
int countNear(irr::video::IImage* shot, Pixel p, int r, Test test) {
    int n = 0;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) n += test(rgbAt(shot, p.x + dx, p.y + dy)) ? 1 : 0;
    return n;
}

// The colours: the course (magenta), an airway whose name begins with neither T, Q nor I (grey),
// the text of a VOR's label (blue in the dark chart style), a selected row (yellow).
bool isCourse(const Rgb& c) { return c.r > 150 && c.g < 110 && c.b > 130; }
bool isGrey(const Rgb& c) {
    return std::abs(c.r - c.g) < 16 && std::abs(c.g - c.b) < 16 && c.r > 50 && c.r < 150;
}
bool isVorLabel(const Rgb& c) { return c.r < 40 && c.g < 40 && c.b > 180; }
bool isSelectedRow(const Rgb& c) { return c.r > 190 && c.g > 150 && c.g < 210 && c.b < 120; }

// The pixels of a box that pass the test.
template <typename Test>
int countIn(irr::video::IImage* shot, const irr::core::rect<int>& box, Test test) {
    int n = 0;
    for (int y = box.UpperLeftCorner.Y; y <= box.LowerRightCorner.Y; ++y)
        for (int x = box.UpperLeftCorner.X; x <= box.LowerRightCorner.X; ++x) n += test(rgbAt(shot, x, y)) ? 1 : 0;
    return n;
}

// The rows of white text in a column of the window between two heights: their middles, from the top.
std::vector<int> textRows(irr::video::IImage* shot, int left, int right, int top, int bottom) {
    std::vector<int> rows;
    int start = -1;
    for (int y = top; y <= bottom + 1; ++y) {
        bool text = false;
        for (int x = left; x <= right && !text && y <= bottom; ++x) {
            const Rgb c = rgbAt(shot, x, y);
            text = c.r > 200 && c.g > 200 && c.b > 200;
        }
        if (text && start < 0) start = y;
        if (!text && start >= 0) {
            rows.push_back((start + y - 1) / 2);
            start = -1;
        }
    }
    return rows;
}


}  // namespace demo_chart_run_test

TEST(DemoChartRun, NavaidsAirwaysAndAnApproachToHanover27L) {
    using namespace demo_chart_run_test;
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
    // As in the default run, the demo seed chooses the preferences (it keeps the layers it sets).
    fs::remove(app / "data/preferences.ini");
    {
        ProgramRun seed;
        ASSERT_TRUE(seed.startProgram(seedTool, app.path(), {"--demo", app.path()}, false));
        ASSERT_TRUE(waitFor([&] { return seed.poll() >= 0; }, waitlimits::kStart));
        ASSERT_EQ(seed.poll(), 0) << TempDir::read(app / "output.txt");
    }
    // 3000 ft.
    ASSERT_TRUE(writeStandingRecording(app / ".Vantora/Logs/demo_flight.dat", kAircraft.latitude, kAircraft.longitude,
                                       0.0, 914.4));

    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    const auto load = [&](const std::string& path) { return device->getVideoDriver()->createImageFromFile(path.c_str()); };
    // Takes pictures until one passes the test (up to the limit); whether one did.
    probe::RunningCockpit run;
    const auto until = [&](auto test, std::chrono::seconds limit = waitlimits::kAnswer) {
        bool passed = false;
        run.screenshotUntil(
            [&](const std::string& path) {
                irr::video::IImage* picture = load(path);
                passed = picture != nullptr && test(picture);
                if (picture) picture->drop();
                return passed;
            },
            limit);
        return passed;
    };
    const int width = 1280, height = 720;

    // The pictures kept for a look, also when a check below failed.
    struct KeepShots {
        const probe::RunningCockpit& run;
        ~KeepShots() {
            const char* keep = std::getenv("VANTORA_KEEP_SCREENSHOTS");
            std::error_code ignored;
            if (keep != nullptr)
                for (const auto& entry : fs::directory_iterator(run.shots(), ignored))
                    fs::copy_file(entry.path(), fs::path(keep) / ("chart-" + entry.path().filename().string()),
                                  fs::copy_options::overwrite_existing, ignored);
        }
    } keepShots{run};
    ASSERT_TRUE(run.start(app, x)) << run.error();
    // The replay's message is modal: answered first.
    run.key(XK_Return);

    // The map around the aircraft: the Leine VOR-DME to the south with its label above it, and
    // the low airway L179 from it towards Hehlingen (grey: the name begins with L), a tenth of its
    // way out, clear of the symbols at its ends. Loading the chart and its first drawing are part of
    // the start, so the start's limit bounds this wait.
    const Pixel vor = pixelOf(kLeine, width, height);
    const Pixel airway = pixelOf(along(kLeine, kHehlingen, 0.1), width, height);
    ASSERT_GT(vor.y, height / 2);
    ASSERT_LT(vor.y, height - height / 10);
    const irr::core::rect<int> vorLabel(vor.x - 40, vor.y - 50, vor.x + 40, vor.y - 5);
    int labelPixels = 0, airwayPixels = 0, offAirway = 0;
    EXPECT_TRUE(until(
        [&](irr::video::IImage* shot) {
            labelPixels = countIn(shot, vorLabel, isVorLabel);
            airwayPixels = countNear(shot, airway, 4, isGrey);
            offAirway = countNear(shot, Pixel{airway.x, airway.y - 25}, 4, isGrey);
            return labelPixels > 20 && airwayPixels > 8;
        },
        waitlimits::kStart))
        << "VOR label " << labelPixels << ", airway " << airwayPixels << "\n" << run.output();
    // A line, not a grey map: off the airway there is none.
    EXPECT_LT(offAirway, 3);

    // A long press on the airport opens the menu of what lies there: the position's row, then the
    // airport's, each ending in its purple action button, which opens the procedures window for it.
    const Pixel airport = pixelOf(kEddv, width, height);
    run.press(airport.x, airport.y);
    std::vector<irr::core::rect<int>> buttons;
    EXPECT_TRUE(until([&](irr::video::IImage* shot) {
        buttons = purpleButtons(shot);
        return buttons.size() == 2;
    }));
    run.release(airport.x, airport.y);
    ASSERT_EQ(buttons.size(), 2u) << run.output();
    run.click(buttons[1].getCenter().X, buttons[1].getCenter().Y);

    // The window offers the approaches to the six runway ends, in the order of their names
    // (09C, 09L, 09R, 27C, 27L, 27R), and a direct-to last: the list (the upper right of the window)
    // shows at least the first five rows. The fifth is the approach to 27L.
    const irr::core::rect<int> procedureList(static_cast<int>(0.51 * width), static_cast<int>(0.08 * height),
                                             static_cast<int>(0.99 * width), static_cast<int>(0.44 * height));
    std::vector<int> rows;
    EXPECT_TRUE(until([&](irr::video::IImage* shot) {
        rows = textRows(shot, procedureList.UpperLeftCorner.X + 10, procedureList.UpperLeftCorner.X + 200,
                        procedureList.UpperLeftCorner.Y, procedureList.LowerRightCorner.Y);
        return rows.size() >= 5;
    }));
    ASSERT_GE(rows.size(), 5u) << run.output();
    const Pixel approach27L{procedureList.UpperLeftCorner.X + 100, rows[4]};
    run.click(approach27L.x, approach27L.y);
    EXPECT_TRUE(until([&](irr::video::IImage* shot) {
        return countNear(shot, Pixel{procedureList.LowerRightCorner.X - 60, approach27L.y}, 3, isSelectedRow) > 20;
    })) << "the row of RWY 27L Approach is not selected";

    // Next: the approach's setup offers its four profiles (finals of 10 and 5 NM, left and right
    // traffic patterns) in the list on the left, the first chosen; "Add Directly" puts the final of
    // 10 NM into the plan.
    run.click(static_cast<int>(0.90 * width), static_cast<int>(0.935 * height));
    std::vector<int> profiles;
    EXPECT_TRUE(until([&](irr::video::IImage* shot) {
        profiles = textRows(shot, static_cast<int>(0.02 * width) + 8, static_cast<int>(0.30 * width),
                            static_cast<int>(0.10 * height), static_cast<int>(0.84 * height));
        return profiles.size() == 4;
    })) << profiles.size() << " profiles";
    run.click(static_cast<int>(0.88 * width), static_cast<int>(0.935 * height));

    // The course follows the final from the fix 10 NM out to the threshold of 27L: 6 and 8 NM out,
    // east of the heading line, clear of the airport's label east of its symbol and of the runway
    // labels the map puts 10 NM out.
    const Pixel third = pixelOf(moved(kThreshold27L, kCourse27L - 180.0, 6 * 1852.0), width, height);
    const Pixel twoThirds = pixelOf(moved(kThreshold27L, kCourse27L - 180.0, 8 * 1852.0), width, height);
    int near1 = 0, near2 = 0, beside = 0;
    EXPECT_TRUE(until([&](irr::video::IImage* shot) {
        near1 = countNear(shot, third, 2, isCourse);
        near2 = countNear(shot, twoThirds, 2, isCourse);
        beside = countNear(shot, Pixel{third.x, third.y - 14}, 2, isCourse);
        return near1 > 0 && near2 > 0;
    })) << near1 << " " << near2 << "\n" << run.output();
    // Not a band across the map: 14 pixels beside the line (north of it) there is none.
    EXPECT_EQ(beside, 0);

    // F5 lists the plan: the approach to 27L of EDDV.
    run.key(XK_F5);
    ASSERT_TRUE(run.nextScreenshot()) << run.output();
    EXPECT_TRUE(waitFor([&] { return run.output().find("name: App: RWY 27L EDDV") != std::string::npos; },
                        waitlimits::kAnswer))
        << run.output();

    EXPECT_EQ(run.close(), 0) << run.output();
    device->drop();
}
