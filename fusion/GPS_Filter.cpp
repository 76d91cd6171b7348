/*
 * Smooths fixes over time, advances a fix's clock, and decides whether a fix is plausible. The
 * low-pass keeps a window of fixes and computes its means from it; its newest fix can be taken
 * back. The plausibility filter asks its subfilters in the order they were added and stops at the
 * first refusal. Both subfilters derive an acceleration from the new fix and the last two they
 * took, and a fix they refuse does not enter that history. The extended one also needs
 * accelerometer samples on the same clock.
 */
#include "fusion/GPS_Filter.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>

#include "common/ChartPosition.h"
#include "common/UnitConstants.h"
#include "common/flightMath.h"
#include "common/mathUtils.h"
#include "common/timing.h"
#include "core/Logger.h"

namespace {

using vec = irr::core::vector3d<double>;

// The 3.5 s after the last tested acceptance during which a fix may be held back.
constexpr uint32_t kDoubtMilliseconds = 3500;

}  // namespace

// ---- GPSLowPassFilter ------------------------------------------------------------------------

GPSLowPassFilter::GPSLowPassFilter(double sigma)
    : sigma(sigma), windowLength(static_cast<uint32_t>(static_cast<long>(3.0 * sigma * 1000.0))) {}

GPS_Data GPSLowPassFilter::filter(GPS_Data* input) {
    if (!input || input->timeStamp == current.timeStamp) return current;
    current = *input;
    // A time of day runs back at midnight. Keeping the old entries would make their unsigned ages
    // wrap to huge values.
    if (!window.empty() && input->timeStamp < window.back().timeStamp) {
        window.clear();
        if (logger) logger->log<std::string>("GPS Lowpass filter cleared.", 3, 0);
    }
    if (window.empty() || input->timeStamp != window.back().timeStamp) {
        // Track counts clockwise from north, so the sine gives east: 100 kt at 90° is 100 east and
        // 0 north.
        const double track = input->groundTrack / kDegreesPerRadian;
        window.emplace_back(input->timeStamp, input->longitude, input->latitude, input->altitude,
                            input->groundSpeed * std::sin(track), input->groundSpeed * std::cos(track));
    }
    // Overwrites only position, altitude, speed and track in current; time, quality and flags stay
    // those of the newest fix.
    recalculateLowPass();
    return current;
}

GPS_Data GPSLowPassFilter::popLast() {
    if (window.empty()) return current;
    window.pop_back();
    if (window.empty()) {
        current.timeStamp = 0;
        return current;
    }
    // Only the time stamp and the averaged values go back. Older fixes that had already aged out
    // of the window do not return.
    current.timeStamp = window.back().timeStamp;
    recalculateLowPass();
    return current;
}

void GPSLowPassFilter::recalculateLowPass() {
    if (window.empty()) return;
    const uint32_t newest = window.back().timeStamp;
    // The test keeps the unsigned subtraction from wrapping. With a 3000 ms window, newest 10000
    // gives limit 7000; newest 2000 gives 0, where a wrapped limit would empty the whole window.
    const uint32_t limit = windowLength < newest ? newest - windowLength : 0;
    vec position;
    double altitude = 0, east = 0, north = 0, weight = 0;
    for (auto it = window.begin(); it != window.end();) {
        if (it->timeStamp < limit) {
            it = window.erase(it);
            continue;
        }
        // The age goes in as seconds, like sigma. Dividing by the summed weight later cancels any
        // constant factor in the weights.
        const double w = gauss((newest - it->timeStamp) / 1000.0, sigma);
        vec unit;
        calcVectorFromChartPositionf64(it->longitude, it->latitude, unit);
        position += unit * w;
        altitude += w * it->altitude;
        east += w * it->eastVelocity;
        north += w * it->northVelocity;
        weight += w;
        ++it;
    }
    // Written as a negation so that a NaN weight also ends here, leaving current as it was.
    if (!(weight > 0)) return;
    double longitude = 0, latitude = 0;
    calcChartPositionFromVector(position / weight, longitude, latitude);
    // The sphere gives longitudes in [0, 360]; the fix keeps the receivers' east-positive range.
    if (longitude > 180.0) longitude -= 360.0;
    current.longitude = longitude;
    current.latitude = latitude;
    current.altitude = altitude / weight;
    east /= weight;
    north /= weight;
    // The speed is the length of the mean velocity, not the mean of the speeds: equally weighted
    // 10 kt east and 10 kt west give 0.
    current.groundSpeed = std::sqrt(east * east + north * north);
    // Without any motion in the window the velocity has no direction: atan2(0, 0) would make it
    // north. The record keeps the track it has (a receiver at rest holds its last one).
    if (east != 0.0 || north != 0.0) current.groundTrack = Angle0to360(std::atan2(east, north) * kDegreesPerRadian);
}

