// One second of FIS-B at the full uplink rate: 32 ground uplinks (every ground-segment slot of the
// UAT second), 432 bytes each, packed with METAR, TAF and winds-aloft text products, taken in by
// the weather manager on the demo chart (frame walk, APDU headers, DLAC text, the chart's exact
// lookup, the reports filed in the cache). The intake's line per text on standard output is
// dropped (a stream without buffer) while it runs.
// Peer: the budget of 1 ms per second of uplinks (2.8 % of a 36 ms frame), reported as a row of
// its own; the decoding alone is reported as uplinks per second and the headroom over 32 a second.
#include <benchmark/benchmark.h>

#include <iostream>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ChartTestContext.h"
#include "CountingNew.h"
#include "TestPaths.h"
#include "WeatherTestKit.h"
#include "chart/ExtendedChart.h"
#include "fusion/FISBDecoding.h"
#include "fusion/UATUplink_Data.h"
#include "weather/AirportCodes.h"
#include "weather/FISDataManager.h"

namespace {

namespace fs = std::filesystem;

constexpr int kUplinksPerSecond = 32;
constexpr double kBudgetSecs = 0.001;

// DLAC: four 6-bit codes in three bytes.
std::vector<unsigned char> dlac(const std::string& text) {
    std::vector<int> codes;
    for (char c : text) {
        if (c >= 'A' && c <= 'Z')
            codes.push_back(c - 'A' + 1);
        else if (c == ' ')
            codes.push_back(32);
        else if (c == '\n')
            codes.push_back(30);
        else if (c >= '!' && c <= '?')
            codes.push_back(c - '!' + 33);
    }
    std::vector<unsigned char> out;
    for (size_t g = 0; g < codes.size(); g += 4) {
        unsigned bits = 0;
        const size_t n = std::min<size_t>(4, codes.size() - g);
        for (size_t i = 0; i < 4; ++i) bits = (bits << 6) | (i < n ? static_cast<unsigned>(codes[g + i]) : 0u);
        for (size_t i = 0; i < (n == 4 ? 3 : n); ++i) out.push_back(static_cast<unsigned char>(bits >> (16 - 8 * i)));
    }
    return out;
}

// An uplink filled with text APDUs (product 413, time option 0) from the list, round robin.
UATUplinkPackage uplinkOf(const std::vector<std::string>& texts, size_t& next) {
    UATUplinkPackage package;
    package.length = 432;
    package.data.reset(new unsigned char[432]());
    size_t at = 8;
    for (;;) {
        const std::vector<unsigned char> body = dlac(texts[next % texts.size()]);
        const size_t n = 4 + body.size();
        if (at + 2 + n > 432) break;
        unsigned char* f = package.data.get() + at;
        f[0] = static_cast<unsigned char>(n >> 1);
        f[1] = static_cast<unsigned char>((n & 1) << 7);
        f[2] = 413 >> 6;
        f[3] = (413 & 0x3F) << 2;
        f[4] = 12 << 2;
        f[5] = 0;
        std::copy(body.begin(), body.end(), f + 6);
        at += 2 + n;
        ++next;
    }
    return package;
}

std::vector<std::string> texts() {
    const char* const stations[][2] = {{"KBOS", "BOS"}, {"KJFK", "JFK"}, {"KORD", "ORD"}, {"KATL", "ATL"},
                                       {"KDEN", "DEN"}, {"KSEA", "SEA"}, {"KLAX", "LAX"}, {"KDFW", "DFW"}};
    std::vector<std::string> list;
    for (const auto& s : stations) {
        list.push_back(std::string("METAR ") + s[0] + " 121254Z 24008KT 10SM FEW050 SCT250 22/14 A3002 RMK AO2");
        list.push_back(std::string("TAF ") + s[0] + " 121120Z 1212/1318 24010KT P6SM SCT040 BECMG 1218/1220 30015KT");
        list.push_back(std::string("WINDS ") + s[1] +
                       " 121200Z FT 3000 6000 9000 12000 18000 24000 30000 34000 39000 2320 2330+12 2435+06 "
                       "2545-02 2560-15 2575-27 760739 761848 751959");
    }
    return list;
}

struct Rig {
    Rig() {
        app.dir.write("data/data.ini", "Vendor = Vantora\n");
        const std::string source = testpaths::sourceDir() + "/data/demo/chart";
        fs::copy(source + "/demo.sci", app.dir / "ChartData/demo.sci");
        fs::copy(source + "/demo", app.dir / "ChartData/demo", fs::copy_options::recursive);
        app.context->airportCodeTable = []() -> const std::map<std::string, std::string>& { return iata2icao; };
        chart = std::make_unique<ExtendedChart>(app.context.get(), true, nullptr, 100000, 80);
        screen.chart = chart.get();
        app.context->screen = &screen;
        manager = std::make_unique<FISDataManager>(app.context.get(), new weatherkit::FakeSource);
        size_t next = 0;
        const std::vector<std::string> list = texts();
        for (int i = 0; i < kUplinksPerSecond; ++i) second.packages.push_back(uplinkOf(list, next));
        textsPerSecond = static_cast<int>(next);
    }
    ~Rig() {
        manager.reset();
        app.context->screen = nullptr;
        chart.reset();
    }
    ChartTestApp app;
    weatherkit::Screen screen;
    std::unique_ptr<ExtendedChart> chart;
    std::unique_ptr<FISDataManager> manager;
    UATUplink_Data second;
    int textsPerSecond = 0;
};

Rig& rig() {
    static Rig r;
    return r;
}

// The intake's line per text goes to a stream that drops it while the benchmark runs (the
// reporter writes to the same std::cout afterwards).
class Silenced {
public:
    Silenced() : saved(std::cout.rdbuf(nullptr)) {}
    ~Silenced() { std::cout.rdbuf(saved); }
    Silenced(const Silenced&) = delete;
    Silenced& operator=(const Silenced&) = delete;

private:
    std::streambuf* saved;
};

void BM_IntakeOneSecondOfUplinks(benchmark::State& state) {
    Rig& r = rig();
    unsigned long long allocationsBefore = 0, allocated = 0;
    {
        const Silenced quiet;
        for (auto _ : state) {
            allocationsBefore = allocations::count.load();
            r.manager->addUATUplinkData(r.second);
            allocated += allocations::count.load() - allocationsBefore;
        }
    }
    state.counters["texts_per_second"] = r.textsPerSecond;
    state.counters["cached_airports"] = r.manager->getCacheCount();
    state.counters["allocations_per_uplink"] =
        static_cast<double>(allocated) / static_cast<double>(state.iterations()) / kUplinksPerSecond;
    state.counters["budget_ms"] = kBudgetSecs * 1000.0;
}
BENCHMARK(BM_IntakeOneSecondOfUplinks)->Unit(benchmark::kMicrosecond);

void BM_DecodingOnly(benchmark::State& state) {
    Rig& r = rig();
    size_t characters = 0;
    unsigned long long allocationsBefore = allocations::count.load();
    for (auto _ : state) {
        for (const UATUplinkPackage& package : r.second.packages) {
            for (unsigned offset = 8; offset < package.length; offset = getNextUATIFrameOffset(offset, &package)) {
                if (getUATIFrameType(offset, &package) != 0) continue;
                UATFISBHeader apdu;
                if (!readUATFISBHeader(apdu, offset, &package)) continue;
                if (getFISBProductFormat(apdu.product_id) != FISB_TEXT_DLAC) continue;
                char text[1024];
                decodeDlac(text, sizeof text, apdu.payload, apdu.length, dlacAlphabetClean);
                characters += std::char_traits<char>::length(text);
            }
        }
    }
    benchmark::DoNotOptimize(characters);
    const double uplinks = static_cast<double>(state.iterations()) * kUplinksPerSecond;
    state.counters["uplinks_per_s"] = benchmark::Counter(uplinks, benchmark::Counter::kIsRate);
    state.counters["headroom_over_32_per_s"] =
        benchmark::Counter(uplinks / kUplinksPerSecond, benchmark::Counter::kIsRate);
    state.counters["allocations_per_uplink"] =
        static_cast<double>(allocations::count.load() - allocationsBefore) / uplinks;
}
BENCHMARK(BM_DecodingOnly)->Unit(benchmark::kMicrosecond);

// The peer: the time the intake may take per second of uplinks.
void BM_BudgetPeer(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(kBudgetSecs);
}
BENCHMARK(BM_BudgetPeer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
