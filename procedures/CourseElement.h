#pragma once
// One point of a procedure's course.
#include "common/ChartPosition.h"

struct CourseElement {
    ChartPosition position;
    double altitude = 0.0;  // metres
    double bearing = 0.0;   // degrees: the course flown at this point
    bool flag = false;      // chooses the tunnel colour
};
