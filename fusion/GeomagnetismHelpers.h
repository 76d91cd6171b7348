#pragma once
// The Earth's magnetic field from the built-in World Magnetic Model: which way magnetic north
// lies at a position and height. Vectors are in the local frame x east, y up, z north.

#include "common/ChartPosition.h"
#include "common/Matrix.h"

// The geomagnetic field in nanotesla in the geodetic frame: north, east and down.
struct GeomagneticField {
    double north = 0.0;
    double east = 0.0;
    double down = 0.0;
};

// The model's field at a position, a height in metres above the WGS-84 ellipsoid and a decimal
// year (used as given, also outside the model's five years). Any thread; loads the model like
// createMagTransform.
GeomagneticField calcGeomagneticField(const ChartPosition& position, double height, double decimalYear);

// The rotation that takes a vector of the local true frame into the field's frame: row 2 is the
// unit vector along the field, row 1 the vertical made perpendicular to it, row 0 completes a
// right-handed set. position: WGS-84 longitude and latitude in degrees; height: metres above the
// WGS-84 ellipsoid. Any thread; calls are serialised. The first call loads the model and prints
// "decimalYear: <year>" to standard output. The model date is renewed once a day.
Matrix<3, 3, double> createMagTransform(const ChartPosition& position, double height);

// Magnetic variation (declination) in radians, east positive, in [-pi, pi]. Not a number where
// the field has no horizontal component.
double calcMagneticVariation(const Matrix<3, 3, double>& transform);

// Angle in radians between the field and the level plane, positive when the field points up
// (so negative in the northern magnetic hemisphere), in [-pi/2, pi/2].
double calcMagneticInclination(const Matrix<3, 3, double>& transform);

namespace magnetic_model_testing {
// Back to the state before the first call, so a test can watch the load again.
void resetModel();
}  // namespace magnetic_model_testing
