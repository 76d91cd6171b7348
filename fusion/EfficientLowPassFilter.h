#pragma once
// First-order exponential low-pass over irregular time steps: after dt seconds the old value keeps
// the weight exp(-rate x dt), so a rate of ln 10 leaves a tenth of it after one second. The first
// update takes the input unchanged; an update not more than minStep after the last one changes
// nothing. A non-finite input or time is ignored, since a single NaN would otherwise stay in the
// value for good. The user sets rate, minStep and, where it matters before the first update,
// value; the fields are public for that.
#include <cmath>

namespace irr {
namespace core {
template <class T>
class vector3d;
}
}  // namespace irr

namespace lowpass_detail {
inline bool isFiniteValue(double v) {
    return std::isfinite(v);
}
template <class U>
bool isFiniteValue(const irr::core::vector3d<U>& v) {
    return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
}
}  // namespace lowpass_detail

template <class V, class T>
struct EfficientLowPassFilter {
    V value{};
    T time{};  // of the last update that changed the value
    bool started = false;
    T rate{};     // per second
    T minStep{};  // seconds

    EfficientLowPassFilter() = default;
    EfficientLowPassFilter(T rate, T minStep, V initialValue = V())
        : value(initialValue), rate(rate), minStep(minStep) {}

    void update(const V& input, T t) {
        if (!lowpass_detail::isFiniteValue(input) || !std::isfinite(t)) return;
        if (!started) {
            value = input;
            time = t;
            started = true;
            return;
        }
        const T dt = t - time;
        if (!(dt > minStep)) return;
        const T a = std::exp(-rate * dt);
        value = input * (T(1) - a) + value * a;
        time = t;
    }
};
