#pragma once
// Places rectangles that hang on anchor points (map labels on their symbols) so that they overlap
// each other as little as possible. Each rectangle can only turn about its anchor, sliding round a
// box that it keeps clear of; the optimiser lowers the total overlap by a sign-driven gradient
// descent on all angles at once. Screen pixels, y downwards. Not thread-safe: one thread at a time.
#include <memory>
#include <vector>

#include <dimension2d.h>
#include <rect.h>
#include <vector2d.h>

// One node of the quad tree that keeps the overlap sums of an iteration fast. A leaf holds at most
// one rectangle (except at the depth limit); an inner node holds those that no child contains, and
// the root also those partly or wholly outside its bounds. The rectangles are not owned.
class RectangleQuadTree {
public:
    explicit RectangleQuadTree(const irr::core::rect<double>& bounds, unsigned depth = 0);
    ~RectangleQuadTree();
    RectangleQuadTree(const RectangleQuadTree&) = delete;
    RectangleQuadTree& operator=(const RectangleQuadTree&) = delete;

    void insert(const irr::core::rect<double>* rect);
    // The overlap measure of query with every stored rectangle except leftOut (by address).
    double calcOverlappingArea(const irr::core::rect<double>* leftOut, const irr::core::rect<double>& query) const;

    // Overlap measure of q with o: each extent runs from the edge of the rectangle that starts later
    // to the far edge of the other; 0 unless both extents are positive.
    static double overlapMeasure(const irr::core::rect<double>& q, const irr::core::rect<double>& o);

    // Identical rectangles of zero size cannot be separated by halving; below this depth a leaf
    // keeps every rectangle that reaches it instead of splitting again.
    static constexpr unsigned maxDepth = 40;

private:
    void subdivide();

    irr::core::rect<double> bounds;
    std::vector<const irr::core::rect<double>*> rects;
    std::unique_ptr<RectangleQuadTree> children[4];  // all four or none
    unsigned depth;
};

class RectangleGradientDescent {
public:
    struct Rectangle {
        irr::core::vector2d<double> anchor;
        irr::core::dimension2d<double> size;
        // Direction of the centre from the anchor, radians clockwise from up: 0 above, pi/2 right.
        double angle = 0;
        irr::core::dimension2d<double> anchorBox;  // centred on the anchor, kept clear of
        const irr::core::rect<double>* bounds = nullptr;  // optional area to stay inside; not owned

        // The screen rectangle for the current angle: out on the sum of both half diagonals, then
        // pulled back against the anchor box (y, then x), then moved inside the bounds.
        irr::core::rect<double> convertToRect() const;
    };

    // A stored entry; its address stays valid until clear() or destruction.
    struct PlacedRectangle : Rectangle {
        explicit PlacedRectangle(const Rectangle& r) : Rectangle(r), currentRect(r.convertToRect()) {}
        irr::core::rect<double> currentRect;  // always convertToRect() of the fields above
    };

    explicit RectangleGradientDescent(const irr::core::rect<double>& spaceLimit);
    ~RectangleGradientDescent();
    RectangleGradientDescent(const RectangleGradientDescent&) = delete;
    RectangleGradientDescent& operator=(const RectangleGradientDescent&) = delete;

    PlacedRectangle* addRectangle(const Rectangle& rectangle);
    unsigned getRectangleCount() const { return static_cast<unsigned>(entries.size()); }
    // Unchecked: index must be below getRectangleCount().
    PlacedRectangle* getRectangle(unsigned index) const { return entries[index].get(); }
    const irr::core::rect<double>& getSpaceLimit() const { return spaceLimit; }
    void clear();

    // Runs whole iterations until one converges (true) or iterations have run without (false).
    bool optimize(unsigned iterations, double step, double threshold, bool anchorBoxesAsObstacles);
    // One iteration: every gradient is taken against the positions at its start, then every entry
    // whose |gradient| reaches threshold turns by step/2 downhill. True when all are below threshold.
    bool iterate(double step, double threshold, bool anchorBoxesAsObstacles);

private:
    irr::core::rect<double> spaceLimit;
    std::vector<std::unique_ptr<PlacedRectangle>> entries;
};
