/*
 * Blends the gyro attitude with reference attitudes and learns the gyro's bias from the
 * corrections this takes. A fusion call runs beginStep, slerps towards the references, hands the
 * gyro and blended attitudes to autoCalib and then moves lastFuseTime. checkGyroOffset turns the
 * accumulated corrections into an offset and starts the accumulation again. detectRest works
 * beside this path on raw samples, sharing the calibration matrix and the calibration times. Those
 * times also damp the offsets and decide getCalibratedAssumption.
 */
#include "common/UnitConstants.h"
#include "fusion/GyroFusion.h"

#include <algorithm>
#include <cmath>

#include "common/DivWorkaround.h"
#include "common/timing.h"

namespace {

// Ten years of 365.25 days before the clock's origin: no calibration counts as recent.
constexpr double kLongAgo = -3.15576e8;
// A call that comes sooner takes no step and leaves lastFuseTime alone, so the time adds up: calls
// every 0.01 s after a step skip at 0.01 and 0.02 and step at 0.03 with dt = 0.03.
constexpr double kMinStep = 0.025;
constexpr double kSlerpThreshold = 0.05;

Quaternion toQ(const Matrix3x3& m) { return Quaternion(m); }

// The exponent makes the pull independent of the call rate: with base 0.5, one step of 1 s keeps
// 0.5 of the deviation, and two of 0.5 s keep 0.7071 each, again 0.5.
Quaternion blendTowards(const Quaternion& from, const Quaternion& to, double base, double dt) {
    Quaternion q;
    q.slerp(from, to, 1.0 - std::pow(base, dt), kSlerpThreshold);
    return q;
}

}  // namespace

// The members initialised from lastFuseTime must stay declared after it in the class, since
// declaration order decides initialisation order.
GyroFusion::GyroFusion(double autoCalibFactor, double restAccThreshold, double restGyroThreshold,
                       double autoCalibRecoveryTime)
    : lastFuseTime(getSecs()),
      accumulationStart(lastFuseTime),
      lastSourceChange(lastFuseTime),
      lastManualCalibration(kLongAgo),
      accWindow(makeWindow()),
      gyroWindow(makeWindow()),
      lastRestCalibration(kLongAgo),
      autoCalibFactor(autoCalibFactor),
      restAccThreshold(restAccThreshold),
      restGyroThreshold(restGyroThreshold),
      recoveryTime(autoCalibRecoveryTime) {}

GyroFusion::~GyroFusion() {
    delete accWindow;
    delete gyroWindow;
}

GyroFusion::Window* GyroFusion::makeWindow() {
    const Vec first(9999.0, 9999.0, 9999.0);
    Window* derivative = new Window(first, 0.0, nullptr, nullptr, 0.001, 1.0, false, 1.0);
    return new Window(first, 0.0, nullptr, derivative, 0.001, 1.0, false, 1.0);
}

// The huge averages mean "not settled" and make checkGyroOffset refuse. The first autoCalib step
// that updates them still differs from 99999 and yields a huge change; only the second gives a
// real one. The weights are cleared too, so beginStep sets them after the source check.
void GyroFusion::restartAccumulation(double start) {
    accumulated = Vec(0.0, 0.0, 0.0);
    averageRate = Vec(99999.0, 99999.0, 99999.0);
    averageChange = Vec(99999.0, 99999.0, 99999.0);
    axisWeights = Vec(0.0, 0.0, 0.0);
    accumulationStart = start;
}

void GyroFusion::hlp_fuseSet(const void* source, double time) {
    // Sources are compared by address only and never dereferenced. A change discards corrections
    // gathered against the former source.
    if (source != currentSource) {
        restartAccumulation(getSecs());
        currentSource = source;
        lastSourceChange = time;
    }
}

double GyroFusion::beginStep(double time, const void* source, const Vec& weights) {
    hlp_fuseSet(source, time);
    axisWeights = weights;
    return time - lastFuseTime;
}

// At 0 the weight is 1, at 30 degrees (5/6)^32 or about 0.003. The floor keeps a weight from
// reaching zero.
double GyroFusion::angle2weight(double angle) {
    return std::max(1e-7, powSAM(1.0 - angle / 3.141592654, 32));
}

