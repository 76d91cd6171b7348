// Writes the bundled demo recording (see DemoFlight.h). Usage: demo_flight_gen OUTPUT.dat
// The committed copy is data/demo/demo_flight.dat; the output is the same on every run.
#include <cstdio>

#include "tools/gen/demo/DemoFlight.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: %s OUTPUT.dat\n", argv[0]);
        return 2;
    }
    if (!demoflight::writeDemoRecording(argv[1])) {
        std::fprintf(stderr, "Could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
