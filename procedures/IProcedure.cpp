/*
 * Keeps a procedure's location and flight values, stores them in a flight plan and restores them,
 * and guides the aircraft along the course that a derived class puts in courseList. An update goes
 * from updatePosRelated to findClosest, which sets the nearest course point, the steering target
 * and the remaining length, then to calculateSteeringErrors; the time en route and the end test
 * build on those results. The switchToNext flag hands the end test to shallSwitchToNextProc. A
 * chart element is held by its index together with type, label and position, so that it can be
 * found again when the indices change.
 */
#include "procedures/IProcedure.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "chart/IChart.h"
#include "chart/IChartElement.h"
#include "common/IniFile.h"
#include "common/UnitConverter.h"
#include "common/mathUtils.h"
#include "procedures/IProcedureFactory.h"
#include "sensors/SensorManager.h"

namespace {
// Serves both as a radius around the last point and as the distance before it at which the
// along-course test in updatePosRelated starts to pass.
constexpr double switchDistance = 200.0;  // metres around the end of the course
// Stands for "no altitude set". It is assigned and compared as it is, never calculated with, so
// the exact comparison in isLocationAltitudeSet holds; a flight plan shows it as "auto".
constexpr double autoAltitude = std::numeric_limits<double>::max();
// How far from its place a location's chart element is looked for again.
constexpr double refindRadiusNM = 3.0;

// What tells a chart element from its neighbours of the same type: its detailed label (the
// identifier with the name, an airspace's class, limits and name), written with the aviation
// units whatever the pilot chose to be shown.
std::string identityLabelOf(IChartElement* element) {
    units::UnitConverter converter(true);
    return element->getIndicatedLabel(true, &converter);
}
}  // namespace

std::string procedureKey(unsigned index, const char* key) {
    return "proc[" + std::to_string(index) + "]." + key;
}

std::string procedureNumber(double value) {
    return roundTripNumberText(value);
}

double readProcedureNumber(const std::string& text) {
    // Like a text stream: leading blanks, then a number; anything else reads as 0.
    const char* begin = text.c_str();
    char* end = nullptr;
    // Reading stops at the first character that does not fit, so "12abc" gives 12. strtod also
    // accepts "inf" and "nan", so a caller that converts the result to an integer has to check it
    // first.
    const double value = std::strtod(begin, &end);
    return end == begin ? 0.0 : value;
}

IProcedure::IProcedure(IProcedureFactory* factory) : factory(factory), locationAltitude(autoAltitude) {
    // The members already have their defaults here, so the factory's values replace them. The
    // derived object does not exist yet: writeGeneralValues must not call a pure virtual method of
    // the procedure.
    if (factory != nullptr) factory->writeGeneralValues(this);
}

