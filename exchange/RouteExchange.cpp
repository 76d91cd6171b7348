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

RouteArguments parseRouteArguments(const std::vector<std::string>& args, bool importOptions) {
    RouteArguments parsed;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (importOptions && a == "--replace") {
            parsed.replace = true;
        } else if (importOptions && a == "--chart") {
            if (i + 1 == args.size()) {
                parsed.problem = "--chart needs the chart data folder";
                break;
            }
            parsed.chartFolder = args[++i];
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            parsed.problem = "unknown option " + a;
            break;
        } else {
            parsed.positional.push_back(a);
        }
    }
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
        if (!exists && !ec && missingIsEmpty) return true;
        std::string text;
        if (!exists || !files::readWholeFile(path, text)) {
            error = path + ": the saved flight plans cannot be read";
            return false;
        }
        if (!ProcedureManager::isImportableText(text)) {
            error = path + ": this is no file of saved flight plans (a plan section without its count, or text that is no "
                           "settings line), so it is left alone";
            return false;
        }
        ini.setFromString(text.c_str());
        return true;
    }
    IniFile* plans() { return &ini; }
    std::vector<std::string> sections() const {
        std::vector<std::string> names;
        std::unique_ptr<IniIterator> it(ini.createNewIterator());
        for (; it->isSectionAvail(); it->gotoNextSection())
            if (!it->getCurrentSection().empty()) names.push_back(it->getCurrentSection());
        return names;
    }
    bool save(std::string& error) const {
        if (ini.save(path)) return true;
        error = path + ": the saved flight plans cannot be written (nothing was changed)";
        return false;
    }

private:
    std::string path;
    IniFile ini;
};

// The procedures of a saved plan, deleted with it.
struct OwnedRouteProcedures {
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
    if (!readGpxRoute(gpxPath, route, error)) return routeFailure(error, err);
    if (route.points.size() > ProcedureManager::maxSavedPlanEntries)
        return routeFailure(gpxPath + ": the route has " + std::to_string(route.points.size()) +
                                " points; a saved plan holds at most " +
                                std::to_string(ProcedureManager::maxSavedPlanEntries),
                            err);
    RoutePlansFile file(fplPath);
    if (!file.load(true, error)) return routeFailure(error, err);
    const std::string section = planSection(name);
    const bool existed = file.plans()->isSectionAvailable(section);
    if (existed && !a.replace)
        return routeFailure(fplPath + ": a plan \"" + name + "\" is saved already; --replace replaces it", err);

    std::unique_ptr<RouteChart> chart;
    if (!a.chartFolder.empty()) {
        chart = RouteChart::load(a.chartFolder, error);
        if (!chart) return routeFailure(error, err);
        if (chart->elementCount() == 0)
            return routeFailure(a.chartFolder + ": the folder holds no chart data (no sub-chart with elements)", err);
    }
    IChart* elements = chart ? chart->chart() : nullptr;
    DirectProcedureFactory direct(nullptr);
    OwnedRouteProcedures legs;
    const RouteLegs made = directLegsOfRoute(route, elements, &direct);
    legs.list = made.procedures;
    ProcedureManager::storeFlightPlan(elements, file.plans(), section, legs.list);
    if (!file.save(error)) return routeFailure(error, err);

    out << gpxPath << ": " << route.points.size() << (route.fromWaypoints ? " waypoints (the file has no route)" : " route points")
        << " saved as plan \"" << name << "\" in " << fplPath << (existed ? ", replacing the plan of that name" : "")
        << "; " << made.matched << " matched to the chart, " << route.points.size() - static_cast<size_t>(made.matched)
        << " user points\n";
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
    if (!file.load(false, error)) return routeFailure(error, err);
    const std::string section = planSection(name);
    if (name.empty() || !file.plans()->isSectionAvailable(section)) {
        std::string saved;
        for (const std::string& s : file.sections()) saved += (saved.empty() ? "" : ", ") + ("\"" + s + "\"");
        return routeFailure(fplPath + ": no plan \"" + name + "\" is saved (" +
                                (saved.empty() ? std::string("there are none") : "the plans: " + saved) + ")",
                            err);
    }
    // Every kind the program saves: each procedure's place is a point of the route.
    DirectProcedureFactory direct(nullptr);
    HoldingProcedureFactory holding(nullptr);
    ApproachProcedureFactory approach(nullptr);
    InterceptProcedureFactory intercept(nullptr);
    OwnedRouteProcedures procedures;
    procedures.list =
        ProcedureManager::createSavedFlightPlan(nullptr, file.plans(), section, {&direct, &holding, &approach, &intercept});
    const Route route = routeOfPlan(procedures.list, nullptr, planDisplayName(section));
    if (route.points.empty()) return routeFailure(fplPath + ": the plan \"" + name + "\" has no points to export", err);
    const long listed = readInteger(file.plans()->get(section, "cnt"), 0, ProcedureManager::maxSavedPlanEntries);
    const long unread = listed - static_cast<long>(procedures.list.size());
    if (!files::replaceFileAtomically(gpxPath, gpxRouteText(route)))
        return routeFailure(gpxPath + ": the route cannot be written (nothing was changed)", err);
    out << fplPath << ": plan \"" << name << "\" written to " << gpxPath << " as a GPX route of " << route.points.size()
        << " points\n";
    if (unread > 0)
        out << fplPath << ": " << unread << " entries of the plan are of no kind this program knows and are not in the route\n";
    return kExitOk;
}

}  // namespace exchange
