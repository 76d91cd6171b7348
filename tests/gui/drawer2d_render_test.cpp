// The 2D drawer on a real OpenGL window (under Xvfb): pixels at known places of a rotated
// textured quad, lines, a soft-edged stroke, a filled concave polygon, a nine-slice rectangle and
// a clipped draw, read from the back buffer before the frame is swapped.
#include <IrrlichtDevice.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

#include "GLTestWindow.h"
#include "gui/Drawer2D.h"
#include "gui/PolygonShaders.h"

namespace drawer2d_render_test {

using namespace irr;

namespace {

const video::SColor kBackground(255, 64, 64, 64);
const video::SColor kRed(255, 255, 0, 0);
const video::SColor kGreen(255, 0, 255, 0);
const video::SColor kBlue(255, 0, 0, 255);
const video::SColor kWhite(255, 255, 255, 255);
const video::SColor kYellow(255, 255, 255, 0);

class DrawerRendering : public testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<GLTestWindow>(core::dimension2d<u32>(320, 240));
        if (!window->ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
        device = window->device();
        driver = window->driver();
        driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, false);
        Drawer2D::initStaticVars();
        drawer = new Drawer2D(device);
    }
    void TearDown() override {
        delete drawer;
        Drawer2D::initStaticVars();
        window.reset();
    }

    // A texture from rows of texels, top row first.
    video::ITexture* texture(const char* name, u32 size, std::initializer_list<video::SColor> texels) {
        video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(size, size));
        u32 i = 0;
        for (const video::SColor& c : texels) {
            image->setPixel(i % size, i / size, c);
            ++i;
        }
        video::ITexture* t = driver->addTexture(name, image);
        image->drop();
        return t;
    }

    std::unique_ptr<GLTestWindow> window;
    IrrlichtDevice* device = nullptr;
    video::IVideoDriver* driver = nullptr;
    Drawer2D* drawer = nullptr;
};

TEST_F(DrawerRendering, QuadsAndLinesLandOnTheirPixels) {
    video::ITexture* quadrants = texture("quadrants", 2, {kRed, kGreen, kBlue, kWhite});
    ASSERT_NE(quadrants, nullptr);
    drawer->setFiltering(false, false, 0);
    ASSERT_TRUE(driver->beginScene(true, true, kBackground));

    // 40 x 20 about its centre (60, 50), turned 90 degrees counter-clockwise: 20 wide, 40 tall,
    // the texture's upper-left (red) quadrant at the lower left on screen.
    drawer->draw(quadrants, core::vector2df(60, 50), core::dimension2df(40, 20), 90.f, core::vector2df(0.5f, 0.5f));
    // Lines 4 px wide: y 8 to 12 and x 8 to 12.
    drawer->setColor(kYellow);
    drawer->drawLine(nullptr, core::vector2df(10, 10), core::vector2df(110, 10), 4.f, 0.5f);
    drawer->drawLine(nullptr, core::vector2df(10, 20), core::vector2df(10, 110), 4.f, 0.5f);
    drawer->drawLine(nullptr, core::vector2df(200, 100), core::vector2df(200, 100), 40.f, 0.5f);  // nothing
    drawer->setColor(kWhite);

    window->expectPixels({
        {"upper-left texel at the lower left", 55, 60, kRed},
        {"upper-right texel at the upper left", 55, 40, kGreen},
        {"lower-left texel at the lower right", 65, 60, kBlue},
        {"lower-right texel at the upper right", 65, 40, kWhite},
        {"left of the turned quad", 47, 50, kBackground},
        {"above the turned quad", 60, 27, kBackground},
        {"horizontal line, upper half", 60, 8, kYellow},
        {"horizontal line, lower half", 60, 11, kYellow},
        {"above the horizontal line", 60, 6, kBackground},
        {"below the horizontal line", 60, 13, kBackground},
        {"vertical line", 9, 60, kYellow},
        {"vertical line", 11, 60, kYellow},
        {"right of the vertical line", 13, 60, kBackground},
        {"line between equal points", 200, 100, kBackground},
    });
    driver->endScene();
}