void extrapolateTime(GPS_Data& output, const GPS_Data& input, unsigned ms) {
    output.timeStamp = input.timeStamp + ms;
    // A fix without a time of day keeps its not-available values.
    if (input.hour < 0 || input.minute < 0 || input.second < 0 || input.millisecond < 0) {
        output.hour = input.hour;
        output.minute = input.minute;
        output.second = input.second;
        output.millisecond = input.millisecond;
        return;
    }
    // Each unit passes its overflow to the next. Adding 3725250 ms (1 h 2 min 5 s 250 ms) to
    // 23:58:57.900 gives 1150 ms, 63 s, 61 min and 25 h with the carries, so 01:01:03.150. Every
    // input field is read before its output is written, so both arguments may be the same record.
    const long long m = input.millisecond + static_cast<long long>(ms % 60000u % 1000u);
    output.millisecond = static_cast<int32_t>(m % 1000);
    long long carry = m / 1000;
    const long long s = input.second + static_cast<long long>(ms % 60000u / 1000u) + carry;
    output.second = static_cast<int32_t>(s % 60);
    carry = s / 60;
    const long long mi = input.minute + static_cast<long long>(ms % 3600000u / 60000u) + carry;
    output.minute = static_cast<int32_t>(mi % 60);
    carry = mi / 60;
    const long long h = input.hour + static_cast<long long>(ms / 3600000u) + carry;
    output.hour = static_cast<int32_t>(h % 24);
}

// ---- GPS_Filter ----------------------------------------------------------------------------

GPS_Filter::~GPS_Filter() {
    for (IGPS_Subfilter* f : subfilters) delete f;
}

void GPS_Filter::addSubFilter(IGPS_Subfilter* subfilter) {
    if (subfilter) subfilters.push_back(subfilter);
}

GPS_Filter::FilterResult GPS_Filter::filter(GPS_Data* fix, double time) {
    if (!fix) return REJECTED;
    if (!currentFix) currentFix = std::make_unique<GPS_Data>(*fix);
    // The very first fix ends here, as it was just copied. An unmoved fix is taken without asking
    // the subfilters, so their histories and acceptClock do not advance.
    if (fix->longitude == currentFix->longitude && fix->latitude == currentFix->latitude &&
        fix->altitude == currentFix->altitude) {
        *currentFix = *fix;
        return ACCEPTED;
    }
    if (fix->timeStamp == currentFix->timeStamp) return SAME_SAMPLE;
    // A refused fix offered again is not tested twice, since each test changes the subfilters'
    // state.
    if (fix->timeStamp == lastRejectedTimeStamp) return REJECTED;
    const auto now = static_cast<uint32_t>(getMilliSecs());
    for (IGPS_Subfilter* f : subfilters) {
        if (f->accept(time, fix)) continue;
        // Refusals do not move acceptClock, so the span runs from the last tested acceptance: a
        // fix refused 3499 ms after it is held back, one at 3500 ms is taken and restarts the
        // chain.
        if (TimeDiff(now, acceptClock) < kDoubtMilliseconds) {
            lastRejectedTimeStamp = fix->timeStamp;
            return REJECTED;
        }
        for (IGPS_Subfilter* g : subfilters) g->reset();
        break;
    }
    acceptClock = now;
    *currentFix = *fix;
    return ACCEPTED;
}

void GPS_Filter::reset() {
    currentFix.reset();
    acceptClock = 0;
    lastRejectedTimeStamp = 0;
    for (IGPS_Subfilter* f : subfilters) f->reset();
}

GPS_Filter::QualityRating GPS_Filter::getGPSQualityRating() {
    QualityRating rating = QUALITY_GOOD;
    for (IGPS_Subfilter* f : subfilters) {
        const QualityRating r = f->getGPSQualityRating();
        if (r < rating) rating = r;
    }
    return rating;
}

// ---- The subfilters' fix history -----------------------------------------------------------

