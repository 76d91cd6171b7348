// The terrain source's stand-in for the 2D map's terrain images: it keeps only the newest request
// of each panel, answers none, and forgets a panel's request on demand.
#include <gtest/gtest.h>

#include <vector>

#include "TempDir.h"
#include "TerrainFixture.h"
#include "map3d/TerrainManager.h"
#include "panels/IPanel.h"

namespace {
struct TerrainTestPanel : IPanel {
    void OnPageChange() override {}
    void render(irr::core::rect<int>) override {}
    bool processEvent(irr::SEvent) override { return true; }
    std::string getName() override { return "probe"; }
};
}  // namespace

TEST(TerrainManagerImages, NewestRequestOfEachPanelKeptAndForgotten) {
    TerrainManager& terrain = terrainfixture::sharedTerrain();
    TerrainTestPanel a, b;
    auto* imageA = reinterpret_cast<irr::video::IImage*>(0x10);
    auto* imageB = reinterpret_cast<irr::video::IImage*>(0x20);
    EXPECT_EQ(terrain.pendingImageRequest(&a), nullptr);
    terrain.requestTerrainImage(&a, {5.0, 55.0}, {15.0, 45.0}, imageA);
    terrain.requestTerrainImage(&b, {1.0, 2.0}, {3.0, 1.0}, imageB);
    terrain.requestTerrainImage(&a, {6.0, 54.0}, {14.0, 46.0}, imageA);
    terrain.requestTerrainImage(nullptr, {6.0, 54.0}, {14.0, 46.0}, imageA);  // nobody to answer: ignored
    const TerrainManager::TerrainImageRequest* r = terrain.pendingImageRequest(&a);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->northWest.longitude, 6.0);
    EXPECT_EQ(r->southEast.latitude, 46.0);
    EXPECT_EQ(r->image, imageA);
    terrain.Update();  // no terrain database: no answer, the request stays
    EXPECT_NE(terrain.pendingImageRequest(&a), nullptr);
    terrain.forgetTerrainImageRequests(&a);
    EXPECT_EQ(terrain.pendingImageRequest(&a), nullptr);
    ASSERT_NE(terrain.pendingImageRequest(&b), nullptr);
    EXPECT_EQ(terrain.pendingImageRequest(&b)->image, imageB);
}

namespace {
void leavesBelow(ITerrainNode* node, std::vector<ITerrainNode*>& out) {
    if (node->getChildrenCount() == 0) out.push_back(node);
    for (int i = 0; i < node->getChildrenCount(); ++i) leavesBelow(node->getChild(i), out);
}
}  // namespace

// The 23rd grid evicts the least recently used one; a read makes a grid the most recent; a grid
// that cannot be loaded is not cached and is asked for again.
TEST(TerrainManagerCache, LeastRecentlyUsedGridGoes) {
    terrainfixture::sharedTerrainReset();
    TerrainManager& terrain = terrainfixture::sharedTerrain();
    const int misses = terrain.getCacheMisses();
    std::vector<ITerrainNode*> leaves;
    leavesBelow(terrainfixture::findNode(terrain.getTerrainTree(), 27697), leaves);
    ASSERT_GE(leaves.size(), 24u);
    std::vector<int> ids;
    for (int i = 0; i < 23; ++i) ids.push_back(leaves[i]->getId());
    terrainfixture::writeTiles(terrain, ids, terrainfixture::constantGrid(0));
    for (int i = 0; i < 22; ++i) ASSERT_NE(terrain.requestCachedTerrainData(leaves[i]), nullptr);
    EXPECT_EQ(terrain.getCacheMisses() - misses, 22);
    ITerrainData* first = terrain.requestCachedTerrainData(leaves[0]);  // a hit: now the most recent
    EXPECT_EQ(static_cast<MMData*>(first)->grid[7], 0);
    EXPECT_EQ(terrain.getCacheMisses() - misses, 22);
    ASSERT_NE(terrain.requestCachedTerrainData(leaves[22]), nullptr);
    EXPECT_EQ(terrain.getCachedGridCount(), 22);
    EXPECT_EQ(terrain.requestCachedTerrainData(leaves[0]), first);  // kept
    EXPECT_EQ(terrain.getCacheMisses() - misses, 23);
    ASSERT_NE(terrain.requestCachedTerrainData(leaves[1]), nullptr);  // was evicted: loaded again
    EXPECT_EQ(terrain.getCacheMisses() - misses, 24);
    // No tile: nothing cached, a miss every time.
    EXPECT_EQ(terrain.requestCachedTerrainData(leaves[23]), nullptr);
    EXPECT_EQ(terrain.requestCachedTerrainData(leaves[23]), nullptr);
    EXPECT_EQ(terrain.getCacheMisses() - misses, 26);
    EXPECT_EQ(terrain.getCachedGridCount(), 22);
}

TEST(TerrainManagerCache, MemoryWarningsShrinkToFortyFivePercent) {
    TempDir dir;
    TerrainManager terrain(nullptr, dir.path(), false, TerrainManager::TREE_DEFAULT, 22);
    terrainfixture::writeTile(terrain, 27863, terrainfixture::constantGrid(5));
    ASSERT_NE(terrain.requestCachedTerrainData(terrainfixture::findNode(terrain.getTerrainTree(), 27863)), nullptr);
    std::vector<int> capacities;
    for (int i = 0; i < 8; ++i) {
        terrain.OnMustFreeMemory();
        capacities.push_back(terrain.getCacheCapacity());
        EXPECT_EQ(terrain.getCachedGridCount(), 0);
    }
    EXPECT_EQ(capacities, (std::vector<int>{19, 17, 15, 13, 11, 9, 9, 9}));
}
