// NMEA input: 10^6 receiver sentences (GGA, GSA and RMC in turn, with checksums) fed byte by byte
// to NMEA_Parser as a serial link would, the fix record copied out after each accepted sentence.
//
// Peer: python3-nmea2 (pynmea2.parse with checksum checking) on the same sentences, run once in a
// subprocess and timed there; its seconds per 10^6 sentences are the counter pynmea2_s, next to
// our own time per iteration (one iteration = the whole 10^6 sentences).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fusion/NMEA_Parser.h"

namespace {

constexpr int kSentences = 1000000;

std::string withChecksum(const std::string& body) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "*%02X\r\n", calculateNMEAChecksum(body) & 0xFF);
    return "$" + body + hex;
}

// Three sentences per second of a moving receiver; the time and position change each second.
const std::string& stream() {
    static const std::string text = [] {
        std::string all;
        char body[160];
        for (int i = 0; i < kSentences / 3 + 1; ++i) {
            const int s = i % 86400;
            const int hh = s / 3600, mm = s / 60 % 60, ss = s % 60;
            const double minutes = 7.038 + (i % 1000) * 0.001;
            std::snprintf(body, sizeof body, "GPGGA,%02d%02d%02d.00,48%06.3f,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", hh,
                          mm, ss, minutes);
            all += withChecksum(body);
            all += withChecksum("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1");
            std::snprintf(body, sizeof body, "GPRMC,%02d%02d%02d.00,A,48%06.3f,N,01131.000,E,022.4,084.4,230394,003.1,W",
                          hh, mm, ss, minutes);
            all += withChecksum(body);
        }
        // Exactly kSentences lines.
        size_t at = 0;
        for (int n = 0; n < kSentences; ++n) at = all.find('\n', at) + 1;
        all.resize(at);
        return all;
    }();
    return text;
}

void BM_NMEA_Parser_1e6Sentences(benchmark::State& state) {
    const std::string& bytes = stream();
    long accepted = 0;
    for (auto _ : state) {
        NMEA_Parser parser(NMEA_Parser::NMEA_ANY_TALKER, 5000);
        for (char c : bytes) {
            if (parser.doStep(c)) {
                const GPS_Data fix = parser.getGPSData();
                benchmark::DoNotOptimize(fix.latitude);
                ++accepted;
            }
        }
        parser.doStep('$');  // evaluates the last one
    }
    state.SetItemsProcessed(state.iterations() * kSentences);
    state.counters["accepted_per_run"] = static_cast<double>(accepted) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_NMEA_Parser_1e6Sentences)->Unit(benchmark::kMillisecond)->Iterations(3);

// The peer: the same file through pynmea2 in one python process, timed inside python so the
// interpreter's start is not counted.
void BM_Pynmea2_1e6Sentences(benchmark::State& state) {
    if (access("/usr/bin/python3", X_OK) != 0 ||
        std::system("/usr/bin/python3 -c 'import pynmea2' >/dev/null 2>&1") != 0) {
        state.SkipWithError("/usr/bin/python3 with pynmea2 not available");
        return;
    }
    char folder[] = "/tmp/vantora-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string file = std::string(folder) + "/sentences.nmea";
    std::ofstream(file, std::ios::binary) << stream();
    const std::string command =
        "/usr/bin/python3 -c 'import sys, time, pynmea2\n"
        "lines = open(sys.argv[1], newline=\"\").read().split(\"\\r\\n\")[:-1]\n"
        "t = time.perf_counter()\n"
        "for l in lines: pynmea2.parse(l, check=True)\n"
        "print(time.perf_counter() - t)' " +
        file;
    double seconds = 0;
    for (auto _ : state) {
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe || std::fscanf(pipe, "%lf", &seconds) != 1) state.SkipWithError("pynmea2 run failed");
        if (pipe) pclose(pipe);
        state.SetIterationTime(seconds);
    }
    std::remove(file.c_str());
    rmdir(folder);
    state.SetItemsProcessed(state.iterations() * kSentences);
    state.counters["pynmea2_s"] = seconds;
}
BENCHMARK(BM_Pynmea2_1e6Sentences)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
