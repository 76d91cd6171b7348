#pragma once
// Air data of the standard atmosphere, attitude angles for display, matrix conversion, the wind
// triangle and small plane-geometry helpers. Angles in degrees, pressures in hPa, temperatures
// in degrees Celsius, altitudes in metres. Every function is pure.

#include <matrix4.h>
#include <rect.h>
#include <vector2d.h>
#include <vector3d.h>

#include <cstdint>

#include "common/Matrix3x3.h"

// --- Air data -----------------------------------------------------------------------------

// Airspeeds in m/s from pitot (total) and static pressure; 0 when total <= static.
double calcIndicatedAirspeed(double totalPressure, double staticPressure);
double calcTrueAirspeedFromPressure(double totalPressure, double staticPressure, double airTemperature);
// In the unit of the indicated airspeed.
double calcTrueAirspeedFromIndicated(double indicatedAirspeed, double staticPressure, double airTemperature);
double calcAltitudeFromPressure(double pressure, double referencePressure);
double calcPressureFromAltitude(double altitude, double referencePressure);
double calcSeaLevelPressure(double altitude, double pressure);
// Altitude above sea level at which the standard pressure of `pressureAltitude` is found under
// the given QNH.
double convertPressureAltitude2MSL(double pressureAltitude, double qnh);

// --- Attitude angles (world frame: x east, y up, z north) ----------------------------------

// Elevation of the forward axis; upright flight gives -90..90, inverted flight 90..270.
double CalcIndicatedPitch(irr::core::vector3df forward, irr::core::vector3df up);
// Bank of the up axis about the forward axis, positive with the right wing down.
double CalcIndicatedRoll(irr::core::vector3df forward, irr::core::vector3df up);
// Heading of the forward axis in [0, 360]; the second vector is not used. A vertical forward
// axis gives 90.
double CalcHeading(irr::core::vector3df forward, irr::core::vector3df unused);

// The engine matrix's upper-left 3x3 block, transposed into a rotation matrix, and back (the
// engine matrix gets no translation).
Matrix3x3 Matrix4x42Matrix3x3(const irr::core::matrix4& m);
irr::core::matrix4 Matrix3x32Matrix4x4(const Matrix3x3& m);

// --- Other helpers ------------------------------------------------------------------------

// Wind from heading/airspeed and track/ground speed: direction the wind comes from in [0, 360)
// and its speed in the unit of the speeds.
void calcWind(double& direction, double& speed, double heading, double airspeed, double track, double groundSpeed);
double gauss(double x, double sigma);

// The largest square centred in the rectangle.
irr::core::rect<irr::s32> makeQuadratic(const irr::core::rect<irr::s32>& r);
// The largest rectangle of width / height = ratio centred in the rectangle.
irr::core::rect<irr::s32> makeXic(const irr::core::rect<irr::s32>& r, float ratio);

// Strictly inside: points on an edge (within 0.0001) are outside; a degenerate triangle holds
// nothing.
bool isPointInTriangle(const irr::core::vector2df& p, const irr::core::vector2df& a, const irr::core::vector2df& b,
                       const irr::core::vector2df& c);

// Cohen-Sutherland out codes and clipping against [xmin, xmax] x [ymin, ymax].
enum : int { OUTCODE_LEFT = 1, OUTCODE_RIGHT = 2, OUTCODE_BELOW = 4, OUTCODE_ABOVE = 8 };
int ComputeOutCode(int x, int y, int xmin, int xmax, int ymin, int ymax);
// Clips the segment in place; true when a part of it lies in the rectangle.
bool clipline(int& x0, int& y0, int& x1, int& y1, int xmin, int xmax, int ymin, int ymax);

// Glide-path frequency (Hz) paired with an ILS localizer frequency (Hz) by the standard
// channel pairing; 0 for a frequency that is not a localizer channel.
uint64_t getGlideSlopeFrequency(uint64_t localizerHz);
