/*
 * Computes synthetic flights with known truth and the sensor readings a unit on board would give,
 * and writes them as CSV. A scenario becomes a list of segments that a flight path integrates; at
 * each sample the truth is derived from the path, and ideal readings from the truth. Sensor errors
 * are added last, so clean and disturbed traces share the same truth. World axes are x east, y up
 * and z north, and attitude matrices turn sensor axes into world axes. Samples and truth are
 * parallel lists with the same index.
 */
#include "tools/flighttrace/FlightTrace.h"

#include <cmath>
#include <cstdio>
#include <fstream>

#include "common/ChartPosition.h"
#include "common/Quaternion.h"
#include "common/flightMath.h"
#include "fusion/GeomagnetismHelpers.h"
#include "tools/flighttrace/FlightPath.h"

namespace flighttrace {

namespace {

using vec = irr::core::vector3d<double>;

constexpr double kDeg = kPi / 180.0;
constexpr double kEarthRadius = 6371000.0;

// Where and when every trace starts: near 52° N 10° E on 2026-06-20 at 10:00:00 UTC.
constexpr double kStartLatitude = 52.0;
constexpr double kStartLongitude = 10.0;
constexpr double kGroundAltitude = 150.0;
constexpr double kCruiseAltitude = 3000.0 * kMetresPerFoot;
constexpr int kYear = 26, kMonth = 6, kDay = 20;
// Counted from 1: 151 days to the end of May plus 20. It has to change together with the date
// above, as the decimal year is computed from it.
constexpr int kDayOfYear = 171;
constexpr int kStartSecondOfDay = 10 * 3600;

// The errors of a trace with errors (clean traces have none).
const vec kGyroBias(0.3 * kDeg, -0.2 * kDeg, 0.15 * kDeg);  // rad/s
constexpr double kGyroNoise = 0.05 * kDeg;                  // rad/s
constexpr double kAccelerometerNoise = 0.05;                // m/s²
const vec kHardIron(6.0, -4.0, 3.0);                        // µT
constexpr double kMagnetometerNoise = 0.3;                  // µT
constexpr double kPositionSigmaHorizontal = 2.0;            // m, first-order Gauss-Markov
constexpr double kPositionSigmaVertical = 3.0;              // m
constexpr double kPositionTau = 100.0;                      // s
constexpr double kSpeedNoise = 0.1;                         // kt
constexpr double kStaticPressureNoise = 0.05;               // hPa
constexpr double kTotalPressureNoise = 0.02;                // hPa

// Receivers hold the track below this ground speed, where it is noise.
constexpr double kTrackHoldSpeed = 2.0;  // kt

// The standard atmosphere.
constexpr double kStandardPressure = 1013.25;
constexpr double kGasConstantAir = 287.058;

// The default outage from -1 to -1 is an empty interval, so a scenario that sets none keeps its
// fixes throughout.
struct ScenarioSpec {
    std::vector<Segment> segments;
    double blend = 1.0;  // s either side of a boundary
    PathState start;
    double mountPitch = 0, mountRoll = 0;     // degrees, the sensor's attitude on the path
    double outageStart = -1, outageEnd = -1;  // s; no fix from start (inclusive) to end (exclusive)
};

// Turn rate in degrees per second of a coordinated turn at a bank and a speed.
double turnRateFor(double bankDeg, double knots) {
    // In a coordinated turn tan(bank) = speed x turn rate / gravity. For 15° at 100 kt (51.4 m/s)
    // this gives about 2.9° per second, a full circle in some 123 s.
    return kGravity * std::tan(bankDeg * kDeg) / (knots * kMetresPerSecondPerKnot) / kDeg;
}

// Roll-in at about 10°/s: the blend (2 x half-width) lasts bank / 10 s.
double rollInBlend(double bankDeg) {
    return bankDeg / 10.0 / 2.0;
}

// Starts from cruise altitude and heading north; the scenarios on the ground replace the altitude.
// Turn segments get their duration from the angle to fly divided by the turn rate, so the heading
// change stays exact if bank or speed is altered.
ScenarioSpec specFor(Scenario scenario) {
    ScenarioSpec s;
    s.start.latitude = kStartLatitude;
    s.start.longitude = kStartLongitude;
    s.start.altitude = kCruiseAltitude;
    switch (scenario) {
        case Scenario::Static:
            s.segments = {{120.0, 0, 0, 0}};
            s.start.heading = 75.0;
            s.start.altitude = kGroundAltitude;
            s.mountPitch = 3.0;
            s.mountRoll = -2.0;
            break;
        case Scenario::Accelerations: {
            const double speed = 60.0;
            // 60 kt is 30.9 m/s: about 20.6 s at 1.5 m/s², and 15.4 s of braking at 2 m/s². The
            // last segment fills the flight up to 100 s.
            const double accelerate = speed * kMetresPerSecondPerKnot / 1.5;
            const double brake = speed * kMetresPerSecondPerKnot / 2.0;
            s.segments = {{10.0, 0, 0, 0},
                          {accelerate, 0, 0, speed, true},
                          {10.0, 0, 0, speed},
                          {brake, 0, 0, 0, true},
                          {100.0 - 20.0 - accelerate - brake, 0, 0, 0}};
            s.start.heading = 75.0;
            s.start.altitude = kGroundAltitude;
            break;
        }
        case Scenario::Turn15: {
            const double rate = turnRateFor(15.0, 100.0);
            s.segments = {{20.0, 0, 0, 100.0}, {360.0 / rate, rate, 0, 100.0}, {20.0, 0, 0, 100.0}};
            s.blend = rollInBlend(15.0);
            break;
        }
        case Scenario::Turn30: {
            const double rate = turnRateFor(30.0, 100.0);
            // Two full circles; at about 6.3° per second they take some 114 s.
            s.segments = {{20.0, 0, 0, 100.0}, {720.0 / rate, rate, 0, 100.0}, {20.0, 0, 0, 100.0}};
            s.blend = rollInBlend(30.0);
            break;
        }
        case Scenario::ClimbingTurn: {
            const double rate = turnRateFor(15.0, 80.0);
            s.segments = {{20.0, 0, 0, 80.0}, {360.0 / rate, rate, 700.0, 80.0}, {20.0, 0, 0, 80.0}};
            s.blend = rollInBlend(15.0);
            break;
        }
        case Scenario::GnssOutage: {
            const double rate = turnRateFor(15.0, 100.0);
            s.segments = {{30.0, 0, 0, 100.0}, {180.0 / rate, rate, 0, 100.0}, {60.0, 0, 0, 100.0}};
            s.blend = rollInBlend(15.0);
            // The fix is lost where the turn begins and returns about 1.5 s before the turn of
            // some 61.5 s ends, so nearly the whole half circle is flown without one.
            s.outageStart = 30.0;
            s.outageEnd = 90.0;
            break;
        }
        case Scenario::LevelRotation:
            // Turns 450° on the spot. With no speed there is no centripetal acceleration, so the
            // attitude stays level.
            s.segments = {{150.0, 3.0, 0, 0}};
            s.start.altitude = kGroundAltitude;
            break;
    }
    return s;
}

// Used for lookups in both directions. A scenario without a row here cannot be chosen by name, and
// its own name comes back empty.
const struct {
    Scenario scenario;
    const char* name;
} kNames[] = {{Scenario::Static, "static"},
              {Scenario::Accelerations, "accelerations"},
              {Scenario::Turn15, "turn15"},
              {Scenario::Turn30, "turn30"},
              {Scenario::ClimbingTurn, "climbing-turn"},
              {Scenario::GnssOutage, "gnss-outage"},
              {Scenario::LevelRotation, "level-rotation"}};

vec normalised(const vec& v) {
    const double l = std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z);
    return l > 0 ? vec(v.X / l, v.Y / l, v.Z / l) : v;
}

// The truth at the path's present state: velocity and acceleration from the commanded values,
// the attitude with the nose along the path and the lift carrying the whole specific force.
Truth truthAt(const FlightPath& path, const ScenarioSpec& spec) {
    const PathState& p = path.state();
    Command rate;
    const Command c = path.getProfile().commandAt(p.time, &rate);
    const double v = c.airspeed * kMetresPerSecondPerKnot;
    const double vDot = rate.airspeed * kMetresPerSecondPerKnot;
    const double psi = p.heading * kDeg, psiDot = c.turnRate * kDeg;
    const double vs = c.verticalSpeed * kMetresPerFoot / 60.0, vsDot = rate.verticalSpeed * kMetresPerFoot / 60.0;
    const double s = std::sin(psi), co = std::cos(psi);
    Truth t;
    t.latitude = p.latitude;
    t.longitude = p.longitude;
    t.altitude = p.altitude;
    t.velocity = vec(v * s, vs, v * co);
    // The time derivative of the velocity: the change of speed along the track plus speed x turn
    // rate at right angles to it. Heading north in a right turn, the second part points east.
    t.acceleration = vec(vDot * s + v * psiDot * co, vsDot, vDot * co - v * psiDot * s);
    t.trueAirspeed = t.velocity.getLength();
    // At a standstill the velocity has no direction, so the nose follows the heading.
    const vec forward = v > 1e-6 ? normalised(t.velocity) : vec(s, 0, co);
    const vec force = t.acceleration + vec(0, kGravity, 0);
    // Taking the part along the nose out of the specific force leaves the lift direction, which
    // must be perpendicular to forward. With the turn rate from turnRateFor, this brings back the
    // bank that was asked for.
    const vec up = normalised(force - forward * force.dotProduct(forward));
    t.attitude = Matrix3x3(up, forward);
    // Multiplied from the right, the mounting angles act in the axes of the aircraft. The angles
    // are read after this step, so the truth is the sensor's attitude: 3° pitch and -2° roll in
    // the static scenario.
    if (spec.mountPitch != 0 || spec.mountRoll != 0)
        t.attitude = t.attitude * createPitchMatrix(-spec.mountPitch * kDeg) * createRollMatrix(-spec.mountRoll * kDeg);
    anglesFromAttitude(t.attitude, t.heading, t.pitch, t.roll);
    return t;
}

// The rotation vector of a rotation matrix (axis times angle, radians).
vec rotationVector(const Matrix3x3& m) {
    Quaternion q(m);
    // q and -q are the same rotation; a w of 0 or more selects the one with an angle of at most
    // half a turn.
    if (q.w < 0) q = Quaternion(-q.x, -q.y, -q.z, -q.w);
    const double n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    if (n == 0) return vec(0, 0, 0);
    // atan2 stays precise for the tiny rotations between two samples, where the arc cosine of a w
    // close to 1 would lose digits.
    const double angle = 2.0 * std::atan2(n, q.w);
    return vec(q.x, q.y, q.z) * (angle / n);
}

struct Field {
    vec earth;  // µT, x east, y up, z north
    double variation = 0, inclination = 0;
};

Field fieldAt(double latitude, double longitude, double altitude, double decimalYear) {
    const GeomagneticField f = calcGeomagneticField(ChartPosition{longitude, latitude}, altitude, decimalYear);
    Field out;
    // The model's down component changes sign because y points up, and the division by 1000 brings
    // the values to µT.
    out.earth = vec(f.east, -f.down, f.north) / 1000.0;
    out.variation = std::atan2(f.east, f.north) / kDeg;
    out.inclination = std::atan2(f.down, std::hypot(f.north, f.east)) / kDeg;
    return out;
}

// A first-order Gauss-Markov process sampled every second.
struct GaussMarkov {
    double sigma = 0, value = 0;
    // Starting with the full sigma gives the first fix the same spread as later ones.
    void start(NormalSource& n) { value = sigma * n.next(); }
    void step(NormalSource& n, double dt) {
        const double phi = std::exp(-dt / kPositionTau);
        // The factor on the new noise keeps the variance at sigma squared whatever the step. For 1
        // s, phi is 0.990 and the factor 0.141, so a sigma of 2 m moves by about 0.28 m per fix.
        value = phi * value + sigma * std::sqrt(1.0 - phi * phi) * n.next();
    }
};

void setTime(GPS_Data& fix, double time) {
    // Rounded to whole milliseconds first, so that all fields agree: 1.5 s gives 36001500 ms, or
    // 10:00:01.500. The date stays fixed, which relies on a trace ending before midnight.
    const long long ms = static_cast<long long>(kStartSecondOfDay) * 1000 + std::llround(time * 1000.0);
    const long long dayMs = ms % 86400000LL;
    fix.timeStamp = static_cast<uint32_t>(dayMs);
    fix.hour = static_cast<int32_t>(dayMs / 3600000);
    fix.minute = static_cast<int32_t>(dayMs / 60000 % 60);
    fix.second = static_cast<int32_t>(dayMs / 1000 % 60);
    fix.millisecond = static_cast<int32_t>(dayMs % 1000);
    fix.day = kDay;
    fix.month = kMonth;
    fix.year = kYear;
}

// Days from 1 January 1970 to a date of the Gregorian calendar.
int64_t daysSince1970(int year, int month, int day) {
    // Years are counted from March, which puts the leap day at the end. For 2026-06-20 the day of
    // the year is 111, the day of the era 9607, and the result 5 x 146097 + 9607 - 719468 = 20624.
    // The divisions round towards zero, so y must not be negative.
    const int y = month <= 2 ? year - 1 : year;
    const int era = y / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return static_cast<int64_t>(era) * 146097 + dayOfEra - 719468;
}

void appendNumber(std::string& out, double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, ",%.10g", v);
    out += buf;
}

}  // namespace

