#pragma once
// The GDL 90 sensor kind. Its section keys: "port" (UDP port), "flavor" (device flavour by name),
// "useSerial", "deviceNode", "baudRate"; and, not in the settings form, "talosUdpPort",
// "talosTcpPort" (the Talos device's second UDP port and TCP port, 5001 and 8081), "levilAddress"
// and "levilPort" (where autopilot frames for a Levil device go, 192.168.1.1 port 2000).
#include <string>
#include <vector>

#include "sensors/GDL90Sensor.h"
#include "sensors/ISensorFactory.h"

class Context;

class GDL90SensorFactory : public ISensorFactory {
public:
    static const char* const name;
    // The settings form (the options of "flavor" in the form's order).
    static const wchar_t* const setupGUI;

    explicit GDL90SensorFactory(Context* ctx);

    // A stored port that is no port 1 to 65535 is refused (its default instead: "port" 4000, the
    // Talos ports 5001 and 8081, "levilPort" 2000), and the sensor made next says so. A missing
    // "port" reads as 0.
    void loadSetupFromIni(IniFile* ini, std::string section) override;
    bool setup(IniFile* ini, std::string section) override;
    // Null only without a context.
    ISensor* Create() override;
    std::string getName() override { return name; }
    std::vector<ISensorData::Type> getSupportedDataTypes() override { return supTypes; }
    bool isDataTypeSupported(ISensorData::Type type) override;

    GDL90Sensor::Flavor getFlavor() const { return flavor; }
    const GDL90Sensor::Source& getSource() const { return source; }

private:
    uint16_t readPort(IniFile* ini, const std::string& section, const char* key, uint16_t whenMissing,
                      uint16_t defaultPort);

    Context* context;
    std::vector<ISensorData::Type> supTypes;
    bool supported[ISensorData::TYPE_COUNT] = {};
    GDL90Sensor::Flavor flavor = GDL90Sensor::Generic;
    GDL90Sensor::Source source;
    std::vector<std::string> portRefusals;
};
