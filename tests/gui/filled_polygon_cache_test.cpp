// Filled outlines keep their triangles until the outline changes, and an outline of more corners
// than one 16-bit-indexed buffer takes is drawn in full across several.
#include <CMeshBuffer.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cmath>
#include <initializer_list>

#include "gui/Drawer2D.h"
#include "gui/FilledPolygonCache.h"

namespace filled_polygon_cache_test {

using namespace irr;

namespace {

using V2 = core::vector2d<f32>;

Drawer2DPoints outline(std::initializer_list<V2> corners) {
    Drawer2DPoints out;
    for (const V2& c : corners) out.push_back(c);
    return out;
}

// A star of n corners around (320, 240), every other one pulled in.
Drawer2DPoints star(u32 n) {
    Drawer2DPoints out;
    for (u32 i = 0; i < n; ++i) {
        const double a = 6.283185307179586 * i / n;
        // With an even n the two radii alternate all the way round, also where the last corner
        // meets the first. A radius of at most 220 keeps the star within x 100 to 540 and y 20 to
        // 460, inside the 640 x 480 screen used below.
        const double r = i % 2 ? 200.0 : 220.0;
        out.push_back(V2(static_cast<f32>(320 + r * std::cos(a)), static_cast<f32>(240 + r * std::sin(a))));
    }
    return out;
}

// Signed area, half the cross product of two edges: (0, 0), (1, 0), (0, 1) gives 0.5 and the
// reverse order gives -0.5. Coordinates become double before the subtraction, which limits
// rounding in very thin triangles. P can be a 2D or a 3D vector, as Z is not used.
template <class P>
double area(const P& a, const P& b, const P& c) {
    return 0.5 * ((double(b.X) - a.X) * (double(c.Y) - a.Y) - (double(b.Y) - a.Y) * (double(c.X) - a.X));
}

const video::SColor kRed(255, 255, 0, 0);
const video::SColor kGreen(255, 0, 255, 0);

}  // namespace

TEST(FilledPolygonCache, KeepsTheTrianglesUntilTheOutlineChanges) {
    FilledPolygonCache cache(nullptr);
    const Drawer2DPoints l = outline({{20, 130}, {100, 130}, {100, 150}, {40, 150}, {40, 220}, {20, 220}});
    const auto& first = cache.buffersFor(l, kRed, V2(0, 0), V2(100, 100), 1.f);
    ASSERT_EQ(first.size(), 1u);
    Drawer2DMeshBuffer* mb = first[0];
    // Six corners make 6 - 2 = 4 triangles, hence 12 indices.
    EXPECT_EQ(mb->getIndexCount(), 12u);
    EXPECT_EQ(cache.getTriangulationCount(), 1u);

    // The same corners, also from another array, with a new colour and texture mapping: the kept
    // triangles, their vertices rewritten.
    const Drawer2DPoints copy = outline({{20, 130}, {100, 130}, {100, 150}, {40, 150}, {40, 220}, {20, 220}});
    // The two points are the area mapped to the texture, and the last value scales the result. A
    // corner at (100, 220) gets u = 80 / 80 * 2 = 2 and v = 90 / 100 * 2 = 1.8.
    const auto& again = cache.buffersFor(copy, kGreen, V2(20, 130), V2(100, 230), 2.f);
    ASSERT_EQ(again.size(), 1u);
    // The same buffer object comes back, so a pointer kept from an earlier call sees its vertices
    // change with the next call for that outline.
    EXPECT_EQ(again[0], mb);
    EXPECT_EQ(cache.getTriangulationCount(), 1u);
    for (u32 i = 0; i < mb->getVertexCount(); ++i) {
        const video::S3DVertex& v = mb->Vertices[i];
        EXPECT_EQ(v.Color, kGreen);
        EXPECT_FLOAT_EQ(v.TCoords.X, (v.Pos.X - 20.f) / 80.f * 2.f);
        EXPECT_FLOAT_EQ(v.TCoords.Y, (v.Pos.Y - 130.f) / 100.f * 2.f);
    }

    // One corner moved: triangulated again; the first outline is still kept.
    Drawer2DPoints moved = l;
    // Corner 3 is the inner corner of the L. A shift of one unit is enough to make another
    // outline, which is kept beside the first one.
    moved[3] = V2(41, 150);
    cache.buffersFor(moved, kRed, V2(0, 0), V2(1, 1), 1.f);
    EXPECT_EQ(cache.getTriangulationCount(), 2u);
    cache.buffersFor(l, kRed, V2(0, 0), V2(1, 1), 1.f);
    cache.buffersFor(moved, kRed, V2(0, 0), V2(1, 1), 1.f);
    EXPECT_EQ(cache.getTriangulationCount(), 2u);

    // Nothing to fill: no buffers, and not triangulated again either.
    EXPECT_TRUE(cache.buffersFor(outline({{0, 0}, {1, 1}}), kRed, V2(0, 0), V2(1, 1), 1.f).empty());
    EXPECT_TRUE(cache.buffersFor(outline({{0, 0}, {1, 1}}), kRed, V2(0, 0), V2(1, 1), 1.f).empty());
    // The two-corner outline raised the count once, from 2 to 3, so its empty result is remembered
    // as well.
    EXPECT_EQ(cache.getTriangulationCount(), 3u);
}

TEST(FilledPolygonCache, ForgetsTheOutlinesDrawnLongestAgo) {
    FilledPolygonCache cache(nullptr);
    const auto square = [](f32 x) { return outline({{x, 0}, {x + 1, 0}, {x + 1, 1}, {x, 1}}); };
    // The loop makes one square more than the limit, so the last one pushes out square 0, the one
    // drawn longest ago.
    for (u32 i = 0; i <= FilledPolygonCache::kMaxOutlines; ++i)
        cache.buffersFor(square(f32(i)), kRed, V2(0, 0), V2(1, 1), 1.f);
    EXPECT_EQ(cache.getOutlineCount(), FilledPolygonCache::kMaxOutlines);
    const u32 made = cache.getTriangulationCount();
    cache.buffersFor(square(f32(FilledPolygonCache::kMaxOutlines)), kRed, V2(0, 0), V2(1, 1), 1.f);
    EXPECT_EQ(cache.getTriangulationCount(), made);
    // Square 0 was forgotten and has to be triangulated anew, while the newest square above cost
    // nothing.
    cache.buffersFor(square(0.f), kRed, V2(0, 0), V2(1, 1), 1.f);
    EXPECT_EQ(cache.getTriangulationCount(), made + 1);

    // The corner budget: two outlines of more than half of it each leave only the newer one.
    const auto circle = [](u32 n, f32 r) {
        Drawer2DPoints out;
        for (u32 i = 0; i < n; ++i) {
            const double a = 6.283185307179586 * i / n;
            out.push_back(V2(static_cast<f32>(r * std::cos(a)), static_cast<f32>(r * std::sin(a))));
        }
        return out;
    };
    // Twice this number exceeds the budget whether that is even or odd: a budget of 10 or of 11
    // gives 6 + 6 = 12. The small squares are older than both circles, so they are forgotten as
    // well.
    const u32 many = FilledPolygonCache::kCornerBudget / 2 + 1;
    cache.buffersFor(circle(many, 1000.f), kRed, V2(0, 0), V2(1, 1), 1.f);
    cache.buffersFor(circle(many, 2000.f), kRed, V2(0, 0), V2(1, 1), 1.f);
    EXPECT_EQ(cache.getOutlineCount(), 1u);
}

TEST(FilledPolygonCache, SpreadsAnOutlineOfMoreCornersThanOneBufferTakes) {
    FilledPolygonCache cache(nullptr);
    const Drawer2DPoints big = star(70000);
    const auto& buffers = cache.buffersFor(big, kRed, V2(0, 0), V2(1, 1), 1.f);
    ASSERT_GE(buffers.size(), 2u);
    u32 triangles = 0;
    double covered = 0;
    for (Drawer2DMeshBuffer* mb : buffers) {
        EXPECT_LE(mb->getVertexCount(), FilledPolygonCache::kMaxVerticesPerBuffer);
        ASSERT_EQ(mb->getIndexCount() % 3, 0u);
        for (u32 i = 0; i < mb->getIndexCount(); i += 3) {
            // Indices count within their own buffer, so the bound is that buffer's vertex count
            // and not the number of corners in the outline.
            ASSERT_LT(u32(mb->Indices[i]), mb->getVertexCount());
            ASSERT_LT(u32(mb->Indices[i + 1]), mb->getVertexCount());
            ASSERT_LT(u32(mb->Indices[i + 2]), mb->getVertexCount());
            // Adding absolute areas makes mistakes show in the sum: overlapping triangles push it
            // above the area of the outline, and gaps leave it below.
            covered += std::fabs(area(mb->Vertices[mb->Indices[i]].Pos, mb->Vertices[mb->Indices[i + 1]].Pos,
                                      mb->Vertices[mb->Indices[i + 2]].Pos));
        }
        triangles += mb->getIndexCount() / 3;
    }
    // An outline of n corners splits into n - 2 triangles, however many buffers they are spread
    // over.
    EXPECT_EQ(triangles, 69998u);
    double whole = 0;
    // Signed triangles from corner 0 to each edge add up to the area of the outline even though
    // the star is not convex, because the parts outside it cancel out. The two edges that touch
    // corner 0 add nothing.
    for (u32 i = 0; i < big.size(); ++i) whole += area(big[0], big[i], big[(i + 1) % big.size()]);
    EXPECT_NEAR(covered, std::fabs(whole), 1e-9 * std::fabs(whole));
}

TEST(FilledPolygonCache, TheDrawerDrawsEveryTriangleOfALargeOutline) {
    IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2d<u32>(640, 480));
    ASSERT_NE(device, nullptr);
    Drawer2D::initStaticVars();
    Drawer2D* drawer = new Drawer2D(device);
    video::IVideoDriver* driver = device->getVideoDriver();
    const Drawer2DPoints big = star(70000);
    // The second frame repeats the same outline, so anything kept from the first one must draw in
    // full as well.
    for (int frame = 0; frame < 2; ++frame) {
        driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
        drawer->drawFilledPolygon(big, kGreen);
        // The driver takes over the primitive count of a frame in endScene, so the count is read
        // after it.
        driver->endScene();
        // Triangles of the last frame; before, a triangle list of at most 65,536 points was drawn.
        EXPECT_EQ(driver->getPrimitiveCountDrawn(0), 69998u) << "frame " << frame;
    }
    delete drawer;
    Drawer2D::initStaticVars();
    device->drop();
}

}  // namespace filled_polygon_cache_test
