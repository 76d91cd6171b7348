// The world-wide area tree and the name trie.
//
// Peers, each a fixed budget or a plain alternative:
//   - tree build (done on the GUI thread at every chart load and vendor switch): 200 ms and 64 MB,
//     shown as the counters budget_ms and budget_MB beside the measured time and rss_MB;
//   - best-fit and overlap queries for square views of 1 to 60 degrees (the 2D map asks once per
//     frame): 1% of the 36 ms frame, 360 us (counter budget_us);
//   - getMatching and mergeLoad of 10^6 names: a std::map from name to ids scanned from
//     lower_bound(prefix), and the same map filled from the names;
//   - vicinity (5 and 50 NM, all and airports only) and a 20 NM corridor over 10^6 elements: a
//     brute-force scan of every element with the same distance test.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "chart/area/AreaQueries.h"
#include "chart/area/AreaTree.h"
#include "chart/area/Trie.h"
#include "common/mathUtils.h"

namespace {

// Takes the second field of /proc/self/statm, the resident set counted in pages, and scales it by
// the page size: 1,000 pages of 4,096 bytes give 4,096,000. If the file cannot be opened or parsed
// the result is 0, so the build benchmark still runs and reports no growth.
long residentBytes() {
    long pages = 0, resident = 0;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
    return resident * sysconf(_SC_PAGESIZE);
}

void BM_AreaTreeBuild(benchmark::State& state) {
    double rssMB = 0;
    for (auto _ : state) {
        const long before = residentBytes();
        AreaTree* tree = new AreaTree();
        const long after = residentBytes();
        // Freed trees leave their pages to the next one: the first build shows the growth.
        rssMB = std::max(rssMB, static_cast<double>(after - before) / (1024.0 * 1024.0));
        // Deleting the tree stays outside the measured time because the budget is for building
        // one. It still has to happen in each round, or five trees would pile up in memory.
        state.PauseTiming();
        delete tree;
        state.ResumeTiming();
    }
    state.counters["rss_MB"] = rssMB;
    state.counters["budget_MB"] = 64;
    state.counters["budget_ms"] = 200;
}
BENCHMARK(BM_AreaTreeBuild)->Unit(benchmark::kMillisecond)->Iterations(5);

// Feeds the area queries a tree into which no elements have been put. The best-fit and overlap
// benchmarks are about areas alone, so getElementPlace reports every id as unknown.
class TreeSource : public IAreaElementSource {
public:
    IArea* getArea(int index) override { return tree.get(index); }
    bool getElementPlace(int, AreaElementPlace&) override { return false; }
    AreaTree tree;
};

TreeSource& source() {
    static TreeSource* s = new TreeSource();
    return *s;
}

// A view of `degrees` x degrees around central Europe.
void views(double degrees, ChartPosition& nw, ChartPosition& se) {
    // Longitude comes first, and north is the larger latitude. For 10 degrees the corners are
    // (6.3, 53.7) and (16.3, 43.7). From 30 degrees on the west edge is negative (-3.7), so the
    // wider views also cross the zero meridian.
    nw = ChartPosition{11.3 - degrees / 2, 48.7 + degrees / 2};
    se = ChartPosition{11.3 + degrees / 2, 48.7 - degrees / 2};
}

void BM_BestFittingAreaList(benchmark::State& state) {
    ChartPosition nw, se;
    views(static_cast<double>(state.range(0)), nw, se);
    // Lives outside the loop so that the counter can show the result size of the last round. The
    // view does not change between rounds, so one round stands for them all.
    std::size_t n = 0;
    for (auto _ : state) {
        std::list<int> areas = areaquery::getBestFittingAreaList(source(), nw, se, 0.5);
        n = areas.size();
        benchmark::DoNotOptimize(areas);
    }
    state.counters["areas"] = static_cast<double>(n);
    state.counters["budget_us"] = 360;
}
BENCHMARK(BM_BestFittingAreaList)->Arg(1)->Arg(5)->Arg(10)->Arg(30)->Arg(60)->Unit(benchmark::kMicrosecond);

void BM_OverlappingLeafes(benchmark::State& state) {
    ChartPosition nw, se;
    views(static_cast<double>(state.range(0)), nw, se);
    std::size_t n = 0;
    for (auto _ : state) {
        std::list<int> leaves = areaquery::getOverlappingLeafes(source(), nw, se);
        n = leaves.size();
        benchmark::DoNotOptimize(leaves);
    }
    state.counters["leaves"] = static_cast<double>(n);
    state.counters["budget_us"] = 360;
}
BENCHMARK(BM_OverlappingLeafes)->Arg(1)->Arg(5)->Arg(10)->Arg(30)->Arg(60)->Unit(benchmark::kMicrosecond);

// 10^6 identifier-like names of 3 to 7 letters and digits, seeded.
const std::vector<std::string>& names() {
    // The list is made once, on the first call, and then shared, so trie and map are filled from
    // identical names. The generator is used directly with % because the standard fixes the output
    // of mt19937 but leaves that of the distributions to the library.
    static const std::vector<std::string> list = [] {
        std::mt19937 rng(42);
        const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        std::vector<std::string> out;
        out.reserve(1000000);
        for (int i = 0; i < 1000000; ++i) {
            // rng() % 5 is 0 to 4, hence lengths 3 to 7. About 200,000 names get length 3, but
            // only 36^3 = 46,656 such strings exist, so duplicates are certain and a name must be
            // able to carry several ids.
            std::string s(3 + rng() % 5, 'A');
            for (char& c : s) c = alphabet[rng() % 36];
            out.push_back(s);
        }
        return out;
    }();
    return list;
}

// The id of a name is its index in names(), the same numbering bigMap uses, which keeps the
// results of the two comparable. The trie is built on the first call and lives until the process
// ends.
Trie& bigTrie() {
    static Trie* t = [] {
        Trie* made = new Trie();
        for (std::size_t i = 0; i < names().size(); ++i) made->insert(names()[i], static_cast<int>(i));
        return made;
    }();
    return *t;
}

std::map<std::string, std::vector<int>>& bigMap() {
    static std::map<std::string, std::vector<int>>* m = [] {
        auto* made = new std::map<std::string, std::vector<int>>();
        // operator[] creates an empty vector for a new name. A repeated name appends to the
        // existing one, so its ids stand in ascending order.
        for (std::size_t i = 0; i < names().size(); ++i) (*made)[names()[i]].push_back(static_cast<int>(i));
        return made;
    }();
    return *m;
}

// The prefixes cover small and large results. On average about 21 of the 10^6 names start with
// EDD, 770 with K4 and 27,800 with A, while a given four-character prefix such as LFPG matches
// less than one.
const char* const kPrefixes[] = {"EDD", "K4", "LFPG", "Z9Q1", "A"};

// One iteration runs all five prefixes, so the reported time is for the set, not for a single
// lookup. The trie is fetched before the loop to keep its construction out of the time.
void BM_TrieGetMatching(benchmark::State& state) {
    Trie& t = bigTrie();
    std::size_t found = 0;
    for (auto _ : state)
        for (const char* p : kPrefixes) {
            std::list<int> ids = t.getMatching(std::string(p), 50);
            found += ids.size();
            benchmark::DoNotOptimize(ids);
        }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_TrieGetMatching)->Unit(benchmark::kMicrosecond);

// The peer: every id under the prefix, or only the exact match past the limit, as the trie does.
void BM_PeerMapPrefixScan(benchmark::State& state) {
    auto& m = bigMap();
    std::size_t found = 0;
    for (auto _ : state)
        for (const char* p : kPrefixes) {
            const std::string prefix(p);
            std::list<int> ids;
            // In sorted order the names sharing a prefix lie side by side, and the prefix itself
            // would be the first of them. The scan can therefore start at lower_bound and stop at
            // the first name that differs. A name shorter than the prefix compares unequal and
            // ends it too.
            for (auto it = m.lower_bound(prefix); it != m.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it)
                ids.insert(ids.end(), it->second.begin(), it->second.end());
            // The limit counts ids, not names, and exactly 50 still pass. Past it the collected
            // ids are dropped for those of the exact name. For K4 and A that leaves an empty list,
            // because no generated name is shorter than three characters.
            if (ids.size() > 50) {
                ids.clear();
                auto exact = m.find(prefix);
                if (exact != m.end()) ids.assign(exact->second.begin(), exact->second.end());
            }
            found += ids.size();
            benchmark::DoNotOptimize(ids);
        }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_PeerMapPrefixScan)->Unit(benchmark::kMicrosecond);

const std::string& namesFile() {
    static const std::string path = [] {
        // mkstemp writes the chosen name over the six X characters, so this must be a writable
        // array and not a pointer to a literal. The descriptor is closed at once because SaveTrie
        // takes the path.
        char pattern[] = "/tmp/vantora-bench-names-XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd >= 0) close(fd);
        SaveTrie(&bigTrie(), pattern);
        return std::string(pattern);
    }();
    return path;
}

void BM_TrieMergeLoad(benchmark::State& state) {
    // Fetching the path first builds and saves the big trie before timing starts. Each round then
    // merges into a new, empty trie, so no round finds names left by the one before.
    const std::string& path = namesFile();
    for (auto _ : state) {
        Trie* t = new Trie();
        t->mergeLoad(path, nullptr);
        benchmark::DoNotOptimize(t);
        state.PauseTiming();
        delete t;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TrieMergeLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

// Filling starts from the name list in memory and involves no file. As with the trie, destroying
// the result is left out of the time.
void BM_PeerMapFill(benchmark::State& state) {
    for (auto _ : state) {
        auto* m = new std::map<std::string, std::vector<int>>();
        for (std::size_t i = 0; i < names().size(); ++i) (*m)[names()[i]].push_back(static_cast<int>(i));
        benchmark::DoNotOptimize(m);
        state.PauseTiming();
        delete m;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PeerMapFill)->Unit(benchmark::kMillisecond)->Iterations(3);

// 10^6 elements spread over 30 x 30 degrees of Europe, one in ten an airport, in a tree of their own.
class ElementSource : public IAreaElementSource {
public:
    ElementSource() {
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> lon(0.0, 30.0), lat(35.0, 65.0);
        // Sized up front so that the index of a place can serve as its element id, which
        // getElementPlace relies on. Over 900 square degrees this gives about 1,100 elements per
        // square degree.
        places.resize(1000000);
        for (std::size_t i = 0; i < places.size(); ++i) {
            AreaElementPlace& p = places[i];
            p.position = ChartPosition{lon(rng), lat(rng)};
            p.type = i % 10 == 0 ? areaquery::kAirportType : 3;
            // The first byte repeats the element type and must agree with p.type, since the tree
            // is given these bytes while getElementPlace hands out the place. The cast needs a
            // type that fits in 0 to 255.
            const unsigned char bytes[3] = {static_cast<unsigned char>(p.type), 0, 0};
            updateAreaTree(tree.get(0), {p.position}, bytes, static_cast<int>(i), tree.areas());
        }
    }
    IArea* getArea(int index) override { return tree.get(index); }
    bool getElementPlace(int id, AreaElementPlace& place) override {
        // The sign is tested before the cast, as a negative id would turn into a huge unsigned
        // value. For an unknown id the caller's place is left untouched.
        if (id < 0 || static_cast<std::size_t>(id) >= places.size()) return false;
        place = places[static_cast<std::size_t>(id)];
        return true;
    }
    AreaTree tree;
    std::vector<AreaElementPlace> places;
};

ElementSource& elements() {
    static ElementSource* s = new ElementSource();
    return *s;
}

// Lies far enough inside the populated box (longitude 0 to 30, latitude 35 to 65) that a 50 NM
// circle is not cut by its border. Such a circle holds roughly 3,700 elements, a tenth of them
// airports.
const ChartPosition kCentre{11.3, 48.7};

void BM_Vicinity(benchmark::State& state) {
    ElementSource& src = elements();
    const double radius = static_cast<double>(state.range(0));
    const bool airportsOnly = state.range(1) != 0;
    std::size_t n = 0;
    for (auto _ : state) {
        std::list<int> ids = areaquery::findChartElementsInVicinity(src, kCentre, radius, airportsOnly, true);
        n = ids.size();
        benchmark::DoNotOptimize(ids);
    }
    state.counters["found"] = static_cast<double>(n);
}
BENCHMARK(BM_Vicinity)->Args({5, 0})->Args({50, 0})->Args({5, 1})->Args({50, 1})->Unit(benchmark::kMicrosecond);

void BM_PeerVicinityScan(benchmark::State& state) {
    ElementSource& src = elements();
    // The benchmark argument is in nautical miles, but the distances below are compared in metres.
    const double radius = static_cast<double>(state.range(0)) * areaquery::kMetresPerNM;
    const bool airportsOnly = state.range(1) != 0;
    std::size_t n = 0;
    for (auto _ : state) {
        std::vector<std::pair<double, int>> found;
        for (std::size_t i = 0; i < src.places.size(); ++i) {
            const AreaElementPlace& p = src.places[i];
            // Testing the type first spares the distance calculation for nine elements in ten.
            if (airportsOnly && p.type != areaquery::kAirportType) continue;
            const double d = calcDistance2(kCentre, p.position);
            if (d <= radius) found.emplace_back(d, static_cast<int>(i));
        }
        // Pairs compare by distance and then by id, so the nearest element comes first and equal
        // distances fall in id order.
        std::stable_sort(found.begin(), found.end());
        n = found.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = static_cast<double>(n);
}
BENCHMARK(BM_PeerVicinityScan)->Args({5, 0})->Args({50, 0})->Args({5, 1})->Args({50, 1})->Unit(benchmark::kMicrosecond);

// A 20 NM corridor along a leg of about 200 km to the north-east.
const ChartPosition kLegEnd{13.2, 49.9};

void BM_Corridor(benchmark::State& state) {
    ElementSource& src = elements();
    std::size_t n = 0;
    for (auto _ : state) {
        std::map<int, AreaCorridorDistances> out;
        areaquery::findChartElementsInCartesianCorridor(src, out, kCentre, kLegEnd, 20, nullptr);
        n = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["found"] = static_cast<double>(n);
}
BENCHMARK(BM_Corridor)->Unit(benchmark::kMicrosecond);

void BM_PeerCorridorScan(benchmark::State& state) {
    ElementSource& src = elements();
    // The corridor is 20 NM wide in total, so an element may lie up to 10 NM to either side of the
    // leg.
    const double half = 10 * areaquery::kMetresPerNM;
    const irr::core::vector3d<irr::f64> axis = ChartPosition2Vector3df64(kCentre, kLegEnd, 0.0, 10000.0);
    const double length = std::sqrt(axis.X * axis.X + axis.Z * axis.Z);
    const double ux = axis.X / length, uz = axis.Z / length;
    std::size_t n = 0;
    for (auto _ : state) {
        std::map<int, AreaCorridorDistances> out;
        for (std::size_t i = 0; i < src.places.size(); ++i) {
            const irr::core::vector3d<irr::f64> p = ChartPosition2Vector3df64(kCentre, src.places[i].position, 0.0, 10000.0);
            // The dot product with the unit vector of the leg gives the distance along it, and
            // Pythagoras gives the distance across. A point with t = 3,000 and d = 5,000 is 4,000
            // off the leg and is kept.
            const double t = p.X * ux + p.Z * uz;
            if (!(t >= 0.0 && t < length)) continue;
            const double d = std::sqrt(p.X * p.X + p.Z * p.Z);
            // For a point on the leg, rounding can make d * d - t * t slightly negative. Without
            // the clamp the root would be NaN, the comparison below would fail and the point would
            // be lost.
            const double e = std::sqrt(std::max(0.0, d * d - t * t));
            if (e < half) out[static_cast<int>(i)] = AreaCorridorDistances{t, d, e};
        }
        n = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["found"] = static_cast<double>(n);
}
BENCHMARK(BM_PeerCorridorScan)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
