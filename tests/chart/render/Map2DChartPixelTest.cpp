// The 2D map drawn by OpenGL under Xvfb over the fixture chart with every element kind: the
// airport symbol lands on the pixel the independent view reference projects (through the grid
// of render targets and in direct mode), and in the map style over tiles every map tile fills
// the rectangle its corners project to.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GLTestWindow.h"
#include "MapPixelReference.h"
#include "MapTestContext.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "chart/ExtendedChart.h"
#include "chart/MaterialManager.h"
#include "chart/render/AirportRenderer.h"
#include "common/mathUtils.h"
#include "map2d/Map2D.h"
#include "map2d/tiles/TileMath.h"
#include "panels/PanelManager.h"

namespace {

namespace fs = std::filesystem;

// Draws a 2D map of a copied chart into an OpenGL window and judges the result by the pixels of
// the back buffer. The fixture builds window, chart folder, context, managers, renderer, chart and
// map in that order, because each later object is handed earlier ones, and takes them down in
// reverse. One test looks for pixels that differ from a plain ground around the expected symbol,
// the other probes tile interiors for known solid colours. Both read the buffer between beginScene
// and endScene. The panel size comes from mappixelref, since its expected pixel holds for that
// size alone.
constexpr irr::u32 kMapWidth = mappixelref::width, kMapHeight = mappixelref::height;
// Each channel is 0xC0, the value symbolCentre subtracts when it looks for symbol pixels, so the
// two have to change together.
const irr::video::SColor kMapGround(0xFFC0C0C0);

// The fixture chart, with solid-coloured tile images by the parity of the tile.
class PixelChart : public ExtendedChart {
public:
    // The textures are borrowed: the chart hands them out and leaves their release to the driver.
    PixelChart(Context* context, irr::video::ITexture* even, irr::video::ITexture* odd)
        : ExtendedChart(context, true, nullptr, 100000, 80), even(even), odd(odd) {}
    // Tile (3, 4) sums to 7 and gets the odd picture, tile (5, 3) sums to 8 and gets the even one,
    // so direct neighbours differ. The tile test repeats this rule to know the colour it expects.
    irr::video::ITexture* getTileTexture(OSMTileIndex index) override { return (index.x + index.y) % 2 ? odd : even; }
    irr::video::ITexture* even;
    irr::video::ITexture* odd;
};

// Answers getChart with the chart it was given. The pointer is not owned, so the chart has to
// outlive the map.
class PixelMap : public Map2D {
public:
    PixelMap(Context* context, IChart* chart) : Map2D(context), chart(chart) {}
    IChart* getChart() override { return chart; }
    IChart* chart;
};

class Map2DChartPixels : public testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<GLTestWindow>(irr::core::dimension2d<irr::u32>(kMapWidth, kMapHeight));
        if (!window->ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
        // The pictures are linked and the chart data copied, so a write to the chart data reaches
        // the temporary copy and not the source tree.
        fs::create_directory_symlink(testpaths::sourceDir() + "/media", folder / "media");
        const std::string data = testpaths::testDataDir() + "/chart/";
        fs::create_directories(folder / "ChartData/all-kinds");
        fs::create_directories(folder / "customElements");
        // The source folder has to hold plain files, because copy_file throws on a subdirectory.
        for (const auto& entry : fs::directory_iterator(data + "all-kinds"))
            fs::copy_file(entry.path(), folder / ("ChartData/all-kinds/" + entry.path().filename().string()));
        fs::copy_file(data + "all-kinds.sci", folder / "ChartData/all-kinds.sci");

        context = std::make_unique<MapTestContext>(window->device(), folder.path());
        // Both managers are raw pointers created here and deleted by hand in TearDown.
        context->materialManager = new MaterialManager(context.get());
        // Needs the material manager of the line before, which supplies the material type.
        context->drawer->setMaterialType(context->materialManager->getMaterialType("Alpha"));
        context->panelManager = new PanelManager(context.get());
        renderer = std::make_unique<AirportRenderer>(context.get());
        // The table holds a raw pointer, which TearDown clears before the renderer goes.
        context->getChartElementRenderer()[IChartElement::AIRPORT] = renderer.get();
        even = solid("tile-even", 0xFFD02020);
        odd = solid("tile-odd", 0xFF2020D0);
        chart = std::make_unique<PixelChart>(context.get(), even, odd);
        map = std::make_unique<PixelMap>(context.get(), chart.get());
        map->options.descriptions = false;  // the symbol alone
        // The expected airport pixel was projected for exactly this centre, zoom and size.
        map->setView({mappixelref::centreLon, mappixelref::centreLat}, mappixelref::zoom, kMapWidth, kMapHeight);
    }
    void TearDown() override {
        // The context is still null when SetUp ended at the window check, and nothing below was
        // built then.
        if (context == nullptr) return;
        // The map goes before the chart it points to, and both go before the context they were
        // built with.
        map.reset();
        chart.reset();
        context->getChartElementRenderer()[IChartElement::AIRPORT] = nullptr;
        renderer.reset();
        delete context->panelManager;
        context->panelManager = nullptr;
        delete context->materialManager;
        context->materialManager = nullptr;
        context.reset();
        // Last, because the context was built on this window's device and the textures belong to
        // its driver.
        window.reset();
    }
    // Makes a 16 x 16 texture of one colour. The driver keeps the texture under its name, so
    // callers don't drop it, while the image from createImage is dropped here.
    irr::video::ITexture* solid(const char* name, irr::u32 argb) {
        irr::video::IVideoDriver* driver = window->driver();
        irr::video::IImage* image =
            driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(16, 16));
        image->fill(irr::video::SColor(argb));
        irr::video::ITexture* texture = driver->addTexture(name, image);
        image->drop();
        return texture;
    }
    // The centre of the box around the pixels near (x, y) that differ from the ground.
    irr::core::vector2d<float> symbolCentre(float x, float y, int reach) {
        const std::vector<irr::u32> pixels = window->backBuffer();
        // The limits start inverted, so the first differing pixel sets all four. If there is none,
        // right stays at -1, which is tested after the loops.
        int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
        // Clamping to the panel keeps the index inside the buffer when the search box reaches over
        // an edge.
        for (int py = std::max(0, int(y) - reach); py <= std::min(int(kMapHeight) - 1, int(y) + reach); ++py)
            for (int px = std::max(0, int(x) - reach); px <= std::min(int(kMapWidth) - 1, int(x) + reach); ++px) {
                const irr::video::SColor c(pixels[static_cast<size_t>(py) * kMapWidth + px]);
                // Sum of the three channel distances from the ground. A grey of 0xB0 gives 3 x 16
                // = 48 and is passed over as ground, one of 0xA8 gives 3 x 24 = 72 and counts as
                // symbol.
                const int d = std::abs(int(c.getRed()) - 0xC0) + std::abs(int(c.getGreen()) - 0xC0) +
                              std::abs(int(c.getBlue()) - 0xC0);
                if (d < 60) continue;
                left = std::min(left, px);
                right = std::max(right, px);
                top = std::min(top, py);
                bottom = std::max(bottom, py);
            }
        // Nothing was drawn there: a point far off the panel makes both position checks fail.
        if (right < 0) return {-1000.f, -1000.f};
        // The limits are inclusive, hence the + 1: pixels 10 to 19 cover 10 to 20, with the centre
        // at 15.
        return {0.5f * (left + right + 1), 0.5f * (top + bottom + 1)};
    }

    // Declared first and so destroyed last, after the members that were given its path.
    TempDir folder;
    std::unique_ptr<GLTestWindow> window;
    std::unique_ptr<MapTestContext> context;
    std::unique_ptr<AirportRenderer> renderer;
    irr::video::ITexture* even = nullptr;
    irr::video::ITexture* odd = nullptr;
    std::unique_ptr<PixelChart> chart;
    std::unique_ptr<PixelMap> map;
};

}  // namespace

