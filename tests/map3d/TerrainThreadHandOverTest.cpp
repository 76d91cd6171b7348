// The terrain service's real thread against the frame thread: meshes the terrain thread builds are
// exchanged and drawn (their vertices read) on the frame thread; terrain images are painted,
// withdrawn while the thread may be painting them, and left in the thread's hands when the
// service is destroyed. The program's tests run these, and so does the ThreadSanitizer build
// (tests/tsan), where any unguarded access in the hand-over fails the run.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "TerrainFixture.h"
#include "WaitLimits.h"
#include "map3d/TerrainManager.h"
#include "panels/IPanel.h"

namespace terrain_thread_hand_over_test {

using namespace terrainfixture;

constexpr int kLeaf = 27863;  // 10-11 E, 48-47 N

struct ImagePanel : IPanel {
    void OnPageChange() override {}
    void render(irr::core::rect<int>) override {}
    bool processEvent(irr::SEvent) override { return true; }
    std::string getName() override { return "probe"; }
    void OnTerrainImageResult(const ChartPosition&, const ChartPosition&, irr::video::IImage* image, bool undefined,
                              float, float, float highest) override {
        ++results;
        lastUndefined = undefined;
        lastHighest = highest;
        lastImage = image;
    }
    int results = 0;
    bool lastUndefined = true;
    float lastHighest = 0.0f;
    irr::video::IImage* lastImage = nullptr;
};

irr::video::IVideoDriver* nullDriver() {
    static irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    return device->getVideoDriver();
}

irr::video::IImage* newImage(int side) {
    return nullDriver()->createImage(irr::video::ECF_A8R8G8B8,
                                     irr::core::dimension2du(static_cast<irr::u32>(side), static_cast<irr::u32>(side)));
}

// What drawing the mesh reads: every vertex. The highest vertex, or -infinity without any.
float drawMesh(const irr::scene::IMesh* mesh) {
    float highest = -std::numeric_limits<float>::infinity();
    if (mesh == nullptr) return highest;
    for (irr::u32 b = 0; b < mesh->getMeshBufferCount(); ++b) {
        const irr::scene::IMeshBuffer* buffer = mesh->getMeshBuffer(b);
        const auto* vertices = static_cast<const irr::video::S3DVertex*>(buffer->getVertices());
        for (irr::u32 i = 0; i < buffer->getVertexCount(); ++i) {
            if (vertices[i].Color.getAlpha() > 127) highest = std::max(highest, vertices[i].Pos.Y);
        }
        const irr::u16* indices = buffer->getIndices();
        for (irr::u32 i = 0; i < buffer->getIndexCount(); ++i) EXPECT_LT(indices[i], buffer->getVertexCount());
    }
    return highest;
}

// Every pixel of the image, read and then overwritten as a panel does with its texture.
std::uint64_t touchImage(irr::video::IImage* image) {
    auto* pixels = static_cast<std::uint32_t*>(image->lock());
    const irr::u32 count = image->getDimension().Width * image->getDimension().Height;
    std::uint64_t sum = 0;
    for (irr::u32 i = 0; i < count; ++i) {
        sum += pixels[i];
        pixels[i] = 0;
    }
    image->unlock();
    return sum;
}

struct HandOver : ::testing::Test {
    // 800 m over the leaf and on every coarser level above it (the meshes and images read
    // those): one tile written by a service without a thread, then copied.
    static void SetUpTestSuite() {
        folder = new TempDir();
        TerrainManager maker(TerrainManager::Stepping::Manual, nullptr, folder->path(), false,
                             TerrainManager::TREE_DEFAULT, 22);
        std::vector<int> chain;
        for (ITerrainNode* node = maker.getTerrainTree(); node != nullptr;) {
            chain.push_back(node->getId());
            ITerrainNode* next = nullptr;
            for (int i = 0; i < node->getChildrenCount(); ++i) {
                if (node->getChild(i)->getId() <= kLeaf) next = node->getChild(i);
            }
            node = next;
        }
        ASSERT_EQ(chain.back(), kLeaf);
        writeTiles(maker, chain, constantGrid(800));
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }
    void SetUp() override {
        terrain = std::make_unique<TerrainManager>(nullptr, folder->path(), false, TerrainManager::TREE_DEFAULT, 22);
    }
    static TempDir* folder;
    std::unique_ptr<TerrainManager> terrain;
    ChartPosition here{10.45, 47.5};
    double altitude = 1500.0;
    // An exchange without a position: the thread builds no meshes and only paints.
    void handOver() { terrain->exchange(true, nullptr, nullptr); }
};

TempDir* HandOver::folder = nullptr;

// The frame thread flies east, so both meshes are rebuilt again and again; each exchanged mesh is
// drawn while the thread builds into its other buffers.
TEST_F(HandOver, MeshesBuiltOnTheThreadAreDrawnOnTheFrameThread) {
    const irr::scene::IMesh* near = terrain->getActiveMesh();
    const irr::scene::IMesh* wide = terrain->getActiveWideMesh();
    int nearExchanges = 0, wideExchanges = 0;
    float highest = -1.0f;
    const auto limit = std::chrono::steady_clock::now() + waitlimits::kAnswer;
    while ((nearExchanges < 4 || wideExchanges < 2) && std::chrono::steady_clock::now() < limit) {
        terrain->exchange(true, &here, &altitude);
        if (terrain->getActiveMesh() != near) {
            near = terrain->getActiveMesh();
            ++nearExchanges;
            EXPECT_FALSE(terrain->isWholeMeshUndefined());
            highest = std::max(highest, static_cast<float>(terrain->getMaxTerrainElevationInVicinity()));
            // About 400 m on: the next near mesh is due (300 m), a wide one every 13 moves.
            here.longitude += 0.0055;
        }
        if (terrain->getActiveWideMesh() != wide) {
            wide = terrain->getActiveWideMesh();
            ++wideExchanges;
            EXPECT_FALSE(terrain->isWholeWideMeshUndefined());
            here.longitude += 0.07;  // over 5 km: the next wide mesh is due
        }
        drawMesh(near);
        drawMesh(wide);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // a frame's pace
    }
    EXPECT_GE(nearExchanges, 4);
    EXPECT_GE(wideExchanges, 2);
    EXPECT_GT(drawMesh(terrain->getActiveMesh()), 0.0f);
    EXPECT_GE(highest, 800.0f);
    EXPECT_TRUE(std::isfinite(terrain->getCurrentElevation(false)));
}

// Images painted on the thread reach the panel on the frame thread; a request withdrawn right
// after its hand-over is never painted once the withdrawal has returned; the service destroyed
// with a request in its thread's hands leaves the image to its panel.
TEST_F(HandOver, ImagesPaintedWithdrawnAndLeftAtTheEnd) {
    ImagePanel panel;
    irr::video::IImage* image = newImage(128);
    const ChartPosition nw{10.1, 47.9}, se{10.9, 47.1};
    const auto limit = std::chrono::steady_clock::now() + waitlimits::kAnswer;
    // Painted and delivered.
    terrain->requestTerrainImage(&panel, nw, se, image);
    while (panel.results == 0 && std::chrono::steady_clock::now() < limit) {
        handOver();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(panel.results, 1);
    EXPECT_EQ(panel.lastImage, image);
    EXPECT_FALSE(panel.lastUndefined);
    EXPECT_EQ(panel.lastHighest, 800.0f);
    EXPECT_NE(touchImage(image), 0u);
    // Withdrawn while the thread may hold it: the panel owns the pixels again at once.
    for (int round = 0; round < 6; ++round) {
        terrain->requestTerrainImage(&panel, nw, se, image);
        handOver();
        // Withdrawn before the thread's next cycle, or (after its 10 ms idle) while it paints.
        std::this_thread::sleep_for(std::chrono::milliseconds(7 * round));
        terrain->deleteTerrainImageRequestsFromCaller(&panel);
        touchImage(image);
        handOver();
    }
    EXPECT_EQ(panel.results, 1);
    // Destroyed with the request handed over: the destructor waits for the thread's cycle.
    terrain->requestTerrainImage(&panel, nw, se, image);
    handOver();
    terrain.reset();
    touchImage(image);
    EXPECT_EQ(panel.results, 1);
    image->drop();
}

}  // namespace terrain_thread_hand_over_test
