// Background charts and map tiles in the chart database (on the engine's null device).
// Peers:
// - parent images for a vendor of 1,000 flat-colour leaf images (generated) against GDAL building
//   average overviews of the same mosaic (gdalbuildvrt over the leaf PNGs with world files, then
//   gdaladdo -r average), the nearest public tool doing the same averaging pyramid;
// - getTexture and getTileTexture for one map frame of 100 background areas and 60 tiles, all
//   cache hits, against 1% of the 36 ms frame (counter "share_of_budget");
// - parseBgFile of a 100,000-line list against a std::getline read of the same file.
#include <benchmark/benchmark.h>
#include <irrlicht.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <list>
#include <memory>
#include <string>

#include "ChartTestContext.h"
#include "chart/BackgroundMipMaps.h"
#include "chart/ExtendedChart.h"
#include "chart/area/AreaTree.h"
#include "chart/area/BackgroundList.h"
#include "tools/gen/bgsets/BgSetGen.h"

namespace fs = std::filesystem;

namespace {

// 40 x 25 leaves of 0.5 degree: 1,000 leaf images of one vendor, written once per run.
struct Vendor1000 {
    Vendor1000() {
        bgsetgen::Options o;
        o.folder = app.dir / "Images/";
        o.vendor = "Bench";
        o.west = 10.0;
        o.east = 30.0;
        o.south = 40.0;
        o.north = 52.5;
        o.dirty = false;
        const bgsetgen::Result r = bgsetgen::writeBackgroundSet(o);
        if (!r.ok || r.leaves.size() != 1000) std::abort();
        leaves.assign(r.leaves.begin(), r.leaves.end());
        folder = o.folder + "Bench_Backgrounds/";
    }
    ChartTestApp app;
    std::list<int> leaves;
    std::string folder;
};

Vendor1000& vendor1000() {
    static Vendor1000 v;
    return v;
}

struct Tree {
    Tree() : areas(new IArea*[areatree::kAreaCount]) { createWorldWideAreaTree(false, areas.get()); }
    ~Tree() {
        for (int i = 0; i < areatree::kAreaCount; ++i) delete areas[i];
    }
    std::unique_ptr<IArea*[]> areas;
};

void BM_ParentImages1000Leaves(benchmark::State& state) {
    Vendor1000& v = vendor1000();
    Tree tree;
    size_t built = 0;
    for (auto _ : state) {
        const std::list<int> parents = calculateMipMaps(v.leaves, 512, v.folder + "vfr_", tree.areas.get(), v.app.device,
                                                        L"", MipMapProgress());
        built = parents.size();
    }
    state.counters["parent_images"] = static_cast<double>(built);
}
BENCHMARK(BM_ParentImages1000Leaves)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int run(const std::string& command) {
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_Peer_GdalAddoAverage(benchmark::State& state) {
    if (run("command -v gdalbuildvrt && command -v gdaladdo") != 0) {
        state.SkipWithError("gdal-bin is not installed");
        return;
    }
    Vendor1000& v = vendor1000();
    // World files place each leaf image; inside the tree longitudes run 0..360, so do these.
    {
        IArea** areas = nullptr;
        Tree tree;
        areas = tree.areas.get();
        for (int leaf : v.leaves) {
            const ChartPosition nw = areas[leaf]->getNWEdge(), se = areas[leaf]->getSEEdge();
            const double dx = (se.longitude - nw.longitude) / 512.0, dy = (nw.latitude - se.latitude) / 512.0;
            std::ofstream world(v.folder + "vfr_" + std::to_string(leaf) + ".pgw");
            world.precision(17);
            world << dx << "\n0\n0\n" << -dy << "\n" << nw.longitude + dx / 2 << "\n" << nw.latitude - dy / 2 << "\n";
        }
    }
    const std::string vrt = v.app.dir / "mosaic.vrt";
    {
        std::ofstream list(v.app.dir / "inputs.txt");
        for (int leaf : v.leaves) list << v.folder << "vfr_" << leaf << ".png\n";
    }
    if (run("gdalbuildvrt -input_file_list '" + v.app.dir / "inputs.txt" + "' '" + vrt + "'") != 0) {
        state.SkipWithError("gdalbuildvrt failed");
        return;
    }
    for (auto _ : state) {
        fs::remove(vrt + ".ovr");
        if (run("gdaladdo -ro -r average '" + vrt + "' 2 4 8 16 32 64") != 0) state.SkipWithError("gdaladdo failed");
    }
}
BENCHMARK(BM_Peer_GdalAddoAverage)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One frame's requests, all answered from the caches (capacities that hold the frame).
void BM_TextureFrameAllHits(benchmark::State& state) {
    ChartTestApp app;
    std::list<int> areas;
    for (int a = 20000; a < 20100; ++a) areas.push_back(a);
    fs::create_directories(app.dir / "Images");
    if (!writeBgFile(app.dir / "Images/f.bg", "F", IArea::VFR, false, areas)) std::abort();
    // The system's 80 textures per kind cannot hold a frame of 100 areas of one kind.
    ExtendedChart chart(app.context.get(), false, nullptr, 100000, 100);
    irr::video::IVideoDriver* driver = app.device->getVideoDriver();
    irr::video::IImage* image = driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2du(4, 4));
    int made = 0;
    chart.setTextureLoader([&](const std::string&, std::function<void(irr::video::ITexture*)> done) {
        done(driver->addTexture(("t" + std::to_string(made++)).c_str(), image));
    });
    std::vector<OSMTileIndex> tiles;
    for (uint32_t x = 0; x < 10; ++x)
        for (uint32_t y = 0; y < 6; ++y) {
            OSMTileIndex t;
            t.x = 1070 + x;
            t.y = 695 + y;
            t.zoom = 11;
            tiles.push_back(t);
        }
    auto frame = [&] {
        int found = 0;
        for (int a : areas) found += chart.getTexture(IArea::VFR, a) != nullptr;
        for (const OSMTileIndex& t : tiles) found += chart.getTileTexture(t) != nullptr;
        return found;
    };
    frame();  // fills the caches
    if (frame() != 160) state.SkipWithError("not all hits");
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(frame());
    const double meanUs =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() /
        static_cast<double>(state.iterations());
    image->drop();
    state.counters["budget_us"] = 360.0;  // 1% of the 36 ms frame
    state.counters["share_of_budget"] = meanUs / 360.0;
}
BENCHMARK(BM_TextureFrameAllHits)->Unit(benchmark::kMicrosecond);

struct LongList {
    LongList() {
        std::list<int> areas;
        for (int i = 0; i < 100000; ++i) areas.push_back((i * 7919) % 431576);
        path = dir.path() + "/long.bg";
        if (!writeBgFile(path, "Long", IArea::VFR, false, areas)) std::abort();
    }
    TempDir dir;
    std::string path;
};

LongList& longList() {
    static LongList l;
    return l;
}

void BM_ParseBgFile100k(benchmark::State& state) {
    const std::string& path = longList().path;
    for (auto _ : state) {
        std::string vendor;
        benchmark::DoNotOptimize(parseBgFile(path, &vendor, nullptr, nullptr, nullptr, nullptr).size());
    }
}
BENCHMARK(BM_ParseBgFile100k)->Unit(benchmark::kMillisecond);

void BM_Peer_GetlineRead100k(benchmark::State& state) {
    const std::string& path = longList().path;
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        std::string line;
        size_t lines = 0;
        while (std::getline(in, line)) ++lines;
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_Peer_GetlineRead100k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
