#pragma once
// Reference attitudes from raw vectors: the level attitude implied by a measured acceleration,
// and the magnetic heading of a magnetometer vector under a given attitude.

#include <vector3d.h>

#include "common/Matrix3x3.h"

// Pitch and bank of a sensor whose measured acceleration (pointing down at rest) is given;
// the heading of the result is arbitrary. The up row keeps the acceleration's length, the
// forward row has unit length (both orthogonal only for a unit acceleration).
Matrix3x3 Acceleration2RotationMatrix(const irr::core::vector3d<double>& acceleration);

// Magnetic heading in degrees [0, 360) of the field vector turned by the rotation.
// A zero field gives 180.
double RotationAndMag2Heading(Matrix3x3 rotation, const irr::core::vector3d<double>& magneticField);
