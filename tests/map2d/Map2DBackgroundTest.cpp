// What the map draws under the chart elements, recorded at the 2D drawer: the map tiles chosen
// for the view (zoom, order, content textures), the background images by kind and map style, and
// the terrain image: its request, its result and when it is drawn.
#include <gtest/gtest.h>

#include <IImage.h>
#include <IVideoDriver.h>

#include "DrawerRecording.h"
#include "FakeTexture.h"
#include "MapChartKit.h"
#include "MapTestContext.h"
#include "core/Context.h"
#include "chart/MaterialManager.h"
#include "chart/TerrainMaterial.h"
#include "core/ITerrainSource.h"
#include "map2d/Map2D.h"
#include "map2d/tiles/TileMath.h"

namespace {

class BackgroundTestMap : public Map2D {
public:
    BackgroundTestMap(Context* context, IChart* chart) : Map2D(context), chart(chart) {}
    IChart* getChart() override { return chart; }
    IChart* chart;
};

// Keeps the requests it is given.
class BackgroundTerrainSource : public ITerrainSource {
public:
    void Update() override {}
    float getCurrentElevation(bool) const override { return 0.f; }
    void calculateSuitableGridSizeForUnit() override {}
    void setPauseThreadRequest(bool) override {}
    bool isThreadPaused() const override { return true; }
    void OnMustFreeMemory() override {}
    void requestTerrainImage(IPanel* panel, const ChartPosition& nw, const ChartPosition& se,
                             irr::video::IImage* image) override {
        requests.push_back({panel, nw, se, image});
    }
    struct Request {
        IPanel* panel;
        ChartPosition nw, se;
        irr::video::IImage* image;
    };
    std::vector<Request> requests;
};

struct Map2DBackground : ::testing::Test {
    Map2DBackground() : map(app.context.get(), &chart) {
        // The whole 1280 x 720 screen over 5 .. 15 E and 45 .. 55 N.
        map.setView({10.0, 50.0}, 1.0, 1280, 720);
        map.viewWest = map.queryWest = 5.0;
        map.viewEast = map.queryEast = 15.0;
        map.viewNorth = map.queryNorth = 55.0;
        map.viewSouth = map.querySouth = 45.0;
        map.osmWaterTexture = &water;
        map.osmLandTexture = &land;
        map.osmIceTexture = &ice;
        chart.tileTexture = &tile;
    }
    MapTestApp app;
    mapkit::KitChart chart;
    BackgroundTestMap map;
    FakeTexture water{irr::core::dimension2d<irr::u32>(4, 4)}, land{irr::core::dimension2d<irr::u32>(4, 4)},
        ice{irr::core::dimension2d<irr::u32>(4, 4)}, tile{irr::core::dimension2d<irr::u32>(256, 256)};
};

}  // namespace

TEST_F(Map2DBackground, TilesOfTheViewAtItsShareOf921600Pixels) {
    DrawerRecording rec;
    map.drawTileBackgrounds(&chart, {5.0, 55.0}, {15.0, 45.0});
    // Zoom 7, columns 65 to 69, rows 40 to 46: 35 tiles, column by column from the north.
    ASSERT_EQ(rec.draws.size(), 35u);
    for (size_t i = 0; i < rec.draws.size(); ++i) {
        const OSMTileIndex t{static_cast<uint32_t>(65 + i / 7), static_cast<uint32_t>(40 + i % 7), 7};
        const ChartPosition nw = t.getNWEdge(), se = t.getSEEdge();
        const auto p = map.calcScreenCoordinatesf32(nw.longitude, nw.latitude, false);
        const auto q = map.calcScreenCoordinatesf32(se.longitude, se.latitude, false);
        const Drawer2DCall& d = rec.draws[i];
        EXPECT_FLOAT_EQ(d.pos.X, p.X) << t;
        EXPECT_FLOAT_EQ(d.pos.Y, p.Y) << t;
        EXPECT_FLOAT_EQ(d.size.Width, q.X - p.X) << t;
        EXPECT_FLOAT_EQ(d.size.Height, q.Y - p.Y) << t;
        irr::video::ITexture* const byContent[] = {&tile, &water, &land, &ice};
        EXPECT_EQ(d.texture, byContent[getTileContent(t)]) << t;
    }
    EXPECT_TRUE(map.rasterChartDrawn);

    // Tiles of their own come from the chart; without one they leave a hole.
    chart.tileTexture = nullptr;
    rec.clear();
    map.drawTileBackgrounds(&chart, {5.0, 55.0}, {15.0, 45.0});
    EXPECT_EQ(rec.draws.size(), 35u - chart.askedTiles.size() / 2);

    // Track-up doubles the pixel budget: one zoom level finer.
    chart.tileTexture = &tile;
    map.viewMode = Map2D::TRACK_UP;
    rec.clear();
    map.drawTileBackgrounds(&chart, {5.0, 55.0}, {15.0, 45.0});
    ASSERT_FALSE(rec.draws.empty());
    // 360 / 256 degrees of 128 pixels each (zoom 7 tiles are 360 pixels wide here).
    EXPECT_NEAR(rec.draws[0].size.Width, 180.f, 1e-2f);
}

