#pragma once
// Geodesy on a sphere and the local metric frame around a reference position.
//
// Local frame: x metres east, z metres north of the reference, y whatever the caller passes
// (a height or 0), copied through. Headings run clockwise from north (+z) towards east (+x).
// Earth-centred unit vectors: x = cos(lat)cos(lon), y = sin(lat), z = cos(lat)sin(lon); the
// polar axis is +y. Every function is pure and allocation-free.

#include <vector3d.h>

#include <cmath>
#include <cstdint>
#include <list>
#include <vector>

#include "common/ChartPosition.h"
#include "common/UnitConstants.h"

// Normalises in place, in the vector's own precision; a vector of length 0 stays as it is.
template <typename T>
inline void normaliseInPlace(irr::core::vector3d<T>& v) {
    const T sq = v.X * v.X + v.Y * v.Y + v.Z * v.Z;
    if (sq == T(0)) return;
    const T len = std::sqrt(sq);
    v.X /= len;
    v.Y /= len;
    v.Z /= len;
}

// Rounds to the nearest integer, halves away from zero (pixel positions, shown values).
inline int roundHalfAway(double v) {
    return v < 0.0 ? -static_cast<int>(0.5 - v) : static_cast<int>(v + 0.5);
}

// Clamps a cosine or sine before acos/asin so rounding cannot produce NaN.
inline double clampUnit(double v) {
    return v < -1.0 ? -1.0 : (v > 1.0 ? 1.0 : v);
}

// --- Local projection -------------------------------------------------------------------

// Local vector of `position` relative to `reference`. The position's longitude is taken on the
// turn of the circle nearest to the reference. halfWindow is in metres and must be > 0 (it only
// affects the longitude wrap and rounding).
irr::core::vector3d<irr::f64> ChartPosition2Vector3df64(const ChartPosition& reference, const ChartPosition& position,
                                                        double y, double halfWindow);
// The same with the fixed half window of 10000 m, in 32-bit floats.
irr::core::vector3df ChartPosition2Vector3df(const ChartPosition& reference, const ChartPosition& position, float y);

// Inverse projection (fixed half window of 10000 m); only x and z are used. The longitude is
// measured from the window's west edge in [0, 360) and is not normalised: it can exceed 360.
ChartPosition Vector3df642ChartPosition(const ChartPosition& reference, const irr::core::vector3d<irr::f64>& v);
ChartPosition Vector3df2ChartPosition(const ChartPosition& reference, const irr::core::vector3df& v);

// Corners of the square of `side` metres centred on `centre` (longitudes not normalised).
void calcRectangleAround(ChartPosition& northWest, ChartPosition& southEast, const ChartPosition& centre, double side);

// Extent of the positions in the local frame of the first one. area (m^2) is set to 0 first.
// No positions: false, corners untouched. One position: false, both corners set to it.
bool calculateBoundingBox(ChartPosition& northWest, ChartPosition& southEast, double& area,
                          const std::vector<ChartPosition>& positions);

// Mid-point, taken the shorter way round in longitude; longitude in [0, 360).
ChartPosition calcChartPositionCenter(const ChartPosition& a, const ChartPosition& b);

// Area in km^2 of the latitude/longitude rectangle running east from corner a to corner b.
double calcConstrainedArea(const ChartPosition& a, const ChartPosition& b);

// Sum of the distances (metres) between consecutive points; 0 for fewer than two points.
double calcPolyLineLength(const std::list<ChartPosition>& points);

namespace mathutils_detail {
// The projection with the fixed 10000 m window used by the area helpers.
irr::core::vector3d<irr::f64> projectFixed(const ChartPosition& reference, const ChartPosition& position);
}  // namespace mathutils_detail

// Area in m^2 enclosed by the closed polygon (shoelace rule in the local frame of the first
// point); either orientation; 0 for an empty sequence.
template <class Container>
double calcPolyLineArea(const Container& points) {
    if (points.empty()) return 0.0;
    const ChartPosition& reference = *points.begin();
    irr::core::vector3d<irr::f64> prev = mathutils_detail::projectFixed(reference, points.back());
    double sum = 0.0;
    for (const ChartPosition& p : points) {
        const irr::core::vector3d<irr::f64> cur = mathutils_detail::projectFixed(reference, p);
        sum += (prev.X + cur.X) * (prev.Z - cur.Z);
        prev = cur;
    }
    return (sum < 0 ? -sum : sum) * 0.5;
}
double calcPolyLineArea(const std::list<ChartPosition>& points);

// --- Unit vectors, courses and distances --------------------------------------------------

void calcVectorFromChartPositionf64(double longitude, double latitude, irr::core::vector3d<irr::f64>& out);
void calcVectorFromChartPosition(double longitude, double latitude, irr::core::vector3df& out);

// Direction of a vector of any length: longitude in [0, 360], latitude in [-90, 90].
// A vector shorter than 1e-8 gives latitude 0.
void calcChartPositionFromVector(const irr::core::vector3d<irr::f64>& v, double& longitude, double& latitude);
void calcChartPositionFromVector(const irr::core::vector3df& v, double& longitude, double& latitude);

// Initial great-circle course in degrees [0, 360] from `from` to `to` (vectors of any length).
double calcBearing(irr::core::vector3d<irr::f64> from, irr::core::vector3d<irr::f64> to);
double calcBearing(const irr::core::vector3df& from, const irr::core::vector3df& to);
// Great-circle distance in metres between the directions of two vectors.
double calcDistance(irr::core::vector3d<irr::f64> from, irr::core::vector3d<irr::f64> to);
double calcDistance(const irr::core::vector3df& from, const irr::core::vector3df& to);

// Course (degrees) and distance (metres) between positions; below a unit-sphere chord of
// 0.001 (about 6.4 km) they are taken in the local frame, where the great-circle formulas lose
// precision. Identical positions give course 90 and distance 0.
double calcBearing2(const ChartPosition& from, const ChartPosition& to);
double calcDistance2(const ChartPosition& from, const ChartPosition& to);
// The position `distance` metres from `from` along the great circle that starts with `course`
// (degrees clockwise from north), on the same sphere; its longitude in (-180, 180].
ChartPosition calcPositionAlongCourse(const ChartPosition& from, double course, double distance);

// --- Angles and time ----------------------------------------------------------------------

double Angle360(double a);     // [0, 360), and exactly 360 stays 360
double Angle0to360(double a);  // [0, 360)
double Angle180(double a);     // [-180, 180]; both ends are kept as given
// A longitude on the east-positive range (-180, 180] that receivers and records use; the local
// projection's inverse gives 0..360 and beyond.
double wrapLongitude(double longitude);
irr::core::vector3d<irr::f64> Angle180(const irr::core::vector3d<irr::f64>& angles);
double Latitudinize(double a);  // [-90, 90], reflected over the poles
// a - b folded once into [-180, 180] (valid for inputs in [0, 360)).
double AngleDiff(double a, double b);
// Unsigned difference of two headings in [0, 180] (valid for inputs in [0, 360)).
double headingDiff(double a, double b);
// Longitude relative to a reference, in [-180, 180].
double transformLongitude(double longitude, double reference);
double hlp_Flip(double a);  // 180 - a
// Interpolation on the circle; radians in, (-pi, pi] out.
double lerpAngle(double a, double b, double t);

// Milliseconds elapsed from `earlier` to `now`, both stamps of the 32-bit millisecond clock.
// Modular, so it stays right across the wrap of the stamp after 49.7 days.
uint32_t TimeDiff(uint32_t now, uint32_t earlier);
