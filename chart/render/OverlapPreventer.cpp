/*
 * Separates overlapping records step by step: contains finds the corners of one rectangle inside
 * another, calculateForce turns each into a push along one axis, and overlapSolver averages the
 * pushes and shares them out by weight. Positions stay in doubles between passes, so pushes of
 * less than a pixel add up instead of being rounded away; toRectf64 and toRects32 convert from and
 * to whole pixels.
 */
#include "common/mathUtils.h"
#include "chart/render/OverlapPreventer.h"

#include <cmath>

namespace {


bool contains(const irr::core::rect<double>& r, double x, double y) {
    return r.UpperLeftCorner.X <= x && x <= r.LowerRightCorner.X && r.UpperLeftCorner.Y <= y &&
           y <= r.LowerRightCorner.Y;
}

}  // namespace

irr::core::rect<double> toRectf64(const irr::core::rect<int>& r) {
    return irr::core::rect<double>(r.UpperLeftCorner.X, r.UpperLeftCorner.Y, r.LowerRightCorner.X,
                                   r.LowerRightCorner.Y);
}

irr::core::rect<int> toRects32(const irr::core::rect<double>& r) {
    return irr::core::rect<int>(roundHalfAway(r.UpperLeftCorner.X), roundHalfAway(r.UpperLeftCorner.Y),
                                roundHalfAway(r.LowerRightCorner.X), roundHalfAway(r.LowerRightCorner.Y));
}

irr::core::vector2d<double> calculateForce(irr::core::vector2d<double> direction, irr::core::vector2d<double> offset,
                                           double width, double height, int, int) {
    const double fx = (direction.X > 0.0 ? width : -width) * 0.5 - offset.X;
    const double fy = (direction.Y > 0.0 ? height : -height) * 0.5 - offset.Y;
    // For A of 100 by 40, a corner at offset (40, 5) and B to the lower right, fx is 50 - 40 = 10
    // and fy is 20 - 5 = 15, so the push is (10, 0).
    if (std::fabs(fy) > std::fabs(fx)) return irr::core::vector2d<double>(fx, 0.0);
    return irr::core::vector2d<double>(0.0, fy);
}

void OverlapPreventer::overlapSolver(int passes) {
    if (passes <= 0 || empty()) return;
    for (int pass = 1;; ++pass) {
        bool moved = false;
        for (OverlapRecord& a : *this) {
            for (OverlapRecord& b : *this) {
                if (&a == &b) continue;
                const irr::core::rect<double>& ra = a.rect;
                const irr::core::rect<double>& rb = b.rect;
                const irr::core::vector2d<double> centre = ra.getCenter();
                const irr::core::vector2d<double> direction = rb.getCenter() - centre;
                const double corners[4][2] = {{rb.UpperLeftCorner.X, rb.UpperLeftCorner.Y},
                                              {rb.LowerRightCorner.X, rb.UpperLeftCorner.Y},
                                              {rb.LowerRightCorner.X, rb.LowerRightCorner.Y},
                                              {rb.UpperLeftCorner.X, rb.LowerRightCorner.Y}};
                irr::core::vector2d<double> sum(0.0, 0.0);
                int count = 0;
                for (const auto& corner : corners) {
                    if (!contains(ra, corner[0], corner[1])) continue;
                    // The size fixed at construction remains right because moves shift both
                    // corners of a rectangle alike.
                    sum += calculateForce(direction,
                                          irr::core::vector2d<double>(corner[0] - centre.X, corner[1] - centre.Y),
                                          a.size.X, a.size.Y, 0, 0);
                    ++count;
                }
                // Also covers a count of zero, which would otherwise divide by zero below, and
                // corners that merely touch an edge with no push left; neither counts as a move.
                if (sum.X == 0.0 && sum.Y == 0.0) continue;
                moved = true;
                // The mean push is halved since both records move. Two corners pushed by 10 each
                // give 20 / 4 = 5, so weights of 1 move the records 5 apart each and close the
                // overlap of 10; a weight of 2 moves its record only 2.5. Weights must not be
                // zero.
                const irr::core::vector2d<double> push = sum / (2.0 * count);
                a.rect -= push / a.weight;
                b.rect += push / b.weight;
            }
        }
        if (pass >= passes || !moved) return;
    }
}
