#include <gtest/gtest.h>

#include <cstdint>

#include "map2d/tiles/TileContentTable.h"
#include "map2d/tiles/TileMath.h"

namespace tilecontenttest {
namespace {

OSMTileIndex tile(uint32_t x, uint32_t y, unsigned zoom) {
    OSMTileIndex t;
    t.x = x;
    t.y = y;
    t.zoom = static_cast<uint8_t>(zoom);
    return t;
}

// The zoom-11 tile under a position, by the program's own tile maths.
OSMTileIndex tileAt(double longitude, double latitude) {
    const unsigned n = 1u << 11;
    return tile(static_cast<uint32_t>(calcXTileCoord(longitude, n)), static_cast<uint32_t>(calcYTileCoord(latitude, n)),
                11);
}

const uint8_t* table() {
    return reinterpret_cast<const uint8_t*>(tileContentTableBytes);
}

// Every level ends in its two bytes of zero, and the single tile of zoom 0 uses only the first
// byte of its two; the literal's own terminating zero lies just past the table.
TEST(TileContentTable, LevelsEndInTwoZeroBytes) {
    EXPECT_EQ(sizeof(tileContentTableBytes), kTileContentTableSize + 1);
    EXPECT_EQ(table()[1], 0);
    for (unsigned z = 1; z < kTileContentLevels; ++z) {
        const size_t end = tileContentLevelOffset(z + 1);
        EXPECT_EQ(end - tileContentLevelOffset(z), (size_t{1} << (2 * z)) / 4 + 2) << z;
        EXPECT_EQ(table()[end - 2], 0) << z;
        EXPECT_EQ(table()[end - 1], 0) << z;
    }
}

// A coarse tile is uniform only where all four of its children are uniform in the same way, so
// the map never draws a plain texture over a place that has detail at a finer zoom.
TEST(TileContentTable, UniformTilesHaveUniformChildren) {
    size_t uniform = 0;
    for (unsigned z = 0; z + 1 < kTileContentLevels; ++z) {
        const uint32_t n = 1u << z;
        for (uint32_t y = 0; y < n; ++y) {
            for (uint32_t x = 0; x < n; ++x) {
                const uint8_t c = getTileContent(tile(x, y, z));
                if (c == kTileOwnImage) continue;
                ++uniform;
                for (uint32_t k = 0; k < 4; ++k) {
                    const OSMTileIndex child = tile(2 * x + (k & 1), 2 * y + (k >> 1), z + 1);
                    ASSERT_EQ(getTileContent(child), c) << tile(x, y, z) << " child " << child;
                }
            }
        }
    }
    EXPECT_GT(uniform, 100000u);
}

// Places whose nature no map disputes, looked up through the program's position-to-tile maths.
TEST(TileContentTable, KnownPlaces) {
    struct Case {
        const char* what;
        double longitude, latitude;
        uint8_t content;
    } cases[] = {
        {"mid Pacific", -140.0, 0.0, kTileWater},
        {"North Atlantic", -40.0, 45.0, kTileWater},
        {"Southern Ocean south of 60 S", -150.0, -62.0, kTileWater},
        {"Sahara", 13.0, 23.0, kTileLand},
        {"Siberia", 100.0, 62.0, kTileLand},
        {"central Australia", 134.0, -25.0, kTileLand},
        {"East Antarctica", 60.0, -80.0, kTileIce},
        {"near the South Pole", 0.0, -85.0, kTileIce},
        {"Strait of Gibraltar", -5.6, 35.95, kTileOwnImage},
        {"Helgoland", 7.885, 54.183, kTileOwnImage},
    };
    for (const Case& c : cases) EXPECT_EQ(getTileContent(tileAt(c.longitude, c.latitude)), c.content) << c.what;
}

}  // namespace
}  // namespace tilecontenttest
