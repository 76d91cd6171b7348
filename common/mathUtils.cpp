/*
 * Converts between longitude/latitude, a flat metric frame around a reference position and
 * earth-centred unit vectors, and derives courses, distances, areas and wrapped angles from them.
 * The flat side rests on one linear projection and its inverse, which share the window constants
 * below and must change together. The spherical side turns positions into unit vectors and works
 * with dot and cross products. Course and distance between two positions choose between both sides
 * by how close the points are. Nothing is kept between calls.
 */
#include "common/mathUtils.h"

#include <cmath>

using irr::core::vector3d;
using irr::core::vector3df;
using vec64 = vector3d<irr::f64>;

namespace {

// 180 / 3.14159265359, used both ways so that projections and their inverses agree with the
// values stored by the rest of the system.
constexpr double kEarthRadius = 6371000.785;
// Length of one degree of latitude, kEarthRadius * pi / 180. The constants derived from it are
// written out, so a new radius means recomputing them all.
constexpr double kMetresPerDegree = 111194.940345393;
constexpr double kFixedHalfWindow = 10000.0;
// kFixedHalfWindow / kMetresPerDegree: 10000 m expressed in degrees of latitude. kFixedLat is the
// full window, twice this.
constexpr double kFixedHalfLat = 0.08993214951092257;
constexpr double kFixedLat = 0.17986429902184514;
constexpr double kPoleLimit = 89.9;
// cos(89.9 deg): keeps the east scale finite near the poles.
constexpr double kCosClamp = 0.0017453281610231236;
// Half width in degrees of longitude of the 10000 m window beyond the pole limit, kFixedHalfLat /
// kCosClamp; kClampLon is twice this.
constexpr double kClampHalfLon = 51.5273583038984;
constexpr double kClampLon = 103.0547166077968;
constexpr double kFlatChord = 0.001;
// Square of the earth radius in kilometres, so areas built on it come out in km^2 while the other
// lengths here are metres.
constexpr double kSquareKmPerSteradian = 40589651.00247062;

// One step into [-180, 180]; callers pass values already reduced by fmod.
inline double fold(double v) {
    // The strict comparisons leave both 180 and -180 as they are, so opposite directions keep the
    // sign they arrive with.
    if (v > 180.0) return v - 360.0;
    if (v < -180.0) return v + 360.0;
    return v;
}

inline double wrap360(double v) {
    // fmod keeps the sign of its dividend, so negative angles need the extra turn: -370 gives -10,
    // then 350.
    const double r = std::fmod(v, 360.0);
    return r < 0.0 ? r + 360.0 : r;
}

inline bool beyondPoleLimit(double latitude) {
    return latitude < -kPoleLimit || latitude > kPoleLimit;
}

inline double dot(const vec64& a, const vec64& b) {
    return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}

// The projection with the half widths g (degrees of longitude) and u (degrees of latitude)
// already known. The steps are kept in this order: the chart and terrain code stores results
// of exactly this arithmetic, so a shortcut would move points by rounding amounts.
vec64 project(const ChartPosition& reference, const ChartPosition& position, double y, double e, double g, double u) {
    // West edge of the window in [0, 360). The east edge is then raised by whole turns until it
    // lies beyond it, so a window across 0 degrees stays in one piece.
    const double west = wrap360(reference.longitude - g);
    double east = fold(std::fmod(reference.longitude + g, 360.0));
    while (east <= west) east += 360.0;
    // The position's longitude gains turns as long as that brings it nearer to this middle. On the
    // equator with reference 359.95 and position 0.05, the window is about 359.860 to 360.040, the
    // middle 359.95, and 0.05 becomes 360.05.
    const double middle = (west + east) * 0.5;
    double lon = wrap360(position.longitude);
    while (std::fabs(middle - lon) > std::fabs(middle - (lon + 360.0))) lon += 360.0;

    // Maps west to -e and east to +e without clamping, so positions outside the window get |x| >
    // e. Folding the offset turns a point just west of the window into a small negative offset
    // instead of nearly 360. In the example above, 0.190 / 0.180 * 20000 - 10000 gives about 11119
    // m, a tenth of a degree.
    const double x = fold(std::fmod(lon - west, 360.0)) / fold(std::fmod(east - west, 360.0)) * 2.0 * e - e;
    const double north = reference.latitude + u;
    const double south = reference.latitude - u;
    // The north edge maps to +e and the south edge to -e, linearly in latitude.
    const double z = e - (north - position.latitude) / (north - south) * 2.0 * e;
    return vec64(x, y, z);
}

// Length of a degree of longitude relative to a degree of latitude. Callers pass the reference's
// latitude, so east distances grow less accurate for positions far north or south of it.
double eastScale(double latitude) {
    return beyondPoleLimit(latitude) ? kCosClamp : std::cos(latitude / kDegreesPerRadian);
}

// Course and distance in the local frame of `from`, for points too close for the
// great-circle formulas.
void flatCourseAndDistance(const ChartPosition& from, const ChartPosition& to, double* course, double* distance) {
    // Uses the latitude of `from` for the east scale, so swapping the two points can change the
    // result slightly.
    vec64 v = mathutils_detail::projectFixed(from, to);
    v.Y = 0.0;
    const double len = std::sqrt(v.X * v.X + v.Z * v.Z);
    if (distance) *distance = len;
    if (course) {
        double z = v.Z;
        if (len != 0.0) z /= len;
        // acos covers 0 to 180, and a target to the west is mirrored: the offset (-3, 4) gives z =
        // 0.8, 36.87 degrees, then 323.13. With length 0, z stays 0, which is where the course of
        // 90 for identical points comes from.
        double c = std::acos(clampUnit(z)) * kDegreesPerRadian;
        if (v.X < 0.0) c = 360.0 - c;
        *course = c;
    }
}

// Unit vectors of both positions and whether they are close enough for the flat rule.
bool unitVectors(const ChartPosition& from, const ChartPosition& to, vec64& a, vec64& b) {
    // The vectors are filled and normalised whatever the result, because callers pass them on to
    // the great-circle formulas when it is false.
    calcVectorFromChartPositionf64(from.longitude, from.latitude, a);
    calcVectorFromChartPositionf64(to.longitude, to.latitude, b);
    normaliseInPlace(a);
    normaliseInPlace(b);
    const vec64 d = a - b;
    return std::sqrt(dot(d, d)) < kFlatChord;
}

}  // namespace

