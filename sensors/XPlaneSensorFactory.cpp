/*
 * Builds X-Plane sensors from the port read out of a setup section, carrying any refusal of that
 * port from the load to the sensors made afterwards, so the settings must be loaded before Create.
 */
#include "sensors/XPlaneSensorFactory.h"

#include "core/Context.h"
#include "common/IniFile.h"
#include "sensors/PortSetting.h"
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
    // The table mirrors the list, so a support query is one lookup instead of a search.
    for (ISensorData::Type type : supportedTypes) supported[type] = true;
}

void XPlaneSensorFactory::loadSetupFromIni(IniFile* ini, std::string section) {
    const PortSetting setting = readPortSetting(ini, section, "port", kDefaultPort, kDefaultPort);
    port = setting.port;
    portRefusal = setting.refusal;
}

bool XPlaneSensorFactory::setup(IniFile* ini, std::string section) {
    // A stored value, even an unusable one, is left alone, and the port member does not change
    // until the settings are loaded.
    if (ini && !ini->isAvailable(section, "port")) ini->set(section, "port", std::to_string(kDefaultPort));
    return true;
}

ISensor* XPlaneSensorFactory::Create() {
    // A manager given to the constructor wins over the context's; with neither, the sensor gets
    // null.
    SensorManager* sensors = manager ? manager : context ? context->sensorManager : nullptr;
    auto* sensor = new XPlaneSensor(this, sensors, ISensor::GOOD, port, kBufferSize);
    if (!portRefusal.empty()) sensor->getProblems().add(portRefusal);
    return sensor;
}

bool XPlaneSensorFactory::isDataTypeSupported(ISensorData::Type type) {
    // The range check comes first because the type is used as an array index.
    return type >= 0 && type < ISensorData::TYPE_COUNT && supported[type];
}
