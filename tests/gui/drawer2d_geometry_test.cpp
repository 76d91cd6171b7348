// Geometry of the 2D drawer without a display: stroke preparation and triangle strips, polygon
// thinning, nine-slice rectangles, circles, arcs, loading bars, texture-coordinate state and the
// 2D material, on the engine's null device where a drawer is needed.
#include <CMeshBuffer.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cmath>
#include <string>
#include <vector>

#include "gui/Drawer2D.h"
#include "gui/Drawer2DInternal.h"

namespace {

using namespace irr;
using V2 = core::vector2df;
using Buffer = scene::CMeshBuffer<video::S3DVertex>;

// Lets the test tables write points as brace lists, in the container type the drawer functions
// take.
Drawer2DPoints pts(std::initializer_list<V2> list) {
    Drawer2DPoints out;
    for (const V2& p : list) out.push_back(p);
    return out;
}

std::string str(const Drawer2DPoints& p) {
    std::string s;
    for (u32 i = 0; i < p.size(); ++i) s += "(" + std::to_string(p[i].X) + "," + std::to_string(p[i].Y) + ") ";
    return s;
}

// The size assertion returns from this helper only, not from the calling test; it keeps the loop
// from reading past the shorter list. A tolerance of 0 demands exact coordinates.
void expectPoints(const Drawer2DPoints& actual, const std::vector<V2>& expected, f32 tolerance) {
    ASSERT_EQ(actual.size(), expected.size()) << str(actual);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[static_cast<u32>(i)].X, expected[i].X, tolerance) << "point " << i << ": " << str(actual);
        EXPECT_NEAR(actual[static_cast<u32>(i)].Y, expected[i].Y, tolerance) << "point " << i << ": " << str(actual);
    }
}

V2 pos(const Buffer& b, u32 i) {
    return V2(b.Vertices[i].Pos.X, b.Vertices[i].Pos.Y);
}

// Returns a copy, so index lists can be compared as a whole with ==. Two iterators for one range
// must come from the same stored result, not from two calls.
std::vector<u16> indices(const Buffer& b) {
    return std::vector<u16>(b.Indices.const_pointer(), b.Indices.const_pointer() + b.Indices.size());
}

// A drawer on the null device: geometry is built, the render step draws nothing.
class NullDrawer : public testing::Test {
protected:
    void SetUp() override {
        device = createDevice(video::EDT_NULL, core::dimension2d<u32>(640, 480));
        ASSERT_NE(device, nullptr);
        Drawer2D::initStaticVars();
        drawer = new Drawer2D(device);
    }
    // The drawer is deleted while the device it was built on still exists. If SetUp stopped at its
    // assertion both pointers are null: the delete does nothing and the drop is skipped.
    void TearDown() override {
        delete drawer;
        Drawer2D::initStaticVars();
        if (device) device->drop();
    }
    IrrlichtDevice* device = nullptr;
    Drawer2D* drawer = nullptr;
};

// ---------------------------------------------------------------- point preparation

TEST(PreprocessPoly, SharpCornerGetsPointsWhereTheInnerEdgesMeet) {
    Drawer2DPoints out;
    // The incoming edge gets its extra point at 200 - 12.07 = 187.93. The outgoing edge runs
    // diagonally, so the same distance is 12.07 * 0.7071 = 8.54 on each axis, which gives (191.46,
    // 8.54).
    preprocessPoly(pts({{0, 0}, {200, 0}, {0, 200}}), out, 10.f, 0.5f, false);
    // 45-degree corner: the inside edges meet 5 / tan(22.5 degrees) = 12.07 from the corner.
    expectPoints(out, {{0, 0}, {187.93f, 0}, {200, 0}, {191.46f, 8.54f}, {0, 200}}, 0.01f);
}

