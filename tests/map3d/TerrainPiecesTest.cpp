// The terrain meshes cut into pieces for the 3D view: every triangle kept once and in its order,
// a left-out tail, cutting again only when the mesh changed, and the pieces the view can see.
// The far terrain's coarser triangle lists: the same surface without gaps, the near ground as laid out.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "map3d/TerrainMeshes.h"
#include "map3d/TerrainPieces.h"

namespace terrain_pieces_test {

using Key = std::tuple<float, float, float, float, float, float, float, float, float>;

Key keyOf(const irr::video::S3DVertex* v, const irr::u16* i) {
    return Key{v[i[0]].Pos.X, v[i[0]].Pos.Y, v[i[0]].Pos.Z, v[i[1]].Pos.X, v[i[1]].Pos.Y,
               v[i[1]].Pos.Z, v[i[2]].Pos.X, v[i[2]].Pos.Y, v[i[2]].Pos.Z};
}

struct WideLayout : ::testing::Test {
    WideLayout() : mesh(terrainmesh::createWideTerrainMesh()) {
        buffer = static_cast<irr::scene::SMeshBuffer*>(mesh->getMeshBuffer(0));
        // Some relief, so that the boxes have height.
        for (irr::u32 i = 0; i < buffer->getVertexCount(); ++i)
            buffer->Vertices[i].Pos.Y = static_cast<float>((i * 37) % 900);
        buffer->setDirty(irr::scene::EBT_VERTEX);
    }
    ~WideLayout() override { mesh->drop(); }
    irr::scene::SMesh* mesh;
    irr::scene::SMeshBuffer* buffer;
};

TEST_F(WideLayout, EveryTriangleOnceInItsOrderButTheLeftOutTail) {
    const irr::u32 band = terrainmesh::kWideRingVertices * 6;
    for (const irr::u32 tail : {0u, 5 * band}) {
        SCOPED_TRACE(tail);
        TerrainPieces pieces(nullptr);
        pieces.update(buffer, tail);
        const irr::u32 kept = buffer->getIndexCount() - tail;
        ASSERT_EQ(pieces.triangleCount(), kept / 3);
        std::map<Key, irr::u32> where;
        for (irr::u32 t = 0; t < kept; t += 3) where[keyOf(buffer->Vertices.const_pointer(), &buffer->Indices[t])] = t;
        std::size_t found = 0;
        for (std::size_t p = 0; p < pieces.pieceCount(); ++p) {
            const irr::scene::SMeshBuffer* piece = pieces.piece(p);
            long last = -1;
            for (irr::u32 t = 0; t < piece->getIndexCount(); t += 3) {
                const auto it = where.find(keyOf(piece->Vertices.const_pointer(), &piece->Indices[t]));
                ASSERT_NE(it, where.end()) << "a triangle the mesh does not have (or one of the left-out tail)";
                EXPECT_GT(static_cast<long>(it->second), last) << "out of the mesh's order";
                last = it->second;
                ++found;
            }
        }
        EXPECT_EQ(found, kept / 3);
        EXPECT_GT(pieces.pieceCount(), 16u);
    }
}

// The view paints the wide mesh at one depth, the last triangle drawn on a pixel showing: in every
// direction the pieces must come from the outermost triangle inwards, or a far valley covers the
// nearer slope that hides it.
TEST_F(WideLayout, InEveryDirectionTheOuterTrianglesAreDrawnFirst) {
    TerrainPieces pieces(nullptr);
    pieces.update(buffer, 0);
    // The layout's triangles lie on rays: their middles' directions, rounded, name the ray.
    std::map<long, std::vector<double>> rays;
    for (std::size_t p = 0; p < pieces.pieceCount(); ++p) {
        const irr::scene::SMeshBuffer* piece = pieces.piece(p);
        for (irr::u32 t = 0; t + 2 < piece->getIndexCount(); t += 3) {
            irr::core::vector3df m;
            for (irr::u32 k = 0; k < 3; ++k) m += piece->Vertices[piece->Indices[t + k]].Pos;
            m /= 3.f;
            rays[std::lround(std::atan2(double(m.X), double(m.Z)) * 1e4)].push_back(
                std::hypot(double(m.X), double(m.Z)));
        }
    }
    ASSERT_EQ(rays.size(), static_cast<std::size_t>(2 * terrainmesh::kWideRingVertices));
    std::size_t inwards = 0;
    for (const auto& ray : rays) {
        ASSERT_EQ(ray.second.size(), static_cast<std::size_t>(terrainmesh::kWideRings - 1));
        for (std::size_t i = 1; i < ray.second.size(); ++i) inwards += ray.second[i] > ray.second[i - 1];
    }
    EXPECT_EQ(inwards, 0u) << "a triangle drawn after a nearer one in its direction";
}

TEST_F(WideLayout, CutAgainOnlyWhenTheMeshChanged) {
    TerrainPieces pieces(nullptr);
    pieces.update(buffer, 0);
    const float y = pieces.piece(0)->Vertices[0].Pos.Y;
    // Moved without telling the mesh: the pieces stay as cut.
    for (irr::u32 i = 0; i < buffer->getVertexCount(); ++i) buffer->Vertices[i].Pos.Y += 100.f;
    pieces.update(buffer, 0);
    EXPECT_FLOAT_EQ(pieces.piece(0)->Vertices[0].Pos.Y, y);
    buffer->setDirty(irr::scene::EBT_VERTEX);
    pieces.update(buffer, 0);
    ASSERT_GT(pieces.pieceCount(), 0u);
    EXPECT_FLOAT_EQ(pieces.piece(0)->Vertices[0].Pos.Y, y + 100.f);
}

// Every piece holding a triangle with a corner inside the view is drawn; the pieces behind the
// eye are not.
TEST_F(WideLayout, ThePiecesInTheViewAreDrawnAndOnlyThose) {
    TerrainPieces pieces(nullptr);
    pieces.update(buffer, 0);
    irr::core::matrix4 projection, view;
    projection.buildProjectionMatrixPerspectiveFovLH(1.0f, 16.f / 9.f, 1.f, 50000.f);
    view.buildCameraLookAtMatrixLH(irr::core::vector3df(300.f, 1500.f, -200.f),
                                   irr::core::vector3df(1300.f, 1400.f, 800.f), irr::core::vector3df(0.f, 1.f, 0.f));
    const irr::scene::SViewFrustum frustum(projection * view);
    const irr::core::matrix4 world;
    auto inside = [&](const irr::core::vector3df& p) {
        for (int plane = 0; plane < irr::scene::SViewFrustum::VF_PLANE_COUNT; ++plane)
            if (plane != irr::scene::SViewFrustum::VF_FAR_PLANE && plane != irr::scene::SViewFrustum::VF_NEAR_PLANE &&
                frustum.planes[plane].classifyPointRelation(p) == irr::core::ISREL3D_FRONT)
                return false;
        return true;
    };
    std::size_t seen = 0;
    for (std::size_t p = 0; p < pieces.pieceCount(); ++p) {
        const irr::scene::SMeshBuffer* piece = pieces.piece(p);
        bool any = false;
        for (irr::u32 v = 0; v < piece->getVertexCount() && !any; ++v) any = inside(piece->Vertices[v].Pos);
        if (any) EXPECT_TRUE(pieces.inView(p, frustum, world, false)) << "piece " << p;
        seen += pieces.inView(p, frustum, world, false);
    }
    EXPECT_GT(seen, 0u);
    EXPECT_LT(seen, pieces.pieceCount() / 2) << "the view sees a wedge";
    EXPECT_EQ(pieces.draw(frustum, world, false), seen);
}

// The triangles of an index list as seen from above: how often each edge is used, the area
// covered, and whether each turns as the layouts' triangles do.
struct Surface {
    std::map<std::pair<irr::u16, irr::u16>, int> edges;
    double area = 0.0;
    std::size_t turnedTheOtherWay = 0;
};

Surface surfaceOf(const irr::video::S3DVertex* v, const std::vector<irr::u16>& indices, double turn) {
    Surface s;
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const irr::u16 a = indices[t], b = indices[t + 1], c = indices[t + 2];
        for (auto e : {std::make_pair(a, b), std::make_pair(b, c), std::make_pair(c, a)})
            ++s.edges[{std::min(e.first, e.second), std::max(e.first, e.second)}];
        const double cross = (double(v[b].Pos.X) - v[a].Pos.X) * (double(v[c].Pos.Z) - v[a].Pos.Z) -
                             (double(v[b].Pos.Z) - v[a].Pos.Z) * (double(v[c].Pos.X) - v[a].Pos.X);
        s.area += std::abs(cross) / 2.0;
        // A triangle standing on end (a side's middle between two corners of a coarse block)
        // closes the seam and turns neither way.
        if (cross * turn < 0.0 && std::abs(cross) > 1e-6) ++s.turnedTheOtherWay;
    }
    return s;
}