double NormalSource::uniform() {
    // The shift leaves 53 bits of a 64-bit draw, as many as a double holds exactly. Adding 1 moves
    // the range to above 0 and up to 1, so the logarithm in next() does not meet a zero.
    return (static_cast<double>(engine() >> 11) + 1.0) * (1.0 / 9007199254740992.0);
}

double NormalSource::next() {
    if (hasSpare) {
        hasSpare = false;
        return spare;
    }
    // The Box-Muller transform: two uniform numbers give two independent normal ones. The cosine
    // half is returned now and the sine half is kept for the next call.
    const double r = std::sqrt(-2.0 * std::log(uniform()));
    const double a = 2.0 * kPi * uniform();
    spare = r * std::sin(a);
    hasSpare = true;
    return r * std::cos(a);
}

bool scenarioFromName(const std::string& name, Scenario& scenario) {
    for (const auto& n : kNames)
        if (name == n.name) {
            scenario = n.scenario;
            return true;
        }
    return false;
}

const char* scenarioName(Scenario scenario) {
    for (const auto& n : kNames)
        if (n.scenario == scenario) return n.name;
    return "";
}

double scenarioDuration(Scenario scenario) {
    // The duration is the sum of the segments, so the blend passed here has no effect on it.
    return Profile(specFor(scenario).segments, 1.0, false).duration();
}

