// flighttrace: writes a synthetic flight with its truth as CSV (see FlightTrace.h).
//
//   flighttrace <scenario>[+air] <rate Hz> <seed>|clean <out.csv>
//
// Scenarios: static, accelerations, turn15, turn30, climbing-turn, gnss-outage, level-rotation.
// "+air" adds static and total pressure and outside temperature; the seed "clean" gives the
// variant without errors.
#include <string>
#include <vector>

#include "tools/flighttrace/FlightTrace.h"

int main(int argc, char** argv) {
    return flighttrace::runCommand(std::vector<std::string>(argv + 1, argv + argc));
}
