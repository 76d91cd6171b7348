/*
 * Turns four command-line words into trace options, generates the trace and writes it as CSV.
 * Scenario, rate and seed are checked first, so a bad one leaves no output file. The exit code is
 * 0 on success, 1 when the file cannot be written and 2 for wrong arguments.
 */
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tools/flighttrace/FlightTrace.h"

namespace flighttrace {

namespace {

int usage() {
    std::fprintf(stderr,
                 "Usage: flighttrace <scenario>[+air] <rate Hz> <seed>|clean <out.csv>\n"
                 "Scenarios: static, accelerations, turn15, turn30, climbing-turn, gnss-outage, level-rotation\n");
    return 2;
}

}  // namespace

int runCommand(const std::vector<std::string>& args) {
    if (args.size() != 4) return usage();
    Options options;
    std::string name = args[0];
    const std::string air = "+air";
    // The suffix is cut off before the lookup: "turn15+air" becomes "turn15" with air data on.
    if (name.size() > air.size() && name.compare(name.size() - air.size(), air.size(), air) == 0) {
        options.airData = true;
        name.resize(name.size() - air.size());
    }
    if (!scenarioFromName(name, options.scenario)) {
        std::fprintf(stderr, "flighttrace: unknown scenario %s\n", args[0].c_str());
        return usage();
    }
    char* end = nullptr;
    // strtod also accepts "nan"; the negated comparison below rejects it together with zero and
    // negative rates.
    options.rate = std::strtod(args[1].c_str(), &end);
    // Up to 1 kHz, a sensor unit's fastest rate; beyond, a whole trace would not fit in memory.
    if (end == args[1].c_str() || *end != '\0' || !(options.rate > 0) || options.rate > 1000) {
        std::fprintf(stderr, "flighttrace: the rate must be a number of samples per second up to 1000\n");
        return usage();
    }
    const std::string& seed = args[2];
    if (seed == "clean") {
        options.errors = false;
    } else {
        // strtoull reports overflow through errno but does not clear it on success, and it wraps a
        // negative number instead of refusing it.
        errno = 0;
        options.seed = std::strtoull(args[2].c_str(), &end, 10);
        if (seed.empty() || seed[0] == '-' || *end != '\0' || errno == ERANGE) {
            std::fprintf(stderr, "flighttrace: the seed must be a whole number or \"clean\"\n");
            return usage();
        }
    }
    if (!writeCsv(generate(options), args[3])) {
        std::fprintf(stderr, "flighttrace: cannot write %s\n", args[3].c_str());
        return 1;
    }
    return 0;
}

}  // namespace flighttrace
