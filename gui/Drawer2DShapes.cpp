// Drawer2D shapes: nine-slice rectangles, outlines, circles, arcs and loading bars.
#include <CMeshBuffer.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <S3DVertex.h>

#include <algorithm>
#include <cmath>

#include "gui/Drawer2DInternal.h"
#include "common/mathUtils.h"

using namespace irr;

namespace {

using Vec = core::vector2d<f32>;

// Progress outside 0..1 (or not a number) shows as empty or full, never as a bar beyond its frame.
f32 clampProgress(f32 progress) {
    // The negated test also catches a NaN, since comparing one with anything gives false; progress
    // <= 0.f would let it through to the integer casts in the fill functions.
    if (!(progress > 0.f)) return 0.f;
    return std::min(progress, 1.f);
}

}  // namespace

namespace drawer2d {

// Writes one axis-aligned quad. The writes go through raw pointers and nothing grows here, so the
// caller must first size Vertices and Indices with set_used to hold four vertices from vertexStart
// and six indices from indexStart. Marking the buffer dirty and updating its bounding box are also
// left to the caller, once all its quads are in.
void fillRect(Drawer2DMeshBuffer* mb, s32 vertexStart, s32 indexStart, const core::rect<f32>& pos,
              const core::rect<f32>& tex, video::SColor color) {
    const core::vector2d<f32>& pUL = pos.UpperLeftCorner;
    const core::vector2d<f32>& pLR = pos.LowerRightCorner;
    const core::vector2d<f32>& tUL = tex.UpperLeftCorner;
    const core::vector2d<f32>& tLR = tex.LowerRightCorner;
    video::S3DVertex* v = mb->Vertices.pointer() + vertexStart;
    v[0] = video::S3DVertex(pUL.X, pUL.Y, 1.f, 0.f, 0.f, -1.f, color, tUL.X, tUL.Y);
    v[1] = video::S3DVertex(pLR.X, pUL.Y, 1.f, 0.f, 0.f, -1.f, color, tLR.X, tUL.Y);
    v[2] = video::S3DVertex(pUL.X, pLR.Y, 1.f, 0.f, 0.f, -1.f, color, tUL.X, tLR.Y);
    v[3] = video::S3DVertex(pLR.X, pLR.Y, 1.f, 0.f, 0.f, -1.f, color, tLR.X, tLR.Y);
    // Indices are 16 bits wide, so vertexStart + 3 must not exceed 65535, or the casts would wrap
    // round to other vertices.
    const u16 s = static_cast<u16>(vertexStart);
    u16* i = mb->Indices.pointer() + indexStart;
    // Two triangles share the diagonal from upper left to lower right: a vertexStart of 4 gives 4,
    // 7, 5 and 4, 6, 7.
    i[0] = s;
    i[1] = static_cast<u16>(s + 3);
    i[2] = static_cast<u16>(s + 1);
    i[3] = s;
    i[4] = static_cast<u16>(s + 2);
    i[5] = static_cast<u16>(s + 3);
}

// Traces a bar with semicircular ends as 360 points, one per degree, counter-clockwise on screen
// from the bottom of the right cap. For a rectangle from (0, 0) to (100, 20) the radius is 10: the
// right cap starts at (90, 20) and passes (100, 10), then the left cap starts at (10, 0). The
// radius is half the height, so a bar narrower than it is high would get cap centres that cross.
void calcRoundLoadingBar(Drawer2DPoints& points, const core::rect<s32>& r, f32 xLimit) {
    points.set_used(0);
    // Reallocating only when there is too little room keeps a larger buffer from an earlier shape
    // and avoids an allocation on each call.
    if (points.allocated_size() < 360) points.reallocate(360);
    const f32 radius = 0.5f * static_cast<f32>(r.LowerRightCorner.Y - r.UpperLeftCorner.Y);
    const f32 rightX = static_cast<f32>(r.LowerRightCorner.X) - radius;
    const f32 rightY = static_cast<f32>(r.LowerRightCorner.Y) - radius;
    for (int j = 0; j < 180; ++j) {
        const f32 a = static_cast<f32>(j / kDegreesPerRadian);
        points.push_back(Vec(rightX + radius * std::sin(a), rightY + radius * std::cos(a)));
    }
    const f32 leftX = static_cast<f32>(r.UpperLeftCorner.X) + radius;
    const f32 leftY = static_cast<f32>(r.UpperLeftCorner.Y) + radius;
    for (int k = 0; k < 180; ++k) {
        const f32 a = static_cast<f32>(k / kDegreesPerRadian);
        points.push_back(Vec(leftX - radius * std::sin(a), leftY - radius * std::cos(a)));
    }
    // Points beyond the limit slide onto a vertical line instead of being removed, so the count
    // stays 360 and the shape ends in a straight cut. With a limit of 50 in the example above, the
    // whole right cap lands on X = 50.
    for (u32 i = 0; i < points.size(); ++i) points[i].X = std::min(points[i].X, xLimit);
}

// Lists the corners clockwise on screen from the upper left; the first one is not repeated at the
// end.
void rectOutlinePoints(Drawer2DPoints& points, const core::rect<f32>& r) {
    points.set_used(0);
    points.push_back(r.UpperLeftCorner);
    points.push_back(Vec(r.LowerRightCorner.X, r.UpperLeftCorner.Y));
    points.push_back(r.LowerRightCorner);
    points.push_back(Vec(r.UpperLeftCorner.X, r.LowerRightCorner.Y));
}

// Starts at the top and runs counter-clockwise on screen. Radius 10 around (0, 0) with 4 segments
// gives about (0, -10), (-10, 0), (0, 10) and (10, 0). Fewer than three segments leave the list
// empty, which also keeps zero out of the division.
void circlePoints(Drawer2DPoints& points, Vec centre, f32 radius, s32 segments) {
    points.set_used(0);
    if (segments < 3) return;
    const double step = 6.283185308 / segments;
    for (s32 i = 0; i < segments; ++i) {
        const double a = i * step;
        points.push_back(
            Vec(static_cast<f32>(centre.X - radius * std::sin(a)), static_cast<f32>(centre.Y - radius * std::cos(a))));
    }
}

// Angles are in degrees: 0 lies left of the centre, 90 above it, and growing angles run clockwise
// on screen. Both end points are placed exactly, and angleStep is an upper bound for the spacing
// between points, not the spacing itself.
void arcPoints(Drawer2DPoints& points, Vec centre, f32 radius, f32 startAngle, f32 endAngle, f32 angleStep) {
    points.set_used(0);
    // A step that is not positive, or so fine that the stroke could never be built, draws nothing
    // instead of looping or allocating without bound.
    if (!(angleStep > 0.f)) return;
    const double s = Angle0to360(startAngle);
    double e = Angle0to360(endAngle);
    // An arc that passes the zero angle is unwrapped so that the sweep is not negative: 350 to 10
    // becomes 350 to 370, a sweep of 20.
    if (s > e) e += 360.0;
    const double sweep = e - s;
    const double steps = std::trunc(sweep / angleStep);
    // The test comes before the cast because converting a double that does not fit into u32 is
    // undefined. Written as a negation, it also rejects a NaN that came in through the angles.
    if (!(steps < 65536.0)) return;
    const u32 h = static_cast<u32>(steps);
    points.reallocate(h + 2);
    const auto at = [&](double degrees) {
        const double a = degrees / kDegreesPerRadian;
        return Vec(static_cast<f32>(centre.X - radius * std::cos(a)),
                   static_cast<f32>(centre.Y - radius * std::sin(a)));
    };
    points.push_back(at(s));
    // The h inner points split the sweep into h + 1 equal parts. A sweep of 20 with a step of 5
    // gives h = 4, so the points lie 4 degrees apart: 350, 354, 358, 362, 366 and 370.
    for (u32 k = 1; k <= h; ++k) points.push_back(at(s + k * sweep / (h + 1)));
    points.push_back(at(e));
}

// The fill is inset by 30% of the shorter side, cut to whole pixels. A bar from (0, 0) to (200,
// 20) has a margin of 6 and an inner area from (6, 6) to (194, 14); progress 0.5 puts xLimit at
// 188 * 0.5 + 6 = 100.
RoundBarFill roundLoadingBarFill(const core::rect<s32>& r, f32 progress) {
    const s32 m = static_cast<s32>(std::min(r.getWidth(), r.getHeight()) * 0.3);
    RoundBarFill fill;
    fill.inner = core::rect<s32>(r.UpperLeftCorner.X + m, r.UpperLeftCorner.Y + m, r.LowerRightCorner.X - m,
                                 r.LowerRightCorner.Y - m);
    fill.xLimit = static_cast<s32>(fill.inner.getWidth() * clampProgress(progress) + fill.inner.UpperLeftCorner.X);
    return fill;
}

// Here the margin is 20% of the shorter side. A bar from (10, 10) to (110, 30) at progress 0.5 has
// a margin of 4 and is filled from (14, 14) to (60, 26). Zero progress gives a rectangle of no
// width.
core::rect<s32> loadingBarFill(const core::rect<s32>& r, f32 progress) {
    const s32 width = r.getWidth();
    const s32 m = static_cast<s32>(std::min(width, r.getHeight()) * 0.2);
    const s32 right = static_cast<s32>((width - 2 * m) * clampProgress(progress) + r.UpperLeftCorner.X + m);
    return core::rect<s32>(r.UpperLeftCorner.X + m, r.UpperLeftCorner.Y + m, right, r.LowerRightCorner.Y - m);
}

}  // namespace drawer2d

