// The highlight, scroll-bar and pane skin extensions: what each asks of the skin, the rectangles
// it draws, and one real frame that shows the pictures land where they should.
#include <IGUIEnvironment.h>
#include <IImage.h>
#include <ITexture.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cmath>
#include <memory>
#include <string>

#include "gui/AggregateSkinExtension.h"
#include "gui/Drawer2D.h"
#include "GLTestWindow.h"
#include "gui/IExtendableSkin.h"
#include "MockGUISkin.h"
#include "gui/RectangularAggregation.h"
#include "gui/ScrollBarImageSkinExtension.h"

namespace skin_extensions_test {

namespace {

using namespace irr;
using ::testing::InSequence;
using ::testing::Return;
using ::testing::StrictMock;
using Rect = core::rect<s32>;
using FRect = core::rect<f32>;

// An extendable skin on a device of the test's choosing, without a drawer where none is needed.
class TestSkin : public IExtendableSkin {
public:
    // Without a device the base class keeps whatever device it set up itself, which suits tests
    // that never ask for the screen. A null drawer is passed on as it is, and the pane tests rely
    // on that to reach the fallback.
    TestSkin(gui::IGUISkin* parent, IrrlichtDevice* dev, Drawer2D* drawer = nullptr) : IExtendableSkin(parent, drawer) {
        if (dev) device = dev;
    }
};

// Never dereferenced: the extensions only pass these on.
template <typename T>
T* token(int n) {
    // One byte per token gives distinct, non-null addresses, so the mocks can tell the arguments
    // apart. n must stay within 0 to 7, and each type T has its own array.
    static char cells[8];
    return reinterpret_cast<T*>(&cells[n]);
}

// Compares side by side, so a failure names the wrong edge. The comparison allows 4 units in the
// last place, which the inset cases need: 8 - 7.2f is about 0.80000019, three units away from
// 0.8f.
void expectRect(const FRect& got, const FRect& want) {
    EXPECT_FLOAT_EQ(got.UpperLeftCorner.X, want.UpperLeftCorner.X);
    EXPECT_FLOAT_EQ(got.UpperLeftCorner.Y, want.UpperLeftCorner.Y);
    EXPECT_FLOAT_EQ(got.LowerRightCorner.X, want.LowerRightCorner.X);
    EXPECT_FLOAT_EQ(got.LowerRightCorner.Y, want.LowerRightCorner.Y);
}

TEST(SkinExtensions, AllFileUnderTheOneNameAndAreFoundByTheirKind) {
    // A strict mock fails on any unexpected call, so this test also shows that building,
    // registering and looking up the extensions asks nothing of the parent skin.
    StrictMock<MockGUISkin> parent;
    TestSkin skin(&parent, nullptr);
    const video::SColor fill(0xFF2B4055);
    auto* highlight = new IAggregatableSkinExtension(&skin, true, false);
    auto* bar = new ScrollBarSkinExtension(&skin, {0xFFFFFFFF, 0xFFC4C6C9}, 0.1f, 0.3f);
    auto* imageBar = new ScrollBarImageSkinExtension(&skin, {0xFFFFFFFF, 0xFFFFFFFF}, 0.09f, 0.3f, nullptr, 0.33f, 7.f,
                                                     0.f, nullptr, nullptr);
    auto* pane = new AggregateSkinExtension(&skin, true, false, nullptr, &fill, false);
    auto* outline = new RectangularAggregation(&skin, false, true, nullptr, nullptr, false);
    skin.registerExtension(highlight, 0);
    skin.registerExtension(bar, 1);
    skin.registerExtension(imageBar, 11);
    skin.registerExtension(pane, 6);
    skin.registerExtension(outline, 8);

    EXPECT_EQ(aggregatableSkinExtensionName, "AggregatableSkin");
    // Addresses are compared, not text: each extension must return a reference to the one shared
    // name, and an equal copy of the string would fail here.
    for (ISkinExtension* e : std::initializer_list<ISkinExtension*>{highlight, bar, imageBar, pane, outline})
        EXPECT_EQ(&e->getName(), &aggregatableSkinExtensionName);
    // Elements look up their id and take the kind they draw with.
    EXPECT_EQ(dynamic_cast<ScrollBarSkinExtension*>(skin.getExtension("AggregatableSkin", 11)), imageBar);
    // Id 8 holds a RectangularAggregation, which is found through its base type. An element that
    // draws a pane therefore need not know which variant the skin registered.
    EXPECT_EQ(dynamic_cast<AggregateSkinExtension*>(skin.getExtension("AggregatableSkin", 8)), outline);
    // Id 0 is a plain highlight extension, so asking for it as a scroll bar gives null instead of
    // a wrongly typed object.
    EXPECT_EQ(dynamic_cast<ScrollBarSkinExtension*>(skin.getExtension("AggregatableSkin", 0)), nullptr);
    EXPECT_EQ(skin.getExtension("AggregatableSkin", 6), pane);
}

// Both draw methods are called in every case, and expectations are set just for the flags that are
// on. With the strict mock, a highlight that is switched off must therefore not even ask for its
// colour.
TEST(SkinExtensions, HighlightsFillInTheSkinsColoursOnlyWhenSwitchedOn) {
    const video::SColor highlightColour(0xFFDCB652), pressedColour(0xFF123456);
    const Rect r(10, 20, 110, 60), clip(0, 0, 50, 50);
    gui::IGUIElement* element = token<gui::IGUIElement>(1);
    struct Case {
        const char* what;
        bool highlight, pressed;
        bool aggregate;  // built as a container pane, whose first and last flags are the highlights
    };
    for (const Case& c : {Case{"highlight only", true, false, false}, Case{"pressed only", false, true, false},
                          Case{"both", true, true, false}, Case{"neither", false, false, false},
                          Case{"pane highlight", true, false, true}, Case{"pane pressed", false, true, true}}) {
        SCOPED_TRACE(c.what);
        StrictMock<MockGUISkin> parent;
        TestSkin skin(&parent, nullptr);
        IAggregatableSkinExtension plain(&skin, c.highlight, c.pressed);
        // The pane flag is on, with neither texture nor fill, to show that it does not leak into
        // the highlights. Both objects are built in each case, but one of them draws.
        AggregateSkinExtension pane(&skin, c.highlight, true, nullptr, nullptr, c.pressed);
        IAggregatableSkinExtension& extension = c.aggregate ? pane : plain;
        if (c.highlight) {
            // The colour is fetched from the skin when drawing, not stored at construction, so a
            // later change of the skin's colours takes effect. The clip is matched by pointer and
            // has to be handed on unchanged.
            EXPECT_CALL(parent, getColor(gui::EGDC_HIGH_LIGHT)).WillOnce(Return(highlightColour));
            EXPECT_CALL(parent, draw2DRectangle(element, highlightColour, r, &clip));
        }
        if (c.pressed) {
            // The pressed state has its own skin colour. Mixing up the two would fail here,
            // because the returned colours differ.
            EXPECT_CALL(parent, getColor(gui::EGDC_ICON_HIGH_LIGHT)).WillOnce(Return(pressedColour));
            EXPECT_CALL(parent, draw2DRectangle(element, pressedColour, r, &clip));
        }
        extension.drawHighlight(element, r, &clip);
        extension.drawPressedHighlight(element, r, &clip);
    }
}

TEST(SkinExtensions, ScrollBarsKeepTheirColoursAndHandleNumbers) {
    StrictMock<MockGUISkin> parent;
    TestSkin skin(&parent, nullptr);
    // The first colour in the list is the handle's and the second is the track's.
    const ScrollBarSkinExtension plain(&skin, {0xFFFFFFFF, 0xFFC4C6C9}, 0.1f, 0.3f);
    EXPECT_EQ(plain.getHandleColor(), video::SColor(0xFFFFFFFF));
    EXPECT_EQ(plain.getTrackColor(), video::SColor(0xFFC4C6C9));
    EXPECT_FLOAT_EQ(plain.getHandleLengthFactor(), 0.1f);
    EXPECT_FLOAT_EQ(plain.getMaxHandleShare(), 0.3f);

    // The picture variant must hand the same four values to its base. The colours differ from
    // those above, so defaults cannot pass for them.
    const ScrollBarImageSkinExtension image(&skin, {0xFF7AB4FF, 0xFF606060}, 0.09f, 0.3f, nullptr, 0.33f, 7.f, 0.f,
                                            nullptr, nullptr);
    EXPECT_EQ(image.getHandleColor(), video::SColor(0xFF7AB4FF));
    EXPECT_EQ(image.getTrackColor(), video::SColor(0xFF606060));
    EXPECT_FLOAT_EQ(image.getHandleLengthFactor(), 0.09f);
    EXPECT_FLOAT_EQ(image.getMaxHandleShare(), 0.3f);

    // A short colour list is never read past its end; the missing colours stay visible.
    const ScrollBarSkinExtension one(&skin, {0xFF102030}, 0.1f, 0.3f);
    EXPECT_EQ(one.getHandleColor(), video::SColor(0xFF102030));
    // The exact fallback colour is left open; it just has to be opaque.
    EXPECT_EQ(one.getTrackColor().getAlpha(), 255u);
    const ScrollBarSkinExtension none(&skin, {}, 0.1f, 0.3f);
    EXPECT_EQ(none.getHandleColor().getAlpha(), 255u);
    // With no colours given at all, the two fallbacks must differ, or the handle could not be seen
    // on its track.
    EXPECT_NE(none.getHandleColor(), none.getTrackColor());
}

TEST(SkinExtensions, ScrollBarPicturesAreInsetByTheCornerAndWidenedHandlesStandOut) {
    // The corner is taken off all four sides: 10 + 4 = 14 and 20 + 4 = 24, 30 - 4 = 26 and 220 - 4
    // = 216.
    expectRect(ScrollBarImageSkinExtension::trackInnerRect(Rect(10, 20, 30, 220), 4.f), FRect(14, 24, 26, 216));
    // A bar narrower than two corners gives an inner rectangle whose left edge, 7.2, lies right of
    // its right edge, 0.8. The result is not clamped.
    expectRect(ScrollBarImageSkinExtension::trackInnerRect(Rect(0, 0, 8, 100), 7.2f), FRect(7.2f, 7.2f, 0.8f, 92.8f));

    struct Case {
        const char* what;
        Rect handle;
        // The widening is a share of the handle's width, added on the left and on the right; the
        // height is never widened.
        float corner, widening;
        FRect inner;
        bool clipped;
    };
    for (const Case& c : {
             // A widening as small as 0.0009 has to count as none. Otherwise the left edge, 100 -
             // 0.018, would be truncated to 99, and the handle would jump a pixel and lose its
             // clipping.
             Case{"no widening", Rect(100, 50, 120, 90), 4.f, 0.f, FRect(104, 54, 116, 86), true},
             Case{"widening below the threshold", Rect(100, 50, 120, 90), 4.f, 0.0009f, FRect(104, 54, 116, 86), true},
             // 0.25 of a 20 pixel handle: 5 pixels more on each side, then the inset.
             Case{"quarter widening", Rect(100, 50, 120, 90), 4.f, 0.25f, FRect(99, 54, 121, 86), false},
             // The widened edges are truncated to whole pixels before the inset: 97.5 -> 97, 127.5 -> 127.
             Case{"fractional widening", Rect(100, 50, 125, 90), 2.5f, 0.1f, FRect(99.5f, 52.5f, 124.5f, 87.5f), false},
             // Truncation goes toward zero left of the screen's edge: -5.5 -> -5.
             Case{"left of the screen", Rect(-3, 0, 22, 10), 0.f, 0.1f, FRect(-5, 0, 24, 10), false},
         }) {
        SCOPED_TRACE(c.what);
        // Starts as the opposite of the expected value, so a function that forgets to write the
        // flag fails.
        bool clipped = !c.clipped;
        expectRect(ScrollBarImageSkinExtension::handleInnerRect(c.handle, c.corner, c.widening, &clipped), c.inner);
        EXPECT_EQ(clipped, c.clipped);
    }
}

TEST(SkinExtensions, TexturedPaneClipGrowsByTheCornerAroundTheVisiblePart) {
    struct Case {
        const char* what;
        Rect rect, clip;
        float corner;
        bool draws;
        Rect widened;
    };
    // The expected clip is the overlap of both rectangles, grown by the corner and truncated
    // toward zero. First case: the overlap is 50,10 to 100,80, and growing it by 3.4 gives 46.6,
    // 6.6, 103.4 and 83.4, hence 46, 6, 103, 83. In the narrow gap the overlap is inverted, 102 to
    // 100, but growing by 4.8 turns it into 97 to 104, so the frame is still drawn. A gap of 100
    // stays inverted and draws nothing.
    for (const Case& c : {
             Case{"clip cuts the left and bottom", Rect(10, 10, 100, 100), Rect(50, 0, 200, 80), 3.4f, true,
                  Rect(46, 6, 103, 83)},
             Case{"rect inside the clip", Rect(10, 10, 100, 100), Rect(0, 0, 1280, 720), 4.8f, true,
                  Rect(5, 5, 104, 104)},
             Case{"clip inside the rect", Rect(0, 0, 1280, 720), Rect(100, 200, 300, 400), 2.f, true,
                  Rect(98, 198, 302, 402)},
             Case{"a narrow gap still shows the frame", Rect(0, 0, 100, 100), Rect(102, 0, 200, 100), 4.8f, true,
                  Rect(97, -4, 104, 104)},
             Case{"far apart", Rect(0, 0, 100, 100), Rect(200, 0, 300, 100), 4.8f, false, Rect()},
         }) {
        SCOPED_TRACE(c.what);
        Rect widened;
        EXPECT_EQ(AggregateSkinExtension::widenedClip(c.rect, c.clip, c.corner, &widened), c.draws);
        // The output rectangle has a meaning just when the function returns true, so it is not
        // checked otherwise.
        if (c.draws) {
            EXPECT_EQ(widened, c.widened);
        }
    }
}

TEST(SkinExtensions, OutlinePaneIsTheRectCutByTheClipAndNeedsArea) {
    const Rect rect(100, 100, 300, 200);
    struct Case {
        const char* what;
        Rect rect;
        // Kept apart from the clip because no clip and an empty clip are different things: no clip
        // leaves the rectangle whole.
        bool hasClip;
        Rect clip;
        bool draws;
        Rect outline;
    };
    // Rectangles that merely touch share the edge x = 300, which leaves a width of zero and so
    // nothing to draw. One pixel of width and height is enough.
    for (const Case& c : {
             Case{"no clip", rect, false, Rect(), true, rect},
             Case{"clip around it", rect, true, Rect(0, 0, 1280, 720), true, rect},
             Case{"clip cuts it", rect, true, Rect(150, 0, 1280, 150), true, Rect(150, 100, 300, 150)},
             Case{"clip elsewhere", rect, true, Rect(400, 0, 500, 720), false, Rect()},
             Case{"touches along an edge", rect, true, Rect(300, 0, 400, 720), false, Rect()},
             Case{"flat rect", Rect(10, 10, 10, 50), false, Rect(), false, Rect()},
             Case{"one pixel square", Rect(10, 10, 11, 11), false, Rect(), true, Rect(10, 10, 11, 11)},
         }) {
        SCOPED_TRACE(c.what);
        Rect outline;
        EXPECT_EQ(RectangularAggregation::outlineRect(c.rect, c.hasClip ? &c.clip : nullptr, &outline), c.draws);
        if (c.draws) {
            EXPECT_EQ(outline, c.outline);
        }
    }
}

TEST(SkinExtensions, PaneFillsAndFallsBackToTheSkinsSunkenPane) {
    const Rect r(10, 20, 110, 60), clip(0, 0, 50, 50);
    const video::SColor fill(0xFF1D2C39), listBackground(0xFF545C78);
    gui::IGUIElement* element = token<gui::IGUIElement>(1);
    video::ITexture* texture = token<video::ITexture>(2);

    {
        SCOPED_TRACE("fill without pane: the fill and nothing else");
        StrictMock<MockGUISkin> parent;
        TestSkin skin(&parent, nullptr);
        EXPECT_CALL(parent, draw2DRectangle(element, fill, r, &clip));
        // The pane flag is off, so the texture must be ignored. The highlight flag is on and must
        // not matter either, since drawSunkenPane is not a highlight call.
        AggregateSkinExtension(&skin, true, false, texture, &fill, false).drawSunkenPane(element, r, &clip);
    }
    {
        SCOPED_TRACE("fill, then the sunken pane when there is no texture");
        StrictMock<MockGUISkin> parent;
        TestSkin skin(&parent, nullptr);
        // The order matters: a fill drawn after the pane would cover its border.
        InSequence order;
        EXPECT_CALL(parent, draw2DRectangle(element, fill, r, nullptr));
        EXPECT_CALL(parent, getColor(gui::EGDC_3D_HIGH_LIGHT)).WillOnce(Return(listBackground));
        // The two false arguments ask for a pane that is not flat and whose background is not
        // filled. A filled background would paint over the fill just drawn.
        EXPECT_CALL(parent, draw3DSunkenPane(element, listBackground, false, false, r, nullptr));
        AggregateSkinExtension(&skin, false, true, nullptr, &fill, false).drawSunkenPane(element, r, nullptr);
    }
    {
        SCOPED_TRACE("a texture but no drawer: the sunken pane");
        StrictMock<MockGUISkin> parent;
        TestSkin skin(&parent, nullptr);
        EXPECT_CALL(parent, getColor(gui::EGDC_3D_HIGH_LIGHT)).WillOnce(Return(listBackground));
        EXPECT_CALL(parent, draw3DSunkenPane(element, listBackground, false, false, r, &clip));
        // A texture alone is not enough, because the textured frame is drawn through the skin's
        // drawer and this skin has none. The fallback still receives the caller's clip.
        AggregateSkinExtension(&skin, false, true, texture, nullptr, false).drawSunkenPane(element, r, &clip);
    }
    {
        SCOPED_TRACE("the outline pane asks the skin for nothing");
        StrictMock<MockGUISkin> parent;
        TestSkin skin(&parent, nullptr);
        // Every option is switched on and the mock expects nothing, so a single call to the
        // parent, even for the fill, fails the test.
        RectangularAggregation(&skin, true, true, texture, &fill, true).drawSunkenPane(element, r, &clip);
    }
}

TEST(SkinExtensions, PaneCornerFollowsTheScreenAtConstruction) {
    // The expected corner is the square root of the screen area divided by 200: 1280 x 720 gives
    // 960 / 200 = 4.8, 1920 x 1080 gives 1440 / 200 = 7.2, and 800 x 480 gives 619.677 / 200 =
    // 3.0983867. It does not follow the height or the width alone.
    for (const auto& c : {std::make_pair(core::dimension2d<u32>(1280, 720), 4.8f),
                          std::make_pair(core::dimension2d<u32>(1920, 1080), 7.2f),
                          std::make_pair(core::dimension2d<u32>(800, 480), 3.0983867f)}) {
        // The null driver opens no window but still reports the requested screen size. A new
        // device is made for each size because the extension takes the size when it is built.
        IrrlichtDevice* device = createDevice(video::EDT_NULL, c.first);
        ASSERT_NE(device, nullptr);
        StrictMock<MockGUISkin> parent;
        TestSkin skin(&parent, device);
        EXPECT_FLOAT_EQ(AggregateSkinExtension(&skin, false, true, nullptr, nullptr, false).getCornerSize(), c.second);
        EXPECT_FLOAT_EQ(RectangularAggregation(&skin, false, true, nullptr, nullptr, false).getCornerSize(), c.second);
        device->drop();
    }
}

// --- one real frame ---

class SkinExtensionsFrame : public ::testing::Test {
protected:
    void SetUp() override {
        if (!GLTestWindow::hasDisplay()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
        window = std::make_unique<GLTestWindow>(core::dimension2d<u32>(1280, 720));
        ASSERT_TRUE(window->ok()) << "no OpenGL device";
        device = window->device();
        driver = window->driver();
        // The drawer's shared state is set up once the OpenGL device exists and before the first
        // drawer is built.
        Drawer2D::initStaticVars();
        drawer = new Drawer2D(device);
        // A skin from createSkin belongs to the caller, so TearDown drops it separately from the
        // skin wrapped around it.
        engineSkin = device->getGUIEnvironment()->createSkin(gui::EGST_WINDOWS_CLASSIC);
        skin = new IExtendableSkin(engineSkin, drawer);
        white = solidTexture("white", video::SColor(0xFFFFFFFF));
    }
    // Takes things down against the order of creation: the skin refers to the drawer and the
    // engine skin, and all of them need the device, which goes last with the window. It also runs
    // when SetUp skips or fails half-way, hence the null checks.
    void TearDown() override {
        if (skin) skin->drop();
        if (engineSkin) engineSkin->drop();
        delete drawer;
        window.reset();
    }

    video::ITexture* solidTexture(const char* name, video::SColor colour) {
        video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(16, 16));
        image->fill(colour);
        // No mipmaps: flat 2D drawing needs none, and Mesa's mipmap generation leaks a little.
        driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, false);
        // The driver keeps the texture in its cache and owns it, so the caller must not drop it.
        // The image is the caller's and can go once the texture has been made from it.
        video::ITexture* texture = driver->addTexture(name, image);
        image->drop();
        return texture;
    }

