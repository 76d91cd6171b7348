#pragma once
// The world-wide area tree: 431576 areas with fixed indexes in pre-order, 0 the root (the whole
// globe), 259200 leaves of 0.5 x 0.5 degrees. The shape never changes; only the leaves' element
// lists do. Both the program and the chart import tool use the same numbering, which is stored in
// chart and background files.
//
// A leaf holds element ids and, beside each id, the element's 3 bytes of static data (byte 0: the
// element type in bits 0-5). Ids are appended without static data by mergeAreaLeafes; the static
// data step (AreaStaticData.h) appends the bytes in the same order.
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "chart/area/IArea.h"

namespace areatree {
constexpr int kAreaCount = 431576;
constexpr int kLastAreaIndex = kAreaCount - 1;
constexpr int kLeafCount = 259200;
// Columns (along longitude) and rows (along latitude) of each level's split, root first.
constexpr int kColumnFactors[7] = {5, 3, 3, 2, 2, 2, 2};
constexpr int kRowFactors[7] = {5, 3, 3, 2, 2, 2, 1};
}  // namespace areatree

class AreaNode : public IArea {
public:
    AreaNode(ChartPosition northWest, ChartPosition southEast, int parentIndex);
    bool isInside(ChartPosition position) override;
    bool isLeaf() override { return false; }
    ChartPosition getNWEdge() override { return nwEdge; }
    ChartPosition getSEEdge() override { return seEdge; }
    void print() override;
    int getParentIndex() override { return parent; }

    void addChild(int index) { children.push_back(index); }
    const std::vector<int>& getChildren() const { return children; }

    ChartPosition nwEdge;
    ChartPosition seEdge;
    int parent;
    // In creation order: west to east, and north to south inside each column.
    std::vector<int> children;
};

class AreaLeaf : public IArea {
public:
    AreaLeaf(ChartPosition northWest, ChartPosition southEast, int parentIndex);
    bool isInside(ChartPosition position) override;
    bool isLeaf() override { return true; }
    ChartPosition getNWEdge() override { return nwEdge; }
    ChartPosition getSEEdge() override { return seEdge; }
    void print() override;
    int getParentIndex() override { return parent; }

    ChartPosition nwEdge;
    ChartPosition seEdge;
    int parent;
    std::vector<int32_t> elementIds;
    // Bytes 3k to 3k+2 belong to elementIds[k].
    std::vector<uint8_t> staticData;
};

// The point test shared by nodes and leaves.
bool isInsideArea(const ChartPosition& northWest, const ChartPosition& southEast, const ChartPosition& position);

// Builds the whole tree into `areas`, which must have room for 431576 pointers; areas[0] is the
// root. With printIndexes every assigned index is printed to standard output ("%i\n").
void createWorldWideAreaTree(bool printIndexes, IArea** areas);
// The recursive step: splits `node` by the first of the `levels` entries of both factor arrays
// and recurses with the rest. `counter` holds the node's own index on entry and the last index
// assigned on return.
void subdivideArea(AreaNode* node, const int* columnFactors, const int* rowFactors, int levels, int* counter,
                   bool printIndexes, IArea** areas);

// Enters `id` with its 3 static bytes into every leaf below `area` that the shape touches: its
// points (the element's area-defining points) and the edges between them, sampled every 10 km
// (edges of 10 km or less and above 5000 km are not sampled). One point: a point element; two: one
// edge; three or more: a closed ring. Nothing happens for no points.
void updateAreaTree(IArea* area, const std::vector<ChartPosition>& points, const unsigned char staticData[3], int id,
                    IArea** areas);
// Removes `id` from every leaf (the last entry moves into its place).
void deleteElementFromAreaTree(int id, IArea** areas);

// Appends the ids listed in the AreaLeafes.dat file at `path` (local indexes turned into ids of
// the sub-chart subChartIndex). A file that cannot be opened or has another version adds nothing;
// a record that does not fit in the rest of the file ends the reading and is logged, nothing of it
// added. Returns the number of ids added.
std::size_t mergeAreaLeafes(const std::string& path, int subChartIndex, IArea** areas);

// Owns the array and the areas of one tree, built at construction.
class AreaTree {
public:
    AreaTree();
    ~AreaTree();
    AreaTree(const AreaTree&) = delete;
    AreaTree& operator=(const AreaTree&) = delete;

    IArea** areas() { return array; }
    // Null outside 0..431575.
    IArea* get(int index) const {
        return index >= 0 && index < areatree::kAreaCount ? array[index] : nullptr;
    }

private:
    IArea** array;
};
