// The terrain service's work on the demo terrain (data/demo/terrain), each beside its peer:
//   - the near and wide meshes around the Harz, warm (grids cached) and cold (cache emptied
//     first); peer: plain bilinear sampling of one in-memory grid at the same number of points
//     (the least any terrain mesh must do); budgets 50 ms warm, 500 ms cold;
//   - terrain images for the map of 256 to 1024 pixels; peer: gdalwarp -r bilinear to the same
//     box and size, then gdaldem hillshade, on a GeoTIFF of the same leaf samples (two child
//     processes: their start is part of the peer's time); budget 500 ms at 1024;
//   - the level rebuild (the update run) over 32 leaves with 1, 2, 4 and 8 threads: time and the
//     peak of heap in grids against the 59 grids per level task the thread plan assumes; peer:
//     gdaladdo -r average building the overview levels of the same 32 leaves as one GeoTIFF, with
//     as many GDAL threads;
//   - the grid cache: heap and resident memory of 22 cached grids against 63.5 MB, and of the 9
//     left after six memory warnings;
//   - the tree's construction at chart load, time and heap against 100 ms and 32 MB; peers: the
//     chart's area tree built the same way, and the terrain folder's listing.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ReferenceTool.h"
#include "TestPaths.h"
#include "chart/area/AreaTree.h"
#include "map3d/TerrainManager.h"
#include "map3d/TerrainMeshes.h"
#include "map3d/TerrainTree.h"

