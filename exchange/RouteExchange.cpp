/*
 * Runs the two commands that carry a route between a GPX file and a file of saved plans. Import
 * reads the GPX route and the plans, adds the plan to the settings in memory and then saves them;
 * export makes procedures of a saved plan, turns them into a route and writes that as GPX. Both
 * can load a chart, which import uses to match points to elements and export uses to name them.
 * Writing the target file is the last step that can fail, so an earlier failure leaves it
 * untouched; what follows is only the report.
 */
#include "exchange/RouteExchange.h"

#include <filesystem>
#include <memory>
#include <ostream>
#include <system_error>

#include "common/FileReplace.h"
#include "common/IniFile.h"
#include "common/IniIterator.h"
#include "common/StringHelpers.h"
#include "exchange/ExchangeCommand.h"
#include "exchange/RouteChart.h"
#include "exchange/RouteGpx.h"
#include "exchange/RoutePlan.h"
#include "procedures/IProcedure.h"
#include "procedures/ProcedureFactories.h"
#include "procedures/ProcedureManager.h"

namespace exchange {

namespace {

// The positional arguments and the options of a route command.
struct RouteArguments {
    std::vector<std::string> positional;
    std::string chartFolder;
    bool replace = false;
    std::string problem;  // set when the arguments are no valid call
};

// Options may stand anywhere among the arguments: "a.gpx --chart data fpl.ini Home" gives three
// positional arguments and the chart folder "data". The first problem ends the loop, and callers
// must look at problem before they index positional.
RouteArguments parseRouteArguments(const std::vector<std::string>& args, bool importOptions) {
    RouteArguments parsed;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Without importOptions, "--replace" falls through to the unknown options below.
        if (importOptions && a == "--replace") {
            parsed.replace = true;
        } else if (a == "--chart") {
            if (i + 1 == args.size()) {
                parsed.problem = "--chart needs the chart data folder";
                break;
            }
            // The next argument is taken as it stands, even when it begins with dashes. When the
            // option is repeated, the last folder counts.
            parsed.chartFolder = args[++i];
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            // Only two leading dashes make an option: "-x" is positional, while "--" alone ends up
            // here.
            parsed.problem = "unknown option " + a;
            break;
        } else {
            parsed.positional.push_back(a);
        }
    }
    // An option problem found above is kept, because the loop stopped early and the count would
    // then mislead.
    if (parsed.problem.empty() && parsed.positional.size() != 3)
        parsed.problem = "three arguments are needed, " + std::to_string(parsed.positional.size()) + " given";
    return parsed;
}

int routeUsage(const std::string& command, const std::string& problem, std::ostream& err) {
    err << "exchange " << command << ": " << problem << "\n" << usageText();
    return kExitUsage;
}

int routeFailure(const std::string& message, std::ostream& err) {
    err << message << "\n";
    return kExitFailed;
}

// The saved plans of an fpl.ini: read whole, checked to be a set of saved plans (a settings
// file of another kind is never written into), and written back atomically.
class RoutePlansFile {
public:
    explicit RoutePlansFile(std::string path) : path(std::move(path)) {}

