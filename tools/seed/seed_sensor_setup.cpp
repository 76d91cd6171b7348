// Prepares an application folder for an unattended start. Usage:
//   seed_sensor_setup APPLICATION_FOLDER                two sensors: the position simulation
//   seed_sensor_setup --demo APPLICATION_FOLDER         the replay of the bundled demo recording
//   seed_sensor_setup --gdl90 PORT APPLICATION_FOLDER   a generic GDL 90 device on UDP port PORT
// (see SensorSetupSeed.h, DemoReplaySeed.h and GDL90Seed.h). A folder that has started before
// keeps its settings.
#include <cstdio>
#include <cstring>

#include "tools/seed/DemoReplaySeed.h"
#include "tools/seed/GDL90Seed.h"

namespace {

int usage(const char* program) {
    std::fprintf(stderr, "Usage: %s [--demo | --gdl90 PORT] APPLICATION_FOLDER\n", program);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const bool demo = argc == 3 && std::strcmp(argv[1], "--demo") == 0;
    const bool gdl90 = argc == 4 && std::strcmp(argv[1], "--gdl90") == 0;
    if (argc != 2 && !demo && !gdl90) return usage(argv[0]);
    const char* folder = argv[argc - 1];
    bool seeded = false;
    if (gdl90) {
        const unsigned port = seeding::parseUdpPort(argv[2]);
        if (port == 0) {
            std::fprintf(stderr, "%s is not a UDP port (1 to 65535)\n", argv[2]);
            return usage(argv[0]);
        }
        seeded = seedGDL90Device(folder, port);
    } else {
        seeded = demo ? seedDemoReplay(folder) : seedSensorSetup(folder);
    }
    if (!seeded) {
        std::fprintf(stderr, "Could not write the sensor setup below %s\n", folder);
        return 1;
    }
    return 0;
}
