// Accuracy of the published attitude on the six synthetic flights at 100 Hz, with and without air
// data: the fusion engine in automatic mode with the sensor's default settings and the seeded
// calibration file (tools/flighttrace/EngineFlight.h), beside the peers Madgwick and Mahony
// (bench/support/PeerAhrs.h), each at its defaults and at one lower gain. The peers get the same
// samples, the magnetometer without the trace's hard iron (what the engine's seeded fit removes),
// start level at identity, and their magnetic heading is turned by the trace's variation.
// The engine's gyro starts uncalibrated, as the peers' does; the ours_gyro_calibrated rows take
// the trace's gyro bias off first, as a gyro calibration on the ground would: what the bias costs.
// Counters: RMS and largest error in degrees of bank, pitch and heading from 30 s on; the time
// column is the time the flight took.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

#include "bench/support/PeerAhrs.h"
#include "common/Matrix3x3.h"
#include "tools/flighttrace/EngineFlight.h"
#include "tools/flighttrace/FlightTrace.h"

namespace {

using namespace flighttrace;
using Vec = irr::core::vector3d<double>;

constexpr double kDeg = 57.29577950560105;

// Our axes to the peers' (sensor x forward, y left, z up; earth x magnetic north, y west, z up)
// and back. The map turns handedness, so a rotation rate changes sign on the way.
Vec toPeer(const Vec& v) {
    return Vec(v.Z, -v.X, v.Y);
}
Vec fromPeer(const Vec& v) {
    return Vec(-v.Y, v.Z, v.X);
}

// Our attitude (columns: right, up, forward in east, up, north) of a peer's quaternion, turned from
// magnetic to true north.
Matrix3x3 ourAttitude(const peer::Quat& q, double variation) {
    const double w = q.w, x = q.x, y = q.y, z = q.z;
    const double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                            {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                            {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}};
    Vec columns[3];
    const Vec axes[3] = {Vec(1, 0, 0), Vec(0, 1, 0), Vec(0, 0, 1)};
    for (int j = 0; j < 3; ++j) {
        const Vec p = toPeer(axes[j]);
        const Vec turned(r[0][0] * p.X + r[0][1] * p.Y + r[0][2] * p.Z, r[1][0] * p.X + r[1][1] * p.Y + r[1][2] * p.Z,
                         r[2][0] * p.X + r[2][1] * p.Y + r[2][2] * p.Z);
        columns[j] = fromPeer(turned);
    }
    Matrix3x3 m;
    m.m00 = columns[0].X, m.m01 = columns[1].X, m.m02 = columns[2].X;
    m.m10 = columns[0].Y, m.m11 = columns[1].Y, m.m12 = columns[2].Y;
    m.m20 = columns[0].Z, m.m21 = columns[1].Z, m.m22 = columns[2].Z;
    return createYawMatrix(variation / kDeg) * m;
}

const Trace& traceFor(Scenario scenario, bool airData) {
    static std::map<std::pair<int, bool>, std::unique_ptr<Trace>> traces;
    auto& slot = traces[{static_cast<int>(scenario), airData}];
    if (!slot) {
        Options options;
        options.scenario = scenario;
        options.rate = 100.0;
        options.airData = airData;
        slot = std::make_unique<Trace>(generate(options));
    }
    return *slot;
}

void report(benchmark::State& state, const AttitudeErrors& e) {
    state.counters["bank_rms"] = e.rms[0];
    state.counters["bank_max"] = e.max[0];
    state.counters["pitch_rms"] = e.rms[1];
    state.counters["pitch_max"] = e.max[1];
    state.counters["hdg_rms"] = e.rms[2];
    state.counters["hdg_max"] = e.max[2];
}

void ours(benchmark::State& state, Scenario scenario, bool airData, bool gyroCalibrated) {
    const Trace& trace = traceFor(scenario, airData);
    char folder[] = "/tmp/vantora-fusion-accuracy-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string file = std::string(folder) + "/calibration.ini";
    AttitudeErrors errors;
    for (auto _ : state) errors = flyEngine(trace, sensorDefaultSettings(), file, nullptr, gyroCalibrated);
    std::remove(file.c_str());
    rmdir(folder);
    report(state, errors);
}

template <class Filter>
void peerFlight(benchmark::State& state, Scenario scenario, bool airData, Filter prototype) {
    const Trace& trace = traceFor(scenario, airData);
    const double dt = 1.0 / trace.options.rate;
    AttitudeErrors errors;
    for (auto _ : state) {
        Filter filter = prototype;
        ErrorSum sum(30.0);
        for (std::size_t i = 0; i < trace.samples.size(); ++i) {
            const Sample& s = trace.samples[i];
            const Vec a = toPeer(s.acceleration * -1.0);
            const Vec g = toPeer(s.gyro) * -1.0;
            const Vec m = toPeer((s.magnetic - trace.hardIron) * -1.0);
            filter.update(g.X, g.Y, g.Z, a.X, a.Y, a.Z, m.X, m.Y, m.Z, dt);
            // After the update the filter describes the end of the sample's interval.
            if (i + 1 < trace.samples.size()) {
                sum.add(trace.samples[i + 1].time, ourAttitude(filter.q, trace.magneticVariation), trace.truth[i + 1]);
            }
        }
        errors = sum.result();
    }
    report(state, errors);
}

// The same samples through a filter of the npm package ahrs 1.3.3, the published implementation
// the filters above are written after: scripts/bench installs it and names its folder in
// VANTORA_AHRS_PEER (with tools/flighttrace/peer/replay.js beside node_modules). The package
// replays the samples in node; its quaternions are scored here like the others.
void npmFlight(benchmark::State& state, Scenario scenario, bool airData, std::string algorithm,
               std::string options) {
    const char* peerFolder = std::getenv("VANTORA_AHRS_PEER");
    if (peerFolder == nullptr || *peerFolder == '\0') {
        state.SkipWithError("npm ahrs not installed (scripts/bench fusion installs it)");
        return;
    }
    const Trace& trace = traceFor(scenario, airData);
    const double dt = 1.0 / trace.options.rate;
    char folder[] = "/tmp/vantora-ahrs-peer-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string in = std::string(folder) + "/samples.csv", out = std::string(folder) + "/quaternions.csv";
    AttitudeErrors errors;
    bool ran = false;
    for (auto _ : state) {
        FILE* file = std::fopen(in.c_str(), "w");
        if (file == nullptr) break;
        for (const Sample& s : trace.samples) {
            const Vec a = toPeer(s.acceleration * -1.0);
            const Vec g = toPeer(s.gyro) * -1.0;
            const Vec m = toPeer((s.magnetic - trace.hardIron) * -1.0);
            std::fprintf(file, "%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g\n", g.X, g.Y, g.Z, a.X,
                         a.Y, a.Z, m.X, m.Y, m.Z, dt);
        }
        std::fclose(file);
        const std::string command = "node '" + std::string(peerFolder) + "/replay.js' '" + in + "' '" + out + "' " +
                                    algorithm + " " + options;
        if (std::system(command.c_str()) != 0) break;
        file = std::fopen(out.c_str(), "r");
        if (file == nullptr) break;
        ErrorSum sum(30.0);
        peer::Quat q;
        std::size_t i = 0;
        while (std::fscanf(file, "%lf,%lf,%lf,%lf", &q.w, &q.x, &q.y, &q.z) == 4) {
            // After the update the filter describes the end of the sample's interval.
            if (i + 1 < trace.samples.size()) {
                sum.add(trace.samples[i + 1].time, ourAttitude(q, trace.magneticVariation), trace.truth[i + 1]);
            }
            ++i;
        }
        std::fclose(file);
        ran = i == trace.samples.size();
        errors = sum.result();
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
    rmdir(folder);
    if (!ran) {
        state.SkipWithError("the npm peer did not replay the flight");
        return;
    }
    report(state, errors);
}

}  // namespace

int main(int argc, char** argv) {
    const Scenario scenarios[] = {Scenario::Static,       Scenario::Accelerations, Scenario::Turn15,
                                  Scenario::Turn30,       Scenario::ClimbingTurn,  Scenario::GnssOutage};
    for (Scenario scenario : scenarios) {
        for (bool air : {false, true}) {
            const std::string base = std::string("Accuracy/") + scenarioName(scenario) + (air ? "+air" : "");
            benchmark::RegisterBenchmark((base + "/ours").c_str(), ours, scenario, air, false)
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
            // The same with the gyro calibrated before take-off: what the trace's gyro bias costs.
            benchmark::RegisterBenchmark((base + "/ours_gyro_calibrated").c_str(), ours, scenario, air, true)
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((base + "/Madgwick_beta0.4").c_str(), peerFlight<peer::Madgwick>, scenario,
                                         air, peer::Madgwick(0.4))
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((base + "/Madgwick_beta0.1").c_str(), peerFlight<peer::Madgwick>, scenario,
                                         air, peer::Madgwick(0.1))
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((base + "/Mahony_ki0.3").c_str(), peerFlight<peer::Mahony>, scenario, air,
                                         peer::Mahony(1.0, 0.3))
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((base + "/Mahony_ki0.1").c_str(), peerFlight<peer::Mahony>, scenario, air,
                                         peer::Mahony(1.0, 0.1))
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
            // The package at its defaults (Madgwick beta 0.4; Mahony kp 1, ki 0) and one lower gain.
            const char* npm[][3] = {{"npm_Madgwick_beta0.4", "Madgwick", ""},
                                    {"npm_Madgwick_beta0.1", "Madgwick", "beta=0.1"},
                                    {"npm_Mahony_ki0", "Mahony", ""},
                                    {"npm_Mahony_ki0.1", "Mahony", "ki=0.1"}};
            for (const auto& n : npm) {
                benchmark::RegisterBenchmark((base + "/" + n[0]).c_str(), npmFlight, scenario, air,
                                             std::string(n[1]), std::string(n[2]))
                    ->Iterations(1)
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