std::vector<irr::u16> indicesOf(const irr::scene::SMeshBuffer* b) {
    return std::vector<irr::u16>(b->Indices.const_pointer(), b->Indices.const_pointer() + b->getIndexCount());
}

double turnOfFirst(const irr::video::S3DVertex* v, const std::vector<irr::u16>& i) {
    return (double(v[i[1]].Pos.X) - v[i[0]].Pos.X) * (double(v[i[2]].Pos.Z) - v[i[0]].Pos.Z) -
           (double(v[i[1]].Pos.Z) - v[i[0]].Pos.Z) * (double(v[i[2]].Pos.X) - v[i[0]].Pos.X);
}

std::multiset<std::vector<irr::u16>> trianglesOf(const std::vector<irr::u16>& indices) {
    std::multiset<std::vector<irr::u16>> set;
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        std::vector<irr::u16> tri{indices[t], indices[t + 1], indices[t + 2]};
        std::rotate(tri.begin(), std::min_element(tri.begin(), tri.end()), tri.end());
        set.insert(tri);
    }
    return set;
}

// The near layout at both detail levels, its samples where a rebuild puts them (gathered towards
// the centre, 20 km across).
TEST(CoarseNearTerrain, TheSameSquareWithoutGapsAndTheNearGroundAsLaidOut) {
    for (const int n : {181, 128}) {
        SCOPED_TRACE(n);
        irr::scene::SMesh* mesh = terrainmesh::createNearTerrainMesh(n);
        auto* b = static_cast<irr::scene::SMeshBuffer*>(mesh->getMeshBuffer(0));
        const std::vector<irr::u16> layout = indicesOf(b);
        // Before the first rebuild the layout spans a metre: nothing lies far.
        EXPECT_EQ(trianglesOf(terrainlevels::coarseNearTriangles(*b, 5000.f)), trianglesOf(layout));
        for (irr::u32 i = 0; i < b->getVertexCount(); ++i) {
            double u = b->Vertices[i].Pos.X, v = b->Vertices[i].Pos.Z;
            terrainmesh::concentrate(u, v, 0.4);
            b->Vertices[i].Pos.X = static_cast<float>(10000.0 * u);
            b->Vertices[i].Pos.Z = static_cast<float>(10000.0 * v);
        }
        const std::vector<irr::u16> coarse = terrainlevels::coarseNearTriangles(*b, 5000.f);
        ASSERT_FALSE(coarse.empty());
        EXPECT_LT(coarse.size(), layout.size() * 6 / 10) << "far cells drawn two by two";
        const irr::video::S3DVertex* v = b->Vertices.const_pointer();
        const Surface s = surfaceOf(v, coarse, turnOfFirst(v, layout));
        EXPECT_NEAR(s.area, 20000.0 * 20000.0, 1.0);
        EXPECT_EQ(s.turnedTheOtherWay, 0u);
        auto onBorder = [n](irr::u16 i) { return i / n == 0 || i / n == n - 1 || i % n == 0 || i % n == n - 1; };
        std::size_t open = 0;
        for (const auto& e : s.edges) {
            EXPECT_LE(e.second, 2);
            if (e.second == 1 && !(onBorder(e.first.first) && onBorder(e.first.second))) ++open;
        }
        EXPECT_EQ(open, 0u) << "edges inside the square used by one triangle only: a gap";
        // Within 4 km of the centre every triangle is the layout's own.
        auto near = [&](const std::vector<irr::u16>& tri) {
            return std::all_of(tri.begin(), tri.end(),
                               [&](irr::u16 i) { return std::hypot(v[i].Pos.X, v[i].Pos.Z) < 4000.f; });
        };
        std::multiset<std::vector<irr::u16>> laidOut, drawn;
        for (const auto& t : trianglesOf(layout))
            if (near(t)) laidOut.insert(t);
        for (const auto& t : trianglesOf(coarse))
            if (near(t)) drawn.insert(t);
        EXPECT_GT(laidOut.size(), 1000u);
        EXPECT_EQ(drawn, laidOut);
        // Drawn from the outermost in, as the layout is.
        double last = 1e9;
        std::size_t outOfOrder = 0;
        for (std::size_t t = 0; t + 2 < coarse.size(); t += 3) {
            double r = 0, c = 0;
            for (int k = 0; k < 3; ++k) r += coarse[t + k] / n, c += coarse[t + k] % n;
            const double u = 2.0 * c / 3.0 / (n - 1) - 1.0, w = 1.0 - 2.0 * r / 3.0 / (n - 1);
            const double d = std::sqrt(u * u + w * w);
            outOfOrder += d > last + 1e-4;
            last = d;
        }
        EXPECT_EQ(outOfOrder, 0u);
        TerrainPieces pieces(nullptr);
        pieces.update(b, 0, &coarse);
        EXPECT_EQ(pieces.triangleCount(), coarse.size() / 3);
        pieces.update(b, 0);
        EXPECT_EQ(pieces.triangleCount(), layout.size() / 3) << "cut again from the layout's own triangles";
        mesh->drop();
    }
}

