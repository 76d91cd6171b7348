// The committed demo terrain (data/demo/terrain) against its source, the ETOPO5 excerpt beside
// it, as GDAL reads that: posts exact, samples between them the bilinear value of their posts;
// and two leaves generated anew equal the committed ones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ReferenceTool.h"
#include "TempDir.h"
#include "TerrainFixture.h"
#include "TestPaths.h"
#include "map3d/TerrainManager.h"
#include "map3d/TerrainTree.h"
#include "tools/gen/terrain/TerrainGen.h"

namespace demo_terrain_test {

const std::string kFolder = "/data/demo/terrain/";
const std::string kPosts = "etopo5_8-12E_50-54N.tif";

// The 49 x 49 posts of 8-12 E, 50-54 N as gdallocationinfo reads them; empty without GDAL's tools.

bool readPosts(terraingen::Posts& posts) {
    if (std::system("command -v gdallocationinfo >/dev/null 2>&1") != 0) return false;
    TempDir dir;
    std::string list;
    for (int r = 0; r < 49; ++r)
        for (int c = 0; c < 49; ++c) list += std::to_string(8.0 + c / 12.0) + " " + std::to_string(54.0 - r / 12.0) + "\n";
    const std::string points = dir.write("points.txt", list);
    std::string out;
    if (!reftool::run("gdallocationinfo -valonly -geoloc " + testpaths::sourceDir() + kFolder + kPosts + " < " + points, out))
        return false;
    posts.west = 8.0;
    posts.north = 54.0;
    posts.spacing = 1.0 / 12.0;
    posts.columns = posts.rows = 49;
    std::istringstream in(out);
    float v;
    while (in >> v) posts.values.push_back(v);
    return posts.values.size() == 49u * 49u;
}

struct DemoTerrain : ::testing::Test {
    static void SetUpTestSuite() {
        available = readPosts(posts);
        if (available)
            shared = new TerrainManager(TerrainManager::Stepping::Manual, nullptr, testpaths::sourceDir() + kFolder,
                                        false, TerrainManager::TREE_DEFAULT, 22);
    }
    static void TearDownTestSuite() {
        delete shared;
        shared = nullptr;
    }
    void SetUp() override {
        if (!available) GTEST_SKIP() << "gdallocationinfo (gdal-bin) not available";
    }
    static terraingen::Posts posts;
    static bool available;
    // The committed tiles through the program's reader (read only), one tree for the suite.
    static TerrainManager* shared;
    TerrainManager* terrain = shared;
};
terraingen::Posts DemoTerrain::posts;
bool DemoTerrain::available = false;
TerrainManager* DemoTerrain::shared = nullptr;

TEST_F(DemoTerrain, PostsExactAndSamplesBilinear) {
    ITerrainNode* root = terrain->getTerrainTree();
    // The north row and the west column lie on the edges of tiles that do not exist here, and a
    // point on an edge is answered by the northern or western tile: unknown.
    int checked = 0, sea = 0;
    EXPECT_EQ(root->getHeight({8.5, 54.0}, 1e9, false, false), std::numeric_limits<float>::infinity());
    for (int r = 1; r < 49; ++r) {
        for (int c = 1; c < 49; ++c) {
            const float want = std::max(0.0f, std::round(posts.at(r, c)));
            sea += posts.at(r, c) < 0;
            ASSERT_EQ(root->getHeight({8.0 + c / 12.0, 54.0 - r / 12.0}, 1e9, false, false), want) << r << " " << c;
            ++checked;
        }
    }
    // Samples between posts, spread over the whole area.
    for (int k = 0; k < 200; ++k) {
        const int column = 1 + (k * 997) % 4799, row = 1 + (k * 613 + 37) % 4799;  // samples from 8 E and 54 N
        const int pc = column / 100, pr = row / 100;
        const double fx = (column % 100) / 100.0, fy = (row % 100) / 100.0;
        const double top = posts.at(pr, pc) * (1 - fx) + posts.at(pr, pc + 1) * fx;
        const double bottom = posts.at(pr + 1, pc) * (1 - fx) + posts.at(pr + 1, pc + 1) * fx;
        const double want = std::max(0.0, top * (1 - fy) + bottom * fy);
        const float got = root->getHeight({8.0 + column / 1200.0, 54.0 - row / 1200.0}, 1e9, false, false);
        EXPECT_NEAR(got, want, 0.5) << row << " " << column;
    }
    EXPECT_EQ(checked, 48 * 48);
    EXPECT_GT(sea, 0);  // below sea level in the source, 0 here
    // The Brocken (51.80 N, 10.617 E, 1,141 m) on a 5-minute grid.
    EXPECT_NEAR(root->getHeight({10.6167, 51.8}, 1e9, true, false), 515.0f, 10.0f);
}

// The Brocken's leaf and a coastal one (8-9 E, 54-53 N) made anew from the posts equal the
// committed tiles.
TEST_F(DemoTerrain, LeavesRegeneratedEqualTheCommittedOnes) {
    for (const ChartPosition nw : {ChartPosition{10.0, 52.0}, ChartPosition{8.0, 54.0}}) {
        SCOPED_TRACE(nw.longitude);
        terrainfixture::Grid fresh(new short[kTerrainGridSamples]);
        ASSERT_TRUE(terraingen::leafFromPosts(posts, nw.longitude, nw.latitude, fresh.get()));
        auto* leaf = static_cast<MMTerrainNode*>(
            findFittingNode(terrain->getTerrainTree(), nw, {nw.longitude + 1.0, nw.latitude - 1.0}));
        ASSERT_NE(leaf, nullptr);
        MMData committed;
        leaf->loadCorrespondingData(terrain->getTerrainPath().c_str(), &committed, nullptr);
        ASSERT_NE(committed.grid, nullptr);
        EXPECT_TRUE(std::equal(fresh.get(), fresh.get() + kTerrainGridSamples, committed.grid));
    }
}

}  // namespace demo_terrain_test

#include "tools/seed/DemoTerrainSeed.h"

namespace demo_terrain_test {

// The demo tiles go into a terrain folder without tiles only, and nothing is overwritten.
TEST(DemoTerrainSeed, InstalledOnlyIntoAnEmptyTerrainFolder) {
    TempDir dir;
    dir.write("source/1.terr", "one");
    dir.write("source/2.terr", "two");
    dir.write("source/SOURCES.md", "notes");
    dir.write("fresh/dirty.ini", "dirty = 0\n");
    ASSERT_TRUE(seeding::installDemoTerrain(dir / "source", dir / "fresh"));
    EXPECT_EQ(TempDir::read(dir / "fresh/1.terr"), "one");
    EXPECT_EQ(TempDir::read(dir / "fresh/2.terr"), "two");
    EXPECT_FALSE(std::filesystem::exists(dir / "fresh/SOURCES.md"));
    EXPECT_FALSE(std::filesystem::exists(dir / "fresh/1.terr.part"));
    // The pilot's own terrain: nothing copied, nothing replaced.
    dir.write("own/2.terr", "mine");
    ASSERT_TRUE(seeding::installDemoTerrain(dir / "source", dir / "own"));
    EXPECT_FALSE(std::filesystem::exists(dir / "own/1.terr"));
    EXPECT_EQ(TempDir::read(dir / "own/2.terr"), "mine");
    // No demo terrain: said, not a failure.
    EXPECT_TRUE(seeding::installDemoTerrain(dir / "nowhere", dir / "empty"));
}

}  // namespace demo_terrain_test
