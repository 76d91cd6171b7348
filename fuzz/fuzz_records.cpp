// Serialized records arrive in recordings, datagrams and sensor-unit frames from outside. The
// first byte picks the record type, the rest is the form, read through the factories the program
// registers. A record must survive any form without reading past it, keep its type, and then
// hold values that serialize to a form it reads back byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "FuzzRecordManager.h"
#include "sensors/SensorManager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Refused forms are reported on standard output; a flood of them would drown the run.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    return 0;
}

namespace {
std::vector<unsigned char> formOf(ISensorData& record) {
    int length = -1;
    const auto* bytes = static_cast<const unsigned char*>(record.serialize(&length));
    if (!bytes || length < 0) std::abort();
    // Copied at once: some records share one serialize buffer.
    return std::vector<unsigned char>(bytes, bytes + length);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SensorManager* manager = fuzzRecordManager();
    if (size == 0) return 0;
    const auto type = static_cast<ISensorData::Type>(data[0] % ISensorData::TYPE_COUNT);
    // An exact copy of the form, so the address sanitizer sees a read one byte past it.
    const std::vector<unsigned char> form(data + 1, data + size);

    std::unique_ptr<ISensorData> record(manager->createSensorData(type));
    if (!record) std::abort();
    record->deserialize(form.empty() ? nullptr : form.data(), static_cast<int>(form.size()));
    if (record->getType() != type) std::abort();
    record->print();

    const std::vector<unsigned char> first = formOf(*record);
    std::unique_ptr<ISensorData> copy(manager->createSensorData(type));
    copy->deserialize(first.data(), static_cast<int>(first.size()));
    if (copy->getType() != type || formOf(*copy) != first) std::abort();
    return 0;
}
