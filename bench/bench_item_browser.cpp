// The file browser on a folder of 10,000 files (sizes from bytes to gigabytes, sparse, spread
// modification times), on the engine's null device with the program's distance-field font as
// the skin font, so every row's texts are measured and laid into glyph meshes as on screen:
//   Open: the whole browser made on the folder (listing, size and date texts, sort, column
//     widths, rows) and one frame drawn, then removed;
//   Resort/field/ascending: a click on a column header (the list rebuilt in that order) and the
//     frame that shows it;
//   Frame: one steady frame of the open browser.
// Peer: `ls -l` on the same folder in the same locale (C.UTF-8), a child process reading,
// stat-ing, sorting and formatting the same entries, its output read through a pipe.
#include <IGUIEnvironment.h>
#include <IGUISkin.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <irrlicht.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "TempDir.h"
#include "TestFonts.h"
#include "gui/AggregateGUIElement.h"
#include "gui/BeautifulGUIButton.h"
#include "gui/Drawer2D.h"
#include "gui/IItemSelectIconSource.h"
#include "gui/ItemSelectElement.h"

namespace {

using namespace irr;
constexpr int kFiles = 10000;

struct Folder {
    Folder() {
        setenv("LC_ALL", "C.UTF-8", 1);
        for (int i = 0; i < kFiles; ++i) {
            char name[64];
            std::snprintf(name, sizeof(name), "track_%05d_%s.ini", (i * 7919) % kFiles, i % 3 ? "fpl" : "log");
            const std::string path = dir / name;
            const int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
            if (fd < 0) std::abort();
            // Sizes over six orders of magnitude, in every unit the list shows.
            if (ftruncate(fd, static_cast<off_t>((static_cast<long long>(i) * 104729) % (3ll << 30))) != 0) std::abort();
            struct timespec times[2] = {{1600000000 + i * 3607L, 0}, {1600000000 + i * 3607L, 0}};
            futimens(fd, times);
            close(fd);
        }
    }
    TempDir dir;
};

Folder& folder() {
    static Folder f;
    return f;
}

struct Screen {
    Screen() : device(createDevice(video::EDT_NULL, core::dimension2d<u32>(1280, 720))) {
        device->getLogger()->setLogLevel(ELL_NONE);
        env = device->getGUIEnvironment();
        drawer = new Drawer2D(device);
        fonts = makeFontManager(device);
        font = loadCommittedFont(fonts);
        if (font) env->getSkin()->setFont(font);
    }
    ~Screen() {
        env->clear();
        delete drawer;
        fonts->drop();
        device->drop();
    }
    ItemSelectElement* open() {
        ItemSelectElement* browser = createItemSelectElement(
            device, drawer, folder().dir.path() + "/", 1, 2, 3, -1, false,
            [](IItemSelectCallback::Action, IItemOrganizer::Item*, const std::string&, ItemSelectElement*,
               IItemOrganizer*) {},
            &icons, 0.98f, 0.98f, nullptr, true, std::regex(".*"));
        frame();
        return browser;
    }
    void frame() {
        device->getVideoDriver()->beginScene(true, true, video::SColor(255, 0, 0, 0));
        env->drawAll();
        device->getVideoDriver()->endScene();
    }
    IrrlichtDevice* device;
    gui::IGUIEnvironment* env;
    Drawer2D* drawer;
    FlexibleFontManager* fonts;
    FlexibleFont* font = nullptr;
    IItemSelectIconSource icons{nullptr, nullptr, nullptr, nullptr, nullptr};
};

void clickHeader(ItemSelectElement* browser, u32 field) {
    SEvent click{};
    click.EventType = EET_GUI_EVENT;
    click.GUIEvent.EventType = gui::EGET_BUTTON_CLICKED;
    click.GUIEvent.Caller = browser->getHeaderButtons()[field];
    browser->OnEvent(click);
}

void BM_Open(benchmark::State& state) {
    folder();
    Screen screen;
    if (!screen.font) state.SkipWithError("no font");
    for (auto _ : state) {
        ItemSelectElement* browser = screen.open();
        benchmark::DoNotOptimize(browser->getRowItems().size());
        state.PauseTiming();
        screen.env->setFocus(nullptr);
        browser->remove();
        state.ResumeTiming();
    }
    state.counters["rows"] = kFiles;
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Resort(benchmark::State& state) {
    folder();
    Screen screen;
    ItemSelectElement* browser = screen.open();
    const u32 field = static_cast<u32>(state.range(0));
    const bool ascending = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Start from the other order, so the click lands on the one measured.
        while (browser->getSortField() != field || browser->isSortAscending() == ascending) {
            clickHeader(browser, field);
            screen.frame();
        }
        state.ResumeTiming();
        clickHeader(browser, field);
        screen.frame();
    }
}
BENCHMARK(BM_Resort)
    ->ArgsProduct({{0, 1, 2}, {1, 0}})
    ->ArgNames({"field", "ascending"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_Frame(benchmark::State& state) {
    folder();
    Screen screen;
    screen.open();
    for (auto _ : state) screen.frame();
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond);

void BM_Peer_LsLong(benchmark::State& state) {
    const std::string command = "LC_ALL=C.UTF-8 ls -l '" + folder().dir.path() + "'";
    for (auto _ : state) {
        FILE* pipe = popen(command.c_str(), "r");
        char buffer[65536];
        size_t bytes = 0;
        while (size_t n = fread(buffer, 1, sizeof(buffer), pipe)) bytes += n;
        pclose(pipe);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_Peer_LsLong)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
