/*
 * Reads back a square render target and reduces its alpha to a few texel rectangles that hold
 * everything visible. The buffer filled by readBoundTarget suits coveredParts when passed from its
 * fourth byte with a stride of 4. There the texels are marked on a coarse grid, the marks are
 * widened, and runs of marked cells are merged downwards. No state is kept between calls, but the
 * target must still be bound while it is read.
 */
#include "map2d/RTTCoverage.h"

#include <IVideoDriver.h>

#include <algorithm>

#include "panels/TargetCopy.h"

namespace rttcoverage {

namespace {

// Above this share of the target the rectangles are not worth their draws.
constexpr double wholeShare = 0.6;

constexpr unsigned kPackAlignment = 0x0D05;
constexpr unsigned kBgra = 0x80E1, kUnsignedByte = 0x1401;

using GetIntegerv = void (*)(unsigned, int*);
using PixelStorei = void (*)(unsigned, int);
using ReadPixels = void (*)(int, int, int, int, unsigned, unsigned, void*);

}  // namespace

std::vector<irr::core::rect<int>> coveredParts(const unsigned char* alpha, int size, int stride) {
    // Null or a size of zero gives the same empty list as a fully transparent target.
    std::vector<irr::core::rect<int>> parts;
    if (alpha == nullptr || size <= 0) return parts;
    // Rounded up so that a partial cell counts: 100 texels need 4 cells, the last one 4 texels
    // wide.
    const int cells = (size + cellSize - 1) / cellSize;
    // Cells holding a visible texel, rows from the top.
    std::vector<char> held(static_cast<size_t>(cells) * cells, 0);
    for (int glRow = 0; glRow < size; ++glRow) {
        const unsigned char* texel = alpha + static_cast<size_t>(glRow) * size * stride;
        // Flips the rows, as OpenGL starts at the bottom: with size 100, row 0 falls in cell row
        // 3.
        const int cellRow = (size - 1 - glRow) / cellSize;
        char* row = &held[static_cast<size_t>(cellRow) * cells];
        for (int x = 0; x < size; ++x, texel += stride)
            if (*texel != 0) row[x / cellSize] = 1;
    }
    // Widened by the margin.
    std::vector<char> covered(held.size(), 0);
    int coveredCells = 0;
    for (int r = 0; r < cells; ++r)
        for (int c = 0; c < cells; ++c) {
            bool any = false;
            for (int dr = -marginCells; dr <= marginCells && !any; ++dr)
                for (int dc = -marginCells; dc <= marginCells && !any; ++dc) {
                    const int rr = r + dr, cc = c + dc;
                    any = rr >= 0 && rr < cells && cc >= 0 && cc < cells && held[static_cast<size_t>(rr) * cells + cc];
                }
            covered[static_cast<size_t>(r) * cells + c] = any;
            coveredCells += any;
        }
    if (coveredCells == 0) return parts;
    // On a grid of 4 by 4 cells the limit is 9.6, so ten covered cells give the whole target and
    // nine do not.
    if (coveredCells > wholeShare * cells * cells) {
        parts.emplace_back(0, 0, size, size);
        return parts;
    }
    // Runs along each row; a run equal to one of the rectangles ending on the row above
    // extends it downwards.
    auto edge = [size](int cell) { return std::min(size, cell * cellSize); };
    std::vector<size_t> open;  // indices of the rectangles that reach the previous row
    for (int r = 0; r < cells; ++r) {
        std::vector<size_t> next;
        for (int c = 0; c < cells;) {
            if (!covered[static_cast<size_t>(r) * cells + c]) {
                ++c;
                continue;
            }
            int end = c;
            while (end < cells && covered[static_cast<size_t>(r) * cells + end]) ++end;
            // edge() stops at the target's size: for 100 texels the fourth cell ends at 100, not
            // 128.
            const irr::core::rect<int> run(edge(c), edge(r), edge(end), edge(r + 1));
            bool joined = false;
            for (size_t i : open) {
                irr::core::rect<int>& above = parts[i];
                // Both sides must match exactly; otherwise the run starts a rectangle of its own,
                // which keeps the parts disjoint.
                if (above.UpperLeftCorner.X == run.UpperLeftCorner.X &&
                    above.LowerRightCorner.X == run.LowerRightCorner.X) {
                    above.LowerRightCorner.Y = run.LowerRightCorner.Y;
                    next.push_back(i);
                    joined = true;
                    break;
                }
            }
            if (!joined) {
                parts.push_back(run);
                next.push_back(parts.size() - 1);
            }
            c = end;
        }
        // Only rectangles touching this row stay open, so an empty row prevents joining across the
        // gap.
        open.swap(next);
    }
    return parts;
}

bool readBoundTarget(irr::video::IVideoDriver* driver, int size, std::vector<unsigned char>& bytes) {
    if (!targetcopy::isOpenGL(driver) || size <= 0) return false;
    const auto getIntegerv = targetcopy::glFunction<GetIntegerv>("glGetIntegerv");
    const auto pixelStorei = targetcopy::glFunction<PixelStorei>("glPixelStorei");
    const auto readPixels = targetcopy::glFunction<ReadPixels>("glReadPixels");
    if (!getIntegerv || !pixelStorei || !readPixels) return false;
    // Sized only after the checks, so a false return leaves the caller's buffer untouched.
    bytes.resize(static_cast<size_t>(size) * size * 4);
    int previousAlignment = 4;
    getIntegerv(kPackAlignment, &previousAlignment);
    // Rows must be packed without padding to fit the buffer: an alignment of 8 would stretch
    // 12-byte rows to 16. The old value is restored afterwards because it is shared context state.
    pixelStorei(kPackAlignment, 1);
    // BGRA is the layout the targets are kept in: read without conversion.
    readPixels(0, 0, size, size, kBgra, kUnsignedByte, bytes.data());
    pixelStorei(kPackAlignment, previousAlignment);
    return true;
}

}  // namespace rttcoverage
