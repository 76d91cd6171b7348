// The text output of a Levil AHRS comes off a serial line: whatever the bytes, the parser must
// stay within its limits and the sensor must turn every completed sentence into finite records
// or leave them alone.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fusion/Acceleration_Data.h"
#include "fusion/Heading_Data.h"
#include "sensors/LevilOutputParser.h"
#include "sensors/LevilSensor.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static LevilSensor sensor("/nonexistent/levil", 256, 1100, 4800);  // never connected: fed directly
    LevilOutputParser parser;
    for (size_t i = 0; i < size; ++i) {
        if (!parser.parse(static_cast<char>(data[i]))) continue;
        if (parser.getName().size() > LevilOutputParser::kMaxName + 1) std::abort();
        if (parser.getValueCount() < 1 || static_cast<size_t>(parser.getValueCount()) > LevilOutputParser::kMaxFields)
            std::abort();
        for (int k = 0; k < parser.getValueCount(); ++k)
            if (parser.getValue(k).size() > LevilOutputParser::kMaxField) std::abort();
        sensor.useSentence(parser);
        const auto* heading = static_cast<Heading_Data*>(sensor.getData(ISensorData::HEADING));
        const auto* acc = static_cast<Acceleration_Data*>(sensor.getData(ISensorData::ACCELERATION));
        if (!std::isfinite(heading->heading) || !std::isfinite(acc->x) || !std::isfinite(acc->y)) std::abort();
    }
    return 0;
}
