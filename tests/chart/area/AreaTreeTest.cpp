// The world-wide area tree: its shape against an enumeration of its own (area_tree_reference.py,
// in exact fractions), the point test, the placement of points, segments and rings, removal, and
// the AreaLeafes.dat reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "TestPaths.h"
#include "chart/area/AreaLog.h"
#include "chart/area/AreaTree.h"

namespace area_tree_test {

namespace {

std::vector<std::string> loggedLines;
void captureLog(const std::string& line) {
    loggedLines.push_back(line);
}

// The tree is built once and shared, so each test has to take out the ids it enters; otherwise
// they show up in later tests.
class AreaTreeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { tree = new AreaTree(); }
    static void TearDownTestSuite() {
        delete tree;
        tree = nullptr;
    }
    void SetUp() override {
        loggedLines.clear();
        setAreaLogSink(captureLog);
    }
    void TearDown() override { setAreaLogSink(nullptr); }

    static IArea** areas() { return tree->areas(); }
    // Gives nullptr for an inner area as well as for an index outside the tree, so callers can try
    // any index.
    static AreaLeaf* leaf(int index) {
        IArea* a = tree->get(index);
        return a && a->isLeaf() ? static_cast<AreaLeaf*>(a) : nullptr;
    }
    // Every leaf whose point test holds the position, found by descending through the nodes that
    // hold it.
    static std::set<int> leavesHolding(ChartPosition p, int index = 0) {
        // Longitudes must already be in 0..360, since the point test does not reduce them. A point
        // on a border is held by several areas, so every child is tried and the results are
        // united.
        std::set<int> found;
        IArea* a = tree->get(index);
        if (!a->isInside(p)) return found;
        if (a->isLeaf()) return {index};
        for (int child : static_cast<AreaNode*>(a)->children) {
            std::set<int> below = leavesHolding(p, child);
            found.insert(below.begin(), below.end());
        }
        return found;
    }
    // Leaves that list the id.
    static std::set<int> leavesWith(int id) {
        std::set<int> found;
        // Scans every area and does not descend by position, so an id placed in a completely wrong
        // leaf is found too.
        for (int i = 0; i < areatree::kAreaCount; ++i) {
            AreaLeaf* l = leaf(i);
            if (l && std::find(l->elementIds.begin(), l->elementIds.end(), id) != l->elementIds.end()) found.insert(i);
        }
        return found;
    }
    static void enter(int id, const std::vector<ChartPosition>& points, unsigned char type = 4) {
        // The low byte of the id goes into the middle static byte, so a test can tell whose triple
        // is left in a leaf: 3003 & 0xFF = 187.
        const unsigned char bytes[3] = {type, static_cast<unsigned char>(id & 0xFF), 0};
        updateAreaTree(tree->get(0), points, bytes, id, areas());
    }

    static AreaTree* tree;
};
AreaTree* AreaTreeTest::tree = nullptr;

TEST_F(AreaTreeTest, ShapeMatchesTheIndependentEnumeration) {
    std::ifstream in(testpaths::testDataDir() + "/chart/area_tree_reference.txt");
    ASSERT_TRUE(in) << "reference table missing";
    int areaLines = 0, pointLines = 0;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "area") {
            int index, parent, isLeaf;
            double w, n, e, s;
            fields >> index >> parent >> isLeaf >> w >> n >> e >> s;
            IArea* a = tree->get(index);
            ASSERT_NE(a, nullptr) << index;
            EXPECT_EQ(a->getParentIndex(), parent) << index;
            EXPECT_EQ(a->isLeaf(), isLeaf == 1) << index;
            // The edges are compared without tolerance, so the tree must arrive at exactly the
            // doubles that are parsed from the table.
            EXPECT_EQ(a->getNWEdge().longitude, w) << index;
            EXPECT_EQ(a->getNWEdge().latitude, n) << index;
            EXPECT_EQ(a->getSEEdge().longitude, e) << index;
            EXPECT_EQ(a->getSEEdge().latitude, s) << index;
            ++areaLines;
        } else if (kind == "point") {
            double lon, lat;
            int expected;
            fields >> lon >> lat >> expected;
            // A set of one leaf is expected: the point must be found where the table says and
            // nowhere else.
            EXPECT_EQ(leavesHolding(ChartPosition{lon, lat}), std::set<int>{expected}) << lon << " " << lat;
            ++pointLines;
        }
    }
    // An empty or misread table would pass the loop without a single comparison; these counts rule
    // that out.
    EXPECT_GT(areaLines, 400);
    EXPECT_EQ(pointLines, 600);
}

