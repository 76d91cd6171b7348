/*
 * Builds coarse parent images out of child images, climbing the area tree by way of PNG files on
 * disk. calculateMipMaps turns a set of areas into the set of their parents, has
 * calculateMipMapLevel build each of them and repeats with those parents until the root is done.
 * For one parent, accumulateChild adds the pixels of a child to a grid of colour sums, which is
 * averaged into the image after the last child. A level reads the files that the level below has
 * just written, so the order from the bottom up must be kept.
 */
#include "chart/BackgroundMipMaps.h"

#include <irrlicht.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <vector>

#include "chart/area/AreaTree.h"
#include "chart/area/IArea.h"
#include "common/IrrCompat.h"
#include "gui/GUIUtils.h"

bool mipMapRecalcCancelled = false;

namespace {

// Running sums for one parent pixel, divided by count at the end. With channels up to 255, an
// int32 sum has room for about 8.4 million child pixels in one cell.
struct Cell {
    int32_t alpha = 0, red = 0, green = 0, blue = 0, count = 0;
};

// Halves away from zero, as the parent grid is laid out.
int roundToCell(double v) {
    return static_cast<int>(std::lround(v));
}

// Takes each child pixel's north-west corner to degrees and from there to a parent cell. If the
// parent spans longitudes 0 to 2 at size 256 and a child 256 pixels wide spans 1 to 2, child
// column 0 lands on 128, columns 1 and 2 both on 129 (128.5 rounds up), and column 255 on 255.5,
// rounded to 256, which is outside the grid and skipped.
void accumulateChild(irr::video::IImage* image, IArea* child, double lonW, double lonSpan, double latS,
                     double latSpan, int size, std::vector<Cell>& grid) {
    const ChartPosition nw = child->getNWEdge();
    const ChartPosition se = child->getSEEdge();
    const double cLonW = nw.longitude, cLatS = se.latitude;
    const double cLonSpan = se.longitude - nw.longitude;
    const double cLatSpan = nw.latitude - se.latitude;
    const irr::core::dimension2du dim = image->getDimension();
    const unsigned w = dim.Width, h = dim.Height;
    if (w == 0 || h == 0) return;

    // Columns and rows map independently, so each is computed once.
    std::vector<int> columns(w), rows(h);
    for (unsigned i = 0; i < w; ++i)
        columns[i] = roundToCell(((static_cast<double>(i) / w) * cLonSpan + cLonW - lonW) / lonSpan * size);
    for (unsigned j = 0; j < h; ++j) {
        // Image rows run from north to south while latitude grows northwards, hence the flip here
        // and the second one on the way back to a row.
        const double lat = cLatSpan * (1.0 - static_cast<double>(j) / h) + cLatS;
        rows[j] = roundToCell(size * (1.0 - (lat - latS) / latSpan));
    }

    // This format can be read as whole 32-bit words; other formats go through getPixel, as does an
    // image whose lock gives null. The pitch is in bytes and can exceed the width, so a quarter of
    // it is the step from row to row in pixels.
    const bool direct = image->getColorFormat() == irr::video::ECF_A8R8G8B8;
    const auto* pixels = direct ? static_cast<const uint32_t*>(image->lock()) : nullptr;
    const unsigned pitch = direct ? image->getPitch() / 4 : 0;
    for (unsigned j = 0; j < h; ++j) {
        const int Y = rows[j];
        if (Y < 0 || Y >= size) continue;
        for (unsigned i = 0; i < w; ++i) {
            const int X = columns[i];
            if (X < 0 || X >= size) continue;
            const irr::video::SColor c = pixels != nullptr ? irr::video::SColor(pixels[j * pitch + i]) : image->getPixel(i, j);
            if (c.getAlpha() == 0) continue;
            Cell& cell = grid[static_cast<size_t>(X) + static_cast<size_t>(size) * static_cast<size_t>(Y)];
            cell.alpha += static_cast<int32_t>(c.getAlpha());
            cell.red += static_cast<int32_t>(c.getRed());
            cell.green += static_cast<int32_t>(c.getGreen());
            cell.blue += static_cast<int32_t>(c.getBlue());
            ++cell.count;
        }
    }
    if (pixels != nullptr) image->unlock();
}

}  // namespace