namespace mathutils_detail {
vec64 projectFixed(const ChartPosition& reference, const ChartPosition& position) {
    // The pole case takes the stored constant and must match the same branch in
    // Vector3df642ChartPosition, or converting there and back would shift longitudes.
    const double g = beyondPoleLimit(reference.latitude)
                         ? kClampHalfLon
                         : (2.0 * kFixedHalfWindow / eastScale(reference.latitude) / kMetresPerDegree) * 0.5;
    return project(reference, position, 0.0, kFixedHalfWindow, g, kFixedHalfLat);
}
}  // namespace mathutils_detail

vec64 ChartPosition2Vector3df64(const ChartPosition& reference, const ChartPosition& position, double y,
                                double halfWindow) {
    // The half window cancels out of the scale: it sets g and u here and multiplies again in
    // project.
    const double c = eastScale(reference.latitude);
    const double g = (2.0 * halfWindow / c / kMetresPerDegree) * 0.5;
    const double u = (2.0 * halfWindow / kMetresPerDegree) * 0.5;
    return project(reference, position, y, halfWindow, g, u);
}

vector3df ChartPosition2Vector3df(const ChartPosition& reference, const ChartPosition& position, float y) {
    vec64 v = mathutils_detail::projectFixed(reference, position);
    return vector3df(static_cast<float>(v.X), y, static_cast<float>(v.Z));
}

