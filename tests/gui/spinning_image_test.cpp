// The spinning busy image: its angle from the program clock, the drawer state it leaves, and (on
// a real window) where the turned picture lands.
#include <ITexture.h>
#include <IVideoDriver.h>
#include <gtest/gtest.h>

#include <memory>

#include "gui/Drawer2D.h"
#include "GLTestWindow.h"
#include "LayoutTestKit.h"
#include "gui/SpinningGUIImage.h"
#include "common/timing.h"

namespace spinning_image_test {

using namespace irr;

namespace {

using layoutkit::LayoutFixture;

struct FreshDrawerState {
    FreshDrawerState() { Drawer2D::initStaticVars(); }
};

struct SpinFixture : FreshDrawerState, LayoutFixture {
    SpinningGUIImage* make(double turns, video::ITexture* texture) {
        return new SpinningGUIImage(turns, drawer, texture, env, 1.f, true, -1, video::SColor(0xFF00FF00), nullptr,
                                    parent, core::rect<s32>(10, 10, 110, 110));
    }
    // The program clock reads secs from here on.
    void at(double secs) {
        scoped.reset();
        exact = std::make_unique<ManualClock>(static_cast<uint64_t>(secs * 1e6));
        scoped = std::make_unique<ScopedClock>(*exact);
    }
    ~SpinFixture() { scoped.reset(); }
    std::unique_ptr<ManualClock> exact;
    std::unique_ptr<ScopedClock> scoped;
};

TEST(SpinningGUIImage, AngleIsClockTimesRateUnwrapped) {
    SpinFixture f;
    ASSERT_NE(f.device, nullptr);
    SpinningGUIImage* image = f.make(0.3, nullptr);
    struct Case {
        double turns, secs, degrees;
    } cases[] = {
        {0.3, 0.0, 0.0},   {0.3, 1.0, 108.0}, {0.3, 10.0, 1080.0}, {-0.3, 2.0, -216.0},
        {0.0, 123.0, 0.0}, {1.0, 0.25, 90.0}, {2.5, 4.0, 3600.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.turns << " turns/s at " << c.secs << " s");
        image->setFrequency(c.turns);
        f.at(c.secs);
        EXPECT_NEAR(image->getCurrentAngle(), c.degrees, 1e-9);
    }
    // Two images of one rate turn in step whenever they were made.
    SpinningGUIImage* later = f.make(-0.3, nullptr);
    image->setFrequency(-0.3);
    f.at(77.7);
    EXPECT_DOUBLE_EQ(later->getCurrentAngle(), image->getCurrentAngle());
    EXPECT_DOUBLE_EQ(later->getDegreesPerSecond(), -108.0);
}

TEST(SpinningGUIImage, DrawsOneQuadAndLeavesDrawerAndViewportAsTheyWere) {
    SpinFixture f;
    ASSERT_NE(f.device, nullptr);
    video::IVideoDriver* driver = f.device->getVideoDriver();
    video::IImage* picture = driver->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(8, 8));
    video::ITexture* texture = driver->addTexture("spin 8x8", picture);
    picture->drop();
    ASSERT_NE(texture, nullptr);
    const core::rect<s32> viewport(0, 0, 1000, 625);
    driver->setViewPort(viewport);
    SpinningGUIImage* image = f.make(0.3, nullptr);
    const auto frame = [&] {
        driver->beginScene(false, false);
        image->draw();
        driver->endScene();
        return driver->getPrimitiveCountDrawn(0);
    };
    // Without a texture, or hidden: nothing drawn and the drawer's state untouched.
    f.drawer->setColor(video::SColor(0xFF123456));
    f.drawer->setTextureWrap(video::ETC_MIRROR, video::ETC_MIRROR);
    EXPECT_EQ(frame(), 0u);
    image->setTexture(texture);
    image->setVisible(false);
    EXPECT_EQ(frame(), 0u);
    EXPECT_EQ(f.drawer->getColor(0), video::SColor(0xFF123456));
    EXPECT_EQ(f.drawer->getMaterial().TextureLayer[0].TextureWrapU, video::ETC_MIRROR);

