/*
 * Builds a racetrack as one list of points: an entry when there is a location, a half circle, the
 * outbound leg, a second half circle and the line back to the fix. The constructors settle the
 * location and then derive the name from it; the circuit's own values are saved beside the base
 * class's keys. Guidance along the finished courseList is left to IProcedure.
 */
#include "procedures/HoldingProcedure.h"

#include <cmath>

#include "chart/IChart.h"
#include "chart/IChartElement.h"
#include "common/IniFile.h"
#include "common/UnitConverter.h"
#include "common/mathUtils.h"
#include "procedures/CourseGeometry.h"
#include "procedures/Entries.h"

namespace {
constexpr char holdingUserPositionName[] = "Holding at: User Position";
}  // namespace

HoldingProcedure::HoldingProcedure(IChart* chart, int elementIndex, double course, double legLength, bool rightTurns,
                                   IProcedureFactory* factory)
    : IProcedure(factory), course(course), legLength(legLength), rightTurns(rightTurns) {
    // The location comes first, because recalculateName reads locationType and the element's
    // index.
    setLocationElement(chart, elementIndex);
    recalculateName(chart);
}

HoldingProcedure::HoldingProcedure(ChartPosition position, double course, double legLength, bool rightTurns,
                                   IProcedureFactory* factory)
    : IProcedure(factory), name(holdingUserPositionName), course(course), legLength(legLength), rightTurns(rightTurns) {
    locationType = USER_POSITION;
    locationPosition = position;
}

HoldingProcedure* HoldingProcedure::atPresentPosition(ChartPosition position, double course, double legLength,
                                                      bool rightTurns, IProcedureFactory* factory) {
    auto* holding = new HoldingProcedure(position, course, legLength, rightTurns, factory);
    // The constructor has set USER_POSITION. This value makes calculateCourseList skip the entry,
    // while locationPosition still anchors the circuit.
    holding->locationType = NO_LOCATION;
    return holding;
}

HoldingProcedure::HoldingProcedure(IChart* chart, IniFile* ini, const std::string& section, unsigned index,
                                   IProcedureFactory* factory)
    : IProcedure(chart, factory, ini, section, index) {
    recalculateName(chart);
    course = readProcedureNumber(ini->get(section, procedureKey(index, "course")));
    legLength = readProcedureNumber(ini->get(section, procedureKey(index, "dmedistance")));
    // Magnitudes below 1 read as false, as for the base class's flags: "0.5" gives left turns, "1"
    // right turns.
    rightTurns = std::fabs(readProcedureNumber(ini->get(section, procedureKey(index, "rightturns")))) >= 1.0;
}

void HoldingProcedure::recalculateName(IChart* chart) {
    if (chart == nullptr || locationType != CHART_ELEMENT) {
        name = holdingUserPositionName;
        return;
    }
    IChartElement* element = chart->getChartElement(locationChartIndex);
    // The previous name stays, which during construction is an empty one.
    if (element == nullptr) return;
    units::UnitConverter converter(true);
    name = "Holding: " + element->getIndicatedLabel(false, &converter);
}

void HoldingProcedure::insertInIni(IChart* chart, IniFile* ini, const std::string& section, unsigned index) {
    IProcedure::insertInIni(chart, ini, section, index);
    ini->set(section, procedureKey(index, "course"), procedureNumber(course));
    ini->set(section, procedureKey(index, "dmedistance"), procedureNumber(legLength));
    ini->set(section, procedureKey(index, "rightturns"), rightTurns ? "1" : "0");
}

void HoldingProcedure::calculateCourseList(ChartPosition start, double altitude, double heading) {
    const double a = isLocationAltitudeSet() ? locationAltitude : altitude;
    const float af = static_cast<float>(a);
    CourseList list;
    if (locationType != NO_LOCATION)
        list = calcPerfectEntry(start, altitude, heading, locationPosition, a, course, targetGroundSpeed, targetTurnRate);
    const double s = rightTurns ? 1.0 : -1.0;
    // The sign s puts the circuit on the chosen side. Inbound 90 with right turns runs 90, 180,
    // 270, then 270, 360, 450; with left turns 90, 0, -90, then 270, 180, 90. Outbound is 270 both
    // times.
    const double outbound = Angle0to360(course + 180.0 * s);
    ChartPosition p = locationPosition;
    // Adds a piece and, unless it is the last one, moves its end point out of the list into p,
    // where the next piece starts.
    const auto append = [&](const CourseList& piece, bool keepLast) {
        list.insert(list.end(), piece.begin(), piece.end());
        if (keepLast) return;
        p = list.back().position;
        list.pop_back();
    };
    const auto turn = [&](double from, double to) {
        return calcTurn(p, from, to, targetTurnRate, targetGroundSpeed, af, af, false, 15.0, true);
    };
    append(turn(course, course + 90.0 * s), false);
    append(turn(course + 90.0 * s, course + 180.0 * s), false);
    append(calcLine(p, outbound, legLength, a, a, 1, false), false);
    append(turn(outbound, outbound + 90.0 * s), false);
    append(turn(outbound + 90.0 * s, outbound + 180.0 * s), false);
    // Aims at the fix itself rather than along a course, so the circuit closes there.
    append(calcLine(p, locationPosition, a, a, 1, false), true);
    courseList = std::move(list);
}
