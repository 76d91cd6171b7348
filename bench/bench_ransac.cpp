// The magnetometer fit: one consensus search of the fusion thread (a sphere model, threshold 1,
// 100 iterations) over a full store of 100 readings, noisy points of a 50 µT field around a
// hard-iron offset. Budget: 200 µs per search.
//
// Peer: the same search in numpy (Debian python3-numpy): 100 times four distinct readings drawn,
// the sphere through them by numpy.linalg.solve, the readings within the threshold counted in one
// vectorised pass; run once in a subprocess and timed there, its microseconds per search are the
// counter numpy_us.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "fusion/Ransac.h"

namespace {

using vec = irr::core::vector3d<double>;

std::vector<vec> readings() {
    std::mt19937_64 engine(20261218);
    std::normal_distribution<double> normal;
    std::vector<vec> out;
    while (out.size() < 400) {
        vec d(normal(engine), normal(engine), normal(engine));
        d.normalize();
        out.push_back(vec(6, -4, 3) + d * 50.0 + vec(normal(engine), normal(engine), normal(engine)) * 0.3);
    }
    return out;
}

void BM_Ransac_SphereSearch_100Readings(benchmark::State& state) {
    Ransac ransac(10.0, 100);
    for (const vec& v : readings()) ransac.addSample(v);
    if (ransac.getSampleCount() != 100) state.SkipWithError("the store is not full");
    double centreError = 0;
    for (auto _ : state) {
        SphereModel sphere;
        const auto best = ransac.detectModel(&sphere, 1.0, 100);
        benchmark::DoNotOptimize(best.data());
        centreError = (vec(sphere.centerX, sphere.centerY, sphere.centerZ) - vec(6, -4, 3)).getLength();
    }
    state.counters["centre_error_uT"] = centreError;
}
BENCHMARK(BM_Ransac_SphereSearch_100Readings)->Unit(benchmark::kMicrosecond);

void BM_NumpyPeer_SphereSearch_100Readings(benchmark::State& state) {
    if (access("/usr/bin/python3", X_OK) != 0 ||
        std::system("/usr/bin/python3 -c 'import numpy' >/dev/null 2>&1") != 0) {
        state.SkipWithError("/usr/bin/python3 with numpy not available");
        return;
    }
    Ransac ransac(10.0, 100);
    for (const vec& v : readings()) ransac.addSample(v);
    char folder[] = "/tmp/vantora-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string file = std::string(folder) + "/readings.txt";
    {
        std::ofstream out(file);
        for (const vec& v : ransac.getMeasurements()) out << v.X << ' ' << v.Y << ' ' << v.Z << '\n';
    }
    const std::string command =
        "/usr/bin/python3 -c 'import sys, time, numpy as np\n"
        "p = np.loadtxt(sys.argv[1]); n = len(p); rng = np.random.default_rng(1)\n"
        "def search():\n"
        "  best = -1\n"
        "  for _ in range(100):\n"
        "    q = p[rng.choice(n, 4, replace=False)]\n"
        "    a = np.hstack([2 * q, np.ones((4, 1))]); b = (q * q).sum(1)\n"
        "    try: c = np.linalg.solve(a, b)\n"
        "    except np.linalg.LinAlgError: continue\n"
        "    r = np.sqrt(c[3] + c[:3] @ c[:3])\n"
        "    k = int((np.abs(np.linalg.norm(p - c[:3], axis=1) - r) < 1.0).sum())\n"
        "    if k > best: best = k\n"
        "  return best\n"
        "t = time.perf_counter()\n"
        "for _ in range(20): search()\n"
        "print((time.perf_counter() - t) / 20)' " +
        file;
    double seconds = 0;
    for (auto _ : state) {
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe || std::fscanf(pipe, "%lf", &seconds) != 1) state.SkipWithError("numpy run failed");
        if (pipe) pclose(pipe);
        state.SetIterationTime(seconds);
    }
    std::remove(file.c_str());
    rmdir(folder);
    state.counters["numpy_us"] = seconds * 1e6;
}
BENCHMARK(BM_NumpyPeer_SphereSearch_100Readings)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
