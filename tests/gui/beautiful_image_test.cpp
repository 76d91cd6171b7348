// The image element: its aspect ratio, when it draws, the drawer state it leaves behind and its
// place in a layout on the null device; where its pixels land on a real OpenGL window (Xvfb).
#include <ITexture.h>
#include <IVideoDriver.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "gui/AggregateGUIElement.h"
#include "gui/BeautifulGUIImage.h"
#include "gui/Drawer2D.h"
#include "FakeTexture.h"
#include "GLTestWindow.h"
#include "LayoutTestKit.h"

namespace beautiful_image_test {

using namespace irr;

namespace {

using layoutkit::LayoutFixture;

// A child that counts how often it is drawn.
class CountingChild : public gui::IGUIElement {
public:
    // The element starts with one reference and the parent adds another when it takes the child
    // in. Dropping the first leaves the parent as sole owner, so the child goes away with it.
    CountingChild(gui::IGUIEnvironment* environment, gui::IGUIElement* parent)
        : gui::IGUIElement(gui::EGUIET_ELEMENT, environment, parent, -1, core::rect<s32>(0, 0, 5, 5)) {
        drop();  // the parent owns it
    }
    // Does not pass the call on to the base class, so children of this element would not be drawn.
    void draw() override { ++draws; }
    int draws = 0;
};

// The drawer's static state belongs to the device it was made for.
struct FreshDrawerState {
    // Runs before a fixture is set up, so nothing static is carried over from the device of an
    // earlier test.
    FreshDrawerState() { Drawer2D::initStaticVars(); }
};

// The order of the bases matters: they are constructed from left to right, so the drawer's static
// state is reset before LayoutFixture sets itself up.
struct ImageFixture : FreshDrawerState, LayoutFixture {
    // Primitives the driver was given while fn ran, as one frame.
    u32 primitives(const std::function<void()>& fn) {
        // The driver takes over the count for the frame in endScene(), so it can be read only
        // after that call. Both clear flags are off, as only the count is of interest.
        video::IVideoDriver* driver = device->getVideoDriver();
        driver->beginScene(false, false);
        fn();
        driver->endScene();
        return driver->getPrimitiveCountDrawn(0);
    }
    // Makes an image that starts red in all four corners and has the highlight id set. Without a
    // parent of its own it goes under the fixture's parent.
    BeautifulGUIImage* image(video::ITexture* texture, bool keepAspect, const core::rect<s32>& r,
                             gui::IGUIElement* parentIn = nullptr) {
        return new BeautifulGUIImage(drawer, texture, env, 1.f, keepAspect, layoutkit::HIGHLIGHT_ID,
                                     video::SColor(0xFFFF0000), nullptr, parentIn ? parentIn : parent, r);
    }
};

// The expected ratios come from the picture's size: 200 x 100 gives 2 although its 256 x 256
// texture would give 1, and 30 x 90 gives 1/3 where 32 x 128 would give 1/4. An empty picture or a
// missing texture falls back to 1, which also avoids dividing by zero.
TEST(BeautifulImage, AspectRatioIsThatOfThePictureNotOfThePaddedTexture) {
    ImageFixture f;
    ASSERT_NE(f.device, nullptr);
    struct Case {
        const char* what;
        std::unique_ptr<FakeTexture> texture;
        float ratio;
    } cases[] = {
        {"wide picture in a padded texture",
         std::make_unique<FakeTexture>(core::dimension2d<u32>(200, 100), core::dimension2d<u32>(256, 256)), 2.f},
        {"tall picture", std::make_unique<FakeTexture>(core::dimension2d<u32>(30, 90), core::dimension2d<u32>(32, 128)),
         1.f / 3.f},
        {"empty picture", std::make_unique<FakeTexture>(core::dimension2d<u32>(0, 0), core::dimension2d<u32>(0, 0)),
         1.f},
        {"no texture", nullptr, 1.f},
    };
    // One element that lives through all cases and is switched from texture to texture, beside a
    // new element for each case, so that both the constructor and setTexture() are covered.
    BeautifulGUIImage* changing = f.image(nullptr, true, core::rect<s32>(0, 0, 10, 10));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BeautifulGUIImage* made = f.image(c.texture.get(), true, core::rect<s32>(0, 0, 10, 10));
        EXPECT_FLOAT_EQ(made->getAspectRatio(), c.ratio);
        made->setActive(true, false);
        EXPECT_FLOAT_EQ(made->getAspectRatio(), c.ratio) << "while active";
        changing->setTexture(c.texture.get());
        EXPECT_FLOAT_EQ(changing->getAspectRatio(), c.ratio) << "after setTexture";
        // Removed before the next case. The array owns the textures and is destroyed before the
        // fixture, so no element should remain that still points at one.
        made->remove();
    }
    changing->remove();
}

TEST(BeautifulImage, WithoutTextureNothingIsDrawnNotEvenHighlightOrChildren) {
    ImageFixture f;
    ASSERT_NE(f.device, nullptr);
    FakeTexture texture({64, 64}, {64, 64});
    BeautifulGUIImage* image = f.image(nullptr, false, core::rect<s32>(10, 10, 110, 110));
    auto* child = new CountingChild(f.env, image);
    // With the element active, a highlight that stays away below can only be due to the missing
    // texture.
    image->setActive(true, false);  // the highlight shows on active elements

    EXPECT_EQ(f.primitives([&] { image->draw(); }), 0u);
    EXPECT_TRUE(f.highlight->calls.empty());
    EXPECT_EQ(child->draws, 0);

    image->setTexture(&texture);
    // A quad is drawn as two triangles, hence two primitives.
    EXPECT_EQ(f.primitives([&] { image->draw(); }), 2u) << "one quad";
    ASSERT_EQ(f.highlight->calls.size(), 1u);
    EXPECT_EQ(f.highlight->calls[0].element, image);
    EXPECT_EQ(child->draws, 1);

    image->setVisible(false);
    EXPECT_EQ(f.primitives([&] { image->draw(); }), 0u);
    // The count stays at 1: an invisible image does not draw its children either.
    EXPECT_EQ(child->draws, 1);
}

TEST(BeautifulImage, LeavesTheDrawerWhiteAndRepeatingAndTheViewportAsItWas) {
    ImageFixture f;
    ASSERT_NE(f.device, nullptr);
    FakeTexture texture({64, 64}, {64, 64});
    video::IVideoDriver* driver = f.device->getVideoDriver();
    const core::rect<s32> viewport(0, 0, 1000, 625);
    driver->setViewPort(viewport);
    BeautifulGUIImage* image = f.image(&texture, true, core::rect<s32>(10, 10, 110, 110));
    // Makes one corner differ from the red of the others, so the drawer needs unequal colours for
    // this image and the check for white afterwards means something.
    image->setColor(1, video::SColor(0xFF00FF00));

    EXPECT_EQ(f.primitives([&] { image->draw(); }), 2u);
    // The drawer and the driver are shared by elements drawn later, which would inherit any
    // clipping, tint or wrap mode left behind.
    EXPECT_EQ(driver->getViewPort(), viewport);
    for (u32 i = 0; i < 4; ++i) EXPECT_EQ(f.drawer->getColor(i), video::SColor(0xFFFFFFFF)) << "corner " << i;
    EXPECT_EQ(f.drawer->getMaterial().TextureLayer[0].TextureWrapU, video::ETC_REPEAT);
    EXPECT_EQ(f.drawer->getMaterial().TextureLayer[0].TextureWrapV, video::ETC_REPEAT);

    // Entirely outside the screen its clipping rectangle is empty: no picture, and the viewport
    // is left alone.
    image->setRelativePosition(core::rect<s32>(2000, 2000, 2100, 2100));
    EXPECT_EQ(f.primitives([&] { image->draw(); }), 0u);
    EXPECT_EQ(driver->getViewPort(), viewport);
}

TEST(BeautifulImage, CornerColours) {
    ImageFixture f;
    ASSERT_NE(f.device, nullptr);
    BeautifulGUIImage* image = f.image(nullptr, false, core::rect<s32>(0, 0, 10, 10));
    const video::SColor red(0xFFFF0000), blue(0x800000FF), green(0xFF00FF00);
    for (u32 i = 0; i < 4; ++i) EXPECT_EQ(image->getColor(i), red);
    image->setColor(2, blue);
    image->setColor(4, green);  // no such corner
    // Setting corner 2 changed that corner alone, alpha included, and the index 4 was ignored
    // without touching any of the four.
    for (u32 i = 0; i < 4; ++i) EXPECT_EQ(image->getColor(i), i == 2 ? blue : red) << "corner " << i;
    // Without an index the colour goes to all four corners, replacing the one set individually.
    image->setColor(green);
    for (u32 i = 0; i < 4; ++i) EXPECT_EQ(image->getColor(i), green) << "corner " << i;
}

TEST(BeautifulImage, NewTextureMakesTheContainerLayOutAgain) {
    ImageFixture f;
    ASSERT_NE(f.device, nullptr);
    FakeTexture square({100, 100}, {128, 128});
    FakeTexture wide({200, 50}, {256, 64});
    BeautifulGUIImage* image = f.image(&square, true, core::rect<s32>(0, 0, 10, 10), nullptr);
    // The image is handed to the container, which takes over its placement; the 10 x 10 rectangle
    // it was made with no longer matters.
    new AggregateGUIElement(f.env, 1.f, 1.f, 1.f, 1.f, false, true, false, {image}, {}, false, 0, nullptr, f.parent,
                            core::rect<s32>(0, 0, 401, 101));
    // The first layout takes place during a frame. The slot is 400 wide and the square 100, so
    // (400 - 100) / 2 = 150 remains on either side.
    f.frame();
    // The largest square centred in the 400 x 100 slot.
    EXPECT_EQ(image->getAbsolutePosition(), core::rect<s32>(150, 0, 250, 100));
    image->setTexture(&wide);
    // 200 x 50 is 4 : 1, the same shape as the slot, so the picture fills it completely. No frame
    // runs in between, so setTexture() itself must have brought about the new layout.
    EXPECT_EQ(image->getAbsolutePosition(), core::rect<s32>(0, 0, 400, 100)) << "without waiting for a frame";
}

// --- on a real OpenGL window ---

const video::SColor kBackground(255, 40, 40, 40);
const video::SColor kWhite(255, 255, 255, 255);

TEST(BeautifulImageRendering, PictureLandsInItsRectangleTintedAndClipped) {
    GLTestWindow win({320, 240});
    // Without a usable OpenGL window there is nothing to measure, so the test stops before it
    // touches the driver.
    if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    video::IVideoDriver* driver = win.driver();
    gui::IGUIEnvironment* env = win.device()->getGUIEnvironment();
    // The flag takes effect when a texture is created, so it must be set before addTexture().
    driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, false);
    Drawer2D::initStaticVars();
    auto drawer = std::make_unique<Drawer2D>(win.device());