TEST_F(Map2DBackground, BackgroundImagesByKindAndStyle) {
    const int west = chart.addLeaf({6.0, 52.0}, {7.0, 51.0});
    const int east = chart.addLeaf({8.0, 52.0}, {9.0, 51.0});
    FakeTexture vfr(irr::core::dimension2d<irr::u32>(8, 8)), ifr(irr::core::dimension2d<irr::u32>(8, 8)),
        ifrh(irr::core::dimension2d<irr::u32>(8, 8));
    chart.backgrounds[{IArea::VFR, west}] = &vfr;
    chart.backgrounds[{IArea::IFR, west}] = &ifr;
    chart.backgrounds[{IArea::IFRH, east}] = &ifrh;
    struct Case {
        int bgType;
        ChartStyle::Style2D style;
        std::vector<irr::video::ITexture*> drawn;
    } cases[] = {
        {IArea::VFR, ChartStyle::STYLE_DARK, {&vfr}},
        {IArea::IFR, ChartStyle::STYLE_LIGHT, {&ifr}},
        {IArea::IFRH, ChartStyle::STYLE_DARK, {&ifrh}},
        {IArea::NONE, ChartStyle::STYLE_LIGHT_TILES, {}},
        {IArea::AUTO, ChartStyle::STYLE_LIGHT, {}},                  // auto: only over tiles
        {IArea::AUTO, ChartStyle::STYLE_LIGHT_TILES, {&vfr, &ifrh}},  // vfr before ifr before ifrh
    };
    for (const Case& c : cases) {
        DrawerRecording rec;
        map.bgType = c.bgType;
        app.context->setStyle2D(c.style);
        map.drawAreaBackgrounds(&chart, 0, false, 1, {5.0, 55.0}, {15.0, 45.0});
        std::vector<irr::video::ITexture*> drawn;
        for (const Drawer2DCall& d : rec.draws) drawn.push_back(d.texture);
        EXPECT_EQ(drawn, c.drawn) << "bgType " << c.bgType << " style " << c.style;
    }
    // The image spans its area: (6, 52) .. (7, 51) on a 10 x 10 degree screen of 1280 x 720.
    DrawerRecording rec;
    map.bgType = IArea::VFR;
    map.rasterChartDrawn = false;
    map.drawAreaBackgrounds(&chart, 0, false, 1, {5.0, 55.0}, {15.0, 45.0});
    ASSERT_EQ(rec.draws.size(), 1u);
    EXPECT_FLOAT_EQ(rec.draws[0].pos.X, 128.f);
    EXPECT_FLOAT_EQ(rec.draws[0].pos.Y, 216.f);
    EXPECT_FLOAT_EQ(rec.draws[0].size.Width, 128.f);
    EXPECT_FLOAT_EQ(rec.draws[0].size.Height, 72.f);
    EXPECT_TRUE(map.rasterChartDrawn);
    // A box that ends west of the eastern area leaves it out; one across 0 degrees takes both sides.
    rec.clear();
    map.bgType = IArea::IFRH;
    map.drawAreaBackgrounds(&chart, 0, false, 1, {5.0, 55.0}, {7.5, 45.0});
    EXPECT_TRUE(rec.draws.empty());
    map.drawAreaBackgrounds(&chart, 0, false, 1, {350.0, 55.0}, {8.5, 45.0});
    EXPECT_EQ(rec.draws.size(), 1u);
}

