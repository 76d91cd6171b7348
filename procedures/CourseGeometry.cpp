/*
 * Builds courses as lists of points in two ways. Lines work on unit vectors from the earth's
 * centre: the two ends are halved again and again by subdivideCourseList. Turns work in metres in
 * a flat frame at their start point, X east and Z north, and are converted back point by point.
 * calcDirectWithStartingTurn joins both kinds; its pieces are built level, and applyAltitudeChange
 * adds the climb or descent at the end. The editing functions rely on each point's bearing being
 * the direction flown there. No state is kept between calls.
 */
#include "procedures/CourseGeometry.h"

#include <algorithm>
#include <cmath>

#include "common/mathUtils.h"

using vec64 = irr::core::vector3d<irr::f64>;
using irr::core::vector3df;

namespace {

constexpr double pi = 3.141592654;
constexpr double degreesPerRadian = 57.29577950560105;
// Metres per second in one knot: ground speeds come in knots, radii are in metres.
constexpr double knot = 0.514444444;
constexpr double earthCircumference = 40030178.52956847;
// Closer than this two course points are one place: the turns' single-precision rotation alone
// moves a point by a tenth of a millimetre, which gives a bearing between them of no meaning.
constexpr double samePlaceMetres = 0.1;

// Midpoints and arcs are taken from these vectors because averaging longitudes would fail across
// the date line and near the poles.
vec64 unitVector(const ChartPosition& p) {
    vec64 v;
    calcVectorFromChartPositionf64(p.longitude, p.latitude, v);
    return v;
}

// x + 0.5 truncated, capped at the deepest subdivision; NaN gives the cap.
int roundedDepth(double x) {
    // The negated comparison catches NaN, whose cast to int would be undefined. Minus infinity,
    // the logarithm of a zero length, goes on to the next test and gives 0.
    if (!(x < course::maxDepth + 0.5)) return course::maxDepth;
    if (x < 0.0) return 0;
    return static_cast<int>(x + 0.5);
}

// The sign is dropped because the turns set the side themselves. The lower bound of one degree
// limits the turn loops: 0.5, 0 and NaN become 15, while -10 becomes 10.
double usableStep(double step) {
    const double s = std::fabs(step);
    return std::isfinite(s) && s >= 1.0 ? s : course::defaultStep;
}

// Turns the local vector about the centre clockwise (heading increasing) by the angle.
vector3df rotateAbout(const vector3df& point, const vector3df& centre, float radians) {
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const float x = point.X - centre.X;
    const float z = point.Z - centre.Z;
    return vector3df(centre.X + x * c + z * s, point.Y, centre.Z - x * s + z * c);
}

// The same in double precision, for the direct course, which rotates one running point up to 360
// times so that rounding adds up.
vec64 rotateAbout(const vec64& point, const vec64& centre, double radians) {
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    const double x = point.X - centre.X;
    const double z = point.Z - centre.Z;
    return vec64(centre.X + x * c + z * s, point.Y, centre.Z - x * s + z * c);
}

}  // namespace

// A pass makes 2n - 1 points of n, so two points become 3, 5 and 9 in three passes. Points already
// there are copied unchanged, so the ends stay exact.
CourseList subdivideCourseList(CourseList list, int passes) {
    // For an empty list the size * 2 - 1 below would wrap round to a huge number.
    if (list.empty()) return list;
    for (int pass = 0; pass < std::max(passes, 1); ++pass) {
        CourseList out;
        out.reserve(list.size() * 2 - 1);
        out.push_back(list.front());
        vec64 p = unitVector(list.front().position);
        double a = list.front().altitude;
        double previousLongitude = list.front().position.longitude;
        for (size_t i = 1; i < list.size(); ++i) {
            const CourseElement& e = list[i];
            const vec64 q = unitVector(e.position);
            CourseElement m;
            // The sum of two unit vectors points at the middle of the arc between them; only its
            // direction matters. The two points must not be exactly opposite each other, where the
            // sum has no direction.
            calcChartPositionFromVector(p + q, m.position.longitude, m.position.latitude);
            // On the turn of the circle of the point before: the degree helpers' 360 is not
            // exactly their 2 pi, and a longitude taken a turn away would move the next pass's
            // midpoints by centimetres.
            if (std::isfinite(previousLongitude) && std::fabs(previousLongitude) < 1e6)
                m.position.longitude = previousLongitude + Angle180(m.position.longitude - previousLongitude);
            previousLongitude = e.position.longitude;
            m.altitude = (a + e.altitude) * 0.5;
            // A great circle's bearing changes along the way, so the midpoint gets its own,
            // towards the segment's end.
            m.bearing = calcBearing(p + q, q);
            m.isTransition = e.isTransition;
            out.push_back(m);
            out.push_back(e);
            p = q;
            a = e.altitude;
        }
        list.swap(out);
    }
    return list;
}

