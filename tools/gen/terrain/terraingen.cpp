// terraingen POSTS.tif OUTPUT_FOLDER
// Writes the one-degree terrain leaves that a GeoTIFF of height posts covers (posts on a grid
// dividing a degree evenly, the corner posts on whole degrees), then rebuilds the coarser levels
// over them with the program's own tile writer, on this thread. Posts equal to the band's no-data
// value (or NaN) are unknown; a leaf without any known sample is not written. Longitudes may run
// from -180 (west of Greenwich) and across 180 degrees: the tile tree counts them 0..360.
#include <gdal_priv.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "common/mathUtils.h"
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
    GDALRasterBand* band = dataset->GetRasterBand(1);
    int hasNoData = 0;
    const double noData = band->GetNoDataValue(&hasNoData);
    // A single-precision band stores its no-data value rounded to a float (-1e34 reads
    // -9.99999994e33): compare in the band's own precision. Heights beyond any on earth are cut
    // before they become floats.
    const bool singlePrecision = band->GetRasterDataType() == GDT_Float32 && std::fabs(noData) <= 3.4e38;
    const auto unknown = [&](double v) {
        if (std::isnan(v)) return true;
        if (!hasNoData) return false;
        return singlePrecision ? static_cast<float>(v) == static_cast<float>(noData) : v == noData;
    };
    std::vector<double> row(static_cast<size_t>(posts.columns));
    for (int r = 0; r < posts.rows; ++r) {
        if (band->RasterIO(GF_Read, 0, r, posts.columns, 1, row.data(), posts.columns, 1, GDT_Float64, 0, 0) != CE_None)
            return false;
        float* out = posts.values.data() + static_cast<size_t>(r) * posts.columns;
        for (int c = 0; c < posts.columns; ++c) {
            const double v = row[static_cast<size_t>(c)];
            out[c] = unknown(v) ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(std::clamp(v, -1e6, 1e6));
        }
    }
    return true;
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
    int leaves = 0, empty = 0;
    for (int north = firstNorth; north - 1 >= south - 1e-9; --north) {
        for (int west = firstWest; west + 1 <= east + 1e-9; ++west) {
            // The tree's leaves lie at 0..360 E: a DEM west of Greenwich or across 180 degrees
            // finds its leaves a turn further on.
            const double treeWest = Angle0to360(static_cast<double>(west));
            auto* leaf = static_cast<MMTerrainNode*>(
                findFittingNode(terrain.getTerrainTree(), {treeWest, static_cast<double>(north)},
                                {treeWest + 1.0, static_cast<double>(north - 1)}));
            long known = 0;
            if (leaf == nullptr || leaf->getChildrenCount() != 0 ||
                !terraingen::leafFromPosts(posts, west, north, grid.get(), &known)) {
                std::fprintf(stderr, "no leaf for %d E, %d N\n", west, north);
                return 1;
            }
            if (known == 0) {
                ++empty;  // nothing but voids: no tile, as for any place without terrain data
                continue;
            }
            MMData data(grid.get());
            leaf->saveCorrespondingData(folder.c_str(), &data);
            data.grid = nullptr;
            ++leaves;
        }
    }
    if (empty > 0) std::printf("%d leaves without data, not written\n", empty);
    // The program's own update run, with no processors reported: every task on one thread, so
    // "common.ti" lists the inner tiles in the same order at every run.
    if (!static_cast<MMTerrainNode*>(terrain.getTerrainTree())->OnUpdate(folder.c_str(), static_cast<IUpdateProgress*>(nullptr), 0, 0)) {
        std::fprintf(stderr, "the update run did not complete\n");
        return 1;
    }
    std::printf("%d leaves, %zu inner tiles\n", leaves, parseTIFile(folder + "common.ti", nullptr, nullptr).size());
    return 0;
}
