// The terrain source's stand-in for the 2D map's terrain images: it keeps only the newest request
// of each panel, answers none, and forgets a panel's request on demand.
#include <gtest/gtest.h>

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
    TerrainManager terrain;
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
