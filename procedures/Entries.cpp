/*
 * Builds the way from the aircraft to a fix. calcPerfectEntry takes the shortest path of turn,
 * straight and turn between two positions with given courses; calculateInterception turns onto a
 * heading that cuts a course line, then onto that line; calcEntry goes direct or by interception
 * and, depending on the angle, adds a pattern of legs and turns at the fix. The geometry is done
 * in metres in a flat frame at a reference position, so the first two functions cover long
 * distances with separate pieces before using it. Vectors taken from different references must not
 * be mixed.
 */
#include "procedures/Entries.h"

#include <cmath>
#include <iostream>
#include <vector>

#include "common/mathUtils.h"
#include "procedures/CourseGeometry.h"

namespace {

constexpr double fullCircle = 6.283185308;

// A vector in the local frame, in metres, x east and z north. The cross product is positive when
// the second vector lies anticlockwise of the first: east with north gives +1.
struct V2 {
    double x = 0.0, z = 0.0;
    V2 operator+(const V2& o) const { return {x + o.x, z + o.z}; }
    V2 operator-(const V2& o) const { return {x - o.x, z - o.z}; }
    V2 operator*(double f) const { return {x * f, z * f}; }
    double dot(const V2& o) const { return x * o.x + z * o.z; }
    double cross(const V2& o) const { return x * o.z - z * o.x; }  // p x q = px qz - pz qx
    double length() const { return std::sqrt(x * x + z * z); }
};

// Compass degrees, hence sine for x: 0 gives (0, 1), north, and 90 gives (1, 0), east.
V2 dir(double degrees) {
    const double r = degrees / kDegreesPerRadian;
    return {std::sin(r), std::cos(r)};
}

// Only unproject with the same reference leads back to the position.
V2 project(const ChartPosition& reference, const ChartPosition& p) {
    const auto v = ChartPosition2Vector3df64(reference, p, 0.0, 10000.0);
    return {v.X, v.Z};
}

ChartPosition unproject(const ChartPosition& reference, const V2& v) {
    return Vector3df642ChartPosition(reference, {v.x, 0.0, v.z});
}

// Clockwise (heading increasing) about the centre by the angle.
V2 rotate(const V2& p, const V2& centre, double radians) {
    const double c = std::cos(radians), s = std::sin(radians);
    const V2 d = p - centre;
    return {centre.x + d.x * c + d.z * s, centre.z - d.x * s + d.z * c};
}

// The angle swept on a circle from offset a to offset b in the circle's direction, 0..2 pi.
double swept(const V2& a, const V2& b, bool clockwise) {
    const double la = a.length(), lb = b.length();
    const double angle = la > 0.0 && lb > 0.0 ? std::acos(clampUnit(a.dot(b) / (la * lb))) : 0.0;
    // Positive when b lies clockwise of a by less than half a circle. From north (0, 1) to east
    // (1, 0) it is 1, so a clockwise circle sweeps 90 degrees and an anticlockwise one the
    // remaining 270.
    const double k = b.x * a.z - a.x * b.z;
    return (k > 0.0 && clockwise) || (k <= 0.0 && !clockwise) ? angle : fullCircle - angle;
}

// The radius is not stored, because the circles of an entry share one.
struct Circle {
    V2 centre;
    bool clockwise;
};

// The metres flown since the first point are kept with each point, so that the altitudes can be
// shared out once the total is known.
struct WorkPoint {
    ChartPosition position;
    double along;
};

// Needs a point in the list already, since the distance is counted on from the last one.
void appendPoint(std::vector<WorkPoint>& points, const ChartPosition& p) {
    points.push_back({p, points.back().along + calcDistance2(points.back().position, p)});
}

// The arc on the circle from the point until it passes the tangent point (appended exactly),
// in 9 degree steps; at most one full circle.
void appendArc(std::vector<WorkPoint>& points, const ChartPosition& reference, const Circle& circle, V2 from,
               const V2& tangent) {
    const double step = (circle.clockwise ? 9.0 : -9.0) / kDegreesPerRadian;
    const V2 t = tangent - circle.centre;
    for (int i = 0; i < 40; ++i) {
        const V2 v = from - circle.centre;
        const V2 next = rotate(from, circle.centre, step);
        const V2 w = next - circle.centre;
        // The cross product changes sign at the tangent point and also at the point opposite to
        // it; the positive dot product admits only the former. With the tangent 20 degrees ahead,
        // the points at 9 and 18 degrees are added and the step to 27 ends the arc.
        if ((t.cross(v) > 0.0) != (t.cross(w) > 0.0) && t.dot(w) > 0.0) break;
        appendPoint(points, unproject(reference, next));
        from = next;
    }
    appendPoint(points, unproject(reference, tangent));
}

// Pairs a circle beside the start with one beside the end, joins them by their common tangent and
// keeps the shortest of the four ways. The start is the frame's origin. Without a usable pair, as
// at zero speed, the course is just the two ends.
CourseList perfectEntryNear(const ChartPosition& start, double altS, double hdgS, const ChartPosition& end,
                            double altE, double crsE, double gs, double rate) {
    const double radius = gs * 1852.0 / 3600.0 / (rate / kDegreesPerRadian);
    const V2 e = project(start, end);
    const double h = hdgS / kDegreesPerRadian, c = crsE / kDegreesPerRadian;
    // The centres lie at right angles to the course flown: a and cc to the right, so they are
    // flown clockwise, b and d to the left.
    const Circle a{V2{std::cos(h), -std::sin(h)} * radius, true};
    const Circle b{V2{-std::cos(h), std::sin(h)} * radius, false};
    const Circle cc{e + V2{std::cos(c), -std::sin(c)} * radius, true};
    const Circle d{e + V2{-std::cos(c), std::sin(c)} * radius, false};

    bool found = false;
    double best = 40030178.52956847;
    Circle bestS{}, bestF{};
    V2 bestTs, bestTf;
    if (std::isfinite(radius) && radius >= 1.0) {
        const std::pair<Circle, Circle> candidates[] = {{a, cc}, {a, d}, {b, cc}, {b, d}};
        for (const auto& [s, f] : candidates) {
            const V2 between = f.centre - s.centre;
            const double dist = between.length();
            // Circles with one centre give no direction for a tangent.
            if (!(dist > 1e-8)) continue;
            const V2 u = between * (1.0 / dist);
            V2 ts, tf;
            if (s.clockwise == f.clockwise) {
                // Circles flown the same way are joined parallel to the line of centres. Clockwise
                // circles have their centre to the right of the flight path, so the tangent runs
                // on the left.
                const V2 offset = s.clockwise ? V2{-u.z, u.x} * radius : V2{u.z, -u.x} * radius;
                ts = s.centre + offset;
                tf = f.centre + offset;
            } else {
                // Circles flown opposite ways need a tangent that crosses between them, which
                // exists only while they do not overlap.
                if (!(dist / 2.0 - 1e-8 > radius)) continue;
                // With a radius of 1000 m and centres 4000 m apart, the tangent crosses the line
                // of centres at 30 degrees and touches the circles 1732 m either side of the
                // midpoint. Leaving an anticlockwise circle, it leans the other way.
                double angle = std::asin(2.0 * radius / dist);
                if (!s.clockwise) angle = -angle;
                const double t = std::sqrt(dist * dist / 4.0 - radius * radius);
                const V2 v{u.x * std::cos(angle) + u.z * std::sin(angle), u.z * std::cos(angle) - u.x * std::sin(angle)};
                const V2 m = (s.centre + f.centre) * 0.5;
                ts = m - v * t;
                tf = m + v * t;
            }
            // First arc, straight and second arc. V2{} is the start, so the first offset runs from
            // the circle's centre to the aircraft.
            const double length = radius * swept(V2{} - s.centre, ts - s.centre, s.clockwise) + (tf - ts).length() +
                                  radius * swept(tf - f.centre, e - f.centre, f.clockwise);
            if (length < best) {
                best = length;
                found = true;
                bestS = s;
                bestF = f;
                bestTs = ts;
                bestTf = tf;
            }
        }
    }

    std::vector<WorkPoint> points{{start, 0.0}};
    if (found) {
        appendArc(points, start, bestS, V2{}, bestTs);
        appendPoint(points, unproject(start, bestTf));
        appendArc(points, start, bestF, bestTf, e);
    }
    // The given end closes the course, so that its last point carries no error from projecting
    // there and back.
    appendPoint(points, end);

    const double total = points.back().along;
    CourseList course;
    course.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        // A course of no length takes the end altitude. The last point has no next one to head
        // for, so it gets the end course.
        const double f = total > 0.0 ? points[i].along / total : 1.0;
        const double bearing = i + 1 < points.size() ? calcBearing2(points[i].position, points[i + 1].position) : crsE;
        course.push_back(CourseElement{points[i].position, f * altE + (1.0 - f) * altS, bearing, true});
    }
    return course;
}

}  // namespace

