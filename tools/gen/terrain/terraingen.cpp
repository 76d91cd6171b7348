// terraingen POSTS.tif OUTPUT_FOLDER
// Writes the one-degree terrain leaves that a GeoTIFF of height posts covers (posts on a grid
// dividing a degree evenly, the corner posts on whole degrees), then rebuilds the coarser levels
// over them with the program's own tile writer, on this thread.
#include <gdal_priv.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <list>
#include <memory>
#include <string>

#include "map3d/TerrainInfoFile.h"
#include "map3d/TerrainManager.h"
#include "map3d/TerrainTree.h"
#include "tools/gen/terrain/TerrainGen.h"

namespace {

bool readPosts(const char* path, terraingen::Posts& posts) {
    GDALAllRegister();
    std::unique_ptr<GDALDataset> dataset(static_cast<GDALDataset*>(GDALOpen(path, GA_ReadOnly)));
    if (!dataset || dataset->GetRasterCount() < 1) return false;
    double transform[6];
    if (dataset->GetGeoTransform(transform) != CE_None || transform[2] != 0 || transform[4] != 0) return false;
    if (std::fabs(transform[1] + transform[5]) > 1e-12) return false;  // square posts, north up
    posts.spacing = transform[1];
    posts.west = transform[0] + posts.spacing / 2;  // pixel centres are the posts
    posts.north = transform[3] - posts.spacing / 2;
    posts.columns = dataset->GetRasterXSize();
    posts.rows = dataset->GetRasterYSize();
    posts.values.resize(static_cast<size_t>(posts.columns) * posts.rows);
    return dataset->GetRasterBand(1)->RasterIO(GF_Read, 0, 0, posts.columns, posts.rows, posts.values.data(),
                                               posts.columns, posts.rows, GDT_Float32, 0, 0) == CE_None;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s POSTS.tif OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    terraingen::Posts posts;
    if (!readPosts(argv[1], posts)) {
        std::fprintf(stderr, "%s: not a north-up grid of square posts\n", argv[1]);
        return 1;
    }
    std::filesystem::create_directories(argv[2]);
    TerrainManager terrain(TerrainManager::Stepping::Manual, nullptr, argv[2], false, TerrainManager::TREE_DEFAULT, 22);
    const std::string folder = terrain.getTerrainPath();
    const int firstWest = static_cast<int>(std::ceil(posts.west - 1e-9));
    const int firstNorth = static_cast<int>(std::floor(posts.north + 1e-9));
    const double east = posts.west + (posts.columns - 1) * posts.spacing;
    const double south = posts.north - (posts.rows - 1) * posts.spacing;
    std::unique_ptr<short[]> grid(new short[kTerrainGridSamples]);
    int leaves = 0;
    for (int north = firstNorth; north - 1 >= south - 1e-9; --north) {
        for (int west = firstWest; west + 1 <= east + 1e-9; ++west) {
            auto* leaf = static_cast<MMTerrainNode*>(
                findFittingNode(terrain.getTerrainTree(), {static_cast<double>(west), static_cast<double>(north)},
                                {static_cast<double>(west + 1), static_cast<double>(north - 1)}));
            if (leaf == nullptr || leaf->getChildrenCount() != 0 || !terraingen::leafFromPosts(posts, west, north, grid.get())) {
                std::fprintf(stderr, "no leaf for %d E, %d N\n", west, north);
                return 1;
            }
            MMData data(grid.get());
            leaf->saveCorrespondingData(folder.c_str(), &data);
            data.grid = nullptr;
            ++leaves;
        }
    }
    // The program's own update run, with no processors reported: every task on one thread, so
    // "common.ti" lists the inner tiles in the same order at every run.
    if (!static_cast<MMTerrainNode*>(terrain.getTerrainTree())->OnUpdate(folder.c_str(), static_cast<IUpdateProgress*>(nullptr), 0, 0)) {
        std::fprintf(stderr, "the update run did not complete\n");
        return 1;
    }
    std::printf("%d leaves, %zu inner tiles\n", leaves, parseTIFile(folder + "common.ti", nullptr, nullptr).size());
    return 0;
}
