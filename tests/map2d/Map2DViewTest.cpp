// The map's view transform: spans from the zoom, bounds across the 180 degree meridian and near
// the poles, the conversions between chart positions and pixels, and the position tests.
#include <gtest/gtest.h>

#include <cmath>

#include "common/mathUtils.h"
#include "map2d/Map2D.h"

namespace {

// A map without a program around it: only the view arithmetic.
struct ViewMap : Map2D {
    ViewMap(int screenW, int screenH) : Map2D(nullptr) {
        screenWidth = screenW;
        screenHeight = screenH;
        symbolRadius = iconSize = static_cast<int>(0.79057 * 0.05 * std::sqrt(double(screenW) * screenH));
    }
    // The screen view over the given bounds without the zoom arithmetic.
    void bounds(double west, double north, double east, double south, int width, int height) {
        viewWest = queryWest = west;
        viewEast = queryEast = east;
        viewNorth = queryNorth = north;
        viewSouth = querySouth = south;
        viewportWidth = width;
        viewportHeight = height;
        lonSpan = Angle0to360(east - west);
        latSpan = north - south;
    }
};

}  // namespace

TEST(Map2DView, SpansOfTheInitialZoom) {
    // A 1920 x 1080 panel at the initial zoom of a 1080-pixel-high screen.
    ViewMap map(1920, 1080);
    map.setView({9.1, 48.52}, 1080 / 83396.20525904474, 1920, 1080);
    EXPECT_NEAR(map.latSpan, 0.75, 1e-12);
    EXPECT_NEAR(map.lonSpan, 2.013, 5e-4);
    EXPECT_NEAR(map.metersPerPixel, 77.22, 5e-3);
    EXPECT_NEAR(map.viewNorth, 48.52 + 0.375, 1e-12);
    EXPECT_NEAR(map.viewWest, 9.1 - 0.5 * map.lonSpan, 1e-12);
    // The query box is symbolRadius pixels wider on each side.
    EXPECT_NEAR(map.queryNorth - map.viewNorth, map.latSpan / 1080 * map.symbolRadius, 1e-12);
    EXPECT_NEAR(map.viewWest - map.queryWest, map.lonSpan / 1920 * map.symbolRadius, 1e-12);
    // The zoom measure: square degrees over the panel's share of the screen (the whole one).
    EXPECT_NEAR(map.currentDegAreaOverScreenArea, map.lonSpan * map.latSpan, 1e-12);
    EXPECT_GT(map.viewAreaMetric, 1.0e10);
    // Near the pole on a wide panel the width stops at 180 degrees while the query span keeps
    // growing as the map zooms out.
    map.setView({9.1, 86.0}, 0.0015, 4000, 500);
    EXPECT_EQ(map.lonSpan, 180.0);
    const double query = map.queryLonSpan;
    EXPECT_GT(query, 180.0);
    map.setView({9.1, 86.0}, 0.00125, 4000, 500);
    EXPECT_EQ(map.lonSpan, 180.0);
    EXPECT_GT(map.queryLonSpan, query);
}

TEST(Map2DView, AcrossTheDateLine) {
    ViewMap map(1280, 720);
    map.bounds(170.0, 10.0, -170.0, -10.0, 800, 400);
    EXPECT_FLOAT_EQ(map.calcScreenCoordinatesf32(-175.0, 0.0, false).X, 600.f);  // three quarters
    EXPECT_LT(map.calcScreenCoordinatesf32(179.0, 0.0, false).X, 400.f);         // left of the middle
    EXPECT_FLOAT_EQ(map.calcScreenCoordinatesf32(185.0, 5.0, false).X, 600.f);   // the same meridian
    EXPECT_FLOAT_EQ(map.calcScreenCoordinatesf32(185.0, 5.0, false).Y, 100.f);
    const ChartPosition back = map.calcChartPositionFromScreenCoordinates({600.f, 100.f}, false);
    EXPECT_NEAR(back.longitude, -175.0, 1e-9);
    EXPECT_NEAR(back.latitude, 5.0, 1e-9);
    EXPECT_TRUE(map.isInside({-179.0, 0.0}, 0.0, 0.0, false));
    EXPECT_TRUE(map.isInside({175.0, 0.0}, 0.0, 0.0, false));
    EXPECT_FALSE(map.isInside({160.0, 0.0}, 0.0, 0.0, false));
    EXPECT_FALSE(map.isInside({-160.0, 0.0}, 0.0, 0.0, false));
}