// Nearer than the distance where every block is coarse, a block goes coarse only where its
// samples lie within the given angle of the surface its corners make; water meeting land keeps
// its cells; four flat blocks are one only where they are flat together. A tilted plane with
// single changed samples and a fold: each block below is either drawn as laid out (its eight
// triangles) or not, and the whole stays one surface without gaps.
TEST(CoarseNearTerrain, NearerOnlyWhereTheGroundIsFlatEnough) {
    const int n = 181;
    irr::scene::SMesh* mesh = terrainmesh::createNearTerrainMesh(n);
    auto* b = static_cast<irr::scene::SMeshBuffer*>(mesh->getMeshBuffer(0));
    const std::vector<irr::u16> layout = indicesOf(b);
    irr::video::S3DVertex* v = b->Vertices.pointer();
    for (irr::u32 i = 0; i < b->getVertexCount(); ++i) {
        double u = v[i].Pos.X, w = v[i].Pos.Z;
        terrainmesh::concentrate(u, w, 0.4);
        v[i].Pos.X = static_cast<float>(10000.0 * u);
        v[i].Pos.Z = static_cast<float>(10000.0 * w);
        v[i].Pos.Y = 300.f + 0.02f * v[i].Pos.X - 0.01f * v[i].Pos.Z;
    }
    // The block of 2 x 2 cells whose middle sample lies nearest to (x, z): its first row and column.
    auto blockAt = [&](float x, float z) {
        int best = 0;
        for (int i = 0; i < n * n; ++i)
            if ((i / n) % 2 == 1 && (i % n) % 2 == 1 && (i / n) < n - 1 && (i % n) < n - 1 &&
                std::hypot(v[i].Pos.X - x, v[i].Pos.Z - z) < std::hypot(v[best].Pos.X - x, v[best].Pos.Z - z))
                best = i;
        return std::make_pair(best / n - 1, best % n - 1);
    };
    const float from = 5000.f, flatFrom = 2000.f, flatness = 0.001f;
    struct Case {
        const char* what;
        float x, z;
        float raiseMiddle;     // metres added to the block's middle sample
        bool coastAlongNorth;  // the block's north row at the sea, the rest just above it
        bool coarse;
    } cases[] = {
        {"flat, but nearer than the flat distance", 1500.f, 0.f, 0.f, false, false},
        {"flat", 3500.f, 0.f, 0.f, false, true},
        {"a sample 10 m off the surface", 0.f, 3500.f, 10.f, false, false},
        {"a sample 1 m off, under the angle", 0.f, -3500.f, 1.f, false, true},
        {"the coast", -2500.f, -2500.f, 0.f, true, false},
        {"a sample 50 m off, but beyond the distance where every block is coarse", -6000.f, 0.f, 50.f, false, true},
    };
    std::vector<std::pair<int, int>> corners;
    for (const Case& c : cases) {
        const std::pair<int, int> at = blockAt(c.x, c.z);
        const int r0 = at.first, c0 = at.second;
        corners.push_back(at);
        v[(r0 + 1) * n + c0 + 1].Pos.Y += c.raiseMiddle;
        if (c.coastAlongNorth)
            for (int r = r0; r <= r0 + 2; ++r)
                for (int col = c0; col <= c0 + 2; ++col) v[r * n + col].Pos.Y = r == r0 ? 0.f : 0.6f;
    }
    // A fold 20 m high along a row of the 4 x 4 blocks' middles north of the centre: each block of
    // 2 x 2 cells along it is flat, the blocks of 4 x 4 are not.
    int fold = 2;
    for (int r = 2; r < n / 2; r += 4)
        if (std::fabs(v[r * n + n / 2].Pos.Z - 6000.f) < std::fabs(v[fold * n + n / 2].Pos.Z - 6000.f)) fold = r;
    for (int r = fold - 2; r <= fold + 2; ++r)
        for (int col = 0; col < n; ++col) v[r * n + col].Pos.Y += 10.f * static_cast<float>(2 - std::abs(r - fold));
    b->setDirty(irr::scene::EBT_VERTEX);
    const std::vector<irr::u16> drawn = terrainlevels::coarseNearTriangles(*b, from, flatFrom, flatness);
    ASSERT_FALSE(drawn.empty());
    const std::multiset<std::vector<irr::u16>> drawnSet = trianglesOf(drawn);
    {
        SCOPED_TRACE("the fold");
        const std::set<irr::u16> used(drawn.begin(), drawn.end());
        std::size_t ridge = 0, ridgeKept = 0, quarterMiddles = 0;
        for (int c0 = 0; c0 + 4 < n; c0 += 4) {
            if (std::hypot(v[fold * n + c0 + 2].Pos.X, v[fold * n + c0 + 2].Pos.Z) < 3000.f) continue;
            ++ridge;
            ridgeKept += used.count(static_cast<irr::u16>(fold * n + c0 + 2));
            quarterMiddles += used.count(static_cast<irr::u16>((fold - 1) * n + c0 + 1));
        }
        EXPECT_GT(ridge, 10u);
        EXPECT_EQ(ridgeKept, ridge) << "a bent block of 4 x 4 cells drawn from its corners";
        EXPECT_EQ(quarterMiddles, 0u) << "its flat quarters drawn cell by cell";
    }
    // Elsewhere the plane is flat: blocks of 8 x 8 cells.
    std::size_t eightWide = 0;
    for (std::size_t t = 0; t + 2 < drawn.size(); t += 3) {
        int lo = n, hi = -1;
        for (int k = 0; k < 3; ++k) lo = std::min(lo, drawn[t + k] % n), hi = std::max(hi, drawn[t + k] % n);
        eightWide += hi - lo == 8;
    }
    EXPECT_GT(eightWide, 400u);
    for (std::size_t k = 0; k < corners.size(); ++k) {
        SCOPED_TRACE(cases[k].what);
        const int r0 = corners[k].first, c0 = corners[k].second;
        std::size_t laidOut = 0, inDrawn = 0;
        for (const auto& t : trianglesOf(layout)) {
            const bool inBlock = std::all_of(t.begin(), t.end(), [&](irr::u16 i) {
                return i / n >= r0 && i / n <= r0 + 2 && i % n >= c0 && i % n <= c0 + 2;
            });
            if (!inBlock) continue;
            ++laidOut;
            inDrawn += drawnSet.count(t) > 0;
        }
        ASSERT_EQ(laidOut, 8u);
        EXPECT_EQ(inDrawn, cases[k].coarse ? 0u : 8u);
    }
    const Surface s = surfaceOf(v, drawn, turnOfFirst(v, layout));
    EXPECT_NEAR(s.area, 20000.0 * 20000.0, 1.0);
    EXPECT_EQ(s.turnedTheOtherWay, 0u);
    auto onBorder = [&](irr::u16 i) { return i / n == 0 || i / n == n - 1 || i % n == 0 || i % n == n - 1; };
    std::size_t open = 0;
    for (const auto& e : s.edges)
        if (e.second == 1 && !(onBorder(e.first.first) && onBorder(e.first.second))) ++open;
    EXPECT_EQ(open, 0u) << "a gap between coarse and fine blocks";
    // Fewer triangles than with the far blocks alone: the tilted plane is flat everywhere.
    EXPECT_LT(drawn.size(), terrainlevels::coarseNearTriangles(*b, from).size() * 8 / 10);
    mesh->drop();
}