IProcedure::IProcedure(IChart* chart, IProcedureFactory* factory, IniFile* ini, const std::string& section,
                       unsigned index)
    : factory(factory), locationAltitude(autoAltitude) {
    const auto number = [&](const char* key) { return readProcedureNumber(ini->get(section, procedureKey(index, key))); };
    // An integer, non-zero is true: 0.5 reads as 0 and so does text that is no number.
    const auto flag = [&](const char* key) { return std::fabs(number(key)) >= 1.0; };
    const double type = number("loctype");
    // The range is tested before the cast because converting a double that does not fit an int is
    // undefined. A missing type reads as 0, which is NO_LOCATION.
    locationType = std::isfinite(type) && std::fabs(type) < 1e9 ? static_cast<int>(type) : NO_LOCATION;
    locationPosition = {number("locpos.longitude"), number("locpos.latitude")};
    locationName = ini->get(section, procedureKey(index, "locname"));
    targetTurnRate = number("targetTurnRate");
    targetGroundSpeed = number("targetGroundSpeed");
    const std::string& altitudeText = ini->get(section, procedureKey(index, "targetAltitude"));
    // Only the exact text "auto" means unset. Other text that is no number reads as 0 metres, and
    // that counts as a set altitude.
    locationAltitude = altitudeText == "auto" ? autoAltitude : readProcedureNumber(altitudeText);
    positionTolerance = number("positionTolerance");
    altitudeTolerance = number("altitudeTolerance");
    speedTolerance = number("speedTolerance");
    checkAltitude = flag("checkAltitude");
    checkCourse = flag("checkCourse");
    checkGroundSpeed = flag("checkGroundSpeed");
    locationChartIndex = 0;
    if (locationType == CHART_ELEMENT) {
        // Element ids change with chart updates: the element is found again by what it is, its
        // type and label, near the stored position. A plan stored without the label (an older
        // one) takes the nearest element of the type.
        const double ownType = number("ownType");
        // Whole numbers from 0 to 999 are accepted. Anything else, such as 12.5 or "nan", becomes
        // -1, which skips the search and leaves a user position.
        const int elementType =
            ownType >= 0.0 && ownType < 1000.0 && ownType == std::floor(ownType) ? static_cast<int>(ownType) : -1;
        const std::string& label = ini->get(section, procedureKey(index, "ownLabel"));
        int found = 0;
        if (elementType >= 0 && findElement(chart, locationPosition, elementType, label, found)) {
            locationChartIndex = found;
            locationElementType = elementType;
            // The label is read from the element found, so a plan that had none gets one at its
            // next saving. The stored position is kept here, whereas findLocationElementAgain
            // takes over the position of the element it finds.
            locationElementLabel = identityLabelOf(chart->getChartElement(found));
        } else {
            locationType = USER_POSITION;
        }
    }
    // A negative bearing means "none yet"; getDesiredBearing passes it on unchanged.
    bearing = -1.0;
    steerTargetBearing = -1.0;
}

void IProcedure::insertInIni(IChart* chart, IniFile* ini, const std::string& section, unsigned index) {
    const auto set = [&](const char* key, const std::string& value) { ini->set(section, procedureKey(index, key), value); };
    set("name", factory != nullptr ? factory->getName() : std::string("Unspecified"));
    set("loctype", std::to_string(locationType));
    set("locpos.longitude", procedureNumber(locationPosition.longitude));
    set("locpos.latitude", procedureNumber(locationPosition.latitude));
    if (!locationName.empty()) set("locname", locationName);
    set("targetTurnRate", procedureNumber(targetTurnRate));
    set("targetGroundSpeed", procedureNumber(targetGroundSpeed));
    set("targetAltitude", isLocationAltitudeSet() ? procedureNumber(locationAltitude) : std::string("auto"));
    set("positionTolerance", procedureNumber(positionTolerance));
    set("altitudeTolerance", procedureNumber(altitudeTolerance));
    set("speedTolerance", procedureNumber(speedTolerance));
    set("checkAltitude", checkAltitude ? "1" : "0");
    set("checkCourse", checkCourse ? "1" : "0");
    set("checkGroundSpeed", checkGroundSpeed ? "1" : "0");
    // The type and label kept with the location go first, as the index may meanwhile name another
    // element. The chart is asked only when no type is known.
    if (locationType != CHART_ELEMENT) return;
    // What the element is, as it was when the location was chosen.
    if (locationElementType >= 0) {
        set("ownType", std::to_string(locationElementType));
        set("ownLabel", locationElementLabel);
    } else if (IChartElement* element = chart != nullptr ? chart->getChartElement(locationChartIndex) : nullptr) {
        set("ownType", std::to_string(static_cast<int>(element->getType())));
        set("ownLabel", identityLabelOf(element));
    }
}

