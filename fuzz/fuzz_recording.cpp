// Flight recordings are files the pilot copies around; a damaged or foreign one must never crash
// the indexer or the replay, make either loop, or allocate beyond the file. An index the indexer
// writes must read back as consistent, and the replay hands out only records of the asked type.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzRecordManager.h"
#include "sensors/LogFileForwarder.h"
#include "sensors/LogFileSensor.h"
#include "sensors/SensorManager.h"
#include "common/timing.h"

namespace {
std::string scratchPath() {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz_recording_" + std::to_string(getpid()) + ".dat";
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The indexer and the replay report on standard output; a flood of it would drown the run.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SensorManager* manager = fuzzRecordManager();
    static const std::string path = scratchPath();
    static ManualClock clock(1000000000ull);
    static ScopedClock scope(clock);

    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return 0;
    if (size > 0 && std::fwrite(data, 1, size, out) != size) std::abort();
    std::fclose(out);

    calculateLogIndex(path);
    // Nothing of a recording is ever lost: the file is either as it was, or it was not indexed and
    // now is, with no byte changed but the header's index offset. The index lies behind every
    // byte of the input, or it is the input's own tail (an index whose header update was lost),
    // taken as it lies; either way it reads back as a consistent index.
    std::string after;
    if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (size_t got; (got = std::fread(buffer, 1, sizeof(buffer), in)) > 0;) after.append(buffer, got);
        std::fclose(in);
    }
    const std::string before(reinterpret_cast<const char*>(data), size);
    auto u32At = [](const std::string& bytes, size_t at) {
        return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at]) |
                                     static_cast<unsigned char>(bytes[at + 1]) << 8 |
                                     static_cast<unsigned char>(bytes[at + 2]) << 16 |
                                     static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24);
    };
    if (after != before) {
        const bool wasUnindexed = size >= 12 && u32At(before, 0) <= 1 && u32At(before, 4) == 0;
        if (!wasUnindexed || after.size() < size) std::abort();
        if (after.compare(0, 4, before, 0, 4) != 0 || after.compare(8, size - 8, before, 8, size - 8) != 0)
            std::abort();
        const uint32_t indexOffset = u32At(after, 4);
        const uint64_t recordsStart = 12 + uint64_t(u32At(before, 8)) * 4;
        if (indexOffset < recordsStart || indexOffset > size) std::abort();
        if (indexOffset < size && after.size() != size) std::abort();
        std::FILE* in = std::fopen(path.c_str(), "rb");
        if (!in) std::abort();
        LogFileIndex index;
        if (!readLogIndex(in, after.size(), indexOffset, recordsStart, index)) std::abort();
        std::fclose(in);
    }

    {
        LogFileSensor sensor(nullptr, path, manager, ISensor::WRONG);
        const float positions[] = {0.5f, 0.0f, 1.0f, 0.25f};
        for (int i = 0; i < 12; ++i) {
            clock.advanceMilliSecs(37u * static_cast<unsigned>(i + 1));
            if (i % 3 == 2) sensor.setPlayPosition(positions[(i / 3) % 4]);
            sensor.Update();
            for (int t = 0; t < ISensorData::TYPE_COUNT; ++t) {
                const auto type = static_cast<ISensorData::Type>(t);
                ISensorData* record = sensor.getData(type);
                if (record && record->getType() != type) std::abort();
            }
            const float p = sensor.getPlayPosition();
            if (!(p >= 0.0f && p <= 1.0f)) std::abort();
        }
    }
    std::remove(path.c_str());
    return 0;
}
