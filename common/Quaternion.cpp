#include "common/Quaternion.h"

#include <algorithm>
#include <cmath>

namespace {

// Twice the smallest normal double: below this an angle counts as none at all.
const double kTinyAngle = std::ldexp(1.0, -1021);

// Smallest 1 + trace for which the trace branch keeps about 1e-12 accuracy.
const double kHalfTurnMargin = 1e-8;

}  // namespace

Quaternion::Quaternion(const Matrix3x3& m) {
    // Near a half turn 1 + trace is rounding noise, and dividing by its tiny square root turns
    // a symmetric half-turn matrix into the identity. Below the margin the diagonal branches,
    // which are exact there, give the same rotation.
    const double onePlusTrace = 1.0 + m.m00 + m.m11 + m.m22;
    if (onePlusTrace > kHalfTurnMargin) {
        const double s = 2.0 * std::sqrt(onePlusTrace);
        w = s / 4.0;
        x = (m.m21 - m.m12) / s;
        y = (m.m02 - m.m20) / s;
        z = (m.m10 - m.m01) / s;
    } else if (m.m00 > m.m11 && m.m00 > m.m22) {
        const double s = 2.0 * std::sqrt(1.0 + m.m00 - m.m11 - m.m22);
        x = s / 4.0;
        y = (m.m01 + m.m10) / s;
        z = (m.m02 + m.m20) / s;
        w = (m.m21 - m.m12) / s;
    } else if (m.m11 > m.m22) {
        const double s = 2.0 * std::sqrt(1.0 + m.m11 - m.m00 - m.m22);
        y = s / 4.0;
        x = (m.m01 + m.m10) / s;
        z = (m.m12 + m.m21) / s;
        w = (m.m02 - m.m20) / s;
    } else {
        const double s = 2.0 * std::sqrt(1.0 + m.m22 - m.m00 - m.m11);
        z = s / 4.0;
        x = (m.m02 + m.m20) / s;
        y = (m.m12 + m.m21) / s;
        w = (m.m10 - m.m01) / s;
    }
    normalize();
}

Quaternion& Quaternion::fromAngleAxis(double ax, double ay, double az, double angle) {
    const double s = std::sin(angle / 2.0);
    x = ax * s;
    y = ay * s;
    z = az * s;
    w = std::cos(angle / 2.0);
    return *this;
}

void Quaternion::toAngleAxis(double& ax, double& ay, double& az, double& angle) const {
    const double n = std::sqrt(x * x + y * y + z * z);
    if (n < 1e-9 || w > 1.0 || w < -1.0) {
        ax = 0.0;
        ay = 1.0;
        az = 0.0;
        angle = 0.0;
        return;
    }
    ax = x / n;
    ay = y / n;
    az = z / n;
    angle = 2.0 * std::acos(w);
}

Quaternion& Quaternion::normalize() {
    const double sq = x * x + y * y + z * z + w * w;
    // A zero quaternion has no direction; leave it rather than fill it with NaN.
    if (sq == 1.0 || sq == 0.0) return *this;
    const double inv = 1.0 / std::sqrt(sq);
    x *= inv;
    y *= inv;
    z *= inv;
    w *= inv;
    return *this;
}

Quaternion& Quaternion::lerp(const Quaternion& a, const Quaternion& b, double t) {
    *this = a * (1.0 - t) + b * t;
    return *this;
}

Quaternion& Quaternion::slerp(Quaternion a, const Quaternion& b, double t, double threshold) {
    double d = a.dotProduct(b);
    if (d < 0.0) {
        a = a * -1.0;
        d = -d;
    }
    const double theta = std::acos(std::min(d, 1.0));
    const double sinTheta = std::sin(theta);
    // With threshold 0 and equal inputs sin(theta) is 0; blend linearly instead of dividing by it.
    if (d > 1.0 - threshold || sinTheta <= 0.0) {
        lerp(a, b, t);
    } else {
        *this = a * (std::sin((1.0 - t) * theta) / sinTheta) + b * (std::sin(t * theta) / sinTheta);
    }
    return normalize();
}

Quaternion& Quaternion::slerpByAngle(const Quaternion& a, const Quaternion& b, double largestAngle, double threshold) {
    if (largestAngle <= kTinyAngle) {
        *this = a;
        return *this;
    }
    const double absDot = std::fabs(a.dotProduct(b));
    const double theta = absDot > 1.0 ? 0.0 : 2.0 * std::acos(absDot);
    if (largestAngle >= theta || theta <= kTinyAngle) {
        *this = b;
        return *this;
    }
    return slerp(a, b, largestAngle / theta, threshold);
}

Matrix3x3 Quaternion::toMatrix() const {
    return Matrix3x3(1.0 - 2.0 * (y * y + z * z), 2.0 * (x * y - z * w), 2.0 * (x * z + y * w),  //
                     2.0 * (x * y + z * w), 1.0 - 2.0 * (x * x + z * z), 2.0 * (y * z - x * w),  //
                     2.0 * (x * z - y * w), 2.0 * (y * z + x * w), 1.0 - 2.0 * (x * x + y * y));
}

double Quaternion::angleWith(const Quaternion& other) const {
    return 2.0 * std::acos(std::min(std::fabs(dotProduct(other)), 1.0));
}

Quaternion Quaternion::subtractRotationAround(double ax, double ay, double az) {
    normalize();
    double rx = 0.0;
    double ry = 0.0;
    double rz = 0.0;
    const double n = std::sqrt(x * x + y * y + z * z);
    if (!(n < 1e-9 || w < -1.0 || w > 1.0)) {
        const double scale = 2.0 * std::acos(w) / n;
        rx = x * scale;
        ry = y * scale;
        rz = z * scale;
    }
    const double along = rx * ax + ry * ay + rz * az;
    rx -= ax * along;
    ry -= ay * along;
    rz -= az * along;
    const double len = std::sqrt(rx * rx + ry * ry + rz * rz);
    if (len < 1e-9) return Quaternion();
    const double s = std::sin(len / 2.0) / len;
    return Quaternion(rx * s, ry * s, rz * s, std::cos(len / 2.0));
}
