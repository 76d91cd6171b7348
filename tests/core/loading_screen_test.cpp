#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui/Drawer2D.h"
#include "GLTestWindow.h"
#include "core/LoadingProgressCallback.h"
#include "TestFonts.h"
#include "common/utf8.h"
#include "TestPaths.h"

namespace {

unsigned tenPerCharacter(const std::wstring& line) {
    return static_cast<unsigned>(10 * line.size());
}

}  // namespace

TEST(LoadingScreen, BackgroundCoversTheScreenCentred) {
    struct Case {
        irr::u32 sw, sh, tw, th;
        irr::core::rect<irr::s32> expected;
    };
    const Case cases[] = {
        {1920, 1080, 1024, 768, {0, -180, 1920, 1260}},  // wider screen: cut at top and bottom
        {768, 1024, 1024, 768, {-299, 0, 1067, 1024}},   // portrait: cut at the sides (1365.33 wide)
        {1024, 768, 1024, 768, {0, 0, 1024, 768}},       // same size: exact
        {640, 480, 1280, 960, {0, 0, 640, 480}},         // larger picture scales down
    };
    for (const Case& c : cases) {
        EXPECT_EQ(loadingBackgroundRect({c.sw, c.sh}, {c.tw, c.th}), c.expected) << c.sw << "x" << c.sh;
    }
    EXPECT_EQ(loadingBackgroundRect({800, 600}, {0, 0}), irr::core::rect<irr::s32>(0, 0, 0, 0));
}

TEST(LoadingScreen, HintLinesSplitAtTheBlankNearestTheMiddle) {
    // Fits the screen: one line, even if wider than the text box.
    EXPECT_EQ(splitHintLines(L"Hint: short", 200, tenPerCharacter), std::vector<std::wstring>{L"Hint: short"});
    // One word wider than the screen stays whole.
    EXPECT_EQ(splitHintLines(L"Unbreakablewordhere", 50, tenPerCharacter),
              std::vector<std::wstring>{L"Unbreakablewordhere"});
    // Middle of "aaaa bbbb cccc dddd" (19 characters) is 9, the blank there starts the rest.
    EXPECT_EQ(splitHintLines(L"aaaa bbbb cccc dddd", 100, tenPerCharacter),
              (std::vector<std::wstring>{L"aaaa bbbb", L" cccc dddd"}));
    // Parts still too wide are split again, the first part before the rest.
    EXPECT_EQ(splitHintLines(L"aaaa bbbb cccc dddd", 50, tenPerCharacter),
              (std::vector<std::wstring>{L"aaaa", L" bbbb", L" cccc", L" dddd"}));
    // The search goes outward from the middle, the blank after it before the one before it:
    // "aaa b ccc" (middle 4) is cut at 5, not at 3.
    EXPECT_EQ(splitHintLines(L"aaa b ccc", 80, tenPerCharacter), (std::vector<std::wstring>{L"aaa b", L" ccc"}));
    // A tab counts as a blank.
    EXPECT_EQ(splitHintLines(L"aaaa\tbbbb", 50, tenPerCharacter), (std::vector<std::wstring>{L"aaaa", L"\tbbbb"}));
}

TEST(LoadingScreen, StepsAdvanceTheBarAndPumpEventsWithoutALogo) {
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    Drawer2D::initStaticVars();
    {
        Drawer2D drawer(device);
        LoadingProgressCallback loading(&drawer, nullptr, nullptr, 1.0f / 13.0f);
        EXPECT_EQ(loading.getProgress(), 0.0f);
        loading.nextStep();
        EXPECT_FLOAT_EQ(loading.getProgress(), 1.0f / 13.0f);
        for (int i = 1; i < 13; ++i) loading.nextStep();
        EXPECT_NEAR(loading.getProgress(), 1.0f, 1e-5f);
        loading.nextStep();  // more steps than planned are passed on unclamped
        EXPECT_GT(loading.getProgress(), 1.0f);

        const std::wstring hint = loading.getHintText().c_str();
        bool known = false;
        for (const char* tip : LoadingProgressCallback::tips)
            known |= hint == convertUtf8ToWString(std::string("Hint: ") + tip);
        EXPECT_TRUE(known);
    }
    device->drop();
}

