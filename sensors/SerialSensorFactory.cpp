#include "sensors/SerialSensorFactory.h"

#include <climits>

#include "common/IniFile.h"
#include "common/StringHelpers.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "core/IniEditor.h"
#include "sensors/ComGPSReceiver.h"
#include "sensors/LevilSensor.h"

namespace {

// The sentences' rate limit is far below 10 a second; a blur of one second smooths nothing the
// derived values use (they are the difference of the two newest samples).
constexpr double kBlurWidth = 1.0;
constexpr double kSampleRate = 10.0;

}  // namespace

void SerialSensorSettings::load(IniFile* ini, const std::string& section) {
    if (ini == nullptr) return;
    auto integer = [&](const char* key) { return static_cast<int>(readInteger(ini->get(section, key), INT_MIN, INT_MAX)); };
    device = ini->get(section, "device");
    bufferSize = integer("bufferSize");
    timeoutMs = integer("timeoutMs");
    baudRate = integer("baudRate");
}

bool SerialSensorSettings::edit(Context* context, IniFile* ini, const std::string& section, const char* defaultDevice) {
    if (context == nullptr || context->getIrrlichtDevice() == nullptr || ini == nullptr) return false;
    const std::wstring formSpec = L"device,Device: ," + convertUtf8ToWString(defaultDevice) +
                              L",STRING;bufferSize,BufferSize: ,256,INT;timeoutMs,Timeout (milliseconds): ,1100,INT;"
                              L"baudRate,BaudRate: ,4800,INT;";
    IniEditor form(context, section, formSpec, nullptr);
    return runIniEditorForm(context, &form, ini, false);
}

bool ComGPSReceiverFactory::setup(IniFile* ini, std::string section) {
    return SerialSensorSettings::edit(context, ini, section, "/dev/ttyUSB0");
}

ISensor* ComGPSReceiverFactory::Create() {
    return new ComGPSReceiver(settings.device, settings.bufferSize, settings.timeoutMs, settings.baudRate, kBlurWidth,
                              kSampleRate);
}

std::vector<ISensorData::Type> ComGPSReceiverFactory::getSupportedDataTypes() {
    return {ISensorData::GPS,          ISensorData::HEADING,   ISensorData::ALTITUDE,      ISensorData::POSITION,
            ISensorData::GROUND_SPEED, ISensorData::TURN_RATE, ISensorData::VERTICAL_SPEED};
}

bool ComGPSReceiverFactory::isDataTypeSupported(ISensorData::Type type) {
    for (ISensorData::Type t : getSupportedDataTypes())
        if (t == type) return true;
    return false;
}

bool LevilSensorFactory::setup(IniFile* ini, std::string section) {
    return SerialSensorSettings::edit(context, ini, section, "/dev/ttyACM0");
}

ISensor* LevilSensorFactory::Create() {
    return new LevilSensor(settings.device, settings.bufferSize, settings.timeoutMs, settings.baudRate);
}

std::vector<ISensorData::Type> LevilSensorFactory::getSupportedDataTypes() {
    return {ISensorData::ATTITUDE, ISensorData::ACCELERATION, ISensorData::HEADING, ISensorData::TURN_RATE};
}

bool LevilSensorFactory::isDataTypeSupported(ISensorData::Type type) {
    for (ISensorData::Type t : getSupportedDataTypes())
        if (t == type) return true;
    return false;
}
