#pragma once
// Pushes a small set of screen rectangles apart until none has a corner inside another, or a
// pass limit is reached. The airport diagram keeps its runway labels and runway-end markers
// apart with it; the moving map's labels have a placement of their own.
//
// Only corners are tested: two rectangles that cross without either having a corner inside the
// other stay as they are. Each pass visits every ordered pair, so the work grows with the
// square of the number of records; the pass limit bounds it.
#include <rect.h>
#include <vector2d.h>

#include <list>

// One rectangle to keep clear of the others (screen pixels, y down).
struct OverlapRecord {
    OverlapRecord(const irr::core::rect<double>& rect, void* data, int id, double weight)
        : weight(weight),
          rect(rect),
          data(data),
          id(id),
          size(rect.LowerRightCorner.X - rect.UpperLeftCorner.X, rect.LowerRightCorner.Y - rect.UpperLeftCorner.Y) {}

    double weight;                     // inertia: a record moves by the push divided by it
    irr::core::rect<double> rect;      // the current rectangle
    void* data;                        // the caller's item; not owned, not read
    int id;                            // the caller's tag; not read
    irr::core::vector2d<double> size;  // width and height, fixed at construction
};

// The records in the caller's order; they are processed in this order and move at once, so a
// later pair of a pass sees the moves of the earlier ones.
class OverlapPreventer : public std::list<OverlapRecord> {
public:
    // Runs passes until one moves nothing or the number of passes is reached (nothing for 0
    // or fewer passes).
    void overlapSolver(int passes);
};

irr::core::rect<double> toRectf64(const irr::core::rect<int>& r);
// Each coordinate rounded half away from zero.
irr::core::rect<int> toRects32(const irr::core::rect<double>& r);

// The push of one corner of rectangle B that lies in rectangle A: direction is from A's centre
// to B's, offset the corner's offset from A's centre, width and height A's size. The push moves
// the corner to A's nearest edge along the axis of the smaller overlap, towards B's side (a zero
// direction component counts as negative; equal magnitudes push along y). The two ints are
// not used.
irr::core::vector2d<double> calculateForce(irr::core::vector2d<double> direction, irr::core::vector2d<double> offset,
                                           double width, double height, int, int);
