// Drawer2D strokes, filled polygons, point preparation and the stroke shader materials.
#include <CMeshBuffer.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <S3DVertex.h>

#include <algorithm>
#include <cmath>

#include "gui/Drawer2D.h"
#include "gui/Drawer2DCall.h"
#include "gui/Drawer2DRecording.h"
#include "gui/PolygonShaders.h"
#include "gui/FilledPolygonCache.h"

using namespace irr;

namespace {

using Vec = core::vector2d<f32>;

// Shared by every drawer of the device: the materials are registered with the driver once.
s32 polyMatType = video::EMT_TRANSPARENT_ALPHA_CHANNEL;
// Same marker scheme as polyMatType: while it holds EMT_TRANSPARENT_ALPHA_CHANNEL, untextured
// strokes draw as plain alpha-blended geometry.
s32 polyMatNoTexType = video::EMT_TRANSPARENT_ALPHA_CHANNEL;
// Static objects keep their own reference, so the engine's grab and drop never delete them.
PolyShaderCallback pcbk;
PolyShaderWithTextureCallback pwtcbk;

// Indices are 16 bits wide, so 65536 vertices, numbered 0 to 65535, is the most one buffer can
// address.
constexpr u32 kMaxStrokeVertices = 65536;
// Longest miter: the width over sin(22.5 degrees).
constexpr f32 kMiterLimit = 2.6131258f;

f32 length(const Vec& v) {
    return std::sqrt(v.X * v.X + v.Y * v.Y);
}

// Unit vector, or the zero vector for a zero input.
Vec unit(const Vec& v) {
    const f32 l = length(v);
    return l > 0.f ? Vec(v.X / l, v.Y / l) : Vec(0.f, 0.f);
}

// The right-hand side of a direction on screen (y down).
Vec perp(const Vec& v) {
    return Vec(-v.Y, v.X);
}

f32 dot(const Vec& a, const Vec& b) {
    return a.X * b.X + a.Y * b.Y;
}

// Offset from prepared point i to the stroke's edge on its right-hand side, w long across the
// path: mitred at corners, the miter capped.
Vec strokeOffset(const Drawer2DPoints& pts, u32 i, f32 w, bool closed) {
    // Needs at least two points. An open path's ends have one segment and take its plain normal;
    // every other point looks at both neighbours, wrapping round by modulo when the path is
    // closed.
    const u32 n = pts.size();
    const Vec& p = pts[i];
    if (!closed && i == 0) return perp(unit(pts[1] - p)) * w;
    if (!closed && i == n - 1) return perp(unit(p - pts[n - 2])) * w;
    const Vec d1 = unit(p - pts[(i + n - 1) % n]);
    const Vec d2 = unit(pts[(i + 1) % n] - p);
    // Sine of the turn, positive when the path turns right on screen. Above 0.1 in size (about 5.7
    // degrees) the two offset edges are intersected: going right and then down with w = 2 gives
    // (-2, 2), which is 2 away from both segments. Nearer to zero the division by h would be
    // unstable, so the averaged normal is used; for a gentle bend it is only about 0.1 percent
    // shorter than the true miter.
    const f32 h = d1.X * d2.Y - d1.Y * d2.X;
    Vec o;
    if (std::fabs(h) > 0.1f) {
        const f32 s = w * (1.f - dot(d1, d2)) / -h;
        o = perp(d2) * w - d2 * s;
    } else {
        o = unit(perp(d1 + d2)) * w;
    }
    const f32 l = length(o);
    // A miter is w / cos(turn / 2) long, so the cap takes effect at turns beyond 135 degrees and
    // keeps a sharp tip from shooting far out.
    if (l > w * kMiterLimit) o *= (w * kMiterLimit) / l;
    return o;
}

video::S3DVertex strokeVertex(const Vec& p, video::SColor color, f32 u, f32 v) {
    return video::S3DVertex(p.X, p.Y, 1.f, 0.f, 0.f, -1.f, color, u, v);
}

}  // namespace

