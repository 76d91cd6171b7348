// Background and map-tile textures on the null device: loads through a scripted loader (so each
// delivery happens when the test says), eviction, vendor fallback, failed tiles, late deliveries,
// memory relief and a chart destroyed with loads pending; then once through the real image loader.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "gui/ConcurrentImageLoader.h"
#include "BackgroundTestKit.h"

namespace {

using irr::video::ITexture;

struct Load {
    std::string path;
    std::function<void(ITexture*)> done;
};

class ChartTextures : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string images = bgkit::imagesFolder(app);
        std::list<int> many;
        for (int a = 1000; a <= 1080; ++a) many.push_back(a);
        bgkit::writeList(images, "b.bg", "B", IArea::VFR, many);
        bgkit::writeList(images, "c.bg", "C", IArea::VFR, {1000, 2000});
        bgkit::writeList(images, "d.bg", "D", IArea::VFR, {2000, 3000});
        chart = bgkit::loadChart(app);
        chart->setTextureLoader([this](const std::string& path, std::function<void(ITexture*)> done) {
            loads.push_back({path, std::move(done)});
        });
    }
    irr::video::IVideoDriver* driver() { return app.device->getVideoDriver(); }
    // A texture in the driver's cache, as the image loader would make it.
    ITexture* texture(const std::string& name) {
        irr::video::IImage* image = driver()->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2du(4, 4));
        ITexture* t = driver()->addTexture(name.c_str(), image);
        image->drop();
        return t;
    }
    bool inDriver(ITexture* t) {
        for (irr::u32 i = 0; i < driver()->getTextureCount(); ++i)
            if (driver()->getTextureByIndex(i) == t) return true;
        return false;
    }
    std::string vendorImage(const std::string& vendor, int area) {
        return bgkit::imagesFolder(app) + vendor + "_Backgrounds/vfr_" + std::to_string(area) + ".png";
    }

    ChartTestApp app;
    std::unique_ptr<ExtendedChart> chart;
    std::vector<Load> loads;
};

TEST_F(ChartTextures, OneLoadPerMissThenHitsAndEvictionRemovesTheTexture) {
    EXPECT_EQ(chart->getTexture(IArea::VFR, 1000), nullptr);
    EXPECT_EQ(chart->getTexture(IArea::VFR, 1000), nullptr);  // pending: no second load
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].path, vendorImage("B", 1000));  // no preferred vendor: B before C by name
    ITexture* first = texture("t1000");
    loads[0].done(first);
    EXPECT_EQ(chart->getTexture(IArea::VFR, 1000), first);
    EXPECT_EQ(loads.size(), 1u);
    EXPECT_EQ(chart->getBackgroundCacheMisses(IArea::VFR), 1);

    // Fill the cache to its 80 entries; the 81st listed area evicts the least recently used.
    for (int a = 1001; a < 1080; ++a) {
        chart->getTexture(IArea::VFR, a);
        loads.back().done(texture("t" + std::to_string(a)));
    }
    EXPECT_EQ(chart->getBackgroundCacheCount(IArea::VFR), 80);
    ITexture* second = chart->getTexture(IArea::VFR, 1001);
    chart->getTexture(IArea::VFR, 1000);  // 1002 is now the least recently used
    chart->getTexture(IArea::VFR, 1080);
    EXPECT_EQ(chart->getBackgroundCacheCount(IArea::VFR), 80);
    EXPECT_TRUE(inDriver(first));
    EXPECT_TRUE(inDriver(second));
    EXPECT_EQ(driver()->findTexture("t1002"), nullptr);

    // Unlisted areas and kinds no set has are never cached and start no load.
    const size_t before = loads.size();
    EXPECT_EQ(chart->getTexture(IArea::VFR, 4), nullptr);
    EXPECT_EQ(chart->getTexture(IArea::NONE, 1000), nullptr);
    EXPECT_EQ(chart->getTexture(IArea::AUTO, 1000), nullptr);
    EXPECT_EQ(loads.size(), before);
}

TEST_F(ChartTextures, PreferredVendorFirstThenTheOthersByName) {
    chart->getTexture(IArea::VFR, 2000);
    EXPECT_EQ(loads.back().path, vendorImage("C", 2000));
    chart->loadBackgrounds("D");  // the registry again, D preferred
    chart->getTexture(IArea::VFR, 3000);
    EXPECT_EQ(loads.back().path, vendorImage("D", 3000));
    chart->deleteBackgrounds();
    chart->loadBackgrounds("D");
    chart->getTexture(IArea::VFR, 2000);
    EXPECT_EQ(loads.back().path, vendorImage("D", 2000));
    chart->getTexture(IArea::VFR, 1000);  // only B and C list it: B by name
    EXPECT_EQ(loads.back().path, vendorImage("B", 1000));
}

