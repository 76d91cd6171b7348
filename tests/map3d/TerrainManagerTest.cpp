// The terrain service: the grid cache, the hand-over of image requests and point calls to its
// thread and back, the painted terrain images, the elevation under the aircraft, and pausing.
// The thread is stepped by hand except where the real one is the point.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <limits>
#include <thread>
#include <vector>

#include "../procedures/PlanTestKit.h"
#include "ChartTestContext.h"
#include "TempDir.h"
#include "TerrainFixture.h"
#include "WaitLimits.h"
#include "chart/PointCall.h"
#include "common/IniFile.h"
#include "common/mathUtils.h"
#include "common/timing.h"
#include "core/EventReceiver.h"
#include "fusion/Altitude_Data.h"
#include "fusion/Position_Data.h"
#include "map3d/TerrainManager.h"
#include "panels/IPanel.h"

namespace terrain_manager_test {

using namespace terrainfixture;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int kLeaf = 27863;  // 10-11 E, 48-47 N; its eastern sibling 11-12 E has no tile here

struct Result {
    irr::video::IImage* image;
    bool undefined;
    float lowest, average, highest;
};

struct ResultPanel : IPanel {
    void OnPageChange() override {}
    void render(irr::core::rect<int>) override {}
    bool processEvent(irr::SEvent) override { return true; }
    std::string getName() override { return "probe"; }
    void OnTerrainImageResult(const ChartPosition&, const ChartPosition&, irr::video::IImage* image, bool undefined,
                              float lowest, float average, float highest) override {
        results.push_back({image, undefined, lowest, average, highest});
    }
    std::vector<Result> results;
};

struct Receiver : ITerrainPointCallback {
    void OnPointCallResult(PointCall* call) override { calls.emplace_back(call); }
    std::vector<std::unique_ptr<PointCall>> calls;
};

irr::video::IVideoDriver* nullDriver() {
    static irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    return device->getVideoDriver();
}

struct ImagePtr {
    explicit ImagePtr(int w, int h, irr::video::ECOLOR_FORMAT format = irr::video::ECF_A8R8G8B8)
        : image(nullDriver()->createImage(format, irr::core::dimension2du(static_cast<irr::u32>(w), static_cast<irr::u32>(h)))) {
        image->fill(irr::video::SColor(0));
    }
    ~ImagePtr() { image->drop(); }
    irr::u32 at(int x, int y) const { return image->getPixel(static_cast<irr::u32>(x), static_cast<irr::u32>(y)).color; }
    irr::video::IImage* image;
};

struct Service : ::testing::Test {
    void SetUp() override { sharedTerrainReset(); }
    void TearDown() override {
        for (ResultPanel* p : {&a, &b}) terrain.deleteTerrainImageRequestsFromCaller(p);
        step();
    }
    // One effective Update, with sensors but no position (no meshes are built then).
    void step() { terrain.exchange(true, nullptr, nullptr); }
    // One with the aircraft at the position.
    void stepAt(ChartPosition where, double altitude = 1000.0) { terrain.exchange(true, &where, &altitude); }
    TerrainManager& terrain = sharedTerrain();
    ResultPanel a, b;
};

// A panel has at most one request with the thread and one waiting; a newer waiting request
// replaces the older; a result goes back once, and nothing reaches a panel that withdrew.
TEST_F(Service, ImageRequestsHandedOverAndReturned) {
    // The leaf and its ancestors: whatever level the image's density asks for answers 300.
    writeTiles(terrain, {0, 26631, 27697, 27857, 27858, 27862, kLeaf}, constantGrid(300));
    ImagePtr first(8, 8), second(8, 8), third(8, 8), fourth(8, 8);
    const ChartPosition nw{10.2, 47.8}, se{10.8, 47.2};
    terrain.requestTerrainImage(&a, nw, se, first.image);
    terrain.requestTerrainImage(&a, nw, se, second.image);  // replaces the first before it starts
    ASSERT_EQ(terrain.getPendingImageCalls().size(), 1u);
    step();
    EXPECT_TRUE(terrain.getPendingImageCalls().empty());
    terrain.requestTerrainImage(&a, nw, se, third.image);
    terrain.requestTerrainImage(&a, nw, se, fourth.image);
    step();  // the second is with the thread: the fourth waits
    EXPECT_EQ(terrain.getPendingImageCalls().size(), 1u);
    ASSERT_TRUE(terrain.runThreadCycle());
    step();
    ASSERT_EQ(a.results.size(), 1u);
    EXPECT_EQ(a.results[0].image, second.image);
    EXPECT_FALSE(a.results[0].undefined);
    EXPECT_EQ(a.results[0].lowest, 300.0f);
    EXPECT_EQ(a.results[0].average, 300.0f);
    EXPECT_EQ(a.results[0].highest, 300.0f);
    EXPECT_EQ(second.at(3, 3), 0x8080300Cu);
    EXPECT_EQ(terrain.getPendingImageCalls().size(), 1u);  // handed over at the next Update
    step();
    EXPECT_TRUE(terrain.getPendingImageCalls().empty());
    terrain.deleteTerrainImageRequestsFromCaller(&a);  // the fourth is with the thread
    ASSERT_TRUE(terrain.runThreadCycle());
    step();
    EXPECT_EQ(a.results.size(), 1u);
    EXPECT_EQ(fourth.at(3, 3), 0u);  // never painted
}

// Known terrain is coded as height + 12000 with its slope; unknown terrain as code 0 and level,
// left out of the statistics; a box without any known height comes back undefined with 0s.
TEST_F(Service, ImagesPaintedWithHeightsAndSlopes) {
    // 10 m per sample rising eastwards over the leaf; nothing east of 11 E. The box is small
    // enough for the image's density to ask for the leaf.
    writeTile(terrain, kLeaf, makeGrid([](int, int c) { return 10 * c; }));
    ImagePtr image(101, 11);
    ImageCall call;
    call.caller = &a;
    call.nw = {10.9801, 47.55};
    call.se = {11.0301, 47.54};
    call.image = image.image;
    terrain.paintImageCall(call);
    EXPECT_FALSE(call.undefined);
    // Pixel x samples longitude 10.9801 + x / 2000: column 1176.12 + 0.6 x of the leaf, known up to x = 39.
    EXPECT_EQ(image.at(0, 0) & 0xFFFFu, 12000u + 11761u);
    EXPECT_EQ(image.at(25, 5) & 0xFFFFu, 12000u + 11911u);
    EXPECT_EQ(call.minHeight, 11761.0f);
    EXPECT_EQ(call.maxHeight, 11995.0f);
    EXPECT_NEAR(call.averageHeight, 11878.2f, 0.5f);
    // The slope: 6 m per pixel rising east, so the normal leans west: n_x = -12 / hypot(12, 2 dx).
    const double dx = ChartPosition2Vector3df64(call.nw, call.se, 0.0, 10000.0).X / 100.0;
    const double nx = -12.0 / std::hypot(12.0, 2.0 * dx);
    const int alpha = static_cast<int>(image.at(25, 5) >> 24);
    EXPECT_NEAR(alpha, (nx * 0.5 + 0.5) * 255.0, 1.0);
    EXPECT_LT(alpha, 120);
    EXPECT_EQ((image.at(25, 5) >> 16) & 0xFFu, 128u);  // level north-south
    // East of 11 E: unknown, code 0, level (alpha and red 128).
    EXPECT_EQ(image.at(80, 5), 0x80800000u);
    EXPECT_EQ(image.at(100, 10), 0x80800000u);

    // Nothing known at all.
    call.nw = {11.2, 47.55};
    call.se = {11.25, 47.54};
    terrain.paintImageCall(call);
    EXPECT_TRUE(call.undefined);
    EXPECT_EQ(call.minHeight, 0.0f);
    EXPECT_EQ(call.maxHeight, 0.0f);
    EXPECT_EQ(call.averageHeight, 0.0f);

    // Not the 32-bit format: untouched; one pixel wide: unpainted with the sentinels.
    ImagePtr rgb(8, 8, irr::video::ECF_R8G8B8), thin(1, 8);
    ImageCall wrong = call, narrow = call;
    wrong.image = rgb.image;
    wrong.undefined = true;
    wrong.minHeight = wrong.maxHeight = wrong.averageHeight = 0.0f;
    terrain.paintImageCall(wrong);
    EXPECT_TRUE(wrong.undefined);
    EXPECT_EQ(wrong.maxHeight, 0.0f);
    narrow.image = thin.image;
    terrain.paintImageCall(narrow);
    EXPECT_TRUE(narrow.undefined);
    EXPECT_EQ(narrow.minHeight, 40000.0f);
    EXPECT_EQ(narrow.maxHeight, -40000.0f);
}

// Heights along a path: unknown ones read 0; a newer call of a receiver replaces its waiting one.
TEST_F(Service, PointCallsFilledAndReturned) {
    writeTile(terrain, kLeaf, constantGrid(450));
    Receiver receiver;
    auto* replaced = new PointCall(&receiver, 2, 0.001, 1000.0);
    EXPECT_TRUE(terrain.requestHeightPoints(replaced));
    auto* call = new PointCall(&receiver, 3, 0.001, 150000.0);
    call->positions[0] = {10.5, 47.5};
    call->positions[1] = {10.9, 47.1};
    call->positions[2] = {11.5, 47.5};  // no tile
    EXPECT_TRUE(terrain.requestHeightPoints(call));  // the first is deleted (the sanitizer sees a leak else)
    EXPECT_EQ(terrain.getPendingPointCallCount(), 1u);
    step();
    ASSERT_TRUE(terrain.runThreadCycle());
    EXPECT_TRUE(receiver.calls.empty());
    step();
    ASSERT_EQ(receiver.calls.size(), 1u);
    PointCall* done = receiver.calls[0].get();
    EXPECT_EQ(done, call);
    EXPECT_EQ(done->heights[0], 450.0f);
    EXPECT_EQ(done->heights[1], 450.0f);
    EXPECT_EQ(done->heights[2], 0.0f);
    EXPECT_EQ(done->maxHeight, 450.0f);
    EXPECT_EQ(done->minHeight, 0.0f);
}

// The elevation under the aircraft: known after a cycle and the next Update; unknown is +infinity
// (0 when asked so).
TEST_F(Service, ElevationUnderTheAircraft) {
    writeTile(terrain, kLeaf, coneGrid(1141, 2.0));
    // The coarser levels the near mesh reads (its samples are less dense than the leaf's).
    writeTiles(terrain, {27857, 27858, 27862}, constantGrid(900));
    stepAt({10.5, 47.5});
    ASSERT_TRUE(terrain.runThreadCycle());
    stepAt({11.5, 47.5});
    EXPECT_EQ(terrain.getCurrentElevation(false), 1141.0f);
    ASSERT_TRUE(terrain.runThreadCycle());
    step();
    EXPECT_EQ(terrain.getCurrentElevation(false), kInf);
    EXPECT_EQ(terrain.getCurrentElevation(true), 0.0f);
    // The near mesh of the first position came with it, from the coarser levels.
    EXPECT_FALSE(terrain.isWholeMeshUndefined());
    EXPECT_EQ(terrain.getMaxTerrainElevationInVicinity(), 901.0);  // adjusted: at least 1 m above the lowest
    EXPECT_EQ(terrain.getMinTerrainElevationInVicinity(), 900.0);
    // Without position or altitude sensor nothing is handed over.
    terrain.exchange(false, nullptr, nullptr);
    EXPECT_EQ(terrain.getCurrentElevation(false), kInf);
}

// The 23rd grid evicts the least recently used one; a read makes a grid the most recent; a grid
// that cannot be loaded is not cached and is asked for again.
TEST_F(Service, LeastRecentlyUsedGridGoes) {
    const int misses = terrain.getCacheMisses();
    std::vector<ITerrainNode*> leaves;
    std::function<void(ITerrainNode*)> below = [&](ITerrainNode* node) {
        if (node->getChildrenCount() == 0) leaves.push_back(node);
        for (int i = 0; i < node->getChildrenCount(); ++i) below(node->getChild(i));
    };
    below(findNode(terrain.getTerrainTree(), 27697));
    ASSERT_GE(leaves.size(), 24u);
    std::vector<int> ids;
    for (int i = 0; i < 23; ++i) ids.push_back(leaves[i]->getId());
    writeTiles(terrain, ids, constantGrid(0));
    for (int i = 0; i < 22; ++i) ASSERT_NE(terrain.requestCachedTerrainData(leaves[i]), nullptr);
    EXPECT_EQ(terrain.getCacheMisses() - misses, 22);
    ITerrainData* first = terrain.requestCachedTerrainData(leaves[0]);  // a hit: now the most recent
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

// With the real thread: memory warnings shrink the cache to 45 percent; the thread pauses and
// goes on; withdrawing a panel's requests returns while the thread is paused; the service is
// destroyed with requests and point calls still in flight.
TEST(TerrainServiceThread, PauseMemoryWarningsAndTearDown) {
    TempDir dir;
    auto terrain = std::make_unique<TerrainManager>(nullptr, dir.path(), false, TerrainManager::TREE_DEFAULT, 22);
    terrain->pauseThread(true);
    EXPECT_TRUE(terrain->isThreadPaused());
    std::vector<int> capacities;
    for (int i = 0; i < 8; ++i) {
        terrain->OnMustFreeMemory();
        capacities.push_back(terrain->getCacheCapacity());
    }
    EXPECT_EQ(capacities, (std::vector<int>{19, 17, 15, 13, 11, 9, 9, 9}));
    ResultPanel panel;
    ImagePtr image(16, 16);
    terrain->requestTerrainImage(&panel, {10.2, 47.8}, {10.8, 47.2}, image.image);
    const ChartPosition here{10.5, 47.5};
    const double altitude = 500.0;
    terrain->exchange(true, &here, &altitude);
    terrain->deleteTerrainImageRequestsFromCaller(&panel);  // paused: returns at once
    terrain->pauseThread(false);
    const auto limit = std::chrono::steady_clock::now() + waitlimits::kAnswer;
    while (terrain->isThreadPaused() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(terrain->isThreadPaused());
    Receiver receiver;
    auto* call = new PointCall(&receiver, 1, 0.01, 0.0);
    terrain->requestHeightPoints(call);
    terrain->requestTerrainImage(&panel, {10.2, 47.8}, {10.8, 47.2}, image.image);
    terrain->exchange(true, &here, &altitude);
    terrain.reset();  // waits for the cycle; deletes the call if it did not come back
    EXPECT_TRUE(panel.results.empty());
}

}  // namespace terrain_manager_test

namespace terrain_manager_test {

// A dirty flag rebuilds the coarser levels once and is cleared; a clean or missing flag does
// nothing; without force the check runs only once per service.
TEST_F(Service, DirtyFlagRebuildsTheLevels) {
    TempDir& dir = sharedTerrainDir();
    writeTile(terrain, kLeaf, constantGrid(640));
    dir.write("dirty.ini", "dirty = 1\n");
    auto check = [&](bool force) {
        testing::internal::CaptureStdout();
        terrain.dirtyCheck(force);
        return testing::internal::GetCapturedStdout();
    };
    EXPECT_EQ(check(false), "");  // this service has had its check
    EXPECT_FALSE(std::filesystem::exists(dir / "0.terr"));
    EXPECT_EQ(check(true).rfind("Terrain dirty flag found...\n", 0), 0u);
    EXPECT_TRUE(std::filesystem::exists(dir / "0.terr"));
    EXPECT_EQ(IniFile(dir / "dirty.ini").get("", "dirty"), "0");
    EXPECT_EQ(terrain.getTerrainTree()->getHeight({10.5, 47.5}, 0.0, true, false), 640.0f);
    EXPECT_EQ(check(true), "");  // clean now
    std::filesystem::remove(dir / "dirty.ini");
    EXPECT_EQ(check(true), "");  // missing: clean
    EXPECT_FALSE(std::filesystem::exists(dir / "dirty.ini"));
}

// The pilot cancels the rebuild in its progress window: the flag stays set, so a later check
// runs the rebuild again. The click comes from the program's own frame work, which the window
// runs at every frame it draws.
TEST(TerrainDirtyCheck, ACancelledRebuildLeavesTheFlagSet) {
    struct CancellingContext : ChartTestContext {
        using ChartTestContext::ChartTestContext;
        void updateBackgroundWork() override {
            std::vector<irr::gui::IGUIElement*> all{device->getGUIEnvironment()->getRootGUIElement()};
            for (size_t k = 0; k < all.size(); ++k)
                for (irr::gui::IGUIElement* child : all[k]->getChildren()) all.push_back(child);
            for (irr::gui::IGUIElement* e : all) {
                if (e->getType() != irr::gui::EGUIET_BUTTON || !e->isVisible() || e->getText() == nullptr ||
                    std::wstring(e->getText()) != L"Cancel")
                    continue;
                irr::SEvent click{};
                click.EventType = irr::EET_GUI_EVENT;
                click.GUIEvent.Caller = e;
                click.GUIEvent.EventType = irr::gui::EGET_BUTTON_CLICKED;
                eventReceiver->OnEvent(click);
                ++clicks;
            }
        }
        int clicks = 0;
    };
    TempDir folder;
    irr::SIrrlichtCreationParameters params;
    params.DriverType = irr::video::EDT_NULL;
    params.WindowSize = irr::core::dimension2du(800, 600);
    params.LoggingLevel = irr::ELL_NONE;
    irr::IrrlichtDevice* device = irr::createDeviceEx(params);
    ASSERT_NE(device, nullptr);
    {
        CancellingContext context(device, folder.path());
        EventReceiver receiver(device, folder.path(), 200);
        context.eventReceiver = &receiver;
        std::filesystem::create_directories(folder / "terrain");
        folder.write("terrain/dirty.ini", "dirty = 1\n");
        TerrainManager terrain(TerrainManager::Stepping::Manual, &context, folder / "terrain/", false,
                               TerrainManager::TREE_DEFAULT, 22);
        terrain.setUpdateRunMachine(1ul << 32, 0);
        writeTile(terrain, 27863, constantGrid(640));
        testing::internal::CaptureStdout();
        terrain.dirtyCheck(true);
        const std::string said = testing::internal::GetCapturedStdout();
        context.eventReceiver = nullptr;
        EXPECT_GT(context.clicks, 0) << "the progress window never drew a frame";
        EXPECT_NE(said.find("Cancel pressed"), std::string::npos) << said;
        EXPECT_EQ(IniFile(folder / "terrain/dirty.ini").get("", "dirty"), "1");
    }
    device->drop();
}

}  // namespace terrain_manager_test

namespace terrain_manager_test {

// What Update hands the thread from the sensor manager: the meshes around the current fix, else
// around the last known place (here: a service made while the receiver is silent), never around
// a record nothing measured; the elevation under the aircraft only from a current fix.
TEST(TerrainServiceSensors, MeshesAroundTheFixElseTheLastKnownPlace) {
    ManualClock clock{1000000};
    ScopedClock scopedClock{clock};
    ChartTestApp app;
    plantestkit::Sensors sensors{app.context.get()};
    FakeSensor* gps = sensors.load({ISensorData::POSITION, ISensorData::ALTITUDE});
    TempDir dir;
    TerrainManager terrain(TerrainManager::Stepping::Manual, app.context.get(), dir.path(), false,
                           TerrainManager::TREE_DEFAULT, 22);
    writeTiles(terrain, {27857, 27858, 27862, kLeaf}, constantGrid(900));
    // One effective Update, a thread cycle and the Update that takes its results.
    const auto cycle = [&] {
        sensors.manager.Update();
        clock.advanceMilliSecs(500);
        terrain.Update();
        ASSERT_TRUE(terrain.runThreadCycle());
        clock.advanceMilliSecs(500);
        terrain.Update();
    };
    const auto record = [&](ChartPosition at, double altitude, bool current) {
        gps->add(new Position_Data(at.longitude, at.latitude, 0));
        gps->add(new Altitude_Data(altitude, 0));
        gps->silent = !current;
    };

    // A receiver without a fix yet: its start record is no place to load terrain around.
    record({-1.0, -1.0}, -1.0, false);
    cycle();
    EXPECT_EQ(terrain.getCurrentElevation(false), kInf);
    EXPECT_EQ(terrain.getActiveMeshPosition().longitude, 0.0) << "no mesh built";

    // A fix, then silence with the record moved on: the last known place, not the record.
    const ChartPosition seen{10.5, 47.5};
    record(seen, 1500.0, true);
    sensors.manager.Update();
    record({12.5, 46.5}, 3000.0, false);
    cycle();
    EXPECT_LT(calcDistance2(terrain.getActiveMeshPosition(), seen), 2000.0);
    EXPECT_EQ(terrain.getCurrentElevation(false), kInf) << "not under the aircraft: nothing current says where it is";

    // The fix back: the elevation under it.
    record(seen, 1500.0, true);
    cycle();
    EXPECT_EQ(terrain.getCurrentElevation(false), 900.0f);
}

}  // namespace terrain_manager_test
