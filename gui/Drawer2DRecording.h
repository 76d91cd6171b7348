#pragma once
// The drawer's side of the recorder (Drawer2D::recorder): what it reports and the guard that
// keeps a call that another one makes on the way from being reported twice.
#include "gui/Drawer2D.h"
#include "gui/Drawer2DCall.h"

namespace drawer2drecording {

// Open while a drawer operation runs; outer is true for the first one (the one to report).
class Scope {
public:
    Scope() : outer(depth()++ == 0) {}
    ~Scope() { --depth(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    const bool outer;

private:
    static int& depth() {
        static int value = 0;
        return value;
    }
};

inline void report(const Drawer2DCall& call) {
    if (Drawer2D::recorder) Drawer2D::recorder->record(call);
}

inline Drawer2DCall quad(irr::video::ITexture* texture, irr::core::vector2d<irr::f32> pos,
                         irr::core::dimension2d<irr::f32> size, irr::f32 rotation, irr::core::vector2d<irr::f32> pivot,
                         irr::video::SColor color) {
    Drawer2DCall call;
    call.kind = Drawer2DCall::DRAW;
    call.texture = texture;
    call.pos = pos;
    call.size = size;
    call.rotation = rotation;
    call.pivot = pivot;
    call.color = color;
    return call;
}

inline Drawer2DCall line(irr::video::ITexture* texture, irr::core::vector2d<irr::f32> from,
                         irr::core::vector2d<irr::f32> to, irr::f32 width, irr::f32 centre, irr::video::SColor color) {
    Drawer2DCall call;
    call.kind = Drawer2DCall::DRAW_LINE;
    call.texture = texture;
    call.from = from;
    call.to = to;
    call.width = width;
    call.centre = centre;
    call.color = color;
    return call;
}

}  // namespace drawer2drecording