// Setting the types back to EMT_TRANSPARENT_ALPHA_CHANNEL is what makes setupPolygonShaders
// register the materials again; a number kept from the old device would mean nothing to the new
// driver.
void Drawer2D::initStaticVars() {
    Camera2DParameterCalculator::initStaticVars();
    polyMatType = video::EMT_TRANSPARENT_ALPHA_CHANNEL;
    polyMatNoTexType = video::EMT_TRANSPARENT_ALPHA_CHANNEL;
    pcbk.clear();
    pwtcbk.clear();
}

void Drawer2D::setupPolygonShaders() {
    // polyMatType doubles as the "already registered" flag for both materials, so a second drawer
    // of the same device leaves here. On other drivers it keeps its value and strokes fall back to
    // alpha blending.
    if (!driver || polyMatType != video::EMT_TRANSPARENT_ALPHA_CHANNEL) return;
    const video::E_DRIVER_TYPE type = driver->getDriverType();
    if (type != video::EDT_OPENGL && type != static_cast<video::E_DRIVER_TYPE>(7)) return;  // 7: OpenGL ES 2
    video::IGPUProgrammingServices* services = driver->getGPUProgrammingServices();
    if (!services) return;
    pcbk.init(device);
    pwtcbk.init(device);
    // Both materials share one fragment source; the define has to stand in front of it to select
    // the untextured variant.
    const core::stringc noTexture = core::stringc(polyshaders::noTextureDefine()) + polyshaders::fragmentSource();
    polyMatType = addShaderMaterial(device, {"stroke", polyshaders::vertexSource(), polyshaders::fragmentSource(), &pwtcbk,
                                             video::EMT_TRANSPARENT_ALPHA_CHANNEL, video::EMT_TRANSPARENT_ALPHA_CHANNEL});
    polyMatNoTexType = addShaderMaterial(device, {"stroke without texture", polyshaders::vertexSource(), noTexture.c_str(),
                                                  &pcbk, video::EMT_TRANSPARENT_ALPHA_CHANNEL,
                                                  video::EMT_TRANSPARENT_ALPHA_CHANNEL});
}

// The two arrays must be different objects, because out is emptied before in is read. Each kept
// point is compared with prev, the last point kept or added, so a run of tiny steps still yields a
// point once it has moved far enough.
void preprocessPoly(const Drawer2DPoints& in, Drawer2DPoints& out, f32 width, f32 innerFraction, bool closed) {
    const f32 d = std::min(0.99f, std::max(0.01f, innerFraction));
    out.set_used(0);
    const u32 n = in.size();
    if (n < 2) return;
    // An input point adds at most three output points, so this reserve spares the loop any
    // reallocation.
    if (out.allocated_size() < 3 * n) out.reallocate(3 * n);

    const f32 minDistance = 0.01f * width;
    Vec prev;
    u32 i;
    if (closed) {
        // A closed path measures its first point against its last, so when the end repeats the
        // start, the first copy is dropped.
        prev = in[n - 1];
        i = 0;
    } else {
        out.push_back(in[0]);
        prev = in[0];
        i = 1;
    }
    for (; i < n; ++i) {
        const Vec p = in[i];
        const f32 toPrev = length(p - prev);
        // Written as a negated comparison so that a NaN distance also drops the point.
        if (!(toPrev > minDistance)) continue;
        if (!closed && i == n - 1) {
            out.push_back(p);
            prev = p;
            continue;
        }
        const Vec next = in[(i + 1) % n];
        const Vec a = unit(prev - p);
        const Vec b = unit(next - p);
        // Corners of 90 degrees or more (a cosine not above 0) are never split: most points of a
        // path are such, and they need no arc cosine. Rounding can push a hairpin's cosine past 1.
        const f32 cosine = dot(a, b);
        const f32 angle = cosine > 0.f ? std::acos(std::min(1.f, cosine)) : 0.f;
        if (!(cosine > 0.f) || !(angle / 2.f < 0.785398163397448f)) {
            out.push_back(p);
            prev = p;
            continue;
        }
        // Sharp corner: the stroke's edges on the inside of the turn meet M from the corner.
        const f32 inside = a.X * b.Y - a.Y * b.X > 0.f ? d * width : (1.f - d) * width;
        // Distance along both segments at which the inner edges meet. A 60 degree corner with
        // width 10 and d = 0.5 has 5 pixels inside, so m = 5 / tan(30) = 8.66. In an exact hairpin
        // m becomes infinite, fits no segment, and the corner stays unsplit.
        f32 m = inside / std::tan(angle / 2.f);
        f32 nearest;
        if (m < 0.0001f) {
            m = 0.0001f;
            nearest = 0.0002f;
        } else {
            nearest = m + 0.0001f;
        }
        // The extra point must lie strictly within the segment behind the corner; otherwise it
        // would fall behind prev and the path would fold back on itself.
        if (nearest < toPrev) {
            out.push_back(p + a * m);
            out.push_back(p);
            const f32 toNext = length(p - next);
            if (nearest < toNext) {
                prev = p + b * m;
                out.push_back(prev);
            } else if (toNext > minDistance) {
                // The segment ahead is too short to hold the extra point, so its end takes that
                // role. Skipping it with ++i means its own corner is not examined.
                out.push_back(next);
                prev = next;
                ++i;
            } else {
                // The next point practically coincides with p; with prev at p, the distance test
                // drops it in the next round.
                prev = p;
            }
        } else {
            out.push_back(p);
            prev = p;
        }
    }
}