// The corners lie outside inner, so the drawn shape is larger than inner by cornerSize on each
// side. cornerTexFraction is the share of the texture, per axis, that one corner takes; the edges
// and the centre stretch what lies between.
void Drawer2D::fillRectWithCornerMeshBuffer(Drawer2DMeshBuffer* mb, const core::rect<f32>& inner, f32 cornerTexFraction,
                                            f32 cornerSize, video::ITexture* texture, video::SColor color) {
    if (!mb) return;
    mb->Material.BackfaceCulling = false;
    mb->Material.setTexture(0, texture);
    // Four corner quads give 16 vertices and 24 indices; the other five slices reuse those
    // vertices and add 30 indices, making 54.
    mb->Vertices.set_used(16);
    mb->Indices.set_used(54);

    const f32 a = cornerTexFraction;
    const f32 c = cornerSize;
    const Vec& ul = inner.UpperLeftCorner;
    const Vec& lr = inner.LowerRightCorner;
    using R = core::rect<f32>;
    drawer2d::fillRect(mb, 0, 0, R(ul.X - c, ul.Y - c, ul.X, ul.Y), R(0.f, 0.f, a, a), color);
    drawer2d::fillRect(mb, 4, 6, R(lr.X, ul.Y - c, lr.X + c, ul.Y), R(1.f - a, 0.f, 1.f, a), color);
    drawer2d::fillRect(mb, 8, 12, R(ul.X - c, lr.Y, ul.X, lr.Y + c), R(0.f, 1.f - a, a, 1.f), color);
    drawer2d::fillRect(mb, 12, 18, R(lr.X, lr.Y, lr.X + c, lr.Y + c), R(1.f - a, 1.f - a, 1.f, 1.f), color);

    // The edge bands and the centre between the corner quads.
    static const u16 joins[30] = {1, 6, 4, 1, 3,  6, 9, 14, 12, 9, 11, 14, 2, 9, 3,
                                  2, 8, 9, 6, 13, 7, 6, 12, 13, 3, 12, 6,  3, 9, 12};
    // The numbers in joins rely on the order of the corner quads above and on fillRect's vertex
    // order. The corners of inner, for example, are vertices 3, 6, 9 and 12, which form the
    // centre.
    std::copy(joins, joins + 30, mb->Indices.pointer() + 24);
    mb->setDirty();
    mb->recalculateBoundingBox();
}

