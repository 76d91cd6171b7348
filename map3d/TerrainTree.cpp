/*
 * Builds the tree of terrain boxes, answers height queries from it, and reads and writes the tile
 * of each node. A query runs from getHeight through getRawHeight, which normalises the position,
 * into the recursive hlp_getHeight, which takes grids from the TerrainManager and not from disk
 * itself. Two reserved sample values travel back up that path and become infinity or 0 only in
 * getHeight. The ids given out during construction name the tile files and index the no-terrain
 * table, so a change to the split counts or the child order detaches both from their nodes. The
 * loadable flag carries a failed load over to later calls, until it is set again.
 */
#include "map3d/TerrainTree.h"

#include <irrlicht.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <new>
#include <sstream>

#include "common/Compression.h"
#include "common/FileReplace.h"
#include "common/mathUtils.h"
#include "core/Logger.h"
#include "map3d/TerrainManager.h"

namespace {

// Tile samples are little-endian on disk.
bool hostIsBigEndian() {
    // The value 1 has its set bit in the first byte only on a little-endian host, so a zero first
    // byte means big-endian.
    const std::uint16_t probe = 1;
    unsigned char first = 0;
    std::memcpy(&first, &probe, 1);
    return first == 0;
}

void swapSamples(short* grid) {
    for (int i = 0; i < kTerrainGridSamples; ++i) {
        // The shifts work on the unsigned value: with a negative short, the right shift would drag
        // sign bits into the low byte.
        const auto v = static_cast<std::uint16_t>(grid[i]);
        grid[i] = static_cast<short>(static_cast<std::uint16_t>((v >> 8) | (v << 8)));
    }
}

double clampTo(double v, double lo, double hi) {
    return std::min(std::max(v, lo), hi);
}

// Samples per square kilometre inside the real world (longitude 0-360, latitude -90-90).
double nodeDensity(const ChartPosition& nw, const ChartPosition& se) {
    // Only the part of the box inside the world counts, in samples as well as in area. A node from
    // longitude 350 to 370 has half its width inside, so half of its 1,442,401 samples are divided
    // by the area of that half.
    const double west = clampTo(nw.longitude, 0.0, 360.0);
    const double east = clampTo(se.longitude, 0.0, 360.0);
    const double north = clampTo(nw.latitude, -90.0, 90.0);
    const double south = clampTo(se.latitude, -90.0, 90.0);
    const double squareDegrees = (east - west) * (north - south);
    // A box wholly outside the world clamps to zero width or height; returning here also avoids
    // dividing by its zero area.
    if (squareDegrees < 0.0001) return 0.0;
    const double nodeSquareDegrees = (se.longitude - nw.longitude) * (nw.latitude - se.latitude);
    // The area helper takes longitudes modulo 360: a box round the whole world is measured in halves.
    double area;
    if (east - west >= 360.0) {
        area = 2.0 * calcConstrainedArea({west, north}, {west + 180.0, south});
    } else {
        area = calcConstrainedArea({west, north}, {east, south});
    }
    return (squareDegrees * kTerrainGridSamples / nodeSquareDegrees) / area;
}


// Limits a row or column to 0-1200, so that rounding at a tile's edge cannot index outside the
// grid.
int clampIndex(int v) {
    return std::min(std::max(v, 0), kTerrainGridSide - 1);
}

}  // namespace

int roundAway(float v) {
    // In float, the largest value below 0.5 plus 0.5 rounds up to 1.0 and would give 1; in double
    // the sum stays below 1 and gives 0. 2.5 gives 3 and -2.5 gives -3.
    const double d = v;
    return static_cast<int>(d >= 0.0 ? d + 0.5 : d - 0.5);
}

// The temporary vectors live until the delegated constructor returns, so its pointers stay valid
// for the whole recursion. The shorter list sets the depth, and with an empty one the node is a
// leaf.
MMTerrainNode::MMTerrainNode(TerrainManager* terrainManager, ChartPosition nw, ChartPosition se,
                             std::list<int> columnSplits, std::list<int> rowSplits, int* idCounter,
                             MMTerrainNode* parent)
    : MMTerrainNode(terrainManager, nw, se, std::vector<int>(columnSplits.begin(), columnSplits.end()).data(),
                    std::vector<int>(rowSplits.begin(), rowSplits.end()).data(),
                    std::min(columnSplits.size(), rowSplits.size()), idCounter, parent) {}

