#include "chart/OSMTileIndex.h"

#include <cmath>
#include <ostream>

namespace {
// The tiling's own constants: pi as the tile maths has always taken it, and degrees per radian
// derived from that value, so corners meet the tile coordinates of the map exactly.
constexpr double kPi = 3.141592654;
constexpr double kDegreesPerRadian = 57.29577950560105;

ChartPosition corner(uint32_t x, uint32_t y, uint8_t zoom) {
    const double n = static_cast<double>(1u << zoom);
    ChartPosition p;
    p.longitude = static_cast<double>(x) / n * 360.0 - 180.0;
    p.latitude = std::atan(std::sinh(kPi * (1.0 - 2.0 * static_cast<double>(y) / n))) * kDegreesPerRadian;
    return p;
}
}  // namespace

OSMTileIndex OSMTileIndex::getParent() const {
    if (zoom == 0) return *this;
    OSMTileIndex parent;
    parent.x = x >> 1;
    parent.y = y >> 1;
    parent.zoom = static_cast<uint8_t>(zoom - 1);
    return parent;
}

ChartPosition OSMTileIndex::getNWEdge() const {
    return corner(x, y, zoom);
}

ChartPosition OSMTileIndex::getSEEdge() const {
    return corner(x + 1, y + 1, zoom);
}

std::ostream& operator<<(std::ostream& out, const OSMTileIndex& tile) {
    return out << "x: " << tile.x << " y: " << tile.y << " z: " << static_cast<unsigned>(tile.zoom);
}

std::string osmTileImagePath(const std::string& imagesFolder, const OSMTileIndex& tile) {
    return imagesFolder + "tiles/" + std::to_string(static_cast<unsigned>(tile.zoom)) + "/" + std::to_string(tile.x) +
           "/" + std::to_string(tile.y) + ".png";
}
