// The terrain tile tree: its shape against an independent enumeration, the density rule of the
// height query, interpolation, and what the tile reader takes and refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "ReferenceTool.h"
#include "TempDir.h"
#include "TerrainFixture.h"
#include "map3d/TerrainManager.h"
#include "map3d/TerrainTree.h"

namespace terrain_tree_test {

using namespace terrainfixture;

constexpr float kInf = std::numeric_limits<float>::infinity();
// The leaf 10-11 E, 48-47 N, its parent 10-12 E, 48-47 N and its eastern sibling.
constexpr int kLeaf = 27863;
constexpr int kLeafParent = 27862;
constexpr int kEastSibling = 27864;

// One tree (133,151 nodes) for the whole program: each test starts with an empty folder, an
// empty cache and every node loadable.
struct Tree : ::testing::Test {
    void SetUp() override { sharedTerrainReset(); }
    TempDir& dir = sharedTerrainDir();
    TerrainManager& terrain = sharedTerrain();
    ITerrainNode* root() { return terrain.getTerrainTree(); }
    MMTerrainNode* node(int id) { return static_cast<MMTerrainNode*>(findNode(root(), id)); }
    float height(double lon, double lat, double density, bool interpolate = true, bool zero = false) {
        return root()->getHeight({lon, lat}, density, interpolate, zero);
    }
};

void collect(MMTerrainNode* node, std::vector<MMTerrainNode*>& out) {
    out.push_back(node);
    for (int i = 0; i < node->getChildrenCount(); ++i) collect(static_cast<MMTerrainNode*>(node->getChild(i)), out);
}

// Every node's id and box, and the density of every node inside the world, as an independent
// enumeration computes them (the sphere's area of a latitude band, mean radius 6371.000785 km; near the poles the
// difference of two sines near 1 leaves about eight digits).
TEST_F(Tree, ShapeMatchesAnIndependentEnumeration) {
    if (!reftool::havePython()) GTEST_SKIP() << "python3 not available";
    const std::string program =
        "import math\n"
        "C=[5,5,2,2,2,2];R=[5,5,2,2,2,1];k=[0]\n"
        "def area(w,n,e,s):\n"
        " return 6371.000785**2*math.radians(e-w)*abs(math.sin(math.radians(n))-math.sin(math.radians(s)))\n"
        "def dens(w,n,e,s):\n"
        " cw,ce=min(max(w,0),360),min(max(e,0),360);cn,cs=min(max(n,-90),90),min(max(s,-90),90)\n"
        " sq=(ce-cw)*(cn-cs)\n"
        " return 0.0 if sq<0.0001 else sq*1442401/((e-w)*(n-s))/area(cw,cn,ce,cs)\n"
        "def walk(w,n,e,s,l):\n"
        " o.append(\"%d %r %r %r %r %r\"%(k[0],w,n,e,s,dens(w,n,e,s)))\n"
        " if l==6: return\n"
        " for i in range(R[l]):\n"
        "  for j in range(C[l]):\n"
        "   k[0]+=1\n"
        "   c,r=C[l],R[l]\n"
        "   walk((1-j/c)*w+j*e/c,(1-i/r)*n+i*s/r,(1-(j+1)/c)*w+(j+1)*e/c,(1-(i+1)/r)*n+(i+1)*s/r,l+1)\n"
        "o=[]\n"
        "walk(0.0,100.0,400.0,-100.0,0)\n"
        "import sys\n"
        "sys.stdout.write(\"\\n\".join(o)+\"\\n\")\n";
    std::string out;
    ASSERT_TRUE(reftool::runPython(program, "", out));
    std::vector<MMTerrainNode*> nodes;
    collect(static_cast<MMTerrainNode*>(root()), nodes);
    ASSERT_EQ(nodes.size(), static_cast<size_t>(kTerrainTreeNodes));
    std::istringstream in(out);
    int mismatches = 0;
    std::string rootLine;  // the root's density is never consulted
    std::getline(in, rootLine);
    for (size_t k = 1; k < nodes.size(); ++k) {
        int id;
        double w, n, e, s, density;
        ASSERT_TRUE(in >> id >> w >> n >> e >> s >> density);
        MMTerrainNode* node = nodes[k];
        const bool same = node->getId() == id && node->getNWEdge().longitude == w && node->getNWEdge().latitude == n &&
                          node->getSEEdge().longitude == e && node->getSEEdge().latitude == s &&
                          std::fabs(node->getDensity() - density) <= 1e-6 * density;
        if (!same && ++mismatches <= 5)
            ADD_FAILURE() << "node " << id << " at pre-order position " << k << ": " << node->getNWEdge().longitude
                          << " " << node->getNWEdge().latitude << " " << node->getSEEdge().longitude << " "
                          << node->getSEEdge().latitude << " " << node->getDensity() << " against " << w << " " << n
                          << " " << e << " " << s << " " << density;
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(static_cast<MMTerrainNode*>(root())->countChildren(), 133150);
}

TEST_F(Tree, ChainOfTheExampleLeafAndFittingNodes) {
    // The leaf 10-11 E, 48-47 N and its ancestors, root first.
    const int chain[] = {0, 26631, 27697, 27857, 27858, 27862, 27863};
    MMTerrainNode* leaf = node(kLeaf);
    std::vector<int> up;
    for (MMTerrainNode* n = leaf; n != nullptr; n = n->getParent()) up.insert(up.begin(), n->getId());
    EXPECT_EQ(up, std::vector<int>(std::begin(chain), std::end(chain)));
    EXPECT_EQ(leaf->getNWEdge().longitude, 10.0);
    EXPECT_EQ(leaf->getSEEdge().latitude, 47.0);
    EXPECT_EQ(leaf->tilePath(terrain.getTerrainPath().c_str()), dir.path() + "/27863.terr");

    struct Case {
        ChartPosition nw, se;
        int id;  // -1: none
    } cases[] = {
        {{0, 60}, {80, 20}, 26631},
        {{10, 48}, {11, 47}, 27863},
        {{10.00005, 48}, {11, 46.99995}, 27863},  // within the tolerance
        {{10, 48}, {10.5, 47}, -1},                // half a leaf
        {{0, 100}, {400, -100}, -1},               // the root is never returned
    };
    for (const Case& c : cases) {
        ITerrainNode* found = findFittingNode(root(), c.nw, c.se);
        EXPECT_EQ(found != nullptr ? found->getId() : -1, c.id) << c.nw.longitude << " " << c.nw.latitude;
    }
    // Beyond 360 E and the poles nothing can ever be; the root and the real world are open.
    EXPECT_FALSE(isAllOcean(0));
    EXPECT_FALSE(isAllOcean(kLeaf));
    EXPECT_TRUE(isAllOcean(static_cast<unsigned>(findFittingNode(root(), {368, 60}, {384, 52})->getId())));
    EXPECT_TRUE(isAllOcean(static_cast<unsigned>(findFittingNode(root(), {0, 100}, {16, 92})->getId())));
    EXPECT_FALSE(isAllOcean(static_cast<unsigned>(findFittingNode(root(), {0, 92}, {8, 88})->getId())));
}

// The query descends only to the first level whose children are all dense enough; no data on a
// finer level falls back to the coarser one; a missing finer tile is unknown, never sea level.
TEST_F(Tree, DensityRuleAndUnknownHeights) {
    writeTile(terrain, 0, constantGrid(100));
    writeTile(terrain, kLeafParent, withHole(constantGrid(300), 0, 400));
    writeTile(terrain, kLeaf, withHole(constantGrid(500), 500, 700));
    const double leafDensity = node(kLeaf)->getDensity();
    const double parentDensity = node(kLeafParent)->getDensity();
    EXPECT_GT(leafDensity, parentDensity * 1.9);

    EXPECT_EQ(height(10.5, 47.3, 0.0), 100.0f);                // the root's own grid
    EXPECT_EQ(height(10.5, 47.3, 1e9), 500.0f);                // down to the leaf
    EXPECT_EQ(height(10.5, 47.3, leafDensity), 300.0f);        // the leaf is not denser than wanted
    EXPECT_EQ(height(10.5, 47.3, leafDensity * 1.0001), 500.0f);
    EXPECT_EQ(height(10.5, 47.5, 1e9), 300.0f);                // the leaf's hole: its parent answers
    // The hole of the leaf inside the hole of its parent: nothing known anywhere asked.
    writeTile(terrain, kLeafParent, withHole(constantGrid(300), 0, 1201));
    terrain.dropCachedGrids();
    EXPECT_EQ(height(10.5, 47.5, 1e9), kInf);
    EXPECT_EQ(height(10.5, 47.5, 1e9, true, true), 0.0f);
    // (The level above the parent has no tile: that is what the lookup ends with.)
    EXPECT_EQ(static_cast<MMTerrainNode*>(root())->getRawHeight({10.5, 47.5}, 1e9, true), kTerrainNoGrid);
    // The eastern sibling has no tile: unknown there, not the parent's value.
    EXPECT_EQ(height(11.5, 47.5, 1e9), kInf);
    EXPECT_EQ(height(11.5, 47.5, 1e9, false, true), 0.0f);
    EXPECT_EQ(static_cast<MMTerrainNode*>(root())->getRawHeight({11.5, 47.5}, 1e9, true), kTerrainNoGrid);
    // Positions are normalised first: 370.5 and -349.5 E are 10.5 E, latitude 132.7 is 47.3.
    EXPECT_EQ(height(370.5, 47.3, 1e9), 500.0f);
    EXPECT_EQ(height(-349.5, 47.3, 1e9), 500.0f);
    EXPECT_EQ(height(10.5, 132.7, 1e9), 500.0f);
}

TEST_F(Tree, SharedEdgeGoesNorthWest) {
    writeTile(terrain, kLeaf, constantGrid(500));
    writeTile(terrain, kEastSibling, constantGrid(700));
    EXPECT_EQ(height(11.0, 47.5, 1e9), 500.0f);
    EXPECT_EQ(height(11.0000001, 47.5, 1e9), 700.0f);
}

// Samples of the leaf are 10 x row + column (hole: see below), so a bilinear blend of them is
// exact and every case has one right answer.
TEST_F(Tree, InterpolationTable) {
    Grid grid = makeGrid([](int r, int c) { return 10 * r + c; });
    auto set = [&](int r, int c, int v) { grid[r * kTerrainGridSide + c] = static_cast<short>(v); };
    set(50, 100, kTerrainNoData);   // a missing
    set(60, 100, kTerrainNoData);   // a and b missing
    set(60, 101, kTerrainNoData);
    set(71, 101, kTerrainNoData);   // d missing, a known
    writeTile(terrain, kLeaf, grid);
    auto at = [&](float fx, float fy, bool interpolate) {
        return height(10.0 + fx / 1200.0, 48.0 - fy / 1200.0, 1e9, interpolate);
    };
    struct Case {
        float fx, fy;
        bool interpolate;
        float expected;
    } cases[] = {
        {300, 200, true, 2300},        // on a sample: no blending
        {300.25f, 200.5f, true, 2305},  // 2005 + 300.25 = 2305.25
        {300.25f, 200.6f, false, 2310},  // nearest: row 201, column 300
        {1200, 200.5f, true, 3205},     // east edge: blends only along it
        {300.25f, 1200, true, 12300},   // south edge
        {100.25f, 50.5f, true, 601},    // a missing: b
        {100.25f, 60.5f, true, 710},    // a, b missing: c
        {100.25f, 70.5f, true, 800},    // d missing: a
    };
    for (const Case& c : cases)
        EXPECT_EQ(at(c.fx, c.fy, c.interpolate), c.expected) << c.fx << ", " << c.fy << ", " << c.interpolate;
}

// What the reader takes and refuses. A refused tile is reported once and not opened again until
// the tree is reset; a missing one silently.
TEST_F(Tree, TileFilesTakenAndRefused) {
    if (!reftool::havePython()) GTEST_SKIP() << "python3 not available";
    MMTerrainNode* leaf = node(kLeaf);
    const std::string folder = terrain.getTerrainPath();
    const std::string path = leaf->tilePath(folder.c_str());
    struct Case {
        const char* what;
        int lengthField, samples;
        bool finalBlock, taken;
    } cases[] = {
        {"whole", kTerrainGridBytes, kTerrainGridSamples, true, true},
        {"without final block", kTerrainGridBytes, kTerrainGridSamples, false, true},
        {"length field of the samples", kTerrainGridSamples, kTerrainGridSamples, true, false},
        {"zero length", 0, kTerrainGridSamples, true, false},
        {"data short", kTerrainGridBytes, kTerrainGridSamples - 1, true, false},
        {"data long", kTerrainGridBytes, kTerrainGridSamples + 1, true, false},
        {"short without final block", kTerrainGridBytes, kTerrainGridSamples - 1, false, false},
    };
    std::vector<PythonTile> tiles;
    for (const Case& c : cases)
        tiles.push_back({dir / ("case" + std::to_string(tiles.size())), c.lengthField, c.samples, 321, c.finalBlock});
    ASSERT_TRUE(writePythonTiles(tiles));
    for (size_t k = 0; k < tiles.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.what);
        leaf->resetLoadable();
        std::filesystem::copy_file(tiles[k].path, path, std::filesystem::copy_options::overwrite_existing);
        testing::internal::CaptureStdout();
        std::unique_ptr<MMData> data(static_cast<MMData*>(leaf->loadCorrespondingData(folder.c_str())));
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(data->grid != nullptr, c.taken);
        EXPECT_EQ(leaf->isLoadable(), c.taken);
        if (c.taken) {
            EXPECT_EQ(data->grid[0], 321);
            EXPECT_EQ(data->grid[kTerrainGridSamples - 1], 321);
            EXPECT_EQ(said, "");
        } else {
            EXPECT_EQ(said, "Corrupted file: " + path + "\n");
            // Not opened again, even once the file is good, until the tree is reset.
            writeTile(terrain, kLeaf, constantGrid(5));
            testing::internal::CaptureStdout();
            std::unique_ptr<MMData> again(static_cast<MMData*>(leaf->loadCorrespondingData(folder.c_str())));
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
            EXPECT_EQ(again->grid, nullptr);
        }
    }
    // Garbage after a good length field.
    leaf->resetLoadable();
    dir.write("27863.terr", std::string("\xc2\x04\x2c\x00", 4) + "not a zlib stream at all");
    testing::internal::CaptureStdout();
    std::unique_ptr<MMData> garbage(static_cast<MMData*>(leaf->loadCorrespondingData(folder.c_str())));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Corrupted file: " + path + "\n");
    EXPECT_EQ(garbage->grid, nullptr);
    // Missing: no word, not loadable.
    leaf->resetLoadable();
    std::filesystem::remove(path);
    testing::internal::CaptureStdout();
    std::unique_ptr<MMData> missing(static_cast<MMData*>(leaf->loadCorrespondingData(folder.c_str())));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(missing->grid, nullptr);
    EXPECT_FALSE(leaf->isLoadable());
}

// Our writer's tiles read back sample for sample, into a caller's buffer too; a tile that cannot
// be written is reported and leaves nothing behind.
TEST_F(Tree, SaveAndLoadRoundTrip) {
    MMTerrainNode* leaf = node(kLeaf);
    const std::string folder = terrain.getTerrainPath();
    Grid cone = withHole(coneGrid(1141, 2.0), 0, 10);
    writeTile(terrain, kLeaf, cone);
    std::ifstream in(leaf->tilePath(folder.c_str()), std::ios::binary);
    char head[4];
    in.read(head, 4);
    EXPECT_EQ(std::string(head, 4), std::string("\xc2\x04\x2c\x00", 4));  // 2,884,802 little-endian
    Grid buffer(new short[kTerrainGridSamples]);
    MMData data;
    EXPECT_EQ(leaf->loadCorrespondingData(folder.c_str(), &data, buffer.get()), &data);
    ASSERT_EQ(data.grid, buffer.get());
    data.grid = nullptr;  // the buffer stays ours
    EXPECT_TRUE(std::equal(buffer.get(), buffer.get() + kTerrainGridSamples, cone.get()));
    EXPECT_EQ(buffer[600 * kTerrainGridSide + 600], 1141);
    EXPECT_EQ(buffer[0], kTerrainNoData);

    // No grid: nothing written.
    MMData empty;
    node(kEastSibling)->saveCorrespondingData(folder.c_str(), &empty);
    EXPECT_FALSE(std::filesystem::exists(node(kEastSibling)->tilePath(folder.c_str())));
    // A folder that does not exist.
    const std::string nowhere = dir / "missing/";
    testing::internal::CaptureStdout();
    MMData grid(cone.get());
    leaf->saveCorrespondingData(nowhere.c_str(), &grid);
    grid.grid = nullptr;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error writing file: " + nowhere + "27863.terr\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

}  // namespace terrain_tree_test

namespace terrain_tree_test {

Grid loadGrid(TerrainManager& terrain, int id) {
    MMTerrainNode* n = static_cast<MMTerrainNode*>(findNode(terrain.getTerrainTree(), id));
    n->setLoadable(true);
    MMData data;
    n->loadCorrespondingData(terrain.getTerrainPath().c_str(), &data, nullptr);
    Grid grid(data.grid);
    data.grid = nullptr;
    return grid;
}

// The 2 x 2 node 8-12 E, 48-46 N over its eight leaves: blocks of the children's averages; only
// samples with data count; a child without grid leaves its block unknown, and a node without any
// child grid gets no tile (an older one stays untouched).
TEST_F(Tree, LevelRebuildAveragesKnownSamples) {
    const std::string folder = terrain.getTerrainPath();
    writeTiles(terrain, {27860, 27861}, constantGrid(100));
    writeTiles(terrain, {27869, 27870}, constantGrid(400));
    writeTile(terrain, 27864, constantGrid(200));
    // Leaf 27863's first row pairs: (10, 11), (10, none), (none, none), (-2, -3), (2, 3).
    Grid pattern = constantGrid(200);
    const int row0[10] = {10, 11, 10, kTerrainNoData, kTerrainNoData, kTerrainNoData, -2, -3, 2, 3};
    for (int c = 0; c < 10; ++c) pattern[c] = static_cast<short>(row0[c]);
    writeTile(terrain, 27863, pattern);
    writeTile(terrain, 27865, constantGrid(999));  // an old tile of a node whose leaves are gone
    std::list<int> ids;
    node(27858)->recalculateMipMapLevels(folder.c_str(), &ids);
    EXPECT_EQ(ids, (std::list<int>{27859, 27862, 27868, 27858}));  // deepest first

    Grid level5 = loadGrid(terrain, 27862);
    ASSERT_TRUE(level5);
    const int averaged[5] = {11, 10, kTerrainNoData, -3, 3};  // 10.5 and -2.5 round away from zero
    for (int c = 0; c < 5; ++c) EXPECT_EQ(level5[c], averaged[c]) << c;
    EXPECT_EQ(level5[500 * kTerrainGridSide + 300], 200);
    EXPECT_EQ(level5[500 * kTerrainGridSide + 900], 200);

    Grid level4 = loadGrid(terrain, 27858);
    ASSERT_TRUE(level4);
    auto at = [&](int r, int c) { return static_cast<int>(level4[r * kTerrainGridSide + c]); };
    EXPECT_EQ(at(0, 0), 100);
    EXPECT_EQ(at(599, 599), 100);
    EXPECT_EQ(at(300, 900), 200);
    EXPECT_EQ(at(900, 300), kTerrainNoData);  // 27865 has no grid
    EXPECT_EQ(at(900, 900), 400);
    EXPECT_EQ(at(1199, 1199), 400);
    EXPECT_EQ(at(1200, 600), kTerrainNoData);  // the edges are the neighbours'
    EXPECT_EQ(at(600, 1200), kTerrainNoData);
    EXPECT_FALSE(node(27865)->isLoadable());
    Grid old = loadGrid(terrain, 27865);
    ASSERT_TRUE(old);
    EXPECT_EQ(old[0], 999);
}

// One leaf in the whole world: exactly its six ancestors get tiles, deepest first, and the rest
// of the world stays unknown at every level.
TEST_F(Tree, LevelRebuildOfOneLeaf) {
    writeTile(terrain, kLeaf, constantGrid(500));
    std::list<int> ids;
    static_cast<MMTerrainNode*>(root())->recalculateMipMapLevels(terrain.getTerrainPath().c_str(), &ids);
    EXPECT_EQ(ids, (std::list<int>{27862, 27858, 27857, 27697, 26631, 0}));
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) files += entry.path().extension() == ".terr";
    EXPECT_EQ(files, 7u);
    terrain.dropCachedGrids();
    EXPECT_EQ(height(10.5, 47.5, 0.0), 500.0f);  // the root's grid
    EXPECT_EQ(height(10.5, 47.5, node(27697)->getDensity() * 1.01), 500.0f);
    EXPECT_EQ(height(30.0, 10.0, 0.0), kInf);
}

}  // namespace terrain_tree_test
