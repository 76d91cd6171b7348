#pragma once
// The kinematics shared by the synthetic flights: the demo recording's loop and the traces with
// known truth the attitude estimators are tested and measured on. A flight is a list of segments
// (turn rate, vertical speed, airspeed), blended into each other; heading, altitude and position
// follow by integration over a sphere, in still air with the path over the ground along the
// heading. Header only, so the demo recording's generator and its test can use it without a
// library of their own.
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace flighttrace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMetresPerFoot = 0.3048;
constexpr double kMetresPerSecondPerKnot = 1852.0 / 3600.0;

// One piece of a flight, held for duration seconds.
struct Segment {
    double duration;       // s
    double turnRate;       // degrees per second, positive turning right
    double verticalSpeed;  // ft/min
    double airspeed;       // knots (indicated or true, as the path's conversion says)
    // Set: the airspeed runs linearly from the previous segment's to this one's over the whole
    // segment (a constant along-track acceleration) instead of being blended at the boundaries.
    bool ramp = false;
};

// The commanded values at a moment, or their rates of change per second.
struct Command {
    double turnRate = 0, verticalSpeed = 0, airspeed = 0;
};

inline double smoothStep(double x) {
    return x <= 0 ? 0 : x >= 1 ? 1 : x * x * (3 - 2 * x);
}

// The derivative of smoothStep.
inline double smoothStepSlope(double x) {
    return x <= 0 || x >= 1 ? 0 : 6 * x * (1 - x);
}

// The segments in order. Changes between segments are blended over blendSeconds either side of
// the boundary; the blend is point-symmetric about the boundary, so it keeps every segment's
// heading and altitude change. A looping profile repeats (the last segment blends into the
// first); otherwise the first segment holds before the start and the last one after the end.
class Profile {
public:
    Profile(std::vector<Segment> segments, double blendSeconds, bool loop)
        : segments(std::move(segments)), blendSeconds(blendSeconds), loop(loop) {
        for (const Segment& s : this->segments) total += s.duration;
    }

    double duration() const { return total; }
    const std::vector<Segment>& list() const { return segments; }

    // The commanded values at time t (seconds since the start); rate, when given, receives their
    // rates of change.
    Command commandAt(double t, Command* rate = nullptr) const {
        const std::size_t n = segments.size();
        if (loop) {
            t = std::fmod(t, total);
            if (t < 0) t += total;
        }
        double start = 0;
        std::size_t i = 0;
        while (i + 1 < n && t >= start + segments[i].duration) start += segments[i++].duration;
        const double end = start + segments[i].duration;
        std::size_t from = i, to = i;
        double boundary = 0;
        if (t - start < blendSeconds && (loop || i > 0)) {
            from = (i + n - 1) % n;
            boundary = start;
        } else if (end - t < blendSeconds && (loop || i + 1 < n)) {
            to = (i + 1) % n;
            boundary = end;
        }
        const Command a = command(from), b = command(to);
        Command c = a;
        if (rate) *rate = Command{};
        if (from != to) {
            const double x = (t - boundary + blendSeconds) / (2 * blendSeconds);
            const double w = smoothStep(x);
            c = {a.turnRate + (b.turnRate - a.turnRate) * w, a.verticalSpeed + (b.verticalSpeed - a.verticalSpeed) * w,
                 a.airspeed + (b.airspeed - a.airspeed) * w};
            if (rate) {
                const double slope = smoothStepSlope(x) / (2 * blendSeconds);
                *rate = {(b.turnRate - a.turnRate) * slope, (b.verticalSpeed - a.verticalSpeed) * slope,
                         (b.airspeed - a.airspeed) * slope};
            }
        }
        // A ramp sets the airspeed on its own segment; its neighbours hold theirs up to it.
        const Segment& s = segments[i];
        if (s.ramp) {
            const double before = i > 0 || loop ? segments[(i + n - 1) % n].airspeed : s.airspeed;
            const double slope = s.duration > 0 ? (s.airspeed - before) / s.duration : 0.0;
            c.airspeed = before + slope * (t - start);
            if (c.airspeed < 0) c.airspeed = 0;
            if (rate) rate->airspeed = t >= start && t < end ? slope : 0.0;
        } else if (segments[from].ramp || segments[to].ramp) {
            c.airspeed = s.airspeed;
            if (rate) rate->airspeed = 0;
        }
        return c;
    }

private:
    Command command(std::size_t i) const {
        const Segment& s = segments[i];
        return {s.turnRate, s.verticalSpeed, s.airspeed};
    }

    std::vector<Segment> segments;
    double blendSeconds;
    bool loop;
    double total = 0;
};

// Where the path is: heading in degrees, altitude in metres, latitude and longitude in degrees.
struct PathState {
    double time = 0;  // s since the start
    double heading = 0;
    double altitude = 0;
    double latitude = 0, longitude = 0;
};

// Integrates a profile in fixed steps; each step takes the command of its middle.
class FlightPath {
public:
    // True airspeed in knots of the profile's airspeed at an altitude in metres; null when the
    // profile's airspeeds are true airspeeds already.
    using TrueAirspeed = double (*)(double airspeed, double altitude);

    FlightPath(Profile profile, const PathState& start, TrueAirspeed trueAirspeed, double step = 0.01)
        : profile(std::move(profile)), s(start), trueAirspeed(trueAirspeed), step(step) {}

    const PathState& state() const { return s; }
    const Profile& getProfile() const { return profile; }

    // Moves on by seconds, rounded to whole steps.
    void advance(double seconds) {
        const int steps = static_cast<int>(std::lround(seconds / step));
        for (int k = 0; k < steps; ++k) {
            const Command mid = profile.commandAt(s.time + step / 2);
            const double tas =
                (trueAirspeed ? trueAirspeed(mid.airspeed, s.altitude) : mid.airspeed) * kMetresPerSecondPerKnot;
            const double heading = s.heading + mid.turnRate * step / 2;
            const double north = tas * std::cos(heading * kPi / 180.0) * step;
            const double east = tas * std::sin(heading * kPi / 180.0) * step;
            const double earthRadius = 6371000.0 + s.altitude;
            s.latitude += north / earthRadius * 180.0 / kPi;
            s.longitude += east / (earthRadius * std::cos(s.latitude * kPi / 180.0)) * 180.0 / kPi;
            s.heading = std::fmod(s.heading + mid.turnRate * step + 360.0, 360.0);
            s.altitude += mid.verticalSpeed * kMetresPerFoot / 60.0 * step;
            s.time += step;
        }
    }

private:
    Profile profile;
    PathState s;
    TrueAirspeed trueAirspeed;
    double step;
};

}  // namespace flighttrace