    // A missing file is an empty set (made at save) when missingIsEmpty.
    bool load(bool missingIsEmpty, std::string& error) {
        std::error_code ec;
        const bool exists = std::filesystem::exists(path, ec);
        // exists() returns false both for a missing file and when it cannot tell. Only the first,
        // with ec clear, counts as an empty set; otherwise a file that is merely out of reach
        // would be taken for a new one.
        if (!exists && !ec && missingIsEmpty) return true;
        std::string text;
        if (!exists || !files::readWholeFile(path, text)) {
            error = path + ": the saved flight plans cannot be read";
            return false;
        }
        // Checked on the text before it goes into ini, so a refused file leaves ini empty.
        if (!ProcedureManager::isImportableText(text)) {
            error = path + ": this is no file of saved flight plans (a plan section without its count, or text that is no "
                           "settings line), so it is left alone";
            return false;
        }
        ini.setFromString(text.c_str());
        return true;
    }
    IniFile* plans() { return &ini; }
    // The names as they stand in the file, with their leading "/"; settings before the first
    // section have an empty section name and are passed over.
    std::vector<std::string> sections() const {
        std::vector<std::string> names;
        std::unique_ptr<IniIterator> it(ini.createNewIterator());
        for (; it->isSectionAvail(); it->gotoNextSection())
            if (!it->getCurrentSection().empty()) names.push_back(it->getCurrentSection());
        return names;
    }
    // Writes the whole of ini, so the other plans read by load() go back together with the changed
    // one.
    bool save(std::string& error) const {
        if (ini.save(path)) return true;
        error = path + ": the saved flight plans cannot be written (nothing was changed)";
        return false;
    }

private:
    std::string path;
    IniFile ini;
};

// The chart data of --chart, loaded; null without the option, or with the error.
bool loadRouteChart(const RouteArguments& a, std::unique_ptr<RouteChart>& chart, std::string& error) {
    // Success with a null chart is a normal result: the callers then pass a null IChart on, and no
    // point is matched to an element.
    if (a.chartFolder.empty()) return true;
    chart = RouteChart::load(a.chartFolder, error);
    if (!chart) return false;
    // A chart without elements is an error, since otherwise all points would quietly become user
    // points.
    if (chart->elementCount() > 0) return true;
    error = a.chartFolder + ": the folder holds no chart data (no sub-chart with elements)";
    return false;
}

// The procedures of a saved plan, deleted with it.
struct OwnedRouteProcedures {
    // The list holds bare pointers, so deleting them here also covers the early returns of the
    // export.
    ~OwnedRouteProcedures() {
        for (IProcedure* procedure : list) delete procedure;
    }
    std::list<IProcedure*> list;
};

}  // namespace

int runRouteImportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const RouteArguments a = parseRouteArguments(args, true);
    if (!a.problem.empty()) return routeUsage("route-import", a.problem, err);
    const std::string& gpxPath = a.positional[0];
    const std::string& fplPath = a.positional[1];
    const std::string& name = a.positional[2];

    std::string error;
    if (!isUsablePlanName(name, error)) return routeFailure("exchange: the plan name \"" + name + "\" cannot be used: " + error, err);
    Route route;
    if (!readRouteForPlan(gpxPath, route, error)) return routeFailure(error, err);
    RoutePlansFile file(fplPath);
    if (!file.load(true, error)) return routeFailure(error, err);
    const std::string section = planSection(name);
    // Must be asked before the plan is stored, as the section exists in any case afterwards and
    // the report could not tell a new plan from a replaced one.
    const bool existed = file.plans()->isSectionAvailable(section);
    if (existed && !a.replace)
        return routeFailure(fplPath + ": a plan \"" + name + "\" is saved already; --replace replaces it", err);

    std::unique_ptr<RouteChart> chart;
    // Loaded only after the name, the route and the plans have passed, so a call that fails on
    // those never starts the engine's device.
    if (!loadRouteChart(a, chart, error)) return routeFailure(error, err);
    DirectProcedureFactory direct(nullptr);
    // This changes only the settings in memory; the file on disk stays as it was until save()
    // below.
    const size_t matched =
        static_cast<size_t>(storeRouteAsPlan(route, chart ? chart->chart() : nullptr, &direct, file.plans(), section));
    if (!file.save(error)) return routeFailure(error, err);

    // Each point is matched at most once, so points - matched cannot wrap below zero: 5 points
    // with 3 matched leave 2 user points.
    const size_t points = route.points.size();
    out << gpxPath << ": "
        << (route.fromWaypoints ? countedNoun(points, "waypoint", "waypoints") + " (the file has no route)"
                                : countedNoun(points, "route point", "route points"))
        << " saved as plan \"" << name << "\" in " << fplPath << (existed ? ", replacing the plan of that name" : "")
        << "; " << matched << " matched to the chart, " << countedNoun(points - matched, "user point", "user points")
        << "\n";
    // routesInFile counts only routes with points and stays 0 for a route made of waypoints, so
    // the note appears from two such routes on.
    if (route.routesInFile > 1)
        out << gpxPath << ": the file has " << route.routesInFile << " routes; the first"
            << (route.name.empty() ? std::string() : " (\"" + route.name + "\")") << " was imported\n";
    return kExitOk;
}

int runRouteExportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const RouteArguments a = parseRouteArguments(args, false);
    if (!a.problem.empty()) return routeUsage("route-export", a.problem, err);
    const std::string& fplPath = a.positional[0];
    const std::string& name = a.positional[1];
    const std::string& gpxPath = a.positional[2];

    std::string error;
    RoutePlansFile file(fplPath);
    // Unlike at import, a missing file is an error, as there would be nothing to export.
    if (!file.load(false, error)) return routeFailure(error, err);
    const std::string section = planSection(name);
    // An empty name would turn into the section "/", so it is refused without looking it up.
    if (name.empty() || !file.plans()->isSectionAvailable(section)) {
        std::string saved;
        // Lists what could have been asked for: the sections "/Home" and "/Alps" give "/Home",
        // "/Alps", each in quotes and with a comma between them.
        for (const std::string& s : file.sections()) saved += (saved.empty() ? "" : ", ") + ("\"" + s + "\"");
        return routeFailure(fplPath + ": no plan \"" + name + "\" is saved (" +
                                (saved.empty() ? std::string("there are none") : "the plans: " + saved) + ")",
                            err);
    }
    std::unique_ptr<RouteChart> chart;
    if (!loadRouteChart(a, chart, error)) return routeFailure(error, err);
    IChart* elements = chart ? chart->chart() : nullptr;
    // Every kind the program saves: each procedure's place is a point of the route.
    DirectProcedureFactory direct(nullptr);
    HoldingProcedureFactory holding(nullptr);
    ApproachProcedureFactory approach(nullptr);
    InterceptProcedureFactory intercept(nullptr);
    // Declared after the chart and the factories, so the procedures are deleted first, while what
    // they were made with still exists.
    OwnedRouteProcedures procedures;
    procedures.list = ProcedureManager::createSavedFlightPlan(elements, file.plans(), section,
                                                              {&direct, &holding, &approach, &intercept});
    const Route route = routeOfPlan(procedures.list, elements, planDisplayName(section));
    if (route.points.empty()) return routeFailure(fplPath + ": the plan \"" + name + "\" has no points to export", err);
    // "cnt" is the number of entries the plan says it has. With a count of 7 and 5 procedures
    // made, unread is 2, which is reported at the end and does not change the exit status.
    const long listed = readInteger(file.plans()->get(section, "cnt"), 0, ProcedureManager::maxSavedPlanEntries);
    const long unread = listed - static_cast<long>(procedures.list.size());
    if (!files::replaceFileAtomically(gpxPath, gpxRouteText(route)))
        return routeFailure(gpxPath + ": the route cannot be written (nothing was changed)", err);
    out << fplPath << ": plan \"" << name << "\" written to " << gpxPath << " as a GPX route of "
        << countedNoun(route.points.size(), "point", "points") << "\n";
    // Chart elements as the program saves them: by type and place, without a name.
    long unnamedElements = 0;
    // Runs only without a chart, because the count serves the hint to use --chart. An entry counts
    // when it is saved as a chart element and its name is empty.
    for (long i = 0; !chart && i < listed; ++i) {
        const unsigned index = static_cast<unsigned>(i);
        if (file.plans()->get(section, procedureKey(index, "loctype")) == std::to_string(IProcedure::CHART_ELEMENT) &&
            file.plans()->get(section, procedureKey(index, "locname")).empty())
            ++unnamedElements;
    }
    // numberedPoints comes from routeOfPlan and covers points of any kind; the hint is added only
    // when at least one entry is a chart element that --chart could name.
    if (route.numberedPoints > 0)
        out << fplPath << ": " << countedNoun(static_cast<unsigned>(route.numberedPoints), "point has", "points have")
            << " no name in the plan and " << (route.numberedPoints == 1 ? "is" : "are") << " named by "
            << (route.numberedPoints == 1 ? "its" : "their") << " number"
            << (unnamedElements > 0 ? " (--chart names the chart's airports, navaids and fixes by their identifiers)"
                                    : "")
            << "\n";
    if (unread > 0)
        out << fplPath << ": " << countedNoun(static_cast<unsigned long long>(unread), "entry", "entries")
            << " of the plan " << (unread == 1 ? "is" : "are") << " of no kind this program knows and "
            << (unread == 1 ? "is" : "are") << " not in the route\n";
    return kExitOk;
}

}  // namespace exchange
