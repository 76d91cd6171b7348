#pragma once
// Routes and flight plans: the direct legs a route's points become (each point the chart's
// airport, navaid or fix of its identifier, else a user position), the route a plan's points
// make, and the saved plans' names. The commands and the flight-plan window share these.
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "common/UnitConstants.h"
#include "exchange/RouteGpx.h"

class IChart;
class IniFile;
class IProcedure;
class IProcedureFactory;

namespace exchange {

// How far a chart element may lie from a route point that names it.
constexpr double kRoutePointMatchMetres = kMetresPerNauticalMile;

// The id of the airport, VOR, NDB or waypoint whose identifier is the point's name (letter case
// aside) within kRoutePointMatchMetres of the point, the nearest when there are several; none
// without a chart, a name or such an element.
std::optional<int> findRoutePointElement(IChart* chart, const RoutePoint& point);

struct RouteLegs {
    std::list<IProcedure*> procedures;  // owned by the caller
    int matched = 0;                    // points that became chart elements
};

// One direct-to of the factory for each point in order: to the chart element the point names
// (findRoutePointElement), else to a user position at the point. Each keeps the point's name.
RouteLegs directLegsOfRoute(const Route& route, IChart* chart, IProcedureFactory* direct);

// Bringing a route in as a saved plan, the same for the exchange command and the flight plan
// window. First the route of the GPX file (readGpxRoute), refused when it has more points than a
// saved plan holds.
bool readRouteForPlan(const std::string& path, Route& route, std::string& error);
// Then the route saved in plans as the plan of the section (one of that name is replaced): a
// direct-to for each point (directLegsOfRoute), written as the procedure manager writes plans.
// The number of points that became chart elements.
int storeRouteAsPlan(const Route& route, IChart* chart, IProcedureFactory* direct, IniFile* plans,
                     const std::string& section);

// The points of the plan in flying order: each procedure's location (procedures without one are
// left out), named by what it is: a chart element (with the chart) by its identifier, else by
// the name it came with, else by the chart element's label, else "WPT" and its number in the
// route (two digits at least; counted in the route's numberedPoints).
Route routeOfPlan(const std::list<IProcedure*>& procedures, IChart* chart, const std::string& name);

// The saved-plan browser keeps plans as sections whose names are paths beginning with "/"
// (folders are the common beginnings). A plan's name as the pilot gives it ("Alps", or
// "/Tours/Alps" for a folder) and its section name.
std::string planSection(const std::string& name);
// The plan's name as a route file shows it: the last part of the section name.
std::string planDisplayName(const std::string& section);
// Whether the name can name a saved plan; why not in reason. The settings file holds any text
// but the empty name (the file's head, outside every section); the browser refuses a NUL, a
// line break, "..", "//" and a "/" at the end, and a list cannot show control characters. So
// refused: those, text that is no UTF-8, and more than kMaxRouteNameLength characters.
bool isUsablePlanName(const std::string& name, std::string& reason);
// A plan name made from a route file's name (the route's own, else the file's): cleaned, "/"
// replaced by "-" and ".." by "." so it names no folder, "Imported route" when nothing is left.
std::string planNameFromFile(const std::string& text);

}  // namespace exchange
