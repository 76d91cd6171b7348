#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "TileReferenceTable.h"
#include "map2d/tiles/TileMath.h"

namespace {

OSMTileIndex tile(uint32_t x, uint32_t y, unsigned zoom) {
    OSMTileIndex t;
    t.x = x;
    t.y = y;
    t.zoom = static_cast<uint8_t>(zoom);
    return t;
}

ChartPosition pos(double lon, double lat) {
    ChartPosition p;
    p.longitude = lon;
    p.latitude = lat;
    return p;
}

std::vector<OSMTileIndex> tilesOf(ChartPosition nw, ChartPosition se, unsigned maxZoom) {
    std::vector<OSMTileIndex> seen;
    runForEachTile([&seen](const OSMTileIndex& t) { seen.push_back(t); }, nw, se, maxZoom);
    return seen;
}

std::vector<OSMTileIndex> columnsByRows(unsigned zoom, std::vector<std::pair<uint32_t, uint32_t>> xy) {
    std::vector<OSMTileIndex> out;
    for (const auto& p : xy) out.push_back(tile(p.first, p.second, zoom));
    return out;
}

// Fractional tile coordinates against the full-precision slippy-map formulas; the tiling's pi
// differs from the true one by about 1e-10, which the tolerance allows for.
TEST(TileMath, CoordinatesMatchTheReferenceFormulas) {
    for (const auto& c : tileref::kCoords) {
        const unsigned n = 1u << c.zoom;
        SCOPED_TRACE(::testing::Message() << c.lon << ", " << c.lat << " zoom " << c.zoom);
        EXPECT_NEAR(calcXTileCoordDouble(c.lon, n), c.x, 1e-9 * n);
        EXPECT_NEAR(calcYTileCoordDouble(c.lat, n), c.y, 1e-9 * n);
        EXPECT_EQ(calcXTileCoord(c.lon, n), c.tx);
        EXPECT_EQ(calcYTileCoord(c.lat, n), c.ty);
    }
}

// The corners come from the tile index; they must agree with the reference and lie on the tile
// coordinates' own grid, or tiles would be drawn shifted against the chart.
TEST(TileMath, CornersMatchTheReferenceAndTheGrid) {
    for (const auto& c : tileref::kCorners) {
        const OSMTileIndex t = tile(c.x, c.y, c.zoom);
        SCOPED_TRACE(::testing::Message() << t);
        const ChartPosition nw = t.getNWEdge();
        const ChartPosition se = t.getSEEdge();
        EXPECT_NEAR(nw.longitude, c.west, 1e-9);
        EXPECT_NEAR(se.longitude, c.east, 1e-9);
        EXPECT_NEAR(nw.latitude, c.north, 1e-7);
        EXPECT_NEAR(se.latitude, c.south, 1e-7);
        const unsigned n = 1u << c.zoom;
        EXPECT_NEAR(calcXTileCoordDouble(nw.longitude, n), c.x, 1e-9 * n);
        EXPECT_NEAR(calcYTileCoordDouble(nw.latitude, n), c.y, 1e-9 * n);
        EXPECT_NEAR(calcYTileCoordDouble(se.latitude, n), c.y + 1.0, 1e-9 * n);
    }
}

TEST(TileMath, IntegerCoordinatesTruncateTowardZero) {
    struct Case {
        double value;
        bool latitude;
        unsigned n;
        int32_t expected;
    } cases[] = {
        {-190.0, false, 8, 0},   // -0.22 columns
        {-280.0, false, 8, -2},  // -2.2 columns
        {540.0, false, 8, 16},   // nothing is clamped
        {85.3, true, 1, 0},      // a hair north of the tiled world
        {89.0, true, 8, -2},     // -2.04 rows
        {-89.0, true, 8, 10},    // 10.04 rows
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.latitude ? calcYTileCoord(c.value, c.n) : calcXTileCoord(c.value, c.n), c.expected);
    }
}

