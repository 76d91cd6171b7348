#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "map2d/labels/RectangleGradientDescent.h"

namespace rectangle_gradient_descent_test {

namespace {
using Rect = irr::core::rect<double>;
using Label = RectangleGradientDescent::Rectangle;

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;

Label label(double ax, double ay, double angle, double w = 40, double h = 10, double bw = 20, double bh = 20) {
    Label l;
    l.anchor = irr::core::vector2d<double>(ax, ay);
    l.size = irr::core::dimension2d<double>(w, h);
    l.angle = angle;
    l.anchorBox = irr::core::dimension2d<double>(bw, bh);
    return l;
}

void expectRect(const Rect& actual, double x0, double y0, double x1, double y1) {
    EXPECT_NEAR(actual.UpperLeftCorner.X, x0, 1e-9);
    EXPECT_NEAR(actual.UpperLeftCorner.Y, y0, 1e-9);
    EXPECT_NEAR(actual.LowerRightCorner.X, x1, 1e-9);
    EXPECT_NEAR(actual.LowerRightCorner.Y, y1, 1e-9);
}

double trueIntersection(const Rect& a, const Rect& b) {
    const double w = std::min(a.LowerRightCorner.X, b.LowerRightCorner.X) - std::max(a.UpperLeftCorner.X, b.UpperLeftCorner.X);
    const double h = std::min(a.LowerRightCorner.Y, b.LowerRightCorner.Y) - std::max(a.UpperLeftCorner.Y, b.UpperLeftCorner.Y);
    return w > 0 && h > 0 ? w * h : 0;
}
}  // namespace

// A 40 x 10 label on a 20 x 20 symbol at (100, 100) slides round the symbol's outline; the
// diagonal cases were worked out by hand from the half-diagonal radius and the pull-back.
TEST(RectangleShape, SlidesRoundTheAnchorBoxAndStaysInItsBounds) {
    const Rect below85(0, 0, 200, 85);
    const Rect narrow(90, 0, 100, 200);  // narrower than the label
    struct Case {
        const char* name;
        double angle;
        const Rect* bounds;
        double x0, y0, x1, y1;
    } cases[] = {
        {"above", 0, nullptr, 80, 80, 120, 90},
        {"right", kPi / 2, nullptr, 110, 95, 150, 105},
        {"below", kPi, nullptr, 80, 110, 120, 120},
        {"left", 3 * kPi / 2, nullptr, 50, 95, 90, 105},
        {"upper right", kPi / 4, nullptr, 104.57737973711325, 80, 144.57737973711323, 90},
        {"lower left", 200 * kDegree, nullptr, 68.11217886193738, 110, 108.11217886193738, 120},
        {"bounds push up", 0, &below85, 80, 75, 120, 85},
        {"too wide: left edge", 0, &narrow, 90, 80, 130, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Label l = label(100, 100, c.angle);
        l.bounds = c.bounds;
        expectRect(l.convertToRect(), c.x0, c.y0, c.x1, c.y1);
    }
}

TEST(RectangleOverlap, MeasureTable) {
    struct Case {
        const char* name;
        Rect q, o;
        double measure;
    } cases[] = {
        {"apart", Rect(0, 0, 10, 10), Rect(20, 20, 30, 30), 0},
        {"shared edge", Rect(0, 0, 10, 10), Rect(10, 0, 20, 10), 0},
        {"shared corner", Rect(0, 0, 10, 10), Rect(10, 10, 20, 20), 0},
        {"corners overlap", Rect(0, 0, 10, 10), Rect(5, 5, 15, 15), 25},
        {"same, other way", Rect(5, 5, 15, 15), Rect(0, 0, 10, 10), 25},
        // Containment measures from the inner rectangle's start to the outer one's end: more than
        // the true intersection of 4.
        {"o inside q", Rect(0, 0, 10, 10), Rect(2, 2, 4, 4), 64},
        {"q inside o", Rect(2, 2, 4, 4), Rect(0, 0, 10, 10), 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(RectangleQuadTree::overlapMeasure(c.q, c.o), c.measure);
    }
}

// The tree must give the same sums as comparing with every stored rectangle, including those
// outside its bounds and those that straddle quadrant lines.
TEST(RectangleQuadTree, SumsMatchAPlainScanAndLeaveOutByAddress) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> pos(-50, 250), len(0, 40);
    std::vector<Rect> stored;
    for (int i = 0; i < 300; ++i) {
        const double x = pos(random), y = pos(random);
        stored.emplace_back(x, y, x + len(random), y + len(random));
    }
    RectangleQuadTree tree(Rect(0, 0, 200, 200));
    for (const Rect& r : stored) tree.insert(&r);
    for (int k = 0; k < 100; ++k) {
        const double x = pos(random), y = pos(random);
        const Rect q(x, y, x + len(random), y + len(random));
        const Rect* leftOut = &stored[k];
        double expected = 0;
        for (const Rect& r : stored) {
            if (&r != leftOut) expected += RectangleQuadTree::overlapMeasure(q, r);
        }
        EXPECT_NEAR(tree.calcOverlappingArea(leftOut, q), expected, 1e-6 * (1 + expected));
    }
}

TEST(RectangleQuadTree, FindsRectanglesOutsideItsBoundsAndSurvivesIdenticalPoints) {
    RectangleQuadTree tree(Rect(0, 0, 100, 100));
    const Rect outside(200, 200, 210, 210), inside(10, 10, 20, 20), other(60, 60, 70, 70);
    tree.insert(&inside);
    tree.insert(&outside);
    tree.insert(&other);
    EXPECT_DOUBLE_EQ(tree.calcOverlappingArea(nullptr, Rect(205, 205, 215, 215)), 25);
    EXPECT_DOUBLE_EQ(tree.calcOverlappingArea(&outside, Rect(205, 205, 215, 215)), 0);

    // Zero-size rectangles on one point cannot be separated by halving; the insertions must end
    // and every one of them still counts.
    const Rect point(30, 30, 30, 30);
    const Rect points[3] = {point, point, point};
    RectangleQuadTree pointTree(Rect(0, 0, 100, 100));
    for (const Rect& p : points) pointTree.insert(&p);
    EXPECT_DOUBLE_EQ(pointTree.calcOverlappingArea(nullptr, Rect(25, 25, 35, 35)), 3 * 25);
}

TEST(RectangleGradientDescent, EntriesKeepTheirAddressesAndOrder) {
    RectangleGradientDescent rgd(Rect(-1000, -1000, 1000, 1000));
    auto* first = rgd.addRectangle(label(100, 100, kPi / 2));
    expectRect(first->currentRect, 110, 95, 150, 105);
    for (int i = 0; i < 100; ++i) rgd.addRectangle(label(i, i, 0));
    EXPECT_EQ(rgd.getRectangleCount(), 101u);
    EXPECT_EQ(rgd.getRectangle(0), first);
    EXPECT_DOUBLE_EQ(rgd.getRectangle(100)->anchor.X, 99);
    rgd.clear();
    EXPECT_EQ(rgd.getRectangleCount(), 0u);
}

TEST(RectangleGradientDescent, TrivialRunsAndStillEntries) {
    RectangleGradientDescent empty(Rect(0, 0, 100, 100));
    EXPECT_TRUE(empty.optimize(400, kDegree, 0.01, true));
    EXPECT_FALSE(empty.optimize(0, kDegree, 0.01, true));

    struct Case {
        const char* name;
        std::vector<Label> labels;
    } cases[] = {
        {"alone: probes overlap nothing", {label(100, 100, 0.3)}},
        // Two identical labels see the same symmetric overlap on both sides at angle 0.
        {"identical pair at 0", {label(100, 100, 0), label(100, 100, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RectangleGradientDescent rgd(Rect(-1000, -1000, 1000, 1000));
        for (const Label& l : c.labels) rgd.addRectangle(l);
        EXPECT_FALSE(rgd.optimize(0, kDegree, 0.01, false));
        EXPECT_TRUE(rgd.optimize(400, kDegree, 0.01, false));
        for (unsigned i = 0; i < rgd.getRectangleCount(); ++i) EXPECT_EQ(rgd.getRectangle(i)->angle, c.labels[i].angle);
    }
}

// Label a sits right of its symbol; label b (no symbol box) hangs below (130, 103) and covers a's
// lower strip. Turning a clockwise would overlap more, so a turns back by half a step; b's probes
// are symmetric and b stays.
TEST(RectangleGradientDescent, AnEntryTurnsHalfAStepDownhill) {
    RectangleGradientDescent rgd(Rect(-1000, -1000, 1000, 1000));
    auto* a = rgd.addRectangle(label(100, 100, kPi / 2));
    auto* b = rgd.addRectangle(label(130, 103, kPi, 40, 10, 0, 0));
    expectRect(b->currentRect, 110, 103, 150, 113);
    EXPECT_FALSE(rgd.iterate(kDegree, 0.01, false));
    EXPECT_DOUBLE_EQ(a->angle, kPi / 2 - kDegree / 2);
    EXPECT_DOUBLE_EQ(b->angle, kPi);
    const Rect expected = a->convertToRect();
    expectRect(a->currentRect, expected.UpperLeftCorner.X, expected.UpperLeftCorner.Y, expected.LowerRightCorner.X,
               expected.LowerRightCorner.Y);
}

// Label a lies across the symbol of b; only with the symbols as obstacles does it move (away,
// towards less overlap: clockwise here).
TEST(RectangleGradientDescent, AnchorBoxesAreObstaclesOnlyWhenAsked) {
    for (bool obstacles : {false, true}) {
        SCOPED_TRACE(obstacles);
        RectangleGradientDescent rgd(Rect(-1000, -1000, 1000, 1000));
        auto* a = rgd.addRectangle(label(100, 100, kPi / 2));
        auto* b = rgd.addRectangle(label(130, 100, 0));
        EXPECT_EQ(rgd.iterate(kDegree, 0.01, obstacles), !obstacles);
        EXPECT_DOUBLE_EQ(a->angle, obstacles ? kPi / 2 + kDegree / 2 : kPi / 2);
        EXPECT_DOUBLE_EQ(b->angle, 0);
    }
}

TEST(RectangleGradientDescent, NanGradientNeitherConvergesNorMoves) {
    // A step of NaN makes every gradient NaN.
    RectangleGradientDescent rgd(Rect(-1000, -1000, 1000, 1000));
    auto* a = rgd.addRectangle(label(100, 100, 0));
    auto* b = rgd.addRectangle(label(110, 100, 0));
    EXPECT_FALSE(rgd.optimize(3, std::nan(""), 0.01, false));
    EXPECT_EQ(a->angle, 0);
    EXPECT_EQ(b->angle, 0);
}

// The map's settings on labels stacked on top of each other: a pair comes apart completely; a row
// of six ends in a local minimum but with well under half the true overlap it started with.
TEST(RectangleGradientDescent, SpreadsOverlappingLabels) {
    struct Case {
        int count;
        double spacing;
        double leftOver;  // at most this part of the starting overlap remains
    } cases[] = {{2, 7, 0}, {6, 40, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        RectangleGradientDescent rgd(Rect(-3000, -3000, 3000, 3000));
        for (int i = 0; i < c.count; ++i) rgd.addRectangle(label(100 + c.spacing * i, 100 + 3 * i, 0.1 * i, 60, 12, 8, 8));
        auto total = [&] {
            double sum = 0;
            for (unsigned i = 0; i < rgd.getRectangleCount(); ++i)
                for (unsigned j = i + 1; j < rgd.getRectangleCount(); ++j)
                    sum += trueIntersection(rgd.getRectangle(i)->currentRect, rgd.getRectangle(j)->currentRect);
            return sum;
        };
        const double before = total();
        ASSERT_GT(before, 0);
        rgd.optimize(400, kDegree, 0.01, true);
        EXPECT_LE(total(), c.leftOver * before);
    }
}

}  // namespace rectangle_gradient_descent_test
