// Distance-field text on a real OpenGL window (under Xvfb): pixels of drawn glyphs and where the
// font's camera places a mesh.
#include <CMeshBuffer.h>
#include <IrrlichtDevice.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "gui/BMFontLoader.h"
#include "gui/Camera2D.h"
#include "gui/FlexibleFont.h"
#include "gui/FlexibleFontManager.h"
#include "GLTestWindow.h"
#include "TestFonts.h"
#include "TestPaths.h"

namespace flexiblefont_render_test {

using namespace irr;

namespace {

const video::SColor kBackground(255, 0, 0, 255);
const video::SColor kText(255, 255, 0, 0);

class FontRendering : public testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<GLTestWindow>(core::dimension2d<u32>(320, 240));
        if (!window->ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
        device = window->device();
        driver = window->driver();
        Camera2DParameterCalculator::initStaticVars();
        manager = makeFontManager(device);
        font = manager->getFont((testpaths::sourceDir() + "/media/sdff/Roboto.fnt").c_str());
        ASSERT_NE(font, nullptr);
        font->setDefaultMaterialType(manager->getSDFFMaterialType());
    }
    void TearDown() override {
        Camera2DParameterCalculator::initStaticVars();
        // The text materials keep the manager until the driver goes.
        if (manager) manager->drop();
        window.reset();
    }

