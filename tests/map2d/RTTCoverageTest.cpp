// The parts of a render target that hold anything, from its alpha channel as OpenGL reads it
// (rows bottom-up): every visible texel lies inside a part with a margin of whole cells around
// it, the parts never overlap, and they reach no further than that margin.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "map2d/Map2D.h"
#include "map2d/RTTCoverage.h"

namespace {

using rttcoverage::cellSize;
using rttcoverage::coveredParts;
using rttcoverage::marginCells;
using Rect = irr::core::rect<int>;

// An alpha plane of size x size texels, four bytes per texel as read back (alpha last).
struct Plane {
    explicit Plane(int size) : size(size), bytes(static_cast<size_t>(size) * size * 4, 0) {}
    // (x, y) with y counted from the top as the target is drawn.
    void show(int x, int y) { bytes[(static_cast<size_t>(size - 1 - y) * size + x) * 4 + 3] = 1; }
    std::vector<Rect> parts() const { return coveredParts(bytes.data() + 3, size, 4); }
    int size;
    std::vector<unsigned char> bytes;
};

bool inside(const Rect& r, int x, int y) {
    return x >= r.UpperLeftCorner.X && x < r.LowerRightCorner.X && y >= r.UpperLeftCorner.Y &&
           y < r.LowerRightCorner.Y;
}

int coveringParts(const std::vector<Rect>& parts, int x, int y) {
    int n = 0;
    for (const Rect& r : parts) n += inside(r, x, y);
    return n;
}

// Every texel within a cell of a shown one lies in exactly one part.
void expectMarginsCoveredOnce(const std::vector<Rect>& parts, const std::vector<std::pair<int, int>>& shown,
                              int size) {
    for (auto [x, y] : shown)
        for (int dy : {-cellSize, 0, cellSize})
            for (int dx : {-cellSize, 0, cellSize}) {
                const int px = x + dx, py = y + dy;
                if (px < 0 || py < 0 || px >= size || py >= size) continue;
                ASSERT_EQ(coveringParts(parts, px, py), 1) << px << "," << py;
            }
}

}  // namespace

TEST(RTTCoverage, SmallCases) {
    const int whole = 2048;
    const int m = marginCells * cellSize;
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> texels;  // (x, y from the top)
        std::vector<Rect> parts;
    };
    const std::vector<Case> cases = {
        {"nothing drawn", {}, {}},
        // One texel in the top left corner: its cell and one cell of margin, cut at the edges.
        {"top left", {{0, 0}}, {Rect(0, 0, cellSize + m, cellSize + m)}},
        // Rows are counted from the top although OpenGL reads them from the bottom.
        {"bottom right", {{whole - 1, whole - 1}}, {Rect(whole - cellSize - m, whole - cellSize - m, whole, whole)}},
        // In the middle of a cell: three cells each way.
        {"middle", {{1000, 500}},
         {Rect(31 * cellSize - m, 15 * cellSize - m, 32 * cellSize + m, 16 * cellSize + m)}},
        // Two texels whose margins touch along a row: one part.
        {"neighbours", {{40, 40}, {100, 40}}, {Rect(0, 0, 4 * cellSize + m, 2 * cellSize + m)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Plane plane(whole);
        for (auto [x, y] : c.texels) plane.show(x, y);
        EXPECT_EQ(plane.parts(), c.parts);
    }
}

TEST(RTTCoverage, MostlyCoveredIsTheWholeTargetAndAnOddSizeEndsAtItsEdge) {
    Plane dense(256);
    for (int y = 0; y < 256; y += 40)
        for (int x = 0; x < 256; x += 40) dense.show(x, y);
    EXPECT_EQ(dense.parts(), std::vector<Rect>{Rect(0, 0, 256, 256)});

    Plane odd(100);  // cells of 32, the last one 4 texels
    odd.show(99, 0);
    EXPECT_EQ(odd.parts(), std::vector<Rect>{Rect(2 * cellSize, 0, 100, 2 * cellSize)});
}

// Scattered texels and strokes, as a sparse chart leaves them.
TEST(RTTCoverage, PartsHoldEveryVisibleTexelWithItsMarginOnceAndNoMore) {
    std::mt19937 random(11u);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const int size = 512;
        Plane plane(size);
        std::uniform_int_distribution<int> at(0, size - 1);
        std::vector<std::pair<int, int>> shown;
        for (int k = 0; k < 6; ++k) {
            const int x = at(random), y = at(random);
            // A short horizontal or vertical stroke.
            for (int d = 0; d < 50; ++d) {
                const int sx = k % 2 ? std::min(size - 1, x + d) : x;
                const int sy = k % 2 ? y : std::min(size - 1, y + d);
                plane.show(sx, sy);
                shown.emplace_back(sx, sy);
            }
        }
        const std::vector<Rect> parts = plane.parts();
        ASSERT_FALSE(parts.empty());
        expectMarginsCoveredOnce(parts, shown, size);
        // No part reaches further than the margin from a visible texel's cell.
        for (const Rect& part : parts)
            for (int y = part.UpperLeftCorner.Y; y < part.LowerRightCorner.Y; y += cellSize)
                for (int x = part.UpperLeftCorner.X; x < part.LowerRightCorner.X; x += cellSize) {
                    bool near = false;
                    for (auto [sx, sy] : shown)
                        near = near || (std::abs(sx / cellSize - x / cellSize) <= marginCells &&
                                        std::abs(sy / cellSize - y / cellSize) <= marginCells);
                    ASSERT_TRUE(near) << x << "," << y;
                }
    }
}

// The screen boxes of the parts of a target drawn at its own size: each part's box where its
// texels land, shared edges kept, so that no pixel is drawn twice; turned, one box around all.
TEST(RTTCoverage, ScreenBoxesFollowTheDrawnTarget) {
    RTTCoverage coverage;
    coverage.measured = true;
    coverage.parts = {Rect(0, 0, 64, 32), Rect(0, 32, 128, 96)};
    const auto boxes = Map2D::screenBoxesOf(coverage, irr::core::vector2d<irr::f32>(-384.4f, -663.6f), 1.f, 1.f, 0.f);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], Rect(-384, -664, -320, -632));
    EXPECT_EQ(boxes[1], Rect(-384, -632, -256, -568));

    // A quarter turn about the corner (as Drawer2D turns): x' = x0 + y, y' = y0 - x.
    const auto turned = Map2D::screenBoxesOf(coverage, irr::core::vector2d<irr::f32>(100.f, 500.f), 1.f, 1.f, 90.f);
    ASSERT_EQ(turned.size(), 1u);
    // Rounded outwards, by at most the pixel that the turn's rounding may add.
    const Rect exact(100, 372, 196, 500);
    for (int k = 0; k < 2; ++k) {
        const irr::core::vector2d<int> got = k ? turned[0].LowerRightCorner : turned[0].UpperLeftCorner;
        const irr::core::vector2d<int> want = k ? exact.LowerRightCorner : exact.UpperLeftCorner;
        const int outwards = k ? 1 : -1;
        EXPECT_TRUE((got.X - want.X) * outwards >= 0 && std::abs(got.X - want.X) <= 1) << k << ": " << got.X;
        EXPECT_TRUE((got.Y - want.Y) * outwards >= 0 && std::abs(got.Y - want.Y) <= 1) << k << ": " << got.Y;
    }

    coverage.parts.clear();
    EXPECT_TRUE(Map2D::screenBoxesOf(coverage, irr::core::vector2d<irr::f32>(0.f, 0.f), 1.f, 1.f, 0.f).empty());
}
