#pragma once
// The greedy label placements' uniform grid over an area somewhat larger than the anchors' area
// of a 1280 x 720 screen scaled by a factor: which placed rectangles a candidate may touch.
#include <rect.h>

#include <algorithm>
#include <vector>

class PlacementGrid {
public:
    using Rect = irr::core::rect<double>;

    explicit PlacementGrid(double factor)
        : columns(static_cast<int>((1280.0 * factor + 512.0) / cell) + 1),
          rows(static_cast<int>((720.0 * factor + 512.0) / cell) + 1),
          cells(static_cast<size_t>(columns * rows)) {}

    // True when no placed rectangle in the candidate's cells overlaps it, as overlaps(a, b) says.
    template <typename Overlaps>
    bool isFree(const Rect& r, const std::vector<Rect>& placed, Overlaps overlaps) const {
        for (int c = column(r.UpperLeftCorner.X); c <= column(r.LowerRightCorner.X); ++c)
            for (int w = row(r.UpperLeftCorner.Y); w <= row(r.LowerRightCorner.Y); ++w)
                for (int index : cells[static_cast<size_t>(w * columns + c)])
                    if (overlaps(r, placed[static_cast<size_t>(index)])) return false;
        return true;
    }
    void add(const Rect& r, int index) {
        for (int c = column(r.UpperLeftCorner.X); c <= column(r.LowerRightCorner.X); ++c)
            for (int w = row(r.UpperLeftCorner.Y); w <= row(r.LowerRightCorner.Y); ++w)
                cells[static_cast<size_t>(w * columns + c)].push_back(index);
    }

private:
    static constexpr double cell = 64.0;
    static constexpr double origin = -256.0;
    static int clampTo(int v, int n) { return std::max(0, std::min(n - 1, v)); }
    int column(double x) const { return clampTo(static_cast<int>((x - origin) / cell), columns); }
    int row(double y) const { return clampTo(static_cast<int>((y - origin) / cell), rows); }
    int columns;
    int rows;
    std::vector<std::vector<int>> cells;
};
