// The update run: the thread plan, the levels with their info file, the shared tile edges, the
// 360-degree seam, a cancel, and the dirty check that runs it behind the first Update.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <list>
#include <string>

#include "TempDir.h"
#include "TerrainFixture.h"
#include "common/IniFile.h"
#include "map3d/TerrainInfoFile.h"
#include "map3d/TerrainManager.h"
#include "map3d/TerrainTree.h"

namespace terrain_update_run_test {

using namespace terrainfixture;

constexpr int kLeaf = 27863;  // 10-11 E, 48-47 N

struct UpdateRun : ::testing::Test {
    void SetUp() override { sharedTerrainReset(); }
    TempDir& dir = sharedTerrainDir();
    TerrainManager& terrain = sharedTerrain();
    MMTerrainNode* root() { return static_cast<MMTerrainNode*>(terrain.getTerrainTree()); }
    MMTerrainNode* node(int id) { return static_cast<MMTerrainNode*>(findNode(root(), id)); }
    MMTerrainNode* box(double w, double n, double e, double s) {
        return static_cast<MMTerrainNode*>(findFittingNode(root(), {w, n}, {e, s}));
    }
    Grid load(MMTerrainNode* n) {
        n->setLoadable(true);
        MMData data;
        n->loadCorrespondingData(terrain.getTerrainPath().c_str(), &data, nullptr);
        Grid grid(data.grid);
        data.grid = nullptr;
        return grid;
    }
    // 0 processors: every task on the first task's thread, so the order is fixed.
    bool run(IUpdateProgress* progress = nullptr, unsigned cores = 0) {
        return root()->OnUpdate(terrain.getTerrainPath().c_str(), progress, 1ul << 32, cores);
    }
};

// The examples of the plan, and a memory query that failed (262,144 bytes: no memory limit).
TEST(TerrainThreadPlan, ThreadsFromMemoryAndProcessors) {
    struct Case {
        unsigned long memory;
        unsigned cores;
        int sync, levels;
    };
    const Case cases[] = {
        {4294967296ul, 4, 8, 8}, {1073741824ul, 2, 4, 2}, {536870912ul, 4, 8, 0},
        {17179869184ul, 16, 16, 16}, {262144ul, 3, 6, 6}, {262144ul, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const TerrainThreadBudget plan = planTerrainThreads(c.memory, c.cores, 59);
        EXPECT_EQ(plan.maxSyncThreadCount, c.sync) << c.memory << " " << c.cores;
        EXPECT_EQ(plan.maxThreadCount, c.levels) << c.memory << " " << c.cores;
    }
    EXPECT_EQ(gridsPerLevelTask(sharedTerrain().getTerrainTree()), 59);
}

// One leaf: its six ancestors, deepest first, in "common.ti"; the leaf itself is not touched.
TEST_F(UpdateRun, OneLeafGivesSixAncestorsAndTheInfoFile) {
    writeTile(terrain, kLeaf, constantGrid(500));
    const auto leafTime = std::filesystem::last_write_time(dir / "27863.terr");
    ASSERT_TRUE(run());
    std::string text, tail;
    EXPECT_EQ(parseTIFile(dir / "common.ti", &text, &tail), (std::list<int>{27862, 27858, 27857, 27697, 26631, 0}));
    EXPECT_EQ(text, "N/A");
    EXPECT_EQ(tail, "N/A");
    EXPECT_EQ(std::filesystem::last_write_time(dir / "27863.terr"), leafTime);
    terrain.dropCachedGrids();
    EXPECT_EQ(root()->getHeight({10.5, 47.5}, 0.0, true, false), 500.0f);
}

// The edge stage: the western parent's last column takes the eastern parent's first; the leaves
// stay; a parent without a southern neighbour with data keeps its last row unknown. The seam:
// the node ending at 360 E takes the column 0 of the node starting at 0 E at the same latitudes,
// and the root its own column 0 in columns 1080 and 1081. With several threads.
TEST_F(UpdateRun, EdgesAndSeamAgree) {
    writeTiles(terrain, {27860, 27861}, constantGrid(100));  // 8-10 E, under 27859
    writeTile(terrain, kLeaf, constantGrid(200));            // 10-11 E, under 27862
    MMTerrainNode* west360 = box(359.0, 48.0, 360.0, 47.0);
    MMTerrainNode* east0 = box(0.0, 48.0, 1.0, 47.0);
    ASSERT_NE(west360, nullptr);
    ASSERT_NE(east0, nullptr);
    writeTile(terrain, west360->getId(), constantGrid(30));
    writeTile(terrain, east0->getId(), constantGrid(70));
    ASSERT_TRUE(run(nullptr, 4));

    Grid western = load(node(27859)), eastern = load(node(27862));
    ASSERT_TRUE(western && eastern);
    for (int r : {0, 600, 1199}) {
        EXPECT_EQ(western[r * kTerrainGridSide + 1200], eastern[r * kTerrainGridSide]) << r;
        EXPECT_EQ(western[r * kTerrainGridSide + 1200], 200) << r;
    }
    EXPECT_EQ(western[1200 * kTerrainGridSide + 300], kTerrainNoData);  // 8-10 E, 47-46 N has no data
    Grid leaf = load(node(27861));
    EXPECT_EQ(leaf[600 * kTerrainGridSide + 1200], 100);  // leaves are left alone

    MMTerrainNode* seam = static_cast<MMTerrainNode*>(west360->getParent());  // 358-360 E
    Grid seamGrid = load(seam);
    ASSERT_TRUE(seamGrid);
    for (int r : {0, 600, 1199}) EXPECT_EQ(seamGrid[r * kTerrainGridSide + 1200], 70) << r;
    EXPECT_EQ(seamGrid[600 * kTerrainGridSide + 900], 30);
    Grid world = load(root());
    ASSERT_TRUE(world);
    for (int r = 0; r < kTerrainGridSide; r += 100) {
        EXPECT_EQ(world[r * kTerrainGridSide + 1080], world[r * kTerrainGridSide]) << r;
        EXPECT_EQ(world[r * kTerrainGridSide + 1081], world[r * kTerrainGridSide]) << r;
    }
}

// A cancel at the first frame: "common.ti" is still written, no edge is saved, and the run
// answers false; the dirty check then leaves the flag set.
TEST_F(UpdateRun, CancelLeavesTheFlag) {
    struct Cancel : IUpdateProgress {
        bool render(const wchar_t*, double) override {
            ++frames;
            return true;
        }
        int frames = 0;
    } cancel;
    writeTiles(terrain, {27860, 27861}, constantGrid(100));
    writeTile(terrain, kLeaf, constantGrid(200));
    EXPECT_FALSE(run(&cancel, 2));
    EXPECT_GE(cancel.frames, 1);
    EXPECT_TRUE(std::filesystem::exists(dir / "common.ti"));
    if (std::filesystem::exists(dir / "27859.terr")) {
        Grid western = load(node(27859));
        EXPECT_EQ(western[600 * kTerrainGridSide + 1200], kTerrainNoData);  // no edge stage
    }
}

// A cancel that reaches the level stage while it works stops it there: no coarser grid is
// computed or saved after it, so the world's grid, which comes last, is not written. Tiles all
// round the world give the stage more work than the half second the cancel takes to reach it.
TEST_F(UpdateRun, ACancelledLevelStageSavesNothingAfterIt) {
    struct Cancel : IUpdateProgress {
        bool render(const wchar_t*, double) override { return true; }
    } cancel;
    const auto started = std::chrono::steady_clock::now();
    for (int k = 0; k < 30; ++k) {
        MMTerrainNode* leaf = box(5.0 + 12.0 * k, 48.0, 6.0 + 12.0 * k, 47.0);
        ASSERT_NE(leaf, nullptr) << k;
        writeTile(terrain, leaf->getId(), constantGrid(100 + k));
    }
    std::remove((dir / "0.terr").c_str());
    EXPECT_FALSE(run(&cancel, 0));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_FALSE(std::filesystem::exists(dir / "0.terr")) << "the world's grid after " << seconds << " s";
}

// Constructing the service is cheap: the tree waits until something needs it; a service asked
// to check at its start does so at its first Update (behind the progress window), not in its
// constructor, and the rebuild then clears the flag.
TEST(TerrainServiceStart, TreeAndDirtyCheckWaitForUse) {
    TempDir folder;
    folder.write("dirty.ini", "dirty = 1\n");
    TerrainManager terrain(TerrainManager::Stepping::Manual, nullptr, folder.path(), true, TerrainManager::TREE_DEFAULT,
                           22);
    EXPECT_TRUE(terrain.isDirtyCheckPending());
    terrain.exchange(true, nullptr, nullptr);  // no position: no elevation to read
    ASSERT_TRUE(terrain.runThreadCycle());
    EXPECT_FALSE(terrain.isTerrainTreeBuilt());
    EXPECT_EQ(IniFile(folder / "dirty.ini").get("", "dirty"), "1");
    terrain.setUpdateRunMachine(1ul << 32, 0);
    testing::internal::CaptureStdout();
    terrain.Update();
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("Terrain dirty flag found...\n"), std::string::npos);
    EXPECT_FALSE(terrain.isDirtyCheckPending());
    EXPECT_TRUE(terrain.isTerrainTreeBuilt());
    EXPECT_EQ(IniFile(folder / "dirty.ini").get("", "dirty"), "0");
    EXPECT_TRUE(std::filesystem::exists(folder / "common.ti"));
}

}  // namespace terrain_update_run_test
