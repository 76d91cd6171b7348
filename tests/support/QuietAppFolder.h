#pragma once
// An application folder in which a Context on the null device starts without any dialog: the
// program's media, the first-start flag, the four user-data locations inside the folder,
// automatic sensor selection and a current configuration without sensors (so no preset
// chooser). Tests add their own files afterwards.
#include <filesystem>
#include <string>

#include "SystemManager.h"
#include "TempDir.h"

inline void seedQuietAppFolder(const TempDir& dir, bool withMedia = true) {
    if (withMedia)
        std::filesystem::create_directory_symlink(std::string(VANTORA_SOURCE_DIR) + "/media", dir / "media");
    dir.write(firstStartFlagFile(), "");
    const std::string base = dir.path() + "/";
    dir.write("data/data.ini", "Backgrounds = " + base + "\nData = " + base + "\nLogs = " + base +
                                   "\nTerrain = " + base + "\nVendor = Vantora\n");
    dir.write("data/builtInConfig.ini", "autoSensors = 1\n");
    dir.write("data/config.ini", "SensorCount = 0\nmajor = 3\nminor = 3\nseededMarker = 1\n");
}
