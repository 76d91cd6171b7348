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
OSMTileIndex tileAt(double longitude, double latitude, unsigned zoom = 11) {
    const unsigned n = 1u << zoom;
    return tile(static_cast<uint32_t>(calcXTileCoord(longitude, n)), static_cast<uint32_t>(calcYTileCoord(latitude, n)),
                zoom);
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
        // Land polygons cannot tell where the rendered tiles show nothing: every tile holding land
        // north of 60 S has its own image, even in the middle of a desert.
        {"Sahara", 13.0, 23.0, kTileOwnImage},
        {"Siberia", 100.0, 62.0, kTileOwnImage},
        {"central Australia", 134.0, -25.0, kTileOwnImage},
        {"East Antarctica", 60.0, -80.0, kTileIce},
        {"near the South Pole", 0.0, -85.0, kTileIce},
        {"Strait of Gibraltar", -5.6, 35.95, kTileOwnImage},
        {"Helgoland", 7.885, 54.183, kTileOwnImage},
    };
    for (const Case& c : cases) EXPECT_EQ(getTileContent(tileAt(c.longitude, c.latitude)), c.content) << c.what;
}

// Inhabited inland places have their own image at every zoom from 4 to 11, so the map shows the
// tile images there and the area downloader fetches them; at no zoom are they plain land.
TEST(TileContentTable, InlandPlacesHaveTheirOwnImages) {
    struct Place {
        const char* what;
        double longitude, latitude;
    } places[] = {
        {"Frankfurt", 8.682, 50.111},      {"Paris", 2.352, 48.857},
        {"Munich", 11.576, 48.137},        {"Lake Constance", 9.40, 47.60},
        {"the demo flight's start", 10.02, 52.05},
    };
    for (const Place& p : places)
        for (unsigned z = 4; z <= 11; ++z)
            EXPECT_EQ(getTileContent(tileAt(p.longitude, p.latitude, z)), kTileOwnImage) << p.what << " zoom " << z;
    // Open ocean and the interior of Antarctica stay uniform at every zoom from 4.
    for (unsigned z = 4; z <= 11; ++z) {
        EXPECT_EQ(getTileContent(tileAt(-40.0, 45.0, z)), kTileWater) << "North Atlantic zoom " << z;
        EXPECT_EQ(getTileContent(tileAt(90.0, -80.0, z)), kTileIce) << "East Antarctica zoom " << z;
    }
}

// The tiles of each class per zoom, as the generator printed them when it wrote the table
// (tools/gen/tilecontent/README.md): no tile is uniform land.
TEST(TileContentTable, CountsPerClassAreTheGenerators) {
    const uint32_t expected[kTileContentLevels][4] = {
        {1, 0, 0, 0},          {4, 0, 0, 0},
        {16, 0, 0, 0},         {57, 3, 0, 4},
        {184, 43, 0, 29},      {550, 331, 0, 143},
        {1654, 1799, 0, 643},  {5265, 8398, 0, 2721},
        {17787, 36457, 0, 11292},      {63492, 152516, 0, 46136},
        {235759, 625836, 0, 186981},   {900894, 2539528, 0, 753882},
    };
    for (unsigned z = 0; z < kTileContentLevels; ++z) {
        uint32_t counts[4] = {0, 0, 0, 0};
        const uint32_t n = 1u << z;
        for (uint32_t y = 0; y < n; ++y)
            for (uint32_t x = 0; x < n; ++x) ++counts[getTileContent(tile(x, y, z))];
        for (unsigned c = 0; c < 4; ++c) EXPECT_EQ(counts[c], expected[z][c]) << "zoom " << z << " class " << c;
    }
}

}  // namespace
}  // namespace tilecontenttest
