// Rebuilding the logbook window's table (after every add, delete, merge or import) with 1,000 and
// 10,000 flights on the engine's null device, with the frame that shows it, against the 300 ms a
// tap may take to answer; the counter bytes_per_row is the heap the shown table holds per row.
// Peer: the same rebuild's budget, and the engine's own list box filled with one text per row as
// the least any table does.
#include <benchmark/benchmark.h>
#include <irrlicht.h>
#include <malloc.h>

#include <string>

#include "aircraft/LogbookElement.h"
#include "aircraft/LogbookManager.h"
#include "core/Context.h"

namespace {

class BenchContext : public Context {
public:
    explicit BenchContext(irr::IrrlichtDevice* device) : Context(device) {
        recommendedButtonWidth = 140;
        recommendedButtonHeight = 50;
    }
    std::string getPath(const std::string& relative) override {
        return relative.rfind("media/", 0) == 0 ? std::string(VANTORA_SOURCE_DIR) + "/" + relative
                                                : "/tmp/vantora-bench-logbook-window/" + relative;
    }
    FlexibleFont* getFlexibleFont() override { return nullptr; }
    void reloadAllSettings(IniFile*, bool) override {}
    void OnMustFreeMemory() override {}
    const IKnobSettings* getKnobSettings() const override { return nullptr; }
    const IDownloadIndicator* getDownloadIndicator() const override { return nullptr; }
    ITerrainSource* getTerrainSource() const override { return nullptr; }

protected:
    void updateBackgroundWork() override {}
    void onScreenChanged(IniFile*) override {}
    void onChartStyleChanged() override {}
    std::string accountName() const override { return std::string(); }
};

void fill(LogbookManager& logbook, int rows) {
    for (int i = 0; i < rows; ++i) {
        LogbookEntry e;
        char date[16], time[16];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2000 + i / 336, 1 + i / 28 % 12, 1 + i % 28);
        std::snprintf(time, sizeof time, "%02d:%02d:00", 6 + i % 12, i % 60);
        e = {date, "C172", "D-EABC", "EDDF\nFrankfurt", time, "EDDS\nStuttgart", "", "01:00:00", "1.0", "1", ""};
        logbook.replaceEntry("", e);
    }
}

void BM_LogbookWindowRebuild(benchmark::State& state) {
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2du(1280, 720));
    {
        BenchContext context(device);
        LogbookManager logbook(nullptr);
        fill(logbook, static_cast<int>(state.range(0)));
        irr::gui::IGUIEnvironment* env = device->getGUIEnvironment();
        const size_t before = mallinfo2().uordblks;
        auto* window = new LogbookElement(&context, &logbook);
        env->drawAll();
        const size_t after = mallinfo2().uordblks;
        // A rebuild answers once the frame that shows it is drawn.
        for (auto _ : state) {
            window->recalculateGUI();
            env->drawAll();
        }
        state.counters["bytes_per_row"] = static_cast<double>(after - before) / static_cast<double>(state.range(0));
        window->remove();
    }
    device->drop();
}
BENCHMARK(BM_LogbookWindowRebuild)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_EngineListBoxPeer(benchmark::State& state) {
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2du(1280, 720));
    irr::gui::IGUIEnvironment* env = device->getGUIEnvironment();
    for (auto _ : state) {
        irr::gui::IGUIListBox* list = env->addListBox(irr::core::rect<irr::s32>(0, 0, 1280, 600));
        for (int i = 0; i < state.range(0); ++i)
            list->addItem(L" 2024-01-01  C172  D-EABC  EDDF Frankfurt  10:00:00  EDDS Stuttgart  11:00:00  1 ");
        list->remove();
    }
    device->drop();
}
BENCHMARK(BM_EngineListBoxPeer)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