TEST_F(AreaTreeTest, CountsAndLinks) {
    int leaves = 0;
    for (int i = 0; i < areatree::kAreaCount; ++i) {
        IArea* a = tree->get(i);
        ASSERT_NE(a, nullptr) << i;
        if (a->isLeaf()) {
            ++leaves;
        } else {
            // Pre-order: children come after their parent and name it.
            for (int child : static_cast<AreaNode*>(a)->children) {
                // With every child index above its parent's, following children can never lead
                // back up the tree.
                ASSERT_GT(child, i);
                ASSERT_EQ(tree->get(child)->getParentIndex(), i);
            }
        }
    }
    EXPECT_EQ(leaves, areatree::kLeafCount);
    EXPECT_EQ(tree->get(0)->getParentIndex(), -1);
    EXPECT_EQ(tree->get(-1), nullptr);
    // The last area is 431575, so this is the first index past the end.
    EXPECT_EQ(tree->get(431576), nullptr);
    EXPECT_EQ(static_cast<AreaNode*>(tree->get(0))->children.size(), 25u);
}

TEST_F(AreaTreeTest, PointTestBordersAndWrap) {
    struct Case {
        ChartPosition nw, se, p;
        bool inside;
    };
    // The point test accepts a little beyond each edge: 0.00005 degrees past 0.5 is still inside,
    // 0.0002 is not. For an area that ends at 360, longitude 0 counts as its east edge, but a
    // negative longitude is not wrapped.
    const Case cases[] = {
        {{0, 90}, {360, -90}, {0, 0}, true},
        {{0, 90}, {360, -90}, {359.99, -90}, true},
        {{0, 90}, {360, -90}, {180, 90}, true},
        {{0, 90}, {360, -90}, {-10, 0}, false},  // callers reduce longitudes into 0..360 first
        {{0, 90}, {0.5, 89.5}, {0.5, 89.75}, true},
        {{0, 90}, {0.5, 89.5}, {0.50005, 89.75}, true},
        {{0, 90}, {0.5, 89.5}, {0.5002, 89.75}, false},
        {{0, 90}, {0.5, 89.5}, {0.25, 89.49995}, true},
        {{0, 90}, {0.5, 89.5}, {0.25, 89.4998}, false},
        {{359.5, 90}, {360, 89.5}, {0, 89.75}, true},
        {{359.5, 90}, {360, 89.5}, {359.4998, 89.75}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isInsideArea(c.nw, c.se, c.p), c.inside) << c.nw.longitude << " " << c.p.longitude << " " << c.p.latitude;
    // The leaf at the east end of the first row holds longitude 0 too.
    EXPECT_TRUE(leavesHolding({0.0, 89.75}).count(7));
    // The second one is the leaf that begins at longitude 0, on the other side of the same
    // meridian.
    EXPECT_EQ(leavesHolding({0.0, 89.75}).size(), 2u);
}

TEST_F(AreaTreeTest, PointsSegmentsAndRingsFindTheirLeaves) {
    struct Case {
        const char* what;
        std::vector<ChartPosition> points;
        std::set<int> leaves;
    };
    // A mark on a corner goes into all four leaves that meet there. Negative longitudes are
    // reduced on entry, so -0.25 is looked up as 359.75. Where begin() is dereferenced, the point
    // lies off the borders and its set holds one leaf. The very long segment spans 60 degrees near
    // the equator, about 6,700 km, and is therefore over the limit.
    const Case cases[] = {
        {"mark inside a leaf", {{11.6, 48.1}}, {18171}},
        {"mark on a corner", {{11.5, 48.5}}, {18167, 18168, 18170, 18171}},
        {"mark west of Greenwich", {{-0.25, 89.75}}, {*leavesHolding({359.75, 89.75}).begin()}},
        // Within the point test's tolerance of longitude 0: the leaves on both sides of it.
        {"mark on Greenwich", {{-0.00005, 47.75}}, leavesHolding({359.99995, 47.75})},
        {"short segment across Greenwich", {{-0.05, 48.25}, {0.05, 48.25}},
         {*leavesHolding({359.95, 48.25}).begin(), *leavesHolding({0.05, 48.25}).begin()}},
        // About 89 km: its ends, and the leaves between them through the 10 km samples.
        {"long segment", {{10.9, 48.25}, {12.1, 48.25}}, {18165, 18170, 18171, 18244}},
        {"short segment", {{10.9, 48.25}, {10.95, 48.25}}, {18165}},
        // More than 5000 km: only where its ends lie.
        {"very long segment", {{0.25, 0.25}, {60.25, 0.25}}, {*leavesHolding({0.25, 0.25}).begin(),
                                                                *leavesHolding({60.25, 0.25}).begin()}},
    };
    // Each case has its own id, so a leftover from one case cannot satisfy the next.
    int id = 1000;
    for (const Case& c : cases) {
        enter(id, c.points);
        EXPECT_EQ(leavesWith(id), c.leaves) << c.what;
        // Deletion gets only the id, not the points, and must clear it from all leaves, including
        // those reached through samples between the ends.
        deleteElementFromAreaTree(id, areas());
        EXPECT_TRUE(leavesWith(id).empty()) << c.what;
        ++id;
    }
}

TEST_F(AreaTreeTest, RingIsClosedButItsInsideIsNotFilled) {
    // A right triangle: the closing edge from the last point back to the first is sampled too.
    const std::vector<ChartPosition> ring = {{10.25, 48.25}, {10.25, 50.25}, {12.25, 50.25}};
    // Type 0 makes the shape a closed ring; the two-point shape further down is entered with type
    // 1.
    enter(2000, ring, 0);
    const std::set<int> found = leavesWith(2000);
    // The closing edge runs from (12.25, 50.25) back to (10.25, 48.25), and (11.25, 49.25) is its
    // midpoint.
    const int onClosingEdge = *leavesHolding({11.25, 49.25}).begin();
    // On the closing edge latitude is longitude + 38, which gives 48.75 at 10.75. The point at
    // 49.75 lies above that, inside the triangle and half a degree from its other two edges.
    const int insideOnly = *leavesHolding({10.75, 49.75}).begin();
    EXPECT_TRUE(found.count(onClosingEdge));
    EXPECT_FALSE(found.count(insideOnly));
    // The same points as an open two-point shape miss the closing edge.
    enter(2001, {{10.25, 48.25}, {12.25, 50.25}}, 1);
    // These two points are the ends of the diagonal itself, so the open shape runs along it and
    // reaches the leaf at its midpoint.
    EXPECT_TRUE(leavesWith(2001).count(onClosingEdge));
    deleteElementFromAreaTree(2000, areas());
    deleteElementFromAreaTree(2001, areas());
}

TEST_F(AreaTreeTest, DeleteKeepsStaticBytesBesideTheirIds) {
    enter(3001, {{10.9, 48.25}, {12.1, 48.25}});  // four leaves
    enter(3002, {{11.6, 48.1}});                  // 18171
    enter(3003, {{11.7, 48.2}});                  // 18171
    // The leaf now lists 3002 on both sides of 3003, so one delete has to remove entries before
    // and after the one that stays.
    enter(3002, {{11.6, 48.1}});                  // a second copy in the same leaf
    deleteElementFromAreaTree(3001, areas());
    deleteElementFromAreaTree(3002, areas());
    EXPECT_TRUE(leavesWith(3001).empty());
    EXPECT_TRUE(leavesWith(3002).empty());
    AreaLeaf* l = leaf(18171);
    ASSERT_EQ(l->elementIds, std::vector<int32_t>{3003});
    ASSERT_EQ(l->staticData.size(), 3u);
    // The middle byte must be 187, from 3003. Had the ids gone without their own triples, the
    // first triple could still be that of 3001, with 185 here.
    EXPECT_EQ(l->staticData[1], static_cast<uint8_t>(3003 & 0xFF));
    deleteElementFromAreaTree(3003, areas());
    EXPECT_TRUE(l->staticData.empty());
}

std::string le32(int32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return s;
}
// One record: the leaf index, the number of ids, then four bytes per id. The count matches the
// entries, so cases with a wrong count put their bytes together by hand.
std::string record(int32_t leafIndex, const std::vector<int32_t>& entries) {
    std::string s = le32(leafIndex) + le32(static_cast<int32_t>(entries.size()));
    for (int32_t e : entries) s += le32(e);
    return s;
}

TEST_F(AreaTreeTest, AreaLeafesFileCases) {
    const int L = 18171;
    // 3 << 23 is 25165824; the reader puts it over the low 23 bits of each stored id.
    const int32_t sub3 = 3 << 23;
    struct Case {
        const char* what;
        std::string bytes;
        int subChart;
        std::vector<int32_t> expected;  // ids of leaf L afterwards
        bool logged;
    };
    // The version is a single byte here, and only version 1 is read. An id keeps its low 23 bits:
    // (7 << 23) | 9 becomes sub3 | 9, and -1 becomes sub3 | 0x7FFFFF. The ids of inner area 18169
    // are passed over to reach the next record. A count of 3 with one id behind it adds none of
    // them, but id 4 from the record before stays. Bad counts are logged; a leaf index past the
    // end or two stray bytes are not.
    const Case cases[] = {
        {"version 2 adds nothing", std::string(1, '\x02') + record(L, {1}), 0, {}, false},
        {"empty file", "", 0, {}, false},
        {"records in order", std::string(1, '\x01') + record(L, {5, 6}) + record(L, {7}), 3, {sub3 | 5, sub3 | 6, sub3 | 7},
         false},
        {"bits of 23 and above are dropped", std::string(1, '\x01') + record(L, {(7 << 23) | 9, -1}), 3,
         {sub3 | 9, sub3 | 0x7FFFFF}, false},
        {"leaf index past the end stops", std::string(1, '\x01') + record(431576, {1}) + record(L, {2}), 0, {}, false},
        {"inner area skipped", std::string(1, '\x01') + record(18169, {1, 2}) + record(L, {3}), 0, {3}, false},
        {"trailing bytes after a record", std::string(1, '\x01') + record(L, {4}) + "\x01\x02", 0, {4}, false},
        {"count past the end: nothing of it", std::string(1, '\x01') + record(L, {4}) + le32(L) + le32(3) + le32(1), 0, {4},
         true},
        {"negative count", std::string(1, '\x01') + le32(L) + le32(-2) + le32(1) + le32(2), 0, {}, true},
        {"huge count", std::string(1, '\x01') + le32(L) + le32(0x7FFFFFFF), 0, {}, true},
    };
    TempDir dir;
    for (const Case& c : cases) {
        loggedLines.clear();
        const std::string path = dir.write("AreaLeafes.dat", c.bytes);
        mergeAreaLeafes(path, c.subChart, areas());
        EXPECT_EQ(leaf(L)->elementIds, c.expected) << c.what;
        EXPECT_EQ(!loggedLines.empty(), c.logged) << c.what;
        // The reader appends to what a leaf already lists, so without this the ids of one case
        // would appear in the next.
        leaf(L)->elementIds.clear();
        leaf(L)->staticData.clear();
    }
    // A missing file is not an error: the call returns 0.
    EXPECT_EQ(mergeAreaLeafes(dir / "missing.dat", 0, areas()), 0u);
}

}  // namespace

}  // namespace area_tree_test
