// The skin's colour modes and screen-dependent sizes, on the null device.
#include "Skin.h"

#include <IGUIEnvironment.h>
#include <IGUISkin.h>
#include <IrrlichtDevice.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

namespace {

using namespace irr;

struct SkinFixture {
    explicit SkinFixture(core::dimension2d<u32> screen, Skin::Mode mode = Skin::MODERN_DARK)
        : device(createDevice(video::EDT_NULL, screen)) {
        if (!device) return;
        env = device->getGUIEnvironment();
        base = env->createSkin(gui::EGST_WINDOWS_CLASSIC);
        base->grab();  // to watch it outlive the skin
        skin = new Skin(base, device, nullptr, nullptr, mode);
        env->setSkin(skin);
    }
    ~SkinFixture() {
        if (!device) return;
        env->setSkin(skin->getParentSkin());
        skin->drop();
        base->drop();
        device->drop();
    }
    IrrlichtDevice* device;
    gui::IGUIEnvironment* env = nullptr;
    gui::IGUISkin* base = nullptr;
    Skin* skin = nullptr;
};

TEST(Skin, WrapsTheEngineSkinAndForwardsToIt) {
    SkinFixture f(core::dimension2d<u32>(800, 600));
    ASSERT_NE(f.device, nullptr);
    EXPECT_EQ(f.env->getSkin(), f.skin);
    EXPECT_EQ(f.skin->getParentSkin(), f.base);
    EXPECT_EQ(f.skin->getType(), gui::EGST_UNKNOWN);
    f.skin->setColor(gui::EGDC_WINDOW, video::SColor(0x12345678));
    EXPECT_EQ(f.base->getColor(gui::EGDC_WINDOW), video::SColor(0x12345678));
    EXPECT_EQ(f.skin->getFont(), f.base->getFont());
}

TEST(Skin, ModesSetTheirColours) {
    struct Case {
        Skin::Mode mode;
        u32 background, buttonText, highlight;
    };
    for (const Case& c :
         {Case{Skin::DARK, 0xFF40465B, 0xFFFFFFFF, 0xFF0092D1}, Case{Skin::LIGHT, 0xFFD5D6DD, 0xFF000000, 0xFF0092D1},
          Case{Skin::MODERN_DARK, 0xFF434343, 0xFFFFFFFF, 0xFFDCB652}}) {
        SkinFixture f(core::dimension2d<u32>(800, 600), c.mode);
        ASSERT_NE(f.device, nullptr);
        SCOPED_TRACE(static_cast<int>(c.mode));
        EXPECT_EQ(f.skin->getMode(), c.mode);
        EXPECT_EQ(f.skin->getBackgroundColor().color, c.background);
        EXPECT_EQ(Skin::bgColor[c.mode].color, c.background);
        EXPECT_EQ(f.base->getColor(gui::EGDC_BUTTON_TEXT).color, c.buttonText);
        EXPECT_EQ(f.base->getColor(gui::EGDC_HIGH_LIGHT).color, c.highlight);
    }
}

TEST(Skin, SizesFollowTheScreen) {
    // 1920 x 1080: the square root of the area is 1440.
    SkinFixture f(core::dimension2d<u32>(1920, 1080));
    ASSERT_NE(f.device, nullptr);
    EXPECT_EQ(f.base->getSize(gui::EGDS_BUTTON_HEIGHT), 71);  // 71.15 truncated
    EXPECT_EQ(f.base->getSize(gui::EGDS_BUTTON_WIDTH), 182);  // 182.15 rounded
    EXPECT_EQ(f.base->getSize(gui::EGDS_CHECK_BOX_WIDTH), 42);
    EXPECT_EQ(f.base->getSize(gui::EGDS_MESSAGE_BOX_GAP_SPACE), 10);
    EXPECT_EQ(f.base->getSize(gui::EGDS_MESSAGE_BOX_MIN_TEXT_WIDTH), 240);
    EXPECT_EQ(f.base->getSize(gui::EGDS_MESSAGE_BOX_MAX_TEXT_WIDTH), 960);
    EXPECT_EQ(f.base->getSize(gui::EGDS_MESSAGE_BOX_MIN_TEXT_HEIGHT), 135);
    EXPECT_EQ(f.base->getSize(gui::EGDS_MESSAGE_BOX_MAX_TEXT_HEIGHT), 540);
    EXPECT_EQ(f.base->getSize(gui::EGDS_TEXT_DISTANCE_X), 7);

    // A new window size counts only after OnScreenChanged.
    f.device->getVideoDriver()->OnResize(core::dimension2d<u32>(1080, 1920));
    EXPECT_EQ(f.base->getSize(gui::EGDS_MESSAGE_BOX_MAX_TEXT_WIDTH), 960);
    f.skin->OnScreenChanged();
    EXPECT_EQ(f.base->getSize(gui::EGDS_MESSAGE_BOX_MAX_TEXT_WIDTH), 540);
    EXPECT_EQ(f.base->getSize(gui::EGDS_MESSAGE_BOX_MAX_TEXT_HEIGHT), 960);
    EXPECT_EQ(f.base->getSize(gui::EGDS_BUTTON_HEIGHT), 71);
}

TEST(Skin, TransparencyReplacesOnlyTheAlphaOfEveryColour) {
    SkinFixture f(core::dimension2d<u32>(800, 600));
    ASSERT_NE(f.device, nullptr);
    video::SColor before[gui::EGDC_COUNT];
    for (s32 i = 0; i < gui::EGDC_COUNT; ++i) before[i] = f.base->getColor(static_cast<gui::EGUI_DEFAULT_COLOR>(i));
    f.skin->setGUITransparency(100);
    for (s32 i = 0; i < gui::EGDC_COUNT; ++i) {
        const video::SColor now = f.base->getColor(static_cast<gui::EGUI_DEFAULT_COLOR>(i));
        EXPECT_EQ(now.getAlpha(), 100u) << i;
        EXPECT_EQ(now.color & 0xFFFFFFu, before[i].color & 0xFFFFFFu) << i;
    }
    f.skin->setGUITransparency(255);
    EXPECT_EQ(f.base->getColor(gui::EGDC_3D_FACE).getAlpha(), 255u);
}

}  // namespace
