/*
 * Turns one settings section into a GDL90Sensor. loadSetupFromIni fills the flavor, the source and
 * the list of refused ports, and Create hands all three to a new sensor, so loading has to come
 * first for stored settings to count. Without it, Create uses the Generic flavor and the defaults
 * of Source. The setup form works on the ini file and leaves these members alone.
 */
#include "sensors/GDL90SensorFactory.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "core/Context.h"
#include "core/IniEditor.h"
#include "common/IniFile.h"
#include "common/StringHelpers.h"
#include "sensors/PortSetting.h"

namespace {

constexpr uint16_t kDefaultPort = 4000;

}  // namespace

const char* const GDL90SensorFactory::name = "GDL90 compatible device";

// Each field is key, label, default and type. The escaped semicolons separate the flavor options
// without ending the field, and the option names must match the strings compared in
// loadSetupFromIni.
const wchar_t* const GDL90SensorFactory::setupGUI =
    L"port,Port (UDP):,4000,INT;flavor,Flavor:,Generic\\;Talos\\;Levil\\;PilotAware\\;uAvionix,ONE_OF;"
    L"useSerial,Use Serial Port instead of UDP,0,BOOLEAN;deviceNode,Device Node: ,/dev/ttyUSB0,STRING;"
    L"baudRate,Baudrate: ,230400,INT;";

GDL90SensorFactory::GDL90SensorFactory(Context* ctx) : context(ctx) {
    using T = ISensorData;
    supTypes = {T::GPS,
                T::ATTITUDE,
                T::HEADING,
                T::ACCELERATION,
                T::POSITION,
                T::ALTITUDE,
                T::GROUND_SPEED,
                T::VERTICAL_SPEED,
                T::TURN_RATE,
                T::AIR_SPEED,
                T::INSIDE_PRESSURE,
                T::OUTSIDE_PRESSURE,
                T::OUTSIDE_TEMPERATURE,
                T::TRAFFIC,
                T::UAT_UPLINK,
                T::ANGLE_OF_ATTACK,
                T::EXTENDED_HEADING};
    // Derived from the list above, so a type added there is also reported by isDataTypeSupported.
    for (ISensorData::Type type : supTypes) supported[type] = true;
}

uint16_t GDL90SensorFactory::readPort(IniFile* ini, const std::string& section, const char* key, uint16_t whenMissing,
                                      uint16_t defaultPort) {
    const PortSetting port = readPortSetting(ini, section, key, whenMissing, defaultPort);
    if (!port.refusal.empty()) portRefusals.push_back(port.refusal);
    return static_cast<uint16_t>(port.port);
}

void GDL90SensorFactory::loadSetupFromIni(IniFile* ini, std::string section) {
    // Cleared before the null check, so refusals from an earlier load never reach the next sensor;
    // the other settings survive a null ini.
    portRefusals.clear();
    if (!ini) return;
    const std::string flavorName = ini->get(section, "flavor");
    // The match is exact: "talos" in lower case ends up as Generic.
    if (flavorName == "Talos")
        flavor = GDL90Sensor::Talos;
    else if (flavorName == "Levil")
        flavor = GDL90Sensor::Levil;
    else if (flavorName == "uAvionix")
        flavor = GDL90Sensor::uAvionix;
    else if (flavorName == "PilotAware")
        flavor = GDL90Sensor::PilotAware;
    else
        flavor = GDL90Sensor::Generic;

    if (readInteger(ini->get(section, "useSerial"), INT_MIN, INT_MAX) != 0) {
        source.useSerial = true;
        source.deviceNode = ini->get(section, "deviceNode");
        source.baudRate = static_cast<int>(readInteger(ini->get(section, "baudRate"), INT_MIN, INT_MAX));
    } else {
        source.useSerial = false;
        // Missing and refused differ here: no key gives 0, while a stored 70000 gives 4000 plus a
        // refusal text.
        source.port = readPort(ini, section, "port", 0, kDefaultPort);
    }

    const GDL90Sensor::Source defaults;
    source.talosUdpPort = readPort(ini, section, "talosUdpPort", defaults.talosUdpPort, defaults.talosUdpPort);
    source.talosTcpPort = readPort(ini, section, "talosTcpPort", defaults.talosTcpPort, defaults.talosTcpPort);
    source.levilPort = readPort(ini, section, "levilPort", defaults.levilPort, defaults.levilPort);
    source.levilAddress =
        ini->isAvailable(section, "levilAddress") ? ini->get(section, "levilAddress") : defaults.levilAddress;
}

bool GDL90SensorFactory::setup(IniFile* ini, std::string section) {
    if (!context || !context->getIrrlichtDevice() || !ini) return false;
    IniEditor form(context, section, setupGUI, nullptr);
    form.setRange("port", 1, 65535);
    return runIniEditorForm(context, &form, ini, false);
}

ISensor* GDL90SensorFactory::Create() {
    if (!context) return nullptr;
    auto* sensor = new GDL90Sensor(context, source, this, context->sensorManager, flavor);
    // The list is kept, so a second sensor made from the same load reports the same refusals.
    for (const std::string& refusal : portRefusals) sensor->getProblems().add(refusal);
    return sensor;
}

bool GDL90SensorFactory::isDataTypeSupported(ISensorData::Type type) {
    // The range check comes first because type indexes the array.
    return type >= 0 && type < ISensorData::TYPE_COUNT && supported[type];
}
