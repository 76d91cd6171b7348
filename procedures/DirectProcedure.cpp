/*
 * Turns the location held by the base class into a name and a course: the constructors set the
 * location, recalculateName reads it, and calculateCourseList passes it to
 * calcDirectWithStartingTurn.
 */
#include "procedures/DirectProcedure.h"

#include "chart/IChart.h"
#include "chart/IChartElement.h"
#include "common/UnitConverter.h"
#include "procedures/CourseGeometry.h"

namespace {
constexpr char userPositionName[] = "Direct: User Position";
}  // namespace

DirectProcedure::DirectProcedure(IChart* chart, int elementIndex, IProcedureFactory* factory) : IProcedure(factory) {
    // The location has to be set first, as the name is made from it.
    setLocationElement(chart, elementIndex);
    recalculateName(chart);
}

DirectProcedure::DirectProcedure(ChartPosition position, IProcedureFactory* factory)
    : IProcedure(factory), name(userPositionName) {
    locationType = USER_POSITION;
    locationPosition = position;
}

DirectProcedure::DirectProcedure(IChart* chart, IniFile* ini, const std::string& section, unsigned index,
                                 IProcedureFactory* factory)
    : IProcedure(chart, factory, ini, section, index) {
    recalculateName(chart);
}

void DirectProcedure::recalculateName(IChart* chart) {
    if (chart == nullptr || locationType != CHART_ELEMENT) {
        // A point of a route file keeps the name the file gave it.
        name = locationName.empty() ? std::string(userPositionName) : "Direct: " + locationName;
        return;
    }
    IChartElement* element = chart->getChartElement(locationChartIndex);
    // An element the chart does not have leaves the name as it was, which is empty during
    // construction.
    if (element == nullptr) return;
    units::UnitConverter converter(true);
    name = "Direct: " + element->getIndicatedLabel(false, &converter);
}

void DirectProcedure::calculateCourseList(ChartPosition start, double altitude, double heading) {
    // Without a target altitude both ends get the start altitude, so the course is level. Its
    // points are not marked as a transition.
    const double targetAltitude = isLocationAltitudeSet() ? locationAltitude : altitude;
    courseList = calcDirectWithStartingTurn(start, heading, locationPosition, 15.0, targetGroundSpeed, targetTurnRate,
                                            altitude, targetAltitude, false);
}
