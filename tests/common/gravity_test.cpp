#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/GravityHelpers.h"
#include "common/Matrix3x3.h"

namespace gravity_test {

using V = irr::core::vector3d<double>;

namespace {

const double kPi = 3.14159265358979323846;

void expectMatrixNear(const Matrix3x3& a, const Matrix3x3& b, double eps) {
    const double ea[9] = {a.m00, a.m01, a.m02, a.m10, a.m11, a.m12, a.m20, a.m21, a.m22};
    const double eb[9] = {b.m00, b.m01, b.m02, b.m10, b.m11, b.m12, b.m20, b.m21, b.m22};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(ea[i], eb[i], eps) << "element " << i << "\n" << a.toString();
}

}  // namespace

TEST(GravityAttitude, LevelAccelerationGivesScaledDiagonal) {
    // The up row keeps the length of the acceleration; the forward row has unit length.
    expectMatrixNear(Acceleration2RotationMatrix(V(0, -9.81, 0)), Matrix3x3(9.81, 0, 0, 0, 9.81, 0, 0, 0, 1), 1e-15);
    // A zero acceleration leaves only the z axis as forward; nothing is divided by zero.
    expectMatrixNear(Acceleration2RotationMatrix(V(0, 0, 0)), Matrix3x3(0, 0, 0, 0, 0, 0, 0, 0, 1), 0.0);
}

TEST(GravityAttitude, NearlyHorizontalAccelerationUsesTheZAxisForm) {
    // |a.y| below 1e-8: forward = z axis less a.z * a, normalised: (-0.48, -4e-9, 0.36) / 0.6.
    // The other form would give a forward axis of about (0, -1, 0).
    const Matrix3x3 m = Acceleration2RotationMatrix(V(0.6, 5e-9, 0.8));
    EXPECT_NEAR(m.m20, -0.8, 1e-12);
    EXPECT_NEAR(m.m21, 0.0, 1e-8);
    EXPECT_NEAR(m.m22, 0.6, 1e-12);
    // Up row is the negated acceleration.
    EXPECT_NEAR(m.m10, -0.6, 0.0);
    EXPECT_NEAR(m.m12, -0.8, 0.0);
    // Just above the limit the perpendicular form is taken: forward has no x part.
    const Matrix3x3 above = Acceleration2RotationMatrix(V(0.6, 2e-8, 0.8));
    EXPECT_EQ(above.m20, 0.0);
    EXPECT_NEAR(above.m21, -1.0, 1e-12);
}

TEST(GravityAttitude, RecoversPitchAndBankOfTheSensor) {
    struct Case {
        double heading, pitch, roll;
    };
    const std::vector<Case> cases = {
        {0.0, 0.0, 0.0},  {1.0, 0.3, 0.0},   {-2.0, 0.0, -0.5}, {2.5, -0.7, 0.9},
        {0.4, 1.2, -1.3}, {-0.9, -1.4, 2.5}, {3.0, 0.2, 3.0},  // inverted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.heading << " " << c.pitch << " " << c.roll);
        const Matrix3x3 truth = createYawMatrix(c.heading) * createPitchMatrix(c.pitch) * createRollMatrix(c.roll);
        // At rest the accelerometer measures the world's down direction in the sensor frame.
        const V measured = truth.getTranspose() * V(0, -1, 0);
        const Matrix3x3 level = Acceleration2RotationMatrix(measured);
        // Orthonormal, maps the measured acceleration to straight down, and matches the true
        // attitude once the (arbitrary) heading is taken out of both.
        expectMatrixNear(level * level.getTranspose(), Matrix3x3(), 1e-12);
        const V down = level * measured;
        EXPECT_NEAR(down.X, 0.0, 1e-12);
        EXPECT_NEAR(down.Y, -1.0, 1e-12);
        EXPECT_NEAR(down.Z, 0.0, 1e-12);
        expectMatrixNear(removeHeadingFromMatrix(level), removeHeadingFromMatrix(truth), 1e-12);
    }
}

TEST(MagneticHeading, CardinalFieldsAndTheRotationApplied) {
    struct Case {
        const char* name;
        Matrix3x3 rotation;
        V field;
        double heading;
    };
    const std::vector<Case> cases = {
        {"north", Matrix3x3(), V(0, 0, -1), 0.0},
        {"east", Matrix3x3(), V(1, 0, 0), 90.0},
        {"south", Matrix3x3(), V(0, 0, 1), 180.0},
        {"west", Matrix3x3(), V(-1, 0, 0), 270.0},
        {"north-east", Matrix3x3(), V(1, -0.7, -1), 45.0},  // vertical part does not matter
        {"zero field", Matrix3x3(), V(0, 0, 0), 180.0},
        // The matrix itself turns the field (not its transpose): (0, 0, -1) becomes (-1, 0, 0).
        {"yawed", createYawMatrix(kPi / 2), V(0, 0, -1), 270.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double h = RotationAndMag2Heading(c.rotation, c.field);
        // The degree factor 57.29577950560105 is a hair below 180/pi: up to 2.4e-8 degrees off.
        EXPECT_NEAR(h, c.heading, 1e-7);
        EXPECT_GE(h, 0.0);
        EXPECT_LT(h, 360.0);
    }
    // Just west of north stays below 360.
    const double h = RotationAndMag2Heading(Matrix3x3(), V(-1e-300, 0, -1));
    EXPECT_LT(h, 360.0);
    EXPECT_GT(h, 359.9);
}

}  // namespace gravity_test
