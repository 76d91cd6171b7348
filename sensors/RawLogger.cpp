#include "sensors/RawLogger.h"

#include <cstdio>
#include <limits>

RawLogger::RawLogger(const std::string& dataFile, const std::string& indexFile)
    : data(dataFile, std::ios::binary | std::ios::trunc), index(indexFile, std::ios::binary | std::ios::trunc) {
    std::printf("Logging Raw Data: %s %s\n", dataFile.c_str(), indexFile.c_str());
}

void RawLogger::log(const char* bytes, int length, unsigned int timeStamp) {
    if (!data || !index || length < 0 || (!bytes && length > 0)) return;
    // Offsets in the index are 32-bit: a block that would end beyond 4 GiB could not be found
    // again, so the log ends there instead of writing entries that point elsewhere.
    if (dataSize + static_cast<uint64_t>(length) > std::numeric_limits<uint32_t>::max()) {
        if (!reportedFull) std::printf("Raw log full (4 GiB), further blocks are not logged\n");
        reportedFull = true;
        return;
    }
    unsigned char entry[RawIndexEntry::serializedLength];
    const uint32_t fields[3] = {static_cast<uint32_t>(dataSize), timeStamp, static_cast<uint32_t>(length)};
    for (int f = 0; f < 3; ++f)
        for (int i = 0; i < 4; ++i) entry[4 * f + i] = static_cast<unsigned char>(fields[f] >> (8 * i));
    data.write(bytes, length);
    index.write(reinterpret_cast<const char*>(entry), sizeof(entry));
    dataSize += static_cast<uint64_t>(length);
}
