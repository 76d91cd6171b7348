// The terrain meshes: layouts, the radial gathering of near samples, the grid origin, rebuild
// centres, and meshes over partly and wholly unknown terrain.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "ReferenceTool.h"
#include "TerrainFixture.h"
#include "common/mathUtils.h"
#include "map3d/TerrainMeshes.h"

namespace terrain_meshes_test {

using namespace terrainfixture;
using namespace terrainmesh;

// Owns the one reference the create functions hand over and drops it even when an ASSERT leaves
// the test early. It must not be copied, since each copy would drop the mesh once more.
struct MeshPtr {
    explicit MeshPtr(irr::scene::SMesh* mesh) : mesh(mesh) {}
    ~MeshPtr() { mesh->drop(); }
    irr::scene::SMeshBuffer* buffer() const { return static_cast<irr::scene::SMeshBuffer*>(mesh->getMeshBuffer(0)); }
    irr::scene::SMesh* mesh;
};

TEST(TerrainMeshLayout, NearCountsAndTriangleOrder) {
    // 128 gives 16384 vertices and 96774 indices, 181 gives 32761 and 194400; both vertex counts
    // fit 16-bit indices.
    for (const int n : {128, 181}) {
        SCOPED_TRACE(n);
        MeshPtr near(createNearTerrainMesh(n));
        irr::scene::SMeshBuffer* b = near.buffer();
        EXPECT_EQ(b->getVertexCount(), static_cast<irr::u32>(n * n));
        EXPECT_EQ(b->getIndexCount(), static_cast<irr::u32>(6 * (n - 1) * (n - 1)));
        // The layout is flat and centred on the origin, so the length of the corners' mean is the
        // triangle's distance from the centre.
        auto centroid = [&](irr::u32 first) {
            return ((b->Vertices[b->Indices[first]].Pos + b->Vertices[b->Indices[first + 1]].Pos +
                     b->Vertices[b->Indices[first + 2]].Pos) /
                    3.0f)
                .getLength();
        };
        // n samples span -1 to 1 with n - 1 cells between them: 2 / 127, about 0.0157, for 128.
        const float cell = 2.0f / static_cast<float>(n - 1);
        EXPECT_LT(centroid(b->getIndexCount() - 3), cell);  // the last triangle touches the centre
        EXPECT_GT(centroid(0), std::sqrt(2.0f) - 2 * cell);  // the first lies in a corner
        // Vertex 0 is the north-west corner, the last the south-east one.
        EXPECT_EQ(b->Vertices[0].Pos, irr::core::vector3df(-1, 0, 1));
        EXPECT_EQ(b->Vertices[static_cast<irr::u32>(n * n - 1)].Pos, irr::core::vector3df(1, 0, -1));
    }
}

TEST(TerrainMeshLayout, WideRings) {
    MeshPtr wide(createWideTerrainMesh());
    irr::scene::SMeshBuffer* b = wide.buffer();
    // 142 rings of 230 vertices; the 141 bands between them take 230 * 6 indices each.
    EXPECT_EQ(b->getVertexCount(), 32660u);
    EXPECT_EQ(b->getIndexCount(), 194580u);
    // The innermost, a middle and the outermost ring: vertex 0 of a ring lies due north.
    for (int k : {0, 70, 141}) {
        const irr::core::vector3df north = b->Vertices[static_cast<irr::u32>(230 * k)].Pos;
        EXPECT_EQ(north.X, 0.0f);
        EXPECT_GT(north.Z, 0.0f);
    }
    EXPECT_NEAR(b->Vertices[230 * 141].Pos.Z, 223445.0f, 1.0f);
    EXPECT_NEAR(b->Vertices[0].Pos.Z, 5000.0f, 0.01f);
    // The first triple: ring 141 vertex 229, ring 141 vertex 0, ring 140 vertex 0.
    EXPECT_EQ(b->Indices[0], 230 * 141 + 229);
    // The outermost band comes first, and its first triangle closes the ring from vertex 229 back
    // to 0: indices 32659, 32430, 32200.
    EXPECT_EQ(b->Indices[1], 230 * 141);
    EXPECT_EQ(b->Indices[2], 230 * 140);
    // Far wider than the outermost ring's 223 km, so a box recalculated from the vertices would
    // fail here.
    EXPECT_FLOAT_EQ(wide.mesh->getBoundingBox().MaxEdge.X, 10258246.0f);
}

// The gathering of near samples and their densities against a second computation of the formulas.
TEST(TerrainMeshLayout, RadialRemapAndDensity) {
    if (!reftool::havePython()) GTEST_SKIP() << "python3 not available";
    // With s = 0.4 a radius of 0.5 becomes about 0.353, so (0.5, 0) moves to (0.353, 0). The
    // centre and points whose new radius would reach 0.9999 stay put; the test on a also keeps the
    // logarithm defined for (1, 1), where a is about -0.009.
    const std::string program =
        "import math\n"
        "s=0.4\n"
        "for u,v in [(0.5,0.0),(0.3,-0.4),(-0.9,0.9),(1.0,1.0),(0.0,0.0),(0.05,0.02)]:\n"
        " r=math.hypot(u,v);a=(math.exp(-1/(2*s))-1)*r+1\n"
        " if a>0.0001:\n"
        "  q=-2*s*math.log(a)\n"
        "  if 0.0001<q<0.9999: u,v,r=u*q/r,v*q/r,q\n"
        " print(repr(u),repr(v),repr(math.exp(-r/(2*s))*64*64/(200*s*(1-math.exp(-1/(2*s))))))\n";
    std::string out;
    ASSERT_TRUE(reftool::runPython(program, "", out));
    std::istringstream in(out);
    // Same points in the same order as in the program, since its output is read back line by line.
    const double inputs[][2] = {{0.5, 0.0}, {0.3, -0.4}, {-0.9, 0.9}, {1.0, 1.0}, {0.0, 0.0}, {0.05, 0.02}};
    for (const auto& p : inputs) {
        double u = p[0], v = p[1], wantU, wantV, wantDensity;
        ASSERT_TRUE(in >> wantU >> wantV >> wantDensity);
        // Moves u and v in place, so the density below is taken at the gathered radius, as in the
        // program.
        concentrate(u, v, 0.4);
        EXPECT_NEAR(u, wantU, 1e-12) << p[0] << " " << p[1];
        EXPECT_NEAR(v, wantV, 1e-12);
        EXPECT_NEAR(nearSampleDensity(std::hypot(u, v), 128, 0.4), wantDensity, 1e-9 * wantDensity);
    }
}

// The grid origin moves in whole cells, only when the centre is more than two cells away.
TEST(TerrainMeshLayout, GridOriginAndRebuildCentre) {
    const double g = 1000.0;
    const ChartPosition start{10.0, 47.0};
    for (const double cells : {1.999, 2.5}) {  // (2 cells within the projection's rounding)
        ChartPosition origin = start;
        const ChartPosition centre = Vector3df642ChartPosition(start, {cells * g, 0.0, 0.0});
        relocateGridOriginIfRequired(centre, g, origin);
        // The new origin as seen from the start, in metres: positive X means it moved east.
        const irr::core::vector3d<irr::f64> moved = ChartPosition2Vector3df64(start, origin, 0.0, 10000.0);
        if (cells < 2.0) {
            EXPECT_EQ(origin.longitude, start.longitude);
        } else {
            EXPECT_NEAR(moved.X, 3 * g, 1e-3);  // 2.5 cells round away from zero
            EXPECT_NEAR(moved.Z, 0.0, 1e-3);
        }
    }
    const ChartPosition p{10.0, 47.0};
    // Without a previous position there is no direction of flight, so the centre is the position
    // itself.
    EXPECT_EQ(rebuildCentre(p, nullptr, 150.0).longitude, p.longitude);
    const ChartPosition same = rebuildCentre(p, &p, 150.0);  // climbing in place
    EXPECT_EQ(same.longitude, p.longitude);
    EXPECT_EQ(same.latitude, p.latitude);
    const ChartPosition south = Vector3df642ChartPosition(p, {0.0, 0.0, -1000.0});
    const ChartPosition ahead = rebuildCentre(p, &south, 150.0);  // flying north: 150 m ahead
    // The lead is the 150 m asked for, not the 1000 m flown since the previous position.
    EXPECT_NEAR(calcDistance2(p, ahead), 150.0, 0.5);
    EXPECT_GT(ahead.latitude, p.latitude);
}

// The manager is shared, so tiles of an earlier test must not count as known ground here. The
// reference is bound before SetUp runs, so the reset has to keep the same object.
struct Meshes : ::testing::Test {
    void SetUp() override { sharedTerrainReset(); }
    TerrainManager& terrain = sharedTerrain();
};

// West of 8 E there is no tile: those samples lie at 0, transparent, outside the statistics, and
// do not tilt the normals of their known neighbours.
TEST_F(Meshes, NearMeshOverPartlyUnknownTerrain) {
    writeTiles(terrain, {27857, 27858, 27865, 27866}, constantGrid(700));
    MeshPtr near(createNearTerrainMesh(128));
    ChartPosition origin;
    const MeshStatistics s =
        buildNearMesh(near.mesh, 128, 0.4, terrain.getTerrainTree(), {8.0, 46.5}, 1000.0, origin);
    EXPECT_FALSE(s.wholeUndefined);
    EXPECT_TRUE(s.partlyUndefined);
    // Unknown samples counted as 0 would give a lowest of 0 and pull the average below 700.
    EXPECT_EQ(s.lowest, 700.0);
    // One metre above the highest sample, so the height range is not empty even over flat ground.
    EXPECT_EQ(s.adjustedHighest, 701.0);
    EXPECT_EQ(s.average, 700.0);
    irr::scene::SMeshBuffer* b = near.buffer();
    // Row 64 runs just south of the centre from the west edge to the east edge, crossing the
    // border of the known terrain.
    const irr::video::S3DVertex& west = b->Vertices[64 * 128];
    const irr::video::S3DVertex& east = b->Vertices[64 * 128 + 127];
    EXPECT_EQ(west.Pos.Y, 0.0f);
    EXPECT_EQ(west.Color.getAlpha(), 0u);
    EXPECT_EQ(east.Pos.Y, 700.0f);
    EXPECT_EQ(east.Color.getAlpha(), 255u);
    // Half of the 20 km square: at the rim the gathering leaves samples where they are.
    EXPECT_FLOAT_EQ(east.Pos.X, 10000.0f);
    // The height steps from 0 to 700 m between two neighbours in this row; a normal computed
    // across that step would lean.
    for (int c = 0; c < 128; ++c) {
        const irr::video::S3DVertex& v = b->Vertices[static_cast<irr::u32>(64 * 128 + c)];
        EXPECT_NEAR(v.Normal.Y, 1.0f, 1e-5f) << c;
    }
    EXPECT_EQ(near.mesh->getBoundingBox().MaxEdge.Y, 701.0f);
}

TEST_F(Meshes, MeshesOverWhollyUnknownTerrain) {
    MeshPtr near(createNearTerrainMesh(128)), wide(createWideTerrainMesh());
    ChartPosition origin;
    const MeshStatistics n = buildNearMesh(near.mesh, 128, 0.4, terrain.getTerrainTree(), {30.0, 10.0}, 926.0, origin);
    EXPECT_TRUE(n.wholeUndefined);
    EXPECT_EQ(n.lowest, 0.0);
    // With nothing known the range is still 0 to 1.
    EXPECT_EQ(n.adjustedHighest, 1.0);
    EXPECT_EQ(near.buffer()->Vertices[500].Pos.Y, 0.0f);
    EXPECT_EQ(near.buffer()->Vertices[500].Color.getAlpha(), 0u);
    const MeshStatistics w =
        buildWideMesh(wide.mesh, terrain.getTerrainTree(), {30.0, 10.0}, 926.0, origin, nullptr);
    EXPECT_TRUE(w.wholeUndefined);
    EXPECT_EQ(w.adjustedHighest, 1.0);
    EXPECT_EQ(wide.buffer()->Vertices[0].Pos.Y, 0.0f);
}

}  // namespace terrain_meshes_test
