// chartimport on a realistic chart made at run time: about 10,000 x 7,000 pixels in a Lambert
// conformal conic, about 6 x 4 degrees (9-15 E, 46-50 N), with colour areas, a grid and text-like
// speckle so the image compresses like a chart.
//
// Peers, on the same file:
//   - gdalwarp to EPSG:4326 on the import's output grid: 1,024 pixels per degree (a 512-pixel
//     tile of a 0.5-degree leaf), pixel centres on the tiles' pixel centres, over the 0.5-degree
//     leaves the chart's outline reaches (the import writes all but the corner leaves it misses),
//     with -r bilinear and with -r average (one sample per pixel, and the mean of all source
//     pixels under it: the peers of counts 1 and 4);
//   - gdal2tiles.py -p geodetic at the zoom level nearest that resolution (when installed).
// Each program runs as a child process; the counters give its peak resident memory (peak_MB), its
// processor time (cpu_s, user and system, all threads), the decoded image's size at 4 bytes per
// pixel (decoded_MB) and, on the chartimport runs, the processors it may use (cores) and the
// wall-time ratios to gdalwarp -r average (x_average), to gdalwarp -r bilinear (x_bilinear) and
// to gdal2tiles (x_gdal2tiles). gdalwarp runs on one thread (its default); chartimport on all.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 10000;
constexpr int kHeight = 7000;

struct Run {
    double seconds = 0;
    double cpuSeconds = 0;
    double peakMB = 0;
    int status = -1;
};

// Runs a program with its arguments (no shell), output discarded; wall time and peak RSS.
Run runChild(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Run run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
        int status = 0;
        struct rusage usage {};
        wait4(pid, &status, 0, &usage);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.peakMB = usage.ru_maxrss / 1024.0;
        run.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                         usage.ru_stime.tv_usec / 1e6;
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

// Never destroyed: the cleanup at exit still needs it (a function's static made after the
// cleanup object would be gone before it).
const fs::path& workFolder() {
    static const fs::path* folder = [] {
        auto* f = new fs::path(fs::temp_directory_path() / ("vantora-bench-chartimport-" + std::to_string(::getpid())));
        fs::create_directories(*f);
        return f;
    }();
    return *folder;
}

// West, south, east, north of the 0.5-degree leaves the chart's outline reaches, the outline
// taken from points along all four edges of the raster as the import takes it.
struct Box {
    double west, south, east, north;
};
Box leafBox(OGRCoordinateTransformation* toWgs84, const double* gt) {
    double west = 1e30, east = -1e30, south = 1e30, north = -1e30;
    for (int k = 0; k <= 256; ++k) {
        const double f = k / 256.0;
        double xs[4] = {f * kWidth, f * kWidth, 0, static_cast<double>(kWidth)};
        double ys[4] = {0, static_cast<double>(kHeight), f * kHeight, f * kHeight};
        for (int j = 0; j < 4; ++j) {
            const double px = xs[j], py = ys[j];
            xs[j] = gt[0] + gt[1] * px + gt[2] * py;
            ys[j] = gt[3] + gt[4] * px + gt[5] * py;
        }
        toWgs84->Transform(4, xs, ys);
        for (int j = 0; j < 4; ++j) {
            west = std::min(west, xs[j]), east = std::max(east, xs[j]);
            south = std::min(south, ys[j]), north = std::max(north, ys[j]);
        }
    }
    return {std::floor(west * 2) / 2, std::floor(south * 2) / 2, std::ceil(east * 2) / 2, std::ceil(north * 2) / 2};
}
Box& chartLeaves() {
    static Box box{};
    return box;
}

// The chart, written once per process.
const std::string& chartPath() {
    static const std::string path = [] {
        GDALAllRegister();
        const std::string file = (workFolder() / "chart.tif").string();
        OGRSpatialReference lcc;
        lcc.importFromProj4("+proj=lcc +lat_1=46.5 +lat_2=49.5 +lat_0=48 +lon_0=12 +datum=WGS84 +units=m +no_defs");
        OGRSpatialReference wgs84;
        wgs84.SetWellKnownGeogCS("WGS84");
        wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        lcc.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        OGRCoordinateTransformation* ct = OGRCreateCoordinateTransformation(&wgs84, &lcc);
        // The projected box of 9-15 E, 46-50 N, from its edges.
        double minX = 1e30, maxX = -1e30, minY = 1e30, maxY = -1e30;
        for (int k = 0; k <= 100; ++k) {
            double xs[4] = {9 + 6 * k / 100.0, 9 + 6 * k / 100.0, 9, 15};
            double ys[4] = {46, 50, 46 + 4 * k / 100.0, 46 + 4 * k / 100.0};
            ct->Transform(4, xs, ys);
            for (int j = 0; j < 4; ++j) {
                minX = std::min(minX, xs[j]), maxX = std::max(maxX, xs[j]);
                minY = std::min(minY, ys[j]), maxY = std::max(maxY, ys[j]);
            }
        }
        OGRCoordinateTransformation::DestroyCT(ct);
        char** options = nullptr;
        options = CSLSetNameValue(options, "COMPRESS", "DEFLATE");
        options = CSLSetNameValue(options, "TILED", "YES");
        GDALDataset* ds = GetGDALDriverManager()->GetDriverByName("GTiff")->Create(file.c_str(), kWidth, kHeight, 3,
                                                                                    GDT_Byte, options);
        CSLDestroy(options);
        double gt[6] = {minX, (maxX - minX) / kWidth, 0, maxY, 0, -(maxY - minY) / kHeight};
        ds->SetGeoTransform(gt);
        char* wkt = nullptr;
        lcc.exportToWkt(&wkt);
        ds->SetProjection(wkt);
        CPLFree(wkt);
        std::vector<unsigned char> row(static_cast<std::size_t>(kWidth) * 3);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // Colour areas of a few hundred pixels, a grid every 500 pixels and sparse dark
                // speckle like lettering.
                const int area = ((x / 370) * 7 + (y / 290) * 13) % 11;
                unsigned char r = static_cast<unsigned char>(150 + area * 9), g = static_cast<unsigned char>(190 - area * 5),
                              b = static_cast<unsigned char>(120 + area * 11);
                if (x % 500 < 2 || y % 500 < 2) r = g = b = 60;
                if (((x * 7919) ^ (y * 104729)) % 97 == 0) r = g = b = 20;
                row[3 * x] = r, row[3 * x + 1] = g, row[3 * x + 2] = b;
            }
            if (ds->RasterIO(GF_Write, 0, y, kWidth, 1, row.data(), kWidth, 1, GDT_Byte, 3, nullptr, 3, 0, 1) != CE_None)
                break;
        }
        OGRCoordinateTransformation* back = OGRCreateCoordinateTransformation(&lcc, &wgs84);
        chartLeaves() = leafBox(back, gt);
        OGRCoordinateTransformation::DestroyCT(back);
        GDALClose(ds);
        return file;
    }();
    return path;
}

