// The procedures' course computation and per-frame guidance.
// - A 50-leg plan on a chart-fixture chart mixing every kind (direct-to, holding, intercept,
//   straight-in approach and traffic pattern) computed from the aircraft on, as the manager's
//   recomputation does. Budget: 3.6 ms, a tenth of the 36 ms frame. Peer: GeographicLib's
//   GeodesicLine on the same sphere making as many points.
// - insertShortest of a direct-to into that plan through the flight-plan manager, which tries
//   every place and recomputes the plan for each (51 recomputes). Budget: 250 ms. Peer: the
//   GeodesicLine peer above, 51 times over.
// - One frame's guidance along a course of 2,000 points (nearest point, steering target,
//   errors, warnings, end test). Budget: 0.36 ms, 1% of the frame, with no heap allocation
//   (the "allocs" counter). Peer: a brute-force nearest-segment scan over plain arrays.
#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicLine.hpp>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <list>
#include <memory>
#include <vector>

#include "CountingNew.h"
#include "chart/AirportElement.h"
#include "chart/ExtendedChart.h"
#include "common/mathUtils.h"
#include "fusion/Altitude_Data.h"
#include "fusion/Heading_Data.h"
#include "fusion/Position_Data.h"
#include "procedures/Approaches.h"
#include "procedures/DirectProcedure.h"
#include "procedures/HoldingProcedure.h"
#include "procedures/InterceptProcedure.h"
#include "procedures/ProcedureManager.h"
#include "tests/procedures/PlanTestKit.h"
#include "tools/chartfixture/ChartFixture.h"