TEST(PreprocessPoly, KeepsRightAnglesAndDropsNearDuplicates) {
    // In the closed case the repeated start point is dropped at the front and kept at the end, so
    // the result begins at (100, 0). The last two cases differ on purpose: two equal points leave
    // one, a lone point leaves none, so callers must expect fewer than two points.
    const struct {
        const char* what;
        Drawer2DPoints in;
        bool closed;
        std::vector<V2> expected;
    } cases[] = {
        {"right-angle corners are not split",
         pts({{0, 0}, {100, 0}, {100, 100}, {0, 100}}),
         true,
         {{0, 0}, {100, 0}, {100, 100}, {0, 100}}},
        {"a point within 0.01 * width of the last kept one goes",
         pts({{0, 0}, {0.05f, 0}, {100, 0}}),
         false,
         {{0, 0}, {100, 0}}},
        {"closed: the first point is compared with the last",
         pts({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}),
         true,
         {{100, 0}, {100, 100}, {0, 100}, {0, 0}}},
        {"two equal points leave one", pts({{5, 5}, {5, 5}}), false, {{5, 5}}},
        {"a single point gives nothing", pts({{5, 5}}), false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Drawer2DPoints out;
        // With width 10 the duplicate limit is 0.01 * 10 = 0.1, which is why the point at 0.05
        // goes.
        preprocessPoly(c.in, out, 10.f, 0.5f, c.closed);
        expectPoints(out, c.expected, 1e-4f);
    }
}

// ---------------------------------------------------------------- strokes

TEST_F(NullDrawer, OpenJoinedLineStroke) {
    Buffer b;
    // Width 10 with inner fraction 0.5 puts 5 on either side of the line, and 100 units of length
    // at a texture scale of 0.5 end at u = 50.
    drawer->fillPolygonMeshBuffer(&b, pts({{0, 0}, {100, 0}}), video::SColor(0xFF102030), 10.f, 0.5f, nullptr, false,
                                  0.5f, true, 0.f);
    ASSERT_EQ(b.getVertexCount(), 4u);
    const V2 expectedPos[4] = {{0, -5}, {0, 5}, {100, -5}, {100, 5}};
    const f32 expectedU[4] = {0, 0, 50, 50};
    const f32 expectedV[4] = {0, 1, 0, 1};
    for (u32 i = 0; i < 4; ++i) {
        EXPECT_NEAR(pos(b, i).X, expectedPos[i].X, 1e-4f) << i;
        EXPECT_NEAR(pos(b, i).Y, expectedPos[i].Y, 1e-4f) << i;
        EXPECT_NEAR(b.Vertices[i].TCoords.X, expectedU[i], 1e-4f) << i;
        EXPECT_EQ(b.Vertices[i].TCoords.Y, expectedV[i]) << i;
        EXPECT_EQ(b.Vertices[i].Pos.Z, 1.f);
        EXPECT_EQ(b.Vertices[i].Normal, core::vector3df(0, 0, -1));
        EXPECT_EQ(b.Vertices[i].Color, video::SColor(0xFF102030));
    }
    // Vertices come in pairs, one pair per point. A segment between pairs (0, 1) and (2, 3)
    // becomes two triangles that share the diagonal 0-3.
    EXPECT_EQ(indices(b), (std::vector<u16>{0, 2, 3, 0, 3, 1}));
    EXPECT_FALSE(b.Material.BackfaceCulling);
    // No shader materials on the null device: the plain alpha-channel material.
    EXPECT_EQ(b.Material.MaterialType, video::EMT_TRANSPARENT_ALPHA_CHANNEL);
}

TEST_F(NullDrawer, ClosedSquareStrokeLiesInsideWithInnerFractionZero) {
    Buffer b;
    // Four points plus the repeated first one make 5 pairs, so 10 vertices, and 4 segments of 6
    // indices make 24. With inner fraction 0 the whole width of 10 falls inside, which moves the
    // second vertex of the corner (0, 0) to (10, 10).
    drawer->fillPolygonMeshBuffer(&b, pts({{0, 0}, {100, 0}, {100, 100}, {0, 100}}), video::SColor(0xFFFFFFFF), 10.f,
                                  1.f, nullptr, true, 0.f, true, 0.2f);
    ASSERT_EQ(b.getVertexCount(), 10u);
    ASSERT_EQ(b.getIndexCount(), 24u);
    EXPECT_NEAR(pos(b, 1).X, 10.f, 1e-4f);  // right-edge vertex of (0, 0)
    EXPECT_NEAR(pos(b, 1).Y, 10.f, 1e-4f);
    for (u32 i = 0; i < 10; ++i) {
        EXPECT_GE(pos(b, i).X, -1e-4f);
        EXPECT_LE(pos(b, i).X, 100.0001f);
        EXPECT_GE(pos(b, i).Y, -1e-4f);
        EXPECT_LE(pos(b, i).Y, 100.0001f);
    }
    // The closing pair repeats the first with the whole length along u.
    EXPECT_EQ(pos(b, 8), pos(b, 0));
    EXPECT_EQ(pos(b, 9), pos(b, 1));
    EXPECT_NEAR(b.Vertices[8].TCoords.X, 400.f, 1e-3f);
    EXPECT_EQ(b.Material.Shininess, 0.2f);  // the AA value travels to the shader here
    const std::vector<u16> idx = indices(b);
    // The last segment ends at the closing pair 8 and 9, not at 0 and 1. Sharing the first pair
    // would make u run from 300 back to 0 instead of on to 400.
    EXPECT_EQ(std::vector<u16>(idx.end() - 6, idx.end()), (std::vector<u16>{6, 8, 9, 6, 9, 7}));
}

TEST_F(NullDrawer, SeparateSegmentsMeasureTextureAlongEachSegment) {
    Buffer b;
    drawer->fillPolygonMeshBuffer(&b, pts({{0, 0}, {100, 0}, {100, 100}}), video::SColor(0xFFFFFFFF), 10.f, 1.f,
                                  nullptr, false, 0.5f, false, 0.f);
    // The start point gives one pair, each later point two: one ending a segment and one starting
    // the next. With n = 3 that is 2 + 4 * 2 = 10. Vertices 8 and 9 belong to no triangle, as no
    // segment follows the last point.
    ASSERT_EQ(b.getVertexCount(), 10u);  // 4n - 2
    EXPECT_EQ(indices(b), (std::vector<u16>{0, 2, 3, 0, 3, 1, 4, 6, 7, 4, 7, 5}));
    // The mitred corner (105, -5) / (95, 5): the incoming segment ends at u 105 / 95 on its two
    // edges, the outgoing one starts at u 95 / 105.
    const struct {
        // u is the position measured along the segment itself. The outgoing segment runs down from
        // (100, 0), so (105, -5) lies 5 before its start, at 100 - 5 = 95, and (95, 5) lies 5
        // after it, at 105.
        u32 vertex;
        V2 p;
        f32 u;
    } corner[] = {{2, {105, -5}, 105}, {3, {95, 5}, 95}, {4, {105, -5}, 95}, {5, {95, 5}, 105}};
    for (const auto& c : corner) {
        EXPECT_NEAR(pos(b, c.vertex).X, c.p.X, 1e-3f) << c.vertex;
        EXPECT_NEAR(pos(b, c.vertex).Y, c.p.Y, 1e-3f) << c.vertex;
        EXPECT_NEAR(b.Vertices[c.vertex].TCoords.X, c.u, 1e-3f) << c.vertex;
    }
}

TEST_F(NullDrawer, MiterAtAHairpinIsCapped) {
    const f32 w = 4.f;
    const f32 a = 10.f / 57.29577950560105f;
    Buffer b;
    // The path turns back on itself: the third point is 100 from the corner, 10 degrees off the
    // way it came.
    drawer->fillPolygonMeshBuffer(&b, pts({{0, 0}, {100, 0}, {100 - 100 * std::cos(a), 100 * std::sin(a)}}),
                                  video::SColor(0xFFFFFFFF), w, 1.f, nullptr, false, 0.5f, true, 0.f);
    // Prepared: start, inner meeting point, corner, inner meeting point, end: the corner's pair is
    // vertices 4 and 5. Uncapped it would be w / sin(5 degrees) = 11.5 w apart.
    ASSERT_EQ(b.getVertexCount(), 10u);
    // The cap limits the pair to 2.6131258 * 4 = 10.45 apart, where the uncapped mitre would be
    // about 45.9.
    EXPECT_NEAR(pos(b, 5).getDistanceFrom(pos(b, 4)), 2.6131258f * w, 1e-3f);
}

TEST_F(NullDrawer, StrokesThatCannotBeBuiltLeaveTheBufferEmpty) {
    Buffer b;
    // All calls fill the same buffer, so a stroke that cannot be built has to clear what the
    // previous call left, not merely return.
    const auto fill = [&](const Drawer2DPoints& p) {
        drawer->fillPolygonMeshBuffer(&b, p, video::SColor(0xFFFFFFFF), 2.f, 1.f, nullptr, false, 0.5f, true, 0.f);
    };
    fill(pts({{0, 0}, {10, 0}}));
    ASSERT_EQ(b.getIndexCount(), 6u);
    // Equal points collapse to one during preparation, which is too few for a segment.
    fill(pts({{3, 3}, {3, 3}}));
    EXPECT_EQ(b.getVertexCount(), 0u);
    EXPECT_EQ(b.getIndexCount(), 0u);

    Drawer2DPoints many;  // 32769 points need 65538 vertices
    // The zigzag keeps the count predictable: neighbours are too far apart to be merged, and the
    // right-angle corners get no extra points, so every point gives exactly two vertices.
    for (int i = 0; i <= 32768; ++i) many.push_back(V2(static_cast<f32>(i), static_cast<f32>(i % 2)));
    fill(many);
    EXPECT_EQ(b.getVertexCount(), 0u);
    // Removes the last point. The remaining 32768 points give 65536 vertices, numbered 0 to 65535,
    // the full range of a 16-bit index.
    many.erase(32768);  // 65536 vertices still fit the 16-bit indices
    fill(many);
    EXPECT_EQ(b.getVertexCount(), 65536u);
    // The vertex count alone would not show that the indices reach the last vertex; a wrapped
    // index would leave the maximum wrong or lower.
    u16 highest = 0;
    for (u32 i = 0; i < b.getIndexCount(); ++i) highest = std::max(highest, b.Indices[i]);
    EXPECT_EQ(highest, 65535u);
}

TEST_F(NullDrawer, StrokeMaterialFollowsTheOverrideAndKeepsTheCallersFields) {
    Buffer b;
    // Set to the opposite of the engine's default, so a fill that replaced the whole material
    // would be noticed.
    b.Material.ZWriteEnable = false;
    const video::E_MATERIAL_TYPE solid = video::EMT_SOLID;
    drawer->setOverridePolygonMaterialType(&solid);
    drawer->fillPolygonMeshBuffer(&b, pts({{0, 0}, {10, 0}}), video::SColor(0xFFFFFFFF), 2.f, 1.f, nullptr, false, 0.5f,
                                  true, 0.f);
    EXPECT_EQ(b.Material.MaterialType, video::EMT_SOLID);
    EXPECT_FALSE(b.Material.ZWriteEnable);
    // Null takes the override away, and the next fill must choose the material type itself again,
    // although the buffer still holds EMT_SOLID.
    drawer->setOverridePolygonMaterialType(nullptr);
    drawer->fillPolygonMeshBuffer(&b, pts({{0, 0}, {10, 0}}), video::SColor(0xFFFFFFFF), 2.f, 1.f, nullptr, false, 0.5f,
                                  true, 0.f);
    EXPECT_EQ(b.Material.MaterialType, video::EMT_TRANSPARENT_ALPHA_CHANNEL);
}

// ---------------------------------------------------------------- polygon thinning

TEST(OptimizePolygon, RemovesWhatChangesTheOutlineLessThanTheTolerance) {
    // The square's corners span triangles of area 5000, far above a tolerance of 1, so they stay.
    // The huge tolerance 1e9 removes each inner point but may not touch the ends of an open path.
    // Two equal points also stay here, unlike in preprocessPoly, which merges them.
    const struct {
        const char* what;
        Drawer2DPoints in;
        f32 tolerance;
        bool closed;
        std::vector<V2> expected;
    } cases[] = {
        {"a point on the line between its neighbours", pts({{0, 0}, {5, 0}, {10, 0}}), 1e-6f, false, {{0, 0}, {10, 0}}},
        {"a spike whose neighbours lie in one direction",
         pts({{0, 0}, {10, 0}, {5, 0}, {5, 10}}),
         1e-6f,
         false,
         {{0, 0}, {5, 0}, {5, 10}}},
        {"the ends of an open path stay", pts({{0, 0}, {10, 3}, {20, -3}, {30, 0}}), 1e9f, false, {{0, 0}, {30, 0}}},
        {"corners larger than the tolerance stay",
         pts({{0, 0}, {100, 0}, {100, 100}, {0, 100}}),
         1.f,
         true,
         {{0, 0}, {100, 0}, {100, 100}, {0, 100}}},
        {"closed: the first point is measured against the last",
         pts({{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}),
         0.01f,
         true,
         {{10, 0}, {10, 10}, {0, 10}, {0, 0}}},
        // (11, 1) is a small bump (area 1 at a right angle): once it goes, (10, 0) lies on the
        // straight line to (12, 0) and goes too, and so does (12, 0) on the way to (30, 0).
        {"a removal makes earlier kept points removable",
         pts({{0, 0}, {10, 0}, {11, 1}, {12, 0}, {30, 0}}),
         1.5f,
         false,
         {{0, 0}, {30, 0}}},
        {"fewer than three points are left alone", pts({{0, 0}, {0, 0}}), 1.f, false, {{0, 0}, {0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // optimizePolygon thins the list in place, so it works on a copy of the constant table
        // entry.
        Drawer2DPoints p = c.in;
        optimizePolygon(p, c.tolerance, c.closed);
        // Thinning only removes points and never moves one, so the survivors must match exactly.
        expectPoints(p, c.expected, 0.f);
    }
}

// ---------------------------------------------------------------- shapes

TEST(NineSlice, CornersAndJoinsTileTheWholeFigure) {
    Buffer b;
    // The 80 x 30 rectangle grows by the corner size 8 on each side, to (2, 2) - (98, 48). Each
    // corner tile takes 0.25 of the texture, so its inner vertex (10, 10) has the texture
    // coordinate (0.25, 0.25).
    Drawer2D::fillRectWithCornerMeshBuffer(&b, core::rectf(10, 10, 90, 40), 0.25f, 8.f, nullptr,
                                           video::SColor(0xFF00FF00));
    ASSERT_EQ(b.getVertexCount(), 16u);
    // Nine tiles of two triangles each: 9 * 2 * 3 = 54.
    ASSERT_EQ(b.getIndexCount(), 54u);
    const struct {
        u32 vertex;
        V2 p, tc;
    } probes[] = {{0, {2, 2}, {0, 0}}, {3, {10, 10}, {0.25f, 0.25f}}, {5, {98, 2}, {1, 0}}, {15, {98, 48}, {1, 1}}};
    for (const auto& p : probes) {
        EXPECT_EQ(pos(b, p.vertex), p.p) << p.vertex;
        EXPECT_EQ(b.Vertices[p.vertex].TCoords, p.tc) << p.vertex;
    }
    EXPECT_EQ(indices(b).front(), 0);
    // The 18 triangles cover the grown rectangle exactly once and all turn the same way.
    double areaSum = 0, absSum = 0;
    for (u32 t = 0; t < 54; t += 3) {
        const V2 a = pos(b, b.Indices[t]), c = pos(b, b.Indices[t + 1]), d = pos(b, b.Indices[t + 2]);
        // Half the cross product of two edges: its size is the triangle's area, its sign the
        // turning direction.
        const double area = 0.5 * ((c.X - a.X) * (d.Y - a.Y) - (c.Y - a.Y) * (d.X - a.X));
        EXPECT_NE(area, 0.0) << "triangle " << t / 3;
        areaSum += area;
        absSum += std::fabs(area);
    }
    // The grown figure is 96 x 46 = 4416. The positions are whole numbers, so the sums are exact
    // in double.
    EXPECT_DOUBLE_EQ(absSum, 96.0 * 46.0);
    // The signed sum reaches the same size only if no triangle turns the other way; one that did
    // would cancel part of it.
    EXPECT_DOUBLE_EQ(std::fabs(areaSum), absSum);
    EXPECT_EQ(b.getBoundingBox().MinEdge, core::vector3df(2, 2, 1));
    EXPECT_EQ(b.getBoundingBox().MaxEdge, core::vector3df(98, 48, 1));
}

TEST(ShapePoints, CircleStartsAtTheTopAndRunsCounterClockwise) {
    Drawer2DPoints p;
    drawer2d::circlePoints(p, V2(50, 50), 10.f, 4);
    expectPoints(p, {{50, 40}, {40, 50}, {50, 60}, {60, 50}}, 1e-4f);
    // Two points make no figure. p still holds the four points from before, so this also shows
    // that old contents are cleared.
    drawer2d::circlePoints(p, V2(50, 50), 10.f, 2);
    EXPECT_EQ(p.size(), 0u);
}

TEST(ShapePoints, ArcPointsAndWrapAroundZero) {
    Drawer2DPoints p;
    drawer2d::arcPoints(p, V2(0, 0), 10.f, 0.f, 90.f, 30.f);
    // Angle 0 lies left of the centre and 90 above it. The step is an upper bound: 90 / 30 + 1 = 4
    // segments of 22.5 degrees each, so c and s are 10 times the cosine and sine of 22.5 degrees.
    const f32 c = 9.238795f, s = 3.826834f, h = 7.0710678f;
    expectPoints(p, {{-10, 0}, {-c, -s}, {-h, -h}, {-s, -c}, {0, -10}}, 1e-4f);

    // 350 to 10 degrees: 20 degrees through the 0-degree point, left of the centre.
    drawer2d::arcPoints(p, V2(0, 0), 10.f, 350.f, 10.f, 5.f);
    // 20 / 5 + 1 = 5 segments of 4 degrees, so 6 points.
    ASSERT_EQ(p.size(), 6u);
    for (u32 i = 0; i < p.size(); ++i) {
        // The angle runs on past 360 without wrapping, ending at 370, which has the same sine and
        // cosine as 10.
        const f32 angle = (350.f + 4.f * static_cast<f32>(i)) / 57.29577950560105f;
        EXPECT_NEAR(p[i].X, -10.f * std::cos(angle), 1e-4f) << i;
        EXPECT_NEAR(p[i].Y, -10.f * std::sin(angle), 1e-4f) << i;
    }

    drawer2d::arcPoints(p, V2(0, 0), 10.f, 0.f, 90.f, 120.f);  // step beyond the sweep: one segment
    expectPoints(p, {{-10, 0}, {0, -10}}, 1e-4f);
    // None of these steps gives a usable count: zero, negative and NaN have no meaning, and 1e-9
    // would ask for 90 billion segments. p holds two points from the previous call, which must go
    // too.
    for (f32 badStep : {0.f, -5.f, NAN, 1e-9f}) {
        drawer2d::arcPoints(p, V2(0, 0), 10.f, 0.f, 90.f, badStep);
        EXPECT_EQ(p.size(), 0u) << badStep;
    }
}

TEST_F(NullDrawer, ArcStrokeHasInnerFractionOutsideTheRadius) {
    Buffer b;
    drawer->fillArcMeshBuffer(&b, nullptr, V2(200, 200), 100.f, 0.f, 180.f, 2.f, video::SColor(0xFFFFFFFF), 10.f, 0.3f,
                              0.01f, true, 0.1f);
    ASSERT_GT(b.getVertexCount(), 20u);
    EXPECT_EQ(b.Material.Shininess, 0.1f);
    // Dividing by 4 and then doubling gives an even index near the middle, for example 92 of 184
    // vertices. Even vertices are the left edge, and the middle stays clear of the stroke's ends.
    const u32 middle = (b.getVertexCount() / 4) * 2;  // left edge of a point in the middle
    // 0.3 of the width 10 lies outside the radius, 100 + 3 = 103, and the other 0.7 inside, 100 -
    // 7 = 93.
    EXPECT_NEAR(pos(b, middle).getDistanceFrom(V2(200, 200)), 103.f, 0.05f);
    EXPECT_NEAR(pos(b, middle + 1).getDistanceFrom(V2(200, 200)), 93.f, 0.05f);
}

TEST_F(NullDrawer, RectangleOutlineSidesFollowInnerFraction) {
    Drawer2DPoints outline;
    drawer2d::rectOutlinePoints(outline, core::rectf(0, 0, 100, 50));
    for (f32 fraction : {0.f, 1.f}) {
        SCOPED_TRACE(fraction);
        Buffer b;
        drawer->fillPolygonMeshBuffer(&b, outline, video::SColor(0xFFFFFFFF), 4.f, 1.f, nullptr, true, fraction, true,
                                      0.f);
        ASSERT_EQ(b.getVertexCount(), 10u);
        // Vertices 8 and 9 only repeat the first pair to close the outline, so the four corners
        // are covered by the first eight.
        for (u32 i = 0; i < 8; ++i) {
            const V2 p = pos(b, i);
            const bool inside = p.X >= -1e-4f && p.X <= 100.0001f && p.Y >= -1e-4f && p.Y <= 50.0001f;
            // One vertex of each pair sits on the rectangle itself whichever side the stroke
            // takes, so for fraction 1 a vertex on the edge counts as well as one outside.
            const bool onEdge = std::fabs(p.X) < 1e-4f || std::fabs(p.X - 100) < 1e-4f || std::fabs(p.Y) < 1e-4f ||
                                std::fabs(p.Y - 50) < 1e-4f;
            if (fraction == 0.f)
                EXPECT_TRUE(inside) << i << " " << p.X << "," << p.Y;
            else
                EXPECT_TRUE(!inside || onEdge) << i << " " << p.X << "," << p.Y;
        }
    }
}

TEST(LoadingBars, StadiumOutlineIsCutAtTheLimit) {
    Drawer2DPoints p;
    // With height 20 the half circles cover x 0 to 10 and 90 to 100, so 30 cuts through the
    // straight part and 100 cuts nothing. The uncut run comes last because the checks after the
    // loop read p from it.
    for (f32 limit : {30.f, 100.f}) {
        drawer2d::calcRoundLoadingBar(p, core::recti(0, 0, 100, 20), limit);
        // The count does not depend on the limit: a cut outline keeps all its points.
        ASSERT_EQ(p.size(), 360u);
        f32 maxX = -1e9f, minX = 1e9f, minY = 1e9f, maxY = -1e9f;
        for (u32 i = 0; i < p.size(); ++i) {
            maxX = std::max(maxX, p[i].X);
            minX = std::min(minX, p[i].X);
            minY = std::min(minY, p[i].Y);
            maxY = std::max(maxY, p[i].Y);
        }
        EXPECT_FLOAT_EQ(maxX, limit);
        EXPECT_FLOAT_EQ(minX, 0.f);
        EXPECT_NEAR(minY, 0.f, 1e-4f);
        EXPECT_NEAR(maxY, 20.f, 1e-4f);
    }
    // Bottom of the right half circle first, the top of the left one half way.
    EXPECT_EQ(p[0], V2(90, 20));
    EXPECT_EQ(p[180], V2(10, 0));
}

TEST(LoadingBars, FillGeometry) {
    // The inner area is inset by 12 on every side and is 176 wide. Progress is measured along it,
    // not along the frame: 12 + 0.5 * 176 = 100.
    const drawer2d::RoundBarFill round = drawer2d::roundLoadingBarFill(core::recti(0, 0, 200, 40), 0.5f);
    EXPECT_EQ(round.inner, core::recti(12, 12, 188, 28));
    EXPECT_EQ(round.xLimit, 100);
    // The same with an inset of 4 and an inner width of 92: 4 + 46 = 50.
    EXPECT_EQ(drawer2d::loadingBarFill(core::recti(0, 0, 100, 20), 0.5f), core::recti(4, 4, 50, 16));
    // Out-of-range progress shows an empty or a full bar.
    EXPECT_EQ(drawer2d::loadingBarFill(core::recti(0, 0, 100, 20), 3.f), core::recti(4, 4, 96, 16));
    // NaN counts as no progress, so the right edge falls on the left edge at 4.
    EXPECT_EQ(drawer2d::loadingBarFill(core::recti(0, 0, 100, 20), NAN), core::recti(4, 4, 4, 16));
    EXPECT_EQ(drawer2d::roundLoadingBarFill(core::recti(0, 0, 200, 40), -1.f).xLimit, 12);
}

// ---------------------------------------------------------------- state

TEST_F(NullDrawer, TextureCoordinateSetters) {
    using TC = std::vector<V2>;
    // Copies the four coordinates on each call, so every comparison sees the state after the
    // latest setter.
    const auto current = [&] {
        const V2* t = drawer->getTextureCoordinates();
        return TC(t, t + 4);
    };
    const TC defaults{{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    EXPECT_EQ(current(), defaults);
    drawer->setMirrorTexCoords(true, false);
    EXPECT_EQ(current(), (TC{{1, 0}, {0, 0}, {1, 1}, {0, 1}}));
    // setMirrorTexCoords starts from the defaults each time, so false, false undoes the mirroring.
    // setMirroring below changes the current coordinates instead, and calling it twice restores
    // them.
    drawer->setMirrorTexCoords(false, false);
    EXPECT_EQ(current(), defaults);

    drawer->setTexCoordsRotation(90.f);
    // A quarter turn about the texture's centre (0.5, 0.5). It goes through sine and cosine, so
    // the comparison allows a small error.
    const TC rotated{{0, 1}, {0, 0}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(current()[i].X, rotated[i].X, 1e-6f) << i;
        EXPECT_NEAR(current()[i].Y, rotated[i].Y, 1e-6f) << i;
    }
    // Mirroring maps a coordinate t to 1 - t, so (0.25, 0.125) becomes (0.75, 0.875). These
    // fractions are exact in binary, which lets the round trip be compared with ==.
    const V2 odd[4] = {{0.25f, 0.125f}, {0.75f, 0.125f}, {0.25f, 0.625f}, {0.75f, 0.625f}};
    drawer->setTextureCoordinates(odd);
    drawer->setMirroring(true, true);
    EXPECT_EQ(current()[0], V2(0.75f, 0.875f));
    drawer->setMirroring(true, true);
    EXPECT_EQ(current(), TC(odd, odd + 4));
    drawer->setTextureCoordinates();
    EXPECT_EQ(current(), defaults);
}

TEST_F(NullDrawer, StartsWithThe2DMaterialAndWhiteCorners) {
    const video::SMaterial& m = drawer->getMaterial();
    EXPECT_EQ(m.MaterialType, video::EMT_TRANSPARENT_ALPHA_CHANNEL);
    EXPECT_EQ(m.ZBuffer, 0u);
    EXPECT_FALSE(m.ZWriteEnable);
    EXPECT_FALSE(m.Lighting);
    EXPECT_FALSE(m.BackfaceCulling);
    EXPECT_EQ(m.AntiAliasing, video::EAAM_SIMPLE);
    for (u32 i = 0; i < video::MATERIAL_MAX_TEXTURES; ++i) {
        EXPECT_TRUE(m.TextureLayer[i].BilinearFilter);
        EXPECT_TRUE(m.TextureLayer[i].TrilinearFilter);
        EXPECT_EQ(m.TextureLayer[i].AnisotropicFilter, 0);  // screen-aligned: no anisotropy
        EXPECT_EQ(m.TextureLayer[i].TextureWrapU, video::ETC_REPEAT);
    }
    for (u32 i = 0; i < 4; ++i) EXPECT_EQ(drawer->getColor(i), video::SColor(0xFFFFFFFF));
    EXPECT_EQ(drawer->getDefaultPolygonAAValue(), 0.f);

    // set2DMaterialParams leaves the fields it does not own alone.
    video::SMaterial other;
    // Both values differ from the engine's defaults, so a function that reset the whole material
    // would be caught.
    other.Shininess = 7.f;
    other.ColorMask = video::ECP_RED;
    set2DMaterialParams(other, video::ETC_CLAMP, video::ETC_MIRROR, video::EMT_SOLID);
    EXPECT_EQ(other.Shininess, 7.f);
    EXPECT_EQ(static_cast<int>(other.ColorMask), video::ECP_RED);
    // Layer 1 is checked because setting only the first layer would be an easy way to get this
    // wrong.
    EXPECT_EQ(other.TextureLayer[1].TextureWrapU, video::ETC_CLAMP);
    EXPECT_EQ(other.TextureLayer[1].TextureWrapV, video::ETC_MIRROR);
    EXPECT_EQ(other.MaterialType, video::EMT_SOLID);
}

TEST_F(NullDrawer, ClippedDrawLeavesRepeatWrapsAndTheViewport) {
    video::IVideoDriver* driver = device->getVideoDriver();
    const core::recti before = driver->getViewPort();
    // Clamp is set first so that finding repeat afterwards shows the clipped draw changed the
    // wraps on every layer.
    drawer->setTextureWrap(video::ETC_CLAMP, video::ETC_CLAMP);
    const core::recti clip(10, 10, 50, 50);
    drawer->draw(nullptr, core::recti(0, 0, 100, 100), &clip);
    for (u32 i = 0; i < video::MATERIAL_MAX_TEXTURES; ++i) {
        EXPECT_EQ(drawer->getMaterial().TextureLayer[i].TextureWrapU, video::ETC_REPEAT);
        EXPECT_EQ(drawer->getMaterial().TextureLayer[i].TextureWrapV, video::ETC_REPEAT);
    }
    // The clip covers only part of the drawn rectangle; whatever the draw does to apply it, the
    // caller's viewport must be back in place when it returns.
    EXPECT_EQ(driver->getViewPort(), before);
}

}  // namespace