CourseList calcPerfectEntry(const ChartPosition& start, double startAltitude, double startHeading,
                            const ChartPosition& end, double endAltitude, double endCourse, double groundSpeed,
                            double turnRate) {
    // 92600 m is 50 NM. The flat frame serves only the nearer part; the rest is flown on a great
    // circle.
    if (!(calcDistance2(start, end) > 92600.0))
        return perfectEntryNear(start, startAltitude, startHeading, end, endAltitude, endCourse, groundSpeed, turnRate);
    // Far away: direct to a point 25 NM before the end, on the line from the end towards the start.
    const double b = calcBearing2(end, start);
    const ChartPosition p = unproject(end, dir(b) * 46300.0);
    const double d = calcDistance2(start, p);
    // The two parts share the altitude change by length. With the start 75 NM away, d is 50 NM, so
    // two thirds of the change is done at p.
    const double altitudeAtP = startAltitude + d / (d + 46300.0) * (endAltitude - startAltitude);
    CourseList course =
        calcDirectWithStartingTurn(start, startHeading, p, 15.0, groundSpeed, turnRate, startAltitude, altitudeAtP, true);
    std::cout << "D-> to faf" << std::endl;
    // The direct part reaches p heading for the end, which is b turned round, so the near part
    // starts on that course and not on the aircraft's first heading.
    const CourseList near =
        perfectEntryNear(p, altitudeAtP, Angle0to360(b + 180.0), end, endAltitude, endCourse, groundSpeed, turnRate);
    course.insert(course.end(), near.begin(), near.end());
    return course;
}

