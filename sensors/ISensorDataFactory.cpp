#include "ISensorDataFactory.h"

#include "SensorData.h"

ISensorData* PressureFactory::Create() {
    return new Pressure_Data(0.0, inside, 0);
}

std::string PressureFactory::getName() {
    return inside ? "InsidePressure" : "OutsidePressure";
}

ISensorData* TemperatureFactory::Create() {
    return new Temperature_Data(0.0, inside, 0);
}

std::string TemperatureFactory::getName() {
    return inside ? "InsideTemperature" : "OutsideTemperature";
}

ISensorData* LocGsFactory::Create() {
    return new LocGs_Data(localizer);
}

std::string LocGsFactory::getName() {
    return localizer ? "Localizer" : "Glideslope";
}