namespace {

const ChartPosition kHarz{10.6, 51.75};

// Megabytes as the figures they are compared with count them (10^6 bytes).
constexpr double kMB = 1e6;

// Heap in use (small blocks and mapped ones).
double heapBytes() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

double residentBytes() {
    long pages = 0, resident = 0;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// The highest heap in use while it lives, sampled every millisecond on a thread of its own.
class HeapPeak {
public:
    HeapPeak() : base(heapBytes()), peak(base), sampler([this]() {
                     while (!stop.load()) {
                         peak = std::max(peak.load(), heapBytes());
                         std::this_thread::sleep_for(std::chrono::milliseconds(1));
                     }
                 }) {}
    ~HeapPeak() { finish(); }
    // The highest heap above the one at the start.
    double finish() {
        if (sampler.joinable()) {
            stop = true;
            sampler.join();
        }
        return std::max(0.0, peak.load() - base);
    }

private:
    double base;
    std::atomic<double> peak;
    std::atomic<bool> stop{false};
    std::thread sampler;
};

bool haveGdal() {
    return std::system("command -v gdalwarp >/dev/null && command -v gdaldem >/dev/null && command -v gdaladdo >/dev/null && "
                       "command -v gdal_translate >/dev/null") == 0;
}

std::string demoFolder() {
    return testpaths::sourceDir() + "/data/demo/terrain/";
}

TerrainManager& terrain() {
    static TerrainManager service(TerrainManager::Stepping::Manual, nullptr, demoFolder(), false,
                                  TerrainManager::TREE_DEFAULT, 22);
    return service;
}

void BM_NearMesh(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool cold = state.range(1) != 0;
    irr::scene::SMesh* mesh = terrainmesh::createNearTerrainMesh(n);
    ChartPosition origin;
    TerrainManager& service = terrain();  // the tree is built before the timing
    // Warm: the grids this mesh reads are in the cache.
    terrainmesh::buildNearMesh(mesh, n, 0.4, service.getTerrainTree(), kHarz, 1000.0, origin);
    for (auto _ : state) {
        if (cold) service.dropCachedGrids();
        benchmark::DoNotOptimize(
            terrainmesh::buildNearMesh(mesh, n, 0.4, service.getTerrainTree(), kHarz, 1000.0, origin));
    }
    mesh->drop();
}
BENCHMARK(BM_NearMesh)->ArgsProduct({{128, 181}, {0, 1}})->ArgNames({"n", "cold"})->Unit(benchmark::kMillisecond);

void BM_WideMesh(benchmark::State& state) {
    const bool cold = state.range(0) != 0;
    irr::scene::SMesh* mesh = terrainmesh::createWideTerrainMesh();
    ChartPosition origin;
    TerrainManager& service = terrain();
    terrainmesh::buildWideMesh(mesh, service.getTerrainTree(), kHarz, 1000.0, origin, nullptr);
    for (auto _ : state) {
        if (cold) service.dropCachedGrids();
        benchmark::DoNotOptimize(
            terrainmesh::buildWideMesh(mesh, service.getTerrainTree(), kHarz, 1000.0, origin, nullptr));
    }
    mesh->drop();
}
BENCHMARK(BM_WideMesh)->Arg(0)->Arg(1)->ArgName("cold")->Unit(benchmark::kMillisecond);

// The peer: bilinear sampling of one grid at n x n points.
void BM_PeerBilinearOneGrid(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::unique_ptr<short[]> grid(new short[kTerrainGridSamples]);
    for (int i = 0; i < kTerrainGridSamples; ++i) grid[i] = static_cast<short>(i % 1000);
    for (auto _ : state) {
        double sum = 0;
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c < n; ++c) {
                const double fx = c * 1199.0 / n, fy = r * 1199.0 / n;
                const int x = static_cast<int>(fx), y = static_cast<int>(fy);
                const double ax = fx - x, ay = fy - y;
                const short* p = grid.get() + y * kTerrainGridSide + x;
                sum += (p[0] * (1 - ax) + p[1] * ax) * (1 - ay) +
                       (p[kTerrainGridSide] * (1 - ax) + p[kTerrainGridSide + 1] * ax) * ay;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PeerBilinearOneGrid)->Arg(128)->Arg(181)->Unit(benchmark::kMillisecond);

// 32 leaves: the 16 demo leaves (8-12 E, 50-54 N) and the same grids again 4 degrees east,
// in a scratch terrain folder; and the same samples as one GeoTIFF for GDAL (8-16 E, 50-54 N).
struct ThirtyTwoLeaves {
    std::filesystem::path scratch = std::filesystem::temp_directory_path() / "vantora-bench-terrain";
    std::string leaves;   // the terrain folder with only the leaves
    std::string mosaic;   // the GeoTIFF
    bool ready = false;

    ThirtyTwoLeaves() {
        std::filesystem::remove_all(scratch);
        std::filesystem::create_directories(scratch / "leaves");
        leaves = (scratch / "leaves").string() + "/";
        TerrainManager& demo = terrain();
        ITerrainNode* root = demo.getTerrainTree();
        constexpr int kColumns = 8 * 1200 + 1, kRows = 4 * 1200 + 1;
        std::vector<short> samples(static_cast<size_t>(kColumns) * kRows, 0);
        for (int north = 54; north > 50; --north) {
            for (int west = 8; west < 12; ++west) {
                auto* leaf = static_cast<MMTerrainNode*>(findFittingNode(
                    root, {double(west), double(north)}, {double(west + 1), double(north - 1)}));
                auto* twin = static_cast<MMTerrainNode*>(findFittingNode(
                    root, {double(west + 4), double(north)}, {double(west + 5), double(north - 1)}));
                if (leaf == nullptr || twin == nullptr) return;
                const std::string from = leaf->tilePath(demoFolder().c_str());
                std::filesystem::copy_file(from, leaf->tilePath(leaves.c_str()));
                std::filesystem::copy_file(from, twin->tilePath(leaves.c_str()));
                MMData data;
                leaf->loadCorrespondingData(demoFolder().c_str(), &data, nullptr);
                if (data.grid == nullptr) return;
                for (int shift : {0, 4}) {
                    for (int r = 0; r < kTerrainGridSide; ++r) {
                        for (int c = 0; c < kTerrainGridSide; ++c) {
                            samples[static_cast<size_t>((54 - north) * 1200 + r) * kColumns +
                                    static_cast<size_t>((west - 8 + shift) * 1200 + c)] =
                                data.grid[r * kTerrainGridSide + c];
                        }
                    }
                }
            }
        }
        demo.dropCachedGrids();
        if (!haveGdal()) return;
        std::ofstream(scratch / "mosaic.hdr") << "ENVI\nsamples = " << kColumns << "\nlines = " << kRows
                                              << "\nbands = 1\nheader offset = 0\nfile type = ENVI Standard\n"
                                                 "data type = 2\ninterleave = bsq\nbyte order = 0\n";
        std::ofstream(scratch / "mosaic.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
        mosaic = (scratch / "mosaic.tif").string();
        const double half = 1.0 / 2400.0;
        std::string said;
        ready = reftool::run("gdal_translate -q -of GTiff -a_srs EPSG:4326 -a_ullr " + std::to_string(8 - half) + " " +
                                 std::to_string(54 + half) + " " + std::to_string(16 + half) + " " +
                                 std::to_string(50 - half) + " " + (scratch / "mosaic.bin").string() + " " + mosaic,
                             said);
    }
    ~ThirtyTwoLeaves() { std::filesystem::remove_all(scratch); }
};

ThirtyTwoLeaves& thirtyTwoLeaves() {
    static ThirtyTwoLeaves leaves;
    return leaves;
}

void BM_TerrainImage(benchmark::State& state) {
    const irr::u32 side = static_cast<irr::u32>(state.range(0));
    // The engine's image, made through its null device.
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    irr::video::IImage* image =
        device->getVideoDriver()->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2du(side, side));
    TerrainManager& service = terrain();
    ImageCall call;
    call.nw = {9.8, 52.2};
    call.se = {11.4, 51.2};
    call.image = image;
    for (auto _ : state) {
        service.paintImageCall(call);
        benchmark::DoNotOptimize(call.averageHeight);
    }
    image->drop();
    device->drop();
}
BENCHMARK(BM_TerrainImage)->RangeMultiplier(2)->Range(256, 1024)->Unit(benchmark::kMillisecond);

// The peer: GDAL resamples the leaf samples to the image's box and size, then shades them.
void BM_PeerWarpHillshade(benchmark::State& state) {
    ThirtyTwoLeaves& input = thirtyTwoLeaves();
    if (!input.ready) {
        state.SkipWithError("gdal-bin not available");
        return;
    }
    const std::string side = std::to_string(state.range(0));
    const std::string warped = (input.scratch / "warped.tif").string();
    const std::string shaded = (input.scratch / "shaded.tif").string();
    const std::string command = "gdalwarp -q -overwrite -r bilinear -te 9.8 51.2 11.4 52.2 -ts " + side + " " + side +
                                " " + input.mosaic + " " + warped + " && gdaldem hillshade -q -s 111120 " + warped +
                                " " + shaded;
    for (auto _ : state) {
        std::string said;
        if (!reftool::run(command, said)) state.SkipWithError("gdalwarp or gdaldem failed");
    }
}
BENCHMARK(BM_PeerWarpHillshade)->RangeMultiplier(2)->Range(256, 1024)->Unit(benchmark::kMillisecond)->UseRealTime();

// The update run with that many threads: the plan gives two per processor below eight (and none
// but the calling thread for no processors), memory not limiting.
void BM_LevelRebuild(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    const unsigned cores = threads == 1 ? 0u : static_cast<unsigned>(threads / 2);
    ThirtyTwoLeaves& input = thirtyTwoLeaves();
    const std::filesystem::path folder = input.scratch / "rebuild";
    const std::string path = folder.string() + "/";
    double peakGrids = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        for (const auto& entry : std::filesystem::directory_iterator(input.leaves))
            std::filesystem::copy_file(entry.path(), folder / entry.path().filename());
        {
            TerrainManager service(TerrainManager::Stepping::Manual, nullptr, path, false,
                                   TerrainManager::TREE_DEFAULT, 22);
            auto* root = static_cast<MMTerrainNode*>(service.getTerrainTree());
            HeapPeak peak;
            state.ResumeTiming();
            const bool done = root->OnUpdate(path.c_str(), static_cast<IUpdateProgress*>(nullptr), 0, cores);
            state.PauseTiming();
            if (!done) state.SkipWithError("the update run did not complete");
            peakGrids = std::max(peakGrids, peak.finish() / kTerrainGridBytes);
        }
        state.ResumeTiming();
    }
    state.counters["peak_grids"] = peakGrids;
    state.counters["plan_grids"] = 59.0 * threads;
    state.counters["leaves"] = 32;
}
BENCHMARK(BM_LevelRebuild)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->ArgName("threads")->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The peer: GDAL's overview levels 2 to 64 of the same samples, by averaging.
void BM_PeerGdaladdoAverage(benchmark::State& state) {
    ThirtyTwoLeaves& input = thirtyTwoLeaves();
    if (!input.ready) {
        state.SkipWithError("gdal-bin not available");
        return;
    }
    const std::string copy = (input.scratch / "addo.tif").string();
    const std::string command = "gdaladdo -q -r average --config GDAL_NUM_THREADS " + std::to_string(state.range(0)) +
                                " " + copy + " 2 4 8 16 32 64";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::copy_file(input.mosaic, copy, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(copy + ".ovr");
        state.ResumeTiming();
        std::string said;
        if (!reftool::run(command, said)) state.SkipWithError("gdaladdo failed");
    }
}
BENCHMARK(BM_PeerGdaladdoAverage)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->ArgName("threads")->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The cache filled with 22 grids (the capacity), then after six memory warnings refilled to its
// lowered capacity of 9: heap and resident memory against 22 grids' 63.5 MB.
// The demo tiles of the service's tree, breadth first.
std::vector<ITerrainNode*> tiledNodes(TerrainManager& service) {
    std::vector<ITerrainNode*> tiled;
    std::list<ITerrainNode*> open{service.getTerrainTree()};
    while (!open.empty()) {
        ITerrainNode* node = open.front();
        open.pop_front();
        if (std::filesystem::exists(static_cast<MMTerrainNode*>(node)->tilePath(demoFolder().c_str())))
            tiled.push_back(node);
        for (int i = 0; i < node->getChildrenCount(); ++i) open.push_back(node->getChild(i));
    }
    return tiled;
}

void BM_GridCache(benchmark::State& state) {
    double heap22 = 0, rss22 = 0, heap9 = 0, rss9 = 0;
    int left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto service = std::make_unique<TerrainManager>(TerrainManager::Stepping::Manual, nullptr, demoFolder(), false,
                                                        TerrainManager::TREE_DEFAULT, 22);
        const std::vector<ITerrainNode*> tiled = tiledNodes(*service);
        if (tiled.size() < 22) {
            state.SkipWithError("fewer than 22 demo tiles");
            return;
        }
        const double heap = heapBytes(), rss = residentBytes();
        state.ResumeTiming();
        for (size_t i = 0; i < 22; ++i) service->requestCachedTerrainData(tiled[i]);
        state.PauseTiming();
        heap22 = heapBytes() - heap;
        rss22 = residentBytes() - rss;
        for (int i = 0; i < 6; ++i) service->OnMustFreeMemory();
        const double heapAfter = heapBytes(), rssAfter = residentBytes();
        state.ResumeTiming();
        for (size_t i = 0; i < 22; ++i) service->requestCachedTerrainData(tiled[i]);
        state.PauseTiming();
        heap9 = heapBytes() - heapAfter;
        rss9 = residentBytes() - rssAfter;
        left = service->getCachedGridCount();
        service.reset();
        state.ResumeTiming();
    }
    state.counters["heap_MB_22"] = heap22 / kMB;
    state.counters["rss_MB_22"] = rss22 / kMB;
    state.counters["part_MB_22"] = 63.5;
    state.counters["heap_MB_9"] = heap9 / kMB;
    state.counters["rss_MB_9"] = rss9 / kMB;
    state.counters["grids_after_warnings"] = left;
}
BENCHMARK(BM_GridCache)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TreeConstruction(benchmark::State& state) {
    double heap = 0;
    for (auto _ : state) {
        const double before = heapBytes();
        int counter = 0;
        auto root = std::make_unique<MMTerrainNode>(nullptr, ChartPosition{0.0, 100.0}, ChartPosition{400.0, -100.0},
                                                    std::list<int>{5, 5, 2, 2, 2, 2}, std::list<int>{5, 5, 2, 2, 2, 1},
                                                    &counter, nullptr);
        heap = heapBytes() - before;
        benchmark::DoNotOptimize(root->countChildren());
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
    state.counters["heap_MB"] = heap / kMB;
    state.counters["budget_MB"] = 32;
    state.counters["budget_ms"] = 100;
}
BENCHMARK(BM_TreeConstruction)->Unit(benchmark::kMillisecond);

// The peer: the chart's area tree, built at the same chart load.
void BM_PeerAreaTree(benchmark::State& state) {
    double heap = 0;
    for (auto _ : state) {
        const double before = heapBytes();
        auto tree = std::make_unique<AreaTree>();
        heap = heapBytes() - before;
        state.PauseTiming();
        tree.reset();
        state.ResumeTiming();
    }
    state.counters["heap_MB"] = heap / kMB;
}
BENCHMARK(BM_PeerAreaTree)->Unit(benchmark::kMillisecond);

void BM_PeerListTerrainFolder(benchmark::State& state) {
    for (auto _ : state) {
        int tiles = 0;
        for (const auto& entry : std::filesystem::directory_iterator(demoFolder())) tiles += entry.path().extension() == ".terr";
        benchmark::DoNotOptimize(tiles);
    }
}
BENCHMARK(BM_PeerListTerrainFolder)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