// The course is read as a direction from the fix: the last part is flown at course + 180 when `to`
// is set, at course otherwise. Its turn t1 is built outwards from the fix, slid along the course
// line until it meets the line flown after t2, then reversed.
CourseList calculateInterception(const ChartPosition& start, double startHeading, double startAltitude,
                                 const ChartPosition& fix, double course, double targetAltitude, double turnRate,
                                 double groundSpeed, bool to, double interceptAngle, double step, bool endAtFix,
                                 bool flag) {
    CourseList result;
    ChartPosition nearStart = start;
    double nearHeading = startHeading;
    // Beyond 35 NM the aircraft first turns towards the fix and flies level to a point 35 NM from
    // it, where the flat geometry starts.
    if (calcDistance2(start, fix) > 64820.0) {
        result = calcTurn(start, startHeading, calcBearing2(start, fix), turnRate, groundSpeed,
                          static_cast<float>(startAltitude), static_cast<float>(startAltitude), true, step, true);
        const ChartPosition q = result.empty() ? start : result.back().position;
        nearStart = unproject(fix, dir(calcBearing2(fix, q)) * 64820.0);
        const CourseList line = calcLine(q, nearStart, startAltitude, startAltitude, false);
        result.insert(result.end(), line.begin(), line.end());
        // The turn onto the intercept heading starts on the course that arrives there: from the
        // heading at the far start it would begin with a kink, and removing kinks would eat the
        // way there back to the aircraft.
        nearHeading = line.back().bearing;
    }

    const V2 fixLocal = project(nearStart, fix);
    const double fixDistance = fixLocal.length();
    const V2 w = fixDistance > 0.0 ? (V2{} - fixLocal) * (1.0 / fixDistance) : V2{};
    const double c = to ? Angle0to360(course) : Angle0to360(course + 180.0);
    const double a1 = c + interceptAngle, a2 = c - interceptAngle;
    // Of the two directions either side of c, the one nearer the aircraft as seen from the fix. It
    // points away from the course line, so the aircraft flies h + 180: with c 0, an angle of 30
    // and the aircraft north-east of the fix, h is 30 and the heading flown is 210.
    const double h = std::acos(clampUnit(w.dot(dir(a2)))) >= std::acos(clampUnit(w.dot(dir(a1)))) ? a1 : a2;
    const float altitude = static_cast<float>(startAltitude);
    CourseList t1 = calcTurn(fix, c, h, turnRate, groundSpeed, altitude, altitude, flag, step, true);
    const CourseList t2 =
        calcTurn(nearStart, nearHeading, Angle0to360(h + 180.0), turnRate, groundSpeed, altitude, altitude, flag, step, true);

    V2 offset;
    if (!t1.empty() && !t2.empty()) {
        const V2 e1 = project(nearStart, t1.back().position);
        const V2 e2 = project(nearStart, t2.back().position);
        // e1 + s dir(c) = e2 + r dir(h); parallel lines have no crossing and join at the fix.
        const V2 dc = dir(c), dh = dir(h);
        const double denominator = dc.cross(dh);
        if (std::fabs(denominator) > 1e-6) {
            // Taking the cross product of both sides with dir(h) removes r. What is left is the
            // distance t1 must move along c.
            const double s = (e2 - e1).cross(dh) / denominator;
            if (std::isfinite(s)) offset = dc * s;
        }
    }
    if (endAtFix) {
        // A crossing on the far side of the fix cannot be used when the course has to end there,
        // so the turn stays at the fix.
        if (dir(c).dot(offset) < 0.0) {
            offset = V2{};
        } else if (offset.length() > 30.0) {
            CourseElement atFix = t1.front();
            // The loop below shifts all of t1, so this point is first moved back by the same
            // offset and lands on the fix. As the first of t1 it comes last after the reversal.
            // Within 30 m no extra point is added.
            atFix.position = unproject(atFix.position, V2{} - offset);
            t1.insert(t1.begin(), atFix);
        }
    }
    result.insert(result.end(), t2.begin(), t2.end());
    for (auto it = t1.rbegin(); it != t1.rend(); ++it) {
        CourseElement e = *it;
        e.position = unproject(e.position, offset);
        e.bearing = Angle0to360(e.bearing + 180.0);
        result.push_back(e);
    }
    // The rule calcTurn applies to its step, so that the limit below fits the steps really made.
    const double usedStep = std::isfinite(step) && std::fabs(step) >= 1.0 ? std::fabs(step) : course::defaultStep;
    // The limit of 1.5 steps lets the neighbours within a turn pass. Altitudes come after it,
    // because they are spread over the length of the points that remain.
    courseListCleansing(result, 1.5 * usedStep);
    applyAltitudeChange(result, targetAltitude - startAltitude, 5.0);
    return result;
}

