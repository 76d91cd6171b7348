#pragma once
// An application folder after its first start whose sensor setup is the one the "Generic GDL90
// Device" preset stores, listening on a port of the caller's choice instead of the preset's 4000,
// and which starts on the page of flight instruments. Used to run the program against a GDL 90
// stream without the preset chooser (end-to-end tests, trying a device on another port).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "menu/ConfigOverrides.h"
#include "sensors/GDL90SensorFactory.h"
#include "common/IniFile.h"
#include "tools/seed/PreferencesSeed.h"
#include "tools/seed/SensorSetupSeed.h"

namespace seeding {

// The sensor kind's position in the registry, as the preset finds it there.
constexpr const char* kGDL90FactoryIndex = "6";

// A UDP port number written in decimal (1..65535), else 0.
inline unsigned parseUdpPort(const std::string& text) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
    const unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
    return value <= 65535 ? static_cast<unsigned>(value) : 0;
}

// Writes the preset's sensor entries into the settings at base: only the GDL 90 sensor besides the
// null sensor, the default of every data type it supplies. False when they could not be written.
inline bool storeGDL90Setup(const std::string& base, unsigned port) {
    const std::string path = base + "data/config.ini";
    IniFile config(path);
    deleteAllSensorConfigs(&config);
    config.set("", "SensorCount", "2");
    GDL90SensorFactory factory(nullptr);
    config.set("S1", "FactoryName", factory.getName());
    config.set("S1", "FactoryIndex", kGDL90FactoryIndex);
    config.set("S1", "port", std::to_string(port));
    config.set("S1", "flavor", "Generic");
    for (ISensorData::Type type : factory.getSupportedDataTypes())
        config.set("", "D" + std::to_string(static_cast<int>(type)), "1");
    return config.save(path);
}

}  // namespace seeding

// A folder whose first start already happened keeps its settings. False, with a line on standard
// error, for a port outside 1..65535; false when the settings could not be written.
inline bool seedGDL90Device(const std::string& appFolder, unsigned port) {
    if (port == 0 || port > 65535) {
        std::fprintf(stderr, "%u is not a UDP port (1 to 65535)\n", port);
        return false;
    }
    const std::string base = seeding::withSlash(appFolder);
    if (seeding::firstStartDone(base)) return seeding::storeUnattendedPreferences(base);
    seeding::runFirstStart(base);
    return seeding::storeGDL90Setup(base, port) && seeding::startOnInstrumentPage(base) &&
           seeding::storeUnattendedPreferences(base);
}
