/*
 * Carries the UDP sensor's settings from the ini file to the sensor: setup offers them in a form,
 * loadSetupFromIni checks them into the members, and Create builds a sensor from the members.
 */
#include "sensors/UDPSensorFactory.h"

#include <climits>
#include <cstdlib>

#include "core/Context.h"
#include "core/IniEditor.h"
#include "common/IniFile.h"
#include "common/StringHelpers.h"
#include "sensors/PortSetting.h"
#include "sensors/UDPSensor.h"

const wchar_t* const UDPSensorFactory::formSpec =
    L"ipv6,Use IPv6,0,BOOLEAN;bindPort,Bind to port:,1991,INT;bufferSize,Buffer Size:,1048576,INT;"
    L"timeOut,Timeout (milliseconds):,500,INT;";

UDPSensorFactory::UDPSensorFactory(Context* context, SensorManager* manager) : context(context), manager(manager) {
    for (int t = 0; t < ISensorData::TYPE_COUNT; ++t) supportedTypes.push_back(static_cast<ISensorData::Type>(t));
}

void UDPSensorFactory::loadSetupFromIni(IniFile* ini, std::string section) {
    // Without a file the members keep their present values.
    if (!ini) return;
    // Settings texts hold decimal integers; a missing key reads as 0, a value beyond int is clamped.
    auto setting = [&](const char* key) {
        return static_cast<int>(readInteger(ini->get(section, key), INT_MIN, INT_MAX));
    };
    ipv6 = setting("ipv6") != 0;
    const PortSetting port = readPortSetting(ini, section, "bindPort", 0, kDefaultPort);
    bindPort = port.port;
    // Replaced by every load; Create hands a non-empty text to the new sensor, whose details can
    // then show it.
    portRefusal = port.refusal;
    bufferSize = setting("bufferSize");
    timeOutMs = setting("timeOut");
}

bool UDPSensorFactory::setup(IniFile* ini, std::string section) {
    if (!context || !context->getIrrlichtDevice() || !ini) return false;
    IniEditor form(context, section, formSpec, "Forwarding.hti");
    // The form bounds what is typed; loadSetupFromIni tests the port again, because the file can
    // hold other numbers.
    form.setRange("bindPort", 1, 65535);
    return runIniEditorForm(context, &form, ini, false);
}

ISensor* UDPSensorFactory::Create() {
    auto* sensor = new UDPSensor(context, ipv6, bindPort, bufferSize, timeOutMs, supportedTypes, manager);
    if (!portRefusal.empty()) sensor->getProblems().add(portRefusal);
    return sensor;
}
