// FlightGear records arrive as UDP datagrams from whatever sends to the port: the decoder must
// take exactly one record length and nothing else, give back the very bytes it read, and the
// sensor must take any values (NaN, infinities, huge angles) into its records without failing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "sensors/FlightGearSensor.h"
#include "sensors/FlightGearSocket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One sensor for the whole run, as the records and the heading history live across datagrams.
    static FlightGearSensor sensor(nullptr, nullptr);
    static uint32_t nowMs = 0;
    FlightGearData record;
    const int length = size > 100000 ? 100000 : static_cast<int>(size);
    const bool decoded = decodeFlightGearRecord(data, length, record);
    if (decoded != (size == static_cast<size_t>(kFlightGearRecordLength))) std::abort();
    if (!decoded) return 0;

    unsigned char again[kFlightGearRecordLength];
    encodeFlightGearRecord(record, again);
    if (std::memcmp(again, data, sizeof again) != 0) std::abort();

    nowMs += 20;
    sensor.applyRecord(record, nowMs, nowMs / 1000.0);
    // Values are copied as sent, bit for bit.
    auto* airSpeed = static_cast<AirSpeed_Data*>(sensor.getData(ISensorData::AIR_SPEED));
    if (std::memcmp(&airSpeed->airSpeed, &record.kias, sizeof record.kias) != 0) std::abort();
    if (!sensor.lastTimeUpdated(ISensorData::GPS)) std::abort();
    int serializedLength = 0;
    for (ISensorData::Type type : sensor.getSupportedDataTypes())
        if (!sensor.getData(type) || !sensor.getData(type)->serialize(&serializedLength)) std::abort();
    return 0;
}
