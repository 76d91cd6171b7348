#pragma once
// Terrain tiles from a grid of posts: every leaf sample the bilinear value of the four posts
// around it (a sample on a post takes it exactly), rounded half away from zero; heights below 0
// become 0, as sea is 0 in the leaves' layout. Used by terraingen and its test.
#include <cmath>
#include <vector>

#include "map3d/TerrainTree.h"

namespace terraingen {

// Posts on a regular longitude/latitude grid, row 0 north.
struct Posts {
    double west = 0.0, north = 0.0;  // the first post
    double spacing = 0.0;            // degrees between posts
    int columns = 0, rows = 0;
    std::vector<float> values;       // row-major
    float at(int row, int column) const { return values[static_cast<size_t>(row) * columns + column]; }
};

// The leaf grid over the box west..west + 1, north..north - 1; false when the posts do not
// cover it or its samples do not fall on a whole number of posts' fractions.
inline bool leafFromPosts(const Posts& posts, double west, double north, short* grid) {
    const double samplesPerPost = posts.spacing * (kTerrainGridSide - 1);
    const long perPost = std::lround(samplesPerPost);
    if (perPost <= 0 || std::fabs(samplesPerPost - perPost) > 1e-9) return false;
    const double column0 = (west - posts.west) / posts.spacing;
    const double row0 = (posts.north - north) / posts.spacing;
    if (std::fabs(column0 - std::lround(column0)) > 1e-9 || std::fabs(row0 - std::lround(row0)) > 1e-9) return false;
    const long firstColumn = std::lround(column0), firstRow = std::lround(row0);
    const long span = (kTerrainGridSide - 1) / perPost;
    if (firstColumn < 0 || firstRow < 0 || firstColumn + span >= posts.columns || firstRow + span >= posts.rows)
        return false;
    for (int r = 0; r < kTerrainGridSide; ++r) {
        const int pr = static_cast<int>(firstRow + r / perPost);
        const double fy = static_cast<double>(r % perPost) / perPost;
        const int pr1 = fy > 0 ? pr + 1 : pr;
        for (int c = 0; c < kTerrainGridSide; ++c) {
            const int pc = static_cast<int>(firstColumn + c / perPost);
            const double fx = static_cast<double>(c % perPost) / perPost;
            const int pc1 = fx > 0 ? pc + 1 : pc;
            const double top = posts.at(pr, pc) * (1 - fx) + posts.at(pr, pc1) * fx;
            const double bottom = posts.at(pr1, pc) * (1 - fx) + posts.at(pr1, pc1) * fx;
            const double v = top * (1 - fy) + bottom * fy;
            const double rounded = v >= 0 ? std::floor(v + 0.5) : std::ceil(v - 0.5);
            grid[r * kTerrainGridSide + c] = static_cast<short>(std::max(0.0, std::min(32767.0, rounded)));
        }
    }
    return true;
}

}  // namespace terraingen
