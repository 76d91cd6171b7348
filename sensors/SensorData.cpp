/*
 * Constructors and type lookup for the record classes that serve two types each, chosen by a flag.
 */
#include "SensorData.h"

Pressure_Data::Pressure_Data(double pressureValue, bool insideFlag, uint32_t time)
    : pressure(pressureValue), inside(insideFlag), timeStamp(time) {}

// Worked out from the public flag on each call, so changing inside later also changes the type
// reported.
ISensorData::Type Pressure_Data::getType() const {
    return inside ? INSIDE_PRESSURE : OUTSIDE_PRESSURE;
}

Temperature_Data::Temperature_Data(double temperatureValue, bool insideFlag, uint32_t time)
    : temperature(temperatureValue), inside(insideFlag), timeStamp(time) {}

ISensorData::Type Temperature_Data::getType() const {
    return inside ? INSIDE_TEMPERATURE : OUTSIDE_TEMPERATURE;
}

LocGs_Data::LocGs_Data(bool localizerFlag) : localizer(localizerFlag) {}

ISensorData::Type LocGs_Data::getType() const {
    return localizer ? LOCALIZER : GLIDESLOPE;
}
