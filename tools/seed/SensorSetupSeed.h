#pragma once
// An application folder after its first start, with a stored sensor setup of two sensors (the
// null sensor and the position simulation, the default of every data type), so that the program
// starts without asking anything: a start offers the sensor preset chooser while only the null
// sensor is stored, and the first start stores just that. Used by the test fixtures that start
// the program unattended; scripts/run seeds the demo replay instead (DemoReplaySeed.h).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/IniFile.h"
#include "core/SystemManager.h"
#include "tools/seed/PreferencesSeed.h"

namespace seeding {

inline std::string withSlash(const std::string& folder) {
    return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

inline bool firstStartDone(const std::string& base) {
    if (std::FILE* probe = std::fopen((base + firstStartFlagFile()).c_str(), "rb")) {
        std::fclose(probe);
        return true;
    }
    return false;
}

// The first start, run for real (the folder's data/data.ini must name the user-data locations,
// or they go to the home folder). Returns the recordings folder ("Logs/" of the user data); the
// chart data folder ("ChartData/") goes to chartData when given.
inline std::string runFirstStart(const std::string& base, std::string* chartData = nullptr,
                                 std::string* terrain = nullptr) {
    SystemManagerSeams seams;
    // Only the files matter here; the program itself checks the machine's memory.
    seams.checkMemory = false;
    SystemManager firstStart(base, seams);
    if (chartData != nullptr) *chartData = firstStart.getAbsolutePath("ChartData/");
    if (terrain != nullptr) *terrain = firstStart.getAbsolutePath("Terrain/");
    return firstStart.getAbsolutePath("Logs/");
}

// Stores a setup of the null sensor and one more sensor section S1 (its keys given), that sensor
// being the default of every data type. False when the settings could not be written.
inline bool storeTwoSensorSetup(const std::string& base, const IniSectionMap& secondSensor) {
    const std::string path = base + "data/config.ini";
    IniFile config(path);
    config.set("", "SensorCount", "2");
    config.setSection("S1", secondSensor);
    for (int type = 0; type <= 22; ++type) config.set("", "D" + std::to_string(type), "1");
    return config.save(path);
}

// The Page of the first landscape section of the layout whose FactoryName is factoryName, or -1.
inline int firstLandscapePageOf(const IniFile& config, const std::string& factoryName) {
    const int count = std::atoi(config.get("", "PanelCount", "0").c_str());
    for (int n = 0; n < count; ++n) {
        const std::string section = "P" + std::to_string(n);
        if (config.get(section, "FactoryName") != factoryName) continue;
        if (std::atoi(config.get(section, "Portrait", "0").c_str()) != 0) continue;
        return std::atoi(config.get(section, "Page", "0").c_str());
    }
    return -1;
}

// Makes the landscape page of the stored layout that holds the attitude indicator the start page
// (the flight instruments); the other settings of the built-in device stay. False when they
// could not be written.
inline bool startOnInstrumentPage(const std::string& base) {
    const std::string builtIn = base + "data/builtInConfig.ini";
    IniFile device(builtIn);
    const int page = firstLandscapePageOf(IniFile(base + "data/config.ini"), "AttitudeIndicator");
    if (page >= 0) device.set("", "startPage", std::to_string(page));
    return device.save(builtIn);
}

}  // namespace seeding

// A folder whose first start already happened keeps its settings. False when the settings could
// not be written.
inline bool seedSensorSetup(const std::string& appFolder) {
    const std::string base = seeding::withSlash(appFolder);
    if (seeding::firstStartDone(base)) return seeding::storeUnattendedPreferences(base);
    seeding::runFirstStart(base);
    return seeding::storeTwoSensorSetup(base, {{"FactoryIndex", "7"}}) &&  // the position simulation
           seeding::storeUnattendedPreferences(base);
}
