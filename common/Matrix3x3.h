#pragma once
// 3x3 rotation matrix of doubles, the attitude type exchanged across the system.
//
// Frame of an attitude matrix: its columns are the body's right, up and forward axes
// expressed in the reference frame (x east, y up, z north). It therefore turns body
// vectors into reference vectors; its transpose does the reverse. Angles are radians.

#include <vector3d.h>

#include <string>

class Matrix3x3 {
public:
    // Row by row; first index row, second column. Acts on column vectors (v' = M * v).
    double m00, m01, m02;
    double m10, m11, m12;
    double m20, m21, m22;

    // The identity.
    Matrix3x3();
    Matrix3x3(double a00, double a01, double a02, double a10, double a11, double a12, double a20, double a21,
              double a22);
    // Columns up x forward, up, forward. The vectors are used as given: callers that need an
    // orthonormal matrix must pass unit, perpendicular vectors.
    Matrix3x3(const irr::core::vector3d<double>& up, const irr::core::vector3d<double>& forward);
    // Rotation of the quaternion (x, y, z, w) in the form that does not assume unit length, so a
    // non-unit quaternion scales the matrix by its squared norm.
    Matrix3x3(double x, double y, double z, double w);

    // Index 0 and 1 select the first and second column or row; any other index the third.
    void setColumn(int index, const irr::core::vector3d<double>& v);
    void setRow(int index, const irr::core::vector3d<double>& v);
    irr::core::vector3d<double> getColumn(int index) const;
    irr::core::vector3d<double> getRow(int index) const;

    irr::core::vector3d<double> getUpVector() const { return getColumn(1); }
    irr::core::vector3d<double> getForwardVector() const { return getColumn(2); }

    Matrix3x3 getTranspose() const;

    irr::core::vector3d<double> operator*(const irr::core::vector3d<double>& v) const;
    // Computed in double precision, each component rounded to float at the end.
    irr::core::vector3d<float> operator*(const irr::core::vector3d<float>& v) const;
    Matrix3x3 operator*(const Matrix3x3& other) const;

    // "/a, b, c\\\n|d, e, f|\n\\g, h, i/\n" in default stream formatting.
    std::string toString() const;
    // toString and one more newline on standard output.
    void print() const;
};

// Rotation about x; a positive angle lowers the forward axis.
Matrix3x3 createPitchMatrix(double angle);
// Rotation about y; a positive angle turns the forward axis from +z towards +x.
Matrix3x3 createYawMatrix(double angle);
// Rotation about z; a positive angle raises the right axis.
Matrix3x3 createRollMatrix(double angle);

// The attitude with its heading turned out, keeping pitch and bank.
Matrix3x3 removeHeadingFromMatrix(const Matrix3x3& m);
