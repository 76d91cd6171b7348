// Terrain images for the 2D panels: per pixel the height (plus 12000 m) in the low 16 bits and
// the east and north components of the surface normal in the alpha and red bytes; the panel's
// terrain shader turns them into colours.
#include <irrlicht.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "common/mathUtils.h"
#include "map3d/TerrainManager.h"
#include "map3d/TerrainTree.h"

namespace {

constexpr int kHeightOffset = 12000;

// A normal component in -1..1 as a byte: 0.5 x 255 = 127.5 codes as 128 (halves away from zero).
std::uint32_t componentCode(double v) {
    const double code = std::floor((v * 0.5 + 0.5) * 255.0 + 0.5);
    return static_cast<std::uint32_t>(std::min(255.0, std::max(0.0, code)));
}

}  // namespace

void TerrainManager::paintImageCall(ImageCall& call) {
    irr::video::IImage* image = call.image;
    if (image == nullptr || image->getColorFormat() != irr::video::ECF_A8R8G8B8) return;
    const irr::core::vector3d<irr::f64> extent = ChartPosition2Vector3df64(call.nw, call.se, 0.0, 10000.0);
    const int width = static_cast<int>(image->getDimension().Width);
    const int height = static_cast<int>(image->getDimension().Height);
    if (width <= 1 || height <= 1) {
        call.undefined = true;
        call.minHeight = 40000.0f;
        call.maxHeight = -40000.0f;
        call.averageHeight = 0.0f;
        return;
    }
    const double density = static_cast<double>(width) * height / calcConstrainedArea(call.nw, call.se);

    // Heights as coded (rounded, plus the offset); unknown ones marked apart, since a coded 12000
    // is also sea level with data.
    std::vector<int> heights(static_cast<size_t>(width) * height, 0);
    std::vector<char> known(heights.size(), 0);
    ITerrainNode* tree = getTerrainTree();
    double sum = 0.0;
    int knownCount = 0;
    float lowest = 40000.0f, highest = -40000.0f;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const irr::core::vector3d<irr::f64> offset(static_cast<double>(x) / (width - 1) * extent.X, 0.0,
                                                       static_cast<double>(y) / (height - 1) * extent.Z);
            const float h = tree->getHeight(Vector3df642ChartPosition(call.nw, offset), density, true, false);
            if (std::isinf(h)) continue;
            const size_t i = static_cast<size_t>(y) * width + x;
            const double rounded = h >= 0 ? std::floor(static_cast<double>(h) + 0.5) : std::ceil(static_cast<double>(h) - 0.5);
            heights[i] = static_cast<int>(std::min(65535.0, std::max(0.0, rounded + kHeightOffset)));
            known[i] = 1;
            sum += h;
            ++knownCount;
            lowest = std::min(lowest, h);
            highest = std::max(highest, h);
        }
    }

    // Slopes from the coded heights; an unknown neighbour counts as the centre, an unknown pixel
    // is level with height code 0 (the shader leaves it transparent).
    const double sx = 2.0 * extent.X / (width - 1);
    const double sz = 2.0 * extent.Z / (height - 1);
    auto* pixels = static_cast<std::uint32_t*>(image->lock());
    const std::uint32_t pitch = image->getPitch() / 4;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            double nx = 0.0, ny = 1.0, nz = 0.0;
            if (known[i]) {
                const int centre = heights[i];
                auto at = [&](int xx, int yy) {
                    const size_t j = static_cast<size_t>(yy) * width + xx;
                    return known[j] ? heights[j] : centre;
                };
                const double dRow = at(x, std::min(y + 1, height - 1)) - at(x, std::max(y - 1, 0));
                const double dCol = at(std::min(x + 1, width - 1), y) - at(std::max(x - 1, 0), y);
                const double ax = (x == 0 || x == width - 1) ? sx / 2 : sx;
                const double az = (y == 0 || y == height - 1) ? sz / 2 : sz;
                nx = dCol * az;
                ny = -ax * az;
                nz = dRow * ax;
                const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
                if (length > 0) {
                    nx /= length;
                    ny /= length;
                    nz /= length;
                }
            }
            pixels[static_cast<std::uint32_t>(y) * pitch + static_cast<std::uint32_t>(x)] =
                (componentCode(nx) << 24) | (componentCode(nz) << 16) | static_cast<std::uint32_t>(heights[i]);
        }
    }
    image->unlock();

    // The statistics cover the known pixels only.
    call.undefined = knownCount == 0;
    call.minHeight = knownCount > 0 ? lowest : 0.0f;
    call.maxHeight = knownCount > 0 ? highest : 0.0f;
    call.averageHeight = knownCount > 0 ? static_cast<float>(sum / knownCount) : 0.0f;
}
