// Triangulating outlines of 1,000, 10,000 and 60,000 corners: a star (every other corner pulled
// in), a noisy circle (13 % noise in the radius) and a regular polygon (convex).
// Ours: Triangulate::Indices, the plane sweep into monotone pieces.
// Peers, in the same run: the ear clipping that triangulated filled polygons before (a copy, kept
// here unchanged: O(n^2) and more), on the same outlines; and on the convex outline a fan from
// corner 0, the least work any triangulation must do.
//
// Filling a 10,000-corner noisy circle with Drawer2D::drawFilledPolygon in a frame, on the
// engine's null device (where the render step draws nothing): the same outline every frame (its
// triangles kept), and a new outline every frame (triangulated again).
// Peer: the frame as it was, triangulating by the old ear clipping into the 65,536 points reserved
// for it and writing one vertex per triangle corner every frame.
#include <CMeshBuffer.h>
#include <IrrlichtDevice.h>
#include <S3DVertex.h>
#include <benchmark/benchmark.h>
#include <irrlicht.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "common/Triangulate.h"
#include "gui/Drawer2D.h"

namespace {

using Contour = Triangulate::Contour;
using irr::core::vector2df;

Contour makeStar(int n) {
    Contour c;
    for (int i = 0; i < n; ++i) {
        const float r = (i % 2) ? 600.0f : 1000.0f;
        const float a = float(i) * 6.2831853f / float(n);
        c.push_back(vector2df(r * std::cos(a), r * std::sin(a)));
    }
    return c;
}

Contour makeNoisyCircle(int n) {
    Contour c;
    uint32_t s = 7;
    for (int i = 0; i < n; ++i) {
        s = s * 1664525u + 1013904223u;
        const float r = 1000.0f + float(s >> 24) * 0.5f;  // up to 13 % noise in the radius
        const float a = float(i) * 6.2831853f / float(n);
        c.push_back(vector2df(r * std::cos(a), r * std::sin(a)));
    }
    return c;
}

Contour makeConvex(int n) {
    Contour c;
    for (int i = 0; i < n; ++i) {
        const double a = double(i) * 6.283185307179586 / double(n);
        c.push_back(vector2df(float(1000.0 * std::cos(a)), float(1000.0 * std::sin(a))));
    }
    return c;
}

// --- the earlier ear clipping, unchanged ---
namespace old {

constexpr float kEpsilon = 1e-10f;

float Area(const Contour& contour) {
    const int n = static_cast<int>(contour.size());
    float sum = 0.0f;
    for (int p = n - 1, q = 0; q < n; p = q++) sum += contour[p].X * contour[q].Y - contour[q].X * contour[p].Y;
    return sum * 0.5f;
}

bool InsideTriangle(float Ax, float Ay, float Bx, float By, float Cx, float Cy, float Px, float Py) {
    const float aCrossBp = (Cx - Bx) * (Py - By) - (Cy - By) * (Px - Bx);
    const float cCrossAp = (Bx - Ax) * (Py - Ay) - (By - Ay) * (Px - Ax);
    const float bCrossCp = (Ax - Cx) * (Py - Cy) - (Ay - Cy) * (Px - Cx);
    return aCrossBp >= 0.0f && bCrossCp >= 0.0f && cCrossAp >= 0.0f;
}

bool Snip(const Contour& contour, int u, int v, int w, int n, const int* V) {
    const vector2df& A = contour[V[u]];
    const vector2df& B = contour[V[v]];
    const vector2df& C = contour[V[w]];
    if ((B.X - A.X) * (C.Y - A.Y) - (B.Y - A.Y) * (C.X - A.X) < kEpsilon) return false;
    for (int p = 0; p < n; ++p) {
        if (p == u || p == v || p == w) continue;
        const vector2df& P = contour[V[p]];
        if (InsideTriangle(A.X, A.Y, B.X, B.Y, C.X, C.Y, P.X, P.Y)) return false;
    }
    return true;
}

bool Process(const Contour& contour, Contour& result) {
    const int n = static_cast<int>(contour.size());
    if (n < 3) return false;
    std::vector<int> V(n);
    if (Area(contour) > 0.0f) {
        for (int i = 0; i < n; ++i) V[i] = i;
    } else {
        for (int i = 0; i < n; ++i) V[i] = (n - 1) - i;
    }
    int nv = n;
    int count = 2 * nv;
    for (int v = nv - 1; nv > 2;) {
        if (0 >= (count--)) return false;
        int u = v;
        if (nv <= u) u = 0;
        v = u + 1;
        if (nv <= v) v = 0;
        int w = v + 1;
        if (nv <= w) w = 0;
        if (Snip(contour, u, v, w, nv, V.data())) {
            if (result.allocated_size() - result.size() < 3) return false;
            result.push_back(contour[V[u]]);
            result.push_back(contour[V[v]]);
            result.push_back(contour[V[w]]);
            for (int s = v, t = v + 1; t < nv; ++s, ++t) V[s] = V[t];
            --nv;
            count = 2 * nv;
        }
    }
    return true;
}

}  // namespace old

template <Contour (*Make)(int)>
void BM_Sweep(benchmark::State& state) {
    const Contour poly = Make(int(state.range(0)));
    std::vector<irr::u32> triangles;
    for (auto _ : state) {
        if (!Triangulate::Indices(poly, triangles)) state.SkipWithError("not triangulated");
        benchmark::DoNotOptimize(triangles.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <Contour (*Make)(int)>
void BM_PeerOldEarClipping(benchmark::State& state) {
    const Contour poly = Make(int(state.range(0)));
    Contour result;
    result.reallocate(3 * poly.size());  // room for every triangle
    for (auto _ : state) {
        result.set_used(0);
        if (!old::Process(poly, result)) state.SkipWithError("not triangulated");
        benchmark::DoNotOptimize(result.pointer());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PeerFan(benchmark::State& state) {
    const Contour poly = makeConvex(int(state.range(0)));
    std::vector<irr::u32> triangles;
    triangles.reserve(3 * poly.size());
    for (auto _ : state) {
        triangles.clear();
        for (irr::u32 i = 1; i + 1 < poly.size(); ++i) {
            triangles.push_back(0);
            triangles.push_back(i);
            triangles.push_back(i + 1);
        }
        benchmark::DoNotOptimize(triangles.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

struct NullDrawer {
    NullDrawer() {
        device = irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2d<irr::u32>(1280, 720));
        Drawer2D::initStaticVars();
        drawer = new Drawer2D(device);
    }
    ~NullDrawer() {
        delete drawer;
        device->drop();
    }
    irr::IrrlichtDevice* device;
    Drawer2D* drawer;
};

void BM_FillSteadyFrame(benchmark::State& state) {
    NullDrawer d;
    const Contour polygon = makeNoisyCircle(int(state.range(0)));
    for (auto _ : state) d.drawer->drawFilledPolygon(polygon, irr::video::SColor(0xFF00FF00));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_FillChangingOutline(benchmark::State& state) {
    NullDrawer d;
    Contour polygon = makeNoisyCircle(int(state.range(0)));
    for (auto _ : state) {
        for (irr::u32 i = 0; i < polygon.size(); ++i) polygon[i].X += 1.f;  // moved by a pixel
        d.drawer->drawFilledPolygon(polygon, irr::video::SColor(0xFF00FF00));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PeerOldFillFrame(benchmark::State& state) {
    NullDrawer d;
    const Contour polygon = makeNoisyCircle(int(state.range(0)));
    Contour trianglePoints;
    trianglePoints.reallocate(65536);
    Drawer2DMeshBuffer buffer;
    buffer.Vertices.reallocate(65536);
    buffer.Indices.reallocate(65536);
    const irr::video::SColor color(0xFF00FF00);
    for (auto _ : state) {
        trianglePoints.set_used(0);
        old::Process(polygon, trianglePoints);
        const irr::u32 count = trianglePoints.size();
        buffer.Material = d.drawer->getMaterial();
        buffer.Vertices.set_used(count);
        buffer.Indices.set_used(count);
        for (irr::u32 i = 0; i < count; ++i) {
            const vector2df& p = trianglePoints[i];
            buffer.Vertices[i] = irr::video::S3DVertex(p.X, p.Y, 1.f, 0.f, 0.f, -1.f, color, p.X, p.Y);
            buffer.Indices[i] = static_cast<irr::u16>(i);
        }
        buffer.setDirty();
        d.drawer->draw2DMeshBuffer(&buffer);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

#define SIZES ->Arg(1000)->Arg(10000)->Arg(60000)->Unit(benchmark::kMillisecond)
BENCHMARK_TEMPLATE(BM_Sweep, makeStar) SIZES;
BENCHMARK_TEMPLATE(BM_PeerOldEarClipping, makeStar) SIZES;
BENCHMARK_TEMPLATE(BM_Sweep, makeNoisyCircle) SIZES;
BENCHMARK_TEMPLATE(BM_PeerOldEarClipping, makeNoisyCircle) SIZES;
BENCHMARK_TEMPLATE(BM_Sweep, makeConvex) SIZES;
BENCHMARK_TEMPLATE(BM_PeerOldEarClipping, makeConvex) SIZES;
BENCHMARK(BM_PeerFan) SIZES;
BENCHMARK(BM_FillSteadyFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillChangingOutline)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PeerOldFillFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
