// flighttrace: writes a synthetic flight with its truth as CSV (see FlightTrace.h).
//
//   flighttrace <scenario>[+air] <rate Hz> <seed>|clean <out.csv>
//
// Scenarios: static, accelerations, turn15, turn30, climbing-turn, gnss-outage, level-rotation.
// "+air" adds static and total pressure and outside temperature; the seed "clean" gives the
// variant without errors.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/flighttrace/FlightTrace.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "Usage: flighttrace <scenario>[+air] <rate Hz> <seed>|clean <out.csv>\n"
                 "Scenarios: static, accelerations, turn15, turn30, climbing-turn, gnss-outage, level-rotation\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) return usage();
    flighttrace::Options options;
    std::string name = argv[1];
    const std::string air = "+air";
    if (name.size() > air.size() && name.compare(name.size() - air.size(), air.size(), air) == 0) {
        options.airData = true;
        name.resize(name.size() - air.size());
    }
    if (!flighttrace::scenarioFromName(name, options.scenario)) {
        std::fprintf(stderr, "flighttrace: unknown scenario %s\n", argv[1]);
        return usage();
    }
    char* end = nullptr;
    options.rate = std::strtod(argv[2], &end);
    if (end == argv[2] || *end != '\0' || !std::isfinite(options.rate) || options.rate <= 0 || options.rate > 100000) {
        std::fprintf(stderr, "flighttrace: the rate must be a number of samples per second up to 100000\n");
        return usage();
    }
    const std::string seed = argv[3];
    if (seed == "clean") {
        options.errors = false;
    } else {
        errno = 0;
        options.seed = std::strtoull(argv[3], &end, 10);
        if (seed.empty() || seed[0] == '-' || *end != '\0' || errno == ERANGE) {
            std::fprintf(stderr, "flighttrace: the seed must be a whole number or \"clean\"\n");
            return usage();
        }
    }
    if (!flighttrace::writeCsv(flighttrace::generate(options), argv[4])) {
        std::fprintf(stderr, "flighttrace: cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
