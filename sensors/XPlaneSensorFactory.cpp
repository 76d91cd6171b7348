#include "sensors/XPlaneSensorFactory.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "core/Context.h"
#include "common/IniFile.h"
#include "sensors/XPlaneSensor.h"

const char* const XPlaneSensorFactory::name = "XPlane Flight Simulator";

XPlaneSensorFactory::XPlaneSensorFactory(Context* context, SensorManager* manager)
    : context(context), manager(manager) {
    using T = ISensorData;
    supportedTypes = {T::GPS,
                      T::ATTITUDE,
                      T::HEADING,
                      T::ACCELERATION,
                      T::POSITION,
                      T::ALTITUDE,
                      T::GROUND_SPEED,
                      T::VERTICAL_SPEED,
                      T::TURN_RATE,
                      T::AIR_SPEED,
                      T::OUTSIDE_PRESSURE,
                      T::INSIDE_PRESSURE,
                      T::INSIDE_TEMPERATURE,
                      T::OUTSIDE_TEMPERATURE,
                      T::TRAFFIC,
                      T::LOCALIZER,
                      T::GLIDESLOPE};
    for (ISensorData::Type type : supportedTypes) supported[type] = true;
}

int XPlaneSensorFactory::parsePort(const std::string& text) {
    if (text.empty()) return kDefaultPort;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0' || value < 1 || value > 65535) {
        std::printf("ERROR: XPlane sensor port \"%s\" is not a port number 1..65535; using %d.\n", text.c_str(),
                    kDefaultPort);
        return kDefaultPort;
    }
    return static_cast<int>(value);
}

void XPlaneSensorFactory::loadSetupFromIni(IniFile* ini, std::string section) {
    port = ini ? parsePort(ini->get(section, "port")) : kDefaultPort;
}

bool XPlaneSensorFactory::setup(IniFile* ini, std::string section) {
    if (ini && !ini->isAvailable(section, "port")) ini->set(section, "port", std::to_string(kDefaultPort));
    return true;
}

ISensor* XPlaneSensorFactory::Create() {
    SensorManager* sensors = manager ? manager : context ? context->sensorManager : nullptr;
    return new XPlaneSensor(this, sensors, ISensor::GOOD, port, kBufferSize);
}

bool XPlaneSensorFactory::isDataTypeSupported(ISensorData::Type type) {
    return type >= 0 && type < ISensorData::TYPE_COUNT && supported[type];
}
