// A country's OpenAir file, 5,000 airspaces in about 2 MB (seeded polygons, circles and arcs of
// both kinds around Germany): reading it into the chart's airspace terms, and the whole import
// into a chart data folder (the sub-chart's files, its area leaves and static data, the swap into
// place), with and without the GeoJSON copy; budget 2 s for the import. Peer: a plain read of the
// same file, its bytes into memory and split into lines.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "exchange/AirspaceImport.h"
#include "exchange/OpenAirReader.h"

namespace {

// Builds one synthetic country file as text, writes it once to a scratch folder and lets three
// benchmarks work on it. Each figure depends only on the index and a fixed seed, so a run repeats
// with the same standard library. The plain read and the import start from the file on disk, while
// the reader benchmark parses a copy already in memory. Of each four airspaces two are polygons,
// one is a circle and one is built from arcs.
constexpr int kAirspaces = 5000;

std::string coordinate(double lat, double lon) {
    char text[64];
    const auto dms = [](double v, int& d, int& m, int& s) {
        const long total = std::lround(std::fabs(v) * 3600.0);
        d = static_cast<int>(total / 3600);
        m = static_cast<int>(total / 60 % 60);
        s = static_cast<int>(total % 60);
    };
    int a, b, c, x, y, z;
    dms(lat, a, b, c);
    dms(lon, x, y, z);
    std::snprintf(text, sizeof text, "%02d:%02d:%02d N %03d:%02d:%02d E", a, b, c, x, y, z);
    return text;
}

std::string makeCountryFile() {
    std::mt19937 random(80);
    std::uniform_real_distribution<double> lat(47.5, 54.5), lon(6.0, 14.5), unit(0.0, 1.0);
    const char* classes[] = {"D", "C", "CTR", "R", "Q", "P", "E", "TMZ", "RMZ", "GP"};
    std::string text = "* synthetic airspaces for the benchmark\n";
    for (int i = 0; i < kAirspaces; ++i) {
        const double cLat = lat(random), cLon = lon(random);
        text += std::string("AC ") + classes[i % 10] + "\nAN AIRSPACE " + std::to_string(i) + "\n";
        // Floors end at 4000 ft and ceilings start at 5000 ft, so the floor stays below the
        // ceiling whatever the index. For i = 5 the lines read 3500 ft and 7500 ft.
        text += i % 3 == 0 ? "AL GND\n" : "AL " + std::to_string(1000 + 500 * (i % 7)) + " ft MSL\n";
        text += i % 4 == 0 ? "AH FL 95\n" : "AH " + std::to_string(5000 + 500 * (i % 9)) + " ft MSL\n";
        switch (i % 4) {
            case 0:
            case 1: {
                // A border-like polygon of 25 to 40 points.
                const int n = 25 + i % 16;
                for (int k = 0; k < n; ++k) {
                    // The angle only grows and the radius stays positive, so the ragged outline
                    // cannot cross itself. The first point is not repeated at the end.
                    const double a = 6.283185307179586 * k / n;
                    const double r = 0.05 + 0.05 * unit(random);
                    // The factor 1.6 is about 1 / cos(51°), which offsets the shorter degrees of
                    // longitude at these latitudes.
                    text += "DP " + coordinate(cLat + r * std::sin(a), cLon + 1.6 * r * std::cos(a)) + "\n";
                }
                break;
            }
            case 2:
                text += "V X=" + coordinate(cLat, cLon) + "\nDC " + std::to_string(2 + i % 5) + "\n";
                break;
            default:
                // A runway-shaped zone: two arcs joined by straight sides, one DA and one DB.
                text += "V X=" + coordinate(cLat, cLon) + "\nDA 5,270,90\n";
                text += "DP " + coordinate(cLat - 0.08, cLon + 0.14) + "\n";
                // The centre moves 0.08 degrees south before DB, since an arc uses the latest V X.
                // Clockwise from the east point to the west point leads through south, which
                // closes the zone below.
                text += "V X=" + coordinate(cLat - 0.08, cLon) + "\nV D=+\nDB " +
                        coordinate(cLat - 0.08, cLon + 0.138) + ", " + coordinate(cLat - 0.08, cLon - 0.138) + "\n";
                break;
        }
    }
    return text;
}

struct Scratch {
    Scratch() {
        char pattern[] = "/tmp/vantora-bench-airspace-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        folder = made != nullptr ? made : "/tmp";
        file = folder + "/country.txt";
        std::ofstream(file, std::ios::binary) << makeCountryFile();
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::string folder, file;
};

// Built on the first call and then shared, so the benchmarks all see the same file.
const Scratch& scratch() {
    static const Scratch s;
    return s;
}

void BM_PlainReadOfTheFile(benchmark::State& state) {
    size_t lines = 0, bytes = 0;
    for (auto _ : state) {
        std::ifstream in(scratch().file, std::ios::binary);
        std::string line;
        // Reset in each pass, so the counters describe one reading of the file and not the sum
        // over the iterations.
        lines = 0;
        bytes = 0;
        while (std::getline(in, line)) {
            ++lines;
            // Adds back the newline that getline removes; each generated line ends in one.
            bytes += line.size() + 1;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["MB"] = static_cast<double>(bytes) / (1 << 20);
}
BENCHMARK(BM_PlainReadOfTheFile)->Unit(benchmark::kMillisecond);

void BM_ReadOpenAir(benchmark::State& state) {
    std::ifstream in(scratch().file, std::ios::binary);
    // Loaded ahead of the loop to keep disk time out of the parsing figure. The extra parentheses
    // stop this from being parsed as a function declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t airspaces = 0, points = 0;
    for (auto _ : state) {
        const exchange::OpenAirContents read = exchange::readOpenAir(text);
        airspaces = read.airspaces.size();
        points = 0;
        for (const auto& a : read.airspaces) points += a.outline.size();
        benchmark::DoNotOptimize(airspaces);
    }
    state.counters["airspaces"] = static_cast<double>(airspaces);
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_ReadOpenAir)->Unit(benchmark::kMillisecond);

void BM_ImportIntoTheChartData(benchmark::State& state) {
    const bool geoJson = state.range(0) != 0;
    // The folder is not cleared between passes or between the two variants, so later imports meet
    // what earlier ones left there.
    const std::string chart = scratch().folder + "/ChartData";
    int imported = 0;
    for (auto _ : state) {
        const exchange::AirspaceImportResult result =
            exchange::importAirspaces(scratch().file, chart, {}, geoJson ? scratch().folder + "/out.geojson" : "");
        if (!result.ok) {
            state.SkipWithError(result.error.c_str());
            break;
        }
        imported = result.imported;
    }
    state.counters["airspaces"] = imported;
    // Reported beside the measured time for comparison; nothing here fails when it is exceeded.
    state.counters["budget_ms"] = 2000;
}
BENCHMARK(BM_ImportIntoTheChartData)->Arg(0)->Arg(1)->ArgName("geojson")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
