// Decoding METARs as the map and the dialog do: 10^5 reports from a seeded generator (gusts, VRB,
// three-digit winds, fractions of statute miles, weather, up to four layers, trends, remarks) cut
// into lines, summarised for the station symbol and translated to AML. Peer: Geo::METAR (Debian
// libgeo-metar-perl), about 56 us a report on these machines in one perl process; reported as the
// counter peer_us_per_report for the ratio (not run here).
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "weather/Metar.h"

namespace {

std::vector<std::string> makeReports(size_t count) {
    std::mt19937 random(46);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const char* const weather[] = {"-RA", "+TSRA", "BR", "FG", "-SHSN", "VCSH", "FZDZ", "HZ"};
    const char* const covers[] = {"FEW", "SCT", "BKN", "OVC"};
    std::vector<std::string> reports;
    reports.reserve(count);
    char group[32];
    for (size_t i = 0; i < count; ++i) {
        std::string r = "K" + std::string(1, char('A' + pick(26))) + std::string(1, char('A' + pick(26))) + "X ";
        std::snprintf(group, sizeof group, "%02d%02d%02dZ ", 1 + pick(28), pick(24), pick(60));
        r += group;
        const int speed = pick(10) == 0 ? 100 + pick(40) : pick(40);
        if (pick(8) == 0)
            std::snprintf(group, sizeof group, "VRB%02dKT ", pick(6));
        else if (pick(3) == 0)
            std::snprintf(group, sizeof group, "%03d%02dG%02dKT ", pick(36) * 10, speed % 100, speed % 100 + 10);
        else
            std::snprintf(group, sizeof group, "%03d%03dKT ", pick(36) * 10, speed);
        r += group;
        r += pick(2) ? "1 1/2SM " : "10SM ";
        if (pick(2)) r += std::string(weather[pick(8)]) + " ";
        for (int layer = 0, n = pick(5); layer < n; ++layer) {
            std::snprintf(group, sizeof group, "%s%03d ", covers[pick(4)], (layer + 1) * (5 + pick(40)));
            r += group;
        }
        std::snprintf(group, sizeof group, "%02d/M%02d A%04d", pick(30), pick(10), 2900 + pick(150));
        r += group;
        if (pick(3) == 0) r += " TEMPO 3000 BR";
        if (pick(2)) r += " RMK AO2 SLP123";
        reports.push_back(r);
    }
    return reports;
}

void BM_MetarDecode(benchmark::State& state) {
    static const std::vector<std::string> reports = makeReports(100000);
    size_t i = 0;
    for (auto _ : state) {
        Metar metar(splitReportText(reports[i]));
        benchmark::DoNotOptimize(metar.getSkyCondition(-90.0));
        benchmark::DoNotOptimize(metar.calcAMLTranslation("", false));
        i = (i + 1) % reports.size();
    }
    state.counters["peer_us_per_report"] = 56.0;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_MetarDecode);

}  // namespace

BENCHMARK_MAIN();