MMTerrainNode::MMTerrainNode(TerrainManager* terrainManager, ChartPosition nw, ChartPosition se,
                             const int* columnSplits, const int* rowSplits, size_t levels, int* idCounter,
                             MMTerrainNode* parent)
    : terrainManager(terrainManager), nwEdge(nw), seEdge(se), id(*idCounter), parent(parent) {
    density = nodeDensity(nwEdge, seEdge);
    if (levels == 0) return;
    columns = columnSplits[0];
    rows = rowSplits[0];
    children.reserve(static_cast<size_t>(columns * rows));
    const double w = nwEdge.longitude, n = nwEdge.latitude, e = seEdge.longitude, s = seEdge.latitude;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            // A child's east edge comes from the same expression as the next child's west edge,
            // and likewise for south and north, so neighbours share equal edges and no position
            // falls between them. With w = 0, e = 360 and 4 columns, child 1 runs from 90 to 180.
            const double j0 = static_cast<double>(j) / columns, j1 = static_cast<double>(j + 1) / columns;
            const double i0 = static_cast<double>(i) / rows, i1 = static_cast<double>(i + 1) / rows;
            const ChartPosition childNW{(1.0 - j0) * w + j * e / columns, (1.0 - i0) * n + i * s / rows};
            const ChartPosition childSE{(1.0 - j1) * w + (j + 1) * e / columns, (1.0 - i1) * n + (i + 1) * s / rows};
            // The counter holds the last id given out, so it is raised before each child. If this
            // node is 0 and its first child has 10 nodes in its subtree, those are 1-10 and the
            // second child is 11.
            ++*idCounter;
            children.push_back(new MMTerrainNode(terrainManager, childNW, childSE, columnSplits + 1, rowSplits + 1,
                                                 levels - 1, idCounter, this));
            // The child's constructor has already counted its whole subtree by now.
            subtreeNodes += children.back()->subtreeNodes;
        }
    }
}

MMTerrainNode::~MMTerrainNode() {
    for (MMTerrainNode* child : children) delete child;
}

int MMTerrainNode::countChildren() const {
    return subtreeNodes - 1;
}

void MMTerrainNode::setSubtreeLoadable(bool value) {
    setLoadable(value);
    for (MMTerrainNode* child : children) child->setSubtreeLoadable(value);
}

// Forgets earlier failures, so that the next load of each tile opens its file again.
void MMTerrainNode::resetLoadable() {
    setLoadable(true);
    for (MMTerrainNode* child : children) child->resetLoadable();
}

float MMTerrainNode::getHeight(const ChartPosition& position, const double& density, bool interpolate,
                               bool zeroWhenMissing) {
    // The table is asked for the id of the node the call starts at, not for the node that would
    // answer further down.
    if (isAllOcean(static_cast<unsigned>(id))) return 0.0f;
    const int raw = getRawHeight(position, density, interpolate);
    // No data on every level asked is as unknown as a missing tile: never drawn as sea level.
    if (raw == kTerrainNoData || raw == kTerrainNoGrid)
        return zeroWhenMissing ? 0.0f : std::numeric_limits<float>::infinity();
    return static_cast<float>(raw);
}

int MMTerrainNode::getRawHeight(const ChartPosition& position, const double& density, bool interpolate) {
    const ChartPosition normalised{Angle0to360(position.longitude), Latitudinize(position.latitude)};
    return hlp_getHeight(normalised, density, interpolate);
}

