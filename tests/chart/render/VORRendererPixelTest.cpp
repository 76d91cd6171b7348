// The VOR symbol as OpenGL draws it: white in the dark style, tinted blue in the light one, with
// the drawer's colour set back afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "GLTestWindow.h"
#include "MapTestContext.h"
#include "TestPaths.h"
#include "chart/VORElement.h"
#include "chart/render/VORRenderer.h"
#include "map2d/Map2D.h"

namespace {

const irr::video::SColor background(255, 40, 40, 40);

struct VORPixelTest : ::testing::Test {
    void SetUp() override {
        window = std::make_unique<GLTestWindow>(irr::core::dimension2d<irr::u32>(640, 480));
        if (!window->ok()) {
            SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
        }
        std::filesystem::create_symlink(testpaths::sourceDir() + "/media", dir / "media");
        context = std::make_unique<MapTestContext>(window->device(), dir.path());
        map = std::make_unique<Map2D>(context.get());
        // One pixel per 0.01 degree on a 600 x 400 panel at the window's top left.
        map->setView({8.0, 50.0}, 1.0, 600, 400);
        map->viewWest = map->queryWest = 5.0;
        map->viewEast = map->queryEast = 11.0;
        map->viewNorth = map->queryNorth = 52.0;
        map->viewSouth = map->querySouth = 48.0;
        map->currentDegAreaOverScreenArea = 1.0;
        map->iconSize = 200;  // a large symbol: 126 pixels wide in the light style
        renderer = std::make_unique<VORRenderer>(context.get());
        vor.position = {8.0, 50.0};  // pixel (300, 200)
        vor.identifier = "TGO";
    }
    void TearDown() override {
        renderer.reset();
        map.reset();
        context.reset();
    }
    // Draws the station in the style and leaves the frame open for reading.
    void drawIn(IChartElementRenderer::Style2D style) {
        context->setStyle2D(style);
        window->driver()->beginScene(true, true, background);
        renderer->render2D(&vor, map.get(), 1, false, false);
    }

    TempDir dir;
    std::unique_ptr<GLTestWindow> window;
    std::unique_ptr<MapTestContext> context;
    std::unique_ptr<Map2D> map;
    std::unique_ptr<VORRenderer> renderer;
    VORElement vor;
};

}  // namespace

TEST_F(VORPixelTest, TheCentreDotTakesTheStylesTint) {
    if (!window || !window->ok()) return;
    ASSERT_NE(renderer->vorTexture, nullptr);
    // The centre dot is white in the picture; between it and the hexagon the picture is clear.
    drawIn(IChartElementRenderer::STYLE_LIGHT);
    window->expectPixels({{"dot, light style", 300, 200, irr::video::SColor(0xFF0019B4)},
                          {"inside the hexagon", 318, 200, background},
                          {"outside the symbol", 300, 300, background}});
    window->driver()->endScene();
    drawIn(IChartElementRenderer::STYLE_DARK);
    window->expectPixels({{"dot, dark style", 300, 200, irr::video::SColor(0xFFFFFFFF)}});
    // The tint does not stick to what is drawn next.
    context->getDrawer()->draw(renderer->vorTexture, irr::core::vector2d<irr::f32>(100.f, 100.f),
                               irr::core::dimension2d<irr::f32>(148.f, 128.f), 0.f,
                               irr::core::vector2d<irr::f32>(0.5f, 0.5f));
    window->expectPixels({{"a later untinted draw", 100, 100, irr::video::SColor(0xFFFFFFFF)}});
    window->driver()->endScene();
}