void GPSFixHistory::shift(double time, const GPS_Data* fix) {
    // The older slot must be filled before the newer one is overwritten.
    beforePrevious = std::move(previous);
    beforePreviousAltitude = previousAltitude;
    beforePreviousTime = previousTime;
    previous = std::make_unique<std::pair<double, double>>(fix->longitude, fix->latitude);
    previousAltitude = fix->altitude;
    previousTime = time;
}

// Altitudes and times stay behind but go unused, because complete() is false until two more fixes
// are shifted in.
void GPSFixHistory::clear() {
    previous.reset();
    beforePrevious.reset();
}

// Call it only when complete() holds, as both stored positions are dereferenced. The result is the
// change between two mean velocities over the time between their interval midpoints. Fixes at 0, 1
// and 2 s and 0, 10 and 30 m east give 10 and 20 m/s, so 10 m/s².
bool GPSFixHistory::acceleration(double t, const GPS_Data* fix, vec& out) const {
    const double tmt0 = t - previousTime, t0mt1 = previousTime - beforePreviousTime;
    const double tmt = 0.5 * (t + previousTime) - 0.5 * (previousTime + beforePreviousTime);
    if (std::fabs(tmt0) <= 1e-8 || std::fabs(t0mt1) <= 1e-8 || std::fabs(tmt) <= 1e-8) return false;
    const ChartPosition here{fix->longitude, fix->latitude};
    // The new fix is the horizontal origin, which leaves only its altitude.
    const vec p(0, fix->altitude, 0);
    const vec a =
        ChartPosition2Vector3df64(here, ChartPosition{previous->first, previous->second}, previousAltitude, 10000.0);
    const vec b = ChartPosition2Vector3df64(here, ChartPosition{beforePrevious->first, beforePrevious->second},
                                            beforePreviousAltitude, 10000.0);
    out = ((p - a) / tmt0 - (a - b) / t0mt1) / tmt;
    return true;
}

// ---- Extended_Acceleration_Subfilter --------------------------------------------------------

Extended_Acceleration_Subfilter::Extended_Acceleration_Subfilter(double limit)
    : limit(limit), specificForce(vec(0, 0, 0), 0.0, nullptr, nullptr, 0.05, 1.0, false, 1.0) {}

void Extended_Acceleration_Subfilter::setRelativeAcceleration(vec acceleration, double time) {
    // Samples that run back or come within 1 ms of the newest are dropped; the integration in
    // accept relies on ascending times.
    if (imu.empty() || time >= imu.back().second + 0.001) imu.emplace_back(acceleration, time);
    while (!imu.empty() && imu.front().second < time - 60.0) imu.pop_front();
}