// Works in one pass with a write position, kept, that never overtakes the read position j. A
// closed outline can end up empty, for instance when all its points coincide.
void optimizePolygon(Drawer2DPoints& points, f32 tolerance, bool closed) {
    const u32 n = points.size();
    if (n < 3) return;
    // Kept points move to the front; the originals still needed later are copied first.
    const Vec firstPoint = points[0];
    const Vec lastPoint = points[n - 1];
    const u32 first = closed ? 0 : 1;
    const u32 last = closed ? n - 1 : n - 2;

    const auto removable = [tolerance](const Vec& prev, const Vec& p, const Vec& next) {
        const double ax = static_cast<double>(prev.X) - p.X, ay = static_cast<double>(prev.Y) - p.Y;
        const double bx = static_cast<double>(next.X) - p.X, by = static_cast<double>(next.Y) - p.Y;
        const double g = std::sqrt(ax * ax + ay * ay) * std::sqrt(bx * bx + by * by);
        // A point lying on a neighbour has no usable angle, and dividing by g would fail, so it
        // goes at once.
        if (g < 0.001 * tolerance || g < 0.000001) return true;
        const double t = std::acos(std::min(1.0, std::max(-1.0, (ax * bx + ay * by) / g)));
        const double area = 0.5 * std::fabs(ax * by - ay * bx);
        return tolerance > area * std::tan(t / 2.0);
    };
    // Writing can overwrite slot 0 while a closed outline still needs the original first point as
    // the successor of its last one, hence the saved copies. Slots from j onwards are still
    // untouched.
    const auto original = [&](u32 index) {
        return index == 0 ? firstPoint : index == n - 1 ? lastPoint : points[index];
    };

    u32 kept = closed ? 0 : 1;  // an open path keeps its first point in place
    for (u32 j = first; j <= last; ++j) {
        const Vec p = original(j);
        const Vec next = original((j + 1) % n);
        const Vec prev = kept > 0 ? points[kept - 1] : lastPoint;
        if (!removable(prev, p, next)) {
            points[kept++] = p;
            continue;
        }
        // Without p, earlier kept points may have become removable too.
        while (kept > first) {
            const Vec q = points[kept - 1];
            const Vec qPrev = kept >= 2 ? points[kept - 2] : lastPoint;
            if (!removable(qPrev, q, next)) break;
            --kept;
        }
    }
    // The loop stopped before the end point of an open path, so it is appended here untested.
    if (!closed) points[kept++] = lastPoint;
    points.set_used(kept);
}

