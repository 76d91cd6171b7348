// The ADS-B decoder against the peer decoder dump1090-mutability (Debian 1.15, unpacked into the
// build folder by scripts/bench, never installed) on the same generated scenes: the same frames
// and times, at 2 MS/s for ours and at 2.4 MS/s for the peer, which reads only that rate. Counted
// against the generator's truth: frames found, frames not in the truth, CPU seconds per second of
// samples; for ours also the aircraft placed within 10 m of the truth.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "common/timing.h"
#include "sensors/radio/ADSB.h"
#include "sensors/radio/IQFileRadio.h"
#include "tools/gen/iq/IqGen.h"

#ifndef VANTORA_DUMP1090_PEER
#define VANTORA_DUMP1090_PEER ""
#endif

namespace {

// Sets the scene length and also divides the CPU time in report(), so the ratio stays right if it
// changes.
constexpr double kSeconds = 10.0;

iqgen::SceneOptions sceneAt(double snrDb, double sampleRate) {
    iqgen::SceneOptions o;
    o.seed = 1090;
    o.seconds = kSeconds;
    o.aircraft = 30;
    o.snrDb = snrDb;
    o.carrierOffsetHz = 20000;
    o.levelSpreadDb = 12;
    o.overlaps = true;
    o.sampleRate = sampleRate;
    return o;
}

struct Tally {
    size_t truth = 0, found = 0, falseFrames = 0;
};

// Each sent frame can be matched once, so a repeated decode counts as false. With truth A, A, B
// and frames A, A, A, C, found is 2 and falseFrames is 2. The comparison is of exact text, so both
// decoders' frames must arrive as upper-case hex without separators.
Tally tally(const std::vector<iqgen::TruthRow>& truth, const std::vector<std::string>& frames) {
    std::multiset<std::string> sent;
    for (const iqgen::TruthRow& row : truth) sent.insert(row.hex);
    Tally t;
    t.truth = truth.size();
    for (const std::string& f : frames) {
        auto it = sent.find(f);
        if (it == sent.end()) {
            ++t.falseFrames;
        } else {
            ++t.found;
            // Erasing by iterator removes one copy; erasing by value would remove every equal
            // frame.
            sent.erase(it);
        }
    }
    return t;
}

double cpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// RUSAGE_CHILDREN covers only children that have ended and been waited for, so a reading includes
// the peer only after pclose().
double childCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void report(benchmark::State& state, const Tally& t, double cpu) {
    state.counters["truth"] = static_cast<double>(t.truth);
    state.counters["found"] = static_cast<double>(t.found);
    state.counters["found_share"] = t.truth ? static_cast<double>(t.found) / static_cast<double>(t.truth) : 0.0;
    state.counters["false"] = static_cast<double>(t.falseFrames);
    state.counters["cpu_s_per_s"] = cpu / kSeconds;
}

void BM_Ours(benchmark::State& state) {
    const iqgen::Scene scene = iqgen::makeScene(sceneAt(static_cast<double>(state.range(0)), 2000000.0));
    for (auto _ : state) {
        IQFileRadio radio({IQFileRadio::Recording{}}, IQFileRadio::Options{false, 262144});
        ADSB::Limits limits;
        // Without the worker, decoding happens in workOnce() on this thread, in step with the
        // pushes below.
        limits.startWorker = false;
        ADSB adsb(&radio, 0, limits);
        std::vector<std::string> frames;
        adsb.frameObserver = [&](const modesMessage& mm) {
            std::string s;
            char b[3];
            // A 112-bit message gives 14 bytes and so 28 digits; %02X keeps the leading zeros that
            // the text match needs.
            for (int i = 0; i < mm.bits / 8; ++i) {
                std::snprintf(b, sizeof b, "%02X", mm.msg[i]);
                s += b;
            }
            frames.push_back(s);
        };
        const double start = cpuSeconds();
        for (size_t at = 0; at < scene.iq.size(); at += ADSB::kBlockLength) {
            // The last block may be shorter than kBlockLength.
            const size_t n = std::min<size_t>(ADSB::kBlockLength, scene.iq.size() - at);
            adsb.pushSamples(scene.iq.data() + at, static_cast<unsigned>(n));
            adsb.workOnce();
            adsb.Update();
        }
        // Read before the scoring below, so that only decoding is charged.
        const double cpu = cpuSeconds() - start;
        report(state, tally(scene.truth, frames), cpu);
        // Positions: each aircraft against the truth of its position frames.
        std::map<uint32_t, std::vector<const iqgen::TruthRow*>> positions;
        // Characters 8 and 9 are the fifth byte, the first after the four bytes of format and
        // address. Its top five bits hold the type code: 0x58 is 01011 000, type 11, an airborne
        // position.
        for (const iqgen::TruthRow& row : scene.truth)
            if (row.df == 17 && row.hex.compare(8, 2, "58") == 0) positions[row.icao].push_back(&row);
        size_t placed = 0, within = 0;
        for (const auto& [icao, target] : adsb.trafficData().traffic) {
            if (!target.hasPosition()) continue;
            ++placed;
            // Stays this large when the address has no position rows in the truth, so such a
            // target counts as placed but not as within 10 m.
            double best = 1e12;
            for (const iqgen::TruthRow* row : positions[icao]) {
                // Degrees become metres at 111320 per degree, with longitude shrunk by the cosine
                // of the latitude. An error of 0.0001 degrees of latitude is about 11 m and fails
                // the limit; 0.00005 is about 5.6 m and passes.
                const double dy = (target.latitude - row->latitude) * 111320.0;
                const double dx = (target.longitude - row->longitude) * 111320.0 * std::cos(row->latitude * M_PI / 180.0);
                best = std::min(best, std::sqrt(dx * dx + dy * dy));
            }
            within += best < 10.0;
        }
        state.counters["placed"] = static_cast<double>(placed);
        state.counters["placed_within_10m"] = static_cast<double>(within);
        state.counters["dropped_blocks"] = static_cast<double>(adsb.droppedBlocks());
    }
}

void BM_Peer(benchmark::State& state) {
    const std::string peer = VANTORA_DUMP1090_PEER;
    if (peer.empty() || !std::ifstream(peer)) {
        state.SkipWithError("dump1090-mutability not unpacked (scripts/bench fetches it)");
        return;
    }
    const iqgen::Scene scene = iqgen::makeScene(sceneAt(static_cast<double>(state.range(0)), 2400000.0));
    const std::string file = "adsb_peer_scene.uc8";
    {
        // The inner scope closes the stream, so the whole scene is flushed before the peer opens
        // the file.
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(scene.iq.data()), static_cast<std::streamsize>(scene.iq.size()));
    }
    for (auto _ : state) {
        const double before = childCpuSeconds();
        FILE* p = popen((peer + " --ifile " + file + " --iformat UC8 --raw 2>/dev/null").c_str(), "r");
        std::vector<std::string> frames;
        char line[256];
        while (p != nullptr && std::fgets(line, sizeof line, p) != nullptr) {
            std::string s(line);
            if (s.size() < 3 || s[0] != '*') continue;
            // Keeps what lies between the star and the semicolon: in "*8D48;" the semicolon is at
            // 5, so four characters are taken from position 1.
            s = s.substr(1, s.find(';') - 1);
            // Upper case matches the form that BM_Ours produces; the cast is needed because
            // toupper() is undefined for negative values.
            for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            frames.push_back(s);
        }
        // Waits for the peer to end, which must come before the second childCpuSeconds() reading.
        if (p != nullptr) pclose(p);
        report(state, tally(scene.truth, frames), childCpuSeconds() - before);
    }
    std::remove(file.c_str());
}

}  // namespace

// The argument is the signal-to-noise ratio in dB. One iteration is enough, since report()
// overwrites the counters rather than adding to them.
BENCHMARK(BM_Ours)->Arg(30)->Arg(15)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer)->Arg(30)->Arg(15)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
