// The terrain service's work on the demo terrain (data/demo/terrain): the near and wide meshes
// around the Harz, warm (grids cached) and cold (cache emptied first); terrain images for the map
// of 256 to 1024 pixels; the level rebuild over the 16 demo leaves; the tree's construction at
// chart load. Peer of the meshes: plain bilinear sampling of one in-memory grid at the same
// number of points (the least any terrain mesh must do). Peer of the tree: the terrain folder's
// own listing, the least a chart load must do to find its tiles.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <list>
#include <memory>
#include <string>

#include "TestPaths.h"
#include "map3d/TerrainManager.h"
#include "map3d/TerrainMeshes.h"
#include "map3d/TerrainTree.h"

namespace {

const ChartPosition kHarz{10.6, 51.75};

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

// The level rebuild over the 16 demo leaves (the demo's inner tiles are rebuilt too), on one thread.
void BM_LevelRebuild(benchmark::State& state) {
    const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "vantora-bench-terrain";
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch);
    TerrainManager& service = terrain();
    for (const auto& entry : std::filesystem::directory_iterator(demoFolder())) {
        if (entry.path().extension() == ".terr")
            std::filesystem::copy_file(entry.path(), scratch / entry.path().filename());
    }
    const std::string folder = scratch.string() + "/";
    for (auto _ : state) {
        std::list<int> ids;
        static_cast<MMTerrainNode*>(service.getTerrainTree())->recalculateMipMapLevels(folder.c_str(), &ids);
        benchmark::DoNotOptimize(ids.size());
    }
    static_cast<MMTerrainNode*>(service.getTerrainTree())->resetLoadable();
    std::filesystem::remove_all(scratch);
}
BENCHMARK(BM_LevelRebuild)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TreeConstruction(benchmark::State& state) {
    for (auto _ : state) {
        int counter = 0;
        MMTerrainNode root(nullptr, {0.0, 100.0}, {400.0, -100.0}, {5, 5, 2, 2, 2, 2}, {5, 5, 2, 2, 2, 1}, &counter,
                           nullptr);
        benchmark::DoNotOptimize(root.countChildren());
    }
}
BENCHMARK(BM_TreeConstruction)->Unit(benchmark::kMillisecond);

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
