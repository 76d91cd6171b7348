#pragma once
// Makes FlightGear sensors. Settings of a sensor section: "port" (UDP port the simulator sends
// to, 6789 by default) and "bindAddress" (the local IPv4 address listened on, "127.0.0.1" by
// default; "0.0.0.0" accepts a simulator on another machine).
#include <string>
#include <vector>

#include "sensors/ISensorFactory.h"

class Context;

class FlightGearSensorFactory : public ISensorFactory {
public:
    explicit FlightGearSensorFactory(Context* context);

    // Reads "port" and "bindAddress"; a missing or unusable value gives the default. A stored port
    // that is no port 1 to 65535 is refused, and the sensor made next says so.
    void loadSetupFromIni(IniFile* ini, std::string section) override;
    // No dialog: the sensor works with its defaults.
    bool setup(IniFile*, std::string) override { return true; }
    ISensor* Create() override;
    std::string getName() override { return name; }
    std::vector<ISensorData::Type> getSupportedDataTypes() override { return supportedTypes; }
    bool isDataTypeSupported(ISensorData::Type type) override;

    Context* getContext() const { return context; }
    int getPort() const { return port; }
    const std::string& getBindAddress() const { return bindAddress; }

    static std::string name;
    static constexpr int kDefaultPort = 6789;
    static constexpr const char* kDefaultBindAddress = "127.0.0.1";

    // The twelve types the sensor serves, in the order it lists them.
    static std::vector<ISensorData::Type> standardTypes();

private:
    Context* context;
    std::vector<ISensorData::Type> supportedTypes;
    int port = kDefaultPort;
    std::string portRefusal;
    std::string bindAddress = kDefaultBindAddress;
};