// Covering tiles against the reference, in visiting order: column by column from the west, each
// column from the north; areas across the antimeridian and in the western hemisphere included.
TEST(TileMath, AreasVisitTheReferenceTilesInOrder) {
    for (const auto& a : tileref::kAreas) {
        SCOPED_TRACE(::testing::Message() << a.west << " .. " << a.east << " zoom " << a.zoom);
        std::vector<OSMTileIndex> atZoom;
        unsigned lastZoom = 0;
        for (const OSMTileIndex& t : tilesOf(pos(a.west, a.north), pos(a.east, a.south), a.zoom)) {
            EXPECT_GE(t.zoom, lastZoom);  // zoom 0 first, then 1, ...
            lastZoom = t.zoom;
            if (t.zoom == a.zoom) atZoom.push_back(t);
        }
        EXPECT_EQ(atZoom, columnsByRows(a.zoom, a.tiles));
    }
}

TEST(TileMath, AreaIterationEdges) {
    // Across the antimeridian at zoom 3: columns 7 and then 0.
    auto tiles = tilesOf(pos(170, 10), pos(-170, 5), 3);
    std::vector<uint32_t> columns;
    for (const auto& t : tiles)
        if (t.zoom == 3) columns.push_back(t.x);
    EXPECT_EQ(columns, (std::vector<uint32_t>{7, 0}));

    // At zoom 0 a range over two columns visits the one tile twice.
    EXPECT_EQ(tilesOf(pos(100, 10), pos(-100, -10), 0), (std::vector<OSMTileIndex>{tile(0, 0, 0), tile(0, 0, 0)}));

    // Areas reaching over the tiled world's latitude limit keep to its rows instead of wrapping
    // to the other pole.
    EXPECT_EQ(tilesOf(pos(1, 89.9), pos(2, 84), 3),
              (std::vector<OSMTileIndex>{tile(0, 0, 0), tile(1, 0, 1), tile(2, 0, 2), tile(4, 0, 3)}));
    EXPECT_EQ(tilesOf(pos(1, -84), pos(2, -90), 2),
              (std::vector<OSMTileIndex>{tile(0, 0, 0), tile(1, 1, 1), tile(2, 3, 2)}));
    // An area of unknown position visits nothing.
    EXPECT_TRUE(tilesOf(pos(NAN, 10), pos(2, 5), 4).empty());
}

TEST(TileMath, ThisAndParentsStopAboveZoomZero) {
    struct Case {
        OSMTileIndex start;
        std::vector<OSMTileIndex> visited;
    } cases[] = {
        {tile(5, 6, 3), {tile(5, 6, 3), tile(2, 3, 2), tile(1, 1, 1)}},
        {tile(0, 0, 0), {tile(0, 0, 0)}},
        {tile(1, 0, 1), {tile(1, 0, 1)}},
    };
    for (const auto& c : cases) {
        std::vector<OSMTileIndex> seen;
        runForThisAndParents([&seen](const OSMTileIndex& t) { seen.push_back(t); }, c.start);
        EXPECT_EQ(seen, c.visited) << c.start;
    }
}

TEST(TileMath, BestResolutionOfTheCentralEuropeView) {
    std::vector<OSMTileIndex> tiles{tile(9, 9, 9)};
    addBestResolutionTileIndices(tiles, pos(5, 55), pos(15, 45), 1280, 720, 18);
    ASSERT_EQ(tiles.size(), 36u);
    EXPECT_EQ(tiles.front(), tile(9, 9, 9));  // tiles already listed stay first
    std::vector<OSMTileIndex> expected{tile(9, 9, 9)};
    for (uint32_t x = 65; x <= 69; ++x)
        for (uint32_t y = 40; y <= 46; ++y) expected.push_back(tile(x, y, 7));
    EXPECT_EQ(tiles, expected);
}

