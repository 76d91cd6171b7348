#pragma once
// The built-in content table of the map tiles of zoom 0 to 11 (layout in TileMath.h), generated
// from land polygons by tools/gen/tilecontent/. Read it through getTileContent.
#include "map2d/tiles/TileMath.h"

// One byte more than the table for the string literal's terminating zero.
extern const char tileContentTableBytes[kTileContentTableSize + 1];
