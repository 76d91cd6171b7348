// Building the stroke of a 5,000-point polyline (mitred joins, miter limit, sharp-corner splitting,
// texture u along the path) on the engine's null device, where the render step draws nothing.
// Peer: a naive per-segment quad build (a perpendicular offset per segment, no joins), the least
// work any stroke must do. Filled polygons are measured in bench_triangulate.
#include <CMeshBuffer.h>
#include <IrrlichtDevice.h>
#include <benchmark/benchmark.h>
#include <irrlicht.h>

#include <cmath>
#include <cstdint>

#include "gui/Drawer2D.h"

namespace {

using namespace irr;

// A wavy path across a chart: gentle bends and now and then a sharp zig-zag.
Drawer2DPoints makePolyline(int n) {
    Drawer2DPoints p;
    uint32_t s = 11;
    for (int i = 0; i < n; ++i) {
        s = s * 1664525u + 1013904223u;
        const f32 jitter = (s >> 28) == 0 ? 15.f : 0.f;
        p.push_back(core::vector2df(static_cast<f32>(i) * 0.5f, 300.f + 100.f * std::sin(i * 0.01f) + jitter));
    }
    return p;
}

struct NullDrawer {
    NullDrawer() {
        device = createDevice(video::EDT_NULL, core::dimension2d<u32>(1280, 720));
        Drawer2D::initStaticVars();
        drawer = new Drawer2D(device);
    }
    ~NullDrawer() {
        delete drawer;
        device->drop();
    }
    IrrlichtDevice* device;
    Drawer2D* drawer;
};

void BM_StrokeFill(benchmark::State& state) {
    NullDrawer d;
    const Drawer2DPoints path = makePolyline(static_cast<int>(state.range(0)));
    scene::CMeshBuffer<video::S3DVertex> buffer;
    for (auto _ : state) {
        d.drawer->fillPolygonMeshBuffer(&buffer, path, video::SColor(0xFFFF0000), 6.f, 0.01f, nullptr, false, 0.5f,
                                        true, 0.1f);
        benchmark::DoNotOptimize(buffer.Vertices.const_pointer());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StrokeFill)->Arg(5000);

void BM_PeerNaiveSegmentQuads(benchmark::State& state) {
    const Drawer2DPoints path = makePolyline(static_cast<int>(state.range(0)));
    scene::CMeshBuffer<video::S3DVertex> buffer;
    const f32 half = 3.f;
    for (auto _ : state) {
        const u32 segments = path.size() - 1;
        buffer.Vertices.set_used(segments * 4);
        buffer.Indices.set_used(segments * 6);
        for (u32 k = 0; k < segments; ++k) {
            core::vector2df d = path[k + 1] - path[k];
            d.normalize();
            const core::vector2df o(-d.Y * half, d.X * half);
            const core::vector2df c[4] = {path[k] - o, path[k] + o, path[k + 1] - o, path[k + 1] + o};
            for (u32 j = 0; j < 4; ++j)
                buffer.Vertices[4 * k + j] = video::S3DVertex(c[j].X, c[j].Y, 1.f, 0.f, 0.f, -1.f,
                                                              video::SColor(0xFFFF0000), 0.f, j & 1 ? 1.f : 0.f);
            const u16 v = static_cast<u16>(4 * k);
            const u16 q[6] = {v, static_cast<u16>(v + 2), static_cast<u16>(v + 3),
                              v, static_cast<u16>(v + 3), static_cast<u16>(v + 1)};
            for (u32 j = 0; j < 6; ++j) buffer.Indices[6 * k + j] = q[j];
        }
        benchmark::DoNotOptimize(buffer.Vertices.const_pointer());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PeerNaiveSegmentQuads)->Arg(5000);

}  // namespace

BENCHMARK_MAIN();
