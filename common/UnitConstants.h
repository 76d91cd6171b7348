#pragma once
// The unit factors the program converts with, each written once. Stored data and shown figures
// were built on exactly these numbers: change none of them, not even towards a more precise one.

// Degrees per radian: 180 / 3.14159265359, a hair below the full-precision value.
constexpr double kDegreesPerRadian = 57.29577950560105;
// Radians per degree, for the places that multiply: 1 / kDegreesPerRadian, rounded to a double.
constexpr double kRadiansPerDegree = 0.017453292522222223;
static_assert(kRadiansPerDegree == 1.0 / kDegreesPerRadian, "the two angle factors belong together");

constexpr double kMetresPerFoot = 0.3048;
// The exact reciprocal. The unit converter's display tables use 3.2808 feet per metre instead,
// on purpose: see UnitConverter.cpp.
constexpr double kFeetPerMetre = 1.0 / kMetresPerFoot;
constexpr double kMetresPerNauticalMile = 1852.0;
// Metres per second in one knot, cut after nine decimals (1852 / 3600 is 0.51444…).
constexpr double kMetresPerSecondPerKnot = 0.514444444;
// The acceleration of one g in m/s², as the acceleration records count it.
constexpr double kGravity = 9.81;