bool Extended_Acceleration_Subfilter::accept(double t, GPS_Data* fix) {
    if (!fix) return false;
    // Measured from the previous call, whether that fix was taken or refused.
    const double D = t - previousCallTime;
    previousCallTime = t;
    if (!history.complete()) {
        history.shift(t, fix);
        return true;
    }
    const double t0 = history.previousTime, t1 = history.beforePreviousTime;
    vec q;
    if (std::fabs(t - t1) <= 1e-8 || !history.acceleration(t, fix, q)) {
        std::printf("Time invalid: tmt0: %f, t0mt1: %f, tmt: %f, t-t1: %f, t: %f, t0: %f, t1: %f\n", t - t0, t0 - t1,
                    0.5 * (t + t0) - 0.5 * (t0 + t1), t - t1, t, t0, t1);
        rating = GPS_Filter::QUALITY_BAD;
        return false;
    }
    // At rest this has the length kGravity, and 2 m/s² upward gives kGravity + 2. Only lengths are
    // compared below, because the accelerometer reports in its own frame.
    const vec expected(-q.X, -q.Y - kGravity, -q.Z);
    // The sample goes in before the verdict so that the blurred value includes this fix.
    specificForce.addSample(expected, t);
    const bool taken = specificForce.getNewestTime() == t;
    vec G = specificForce.calcLastValueBlured();

    // The accelerometer's mean over the middle of the two fix intervals.
    double lo = 0.5 * (t0 + t1), hi = 0.5 * (t + t0);
    const double keepFrom = hi;
    if (lo > hi) std::swap(lo, hi);
    // Stands in as the measured value when no accelerometer sample is left to average.
    double m = kGravity;
    if (hi > lo + 1e-8) {
        auto it = imu.begin();
        while (it != imu.end() && it->second < lo) it = it->second < keepFrom ? imu.erase(it) : std::next(it);
        if (it != imu.end()) {
            // Trapezoids between samples, with the outer samples held to the edges. From 1.0 to
            // 2.0 s with samples at 1.2 and 1.8, the parts last 0.2, 0.6 and 0.2 s and both
            // samples weigh half. A lone sample gives just its own length.
            vec integral = it->first * (it->second - lo);
            auto last = it;
            for (auto next = std::next(it); next != imu.end() && next->second <= hi; ++next) {
                integral += (last->first + next->first) * 0.5 * (next->second - last->second);
                last = next;
            }
            integral += last->first * (hi - last->second);
            m = integral.getLength() / (hi - lo);
            // The entries passed are not needed by the next interval, which starts where this ends.
            for (auto e = imu.begin(); e != imu.end() && e->second < keepFrom;) {
                // Compared before erasing, because erasing last invalidates it.
                const bool end = e == last;
                e = imu.erase(e);
                if (end) break;
            }
        }
    }

    const double L = G.getLength();
    const double M = std::fabs(L - m);
    // A position error grows with the inverse square of the period when turned into an
    // acceleration. A limit of 9.81 allows 9.81 m/s² at 1 s but 245.25 at 0.2 s.
    const double allowed = D > 0 ? limit / (D * D) : std::numeric_limits<double>::infinity();
    if (M <= allowed) {
        if (L != 0) G /= L;
        // So short a vector gives no dependable direction: the fix is taken, but the rating and
        // reference direction stay.
        if (L < kGravity / 4.0) {
            history.shift(t, fix);
            return true;
        }
        if (previousDirection) {
            const double c = previousDirection->dotProduct(G);
            // Rounding can push the product of two unit vectors just past 1, where acos would
            // return NaN.
            if (c < -1 || c > 1) {
                rating = GPS_Filter::QUALITY_GOOD;
            } else {
                // The absolute value treats opposite directions as equal: -0.9 gives about 26° and
                // rates good, 0.5 gives 60° and rates medium.
                const double angle = std::acos(std::fabs(c)) * kDegreesPerRadian;
                rating = angle < 60.0 ? GPS_Filter::QUALITY_GOOD : GPS_Filter::QUALITY_MEDIUM;
            }
        }
        previousDirection = std::make_unique<vec>(G);
        previousDirectionTime = t;
        history.shift(t, fix);
        return true;
    }
    std::cout << "Acceleration difference too high: " << M << " m/s^2, allowed:" << allowed << " m/s^2 gpsPeriod:" << D
              << std::endl;
    // Only a sample this fix added is taken back (one within 0.05 s of the newest was never taken).
    if (taken) specificForce.popLastSample();
    rating = GPS_Filter::QUALITY_BAD;
    return false;
}

void Extended_Acceleration_Subfilter::reset() {
    // The next two tested fixes pass unchecked while the history refills; accelerometer samples
    // and the rating are kept.
    history.clear();
    previousDirection.reset();
}

// ---- Acceleration_Subfilter -----------------------------------------------------------------

Acceleration_Subfilter::Acceleration_Subfilter(double maxAcceleration, double maxVerticalAcceleration)
    : maxAcceleration(maxAcceleration), maxVerticalAcceleration(maxVerticalAcceleration) {}

bool Acceleration_Subfilter::accept(double t, GPS_Data* fix) {
    if (!fix) return false;
    if (!history.complete()) {
        history.shift(t, fix);
        return true;
    }
    vec q;
    if (!history.acceleration(t, fix, q)) {
        rating = GPS_Filter::QUALITY_BAD;
        return false;
    }
    const bool ok = q.getLength() <= maxAcceleration && std::fabs(q.Y) < maxVerticalAcceleration;
    if (hasPreviousAcceleration) {
        vec u = q - vec(0, kGravity, 0), w = previousAcceleration - vec(0, kGravity, 0);
        if (u.getLength() != 0) u /= u.getLength();
        if (w.getLength() != 0) w /= w.getLength();
        // A product of -0.5 means 120° apart. A zero vector stays zero above, gives 0 and passes.
        if (u.dotProduct(w) <= -0.5) {
            rating = GPS_Filter::QUALITY_BAD;
            return false;
        }
    }
    // Stored before the bounds decide, so a fix beyond them still serves as the reference for the
    // next turn test.
    previousAcceleration = q;
    hasPreviousAcceleration = true;
    if (!ok) {
        rating = GPS_Filter::QUALITY_BAD;
        return false;
    }
    history.shift(t, fix);
    return true;
}

void Acceleration_Subfilter::reset() {
    history.clear();
}
