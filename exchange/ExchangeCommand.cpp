/*
 * Runs the command named by the first argument, giving it the remaining arguments and both
 * streams, and returns its exit status unchanged.
 */
#include "exchange/ExchangeCommand.h"

#include <ostream>

#include "exchange/AirspaceImport.h"
#include "exchange/RouteExchange.h"
#include "exchange/TrackExport.h"

namespace exchange {

// Kept in step by hand with the names runCommand compares.
std::string usageText() {
    return "usage:\n"
           "  exchange track RECORDING OUT.gpx|OUT.kml|OUT.igc [--aircraft AIRCRAFTS.INI]\n"
           "  exchange route-import IN.gpx FPL NAME [--chart DIR] [--replace]\n"
           "  exchange route-export FPL NAME OUT.gpx [--chart DIR]\n"
           "  exchange airspace-import IN.txt CHARTDIR [--geojson OUT]\n";
}

int runCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Must come first: front() and begin() + 1 below are undefined on an empty vector.
    if (args.empty()) {
        err << usageText();
        return kExitUsage;
    }
    const std::string& command = args.front();
    // A lone "track" gives an empty rest, which still goes to the command.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "track") return runTrackCommand(rest, out, err);
    if (command == "route-import") return runRouteImportCommand(rest, out, err);
    if (command == "route-export") return runRouteExportCommand(rest, out, err);
    if (command == "airspace-import") return runAirspaceImportCommand(rest, out, err);
    // Names match exactly, so "Track" also ends here.
    err << "exchange: unknown command \"" << command << "\"\n" << usageText();
    return kExitUsage;
}

}  // namespace exchange