void IProcedure::setLocationElement(IChart* chart, int index) {
    locationType = CHART_ELEMENT;
    locationChartIndex = index;
    IChartElement* element = chart != nullptr ? chart->getChartElement(index) : nullptr;
    // The location already counts as a chart element at this point, but position, type and label
    // keep their earlier values. Callers that need a real element, such as dragTo, look it up
    // beforehand.
    if (element == nullptr) return;
    locationPosition = element->getPosition();
    locationElementType = static_cast<int>(element->getType());
    locationElementLabel = identityLabelOf(element);
}

bool IProcedure::findElement(IChart* chart, const ChartPosition& place, int type, const std::string& label,
                             int& index) {
    // A position read from a flight plan can be infinite or not a number, and no distance could be
    // compared with it.
    if (chart == nullptr || !std::isfinite(place.longitude) || !std::isfinite(place.latitude)) return false;
    bool found = false;
    double best = 0.0;
    for (int id : chart->findChartElementsInVicinity(place, refindRadiusNM, false, false)) {
        IChartElement* element = chart->getChartElement(id);
        if (element == nullptr || static_cast<int>(element->getType()) != type) continue;
        if (!label.empty() && identityLabelOf(element) != label) continue;
        const double distance = calcDistance2(element->getPosition(), place);
        // The strict comparison keeps the first of several equally near elements. The test of
        // found lets the first match in whatever its distance, so best needs no special start
        // value.
        if (!found || distance < best) {
            found = true;
            best = distance;
            index = id;
        }
    }
    return found;
}

bool IProcedure::findLocationElementAgain(IChart* chart) {
    if (locationType != CHART_ELEMENT || chart == nullptr || locationElementType < 0) return false;
    IChartElement* element = chart->getChartElement(locationChartIndex);
    // The index is still good when it names an element of the same type and label less than 1
    // metre from the stored place. Then nothing changes and the result is false.
    if (element != nullptr && static_cast<int>(element->getType()) == locationElementType &&
        identityLabelOf(element) == locationElementLabel &&
        calcDistance2(element->getPosition(), locationPosition) < 1.0)
        return false;
    int found = 0;
    if (findElement(chart, locationPosition, locationElementType, locationElementLabel, found)) {
        locationChartIndex = found;
        locationPosition = chart->getChartElement(found)->getPosition();
        recalculateName(chart);
    } else {
        // The element is gone: the procedure still leads to where it was.
        locationType = USER_POSITION;
        // The kept type and label do no harm to a saved plan, since insertInIni writes them only
        // for a chart element. Later calls return at once, so the element is not searched for
        // again.
        locationChartIndex = 0;
        recalculateName(nullptr);
    }
    return true;
}

bool IProcedure::shallSwitchToNextProc() {
    // The flag is copied before it is cleared, so one arrival is reported once; a caller must keep
    // the answer if it needs it twice.
    const bool result = switchToNext;
    switchToNext = false;
    return result;
}

double IProcedure::getDesiredBearing(SensorManager* sensors) const {
    // With a true bearing of 3 and a variation of 10 the difference is -7, which becomes 353.
    // Without sensors or a known variation the true bearing is returned.
    if (sensors && sensors->getTrackBearingReference() != SensorManager::TRUE_NORTH &&
        sensors->isMagneticVariationAvailable() && bearing >= 0.0)
        // Into [0, 360): a bearing just east of north with an easterly variation would otherwise
        // come out negative, which every reader takes for "no bearing" (-1 before guidance).
        return Angle0to360(bearing - sensors->getMagneticVariation());
    return bearing;
}

double IProcedure::calcTotalLength() {
    double metres = 0.0;
    // Starting at 1 pairs each point with the one before it; a course of one point or none has
    // length 0.
    for (size_t i = 1; i < courseList.size(); ++i)
        metres += calcDistance2(courseList[i - 1].position, courseList[i].position);
    return metres / 1852.0;
}

void IProcedure::clearGuidance() {
    length = -1.0;
    ete = -1;
    altitudeWarning = false;
    courseWarning = false;
    groundSpeedWarning = false;
    // An end reached before the position was lost must not switch procedures afterwards. Bearings
    // and the steering target keep their last values.
    switchToNext = false;
}

