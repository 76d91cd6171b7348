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
    // Whatever the indexer wrote must read back as a consistent index.
    if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
        unsigned char header[12] = {};
        if (std::fread(header, 1, 12, in) == 12) {
            const uint32_t version = header[0] | header[1] << 8 | header[2] << 16 | uint32_t(header[3]) << 24;
            const uint32_t indexOffset = header[4] | header[5] << 8 | header[6] << 16 | uint32_t(header[7]) << 24;
            const uint32_t typeCount = header[8] | header[9] << 8 | header[10] << 16 | uint32_t(header[11]) << 24;
            const bool indexedNow =
                size >= 12 && data[4] == 0 && data[5] == 0 && data[6] == 0 && data[7] == 0 && indexOffset != 0;
            if (indexedNow) {
                if (version > 1 || indexOffset != size) std::abort();
                LogFileIndex index;
                std::fseek(in, 0, SEEK_END);
                const uint64_t fileSize = static_cast<uint64_t>(std::ftell(in));
                if (!readLogIndex(in, fileSize, indexOffset, 12 + uint64_t(typeCount) * 4, index)) std::abort();
            }
        }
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
