#pragma once
// The sensor kind that receives the records another instance forwards over UDP. Settings:
// "ipv6" (receive on an IPv6 socket), "bindPort", "bufferSize" (kept with the sensor; the
// receive buffer has a fixed size) and "timeOut" (milliseconds of silence after which every type
// reports WRONG).
#include <string>
#include <vector>

#include "sensors/ISensorFactory.h"

class Context;
class SensorManager;

class UDPSensorFactory : public ISensorFactory {
public:
    static constexpr int kDefaultPort = 1991;
    static constexpr int kDefaultBufferSize = 1048576;
    static constexpr int kDefaultTimeOutMs = 500;
    // The settings form: key, label, default and kind of each setting.
    static const wchar_t* const formSpec;

    // Without a context (tests) the sensor manager is given here.
    explicit UDPSensorFactory(Context* context, SensorManager* manager = nullptr);

    // A missing or unreadable key reads as 0; a stored bindPort that is no port 1 to 65535 is
    // refused (kDefaultPort instead), and the sensor made next says so.
    void loadSetupFromIni(IniFile* ini, std::string section) override;
    bool setup(IniFile* ini, std::string section) override;
    ISensor* Create() override;
    std::string getName() override { return "UDP (forwarded data)"; }
    std::vector<ISensorData::Type> getSupportedDataTypes() override { return supportedTypes; }
    bool isDataTypeSupported(ISensorData::Type) override { return true; }

    bool getIpv6() const { return ipv6; }
    int getBindPort() const { return bindPort; }
    int getBufferSize() const { return bufferSize; }
    int getTimeOut() const { return timeOutMs; }

private:
    Context* context;
    SensorManager* manager;
    bool ipv6 = false;
    int bindPort = kDefaultPort;
    std::string portRefusal;
    int bufferSize = kDefaultBufferSize;
    int timeOutMs = kDefaultTimeOutMs;
    std::vector<ISensorData::Type> supportedTypes;
};