void IProcedure::dragTo(const ChartPosition& position) {
    if (!isDraggable()) return;
    locationType = USER_POSITION;
    locationPosition = position;
    locationName.clear();
    recalculateName(nullptr);
}

void IProcedure::dragTo(IChart* chart, int index) {
    if (chart == nullptr || !isDraggable()) return;
    IChartElement* element = chart->getChartElement(index);
    // Checked before setLocationElement, which would turn the location into a chart element even
    // when the chart has none at that index.
    if (element == nullptr) return;
    setLocationElement(chart, index);
    locationName.clear();
    recalculateName(chart);
}

ChartPosition IProcedure::getStartPosition() {
    return courseList.empty() ? ChartPosition{} : courseList.front().position;
}

ChartPosition IProcedure::getFinalPosition() {
    return courseList.empty() ? ChartPosition{} : courseList.back().position;
}

bool IProcedure::isLocationAltitudeSet() const {
    return locationAltitude != autoAltitude;
}

bool IProcedure::findClosest(const ChartPosition& position, double altitude, ChartPosition& closest, double& bearingOut,
                             double& courseAltitude, double& gradient, bool update) {
    if (courseList.empty()) return false;
    using vec64 = irr::core::vector3d<irr::f64>;
    // In the local frame around the position: the aircraft is (0, altitude, 0).
    const vec64 aircraft(0.0, altitude, 0.0);
    // X points east, Y up and Z north, all in metres, which is why courses are taken below as
    // atan2(X, Z).
    const auto project = [&](const CourseElement& e) {
        return ChartPosition2Vector3df64(position, e.position, e.altitude, 10000.0);
    };
    double best = 20000000.0;
    bool found = false;
    size_t nearestEnd = 0;  // index of the nearest segment's end point
    vec64 nearestPoint;
    double referenceCourse = 0.0;
    vec64 a = project(courseList.front());
    for (size_t i = 1; i < courseList.size(); ++i) {
        const vec64 b = project(courseList[i]);
        const vec64 d = b - a;
        const double segment = d.getLength();
        vec64 nearest = a;
        if (segment > 0.0) {
            // Metres from a along the segment to the point abreast of the aircraft. On a 1000
            // metre segment t = 250 gives a + d * 0.25; below 0 the nearest point is a, above 1000
            // it is b. Two equal points have no direction, so they skip this division.
            const double t = (aircraft - a).dotProduct(d) / segment;
            nearest = t < 0.0 ? a : (t > segment ? b : a + d * (t / segment));
        }
        const double distance = (nearest - aircraft).getLength();
        // On equal distances the earlier segment stays chosen, as at a corner that two segments
        // share.
        if (distance < best) {
            best = distance;
            found = true;
            nearestEnd = i;
            nearestPoint = nearest;
            closest = Vector3df642ChartPosition(position, nearest);
            closest.longitude = Angle180(closest.longitude);
            bearingOut = segment > 0.0 ? std::atan2(d.X, d.Z) * kDegreesPerRadian : 0.0;
            courseAltitude = nearest.Y;
            const double ground = std::sqrt(d.X * d.X + d.Z * d.Z);
            // A nearly vertical segment has no usable ground length to divide by, so its gradient
            // is 0.
            gradient = ground > 0.1 ? d.Y / ground : 0.0;
            referenceCourse = courseList[i].bearing;
        }
        a = b;
    }
    if (!update) return found;

    if (!found) {
        // A single point: steer beyond it, as at the end of a course.
        nearestEnd = 0;
        nearestPoint = project(courseList.front());
        referenceCourse = courseList.front().bearing;
        closestPosition = courseList.front().position;
    } else {
        // updatePosRelated passes closestPosition itself as the output, so this copy matters when
        // a caller uses a variable of its own.
        closestPosition = closest;
    }
    // Look ahead: the first later point whose course turns by 5 degrees or more and that lies
    // farther than three quarters of the turn's time (at least 500 m) from the nearest point.
    const ChartPosition nearestPosition = closestPosition;
    // The size of the course stands for "no such point".
    size_t target = courseList.size();
    for (size_t i = nearestEnd; i < courseList.size(); ++i) {
        const double turn = headingDiff(Angle0to360(courseList[i].bearing), Angle0to360(referenceCourse));
        // At 120 knots (about 61.7 m/s) and 3 degrees per second, a 90 degree turn takes 30
        // seconds; three quarters of that is about 1389 metres. A 10 degree turn gives about 154
        // metres, so the minimum of 500 applies.
        const double lookAhead = std::max(500.0, targetGroundSpeed * kMetresPerSecondPerKnot * 0.75 * turn / targetTurnRate);
        if (turn >= 5.0 && calcDistance2(courseList[i].position, nearestPosition) > lookAhead) {
            target = i;
            break;
        }
    }
    const CourseElement& steer = target < courseList.size() ? courseList[target] : courseList.back();
    const size_t steerIndex = target < courseList.size() ? target : courseList.size() - 1;
    if (target < courseList.size()) {
        steerTargetPosition = steer.position;
    } else {
        // With no turn ahead the target lies 500 metres beyond the last point along its course, so
        // the bearing keeps a direction as the aircraft comes up to the end.
        const double b = steer.bearing / kDegreesPerRadian;
        steerTargetPosition = Vector3df642ChartPosition(steer.position, vec64(500.0 * std::sin(b), 0.0, 500.0 * std::cos(b)));
        steerTargetPosition.longitude = Angle180(steerTargetPosition.longitude);
    }
    steerTargetAltitude = steer.altitude / 0.3048;
    bearing = calcBearing2(position, steerTargetPosition);
    steerTargetBearing = calcBearing2(closestPosition, steerTargetPosition);
    steerTargetCourse = steer.bearing;
    // A straight line to the chosen course point plus the course from there to its end: 3704 and
    // 5556 metres make 5 NM. The 500 metre extension is not counted, because steer.position is the
    // course point itself.
    length = (calcDistance2(position, steer.position) + lengthsToEnd()[steerIndex]) / 1852.0;
    altitudeWarning = checkAltitude && std::fabs(nearestPoint.Y - altitude) > altitudeTolerance;
    // Only the horizontal offset counts here; the height difference has its own warning above.
    const float groundOffset = static_cast<float>(std::sqrt(nearestPoint.X * nearestPoint.X + nearestPoint.Z * nearestPoint.Z));
    courseWarning = checkCourse && groundOffset > positionTolerance;
    return found;
}