// Rounds log2(degrees) + 2. An arc of 1 degree gives 2, thus three passes and 8 segments of 1/8
// degree; 10 degrees gives 5.3, so 5 and 64 segments of 0.16 degree. Equal ends give depth 0,
// which still makes two segments.
int lineDepthFromDotProduct(double dot) {
    if (!(dot >= -1.0)) return course::maxDepth;
    // Rounding can put the dot product of equal ends just above 1, where acos is not a number and
    // a line of no length would get the deepest subdivision.
    const double x = std::log2(std::acos(std::min(1.0, dot)) * degreesPerRadian) + 2.0;
    return roundedDepth(x);
}

// 60 NM is about 1 degree and gives 2; 5 NM is 0.083 degree, whose negative result becomes 0.
int lineDepthFromDistance(double distanceNM) {
    return roundedDepth(std::log2(distanceNM * 1852.0 / earthCircumference * 360.0) + 2.0);
}

CourseList calcLine(const ChartPosition& from, const ChartPosition& to, double altFrom, double altTo, int depth,
                    bool flag) {
    CourseList list(2);
    list[0] = CourseElement{from, altFrom, calcBearing2(from, to), flag};
    // The course at the far end is the bearing back turned round. On a long line it can differ
    // from the bearing at the start by many degrees.
    list[1] = CourseElement{to, altTo, Angle0to360(calcBearing2(to, from) + 180.0), flag};
    return subdivideCourseList(std::move(list), std::clamp(depth, 0, course::maxDepth) + 1);
}

CourseList calcLine(const ChartPosition& from, const ChartPosition& to, double altFrom, double altTo, bool flag) {
    return calcLine(from, to, altFrom, altTo, lineDepthFromDotProduct(unitVector(from).dotProduct(unitVector(to))),
                    flag);
}

CourseList calcLine(const ChartPosition& from, double bearing, double distanceNM, double altFrom, double altTo,
                    int depth, bool flag) {
    const double b = bearing / degreesPerRadian;
    const vector3df end(static_cast<float>(distanceNM * 1852.0 * std::sin(b)), static_cast<float>(altFrom),
                        static_cast<float>(distanceNM * 1852.0 * std::cos(b)));
    return calcLine(from, Vector3df2ChartPosition(from, end), altFrom, altTo, depth, flag);
}

CourseList calcLine(const ChartPosition& from, double bearing, double distanceNM, double altFrom, double altTo,
                    bool flag) {
    return calcLine(from, bearing, distanceNM, altFrom, altTo, lineDepthFromDistance(distanceNM), flag);
}