TEST(TileMath, BestResolutionZoomChoice) {
    struct Case {
        const char* what;
        ChartPosition nw, se;
        double a, b;
        unsigned maxZoom;
        unsigned zoom;
    } cases[] = {
        {"no area", pos(5, 50), pos(5, 50), 1280, 720, 18, 0},
        {"north below south", pos(5, 40), pos(6, 50), 1280, 720, 18, 0},
        {"no pixels", pos(5, 50), pos(6, 49), 0, 720, 18, 0},
        {"fewer pixels than a tile, whole world", pos(-179.99, 89), pos(180, -89), 240, 250, 18, 0},
        {"whole world, 921,600 px", pos(-179.99, 89), pos(180, -89), 1280, 720, 18, 2},
        {"tiny view", pos(8.5, 47.5), pos(8.5001, 47.4999), 1280, 720, 11, 11},
        {"unknown position", pos(NAN, 47.5), pos(8.6, 47.4), 1280, 720, 11, 0},
    };
    for (const auto& c : cases) {
        std::vector<OSMTileIndex> tiles;
        addBestResolutionTileIndices(tiles, c.nw, c.se, c.a, c.b, c.maxZoom);
        for (const auto& t : tiles) EXPECT_EQ(t.zoom, c.zoom) << c.what;
        if (std::isfinite(c.nw.longitude)) {
            EXPECT_FALSE(tiles.empty()) << c.what;
        }
    }
}

TEST(TileContent, LevelOffsets) {
    const size_t expected[] = {0, 2, 5, 11, 29, 95, 353, 1379, 5477, 21863, 87401, 349547, 1398125};
    for (unsigned z = 0; z <= 12; ++z) EXPECT_EQ(tileContentLevelOffset(z), expected[z]) << z;
    EXPECT_EQ(tileContentLevelOffset(12), kTileContentTableSize);
}

// Two bits per tile, four tiles to a byte, the lowest linear index y * 2^z + x lowest.
TEST(TileContent, LookupFollowsTheTableLayout) {
    std::vector<uint8_t> table(kTileContentTableSize, 0);
    table[0] = kTileLand;                                // zoom 0's one tile
    table[tileContentLevelOffset(2) + 2] = 0x01u << 0;   // zoom 2, k = 8: (0, 2)
    table[tileContentLevelOffset(3) + 14] = 0xAA;        // zoom 3, k = 56..59: (0..3, 7)
    table[tileContentLevelOffset(11) + 1048575] = 0xC0;  // zoom 11, the last tile (2047, 2047)
    table[tileContentLevelOffset(7) + 0] = 0x3u << 6;    // zoom 7, k = 3: (3, 0)
    struct Case {
        OSMTileIndex t;
        uint8_t content;
    } cases[] = {
        {tile(0, 0, 0), kTileLand},     {tile(0, 2, 2), kTileWater},      {tile(1, 2, 2), kTileOwnImage},
        {tile(0, 1, 2), kTileOwnImage}, {tile(0, 7, 3), kTileLand},       {tile(3, 7, 3), kTileLand},
        {tile(4, 7, 3), kTileOwnImage}, {tile(2047, 2047, 11), kTileIce}, {tile(2046, 2047, 11), kTileOwnImage},
        {tile(3, 0, 7), kTileIce},      {tile(2, 0, 7), kTileOwnImage},
    };
    for (const auto& c : cases) EXPECT_EQ(tileContentIn(table.data(), table.size(), c.t), c.content) << c.t;

    // Zoom 12 and above are never in the table, whatever it holds; a table too short for a tile
    // gives class 0 instead of reading past its end.
    std::vector<uint8_t> full(kTileContentTableSize, 0xFF);
    EXPECT_EQ(tileContentIn(full.data(), full.size(), tile(0, 0, 12)), kTileOwnImage);
    EXPECT_EQ(tileContentIn(full.data(), full.size(), tile(5, 9, 17)), kTileOwnImage);
    EXPECT_EQ(tileContentIn(full.data(), full.size(), tile(2047, 2047, 11)), kTileIce);
    EXPECT_EQ(tileContentIn(full.data(), 1000, tile(0, 7, 3)), kTileIce);
    EXPECT_EQ(tileContentIn(full.data(), 1000, tile(0, 0, 7)), kTileOwnImage);
}

TEST(TileContent, BuiltInTableCoarseRowsHaveImages) {
    for (uint32_t x = 0; x < 2; ++x)
        for (uint32_t y = 0; y < 2; ++y) EXPECT_EQ(getTileContent(tile(x, y, 1)), kTileOwnImage);
    EXPECT_EQ(getTileContent(tile(0, 0, 0)), kTileOwnImage);
    EXPECT_EQ(getTileContent(tile(4000, 3000, 12)), kTileOwnImage);
}

}  // namespace