CourseList calcEntry(const ChartPosition& start, double startAltitude, double startHeading, const ChartPosition& fix,
                     double course, double targetAltitude, double groundSpeed, double turnRate, double legNM,
                     bool leftTurns, bool autoDirection, bool limitTo75) {
    const V2 toFix = project(start, fix);
    const double distance = toFix.length();
    // So close to the fix its direction is of little use, and the result is an empty course.
    if (!(distance > 100.0)) return {};
    const V2 u = toFix * (1.0 / distance);
    const double c = dir(course).dot(u);
    const double angle = c < -1.0 ? 179.99999997649687 : (c > 1.0 ? 0.0 : std::acos(c) * kDegreesPerRadian);
    const double cr = course / kDegreesPerRadian;
    // Positive when the start lies right of the course line through the fix: for course 0 and a
    // start to the south-east it is 0.71.
    const double side = (V2{} - u).dot(V2{std::cos(cr), -std::sin(cr)});
    if (autoDirection) {
        leftTurns = side >= 0.0;
        // Nearly in line with the course, side is close to 0 and its sign means little, so the
        // heading decides.
        if (angle < 1.0) leftTurns = AngleDiff(Angle0to360(startHeading), Angle0to360(course)) < 0.0;
    }
    const double b = Angle0to360(calcBearing2(fix, start) + 180.0);
    const double e = std::fabs(AngleDiff(b, Angle0to360(course)));
    const float altS = static_cast<float>(startAltitude);
    CourseList result;
    // From 5 to 89 degrees the interception is used with e as its angle: course 90 and b 130 give
    // 40. Outside that range the way leads straight to the fix, with a turn first unless the
    // heading is already within 5 degrees.
    if ((e < 5.0 || e > 89.0) && std::fabs(AngleDiff(b, Angle0to360(startHeading))) < 5.0) {
        result = calcLine(start, fix, startAltitude, targetAltitude, true);
    } else if (e < 5.0 || e > 89.0) {
        result = calcTurn(start, startHeading, b, turnRate, groundSpeed, altS, altS, true, 15.0, leftTurns);
        // Drawn from where the turn ended, which is no longer the start. Both pieces are level
        // until their joint length is known.
        const CourseList line = calcLine(result.back().position, fix, startAltitude, startAltitude, true);
        result.insert(result.end(), line.begin(), line.end());
        applyAltitudeChange(result, targetAltitude - startAltitude, 5.0);
    } else {
        result = calculateInterception(start, startHeading, startAltitude, fix, course, targetAltitude, turnRate,
                                       groundSpeed, true, e, 15.0, true, true);
    }
    // The interception's cleansing can leave nothing, and the pattern may need the last bearing of
    // the result.
    if (angle > 90.0 || result.empty()) return result;

    // The pattern at the target altitude; each piece starts where the one before ended.
    const double o = Angle0to360(course + 180.0);
    const double turnSign = leftTurns ? -1.0 : 1.0;
    const float altT = static_cast<float>(targetAltitude);
    CourseList pattern;
    const auto add = [&](const CourseList& piece) {
        // A piece begins where the one before ended, so the double point is dropped. here() has
        // been read by then, as the piece is built before this runs.
        if (!pattern.empty()) pattern.pop_back();
        pattern.insert(pattern.end(), piece.begin(), piece.end());
    };
    const auto here = [&]() { return pattern.empty() ? fix : pattern.back().position; };
    const auto turn = [&](double from, double to) {
        return calcTurn(here(), from, to, turnRate, groundSpeed, altT, altT, true, 15.0, true);
    };
    // Chosen for the automatic direction, or when the given turn side fits the side the start lies
    // on.
    const bool patternTwo = autoDirection || (leftTurns && side >= 0.0) || (!leftTurns && side <= 0.0);
    if (patternTwo) {
        // Built backwards from the fix and then reversed, so that this leg becomes the last one,
        // flown along the course.
        add(calcLine(fix, o, legNM, targetAltitude, targetAltitude, 1, true));
        // The 210 degrees are turned in two parts because calcTurn takes the shorter way: asked
        // for them at once, it would turn 150 degrees to the other side.
        add(turn(o, o + 120.0 * turnSign));
        add(turn(o + 120.0 * turnSign, o + 210.0 * turnSign));
        add(calcLine(here(), fix, targetAltitude, targetAltitude, 1, true));
        pattern = reverseCourseList(pattern);
        // After the reversal the fix is the last point and is dropped. Depth 1 cuts the leg into
        // four, so with a leg of 4 NM the course ends 1 NM before the fix.
        pattern.pop_back();
    } else {
        if (limitTo75 && angle > 75.0) return result;
        // Continues at the fix from the course on which the first part arrived.
        add(turn(result.back().bearing, o));
        add(calcLine(here(), o, legNM, targetAltitude, targetAltitude, 1, true));
        add(turn(o, o + 90.0 * turnSign));
        // Split from the turn before for the same reason as above, here into 90 and 120 degrees.
        add(turn(o + 90.0 * turnSign, o + 210.0 * turnSign));
        add(calcLine(here(), fix, targetAltitude, targetAltitude, 1, true));
        // Here too the closing fix is left out of the returned course.
        pattern.pop_back();
    }
    result.insert(result.end(), pattern.begin(), pattern.end());
    return result;
}
