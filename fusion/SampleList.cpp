#include "fusion/SampleList.h"

#include <vector3d.h>

#include <climits>
#include <cmath>

#include "common/flightMath.h"
#include "common/mathUtils.h"

namespace {

bool isFiniteValue(double v) {
    return std::isfinite(v);
}

bool isFiniteValue(const irr::core::vector3d<double>& v) {
    return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
}

// Weight of a sample dt seconds older than the newest. The newest sample always weighs 1, so the
// sum of the weights is never 0, whatever width an owner has set.
double blurWeight(double dt, double sigma) {
    if (dt == 0.0) return 1.0;
    const double w = gauss(dt, sigma);
    return w >= 0.0 ? w : 0.0;  // a width of NaN would give NaN
}

}  // namespace

template <class V, class T>
SampleList<V, T>::SampleList(V firstValue, T firstTime, SampleList* integralList, SampleList* derivativeList,
                             T minTimeStep, T sigma, bool angleWrap, T extraSpan)
    : initialValue(firstValue),
      initialTime(firstTime),
      values{firstValue},
      times{firstTime},
      feeds{0},
      maxCount(capacityFor(sigma, minTimeStep)),
      count(1),
      integralList(integralList),
      derivativeList(derivativeList),
      minTimeStep(minTimeStep),
      sigma(sigma),
      extraSpan(extraSpan),
      blurredValue(),
      blurredTime(0),
      blurDirty(true),
      sampleAdded(true),
      angleWrap(angleWrap) {}

template <class V, class T>
SampleList<V, T>::~SampleList() {
    delete integralList;
    delete derivativeList;
}

