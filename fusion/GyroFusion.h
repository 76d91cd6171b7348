#pragma once
// The fusion engine's attitude blender. Each cycle the fusion thread hands it the gyro-integrated
// attitude and the reference attitudes of the estimators; it pulls the gyro attitude towards the
// references at a rate per second, weighting several references by how well their pitch and bank
// agree with the gyro (heading never judges a reference). From the corrections it applies it
// estimates the gyro's remaining bias and offers an offset for it (auto-calibration), and it
// detects rest periods in which the gyro offset and the accelerometer's length error can be
// measured directly.
//
// Angles are radians, times seconds on the getSecs() clock. Only the fusion thread uses an
// instance; there is no lock.
#include <vector3d.h>

#include <utility>
#include <vector>

#include "common/Matrix3x3.h"
#include "common/Quaternion.h"
#include "fusion/SampleList.h"

class GyroFusion {
public:
    using Vec = irr::core::vector3d<double>;

    // The parameters come from the sensor settings autoCalibFactor, restAccThreshhold (per
    // second), restGyrThreshhold (degrees per second squared) and autoCalibRecoveryTime (s).
    GyroFusion(double autoCalibFactor, double restAccThreshold, double restGyroThreshold, double autoCalibRecoveryTime);
    ~GyroFusion();
    GyroFusion(const GyroFusion&) = delete;
    GyroFusion& operator=(const GyroFusion&) = delete;

    // The fusion step over any number of references. base is the fraction of the deviation from
    // a reference the gyro attitude keeps per second; source only identifies the reference
    // source; axisWeights are that source's weights for checkGyroOffset. False, with result and
    // the time of the last step untouched, less than 0.025 s after the last step taken or when
    // there is no reference (an empty blend would replace the attitude by the identity).
    bool fuseN(double time, const Matrix3x3& gyro, const std::vector<Matrix3x3>& references, double base,
               const void* source, const Vec& axisWeights, Matrix3x3& result);
    // The single-reference step; without a step the result is the gyro attitude.
    bool fuse(bool valid, double time, const Matrix3x3& gyro, const Matrix3x3& reference, double base,
              const void* source, const Vec& axisWeights, Matrix3x3& result);
    // The two-reference step.
    bool fuse2(bool validA, bool validB, double time, const Matrix3x3& gyro, const Matrix3x3& referenceA,
               const Matrix3x3& referenceB, double baseA, double baseB, const void* source, const Vec& axisWeights,
               Matrix3x3& result);

    // Weighted average of quaternions by successive slerps; the total weight (0 and the identity
    // for an empty list).
    static double slerpN(Quaternion& result, const std::vector<std::pair<double, Quaternion>>* pairs);
    static double slerp2(Quaternion& result, double weightA, const Quaternion& a, double weightB, const Quaternion& b);
    // max(1e-7, (1 - angle / pi)^32): how much a reference counts whose pitch and bank are angle
    // away from the gyro's.
    static double angle2weight(double angle);
    // result = slerp(a, b, 1 - base^exponent); the angle between a and b.
    static double singleFuse(Matrix3x3& result, const Matrix3x3& a, const Matrix3x3& b, double base, double exponent);
    static double singleFuseQ(Quaternion& result, const Quaternion& a, const Quaternion& b, double base,
                              double exponent);

    // The change-of-source step alone.
    void hlp_fuseSet(const void* source, double time);
    // Accumulates the correction just applied (gyro -> fused) for the bias estimate.
    void autoCalib(const Matrix3x3& gyro, const Matrix3x3& fused, double time, double dt);
    // Offers a gyro bias correction once the accumulation lasted longer than shortestInterval and
    // its average correction rate settled (changes below largestDrift degrees per second per
    // second); restarts the accumulation when it does.
    bool checkGyroOffset(double time, Vec& offset, double shortestInterval, double largestDrift);
    // One rest-detection step: 0 at rest and measuring, 1 a rest period completed with new
    // results, 2 not at rest. mag and the three flags take no part.
    int detectRest(const Vec& acc, const Vec& mag, const Vec& gyro, double groundSpeedKnots, double time, bool flagA,
                   bool flagB, bool flagC);
    // The negated gyro average and 9.81 minus the acceleration length of the last completed rest
    // period (zero and 9.81 before the first).
    void getRestParams(Vec& gyroOffset, double& accLengthBias) const;
    void resetAverages(double time);
    // Stores the transpose of the installation matrix.
    void setCalibrationMatrix(const Matrix3x3& m);
    void OnManuallyCalibrated(double lastManualCalibration, double lastRestCalibration);
    void resetAutoCalib();
    void resetConvergence();
    // True while a manual or rest calibration is recent, or once 20 offsets were applied.
    bool getCalibratedAssumption(double time);

    // ---- Reading, for the engine's diagnostics and the tests ----
    const Vec& getAverageCorrectionRate() const { return averageRate; }
    double getAccumulationStart() const { return accumulationStart; }
    int getAppliedOffsetCount() const { return appliedOffsets; }
    bool isAtRest() const { return atRest; }

private:
    using Window = SampleList<Vec, double>;

    void restartAccumulation(double start);
    // The source-change step; dt since the last step taken.
    double beginStep(double time, const void* source, const Vec& axisWeights);
    static Window* makeWindow();

    double lastFuseTime;
    Vec accumulated{0.0, 0.0, 0.0};
    Vec averageRate{99999.0, 99999.0, 99999.0};
    Vec averageChange{99999.0, 99999.0, 99999.0};
    double accumulationStart;
    double lastSourceChange;
    double lastManualCalibration;
    const void* currentSource = nullptr;
    Vec axisWeights{0.0, 0.0, 0.0};
    bool atRest = false;
    double restStart = 0.0;
    Window* accWindow;
    Window* gyroWindow;
    Vec restAcc{0.0, 0.0, 0.0};
    Vec lastRestAcc{0.0, 0.0, 0.0};
    int restAccCount = 0;
    Vec restGyro{0.0, 0.0, 0.0};
    Vec lastRestGyro{0.0, 0.0, 0.0};
    int restGyroCount = 0;
    double lastRestCalibration;
    Matrix3x3 calibration;
    double autoCalibFactor;
    double restAccThreshold;
    double restGyroThreshold;
    double recoveryTime;
    int appliedOffsets = 0;
};