ChartPosition Vector3df642ChartPosition(const ChartPosition& reference, const vec64& v) {
    double width;
    double half;
    if (beyondPoleLimit(reference.latitude)) {
        width = kClampLon;
        half = kClampHalfLon;
    } else {
        // Same width as in projectFixed, so x = 0 lands on the reference's meridian. A reference
        // of -10 comes back as about 350, because the west edge is wrapped to [0, 360).
        width = 2.0 * kFixedHalfWindow / std::cos(reference.latitude / kDegreesPerRadian) / kMetresPerDegree;
        half = width * 0.5;
    }
    const double west = wrap360(reference.longitude - half);
    ChartPosition p;
    p.longitude = (kFixedHalfWindow + v.X) / (2.0 * kFixedHalfWindow) * width + west;
    p.latitude = (reference.latitude + kFixedHalfLat) - (kFixedHalfWindow - v.Z) / (2.0 * kFixedHalfWindow) * kFixedLat;
    return p;
}

ChartPosition Vector3df2ChartPosition(const ChartPosition& reference, const vector3df& v) {
    return Vector3df642ChartPosition(reference, vec64(v.X, v.Y, v.Z));
}

void calcRectangleAround(ChartPosition& northWest, ChartPosition& southEast, const ChartPosition& centre, double side) {
    const double h = side * 0.5;
    northWest = Vector3df642ChartPosition(centre, vec64(-h, 0.0, h));
    southEast = Vector3df642ChartPosition(centre, vec64(h, 0.0, -h));
}

bool calculateBoundingBox(ChartPosition& northWest, ChartPosition& southEast, double& area,
                          const std::vector<ChartPosition>& positions) {
    area = 0.0;
    if (positions.empty()) return false;
    const ChartPosition& first = positions.front();
    northWest = first;
    southEast = first;
    if (positions.size() == 1) return false;

    // The first position is the origin of the frame, so starting the extremes at 0 already counts
    // it and the loop can begin at the second.
    double minX = 0.0, maxX = 0.0, minZ = 0.0, maxZ = 0.0;
    for (size_t i = 1; i < positions.size(); ++i) {
        const ChartPosition& p = positions[i];
        const vec64 v = mathutils_detail::projectFixed(first, p);
        // Comparing local x rather than longitudes makes the box work across the 180 degree
        // meridian: 179 and -179 give west 179 and east -179. The corners copy input coordinates,
        // so they carry no projection rounding.
        if (v.X < minX) {
            minX = v.X;
            northWest.longitude = p.longitude;
        }
        if (v.Z > maxZ) {
            maxZ = v.Z;
            northWest.latitude = p.latitude;
        }
        if (v.X > maxX) {
            maxX = v.X;
            southEast.longitude = p.longitude;
        }
        if (v.Z < minZ) {
            minZ = v.Z;
            southEast.latitude = p.latitude;
        }
    }
    area = std::fabs(minZ - maxZ) * std::fabs(maxX - minX);
    return true;
}

ChartPosition calcChartPositionCenter(const ChartPosition& a, const ChartPosition& b) {
    // The signed shorter way from a to b: 350 and 10 give -340, folded to 20, so the centre is 0
    // and not 180. For longitudes exactly 180 apart, the order of the arguments decides the side.
    const double d = fold(std::fmod(b.longitude - a.longitude, 360.0));
    ChartPosition c;
    c.longitude = wrap360(a.longitude + d * 0.5);
    c.latitude = (a.latitude + b.latitude) * 0.5;
    return c;
}

double calcConstrainedArea(const ChartPosition& a, const ChartPosition& b) {
    const double west = std::fmod(a.longitude, 360.0);
    double east = std::fmod(b.longitude, 360.0);
    while (east < west) east += 360.0;
    // A band of a sphere has an area proportional to the difference of the sines of its latitudes.
    // The absolute value lets either corner be the northern one, while the longitudes stay
    // ordered: from 350 to 10 counts 20 degrees, from 10 to 350 counts 340.
    const double band = std::fabs(std::sin(a.latitude / kDegreesPerRadian) - std::sin(b.latitude / kDegreesPerRadian));
    return kSquareKmPerSteradian * band * ((east - west) / kDegreesPerRadian);
}

double calcPolyLineLength(const std::list<ChartPosition>& points) {
    double length = 0.0;
    const ChartPosition* prev = nullptr;
    for (const ChartPosition& p : points) {
        if (prev) length += calcDistance2(*prev, p);
        prev = &p;
    }
    return length;
}

