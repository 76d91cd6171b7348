#include "map2d/tiles/TileMath.h"

#include <cmath>
#include <limits>

#include "common/mathUtils.h"
#include "map2d/tiles/TileContentTable.h"

namespace {
// The tiling's own constants, the same as the tile corners of OSMTileIndex use, so a corner
// turned back into tile coordinates lands on the tile's edge: pi as the tile maths has always
// taken it, and kDegreesPerRadian (180 / that pi, common/UnitConstants.h).
constexpr double kPi = 3.141592654;
constexpr double kLn4 = 1.3862943611198906;
constexpr double kWorldSquareDegrees = 360.0 * 180.0;
constexpr double kPixelsPerTile = 256.0 * 256.0;
// 2^30 tiles per axis keeps every column of a normalised area (below 2.5 n) inside 32 bits.
constexpr unsigned kMaxIteratedZoom = 30;

struct Span {
    double west = 0;  // [0, 360)
    double east = 0;  // [west, west + 360)
    double north = 0;
    double south = 0;
};

Span normalise(const ChartPosition& northWest, const ChartPosition& southEast) {
    Span s;
    s.west = Angle0to360(northWest.longitude);
    s.east = Angle0to360(southEast.longitude);
    if (s.east < s.west) s.east += 360.0;
    s.north = northWest.latitude;
    s.south = southEast.latitude;
    return s;
}

// A row of the area, kept inside the tiled rows: north of the tiled world (a negative row) is the
// first row, south of it the last; masking such a row would wrap it to the far side of the world.
uint32_t rowInside(double row, uint32_t n) {
    if (!(row > 0.0)) return 0;  // also NaN
    if (row >= static_cast<double>(n)) return n - 1;
    return static_cast<uint32_t>(row);
}

// Columns of a normalised area lie in [n/2, 5n/2); a NaN longitude gives an empty range.
bool columnRange(const Span& s, uint32_t n, uint64_t& x0, uint64_t& x1) {
    const double w = calcXTileCoordDouble(s.west, n);
    const double e = calcXTileCoordDouble(s.east, n);
    if (!(w >= 0.0) || !(e >= 0.0)) return false;
    x0 = static_cast<uint64_t>(w);
    x1 = static_cast<uint64_t>(e);
    return true;
}

void runForEachTileClean(const TileCallback& callback, const Span& s, unsigned zoom) {
    const uint32_t n = 1u << zoom;
    const uint32_t mask = n - 1;
    uint64_t x0 = 0, x1 = 0;
    if (!columnRange(s, n, x0, x1)) return;
    const uint32_t y0 = rowInside(calcYTileCoordDouble(s.north, n), n);
    const uint32_t y1 = rowInside(calcYTileCoordDouble(s.south, n), n);
    OSMTileIndex tile;
    tile.zoom = static_cast<uint8_t>(zoom);
    for (uint64_t x = x0; x <= x1; ++x) {
        for (uint64_t y = y0; y <= y1; ++y) {
            tile.x = static_cast<uint32_t>(x) & mask;
            tile.y = static_cast<uint32_t>(y) & mask;
            callback(tile);
        }
    }
}

int32_t truncated(double v) {
    if (!(v > std::numeric_limits<int32_t>::min() && v < std::numeric_limits<int32_t>::max())) {
        if (v > 0) return std::numeric_limits<int32_t>::max();
        if (v < 0) return std::numeric_limits<int32_t>::min();
        return 0;  // NaN
    }
    return static_cast<int32_t>(v);
}
}  // namespace

double calcXTileCoordDouble(double longitude, unsigned tilesPerAxis) {
    return (longitude + 180.0) / 360.0 * static_cast<double>(tilesPerAxis);
}

double calcYTileCoordDouble(double latitude, unsigned tilesPerAxis) {
    const double phi = latitude / kDegreesPerRadian;
    return (1.0 - std::log(std::tan(phi) + 1.0 / std::cos(phi)) / kPi) * static_cast<double>(tilesPerAxis) * 0.5;
}

int32_t calcXTileCoord(double longitude, unsigned tilesPerAxis) {
    return truncated(calcXTileCoordDouble(longitude, tilesPerAxis));
}

int32_t calcYTileCoord(double latitude, unsigned tilesPerAxis) {
    return truncated(calcYTileCoordDouble(latitude, tilesPerAxis));
}

void runForEachTile(const TileCallback& callback, ChartPosition northWest, ChartPosition southEast, unsigned maxZoom) {
    const Span s = normalise(northWest, southEast);
    const unsigned last = maxZoom < kMaxIteratedZoom ? maxZoom : kMaxIteratedZoom;
    for (unsigned zoom = 0; zoom <= last; ++zoom) runForEachTileClean(callback, s, zoom);
}

void runForThisAndParents(const TileCallback& callback, OSMTileIndex tile) {
    callback(tile);
    while (tile.zoom > 0) {
        tile = tile.getParent();
        if (tile.zoom > 0) callback(tile);
    }
}

void addBestResolutionTileIndices(std::vector<OSMTileIndex>& tiles, ChartPosition northWest, ChartPosition southEast,
                                  double a, double b, unsigned maxZoom) {
    const Span s = normalise(northWest, southEast);
    double area = (s.east - s.west) * (s.north - s.south);
    if (area > kWorldSquareDegrees) area = kWorldSquareDegrees;
    unsigned zoom = 0;
    if (area > 0.0) {
        const double h = std::log(a * b * kWorldSquareDegrees / (kPixelsPerTile * area)) / kLn4;
        if (std::isfinite(h) && h > 0.0) {
            const double up = std::ceil(h);
            zoom = up >= static_cast<double>(maxZoom) ? maxZoom : static_cast<unsigned>(up);
        }
    }
    if (zoom > kMaxIteratedZoom) zoom = kMaxIteratedZoom;
    runForEachTileClean([&tiles](const OSMTileIndex& t) { tiles.push_back(t); }, s, zoom);
}

size_t tileContentLevelOffset(unsigned zoom) {
    size_t offset = 0;
    for (unsigned i = 0; i < zoom && i < kTileContentLevels; ++i) offset += ((size_t{1} << (2 * i)) / 4) + 2;
    return offset;
}

uint8_t tileContentIn(const uint8_t* table, size_t tableSize, const OSMTileIndex& tile) {
    if (table == nullptr || tile.zoom >= kTileContentLevels) return kTileOwnImage;
    const uint32_t k = (tile.y << tile.zoom) + tile.x;
    const size_t o = tileContentLevelOffset(tile.zoom) + (size_t{2} * k) / 8;
    if (o + 1 >= tableSize) return kTileOwnImage;
    const unsigned v = static_cast<unsigned>(table[o]) | (static_cast<unsigned>(table[o + 1]) << 8);
    return static_cast<uint8_t>((v >> ((2 * k) % 8)) & 3u);
}

uint8_t getTileContent(const OSMTileIndex& tile) {
    return tileContentIn(reinterpret_cast<const uint8_t*>(tileContentTableBytes), kTileContentTableSize, tile);
}
