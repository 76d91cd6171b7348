#pragma once
// The pieces every procedure builds its course from: great-circle lines subdivided towards an
// eighth of a degree per segment, turns at a constant radius, a direct course with a starting
// turn, and a few edits of whole courses. Pure functions; each returns a new course.
//
// Positions made here may carry longitudes in 0..360; the geodesy helpers accept both ranges.
#include "procedures/CourseElement.h"

namespace course {
// Subdivision depths are capped here: a depth of 9 already gives segments of about a third of a
// degree on a half circle.
constexpr int maxDepth = 9;
// A turn step that is not usable (below a degree, or not a number) is taken as this.
constexpr double defaultStep = 15.0;
}  // namespace course

// Each pass puts the great-circle midpoint into every segment: n segments become n * 2^passes.
// At least one pass is made. An empty course stays empty.
CourseList subdivideCourseList(CourseList list, int passes);

// The great circle from `from` to `to`, subdivided depth + 1 times (2^(depth+1) + 1 points; the
// depth is taken within 0..9); altitudes linear along the arc, bearings the circle's direction.
CourseList calcLine(const ChartPosition& from, const ChartPosition& to, double altFrom, double altTo, int depth,
                    bool flag);
// The same with the depth chosen from the arc between the ends (segments near 1/8 degree).
CourseList calcLine(const ChartPosition& from, const ChartPosition& to, double altFrom, double altTo, bool flag);
// A line of the distance (NM) along the bearing, its end found in the local flat frame.
CourseList calcLine(const ChartPosition& from, double bearing, double distanceNM, double altFrom, double altTo,
                    int depth, bool flag);
CourseList calcLine(const ChartPosition& from, double bearing, double distanceNM, double altFrom, double altTo,
                    bool flag);

// The depth the line rules choose: from the dot product of the ends' unit vectors, and from a
// length in NM. Both lie within 0..9; a value that is not a number gives 9.
int lineDepthFromDotProduct(double dot);
int lineDepthFromDistance(double distanceNM);

// A turn at constant radius from the start point flying `fromCourse` until flying `toCourse`,
// in steps of `step` degrees. Rates of 1 degree/s and less turn at 1 degree/s. Courses about
// 180 degrees apart turn left when reversalTurnsLeft is set.
CourseList calcTurn(const ChartPosition& start, double fromCourse, double toCourse, double rate, double groundSpeed,
                    float altFrom, float altTo, bool flag, double step, bool reversalTurnsLeft);

// From `from` flying `heading`: five seconds straight, a turn towards `to` in steps of `step`
// until the target comes abeam of the heading, then the great circle to it. A target closer
// than two turn radii, or a radius that is not usable (zero speed or rate, not a number), gives
// the plain line. The turn never exceeds one full circle: when the target never comes abeam
// (it lies inside the circle) the turn is kept up to the point heading closest to the target.
// The altitude changes from altFrom to altTo along the whole course.
CourseList calcDirectWithStartingTurn(const ChartPosition& from, double heading, const ChartPosition& to,
                                      double step, double groundSpeed, double rate, double altFrom, double altTo,
                                      bool flag);

// Spreads an altitude change along the course in proportion to the distance flown; nothing
// when |change| is not above the threshold or the course is shorter than 1 m.
void applyAltitudeChange(CourseList& list, double change, double threshold);
// Removes pairs of points around turns sharper than `limit` degrees between neighbours; of two
// points at one place (under 0.1 m apart) without such a turn the second, which repeats the first.
void courseListCleansing(CourseList& list, double limit);
// The course flown backwards: points in reverse order, bearings turned by 180 degrees.
CourseList reverseCourseList(const CourseList& list);
// The distance plus `weight` times the length of the standard-rate turn (3 degrees/s at the
// speed) from the course to the direction of `to`.
double calcDistanceMetric(const ChartPosition& from, const ChartPosition& to, double course, double speed,
                          double weight);