bool GyroFusion::fuseN(double time, const Matrix3x3& gyro, const std::vector<Matrix3x3>& references, double base,
                       const void* source, const Vec& weights, Matrix3x3& result) {
    // Runs before the test for a short step, so a change of source is noted even when no step
    // follows.
    const double dt = beginStep(time, source, weights);
    if (dt < kMinStep || references.empty()) {
        return false;
    }
    const Quaternion g = toQ(gyro);
    const Quaternion gh = toQ(removeHeadingFromMatrix(gyro));
    std::vector<std::pair<double, Quaternion>> pairs;
    pairs.reserve(references.size());
    for (const Matrix3x3& reference : references) {
        const Quaternion q = blendTowards(g, toQ(reference), base, dt);
        // Heading is removed on both sides, so a reference that differs only in heading keeps full
        // weight while q still pulls towards that heading.
        const double w = angle2weight(gh.angleWith(toQ(removeHeadingFromMatrix(reference))));
        pairs.emplace_back(w, q);
    }
    Quaternion blend;
    slerpN(blend, &pairs);
    result = blend.toMatrix();
    // Compares gyro with result after result is written, so the caller must not pass one object
    // for both.
    autoCalib(gyro, result, time, dt);
    lastFuseTime = time;
    return true;
}

bool GyroFusion::fuse(bool valid, double time, const Matrix3x3& gyro, const Matrix3x3& reference, double base,
                      const void* source, const Vec& weights, Matrix3x3& result) {
    const double dt = beginStep(time, source, weights);
    if (!valid) {
        // Comes after beginStep and so clears the weights just set. lastFuseTime stays, so the
        // next valid step covers the gap: with base 0.5 after 2 s it keeps 0.25 of the deviation.
        restartAccumulation(getSecs());
        result = gyro;
        return false;
    }
    if (dt < kMinStep) {
        result = gyro;
        return false;
    }
    result = blendTowards(toQ(gyro), toQ(reference), base, dt).toMatrix();
    autoCalib(gyro, result, time, dt);
    lastFuseTime = time;
    return true;
}

bool GyroFusion::fuse2(bool validA, bool validB, double time, const Matrix3x3& gyro, const Matrix3x3& referenceA,
                       const Matrix3x3& referenceB, double baseA, double baseB, const void* source,
                       const Vec& weights, Matrix3x3& result) {
    if (validA && validB) {
        const double dt = beginStep(time, source, weights);
        if (dt < kMinStep) {
            result = gyro;
            return false;
        }
        const Quaternion g = toQ(gyro);
        const Quaternion gh = toQ(removeHeadingFromMatrix(gyro));
        const Quaternion qA = blendTowards(g, toQ(referenceA), baseA, dt);
        const Quaternion qB = blendTowards(g, toQ(referenceB), baseB, dt);
        double wA = powSAM(1.0 - gh.angleWith(toQ(removeHeadingFromMatrix(referenceA))) / 3.141592654, 32);
        double wB = powSAM(1.0 - gh.angleWith(toQ(removeHeadingFromMatrix(referenceB))) / 3.141592654, 32);
        Quaternion blend = qA;
        // When both weights are below 1e-7, or their sum below 1e-6, the result stays qA.
        // Otherwise B's share is wB / (wA + wB): equal weights meet halfway.
        if (wA >= 1e-7 || wB >= 1e-7) {
            wA = std::max(wA, 1e-7);
            wB = std::max(wB, 1e-7);
            if (wA + wB >= 1e-6) {
                blend.slerp(qA, qB, wB / (wA + wB), kSlerpThreshold);
            }
        }
        result = blend.toMatrix();
        autoCalib(gyro, result, time, dt);
        lastFuseTime = time;
        return true;
    }
    if (validA || validB) {
        // Computed directly because fuse runs beginStep itself.
        const double dt = time - lastFuseTime;
        if (dt >= kMinStep) {
            return validA ? fuse(true, time, gyro, referenceA, baseA, source, weights, result)
                          : fuse(true, time, gyro, referenceB, baseB, source, weights, result);
        }
        beginStep(time, source, weights);
        if (validB) {
            restartAccumulation(getSecs());
        }
        result = gyro;
        return false;
    }
    beginStep(time, source, weights);
    restartAccumulation(getSecs());
    result = gyro;
    return false;
}

