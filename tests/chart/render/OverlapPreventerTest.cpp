// The overlap preventer of the airport diagram's labels: corner pushes, weights, the pass
// limit and the shapes it leaves alone.
#include <gtest/gtest.h>

#include <vector>

#include "chart/render/OverlapPreventer.h"

namespace {

using Rect = irr::core::rect<double>;

std::vector<Rect> solve(const std::vector<std::pair<Rect, double>>& records, int passes) {
    OverlapPreventer preventer;
    int id = 0;
    for (const auto& r : records) preventer.emplace_back(r.first, nullptr, id++, r.second);
    preventer.overlapSolver(passes);
    std::vector<Rect> out;
    for (const OverlapRecord& r : preventer) out.push_back(r.rect);
    return out;
}

void expectRect(const Rect& r, double x0, double y0, double x1, double y1) {
    EXPECT_DOUBLE_EQ(r.UpperLeftCorner.X, x0);
    EXPECT_DOUBLE_EQ(r.UpperLeftCorner.Y, y0);
    EXPECT_DOUBLE_EQ(r.LowerRightCorner.X, x1);
    EXPECT_DOUBLE_EQ(r.LowerRightCorner.Y, y1);
}

}  // namespace

TEST(OverlapPreventer, RecordKeepsItsSize) {
    int item = 0;
    const OverlapRecord r(Rect(1.5, 2.0, 11.5, 7.0), &item, 42, 2.0);
    EXPECT_EQ(r.data, &item);
    EXPECT_EQ(r.id, 42);
    EXPECT_DOUBLE_EQ(r.weight, 2.0);
    EXPECT_DOUBLE_EQ(r.size.X, 10.0);
    EXPECT_DOUBLE_EQ(r.size.Y, 5.0);
}

TEST(OverlapPreventer, OneCornerInsideSeparatesAlongTheSmallerOverlapAndStops) {
    // The second square's upper-left corner lies in the first: 5 px of overlap across, 8 down.
    // One visit moves each 2.5 px along x; they then touch at x = 7.5, which pushes nothing.
    for (int passes : {1, 2, 5}) {
        SCOPED_TRACE(passes);
        const std::vector<Rect> out = solve({{Rect(0, 0, 10, 10), 1.0}, {Rect(5, 2, 15, 12), 1.0}}, passes);
        expectRect(out[0], -2.5, 0, 7.5, 10);
        expectRect(out[1], 7.5, 2, 17.5, 12);
    }
}

TEST(OverlapPreventer, HeavierRecordMovesLess) {
    // Weight 3 against weight 1: every push moves it a third as far as its partner, the other
    // way along x.
    for (int passes : {1, 5}) {
        SCOPED_TRACE(passes);
        const std::vector<Rect> out = solve({{Rect(0, 0, 10, 10), 3.0}, {Rect(5, 2, 15, 12), 1.0}}, passes);
        const double heavy = out[0].UpperLeftCorner.X - 0.0;
        const double light = out[1].UpperLeftCorner.X - 5.0;
        EXPECT_LT(heavy, 0.0);
        EXPECT_NEAR(light, -3.0 * heavy, 1e-12);
        EXPECT_DOUBLE_EQ(out[0].UpperLeftCorner.Y, 0.0);
        EXPECT_DOUBLE_EQ(out[1].UpperLeftCorner.Y, 2.0);
        EXPECT_DOUBLE_EQ(out[0].getWidth(), 10.0);
    }
}

TEST(OverlapPreventer, IdenticalRectanglesPartAlongY) {
    // All four corners inside, no centre difference (counts as negative): a push of (0, -10)
    // over 8, so the first visit moves the second up 1.25 px and the first down as far. The
    // second visit of the pass finds two corners of the first inside the second: (0, 7.5) over
    // 4 moves them 1.875 px further apart.
    const std::vector<Rect> out = solve({{Rect(0, 0, 10, 10), 1.0}, {Rect(0, 0, 10, 10), 1.0}}, 1);
    expectRect(out[0], 0, 3.125, 10, 13.125);
    expectRect(out[1], 0, -3.125, 10, 6.875);
}

TEST(OverlapPreventer, LeavesAloneWhatItCannotOrNeedNotMove) {
    struct Case {
        const char* name;
        std::vector<std::pair<Rect, double>> records;
        int passes;
    };
    const Case cases[] = {
        {"a cross: no corner inside the other", {{Rect(0, 4, 30, 6), 1.0}, {Rect(14, -10, 16, 20), 1.0}}, 5},
        {"apart", {{Rect(0, 0, 10, 10), 1.0}, {Rect(20, 0, 30, 10), 1.0}}, 5},
        {"no passes", {{Rect(0, 0, 10, 10), 1.0}, {Rect(5, 2, 15, 12), 1.0}}, 0},
        {"negative passes", {{Rect(0, 0, 10, 10), 1.0}, {Rect(5, 2, 15, 12), 1.0}}, -1},
        {"one record", {{Rect(0, 0, 10, 10), 1.0}}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Rect> out = solve(c.records, c.passes);
        for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], c.records[i].first);
    }
    OverlapPreventer empty;
    empty.overlapSolver(5);
    EXPECT_TRUE(empty.empty());
}

TEST(OverlapPreventer, LaterPairsSeeEarlierMovesOfThePass) {
    // Three labels in a row, each overlapping the next: after the first pair moves, the middle
    // one overlaps the third further, which the same pass handles; five passes leave no corner
    // of any inside another.
    OverlapPreventer preventer;
    for (int i = 0; i < 3; ++i)
        preventer.emplace_back(Rect(i * 6.0, i * 1.0, i * 6.0 + 10, i * 1.0 + 4), nullptr, i, 1.0);
    preventer.overlapSolver(5);
    std::vector<Rect> out;
    for (const OverlapRecord& r : preventer) out.push_back(r.rect);
    for (size_t a = 0; a < out.size(); ++a)
        for (size_t b = 0; b < out.size(); ++b)
            if (a != b) {
                const Rect& r = out[a];
                const Rect& s = out[b];
                const bool cornerInside =
                    r.UpperLeftCorner.X < s.UpperLeftCorner.X && s.UpperLeftCorner.X < r.LowerRightCorner.X &&
                    r.UpperLeftCorner.Y < s.UpperLeftCorner.Y && s.UpperLeftCorner.Y < r.LowerRightCorner.Y;
                EXPECT_FALSE(cornerInside) << a << " " << b;
            }
}

TEST(OverlapPreventer, ForceAndRectangleConversions) {
    struct Case {
        irr::core::vector2d<double> direction, offset;
        irr::core::vector2d<double> push;
    };
    const Case cases[] = {
        {{5, 2}, {0, -3}, {5, 0}},     // nearer the right edge: along x
        {{0, 0}, {5, 5}, {0, -10}},    // equal magnitudes push along y; zero counts as negative
        {{-1, 4}, {-4, 1}, {-1, 0}},   // towards the left edge
        {{1, 1}, {1, 4.5}, {0, 0.5}},  // just inside the bottom edge
    };
    for (const Case& c : cases) {
        const irr::core::vector2d<double> push = calculateForce(c.direction, c.offset, 10.0, 10.0, 0, 0);
        EXPECT_DOUBLE_EQ(push.X, c.push.X);
        EXPECT_DOUBLE_EQ(push.Y, c.push.Y);
    }
    EXPECT_EQ(toRects32(Rect(-0.5, 0.5, 1.49, 2.5)), irr::core::rect<int>(-1, 1, 1, 3));
    EXPECT_EQ(toRectf64(irr::core::rect<int>(-3, 4, 7, 9)), Rect(-3, 4, 7, 9));
}