double calcPolyLineArea(const std::list<ChartPosition>& points) {
    // The explicit template argument is essential: a plain call would pick this non-template
    // overload and recurse without end.
    return calcPolyLineArea<std::list<ChartPosition>>(points);
}

void calcVectorFromChartPositionf64(double longitude, double latitude, vec64& out) {
    const double lon = longitude / kDegreesPerRadian;
    const double lat = latitude / kDegreesPerRadian;
    const double sinLat = std::sin(lat), cosLat = std::cos(lat);
    const double sinLon = std::sin(lon), cosLon = std::cos(lon);
    out.X = cosLat * cosLon;
    out.Y = sinLat;
    out.Z = cosLat * sinLon;
}

void calcVectorFromChartPosition(double longitude, double latitude, vector3df& out) {
    vec64 v;
    calcVectorFromChartPositionf64(longitude, latitude, v);
    out.set(static_cast<float>(v.X), static_cast<float>(v.Y), static_cast<float>(v.Z));
}

void calcChartPositionFromVector(const vec64& v, double& longitude, double& latitude) {
    const double r = std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z);
    if (r < 1e-8) {
        latitude = 0.0;
    } else {
        const double s = v.Y / r;
        // Rounding can push the ratio to 1 or past it, where asin would give NaN, so the poles are
        // set directly.
        if (std::fabs(s) >= 1.0)
            latitude = s > 0.0 ? 90.0 : -90.0;
        else
            latitude = Latitudinize(std::asin(s) * kDegreesPerRadian);
    }
    // Distance from the polar axis. On the axis the longitude is undefined and 0 is used.
    const double h = std::sqrt(v.X * v.X + v.Z * v.Z);
    if (h < 1e-8) {
        longitude = 0.0;
    } else {
        const double c = v.X / h;
        if (std::fabs(c) >= 1.0)
            longitude = c > 0.0 ? 0.0 : 180.0;
        else
            longitude = std::acos(c) * kDegreesPerRadian;
    }
    // acos gives 0 to 180 only, and the sign of z picks the half: (0, 0, -2) gives 90, then 270. A
    // longitude of 0 with a slightly negative z becomes 360.
    if (v.Z < 0.0) longitude = 360.0 - longitude;
}

void calcChartPositionFromVector(const vector3df& v, double& longitude, double& latitude) {
    calcChartPositionFromVector(vec64(v.X, v.Y, v.Z), longitude, latitude);
}

// Projects the directions to the pole and to b onto the plane touching the sphere at a, then
// measures the angle between them. Taking the vectors by value keeps the caller's copies
// unnormalised. If either projection has length 0, as for equal vectors, the cosine is 0 and the
// result 90.
double calcBearing(vec64 a, vec64 b) {
    normaliseInPlace(a);
    normaliseInPlace(b);
    vec64 north = vec64(0.0, 1.0, 0.0) - a;
    north -= a * dot(north, a);
    normaliseInPlace(north);
    vec64 dir = b - a;
    dir -= a * dot(dir, a);
    normaliseInPlace(dir);
    const double f = std::acos(clampUnit(dot(north, dir))) * kDegreesPerRadian;
    // a x north points east, so a negative product means the target lies to the west and the angle
    // is mirrored into 180 to 360.
    return dot(dir, a.crossProduct(north)) >= 0.0 ? f : 360.0 - f;
}

double calcBearing(const vector3df& from, const vector3df& to) {
    return calcBearing(vec64(from.X, from.Y, from.Z), vec64(to.X, to.Y, to.Z));
}

double calcDistance(vec64 a, vec64 b) {
    normaliseInPlace(a);
    normaliseInPlace(b);
    // The cosine is nearly flat around 1, so short distances lose digits here; calcDistance2
    // avoids that for positions.
    return std::acos(clampUnit(dot(a, b))) * kEarthRadius;
}

double calcDistance(const vector3df& from, const vector3df& to) {
    return calcDistance(vec64(from.X, from.Y, from.Z), vec64(to.X, to.Y, to.Z));
}