// Keeps a running average in which each new quaternion gets its share of the weight so far.
// Weights 1, 1, 2 give slerp factors 1/2 and 2/4, so final shares of 1/4, 1/4 and 1/2. A pair
// skipped for too little weight does not count in the total.
double GyroFusion::slerpN(Quaternion& result, const std::vector<std::pair<double, Quaternion>>* pairs) {
    if (!pairs || pairs->empty()) {
        result = Quaternion();
        return 0.0;
    }
    Quaternion current = pairs->front().second;
    double total = pairs->front().first;
    for (std::size_t i = 1; i < pairs->size(); ++i) {
        const double w = (*pairs)[i].first;
        if (w + total < 1e-6) {
            continue;
        }
        Quaternion next;
        next.slerp(current, (*pairs)[i].second, w / (w + total), kSlerpThreshold);
        current = next;
        total += w;
    }
    result = current;
    return total;
}

double GyroFusion::slerp2(Quaternion& result, double weightA, const Quaternion& a, double weightB,
                          const Quaternion& b) {
    // Avoids dividing by a sum near zero; a is then taken alone and only its weight is returned.
    if (weightA + weightB < 1e-6) {
        result = a;
        return weightA;
    }
    result.slerp(a, b, weightB / (weightA + weightB), kSlerpThreshold);
    return weightA + weightB;
}

double GyroFusion::singleFuse(Matrix3x3& result, const Matrix3x3& a, const Matrix3x3& b, double base,
                              double exponent) {
    Quaternion q;
    const double angle = singleFuseQ(q, toQ(a), toQ(b), base, exponent);
    result = q.toMatrix();
    return angle;
}

double GyroFusion::singleFuseQ(Quaternion& result, const Quaternion& a, const Quaternion& b, double base,
                               double exponent) {
    result = blendTowards(a, b, base, exponent);
    // Measured between the inputs after result is written, so result must be a separate object
    // from a and b.
    return a.angleWith(b);
}

void GyroFusion::autoCalib(const Matrix3x3& gyro, const Matrix3x3& fused, double time, double dt) {
    // For 30 s after a change of source the corrections mostly show the attitude converging, not
    // bias. Moving the start along makes the span begin when this wait ends.
    if (time - lastSourceChange <= 30.0) {
        accumulationStart = time;
        return;
    }
    // The rotation that leads from the gyro attitude to the fused one, as an axis times an angle.
    // An angle of 6.2 becomes about -0.083 about the same axis.
    const Quaternion d(gyro.getTranspose() * fused);
    double ax = 0.0, ay = 0.0, az = 0.0, angle = 0.0;
    d.toAngleAxis(ax, ay, az, angle);
    // toAngleAxis answers angles up to 2 pi; the correction is the shorter way round.
    if (angle > 3.141592653589793) {
        angle -= 2.0 * 3.141592653589793;
    }
    accumulated += calibration * Vec(ax * angle, ay * angle, az * angle);
    const double span = time - accumulationStart;
    // A restart uses getSecs(), which can be later than the caller's time; the average then waits
    // for a positive span.
    if (span <= 0.0 || dt <= 0.0) {
        return;
    }
    // Radians per second over the whole span: 0.02 rad in 40 s is 0.0005.
    const Vec average = accumulated / span;
    averageChange = (average - averageRate) / dt;
    averageRate = average;
}

bool GyroFusion::checkGyroOffset(double time, Vec& offset, double shortestInterval, double largestDrift) {
    offset = Vec(0.0, 0.0, 0.0);
    const double span = time - accumulationStart;
    if (span <= shortestInterval) {
        return false;
    }
    // The limit comes in degrees, the averages are in radians.
    const double limit = largestDrift / kDegreesPerRadian;
    if (std::fabs(averageChange.X) > limit || std::fabs(averageChange.Y) > limit || std::fabs(averageChange.Z) > limit) {
        return false;
    }
    // Holds offsets back after a manual calibration: halfway through recoveryTime the factor is
    // 0.5^6.6439, about 0.01. The clamp keeps a negative base, which would give not-a-number, out
    // of pow.
    const double manualRamp = std::clamp((time - lastManualCalibration) / recoveryTime, 0.0, 1.0);
    double k = std::min(span / 120.0, 1.0) * autoCalibFactor * std::pow(manualRamp, 6.6439);
    // The same ramp after a rest calibration, but 2.5 times faster: r reaches 1 after 0.4 of
    // recoveryTime.
    const double r = 2.5 * (time - lastRestCalibration) / recoveryTime;
    if (r < 1.0) {
        k *= std::pow(std::max(r, 0.0), 6.6439);
    }
    // Must precede the restart, which overwrites both averageRate and axisWeights.
    offset = Vec(k * axisWeights.X * averageRate.X, k * axisWeights.Y * averageRate.Y, k * axisWeights.Z * averageRate.Z);
    restartAccumulation(time);
    ++appliedOffsets;
    return true;
}

