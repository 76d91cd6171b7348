// The attitude blender: the fusion step, the weighting of references, the gyro auto-calibration
// closing a drift loop, and rest detection. Times run on the manual clock, which GyroFusion reads
// when it restarts its accumulation.
#include "fusion/GyroFusion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/Quaternion.h"
#include "common/timing.h"

namespace gyrofusion_test {

using Vec = irr::core::vector3d<double>;
constexpr double kDeg = 3.141592653589793 / 180.0;

double angleBetween(const Matrix3x3& a, const Matrix3x3& b) { return Quaternion(a).angleWith(Quaternion(b)); }

// The bank of an attitude: how far its right axis is raised from the horizontal.
double bankOf(const Matrix3x3& m) { return std::asin(m.getColumn(0).Y); }

struct GyroFusionTest : ::testing::Test {
    ManualClock clock{100000000};  // 100 s
    ScopedClock scoped{clock};
    GyroFusion fusion{1.0, 0.5, 0.5, 300.0};
    const Vec weights{1.0, 1.0, 1.0};
    int source = 0;
};

TEST_F(GyroFusionTest, TakesNoStepWithinTheMinimumIntervalOrWithoutAReference) {
    const Matrix3x3 gyro = createRollMatrix(10 * kDeg);
    const Matrix3x3 untouched = createYawMatrix(1.0);
    Matrix3x3 result = untouched;
    const std::vector<Matrix3x3> level{Matrix3x3()};
    // Less than 0.025 s since construction.
    EXPECT_FALSE(fusion.fuseN(100.02, gyro, level, 0.5, &source, weights, result));
    EXPECT_LT(angleBetween(result, untouched), 1e-12);
    // No reference at all: the result stays as it was instead of becoming the identity.
    EXPECT_FALSE(fusion.fuseN(100.5, gyro, {}, 0.5, &source, weights, result));
    EXPECT_LT(angleBetween(result, untouched), 1e-12);

    // The step taken after both uses dt from construction, 1 s: half of the 10 degrees remain.
    ASSERT_TRUE(fusion.fuseN(101.0, gyro, level, 0.5, &source, weights, result));
    EXPECT_NEAR(bankOf(result), 5 * kDeg, 1e-6);
    // And the next within 0.025 s of it is refused.
    Matrix3x3 second = untouched;
    EXPECT_FALSE(fusion.fuseN(101.02, gyro, level, 0.5, &source, weights, second));
    EXPECT_LT(angleBetween(second, untouched), 1e-12);
}

TEST_F(GyroFusionTest, BlendsTowardsTheReferencesByBaseAndWeight) {
    const Matrix3x3 gyro = createYawMatrix(0.4) * createPitchMatrix(3 * kDeg);
    Matrix3x3 result;
    // A reference equal to the gyro attitude changes nothing.
    ASSERT_TRUE(fusion.fuseN(101.0, gyro, {gyro}, 0.5, &source, weights, result));
    EXPECT_LT(angleBetween(result, gyro), 1e-7);
    // Base 0 takes the reference whole.
    const Matrix3x3 reference = createYawMatrix(0.1) * createRollMatrix(5 * kDeg);
    ASSERT_TRUE(fusion.fuseN(102.0, gyro, {reference}, 0.0, &source, weights, result));
    EXPECT_LT(angleBetween(result, reference), 1e-7);

    // Equal banks to both sides weigh the same and keep the level gyro attitude level in bank.
    const Matrix3x3 level;
    ASSERT_TRUE(fusion.fuseN(103.0, level, {createRollMatrix(20 * kDeg), createRollMatrix(-20 * kDeg)}, 0.5, &source,
                             weights, result));
    EXPECT_NEAR(bankOf(result), 0.0, 1e-9);
    // A reference upside down against the gyro has the floor weight and hardly counts.
    EXPECT_DOUBLE_EQ(GyroFusion::angle2weight(3.141592653589793), 1e-7);
    ASSERT_TRUE(fusion.fuseN(104.0, level, {createRollMatrix(10 * kDeg), createRollMatrix(180 * kDeg)}, 0.0,
                             &source, weights, result));
    EXPECT_NEAR(bankOf(result), 10 * kDeg, 1e-4);
    // Heading never judges a reference: turned in heading it still counts fully.
    EXPECT_DOUBLE_EQ(GyroFusion::angle2weight(0.0), 1.0);
    ASSERT_TRUE(fusion.fuseN(105.0, level, {createYawMatrix(2.5) * createRollMatrix(10 * kDeg), createRollMatrix(-10 * kDeg)},
                             0.0, &source, weights, result));
    EXPECT_NEAR(bankOf(result), 0.0, 1e-6);
}

TEST_F(GyroFusionTest, SlerpNCases) {
    Quaternion out(1, 0, 0, 0);
    EXPECT_EQ(GyroFusion::slerpN(out, nullptr), 0.0);
    EXPECT_EQ(out.w, 1.0);
    // Far enough apart for a true arc, not the linear blend of near neighbours.
    const Quaternion a(createRollMatrix(1.0)), b(createRollMatrix(-1.0));
    std::vector<std::pair<double, Quaternion>> pairs{{1.0, a}, {3.0, b}};
    EXPECT_DOUBLE_EQ(GyroFusion::slerpN(out, &pairs), 4.0);
    EXPECT_NEAR(bankOf(out.toMatrix()), -0.5, 1e-9);
    Quaternion two;
    EXPECT_DOUBLE_EQ(GyroFusion::slerp2(two, 1.0, a, 3.0, b), 4.0);
    EXPECT_NEAR(two.angleWith(out), 0.0, 1e-7);
    // Weights that vanish together keep the first.
    EXPECT_DOUBLE_EQ(GyroFusion::slerp2(two, 1e-8, a, 1e-8, b), 1e-8);
    EXPECT_NEAR(two.angleWith(a), 0.0, 1e-7);
}

// The engine's loop: a gyro attitude integrating a biased rate, fused each cycle with a steady
// level reference and fed back, the offsets offered added to the bias correction.
double residualDriftAfter(GyroFusion& fusion, ManualClock& clock, double seconds, double sign) {
    const Vec trueBias(0.3 * kDeg * 0.6, 0.0, 0.3 * kDeg * 0.8);  // 0.3 degrees per second
    Vec correction(0, 0, 0);
    Matrix3x3 attitude;
    const double dt = 0.05;
    int source = 0;
    double time = getSecs();
    for (int i = 0; i < static_cast<int>(seconds / dt); ++i) {
        clock.advanceMilliSecs(50);
        time += dt;
        const Vec rate = trueBias + correction;
        Quaternion step;
        const double length = rate.getLength();
        if (length > 0) step.fromAngleAxis(rate.X / length, rate.Y / length, rate.Z / length, length * dt);
        attitude = attitude * step.toMatrix();
        Matrix3x3 fused;
        if (fusion.fuseN(time, attitude, {Matrix3x3()}, 0.3, &source, Vec(1, 1, 1), fused)) attitude = fused;
        Vec offset;
        if (fusion.checkGyroOffset(time, offset, 60.0, 0.1)) correction += offset * sign;
    }
    return (trueBias + correction).getLength() / kDeg;
}

TEST(GyroFusionAutoCalibration, OffsetsBringADriftUnderAFifthOfItsSize) {
    ManualClock clock(100000000);
    ScopedClock scoped(clock);
    GyroFusion fusion(1.0, 0.5, 0.5, 300.0);
    const double drift = residualDriftAfter(fusion, clock, 400.0, 1.0);
    EXPECT_LT(drift, 0.05);
    EXPECT_GE(fusion.getAppliedOffsetCount(), 3);

    // The same offsets with the sign turned make it worse, not better.
    ManualClock clock2(100000000);
    ScopedClock scoped2(clock2);
    GyroFusion wrong(1.0, 0.5, 0.5, 300.0);
    EXPECT_GT(residualDriftAfter(wrong, clock2, 400.0, -1.0), 0.5);
}

TEST_F(GyroFusionTest, ANewSourceRestartsTheAccumulation) {
    // Two blenders fed alike for 150 s; then one gets its references from a new source.
    GyroFusion same(1.0, 0.5, 0.5, 300.0);
    const Matrix3x3 gyro = createRollMatrix(0.01);
    int other = 0;
    Matrix3x3 result;
    double t = 100.0;
    bool sameOffered = false;
    for (int i = 0; i < 4200; ++i) {
        t += 0.05;
        clock.advanceMilliSecs(50);
        fusion.fuseN(t, gyro, {Matrix3x3()}, 0.3, i < 3000 ? static_cast<void*>(&source) : &other, weights, result);
        same.fuseN(t, gyro, {Matrix3x3()}, 0.3, &source, weights, result);
        if (i >= 3000) {
            Vec offset(1, 1, 1);
            EXPECT_FALSE(fusion.checkGyroOffset(t, offset, 60.0, 0.1)) << "cycle " << i;
            EXPECT_EQ(offset, Vec(0, 0, 0));
            if (!sameOffered) sameOffered = same.checkGyroOffset(t, offset, 60.0, 0.1);
        }
    }
    EXPECT_TRUE(sameOffered);
}

TEST_F(GyroFusionTest, RestDetection) {
    Vec gyroOffset(1, 1, 1);
    double lengthBias = 0.0;
    fusion.getRestParams(gyroOffset, lengthBias);
    EXPECT_EQ(gyroOffset, Vec(0, 0, 0));
    EXPECT_DOUBLE_EQ(lengthBias, 9.81);

    const Vec acc(0.1, 9.7, 0.0), gyro(0.01, -0.02, 0.005), mag(0, 0, 1);
    double t = 100.0;
    // Moving on the ground is never rest.
    for (int i = 0; i < 40; ++i, t += 0.05) EXPECT_EQ(fusion.detectRest(acc, mag, gyro, 1.0, t, true, true, true), 2);
    // Standing: rest from the first call on, a result after 10 s, and measuring again after it.
    const double start = t;
    std::vector<double> completed;
    for (; t < start + 25.0; t += 0.05) {
        const int answer = fusion.detectRest(acc, mag, gyro, 0.0, t, true, true, true);
        ASSERT_NE(answer, 2) << t - start;
        if (answer == 1) completed.push_back(t - start);
    }
    ASSERT_EQ(completed.size(), 2u);
    EXPECT_NEAR(completed[0], 10.0, 0.051);
    EXPECT_NEAR(completed[1], 20.0, 0.101);
    fusion.getRestParams(gyroOffset, lengthBias);
    EXPECT_NEAR((gyroOffset + gyro).getLength(), 0.0, 1e-12);
    EXPECT_NEAR(lengthBias, 9.81 - acc.getLength(), 1e-12);

    // Within half the recovery time after a manual calibration, rest detection is suspended.
    fusion.OnManuallyCalibrated(t, -1e8);
    EXPECT_EQ(fusion.detectRest(acc, mag, gyro, 0.0, t + 0.05, true, true, true), 2);
    EXPECT_EQ(fusion.detectRest(acc, mag, gyro, 0.0, t + 149.0, true, true, true), 2);
    // A changing acceleration is no rest either.
    GyroFusion shaken(1.0, 0.5, 0.5, 300.0);
    int rest = 0;
    for (int i = 0; i < 100; ++i) {
        const Vec a(i * 0.05, 9.81, 0.0);  // 1 m/s^2 more every second
        if (shaken.detectRest(a, mag, gyro, 0.0, 100.0 + i * 0.05, true, true, true) != 2) ++rest;
    }
    EXPECT_LT(rest, 5);
}

TEST_F(GyroFusionTest, CalibratedAssumptionFollowsRecentCalibrations) {
    EXPECT_FALSE(fusion.getCalibratedAssumption(200.0));
    fusion.OnManuallyCalibrated(150.0, -1e8);
    EXPECT_TRUE(fusion.getCalibratedAssumption(200.0));
    // Once assumed, the count of applied offsets keeps it assumed.
    EXPECT_TRUE(fusion.getCalibratedAssumption(2000.0));
    EXPECT_EQ(fusion.getAppliedOffsetCount(), 20);
}

}  // namespace gyrofusion_test