TEST_F(Map2DChartPixels, AirportSymbolAtItsProjectedPixelThroughTargetsAndDirectly) {
    irr::video::IVideoDriver* driver = window->driver();
    const irr::core::rect<irr::s32> panel(0, 0, kMapWidth, kMapHeight);
    // Wide enough for the whole symbol, yet local, so that elements drawn further away don't
    // stretch the measured box.
    const int reach = 2 * map->iconSize;
    // The direct turn switches useRTT off, so the turn with render targets comes first.
    for (const bool targets : {true, false}) {
        SCOPED_TRACE(targets ? "render targets" : "direct");
        driver->beginScene(true, true, kMapGround);
        driver->setViewPort(panel);
        if (targets) {
            map->createRTTs();
            if (!map->useRTT) {
                driver->endScene();
                ADD_FAILURE() << "no render targets on this display";
                continue;
            }
            map->renderIntoRTTs();
            // The pass is rendered in slices. The limit of 100 turns a pass that doesn't finish
            // into a failed assertion instead of an endless loop.
            for (int slice = 0; slice < 100 && !map->passComplete; ++slice) map->continueRTTRender(1.0);
            ASSERT_TRUE(map->passComplete);
            map->drawRTTs();
        } else {
            map->useRTT = false;
            map->renderChartContents(false);
        }
        // Read before endScene, which presents the buffer and leaves its contents undefined.
        const irr::core::vector2d<float> c = symbolCentre(mappixelref::airportX, mappixelref::airportY, reach);
        driver->endScene();
        EXPECT_NEAR(c.X, mappixelref::airportX, 2.0f);
        EXPECT_NEAR(c.Y, mappixelref::airportY, 2.0f);
    }
}