int GyroFusion::detectRest(const Vec& acc, const Vec&, const Vec& gyroIn, double groundSpeedKnots, double time, bool,
                           bool, bool) {
    const Vec gyro = calibration * gyroIn;
    // Both windows are fed on every call, moving or not, so that the rates of change are available
    // when motion ends.
    accWindow->addSample(acc, time);
    gyroWindow->addSample(gyro, time);
    const Vec accChange = accWindow->getDerivativeList()->calcLastValueBlured();
    const Vec gyroChange = gyroWindow->getDerivativeList()->calcLastValueBlured();
    const bool rest = time - lastManualCalibration > 0.5 * recoveryTime && accChange.getLength() < restAccThreshold &&
                      gyroChange.getLength() * kDegreesPerRadian < restGyroThreshold && groundSpeedKnots < 1.0;
    if (!rest) {
        atRest = false;
        return 2;
    }
    const bool wasAtRest = atRest;
    atRest = true;
    int answer = 0;
    // After 10 s the averages are published and a new period starts below with the current sample,
    // so a long stop keeps giving results.
    if (wasAtRest && time - restStart >= 10.0) {
        lastRestAcc = restAcc;
        lastRestGyro = restGyro;
        answer = 1;
    } else if (wasAtRest) {
        // Running mean: a mean of 2 from one sample and a new 4 give 2 * 1/2 + 4/2 = 3.
        restAcc = restAcc * (restAccCount / (restAccCount + 1.0)) + acc / (restAccCount + 1.0);
        ++restAccCount;
        restGyro = restGyro * (restGyroCount / (restGyroCount + 1.0)) + gyro / (restGyroCount + 1.0);
        ++restGyroCount;
        return 0;
    }
    // Reached on the first step at rest and after a completed period; the current sample becomes
    // the first of the new average.
    restStart = time;
    restAcc = acc;
    restGyro = gyro;
    restAccCount = 1;
    restGyroCount = 1;
    return answer;
}

void GyroFusion::getRestParams(Vec& gyroOffset, double& accLengthBias) const {
    gyroOffset = -lastRestGyro;
    // A mean length of 9.79 gives a bias of 0.02, the amount to add.
    accLengthBias = 9.81 - lastRestAcc.getLength();
}

// With the counts at 0 the next sample at rest replaces the average entirely, and the 10 s run
// from time again.
void GyroFusion::resetAverages(double time) {
    restAcc = Vec(0.0, 0.0, 0.0);
    restGyro = Vec(0.0, 0.0, 0.0);
    restAccCount = 0;
    restGyroCount = 0;
    restStart = time;
}

// autoCalib sums vectors already multiplied by this matrix, so changing it during an accumulation
// mixes two frames in one sum.
void GyroFusion::setCalibrationMatrix(const Matrix3x3& m) { calibration = m.getTranspose(); }

void GyroFusion::OnManuallyCalibrated(double lastManual, double lastRest) {
    lastManualCalibration = lastManual;
    lastRestCalibration = lastRest;
}

void GyroFusion::resetAutoCalib() { restartAccumulation(getSecs()); }

// Makes the next step count its dt from now. After a long pause base^dt would be near zero and the
// attitude would jump almost onto the reference.
void GyroFusion::resetConvergence() { lastFuseTime = getSecs(); }

bool GyroFusion::getCalibratedAssumption(double time) {
    if (time - lastManualCalibration <= recoveryTime || time - lastRestCalibration <= recoveryTime) {
        // Makes the answer last: nothing in the class lowers the count, so it stays true after the
        // calibration is no longer recent.
        appliedOffsets = 20;
        return true;
    }
    return appliedOffsets >= 20;
}