int MMTerrainNode::hlp_getHeight(const ChartPosition& position, const double& wanted, bool interpolate) {
    const double lon = position.longitude, lat = position.latitude;
    // Boxes include their edges, so a position on a shared edge lies in two children; the first in
    // order, the northern or western one, is taken.
    for (MMTerrainNode* child : children) {
        if (child->nwEdge.longitude <= lon && lon <= child->seEdge.longitude && child->seEdge.latitude <= lat &&
            lat <= child->nwEdge.latitude && wanted > child->density) {
            const int answer = child->hlp_getHeight(position, wanted, interpolate);
            // Only missing samples fall back to this level. kTerrainNoGrid is passed up as the
            // answer, so a tile without grid below is not hidden by the coarser heights here.
            if (answer != kTerrainNoData) return answer;
            break;  // no data down there: this level answers at the same place
        }
    }

    auto* data = static_cast<MMData*>(terrainManager != nullptr ? terrainManager->requestCachedTerrainData(this)
                                                                : nullptr);
    if (data == nullptr || data->grid == nullptr) return kTerrainNoGrid;
    const short* grid = data->grid;

    // 1201 samples span 1200 intervals. Rows count from the north because both differences below
    // are negative: in a box from 50 down to 49, latitude 49.75 gives -0.25 / -1 = 0.25, which is
    // row 300.
    const float fx = static_cast<float>((lon - nwEdge.longitude) / (seEdge.longitude - nwEdge.longitude)) * 1200.0f;
    const float fy = static_cast<float>((lat - nwEdge.latitude) / (seEdge.latitude - nwEdge.latitude)) * 1200.0f;
    auto at = [grid](int row, int column) { return static_cast<int>(grid[row * kTerrainGridSide + column]); };

    if (!interpolate) return at(clampIndex(static_cast<int>(std::lround(fy))), clampIndex(static_cast<int>(std::lround(fx))));

    const int c0 = clampIndex(static_cast<int>(fx));
    const int r0 = clampIndex(static_cast<int>(fy));
    // The 0.25 keeps the cast from truncating to the integer below. On an exact sample both
    // columns are the same.
    const int c1 = clampIndex(static_cast<int>(std::ceil(fx) + 0.25f));
    const int r1 = clampIndex(static_cast<int>(std::ceil(fy) + 0.25f));
    const int a = at(r0, c0), b = at(r0, c1), c = at(r1, c0), d = at(r1, c1);
    // The reserved value must not enter the average: half of 100 and half of -32768 would be a pit
    // of -16334. A known corner answers unblended instead; if all four are missing, d hands
    // kTerrainNoData to the caller, which then tries its own grid.
    if (a == kTerrainNoData) {
        if (b != kTerrainNoData) return b;
        if (c != kTerrainNoData) return c;
        return d;
    }
    if (b == kTerrainNoData || c == kTerrainNoData || d == kTerrainNoData) return a;

    // Each weight is the distance to the opposite column: at fx = 300.25, a counts 0.75 and b
    // 0.25, so 100 and 200 give 125. The sum is 0 on an exact column, where the division would
    // fail.
    const float wa = std::fabs(static_cast<float>(c1) - fx), wb = std::fabs(fx - static_cast<float>(c0));
    float top, bottom;
    if (wa + wb < 0.01f) {
        top = static_cast<float>(a);
        bottom = static_cast<float>(c);
    } else {
        top = a * wa / (wa + wb) + b * wb / (wa + wb);
        bottom = c * wa / (wa + wb) + d * wb / (wa + wb);
    }
    const float va = std::fabs(static_cast<float>(r1) - fy), vb = std::fabs(fy - static_cast<float>(r0));
    const float result = va + vb < 0.01f ? top : top * va / (va + vb) + bottom * vb / (va + vb);
    return roundAway(result);
}

// No separator is added: folder "x/" and id 42 give "x/42.terr", while "x" would give "x42.terr".
std::string MMTerrainNode::tilePath(const char* folder) const {
    return std::string(folder != nullptr ? folder : "") + std::to_string(id) + ".terr";
}

ITerrainData* MMTerrainNode::loadCorrespondingData(const char* folder) {
    // The object is returned even when loading fails, so callers test its grid rather than the
    // pointer.
    auto* data = new MMData(nullptr);
    return loadCorrespondingData(folder, data, nullptr);
}

// On success data->grid points at buffer itself, and MMData's destructor applies delete[] to it. A
// caller that lends a buffer must therefore detach the grid before data dies, or hand over an
// array made with new[]. The old grid pointer is overwritten without being freed, so data must
// arrive without a grid.
MMData* MMTerrainNode::loadCorrespondingData(const char* folder, MMData* data, short* buffer) {
    if (!isLoadable()) return data;
    const std::string path = tilePath(folder);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        setLoadable(false);
        return data;
    }
    // A refused tile is not opened again until the next rebuild, or every sample would re-inflate it.
    auto refuse = [&]() {
        setLoadable(false);
        logLine("Corrupted file: " + path + "\n");
        return data;
    };
    unsigned char head[4] = {0, 0, 0, 0};
    in.read(reinterpret_cast<char*>(head), 4);
    // Assembled byte by byte, so the host's byte order does not matter. A full grid is 2,884,802
    // bytes, stored as C2 04 2C 00; any other length is refused before memory is taken.
    const std::uint32_t stored = static_cast<std::uint32_t>(head[0]) | (static_cast<std::uint32_t>(head[1]) << 8) |
                                 (static_cast<std::uint32_t>(head[2]) << 16) |
                                 (static_cast<std::uint32_t>(head[3]) << 24);
    if (in.gcount() != 4 || stored != static_cast<std::uint32_t>(kTerrainGridBytes)) return refuse();
    in.clear();
    // The inflating call gets the stream from its start, with the length bytes just examined.
    in.seekg(0);

    short* target = buffer;
    std::unique_ptr<short[]> own;
    if (target == nullptr) {
        own.reset(new (std::nothrow) short[kTerrainGridSamples]);
        if (!own) return data;  // out of memory: not the file's fault, try again later
        target = own.get();
    }
    int length = 0;
    if (compressedFileToBuffer(in, length, reinterpret_cast<unsigned char*>(target), kTerrainGridBytes,
                               kTerrainGridBytes) == nullptr)
        return refuse();
    if (hostIsBigEndian()) swapSamples(target);
    // Set only after inflating succeeded, so a partly filled buffer never passes for a grid.
    data->grid = target;
    // Ownership has moved to data; with a caller's buffer, own is empty and this does nothing.
    own.release();
    return data;
}

