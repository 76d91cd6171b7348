#pragma once
// Pieces the estimators share: the raw acceleration history and its time average, reading a
// sample list at a time, and the half rotation of a window. Internal to the estimators.
#include <vector3d.h>

#include <algorithm>
#include <deque>

#include "common/Matrix3x3.h"
#include "common/Quaternion.h"
#include "fusion/SampleList.h"

namespace estimators {

using Vec = irr::core::vector3d<double>;

// Degrees per radian as every estimator uses it: 180 / 3.141592654, not 180 / pi.
constexpr double kDegPerRad = 57.29577950560105;

// v scaled to unit length; a zero vector stays as it is.
inline Vec unitOrSame(Vec v) {
    const double len = v.getLength();
    if (len != 0.0) v /= len;
    return v;
}

struct AccSample {
    Vec value;
    double time;
};

// Raw sensor-frame accelerations, oldest first, at least a millisecond apart.
class AccHistory {
public:
    // Appends when the list is empty or t is at least 0.001 s after the newest sample, then drops
    // every sample older than t - keepSeconds.
    void add(const Vec& acc, double t, double keepSeconds) {
        if (samples.empty() || t - samples.back().time >= 0.001) samples.push_back({acc, t});
        while (!samples.empty() && samples.front().time < t - keepSeconds) samples.pop_front();
    }

    // Time average over [lo, hi] (hi > lo): the first sample at or after lo counts from lo, the
    // samples up to hi by trapezoids, the last one up to hi. The samples before lo are removed;
    // with consumeInside also each sample used after the first whose time is below hi. False,
    // with out unchanged, when no sample lies at or after lo.
    bool average(double lo, double hi, bool consumeInside, Vec& out) {
        while (!samples.empty() && samples.front().time < lo) samples.pop_front();
        if (samples.empty()) return false;
        AccSample prev = samples.front();
        Vec sum = prev.value * (prev.time - lo);
        size_t i = 1;
        while (i < samples.size() && samples[i].time <= hi) {
            const AccSample cur = samples[i];
            sum += (prev.value + cur.value) * 0.5 * (cur.time - prev.time);
            prev = cur;
            if (consumeInside && cur.time < hi) {
                samples.erase(samples.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
        sum += prev.value * (hi - prev.time);
        out = sum / (hi - lo);
        return true;
    }

    bool empty() const { return samples.empty(); }
    size_t size() const { return samples.size(); }
    const std::deque<AccSample>& getSamples() const { return samples; }

private:
    std::deque<AccSample> samples;
};

// A sample list's value at time x: linear between the two samples around x, extrapolated from
// the two newest past the end and from the two oldest before the start; a lone sample is the
// value everywhere. The times are strictly increasing, so the pair is found by bisection; it is
// the pair a walk from the oldest sample finds.
template <class V>
V valueAt(const SampleList<V, double>& list, double x) {
    const std::deque<double>& t = list.getTimes();
    const std::deque<V>& v = list.getValues();
    const size_t n = t.size();
    if (n == 0) return V();
    if (n == 1) return v[0];
    size_t k = static_cast<size_t>(std::upper_bound(t.begin() + 1, t.end(), x) - t.begin());
    if (k == n) k = n - 1;
    const double span = t[k] - t[k - 1];
    return v[k - 1] * ((t[k] - x) / span) + v[k] * ((x - t[k - 1]) / span);
}

// Half of the window's rotation D: the slerp from the identity to D at 0.5 (threshold 0.05).
inline void halfRotation(const Matrix3x3& d, Matrix3x3& h, Matrix3x3& ht) {
    Quaternion q(d);
    Quaternion half;
    half.slerp(Quaternion(), q, 0.5, 0.05);
    h = half.toMatrix();
    ht = h.getTranspose();
}

}  // namespace estimators