    // Owns the device and the driver; the two raw pointers below are borrowed from it and are dead
    // after the reset.
    std::unique_ptr<GLTestWindow> window;
    IrrlichtDevice* device = nullptr;
    video::IVideoDriver* driver = nullptr;
    Drawer2D* drawer = nullptr;
    gui::IGUISkin* engineSkin = nullptr;
    IExtendableSkin* skin = nullptr;
    video::ITexture* white = nullptr;
};

TEST_F(SkinExtensionsFrame, ScrollBarsAndPanesPutTheirPixelsWhereExpected) {
    // Handle and track have different pure colours on black, and the panes are white, so a sampled
    // pixel shows which part was drawn there.
    const video::SColor background(0xFF000000), red(0xFFFF0000), blue(0xFF0000FF);
    // Image bar: track 100..140 x 100..600, handle at 200..300 widened by a quarter on each side.
    ScrollBarImageSkinExtension imageBar(skin, {red, blue}, 0.09f, 0.3f, drawer, 0.33f, 4.f, 0.25f, white, white);
    // The same with one texture missing: plain rectangles, so no widening.
    ScrollBarImageSkinExtension halfBar(skin, {red, blue}, 0.09f, 0.3f, drawer, 0.33f, 4.f, 0.25f, white, nullptr);
    // Textured pane 300..600 x 100..400, clipped from x = 400 on: the widened clip starts at 395.
    AggregateSkinExtension pane(skin, false, true, white, nullptr, false);
    RectangularAggregation outline(skin, false, true, nullptr, nullptr, false);
    const Rect paneClip(400, 0, 1280, 720);

    ASSERT_TRUE(driver->beginScene(true, true, background));
    // The handle comes first, then the track. The handle is 40 wide, so a quarter adds 10 on each
    // side: it covers 90 to 150, which is why 93 and 146 are red and 85 is black.
    imageBar.drawScrollbar(nullptr, Rect(100, 200, 140, 300), Rect(100, 100, 140, 600), nullptr);
    // Widened, this handle would cover 190 to 250, so a black pixel at 195 proves that it kept its
    // own 200 to 240.
    halfBar.drawScrollbar(nullptr, Rect(200, 200, 240, 300), Rect(200, 100, 240, 600), nullptr);
    // At this screen size the corner is 4.8. The visible part, 400 to 600, grows to 395 to 604, so
    // 398 and 602 are white while 390 and 610 stay black.
    pane.drawSunkenPane(nullptr, Rect(300, 100, 600, 400), &paneClip);
    outline.drawSunkenPane(nullptr, Rect(700, 100, 900, 300), nullptr);

    const video::SColor whiteColour(0xFFFFFFFF), outlineColour = RectangularAggregation::outlineColor;
    // Checked before endScene, because the back buffer's contents are undefined once the frame has
    // been presented.
    window->expectPixels({
        {"track", 120, 400, blue},
        {"track corner", 102, 105, blue},
        {"handle", 120, 250, red},
        {"widened handle left of the bar", 93, 250, red},
        {"widened handle right of the bar", 146, 250, red},
        {"beyond the widening", 85, 250, background},
        {"above the track", 120, 95, background},

        {"plain track", 220, 400, blue},
        {"plain handle", 220, 250, red},
        {"plain handle is not widened", 195, 250, background},

        {"pane cut by the clip", 390, 250, background},
        {"pane inside the widened clip", 398, 250, whiteColour},
        {"pane centre", 500, 250, whiteColour},
        {"frame outside the rect", 602, 250, whiteColour},
        {"beyond the frame", 610, 250, background},

        {"outline top", 800, 100, outlineColour},
        {"outline left", 700, 200, outlineColour},
        {"outline has no fill", 800, 200, background},
    });
    driver->endScene();
}

}  // namespace

}  // namespace skin_extensions_test
