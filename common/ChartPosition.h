#pragma once
// A position on the earth in degrees. Plain value, passed by value or constant reference
// everywhere; the longitude is not kept in any range (see the normalising helpers in mathUtils.h).

struct ChartPosition {
    double longitude = 0.0;  // east positive
    double latitude = 0.0;   // north positive
};
