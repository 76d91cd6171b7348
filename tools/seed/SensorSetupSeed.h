#pragma once
// An application folder after its first start, with a stored sensor setup of two sensors (the
// null sensor and the position simulation, the default of every data type), so that the program
// starts without asking anything: a start offers the sensor preset chooser while only the null
// sensor is stored, and the first start stores just that. Used by scripts/run and the test
// fixtures that start the program unattended.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "IniFile.h"
#include "SystemManager.h"

// The first start runs for real (the folder's data/data.ini must name the user-data locations,
// or they go to the home folder), then the sensor keys of data/config.ini are replaced. A folder
// whose first start already happened keeps its settings. False when the settings could not be
// written.
inline bool seedSensorSetup(const std::string& appFolder) {
    const std::string base = appFolder.empty() || appFolder.back() == '/' ? appFolder : appFolder + "/";
    const std::string flag = base + firstStartFlagFile();
    if (std::FILE* probe = std::fopen(flag.c_str(), "rb")) {
        std::fclose(probe);
        return true;
    }
    {
        SystemManagerSeams seams;
        // Only the files matter here; the program itself checks the machine's memory.
        seams.installedMemory = [] { return std::optional<uint64_t>(uint64_t(1) << 40); };
        SystemManager firstStart(base, seams);
    }
    const std::string path = base + "data/config.ini";
    IniFile config(path);
    config.set("", "SensorCount", "2");
    config.set("S1", "FactoryIndex", "7");  // the position simulation
    for (int type = 0; type <= 22; ++type) config.set("", "D" + std::to_string(type), "1");
    return config.save(path);
}
