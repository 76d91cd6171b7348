// X-Plane DATA datagrams arrive from the network. Any byte string must be taken or refused
// without reading past it, and the traffic record never holds more than the eight aircraft a
// group can name. One sensor lives for the whole run, so its sample lists and position stacks
// see long series of odd values.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "FuzzRecordManager.h"
#include "fusion/Traffic_Data.h"
#include "sensors/XPlaneSensor.h"
#include "sensors/XPlaneSensorFactory.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Refused datagrams are reported on standard output; a flood of them would drown the run.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static XPlaneSensorFactory factory(nullptr, fuzzRecordManager());
    // Port 0: an ephemeral port that nothing sends to; only applyDatagram feeds the sensor.
    static XPlaneSensor sensor(&factory, fuzzRecordManager(), ISensor::GOOD, 0, XPlaneSensorFactory::kBufferSize);
    static uint32_t frame = 0;
    ++frame;
    if (size > static_cast<size_t>(XPlaneSensorFactory::kBufferSize)) return 0;
    // An exact copy, so the address sanitizer sees a read one byte past it.
    const std::vector<unsigned char> bytes(data, data + size);
    const int length = static_cast<int>(size);
    const bool taken = sensor.applyDatagram(bytes.empty() ? nullptr : bytes.data(), length, frame * 20u, frame * 0.02);
    if (taken && (length < 41 || (length - 5) % 36 != 0)) std::abort();
    auto* traffic = dynamic_cast<Traffic_Data*>(sensor.getData(ISensorData::TRAFFIC));
    if (!traffic || traffic->traffic.size() > 8) std::abort();
    return 0;
}
