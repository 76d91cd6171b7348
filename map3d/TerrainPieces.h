#pragma once
// A terrain mesh cut into pieces by direction and distance from its centre, each with its own
// bounding box, so that the 3D view draws only the pieces inside the view: of the near and the
// wide mesh around the aircraft the view sees a wedge, and a software rasteriser would otherwise
// shade and clip every vertex of the rest in every frame. The pieces keep the mesh's triangles
// in their order, are drawn so that in every direction the mesh's order stands (the wide mesh is
// painted in it), and are made again when the mesh's vertices change.
#include <irrlicht.h>

#include <cmath>
#include <vector>

class TerrainPieces {
public:
    explicit TerrainPieces(irr::video::IVideoDriver* driver) : driver(driver) {}
    ~TerrainPieces();
    TerrainPieces(const TerrainPieces&) = delete;
    TerrainPieces& operator=(const TerrainPieces&) = delete;

    // Cuts source again unless it is the one (and the state of it) cut last. The last
    // droppedTail indices of the source are left out (whole triangles). With triangles, those
    // (indices into source's vertices) are cut instead of the source's own; they are taken to be
    // the same list while the source and its state are (the caller makes them anew only then).
    void update(const irr::scene::IMeshBuffer* source, irr::u32 droppedTail,
                const std::vector<irr::u16>* triangles = nullptr);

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
    void cut(const irr::scene::IMeshBuffer* source, const irr::u16* indices, irr::u32 count);

    irr::video::IVideoDriver* driver;
    const irr::scene::IMeshBuffer* cutFrom = nullptr;
    irr::u32 cutVertexState = 0, cutIndexState = 0, cutTail = 0;
    bool cutOwnTriangles = true;
    std::vector<irr::scene::SMeshBuffer*> pieces;
};

// Far terrain with fewer triangles. Beyond a few kilometres the meshes' cells cover a few pixels
// each, and a software rasteriser pays per triangle (its setup, and a shaded block of pixels at
// least) far more than per pixel: there the view draws the same surface from every second
// sample. The meshes stay as they are (heights, the side view and the point calls read them);
// only the triangle lists drawn change, and they are made again only when a layout or the
// mesh's extent changes, not per frame.
namespace terrainlevels {

// The near layout's triangles (n x n vertices for some n, row 0 north, column 0 west), in the layout's
// order from the outermost to the innermost: each block of 2 x 2 cells whose middle vertex lies
// farther than `from` metres from the mesh's centre (in the buffer's current positions) as the two
// triangles of its corners, the others cell by cell as in the layout. A block beside smaller
// blocks or cells also takes their corners along that side (a fan around its middle vertex), so
// that no gap opens between them. Empty when the buffer is not an n x n layout.
//
// Nearer, from `flatFrom` metres, a block is drawn from its corners too where that moves no
// sample by more than `flatness` (a height per metre of distance, an angle) seen from anywhere
// within kNearCameraSlack of the centre (the mesh is built again around the aircraft once it is
// 150 m off the centre): the ground so flat there that the view could not tell the two apart.
// A block with water among its samples (heights within half a metre of the sea) and land too
// keeps its cells: the shader colours the sea by the surface's height between the samples.
// Four such blocks in a square are one, from its corners, where the square as a whole is as flat
// (blocks of 4 x 4 cells, then 8 x 8, up to kNearFlatLevels): at the view's distances its plains
// lie a few pixels deep.
constexpr float kNearCameraSlack = 500.f;
constexpr int kNearFlatLevels = 3;
std::vector<irr::u16> coarseNearTriangles(const irr::scene::IMeshBuffer& buffer, float from, float flatFrom = HUGE_VALF,
                                          float flatness = 0.f);

// The wide layout's triangles, in its order from the outermost band to the innermost: the
// bands between rings farther out than `twice` metres spanning two rings, beyond `fourTimes`
// metres four rings, the inner bands (all within `twice`) as in the layout, last, so that a
// left-out tail of the layout's innermost bands is the same tail here. Empty when the buffer is
// not the wide layout.
//
// Beyond `flatFrom` metres, two neighbouring bands of the same span are one in a direction where
// that moves no sample by more than `flatness` (as for the near layout) seen from anywhere within
// kWideCameraSlack of the centre (the mesh is built again once the aircraft is 2.5 km off it),
// every sample known and no sea meeting land; two such again, up to kWideFlatJoins times. A band
// beside narrower ones takes the rings between them on its side, so that no gap opens.
constexpr double kWideCameraSlack = 3000.0;
constexpr int kWideFlatJoins = 2;
std::vector<irr::u16> coarseWideTriangles(const irr::scene::IMeshBuffer& buffer, double twice, double fourTimes,
                                          double flatFrom = HUGE_VAL, double flatness = 0.0);

// The first ring of the wide layout whose band coarseWideTriangles draws over more than one ring.
int firstMergedWideRing(double twice);

}  // namespace terrainlevels
