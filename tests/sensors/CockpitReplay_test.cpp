// End to end: the built program replays a recording through the replay sensor with nothing but
// its settings: a replay sensor section, the default-sensor keys pointing at it and the
// recording in the logs folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "CockpitFolder.h"
#include "common/IniFile.h"
#include "LogFileTestKit.h"
#include "core/StandardConfig.h"
#include "core/SystemManager.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "SkipOrFailInCi.h"
#include "WaitLimits.h"

namespace {

TEST(CockpitReplay, SettingsAloneStartAReplayOfTheRecording) {
    if (!std::getenv("DISPLAY")) SKIP_OR_FAIL_IN_CI() << "needs an X display (run the suite under xvfb-run)";
    const std::string program = builtCockpitProgram();
    if (program.empty()) SKIP_OR_FAIL_IN_CI() << "the cockpit program is not built next to the test folder";

    TempDir app;
    seedCockpitFolder(app, program, testpaths::sourceDir());
    pointUserDataIntoFolder(app);
    // The first-start files exist already, so the program keeps the settings below.
    app.write(firstStartFlagFile(), "");
    app.write("data/config.ini", standardConfigINI);
    IniFile config(app / "data/config.ini");
    config.set("", "SensorCount", "2");
    config.set("", "ForwarderCount", "0");
    for (int t = 0; t < ISensorData::TYPE_COUNT; ++t) config.set("", "D" + std::to_string(t), "1");
    config.set("S1", "FactoryIndex", "1");
    config.set("S1", "fileName", "flight.dat");
    config.set("S1", "level", "MAYBE_WRONG");
    ASSERT_TRUE(config.save(app / "data/config.ini"));

    RecordingBytes recording;
    recording.recorderHeader();
    for (uint32_t i = 0; i < 200; ++i) recording.attitude(100 * i, 0).altitude(100 * i, 500.0 + i);
    const std::string path = app.write(".Vantora/Logs/flight.dat", recording.bytes);

    ProgramRun run;
    ASSERT_TRUE(run.start(app.path(), {"1280", "720"}));
    // Opening the recording indexes it: the replay sensor appends the index to the file (the
    // program's console output is buffered, so the file tells first).
    const auto end = std::chrono::steady_clock::now() + waitlimits::kStart;
    auto indexed = [&] { return TempDir::read(path).size() > recording.bytes.size(); };
    while (std::chrono::steady_clock::now() < end && run.poll() < 0 && !indexed())
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(indexed()) << TempDir::read(app / "output.txt");
    EXPECT_EQ(run.poll(), -1) << "ended early:\n" << TempDir::read(app / "output.txt");
}

}  // namespace
