#pragma once
// The X-Plane sensor kind. Its one setting is the UDP port X-Plane's data output is sent to
// ("port", 49000 when absent; a stored value that is no port 1 to 65535 is refused, 49000 is used
// and the sensor made next says so); the settings step needs no dialog.
#include <string>
#include <vector>

#include "sensors/ISensorFactory.h"

class Context;
class SensorManager;

class XPlaneSensorFactory : public ISensorFactory {
public:
    static const char* const name;
    static constexpr int kDefaultPort = 49000;
    static constexpr int kBufferSize = 512;

    // Without a context (tests) the sensor manager is given here.
    explicit XPlaneSensorFactory(Context* context, SensorManager* manager = nullptr);

    void loadSetupFromIni(IniFile* ini, std::string section) override;
    // Writes the default port into a section that has none, so the setting can be found; no
    // dialog.
    bool setup(IniFile* ini, std::string section) override;
    ISensor* Create() override;
    std::string getName() override { return name; }
    std::vector<ISensorData::Type> getSupportedDataTypes() override { return supportedTypes; }
    bool isDataTypeSupported(ISensorData::Type type) override;

    int getPort() const { return port; }

private:
    Context* context;
    SensorManager* manager;
    int port = kDefaultPort;
    std::string portRefusal;
    std::vector<ISensorData::Type> supportedTypes;
    bool supported[ISensorData::TYPE_COUNT] = {};
};