const std::vector<double>& IProcedure::lengthsToEnd() {
    const auto same = [](const ChartPosition& a, const ChartPosition& b) {
        return a.longitude == b.longitude && a.latitude == b.latitude;
    };
    // Points between the two ends are not compared. The test for an empty course comes before
    // front() and back(), which need a point.
    if (toEndData == courseList.data() && toEndSize == courseList.size() && !courseList.empty() &&
        same(toEndFront, courseList.front().position) && same(toEndBack, courseList.back().position))
        return toEnd;
    toEnd.assign(courseList.size(), 0.0);
    // Works backwards, so each entry adds one segment to the sum after it: segments of 100 and 200
    // metres give 300, 200, 0. For an empty course the body does not run.
    for (size_t i = courseList.size(); i-- > 1;)
        toEnd[i - 1] = toEnd[i] + calcDistance2(courseList[i - 1].position, courseList[i].position);
    toEndData = courseList.data();
    toEndSize = courseList.size();
    if (!courseList.empty()) {
        toEndFront = courseList.front().position;
        toEndBack = courseList.back().position;
    }
    return toEnd;
}

void IProcedure::calculateSteeringErrors(const ChartPosition& closest, double courseBearing, double courseAltitude,
                                         double gradient, const ChartPosition& position, double heading,
                                         double altitude) {
    using vec64 = irr::core::vector3d<irr::f64>;
    // Both heights are left out, so v is the horizontal way from the nearest course point to the
    // aircraft.
    const vec64 v = ChartPosition2Vector3df64(closest, position, 0.0, 10000.0);
    const double b = courseBearing / kDegreesPerRadian;
    const vec64 u(std::sin(b), 0.0, std::cos(b));
    const double along = v.dotProduct(u);
    const vec64 d = u * along - v;  // from the aircraft to the course line
    const double h = heading / kDegreesPerRadian;
    // The sign of d along the aircraft's right-hand direction, (cos h, -sin h) in X and Z. Heading
    // north, a line to the east is on the right; heading south, the same line is on the left. An
    // aircraft exactly on the line counts as right.
    courseIsRight = std::cos(h) * d.X - std::sin(h) * d.Z >= 0.0;
    crossTrackDistance = std::sqrt(d.X * d.X + d.Z * d.Z) / 1852.0;
    const double course = courseAltitude + gradient * std::fabs(along);
    desiredAltitude = course / 0.3048;
    // Positive when the aircraft is above the course; metres become feet.
    altitudeError = (altitude - course) / 0.3048;
}

