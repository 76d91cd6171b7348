#pragma once
// The Web-Mercator tile maths of the map tiles: positions to fractional tile coordinates, the
// tiles covering an area (per zoom or over a range of zooms), a tile and its ancestors, the zoom
// that matches a view's pixel resolution, and the content class of a tile (own image, or
// uniformly water, land or ice).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "chart/OSMTileIndex.h"
#include "common/ChartPosition.h"

using TileCallback = std::function<void(const OSMTileIndex&)>;

// The second argument is the number of tiles per axis (2^zoom), not the zoom. Nothing is
// clamped: positions outside the tiled world give coordinates outside 0 .. n.
double calcXTileCoordDouble(double longitude, unsigned tilesPerAxis);
double calcYTileCoordDouble(double latitude, unsigned tilesPerAxis);
// The same, truncated toward zero (a column west of 180 W or a row north of the tiled world is
// negative).
int32_t calcXTileCoord(double longitude, unsigned tilesPerAxis);
int32_t calcYTileCoord(double latitude, unsigned tilesPerAxis);

// Calls the callback for every tile covering the rectangle, for each zoom from 0 to maxZoom in
// ascending order (within a zoom column by column from the west, each column from the north).
// An area whose east edge lies west of its west edge crosses the antimeridian.
void runForEachTile(const TileCallback& callback, ChartPosition northWest, ChartPosition southEast, unsigned maxZoom);

// The tile, then its ancestors down to zoom 1, finest first; the zoom-0 tile only when it is the
// start tile itself.
void runForThisAndParents(const TileCallback& callback, OSMTileIndex tile);

// Appends (never clears) the tiles covering the view at the smallest zoom whose tiles hold at
// least a * b pixels over the view, limited to 0 .. maxZoom.
void addBestResolutionTileIndices(std::vector<OSMTileIndex>& tiles, ChartPosition northWest, ChartPosition southEast,
                                  double a, double b, unsigned maxZoom);

// Content classes of a tile.
enum TileContent : uint8_t {
    kTileOwnImage = 0,
    kTileWater = 1,
    kTileLand = 2,
    kTileIce = 3,
};

// The content table of zooms 0 to 11: level z starts at tileContentLevelOffset(z) and holds
// floor(4^z / 4) bytes of two-bit classes (four tiles to a byte, the lowest linear index
// y * 2^z + x in the lowest bits) and two bytes of zero.
constexpr unsigned kTileContentLevels = 12;
constexpr size_t kTileContentTableSize = 1398125;
size_t tileContentLevelOffset(unsigned zoom);  // zoom 0 .. 12

// The class of a tile in the given table; 0 where the table does not reach (every tile of zoom
// 12 and above).
uint8_t tileContentIn(const uint8_t* table, size_t tableSize, const OSMTileIndex& tile);
// The class of a tile in the program's built-in table.
uint8_t getTileContent(const OSMTileIndex& tile);