    std::unique_ptr<GLTestWindow> window;
    IrrlichtDevice* device = nullptr;
    video::IVideoDriver* driver = nullptr;
    FlexibleFontManager* manager = nullptr;
    FlexibleFont* font = nullptr;
};

TEST_F(FontRendering, GlyphStemTakesTheTextColourAtTwoScales) {
    EXPECT_NE(manager->getSDFFMaterialType(), video::EMT_TRANSPARENT_ALPHA_CHANNEL) << "text shader not compiled";
    EXPECT_NE(manager->getSDFFWithShadowsMaterialType(), manager->getSDFFMaterialType());
    ASSERT_TRUE(driver->beginScene(true, true, kBackground));
    // Roboto's I: quad 12 x 31 at (-2, 3) from the pen, the stem in its middle (4 px of field
    // spread on every side), so the quad's centre (4, 18.5) lies on the stem.
    font->setDefaultScale(core::vector2df(1.f, 1.f));
    font->draw(L"I", core::rect<s32>(40, 40, 200, 120), kText);
    font->setDefaultScale(core::vector2df(3.f, 3.f));
    font->draw(L"I", core::rect<s32>(100, 40, 300, 200), kText);
    font->setDefaultScale(core::vector2df(1.f, 1.f));
    font->draw(L"", core::rect<s32>(0, 0, 320, 240), kText);  // no glyphs: nothing to draw
    // Once more at scale 3 with the shadow material: a green shadow 4 texels to the right shows
    // beside the stem, still inside the glyph's quad.
    scene::CMeshBuffer<video::S3DVertex> shadowed;
    font->fillMeshBuffer(shadowed, L"I", 4, false, kText, 0.f, nullptr, manager->getSDFFWithShadowsMaterialType(), true,
                         true);
    FlexibleFontManager::Shadow shadow;
    shadow.offset.set(4.f / 1024.f, 0.f);
    shadow.color = video::SColor(255, 0, 255, 0);
    font->drawFontMeshBuffer(shadowed, core::rect<s32>(200, 40, 320, 200), 1.5f, 0.5f, 0.f, 0xFF000000, &shadow,
                             core::vector2df(0.f, 0.f), core::vector2df(3.f, 3.f), 0.f, core::vector2df(0.f, 0.f));

    const struct {
        const char* where;
        s32 x, y;
        bool text;
    } probes[] = {
        {"stem at scale 1", 44, 58, true},
        {"beside the stem at scale 1", 48, 58, false},
        {"stem at scale 3", 112, 95, true},
        {"a third of the way out on the stem at scale 3", 115, 95, true},
        {"beside the stem at scale 3", 127, 95, false},
        {"far away", 20, 200, false},
        {"stem over its shadow", 212, 95, true},
    };
    const video::SColor shadowPixel = window->pixel(224, 95);  // glyph x 8: no text, the shadow's stem
    EXPECT_GE(shadowPixel.getGreen(), 230u);
    EXPECT_LE(shadowPixel.getRed(), 25u);
    EXPECT_LE(shadowPixel.getBlue(), 25u);
    for (const auto& p : probes) {
        const video::SColor c = window->pixel(p.x, p.y);
        if (p.text) {
            EXPECT_GE(c.getRed(), 230u) << p.where;
            EXPECT_LE(c.getBlue(), 25u) << p.where;
        } else {
            EXPECT_EQ(c, kBackground) << p.where;
        }
    }
    driver->endScene();
}

// A text whose line comes out under two pixels tall (the page previews' one-value panels drew
// theirs under one) draws nothing; from two pixels it leaves its mark, as a tall one does.
TEST_F(FontRendering, TextsUnderTwoPixelsTallAreNotDrawn) {
    const f32 lineHeight = static_cast<f32>(font->getFontDefintion().lineHeight);
    ASSERT_GT(lineHeight, 0.f);
    const struct {
        f32 linePixels;
        bool drawn;
    } cases[] = {{0.8f, false}, {1.9f, false}, {2.1f, true}, {3.f, true}, {38.f, true}};
    for (const auto& c : cases) {
        ASSERT_TRUE(driver->beginScene(true, true, kBackground));
        const f32 scale = c.linePixels / lineHeight;
        font->setDefaultScale(core::vector2df(scale, scale));
        font->draw(L"MMMMMMMMMMMMMMMMMMMM", core::rect<s32>(0, 0, 320, 240), kText, true, true);
        font->setDefaultScale(core::vector2df(1.f, 1.f));
        const std::vector<u32> picture = window->backBuffer();
        driver->endScene();
        ASSERT_FALSE(picture.empty());
        const auto marked = std::count_if(picture.begin(), picture.end(), [](u32 p) { return p != kBackground.color; });
        if (c.drawn)
            EXPECT_GT(marked, 0) << c.linePixels << " px";
        else
            EXPECT_EQ(marked, 0) << c.linePixels << " px";
    }
}

// Transforms the mesh point with the installed world, view and projection onto the screen
// through the viewport it was drawn in.
core::vector2df screenPoint(video::IVideoDriver* driver, core::vector2df meshPoint, const core::rect<s32>& viewport) {
    core::vector3df p(meshPoint.X, meshPoint.Y, 1.f);
    driver->getTransform(video::ETS_WORLD).transformVect(p);
    driver->getTransform(video::ETS_VIEW).transformVect(p);
    f32 clip[4];
    driver->getTransform(video::ETS_PROJECTION).transformVect(clip, p);
    const f32 x = clip[0] / clip[3], y = clip[1] / clip[3];
    return core::vector2df(static_cast<f32>(viewport.UpperLeftCorner.X) + (x + 1.f) * 0.5f * viewport.getWidth(),
                           static_cast<f32>(viewport.UpperLeftCorner.Y) + (1.f - y) * 0.5f * viewport.getHeight());
}

TEST_F(FontRendering, CentredMeshLandsInTheRectangleWithAndWithoutClipping) {
    scene::CMeshBuffer<video::S3DVertex> buffer;
    font->fillMeshBuffer(buffer, L"Hi", 4, false, kText, 0.f, nullptr, font->getDefaultMaterialType(), true, true);
    font->setAutoResetTransformEnabled(false);
    const core::rect<s32> screen(0, 0, 320, 240);
    const core::rect<s32> clipTo(0, 0, 110, 30);
    const struct {
        const core::rect<s32>* clip;
        core::rect<s32> drawnIn;  // the clipped rectangle that became the viewport
    } cases[] = {{nullptr, core::rect<s32>(10, 10, 210, 50)}, {&clipTo, core::rect<s32>(10, 10, 110, 30)}};
    ASSERT_TRUE(driver->beginScene(true, true, kBackground));
    for (const auto& c : cases) {
        driver->setViewPort(screen);
        font->drawFontMeshBuffer(buffer, core::dimension2d<u32>(100, 20), core::rect<s32>(10, 10, 210, 50), true, true,
                                 c.clip);
        EXPECT_EQ(driver->getViewPort(), screen);  // given back
        const core::vector2df a = screenPoint(driver, core::vector2df(0.f, 0.f), c.drawnIn);
        const core::vector2df b = screenPoint(driver, core::vector2df(100.f, 20.f), c.drawnIn);
        EXPECT_NEAR(a.X, 60.f, 1e-3f);
        EXPECT_NEAR(a.Y, 20.f, 1e-3f);
        EXPECT_NEAR(b.X, 160.f, 1e-3f);
        EXPECT_NEAR(b.Y, 40.f, 1e-3f);
    }

    // Nothing to draw into: no transform, viewport or parameter changes.
    font->reset2DTransforms();
    core::matrix4 marker;
    marker[3] = 7.f;
    driver->setTransform(video::ETS_WORLD, marker);
    manager->setFatness(0.123f);
    font->drawFontMeshBuffer(buffer, core::rect<s32>(50, 50, 50, 90), 1.5f, 0.5f, 0.f, 0xFF000000, nullptr,
                             core::vector2df(0, 0), core::vector2df(1, 1), 0.f, core::vector2df(0, 0));
    const core::rect<s32> outside(0, 100, 50, 120);
    font->drawFontMeshBuffer(buffer, core::dimension2d<u32>(100, 20), outside, false, false, &clipTo);
    EXPECT_EQ(driver->getTransform(video::ETS_WORLD)[3], 7.f);
    EXPECT_EQ(driver->getViewPort(), screen);
    EXPECT_FLOAT_EQ(manager->getFatness(), 0.123f);
    driver->endScene();
}

}  // namespace

}  // namespace flexiblefont_render_test