namespace {

ChartPosition offset(const ChartPosition& reference, double east, double north) {
    return Vector3df642ChartPosition(reference, {east, 0.0, north});
}

// A chart database holding one sub-chart of one airport with one runway, which the approaches
// look up, written once per run.
struct AirportChart {
    AirportChart() {
        const auto written = chartfixture::writeSubChart(
            "ChartVersion = 1\nVendor = A\nAreaName = bench\nLocation = bench\n"
            "---\nType = AIRPORT\nIdent = EDXX\nName = Bench\nLong = 8.0\nLat = 48.0\nEle = 1000\n"
            "RunCnt = 1\nFreqCnt = 0\nAccuracy = 3\n"
            "[Run0]\nType = SOLID\nLen = 3000\nDir = 90\nName0 = 09\nName1 = 27\nAccuracy = 3\n",
            app.dir / "ChartData", "bench.sci");
        if (!written.ok) std::abort();
        chart = std::make_unique<ExtendedChart>(app.context.get(), false, nullptr, 100000, 80);
        const std::list<int> found = chart->getMatchingChartElements("EDXX", 1);
        if (found.empty() || dynamic_cast<AirportElement*>(chart->getChartElement(found.front())) == nullptr)
            std::abort();
        airport = found.front();
    }
    ChartTestApp app;
    std::unique_ptr<ExtendedChart> chart;
    int airport = -1;
};

AirportChart& airportChart() {
    static AirportChart made;
    return made;
}

// Fifty legs around southern Germany, every kind in turn.
std::vector<std::unique_ptr<IProcedure>> makePlan(AirportChart& chart) {
    std::vector<std::unique_ptr<IProcedure>> plan;
    const ChartPosition centre{8.0, 48.0};
    for (int i = 0; i < 50; ++i) {
        const double angle = i * 2.4;
        const ChartPosition p = offset(centre, 60000.0 * std::sin(angle), 60000.0 * std::cos(angle));
        switch (i % 5) {
            case 0: plan.emplace_back(new DirectProcedure(p, nullptr)); break;
            case 1: plan.emplace_back(new HoldingProcedure(p, 30.0 * i, 4.0, i % 2 == 0, nullptr)); break;
            case 2: {
                auto* direct = new DirectProcedure(p, nullptr);
                direct->setLocationAltitude(900.0);
                plan.emplace_back(direct);
                break;
            }
            case 3:
                plan.emplace_back(new FinalApproach(nullptr, chart.chart.get(), AppRunway{chart.airport, 0, 90.0, true},
                                                    FinalApproachFix{5.0, 90.0, 600.0}, IApproach::RELATIVE_TO_THRESHOLD,
                                                    nullptr));
                break;
            default:
                plan.emplace_back(new HoldingProcedure(offset(centre, 1000.0, 0.0), 270.0, 3.0, true, nullptr));
                break;
        }
    }
    return plan;
}

size_t computePlan(std::vector<std::unique_ptr<IProcedure>>& plan) {
    ChartPosition position{7.5, 47.5};
    double altitude = 800.0, heading = 45.0;
    size_t points = 0;
    for (auto& procedure : plan) {
        procedure->calculateCourseList(position, altitude, heading);
        const CourseList& course = procedure->getCourseList();
        points += course.size();
        if (course.empty()) continue;
        position = course.back().position;
        altitude = course.back().altitude;
        heading = course.back().bearing;
    }
    return points;
}

void BM_PlanCourses(benchmark::State& state) {
    auto plan = makePlan(airportChart());
    size_t points = 0;
    for (auto _ : state) {
        points = computePlan(plan);
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_PlanCourses)->Unit(benchmark::kMillisecond);

// The peer: as many points along geodesics of the same lengths on the same sphere.
void BM_PlanCourses_GeodesicLinePeer(benchmark::State& state) {
    auto plan = makePlan(airportChart());
    const size_t points = computePlan(plan);
    const GeographicLib::Geodesic sphere(6371000.785, 0.0);
    std::vector<double> lat(points), lon(points);
    for (auto _ : state) {
        size_t k = 0;
        for (int leg = 0; leg < 50 && k < points; ++leg) {
            const GeographicLib::GeodesicLine line = sphere.Line(48.0, 8.0 + leg * 0.01, leg * 7.0);
            const size_t n = points / 50 + 1;
            for (size_t j = 0; j < n && k < points; ++j, ++k) line.Position(j * 500.0, lat[k], lon[k]);
        }
        benchmark::DoNotOptimize(lat.data());
    }
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_PlanCourses_GeodesicLinePeer)->Unit(benchmark::kMillisecond);

// The manager on the null device with the chart on its screen and the aircraft, where
// computePlan starts, as the default sensor of position, altitude and heading.
struct ManagedPlan {
    ManagedPlan() : chart(airportChart()), context(chart.app.context.get()) {
        context->screen = &screen;
        screen.chart = chart.chart.get();
        auto* aircraft = sensors.load({ISensorData::POSITION, ISensorData::ALTITUDE, ISensorData::HEADING});
        aircraft->add(new Position_Data(7.5, 47.5, 0));
        aircraft->add(new Altitude_Data())->altitude = 800.0;
        aircraft->add(new Heading_Data(45.0, 0));
        for (auto& procedure : makePlan(chart)) manager.addProcedure(procedure.release());
        manager.setCurrentProcedure(0);
    }
    ~ManagedPlan() {
        manager.deleteAllProcedures();
        context->screen = nullptr;
    }
    ManagedPlan(const ManagedPlan&) = delete;
    ManagedPlan& operator=(const ManagedPlan&) = delete;

    AirportChart& chart;
    Context* context;
    plantestkit::RecordingScreen screen;
    plantestkit::Sensors sensors{context};
    ProcedureManager manager{context};
};

void BM_InsertShortest(benchmark::State& state) {
    ManagedPlan plan;
    if (!plan.manager.calculateCourseList(false, false)) {
        state.SkipWithError("the plan has no course start");
        return;
    }
    const ChartPosition target = offset(ChartPosition{8.0, 48.0}, 25000.0, -15000.0);
    size_t legs = 0;
    for (auto _ : state) {
        auto* direct = new DirectProcedure(target, nullptr);
        plan.manager.insertShortest(direct);
        legs = plan.manager.getProcedures().size();
        benchmark::DoNotOptimize(legs);
        state.PauseTiming();
        plan.manager.deleteProcedure(direct);
        state.ResumeTiming();
    }
    state.counters["legs"] = static_cast<double>(legs);  // with the inserted one
}
BENCHMARK(BM_InsertShortest)->Unit(benchmark::kMillisecond);

// The peer: the GeodesicLine peer's points of the plan, once for each of the 51 trials.
void BM_InsertShortest_GeodesicLinePeer(benchmark::State& state) {
    auto plan = makePlan(airportChart());
    const size_t points = computePlan(plan) * 51;
    const GeographicLib::Geodesic sphere(6371000.785, 0.0);
    std::vector<double> lat(points), lon(points);
    for (auto _ : state) {
        size_t k = 0;
        for (int leg = 0; leg < 50 * 51 && k < points; ++leg) {
            const GeographicLib::GeodesicLine line = sphere.Line(48.0, 8.0 + (leg % 50) * 0.01, leg * 7.0);
            const size_t n = points / (50 * 51) + 1;
            for (size_t j = 0; j < n && k < points; ++j, ++k) line.Position(j * 500.0, lat[k], lon[k]);
        }
        benchmark::DoNotOptimize(lat.data());
    }
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_InsertShortest_GeodesicLinePeer)->Unit(benchmark::kMillisecond);

// A guided procedure over a course of 2,000 points (a holding's course repeated around).
class Course2000 : public DirectProcedure {
public:
    Course2000() : DirectProcedure(ChartPosition{8.0, 48.0}, nullptr) {
        const ChartPosition centre{8.0, 48.0};
        for (int i = 0; i < 2000; ++i) {
            const double a = i * 0.0031415;
            courseList.push_back(CourseElement{offset(centre, 20000.0 * std::sin(a), 20000.0 * std::cos(a)), 900.0,
                                               Angle0to360(a * 57.29577950560105 + 90.0), false});
        }
    }
};

void BM_FrameGuidance(benchmark::State& state) {
    Course2000 procedure;
    procedure.checkAltitude = procedure.checkCourse = true;
    const ChartPosition aircraft = offset(ChartPosition{8.0, 48.0}, 19500.0, 3000.0);
    const unsigned long long before = allocations::count.load();
    for (auto _ : state) {
        procedure.updatePosRelated(aircraft, 950.0, 110.0, 100.0);
        benchmark::DoNotOptimize(procedure.crossTrackDistance);
        procedure.shallSwitchToNextProc();
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocations::count.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FrameGuidance)->Unit(benchmark::kMicrosecond);

// The peer: the nearest segment by brute force over plain arrays in a flat frame.
void BM_FrameGuidance_BruteForcePeer(benchmark::State& state) {
    Course2000 procedure;
    std::vector<double> x, z;
    const ChartPosition aircraft = offset(ChartPosition{8.0, 48.0}, 19500.0, 3000.0);
    for (const CourseElement& e : procedure.getCourseList()) {
        const auto v = ChartPosition2Vector3df64(aircraft, e.position, 0.0, 10000.0);
        x.push_back(v.X);
        z.push_back(v.Z);
    }
    for (auto _ : state) {
        double best = 1e300;
        size_t at = 0;
        for (size_t i = 1; i < x.size(); ++i) {
            const double dx = x[i] - x[i - 1], dz = z[i] - z[i - 1];
            const double l2 = dx * dx + dz * dz;
            double t = l2 > 0 ? -(x[i - 1] * dx + z[i - 1] * dz) / l2 : 0;
            t = t < 0 ? 0 : (t > 1 ? 1 : t);
            const double px = x[i - 1] + t * dx, pz = z[i - 1] + t * dz;
            const double d = px * px + pz * pz;
            if (d < best) {
                best = d;
                at = i;
            }
        }
        benchmark::DoNotOptimize(at);
    }
}
BENCHMARK(BM_FrameGuidance_BruteForcePeer)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