void Drawer2D::fillPolygonMeshBuffer(Drawer2DMeshBuffer* mb, const Drawer2DPoints& points, video::SColor color,
                                     f32 width, f32 texScale, video::ITexture* texture, bool closed, f32 innerFraction,
                                     bool joined, f32 aaValue) {
    // Overwrites the member polygonPoints with the prepared path, so that array must not be passed
    // as points. Of the material only culling, texture 0, type and Shininess are set; the rest
    // stays as the caller left it.
    if (!mb) return;
    mb->Material.BackfaceCulling = false;
    mb->Material.setTexture(0, texture);
    mb->Material.MaterialType = overridePolygonMaterial
                                    ? overridePolygonMaterialType
                                    : static_cast<video::E_MATERIAL_TYPE>(texture ? polyMatType : polyMatNoTexType);
    // Shininess is the field that carries the edge fade to the stroke material.
    mb->Material.Shininess = aaValue;

    preprocessPoly(points, polygonPoints, width, innerFraction, closed);
    const u32 n = polygonPoints.size();
    // Joined strips have two vertices per point, plus a closing pair when closed. Separate quads
    // have four per segment; an open path gets two spare slots on top, so 3 points give 10
    // vertices, of which the 2 quads use 0 to 7.
    const u32 vertexCount = joined ? (closed ? 2 * n + 2 : 2 * n) : (closed ? 4 * n : 4 * n - 2);
    if (n < 2 || vertexCount > kMaxStrokeVertices) {
        mb->Vertices.set_used(0);
        mb->Indices.set_used(0);
        mb->setDirty();
        mb->recalculateBoundingBox();
        return;
    }
    const Drawer2DPoints& pts = polygonPoints;
    const f32 f = innerFraction;
    const u32 quads = closed ? n : n - 1;
    mb->Vertices.set_used(vertexCount);
    mb->Indices.set_used(quads * 6);
    video::S3DVertex* v = mb->Vertices.pointer();
    u16* idx = mb->Indices.pointer();

    f32 pathLength = 0.f;  // along the prepared points up to point i
    for (u32 i = 0; i < n; ++i) {
        if (i > 0) pathLength += length(pts[i] - pts[i - 1]);
        // The offset spans the full width and is then shared out: with width 4 and f = 0.25 a
        // straight stretch reaches 1 pixel to the left and 3 to the right.
        const Vec o = strokeOffset(pts, i, width, closed);
        const Vec left = pts[i] - o * f;
        const Vec right = pts[i] + o * (1.f - f);
        if (joined) {
            v[2 * i] = strokeVertex(left, color, pathLength * texScale, 0.f);
            v[2 * i + 1] = strokeVertex(right, color, pathLength * texScale, 1.f);
            continue;
        }
        // Separate quads: u is measured along each segment, so a pattern is not sheared where
        // the mitred ends of two segments meet.
        const Vec d1 = i > 0 || closed ? unit(pts[i] - pts[(i + n - 1) % n]) : unit(pts[1] - pts[0]);
        const Vec d2 = i + 1 < n || closed ? unit(pts[(i + 1) % n] - pts[i]) : d1;
        // Each point ends one quad and starts the next, so it writes two pairs. The modulo puts
        // point 0's ending pair at the end of the array: for a closed path that is the end of the
        // last quad, for an open one the spare slots, which the last point's starting pair
        // overwrites.
        const u32 in0 = (4 * i + vertexCount - 2) % vertexCount;
        const u32 in1 = (4 * i + vertexCount - 1) % vertexCount;
        // Projecting the mitred corner onto the segment gives its true u. In a right-angle right
        // turn with width 2 and f = 0.5, the left corner lies 1 pixel beyond the path length and
        // the right one 1 pixel short of it.
        v[in0] = strokeVertex(left, color, (pathLength + dot(left - pts[i], d1)) * texScale, 0.f);
        v[in1] = strokeVertex(right, color, (pathLength + dot(right - pts[i], d1)) * texScale, 1.f);
        v[(4 * i) % vertexCount] = strokeVertex(left, color, (pathLength + dot(left - pts[i], d2)) * texScale, 0.f);
        v[(4 * i + 1) % vertexCount] =
            strokeVertex(right, color, (pathLength + dot(right - pts[i], d2)) * texScale, 1.f);
    }
    if (closed) {
        const f32 closedLength = pathLength + length(pts[0] - pts[n - 1]);
        if (joined) {
            // The closing pair repeats point 0's position but needs u at the full length; sharing
            // vertices 0 and 1 would run the texture backwards over the last segment.
            v[2 * n] = v[0];
            v[2 * n + 1] = v[1];
            v[2 * n].TCoords.X = v[2 * n + 1].TCoords.X = closedLength * texScale;
        } else {
            // Point 0's ending pair was written with a path length of 0, so the whole length is
            // added now.
            v[4 * n - 2].TCoords.X += closedLength * texScale;
            v[4 * n - 1].TCoords.X += closedLength * texScale;
        }
    }
    // Quad k runs from the pair that starts its segment to the pair two vertices further on.
    const u32 stride = joined ? 2 : 4;
    // The vertex limit checked above guarantees that these casts lose nothing.
    for (u32 k = 0; k < quads; ++k) {
        const u16 s = static_cast<u16>(stride * k);
        const u16 e = static_cast<u16>(stride * k + 2);
        u16* q = idx + 6 * k;
        q[0] = s;
        q[1] = e;
        q[2] = static_cast<u16>(e + 1);
        q[3] = s;
        q[4] = static_cast<u16>(e + 1);
        q[5] = static_cast<u16>(s + 1);
    }
    mb->setDirty();
    mb->recalculateBoundingBox();
}

