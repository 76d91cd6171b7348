#include "sensors/UDPSensorFactory.h"

#include <climits>
#include <cstdlib>

#include "core/Context.h"
#include "core/IniEditor.h"
#include "common/IniFile.h"
#include "sensors/UDPSensor.h"

namespace {

// Settings texts hold decimal integers; a missing key reads as 0, a value beyond int is clamped.
int readInteger(IniFile* ini, const std::string& section, const char* key) {
    const std::string text = ini->get(section, key);
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

const wchar_t* const UDPSensorFactory::formSpec =
    L"ipv6,Use IPv6,0,BOOLEAN;bindPort,Bind to port:,1991,INT;bufferSize,Buffer Size:,1048576,INT;"
    L"timeOut,Timeout (milliseconds):,500,INT;";

UDPSensorFactory::UDPSensorFactory(Context* context, SensorManager* manager) : context(context), manager(manager) {
    for (int t = 0; t < ISensorData::TYPE_COUNT; ++t) supportedTypes.push_back(static_cast<ISensorData::Type>(t));
}

void UDPSensorFactory::loadSetupFromIni(IniFile* ini, std::string section) {
    if (!ini) return;
    ipv6 = readInteger(ini, section, "ipv6") != 0;
    bindPort = readInteger(ini, section, "bindPort");
    bufferSize = readInteger(ini, section, "bufferSize");
    timeOutMs = readInteger(ini, section, "timeOut");
}

bool UDPSensorFactory::setup(IniFile* ini, std::string section) {
    if (!context || !context->getIrrlichtDevice() || !ini) return false;
    IniEditor form(context, section, formSpec, "Forwarding.hti");
    return runIniEditorForm(context, &form, ini, false);
}

ISensor* UDPSensorFactory::Create() {
    return new UDPSensor(context, ipv6, bindPort, bufferSize, timeOutMs, supportedTypes, manager);
}
