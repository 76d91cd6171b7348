/*
 * Builds the fixed tree of longitude/latitude rectangles and maintains the element ids and static
 * bytes in its leaves. createWorldWideAreaTree fills a flat array in which parents and children
 * refer to each other by index; the other functions work on that array in place. Elements come in
 * singly through updateAreaTree, which brings ids and bytes together, or in bulk through
 * mergeAreaLeafes, which brings ids alone. AreaTree owns the array and the areas in it.
 */
#include "chart/area/AreaTree.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "chart/area/AreaLog.h"
#include "common/mathUtils.h"

namespace {
// In degrees. It widens the borders in isInsideArea, so a position on a shared border counts for
// both neighbours.
constexpr double kTolerance = 0.0001;
constexpr double kSampleStep = 10000.0;     // metres between edge samples
constexpr double kLongestSampled = 5000000.0;  // longer edges are taken by their ends only

void printCorners(const ChartPosition& nw, const ChartPosition& se) {
    std::printf("NWEdge Long: %f, Lat: %f\n", nw.longitude, nw.latitude);
    std::printf("SEEdge Long: %f, Lat: %f\n", se.longitude, se.latitude);
}

ChartPosition reduced(const ChartPosition& p) {
    return ChartPosition{Angle0to360(p.longitude), Latitudinize(p.latitude)};
}

// The positions a shape touches areas with, reduced: its points and, along each edge between 10 km
// and 5000 km long, samples every 10 km (one point: itself; two: the one edge between them), with
// their extent, so that the areas far from the shape are passed over without a look at each.
struct ShapeProbe {
    std::vector<ChartPosition> positions;
    // Starts inverted, so that the first position sets all four limits.
    double west = 360.0, east = 0.0, south = 90.0, north = -90.0;
};

ShapeProbe probeOf(const std::vector<ChartPosition>& points) {
    ShapeProbe probe;
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i) {
        const ChartPosition p = reduced(points[i]);
        probe.positions.push_back(p);
        // The edge from the last point back to the first closes a shape of three or more points.
        // Two points have one edge, so the way back from i = 1 is left out.
        if (n == 1 || (n == 2 && i == 1)) continue;
        const ChartPosition q = reduced(points[(i + 1) % n]);
        irr::core::vector3d<irr::f64> v = ChartPosition2Vector3df64(p, q, 0.0, kSampleStep);
        v.Y = 0.0;
        const double w = std::sqrt(v.X * v.X + v.Z * v.Z);
        if (w > kSampleStep && w <= kLongestSampled) {
            // For an edge of 35 km the step is v x 10/35 and k runs from 1 to 3: samples at 10, 20
            // and 30 km. The end is in the list as a point of its own.
            const irr::core::vector3d<irr::f64> step = v * (kSampleStep / w);
            for (int k = 1; k * kSampleStep < w; ++k)
                probe.positions.push_back(reduced(Vector3df642ChartPosition(p, step * static_cast<double>(k))));
        }
    }
    // A shape across longitude 0/360 gets a wide extent: 359 and 1 give west 1 and east 359. That
    // only weakens the preselection in mayTouch; isInside still decides.
    for (const ChartPosition& p : probe.positions) {
        probe.west = std::min(probe.west, p.longitude);
        probe.east = std::max(probe.east, p.longitude);
        probe.south = std::min(probe.south, p.latitude);
        probe.north = std::max(probe.north, p.latitude);
    }
    return probe;
}

// False only when no position of the probe can lie inside the area (its borders widened by the
// point test's tolerance, also across longitude 0/360); the root, whose span folds, is always
// looked at.
bool mayTouch(IArea* area, const ShapeProbe& probe) {
    // Slightly more than the point test allows, so that rounding here does not drop an area
    // isInside would accept.
    const double margin = kTolerance + 1e-9;
    const ChartPosition nw = area->getNWEdge(), se = area->getSEEdge();
    if (probe.north < se.latitude - margin || probe.south > nw.latitude + margin) return false;
    const double span = se.longitude - nw.longitude;
    if (span <= 0.0 || span >= 180.0) return true;
    // The shifts compare across the seam: a position at 359.99995 meets an area starting at 0
    // through the shift of 360.
    for (double shift : {-360.0, 0.0, 360.0})
        if (probe.east >= nw.longitude - margin + shift && probe.west <= se.longitude + margin + shift) return true;
    return false;
}

// Whether the shape touches the area: one of its probe positions lies inside.
bool touches(IArea* area, const ShapeProbe& probe) {
    if (!mayTouch(area, probe)) return false;
    // Only points and edge samples count, not the interior: an area enclosed by the shape but
    // holding none of them is not touched.
    for (const ChartPosition& p : probe.positions)
        if (area->isInside(p)) return true;
    return false;
}

