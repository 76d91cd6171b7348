// Decoding METARs as the map and the dialog do: 10^5 reports from a seeded generator (gusts, VRB,
// three-digit winds, fractions of statute miles, weather, up to four layers, trends, remarks) cut
// into lines, summarised for the station symbol and translated to AML. Peers on the same reports:
// Geo::METAR (Debian libgeo-metar-perl) over all of them in one perl process, and the C decoder
// "metar -d" (Debian metar) on 2,000 of them, each read through METARURL=file:// (a process and a
// file read per report included). Each reports microseconds per report and peak RSS.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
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

const std::vector<std::string>& reports() {
    static const std::vector<std::string> all = makeReports(100000);
    return all;
}

double peakRssMiB(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A scratch folder removed at exit.
const std::string& scratch() {
    static const std::string dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-metar-XXXXXX").string();
        return std::string(mkdtemp(pattern.data()) ? pattern : "");
    }();
    static const struct Cleanup {
        ~Cleanup() {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    } cleanup;
    return dir;
}

void BM_MetarDecode(benchmark::State& state) {
    const std::vector<std::string>& all = reports();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const std::string& report : all) {
            Metar metar(splitReportText(report));
            benchmark::DoNotOptimize(metar.getSkyCondition(-90.0));
            benchmark::DoNotOptimize(metar.calcAMLTranslation("", false));
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        state.counters["us_per_report"] = took.count() * 1e6 / static_cast<double>(all.size());
    }
    state.counters["peak_rss_MiB"] = peakRssMiB(RUSAGE_SELF);
}
BENCHMARK(BM_MetarDecode)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_GeoMetarPeer(benchmark::State& state) {
    const std::vector<std::string>& all = reports();
    const std::string file = scratch() + "/reports.txt";
    {
        std::ofstream out(file);
        for (const std::string& report : all) out << report << "\n";
    }
    const std::string command = "perl -MGeo::METAR -e 'while (my $l = <STDIN>) { my $m = Geo::METAR->new; "
                                "$m->metar($l); }' < " + file;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("Geo::METAR (libgeo-metar-perl) did not run");
            return;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        state.counters["us_per_report"] = took.count() * 1e6 / static_cast<double>(all.size());
    }
    state.counters["peak_rss_MiB"] = peakRssMiB(RUSAGE_CHILDREN);
}
BENCHMARK(BM_GeoMetarPeer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CMetarPeer(benchmark::State& state) {
    constexpr size_t count = 2000;
    const std::vector<std::string>& all = reports();
    // One file per report, named for a station of its own; the report without its type word, as
    // the program's source serves them.
    std::string script;
    for (size_t i = 0; i < count; ++i) {
        const std::string station = "Q" + std::to_string(1000 + i);
        const std::string& report = all[i];
        std::ofstream(scratch() + "/" + station + ".TXT") << "2026/01/01 00:00\n" << station
                                                          << report.substr(report.find(' ')) << "\n";
        script += "metar -d " + station + " >/dev/null || exit 1\n";
    }
    std::ofstream(scratch() + "/run.sh") << script;
    const std::string command = "cd " + scratch() + " && METARURL=file://" + scratch() + "/ sh run.sh";
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("metar -d did not run");
            return;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        state.counters["us_per_report"] = took.count() * 1e6 / static_cast<double>(count);
    }
    state.counters["peak_rss_MiB"] = peakRssMiB(RUSAGE_CHILDREN);
}
BENCHMARK(BM_CMetarPeer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
