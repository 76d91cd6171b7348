#include "fusion/estimators/DeltaRotationParticleEstimation.h"

#include <algorithm>
#include <cmath>

#include "common/GravityHelpers.h"
#include "common/timing.h"
#include "fusion/ISensorData.h"

using estimators::kDegPerRad;
using estimators::unitOrSame;
using estimators::valueAt;
using estimators::Vec;

namespace {
// 5/3 less one unit in the last place: the width both speed lists were always made with.
constexpr double kListSigma = 1.6666666666666665;
}  // namespace

DeltaRotationParticleEstimation::DeltaRotationParticleEstimation() {
    const double created = getSecs();
    groundspeeds = new SampleList<double, double>(0.0, created, nullptr, nullptr, 0.001, kListSigma, false, kListSigma);
    groundVectors =
        new SampleList<Vec, double>(Vec(0, 0, 1), created, nullptr, nullptr, 0.001, kListSigma, false, kListSigma);
}

DeltaRotationParticleEstimation::~DeltaRotationParticleEstimation() {
    delete groundspeeds;
    delete groundVectors;
}

void DeltaRotationParticleEstimation::setDeltaRotation(Matrix3x3* delta, double startTime, double endTime) {
    if (!delta) return;
    deltaRotationReceived = true;
    deltaRotations.addSample({*delta, startTime, endTime});
}

void DeltaRotationParticleEstimation::setAverageGroundspeed(double* groundspeed, double newestTime,
                                                            double previousTime) {
    if (groundspeed) groundspeeds->addSample(*groundspeed, 0.5 * newestTime + 0.5 * previousTime);
}

void DeltaRotationParticleEstimation::setAcc_rel(Vec* acc, double time) {
    if (!acc) return;
    accSamples.add(*acc, time, 60.0);
    accReceived = true;
}

void DeltaRotationParticleEstimation::setBluredMag_rel(Vec* mag, double) {
    if (!mag) return;
    bluredMag = *mag;
    magReceived = true;
}

void DeltaRotationParticleEstimation::setAverageGroundtrack(double* track, double newestTime, double previousTime) {
    if (!track) return;
    const double tau = *track / kDegPerRad;
    groundVectors->addSample(Vec(std::sin(tau), 0, std::cos(tau)), 0.5 * previousTime + 0.5 * newestTime);
}

void DeltaRotationParticleEstimation::setCustomData(void* data) {
    if (!data) return;
    const double* values = static_cast<const double*>(data);
    particleAccGain = values[0];
    particleSpeedGain = values[1];
}

void DeltaRotationParticleEstimation::setWarningLevels(ISensor::WarningLevel* levels,
                                                       ISensor::WarningLevel gpsLevel) {
    gpsLevelGood = gpsLevel == ISensor::GOOD;
    if (!levels) return;
    levels[ISensorData::HEADING] = gpsLevel;
    if (accReceived) {
        levels[ISensorData::ACCELERATION] = ISensor::GOOD;
        levels[ISensorData::ATTITUDE] =
            !gpsLevelGood ? ISensor::MAYBE_WRONG : (deltaRotationReceived ? ISensor::GOOD : ISensor::MAYBE_WRONG);
    } else {
        levels[ISensorData::ACCELERATION] = ISensor::WRONG;
        levels[ISensorData::ATTITUDE] = ISensor::MAYBE_WRONG;
    }
}

void DeltaRotationParticleEstimation::calculateMultiPassConstants() {
    const double t = iterationTime;
    windowEnd = t - 1;
    windowStart = windowEnd - 1;
    windowMiddle = 0.5 * windowStart + 0.5 * windowEnd;
    const double speedAge = t - groundspeeds->getNewestTime();

    const Matrix3x3 d = deltaRotations.integrate(windowStart, windowEnd, windowStart);
    estimators::halfRotation(d, halfRotation, halfRotationTransposed);

    speedAtStart = valueAt(*groundspeeds, windowStart);
    speedAtEnd = valueAt(*groundspeeds, windowEnd);
    if (speedAge > 1 || !gpsLevelGood) speedAtStart = speedAtEnd = groundspeeds->getNewestValue();

    accSamples.average(windowStart, windowEnd, false, averageAcc);

    maxSpeedChange = 0;
    double p = valueAt(*groundspeeds, windowStart);
    for (double c = windowStart + 1; c <= t; c += 1) {
        const double v = valueAt(*groundspeeds, c);
        maxSpeedChange = std::max(maxSpeedChange, std::fabs(v - p));
        p = v;
    }

    if (gpsLevelGood) lastGpsGoodTime = t;
    if ((t - lastGpsGoodTime < 3 && speedAtStart > 2.5 && speedAtEnd > 2.5) || !magReceived) {
        useGroundVector = true;
        const Vec v = unitOrSame(valueAt(*groundVectors, windowMiddle));
        groundVectorMatrix = Matrix3x3(Vec(0, 1, 0), v);
        axisReliability = Vec(1, 1, 1);
    } else {
        useGroundVector = false;
        axisReliability = Vec(1, 0.1, gpsLevelGood ? 1 : 0.5);
    }
    catchUpRotation = deltaRotations.integrate(windowMiddle, t + 1);
}

bool DeltaRotationParticleEstimation::calculateRotationMatrix(Matrix3x3& out) {
    const Vec a = halfRotationTransposed * Vec(0, 0, 1);
    const Vec b = halfRotation * Vec(0, 0, 1);
    const double f = 1 + 0.05 * particleSpeedGain;
    const double s0 = speedAtStart * f, s1 = speedAtEnd * f;
    Vec k(0, 0, 0);
    if (windowEnd != windowStart) k = (b * s1 - a * s0) / (windowEnd - windowStart);
    Vec g = averageAcc + k;
    g.Z = g.Z + particleAccGain * 2 * std::min(std::fabs(g.Z), maxSpeedChange);
    const Matrix3x3 r = Acceleration2RotationMatrix(unitOrSame(g));
    if (useGroundVector) {
        out = groundVectorMatrix * r;
    } else {
        out = createYawMatrix(RotationAndMag2Heading(r, bluredMag) / kDegPerRad) * r;
    }
    out = out * catchUpRotation;
    return deltaRotationReceived && accReceived;
}
