// What a sensor service sends: any JSON text, parsed as the link parses it and handed to the RPC
// sensor's four methods. Nothing may crash, leak or read past a list; the records stay usable.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/JSONParser.h"
#include "common/RPCValues.h"
#include "sensors/RPCSensor.h"
#include "sensors/ISensorDataFactory.h"
#include "sensors/SensorManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SensorManager manager(nullptr, "");
    static const bool registered = (registerSensorDataFactories(&manager), true);
    (void)registered;
    static RPCSensor sensor(nullptr, RPCSensor::GENERIC, "127.0.0.1", 0, nullptr, &manager);
    JSONParser parser;
    if (parser.parse(std::string(reinterpret_cast<const char*>(data), size)) != 0) return 0;
    std::unique_ptr<IRPCValue> value(parser.stealResult());
    if (!value) return 0;
    for (const char* method : {"updateSensorData", "updateTrafficData", "setOverrideValues", "setGenericValues"}) {
        std::unique_ptr<IRPCValue> result(sensor.getReceiver().callProcedure(method, {value.get()}));
    }
    // The records written must serialize within their own buffers.
    for (ISensorData::Type type : RPCSensor::supportedTypes()) {
        int length = 0;
        if (ISensorData* record = sensor.getData(type)) record->serialize(&length);
    }
    return 0;
}
