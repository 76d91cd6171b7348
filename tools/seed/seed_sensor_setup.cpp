// Prepares an application folder for an unattended start: its first start with a stored sensor
// setup of two sensors (see SensorSetupSeed.h). Usage: seed_sensor_setup APPLICATION_FOLDER
#include <cstdio>

#include "SensorSetupSeed.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: %s APPLICATION_FOLDER\n", argv[0]);
        return 2;
    }
    if (!seedSensorSetup(argv[1])) {
        std::fprintf(stderr, "Could not write the sensor setup below %s\n", argv[1]);
        return 1;
    }
    return 0;
}