void Drawer2D::drawPolygon(const Drawer2DPoints& points, video::SColor color, f32 width, f32 texScale,
                           video::ITexture* texture, bool closed, f32 innerFraction, bool joined) {
    drawer2drecording::Scope scope;
    if (recorder && scope.outer) {
        Drawer2DCall call;
        call.kind = Drawer2DCall::DRAW_POLYGON;
        call.texture = texture;
        call.color = color;
        call.points.assign(points.const_pointer(), points.const_pointer() + points.size());
        call.width = width;
        call.centre = innerFraction;
        call.texScale = texScale;
        call.closed = closed;
        call.joined = joined;
        drawer2drecording::report(call);
    }
    // The copy must come before the fill, which replaces the stroke's own fields; the other way
    // round would wipe out its texture and type.
    polygonBuffer->Material = material;
    fillPolygonMeshBuffer(polygonBuffer, points, color, width, texScale, texture, closed, innerFraction, joined,
                          defaultPolygonAAValue);
    if (polygonBuffer->getIndexCount() == 0) return;
    draw2DMeshBuffer(polygonBuffer);
}

void Drawer2D::drawFilledPolygon(const Drawer2DPoints& points, video::SColor color, core::vector2d<f32> texOrigin,
                                 core::vector2d<f32> texEnd, video::ITexture* texture, f32 texScale) {
    drawer2drecording::Scope scope;
    if (recorder && scope.outer) {
        Drawer2DCall call;
        call.kind = Drawer2DCall::DRAW_FILLED_POLYGON;
        call.texture = texture;
        call.color = color;
        call.points.assign(points.const_pointer(), points.const_pointer() + points.size());
        call.texOrigin = texOrigin;
        call.texEnd = texEnd;
        call.texScale = texScale;
        drawer2drecording::report(call);
    }
    // Checked after reporting, so a recorder sees the call even when there is no driver.
    if (!driver) return;
    // Installed once for all buffers of the outline, which is why the loop calls renderMeshBuffer
    // directly.
    camera.set2DTransforms(device, nullptr, false);
    // Partial results (an outline that is not simple) are drawn as far as they go.
    for (Drawer2DMeshBuffer* mb : filledPolygons->buffersFor(points, color, texOrigin, texEnd, texScale)) {
        // The buffers outlive this call in the cache, so the material is set afresh for each draw
        // and follows the drawer's current state.
        mb->Material = material;
        mb->Material.BackfaceCulling = false;
        mb->Material.setTexture(0, texture);
        renderMeshBuffer(mb);
    }
    if (autoResetTransforms) Camera2DParameterCalculator::reset2DTransforms(device);
}
