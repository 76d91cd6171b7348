// Indexing a flight recording (what the replay does to a recording cut short) against the disk's
// read speed. Peer: a plain sequential read of the same file in 1 MiB blocks; indexing should
// come close to it, since it reads the record headers in one pass and skips most payloads.
// The index it writes (8 bytes per record, about an eighth of this recording) is left to the
// kernel to write out, as the reader checks what it finds; BM_IndexSizedWrite writes as many
// bytes alone, the page cache's share of the indexing's time.
//
// The synthetic recording (1 GiB by default; VANTORA_BENCH_RECORDING_MB makes it smaller for
// quick runs) is written to a temporary folder at start: 50 record groups per second of an
// attitude, a GNSS fix, an altitude and a heading record, with a reset request now and then.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sensors/LogFileForwarder.h"
#include "TempDir.h"
#include "bench/support/BlockRead.h"

namespace {

void put(std::vector<unsigned char>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void putRecord(std::vector<unsigned char>& out, uint32_t time, int32_t type, uint32_t length, int32_t reset) {
    put(out, time);
    put(out, static_cast<uint32_t>(type));
    put(out, length);
    const size_t start = out.size();
    out.resize(start + length, 0x3f);
    if (type == 1) std::memcpy(out.data() + start + 72, &reset, 4);
}

struct Recording {
    TempDir dir;
    std::string path;
    uint64_t size = 0;

    Recording() {
        const char* mb = std::getenv("VANTORA_BENCH_RECORDING_MB");
        const uint64_t target = (mb && std::atoll(mb) > 0 ? static_cast<uint64_t>(std::atoll(mb)) : 1024ull) << 20;
        path = dir / "synthetic.dat";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return;
        std::vector<unsigned char> block;
        put(block, 1);
        put(block, 0);
        put(block, 23);
        for (uint32_t t = 0; t < 23; ++t) put(block, t);
        uint32_t time = 123456;
        uint64_t written = 0;
        for (int group = 0; written + block.size() < target; ++group) {
            putRecord(block, time, 1, 80, group % 3000 == 0 ? 1 : 0);
            putRecord(block, time, 0, 128, 0);
            putRecord(block, time, 5, 12, 0);
            putRecord(block, time, 2, 12, 0);
            time += 20;
            if (block.size() > (4u << 20)) {
                written += std::fwrite(block.data(), 1, block.size(), f);
                block.clear();
            }
        }
        written += std::fwrite(block.data(), 1, block.size(), f);
        // On disk before the clock starts, so the kernel is not still writing the recording out
        // while the indexing is timed.
        std::fflush(f);
        fsync(fileno(f));
        std::fclose(f);
        size = written;
    }

    // Takes the index away again, so every iteration indexes the same file.
    void dropIndex() const {
        if (truncate(path.c_str(), static_cast<off_t>(size)) != 0) return;
        std::FILE* f = std::fopen(path.c_str(), "r+b");
        if (!f) return;
        const unsigned char zero[4] = {};
        std::fseek(f, 4, SEEK_SET);
        std::fwrite(zero, 1, 4, f);
        std::fclose(f);
    }
};

// Bytes of the index the recording gets, from one indexing.
uint64_t indexBytes(const Recording& r) {
    static const uint64_t bytes = [&r] {
        r.dropIndex();
        calculateLogIndex(r.path);
        struct stat st {};
        const uint64_t indexed = stat(r.path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : r.size;
        r.dropIndex();
        return indexed - r.size;
    }();
    return bytes;
}

Recording& recording() {
    static Recording r;
    return r;
}

void BM_IndexRecording(benchmark::State& state) {
    Recording& r = recording();
    for (auto _ : state) {
        state.PauseTiming();
        r.dropIndex();
        state.ResumeTiming();
        calculateLogIndex(r.path);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(r.size));
}
BENCHMARK(BM_IndexRecording)->Unit(benchmark::kMillisecond)->UseRealTime();

// The scan into memory (what the replay does with a recording it cannot index), writing nothing.
void BM_ScanRecords(benchmark::State& state) {
    Recording& r = recording();
    for (auto _ : state) {
        std::FILE* f = std::fopen(r.path.c_str(), "rb");
        LogFileIndex index;
        if (f) scanLogRecords(f, 104, r.size, index);
        if (f) std::fclose(f);
        benchmark::DoNotOptimize(index.times.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(r.size));
}
BENCHMARK(BM_ScanRecords)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IndexSizedWrite(benchmark::State& state) {
    Recording& r = recording();
    const uint64_t total = indexBytes(r);
    const std::string path = r.dir / "index-sized.dat";
    std::vector<unsigned char> block(256 << 10, 0x5a);
    for (auto _ : state) {
        // The indexing's removal of its index is not timed either.
        state.PauseTiming();
        unlink(path.c_str());
        state.ResumeTiming();
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) {
            state.SkipWithError("cannot create the scratch file");
            return;
        }
        for (uint64_t done = 0; done < total;) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(block.size(), total - done));
            if (pwrite(fd, block.data(), n, static_cast<off_t>(done)) != static_cast<ssize_t>(n)) break;
            done += n;
        }
        close(fd);
    }
    state.counters["index_MB"] = static_cast<double>(total) / (1 << 20);
    // Per byte of recording, comparable with the indexing's rate.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(r.size));
}
BENCHMARK(BM_IndexSizedWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SequentialRead(benchmark::State& state) {
    benchpeer::readInBlocks(state, recording().path, recording().size);
}
BENCHMARK(BM_SequentialRead)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
