// Reading one terrain node blob (1201 x 1201 16-bit heights, 2,884,802 bytes, behind the
// 4-byte length) with our blob reader, against the peer: zlib's own uncompress of the same
// stream into the same buffer, with no stream or chunking around it.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "common/Compression.h"

namespace {

constexpr int kSide = 1201;
constexpr int kBytes = kSide * kSide * 2;  // 2,884,802

// Smooth hills with a little roughness, like a real one-degree elevation tile.
const std::string& terrainBlob() {
    static const std::string blob = [] {
        std::vector<unsigned char> heights(kBytes);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const double h = 800 + 350 * std::sin(x / 90.0) * std::cos(y / 130.0) +
                                 120 * std::sin((x + 2 * y) / 23.0) + ((x * 31 + y * 17) % 7);
                const int v = static_cast<int>(h);
                heights[2 * (y * kSide + x)] = static_cast<unsigned char>(v & 0xFF);
                heights[2 * (y * kSide + x) + 1] = static_cast<unsigned char>(v >> 8);
            }
        }
        std::ostringstream out;
        compressBufferToFile(out, heights.data(), kBytes);
        return out.str();
    }();
    return blob;
}

void BM_CompressedFileToBuffer(benchmark::State& state) {
    const std::string& blob = terrainBlob();
    std::vector<unsigned char> buffer(kBytes);
    for (auto _ : state) {
        std::istringstream in(blob);
        int length = 0;
        if (!compressedFileToBuffer(in, length, buffer.data(), kBytes, kBytes)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBytes);
    state.counters["blob_bytes"] = static_cast<double>(blob.size());
}
BENCHMARK(BM_CompressedFileToBuffer)->Unit(benchmark::kMillisecond);

void BM_ZlibUncompress(benchmark::State& state) {
    const std::string& blob = terrainBlob();
    std::vector<unsigned char> buffer(kBytes);
    for (auto _ : state) {
        uLongf length = kBytes;
        if (uncompress(buffer.data(), &length, reinterpret_cast<const Bytef*>(blob.data() + 4), blob.size() - 4) !=
            Z_OK)
            state.SkipWithError("uncompress failed");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBytes);
}
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
