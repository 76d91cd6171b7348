/*
 * Holds the port and bind address read from the settings and makes sensors from them. A sensor
 * reads both while it is constructed, so loadSetupFromIni has to come before Create. The sensor
 * also keeps a pointer to its factory for the context and the type list, so the factory must
 * outlive it.
 */
#include "sensors/FlightGearSensorFactory.h"

#include "sensors/FlightGearSensor.h"
#include "common/IniFile.h"
#include "sensors/PortSetting.h"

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
    // Reset first, so that a second load without an address does not keep the one from the load
    // before.
    bindAddress = kDefaultBindAddress;
    const PortSetting setting = readPortSetting(ini, section, "port", kDefaultPort, kDefaultPort);
    port = setting.port;
    portRefusal = setting.refusal;
    if (!ini) return;
    const std::string address = ini->get(section, "bindAddress", "");
    if (!address.empty()) bindAddress = address;
}

ISensor* FlightGearSensorFactory::Create() {
    auto* sensor = new FlightGearSensor(this);
    // The refusal stays until the next load, so each sensor made meanwhile reports it.
    if (!portRefusal.empty()) sensor->getProblems().add(portRefusal);
    return sensor;
}

bool FlightGearSensorFactory::isDataTypeSupported(ISensorData::Type type) {
    for (ISensorData::Type t : supportedTypes)
        if (t == type) return true;
    return false;
}
