/*
 * Computes the course lists of approaches, either a straight final or a whole traffic pattern, and
 * saves them to and restores them from an ini file. Both constructors settle on a runway end, and
 * init derives the threshold, its elevation and the accuracy from it; built records that this
 * worked, and nothing is calculated without it. calculateFinal then lays the line from the final
 * approach fix to the threshold into courseList, and the derived classes put their entry and
 * remaining legs around it. Altitudes and finalLength are in metres, while the lengths handed to
 * calcLine are in nautical miles.
 */
#include "procedures/Approaches.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "chart/AirportElement.h"
#include "chart/IChart.h"
#include "chart/Runway.h"
#include "chart/RunwayEnds.h"
#include "common/IniFile.h"
#include "common/StringHelpers.h"
#include "common/mathUtils.h"
#include "core/Context.h"
#include "core/IScreenServices.h"
#include "procedures/CourseGeometry.h"
#include "procedures/Entries.h"

// These ids are written to saved procedures and compared in CreateFromIni; changing one makes
// procedures already saved under it unreadable.
const std::string FinalApproach::appId = "FinalApproach";
const std::string TrafficPatternApproach::appId = "TrafficPatternApproach";

namespace {

AirportElement* airportOf(IChart* chart, int index) {
    IChartElement* element = chart != nullptr ? chart->getChartElement(index) : nullptr;
    return element != nullptr && element->getType() == IChartElement::AIRPORT ? static_cast<AirportElement*>(element)
                                                                              : nullptr;
}

// The pointer leads into the airport's vector and is good only while that vector stays unchanged.
// The approach therefore keeps indices and looks the runway up again when it needs it.
Runway* runwayOf(AirportElement* airport, int index) {
    return airport != nullptr && index >= 0 && index < static_cast<int>(airport->runways.size()) ? &airport->runways[index]
                                                                                                  : nullptr;
}

// Brings designators to one form for both saving and matching, so "07l " and "07L" count as the
// same runway end.
std::string designatorOf(Runway* runway, bool firstEnd) {
    return convertStringToUpper(stripSpaces(firstEnd ? runway->designator0 : runway->designator1));
}

}  // namespace

// The meaning of faf depends on type: longitude, latitude and altitude; or element index and
// altitude; or distance in NM, course and altitude. The landing direction is taken from runwayEnd
// as given, so the caller must have filled it in.
IApproach::IApproach(Context* context, IChart* chart, AppRunway runwayEnd, const FinalApproachFix& faf, FAFType type,
                     IProcedureFactory* factory)
    : IProcedure(factory), context(context), runway(runwayEnd) {
    setLocationElement(chart, runway.airportIndex);
    AirportElement* airport = airportOf(chart, runway.airportIndex);
    Runway* rwy = runwayOf(airport, runway.runwayIndex);
    // init must come before the switch below, because a fix relative to the threshold is measured
    // from the threshold it sets.
    if (airport != nullptr && rwy != nullptr) {
        init(airport, rwy, runway.firstEnd);
        built = true;
    }
    switch (type) {
        case GEO_POSITION:
            fafPosition = {faf.first, faf.second};
            fafAltitude = faf.third;
            break;
        case IApproach::CHART_ELEMENT: {
            const double id = faf.first;
            // The index travels as a double. The bound keeps the cast within the range of int, and
            // a NaN fails the comparison too, so neither reaches the chart.
            IChartElement* element =
                chart != nullptr && std::fabs(id) < 2e9 ? chart->getChartElement(static_cast<int>(id)) : nullptr;
            if (element != nullptr) {
                fafPosition = element->getPosition();
                fafAltitude = faf.second;
            }
            break;
        }
        case RELATIVE_TO_THRESHOLD: {
            // Steps back from the threshold against the landing course, with X to the east and Z
            // to the north. For course 90 and 10 NM the offset is -18520 m in X and about 0 in Z,
            // so the fix lies west of the threshold.
            const double c = faf.second / 57.29577950560105;
            const double metres = 1852.0 * faf.first;
            fafPosition = Vector3df642ChartPosition(threshold, {-std::sin(c) * metres, 0.0, -std::cos(c) * metres});
            fafAltitude = faf.third;
            break;
        }
    }
}