// Start and end are both put in whatever the angle, so a turn of nothing gives two points at one
// place. A turn of 90 degrees in steps of 15 has 5 points between them, 7 in all; the last step
// may be shorter than the others.
CourseList calcTurn(const ChartPosition& start, double fromCourse, double toCourse, double rate, double groundSpeed,
                    float altFrom, float altTo, bool flag, double step, bool reversalTurnsLeft) {
    const double w = std::fabs(rate) > 1.0 ? std::fabs(rate) * pi / 180.0 : 0.017453292522222223;
    const double a = Angle0to360(fromCourse);
    const double b = Angle0to360(toCourse);
    // The shorter way round: from 350 to 10, a - b is 340, so the turn goes right through 20
    // degrees.
    bool right = (a < b && b - a < 180.0) || (a > b && a - b >= 180.0);
    // Near a reversal a fraction of a degree would decide the side, so within 1 degree of 180 the
    // caller's choice holds, and the turn may run slightly over 180.
    if (std::fabs(std::fabs(AngleDiff(b, a)) - 180.0) < 1.0) right = !reversalTurnsLeft;
    // At 120 knots and 3 degrees/s, 61.7 m/s over 0.0524 rad/s gives 1179 m.
    const double radius = std::fabs(groundSpeed) * knot / w;
    const double ar = a / degreesPerRadian;
    const float side = right ? 1.0f : -1.0f;
    // One radius at right angles to the course: flying north and turning right, the centre is due
    // east.
    const vector3df centre(static_cast<float>(side * radius * std::cos(ar)), 0.0f,
                           static_cast<float>(-side * radius * std::sin(ar)));
    const double turn = right ? Angle0to360(b - a) : Angle0to360(a - b);
    const double signedStep = right ? usableStep(step) : -usableStep(step);

    CourseList list;
    list.push_back(CourseElement{start, altFrom, a, flag});
    const vector3df origin(0.0f, 0.0f, 0.0f);
    vector3df point = origin;
    // The turn is below 360 degrees and the step at least one: at most 360 points.
    for (double s = signedStep; std::fabs(s) < turn; s += signedStep) {
        point = rotateAbout(point, centre, static_cast<float>(signedStep / degreesPerRadian));
        const double alt = altFrom + std::fabs(s) / turn * (static_cast<double>(altTo) - altFrom);
        list.push_back(CourseElement{Vector3df2ChartPosition(start, point), alt, Angle0to360(a + s), flag});
    }
    // Rotated from the start in one go, so that the rounding gathered step by step does not reach
    // the end point.
    const vector3df end = rotateAbout(origin, centre, static_cast<float>(side * turn / degreesPerRadian));
    list.push_back(CourseElement{Vector3df2ChartPosition(start, end), altTo, b, flag});
    return list;
}

CourseList calcDirectWithStartingTurn(const ChartPosition& from, double heading, const ChartPosition& to,
                                      double step, double groundSpeed, double rate, double altFrom, double altTo,
                                      bool flag) {
    // The sign of the rate is kept here, unlike in calcTurn: a negative rate at a positive speed
    // gives a negative radius and so the plain line.
    const double radius = groundSpeed * knot / (rate / degreesPerRadian);
    if (!std::isfinite(radius) || radius < 1.0 || calcDistance2(from, to) < 2.0 * radius)
        return calcLine(from, to, altFrom, altTo, flag);

    // Five seconds straight ahead, at most one radius.
    const double legNM = std::min(5.0 * groundSpeed / 3600.0, radius / 1852.0);
    const double h = heading / degreesPerRadian;
    const vector3df legVector(static_cast<float>(legNM * 1852.0 * std::sin(h)), static_cast<float>(altFrom),
                              static_cast<float>(legNM * 1852.0 * std::cos(h)));
    const ChartPosition legEnd = Vector3df2ChartPosition(from, legVector);
    CourseList list = calcLine(from, legEnd, altFrom, altFrom, lineDepthFromDistance(legNM), flag);

    // Positive with the target to the right. The sign fixes the side of the whole turn, and the
    // loop waits for it to change.
    const double d0 = Angle180(calcBearing2(legEnd, to) - heading);
    const bool right = d0 > 0.0;
    const double side = right ? 1.0 : -1.0;
    const vec64 centre(side * radius * std::cos(h), 0.0, -side * radius * std::sin(h));
    const double signedStep = side * usableStep(step) / degreesPerRadian;

    vec64 point(0.0, 0.0, 0.0);
    double running = h;
    // One full circle at most: a target inside the circle never comes abeam. Then the turn is
    // kept up to the point whose heading came closest to the target.
    const size_t turnStart = list.size();
    const int maxSteps = static_cast<int>(std::ceil(360.0 / usableStep(step)));
    size_t closestEnd = turnStart;  // points kept: [0, closestEnd)
    double closest = std::fabs(d0);
    bool abeam = false;
    for (int i = 0; i < maxSteps; ++i) {
        point = rotateAbout(point, centre, signedStep);
        running += signedStep;
        const ChartPosition position = Vector3df642ChartPosition(legEnd, point);
        const double d = Angle180(calcBearing2(position, to) - running * degreesPerRadian);
        // The step that passes the target's direction is not kept. With a distant target 40
        // degrees to the right and steps of 15, the points at 15 and 30 stay, 45 is dropped, and
        // the line starts with the remaining change of course.
        if ((d > 0.0) != (d0 > 0.0)) {
            abeam = true;
            break;
        }
        list.push_back(CourseElement{position, altFrom, running * degreesPerRadian, flag});
        if (std::fabs(d) < closest) {
            closest = std::fabs(d);
            closestEnd = list.size();
        }
    }
    // If no step came closer than the end of the straight leg, the turn is dropped whole.
    if (!abeam) list.resize(closestEnd);

    const ChartPosition last = list.back().position;
    CourseList line = calcLine(last, to, altFrom, altFrom, flag);
    list.insert(list.end(), line.begin(), line.end());
    // The pieces are level at altFrom because the climb needs the length of the whole course,
    // known only here. A change of 5 m or less is left out.
    applyAltitudeChange(list, altTo - altFrom, 5.0);
    return list;
}

