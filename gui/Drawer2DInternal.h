#pragma once
// Geometry helpers behind Drawer2D's shapes, shared between its source files and their tests.
#include "gui/Drawer2D.h"

namespace drawer2d {

// Writes one quad into existing vertex slots vertexStart..+3 (upper-left, upper-right, lower-left,
// lower-right) and index slots indexStart..+5.
void fillRect(Drawer2DMeshBuffer* mb, irr::s32 vertexStart, irr::s32 indexStart, const irr::core::rect<irr::f32>& pos,
              const irr::core::rect<irr::f32>& tex, irr::video::SColor color);

// The 360 outline points of the stadium in r (half circles of radius half its height), every x
// beyond xLimit moved onto xLimit.
void calcRoundLoadingBar(Drawer2DPoints& points, const irr::core::rect<irr::s32>& r, irr::f32 xLimit);

// Corners of the clockwise rectangle outline (on screen, so its right-hand side is the inside).
void rectOutlinePoints(Drawer2DPoints& points, const irr::core::rect<irr::f32>& r);

// Corners of a regular polygon starting at the top, counter-clockwise on screen; empty for fewer
// than 3 segments.
void circlePoints(Drawer2DPoints& points, irr::core::vector2d<irr::f32> centre, irr::f32 radius, irr::s32 segments);

// Points of an arc from startAngle to endAngle (degrees, 0 left of the centre, 90 above),
// no further apart than angleStep.
void arcPoints(Drawer2DPoints& points, irr::core::vector2d<irr::f32> centre, irr::f32 radius, irr::f32 startAngle,
               irr::f32 endAngle, irr::f32 angleStep);

// The inner stadium of the round loading bar and where its fill ends.
struct RoundBarFill {
    irr::core::rect<irr::s32> inner;
    irr::s32 xLimit;
};
RoundBarFill roundLoadingBarFill(const irr::core::rect<irr::s32>& r, irr::f32 progress);

// The filled rectangle of the plain loading bar.
irr::core::rect<irr::s32> loadingBarFill(const irr::core::rect<irr::s32>& r, irr::f32 progress);

}  // namespace drawer2d
