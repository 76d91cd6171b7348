#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/Matrix3x3.h"
#include "common/Quaternion.h"

namespace rotation_test {

using irr::core::vector3d;
using V = vector3d<double>;

namespace {

const double kPi = 3.14159265358979323846;
const double kEps = 1e-12;

::testing::AssertionResult matrixNear(const Matrix3x3& a, const Matrix3x3& b, double eps = kEps) {
    const double ea[9] = {a.m00, a.m01, a.m02, a.m10, a.m11, a.m12, a.m20, a.m21, a.m22};
    const double eb[9] = {b.m00, b.m01, b.m02, b.m10, b.m11, b.m12, b.m20, b.m21, b.m22};
    for (int i = 0; i < 9; ++i) {
        if (!(std::fabs(ea[i] - eb[i]) <= eps)) {
            return ::testing::AssertionFailure() << "element " << i << " differs\n"
                                                 << a.toString() << "vs\n"
                                                 << b.toString();
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult vecNear(const V& a, const V& b, double eps = kEps) {
    if (std::fabs(a.X - b.X) <= eps && std::fabs(a.Y - b.Y) <= eps && std::fabs(a.Z - b.Z) <= eps) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << a.X << ", " << a.Y << ", " << a.Z << ") vs (" << b.X << ", " << b.Y
                                         << ", " << b.Z << ")";
}

// Same rotation: q and -q are equal rotations.
::testing::AssertionResult sameRotation(const Quaternion& a, const Quaternion& b, double eps = 1e-9) {
    const double s = a.dotProduct(b) < 0.0 ? -1.0 : 1.0;
    if (std::fabs(a.x - s * b.x) <= eps && std::fabs(a.y - s * b.y) <= eps && std::fabs(a.z - s * b.z) <= eps &&
        std::fabs(a.w - s * b.w) <= eps) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x
                                         << ", " << b.y << ", " << b.z << ", " << b.w << ")";
}

double det(const Matrix3x3& m) {
    return m.m00 * (m.m11 * m.m22 - m.m12 * m.m21) - m.m01 * (m.m10 * m.m22 - m.m12 * m.m20) +
           m.m02 * (m.m10 * m.m21 - m.m11 * m.m20);
}

// Textbook reference, independent of the closed forms under test: rotate v by the Hamilton
// sandwich product q * (v, 0) * conj(q).
V rotateBySandwich(const Quaternion& q, const V& v) {
    auto mul = [](const Quaternion& a, const Quaternion& b) {
        return Quaternion(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
    };
    const Quaternion r = mul(mul(q, Quaternion(v.X, v.Y, v.Z, 0.0)), Quaternion(-q.x, -q.y, -q.z, q.w));
    return V(r.x, r.y, r.z);
}

// Textbook reference: Rodrigues' rotation formula about a unit axis.
V rodrigues(const V& axis, double angle, const V& v) {
    return v * std::cos(angle) + axis.crossProduct(v) * std::sin(angle) +
           axis * (axis.dotProduct(v) * (1 - std::cos(angle)));
}

struct Angles {
    double heading, pitch, roll;
};

const std::vector<Angles> kAttitudes = {
    {0.0, 0.0, 0.0},   {0.3, 0.0, 0.0},   {-2.5, 0.4, -0.7}, {1.2, -1.1, 2.9},           {3.1, 1.5, -3.0},
    {-0.01, 0.2, 0.1}, {2.0, -0.3, 1.57}, {kPi, 0.0, kPi},   {0.0, kPi / 2 - 1e-6, 0.0},
};

Matrix3x3 attitude(const Angles& a) {
    return createYawMatrix(a.heading) * createPitchMatrix(a.pitch) * createRollMatrix(a.roll);
}

}  // namespace

TEST(RotationMatrix, DefaultsAreIdentities) {
    EXPECT_TRUE(matrixNear(Matrix3x3(), Matrix3x3(1, 0, 0, 0, 1, 0, 0, 0, 1), 0.0));
    const Quaternion q;
    EXPECT_EQ(q.x, 0.0);
    EXPECT_EQ(q.y, 0.0);
    EXPECT_EQ(q.z, 0.0);
    EXPECT_EQ(q.w, 1.0);
    const Quaternion fromIdentity{Matrix3x3()};
    EXPECT_EQ(fromIdentity.x, 0.0);
    EXPECT_EQ(fromIdentity.y, 0.0);
    EXPECT_EQ(fromIdentity.z, 0.0);
    EXPECT_EQ(fromIdentity.w, 1.0);
}

TEST(RotationMatrix, NineDoublesAreRowMajorAndActOnColumnVectors) {
    const Matrix3x3 m(1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_TRUE(vecNear(m.getRow(0), V(1, 2, 3), 0.0));
    EXPECT_TRUE(vecNear(m.getColumn(0), V(1, 4, 7), 0.0));
    EXPECT_TRUE(vecNear(m * V(1, 0, 0), V(1, 4, 7), 0.0));
    EXPECT_TRUE(vecNear(m * V(1, 10, 100), V(321, 654, 987), 0.0));
    EXPECT_TRUE(matrixNear(m.getTranspose(), Matrix3x3(1, 4, 7, 2, 5, 8, 3, 6, 9), 0.0));
    // this * other, not other * this.
    const Matrix3x3 p = m * Matrix3x3(0, 1, 0, 0, 0, 1, 1, 0, 0);
    EXPECT_TRUE(matrixNear(p, Matrix3x3(3, 1, 2, 6, 4, 5, 9, 7, 8), 0.0));
}

TEST(RotationMatrix, IndexAccessorsSendEveryOtherIndexToTheThird) {
    struct Case {
        int index;
        V column, row;
    };
    const Matrix3x3 m(1, 2, 3, 4, 5, 6, 7, 8, 9);
    const std::vector<Case> cases = {
        {0, V(1, 4, 7), V(1, 2, 3)}, {1, V(2, 5, 8), V(4, 5, 6)},  {2, V(3, 6, 9), V(7, 8, 9)},
        {7, V(3, 6, 9), V(7, 8, 9)}, {-1, V(3, 6, 9), V(7, 8, 9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_TRUE(vecNear(m.getColumn(c.index), c.column, 0.0));
        EXPECT_TRUE(vecNear(m.getRow(c.index), c.row, 0.0));
        Matrix3x3 cols;
        cols.setColumn(c.index, V(-1, -2, -3));
        EXPECT_TRUE(vecNear(cols.getColumn(c.index < 0 || c.index > 2 ? 2 : c.index), V(-1, -2, -3), 0.0));
        Matrix3x3 rows;
        rows.setRow(c.index, V(-1, -2, -3));
        EXPECT_TRUE(vecNear(rows.getRow(c.index < 0 || c.index > 2 ? 2 : c.index), V(-1, -2, -3), 0.0));
    }
    EXPECT_TRUE(vecNear(m.getUpVector(), V(2, 5, 8), 0.0));
    EXPECT_TRUE(vecNear(m.getForwardVector(), V(3, 6, 9), 0.0));
}

TEST(RotationMatrix, UpForwardConstructorTakesVectorsAsGiven) {
    const Matrix3x3 m(V(0, 2, 0), V(0, 0, 3));
    // up x forward = (6, 0, 0): not normalised.
    EXPECT_TRUE(matrixNear(m, Matrix3x3(6, 0, 0, 0, 2, 0, 0, 0, 3), 0.0));
    const Matrix3x3 level(V(0, 1, 0), V(1, 0, 0));               // nose east
    EXPECT_TRUE(vecNear(level.getColumn(0), V(0, 0, -1), 0.0));  // right wing points south
}

TEST(RotationMatrix, FloatProductIsComputedInDouble) {
    const Matrix3x3 m(1, 1, 1, 0, 0, 0, 0, 0, 0);
    // In float, 2^24 + 1 + 1 rounds to 2^24 at each step; in double it is exact.
    const vector3d<float> r = m * vector3d<float>(16777216.0f, 1.0f, 1.0f);
    EXPECT_EQ(r.X, 16777218.0f);
    EXPECT_EQ(r.Y, 0.0f);
}

TEST(RotationMatrix, ToStringAndPrint) {
    EXPECT_EQ(Matrix3x3().toString(), "/1, 0, 0\\\n|0, 1, 0|\n\\0, 0, 1/\n");
    EXPECT_EQ(Matrix3x3(0.5, -1e-7, 123456789, 1.0 / 3.0, -2, 0, 0, 0, 1).toString(),
              "/0.5, -1e-07, 1.23457e+08\\\n|0.333333, -2, 0|\n\\0, 0, 1/\n");
    testing::internal::CaptureStdout();
    Matrix3x3().print();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), Matrix3x3().toString() + "\n");
}

TEST(RotationMatrix, SingleAxisRotationsTurnUnitAxesByNinetyDegrees) {
    struct Case {
        const char* name;
        Matrix3x3 m;
        V in, out;
    };
    const double q = kPi / 2;
    const std::vector<Case> cases = {
        // Heading 90: nose from north to east; the right wing then points south.
        {"yaw forward", createYawMatrix(q), V(0, 0, 1), V(1, 0, 0)},
        {"yaw right", createYawMatrix(q), V(1, 0, 0), V(0, 0, -1)},
        {"yaw up", createYawMatrix(q), V(0, 1, 0), V(0, 1, 0)},
        // Positive pitch lowers the nose.
        {"pitch forward", createPitchMatrix(q), V(0, 0, 1), V(0, -1, 0)},
        {"pitch up", createPitchMatrix(q), V(0, 1, 0), V(0, 0, 1)},
        {"pitch right", createPitchMatrix(q), V(1, 0, 0), V(1, 0, 0)},
        // Positive roll raises the right wing.
        {"roll right", createRollMatrix(q), V(1, 0, 0), V(0, 1, 0)},
        {"roll up", createRollMatrix(q), V(0, 1, 0), V(-1, 0, 0)},
        {"roll forward", createRollMatrix(q), V(0, 0, 1), V(0, 0, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(vecNear(c.m * c.in, c.out, 1e-15));
    }
}

TEST(RotationMatrix, SingleAxisRotationsMatchRodrigues) {
    const std::vector<double> angles = {-3.0, -1.0, -0.1, 0.0, 0.25, 1.0, 2.0, 3.1};
    const std::vector<V> probes = {V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), V(0.3, -0.5, 0.8)};
    for (double a : angles) {
        for (const V& v : probes) {
            SCOPED_TRACE(a);
            EXPECT_TRUE(vecNear(createPitchMatrix(a) * v, rodrigues(V(1, 0, 0), a, v)));
            EXPECT_TRUE(vecNear(createYawMatrix(a) * v, rodrigues(V(0, 1, 0), a, v)));
            EXPECT_TRUE(vecNear(createRollMatrix(a) * v, rodrigues(V(0, 0, 1), a, v)));
        }
    }
}

TEST(RotationMatrix, ComposedAttitudeIsOrthonormalWithExpectedAxes) {
    for (const Angles& a : kAttitudes) {
        SCOPED_TRACE(::testing::Message() << a.heading << " " << a.pitch << " " << a.roll);
        const Matrix3x3 m = attitude(a);
        EXPECT_TRUE(matrixNear(m * m.getTranspose(), Matrix3x3()));
        EXPECT_TRUE(matrixNear(m.getTranspose() * m, Matrix3x3()));
        EXPECT_NEAR(det(m), 1.0, kEps);
        // yaw * pitch * roll: the nose keeps the heading and drops by the pitch; the roll only
        // moves the wings, raising the right one by cos(pitch) * sin(roll).
        const V f = m.getForwardVector();
        EXPECT_TRUE(vecNear(f, V(std::cos(a.pitch) * std::sin(a.heading), -std::sin(a.pitch),
                                 std::cos(a.pitch) * std::cos(a.heading))));
        EXPECT_NEAR(m.getColumn(0).Y, std::cos(a.pitch) * std::sin(a.roll), kEps);
        // Columns are right, up, forward: right = up x forward.
        EXPECT_TRUE(vecNear(m.getColumn(0), m.getUpVector().crossProduct(f)));
    }
}

TEST(RotationMatrix, RemoveHeadingKeepsPitchAndBank) {
    for (double h : {-3.0, -1.0, 0.0, 0.5, 2.0, kPi}) {
        SCOPED_TRACE(h);
        EXPECT_TRUE(matrixNear(removeHeadingFromMatrix(createYawMatrix(h)), Matrix3x3()));
        for (double p : {-1.5, -0.4, 0.0, 0.7, 1.5}) {
            EXPECT_TRUE(
                matrixNear(removeHeadingFromMatrix(createYawMatrix(h) * createPitchMatrix(p)), createPitchMatrix(p)));
        }
    }
    for (const Angles& a : kAttitudes) {
        SCOPED_TRACE(::testing::Message() << a.heading << " " << a.pitch << " " << a.roll);
        const Matrix3x3 m = attitude(a);
        const Matrix3x3 level = removeHeadingFromMatrix(m);
        EXPECT_TRUE(matrixNear(level, createPitchMatrix(a.pitch) * createRollMatrix(a.roll), 1e-9));
        EXPECT_NEAR(level.m02, 0.0, kEps);
        EXPECT_GE(level.m22, 0.0);
    }
    // Nose straight down: the forward column has no heading; atan2(0, 0) is 0.
    const Matrix3x3 down = createPitchMatrix(kPi / 2) * createRollMatrix(0.3);
    Matrix3x3 exact = down;
    exact.m02 = exact.m22 = 0.0;
    EXPECT_TRUE(matrixNear(removeHeadingFromMatrix(exact), exact, 0.0));
}

TEST(RotationQuaternion, ClosedFormsMatchTheSandwichProduct) {
    const std::vector<Quaternion> qs = {
        Quaternion(),
        Quaternion(0.1, -0.7, 0.3, 0.5).normalize(),
        Quaternion(0.2, 0.3, 0.4, 0.5),  // not unit
        Quaternion(1, 0, 0, 0),
        Quaternion(0, 0, 0.6, -0.8),
    };
    const std::vector<V> probes = {V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), V(-0.4, 2.0, 0.9)};
    for (const Quaternion& q : qs) {
        SCOPED_TRACE(::testing::Message() << q.x << " " << q.y << " " << q.z << " " << q.w);
        const double n2 = q.dotProduct(q);
        const Matrix3x3 general(q.x, q.y, q.z, q.w);
        for (const V& v : probes) {
            // The general form is exact for any length: the sandwich scales by |q|^2 too.
            EXPECT_TRUE(vecNear(general * v, rotateBySandwich(q, v)));
            if (std::fabs(n2 - 1.0) < 1e-12) {
                EXPECT_TRUE(vecNear(q.toMatrix() * v, rotateBySandwich(q, v)));
            }
        }
    }
}

TEST(RotationQuaternion, MatrixRoundTripCoversEveryBranch) {
    std::vector<Matrix3x3> ms;
    for (const Angles& a : kAttitudes) ms.push_back(attitude(a));
    // Half turns make one plus the trace zero, so the diagonal branches decide.
    ms.push_back(createPitchMatrix(kPi));
    ms.push_back(createYawMatrix(kPi));
    ms.push_back(createRollMatrix(kPi));
    ms.push_back(Matrix3x3(0, 1, 0, 1, 0, 0, 0, 0, -1));   // half turn about (1, 1, 0)
    ms.push_back(Matrix3x3(-1, 0, 0, 0, 0, 1, 0, 1, 0));   // half turn about (0, 1, 1)
    ms.push_back(Matrix3x3(0, 0, 1, 0, -1, 0, 1, 0, 0));   // half turn about (1, 0, 1)
    ms.push_back(Matrix3x3(-1, 0, 0, 0, -1, 0, 0, 0, 1));  // exact half turn about z
    ms.push_back(createYawMatrix(3.1415926));              // one plus the trace about 3e-15
    for (const Matrix3x3& m : ms) {
        SCOPED_TRACE(m.toString());
        const Quaternion q(m);
        EXPECT_NEAR(q.dotProduct(q), 1.0, 1e-14);
        EXPECT_TRUE(matrixNear(q.toMatrix(), m, 1e-12));
        // Independent check of the conversion: q must rotate vectors as m does.
        EXPECT_TRUE(vecNear(rotateBySandwich(q, V(0.3, -0.5, 0.8)), m * V(0.3, -0.5, 0.8), 1e-12));
    }
    // Half turns about axes with three parts, one per dominant diagonal element, so every
    // off-diagonal sum is used. Rounding leaves one plus the trace a hair above zero here; these
    // symmetric matrices must not come out as the identity.
    for (const V& u : {V(0.8, 0.48, 0.36), V(0.36, 0.8, 0.48), V(0.48, 0.36, 0.8)}) {
        const Matrix3x3 m(2 * u.X * u.X - 1, 2 * u.X * u.Y, 2 * u.X * u.Z,  //
                          2 * u.Y * u.X, 2 * u.Y * u.Y - 1, 2 * u.Y * u.Z,  //
                          2 * u.Z * u.X, 2 * u.Z * u.Y, 2 * u.Z * u.Z - 1);
        SCOPED_TRACE(m.toString());
        const Quaternion q(m);
        EXPECT_TRUE(sameRotation(q, Quaternion(u.X, u.Y, u.Z, 0.0), 1e-12));
        EXPECT_TRUE(matrixNear(q.toMatrix(), m, 1e-12));
    }
}

TEST(RotationQuaternion, AngleAxisConversions) {
    Quaternion q;
    q.fromAngleAxis(0, 0, 1, kPi / 2);
    EXPECT_TRUE(matrixNear(q.toMatrix(), createRollMatrix(kPi / 2)));
    q.fromAngleAxis(0, 1, 0, 0.8);
    EXPECT_TRUE(matrixNear(q.toMatrix(), createYawMatrix(0.8)));
    q.fromAngleAxis(1, 0, 0, -0.6);
    EXPECT_TRUE(matrixNear(q.toMatrix(), createPitchMatrix(-0.6)));
    // The axis is not normalised.
    q.fromAngleAxis(0, 2, 0, kPi);
    EXPECT_NEAR(q.y, 2.0, kEps);

    struct Case {
        Quaternion q;
        V axis;
        double angle;
    };
    const double s = 1.0 / std::sqrt(3.0);
    const std::vector<Case> cases = {
        {Quaternion(), V(0, 1, 0), 0.0},
        {Quaternion().fromAngleAxis(s, s, s, 1.2), V(s, s, s), 1.2},
        {Quaternion().fromAngleAxis(1, 0, 0, 5.5), V(1, 0, 0), 5.5},  // beyond pi kept
        {Quaternion(0, 0, 1e-10, 1), V(0, 1, 0), 0.0},                // no usable axis
        {Quaternion(0.1, 0, 0, 1.5), V(0, 1, 0), 0.0},                // w > 1
        {Quaternion(0.1, 0, 0, -1.5), V(0, 1, 0), 0.0},               // w < -1
    };
    for (const Case& c : cases) {
        double ax = -9, ay = -9, az = -9, angle = -9;
        c.q.toAngleAxis(ax, ay, az, angle);
        EXPECT_TRUE(vecNear(V(ax, ay, az), c.axis, 1e-12));
        EXPECT_NEAR(angle, c.angle, 1e-12);
    }
}

TEST(RotationQuaternion, NormalizeLerpAndArithmetic) {
    Quaternion q(0, 0, 3, 4);
    q.normalize();
    EXPECT_DOUBLE_EQ(q.z, 0.6);
    EXPECT_DOUBLE_EQ(q.w, 0.8);
    Quaternion exact(0.5, 0.5, 0.5, 0.5);  // squared norm exactly 1: left untouched
    exact.normalize();
    EXPECT_EQ(exact.x, 0.5);
    Quaternion zero(0, 0, 0, 0);  // no direction: stays zero instead of turning into NaN
    zero.normalize();
    EXPECT_EQ(zero.w, 0.0);
    EXPECT_FALSE(std::isnan(zero.x));

    Quaternion l;
    l.lerp(Quaternion(0, 0, 0, 1), Quaternion(0, 2, 0, 0), 0.25);
    EXPECT_TRUE(sameRotation(l, Quaternion(0, 0.5, 0, 0.75), 0.0));
    const Quaternion sum = Quaternion(1, 2, 3, 4) + Quaternion(1, 1, 1, 1) * -2.0;
    EXPECT_TRUE(sameRotation(sum, Quaternion(-1, 0, 1, 2), 0.0));

    const Quaternion a = Quaternion(0.1, -0.7, 0.3, 0.5).normalize();
    const Quaternion inv = a.getInverse();
    EXPECT_EQ(inv.x, -a.x);
    EXPECT_EQ(inv.w, a.w);
    EXPECT_TRUE(matrixNear(a.toMatrix() * inv.toMatrix(), Matrix3x3()));
}

TEST(RotationQuaternion, AngleWithIgnoresSign) {
    const Quaternion a = Quaternion(createYawMatrix(0.4) * createPitchMatrix(0.2));
    EXPECT_NEAR(a.angleWith(a * -1.0), 0.0, 1e-7);
    EXPECT_NEAR(a.angleWith(a), 0.0, 1e-7);
    EXPECT_NEAR(Quaternion().angleWith(Quaternion(createYawMatrix(kPi / 2))), kPi / 2, 1e-12);
    EXPECT_NEAR(Quaternion().angleWith(Quaternion(createRollMatrix(kPi))), kPi, 1e-7);
    // Non-unit inputs cannot push acos out of its domain.
    EXPECT_EQ(Quaternion(0, 0, 0, 2).angleWith(Quaternion(0, 0, 0, 2)), 0.0);
}

TEST(RotationQuaternion, SlerpEndpointsMidpointAndLinearBlend) {
    const Quaternion a(createYawMatrix(0.0));
    const Quaternion b(createYawMatrix(kPi / 2));
    Quaternion r;
    EXPECT_TRUE(sameRotation(r.slerp(a, b, 0.0, 0.05), a, 1e-12));
    EXPECT_TRUE(sameRotation(r.slerp(a, b, 1.0, 0.05), b, 1e-12));
    r.slerp(a, b, 0.5, 0.05);
    EXPECT_TRUE(matrixNear(r.toMatrix(), createYawMatrix(kPi / 4)));
    r.slerp(a, b, 0.25, 0.05);
    EXPECT_TRUE(matrixNear(r.toMatrix(), createYawMatrix(kPi / 8)));

    // Dot product negative: a is negated, so t = 0 gives -a exactly and the path is the short one.
    const Quaternion negB = b * -1.0;
    r.slerp(negB, a, 0.0, 0.05);
    EXPECT_NEAR(r.x, b.x, 1e-15);
    EXPECT_NEAR(r.y, b.y, 1e-15);
    EXPECT_NEAR(r.w, b.w, 1e-15);
    r.slerp(negB, a, 0.5, 0.05);
    EXPECT_TRUE(matrixNear(r.toMatrix(), createYawMatrix(kPi / 4)));

    // Nearly equal (dot above 0.95): linear blend, still unit length.
    const Quaternion c(createYawMatrix(0.2) * createRollMatrix(0.1));
    ASSERT_GT(a.dotProduct(c), 0.95);
    r.slerp(a, c, 0.5, 0.05);
    EXPECT_NEAR(r.dotProduct(r), 1.0, 1e-15);
    Quaternion blend;
    blend.lerp(a, c, 0.5).normalize();
    EXPECT_TRUE(sameRotation(r, blend, 1e-15));

    // Equal inputs with no linear threshold must not divide by sin(0).
    r.slerp(c, c, 0.3, 0.0);
    EXPECT_TRUE(sameRotation(r, c, 1e-12));
}

TEST(RotationQuaternion, SlerpByAngleLimitsTheTurn) {
    const Quaternion a(createYawMatrix(0.1));
    const Quaternion b(createYawMatrix(1.3));  // 1.2 rad away
    Quaternion r;
    EXPECT_TRUE(sameRotation(r.slerpByAngle(a, b, 0.0, 0.05), a, 0.0));
    EXPECT_TRUE(sameRotation(r.slerpByAngle(a, b, 1e-310, 0.05), a, 0.0));
    EXPECT_TRUE(sameRotation(r.slerpByAngle(a, b, 1.2 + 1e-9, 0.05), b, 0.0));
    EXPECT_TRUE(sameRotation(r.slerpByAngle(a, b, 10.0, 0.05), b, 0.0));
    r.slerpByAngle(a, b, 0.4, 0.05);
    EXPECT_TRUE(matrixNear(r.toMatrix(), createYawMatrix(0.5), 1e-12));
    EXPECT_NEAR(r.angleWith(a), 0.4, 1e-9);
    // Equal inputs: nothing to turn.
    EXPECT_TRUE(sameRotation(r.slerpByAngle(a, a, 0.3, 0.05), a, 0.0));
}

TEST(RotationQuaternion, SubtractRotationAroundAnAxis) {
    // Pure yaw about y, removed about y: nothing left.
    Quaternion yaw(createYawMatrix(0.7));
    const Quaternion none = yaw.subtractRotationAround(0, 1, 0);
    EXPECT_TRUE(sameRotation(none, Quaternion(), 0.0));
    // Pure pitch has no part about y.
    Quaternion pitch(createPitchMatrix(0.3));
    EXPECT_TRUE(sameRotation(pitch.subtractRotationAround(0, 1, 0), Quaternion(createPitchMatrix(0.3)), 1e-12));
    // Rotation vector (0.3, 0.5, 0): removing x leaves the 0.5 rad turn about y.
    Quaternion mixed;
    mixed.fromAngleAxis(0.3 / std::hypot(0.3, 0.5), 0.5 / std::hypot(0.3, 0.5), 0, std::hypot(0.3, 0.5));
    EXPECT_TRUE(matrixNear(mixed.subtractRotationAround(1, 0, 0).toMatrix(), createYawMatrix(0.5), 1e-12));
    // It normalises this quaternion in place first.
    Quaternion scaled(0, 0, 0, 2);
    EXPECT_TRUE(sameRotation(scaled.subtractRotationAround(1, 0, 0), Quaternion(), 0.0));
    EXPECT_EQ(scaled.w, 1.0);
}

}  // namespace rotation_test
