// The procedure manager's work for the 3D view and the side view.
// - One pass of the tunnel builder over a course of 600 segments of 800 m: 500 gates ahead and
//   the gates behind the aircraft, transformed copies of the 48-vertex gate. Budget: 50 ms on
//   its own thread, with no heap allocation (the "allocs" counter). Peer: copying as many
//   vertices.
// - Painting the side view's 1024 x 256 height profile from an answered request
//   (OnPointCallResult, on the null driver). Budget: 3.6 ms, a tenth of the 36 ms frame. Peer:
//   filling the same image with one colour.
// - The airports within 10 km of a 50-leg plan across the demo chart's 5,210 airports. Budget:
//   one 36 ms frame. Peer: a brute-force distance scan of every airport against every leg.
#include <S3DVertex.h>
#include <SMesh.h>
#include <SMeshBuffer.h>
#include <benchmark/benchmark.h>

#include <IImage.h>
#include <IVideoDriver.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "CountingNew.h"
#include "TestPaths.h"
#include "chart/AirportElement.h"
#include "chart/ExtendedChart.h"
#include "chart/area/AreaTree.h"
#include "common/mathUtils.h"
#include "procedures/DirectProcedure.h"
#include "procedures/ProcedureManager.h"
#include "procedures/ProcedureTunnel.h"
#include "tests/procedures/PlanTestKit.h"

namespace {

const ChartPosition origin{11.5, 48.2};

CourseList longCourse() {
    CourseList course;
    for (int i = 0; i <= 600; ++i) {
        CourseElement e;
        e.position = Vector3df642ChartPosition(origin, {0.0, 0.0, -240000.0 + 800.0 * i});
        e.altitude = 1000.0;
        course.push_back(e);
    }
    return course;
}

void BM_TunnelPass(benchmark::State& state) {
    const CourseList course = longCourse();
    ProcedureTunnel tunnel(nullptr, false);
    tunnel.handOver(&course, true, origin, 1000.0);
    tunnel.runPass();
    // Alternating positions 30 km apart: every pass rebuilds.
    const ChartPosition places[2] = {origin, Vector3df642ChartPosition(origin, {0.0, 0.0, 30000.0})};
    int which = 0;
    const unsigned long long before = allocations::count.load();
    for (auto _ : state) {
        tunnel.handOver(nullptr, true, places[which ^= 1], 1000.0);
        benchmark::DoNotOptimize(tunnel.runPass());
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocations::count.load() - before), benchmark::Counter::kAvgIterations);
    tunnel.handOver(nullptr, true, origin, 1000.0);
    state.counters["vertices"] = static_cast<double>(tunnel.getActiveMesh()->getMeshBuffer(0)->getVertexCount() +
                                                     tunnel.getActiveMesh()->getMeshBuffer(1)->getVertexCount());
}
BENCHMARK(BM_TunnelPass)->Unit(benchmark::kMillisecond);

void BM_TunnelPass_VertexCopyPeer(benchmark::State& state) {
    // As many vertices as a pass writes: 500 gates ahead and 300 behind, 48 each.
    const std::vector<irr::video::S3DVertex> source(800 * 48);
    std::vector<irr::video::S3DVertex> destination(source.size());
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), source.size() * sizeof(irr::video::S3DVertex));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TunnelPass_VertexCopyPeer)->Unit(benchmark::kMillisecond);

struct NullApp {
    ChartTestApp app;
    std::unique_ptr<ProcedureManager> manager = std::make_unique<ProcedureManager>(app.context.get());
};

void BM_SideTexture(benchmark::State& state) {
    NullApp null;
    for (auto _ : state) {
        state.PauseTiming();
        auto* call = new PointCall(null.manager.get(), 1024, 1.0, 100000.0);
        for (unsigned i = 0; i < 1024; ++i) call->heights[i] = static_cast<float>(500.0 + 400.0 * std::sin(i * 0.01));
        call->minHeight = 100.0f;
        call->maxHeight = 900.0f;
        state.ResumeTiming();
        null.manager->OnPointCallResult(call);
    }
}
BENCHMARK(BM_SideTexture)->Unit(benchmark::kMillisecond);

