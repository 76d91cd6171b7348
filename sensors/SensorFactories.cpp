#include "SensorFactories.h"

std::string FlightStateIMUFactory::getName() {
    return "Vadevavi ZazidoDoruzu";
}

std::string LogFileSensorFactory::getName() {
    return "LogFile";
}

std::string UDPSensorFactory::getName() {
    return "UDP (forwarded data)";
}

std::string FlyBoxSensorFactory::getName() {
    return "Flybox Autopilot + Sensors";
}

std::string FlightGearSensorFactory::getName() {
    return "FlightGear Flight Simulator";
}

std::string XPlaneSensorFactory::getName() {
    return "XPlane Flight Simulator";
}

std::string GDL90SensorFactory::getName() {
    return "GDL90 compatible device";
}

std::string PositionSimulationSensorFactory::getName() {
    return "Position Simulation";
}

std::string RPCSensorFactory::getName() {
    return "RPCSensor";
}

std::string USBSensorFactory::getName() {
    return "DAR Idazoru / Mirvak 2";
}
