#pragma once
// Quaternion of doubles (x, y, z vector part, w scalar part), used to interpolate attitudes.
// Unit quaternions are rotations; each operation says whether it normalises.

#include "common/Matrix3x3.h"

class Quaternion {
public:
    double x, y, z, w;

    // The identity (0, 0, 0, 1).
    Quaternion() : x(0.0), y(0.0), z(0.0), w(1.0) {}
    Quaternion(double qx, double qy, double qz, double qw) : x(qx), y(qy), z(qz), w(qw) {}
    // Unit quaternion of a rotation matrix.
    explicit Quaternion(const Matrix3x3& m);

    // (axis * sin(angle/2), cos(angle/2)); the axis is used as given, not normalised.
    Quaternion& fromAngleAxis(double ax, double ay, double az, double angle);
    // Axis (0, 1, 0) and angle 0 for a rotation without a usable axis; otherwise angle in [0, 2pi].
    void toAngleAxis(double& ax, double& ay, double& az, double& angle) const;

    // Scales to unit length. A quaternion whose squared norm is exactly 1 or exactly 0 is left as it is.
    Quaternion& normalize();
    // (1 - t) * a + t * b, not normalised.
    Quaternion& lerp(const Quaternion& a, const Quaternion& b, double t);
    // Arc interpolation along the shorter arc, normalised; falls back to a linear blend once the
    // dot product exceeds 1 - threshold.
    Quaternion& slerp(Quaternion a, const Quaternion& b, double t, double threshold);
    // Turns from a towards b by at most largestAngle radians of rotation.
    Quaternion& slerpByAngle(const Quaternion& a, const Quaternion& b, double largestAngle, double threshold);

    // Rotation matrix assuming unit length.
    Matrix3x3 toMatrix() const;
    double dotProduct(const Quaternion& other) const { return x * other.x + y * other.y + z * other.z + w * other.w; }
    // The conjugate; equals the inverse for unit quaternions only.
    Quaternion getInverse() const { return Quaternion(-x, -y, -z, w); }
    // Rotation angle between the two in [0, pi]; the sign of either does not matter.
    double angleWith(const Quaternion& other) const;
    // This rotation without its part about the unit axis (ax, ay, az). Normalises this quaternion first.
    Quaternion subtractRotationAround(double ax, double ay, double az);

    Quaternion operator+(const Quaternion& o) const { return Quaternion(x + o.x, y + o.y, z + o.z, w + o.w); }
    Quaternion operator*(double f) const { return Quaternion(x * f, y * f, z * f, w * f); }
};