TEST_F(Map2DChartPixels, TilesFillTheirProjectedRectanglesInTheTileStyle) {
    irr::video::IVideoDriver* driver = window->driver();
    // Water, land and ice get colours of their own, so a tile drawn with the wrong one of these
    // textures shows up.
    map->osmWaterTexture = solid("tile-water", 0xFF20D020);
    map->osmLandTexture = solid("tile-land", 0xFFD0D020);
    map->osmIceTexture = solid("tile-ice", 0xFFF0F0F0);
    context->setStyle2D(ChartStyle::STYLE_LIGHT_TILES);
    // Black is none of the expected colours, so a gap between tiles fails the probe.
    driver->beginScene(true, true, irr::video::SColor(0xFF000000));
    driver->setViewPort(irr::core::rect<irr::s32>(0, 0, kMapWidth, kMapHeight));
    map->renderBackgroundAndTerrain();
    const std::vector<irr::u32> pixels = window->backBuffer();
    driver->endScene();

    std::vector<OSMTileIndex> tiles;
    // Has to yield the tiles the map has just drawn; with another tile level the rectangles and
    // parities below would belong to other tiles.
    addBestResolutionTileIndices(tiles, {Angle0to360(map->queryWest), map->queryNorth},
                                 {Angle0to360(map->queryEast), map->querySouth}, 1.0, 921600.0, 11);
    ASSERT_GE(tiles.size(), 4u);
    // Indexed by getTileContent: 1 is water, 2 land, 3 ice. Entry 0 is a filler, as content 0
    // takes its colour from the parity of the tile.
    const irr::u32 byContent[] = {0, 0xFF20D020, 0xFFD0D020, 0xFFF0F0F0};
    int probed = 0;
    for (const OSMTileIndex& t : tiles) {
        const ChartPosition nw = t.getNWEdge(), se = t.getSEEdge();
        const auto a = map->calcScreenCoordinatesf32(nw.longitude, nw.latitude, false);
        const auto b = map->calcScreenCoordinatesf32(se.longitude, se.latitude, false);
        const irr::u32 content = getTileContent(t);
        const irr::video::SColor expected(content == 0 ? ((t.x + t.y) % 2 ? 0xFF2020D0u : 0xFFD02020u)
                                                       : byContent[content]);
        // A grid of points inside the rectangle, two pixels clear of its edges, on the screen.
        for (int i = 0; i <= 4; ++i)
            for (int j = 0; j <= 4; ++j) {
                // Five columns from 2 pixels inside the left edge to 2 inside the right: a tile
                // from 100 to 356 is probed at 102, 165, 228, 291 and 354.
                const float x = a.X + 2.f + (b.X - a.X - 4.f) * i / 4.f;
                const float y = a.Y + 2.f + (b.Y - a.Y - 4.f) * j / 4.f;
                // Tiles at the border reach beyond the panel. Those points are left out before the
                // conversion to size_t, which is undefined for negative values.
                if (x < 0.f || y < 0.f || x >= kMapWidth || y >= kMapHeight) continue;
                const irr::video::SColor got(pixels[static_cast<size_t>(y) * kMapWidth + static_cast<size_t>(x)]);
                GLTestWindow::expectColour(got, expected, "tile interior", 8);
                ++probed;
            }
    }
    // Keeps the test from passing with nearly every point skipped; 25 is the number of points of
    // one tile wholly on the screen.
    EXPECT_GE(probed, 25);
}
