#include "sensors/FlightGearSensorFactory.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "sensors/FlightGearSensor.h"
#include "common/IniFile.h"

std::string FlightGearSensorFactory::name = "FlightGear Flight Simulator";

std::vector<ISensorData::Type> FlightGearSensorFactory::standardTypes() {
    return {ISensorData::GPS,          ISensorData::ATTITUDE,         ISensorData::HEADING,
            ISensorData::ACCELERATION, ISensorData::POSITION,         ISensorData::ALTITUDE,
            ISensorData::GROUND_SPEED, ISensorData::VERTICAL_SPEED,   ISensorData::TURN_RATE,
            ISensorData::AIR_SPEED,    ISensorData::OUTSIDE_PRESSURE, ISensorData::OUTSIDE_TEMPERATURE};
}

FlightGearSensorFactory::FlightGearSensorFactory(Context* context)
    : context(context), supportedTypes(standardTypes()) {}

void FlightGearSensorFactory::loadSetupFromIni(IniFile* ini, std::string section) {
    port = kDefaultPort;
    bindAddress = kDefaultBindAddress;
    if (!ini) return;
    const std::string portText = ini->get(section, "port", "");
    if (!portText.empty()) {
        char* end = nullptr;
        errno = 0;
        const long value = std::strtol(portText.c_str(), &end, 10);
        if (errno == 0 && end != portText.c_str() && *end == '\0' && value >= 1 && value <= 65535)
            port = static_cast<int>(value);
        else
            std::printf("FlightGear sensor: port \"%s\" is not a port number, using %d\n", portText.c_str(),
                        kDefaultPort);
    }
    const std::string address = ini->get(section, "bindAddress", "");
    if (!address.empty()) bindAddress = address;
}

ISensor* FlightGearSensorFactory::Create() {
    return new FlightGearSensor(this);
}

bool FlightGearSensorFactory::isDataTypeSupported(ISensorData::Type type) {
    for (ISensorData::Type t : supportedTypes)
        if (t == type) return true;
    return false;
}