// Without a usable plain inside, one textured nine-slice mesh is drawn. Otherwise there are two
// draws, a textured ring and then an untextured middle in plain->color.
void Drawer2D::drawRectWithCorner(const core::rect<f32>& inner, f32 cornerTexFraction, f32 cornerSize,
                                  video::ITexture* texture, video::SColor color, const core::rect<s32>* clip,
                                  const PlainInside* plain) {
    auto drawBuffer = [&] {
        if (clip)
            draw2DMeshBuffer(polygonBuffer, Vec(0.f, 0.f), Vec(1.f, 1.f), 0.f, Vec(0.f, 0.f), clip);
        else
            draw2DMeshBuffer(polygonBuffer);
    };
    // The buffer gets its own copy of the drawer's material, so the texture and culling changes
    // below do not reach material itself.
    polygonBuffer->Material = material;
    const f32 a = cornerTexFraction;
    // The inset must lie within the corner's texture share or the cell edges would run out of
    // order. The negated form sends a NaN inset to the ordinary path too, and a <= 0 must go there
    // because a is a divisor below.
    if (!plain || !(plain->texInset.X >= 0.f && plain->texInset.X <= a && plain->texInset.Y >= 0.f &&
                    plain->texInset.Y <= a) ||
        inner.getWidth() <= 0.f || inner.getHeight() <= 0.f || a <= 0.f) {
        fillRectWithCornerMeshBuffer(polygonBuffer, inner, cornerTexFraction, cornerSize, texture, color);
        drawBuffer();
        return;
    }
    // The nine slices cut once more where the band ends: five columns and rows of cells, the outer
    // ring of them textured, the nine inner ones plain. Every cell has its own corners, computed
    // from the same column and row values, so neighbouring cells meet edge to edge.
    const f32 c = cornerSize;
    const Vec& ul = inner.UpperLeftCorner;
    const Vec& lr = inner.LowerRightCorner;
    const f32 bu = plain->texInset.X, bv = plain->texInset.Y;
    // The texture inset is scaled to the corner's size on screen. With a = 0.25, an inset of 0.1
    // and c = 20, the cuts fall at ul.X - 12 and lr.X + 12, matching texture positions 0.1 and
    // 0.9.
    const f32 xs[6] = {ul.X - c, ul.X - c + c * (bu / a), ul.X, lr.X, lr.X + c * ((a - bu) / a), lr.X + c};
    const f32 ys[6] = {ul.Y - c, ul.Y - c + c * (bv / a), ul.Y, lr.Y, lr.Y + c * ((a - bv) / a), lr.Y + c};
    const f32 us[6] = {0.f, bu, a, 1.f - a, 1.f - bu, 1.f};
    const f32 vs[6] = {0.f, bv, a, 1.f - a, 1.f - bv, 1.f};
    auto fillCells = [&](bool ring, video::SColor cellColor) {
        const u32 cells = ring ? 16u : 9u;
        polygonBuffer->Vertices.set_used(4 * cells);
        polygonBuffer->Indices.set_used(6 * cells);
        s32 n = 0;
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 5; ++col) {
                const bool outer = row == 0 || row == 4 || col == 0 || col == 4;
                if (outer != ring) continue;
                drawer2d::fillRect(polygonBuffer, 4 * n, 6 * n, core::rect<f32>(xs[col], ys[row], xs[col + 1], ys[row + 1]),
                                   core::rect<f32>(us[col], vs[row], us[col + 1], vs[row + 1]), cellColor);
                // n counts only the cells that were kept, so the quads lie without gaps in the 16
                // or 9 places reserved.
                ++n;
            }
        polygonBuffer->setDirty();
        polygonBuffer->recalculateBoundingBox();
    };
    polygonBuffer->Material.BackfaceCulling = false;
    polygonBuffer->Material.setTexture(0, texture);
    fillCells(true, color);
    drawBuffer();
    // Both passes share polygonBuffer, so the ring has to be drawn before the texture is cleared
    // and the cells are refilled.
    polygonBuffer->Material.setTexture(0, nullptr);
    fillCells(false, plain->color);
    drawBuffer();
}

