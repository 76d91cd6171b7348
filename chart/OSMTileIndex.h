#pragma once
// The index of one map tile.
#include <cstdint>

struct OSMTileIndex {
    uint32_t x = 0;
    uint32_t y = 0;
    uint8_t zoom = 0;
    bool operator<(const OSMTileIndex& o) const {
        if (zoom != o.zoom) return zoom < o.zoom;
        if (x != o.x) return x < o.x;
        return y < o.y;
    }
};