// When the base class finds the airport under another chart index, the runway's copy of that index
// has to follow, or later lookups would reach a different element. The runway index within the
// airport is kept.
bool IApproach::findLocationElementAgain(IChart* chart) {
    const bool changed = IProcedure::findLocationElementAgain(chart);
    if (changed && locationType == IProcedure::CHART_ELEMENT) runway.airportIndex = locationChartIndex;
    return changed;
}

// Restores an approach whose runway was saved by name and threshold position instead of index, so
// that it survives a reordering of the airport's runways. The landing direction is not stored but
// taken from the runway found.
IApproach::IApproach(Context* context, IChart* chart, IniFile* ini, const std::string& section, unsigned index,
                     IProcedureFactory* factory)
    : IProcedure(chart, factory, ini, section, index), context(context) {
    const auto number = [&](const char* key) { return readProcedureNumber(ini->get(section, procedureKey(index, key))); };
    fafAltitude = number("fafAlt");
    fafPosition = {number("fafPos.longitude"), number("fafPos.latitude")};
    const ChartPosition storedThreshold{number("threshold.longitude"), number("threshold.latitude")};
    const std::string storedName = ini->get(section, procedureKey(index, "threshold.name"));
    runway.airportIndex = locationChartIndex;
    AirportElement* airport = locationType == IProcedure::CHART_ELEMENT ? airportOf(chart, runway.airportIndex) : nullptr;
    int chosen = -1;
    bool firstEnd = true;
    // The name is tried first, and the first match wins. An empty stored name is passed over, as
    // it would match a runway end that has no designator.
    if (airport != nullptr && !storedName.empty()) {
        for (size_t i = 0; i < airport->runways.size() && chosen < 0; ++i)
            for (bool end : {true, false})
                if (designatorOf(&airport->runways[i], end) == storedName) {
                    chosen = static_cast<int>(i);
                    firstEnd = end;
                    break;
                }
    }
    // Without a match by name, the end nearest to the stored threshold is taken. On equal
    // distances the earlier runway, and its first end, is kept.
    if (airport != nullptr && chosen < 0) {
        double best = 0.0;
        for (size_t i = 0; i < airport->runways.size(); ++i)
            for (bool end : {true, false}) {
                ChartPosition p;
                selectThreshholdPosition(airport, &airport->runways[i], end, p);
                const double distance = calcDistance2(storedThreshold, p);
                if (chosen < 0 || distance < best) {
                    best = distance;
                    chosen = static_cast<int>(i);
                    firstEnd = end;
                }
            }
    }
    // Returning here leaves built false, so calculateFinal refuses to work and the courseList is
    // not filled from a runway that was not found.
    if (chosen < 0) {
        message(&invalidOwner, "Invalid Approach Procedure: Airport or runway not found.");
        return;
    }
    runway.runwayIndex = chosen;
    runway.firstEnd = firstEnd;
    Runway* rwy = &airport->runways[static_cast<size_t>(chosen)];
    selectRunwayDirection(rwy, firstEnd, runway.landingDirection);
    init(airport, rwy, firstEnd);
    built = true;
}

// The messages are keyed by the addresses of this object's members. They must go with it, or they
// would stay on screen under addresses that another object may come to use.
IApproach::~IApproach() {
    if (context == nullptr || context->screen == nullptr) return;
    for (char* owner : {&thresholdOwner, &accuracyOwner, &invalidOwner, &gradientOwner})
        context->screen->removeMessage(owner);
}

IChart* IApproach::getChart() const {
    return context != nullptr && context->screen != nullptr ? context->screen->getChartContainer() : nullptr;
}

// The owner's address serves as a key, one for each kind of message, so that the destructor can
// remove them one by one.
void IApproach::message(const void* owner, const std::string& text) {
    if (context != nullptr && context->screen != nullptr)
        context->screen->setMessage(const_cast<void*>(owner), text, IScreenServices::RED, -1);
}