// shapePoints is a scratch list shared by the outline, circle, arc and round bar methods; each
// refills it just before use, so its contents must not be relied on across calls.
void Drawer2D::drawRectOutline(core::rect<f32> r, video::SColor color, f32 width, f32 texScale,
                               video::ITexture* texture, f32 innerFraction, bool joined) {
    drawer2d::rectOutlinePoints(shapePoints, r);
    drawPolygon(shapePoints, color, width, texScale, texture, true, innerFraction, joined);
}

void Drawer2D::drawRectOutline(core::rect<s32> r, video::SColor color, f32 width, f32 texScale,
                               video::ITexture* texture, f32 innerFraction, bool joined) {
    drawRectOutline(core::rect<f32>(static_cast<f32>(r.UpperLeftCorner.X), static_cast<f32>(r.UpperLeftCorner.Y),
                                    static_cast<f32>(r.LowerRightCorner.X), static_cast<f32>(r.LowerRightCorner.Y)),
                    color, width, texScale, texture, innerFraction, joined);
}

void Drawer2D::drawCircle(Vec centre, f32 radius, s32 segments, video::SColor color, f32 width, f32 texScale,
                          video::ITexture* texture, f32 innerFraction) {
    if (segments < 3) return;
    drawer2d::circlePoints(shapePoints, centre, radius, segments);
    drawPolygon(shapePoints, color, width, texScale, texture, true, innerFraction, true);
}

