/*
 * Turns each label's angle into a screen rectangle and lowers the labels' overlap by nudging those
 * angles. An iteration stores the current rectangles in a fresh quad tree, asks it for the overlap
 * at two trial angles per entry, and only then moves the entries. The tree holds bare pointers to
 * the entries' rectangles, so these must neither move nor change while it is queried. Convergence
 * means that the gradients are small, not that the overlap has gone.
 */
#include "map2d/labels/RectangleGradientDescent.h"

#include <cmath>

using Rect = irr::core::rect<double>;

RectangleQuadTree::RectangleQuadTree(const Rect& b, unsigned d) : bounds(b), depth(d) {}

RectangleQuadTree::~RectangleQuadTree() = default;

double RectangleQuadTree::overlapMeasure(const Rect& q, const Rect& o) {
    // For rectangles that merely cross, this is the width of their intersection. When one lies
    // inside the other it is larger: q from 0 to 10 and o from 2 to 4 give 10 - 2 = 8, not 2.
    const double w = o.UpperLeftCorner.X > q.UpperLeftCorner.X ? q.LowerRightCorner.X - o.UpperLeftCorner.X
                                                               : o.LowerRightCorner.X - q.UpperLeftCorner.X;
    const double h = o.UpperLeftCorner.Y > q.UpperLeftCorner.Y ? q.LowerRightCorner.Y - o.UpperLeftCorner.Y
                                                               : o.LowerRightCorner.Y - q.UpperLeftCorner.Y;
    // Both signs are tested because two negative extents, from rectangles apart on both axes,
    // would multiply to a positive overlap.
    return w > 0 && h > 0 ? w * h : 0.0;
}

namespace {
bool contains(const Rect& outer, const Rect& r) {
    return r.UpperLeftCorner.X >= outer.UpperLeftCorner.X && r.UpperLeftCorner.Y >= outer.UpperLeftCorner.Y &&
           r.LowerRightCorner.X <= outer.LowerRightCorner.X && r.LowerRightCorner.Y <= outer.LowerRightCorner.Y;
}

bool strictlyOverlaps(const Rect& q, const Rect& c) {
    return q.LowerRightCorner.Y > c.UpperLeftCorner.Y && c.LowerRightCorner.Y > q.UpperLeftCorner.Y &&
           q.LowerRightCorner.X > c.UpperLeftCorner.X && c.LowerRightCorner.X > q.UpperLeftCorner.X;
}
}  // namespace

void RectangleQuadTree::subdivide() {
    const double x0 = bounds.UpperLeftCorner.X, y0 = bounds.UpperLeftCorner.Y;
    const double x1 = bounds.LowerRightCorner.X, y1 = bounds.LowerRightCorner.Y;
    const double mx = (x0 + x1) * 0.5, my = (y0 + y1) * 0.5;
    children[0].reset(new RectangleQuadTree(Rect(x0, y0, mx, my), depth + 1));
    children[1].reset(new RectangleQuadTree(Rect(x0, my, mx, y1), depth + 1));
    children[2].reset(new RectangleQuadTree(Rect(mx, my, x1, y1), depth + 1));
    children[3].reset(new RectangleQuadTree(Rect(mx, y0, x1, my), depth + 1));
}

void RectangleQuadTree::insert(const Rect* rect) {
    RectangleQuadTree* node = this;
    for (;;) {
        if (node->children[0]) {
            RectangleQuadTree* next = nullptr;
            for (auto& child : node->children) {
                // The test includes the edges, so a rectangle of zero width on a shared edge fits
                // two quadrants; the first match takes it, which keeps each rectangle stored once.
                if (contains(child->bounds, *rect)) {
                    next = child.get();
                    break;
                }
            }
            if (!next) {
                node->rects.push_back(rect);
                return;
            }
            node = next;
            continue;
        }
        if (node->rects.empty() || node->depth >= maxDepth) {
            node->rects.push_back(rect);
            return;
        }
        // A leaf with one rectangle splits; the held one goes down again (or stays here when no
        // quadrant contains it), then the new one carries on from this node.
        const Rect* held = node->rects.front();
        node->rects.clear();
        node->subdivide();
        node->insert(held);
    }
}

double RectangleQuadTree::calcOverlappingArea(const Rect* leftOut, const Rect& query) const {
    double sum = 0;
    for (const Rect* r : rects) {
        if (r != leftOut) sum += overlapMeasure(query, *r);
    }
    if (children[0]) {
        for (const auto& child : children) {
            // Skipping a child is exact, since what it stores lies within its bounds and would add
            // 0. This node's own rectangles get no such shortcut, as they may cross quadrants or,
            // at the root, lie outside.
            if (strictlyOverlaps(query, child->bounds)) sum += child->calcOverlappingArea(leftOut, query);
        }
    }
    return sum;
}