double calcBearing2(const ChartPosition& from, const ChartPosition& to) {
    vec64 a, b;
    if (unitVectors(from, to, a, b)) {
        double course = 0.0;
        flatCourseAndDistance(from, to, &course, nullptr);
        return course;
    }
    return calcBearing(a, b);
}

double calcDistance2(const ChartPosition& from, const ChartPosition& to) {
    vec64 a, b;
    if (unitVectors(from, to, a, b)) {
        double distance = 0.0;
        flatCourseAndDistance(from, to, nullptr, &distance);
        return distance;
    }
    return calcDistance(a, b);
}

ChartPosition calcPositionAlongCourse(const ChartPosition& from, double course, double distance) {
    const double lat1 = from.latitude / kDegreesPerRadian;
    const double lon1 = from.longitude / kDegreesPerRadian;
    const double c = course / kDegreesPerRadian;
    const double d = distance / kEarthRadius;
    const double sinLat1 = std::sin(lat1), cosLat1 = std::cos(lat1);
    const double sinD = std::sin(d), cosD = std::cos(d);
    const double sinLat2 = clampUnit(sinLat1 * cosD + cosLat1 * sinD * std::cos(c));
    const double lat2 = std::asin(sinLat2);
    // atan2 keeps the quadrant, so paths longer than a quarter of the circle stay correct. From
    // 0/0 on course 90 over 111194.94 m, d is one degree, sinLat2 about 0, and the longitude comes
    // out as 1.
    const double lon2 = lon1 + std::atan2(std::sin(c) * sinD * cosLat1, cosD - sinLat1 * sinLat2);
    return ChartPosition{wrapLongitude(lon2 * kDegreesPerRadian), lat2 * kDegreesPerRadian};
}

double Angle360(double a) {
    // Must come before the wrap, which would turn 360 into 0; other multiples such as 720 still
    // become 0.
    if (a == 360.0) return 360.0;
    return wrap360(a);
}

double Angle0to360(double a) {
    return wrap360(a);
}

double Angle180(double a) {
    return fold(std::fmod(a, 360.0));
}

double wrapLongitude(double longitude) {
    double a = std::fmod(longitude, 360.0);
    if (a > 180.0) a -= 360.0;
    // The <= moves -180 to 180, giving that meridian a single value, unlike fold, which keeps
    // both.
    if (a <= -180.0) a += 360.0;
    return a;
}

vec64 Angle180(const vec64& angles) {
    return vec64(Angle180(angles.X), Angle180(angles.Y), Angle180(angles.Z));
}

double Latitudinize(double a) {
    const double b = fold(std::fmod(a, 360.0));
    // Going over a pole comes down the other side: 100 gives 80, and 190 folds to -170, then -10.
    // The matching half turn in longitude is left to the caller.
    if (b > 90.0) return 180.0 - b;
    if (b < -90.0) return -180.0 - b;
    return b;
}

double AngleDiff(double a, double b) {
    // Positive when a lies clockwise of b: 10 and 350 give -340, then 20.
    return fold(a - b);
}

double headingDiff(double a, double b) {
    const double d = std::fabs(a - b);
    return d > 180.0 ? 360.0 - d : d;
}

double transformLongitude(double longitude, double reference) {
    return fold(std::fmod(longitude - reference, 360.0));
}

double hlp_Flip(double a) {
    return 180.0 - a;
}

double lerpAngle(double a, double b, double t) {
    const double sinA = std::sin(a), cosA = std::cos(a);
    const double sinB = std::sin(b), cosB = std::cos(b);
    // Blends the two unit vectors, which takes the shorter way round but not at a constant rate:
    // from 0 to pi/2 at t = 0.25 gives about 0.32 rad, not 0.39. Opposite angles nearly cancel at
    // t = 0.5, leaving the direction to rounding.
    return std::atan2((1.0 - t) * sinA + t * sinB, (1.0 - t) * cosA + t * cosB);
}

uint32_t TimeDiff(uint32_t now, uint32_t earlier) {
    // Unsigned subtraction wraps: now 5 and earlier 4294967291 give 10. If `earlier` is really the
    // later stamp, the result is a huge number, not a negative one.
    return now - earlier;
}