void Drawer2D::fillArcMeshBuffer(Drawer2DMeshBuffer* mb, video::ITexture* texture, Vec centre, f32 radius,
                                 f32 startAngle, f32 endAngle, f32 angleStep, video::SColor color, f32 width,
                                 f32 innerFraction, f32 texScale, bool joined, f32 aaValue) {
    drawer2d::arcPoints(shapePoints, centre, radius, startAngle, endAngle, angleStep);
    fillPolygonMeshBuffer(mb, shapePoints, color, width, texScale, texture, false, innerFraction, joined, aaValue);
}

void Drawer2D::drawArc(video::ITexture* texture, core::vector2d<s32> centre, f32 radius, f32 startAngle, f32 endAngle,
                       f32 angleStep, s32 width, f32 innerFraction) {
    polygonBuffer->Material = material;
    fillArcMeshBuffer(polygonBuffer, texture, Vec(static_cast<f32>(centre.X), static_cast<f32>(centre.Y)), radius,
                      startAngle, endAngle, angleStep, colors[0], static_cast<f32>(width), innerFraction, 0.01f, true,
                      0.1f);
    // arcPoints yields no points for a step it rejects, so an empty mesh is possible here and is
    // not drawn.
    if (polygonBuffer->getIndexCount() == 0) return;
    draw2DMeshBuffer(polygonBuffer);
}

void Drawer2D::drawRoundLoadingBar(const video::SColor& color, const core::rect<s32>& r, f32 progress, f32 width) {
    // With the right edge as the limit nothing is cut, so this is the full frame. It must be drawn
    // before the fill reuses shapePoints.
    drawer2d::calcRoundLoadingBar(shapePoints, r, static_cast<f32>(r.LowerRightCorner.X));
    drawPolygon(shapePoints, color, width, 0.01f, nullptr, true, 0.5f, true);

    const drawer2d::RoundBarFill fill = drawer2d::roundLoadingBarFill(r, progress);
    drawer2d::calcRoundLoadingBar(shapePoints, fill.inner, static_cast<f32>(fill.xLimit));
    // The solid material type applies to the fill alone; the previous one is put back so later
    // drawing is unaffected.
    const video::E_MATERIAL_TYPE saved = getMaterialType();
    setMaterialType(video::EMT_SOLID);
    drawFilledPolygon(shapePoints, color, Vec(0.f, 0.f), Vec(1.f, 1.f), nullptr, 1.f);
    setMaterialType(saved);
}

// Draws straight through the video driver, without Drawer2D's material or buffers; a null device
// or driver draws nothing.
void drawLoadingBar(IrrlichtDevice* device, const video::SColor& color, const core::rect<s32>& r, f32 progress) {
    video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr;
    if (!driver) return;
    driver->draw2DRectangleOutline(r, color);
    driver->draw2DRectangle(color, drawer2d::loadingBarFill(r, progress), nullptr);
}
