// CRC-32 throughput of ours (five interleaved lanes of 8-byte words) against zlib's crc32 (the
// peer) on the same data.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <vector>

#include "common/CRC32.h"

namespace {

// A linear congruential generator with a fixed seed fills the buffer, so both benchmarks checksum
// identical bytes for the same n.
std::vector<unsigned char> makeBuffer(size_t n) {
    std::vector<unsigned char> v(n);
    unsigned x = 7;
    for (auto& b : v) {
        x = x * 1103515245u + 12345u;
        // The low bits of such a generator repeat quickly (bit 0 just alternates), so the byte
        // comes from bits 23 to 30.
        b = static_cast<unsigned char>(x >> 23);
    }
    return v;
}

void BM_Crc32buf(benchmark::State& state) {
    const auto data = makeBuffer(static_cast<size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(crc32buf(data.data(), data.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
// The 64-byte run shows the cost of a short call, the 1,048,576-byte run the bulk rate.
BENCHMARK(BM_Crc32buf)->Arg(64)->Arg(1 << 20);

void BM_ZlibCrc32(benchmark::State& state) {
    const auto data = makeBuffer(static_cast<size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(::crc32(0L, data.data(), static_cast<uInt>(data.size())));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ZlibCrc32)->Arg(64)->Arg(1 << 20);

}  // namespace

BENCHMARK_MAIN();
