// The knob's focus step and a shortcut press on a large GUI: one window holding 10^4 buttons in
// a 100 x 100 grid on the engine's null device.
//
// Peer: 1 % of the 36 ms frame (360 us), the most a single input event may take from the frame;
// the counter share_of_1pct_frame is the measured time divided by it.
// - BM_FocusStepForward: one detent forward (the window's children already in reading order).
// - BM_FocusStepBackward: one detent backward, which walks forward around the whole window.
// - BM_FocusFirstStepReordersTheWindow: the first step after the window's children changed.
// - BM_ShortcutPressAndRelease: F1 down and up, bound to the first button, which is checked for
//   being covered by all 9 999 buttons drawn after it.
#include <benchmark/benchmark.h>
#include <irrlicht.h>

#include <chrono>

#include "menu/NMEAEventParser.h"
#include "menu/ShortcutManager.h"

namespace {

constexpr double kOnePercentOfFrameSeconds = 0.036 * 0.01;

struct LargeGui {
    LargeGui() {
        irr::SIrrlichtCreationParameters p;
        p.DriverType = irr::video::EDT_NULL;
        p.WindowSize = irr::core::dimension2du(1280, 720);
        p.LoggingLevel = irr::ELL_NONE;
        device = irr::createDeviceEx(p);
        env = device->getGUIEnvironment();
        window = env->addWindow(irr::core::rect<irr::s32>(0, 0, 1280, 720));
        window->getCloseButton()->setVisible(false);
        // Added bottom row first, so the first step really sorts.
        for (int row = 99; row >= 0; --row)
            for (int column = 0; column < 100; ++column) {
                const int x = 12 * column, y = 20 + 7 * row;
                auto* b = env->addButton(irr::core::rect<irr::s32>(x, y, x + 10, y + 6), window);
                if (row == 0 && column == 0) first = b;
            }
    }
    ~LargeGui() { device->drop(); }
    irr::IrrlichtDevice* device;
    irr::gui::IGUIEnvironment* env;
    irr::gui::IGUIWindow* window;
    irr::gui::IGUIButton* first = nullptr;
};

void report(benchmark::State& state, double seconds) {
    state.counters["share_of_1pct_frame"] =
        benchmark::Counter(seconds / kOnePercentOfFrameSeconds / static_cast<double>(state.iterations()));
}

void focusSteps(benchmark::State& state, bool forward) {
    LargeGui gui;
    NMEAEventParser parser(nullptr, gui.device, gui.env, nullptr, nullptr);
    gui.env->setFocus(gui.first);
    parser.processSingleRing(true);  // puts the window in reading order
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        parser.processSingleRing(forward);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    report(state, total);
}

void BM_FocusStepForward(benchmark::State& state) {
    focusSteps(state, true);
}
BENCHMARK(BM_FocusStepForward)->Unit(benchmark::kMicrosecond);

void BM_FocusStepBackward(benchmark::State& state) {
    focusSteps(state, false);
}
BENCHMARK(BM_FocusStepBackward)->Unit(benchmark::kMicrosecond)->Iterations(50);

void BM_FocusFirstStepReordersTheWindow(benchmark::State& state) {
    LargeGui gui;
    NMEAEventParser parser(nullptr, gui.device, gui.env, nullptr, nullptr);
    gui.env->setFocus(gui.first);
    double total = 0;
    for (auto _ : state) {
        // A child added to the window asks for the order again.
        state.PauseTiming();
        gui.env->addButton(irr::core::rect<irr::s32>(0, 0, 1, 1), gui.window)->remove();
        gui.window->bringToFront(gui.first);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        parser.processSingleRing(true);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    report(state, total);
}
BENCHMARK(BM_FocusFirstStepReordersTheWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ShortcutPressAndRelease(benchmark::State& state) {
    LargeGui gui;
    ShortcutManager shortcuts(gui.device);
    // The click goes to the device's receiver; none is set, so it ends there.
    shortcuts.addShortcut({irr::KEY_F1}, gui.first);
    irr::SEvent key{};
    key.EventType = irr::EET_KEY_INPUT_EVENT;
    key.KeyInput.Key = irr::KEY_F1;
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        key.KeyInput.PressedDown = true;
        shortcuts.OnEvent(key);
        key.KeyInput.PressedDown = false;
        shortcuts.OnEvent(key);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    report(state, total);
}
BENCHMARK(BM_ShortcutPressAndRelease)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