Matrix3x3 attitudeFromAngles(double heading, double pitch, double roll) {
    // Roll is applied first, then pitch, then heading. anglesFromAttitude is the inverse, so a
    // changed sign or order here has to be matched there.
    return createYawMatrix(heading * kDeg) * createPitchMatrix(-pitch * kDeg) * createRollMatrix(-roll * kDeg);
}

void anglesFromAttitude(const Matrix3x3& m, double& heading, double& pitch, double& roll) {
    const vec right = m.getColumn(0), up = m.getColumn(1), forward = m.getColumn(2);
    heading = std::atan2(forward.X, forward.Z) / kDeg;
    if (heading < 0) heading += 360.0;
    // Rounding can push the component slightly past 1, for which asin would return NaN.
    pitch = std::asin(forward.Y < -1 ? -1 : forward.Y > 1 ? 1 : forward.Y) / kDeg;
    roll = std::atan2(-right.Y, up.Y) / kDeg;
}

Matrix3x3 rotationFromVector(const vec& v) {
    const double angle = v.getLength();
    if (angle == 0) return Matrix3x3();
    return Quaternion().fromAngleAxis(v.X / angle, v.Y / angle, v.Z / angle, angle).toMatrix();
}

Trace generate(const Options& options) {
    Trace trace;
    trace.options = options;
    // An unusable rate gives a trace without samples in which just the options are filled in.
    if (!(options.rate > 0) || !std::isfinite(options.rate)) return trace;
    ScenarioSpec spec = specFor(options.scenario);
    if (std::isfinite(options.startHeading)) spec.start.heading = options.startHeading;
    if (std::isfinite(options.startAltitude)) spec.start.altitude = options.startAltitude;
    if (std::isfinite(options.startLongitude)) spec.start.longitude = options.startLongitude;
    const Profile profile(spec.segments, spec.blend, false);
    double duration = profile.duration();
    // The option can shorten a flight but not extend it; zero or a negative value keeps the full
    // length.
    if (options.duration > 0 && options.duration < duration) duration = options.duration;
    const double period = 1.0 / options.rate;
    // Divides the sample period into whole integration steps of at most 10 ms: 2 steps at 50 Hz, 4
    // of 8.3 ms at 30 Hz. A fractional number would be rounded in advance() and let the path drift
    // away from the sample times. The small subtraction stops a rounding error from adding a step.
    const double substeps = std::ceil(period / 0.01 - 1e-9);
    FlightPath path(profile, spec.start, nullptr, period / substeps);
    const auto count = static_cast<std::size_t>(std::floor(duration * options.rate + 1e-9));
    trace.decimalYear = 2000 + kYear + (kDayOfYear - 1 + kStartSecondOfDay / 86400.0) / 365.0;
    trace.startEpoch = daysSince1970(2000 + kYear, kMonth, kDay) * 86400 + kStartSecondOfDay;

    // Each sensor draws from its own stream, so switching the air data on leaves the noise of the
    // others unchanged. The factor 8 keeps neighbouring seeds apart: seed 1 uses 9 to 13, seed 2
    // uses 17 to 21.
    NormalSource gyroNoise(options.seed * 8 + 1), accelerometerNoise(options.seed * 8 + 2),
        magnetometerNoise(options.seed * 8 + 3), gnssNoise(options.seed * 8 + 4), airNoise(options.seed * 8 + 5);
    GaussMarkov east{kPositionSigmaHorizontal}, north{kPositionSigmaHorizontal}, up{kPositionSigmaVertical};
    if (options.errors) {
        east.start(gnssNoise);
        north.start(gnssNoise);
        up.start(gnssNoise);
    }

    trace.samples.reserve(count);
    trace.truth.reserve(count);
    Truth current = truthAt(path, spec);
    Field field = fieldAt(current.latitude, current.longitude, current.altitude, trace.decimalYear);
    trace.magneticVariation = field.variation;
    trace.magneticInclination = field.inclination;
    trace.fieldStrength = field.earth.getLength();
    trace.hardIron = options.errors ? kHardIron : vec(0, 0, 0);
    trace.gyroBias = options.errors ? kGyroBias : vec(0, 0, 0);
    GPS_Data fix;
    double heldTrack = current.heading;
    long long lastFixSecond = -1;
    for (std::size_t k = 0; k < count; ++k) {
        // The path runs one sample ahead: next is the truth at the end of the interval that starts
        // at current, and the gyro reading needs both.
        path.advance(period);
        const Truth next = truthAt(path, spec);
        Sample s;
        s.time = static_cast<double>(k) / options.rate;
        const Matrix3x3 toSensor = current.attitude.getTranspose();
        // The reading is the specific force with its sign reversed: level and at rest, the up axis
        // shows minus gravity. The magnetic reading below is reversed in the same way.
        s.acceleration = (toSensor * (current.acceleration + vec(0, kGravity, 0))) * -1.0;
        // The mean rate over the interval, in sensor axes. Integrated over one period it turns the
        // current attitude into the next, so a clean gyro adds no error of its own.
        s.gyro = rotationVector(toSensor * next.attitude) / period;
        const long long second = static_cast<long long>(std::floor(s.time + 1e-9));
        // The field is computed once per second of flight and held in between. This test must come
        // before lastFixSecond is updated below.
        if (second != lastFixSecond)
            field = fieldAt(current.latitude, current.longitude, current.altitude, trace.decimalYear);
        s.magnetic = (toSensor * field.earth) * -1.0;
        if (options.airData) {
            s.staticPressure = calcPressureFromAltitude(current.altitude, kStandardPressure);
            s.outsideTemperature = 15.0 - 0.0065 * current.altitude;
            // The ideal gas law, with hPa turned into Pa and °C into K. At 914 m and 100 kt the
            // density is about 1.12 kg/m³, which puts the total pressure some 14.8 hPa above the
            // static one.
            const double density = s.staticPressure * 100.0 / (kGasConstantAir * (s.outsideTemperature + 273.15));
            s.totalPressure = s.staticPressure + 0.5 * density * current.trueAirspeed * current.trueAirspeed / 100.0;
        }
        if (options.errors) {
            s.gyro += kGyroBias + vec(gyroNoise.next(), gyroNoise.next(), gyroNoise.next()) * kGyroNoise;
            s.acceleration += vec(accelerometerNoise.next(), accelerometerNoise.next(), accelerometerNoise.next()) *
                              kAccelerometerNoise;
            s.magnetic +=
                kHardIron +
                vec(magnetometerNoise.next(), magnetometerNoise.next(), magnetometerNoise.next()) * kMagnetometerNoise;
            if (options.airData) {
                s.staticPressure += airNoise.next() * kStaticPressureNoise;
                s.totalPressure += airNoise.next() * kTotalPressureNoise;
            }
        }
        if (second != lastFixSecond) {
            // The first fix uses the starting errors as they are. At sample rates below 1 Hz dt is
            // more than one second.
            if (options.errors && lastFixSecond >= 0) {
                const double dt = static_cast<double>(second - lastFixSecond);
                east.step(gnssNoise, dt);
                north.step(gnssNoise, dt);
                up.step(gnssNoise, dt);
            }
            lastFixSecond = second;
            s.hasFix = true;
            setTime(fix, s.time);
            const bool outage = s.time >= spec.outageStart && s.time < spec.outageEnd;
            // The fix is kept from one sample to the next, so during an outage its time runs on
            // while position, speed and track stay those of the last good fix. Quality, status and
            // fix type tell the two apart.
            if (outage) {
                fix.fixQuality = 0;
                fix.satellites = 2;
                fix.status = 0;
                fix.fixType = 1;
            } else {
                const double radius = kEarthRadius + current.altitude;
                // Converts metres of error to degrees: 2 m is about 0.000018° of latitude. A
                // degree of longitude is shorter by the cosine of the latitude, so the same error
                // gives a larger angle there.
                fix.latitude = current.latitude + (options.errors ? north.value : 0.0) / radius / kDeg;
                fix.longitude = current.longitude + (options.errors ? east.value : 0.0) /
                                                        (radius * std::cos(current.latitude * kDeg)) / kDeg;
                fix.altitude = current.altitude + (options.errors ? up.value : 0.0);
                double speed = std::hypot(current.velocity.X, current.velocity.Z) / kMetresPerSecondPerKnot;
                if (options.errors) speed += gnssNoise.next() * kSpeedNoise;
                if (speed < 0) speed = 0;
                // At low speed the last track is kept, starting with the initial heading. In the
                // level rotation the track therefore stays put while the heading turns.
                if (speed >= kTrackHoldSpeed) {
                    heldTrack = std::atan2(current.velocity.X, current.velocity.Z) / kDeg;
                    if (heldTrack < 0) heldTrack += 360.0;
                }
                fix.groundSpeed = speed;
                fix.groundTrack = heldTrack;
                fix.fixQuality = 1;
                fix.satellites = 10;
                fix.status = 1;
                fix.fixType = 3;
                fix.pdop = 1.6;
                fix.hdop = 0.9;
                fix.vdop = 1.3;
                fix.timeAvail = fix.positionAvail = fix.altitudeAvail = fix.dopAvail = fix.dateAvail = true;
                fix.speedAvail = fix.trackAvail = true;
            }
        }
        // Samples between fixes carry the latest one too; hasFix marks those where it is new.
        s.fix = fix;
        trace.samples.push_back(s);
        trace.truth.push_back(current);
        current = next;
    }
    return trace;
}

