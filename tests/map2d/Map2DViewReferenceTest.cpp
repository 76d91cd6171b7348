// The map's view transform against an independent reference (view_reference.py, its output
// committed as ViewReferenceTable.h): views across the 180 degree meridian, the pole slides on
// the pan and the drag offset, the longitude span limit, and conversions both ways.
#include <gtest/gtest.h>

#include <cmath>

#include "ViewReferenceTable.h"
#include "map2d/Map2D.h"

namespace {

// A map without a program around it, set up as a reference view is.
struct ReferenceViewMap : Map2D {
    explicit ReferenceViewMap(const viewref::ViewCase& c) : Map2D(nullptr) {
        symbolRadius = iconSize = c.radius;
        aircraftPosition = {c.lon, c.lat};
        panOffset = {c.panLon, c.panLat};
        liveDragOffset = {c.dragLon, c.dragLat};
        viewMode = c.dragging ? DRAGGING : IDLE;
        zoom = c.zoom;
        viewportWidth = c.width;
        viewportHeight = c.height;
        calculateResolutionParameters();
        calculateViewPortParameters();
    }
};

// Degrees compared as angles (the two may differ by a whole turn at +-180).
void expectAngle(double actual, double expected, const char* what) {
    const double d = std::remainder(actual - expected, 360.0);
    EXPECT_NEAR(d, 0.0, 1e-9) << what << ": " << actual << " vs " << expected;
}

}  // namespace

TEST(Map2DViewReference, SpansBoundsAndPoleSlides) {
    for (const viewref::ViewCase& c : viewref::views) {
        SCOPED_TRACE(testing::Message() << "centre " << c.lon << ", " << c.lat << " zoom " << c.zoom);
        ReferenceViewMap map(c);
        EXPECT_NEAR(map.lonSpan, c.lonSpan, 1e-9 * c.lonSpan);
        EXPECT_NEAR(map.latSpan, c.latSpan, 1e-12);
        EXPECT_NEAR(map.queryLonSpan, c.queryLonSpan, 1e-9 * c.queryLonSpan);
        EXPECT_NEAR(map.metersPerPixel, c.metersPerPixel, 1e-6);
        expectAngle(map.viewWest, c.west, "west");
        expectAngle(map.viewEast, c.east, "east");
        EXPECT_NEAR(map.viewNorth, c.north, 1e-9);
        EXPECT_NEAR(map.viewSouth, c.south, 1e-9);
        expectAngle(map.queryWest, c.qWest, "query west");
        expectAngle(map.queryEast, c.qEast, "query east");
        EXPECT_NEAR(map.queryNorth, c.qNorth, 1e-9);
        EXPECT_NEAR(map.querySouth, c.qSouth, 1e-9);
        expectAngle(map.rotatedWest, c.rWest, "rotated west");
        expectAngle(map.rotatedEast, c.rEast, "rotated east");
        EXPECT_NEAR(map.rotatedNorth, c.rNorth, 1e-9);
        EXPECT_NEAR(map.rotatedSouth, c.rSouth, 1e-9);
        EXPECT_NEAR(map.panOffset.latitude, c.panLatAfter, 1e-9);
        EXPECT_NEAR(map.liveDragOffset.latitude, c.dragLatAfter, 1e-9);
    }
}

TEST(Map2DViewReference, ChartPositionsToPixels) {
    for (const viewref::PixelCase& p : viewref::pixels) {
        ReferenceViewMap map(viewref::views[p.view]);
        const irr::core::vector2d<irr::f32> px = map.calcScreenCoordinatesf32(p.lon, p.lat, false);
        // Single precision: a few units in the last place of the pixel value.
        const float tolX = 1e-5f * std::fmax(1.f, std::fabs(p.x));
        const float tolY = 1e-5f * std::fmax(1.f, std::fabs(p.y));
        EXPECT_NEAR(px.X, p.x, tolX) << "view " << p.view << " at " << p.lon << ", " << p.lat;
        EXPECT_NEAR(px.Y, p.y, tolY) << "view " << p.view << " at " << p.lon << ", " << p.lat;
    }
}

TEST(Map2DViewReference, PixelsToChartPositions) {
    for (const viewref::ChartCase& p : viewref::charts) {
        ReferenceViewMap map(viewref::views[p.view]);
        const ChartPosition c = map.calcChartPositionFromScreenCoordinates({p.x, p.y}, false);
        expectAngle(c.longitude, p.lon, "longitude");
        EXPECT_NEAR(c.latitude, p.lat, 1e-9) << "view " << p.view << " at " << p.x << ", " << p.y;
    }
}

TEST(Map2DViewReference, PositionTestWithMargins) {
    for (const viewref::InsideCase& p : viewref::insides) {
        ReferenceViewMap map(viewref::views[p.view]);
        EXPECT_EQ(map.isInside(ChartPosition{p.lon, p.lat}, p.lonMargin, p.latMargin, false), p.inside)
            << "view " << p.view << " at " << p.lon << ", " << p.lat << " margins " << p.lonMargin << ", "
            << p.latMargin;
    }
}
