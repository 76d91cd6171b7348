#include "sensors/SensorForwarderBase.h"

#include <algorithm>

#include "fusion/GPS_Data.h"
#include "fusion/ISensor.h"
#include "sensors/CurrentRecords.h"
#include "common/mathUtils.h"
#include "common/timing.h"

SensorForwarderBase::SensorForwarderBase(const TypeMapping& mapping, int periodMilliseconds, uint32_t initialStamp)
    : period(periodMilliseconds) {
    // std::map iterates in ascending type order, so each list comes out ordered.
    for (const auto& entry : mapping) {
        if (!entry.second) continue;
        auto inserted = sensors.emplace(entry.second, SensorState{});
        if (inserted.second) {
            inserted.first->second.lastForward = initialStamp;
            knownSensors.push_back(entry.second);
        }
        inserted.first->second.types.push_back(entry.first);
    }
}

std::vector<ISensorData::Type> SensorForwarderBase::getForwardedTypes(ISensor* sensor) const {
    auto it = sensors.find(sensor);
    return it == sensors.end() ? std::vector<ISensorData::Type>{} : it->second.types;
}

void ISensorForwarder::forward(ISensor* sensor) {
    // Also without a sensor: a forwarder may have work of its own to do first (a socket to open).
    forward(sensor, sensor ? renewedCurrentTypes(*sensor) : std::vector<ISensorData::Type>());
}

int SensorForwarderBase::forwardRecords(ISensor* sensor, const std::vector<ISensorData::Type>& renewed) {
    if (paused || !sensor) return 0;
    // An unknown sensor is remembered with an empty list, so it costs one lookup from now on.
    SensorState& state = sensors[sensor];
    const uint32_t now = static_cast<uint32_t>(getMilliSecs());
    // A negative period means "no limit" rather than a huge one after the unsigned compare.
    const uint32_t limit = period > 0 ? static_cast<uint32_t>(period) : 0u;
    if (TimeDiff(now, state.lastForward) <= limit) return 0;
    state.lastForward = now;
    int emitted = 0;
    for (ISensorData::Type type : state.types) {
        if (std::find(renewed.begin(), renewed.end(), type) == renewed.end()) continue;
        // Asked again: the list may be older than this call (a forwarder that opened a screen).
        ISensorData* record = currentRecordOf(sensor, type);
        if (!record) continue;
        int length = 0;
        const void* bytes = nullptr;
        GPS_Data fix;
        if (auto* gps = dynamic_cast<GPS_Data*>(record)) {
            fix = withCurrentFixFlags(*sensor, *gps);
            bytes = fix.serialize(&length);
        } else {
            bytes = record->serialize(&length);
        }
        if (!bytes || length < 0) continue;
        emitRecord(sensor, type, bytes, length);
        ++emitted;
    }
    return emitted;
}