// Derives what calculateFinal needs from the runway end. Must run before a final is calculated,
// and needs both pointers to be valid.
void IApproach::init(AirportElement* airport, Runway* rwy, bool firstEnd) {
    // The approach is only as accurate as the weaker of the airport's and the runway's data.
    accuracy = std::min(airport->getAccuracy(), rwy->getAccuracy());
    runwayLengthKnown = rwy->length > 0;
    std::string designator = firstEnd ? rwy->designator0 : rwy->designator1;
    if (designator.empty())
        designator = dir2Label(static_cast<float>(firstEnd ? rwy->direction : rwy->direction + 180));
    name = "App: RWY " + designator + " " + airport->identifier;
    ChartPosition end0, end1;
    // The return value tells whether the position is known; an estimate still lands in end0 or
    // end1. Both ends are fetched because the correction below works on the pair.
    const bool known0 = selectThreshholdPosition(airport, rwy, true, end0);
    const bool known1 = selectThreshholdPosition(airport, rwy, false, end1);
    // Estimated ends of parallel runways are moved apart.
    if (!known0 && !known1 && !rwy->designator0.empty()) selectAndCorrectThresholdPositions(airport, rwy, end0, end1);
    threshold = firstEnd ? end0 : end1;
    // Taken from the results before the correction, so a threshold that was moved still counts as
    // unknown and brings up the warning.
    thresholdKnown = firstEnd ? known0 : known1;
    int elevation = 0;
    selectThreshholdElevation(airport, rwy, firstEnd, elevation);
    // Feet to metres: 364 ft become about 110.9 m.
    thresholdElevation = elevation * 0.3048;
}

// Shared first step of the derived classes: puts the final into courseList, replacing what was
// there, and sets finalLength. On false both are left as they were, so callers must stop there.
bool IApproach::calculateFinal() {
    if (locationType != IProcedure::CHART_ELEMENT || !built) return false;
    if (!thresholdKnown)
        message(&thresholdOwner, std::string("THRESHOLD POSITION UNKNOWN:\nusing extrapolated position") +
                                     (runwayLengthKnown ? "" : "\nRUNWAY LENGTH UNKNOWN"));
    if (accuracy < 3) {
        static const char* const grades[] = {"unknown", "low", "medium"};
        // Grades 0 to 2 index the table directly, and a negative accuracy is shown as unknown.
        const std::string text = std::string("WARNING: Approach procedure\nwith ") + grades[std::max(accuracy, 0)] +
                                 " accuracy";
        message(&accuracyOwner, text);
        std::cout << text << std::endl;
    }
    // The line ends above the threshold, not on it: 20 m, or one and a half altitude tolerances
    // when altitude is checked. A tolerance of 30 m makes it 45 m.
    const double crossing = checkAltitude ? 1.5 * altitudeTolerance : 20.0;
    courseList = calcLine(fafPosition, threshold, fafAltitude, thresholdElevation + crossing, 1, false);
    finalLength = calcDistance2(threshold, fafPosition);
    return true;
}

void IApproach::calculateCourseList(ChartPosition, double, double) {
    calculateFinal();
}

// Writes the keys that the ini constructor reads; the two must be changed together.
void IApproach::insertInIni(IChart* chart, IniFile* ini, const std::string& section, unsigned index) {
    IProcedure::insertInIni(chart, ini, section, index);
    const auto set = [&](const char* key, const std::string& value) { ini->set(section, procedureKey(index, key), value); };
    set("fafAlt", procedureNumber(fafAltitude));
    set("fafPos.longitude", procedureNumber(fafPosition.longitude));
    set("fafPos.latitude", procedureNumber(fafPosition.latitude));
    if (locationType == IProcedure::CHART_ELEMENT) {
        AirportElement* airport = airportOf(chart, locationChartIndex);
        Runway* rwy = runwayOf(airport, runway.runwayIndex);
        ChartPosition end;
        std::string designator;
        if (rwy != nullptr) {
            // Saves the position as selectThreshholdPosition gives it, not the member threshold,
            // which init may have moved for parallel runways. The ini constructor compares against
            // the same function, so an unchanged runway end is found at practically no distance.
            selectThreshholdPosition(airport, rwy, runway.firstEnd, end);
            designator = designatorOf(rwy, runway.firstEnd);
        }
        set("threshold.longitude", procedureNumber(end.longitude));
        set("threshold.latitude", procedureNumber(end.latitude));
        set("threshold.name", designator);
    }
    set("appId", getAppId());
}

// Puts an entry before the final that leads from the present position and heading to the fix,
// arriving at its altitude and on the bearing to the threshold.
void FinalApproach::calculateCourseList(ChartPosition start, double altitude, double heading) {
    if (!calculateFinal()) return;
    CourseList course = calcPerfectEntry(start, altitude, heading, fafPosition, fafAltitude,
                                         calcBearing2(fafPosition, threshold), targetGroundSpeed, targetTurnRate);
    course.insert(course.end(), courseList.begin(), courseList.end());
    courseList = std::move(course);
}