TEST(Map2DView, PanningPastThePoleSlidesBack) {
    ViewMap map(1280, 720);
    for (int mode : {Map2D::IDLE, Map2D::DRAGGING}) {
        SCOPED_TRACE(mode);
        map.viewMode = mode;
        map.panOffset = map.liveDragOffset = {0.0, 0.0};
        map.aircraftPosition = {0.0, 88.0};
        ChartPosition& offset = mode == Map2D::DRAGGING ? map.liveDragOffset : map.panOffset;
        offset.latitude = 1.5;
        map.viewportWidth = 1280;
        map.viewportHeight = 720;
        map.zoom = 720 / 111194.940345393;  // one degree of latitude on the panel
        map.calculateResolutionParameters();
        map.calculateViewPortParameters();
        EXPECT_DOUBLE_EQ(map.viewNorth, 89.0);
        EXPECT_NEAR(map.viewNorth - map.viewSouth, map.latSpan, 1e-12);
        EXPECT_NEAR(offset.latitude, 1.5 - 1.0, 1e-9);  // reduced by the overshoot of 1 degree
    }
}

TEST(Map2DView, RoundingMarginsAndPixelTests) {
    ViewMap map(1280, 720);
    map.bounds(0.0, 10.0, 10.0, 0.0, 10, 10);  // one pixel per degree
    struct Case {
        double longitude;
        int x;
    };
    for (const Case& c : {Case{-0.5, -1}, Case{0.5, 1}, Case{0.49, 0}, Case{-1.49, -1}, Case{2.5, 3}})
        EXPECT_EQ(map.calcScreenCoordinates(c.longitude, 5.0, false).X, c.x) << c.longitude;
    // Margins widen the query box on both sides.
    EXPECT_FALSE(map.isInside({-0.5, 5.0}, 0.0, 0.0, false));
    EXPECT_TRUE(map.isInside({-0.5, 5.0}, 1.0, 0.0, false));
    EXPECT_TRUE(map.isInside({10.5, 5.0}, 1.0, 0.0, false));
    EXPECT_FALSE(map.isInside({5.0, 10.5}, 0.0, 0.0, false));
    EXPECT_TRUE(map.isInside({5.0, 10.5}, 0.0, 1.0, false));
    // Panel pixels.
    EXPECT_TRUE(map.isInside(irr::core::vector2d<int>(-3, -3), 3));
    EXPECT_FALSE(map.isInside(irr::core::vector2d<int>(10 + 3, 0), 3));
    EXPECT_TRUE(map.isInside(irr::core::vector2d<int>(9, 9), 0));
    EXPECT_FALSE(map.isInside(irr::core::vector2d<int>(10, 9), 0));
}

TEST(Map2DView, RenderTargetFrame) {
    ViewMap map(1280, 720);
    map.setRTTView(8.0, 49.0, 9.0, 48.0, 512);
    const irr::core::vector2d<irr::f32> p = map.calcScreenCoordinatesf32(8.25, 48.5, true);
    EXPECT_FLOAT_EQ(p.X, 128.f);
    EXPECT_FLOAT_EQ(p.Y, 256.f);
    const ChartPosition back = map.calcChartPositionFromScreenCoordinates(p, true);
    EXPECT_NEAR(back.longitude, 8.25, 1e-9);
    EXPECT_NEAR(back.latitude, 48.5, 1e-9);
    EXPECT_TRUE(map.isInside({8.99, 48.01}, 0.0, 0.0, true));
    EXPECT_FALSE(map.isInside({9.5, 48.5}, 0.0, 0.0, true));
}

