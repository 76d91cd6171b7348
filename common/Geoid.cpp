#include "common/Geoid.h"

#include <cmath>
#include <limits>

#include "common/GeoidTable.h"
#include "common/mathUtils.h"

namespace {

double gridUndulation(int row, int column) {
    return undulations[row * geoidColumns + column] / 64.0 - 500.0;
}

}  // namespace

double getInterpolatedUndulation(double longitude, double latitude) {
    // A non-finite position has no cell; an index made from it would read anywhere.
    if (!std::isfinite(longitude) || !std::isfinite(latitude)) return std::numeric_limits<double>::quiet_NaN();
    const double lon = Angle0to360(longitude);
    const double lat = Latitudinize(latitude);

    // South-west corner of the half-degree cell, as column and row. Longitudes a hair below 0
    // wrap to exactly 360 and the north pole has no row above it: both use the cell below with
    // a weight of 1 on its far edge, which reads the same grid values.
    int column = static_cast<int>(std::floor(2.0 * lon));
    if (column > geoidColumns - 2) column = geoidColumns - 2;
    int southHalfDegrees = static_cast<int>(std::floor(2.0 * lat));  // latitude of the south edge * 2
    if (southHalfDegrees > 179) southHalfDegrees = 179;
    const double fx = 2.0 * lon - column;
    const double fy = 2.0 * lat - southHalfDegrees;
    const int southRow = 180 - southHalfDegrees;
    const int northRow = southRow - 1;

    const double sw = gridUndulation(southRow, column);
    const double se = gridUndulation(southRow, column + 1);
    const double nw = gridUndulation(northRow, column);
    const double ne = gridUndulation(northRow, column + 1);
    return fy * (fx * ne + (1.0 - fx) * nw) + (1.0 - fy) * (fx * se + (1.0 - fx) * sw);
}

double calcMSLFromWGS84Ellipsoid(double height, double longitude, double latitude) {
    return height - getInterpolatedUndulation(longitude, latitude);
}

double calcWGS84EllipsoidFromMSL(double height, double longitude, double latitude) {
    return height + getInterpolatedUndulation(longitude, latitude);
}