    video::IImage* picture = driver->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(200, 100));
    picture->fill(kWhite);
    video::ITexture* texture = driver->addTexture("white 200x100", picture);
    // createImage() hands over a reference that the caller must give back; the texture has its own
    // copy of the pixels by now.
    picture->drop();
    ASSERT_NE(texture, nullptr);

    const video::SColor red(255, 255, 0, 0), green(255, 0, 255, 0), blue(255, 0, 0, 255), yellow(255, 255, 255, 0);
    // Kept at 2 : 1 inside a square: the band from y 35 to 85.
    new BeautifulGUIImage(drawer.get(), texture, env, 1.f, true, -1, kWhite, nullptr, nullptr,
                          core::rect<s32>(10, 10, 110, 110));
    // Stretched over the square, one colour per corner.
    auto* tinted = new BeautifulGUIImage(drawer.get(), texture, env, 1.f, false, -1, kWhite, nullptr, nullptr,
                                         core::rect<s32>(150, 10, 250, 110));
    // Corners are numbered row by row, not around the edge: 0 upper left, 1 upper right, 2 lower
    // left, 3 lower right.
    tinted->setColor(0, red);
    tinted->setColor(1, green);
    tinted->setColor(2, blue);
    tinted->setColor(3, yellow);
    // Half outside a parent that clips it.
    gui::IGUIElement* frame = env->addStaticText(L"", core::rect<s32>(20, 150, 70, 200));
    new BeautifulGUIImage(drawer.get(), texture, env, 1.f, false, -1, kWhite, nullptr, frame,
                          core::rect<s32>(0, 0, 100, 50));

    ASSERT_TRUE(driver->beginScene(true, true, kBackground));
    env->drawAll();
    // Pixels are read before endScene(), because the content of the back buffer is not defined
    // after the swap. The probes stay a few pixels off the edges of the band, such as 37 and 30
    // around its top at 35, so rounding cannot decide the result.
    win.expectPixels({
        {"kept image, band centre", 60, 60, kWhite},
        {"kept image, band top edge inside", 60, 37, kWhite},
        {"kept image, above the band", 60, 30, kBackground},
        {"kept image, below the band", 60, 90, kBackground},
        {"kept image, band spans the width", 12, 60, kWhite},
    });
    // Colours blend across the quad, so a probe about 2.5 pixels in from a corner has already
    // taken on some 2.5 percent of each neighbour, roughly 6 of 255. Exact corner colours cannot
    // be expected here.
    win.expectPixels(
        {
            {"upper-left corner", 152, 12, red},
            {"upper-right corner", 247, 12, green},
            {"lower-left corner", 152, 107, blue},
            {"lower-right corner", 247, 107, yellow},
        },
        16);
    win.expectPixels({
        {"clipped image, inside the parent", 60, 175, kWhite},
        {"clipped image, past the parent", 90, 175, kBackground},
    });
    driver->endScene();
    // The images hold a plain pointer to the drawer, so they are removed before it is destroyed.
    // The static state is reset last, while the window's device still exists.
    env->clear();
    drawer.reset();
    Drawer2D::initStaticVars();
}

}  // namespace

}  // namespace beautiful_image_test
