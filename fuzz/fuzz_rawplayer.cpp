// A raw byte-stream recording is two files of outside bytes (a data file and its 12-byte index
// entries), copied from anywhere: the player must survive any pair, hand out only blocks of index
// entries that lie inside the data file, each with exactly that entry's bytes, and keep its
// position among its entries whatever the clock and the seeks do.
// Input: two bytes (little-endian) give the index file's length, the index follows, the rest is
// the data file; the index's last byte also paces the clock.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/timing.h"
#include "sensors/RawPlayer.h"

namespace {

struct RawPlayerFiles {
    std::string data, index;
    RawPlayerFiles() {
        const std::string base = "/tmp/vantora-fuzz-rawplayer-" + std::to_string(::getpid());
        data = base + ".dat";
        index = base + ".idx";
    }
    ~RawPlayerFiles() {
        std::remove(data.c_str());
        std::remove(index.c_str());
    }
};

bool writeBytes(const std::string& path, const uint8_t* bytes, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = size == 0 || std::fwrite(bytes, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The player reports skipped entries on standard output.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    if (size < 2) return 0;
    static RawPlayerFiles files;
    size_t indexSize = static_cast<size_t>(input[0]) | static_cast<size_t>(input[1]) << 8;
    if (indexSize > size - 2) indexSize = size - 2;
    const uint8_t* index = input + 2;
    const uint8_t* data = index + indexSize;
    const size_t dataSize = size - 2 - indexSize;
    if (!writeBytes(files.index, index, indexSize) || !writeBytes(files.data, data, dataSize)) return 0;

    // The entries a sound reading keeps.
    struct Entry {
        uint32_t offset;
        int32_t length;
    };
    std::vector<Entry> kept;
    for (size_t at = 0; at + 12 <= indexSize; at += 12) {
        const uint32_t offset = le32(index + at);
        const auto length = static_cast<int32_t>(le32(index + at + 8));
        if (length >= 0 && static_cast<uint64_t>(offset) + static_cast<uint64_t>(length) <= dataSize)
            kept.push_back({offset, length});
    }

    ManualClock clock(1000000000ull);
    ScopedClock scoped(clock);
    RawPlayer player(files.data, files.index);
    if (player.getEntryCount() != kept.size()) std::abort();
    const uint64_t step = indexSize > 0 ? 1ull << (index[indexSize - 1] % 24) : 1000;
    for (size_t round = 0; round < 3 * kept.size() + 4; ++round) {
        if (round == kept.size() + 1) player.setPlayPosition(0.5f);
        if (round == 2 * kept.size() + 2) player.setPlayPosition(round % 2 ? 2.0f : -1.0f);
        clock.advanceMilliSecs(step);
        int length = -1;
        const char* bytes = player.read(length);
        if (kept.empty()) {
            if (bytes != nullptr || length != 0) std::abort();
            continue;
        }
        if (player.getCurrentIndex() >= kept.size()) std::abort();
        if (bytes == nullptr) {
            if (length != 0) std::abort();
            continue;
        }
        const Entry& e = kept[player.getCurrentIndex()];
        if (length != e.length || (length > 0 && std::memcmp(bytes, data + e.offset, static_cast<size_t>(length)) != 0))
            std::abort();
    }
    return 0;
}
