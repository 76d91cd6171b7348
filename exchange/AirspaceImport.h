#pragma once
// OpenAir airspaces into the user's chart data, as one sub-chart of their own: the folder
// kImportedAirspacesName inside the chart data folder with the element files, and one .sci
// announcement for each chart vendor found there (the vendor of the running program's chart
// among them), so the airspaces are drawn, searched and shown in the side view with whichever
// vendor's charts are in use. A second import replaces the whole unit and removal takes it away
// whole; nothing else in the folder is touched. The announcements sort after the other
// sub-charts, so the element ids of the installed charts stay as they were.
//
// An import lands whole or not at all: the unit's files, its announcements and the GeoJSON are
// staged first (a folder beside the unit, a file beside the GeoJSON), then a journal in the chart
// data folder marks the import as committed, and renames put everything in place. An import cut
// off before the mark is undone, one cut off after it is completed, by the next import, a removal
// or the program's start (completeAirspaceImport); a step that fails undoes those before it.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "exchange/OpenAirReader.h"

namespace exchange {

// The folder of the unit, and the start of its .sci names.
extern const char* const kImportedAirspacesName;
// The vendor of the announcement in a chart data folder that names no vendor yet: the program's
// own charts.
extern const char* const kDefaultChartVendor;
// Bigger files are not OpenAir text.
constexpr std::size_t kMaxOpenAirFileSize = 64u << 20;

struct AirspaceImportResult {
    bool ok = false;
    // When not ok: one line naming the file and the reason.
    std::string error;
    int imported = 0;
    std::vector<OpenAirSkipped> skipped;
    // The vendors announced.
    std::vector<std::string> vendors;
};

// Reads the OpenAir file and replaces the unit in chartDataFolder (made when missing; its parent
// must exist) with its airspaces; with geoJsonPath also writes them there as GeoJSON. Vendors
// beside those of the folder's .sci files may be given (the running program's current one).
// Nothing is changed when the file cannot be read, holds no airspace that can be imported, or
// an output cannot be written.
AirspaceImportResult importAirspaces(const std::string& openAirPath, const std::string& chartDataFolder,
                                     const std::vector<std::string>& moreVendors, const std::string& geoJsonPath);

// Completes or undoes an import that was cut off in the folder, and takes away the staging folders
// it left; true when nothing is left open. error says why not.
bool completeAirspaceImport(const std::string& chartDataFolder, std::string& error);

// Tests only: called before each write and rename of an import with a short name of the step, to
// let it go on, fail, or be cut off there as by a kill (nothing after it runs, nothing is cleaned).
enum class ImportStep { Proceed, Fail, CutOff };
using AirspaceImportStepHook = std::function<ImportStep(const std::string& step)>;
void setAirspaceImportStepHook(AirspaceImportStepHook hook);

// Whether the folder holds an imported unit.
bool hasImportedAirspaces(const std::string& chartDataFolder);

// Takes the unit away; true when none is left (also when there was none). error says why not.
bool removeImportedAirspaces(const std::string& chartDataFolder, std::string& error);

// The GeoJSON text of the airspaces: a feature collection with a polygon per airspace and its
// name, class, floor and ceiling.
std::string airspacesAsGeoJson(const std::vector<OpenAirAirspace>& airspaces);

// One line per skipped airspace: "<file>:<line>: airspace "<name>" skipped: <reason>".
std::string describeSkipped(const std::string& file, const OpenAirSkipped& skipped);

// The command's own arguments (after its name); see ExchangeCommand.h for the exit status.
int runAirspaceImportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace exchange