template <class V, class T>
int SampleList<V, T>::capacityFor(T sigma, T minTimeStep) {
    const double q = 3.0 * static_cast<double>(sigma) / static_cast<double>(minTimeStep);
    if (!(q > 0.0)) return 0;  // also NaN
    if (q >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(q);
}

template <class V, class T>
void SampleList<V, T>::setSigma(T width) {
    sigma = width;
    blurDirty = true;
}

template <class V, class T>
void SampleList<V, T>::addSample(V value, T time) {
    offer(value, time);
}

template <class V, class T>
void SampleList<V, T>::dropOldest() {
    values.pop_front();
    times.pop_front();
    feeds.pop_front();
    --count;
}

template <class V, class T>
bool SampleList<V, T>::offer(const V& value, T time) {
    if (!std::isfinite(static_cast<double>(time)) || !isFiniteValue(value)) return false;

    const T step = time - getNewestTime();
    if (std::abs(step) <= minTimeStep) return false;
    if (step < 0) {
        // The clock went back: the kept samples belong to another time base.
        while (!times.empty()) dropOldest();
    }

    blurDirty = true;
    sampleAdded = true;
    values.push_back(value);
    times.push_back(time);
    feeds.push_back(0);
    ++count;
    while (count > maxCount && !times.empty()) dropOldest();

    if (count <= 1) return true;
    const T tNew = times[times.size() - 1];
    const T tOld = times[times.size() - 2];
    if (tNew == tOld) return true;
    const V& vNew = values[values.size() - 1];
    const V& vOld = values[values.size() - 2];

    if (derivativeList) {
        V d = vNew - vOld;
        if (angleWrap) d = Angle180(d);
        if (derivativeList->offer(d * (T(1) / (tNew - tOld)), T(0.5) * tNew + T(0.5) * tOld))
            feeds.back() |= FED_DERIVATIVE;
    }
    if (integralList) {
        const V sum = integralList->getNewestValue() + (vNew + vOld) * ((tNew - tOld) * T(0.5));
        if (integralList->offer(sum, tNew)) feeds.back() |= FED_INTEGRAL;
    }
    return true;
}

template <class V, class T>
V SampleList<V, T>::calcLastValueBlured() {
    if (!blurDirty) return blurredValue;
    if (times.empty()) return V();

    const T newest = times.back();
    const double width = static_cast<double>(sigma);
    V sumValues = V();
    double sumTimes = 0.0;
    double sumWeights = 0.0;
    if (!(width > 0.0) || !std::isfinite(width)) {
        for (size_t i = 0; i < times.size(); ++i) {
            const double w = blurWeight(static_cast<double>(newest - times[i]), width);
            sumValues += values[i] * w;
            sumTimes += static_cast<double>(times[i]) * w;
            sumWeights += w;
        }
    } else {
        // Newest first. A list a unit fills every millisecond holds thousands of samples, and an
        // exponential for each was most of a fusion cycle. Neighbouring weights differ by the
        // factor exp(-d) with d = (q1 - q0)(q1 + q0) / 2 for q = age / sigma, which for close
        // samples is tiny and its series short; the weight is computed afresh after a wide gap
        // and every 64 samples, so rounding cannot pile up.
        const double inverseWidth = 1.0 / width;
        double previousQ = 0.0;
        double w = 1.0;
        int sinceExact = 0;
        auto value = values.rbegin();
        for (auto time = times.rbegin(); time != times.rend(); ++time, ++value) {
            const double q = static_cast<double>(newest - *time) * inverseWidth;
            const double d = 0.5 * (q - previousQ) * (q + previousQ);
            if (d >= 0.0 && d < 0.001 && sinceExact < 64) {
                // exp(-d) to its fifth term: the first one left out is below 1e-17.
                w *= 1.0 - d * (1.0 - d * (0.5 - d * (1.0 / 6 - d * (1.0 / 24))));
                ++sinceExact;
            } else if (d >= 0.0 && d < 0.01 && sinceExact < 64) {
                // exp(-d) to its seventh term: the first one left out is below 2e-18.
                const double step =
                    1.0 - d * (1.0 - d * (0.5 - d * (1.0 / 6 - d * (1.0 / 24 - d * (1.0 / 120 - d * (1.0 / 720))))));
                w *= step;
                ++sinceExact;
            } else {
                w = blurWeight(static_cast<double>(newest - *time), width);
                sinceExact = 0;
            }
            previousQ = q;
            sumValues += *value * w;
            sumTimes += static_cast<double>(*time) * w;
            sumWeights += w;
        }
    }
    const double inverse = 1.0 / sumWeights;
    blurredValue = sumValues * inverse;
    blurredTime = static_cast<T>(sumTimes * inverse);
    blurDirty = false;
    return blurredValue;
}

template <class V, class T>
bool SampleList<V, T>::popLastSample() {
    if (count <= 1) return false;
    const unsigned char fed = feeds.back();
    values.pop_back();
    times.pop_back();
    feeds.pop_back();
    --count;
    // Only what this sample put into a linked list is taken back there.
    if (integralList && (fed & FED_INTEGRAL)) integralList->popLastSample();
    if (derivativeList && (fed & FED_DERIVATIVE)) derivativeList->popLastSample();
    blurDirty = true;
    sampleAdded = true;
    return true;
}

template class SampleList<double, double>;
template class SampleList<irr::core::vector3d<double>, double>;

bool addRateSample(std::unique_ptr<SampleList<double, double>>& list, double value, double time, double minTimeStep,
                   double sigma, bool angleWrap, double extraSpan) {
    if (!list) {
        if (!std::isfinite(value) || !std::isfinite(time)) return false;
        auto* derivative = new SampleList<double, double>(0.0, 0.0, nullptr, nullptr, 0.025, 1.0, false, 1.0);
        derivative->clearSampleAdded();  // its start value is no difference
        list = std::make_unique<SampleList<double, double>>(value, time, nullptr, derivative, minTimeStep, sigma,
                                                            angleWrap, extraSpan);
        return false;
    }
    list->addSample(value, time);
    SampleList<double, double>* derivative = list->getDerivativeList();
    const bool added = derivative->wasSampleAdded();
    derivative->clearSampleAdded();
    return added;
}
