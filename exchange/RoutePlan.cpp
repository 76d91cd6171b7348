/*
 * Converts between a Route and the procedures of a saved plan, and keeps the rules for plan names.
 * On import, findRoutePointElement looks for the chart element of each point, directLegsOfRoute
 * makes one direct procedure per point, and storeRouteAsPlan writes them into the plan's section
 * and deletes them. On export, routeOfPlan turns each procedure with a place into a named point. A
 * null chart is allowed throughout: points then stay user points or take their saved names.
 */
#include "exchange/RoutePlan.h"

#include <cstdio>

#include "chart/AirportElement.h"
#include "chart/IChart.h"
#include "chart/NDBElement.h"
#include "chart/VORElement.h"
#include "chart/WaypointElement.h"
#include "common/StringHelpers.h"
#include "common/UnitConverter.h"
#include "common/mathUtils.h"
#include "common/utf8.h"
#include "procedures/DirectProcedure.h"
#include "procedures/IProcedure.h"
#include "procedures/ProcedureManager.h"

namespace exchange {

namespace {

// The identifier of an airport, navaid or fix; empty for every other element.
std::string routeElementIdentifier(IChartElement* element) {
    // Each cast relies on getType() naming the element's real class, so a new case needs its own
    // matching class. The empty result makes routeOfPlan go on to the next source of a name.
    switch (element->getType()) {
        case IChartElement::AIRPORT:
            return static_cast<AirportElement*>(element)->identifier;
        case IChartElement::VOR:
            return static_cast<VORElement*>(element)->identifier;
        case IChartElement::NDB:
            return static_cast<NDBElement*>(element)->identifier;
        case IChartElement::WAYPOINT:
            return static_cast<WaypointElement*>(element)->identifier;
        default:
            return std::string();
    }
}

// Enough for every element of one identifier: the search gives only the exact matches once a
// prefix has more than this many.
constexpr int kRouteIdentifierSearchLimit = 200;

// Looks at characters and not at bytes: the second UTF-8 byte of "À" is 0x80, which as a character
// of its own would count as a control.
bool routeNameHasControlCharacter(const std::string& name) {
    for (wchar_t c : convertUtf8ToWString(name))
        if (isControlCharacter(c)) return true;
    return false;
}

}  // namespace

// Gives the nearest element whose identifier equals the point's name, in any letter case, within
// kRoutePointMatchMetres. Nothing comes back without a chart, without a name, or when every
// element of that name is too far away.
std::optional<int> findRoutePointElement(IChart* chart, const RoutePoint& point) {
    if (chart == nullptr || point.name.empty()) return std::nullopt;
    const std::string wanted = convertStringToUpper(point.name);
    const ChartPosition place{point.longitude, point.latitude};
    std::optional<int> best;
    double bestDistance = 0.0;
    for (int id : chart->getMatchingChartElements(wanted, kRouteIdentifierSearchLimit)) {
        // Elements belong to the chart's cache: each is read before the next lookup.
        IChartElement* element = chart->getChartElement(id);
        // The search can also give elements whose identifier merely begins with the text, so "EDD"
        // must not settle for "EDDF".
        if (element == nullptr || convertStringToUpper(routeElementIdentifier(element)) != wanted) continue;
        const double distance = calcDistance2(element->getPosition(), place);
        // Written as a negated comparison so that a distance that is not a number is passed over
        // too. At equal distance the element found first stays.
        if (!(distance <= kRoutePointMatchMetres) || (best && distance >= bestDistance)) continue;
        best = id;
        bestDistance = distance;
    }
    return best;
}

// Makes exactly one procedure per point, in order. The caller owns the procedures and must delete
// them. A matched point takes the chart's spelling of its name, so "eddf" in the file becomes
// "EDDF"; the others keep the file's name and place.
RouteLegs directLegsOfRoute(const Route& route, IChart* chart, IProcedureFactory* direct) {
    RouteLegs legs;
    for (const RoutePoint& point : route.points) {
        DirectProcedure* leg = nullptr;
        std::string name = point.name;
        if (const std::optional<int> element = findRoutePointElement(chart, point)) {
            leg = new DirectProcedure(chart, *element, direct);
            // As the chart writes it.
            if (IChartElement* found = chart->getChartElement(*element)) name = routeElementIdentifier(found);
            ++legs.matched;
        } else {
            leg = new DirectProcedure(ChartPosition{point.longitude, point.latitude}, direct);
        }
        leg->setLocationName(name);
        leg->recalculateName(chart);
        legs.procedures.push_back(leg);
    }
    return legs;
}

Route routeOfPlan(const std::list<IProcedure*>& procedures, IChart* chart, const std::string& name) {
    Route route;
    route.name = name;
    units::UnitConverter converter(true);
    for (IProcedure* procedure : procedures) {
        // Procedures without a place give no point, so the route can be shorter than the plan, or
        // empty.
        if (procedure->getLocationType() == IProcedure::NO_LOCATION) continue;
        RoutePoint point;
        point.longitude = procedure->getLocationPosition().longitude;
        point.latitude = procedure->getLocationPosition().latitude;
        // A chart element by its identifier, as the chart writes it; one without an identifier
        // (a mark, a place) by its label.
        IChartElement* element = procedure->getLocationType() == IProcedure::CHART_ELEMENT && chart != nullptr
                                     ? chart->getChartElement(procedure->getLocationChartIndex())
                                     : nullptr;
        // The name comes from the first source that is not empty after cleaning: the identifier,
        // the name saved in the plan, the element's label, and at last a number.
        if (element != nullptr) point.name = cleanRouteName(routeElementIdentifier(element));
        if (point.name.empty()) point.name = cleanRouteName(procedure->getLocationName());
        if (point.name.empty() && element != nullptr)
            point.name = cleanRouteName(element->getIndicatedLabel(false, &converter));
        if (point.name.empty()) {
            char text[16];
            // The number is the point's position in the route, not a count of nameless points: a
            // nameless third point is "WPT03", the hundredth "WPT100". Three letters, at most ten
            // digits and the end mark fit into the 16 bytes.
            std::snprintf(text, sizeof text, "WPT%02u", static_cast<unsigned>(route.points.size() + 1));
            point.name = text;
            ++route.numberedPoints;
        }
        route.points.push_back(point);
    }
    return route;
}

bool readRouteForPlan(const std::string& path, Route& route, std::string& error) {
    if (!readGpxRoute(path, route, error)) return false;
    // Checked after reading, so the limit holds for waypoints taken as a route as well. When it is
    // exceeded, route is already filled, so callers must go by the return value.
    if (route.points.size() <= ProcedureManager::maxSavedPlanEntries) return true;
    error = path + ": the route has " + std::to_string(route.points.size()) + " points; a saved plan holds at most " +
            std::to_string(ProcedureManager::maxSavedPlanEntries);
    return false;
}

int storeRouteAsPlan(const Route& route, IChart* chart, IProcedureFactory* direct, IniFile* plans,
                     const std::string& section) {
    const RouteLegs legs = directLegsOfRoute(route, chart, direct);
    ProcedureManager::storeFlightPlan(chart, plans, section, legs.procedures);
    // The plan has been written into plans by now and only the count of matches is still needed,
    // so the procedures end here.
    for (IProcedure* procedure : legs.procedures) delete procedure;
    return legs.matched;
}

// "Home" and "/Home" both give the section "/Home" and so mean the same plan; "/IFR/Home" stays as
// it is.
std::string planSection(const std::string& name) {
    return !name.empty() && name[0] == '/' ? name : "/" + name;
}

// Keeps what follows the last slash: "/IFR/Home" gives "Home", and a section without a slash comes
// back whole.
std::string planDisplayName(const std::string& section) {
    const size_t slash = section.find_last_of('/');
    return slash == std::string::npos ? section : section.substr(slash + 1);
}

// The order matters: UTF-8 is checked before the name is converted to count its characters and
// look for controls. The slash rules look at the section, so "/Home" passes while "A//B", "//A"
// and "A/" do not. reason is written only when the result is false.
bool isUsablePlanName(const std::string& name, std::string& reason) {
    const std::string section = planSection(name);
    if (name.empty() || section == "/") {
        reason = "a plan needs a name";
    } else if (!isUtf8Text(name)) {
        reason = "the name is no UTF-8 text";
    } else if (convertUtf8ToWString(name).size() > kMaxRouteNameLength) {
        reason = "the name is longer than " + std::to_string(kMaxRouteNameLength) + " characters";
    } else if (routeNameHasControlCharacter(name)) {
        reason = "the name has control characters (such as a line break or a tab)";
    } else if (section.find("..") != std::string::npos || section.find("//") != std::string::npos ||
               section.back() == '/') {
        reason = "the saved-plan browser takes \"/\" only between folder names, and no \"..\"";
    } else {
        return true;
    }
    return false;
}

// Makes a plan name from any text instead of refusing it: "EDDF/LOWI" becomes "EDDF-LOWI", and a
// text of nothing but blanks becomes "Imported route".
std::string planNameFromFile(const std::string& text) {
    std::string name = cleanRouteName(text);
    for (char& c : name)
        if (c == '/') c = '-';
    // Takes out one dot at a time and searches again, so "A...B" goes through "A..B" to "A.B".
    // Each round shortens the name, so the loop ends.
    for (size_t at = name.find(".."); at != std::string::npos; at = name.find(".."))
        name.erase(at, 1);
    name = cleanRouteName(name);
    return name.empty() ? std::string("Imported route") : name;
}

}  // namespace exchange
