// The map tile index as a value: its one order, text form, parent, corners and image path.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <vector>

#include "chart/OSMTileIndex.h"

namespace {
OSMTileIndex tile(uint32_t x, uint32_t y, uint8_t zoom) {
    OSMTileIndex t;
    t.x = x;
    t.y = y;
    t.zoom = zoom;
    return t;
}
}  // namespace

TEST(OSMTileIndex, OneOrderZoomThenColumnThenRow) {
    // Ascending as the order says; the large column shows the comparison is unsigned.
    const std::vector<OSMTileIndex> ascending = {tile(5, 5, 0),       tile(0, 9, 1),  tile(1, 0, 1),
                                                 tile(1, 1, 1),       tile(0xFFFFFFFFu, 0, 1), tile(0, 0, 2)};
    for (size_t i = 0; i < ascending.size(); ++i)
        for (size_t j = 0; j < ascending.size(); ++j) {
            SCOPED_TRACE(testing::Message() << i << " vs " << j);
            const OSMTileIndex& a = ascending[i];
            const OSMTileIndex& b = ascending[j];
            EXPECT_EQ(a < b, i < j);
            EXPECT_EQ(a <= b, i <= j);
            EXPECT_EQ(a > b, i > j);
            EXPECT_EQ(a >= b, i >= j);
            EXPECT_EQ(a == b, i == j);
        }
    std::set<OSMTileIndex> set(ascending.rbegin(), ascending.rend());
    EXPECT_EQ(std::vector<OSMTileIndex>(set.begin(), set.end()), ascending);
}

TEST(OSMTileIndex, TextParentAndPath) {
    std::ostringstream text;
    text << tile(1073, 698, 11);
    EXPECT_EQ(text.str(), "x: 1073 y: 698 z: 11");  // the zoom as a number, nothing around it

    EXPECT_EQ(tile(1073, 698, 11).getParent(), tile(536, 349, 10));
    EXPECT_EQ(tile(1, 1, 1).getParent(), tile(0, 0, 0));
    EXPECT_EQ(tile(0, 0, 0).getParent(), tile(0, 0, 0));

    EXPECT_EQ(osmTileImagePath("/u/Images/", tile(1073, 698, 11)), "/u/Images/tiles/11/1073/698.png");
    EXPECT_EQ(osmTileImagePath("/u/Images/", tile(4000000000u, 0, 255)), "/u/Images/tiles/255/4000000000/0.png");
}

TEST(OSMTileIndex, CornersOfTheWebMercatorGrid) {
    // The Web-Mercator limit: atan(sinh(pi)) in degrees.
    const double limit = 85.05112877980659;
    ChartPosition nw = tile(0, 0, 0).getNWEdge(), se = tile(0, 0, 0).getSEEdge();
    EXPECT_DOUBLE_EQ(nw.longitude, -180.0);
    EXPECT_NEAR(nw.latitude, limit, 1e-8);
    EXPECT_DOUBLE_EQ(se.longitude, 180.0);
    EXPECT_NEAR(se.latitude, -limit, 1e-8);

    // The south-east corner is the next tile's north-west corner; zoom 1 meets at 0/0.
    EXPECT_DOUBLE_EQ(tile(0, 0, 1).getSEEdge().longitude, 0.0);
    EXPECT_NEAR(tile(0, 0, 1).getSEEdge().latitude, 0.0, 1e-9);
    const ChartPosition a = tile(1073, 698, 11).getSEEdge(), b = tile(1074, 699, 11).getNWEdge();
    EXPECT_EQ(a.longitude, b.longitude);
    EXPECT_EQ(a.latitude, b.latitude);
    // Tile 1073/698 of zoom 11: north-west corner at 8.61 E, 49.61 N (the OSM wiki formula).
    const ChartPosition m = tile(1073, 698, 11).getNWEdge();
    EXPECT_NEAR(m.longitude, 8.61328125, 1e-9);
    EXPECT_NEAR(m.latitude, 49.610709938, 1e-6);
}