void enter(IArea* area, const ShapeProbe& probe, const unsigned char staticData[3], int id, IArea** areas) {
    if (!area || !touches(area, probe)) return;
    if (area->isLeaf()) {
        AreaLeaf* leaf = static_cast<AreaLeaf*>(area);
        // Id and bytes go in together to keep them paired. An id already present is not looked
        // for, so entering an element twice lists it twice.
        leaf->elementIds.push_back(id);
        leaf->staticData.insert(leaf->staticData.end(), staticData, staticData + 3);
        return;
    }
    for (int child : static_cast<AreaNode*>(area)->children) enter(areas[child], probe, staticData, id, areas);
}
}  // namespace

bool isInsideArea(const ChartPosition& northWest, const ChartPosition& southEast, const ChartPosition& position) {
    const double rel = transformLongitude(position.longitude, northWest.longitude);
    const double span = transformLongitude(southEast.longitude, northWest.longitude);
    bool longitudeInside = rel >= -kTolerance && rel <= span + kTolerance;
    // The root's span folds to 0; the plain comparison serves it (longitudes in 0..360).
    if (!longitudeInside)
        longitudeInside = northWest.longitude <= position.longitude && position.longitude < southEast.longitude;
    const bool latitudeInside =
        southEast.latitude - kTolerance <= position.latitude && position.latitude <= northWest.latitude + kTolerance;
    return longitudeInside && latitudeInside;
}

AreaNode::AreaNode(ChartPosition northWest, ChartPosition southEast, int parentIndex)
    : nwEdge(northWest), seEdge(southEast), parent(parentIndex) {}

bool AreaNode::isInside(ChartPosition position) {
    return isInsideArea(nwEdge, seEdge, position);
}

void AreaNode::print() {
    printCorners(nwEdge, seEdge);
    std::printf("Children:\n");
    for (int child : children) std::printf("   %i\n", child);
}

AreaLeaf::AreaLeaf(ChartPosition northWest, ChartPosition southEast, int parentIndex)
    : nwEdge(northWest), seEdge(southEast), parent(parentIndex) {}

bool AreaLeaf::isInside(ChartPosition position) {
    return isInsideArea(nwEdge, seEdge, position);
}

void AreaLeaf::print() {
    printCorners(nwEdge, seEdge);
    std::printf("Elements:\n");
    for (int id : elementIds) std::printf("   %i\n", id);
}

// On entry *counter must hold the node's own index. Numbering is pre-order: with 2 x 2 children on
// two levels, root 0 has children 1, 6, 11 and 16, and area 1 has 2 to 5. Stored files name leaves
// by these indexes, so another loop order or other factors would make them point elsewhere.
void subdivideArea(AreaNode* node, const int* columnFactors, const int* rowFactors, int levels, int* counter,
                   bool printIndexes, IArea** areas) {
    // The factors are read in place: the tree has 172376 inner nodes, and copying the rest of the
    // factor lists for each of them cost as much as making the nodes.
    if (levels <= 0) return;
    const int columns = columnFactors[0];
    const int rows = rowFactors[0];
    const bool leavesBelow = levels == 1;
    node->children.reserve(static_cast<std::size_t>(columns * rows));
    // Taken now, since the counter moves on with the children and their descendants.
    const int nodeIndex = *counter;
    const ChartPosition nw = node->nwEdge;
    const ChartPosition se = node->seEdge;
    const double dLon = (se.longitude - nw.longitude) / columns;
    // Negative, as the rows run from north to south: two rows under the root span 90 to 0 and 0 to
    // -90.
    const double dLat = (se.latitude - nw.latitude) / rows;
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j) {
            const int index = ++*counter;
            if (printIndexes) std::printf("%i\n", index);
            const ChartPosition childNW{nw.longitude + i * dLon, nw.latitude + j * dLat};
            // Uses the same formula as the next child's north-west corner, so neighbours share a
            // border without a gap.
            const ChartPosition childSE{nw.longitude + (i + 1) * dLon, nw.latitude + (j + 1) * dLat};
            if (leavesBelow) {
                areas[index] = new AreaLeaf(childNW, childSE, nodeIndex);
            } else {
                AreaNode* child = new AreaNode(childNW, childSE, nodeIndex);
                subdivideArea(child, columnFactors + 1, rowFactors + 1, levels - 1, counter, printIndexes, areas);
                areas[index] = child;
            }
            node->addChild(index);
        }
    }
}

void createWorldWideAreaTree(bool printIndexes, IArea** areas) {
    static_assert(std::size(areatree::kColumnFactors) == std::size(areatree::kRowFactors),
                  "one column and one row factor per level");
    AreaNode* root = new AreaNode(ChartPosition{0.0, 90.0}, ChartPosition{360.0, -90.0}, -1);
    areas[0] = root;
    int counter = 0;
    subdivideArea(root, areatree::kColumnFactors, areatree::kRowFactors,
                  static_cast<int>(std::size(areatree::kColumnFactors)), &counter, printIndexes, areas);
}

