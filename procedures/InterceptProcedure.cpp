/*
 * Turns a course to a chart element, an interception angle and a direction into a course list, and
 * keeps a readable name for them. The values come from the dialog or from an ini section; the
 * constructor that reads them and insertInIni() must use the same keys. The name is not stored but
 * rebuilt at construction, after the location is known, because it depends on the element's label.
 */
#include "procedures/InterceptProcedure.h"

#include <cmath>

#include "chart/IChart.h"
#include "chart/IChartElement.h"
#include "common/IniFile.h"
#include "common/UnitConverter.h"
#include "common/mathUtils.h"
#include "procedures/CourseGeometry.h"
#include "procedures/Entries.h"

InterceptProcedure::InterceptProcedure(IChart* chart, int elementIndex, double courseToElement, double interceptOffset,
                                       bool to, IProcedureFactory* factory)
    : IProcedure(factory), courseToElement(courseToElement), interceptOffset(interceptOffset), to(to) {
    setLocationElement(chart, elementIndex);
    recalculateName(chart);
}

InterceptProcedure::InterceptProcedure(IChart* chart, IniFile* ini, const std::string& section, unsigned index,
                                       IProcedureFactory* factory)
    : IProcedure(chart, factory, ini, section, index) {
    courseToElement = readProcedureNumber(ini->get(section, procedureKey(index, "courseToElement")));
    interceptOffset = readProcedureNumber(ini->get(section, procedureKey(index, "interceptOffset")));
    // Stored as "1" or "0"; a magnitude of at least 1 reads as true, so 0.5 is still false.
    to = std::fabs(readProcedureNumber(ini->get(section, procedureKey(index, "to")))) >= 1.0;
    recalculateName(chart);
}

void InterceptProcedure::recalculateName(IChart* chart) {
    if (chart == nullptr || locationType != CHART_ELEMENT) {
        name = "Intercept Procedure";
        return;
    }
    IChartElement* element = chart->getChartElement(locationChartIndex);
    // Leaves the previous name in place.
    if (element == nullptr) return;
    units::UnitConverter converter(true);
    // The name shows the radial, the reverse of the course: 270 + 180 = 450 becomes 90.
    const double radial = std::round(Angle0to360(180.0 + courseToElement));
    // Converting a NaN or infinity to long is undefined, hence the dashes.
    const std::string number = std::isfinite(radial) ? std::to_string(static_cast<long>(radial)) : "---";
    name = "Intercept: " + element->getIndicatedLabel(false, &converter) + " " + number + (to ? " (to)" : " (from)");
}

void InterceptProcedure::insertInIni(IChart* chart, IniFile* ini, const std::string& section, unsigned index) {
    IProcedure::insertInIni(chart, ini, section, index);
    ini->set(section, procedureKey(index, "courseToElement"), procedureNumber(courseToElement));
    ini->set(section, procedureKey(index, "interceptOffset"), procedureNumber(interceptOffset));
    ini->set(section, procedureKey(index, "to"), to ? "1" : "0");
}

void InterceptProcedure::calculateCourseList(ChartPosition start, double altitude, double heading) {
    courseList = calculateInterception(start, heading, altitude, locationPosition, courseToElement, altitude,
                                       targetTurnRate, targetGroundSpeed, to, interceptOffset, 15.0, false, false);
    if (isLocationAltitudeSet()) applyAltitudeChange(courseList, locationAltitude - altitude, 5.0);
    if (courseList.empty()) return;
    // Copied after the altitude ramp, so the extra point takes over the final values. x runs east
    // and z north: bearing 90 moves it by (100, 0, 0).
    CourseElement beyond = courseList.back();
    const double b = beyond.bearing / 57.29577950560105;
    beyond.position = Vector3df642ChartPosition(beyond.position, {100.0 * std::sin(b), 0.0, 100.0 * std::cos(b)});
    courseList.push_back(beyond);
}