TEST_F(WideLayout, CoarseBandsCoverTheRingsWithoutGapsAndKeepTheInnerBandsLast) {
    const std::vector<irr::u16> layout = indicesOf(buffer);
    const std::vector<irr::u16> coarse = terrainlevels::coarseWideTriangles(*buffer, 17000.0, 50000.0);
    ASSERT_FALSE(coarse.empty());
    EXPECT_LT(coarse.size(), layout.size() * 6 / 10);
    const int inner = terrainlevels::firstMergedWideRing(17000.0);
    EXPECT_GT(5000.0 * std::pow(terrainmesh::kWideRingFactor, inner), 17000.0);
    EXPECT_LE(5000.0 * std::pow(terrainmesh::kWideRingFactor, inner - 1), 17000.0);
    // The inner bands are the layout's own tail, so that leaving out the hidden ones works alike.
    const std::size_t tail = static_cast<std::size_t>(inner) * terrainmesh::kWideRingVertices * 6;
    ASSERT_GE(coarse.size(), tail);
    EXPECT_TRUE(
        std::equal(coarse.end() - static_cast<long>(tail), coarse.end(), layout.end() - static_cast<long>(tail)));
    const irr::video::S3DVertex* v = buffer->Vertices.const_pointer();
    const Surface ours = surfaceOf(v, coarse, turnOfFirst(v, layout));
    const Surface laidOut = surfaceOf(v, layout, turnOfFirst(v, layout));
    EXPECT_NEAR(ours.area / laidOut.area, 1.0, 1e-4);
    EXPECT_EQ(ours.turnedTheOtherWay, 0u);
    const irr::u16 outermost = static_cast<irr::u16>((terrainmesh::kWideRings - 1) * terrainmesh::kWideRingVertices);
    auto onRim = [&](irr::u16 i) { return i < terrainmesh::kWideRingVertices || i >= outermost; };
    std::size_t open = 0;
    for (const auto& e : ours.edges) {
        EXPECT_LE(e.second, 2);
        if (e.second == 1 && !(onRim(e.first.first) && onRim(e.first.second))) ++open;
    }
    EXPECT_EQ(open, 0u);
}

