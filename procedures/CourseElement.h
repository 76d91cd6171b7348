#pragma once
// One point of a procedure's course.
#include <vector>

#include "common/ChartPosition.h"

struct CourseElement {
    ChartPosition position;
    double altitude = 0.0;      // metres
    double bearing = 0.0;       // degrees: the course flown at this point (not always normalised)
    bool isTransition = false;  // a point of an entry or transition (the tunnel's second colour)
};

// A course in flight order.
using CourseList = std::vector<CourseElement>;