// Lines in one draw: exactly the pixels of drawing them one after the other, where they overlap
// (translucent over one another, in order), at odd angles, with a textured round end, across a
// window's worth of pixels; and nothing for a line between equal points.
TEST_F(DrawerRendering, LinesAtOnceGiveThePixelsOfLinesOneByOne) {
    const video::SColor clear(0, 255, 255, 255), solid(255, 255, 255, 255);
    video::ITexture* round = texture("round", 4,
                                     {clear, solid, solid, clear, solid, solid, solid, solid, solid, solid, solid,
                                      solid, clear, solid, solid, clear});
    ASSERT_NE(round, nullptr);
    std::vector<Drawer2D::Line> lines;
    for (int i = 0; i < 40; ++i) {
        const f32 a = 0.37f * static_cast<f32>(i);
        const core::vector2df from(160.f + 7.3f * static_cast<f32>(i % 9) - 30.f, 20.f + 5.1f * static_cast<f32>(i));
        lines.push_back({from, from + core::vector2df(90.f * std::cos(a), 60.f * std::sin(a)),
                         1.5f + static_cast<f32>(i % 7),
                         video::SColor(static_cast<u32>(120 + 3 * i), static_cast<u32>(40 * i % 256),
                                       static_cast<u32>(255 - 5 * i), static_cast<u32>(90 + 4 * i)),
                         i % 3 == 0 ? 0.f : 0.5f});
    }
    lines.push_back({core::vector2df(50.f, 50.f), core::vector2df(50.f, 50.f), 30.f, kRed});
    auto picture = [&](bool atOnce) {
        EXPECT_TRUE(driver->beginScene(true, true, kBackground));
        if (atOnce) {
            drawer->drawLines(round, lines);
        } else {
            for (const Drawer2D::Line& l : lines) {
                drawer->setColor(l.colour);
                drawer->drawLine(round, l.from, l.to, l.width, l.centre);
            }
            drawer->setColor(kWhite);
        }
        std::vector<u32> pixels = window->backBuffer();
        driver->endScene();
        return pixels;
    };
    const std::vector<u32> oneByOne = picture(false);
    const std::vector<u32> atOnce = picture(true);
    ASSERT_FALSE(oneByOne.empty());
    ASSERT_EQ(oneByOne.size(), atOnce.size());
    std::size_t differing = 0, drawn = 0;
    for (std::size_t i = 0; i < oneByOne.size(); ++i) {
        differing += oneByOne[i] != atOnce[i];
        drawn += oneByOne[i] != (kBackground.color | 0xFF000000u);
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(drawn, 5000u) << "the lines are in the picture";
    EXPECT_EQ(atOnce[50 * 320 + 50], kBackground.color | 0xFF000000u) << "a line between equal points";
}

TEST_F(DrawerRendering, SoftStrokeFilledPolygonNineSliceAndClip) {
    Drawer2DMeshBuffer probeBuffer;
    Drawer2DPoints line;
    line.push_back(core::vector2df(120, 60));
    line.push_back(core::vector2df(300, 60));
    drawer->fillPolygonMeshBuffer(&probeBuffer, line, kRed, 12.f, 1.f, nullptr, false, 0.5f, true, 0.f);
    EXPECT_NE(probeBuffer.Material.MaterialType, video::EMT_TRANSPARENT_ALPHA_CHANNEL) << "stroke shader not built";

    // Border texels red, the middle 2 x 2 white: a one-texel frame.
    const video::SColor R = kRed, W = kWhite;
    video::ITexture* framed = texture("framed", 4, {R, R, R, R, R, W, W, R, R, W, W, R, R, R, R, R});
    ASSERT_NE(framed, nullptr);
    drawer->setFiltering(false, false, 0);
    ASSERT_TRUE(driver->beginScene(true, true, kBackground));

    // 12 px wide, centred on y = 60 (y 54 to 66), fading over a quarter of the width.
    drawer->setDefaultPolygonAAValue(0.25f);
    drawer->drawPolygon(line, kRed, 12.f, 1.f, nullptr, false, 0.5f, true);
    drawer->setDefaultPolygonAAValue(0.f);

    // An L: the notch at its inner corner stays empty.
    Drawer2DPoints l;
    for (const core::vector2df& p : {core::vector2df(20, 130), core::vector2df(100, 130), core::vector2df(100, 150),
                                     core::vector2df(40, 150), core::vector2df(40, 220), core::vector2df(20, 220)})
        l.push_back(p);
    drawer->drawFilledPolygon(l, kGreen);

    // Inner (140, 140)-(220, 200) with 8 px corners: red frame, white middle.
    drawer->drawRectWithCorner(core::rectf(140, 140, 220, 200), 0.25f, 8.f, framed, kWhite);

    // A yellow quad over (240, 130)-(310, 230), cut at (250, 150)-(280, 180).
    const core::recti viewport = driver->getViewPort();
    const core::recti clip(250, 150, 280, 180);
    drawer->setColor(kYellow);
    drawer->draw(nullptr, core::recti(240, 130, 310, 230), &clip);
    drawer->setColor(kWhite);
    EXPECT_EQ(driver->getViewPort(), viewport);

    window->expectPixels({
        {"stroke centre line", 200, 60, kRed},
        {"stroke near its centre", 200, 58, kRed},
        {"outside the stroke", 200, 68, kBackground},
        {"outside the stroke, above", 200, 52, kBackground},
        {"filled polygon, upper arm", 90, 140, kGreen},
        {"filled polygon, lower arm", 30, 210, kGreen},
        {"notch of the polygon", 70, 190, kBackground},
        {"nine-slice corner", 136, 136, kRed},
        {"nine-slice top band", 180, 136, kRed},
        {"nine-slice right band", 224, 170, kRed},
        {"nine-slice middle", 180, 170, kWhite},
        {"outside the nine-slice", 180, 130, kBackground},
        {"inside the clip", 265, 165, kYellow},
        {"drawn area beyond the clip", 300, 220, kBackground},
        {"drawn area above the clip", 260, 140, kBackground},
    });
    // Within the fading band the stroke's red is partly blended with the background.
    const video::SColor edge = window->pixel(200, 55);
    EXPECT_GT(edge.getRed(), kBackground.getRed() + 20u) << "edge pixel red " << edge.getRed();
    EXPECT_LT(edge.getRed(), 235u) << "edge pixel red " << edge.getRed();
    driver->endScene();
}

TEST_F(DrawerRendering, ArcAndLoadingBars) {
    ASSERT_TRUE(driver->beginScene(true, true, kBackground));
    // Upper half circle of radius 30 around (260, 100), 6 px wide, in corner colour 0.
    drawer->setColor(kYellow);
    drawer->drawArc(nullptr, core::vector2di(260, 100), 30.f, 0.f, 180.f, 5.f, 6, 0.5f);
    drawer->setColor(kWhite);
    // Stadium frame (20, 150)-(220, 190); the inner bar (32, 162)-(208, 178) filled up to x 120.
    drawer->drawRoundLoadingBar(kGreen, core::recti(20, 150, 220, 190), 0.5f, 2.f);
    // Plain bar: outline (20, 200)-(120, 220), filled (24, 204)-(70, 216).
    drawLoadingBar(device, kBlue, core::recti(20, 200, 120, 220), 0.5f);
    // A nine-slice figure (242, 12)-(308, 48) cut at x 260 to 280, drawn in a batch: the clip
    // still gives back the viewport and the 3D transforms.
    const core::recti viewport = driver->getViewPort();
    const core::recti clip(260, 0, 280, 60);
    drawer->setAutoResetTransformEnabled(false);
    drawer->drawRectWithCorner(core::rectf(250, 20, 300, 40), 0.25f, 8.f, nullptr, kYellow, &clip);
    EXPECT_EQ(driver->getViewPort(), viewport);
    EXPECT_TRUE(driver->getTransform(video::ETS_WORLD).isIdentity());
    drawer->setAutoResetTransformEnabled(true);

    window->expectPixels({
        {"top of the arc", 260, 70, kYellow},
        {"left end of the arc", 230, 99, kYellow},
        {"centre of the arc", 260, 100, kBackground},
        {"below the arc's centre", 260, 130, kBackground},
        {"round bar frame, top edge", 120, 150, kGreen},
        {"round bar fill", 60, 170, kGreen},
        {"round bar beyond the fill", 170, 170, kBackground},
        {"plain bar fill", 40, 210, kBlue},
        {"plain bar beyond the fill", 100, 210, kBackground},
        {"clipped nine-slice inside the clip", 270, 30, kYellow},
        {"clipped nine-slice top band inside the clip", 270, 14, kYellow},
        {"nine-slice left of the clip", 250, 30, kBackground},
        {"nine-slice right of the clip", 290, 30, kBackground},
    });
    driver->endScene();
}

// A clip reaching past the window still cuts at its own edges, and one wholly outside the window
// shows nothing (the driver refuses such a viewport and would keep the whole window).
TEST_F(DrawerRendering, ClipsPartlyOrWhollyOutsideTheWindow) {
    ASSERT_TRUE(driver->beginScene(true, true, kBackground));
    drawer->setColor(kYellow);
    const core::recti partly(-20, -20, 30, 30);
    drawer->draw(nullptr, core::recti(0, 0, 40, 40), &partly);
    const core::recti outside(-100, -100, -10, -10);
    drawer->draw(nullptr, core::recti(-100, -100, 300, 300), &outside);
    drawer->setColor(kWhite);
    window->expectPixels({
        {"inside the part of the clip on screen", 5, 5, kYellow},
        {"inside the part of the clip on screen", 25, 25, kYellow},
        {"drawn area beyond the clip", 35, 35, kBackground},
        {"under the clip that lies off screen", 150, 150, kBackground},
    });
    driver->endScene();
}

// A stroke program the engine cannot build falls back to the plain alpha-channel material instead
// of handing out the engine's -1 as a material type.
TEST_F(DrawerRendering, UnbuildableStrokeShaderFallsBackToAlphaChannel) {
    // The driver keeps a reference of a callback whose material it built.
    PolyShaderCallback* callback = new PolyShaderCallback();
    const ShaderMaterialRequest broken{
        "broken stroke", polyshaders::vertexSource(),          "void main() { this is not GLSL }",
        callback,        video::EMT_TRANSPARENT_ALPHA_CHANNEL, video::EMT_TRANSPARENT_ALPHA_CHANNEL};
    EXPECT_EQ(addShaderMaterial(device, broken, [](const std::string&) {}), video::EMT_TRANSPARENT_ALPHA_CHANNEL);
    const ShaderMaterialRequest good{
        "stroke", polyshaders::vertexSource(),          polyshaders::fragmentSource(),
        callback, video::EMT_TRANSPARENT_ALPHA_CHANNEL, video::EMT_TRANSPARENT_ALPHA_CHANNEL};
    EXPECT_GT(addShaderMaterial(device, good), video::EMT_TRANSPARENT_ALPHA_CHANNEL);
    callback->drop();
}

}  // namespace

}  // namespace drawer2d_render_test