    image->setVisible(true);
    EXPECT_EQ(frame(), 2u) << "one quad";
    EXPECT_EQ(driver->getViewPort(), viewport);
    for (u32 i = 0; i < 4; ++i) EXPECT_EQ(f.drawer->getColor(i), video::SColor(0xFFFFFFFF)) << "corner " << i;
    EXPECT_EQ(f.drawer->getMaterial().TextureLayer[0].TextureWrapU, video::ETC_REPEAT);
    EXPECT_EQ(f.drawer->getMaterial().TextureLayer[0].TextureWrapV, video::ETC_REPEAT);

    // Wholly off screen: nothing, and the viewport is left alone.
    image->setRelativePosition(core::rect<s32>(2000, 2000, 2100, 2100));
    EXPECT_EQ(frame(), 0u);
    EXPECT_EQ(driver->getViewPort(), viewport);
}

// --- on a real OpenGL window ---

TEST(SpinningGUIImageRendering, HalfTurnSwapsTheSidesAndTheParentClips) {
    GLTestWindow win({320, 240});
    if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    ManualClock clock(0);
    ScopedClock scope(clock);
    video::IVideoDriver* driver = win.driver();
    gui::IGUIEnvironment* env = win.device()->getGUIEnvironment();
    driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, false);
    Drawer2D::initStaticVars();
    auto drawer = std::make_unique<Drawer2D>(win.device());

    // Left half red, right half blue.
    const video::SColor red(255, 255, 0, 0), blue(255, 0, 0, 255), white(255, 255, 255, 255);
    const video::SColor background(255, 40, 40, 40);
    video::IImage* picture = driver->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(64, 64));
    for (u32 y = 0; y < 64; ++y)
        for (u32 x = 0; x < 64; ++x) picture->setPixel(x, y, x < 32 ? red : blue);
    video::ITexture* texture = driver->addTexture("red|blue", picture);
    picture->drop();
    ASSERT_NE(texture, nullptr);

    // One turn per second; the second image sits half outside a parent that clips it.
    auto* spinning = new SpinningGUIImage(1.0, drawer.get(), texture, env, 1.f, true, -1, white, nullptr, nullptr,
                                          core::rect<s32>(10, 10, 110, 110));
    gui::IGUIElement* frame = env->addStaticText(L"", core::rect<s32>(150, 10, 200, 110));
    new SpinningGUIImage(0.0, drawer.get(), texture, env, 1.f, true, -1, white, nullptr, frame,
                         core::rect<s32>(0, 0, 100, 100));

    ASSERT_TRUE(driver->beginScene(true, true, background));
    env->drawAll();
    win.expectPixels({
        {"at rest: left half red", 30, 60, red},
        {"at rest: right half blue", 90, 60, blue},
        {"clipped, still rate 0: left half inside the parent", 170, 60, red},
        {"clipped: past the parent", 220, 60, background},
    });
    driver->endScene();

    clock.advanceMilliSecs(500);  // half a turn
    ASSERT_TRUE(driver->beginScene(true, true, background));
    env->drawAll();
    win.expectPixels({
        {"half turn: left half blue", 30, 60, blue},
        {"half turn: right half red", 90, 60, red},
    });
    driver->endScene();

    // A rate change jumps to the new rate's angle for the same time: 0.25 turn/s at 0.5 s is
    // an eighth of a turn, so the picture stands diagonally and its corners are cut.
    spinning->setFrequency(0.25);
    ASSERT_TRUE(driver->beginScene(true, true, background));
    env->drawAll();
    win.expectPixels({
        {"eighth turn: the corner is bare", 13, 13, background},
        {"eighth turn: left of the middle still red", 30, 60, red},
    });
    driver->endScene();
    env->clear();
    drawer.reset();
    Drawer2D::initStaticVars();
}

}  // namespace

}  // namespace spinning_image_test
