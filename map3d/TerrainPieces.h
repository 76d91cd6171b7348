#pragma once
// A terrain mesh cut into pieces by direction and distance from its centre, each with its own
// bounding box, so that the 3D view draws only the pieces inside the view: of the near and the
// wide mesh around the aircraft the view sees a wedge, and a software rasteriser would otherwise
// shade and clip every vertex of the rest in every frame. The pieces keep the mesh's triangles
// in their order and are made again when the mesh's vertices change.
#include <irrlicht.h>

#include <vector>

class TerrainPieces {
public:
    explicit TerrainPieces(irr::video::IVideoDriver* driver) : driver(driver) {}
    ~TerrainPieces();
    TerrainPieces(const TerrainPieces&) = delete;
    TerrainPieces& operator=(const TerrainPieces&) = delete;

    // Cuts source again unless it is the one (and the state of it) cut last. The last
    // droppedTail indices of the source are left out (whole triangles).
    void update(const irr::scene::IMeshBuffer* source, irr::u32 droppedTail);

    // Draws the pieces whose box, moved by world, is not wholly outside the camera's view
    // (withDepthPlanes: its near plane counts too; the side planes always do) with the driver's
    // material and transforms as they are. The number of pieces drawn.
    std::size_t draw(const irr::scene::SViewFrustum& view, const irr::core::matrix4& world, bool withDepthPlanes);

    std::size_t pieceCount() const { return pieces.size(); }
    const irr::scene::SMeshBuffer* piece(std::size_t i) const { return pieces[i]; }
    // Whether piece i's box, moved by world, reaches into the view (as draw decides).
    bool inView(std::size_t i, const irr::scene::SViewFrustum& view, const irr::core::matrix4& world,
                bool withDepthPlanes) const;
    // Of all pieces: the triangles (tests).
    std::size_t triangleCount() const;

private:
    void release();

    irr::video::IVideoDriver* driver;
    const irr::scene::IMeshBuffer* cutFrom = nullptr;
    irr::u32 cutVertexState = 0, cutIndexState = 0, cutTail = 0;
    std::vector<irr::scene::SMeshBuffer*> pieces;
};
