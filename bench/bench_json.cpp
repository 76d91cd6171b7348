// JSON parse throughput (MB/s) of our incremental reader on a generated 5 MB document shaped like
// the server's package and sync replies (objects of strings, integers, doubles and small arrays).
// Peer: nlohmann-json (Debian nlohmann-json3-dev), parsing the same text into its own tree. Our
// reader keeps its incremental interface (a socket stream can be fed in pieces, down to one
// character with one of look-ahead); a whole text goes through it in runs. Both times include
// freeing the tree.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "common/JSONParser.h"
#include "common/RPCValues.h"

namespace {

const std::string& document() {
    static const std::string text = [] {
        std::string s = "{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":[";
        unsigned x = 12345;
        char buf[512];
        for (int i = 0; s.size() < 5 * 1024 * 1024; ++i) {
            x = x * 1103515245u + 12345u;
            const double lat = -60.0 + (x % 120000) / 1000.0 + 0.123456789;
            const double lon = -170.0 + (x % 340000) / 1000.0 + 0.987654321;
            std::snprintf(buf, sizeof(buf),
                          "%s{\"name\":\"Package %d \\u00e9 \\\"chart\\\"\",\"vendor\":\"vendor_%u\",\"size\":%u,"
                          "\"version\":%d,\"bounds\":[%.9f,%.9f,%.9f,%.9f],\"active\":%s,\"note\":null}",
                          i ? "," : "", i, x % 97, x % 100000000, i % 7, lat, lon, lat + 0.5, lon + 0.5,
                          (x & 1) ? "true" : "false");
            s += buf;
        }
        s += "]}";
        return s;
    }();
    return text;
}

void BM_JsonParser(benchmark::State& state) {
    const std::string& text = document();
    JSONParser parser;
    for (auto _ : state) {
        parser.reset();
        if (parser.parse(text) != 0) state.SkipWithError("parse failed");
        std::unique_ptr<IRPCValue> tree(parser.stealResult());
        benchmark::DoNotOptimize(tree.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_JsonParser)->Unit(benchmark::kMillisecond);

void BM_NlohmannJson(benchmark::State& state) {
    const std::string& text = document();
    for (auto _ : state) {
        nlohmann::json tree = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(tree);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_NlohmannJson)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
