// "SDat" datagrams come from any device on the network: the reader must survive any bytes, never
// read outside the datagram, hand out only records of the announced type with a known warning,
// and keep its records usable (they serialize again) whatever was read into them. The receiving
// sensor reads the same bytes through its order test and must end in the same sound state.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzRecordManager.h"
#include "sensors/SDatReader.h"
#include "sensors/SensorManager.h"
#include "sensors/UDPSensor.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Refused records are reported on standard output; a flood of them would drown the run.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SensorManager* manager = fuzzRecordManager();
    // One reader for the whole run, as a receiving sensor keeps its records between datagrams.
    static SDatReader reader(manager);
    const int length = static_cast<int>(size);

    scanSDatDatagram(data, length, [&](const SDatFrame& f) {
        if (f.payload < data + 15 || f.length < 0 || f.payload + f.length > data + size) std::abort();
        if (f.warning > ISensor::WRONG || f.type < 0 || f.type >= ISensorData::TYPE_COUNT) std::abort();
    });

    for (const SDatReader::Item& item : reader.read(data, length)) {
        if (!item.record || item.record->getType() != item.type) std::abort();
        int formLength = -1;
        const void* form = item.record->serialize(&formLength);
        if (!form || formLength < 0) std::abort();
    }
    static UDPSensor sensor(nullptr, false, 0, 0, 500, {}, manager);
    sensor.readDatagram(data, length);
    for (int t = 0; t < ISensorData::TYPE_COUNT; ++t) {
        const auto type = static_cast<ISensorData::Type>(t);
        ISensorData* record = sensor.getData(type);
        if (!record || record->getType() != type) std::abort();
        if (!sensor.lastTimeUpdated(type)) continue;
        int formLength = -1;
        const void* form = record->serialize(&formLength);
        if (!form || formLength < 0) std::abort();
    }
    return 0;
}