std::string chartImportProgram() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? "" : (self.parent_path().parent_path() / "chartimport").string();
}

double decodedMB() {
    return 4.0 * kWidth * kHeight / (1024.0 * 1024.0);
}

std::map<std::string, double>& seconds() {
    static std::map<std::string, double> s;
    return s;
}

void report(benchmark::State& state, const Run& run, const std::string& name) {
    if (run.status != 0) state.SkipWithError((name + " failed").c_str());
    state.SetIterationTime(run.seconds);
    state.counters["peak_MB"] = run.peakMB;
    state.counters["cpu_s"] = run.cpuSeconds;
    state.counters["decoded_MB"] = decodedMB();
    seconds()[name] = run.seconds;
}

std::string number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

void BM_gdalwarp(benchmark::State& state) {
    const bool average = state.range(0) == 4;
    const std::string chart = chartPath();
    const Box box = chartLeaves();
    // Tile pixel x of a leaf is centred on the fraction x / 512 of it: the grid starts half a
    // pixel west and north of the leaves' corner.
    constexpr double kPixel = 1.0 / 1024;
    const std::string out = (workFolder() / "warp.tif").string();
    for (auto _ : state) {
        fs::remove(out);
        const Run run = runChild({"gdalwarp", "-q", "-overwrite", "-t_srs", "EPSG:4326", "-te",
                                  number(box.west - kPixel / 2), number(box.south + kPixel / 2),
                                  number(box.east - kPixel / 2), number(box.north + kPixel / 2), "-tr",
                                  number(kPixel), number(kPixel), "-r", average ? "average" : "bilinear", chart, out});
        report(state, run, average ? "gdalwarp_average" : "gdalwarp_bilinear");
    }
    state.SetLabel(std::string(average ? "-r average" : "-r bilinear") + ", " + number(box.west) + ".." +
                   number(box.east) + " E x " + number(box.south) + ".." + number(box.north) + " N");
}

void BM_gdal2tiles(benchmark::State& state) {
    if (runChild({"sh", "-c", "command -v gdal2tiles.py"}).status != 0) {
        state.SkipWithError("gdal2tiles.py is not installed");
        for (auto _ : state) {
        }
        return;
    }
    // Geodetic zoom z has 0.703125 / 2^z degrees per pixel; the nearest to 1/1024.
    const int zoom = static_cast<int>(std::lround(std::log2(0.703125 * 1024)));
    const std::string out = (workFolder() / "tiles").string();
    for (auto _ : state) {
        fs::remove_all(out);
        const Run run = runChild({"gdal2tiles.py", "-q", "-p", "geodetic", "-z", std::to_string(zoom), "-w", "none",
                                  "--processes=1", chartPath(), out});
        report(state, run, "gdal2tiles");
    }
    state.SetLabel("zoom " + std::to_string(zoom));
}

void BM_chartimport(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string program = chartImportProgram();
    const std::string out = (workFolder() / "import").string();
    for (auto _ : state) {
        fs::remove_all(out);
        const Run run = runChild({program, chartPath(), "Bench", "vfr", out, std::to_string(count), "-", "-", "-", "-"});
        report(state, run, "chartimport" + std::to_string(count));
    }
    const double ours = seconds()["chartimport" + std::to_string(count)];
    if (seconds()["gdalwarp_average"] > 0) state.counters["x_average"] = ours / seconds()["gdalwarp_average"];
    if (seconds()["gdalwarp_bilinear"] > 0) state.counters["x_bilinear"] = ours / seconds()["gdalwarp_bilinear"];
    cpu_set_t cpus;
    if (sched_getaffinity(0, sizeof cpus, &cpus) == 0) state.counters["cores"] = CPU_COUNT(&cpus);
    if (seconds()["gdal2tiles"] > 0) state.counters["x_gdal2tiles"] = ours / seconds()["gdal2tiles"];
    state.counters["rss_per_decoded"] = state.counters["peak_MB"] / decodedMB();
}

// The peers first, so the chartimport runs can give their ratios.
BENCHMARK(BM_gdalwarp)->Arg(1)->Arg(4)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_gdal2tiles)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_chartimport)->Arg(1)->Arg(4)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

struct Cleanup {
    ~Cleanup() {
        std::error_code ec;
        fs::remove_all(workFolder(), ec);
    }
} cleanup;

}  // namespace

BENCHMARK_MAIN();
