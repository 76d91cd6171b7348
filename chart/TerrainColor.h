#pragma once
// The terrain colour ramp of the route height profile and other 2D terrain drawings: green low,
// brown, then light grey high, water blue at sea level, tinted red to yellow where the terrain
// comes within 183 m (600 ft) of the aircraft.
#include <SColor.h>

// Heights in metres. lowest and highest: the range being drawn. warningColours: tint by clearance;
// warningAlpha (with warningColours): only the tinted terrain stays visible.
irr::video::SColor calcTerrainColor(float ownAltitude, float height, float lowest, float highest, bool warningColours,
                                    bool warningAlpha);

// Whether the terrain is drawn by shaders (OpenGL); set by the terrain service at its start. Without
// shaders, terrain above the aircraft is tinted too.
void setTerrainShaderSupported(bool supported);
bool isTerrainShaderSupported();
