#pragma once
// A recording of an aircraft standing still at a position for a minute, written as the demo
// recording is (the demo flight's sensor through the program's recorder): replayed in a loop in
// place of the demo flight, the map centred on the aircraft does not move between pictures.
#include <cstdint>
#include <string>

#include "tools/gen/demo/DemoFlight.h"

// heading in degrees, altitude in metres.
inline bool writeStandingRecording(const std::string& path, double latitude, double longitude, double heading,
                                   double altitude) {
    using namespace demoflight;
    ManualClock clock(10u * 1000u * 1000u);
    ScopedClock scoped(clock);
    DemoFlightSensor sensor;
    State s = FlightModel().state();
    s.latitude = latitude;
    s.longitude = longitude;
    s.heading = heading;
    s.altitude = altitude;
    s.turnRate = s.verticalSpeed = s.indicatedAirspeed = s.trueAirspeed = 0.0;
    s.pitch = s.roll = s.lateral = 0.0;
    s.loadFactor = 1.0;
    s.pressure = FlightModel::pressureAt(s.altitude);
    s.temperature = FlightModel::temperatureAt(s.altitude);
    SensorForwarderBase::TypeMapping mapping;
    for (ISensorData::Type t : DemoFlightSensor::kTypes) mapping[t] = &sensor;
    LogFileForwarder recorder(path, mapping);
    for (uint32_t elapsed = 0; elapsed < 60000u; elapsed += kAttitudePeriodMs) {
        clock.advanceMilliSecs(kAttitudePeriodMs);
        sensor.set(s, static_cast<uint32_t>(getMilliSecs()), elapsed);
        recorder.forward(&sensor);
    }
    return recorder.isRecording();
}