void updateAreaTree(IArea* area, const std::vector<ChartPosition>& points, const unsigned char staticData[3], int id,
                    IArea** areas) {
    if (points.empty()) return;
    enter(area, probeOf(points), staticData, id, areas);
}

void deleteElementFromAreaTree(int id, IArea** areas) {
    // An id does not tell which leaves hold it, so the whole array is searched.
    for (int index = 0; index < areatree::kAreaCount; ++index) {
        IArea* area = areas[index];
        if (!area || !area->isLeaf()) continue;
        AreaLeaf* leaf = static_cast<AreaLeaf*>(area);
        std::vector<int32_t>& ids = leaf->elementIds;
        std::vector<uint8_t>& bytes = leaf->staticData;
        // Bytes follow the moves below only when they match the ids one to one; otherwise they
        // cannot be assigned to entries and stay as they are.
        const bool withBytes = bytes.size() == ids.size() * 3;
        std::size_t k = 0;
        while (k < ids.size()) {
            if (ids[k] != id) {
                ++k;
                continue;
            }
            // The last entry moves here; the position is looked at again, so a second copy of the
            // id that came from the end goes too.
            const std::size_t last = ids.size() - 1;
            // Filling the gap from the end changes the leaf's order. Deleting 7 from [7, 3, 7]
            // gives [7, 3], then [3].
            ids[k] = ids[last];
            ids.pop_back();
            if (withBytes) {
                for (int b = 0; b < 3; ++b) bytes[3 * k + b] = bytes[3 * last + b];
                bytes.resize(3 * last);
            }
        }
    }
}

std::size_t mergeAreaLeafes(const std::string& path, int subChartIndex, IArea** areas) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size < 1) return 0;
    char version = 0;
    if (!in.read(&version, 1) || version != 1) return 0;
    // Eight bits of sub-chart number above 23 bits of local index leave bit 31 clear, so the ids
    // made here are not negative. Sub-chart 2 and local index 5 give 2 x 8388608 + 5 = 16777221.
    const uint32_t base = (static_cast<uint32_t>(subChartIndex) & 0xFFu) << 23;
    std::streamoff position = 1;
    std::size_t added = 0;
    std::vector<unsigned char> buffer;
    while (size - position >= 8) {
        unsigned char head[8];
        if (!in.read(reinterpret_cast<char*>(head), 8)) break;
        position += 8;
        const int32_t leafIndex =
            static_cast<int32_t>(head[0] | (head[1] << 8) | (head[2] << 16) | (static_cast<uint32_t>(head[3]) << 24));
        const int64_t count =
            static_cast<int32_t>(head[4] | (head[5] << 8) | (head[6] << 16) | (static_cast<uint32_t>(head[7]) << 24));
        if (leafIndex < 0 || leafIndex > areatree::kLastAreaIndex) break;
        // Checked before the buffer is sized, so a damaged count cannot ask for more memory than
        // the file's size. A count of 0 passes. Records merged before a break stay in their
        // leaves.
        if (count < 0 || count * 4 > size - position) {
            areaLog("Area leaf file " + path + ": a record of leaf " + std::to_string(leafIndex) + " claims " +
                    std::to_string(count) + " entries, more than the file holds; the rest of the file is skipped");
            break;
        }
        const std::size_t n = static_cast<std::size_t>(count);
        IArea* area = areas[leafIndex];
        if (!area || !area->isLeaf()) {
            // Stream and position have to advance together, or the later bounds checks would use a
            // wrong remainder.
            in.seekg(static_cast<std::streamoff>(n * 4), std::ios::cur);
            position += static_cast<std::streamoff>(n * 4);
            continue;
        }
        buffer.resize(n * 4);
        if (n > 0 && !in.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(n * 4))) break;
        position += static_cast<std::streamoff>(n * 4);
        AreaLeaf* leaf = static_cast<AreaLeaf*>(area);
        leaf->elementIds.reserve(leaf->elementIds.size() + n);
        for (std::size_t e = 0; e < n; ++e) {
            const unsigned char* b = &buffer[4 * e];
            const uint32_t local = static_cast<uint32_t>(b[0] | (b[1] << 8) | (b[2] << 16)) |
                                   (static_cast<uint32_t>(b[3]) << 24);
            leaf->elementIds.push_back(static_cast<int32_t>((local & 0x7FFFFFu) | base));
        }
        added += n;
    }
    return added;
}

// The trailing () sets the slots to null, which the null tests on the array rely on.
AreaTree::AreaTree() : array(new IArea*[areatree::kAreaCount]()) {
    createWorldWideAreaTree(false, array);
}

AreaTree::~AreaTree() {
    // Children are held as indexes, not pointers, so one flat pass over the array reaches the
    // areas without descending the tree.
    for (int i = 0; i < areatree::kAreaCount; ++i) delete array[i];
    delete[] array;
}
