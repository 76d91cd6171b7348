/*
 * Tests polygon triangulation in two stages. The first feeds small hand-made outlines to Process,
 * which appends corner points to a preallocated array, and checks count, orientation, area and
 * position of the triangles. The second generates random simple outlines from a fixed seed, runs
 * Indices and EarClip on them and compares covered areas. Outlines up to 1000 corners are then
 * written to a text file for an independent check by shapely, if a python3 with it is found. The
 * geometry helpers compute in their own code, so they do not inherit errors from the code under
 * test.
 */
#include "common/Triangulate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "ReferenceTool.h"
#include "TempDir.h"

using irr::core::vector2df;
using Contour = Triangulate::Contour;

namespace {

Contour contourOf(std::initializer_list<vector2df> points) {
    Contour c;
    for (const vector2df& p : points) c.push_back(p);
    return c;
}

// Process fills a result array only up to its allocated size, so the caller has to allocate first.
// The array returned here has capacity but size 0.
Contour reserved(unsigned points) {
    Contour c;
    c.reallocate(points);
    return c;
}

// Even-odd ray test, independent of the clipper.
bool insidePolygon(const Contour& poly, vector2df p) {
    bool inside = false;
    // j trails i by one corner and starts at the last, which brings in the closing edge. For an
    // empty outline size() - 1 wraps around, but the loop body is not entered.
    for (unsigned i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const vector2df& a = poly[i];
        const vector2df& b = poly[j];
        // Comparing both ends with the same strict > counts a corner at the height of p for one of
        // two edges passing through it, not both. It also rules out a.Y == b.Y before the
        // division, so horizontal edges cannot divide by zero.
        if ((a.Y > p.Y) != (b.Y > p.Y) && p.X < (b.X - a.X) * (p.Y - a.Y) / (b.Y - a.Y) + a.X) inside = !inside;
    }
    return inside;
}

// Signed: positive when a, b, c turn counterclockwise with Y up. (0,0), (1,0), (0,1) gives 0.5,
// and swapping two corners gives -0.5.
double triangleArea(const vector2df& a, const vector2df& b, const vector2df& c) {
    return 0.5 * (double(b.X - a.X) * (c.Y - a.Y) - double(b.Y - a.Y) * (c.X - a.X));
}

// A complete triangulation: n - 2 triangles, all turning the same way, covering the polygon's
// area, each lying inside the polygon.
void expectTriangulation(const Contour& poly, const Contour& result) {
    // Needs at least three corners in poly, since the unsigned subtraction would wrap below 2. A
    // failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_EQ(result.size(), 3 * (poly.size() - 2));
    double sum = 0;
    for (unsigned t = 0; t < result.size(); t += 3) {
        const double area = triangleArea(result[t], result[t + 1], result[t + 2]);
        EXPECT_GT(area, 0.0) << "triangle " << t / 3;
        sum += area;
        const vector2df centroid = (result[t] + result[t + 1] + result[t + 2]) / 3.0f;
        EXPECT_TRUE(insidePolygon(poly, centroid)) << "triangle " << t / 3;
    }
    // Area() is signed by orientation while the triangle sum is positive, hence fabs. The
    // tolerance is relative because the coordinates are floats.
    EXPECT_NEAR(sum, std::fabs(Triangulate::Area(poly)), 1e-4 * std::fabs(Triangulate::Area(poly)));
}

Contour reversed(const Contour& c) {
    Contour r;
    // The decrement sits in the condition so that the unsigned index can reach 0 and stop without
    // wrapping.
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
        // Compared with the counterclockwise square for both inputs: the triangles must come out
        // counterclockwise even if the outline was given clockwise.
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
    // The L has 6 corners and must give 4 triangles; the star has 20 and must give 18. The flat
    // corners count too: 6 corners on a 3 x 2 rectangle still make 4 triangles, each with an area
    // above zero.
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
    // One point was there before and one triangle adds three, so callers can collect several
    // outlines in one array.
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
    // A square needs 6 points and there is room for 3. The call reports failure yet leaves the
    // first triangle behind, so false does not mean that the result is unchanged.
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

// ---- the sweep on random outlines, against ear clipping and shapely ----

namespace {

// A small linear congruential generator whose sequence depends on the seed alone, so a failing
// outline comes back on the next run. The state wraps modulo 2^64, and next() returns the upper 31
// bits because the low bits of such a generator repeat after short periods.
struct Lcg {
    uint64_t s;
    uint32_t next() {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(s >> 33);
    }
    // n must be positive, as it is the divisor. The result lies in 0 to n - 1.
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
};

// Twice the signed area of a, b, c: positive when c lies left of the line from a to b, zero when
// the three are on a line. Widening to double before subtracting keeps it exact for the small
// whole-number grids used below, so comparing with 0 is meaningful.
double cross(const vector2df& a, const vector2df& b, const vector2df& c) {
    return (double(b.X) - a.X) * (double(c.Y) - a.Y) - (double(b.Y) - a.Y) * (double(c.X) - a.X);
}

int sign(double v) {
    return (v > 0) - (v < 0);
}

// Says that r lies on the segment p-q only if the caller has already found the three points on one
// line; otherwise it is just a bounding box test.
bool inBox(const vector2df& p, const vector2df& q, const vector2df& r) {
    return std::min(p.X, q.X) <= r.X && r.X <= std::max(p.X, q.X) && std::min(p.Y, q.Y) <= r.Y &&
           r.Y <= std::max(p.Y, q.Y);
}

// Proper crossings only: both ends of each segment must lie strictly on opposite sides of the
// other. A shared corner or a touching end makes one sign 0 and gives false, which triangleInside
// relies on.
bool segmentsCross(const vector2df& a, const vector2df& b, const vector2df& c, const vector2df& d) {
    return sign(cross(a, b, c)) * sign(cross(a, b, d)) < 0 && sign(cross(c, d, a)) * sign(cross(c, d, b)) < 0;
}

// Adds the cases segmentsCross leaves out: an end of one segment lying on the other, including
// overlap along one line.
bool segmentsMeet(const vector2df& a, const vector2df& b, const vector2df& c, const vector2df& d) {
    return segmentsCross(a, b, c, d) || (cross(a, b, c) == 0 && inBox(a, b, c)) ||
           (cross(a, b, d) == 0 && inBox(a, b, d)) || (cross(c, d, a) == 0 && inBox(c, d, a)) ||
           (cross(c, d, b) == 0 && inBox(c, d, b));
}

// The distinct corners (a corner repeated right after itself once).
Contour distinct(const Contour& in) {
    Contour out;
    // Exact comparison, so corners about 1e-7 apart, as in the tiny outlines below, stay separate.
    const auto same = [](const vector2df& a, const vector2df& b) { return a.X == b.X && a.Y == b.Y; };
    // The loop drops repeats in sequence, then the tail is trimmed where it meets the start: A A B
    // A becomes A B. A corner that returns later, not next to itself, is kept.
    for (unsigned i = 0; i < in.size(); ++i)
        if (out.size() == 0 || !same(out[out.size() - 1], in[i])) out.push_back(in[i]);
    while (out.size() > 1 && same(out[out.size() - 1], out[0])) out.erase(out.size() - 1);
    return out;
}

// No two edges meet except neighbours at their shared corner (by brute force).
bool isSimple(const Contour& in) {
    const Contour p = distinct(in);
    const unsigned n = p.size();
    if (n < 3) return false;
    for (unsigned i = 0; i < n; ++i) {
        for (unsigned j = i + 1; j < n; ++j) {
            const vector2df &a = p[i], &b = p[(i + 1) % n], &c = p[j], &d = p[(j + 1) % n];
            // Edges i and i + 1 share a corner, and so do the last and the first. segmentsMeet
            // would report that shared corner, so these pairs get a test of their own.
            if (j == i + 1 || (i == 0 && j == n - 1)) {
                // Neighbours: x -> y -> z must not run back over itself.
                const vector2df x = j == i + 1 ? a : c, y = j == i + 1 ? b : a, z = j == i + 1 ? d : b;
                // On a line, a positive dot product means that both neighbours lie on the same
                // side of y. For (4,0), (4,4), (4,2) it is (-4) * (-2) = 8, an edge running back;
                // a corner halfway along a side gives a negative value and is fine. With three
                // corners a zero cross product means no area at all.
                if (cross(x, y, z) == 0 && (n == 3 || (double(x.X) - y.X) * (double(z.X) - y.X) +
                                                              (double(x.Y) - y.Y) * (double(z.Y) - y.Y) >
                                                          0))
                    return false;
            } else if (segmentsMeet(a, b, c, d)) {
                return false;
            }
        }
    }
    return true;
}

// n distinct grid points in a loop, crossings removed by reversing the stretch between them
// until none is left (or the outline is given up): random simple outlines of any shape, with
// many corners on a line when the grid is coarse.
Contour untangled(Lcg& r, int n, int grid) {
    std::vector<vector2df> p;
    // Needs grid * grid >= n, or the search for unused points would not end. The tightest call
    // below asks for at most 23 points out of 100.
    while (static_cast<int>(p.size()) < n) {
        const vector2df q(float(r.below(grid)), float(r.below(grid)));
        if (std::find(p.begin(), p.end(), q) == p.end()) p.push_back(q);
    }
    // Undoing a proper crossing shortens the loop, but undoing a mere touch along a line need not,
    // so the number of rounds is capped. The outline may then still cross itself, which is why the
    // caller checks it with isSimple.
    for (int round = 0; round < 5000; ++round) {
        bool changed = false;
        for (int i = 0; i < n && !changed; ++i)
            for (int j = i + 2; j < n && !changed; ++j)
                if (!(i == 0 && j == n - 1) && segmentsMeet(p[i], p[i + 1], p[j], p[(j + 1) % n])) {
                    // Reversing corners i + 1 to j replaces edges i to i+1 and j to j+1 by i to j
                    // and i+1 to j+1. The search then restarts, because the reversal changed which
                    // corners the indices refer to.
                    std::reverse(p.begin() + i + 1, p.begin() + j + 1);
                    changed = true;
                }
        if (!changed) break;
    }
    Contour c;
    for (const vector2df& q : p) c.push_back(q);
    return c;
}

// Around the origin with a random radius per corner, rounded to whole units.
Contour starShaped(Lcg& r, int n) {
    Contour c;
    for (int i = 0; i < n; ++i) {
        const double a = 6.283185307179586 * i / n;
        const double radius = 10 + r.below(90);
        c.push_back(vector2df(float(std::round(radius * std::cos(a))), float(std::round(radius * std::sin(a)))));
    }
    return c;
}

// Corners repeated right after themselves and extra corners halfway along edges.
Contour withRepeatsAndMidpoints(Lcg& r, const Contour& in) {
    Contour c;
    for (unsigned i = 0; i < in.size(); ++i) {
        c.push_back(in[i]);
        if (r.below(4) == 0) c.push_back(in[i]);
        // The corners passed in are whole numbers, so the halfway point is exact in float and lies
        // precisely on the edge. The modulo covers the closing edge.
        if (r.below(3) == 0) c.push_back((in[i] + in[(i + 1) % in.size()]) * 0.5f);
    }
    return c;
}

// Every corner followed by a corner straight across or up to the next: steps of horizontal and
// vertical edges.
Contour staircase(const Contour& in) {
    Contour c;
    for (unsigned i = 0; i < in.size(); ++i) {
        c.push_back(in[i]);
        // Between (0,0) and (3,2) this inserts (3,0). When two neighbours share an X or a Y, the
        // new corner repeats one of them, and the steps can cross each other, so the caller has to
        // filter the result.
        c.push_back(vector2df(in[(i + 1) % in.size()].X, in[i].Y));
    }
    return c;
}

// Sums a fan of signed triangles from corner 0. Parts outside a concave outline cancel out, and
// the sign follows the orientation.
double outlineArea(const Contour& c) {
    double sum = 0;
    for (unsigned i = 0; i < c.size(); ++i) sum += cross(c[0], c[i], c[(i + 1) % c.size()]);
    return 0.5 * sum;
}

// Even-odd test in double.
bool inside(const Contour& poly, double x, double y) {
    bool in = false;
    for (unsigned i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const double ax = poly[i].X, ay = poly[i].Y, bx = poly[j].X, by = poly[j].Y;
        if ((ay > y) != (by > y) && x < (bx - ax) * (y - ay) / (by - ay) + ax) in = !in;
    }
    return in;
}

// A triangle lies in the outline when its centre does, no edge of the outline crosses one of its
// edges and no corner of the outline lies inside it.
bool triangleInside(const Contour& poly, const vector2df& a, const vector2df& b, const vector2df& c) {
    if (!inside(poly, (double(a.X) + b.X + c.X) / 3, (double(a.Y) + b.Y + c.Y) / 3)) return false;
    for (unsigned i = 0; i < poly.size(); ++i) {
        const vector2df &p = poly[i], &q = poly[(i + 1) % poly.size()];
        // Triangles share corners and edges with the outline, so only strict crossings may count
        // against them.
        if (segmentsCross(a, b, p, q) || segmentsCross(b, c, p, q) || segmentsCross(c, a, p, q)) return false;
        // The strict signs assume a, b, c turn counterclockwise and have area. Corners on the
        // triangle's border do not count, among them its own three.
        if (cross(a, b, p) > 0 && cross(b, c, p) > 0 && cross(c, a, p) > 0) return false;
    }
    return true;
}

// Signed sum: a triangle turned the wrong way subtracts. Overlaps and gaps could still balance, so
// position is checked separately by triangleInside and shapely.
double coveredArea(const Contour& poly, const std::vector<irr::u32>& triangles) {
    double sum = 0;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        sum += 0.5 * cross(poly[triangles[t]], poly[triangles[t + 1]], poly[triangles[t + 2]]);
    return sum;
}

// A python3 that has shapely, or empty.
std::string pythonWithShapely() {
    for (const char* python : {"python3", "/usr/bin/python3"})
        if (std::system((std::string(python) + " -c \"import shapely\" >/dev/null 2>&1").c_str()) == 0) return python;
    return {};
}

}  // namespace

TEST(Triangulate, SweepCoversWhatEarClippingCoversOnRandomSimpleOutlines) {
    Lcg r{42};
    std::vector<Contour> outlines;
    // The size selects the kind and grows only when an outline is accepted, so a rejected one is
    // retried with fresh random numbers until there are 60 of each of the six kinds.
    while (outlines.size() < 360) {
        Contour poly;
        switch (outlines.size() % 6) {
            case 0: poly = untangled(r, 4 + r.below(40), 12); break;
            case 1: poly = untangled(r, 4 + r.below(50), 1000); break;
            case 2: poly = withRepeatsAndMidpoints(r, starShaped(r, 3 + r.below(60))); break;
            case 3: poly = withRepeatsAndMidpoints(r, untangled(r, 4 + r.below(30), 20)); break;
            case 4: {  // far from the origin in small steps, or tiny
                poly = untangled(r, 4 + r.below(40), 16);
                // Steps of 0.125 around 12345 are still exact in float, so the far outlines keep
                // their shape. The tiny ones have areas so small that an absolute tolerance would
                // accept nearly anything.
                const bool far = r.below(2) == 0;
                for (unsigned i = 0; i < poly.size(); ++i)
                    poly[i] = far ? poly[i] * 0.125f + vector2df(12345.f, -5432.f) : poly[i] * 1e-7f;
                break;
            }
            default: poly = staircase(untangled(r, 4 + r.below(20), 10)); break;
        }
        if (r.below(2)) poly = reversed(poly);
        if (isSimple(poly)) outlines.push_back(poly);
    }
    // Larger ones, where ear clipping still finishes in a test.
    for (int n : {600, 1500}) {
        // These skip isSimple: the angle rises steadily around the origin and the radius stays
        // positive, so no edges can cross.
        Contour star, noisy;
        for (int i = 0; i < n; ++i) {
            const float a = float(i) * 6.2831853f / float(n);
            star.push_back(vector2df((i % 2 ? 600.f : 1000.f) * std::cos(a), (i % 2 ? 600.f : 1000.f) * std::sin(a)));
            // next() has 31 bits, so the shift leaves 0 to 127 and the radius runs from 1000 to
            // 1063.5.
            const float radius = 1000.f + float(r.next() >> 24) * 0.5f;
            noisy.push_back(vector2df(radius * std::cos(a), radius * std::sin(a)));
        }
        outlines.push_back(star);
        outlines.push_back(noisy);
    }

    int earClippingGaveUp = 0;
    std::string forShapely;
    for (size_t k = 0; k < outlines.size(); ++k) {
        SCOPED_TRACE("outline " + std::to_string(k));
        const Contour& poly = outlines[k];
        std::vector<irr::u32> triangles;
        ASSERT_TRUE(Triangulate::Indices(poly, triangles));
        // A corner repeated right after itself adds no triangle, while a corner halfway along an
        // edge does.
        ASSERT_EQ(triangles.size(), 3 * (distinct(poly).size() - 2));
        const double area = std::fabs(outlineArea(poly));
        EXPECT_NEAR(coveredArea(poly, triangles), area, 1e-9 * area);
        for (size_t t = 0; t < triangles.size(); t += 3) {
            const vector2df &a = poly[triangles[t]], &b = poly[triangles[t + 1]], &c = poly[triangles[t + 2]];
            const double turn = cross(a, b, c);
            // Zero is allowed here, unlike in expectTriangulation: corners on a line may end up in
            // a flat triangle, which the next check then skips.
            EXPECT_GE(turn, 0.0) << "triangle " << t / 3;
            // The position check walks the whole outline per triangle, so its cost grows with the
            // square of the corners. The random outlines have at most 62 * 3 = 186 and all
            // qualify; the larger ones are left to the area check and, at 600 corners, to shapely.
            if (turn > 0 && poly.size() <= 200) {
                EXPECT_TRUE(triangleInside(poly, a, b, c)) << "triangle " << t / 3;
            }
        }
        std::vector<irr::u32> clipped;
        if (Triangulate::EarClip(poly, clipped))
            EXPECT_NEAR(coveredArea(poly, clipped), area, 1e-9 * area);
        else
            ++earClippingGaveUp;

        // The outlines skipped here are the last two in the list, so the outline number printed by
        // the script still equals k.
        if (poly.size() > 1000) continue;  // enough for the reference's time
        char number[64];
        forShapely += "P";
        for (unsigned i = 0; i < poly.size(); ++i) {
            // Nine significant digits bring back the same float, so shapely sees the coordinates
            // that were triangulated.
            std::snprintf(number, sizeof number, " %.9g %.9g", double(poly[i].X), double(poly[i].Y));
            forShapely += number;
        }
        forShapely += "\nT";
        for (irr::u32 i : triangles) forShapely += " " + std::to_string(i);
        forShapely += "\n";
    }
    // Ear clipping gives up on some outlines with corners on a line; the sweep takes them all.
    EXPECT_GT(earClippingGaveUp, 0);

    // shapely: nothing of the triangles lies outside the outline, and nothing of it is left out.
    const std::string python = pythonWithShapely();
    // By now the checks made in this process have run; skipping leaves out the comparison with
    // shapely alone.
    if (python.empty()) GTEST_SKIP() << "python3 with shapely not available";
    TempDir dir;
    const std::string file = dir.write("outlines.txt", forShapely);
    std::string out;
    ASSERT_TRUE(reftool::run(python + " -c '"
                                      "import sys\n"
                                      "from shapely.geometry import Polygon\n"
                                      "from shapely.ops import unary_union\n"
                                      "lines = open(sys.argv[1]).read().split(\"\\n\")\n"
                                      "bad = 0\n"
                                      "for k in range(0, len(lines) - 1, 2):\n"
                                      "    v = [float(x) for x in lines[k].split()[1:]]\n"
                                      "    pts = list(zip(v[0::2], v[1::2]))\n"
                                      "    poly = Polygon(pts)\n"
                                      "    t = [int(x) for x in lines[k + 1].split()[1:]]\n"
                                      "    tris = [Polygon([pts[t[i]], pts[t[i + 1]], pts[t[i + 2]]]) for i in range(0, len(t), 3)]\n"
                                      "    tris = [x for x in tris if x.area > 0]\n"
                                      "    union = unary_union(tris)\n"
                                      "    outside = union.difference(poly).area\n"
                                      "    missing = poly.difference(union).area\n"
                                      "    if max(outside, missing) > 1e-9 * poly.area:\n"
                                      "        bad += 1\n"
                                      "        print(\"outline\", k // 2, outside, missing, poly.area)\n"
                                      "print(\"bad\", bad)\n"
                                      "' " +
                                          file,
                             out));
    // The script prints a line per offending outline before the count, so a mismatch names them
    // along with the areas outside and missing.
    EXPECT_EQ(out, "bad 0\n");
}

TEST(Triangulate, OutlinesThatAreNotSimpleGoToEarClipping) {
    const float nan = std::nanf("");
    const std::vector<std::pair<const char*, Contour>> cases = {
        {"bow tie", contourOf({{0, 0}, {2, 2}, {2, 0}, {0, 2}})},
        {"two squares meeting at a corner", contourOf({{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}, {0, 1}})},
        {"a corner on another edge", contourOf({{0, 0}, {4, 0}, {4, 4}, {2, 0}, {0, 4}})},
        {"an edge running back", contourOf({{0, 0}, {4, 0}, {4, 4}, {4, 2}, {0, 4}})},
        {"all on a line", contourOf({{0, 0}, {1, 1}, {2, 2}, {3, 3}})},
        {"a corner not a number", contourOf({{0, 0}, {4, 0}, {nan, 4}, {0, 4}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        std::vector<irr::u32> swept, clipped;
        // Return value and indices must both match, so whatever ear clipping makes of such an
        // outline, success or failure, is what Indices hands back.
        EXPECT_EQ(Triangulate::Indices(c.second, swept), Triangulate::EarClip(c.second, clipped));
        EXPECT_EQ(swept, clipped);
    }
}
