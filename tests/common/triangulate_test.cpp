#include "common/Triangulate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

using irr::core::vector2df;
using Contour = Triangulate::Contour;

namespace {

Contour contourOf(std::initializer_list<vector2df> points) {
    Contour c;
    for (const vector2df& p : points) c.push_back(p);
    return c;
}

Contour reserved(unsigned points) {
    Contour c;
    c.reallocate(points);
    return c;
}

// Even-odd ray test, independent of the clipper.
bool insidePolygon(const Contour& poly, vector2df p) {
    bool inside = false;
    for (unsigned i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const vector2df& a = poly[i];
        const vector2df& b = poly[j];
        if ((a.Y > p.Y) != (b.Y > p.Y) && p.X < (b.X - a.X) * (p.Y - a.Y) / (b.Y - a.Y) + a.X) inside = !inside;
    }
    return inside;
}

double triangleArea(const vector2df& a, const vector2df& b, const vector2df& c) {
    return 0.5 * (double(b.X - a.X) * (c.Y - a.Y) - double(b.Y - a.Y) * (c.X - a.X));
}

// A complete triangulation: n - 2 triangles, all turning the same way, covering the polygon's
// area, each lying inside the polygon.
void expectTriangulation(const Contour& poly, const Contour& result) {
    ASSERT_EQ(result.size(), 3 * (poly.size() - 2));
    double sum = 0;
    for (unsigned t = 0; t < result.size(); t += 3) {
        const double area = triangleArea(result[t], result[t + 1], result[t + 2]);
        EXPECT_GT(area, 0.0) << "triangle " << t / 3;
        sum += area;
        const vector2df centroid = (result[t] + result[t + 1] + result[t + 2]) / 3.0f;
        EXPECT_TRUE(insidePolygon(poly, centroid)) << "triangle " << t / 3;
    }
    EXPECT_NEAR(sum, std::fabs(Triangulate::Area(poly)), 1e-4 * std::fabs(Triangulate::Area(poly)));
}

Contour reversed(const Contour& c) {
    Contour r;
    for (unsigned i = c.size(); i-- > 0;) r.push_back(c[i]);
    return r;
}

}  // namespace

TEST(Triangulate, AreaIsSignedByOrientation) {
    const Contour square = contourOf({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    EXPECT_FLOAT_EQ(Triangulate::Area(square), 4.0f);
    EXPECT_FLOAT_EQ(Triangulate::Area(reversed(square)), -4.0f);
    EXPECT_EQ(Triangulate::Area(Contour()), 0.0f);
}

TEST(Triangulate, InsideTriangleCountsTheBoundary) {
    EXPECT_TRUE(Triangulate::InsideTriangle(0, 0, 4, 0, 0, 4, 1, 1));
    EXPECT_TRUE(Triangulate::InsideTriangle(0, 0, 4, 0, 0, 4, 2, 2));  // on the edge
    EXPECT_TRUE(Triangulate::InsideTriangle(0, 0, 4, 0, 0, 4, 0, 0));  // a corner
    EXPECT_FALSE(Triangulate::InsideTriangle(0, 0, 4, 0, 0, 4, 3, 3));
    EXPECT_FALSE(Triangulate::InsideTriangle(0, 0, 4, 0, 0, 4, -0.1f, 1));
}

TEST(Triangulate, SquareInEitherOrientation) {
    const Contour square = contourOf({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    for (const Contour& poly : {square, reversed(square)}) {
        Contour result = reserved(64);
        EXPECT_TRUE(Triangulate::Process(poly, result));
        expectTriangulation(square, result);
    }
}

TEST(Triangulate, ConcavePolygons) {
    const Contour lShape = contourOf({{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {0, 3}});
    Contour star;
    for (int i = 0; i < 20; ++i) {
        const float r = (i % 2) ? 3.0f : 10.0f;
        const float a = float(i) * 6.2831853f / 20.0f;
        star.push_back(vector2df(r * std::cos(a), r * std::sin(a)));
    }
    // Collinear corners along one side are flat and must not become ears of zero area.
    const Contour withFlatCorners = contourOf({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 2}, {0, 2}});
    for (const Contour& poly : {lShape, star, withFlatCorners}) {
        for (const Contour& oriented : {poly, reversed(poly)}) {
            Contour result = reserved(1024);
            EXPECT_TRUE(Triangulate::Process(oriented, result));
            expectTriangulation(poly, result);
        }
    }
}

TEST(Triangulate, AppendsWithoutClearing) {
    Contour result = reserved(16);
    result.push_back(vector2df(99, 99));
    EXPECT_TRUE(Triangulate::Process(contourOf({{0, 0}, {1, 0}, {0, 1}}), result));
    ASSERT_EQ(result.size(), 4u);
    EXPECT_EQ(result[0], vector2df(99, 99));
}

TEST(Triangulate, Failures) {
    // Fewer than three points: result untouched.
    Contour result = reserved(16);
    EXPECT_FALSE(Triangulate::Process(contourOf({{0, 0}, {1, 1}}), result));
    EXPECT_FALSE(Triangulate::Process(Contour(), result));
    EXPECT_EQ(result.size(), 0u);

    // Room for one triangle only: it is appended, the array is not grown.
    Contour small = reserved(3);
    EXPECT_FALSE(Triangulate::Process(contourOf({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), small));
    EXPECT_EQ(small.size(), 3u);
    EXPECT_EQ(small.allocated_size(), 3u);
    // No room at all.
    Contour none;
    EXPECT_FALSE(Triangulate::Process(contourOf({{0, 0}, {1, 0}, {1, 1}}), none));
    EXPECT_EQ(none.size(), 0u);
    EXPECT_EQ(none.allocated_size(), 0u);

    // Self-crossing (bow tie) and degenerate (all on one line) outlines give up.
    Contour out = reserved(64);
    EXPECT_FALSE(Triangulate::Process(contourOf({{0, 0}, {2, 2}, {2, 0}, {0, 2}}), out));
    Contour flat = reserved(64);
    EXPECT_FALSE(Triangulate::Process(contourOf({{0, 0}, {1, 1}, {2, 2}, {3, 3}}), flat));
    EXPECT_EQ(flat.size(), 0u);
}
