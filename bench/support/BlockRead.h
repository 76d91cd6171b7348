#pragma once
// The peer of the benchmarks that read a file through the program: the same file read from start
// to end in 1 MiB blocks, the disk's (or the page cache's) own speed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace benchpeer {

// Each iteration reads the file at path whole; size is its length, for the bytes per second.
inline void readInBlocks(benchmark::State& state, const std::string& path, uint64_t size) {
    std::vector<unsigned char> buffer(1 << 20);
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        uint64_t total = 0;
        size_t n;
        while (f && (n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) total += n;
        if (f) std::fclose(f);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

}  // namespace benchpeer
