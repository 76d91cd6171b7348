// End to end on a private X server without a window manager, the way a cockpit display whose only
// X client is this program (or a virtual server) runs it: starts while the program is the
// server's only client, the loading screen on a window that never becomes active, a window size
// larger than the screen, and a second start on the same application folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CockpitFolder.h"
#include "SkipOrFailInCi.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "WaitLimits.h"
#include "XWindowClient.h"  // last: see there

namespace {

// The program's first own line once its window exists (the system start-up names its folder).
const char* const kWindowOpen = "cdir: ";

std::string outputOf(const TempDir& app) {
    return TempDir::read(app / "output.txt");
}

// Waits until the program wrote the text or ended; true when it wrote it.
bool waitForOutput(const TempDir& app, ProgramRun& run, const std::string& text, std::chrono::seconds limit) {
    waitFor([&] { return outputOf(app).find(text) != std::string::npos || run.poll() >= 0; }, limit);
    return outputOf(app).find(text) != std::string::npos;
}

// Makes a scratch application folder whose start asks nothing; false when the program is not
// built (the test then skips).
bool prepare(const TempDir& app) {
    const std::string program = builtCockpitProgram();
    if (program.empty()) return false;
    seedCockpitFolder(app, program, testpaths::sourceDir());
    pointUserDataIntoFolder(app);
    return true;
}

}  // namespace

// Without size arguments the program first looks the desktop size up; an X server that has no
// client resets itself whenever the last one leaves and meanwhile refuses connections, so every
// start must keep the server from being left alone before the window exists. Each start is
// stopped right after its window exists, and the next follows at once.
TEST(CockpitStart, TwentyStartsInARowAsTheServersOnlyClient) {
    if (!std::getenv("DISPLAY")) SKIP_OR_FAIL_IN_CI() << "needs an X display (run the suite under xvfb-run)";
    TempDir app;
    if (!prepare(app)) SKIP_OR_FAIL_IN_CI() << "the cockpit program is not built next to the test folder";
    PrivateXServer xserver;
    ASSERT_TRUE(xserver.start()) << "could not start a virtual X server of the test's own";

    for (int start = 1; start <= 20; ++start) {
        ProgramRun run;  // killed at the end of the pass
        ASSERT_TRUE(run.start(app.path(), {}));
        EXPECT_TRUE(waitForOutput(app, run, kWindowOpen, waitlimits::kStart)) << "start " << start << ":\n"
                                                                                    << outputOf(app);
        EXPECT_EQ(run.poll(), -1) << "start " << start << " ended:\n" << outputOf(app);
    }
}

// One folder, three starts, each check on the start that shows it (a fresh program each time).
// Nothing activates the window without a window manager: the loading screen must be drawn all the
// same, not a black window until the instruments appear. Two programs on one application folder
// would write the same settings and log: the second start says so and ends with a failure, the
// first runs on, and once the first is gone (even killed) the folder is free again. A window
// larger than the screen is refused by the X server: the third start, asking for one, says so in
// one line and opens the largest window that fits.
TEST(CockpitStart, LoadingScreenSecondStartAndAWindowLargerThanTheScreen) {
    if (!std::getenv("DISPLAY")) SKIP_OR_FAIL_IN_CI() << "needs an X display (run the suite under xvfb-run)";
    TempDir app;
    if (!prepare(app)) SKIP_OR_FAIL_IN_CI() << "the cockpit program is not built next to the test folder";
    XLib x;
    ASSERT_TRUE(x.load()) << "X library functions not found";
    PrivateXServer xserver;
    ASSERT_TRUE(xserver.start("1280x720x24")) << "could not start a virtual X server of the test's own";

    auto first = std::make_unique<ProgramRun>();
    ASSERT_TRUE(first->start(app.path(), {"1280", "720"}));
    std::unique_ptr<Display, int (*)(Display*)> connection(x.openDisplay(nullptr), x.closeDisplay);
    ASSERT_NE(connection, nullptr);
    Display* display = connection.get();

    Window window = 0;
    ASSERT_TRUE(waitFor([&] { return (window = findProgramWindow(x, display)) != 0 || first->poll() >= 0; },
                        waitlimits::kStart));
    ASSERT_NE(window, 0u) << outputOf(app);
    // The picture is read before the title: a lit picture under a title without the frame rate
    // (which the frame loop sets right after its first frame) is the loading screen's.
    // Until the loading screen's first draw the window is black, on a busy machine for seconds.
    int lit = 0, samples = 0;
    bool loading = true;
    waitFor(
        [&] {
            const std::vector<unsigned long> picture = windowSamples(x, display, window, 8, 8);
            loading = windowTitle(x, display, window).find("FPS:") == std::string::npos;
            samples = static_cast<int>(picture.size());
            lit = 0;
            for (unsigned long pixel : picture) lit += (pixel & 0xFFFFFFul) != 0 ? 1 : 0;
            return !loading || first->poll() >= 0 || (samples > 0 && lit * 2 > samples);
        },
        waitlimits::kStart);
    EXPECT_TRUE(loading) << "the frame loop had started";
    EXPECT_GT(lit * 2, samples) << lit << " of " << samples << " points not black";
    ASSERT_EQ(first->poll(), -1) << outputOf(app);
    ASSERT_TRUE(waitForOutput(app, *first, kWindowOpen, waitlimits::kStart)) << outputOf(app);

    ProgramRun second;
    ASSERT_TRUE(second.start(app.path(), {"1280", "720"}));
    ASSERT_TRUE(waitFor([&] { return second.poll() >= 0; }, waitlimits::kStart));
    EXPECT_NE(second.poll(), 0);
    EXPECT_NE(outputOf(app).find("Vantora is already running from " + app.path() + "/"), std::string::npos)
        << outputOf(app);
    EXPECT_EQ(first->poll(), -1) << "the first program ended";

    first.reset();  // killed, without a chance to clean up
    ProgramRun third;
    ASSERT_TRUE(third.start(app.path(), {"99999", "99999"}));
    window = 0;
    waitFor(
        [&] {
            if (third.poll() >= 0) return true;  // ended, with or without a window
            window = findProgramWindow(x, display);
            return window && windowTitle(x, display, window).find("FPS:") != std::string::npos;
        },
        waitlimits::kStart);
    ASSERT_EQ(third.poll(), -1) << "ended:\n" << outputOf(app);
    ASSERT_NE(window, 0u) << outputOf(app);
    EXPECT_NE(outputOf(app).find(kWindowOpen), std::string::npos) << outputOf(app);

    const WindowExtent size = windowExtent(x, display, window);
    EXPECT_EQ(size.width, 1280u);
    EXPECT_EQ(size.height, 720u);
    const std::string output = outputOf(app);
    const std::string notice =
        "The window size 99999x99999 is larger than the screen (1280x720); opening 1280x720 instead.\n";
    ASSERT_NE(output.find(notice), std::string::npos) << output;
    EXPECT_EQ(output.find(notice, output.find(notice) + 1), std::string::npos) << "said once";
}
