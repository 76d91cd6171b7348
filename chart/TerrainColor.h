#pragma once
// The terrain colour ramp of the route height profile and other 2D terrain drawings: green low,
// brown, then light grey high, water blue at sea level, tinted red to yellow where the terrain
// comes within 183 m (600 ft) of the aircraft.
#include <SColor.h>

// Heights in metres. lowest and highest: the range being drawn. warningColours: tint by clearance;
// warningAlpha (with warningColours): only the tinted terrain stays visible.
irr::video::SColor calcTerrainColor(float ownAltitude, float height, float lowest, float highest, bool warningColours,
                                    bool warningAlpha);

// The same ramp set up once for one range, altitude and choice of tints, for drawings of many
// heights (a profile texture colours a quarter of a million pixels); gives the very colours of
// calcTerrainColor. The shader flag is read when the ramp is made.
class TerrainColorRamp {
public:
    TerrainColorRamp(float ownAltitude, float lowest, float highest, bool warningColours, bool warningAlpha);
    irr::video::SColor operator()(float height) const;

private:
    double ownAltitude, lowest, highest, range;
    double base, span;  // the near-flat ramp's reference, lowest - range, and highest minus it
    bool flat;          // range below 305 m
    double v, w;        // where green turns brown, and brown light grey, on the ramp
    bool warningColours, warningAlpha, shader;
};

// Whether the terrain is drawn by shaders (OpenGL); set by the terrain service at its start. Without
// shaders, terrain above the aircraft is tinted too.
void setTerrainShaderSupported(bool supported);
bool isTerrainShaderSupported();