// The whole screen on a real window: the photo, the bar filled to the progress, and the hint
// in the distance-field font (and none with the engine's bitmap font).
TEST(LoadingScreenFrame, PhotoBarAndHintInTheApplicationFont) {
    GLTestWindow win({1280, 720});
    if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    irr::IrrlichtDevice* device = win.device();
    irr::video::IVideoDriver* driver = win.driver();
    Drawer2D::initStaticVars();
    Drawer2D drawer(device);

    FlexibleFontManager* fonts = makeFontManager(device);
    FlexibleFont* font = loadCommittedFont(fonts);
    ASSERT_NE(font, nullptr);
    font->setDefaultScale(irr::core::vector2df(0.8f, 0.8f));

    irr::video::ITexture* logo = driver->getTexture((testpaths::sourceDir() + "/media/loading2.png").c_str());
    irr::video::ITexture* photo = driver->getTexture((testpaths::sourceDir() + "/media/photos/8.jpg").c_str());
    ASSERT_TRUE(logo && photo);
    LoadingProgressCallback loading(&drawer, logo, photo, 0.5f);
    loading.nextStep();  // half way

    irr::gui::IGUISkin* skin = device->getGUIEnvironment()->getSkin();
    // White pixels along the middle row of the hint's box.
    auto hintPixels = [&] {
        int white = 0;
        for (irr::s32 x = 243; x < 1036; x += 2) {
            const irr::video::SColor c = win.pixel(x, 435);
            white += c.getRed() > 225 && c.getGreen() > 225 && c.getBlue() > 225;
        }
        return white;
    };

    // White pixels on the same row left of the box: a line wider than the box is shown whole.
    auto leftOfBox = [&] {
        int white = 0;
        for (irr::s32 x = 0; x < 243; x += 2) {
            const irr::video::SColor c = win.pixel(x, 435);
            white += c.getRed() > 225 && c.getGreen() > 225 && c.getBlue() > 225;
        }
        return white;
    };
    const float hintWidth = static_cast<float>(font->getDimension(loading.getHintText().c_str()).Width);

    int withoutHint = 0, withHint = 0, outside = 0;
    for (irr::gui::IGUIFont* skinFont :
         {device->getGUIEnvironment()->getBuiltInFont(), static_cast<irr::gui::IGUIFont*>(font)}) {
        skin->setFont(skinFont);
        ASSERT_TRUE(driver->beginScene(true, true, irr::video::SColor(0xFF000000)));
        loading.drawLoadingFrame();
        (skinFont == font ? withHint : withoutHint) = hintPixels();
        if (skinFont == font) outside = leftOfBox();
        // The photo covers the screen: sky above (bluish), never the clear colour.
        const irr::video::SColor sky = win.pixel(10, 10);
        EXPECT_GT(sky.getBlue(), sky.getRed());
        // The bar (396,518)-(883,540): filled up to x 639 inside its frame, photo beyond.
        win.expectPixels({{"filled part of the bar", 500, 529, irr::video::SColor(0xFFFFFFF5)}});
        const irr::video::SColor beyond = win.pixel(800, 529);
        EXPECT_LT(std::min({beyond.getRed(), beyond.getGreen(), beyond.getBlue()}), 200u);
        driver->endScene();
    }
    EXPECT_LT(withoutHint, 5);
    EXPECT_GT(withHint, 20);
    if (hintWidth > 793.f + 40.f) {
        EXPECT_GT(outside, 3) << "a hint wider than its box is cut";
    }
    skin->setFont(nullptr);
    fonts->drop();
}

// Without a background picture the screen is a vertical gradient, light at the top and dark at
// the bottom, whatever the frame was cleared with.
TEST(LoadingScreenFrame, GradientWithoutABackgroundPicture) {
    GLTestWindow win({1280, 720});
    if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    irr::IrrlichtDevice* device = win.device();
    irr::video::IVideoDriver* driver = win.driver();
    Drawer2D::initStaticVars();
    Drawer2D drawer(device);
    irr::video::ITexture* logo = driver->getTexture((testpaths::sourceDir() + "/media/loading2.png").c_str());
    ASSERT_NE(logo, nullptr);
    LoadingProgressCallback loading(&drawer, logo, nullptr, 0.5f);
    ASSERT_TRUE(driver->beginScene(true, true, irr::video::SColor(0xFF000000)));
    loading.drawLoadingFrame();
    const auto near = [](irr::video::SColor c, irr::u32 r, irr::u32 g, irr::u32 b) {
        const auto d = [](irr::u32 x, irr::u32 y) { return x > y ? x - y : y - x; };
        return d(c.getRed(), r) <= 6 && d(c.getGreen(), g) <= 6 && d(c.getBlue(), b) <= 6;
    };
    const irr::video::SColor top = win.pixel(2, 1), bottom = win.pixel(1277, 718);
    const irr::video::SColor middle = win.pixel(2, 360);
    driver->endScene();
    EXPECT_TRUE(near(top, 0x47, 0x6C, 0x8C)) << top.color;
    EXPECT_TRUE(near(bottom, 0x23, 0x34, 0x45)) << bottom.color;
    EXPECT_TRUE(near(middle, (0x47 + 0x23) / 2, (0x6C + 0x34) / 2, (0x8C + 0x45) / 2)) << middle.color;
}