TrafficPatternApproach::TrafficPatternApproach(Context* context, IChart* chart, AppRunway runwayEnd,
                                               const FinalApproachFix& faf, FAFType type, bool leftTraffic,
                                               double patternAltitude, IProcedureFactory* factory)
    : IApproach(context, chart, runwayEnd, faf, type, factory), leftTraffic(leftTraffic), patternAltitude(patternAltitude) {}

TrafficPatternApproach::TrafficPatternApproach(Context* context, IChart* chart, IniFile* ini, const std::string& section,
                                               unsigned index, IProcedureFactory* factory)
    : IApproach(context, chart, ini, section, index, factory) {
    // Reads back the "1" or "0" written by insertInIni; comparing with 1.0 avoids relying on an
    // exact conversion.
    leftTraffic = std::fabs(readProcedureNumber(ini->get(section, procedureKey(index, "isLeftTraffic")))) >= 1.0;
    patternAltitude = readProcedureNumber(ini->get(section, procedureKey(index, "tpAltitude")));
}

void TrafficPatternApproach::insertInIni(IChart* chart, IniFile* ini, const std::string& section, unsigned index) {
    IApproach::insertInIni(chart, ini, section, index);
    ini->set(section, procedureKey(index, "isLeftTraffic"), leftTraffic ? "1" : "0");
    ini->set(section, procedureKey(index, "tpAltitude"), procedureNumber(patternAltitude));
}