TEST_F(ChartTextures, FailedTilesStayEmptyAndLateDeliveriesAreReleased) {
    OSMTileIndex tile;
    tile.x = 1073;
    tile.y = 698;
    tile.zoom = 11;
    EXPECT_EQ(chart->getTileTexture(tile), nullptr);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].path, bgkit::imagesFolder(app) + "tiles/11/1073/698.png");
    loads[0].done(nullptr);  // the file does not exist
    EXPECT_EQ(chart->getTileTexture(tile), nullptr);
    EXPECT_EQ(loads.size(), 1u);
    EXPECT_EQ(chart->getTileCacheMisses(), 1);

    // A background load still running when the registry is emptied.
    chart->getTexture(IArea::VFR, 1000);
    chart->deleteBackgrounds();
    ITexture* late = texture("late");
    loads.back().done(late);
    EXPECT_FALSE(inDriver(late));
    EXPECT_EQ(chart->getBackgroundCacheMisses(IArea::VFR), 2);

    // The same texture delivered twice to one entry is kept, not freed under it.
    chart->loadBackgrounds("");
    chart->getTexture(IArea::VFR, 1001);
    ITexture* twice = texture("twice");
    loads.back().done(twice);
    loads.back().done(twice);
    EXPECT_EQ(chart->getTexture(IArea::VFR, 1001), twice);
    EXPECT_TRUE(inDriver(twice));
}

TEST_F(ChartTextures, LowMemoryLowersBackgroundCapacitiesAndKeepsTiles) {
    OSMTileIndex tile;
    chart->getTileTexture(tile);
    ITexture* tileTexture = texture("tile");
    loads.back().done(tileTexture);
    chart->getTexture(IArea::VFR, 1000);
    ITexture* background = texture("bg");
    loads.back().done(background);

    chart->OnMustFreeMemory();
    for (int kind = 0; kind < 5; ++kind) EXPECT_EQ(chart->getBackgroundCacheCapacity(kind), 72);
    EXPECT_EQ(chart->getTileCacheCapacity(), 320);
    EXPECT_EQ(chart->getTileTexture(tile), tileTexture);
    EXPECT_FALSE(inDriver(background));
    EXPECT_EQ(chart->getBackgroundCacheCount(IArea::VFR), 0);

    chart->getTexture(IArea::VFR, 1000);
    chart->deleteCache();  // backgrounds go, tiles stay
    EXPECT_EQ(chart->getTileTexture(tile), tileTexture);
    EXPECT_EQ(chart->getBackgroundCacheCount(IArea::VFR), 0);
}

TEST_F(ChartTextures, LoadsPendingWhenTheChartIsGoneOnlyReleaseTheirTexture) {
    chart->getTexture(IArea::VFR, 1000);
    OSMTileIndex tile;
    chart->getTileTexture(tile);
    ASSERT_EQ(loads.size(), 2u);
    chart.reset();
    ITexture* a = texture("a");
    ITexture* b = texture("b");
    loads[0].done(a);
    loads[1].done(b);
    loads[1].done(nullptr);
    EXPECT_FALSE(inDriver(a));
    EXPECT_FALSE(inDriver(b));
}

TEST(ChartTexturesLoader, TheImageLoaderDeliversOnALaterFrame) {
    ChartTestApp app;
    const std::string images = bgkit::imagesFolder(app);
    bgkit::writeList(images, "b.bg", "B", IArea::VFR, {77});
    bgkit::writePng(app.device, images + "B_Backgrounds/vfr_77.png", 8, 8, irr::video::SColor(255, 1, 2, 3));
    auto loader = std::make_unique<ConcurrentImageLoader>(app.device);
    app.context->imageLoader = loader.get();
    auto chart = bgkit::loadChart(app);

    EXPECT_EQ(chart->getTexture(IArea::VFR, 77), nullptr);
    ITexture* t = nullptr;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (t == nullptr && std::chrono::steady_clock::now() < deadline) {
        loader->update();
        t = chart->getTexture(IArea::VFR, 77);
        if (t == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t, app.device->getVideoDriver()->findTexture((images + "B_Backgrounds/vfr_77.png").c_str()));
    EXPECT_EQ(chart->getBackgroundCacheMisses(IArea::VFR), 1);
    chart.reset();
    EXPECT_EQ(app.device->getVideoDriver()->findTexture((images + "B_Backgrounds/vfr_77.png").c_str()), nullptr);
    app.context->imageLoader = nullptr;
}

}  // namespace
