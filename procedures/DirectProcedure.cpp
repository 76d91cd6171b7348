#include "procedures/DirectProcedure.h"

#include <algorithm>
#include <cmath>

#include "chart/IChart.h"
#include "chart/IChartElement.h"
#include "common/UnitConverter.h"
#include "common/mathUtils.h"

namespace {
constexpr char userPositionName[] = "Direct: User Position";
// Pieces of at most an eighth of a degree of arc keep the drawn course on the great circle.
constexpr double piecesPerDegree = 8.0;
constexpr int maxPieces = 1440;
}  // namespace

DirectProcedure::DirectProcedure(IChart* chart, int elementIndex, IProcedureFactory* factory) : IProcedure(factory) {
    locationType = CHART_ELEMENT;
    locationChartIndex = elementIndex;
    IChartElement* element = chart != nullptr ? chart->getChartElement(elementIndex) : nullptr;
    if (element != nullptr) locationPosition = element->getPosition();
    recalculateName(chart);
}

DirectProcedure::DirectProcedure(ChartPosition position, IProcedureFactory* factory)
    : IProcedure(factory), name(userPositionName) {
    locationType = USER_POSITION;
    locationPosition = position;
}

void DirectProcedure::recalculateName(IChart* chart) {
    if (chart == nullptr || locationType != CHART_ELEMENT) {
        name = userPositionName;
        return;
    }
    IChartElement* element = chart->getChartElement(locationChartIndex);
    if (element == nullptr) return;
    units::UnitConverter converter(true);
    name = "Direct: " + element->getIndicatedLabel(false, &converter);
}

void DirectProcedure::calculateCourseList(ChartPosition start, double altitude, double heading) {
    courseList.clear();
    const ChartPosition target = locationPosition;
    const double targetAltitude = isLocationAltitudeSet() ? locationAltitude : altitude;
    irr::core::vector3d<irr::f64> p, q;
    calcVectorFromChartPositionf64(start.longitude, start.latitude, p);
    calcVectorFromChartPositionf64(target.longitude, target.latitude, q);
    const double angle = std::acos(clampUnit(p.dotProduct(q)));  // radians of arc
    const double sinAngle = std::sin(angle);
    // Coincident (or opposite) ends have no great circle of their own: the two ends only.
    int pieces = 1;
    if (sinAngle > 1e-12)
        pieces = std::clamp(static_cast<int>(std::ceil(angle * 57.29577950560105 * piecesPerDegree)), 1, maxPieces);
    for (int i = 0; i <= pieces; ++i) {
        const double t = static_cast<double>(i) / pieces;
        CourseElement point;
        if (i == 0) {
            point.position = start;
        } else if (i == pieces) {
            point.position = target;
        } else {
            const irr::core::vector3d<irr::f64> v =
                p * (std::sin((1.0 - t) * angle) / sinAngle) + q * (std::sin(t * angle) / sinAngle);
            calcChartPositionFromVector(v, point.position.longitude, point.position.latitude);
            point.position.longitude = Angle180(point.position.longitude);
        }
        point.altitude = altitude + (targetAltitude - altitude) * t;
        courseList.push_back(point);
    }
    // Each point's course is the great circle's direction there: towards the next point, and on
    // arrival at the last one.
    for (size_t i = 0; i + 1 < courseList.size(); ++i)
        courseList[i].bearing = calcBearing2(courseList[i].position, courseList[i + 1].position);
    CourseElement& last = courseList.back();
    last.bearing = Angle0to360(calcBearing2(last.position, courseList[courseList.size() - 2].position) + 180.0);
    if (calcDistance2(start, target) == 0.0)
        for (CourseElement& point : courseList) point.bearing = Angle0to360(heading);
}
