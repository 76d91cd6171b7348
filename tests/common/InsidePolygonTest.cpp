// The multi-ray point-in-polygon test against shapely: random simple polygons, convex and
// concave, half with whole-pixel corners (rays through vertices and along edges), and points at
// least 2 pixels from the outline, labelled by tests/common/inside_polygon_cases.py. The vote of
// 3 rays (the renderers' hit tests) and of 5 (the terrain's airspace fill) must agree with it
// everywhere; a single ray that cuts a corner within 2 pixels miscounts, which the vote outvotes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "TestPaths.h"
#include "common/InsidePolygon.h"

namespace {

using Vec = irr::core::vector2d<irr::f32>;
using Points = irr::core::array<Vec>;

void boundingBox(const Points& points, Vec& low, Vec& high) {
    low = high = points[0];
    for (irr::u32 i = 1; i < points.size(); ++i) {
        low.X = std::min(low.X, points[i].X);
        low.Y = std::min(low.Y, points[i].Y);
        high.X = std::max(high.X, points[i].X);
        high.Y = std::max(high.Y, points[i].Y);
    }
}

Points square(float x0, float y0, float side) {
    Points points;
    points.push_back(Vec(x0, y0));
    points.push_back(Vec(x0 + side, y0));
    points.push_back(Vec(x0 + side, y0 + side));
    points.push_back(Vec(x0, y0 + side));
    return points;
}

}  // namespace

TEST(InsidePolygon, AgreesWithShapelyOnRandomPolygons) {
    std::ifstream in(testpaths::testDataDir() + "/polygons/inside_polygon_cases.txt");
    ASSERT_TRUE(in.is_open());
    Points polygon;
    Vec low, high;
    int polygons = 0, points = 0, insides = 0, mismatches = 0;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "P") {
            int n = 0;
            fields >> n;
            polygon.clear();
            for (int i = 0; i < n; ++i) {
                float x = 0.f, y = 0.f;
                fields >> x >> y;
                polygon.push_back(Vec(x, y));
            }
            boundingBox(polygon, low, high);
            ++polygons;
        } else if (kind == "Q") {
            float x = 0.f, y = 0.f;
            int inside = 0;
            fields >> x >> y >> inside;
            ++points;
            insides += inside;
            for (int rays : {3, 5}) {
                if (isInsidePolygon(polygon, Vec(x, y), low, high, rays) != (inside == 1)) {
                    ++mismatches;
                    ADD_FAILURE() << "polygon " << polygons << ", point (" << x << ", " << y << "), " << rays
                                  << " rays: shapely says " << (inside ? "inside" : "outside");
                }
            }
        }
    }
    EXPECT_EQ(polygons, 200);
    EXPECT_EQ(points, 4000);
    EXPECT_GT(insides, 400) << "the cases hold points on both sides";
    EXPECT_EQ(mismatches, 0);
}

TEST(InsidePolygon, SquareCentreOutsideAndDegenerateOutlines) {
    const Points box = square(100.f, 100.f, 100.f);
    const Vec low(100.f, 100.f), high(200.f, 200.f);
    EXPECT_TRUE(isInsidePolygon(box, Vec(150.f, 150.f), low, high, 3));
    EXPECT_FALSE(isInsidePolygon(box, Vec(210.f, 150.f), low, high, 3));
    EXPECT_FALSE(isInsidePolygon(box, Vec(150.f, 90.f), low, high, 3));
    // A point on a vertex answers the same every time.
    const bool onVertex = isInsidePolygon(box, Vec(100.f, 100.f), low, high, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(isInsidePolygon(box, Vec(100.f, 100.f), low, high, 3), onVertex);
    // Two points make no area; no rays cast no vote.
    Points two;
    two.push_back(Vec(0.f, 0.f));
    two.push_back(Vec(100.f, 100.f));
    EXPECT_FALSE(isInsidePolygon(two, Vec(50.f, 50.f), Vec(0.f, 0.f), Vec(100.f, 100.f), 3));
    EXPECT_FALSE(isInsidePolygon(box, Vec(150.f, 150.f), low, high, 0));
}

TEST(InsidePolygon, DoubleOutlinesInAMetricFrame) {
    // The same template serves outlines in metres (the terrain's airspace fill).
    irr::core::array<irr::core::vector2d<double>> outline;
    outline.push_back({0.0, 0.0});
    outline.push_back({5000.0, 0.0});
    outline.push_back({5000.0, 5000.0});
    outline.push_back({2500.0, 1000.0});  // a notch from the top
    outline.push_back({0.0, 5000.0});
    const irr::core::vector2d<double> low(0.0, 0.0), high(5000.0, 5000.0);
    EXPECT_TRUE(isInsidePolygon(outline, {2500.0, 500.0}, low, high, 5));
    EXPECT_FALSE(isInsidePolygon(outline, {2500.0, 3000.0}, low, high, 5));
    EXPECT_TRUE(isInsidePolygon(outline, {4000.0, 3000.0}, low, high, 5));
}