TEST_F(Map2DBackground, TerrainRequestedForTheViewAndItsResultDrawnUnlessEmpty) {
    BackgroundTerrainSource terrain;
    irr::video::IVideoDriver* driver = app.device->getVideoDriver();
    irr::video::IImage* image = driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(16, 16));
    // The map owns its terrain image and drops it with itself.
    if (map.terrainImage != nullptr) map.terrainImage->drop();
    map.terrainImage = image;
    map.requestTerrainImage();  // no terrain source: nothing asked, nothing broken
    chart.terrain = &terrain;
    map.queryWest = -10.0;
    map.requestTerrainImage();
    ASSERT_EQ(terrain.requests.size(), 1u);
    EXPECT_EQ(terrain.requests[0].panel, &map);
    EXPECT_EQ(terrain.requests[0].image, image);
    EXPECT_DOUBLE_EQ(terrain.requests[0].nw.longitude, 350.0);
    EXPECT_DOUBLE_EQ(terrain.requests[0].nw.latitude, 55.0);
    EXPECT_DOUBLE_EQ(terrain.requests[0].se.longitude, 15.0);
    map.queryWest = 5.0;

    // A result becomes the terrain texture, replacing the previous one.
    const irr::u32 textures = driver->getTextureCount();
    // The service's numbers: lowest, average, highest.
    map.OnTerrainImageResult({6.0, 54.0}, {14.0, 46.0}, image, false, 100.f, 400.f, 900.f);
    ASSERT_NE(map.terrainTexture, nullptr);
    EXPECT_EQ(driver->getTextureCount(), textures + 1);
    map.OnTerrainImageResult({6.0, 54.0}, {14.0, 46.0}, image, false, 100.f, 400.f, 900.f);
    EXPECT_EQ(driver->getTextureCount(), textures + 1);
    EXPECT_EQ(map.terrainLowestHeight, 100.f);
    EXPECT_EQ(map.terrainAverageHeight, 400.f);
    EXPECT_EQ(map.terrainHighestHeight, 900.f);

    struct Case {
        bool enabled, noData;
        size_t draws;
    } cases[] = {{true, false, 1}, {false, false, 0}, {true, true, 0}};
    map.materialTerrain2D = map.materialTerrain2DForRasterChart = irr::video::EMT_SOLID;
    for (const Case& c : cases) {
        map.options.terrainEnable = c.enabled;
        map.terrainNoData = c.noData;
        DrawerRecording rec;
        map.renderBackgroundAndTerrain();
        ASSERT_EQ(rec.draws.size(), c.draws);
        if (c.draws == 0) continue;
        // (6, 54) .. (14, 46): 128 + 1 pixels per degree wide, rounded.
        EXPECT_EQ(rec.draws[0].texture, map.terrainTexture);
        EXPECT_FLOAT_EQ(rec.draws[0].pos.X, 128.f);
        EXPECT_FLOAT_EQ(rec.draws[0].pos.Y, 72.f);
        EXPECT_FLOAT_EQ(rec.draws[0].size.Width, 1025.f);
        EXPECT_FLOAT_EQ(rec.draws[0].size.Height, 577.f);
        EXPECT_FALSE(map.rasterChartDrawn);
        // The gradient runs from below the lowest to above the highest height, the average its
        // reference (in units of 255 m): 100, 400 and 900 m widened to a 1000 m range.
        MaterialManager* materials = app.context->materialManager;
        if (materials != nullptr && materials->getTerrain2DCB() != nullptr) {
            EXPECT_NEAR(materials->getTerrain2DCB()->getMinimumHeight() * 255.f, 62.5f, 0.01f);
            EXPECT_NEAR(materials->getTerrain2DCB()->getReferenceHeight() * 255.f, 400.f, 0.01f);
            EXPECT_NEAR(materials->getTerrain2DCB()->getMaximumHeight() * 255.f, 1062.5f, 0.01f);
        }
    }
}