// Beyond the flat distance, neighbouring bands of the same span are one in the directions where
// the ground is flat enough: on a tilted plane everywhere but beside a raised sample, water
// meeting land and an unknown height. The whole stays one surface without gaps, turned as laid
// out, and the inner bands are still the layout's own tail.
TEST(CoarseWideTerrain, TwiceAsCoarseWhereTheGroundIsFlatEnough) {
    irr::scene::SMesh* mesh = terrainmesh::createWideTerrainMesh();
    auto* b = static_cast<irr::scene::SMeshBuffer*>(mesh->getMeshBuffer(0));
    irr::video::S3DVertex* v = b->Vertices.pointer();
    const int around = terrainmesh::kWideRingVertices;
    for (irr::u32 i = 0; i < b->getVertexCount(); ++i) v[i].Pos.Y = 800.f + 0.004f * v[i].Pos.X;
    auto ringBeyond = [](double metres) { return terrainlevels::firstMergedWideRing(metres); };
    auto at = [&](int ring, int direction) -> irr::video::S3DVertex& { return v[ring * around + direction]; };
    // A ring near `metres` that two merged bands of `span` rings would leave out, the pairs
    // counted from the ring `from`.
    auto leftOut = [&](double metres, int from, int span) {
        return from + 2 * span * ((ringBeyond(metres) - from) / (2 * span)) + span;
    };
    // A sample 30 m off the plane at 12 km (the flatness allows 9 m there), one direction.
    const int bumpRing = leftOut(12000.0, ringBeyond(10000.0), 1), bumpDirection = 40;
    at(bumpRing, bumpDirection).Pos.Y += 30.f;
    // The sea meeting land at 30 km, and a sample of unknown height at 60 km.
    const int coastDirection = 100, coastRing = leftOut(30000.0, ringBeyond(17000.0), 2);
    for (int k = coastRing - 6; k <= coastRing + 6; ++k) at(k, coastDirection).Pos.Y = k < coastRing ? 0.f : 0.6f;
    const int unknownDirection = 160, unknownRing = leftOut(60000.0, ringBeyond(50000.0), 4);
    at(unknownRing, unknownDirection).Color.setAlpha(0);
    b->setDirty(irr::scene::EBT_VERTEX);

    const std::vector<irr::u16> layout = indicesOf(b);
    const std::vector<irr::u16> base = terrainlevels::coarseWideTriangles(*b, 17000.0, 50000.0);
    const std::vector<irr::u16> flat = terrainlevels::coarseWideTriangles(*b, 17000.0, 50000.0, 10000.0, 0.001);
    ASSERT_FALSE(flat.empty());
    EXPECT_LT(flat.size(), base.size() * 7 / 10);
    // The inner bands, within the flat distance, are the layout's own tail.
    const std::size_t tail = static_cast<std::size_t>(ringBeyond(10000.0)) * around * 6;
    EXPECT_TRUE(std::equal(flat.end() - static_cast<long>(tail), flat.end(), layout.end() - static_cast<long>(tail)));
    const Surface ours = surfaceOf(v, flat, turnOfFirst(v, layout));
    const Surface laidOut = surfaceOf(v, layout, turnOfFirst(v, layout));
    EXPECT_NEAR(ours.area / laidOut.area, 1.0, 1e-4);
    EXPECT_EQ(ours.turnedTheOtherWay, 0u);
    const irr::u16 outermost = static_cast<irr::u16>((terrainmesh::kWideRings - 1) * around);
    auto onRim = [&](irr::u16 i) { return i < around || i >= outermost; };
    std::size_t open = 0;
    for (const auto& e : ours.edges) {
        EXPECT_LE(e.second, 2);
        if (e.second == 1 && !(onRim(e.first.first) && onRim(e.first.second))) ++open;
    }
    EXPECT_EQ(open, 0u) << "a gap where a band over two rings meets two bands";
    // Whether a sample is a corner of a drawn triangle.
    std::set<irr::u16> used(flat.begin(), flat.end()), usedByBase(base.begin(), base.end());
    auto drawn = [&](int ring, int direction) { return used.count(static_cast<irr::u16>(ring * around + direction)) > 0; };
    struct Case {
        const char* what;
        int ring, direction;
        bool kept;
    } cases[] = {
        {"the raised sample", bumpRing, bumpDirection, true},
        {"the same ring on flat ground", bumpRing, bumpDirection + 20, false},
        {"the coast", coastRing, coastDirection, true},
        {"the coast's ring on flat ground", coastRing, coastDirection + 20, false},
        {"the unknown height", unknownRing, unknownDirection, true},
        {"the unknown height's ring on flat ground", unknownRing, unknownDirection + 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(usedByBase.count(static_cast<irr::u16>(c.ring * around + c.direction)) > 0)
            << "a ring the bands every direction has";
        EXPECT_EQ(drawn(c.ring, c.direction), c.kept);
    }
    mesh->drop();
}

}  // namespace terrain_pieces_test
