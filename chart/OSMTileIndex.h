#pragma once
// The index of one map tile of the Web-Mercator tiling: at zoom z the world is cut into 2^z x 2^z
// tiles, columns (x) counted eastwards from 180 W, rows (y) southwards from the northern edge.
// A plain value; x and y below 2^zoom make a valid index, but nothing enforces it.
#include <cstdint>
#include <iosfwd>
#include <string>

#include "common/ChartPosition.h"

struct OSMTileIndex {
    uint32_t x = 0;
    uint32_t y = 0;
    uint8_t zoom = 0;

    // One order for all comparisons: zoom, then x, then y, each unsigned. Ordered containers
    // of tiles (the tile texture cache, the tile store's sets) rely on it.
    bool operator<(const OSMTileIndex& o) const {
        if (zoom != o.zoom) return zoom < o.zoom;
        if (x != o.x) return x < o.x;
        return y < o.y;
    }
    bool operator==(const OSMTileIndex& o) const { return zoom == o.zoom && x == o.x && y == o.y; }
    bool operator>(const OSMTileIndex& o) const { return o < *this; }
    bool operator<=(const OSMTileIndex& o) const { return !(o < *this); }
    bool operator>=(const OSMTileIndex& o) const { return !(*this < o); }

    // The tile of the next coarser zoom that holds this one; a tile of zoom 0 is its own parent.
    OSMTileIndex getParent() const;
    // The north-west corner; the south-east corner is the north-west corner of (x + 1, y + 1).
    ChartPosition getNWEdge() const;
    ChartPosition getSEEdge() const;
};

// "x: 1073 y: 698 z: 11"
std::ostream& operator<<(std::ostream& out, const OSMTileIndex& tile);

// The tile's image in the tile store: imagesFolder + "tiles/" + zoom + "/" + x + "/" + y + ".png",
// plain decimals. imagesFolder ends in "/".
std::string osmTileImagePath(const std::string& imagesFolder, const OSMTileIndex& tile);
