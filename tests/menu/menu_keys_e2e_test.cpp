// The built program on a virtual X display, driven by X key events alone: the replay's warning
// is answered, the bar's keys reach the menu, the pages go round, and the open menu's Escape, Tab
// and Return lead into the layout editor.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "CockpitFolder.h"
#include "InstrumentProbe.h"
#include "SkipOrFailInCi.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "WaitLimits.h"
#include "XCockpitSession.h"  // last: see XWindowClient.h

namespace {

// The colours across the bar row (ten samples, one per bar button).
std::vector<unsigned long> barRow(const XLib& x, Display* display, Window window) {
    const std::vector<unsigned long> all = windowSamples(x, display, window, 10, 30);
    if (all.size() < 10) return {};
    return std::vector<unsigned long>(all.end() - 10, all.end());
}

}  // namespace

TEST(MenuKeys, BarKeysPagesAndTheLayoutEditorByKeyboard) {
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
    const std::string base = app.path() + "/";
    app.write("data/data.ini", "Backgrounds = " + base + "\nData = " + base + "\nLogs = " + base +
                                   "\nTerrain = " + base + "\nVendor = Vantora\n\n");
    {
        ProgramRun seed;
        ASSERT_TRUE(seed.startProgram(seedTool, app.path(), {"--demo", app.path()}, false));
        ASSERT_TRUE(waitFor([&] { return seed.poll() >= 0; }, waitlimits::kStart));
        ASSERT_EQ(seed.poll(), 0) << TempDir::read(app / "output.txt");
    }

    probe::RunningCockpit run;
    ASSERT_TRUE(run.start(app, x)) << run.error();
    Display* display = x.openDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const Window window = findProgramWindow(x, display);
    ASSERT_NE(window, 0u);
    // Each key is followed by a picture: it is taken in a frame after the key was handled, so the
    // next key meets the screen the last one led to, however slowly the frames come.
    int shots = 0;
    const auto press = [&](KeySym key) {
        run.key(key);
        return run.screenshot(std::to_string(++shots) + ".png");
    };

    // The replay's warning box is up from the first frame on and, modal, covers the bar: its
    // keys act only once the pilot has answered it (Return on its focused Ok).
    ASSERT_TRUE(press(XK_Return)) << run.output();
    // F5 opens the flight plan window, which lists the plan on opening.
    ASSERT_TRUE(press(XK_F5)) << run.output();
    EXPECT_TRUE(waitFor([&] { return run.output().find("updateProcedureListBox") != std::string::npos; },
                        waitlimits::kAnswer))
        << run.output();
    ASSERT_TRUE(press(XK_F5)) << run.output();

    // Round the pages and back.
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(press(XK_F8)) << run.output();
    ASSERT_TRUE(press(XK_F7)) << run.output();
    // A picture is read before its frame is shown: one more picture, and the window shows a frame
    // after F7's.
    ASSERT_TRUE(run.screenshot(std::to_string(++shots) + ".png")) << run.output();

    const std::vector<unsigned long> before = barRow(x, display, window);
    ASSERT_EQ(before.size(), 10u);
    // The open menu's Escape is its Setup; the third entry is the layout editor.
    for (KeySym key : {XK_F10, XK_Escape, XK_Tab, XK_Tab, XK_Tab, XK_Return}) ASSERT_TRUE(press(key)) << run.output();
    int changed = 0;
    waitFor(
        [&] {
            const std::vector<unsigned long> inEditor = barRow(x, display, window);
            if (inEditor.size() != 10u) return false;
            changed = 0;
            for (size_t i = 0; i < 10; ++i) changed += before[i] != inEditor[i] ? 1 : 0;
            return changed >= 3;
        },
        waitlimits::kAnswer);
    EXPECT_GE(changed, 3) << "the layout editor's bar replaces the menu's";

    x.closeDisplay(display);
    EXPECT_EQ(run.close(), 0) << run.output();
}
