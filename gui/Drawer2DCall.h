#pragma once
// One call of a 2D drawer as a recorder sees it (see Drawer2D::recorder): the operation and its
// arguments, so tests can check what was drawn instead of reading pixels.
#include <SColor.h>
#include <dimension2d.h>
#include <vector2d.h>

#include <vector>

namespace irr {
namespace video {
class ITexture;
}
}  // namespace irr

struct Drawer2DCall {
    enum Kind { DRAW, DRAW_LINE, DRAW_POLYGON, DRAW_FILLED_POLYGON, SET_COLOR };
    Kind kind = DRAW;
    irr::video::ITexture* texture = nullptr;
    // SET_COLOR: the new colour; DRAW and DRAW_LINE: the colour of corner 0 at the call; the
    // polygons: their colour.
    irr::video::SColor color;
    // DRAW: the quad's point at pos (pixels of the viewport), size, rotation in degrees (positive
    // counter-clockwise on screen), the point as a share of the size (pivot).
    irr::core::vector2d<irr::f32> pos;
    irr::core::dimension2d<irr::f32> size;
    irr::f32 rotation = 0.f;
    irr::core::vector2d<irr::f32> pivot;
    // DRAW_LINE: from, to, width and centre; DRAW_POLYGON: width, and the inner fraction as
    // centre.
    irr::core::vector2d<irr::f32> from, to;
    irr::f32 width = 0.f;
    irr::f32 centre = 0.f;
    // The polygons: their points; DRAW_POLYGON: closed, joined; both: the texture scale;
    // DRAW_FILLED_POLYGON: the texture's origin and end.
    std::vector<irr::core::vector2d<irr::f32>> points;
    irr::f32 texScale = 0.f;
    bool closed = false;
    bool joined = false;
    irr::core::vector2d<irr::f32> texOrigin, texEnd;
};

// Sees the calls of every drawer while it is Drawer2D::recorder.
class IDrawer2DRecorder {
public:
    virtual ~IDrawer2DRecorder() = default;
    virtual void record(const Drawer2DCall& call) = 0;
};