std::string toCsv(const Trace& trace) {
    // The column order must match the order in which the values are appended below.
    std::string out =
        "time,r00,r01,r02,r10,r11,r12,r20,r21,r22,latitude,longitude,altitude,vel_east,vel_up,vel_north,"
        "acc_east,acc_up,acc_north,tas_ms,heading,pitch,roll,accel_x,accel_y,accel_z,gyro_x,gyro_y,gyro_z,"
        "mag_x,mag_y,mag_z,static_hpa,total_hpa,oat_c,fix,fix_utc,fix_timestamp,fix_latitude,fix_longitude,"
        "fix_altitude,fix_quality,fix_satellites,fix_pdop,fix_status,fix_speed_kt,fix_track\n";
    out.reserve(out.size() + trace.samples.size() * 520);
    char buf[64];
    for (std::size_t k = 0; k < trace.samples.size(); ++k) {
        const Sample& s = trace.samples[k];
        const Truth& t = trace.truth[k];
        std::snprintf(buf, sizeof buf, "%.10g", s.time);
        out += buf;
        const Matrix3x3& m = t.attitude;
        for (double v : {m.m00,
                         m.m01,
                         m.m02,
                         m.m10,
                         m.m11,
                         m.m12,
                         m.m20,
                         m.m21,
                         m.m22,
                         t.latitude,
                         t.longitude,
                         t.altitude,
                         t.velocity.X,
                         t.velocity.Y,
                         t.velocity.Z,
                         t.acceleration.X,
                         t.acceleration.Y,
                         t.acceleration.Z,
                         t.trueAirspeed,
                         t.heading,
                         t.pitch,
                         t.roll,
                         s.acceleration.X,
                         s.acceleration.Y,
                         s.acceleration.Z,
                         s.gyro.X,
                         s.gyro.Y,
                         s.gyro.Z,
                         s.magnetic.X,
                         s.magnetic.Y,
                         s.magnetic.Z,
                         s.staticPressure,
                         s.totalPressure,
                         s.outsideTemperature})
            appendNumber(out, v);
        if (s.hasFix) {
            const GPS_Data& f = s.fix;
            std::snprintf(buf, sizeof buf, ",1,%02d:%02d:%02d.%03d,%u", f.hour, f.minute, f.second, f.millisecond,
                          f.timeStamp);
            out += buf;
            for (double v : {f.latitude, f.longitude, f.altitude}) appendNumber(out, v);
            std::snprintf(buf, sizeof buf, ",%d,%d", f.fixQuality, f.satellites);
            out += buf;
            appendNumber(out, f.pdop);
            std::snprintf(buf, sizeof buf, ",%d", f.status);
            out += buf;
            appendNumber(out, f.groundSpeed);
            appendNumber(out, f.groundTrack);
        } else {
            // Empty fields for the eleven columns after "fix" keep the row as wide as the header.
            out += ",0,,,,,,,,,,,";
        }
        out += '\n';
    }
    return out;
}

bool writeCsv(const Trace& trace, const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    const std::string text = toCsv(trace);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the buffer, so a write that fails at the very end, as on a full disk, still
    // shows in the stream state returned below.
    out.close();
    return static_cast<bool>(out);
}

}  // namespace flighttrace