void IProcedure::updatePosRelated(ChartPosition position, double altitude, double groundSpeed, double heading) {
    if (courseList.empty()) {
        bearing = 0.0;
        steerTargetBearing = 0.0;
        steerTargetCourse = 0.0;
        return;
    }
    // This has to run first: the steering errors, the time en route and the end test below read
    // the closest values and the length it sets.
    findClosest(position, altitude, closestPosition, closestBearing, closestAltitude, closestGradient, true);
    calculateSteeringErrors(closestPosition, closestBearing, closestAltitude, closestGradient, position, heading,
                            altitude);
    groundSpeedWarning = checkGroundSpeed && static_cast<float>(std::fabs(std::fabs(targetGroundSpeed) -
                                                                          std::fabs(groundSpeed))) > speedTolerance;
    // Written as a negation so that a speed that is not a number ends here too. The end test is
    // skipped as well, and switchToNext keeps its value.
    if (!(groundSpeed >= 0.1)) {
        ete = -1;
        return;
    }
    // NM divided by knots are hours; the 0.5 rounds to the nearest second. 5 NM at 120 knots give
    // 150 seconds.
    const double seconds = length / groundSpeed * 3600.0 + 0.5;
    ete = seconds < static_cast<double>(std::numeric_limits<int>::max()) ? static_cast<int>(seconds) : -1;

    const CourseElement& end = courseList.back();
    // Close to both the course and its end, the procedure is finished whatever the heading.
    if (calcDistance2(position, closestPosition) < switchDistance && calcDistance2(position, end.position) < switchDistance) {
        switchToNext = true;
        return;
    }
    using vec64 = irr::core::vector3d<irr::f64>;
    const vec64 v = ChartPosition2Vector3df64(end.position, position, 0.0, 10000.0);
    const double b = end.bearing / kDegreesPerRadian;
    const vec64 u(std::sin(b), 0.0, std::cos(b));
    // True once the aircraft is past a line across the course 200 metres before its end: 150
    // metres short gives 50, 250 metres short gives -50. The distance to the side does not matter.
    const bool reachedAlong = (v + u * switchDistance).dotProduct(u) > 0.0;
    const bool headingAlong = std::fabs(Angle180(heading - end.bearing)) < 90.0;
    // The nearest course point must also lie near the end, so an aircraft beside an earlier part
    // of the course does not finish it merely by being past that line.
    switchToNext = reachedAlong && headingAlong && calcDistance2(closestPosition, end.position) < switchDistance;
}