// Having nothing to build, whether from a missing area, a leaf or no device, returns true so that
// the caller does not count it as a failed write.
bool calculateMipMapLevel(IArea** areas, int index, int size, const std::string& prefix, irr::IrrlichtDevice* device) {
    if (areas == nullptr || index < 0 || index > areatree::kLastAreaIndex || areas[index] == nullptr || size <= 0)
        return true;
    IArea* area = areas[index];
    if (area->isLeaf()) return true;
    auto* node = dynamic_cast<AreaNode*>(area);
    if (node == nullptr || device == nullptr) return true;
    irr::video::IVideoDriver* driver = device->getVideoDriver();

    const ChartPosition nw = area->getNWEdge();
    const ChartPosition se = area->getSEEdge();
    const double lonW = nw.longitude, latS = se.latitude;
    const double lonSpan = se.longitude - nw.longitude;
    const double latSpan = nw.latitude - se.latitude;

    const std::string path = prefix + std::to_string(index) + ".png";
    irr::video::IImage* image =
        driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2du(static_cast<unsigned>(size), static_cast<unsigned>(size)));
    if (image == nullptr) return false;
    std::vector<Cell> grid(static_cast<size_t>(size) * static_cast<size_t>(size));

    for (int c : node->getChildren()) {
        if (c < 0 || c > areatree::kLastAreaIndex || areas[c] == nullptr) continue;
        const std::string childPath = prefix + std::to_string(c) + ".png";
        irr::core::array<irr::video::IImage*> images = irrcompat::createImagesFromFile(driver, childPath.c_str());
        // A child without a readable image is passed over and simply adds nothing to the grid.
        if (images.empty()) continue;
        // Only the first image is used; the others are released here and the first one once its
        // pixels have been added.
        for (irr::u32 k = 1; k < images.size(); ++k) images[k]->drop();
        accumulateChild(images[0], areas[c], lonW, lonSpan, latS, latSpan, size, grid);
        images[0]->drop();
    }

    auto* out = static_cast<uint32_t*>(image->lock());
    const unsigned pitch = image->getPitch() / 4;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const Cell& cell = grid[static_cast<size_t>(x) + static_cast<size_t>(size) * static_cast<size_t>(y)];
            irr::video::SColor colour(0, 0, 0, 0);
            // Integer division drops the fraction: reds of 100 and 101 give 201 / 2 = 100. Alpha
            // is not averaged, so a cell that received a pixel comes out opaque.
            if (cell.count > 0)
                colour.set(255, static_cast<irr::u32>(cell.red / cell.count), static_cast<irr::u32>(cell.green / cell.count),
                           static_cast<irr::u32>(cell.blue / cell.count));
            out[static_cast<size_t>(y) * pitch + static_cast<size_t>(x)] = colour.color;
        }
    image->unlock();

    std::printf("writing: %s\n", path.c_str());
    const bool written = driver->writeImageToFile(image, path.c_str(), 0);
    image->drop();
    return written;
}

// The areas are expected to lie at one depth: the loop ends as soon as one of the current areas
// has no parent, and the depth shown as progress is measured from the first area alone. Starting
// two steps below the root, level 0 builds the parents, level 1 the root, and level 2 stops.
std::list<int> calculateMipMaps(const std::list<int>& areas, int size, const std::string& prefix, IArea** tree,
                                irr::IrrlichtDevice* device, const std::wstring& text, const MipMapProgress& progress,
                                int* writeFailures) {
    std::list<int> built;
    std::set<int> current(areas.begin(), areas.end());

    int depth = 0;
    if (!areas.empty() && tree != nullptr) {
        for (int i = areas.front(); i > 0 && i <= areatree::kLastAreaIndex && tree[i] != nullptr; i = tree[i]->getParentIndex())
            ++depth;
    }

    for (int level = 0;; ++level) {
        const std::wstring levelText =
            text + L"Processing level " + std::to_wstring(level + 1) + L" of " + std::to_wstring(depth) + L".";
        // A set, so that siblings lead to a single build of their common parent.
        std::set<int> parents;
        bool rootReached = false;
        for (int a : current) {
            const int parent = a >= 0 && a <= areatree::kLastAreaIndex && tree[a] != nullptr ? tree[a]->getParentIndex() : -1;
            if (parent < 0) rootReached = true;
            parents.insert(parent);
        }
        if (parents.empty() || rootReached) break;

        const double n = static_cast<double>(parents.size());
        int k = 0;
        for (int parent : parents) {
            // Each level gets an equal share, however many images it has: at depth 4, level 1 with
            // one of two parents done gives 0.25 + 0.125 = 0.375.
            const double fraction = depth > 0 ? level / static_cast<double>(depth) + (k / n) / depth : 0.0;
            // Asked before each image, so files written earlier stay on disk after a cancel
            // although the returned list is empty.
            if (progress && progress(levelText, fraction)) {
                mipMapRecalcCancelled = true;
                return {};
            }
            if (!calculateMipMapLevel(tree, parent, size, prefix, device) && writeFailures != nullptr) ++*writeFailures;
            built.push_back(parent);
            ++k;
        }
        current = std::move(parents);
    }
    if (device != nullptr) showState(device, L"Please wait...");
    return built;
}
