#include "map3d/TerrainPieces.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPieceSectors = 16;
// Distance classes as shares of the mesh's largest distance from its centre.
constexpr float kPieceRadii[] = {0.1f, 0.25f, 0.5f};
constexpr int kPieceClasses = 4;

int pieceOfTriangle(const irr::core::vector3df& centroid, float largest) {
    float angle = std::atan2(centroid.X, centroid.Z) + irr::core::PI;
    int sector = static_cast<int>(angle / (2.f * irr::core::PI) * kPieceSectors);
    sector = std::clamp(sector, 0, kPieceSectors - 1);
    const float r = std::sqrt(centroid.X * centroid.X + centroid.Z * centroid.Z);
    int band = 0;
    while (band < kPieceClasses - 1 && r >= kPieceRadii[band] * largest) ++band;
    return band * kPieceSectors + sector;
}

}  // namespace

TerrainPieces::~TerrainPieces() {
    release();
}

void TerrainPieces::release() {
    for (irr::scene::SMeshBuffer* piece : pieces) {
        if (driver != nullptr) driver->removeHardwareBuffer(piece);
        piece->drop();
    }
    pieces.clear();
    cutFrom = nullptr;
}

void TerrainPieces::update(const irr::scene::IMeshBuffer* source, irr::u32 droppedTail) {
    if (source == cutFrom && source != nullptr && source->getChangedID_Vertex() == cutVertexState &&
        source->getChangedID_Index() == cutIndexState && droppedTail == cutTail)
        return;
    release();
    if (source == nullptr || source->getVertexType() != irr::video::EVT_STANDARD ||
        source->getIndexType() != irr::video::EIT_16BIT)
        return;
    const auto* vertices = static_cast<const irr::video::S3DVertex*>(source->getVertices());
    const irr::u16* indices = source->getIndices();
    const irr::u32 vertexCount = source->getVertexCount();
    const irr::u32 used = source->getIndexCount() - std::min(droppedTail, source->getIndexCount());
    const irr::u32 count = used - used % 3;
    float largest = 0.f;
    for (irr::u32 i = 0; i < vertexCount; ++i)
        largest = std::max(largest, std::sqrt(vertices[i].Pos.X * vertices[i].Pos.X + vertices[i].Pos.Z * vertices[i].Pos.Z));

    std::vector<irr::scene::SMeshBuffer*> built(static_cast<std::size_t>(kPieceSectors * kPieceClasses), nullptr);
    std::vector<std::vector<irr::s32>> local(built.size());
    for (irr::u32 t = 0; t + 3 <= count; t += 3) {
        bool inRange = true;
        for (irr::u32 k = 0; k < 3; ++k) inRange = inRange && indices[t + k] < vertexCount;
        if (!inRange) continue;
        const irr::core::vector3df centroid =
            (vertices[indices[t]].Pos + vertices[indices[t + 1]].Pos + vertices[indices[t + 2]].Pos) / 3.f;
        const std::size_t p = static_cast<std::size_t>(pieceOfTriangle(centroid, largest));
        if (built[p] == nullptr) {
            built[p] = new irr::scene::SMeshBuffer();
            local[p].assign(vertexCount, -1);
        }
        irr::scene::SMeshBuffer* piece = built[p];
        for (irr::u32 k = 0; k < 3; ++k) {
            irr::s32& slot = local[p][indices[t + k]];
            if (slot < 0) {
                slot = static_cast<irr::s32>(piece->Vertices.size());
                piece->Vertices.push_back(vertices[indices[t + k]]);
            }
            piece->Indices.push_back(static_cast<irr::u16>(slot));
        }
    }
    for (irr::scene::SMeshBuffer* piece : built) {
        if (piece == nullptr) continue;
        piece->recalculateBoundingBox();
        piece->setHardwareMappingHint(irr::scene::EHM_STATIC);
        piece->setDirty();
        pieces.push_back(piece);
    }
    cutFrom = source;
    cutVertexState = source->getChangedID_Vertex();
    cutIndexState = source->getChangedID_Index();
    cutTail = droppedTail;
}

bool TerrainPieces::inView(std::size_t i, const irr::scene::SViewFrustum& view, const irr::core::matrix4& world,
                           bool withDepthPlanes) const {
    irr::core::aabbox3df box = pieces[i]->getBoundingBox();
    world.transformBoxEx(box);
    irr::core::vector3df corners[8];
    box.getEdges(corners);
    for (int plane = 0; plane < irr::scene::SViewFrustum::VF_PLANE_COUNT; ++plane) {
        if (plane == irr::scene::SViewFrustum::VF_FAR_PLANE) continue;
        if (plane == irr::scene::SViewFrustum::VF_NEAR_PLANE && !withDepthPlanes) continue;
        bool anyInside = false;
        for (const irr::core::vector3df& corner : corners)
            anyInside = anyInside || view.planes[plane].classifyPointRelation(corner) != irr::core::ISREL3D_FRONT;
        if (!anyInside) return false;
    }
    return true;
}

std::size_t TerrainPieces::draw(const irr::scene::SViewFrustum& view, const irr::core::matrix4& world,
                                bool withDepthPlanes) {
    std::size_t drawn = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (!inView(i, view, world, withDepthPlanes)) continue;
        if (driver != nullptr) driver->drawMeshBuffer(pieces[i]);
        ++drawn;
    }
    return drawn;
}

std::size_t TerrainPieces::triangleCount() const {
    std::size_t triangles = 0;
    for (const irr::scene::SMeshBuffer* piece : pieces) triangles += piece->getIndexCount() / 3;
    return triangles;
}
