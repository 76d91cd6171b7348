// The terrain meshes cut into pieces for the 3D view: every triangle kept once and in its order,
// a left-out tail, cutting again only when the mesh changed, and the pieces the view can see.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <map>
#include <tuple>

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
    view.buildCameraLookAtMatrixLH(irr::core::vector3df(300.f, 1500.f, -200.f), irr::core::vector3df(1300.f, 1400.f, 800.f),
                                   irr::core::vector3df(0.f, 1.f, 0.f));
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

}  // namespace terrain_pieces_test