// The change is added to the altitudes already there: the first point keeps its own, the last
// takes all of it. With -400 m over 8 km, the point at 2 km loses 100 m.
void applyAltitudeChange(CourseList& list, double change, double threshold) {
    if (!(threshold < std::fabs(change)) || list.empty()) return;
    std::vector<double> along(list.size(), 0.0);
    for (size_t i = 1; i < list.size(); ++i)
        along[i] = along[i - 1] + calcDistance2(list[i - 1].position, list[i].position);
    const double total = along.back();
    if (!(total >= 1.0)) return;
    for (size_t i = 0; i < list.size(); ++i) list[i].altitude += along[i] / total * change;
}

// Each round erases or moves on, so the loop ends. The limit must exceed the turn step, or proper
// turns would be eaten: at 15 degree steps neighbours differ by 15, and each by about 7.5 from the
// bearing between them. End points can go too, even the whole course, so callers must expect an
// empty list.
void courseListCleansing(CourseList& list, double limit) {
    size_t i = 0;
    while (i + 1 < list.size()) {
        const CourseElement& p = list[i];
        const CourseElement& k = list[i + 1];
        const double pb = Angle0to360(p.bearing);
        const double kb = Angle0to360(k.bearing);
        if (calcDistance2(p.position, k.position) < samePlaceMetres) {
            // Two points at one place (a turn of nothing, as when the aircraft already flies the
            // heading wanted, or the joint of two pieces) have no direction between them: the
            // bearing between them reads 0 whatever the course. A kink there is one of their
            // own bearings; without one the second point only repeats the first, which stays,
            // so that a course begins where the aircraft is.
            if (std::fabs(AngleDiff(pb, kb)) > limit) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i),
                           list.begin() + static_cast<std::ptrdiff_t>(i) + 2);
                if (i > 0) --i;
            } else {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            }
            continue;
        }
        // Two parallel pieces set side by side have equal bearings; only the direction between the
        // points shows the jump.
        const double s = calcBearing2(p.position, k.position);
        const bool offending = std::fabs(AngleDiff(pb, kb)) > limit || std::fabs(AngleDiff(pb, s)) > limit ||
                               std::fabs(AngleDiff(kb, s)) > limit;
        if (!offending) {
            ++i;
            continue;
        }
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i), list.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        // The erasure made new neighbours of the point before and the one after, so that pair is
        // tested next.
        if (i > 0) --i;
    }
}

// Altitudes stay with their points, so a climb becomes a descent.
CourseList reverseCourseList(const CourseList& list) {
    CourseList out(list.rbegin(), list.rend());
    for (CourseElement& e : out) e.bearing = Angle0to360(e.bearing + 180.0);
    return out;
}

// The speed is not converted from knots here, so it must be in m/s for the sum to be metres. At 60
// m/s and weight 1, a target 90 degrees off the course adds 1800 m.
double calcDistanceMetric(const ChartPosition& from, const ChartPosition& to, double course, double speed,
                          double weight) {
    return calcDistance2(from, to) + weight * std::fabs(Angle180(calcBearing2(from, to) - Angle180(course))) / 360.0 *
                                         2.0 * pi * speed / 0.052359877566666664;
}
