/*
 * Collects the numeric helpers behind the flight displays: airspeeds and altitudes from air
 * pressure, attitude angles from direction vectors, wind from two velocities, matrix conversion,
 * screen geometry and the glide-path frequency lookup. The functions keep no state and depend on
 * their arguments and the constants below. Pressures are in hPa, temperatures in Celsius,
 * altitudes in metres and angles in degrees. The pressure functions share one altitude formula, so
 * its constants must change together or the conversions stop undoing each other.
 */
#include "common/flightMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "common/DivWorkaround.h"
#include "common/mathUtils.h"

using irr::core::rect;
using irr::core::vector2df;
using irr::core::vector3df;

namespace {

constexpr double kSeaLevelDensity = 1.225;   // kg/m^3
constexpr double kGasConstantAir = 287.058;  // J/(kg K)
constexpr double kZeroCelsius = 273.15;
constexpr double kPaPerHPa = 100.0;
constexpr double kAltitudeScale = 44330.0;
constexpr double kBaroExponent = 5.255;
// The reciprocal of kBaroExponent; the two have to match for altitude and pressure to convert back
// and forth.
constexpr double kBaroExponentInverse = 0.19029495718363465;
constexpr double kStandardPressure = 1013.25;

// Ideal gas law, with hPa turned into Pa and Celsius into kelvin. 1013.25 hPa at 15 degrees gives
// 101325 / (288.15 * 287.058), about 1.225 kg/m^3.
inline double airDensity(double staticPressure, double airTemperature) {
    return staticPressure * kPaPerHPa / ((airTemperature + kZeroCelsius) * kGasConstantAir);
}

// float to int by truncation; NaN and values beyond the int range (a zero-sized source of the
// ratio) saturate instead of being undefined.
int truncToInt(float v) {
    // NaN is the one value that differs from itself.
    if (!(v == v)) return 0;
    // The limit is 2^31, because the largest int has no exact float form. -2^31 does fit an int,
    // so the lower test excludes it.
    if (v >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (v < -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

struct IlsPair {
    uint32_t localizerKHz;
    uint32_t glideSlopeKHz;
};

// Standard ILS localizer / glide-path channel pairing, ordered by localizer frequency.
constexpr IlsPair kIlsPairs[] = {
    {108100, 334700}, {108150, 334550}, {108300, 334100}, {108350, 333950}, {108500, 329900}, {108550, 329750},
    {108700, 330500}, {108750, 330350}, {108900, 329300}, {108950, 329150}, {109100, 331400}, {109150, 331250},
    {109300, 332000}, {109350, 331850}, {109500, 332600}, {109550, 332450}, {109700, 333200}, {109750, 333050},
    {109900, 333800}, {109950, 333650}, {110100, 334400}, {110150, 334250}, {110300, 335000}, {110350, 334850},
    {110500, 329600}, {110550, 329450}, {110700, 330200}, {110750, 330050}, {110900, 330800}, {110950, 330650},
    {111100, 331700}, {111150, 331550}, {111300, 332300}, {111350, 332150}, {111500, 332900}, {111550, 332750},
    {111700, 333500}, {111750, 333350}, {111900, 331100}, {111950, 330950},
};

}  // namespace

// Speed in m/s from the dynamic pressure, taking the air to have sea-level density. A difference
// of 10 hPa gives sqrt(2 * 1000 / 1.225), about 40.4. Without the first test a negative difference
// would reach the square root.
double calcIndicatedAirspeed(double totalPressure, double staticPressure) {
    if (totalPressure <= staticPressure) return 0.0;
    return std::sqrt(2.0 * (totalPressure - staticPressure) * kPaPerHPa / kSeaLevelDensity);
}

double calcTrueAirspeedFromPressure(double totalPressure, double staticPressure, double airTemperature) {
    if (totalPressure <= staticPressure) return 0.0;
    const double rho = airDensity(staticPressure, airTemperature);
    return std::sqrt(2.0 * (totalPressure - staticPressure) * kPaPerHPa / rho);
}

// Gives the same result as the pressure version: the factor swaps sea-level density for the actual
// one. At a quarter of sea-level density the true airspeed is twice the indicated one.
double calcTrueAirspeedFromIndicated(double indicatedAirspeed, double staticPressure, double airTemperature) {
    return indicatedAirspeed * std::sqrt(kSeaLevelDensity / airDensity(staticPressure, airTemperature));
}

// Equal pressures give 0, lower ones a positive altitude: 900 hPa against 1013.25 is about 989 m.
double calcAltitudeFromPressure(double pressure, double referencePressure) {
    return kAltitudeScale * (1.0 - std::pow(pressure / referencePressure, kBaroExponentInverse));
}

// Inverse of calcAltitudeFromPressure. The altitude must not exceed 44330 m, or the base turns
// negative and pow yields NaN.
double calcPressureFromAltitude(double altitude, double referencePressure) {
    return referencePressure * std::pow(1.0 - altitude / kAltitudeScale, kBaroExponent);
}

// Solves the same formula for the reference pressure: the one at which the given pressure belongs
// to the given altitude.
double calcSeaLevelPressure(double altitude, double pressure) {
    return pressure * std::pow(1.0 - altitude / kAltitudeScale, -kBaroExponent);
}

double convertPressureAltitude2MSL(double pressureAltitude, double qnh) {
    const double ratio = std::pow(1.0 - pressureAltitude / kAltitudeScale, kBaroExponent) * kStandardPressure / qnh;
    return kAltitudeScale * (1.0 - std::pow(ratio, kBaroExponentInverse));
}

double CalcIndicatedPitch(vector3df forward, vector3df up) {
    normaliseInPlace(forward);
    // Rounding can leave a unit vector's component just past 1, where acos would return NaN.
    const double s = clampUnit(forward.Y);
    const double pitch = 90.0 - std::acos(s) * kDegreesPerRadian;
    // The forward axis alone cannot tell upright from inverted flight. A forward.Y of 0.5 means 30
    // degrees upright and 150 inverted, so results run from -90 to 270.
    return up.Y < 0.0f ? 180.0 - pitch : pitch;
}

double CalcIndicatedRoll(vector3df forward, vector3df up) {
    normaliseInPlace(forward);
    normaliseInPlace(up);
    // Level direction at right angles to the forward axis: (0, 1, 0) x forward.
    vector3df right(forward.Z, 0.0f, -forward.X);
    normaliseInPlace(right);
    // Bank is the angle by which the up axis leans towards the level right direction: up (0.5,
    // 0.866, 0) with forward (0, 0, 1) gives 30 degrees.
    const double t = clampUnit(static_cast<double>(up.dotProduct(right)));
    const double bank = 90.0 - std::acos(t) * kDegreesPerRadian;
    // This product turns negative once the up axis points below the horizon, which carries the
    // bank past 90 degrees; flying level upside down gives 180.
    return static_cast<double>(right.dotProduct(up.crossProduct(forward))) < 0.0 ? 180.0 - bank : bank;
}

// Z counts as north and X as east. acos covers only 0 to 180, so a westward X mirrors the angle:
// (-1, 0, 0) gives 360 - 90 = 270.
double CalcHeading(vector3df forward, vector3df /*unused*/) {
    vector3df h(forward.X, 0.0f, forward.Z);
    normaliseInPlace(h);
    double heading = std::acos(clampUnit(h.Z)) * kDegreesPerRadian;
    if (h.X < 0.0f) heading = 360.0 - heading;
    return heading;
}

Matrix3x3 Matrix4x42Matrix3x3(const irr::core::matrix4& m) {
    const irr::f32* M = m.pointer();
    return Matrix3x3(M[0], M[4], M[8], M[1], M[5], M[9], M[2], M[6], M[10]);
}

// The element in row r, column c goes to index 4c + r, so m12 lands in M[9]. The elements not
// written keep their identity values, which means no translation.
irr::core::matrix4 Matrix3x32Matrix4x4(const Matrix3x3& m) {
    irr::core::matrix4 out;  // identity
    irr::f32* M = out.pointer();
    M[0] = static_cast<irr::f32>(m.m00);
    M[4] = static_cast<irr::f32>(m.m01);
    M[8] = static_cast<irr::f32>(m.m02);
    M[1] = static_cast<irr::f32>(m.m10);
    M[5] = static_cast<irr::f32>(m.m11);
    M[9] = static_cast<irr::f32>(m.m12);
    M[2] = static_cast<irr::f32>(m.m20);
    M[6] = static_cast<irr::f32>(m.m21);
    M[10] = static_cast<irr::f32>(m.m22);
    return out;
}

// Wind is the ground velocity minus the velocity through the air, split into north and east parts.
// Both speeds need the same unit, and heading and track the same north. The 180 degrees turn
// "blowing towards" into "coming from": heading and track 0 with airspeed 100 and ground speed 80
// give 20 from the north. In still air the speed is 0 and the direction has no meaning.
void calcWind(double& direction, double& speed, double heading, double airspeed, double track, double groundSpeed) {
    const double alpha = heading / kDegreesPerRadian;
    const double beta = track / kDegreesPerRadian;
    const double n = groundSpeed * std::cos(beta) - airspeed * std::cos(alpha);
    const double e = groundSpeed * std::sin(beta) - airspeed * std::sin(alpha);
    double d = std::fmod(std::atan2(e, n) * kDegreesPerRadian + 180.0, 360.0);
    if (d < 0.0) d += 360.0;
    direction = d;
    speed = std::sqrt(n * n + e * e);
}

// Bell curve scaled to a peak of 1 at x = 0, not to an area of 1; at x = sigma it is about 0.607.
// Sigma must not be 0.
double gauss(double x, double sigma) {
    const double q = x / sigma;
    return std::exp(-0.5 * q * q);
}

// Trims the longer side equally at both ends: 100 x 40 starting at 0 becomes 30 to 70 across.
// Integer halving makes the result square to within one pixel.
rect<irr::s32> makeQuadratic(const rect<irr::s32>& r) {
    const int w = r.LowerRightCorner.X - r.UpperLeftCorner.X;
    const int h = r.LowerRightCorner.Y - r.UpperLeftCorner.Y;
    const int m = std::min(w, h);
    const int dx = w / 2 - m / 2;
    const int dy = h / 2 - m / 2;
    return rect<irr::s32>(r.UpperLeftCorner.X + dx, r.UpperLeftCorner.Y + dy, r.LowerRightCorner.X - dx,
                          r.LowerRightCorner.Y - dy);
}

// Largest centred part with the given width-to-height ratio. 200 x 100 at 1.5 keeps its height and
// spans 25 to 175 across; 100 x 100 at 2 keeps its width and spans 25 to 75 down.
rect<irr::s32> makeXic(const rect<irr::s32>& r, float ratio) {
    const int x1 = r.UpperLeftCorner.X, y1 = r.UpperLeftCorner.Y;
    const int x2 = r.LowerRightCorner.X, y2 = r.LowerRightCorner.Y;
    const int w = x2 - x1;
    const int h = y2 - y1;
    const float wanted = static_cast<float>(h) * ratio;
    if (static_cast<float>(w) >= wanted) {
        const int cx = (x1 + x2) / 2;
        const int half = truncToInt(wanted * 0.5f);
        return rect<irr::s32>(cx - half, y1, cx + half, y2);
    }
    const int cy = (y1 + y2) / 2;
    const int half = truncToInt((static_cast<float>(w) / ratio) * 0.5f);
    return rect<irr::s32>(x1, cy - half, x2, cy + half);
}

// For each edge, the point must lie on the same side as the remaining corner, so the winding of
// the corners does not matter. Points on an edge and triangles without area fail the 0.0001 margin
// and give false.
bool isPointInTriangle(const vector2df& p, const vector2df& a, const vector2df& b, const vector2df& c) {
    // Both values of an edge must lie clearly on the same side.
    auto sameSide = [](float s1, float s2) {
        const double d1 = s1, d2 = s2;
        return (d1 >= 0.0001 && d2 >= 0.0001) || (d1 <= -0.0001 && d2 <= -0.0001);
    };
    const float abP = (p.X - a.X) * (b.Y - a.Y) - (b.X - a.X) * (p.Y - a.Y);
    const float abC = (c.X - a.X) * (b.Y - a.Y) - (b.X - a.X) * (c.Y - a.Y);
    if (!sameSide(abP, abC)) return false;
    const float bcP = (p.X - b.X) * (c.Y - b.Y) - (c.X - b.X) * (p.Y - b.Y);
    const float bcA = (a.X - b.X) * (c.Y - b.Y) - (c.X - b.X) * (a.Y - b.Y);
    if (!sameSide(bcP, bcA)) return false;
    const float caP = (p.X - c.X) * (a.Y - c.Y) - (a.X - c.X) * (p.Y - c.Y);
    const float caB = (b.X - c.X) * (a.Y - c.Y) - (a.X - c.X) * (b.Y - c.Y);
    return sameSide(caP, caB);
}

int ComputeOutCode(int x, int y, int xmin, int xmax, int ymin, int ymax) {
    int code = 0;
    if (x < xmin)
        code |= OUTCODE_LEFT;
    else if (x > xmax)
        code |= OUTCODE_RIGHT;
    if (y < ymin)
        code |= OUTCODE_BELOW;
    else if (y > ymax)
        code |= OUTCODE_ABOVE;
    return code;
}

// Moves the ends of the line onto the rectangle's border, one border per pass. On false the line
// misses the rectangle, and the ends may already have been moved.
bool clipline(int& x0, int& y0, int& x1, int& y1, int xmin, int xmax, int ymin, int ymax) {
    int code0 = ComputeOutCode(x0, y0, xmin, xmax, ymin, ymax);
    int code1 = ComputeOutCode(x1, y1, xmin, xmax, ymin, ymax);
    for (;;) {
        if ((code0 | code1) == 0) return true;
        // A shared bit means both ends lie beyond the same border. Past this test the ends differ
        // in the bit handled below, so its divisor cannot be 0.
        if ((code0 & code1) != 0) return false;
        const bool moveFirst = code0 != 0;
        const int out = moveFirst ? code0 : code1;
        // The products of screen coordinates far off screen exceed 32 bits; the intersection
        // itself lies between the ends and fits again.
        const int64_t X0 = x0, Y0 = y0, X1 = x1, Y1 = y1;
        int64_t x = 0, y = 0;
        // For (0, 0) to (10, 20) with ymax 10, x becomes 0 + 10 * 10 / 20 = 5 and the far end
        // moves to (5, 10).
        if (out & OUTCODE_ABOVE) {
            x = X0 + (ymax - Y0) * (X1 - X0) / (Y1 - Y0);
            y = ymax;
        } else if (out & OUTCODE_BELOW) {
            x = X0 + (X1 - X0) * (ymin - Y0) / (Y1 - Y0);
            y = ymin;
        } else if (out & OUTCODE_RIGHT) {
            y = Y0 + (xmax - X0) * (Y1 - Y0) / (X1 - X0);
            x = xmax;
        } else {
            y = Y0 + (Y1 - Y0) * (xmin - X0) / (X1 - X0);
            x = xmin;
        }
        if (moveFirst) {
            x0 = static_cast<int>(x);
            y0 = static_cast<int>(y);
            code0 = ComputeOutCode(x0, y0, xmin, xmax, ymin, ymax);
        } else {
            x1 = static_cast<int>(x);
            y1 = static_cast<int>(y);
            code1 = ComputeOutCode(x1, y1, xmin, xmax, ymin, ymax);
        }
    }
}

// Takes and returns Hz while the table holds kHz: 110300000 is looked up as 110300 and gives
// 335000000. A frequency that is not in the table gives 0.
uint64_t getGlideSlopeFrequency(uint64_t localizerHz) {
    const uint64_t kHz = divMod(localizerHz, uint64_t(1000), nullptr);
    for (const IlsPair& pair : kIlsPairs) {
        if (pair.localizerKHz == kHz) return uint64_t(pair.glideSlopeKHz) * 1000u;
    }
    return 0;
}
