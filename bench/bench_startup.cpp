// Time from exec to the first frame on screen of cockpit (1280 x 720, current DISPLAY), against
// the bare engine (the peer): this benchmark program started again as a child that only opens an
// Irrlicht OpenGL window with cockpit's creation parameters and draws one frame. The difference
// is what Vantora's own start-up adds (folders, settings, managers, panels and the loading
// screen, which stays at least 4 s by design).
//
// The first frame is observed from outside with plain X calls: cockpit sets its window title to
// "Vantora [<driver>] FPS:<n>" right after the first frame of its loop has been swapped (the
// title holds no frame rate before), and the peer sets the same title after its one frame. The
// title is polled every millisecond. The timed span starts just before the child is spawned;
// after it the window is closed and the child awaited, untimed. The CPU column is this
// program's own (mostly the polling), not the child's.
//
// cockpit later_start: one scratch folder, its first-start data made by an untimed run first.
// cockpit first_start: a fresh scratch folder for every start (making it is untimed).
#include <benchmark/benchmark.h>
#include <irrlicht.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CockpitFolder.h"
#include "core/ProgramEntry.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "XWindowClient.h"  // last: see there

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const bareEngineSwitch = "--bare-engine-frame";

// The peer's child process: the engine window cockpit opens, one frame, then idle until closed.
int runBareEngineFrame() {
    const irr::SIrrlichtCreationParameters params = cockpitDeviceParameters({1280, 720}, false);
    irr::IrrlichtDevice* device = irr::createDeviceEx(params);
    if (!device) return 1;
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    driver->beginScene(true, true, irr::video::SColor(0xFF40465B));
    driver->endScene();
    const std::wstring caption =
        L"Vantora [" + std::wstring(driver->getName()) + L"] FPS:" + std::to_wstring(driver->getFPS());
    device->setWindowCaption(caption.c_str());
    while (device->run()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    device->drop();
    return 0;
}

std::string ownProgram() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? "" : self.string();
}

std::string outputTail(const TempDir& folder) {
    const std::string output = TempDir::read(folder / "output.txt");
    return output.size() > 400 ? output.substr(output.size() - 400) : output;
}

// The connection the benchmark watches the display through.
class Observer {
public:
    // Empty on success, otherwise why the benchmark cannot run.
    std::string open() {
        if (!std::getenv("DISPLAY")) return "DISPLAY is not set (run under xvfb-run)";
        if (!x.load()) return "X library functions not found";
        display.reset(x.openDisplay(nullptr));
        if (!display) return "cannot open the display";
        return "";
    }
    Window findWindow() { return findProgramWindow(x, display.get()); }
    bool showsFirstFrame(Window window) {
        return windowTitle(x, display.get(), window).find("FPS:") != std::string::npos;
    }
    void close(Window window) { sendCloseRequest(x, display.get(), window); }

private:
    XLib x;
    struct Closer {
        XLib* x;
        void operator()(Display* d) const { x->closeDisplay(d); }
    };
    std::unique_ptr<Display, Closer> display{nullptr, Closer{&x}};
};

template <typename Predicate>
bool waitFor(Predicate done, std::chrono::milliseconds step, std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(step);
    }
    return done();
}

// One start from exec to the first frame; the window is then closed and the child awaited.
// Returns the seconds to the first frame, or a negative value with `error` set.
double timeOneStart(Observer& observer, const std::string& program, const std::vector<std::string>& arguments,
                    const TempDir& folder, std::string& error) {
    if (observer.findWindow()) {
        error = "a Vantora window is already open on this display";
        return -1;
    }
    ProgramRun run;
    Window window = 0;
    const Clock::time_point start = Clock::now();
    if (!run.startProgram(program, folder.path(), arguments)) {
        error = "cannot start " + program;
        return -1;
    }
    const bool drawn = waitFor(
        [&] {
            if (!window) window = observer.findWindow();
            return (window && observer.showsFirstFrame(window)) || run.poll() >= 0;
        },
        std::chrono::milliseconds(1), std::chrono::seconds(120));
    const Clock::time_point firstFrame = Clock::now();
    if (!drawn || run.poll() >= 0) {
        error = std::string(drawn ? "ended before its first frame: " : "no first frame within 120 s: ") +
                outputTail(folder);
        return -1;
    }
    observer.close(window);
    if (!waitFor([&] { return run.poll() >= 0; }, std::chrono::milliseconds(10), std::chrono::seconds(60))) {
        error = "did not end after the close request: " + outputTail(folder);
        return -1;
    }
    if (run.poll() != 0) {
        error = "ended with status " + std::to_string(run.poll()) + ": " + outputTail(folder);
        return -1;
    }
    return std::chrono::duration<double>(firstFrame - start).count();
}

std::unique_ptr<TempDir> cockpitFolder(const std::string& program) {
    auto folder = std::make_unique<TempDir>();
    seedCockpitFolder(*folder, program, testpaths::sourceDir());
    pointUserDataIntoFolder(*folder);
    return folder;
}

const std::vector<std::string> windowSize{"1280", "720"};

void BM_CockpitFirstFrame(benchmark::State& state) {
    const bool firstStart = state.range(0) != 0;
    state.SetLabel(firstStart ? "first_start" : "later_start");
    Observer observer;
    const std::string problem = observer.open();
    if (!problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    const std::string program = builtCockpitProgram();
    if (program.empty()) {
        state.SkipWithError("cockpit is not built next to the benchmark's build folder");
        return;
    }
    std::string error;
    std::unique_ptr<TempDir> folder = cockpitFolder(program);
    if (!firstStart && timeOneStart(observer, folder->path() + "/cockpit", windowSize, *folder, error) < 0) {
        state.SkipWithError(("warm-up start: " + error).c_str());
        return;
    }
    bool folderUsed = false;
    for (auto _ : state) {
        // The clock of this case is the manual one below, so the new folder is not in it.
        if (firstStart && folderUsed) folder = cockpitFolder(program);
        folderUsed = true;
        const double seconds = timeOneStart(observer, folder->path() + "/cockpit", windowSize, *folder, error);
        if (seconds < 0) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_CockpitFirstFrame)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BareEngineFirstFrame(benchmark::State& state) {
    Observer observer;
    const std::string problem = observer.open();
    if (!problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    TempDir folder;
    std::string error;
    for (auto _ : state) {
        const double seconds = timeOneStart(observer, ownProgram(), {bareEngineSwitch}, folder, error);
        if (seconds < 0) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_BareEngineFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], bareEngineSwitch) == 0) return runBareEngineFrame();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