void MMTerrainNode::saveCorrespondingData(const char* folder, ITerrainData* data) {
    auto* grid = static_cast<MMData*>(data);
    if (grid == nullptr || grid->grid == nullptr) return;
    const std::string path = tilePath(folder);
    const short* samples = grid->grid;
    std::unique_ptr<short[]> swapped;
    if (hostIsBigEndian()) {
        // Swapped in a copy, because the caller's grid must stay in host order.
        swapped.reset(new short[kTerrainGridSamples]);
        std::memcpy(swapped.get(), samples, kTerrainGridBytes);
        swapSamples(swapped.get());
        samples = swapped.get();
    }
    // Compressed in memory first, so a failure here leaves the existing tile untouched. The node's
    // loadable flag is not changed by saving.
    std::ostringstream out;
    if (compressBufferToFile(out, samples, kTerrainGridBytes) != 0) {
        logLine("Error compressing: " + path + "\n");
        return;
    }
    if (!files::replaceFileAtomically(path, out.str())) logLine("Error writing file: " + path + "\n");
}

irr::video::IImage* MMTerrainNode::calculateTestImage(irr::video::IVideoDriver* driver) {
    if (driver == nullptr) return nullptr;
    // The caller owns the image and must drop() it.
    irr::video::IImage* image = driver->createImage(irr::video::ECF_A8R8G8B8,
                                                    irr::core::dimension2du(kTerrainGridSide, kTerrainGridSide));
    if (image == nullptr) return nullptr;
    auto* data = static_cast<MMData*>(terrainManager != nullptr ? terrainManager->requestCachedTerrainData(this)
                                                                : nullptr);
    const short* grid = data != nullptr ? data->grid : nullptr;
    auto* pixels = static_cast<std::uint32_t*>(image->lock());
    // The pitch is in bytes and may exceed the row's width, so rows are stepped by it in pixels.
    const std::uint32_t pitch = image->getPitch() / 4;
    for (int row = 0; row < kTerrainGridSide; ++row) {
        for (int column = 0; column < kTerrainGridSide; ++column) {
            const int h = grid != nullptr ? grid[row * kTerrainGridSide + column] : kTerrainNoData;
            pixels[static_cast<std::uint32_t>(row) * pitch + static_cast<std::uint32_t>(column)] =
                h == kTerrainNoData ? 0xFFFF0000u : 0xFF000000u | static_cast<std::uint32_t>(std::max(h, 0));
        }
    }
    image->unlock();
    return image;
}

ITerrainNode* findFittingNode(ITerrainNode* root, const ChartPosition& nw, const ChartPosition& se) {
    constexpr double kTolerance = 0.0001;
    // A box that crosses the 360-degree meridian has its east edge unwrapped: west 359 and east 0
    // become 359 and 360, comparable with the nodes' edges.
    double east = se.longitude;
    while (east < nw.longitude) east += 360.0;
    // The search looks at children from the first step on, so root itself is never the answer.
    // Each turn goes one level down through the first child that contains the box, and ends with
    // null when none does, as at a leaf.
    ITerrainNode* current = root;
    while (current != nullptr) {
        ITerrainNode* found = nullptr;
        for (int i = 0; i < current->getChildrenCount(); ++i) {
            ITerrainNode* child = current->getChild(i);
            const ChartPosition cnw = child->getNWEdge(), cse = child->getSEEdge();
            if (nw.longitude >= cnw.longitude - kTolerance && nw.latitude <= cnw.latitude + kTolerance &&
                east <= cse.longitude + kTolerance && se.latitude >= cse.latitude - kTolerance) {
                found = child;
                break;
            }
        }
        if (found == nullptr) return nullptr;
        const ChartPosition fnw = found->getNWEdge(), fse = found->getSEEdge();
        if (std::fabs(fnw.longitude - nw.longitude) <= kTolerance && std::fabs(fnw.latitude - nw.latitude) <= kTolerance &&
            std::fabs(fse.longitude - east) <= kTolerance && std::fabs(fse.latitude - se.latitude) <= kTolerance)
            return found;
        current = found;
    }
    return nullptr;
}

bool isAllOcean(unsigned id) {
    // Guards the table's end; a negative id cast to unsigned is huge and lands here too. Id 13,
    // for example, reads bit 5 of byte 1.
    if (id >= static_cast<unsigned>(kTerrainTreeNodes)) return false;
    return (kTerrainOceanTable[id / 8] >> (id % 8)) & 1u;
}
