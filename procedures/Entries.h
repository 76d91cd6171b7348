#pragma once
// Courses that join the aircraft's present state to a procedure's geometry, built from the
// course geometry's pieces. Pure functions; each returns a new course.
#include "procedures/CourseElement.h"

// The shortest turn, straight line, turn from the start (flying startHeading) to the end point,
// reached flying endCourse; arcs in steps of 9 degrees, every point flagged. Beyond 50 NM a
// direct course with a starting turn leads to a point 25 NM before the end first. A turn radius
// that is not usable (zero speed or rate, not a number) gives the straight line.
CourseList calcPerfectEntry(const ChartPosition& start, double startAltitude, double startHeading,
                            const ChartPosition& end, double endAltitude, double endCourse, double groundSpeed,
                            double turnRate);

// The turn onto the intercept heading, the straight intercept leg and the turn onto the line
// through the fix: the course ends flying course + 180 when `to` is set, else course. Beyond
// 35 NM it first turns towards the fix and flies to a point 35 NM out. With endAtFix the join
// never lies beyond the fix. Lines parallel to the intercept heading (an angle of 0 or 180)
// have no crossing: the final turn then stays at the fix.
CourseList calculateInterception(const ChartPosition& start, double startHeading, double startAltitude,
                                 const ChartPosition& fix, double course, double targetAltitude, double turnRate,
                                 double groundSpeed, bool to, double interceptAngle, double step, bool endAtFix,
                                 bool flag);

// An entry into a course at a fix, by cases: a line, a turn and a line, or an interception;
// when the fix lies within 90 degrees of the course ahead, one of two outbound-and-back
// patterns follows (legNM out). Empty for a start within 100 m of the fix.
CourseList calcEntry(const ChartPosition& start, double startAltitude, double startHeading, const ChartPosition& fix,
                     double course, double targetAltitude, double groundSpeed, double turnRate, double legNM,
                     bool leftTurns, bool autoDirection, bool limitTo75);
