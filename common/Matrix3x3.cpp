/*
 * Plain arithmetic on nine doubles: nothing here checks or restores orthonormality, so rounding
 * errors and scale pass from factors into products. The column and row accessors tie the element
 * names to axes, and the two products apply the matrix to vectors or chain rotations. The free
 * functions at the end build single-axis rotations, which removeHeadingFromMatrix combines with a
 * product to cancel the yaw part.
 */
#include "common/Matrix3x3.h"

#include <cmath>
#include <iostream>
#include <sstream>

using irr::core::vector3d;

Matrix3x3::Matrix3x3() : m00(1.0), m01(0.0), m02(0.0), m10(0.0), m11(1.0), m12(0.0), m20(0.0), m21(0.0), m22(1.0) {}

Matrix3x3::Matrix3x3(double a00, double a01, double a02, double a10, double a11, double a12, double a20, double a21,
                     double a22)
    : m00(a00), m01(a01), m02(a02), m10(a10), m11(a11), m12(a12), m20(a20), m21(a21), m22(a22) {}

// The order of the cross product matters: up (0, 1, 0) and forward (0, 0, 1) give right (1, 0, 0),
// the identity. Swapped, right would be (-1, 0, 0) and the matrix a mirror image instead of a
// rotation.
Matrix3x3::Matrix3x3(const vector3d<double>& up, const vector3d<double>& forward) : Matrix3x3() {
    setColumn(0, up.crossProduct(forward));
    setColumn(1, up);
    setColumn(2, forward);
}

// The diagonal uses all four squares instead of 1 - 2(...), which is what makes the scaling
// uniform: (0, 0, 0, 2) gives 4 on the diagonal and 0 elsewhere, four times the identity.
Matrix3x3::Matrix3x3(double x, double y, double z, double w)
    : m00(w * w + x * x - y * y - z * z),
      m01(2.0 * (x * y - w * z)),
      m02(2.0 * (w * y + x * z)),
      m10(2.0 * (x * y + w * z)),
      m11(w * w - x * x + y * y - z * z),
      m12(2.0 * (y * z - w * x)),
      m20(2.0 * (x * z - w * y)),
      m21(2.0 * (y * z + w * x)),
      m22(w * w - x * x - y * y + z * z) {}

void Matrix3x3::setColumn(int index, const vector3d<double>& v) {
    if (index == 0) {
        m00 = v.X;
        m10 = v.Y;
        m20 = v.Z;
    } else if (index == 1) {
        m01 = v.X;
        m11 = v.Y;
        m21 = v.Z;
    } else {
        m02 = v.X;
        m12 = v.Y;
        m22 = v.Z;
    }
}

// In an orthonormal attitude matrix the rows are the reference axes east, up and north as seen
// from the body.
void Matrix3x3::setRow(int index, const vector3d<double>& v) {
    if (index == 0) {
        m00 = v.X;
        m01 = v.Y;
        m02 = v.Z;
    } else if (index == 1) {
        m10 = v.X;
        m11 = v.Y;
        m12 = v.Z;
    } else {
        m20 = v.X;
        m21 = v.Y;
        m22 = v.Z;
    }
}

vector3d<double> Matrix3x3::getColumn(int index) const {
    if (index == 0) return vector3d<double>(m00, m10, m20);
    if (index == 1) return vector3d<double>(m01, m11, m21);
    return vector3d<double>(m02, m12, m22);
}

vector3d<double> Matrix3x3::getRow(int index) const {
    if (index == 0) return vector3d<double>(m00, m01, m02);
    if (index == 1) return vector3d<double>(m10, m11, m12);
    return vector3d<double>(m20, m21, m22);
}

// Equals the inverse only while the matrix is orthonormal; for twice the identity, the product
// with its transpose is four times the identity.
Matrix3x3 Matrix3x3::getTranspose() const {
    return Matrix3x3(m00, m10, m20, m01, m11, m21, m02, m12, m22);
}

vector3d<double> Matrix3x3::operator*(const vector3d<double>& v) const {
    return vector3d<double>(m00 * v.X + m01 * v.Y + m02 * v.Z, m10 * v.X + m11 * v.Y + m12 * v.Z,
                            m20 * v.X + m21 * v.Y + m22 * v.Z);
}

vector3d<float> Matrix3x3::operator*(const vector3d<float>& v) const {
    // The conversion to a double vector selects the other overload; passing v itself would call
    // this one again without end.
    const vector3d<double> r = *this * vector3d<double>(v.X, v.Y, v.Z);
    return vector3d<float>(static_cast<float>(r.X), static_cast<float>(r.Y), static_cast<float>(r.Z));
}

// The right operand acts first: (a * b) * v equals a * (b * v). The result is a new matrix, so m =
// m * m reads only old values.
Matrix3x3 Matrix3x3::operator*(const Matrix3x3& o) const {
    return Matrix3x3(m00 * o.m00 + m01 * o.m10 + m02 * o.m20, m00 * o.m01 + m01 * o.m11 + m02 * o.m21,
                     m00 * o.m02 + m01 * o.m12 + m02 * o.m22, m10 * o.m00 + m11 * o.m10 + m12 * o.m20,
                     m10 * o.m01 + m11 * o.m11 + m12 * o.m21, m10 * o.m02 + m11 * o.m12 + m12 * o.m22,
                     m20 * o.m00 + m21 * o.m10 + m22 * o.m20, m20 * o.m01 + m21 * o.m11 + m22 * o.m21,
                     m20 * o.m02 + m21 * o.m12 + m22 * o.m22);
}

std::string Matrix3x3::toString() const {
    std::ostringstream s;
    s << "/" << m00 << ", " << m01 << ", " << m02 << "\\\n";
    s << "|" << m10 << ", " << m11 << ", " << m12 << "|\n";
    s << "\\" << m20 << ", " << m21 << ", " << m22 << "/\n";
    return s.str();
}

void Matrix3x3::print() const {
    std::cout << toString() << std::endl;
}

// At a quarter turn c is 0 and s is 1, so the forward column (0, -s, c) becomes (0, -1, 0),
// straight down.
Matrix3x3 createPitchMatrix(double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return Matrix3x3(1.0, 0.0, 0.0, 0.0, c, -s, 0.0, s, c);
}

// A quarter turn makes the forward column (s, 0, c) equal to (1, 0, 0), east.
Matrix3x3 createYawMatrix(double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return Matrix3x3(c, 0.0, s, 0.0, 1.0, 0.0, -s, 0.0, c);
}

Matrix3x3 createRollMatrix(double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return Matrix3x3(c, -s, 0.0, s, c, 0.0, 0.0, 0.0, 1.0);
}

Matrix3x3 removeHeadingFromMatrix(const Matrix3x3& m) {
    // The east and north parts of the forward axis give the heading; for yaw 0.5 times pitch 0.2
    // it is 0.5, and the pitch matrix remains. With forward near vertical both parts are close to
    // 0, and rounding decides the angle.
    const double heading = std::atan2(m.m02, m.m22);
    // Multiplying from the left turns about the reference vertical, so the middle row, the heights
    // of the body axes, is unchanged.
    return createYawMatrix(-heading) * m;
}