Rect RectangleGradientDescent::Rectangle::convertToRect() const {
    const double w = size.Width, h = size.Height, bw = anchorBox.Width, bh = anchorBox.Height;
    // At this distance the label does not overlap the anchor box at any angle, so the pulls below
    // only close a gap. A 40 x 30 label and a 6 x 8 box give c = 25 + 5 = 30; at angle 0 the
    // bottom edge starts 15 above the anchor and moves down by 11 to the box's top edge.
    const double c = 0.5 * std::sqrt(w * w + h * h) + 0.5 * std::sqrt(bw * bw + bh * bh);
    const double cx = anchor.X + c * std::sin(angle);
    const double cy = anchor.Y - c * std::cos(angle);
    double x0 = cx - w / 2, y0 = cy - h / 2, x1 = cx + w / 2, y1 = cy + h / 2;
    auto shiftY = [&](double d) { y0 += d; y1 += d; };
    auto shiftX = [&](double d) { x0 += d; x1 += d; };
    if (y1 < anchor.Y - bh / 2)
        shiftY(anchor.Y - bh / 2 - y1);
    else if (y0 > anchor.Y + bh / 2)
        shiftY(anchor.Y + bh / 2 - y0);
    if (x1 < anchor.X - bw / 2)
        shiftX(anchor.X - bw / 2 - x1);
    else if (x0 > anchor.X + bw / 2)
        shiftX(anchor.X + bw / 2 - x0);
    // Comes last, so staying inside the bounds outranks clearing the anchor box, and the label may
    // end up over it. Only one side per axis is corrected: a label wider than the bounds ends
    // flush with one edge and sticks out at the other.
    if (bounds) {
        if (x0 < bounds->UpperLeftCorner.X)
            shiftX(bounds->UpperLeftCorner.X - x0);
        else if (x1 > bounds->LowerRightCorner.X)
            shiftX(bounds->LowerRightCorner.X - x1);
        if (y0 < bounds->UpperLeftCorner.Y)
            shiftY(bounds->UpperLeftCorner.Y - y0);
        else if (y1 > bounds->LowerRightCorner.Y)
            shiftY(bounds->LowerRightCorner.Y - y1);
    }
    return Rect(x0, y0, x1, y1);
}

RectangleGradientDescent::RectangleGradientDescent(const Rect& limit) : spaceLimit(limit) {}

RectangleGradientDescent::~RectangleGradientDescent() = default;

RectangleGradientDescent::PlacedRectangle* RectangleGradientDescent::addRectangle(const Rectangle& rectangle) {
    entries.emplace_back(new PlacedRectangle(rectangle));
    return entries.back().get();
}

void RectangleGradientDescent::clear() { entries.clear(); }

bool RectangleGradientDescent::optimize(unsigned iterations, double step, double threshold,
                                        bool anchorBoxesAsObstacles) {
    for (unsigned i = 0; i < iterations; ++i) {
        if (iterate(step, threshold, anchorBoxesAsObstacles)) return true;
    }
    return false;
}

bool RectangleGradientDescent::iterate(double step, double threshold, bool anchorBoxesAsObstacles) {
    RectangleQuadTree tree(spaceLimit);
    for (const auto& e : entries) tree.insert(&e->currentRect);
    std::vector<Rect> boxes;
    if (anchorBoxesAsObstacles) {
        boxes.reserve(entries.size());  // the tree keeps their addresses
        for (const auto& e : entries) {
            const double hw = e->anchorBox.Width / 2, hh = e->anchorBox.Height / 2;
            boxes.emplace_back(e->anchor.X - hw, e->anchor.Y - hh, e->anchor.X + hw, e->anchor.Y + hh);
            tree.insert(&boxes.back());
        }
    }
    std::vector<double> gradients(entries.size());
    bool converged = true;
    for (size_t i = 0; i < entries.size(); ++i) {
        Rectangle probe = *entries[i];
        probe.angle = entries[i]->angle + step / 2;
        // The entry's own rectangle is left out, but its own anchor box, if stored, is not: it
        // adds overlap when the bounds push the label onto it.
        const double plus = tree.calcOverlappingArea(&entries[i]->currentRect, probe.convertToRect());
        probe.angle = entries[i]->angle - step / 2;
        const double minus = tree.calcOverlappingArea(&entries[i]->currentRect, probe.convertToRect());
        // Central difference: with step 0.1, overlaps of 120 and 100 give (120 - 100) / 0.1 = 200,
        // and this positive gradient turns the angle back by 0.05 below.
        gradients[i] = (plus - minus) / step;
        // A NaN gradient fails this test: it counts as not converged.
        if (!(std::fabs(gradients[i]) < threshold)) converged = false;
    }
    if (converged) return true;
    for (size_t i = 0; i < entries.size(); ++i) {
        const double g = gradients[i];
        if (!(std::fabs(g) >= threshold)) continue;  // below threshold, or NaN: stays
        PlacedRectangle& e = *entries[i];
        // Only the sign of the gradient counts, so each move has the same size, however steep the
        // change in overlap.
        e.angle += g > 0 ? -step / 2 : step / 2;
        e.currentRect = e.convertToRect();
    }
    return false;
}