void BM_SideTexture_FillPeer(benchmark::State& state) {
    NullApp null;
    irr::video::IVideoDriver* driver = null.app.device->getVideoDriver();
    for (auto _ : state) {
        irr::video::IImage* image = driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2du(1024, 256));
        image->fill(irr::video::SColor(0xFF336699));
        benchmark::DoNotOptimize(image->lock());
        image->unlock();
        image->drop();
    }
}
BENCHMARK(BM_SideTexture_FillPeer)->Unit(benchmark::kMillisecond);

// One straight leg.
class Leg : public DirectProcedure {
public:
    Leg(const ChartPosition& from, const ChartPosition& to) : DirectProcedure(to, nullptr) {
        const double bearing = calcBearing2(from, to);
        courseList = {CourseElement{from, 1000.0, bearing, false}, CourseElement{to, 1000.0, bearing, false}};
    }
};

// The demo chart in a scratch application folder, and a 50-leg plan zigzagging over Europe.
struct DemoRoute {
    DemoRoute() {
        namespace fs = std::filesystem;
        app.dir.write("data/data.ini", "Vendor = Vantora\n");
        const std::string source = testpaths::sourceDir() + "/data/demo/chart";
        fs::copy(source + "/demo.sci", app.dir / "ChartData/demo.sci");
        fs::copy(source + "/demo", app.dir / "ChartData/demo", fs::copy_options::recursive);
        chart = std::make_unique<ExtendedChart>(app.context.get(), true, nullptr, 100000, 80);
        screen.chart = chart.get();
        app.context->screen = &screen;
        manager = std::make_unique<ProcedureManager>(app.context.get());
        for (int leg = 0; leg < 50; ++leg) {
            const ChartPosition from{2.0 + 0.4 * leg, leg % 2 == 0 ? 45.0 : 50.0};
            const ChartPosition to{2.4 + 0.4 * leg, leg % 2 == 0 ? 50.0 : 45.0};
            manager->addProcedure(new Leg(from, to));
        }
        manager->setCurrentProcedure(0);
    }
    ~DemoRoute() {
        manager.reset();
        app.context->screen = nullptr;
    }
    ChartTestApp app;
    plantestkit::RecordingScreen screen;
    std::unique_ptr<ExtendedChart> chart;
    std::unique_ptr<ProcedureManager> manager;
};

void BM_AirportsInCorridor(benchmark::State& state) {
    DemoRoute route;
    size_t found = 0;
    for (auto _ : state) found = route.manager->findAirportsInCorridor(10000.0, false, false, false, false, false).size();
    state.counters["airports"] = static_cast<double>(found);
}
BENCHMARK(BM_AirportsInCorridor)->Unit(benchmark::kMillisecond);

void BM_AirportsInCorridor_BruteForcePeer(benchmark::State& state) {
    DemoRoute route;
    std::vector<ChartPosition> airports;
    for (int id = 0; id < route.chart->getStaticElementCount(); ++id)
        if (IChartElement* e = route.chart->getChartElement(id); e != nullptr && e->getType() == IChartElement::AIRPORT)
            airports.push_back(e->getPosition());
    size_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (const ChartPosition& airport : airports) {
            double nearest = 1e12;
            for (IProcedure* p : route.manager->getProcedures()) {
                const CourseList& c = p->getCourseList();
                const auto b = ChartPosition2Vector3df64(c[0].position, c[1].position, 0.0, 10000.0);
                const auto a = ChartPosition2Vector3df64(c[0].position, airport, 0.0, 10000.0);
                const double t = std::clamp((a.X * b.X + a.Z * b.Z) / (b.X * b.X + b.Z * b.Z), 0.0, 1.0);
                nearest = std::min(nearest, std::hypot(a.X - b.X * t, a.Z - b.Z * t));
            }
            if (nearest <= 5000.0) ++found;
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["airports"] = static_cast<double>(found);
}
BENCHMARK(BM_AirportsInCorridor_BruteForcePeer)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
