#pragma once
// Terrain tiles from a grid of posts: every leaf sample the bilinear value of the four posts
// around it (a sample on a post takes it exactly), rounded half away from zero; heights below 0
// become 0, as sea is 0 in the leaves' layout. A post without data (NaN) is unknown: a sample
// drawn from it has no data either (kTerrainNoData), so a void never pulls a known height
// towards the no-data value. Used by terraingen and its test.
#include <cmath>
#include <vector>

#include "map3d/TerrainTree.h"

namespace terraingen {

// Posts on a regular longitude/latitude grid, row 0 north.
struct Posts {
    double west = 0.0, north = 0.0;  // the first post
    double spacing = 0.0;            // degrees between posts
    int columns = 0, rows = 0;
    std::vector<float> values;       // row-major; NaN where the source has no data
    float at(int row, int column) const { return values[static_cast<size_t>(row) * columns + column]; }
};

// The leaf grid over the box west..west + 1, north..north - 1 (in the posts' longitudes); false
// when the posts do not cover it or its samples do not fall on a whole number of posts'
// fractions. `known`, when given, receives the number of samples with data.
inline bool leafFromPosts(const Posts& posts, double west, double north, short* grid, long* known = nullptr) {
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
    long withData = 0;
    for (int r = 0; r < kTerrainGridSide; ++r) {
        const int pr = static_cast<int>(firstRow + r / perPost);
        const double fy = static_cast<double>(r % perPost) / perPost;
        const int pr1 = fy > 0 ? pr + 1 : pr;
        for (int c = 0; c < kTerrainGridSide; ++c) {
            const int pc = static_cast<int>(firstColumn + c / perPost);
            const double fx = static_cast<double>(c % perPost) / perPost;
            const int pc1 = fx > 0 ? pc + 1 : pc;
            // Only the posts the sample is drawn from (a sample on a post row or column, or on a
            // post, uses the same post twice or four times).
            const float a = posts.at(pr, pc), b = posts.at(pr, pc1), cc = posts.at(pr1, pc), d = posts.at(pr1, pc1);
            if (std::isnan(a) || std::isnan(b) || std::isnan(cc) || std::isnan(d)) {
                grid[r * kTerrainGridSide + c] = static_cast<short>(kTerrainNoData);
                continue;
            }
            const double top = a * (1 - fx) + b * fx;
            const double bottom = cc * (1 - fx) + d * fx;
            const double v = top * (1 - fy) + bottom * fy;
            const double rounded = v >= 0 ? std::floor(v + 0.5) : std::ceil(v - 0.5);
            grid[r * kTerrainGridSide + c] = static_cast<short>(std::max(0.0, std::min(32767.0, rounded)));
            ++withData;
        }
    }
    if (known != nullptr) *known = withData;
    return true;
}

}  // namespace terraingen