TEST(Map2DView, LineToAFarPointEndsOneDiagonalAway) {
    ViewMap map(1280, 720);
    map.setView({9.0, 48.0}, 1280 / 111194.940345393 / 0.5, 1280, 720);
    const ChartPosition from{9.0, 48.0};
    const ChartPosition far{9.0, 50.0};  // due north, outside the view
    const irr::core::vector2d<irr::f32> start = map.calcScreenCoordinatesf32(from.longitude, from.latitude, false);
    const irr::core::vector2d<irr::f32> end = map.calcClosestVisibleScreenCoordinates(far, from, false);
    const float diagonal = static_cast<float>(std::sqrt(1280.0 * 1280.0 + 720.0 * 720.0));
    EXPECT_NEAR(end.X, start.X, 1e-3);
    EXPECT_NEAR(start.Y - end.Y, diagonal, 1e-2);
    // A point inside the view is its own pixel.
    const ChartPosition near{9.1, 48.1};
    EXPECT_EQ(map.calcClosestVisibleScreenCoordinates(near, from, false),
              map.calcScreenCoordinatesf32(near.longitude, near.latitude, false));
}

TEST(Map2DView, CoverTest) {
    ViewMap map(1280, 720);
    map.bounds(8.0, 49.0, 9.0, 48.0, 800, 800);
    EXPECT_TRUE(map.doesCoverScreen({7.9, 49.1}, {9.1, 47.9}));
    EXPECT_FALSE(map.doesCoverScreen({8.0, 49.1}, {9.1, 47.9}));  // strictly west
    EXPECT_FALSE(map.doesCoverScreen({7.9, 49.1}, {9.1, 48.5}));
    // Track up, the drawing turns about the centre and moves down a quarter: the image must
    // reach r = 0.5 * 800 * sqrt(2) + 200 = 765.7 pixels (0.957 degrees here) from the centre
    // every way, more than the north-up view.
    map.viewMode = Map2D::TRACK_UP;
    EXPECT_FALSE(map.doesCoverScreen({7.9, 49.1}, {9.1, 47.9}));
    EXPECT_FALSE(map.doesCoverScreen({7.55, 49.5}, {9.5, 47.5}));
    EXPECT_TRUE(map.doesCoverScreen({7.5, 49.5}, {9.5, 47.5}));
}

TEST(Map2DView, LinePickWithinHalfTheSymbolRadius) {
    ViewMap map(1280, 720);  // symbol radius 37: picks within 18 pixels
    map.bounds(8.0, 49.0, 9.0, 48.0, 400, 300);
    ASSERT_EQ(map.symbolRadius / 2, 18);
    const irr::core::line2d<irr::f32> segment(100.f, 100.f, 200.f, 100.f);
    struct Case {
        int x, y;
        bool hit;
    };
    const Case cases[] = {{150, 118, true}, {150, 119, false}, {150, 82, true},  // across the middle
                          {218, 100, true}, {219, 100, false},                   // beyond the end
                          {90, 110, true},  {87, 113, false},                    // off the start
                          {-1, 100, false}, {400, 100, false}};                  // outside the panel
    for (const Case& c : cases)
        EXPECT_EQ(map.isMouseOverLine(segment, irr::core::vector2d<int>(c.x, c.y)), c.hit) << c.x << "," << c.y;
    const irr::core::line2d<irr::f32> dot(50.f, 50.f, 50.f, 50.f);
    EXPECT_TRUE(map.isMouseOverLine(dot, irr::core::vector2d<int>(50, 68)));
    EXPECT_FALSE(map.isMouseOverLine(dot, irr::core::vector2d<int>(50, 69)));
}
