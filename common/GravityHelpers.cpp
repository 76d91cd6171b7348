#include "common/GravityHelpers.h"

#include <cmath>

#include "common/mathUtils.h"

using irr::core::vector3d;

Matrix3x3 Acceleration2RotationMatrix(const vector3d<double>& a) {
    const vector3d<double> up = -a;
    vector3d<double> forward;
    if (std::fabs(a.Y) < 1e-8) {
        // Nearly horizontal acceleration: the z axis less its part along a.
        forward = vector3d<double>(0.0, 0.0, 1.0) - a * a.Z;
        const double sq = forward.getLengthSQ();
        if (sq != 0.0) forward /= std::sqrt(sq);
    } else {
        // Perpendicular to a by construction, with no x part.
        const double ratio = a.Z / a.Y;
        forward = vector3d<double>(0.0, -ratio, 1.0) / std::sqrt(ratio * ratio + 1.0);
    }
    return Matrix3x3(up, forward).getTranspose();
}

double RotationAndMag2Heading(Matrix3x3 rotation, const vector3d<double>& magneticField) {
    const vector3d<double> v = rotation * magneticField;
    return Angle0to360(180.0 - std::atan2(v.X, v.Z) * kDegreesPerRadian);
}
