// SHA-256 throughput of our incremental class.
// Peer: coreutils `sha256sum`, run on the same buffer written to a temporary file (its figure
// includes starting the process and reading the file, so it is a ceiling for small buffers).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/sha2.h"

namespace {

// The generator starts from the same seed on each call, so equal sizes give equal bytes and the
// class and the tool hash the same 16 MiB.
std::vector<unsigned char> makeBuffer(size_t n) {
    std::vector<unsigned char> v(n);
    unsigned x = 1;
    for (auto& b : v) {
        x = x * 1103515245u + 12345u;
        // Bits 23 to 30 are kept because the low bits of such a generator repeat after short
        // periods. The first step gives x = 1103527590, so the first byte is 131.
        b = static_cast<unsigned char>(x >> 23);
    }
    return v;
}

void BM_Sha256(benchmark::State& state) {
    const auto data = makeBuffer(static_cast<size_t>(state.range(0)));
    unsigned char digest[SHA256::DIGEST_SIZE];
    for (auto _ : state) {
        // A new object for each pass puts set-up and final padding inside the measured time.
        SHA256 h;
        h.update(data.data(), static_cast<unsigned int>(data.size()));
        h.final(digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
// At 64 bytes the padding needs a second 64-byte block, so twice the counted bytes are hashed; at
// 16 MiB that extra block vanishes.
BENCHMARK(BM_Sha256)->Arg(64)->Arg(4096)->Arg(16 << 20);

void BM_Sha512(benchmark::State& state) {
    const auto data = makeBuffer(static_cast<size_t>(state.range(0)));
    unsigned char digest[SHA512::DIGEST_SIZE];
    for (auto _ : state) {
        SHA512 h;
        h.update(data.data(), static_cast<unsigned int>(data.size()));
        h.final(digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Sha512)->Arg(16 << 20);

void BM_Sha256sumTool(benchmark::State& state) {
    // The shell's status is nonzero when the tool is absent; checking first means no file has been
    // made yet.
    if (std::system("command -v sha256sum >/dev/null 2>&1") != 0) {
        state.SkipWithError("sha256sum not available");
        return;
    }
    const auto data = makeBuffer(static_cast<size_t>(state.range(0)));
    // A writable array, since mkstemp replaces the six X in place and the command and unlink need
    // the resulting name.
    char path[] = "/tmp/vantora-bench-sha-XXXXXX";
    const int fd = mkstemp(path);
    // A short write counts as failure too, or the tool would hash fewer bytes than are reported.
    if (fd < 0 || write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size())) {
        state.SkipWithError("cannot write the temporary file");
        if (fd >= 0) close(fd);
        return;
    }
    close(fd);
    const std::string command = std::string("sha256sum ") + path + " >/dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("sha256sum failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
    unlink(path);
}
// Wall time: the work happens in the child process.
BENCHMARK(BM_Sha256sumTool)->Arg(16 << 20)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
