// The tile store's comparison of the wanted tile lists with the stored tiles: 10^6 listed tiles
// (in four list files) against 10^6 PNG files in a real folder tree (zoom/column/row.png), half
// of them shared, so 500,000 are to be deleted and 500,000 to be fetched. Timed: reading the
// lists, walking the tree, parsing every name and the two ordered differences.
// Peer: the shell tools on the same tree and lists: `find` for the stored tiles, `sort` of both
// sides and `comm` for the two differences (LC_ALL=C, the fastest sort order).
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "map2d/tiles/OSMTileUpdaterPrivate.h"

namespace {

constexpr unsigned kTiles = 1000000;
constexpr unsigned kColumns = 1000;  // so 1,000 files per column folder

// The tree and the lists, made once for all benchmarks of the run.
struct TileTree {
    TempDir dir;
    std::string images() const { return dir.path() + "/Images/"; }
    std::string tiles() const { return images() + "tiles/"; }

    TileTree() {
        mkdir(images().c_str(), 0770);
        mkdir(tiles().c_str(), 0770);
        mkdir((tiles() + "14").c_str(), 0770);
        // Stored: columns 0 .. 999, rows 0 .. 999. Listed: columns 500 .. 1499, rows 0 .. 999.
        for (unsigned x = 0; x < kColumns; ++x) {
            const std::string column = tiles() + "14/" + std::to_string(x);
            mkdir(column.c_str(), 0770);
            for (unsigned y = 0; y < kTiles / kColumns; ++y) {
                std::FILE* f = std::fopen((column + "/" + std::to_string(y) + ".png").c_str(), "w");
                if (f) std::fclose(f);
            }
        }
        for (unsigned part = 0; part < 4; ++part) {
            std::ofstream list(images() + "part" + std::to_string(part) + ".tl");
            for (unsigned x = 500 + part * 250; x < 500 + (part + 1) * 250; ++x)
                for (unsigned y = 0; y < kTiles / kColumns; ++y) list << "14/" << x << "/" << y << "\n";
        }
    }
};

const TileTree& tree() {
    static const TileTree made;
    return made;
}

void BM_TileStoreDiff(benchmark::State& state) {
    const TileTree& t = tree();
    const OSMTileUpdaterPrivate store(t.tiles(), t.images(), "https://127.0.0.1/", TransferPolicy());
    std::vector<OSMTileIndex> toDelete, toDownload;
    for (auto _ : state) {
        if (!store.collect(toDelete, toDownload)) state.SkipWithError("the tree cannot be read");
        benchmark::DoNotOptimize(toDelete.data());
    }
    if (toDelete.size() != kTiles / 2 || toDownload.size() != kTiles / 2) state.SkipWithError("wrong differences");
    state.counters["toDelete"] = static_cast<double>(toDelete.size());
    state.counters["toDownload"] = static_cast<double>(toDownload.size());
}
BENCHMARK(BM_TileStoreDiff)->Unit(benchmark::kMillisecond)->Iterations(3);

long countLines(const std::string& path) {
    std::ifstream in(path);
    long n = 0;
    for (std::string l; std::getline(in, l);) ++n;
    return n;
}

void BM_PeerFindSortComm(benchmark::State& state) {
    const TileTree& t = tree();
    const std::string work = t.dir.path() + "/peer";
    mkdir(work.c_str(), 0770);
    const std::string cmd = "cd '" + t.images() + "' && export LC_ALL=C && "
                            "find tiles -name '*.png' -printf '%P\\n' | sed 's/\\.png$//' | sort > '" + work +
                            "/present' && cat *.tl | sort -u > '" + work + "/wanted' && comm -23 '" + work +
                            "/present' '" + work + "/wanted' > '" + work + "/delete' && comm -13 '" + work +
                            "/present' '" + work + "/wanted' > '" + work + "/download'";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("the shell tools failed");
    }
    const long toDelete = countLines(work + "/delete"), toDownload = countLines(work + "/download");
    if (toDelete != kTiles / 2 || toDownload != kTiles / 2) state.SkipWithError("wrong differences");
    state.counters["toDelete"] = static_cast<double>(toDelete);
    state.counters["toDownload"] = static_cast<double>(toDownload);
}
BENCHMARK(BM_PeerFindSortComm)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
