#pragma once
// Geoid undulation N (ellipsoid height = height above mean sea level + N) from a built-in
// half-degree grid, bilinearly interpolated. Positions in degrees, heights in metres.

// N at a position; any longitude, latitudes beyond a pole are folded back.
double getInterpolatedUndulation(double longitude, double latitude);
// Height above mean sea level from a height above the WGS-84 ellipsoid.
double calcMSLFromWGS84Ellipsoid(double height, double longitude, double latitude);
// Height above the WGS-84 ellipsoid from a height above mean sea level.
double calcWGS84EllipsoidFromMSL(double height, double longitude, double latitude);
