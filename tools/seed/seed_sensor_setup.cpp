// Prepares an application folder for an unattended start. Usage:
//   seed_sensor_setup APPLICATION_FOLDER         two sensors: the position simulation
//   seed_sensor_setup --demo APPLICATION_FOLDER  the replay of the bundled demo recording
// (see SensorSetupSeed.h and DemoReplaySeed.h). A folder that has started before keeps its
// settings.
#include <cstdio>
#include <cstring>

#include "DemoReplaySeed.h"

int main(int argc, char** argv) {
    const bool demo = argc == 3 && std::strcmp(argv[1], "--demo") == 0;
    if (argc != 2 && !demo) {
        std::fprintf(stderr, "Usage: %s [--demo] APPLICATION_FOLDER\n", argv[0]);
        return 2;
    }
    const char* folder = argv[argc - 1];
    if (!(demo ? seedDemoReplay(folder) : seedSensorSetup(folder))) {
        std::fprintf(stderr, "Could not write the sensor setup below %s\n", folder);
        return 1;
    }
    return 0;
}