// Builds a closed circuit. The part before the final is constructed backwards from the fix and
// prepended leg by leg, the climb-out and crosswind are built forwards and appended. The circuit
// is then cut at the best joining point, an entry is put in front, and the part cut off is moved
// to the end.
void TrafficPatternApproach::calculateCourseList(ChartPosition start, double altitude, double heading) {
    if (locationType != IProcedure::CHART_ELEMENT || !built) return;
    AirportElement* airport = airportOf(getChart(), runway.airportIndex);
    Runway* rwy = runwayOf(airport, runway.runwayIndex);
    if (rwy == nullptr) return;  // the airport is gone: nothing to compute
    if (!calculateFinal()) return;
    const double D = runway.landingDirection;
    const double s = leftTraffic ? 1.0 : -1.0;
    const double P = patternAltitude, F = fafAltitude, E = thresholdElevation, L = finalLength;
    // The glide gradient as metres of height per metre of distance, also used for the climbs. The
    // negated comparison below catches a NaN from a zero length too. In that case the list keeps
    // just the final.
    const double G = (F - E) / L;
    if (!(G > 0.0) || !std::isfinite(G)) {
        // The descent and climb lengths divide by the glide gradient.
        message(&gradientOwner, "Traffic pattern: the final approach fix must lie above the threshold.");
        return;
    }
    const double gs = targetGroundSpeed;
    const auto turn = [&](const ChartPosition& from, double a, double b, double altA, double altB, bool flag) {
        return calcTurn(from, Angle0to360(a), Angle0to360(b), 3.0, gs, static_cast<float>(altA), static_cast<float>(altB),
                        flag, 15.0, true);
    };
    // Each piece is computed away from the fix and then reversed, so after the call
    // courseList.front() is the point from which the next piece goes on backwards.
    const auto prependReversed = [&](const CourseList& piece) {
        const CourseList reversed = reverseCourseList(piece);
        courseList.insert(courseList.begin(), reversed.begin(), reversed.end());
    };

    ChartPosition farEnd;
    selectThreshholdPosition(airport, rwy, !runway.firstEnd, farEnd);
    // The climb-out starts somewhat higher than the final ends: 33 m against 20, or 2 tolerances
    // against 1.5.
    const double lift = checkAltitude ? 2.0 * altitudeTolerance : 33.0;
    // As long as the final and ending at the fix's altitude, so the circuit extends about as far
    // beyond the runway as before it.
    const CourseList climbOut = calcLine(farEnd, D, L / 1852.0, E + lift, F, 1, true);
    const ChartPosition upwindEnd = climbOut.back().position;

    const double v = 0.514444444 * gs;
    // The ground covered in a quarter turn at 3 degrees per second: radius v / 0.05236 times half
    // of pi. At 90 kt, v is 46.3 m/s, and 30 s of turning make 1389 m.
    const double Q = v / 0.052359877566666664 * 1.570796327;
    // Altitude after a quarter turn at the glide gradient, capped at pattern altitude. With G at
    // 0.05, the 1389 m of the example add about 69 m to F.
    const double B = std::min(P, F + Q * G);

    double C = calcBearing2(fafPosition, threshold);
    const double off = Angle180(C - D);
    // Limits the turn onto the final when the fix lies far off the centreline. For D = 70 and C =
    // 150 the offset is 80, so C becomes 135.
    if (std::fabs(off) > 65.0) C = std::round(Angle0to360(D + (off < 0.0 ? -65.0 : 65.0)));

    const double base = D + 180.0 + 90.0 * s;  // flown backwards from the final
    prependReversed(turn(fafPosition, C + 180.0, base, F, B, false));
    double a = courseList.front().altitude;
    // Base leg, long enough to cover the remaining height at the glide gradient: 100 m at 0.05
    // take 2000 m, about 1.08 NM. Differences up to 10 m get no leg of their own.
    if (P - a > 10.0)
        prependReversed(calcLine(courseList.front().position, Angle0to360(base), std::fabs(P - a) / G / 1852.0, a, P, 1, false));
    const double d = Angle180(C - D);
    // True when the fix lies on the side of the centreline away from the pattern. The base leg is
    // then lengthened by the sideways offset plus Q, to bring the downwind leg over to the pattern
    // side. At 10 degrees and 1852 m the offset is about 322 m.
    if ((leftTraffic && d < -0.5) || (!leftTraffic && d > 0.5)) {
        a = courseList.front().altitude;
        prependReversed(calcLine(courseList.front().position, Angle0to360(base),
                                 (std::fabs(std::sin(d / 57.29577950560105) * L) + Q) / 1852.0, a, a, 1, false));
    }
    prependReversed(turn(courseList.front().position, base, D, P, P, false));
    const double b = calcBearing2(courseList.front().position, upwindEnd);
    const double r = calcDistance2(courseList.front().position, upwindEnd);
    // Projects the way to the end of the climb-out onto the runway direction, so the downwind leg
    // begins abeam that point. With r = 6000 m and 30 degrees between b and D, it is about 5196 m
    // long.
    prependReversed(calcLine(courseList.front().position, Angle0to360(D), r * std::cos(Angle180(b - D) / 57.29577950560105) / 1852.0,
                             P, P, 1, false));
    prependReversed(turn(courseList.front().position, D, D + 90.0 * s, P, P, false));

    // Join where the way in is shortest, counting the turn onto each point's course.
    size_t join = 0;
    double best = 9999999999.0;
    for (size_t i = 0; i < courseList.size(); ++i) {
        const double metric = calcDistanceMetric(start, courseList[i].position, courseList[i].bearing, v, 2.0);
        if (metric < best) {
            best = metric;
            join = i;
        }
    }
    // Copied before the erase, since these legs are needed again at the end of the circuit.
    const CourseList skipped(courseList.begin(), courseList.begin() + static_cast<std::ptrdiff_t>(join));
    courseList.erase(courseList.begin(), courseList.begin() + static_cast<std::ptrdiff_t>(join));
    // A copy, not a reference: the insert below would invalidate a reference into the list, and
    // the element is used once more to close the circuit.
    const CourseElement joining = courseList.front();
    const CourseList entry = calcPerfectEntry(start, altitude, heading, joining.position, joining.altitude,
                                              joining.bearing, gs, targetTurnRate);
    courseList.insert(courseList.begin(), entry.begin(), entry.end());

    courseList.insert(courseList.end(), climbOut.begin(), climbOut.end());
    // Away from the runway towards the pattern side, left of D for left traffic and right of it
    // otherwise, climbing from F to B.
    const CourseList crosswind = turn(upwindEnd, D, D - 90.0 * s, F, B, true);
    courseList.insert(courseList.end(), crosswind.begin(), crosswind.end());
    a = crosswind.back().altitude;
    if (P - a > 10.0) {
        const CourseList climb =
            calcLine(crosswind.back().position, Angle0to360(D - 90.0 * s), std::fabs(P - a) / G / 1852.0, a, P, 1, true);
        courseList.insert(courseList.end(), climb.begin(), climb.end());
    }
    // The legs before the joining point follow the crosswind. Their first point is dropped, as the
    // crosswind already leads to the start of that turn; with joining at index 0 there is nothing
    // to add.
    if (!skipped.empty()) courseList.insert(courseList.end(), skipped.begin() + 1, skipped.end());
    // Ends the list where the circuit was joined, which closes the loop.
    courseList.push_back(joining);
}
