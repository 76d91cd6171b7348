#pragma once
// What a render target of the map holds: the parts of it that are not fully transparent. The
// targets are cleared to transparent at the start of a drawing pass, and a sparse chart leaves
// most of a target untouched. Where every texel that the filter reaches is fully transparent,
// drawing the target onto the screen leaves the pixels as they are, so the grid is drawn only
// inside rectangles that hold everything else: the same picture for a fraction of the pixels a
// software rasteriser shades.
#include <rect.h>

#include <vector>

namespace irr {
namespace video {
class IVideoDriver;
}
}  // namespace irr

struct RTTCoverage {
    // Unknown: the target is being drawn or holds what it was not measured for; it is drawn
    // whole. Measured: it holds at most what `parts` cover (none: nothing visible).
    bool measured = false;
    // Disjoint rectangles of texels, rows counted from the target's top as it is drawn.
    std::vector<irr::core::rect<int>> parts;

    void forget() {
        measured = false;
        parts.clear();
    }
    void setEmpty() {
        measured = true;
        parts.clear();
    }
};

namespace rttcoverage {

// Texels per cell of the coverage grid, and the cells of margin around every covered cell: far
// more than the filter reaches while the grid is drawn at about its own size.
constexpr int cellSize = 32;
constexpr int marginCells = 1;
// A target whose part of the pass filed more elements than this is drawn whole without being
// measured: it is rarely sparse, and reading it back (a copy of the whole target once per pass)
// would be spent for nothing.
constexpr size_t maxMeasuredElements = 2000;

// The covered parts of a square target of `size` texels from its alpha channel (one byte per
// texel, `stride` bytes from one texel to the next, rows bottom-up as OpenGL reads them): the
// cells holding a texel with alpha above 0, widened by the margin, as disjoint rectangles (runs
// of cells along a row, equal runs of neighbouring rows joined). When they cover most of the
// target, the whole target as one rectangle.
std::vector<irr::core::rect<int>> coveredParts(const unsigned char* alpha, int size, int stride);

// Reads the alpha channel of the render target now bound (square, `size` texels) with the
// OpenGL functions the engine's driver loaded, into `bytes` (four bytes per texel, alpha at
// offset 3, rows bottom-up). False when the driver is not OpenGL or a function is missing.
bool readBoundTarget(irr::video::IVideoDriver* driver, int size, std::vector<unsigned char>& bytes);

}  // namespace rttcoverage
