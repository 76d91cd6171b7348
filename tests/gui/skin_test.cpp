// The skin's modes, colours, sizes and extensions, on the null device.
#include "gui/Skin.h"

#include <IGUIEnvironment.h>
#include <IGUISkin.h>
#include <ILogger.h>
#include <IrrlichtDevice.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <memory>
#include <typeinfo>

#include "gui/AggregateSkinExtension.h"
#include "gui/Drawer2D.h"
#include "gui/IAggregatableSkinExtension.h"
#include "gui/IItemSelectIconSource.h"
#include "gui/RectangularAggregation.h"
#include "gui/ScrollBarImageSkinExtension.h"
#include "gui/ScrollBarSkinExtension.h"

namespace {

using namespace irr;

// The skin on the null device. Images are looked for in an empty folder, so nothing here depends
// on the pictures under media/.
struct SkinFixture {
    // Order matters here: the engine skin's colours are copied before Skin is built, because Skin
    // overwrites many of them with the mode's colours. When no device can be made, the other
    // pointers stay null, and each test must check device before it touches anything else.
    explicit SkinFixture(core::dimension2d<u32> screen, Skin::Mode mode = Skin::MODERN_DARK)
        : device(createDevice(video::EDT_NULL, screen)) {
        if (!device) return;
        device->getLogger()->setLogLevel(ELL_NONE);
        env = device->getGUIEnvironment();
        Drawer2D::initStaticVars();
        drawer = std::make_unique<Drawer2D>(device);
        // createSkin hands over one reference, which Skin takes over below. The extra grab makes
        // two, and the environment adds a third to the base only in the destructor, when it
        // becomes the active skin again.
        base = env->createSkin(gui::EGST_WINDOWS_CLASSIC);
        base->grab();  // to watch it outlive the skin
        // BrightnessScalesTheColoursTheEngineSkinHadBeforeAnyMode compares against these values,
        // so they must be read before any mode has been applied.
        for (s32 i = 0; i < gui::EGDC_COUNT; ++i)
            engineColors[i] = base->getColor(static_cast<gui::EGUI_DEFAULT_COLOR>(i));
        // Skin gets a bare pointer to the drawer, so the drawer has to outlive it. The destructor
        // therefore drops the skin before it resets the drawer.
        skin = new Skin(
            base, device, drawer.get(), [](const std::string& name) { return "/nonexistent-skin-folder/" + name; },
            mode);
        // The environment takes its own reference to the skin. The one from new stays with the
        // fixture and is given back by skin->drop() in the destructor.
        env->setSkin(skin);
    }
    // Teardown runs from user to owner. Putting the parent skin back makes the environment release
    // Skin and hold the base, so the following drop destroys Skin. The base then goes from three
    // references to two, which is the count checked here.
    ~SkinFixture() {
        if (!device) return;
        env->setSkin(skin->getParentSkin());
        skin->drop();
        EXPECT_EQ(base->getReferenceCount(), 2)
            << "the skin gave up its reference; the environment and the test hold theirs";
        // This gives back the test's own grab. The environment's reference remains until the
        // device goes, which has to be last because the drawer was built on it.
        base->drop();
        drawer.reset();
        device->drop();
    }
    // The result is null for an id that isn't registered, so tests that dereference it check it
    // first. The skin keeps ownership.
    ISkinExtension* extension(unsigned int id) const { return skin->getExtension("AggregatableSkin", id); }

    IrrlichtDevice* device;
    gui::IGUIEnvironment* env = nullptr;
    std::unique_ptr<Drawer2D> drawer;
    gui::IGUISkin* base = nullptr;
    Skin* skin = nullptr;
    // Indexed by EGUI_DEFAULT_COLOR, with alpha included, as the unwrapped engine skin reported
    // them.
    video::SColor engineColors[gui::EGDC_COUNT];
};

TEST(Skin, WrapsTheEngineSkinAndForwardsToIt) {
    SkinFixture f(core::dimension2d<u32>(800, 600));
    ASSERT_NE(f.device, nullptr);
    EXPECT_EQ(f.env->getSkin(), f.skin);
    EXPECT_EQ(f.skin->getParentSkin(), f.base);
    EXPECT_EQ(f.skin->getType(), gui::EGST_UNKNOWN);
    EXPECT_TRUE(isExtendableSkin(f.env->getSkin()));
    // The write goes through the wrapper and is read back from both objects. This shows that the
    // wrapped skin holds the colour and that the wrapper keeps no separate copy that could go
    // stale.
    f.skin->setColor(gui::EGDC_WINDOW, video::SColor(0x12345678));
    EXPECT_EQ(f.base->getColor(gui::EGDC_WINDOW), video::SColor(0x12345678));
    EXPECT_EQ(f.skin->getColor(gui::EGDC_WINDOW), video::SColor(0x12345678));
    EXPECT_EQ(f.skin->getFont(), f.base->getFont());
    EXPECT_EQ(f.base->getColor(gui::EGDC_GRAY_TEXT).color, 0xFF808080u);
}

TEST(Skin, EachModePushesItsColoursIntoTheWrappedSkin) {
    struct Case {
        Skin::Mode mode;
        // Same order as the columns below. Light is the row that tells neighbours apart: in Dark
        // and Modern Dark the list box equals the edit box and the scroll bar equals the
        // background, so a mix-up of those would show only in Light.
        u32 bg, buttonText, listBox, editBox, focusedEditBox, scrollBar, highlight, window;
    };
    const Case cases[] = {
        {Skin::DARK, 0xFF40465B, 0xFFFFFFFF, 0xFF545C78, 0xFF545C78, 0xFF757E9F, 0xFF40465B, 0xFF0092D1, 0xFF283C4E},
        {Skin::LIGHT, 0xFFD5D6DD, 0xFF000000, 0xFFF5F5FF, 0xFFA8AE94, 0xFFDFE7FF, 0xFF9A9BA8, 0xFF0092D1, 0xFFFFFFFF},
        {Skin::MODERN_DARK, 0xFF434343, 0xFFFFFFFF, 0xFF5A5A5A, 0xFF5A5A5A, 0xFF808080, 0xFF434343, 0xFFDCB652,
         0xFF434343},
    };
    // Built in one mode and switched through all of them: construction and setMode agree.
    SkinFixture f(core::dimension2d<u32>(800, 600), Skin::LIGHT);
    ASSERT_NE(f.device, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // Since the fixture starts in Light, each step is a real change: Light to Dark, Dark to
        // Light, Light to Modern Dark.
        f.skin->setMode(c.mode);
        EXPECT_EQ(f.skin->getMode(), c.mode);
        EXPECT_EQ(f.skin->getBackgroundColor().color, c.bg);
        // The static table is indexed by the enum value, so the order of Skin::Mode and that of
        // bgColor must stay in step.
        EXPECT_EQ(Skin::bgColor[c.mode].color, c.bg);
        EXPECT_EQ(f.skin->getColor("bg").color, c.bg);
        EXPECT_EQ(f.base->getColor(gui::EGDC_BUTTON_TEXT).color, c.buttonText);
        EXPECT_EQ(f.base->getColor(gui::EGDC_3D_HIGH_LIGHT).color, c.listBox);
        EXPECT_EQ(f.base->getColor(gui::EGDC_EDITABLE).color, c.editBox);
        EXPECT_EQ(f.base->getColor(gui::EGDC_FOCUSED_EDITABLE).color, c.focusedEditBox);
        EXPECT_EQ(f.base->getColor(gui::EGDC_SCROLLBAR).color, c.scrollBar);
        EXPECT_EQ(f.base->getColor(gui::EGDC_HIGH_LIGHT).color, c.highlight);
        // The window colour is an array, and all three entries checked must carry the mode's
        // single window colour.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(f.skin->getWindowColor()[i].color, c.window);
        // A name never set falls back to the mode's "3DHighlight".
        EXPECT_EQ(f.skin->getColor("never set").color, c.listBox);
    }
}

TEST(Skin, ModesByName) {
    SkinFixture f(core::dimension2d<u32>(800, 600), Skin::DARK);
    ASSERT_NE(f.device, nullptr);
    struct Case {
        const char* name;
        Skin::Mode expected;
    };
    // Matching is exact: a lower-case "light", an empty name and "Dark " with its trailing space
    // all end in Modern Dark, the fallback for unknown names.
    for (const Case& c : {Case{"Light", Skin::LIGHT}, Case{"Dark", Skin::DARK}, Case{"light", Skin::MODERN_DARK},
                          Case{"Light", Skin::LIGHT}, Case{"", Skin::MODERN_DARK},
                          Case{"Modern Dark", Skin::MODERN_DARK}, Case{"Dark ", Skin::MODERN_DARK}}) {
        // Start from a mode other than the expected one, or a setMode that ignored the name could
        // pass. For "light", Dark is set first and the fallback must move it to Modern Dark.
        f.skin->setMode(Skin::DARK == c.expected ? Skin::LIGHT : Skin::DARK);
        f.skin->setMode(std::string(c.name));
        EXPECT_EQ(f.skin->getMode(), c.expected) << '"' << c.name << '"';
    }
    // The display names are what setMode takes.
    for (Skin::Mode m : {Skin::DARK, Skin::LIGHT, Skin::MODERN_DARK}) {
        const std::wstring& wide = Skin::getModeName(m);
        f.skin->setMode(m == Skin::DARK ? Skin::LIGHT : Skin::DARK);
        // Copying wide characters one by one into a narrow string keeps the text intact only while
        // the display names are plain ASCII.
        f.skin->setMode(std::string(wide.begin(), wide.end()));
        EXPECT_EQ(f.skin->getMode(), m);
    }
    EXPECT_EQ(Skin::getModeName(Skin::MODERN_DARK), L"Modern Dark");
}

TEST(Skin, NamedColours) {
    SkinFixture f(core::dimension2d<u32>(800, 600), Skin::LIGHT);
    ASSERT_NE(f.device, nullptr);
    EXPECT_EQ(f.skin->getColor("bg").color, 0xFFD5D6DDu);
    // "label" hasn't been set yet, so this is Light's "3DHighlight" fallback. After the set below,
    // "Label" still gets that fallback.
    EXPECT_EQ(f.skin->getColor("label").color, 0xFFF5F5FFu);
    f.skin->setColor("label", video::SColor(0xFF112233));
    EXPECT_EQ(f.skin->getColor("label").color, 0xFF112233u);
    EXPECT_EQ(f.skin->getColor("Label").color, 0xFFF5F5FFu) << "names are case-sensitive";
    // A mode change sets "bg" again, and leaves other names alone.
    f.skin->setColor("bg", video::SColor(0xFF000001));
    f.skin->setMode(Skin::DARK);
    EXPECT_EQ(f.skin->getColor("bg").color, 0xFF40465Bu);
    // Had "label" been lost in the mode change, this would read Dark's fallback, 0xFF545C78.
    EXPECT_EQ(f.skin->getColor("label").color, 0xFF112233u);
}

TEST(Skin, SizesFollowTheScreen) {
    struct Case {
        u32 width, height;
        int buttonWidth, buttonHeight, checkBox, tick, textDistance;
    };
    // The tick follows from the check box by integer division, then is made odd. A box of 30 gives
    // 30 * 64 / 50 = 38, so 39; a box of 42 gives 53, which is odd already. Rounding instead of
    // truncating would give 54 and then 55.
    for (const Case& c : {Case{1280, 800, 128, 50, 30, 39, 5}, Case{1920, 1080, 182, 71, 42, 53, 7}}) {
        SCOPED_TRACE(c.width);
        const SkinSizes sizes = computeSkinSizes(c.width, c.height);
        EXPECT_EQ(sizes.buttonWidth, c.buttonWidth);
        EXPECT_EQ(sizes.buttonHeight, c.buttonHeight);
        EXPECT_EQ(sizes.checkBoxWidth, c.checkBox);
        EXPECT_EQ(sizes.tickSize, c.tick);
        EXPECT_EQ(sizes.textDistance, c.textDistance);

        // The same numbers must also arrive in the wrapped skin, where engine controls look up
        // their default sizes.
        SkinFixture f(core::dimension2d<u32>(c.width, c.height));
        ASSERT_NE(f.device, nullptr);
        EXPECT_EQ(f.base->getSize(gui::EGDS_BUTTON_WIDTH), c.buttonWidth);
        EXPECT_EQ(f.base->getSize(gui::EGDS_BUTTON_HEIGHT), c.buttonHeight);
        EXPECT_EQ(f.base->getSize(gui::EGDS_CHECK_BOX_WIDTH), c.checkBox);
        EXPECT_EQ(f.base->getSize(gui::EGDS_TEXT_DISTANCE_X), c.textDistance);
        EXPECT_EQ(f.base->getSize(gui::EGDS_MESSAGE_BOX_GAP_SPACE), 10);
        // Message box limits are an eighth and a half of each screen dimension: at 1280 x 800,
        // text is 160 to 640 wide and 100 to 400 high.
        EXPECT_EQ(f.base->getSize(gui::EGDS_MESSAGE_BOX_MIN_TEXT_WIDTH), static_cast<s32>(c.width / 8));
        EXPECT_EQ(f.base->getSize(gui::EGDS_MESSAGE_BOX_MAX_TEXT_WIDTH), static_cast<s32>(c.width / 2));
        EXPECT_EQ(f.base->getSize(gui::EGDS_MESSAGE_BOX_MIN_TEXT_HEIGHT), static_cast<s32>(c.height / 8));
        EXPECT_EQ(f.base->getSize(gui::EGDS_MESSAGE_BOX_MAX_TEXT_HEIGHT), static_cast<s32>(c.height / 2));
    }
    EXPECT_EQ(computeSkinSizes(640, 480).checkBoxWidth, 16);  // u = 554.3: button height 27
    EXPECT_EQ(computeSkinSizes(640, 480).tickSize, 21);       // 16 * 64 / 50 = 20, made odd

    // A new window size counts only after OnScreenChanged, and the text distance stays.
    SkinFixture f(core::dimension2d<u32>(1920, 1080));
    ASSERT_NE(f.device, nullptr);
    f.device->getVideoDriver()->OnResize(core::dimension2d<u32>(1280, 800));
    // The driver already has the new size, yet the skin still holds the width for 1920 x 1080.
    EXPECT_EQ(f.base->getSize(gui::EGDS_BUTTON_WIDTH), 182);
    f.skin->OnScreenChanged();
    EXPECT_EQ(f.base->getSize(gui::EGDS_BUTTON_WIDTH), 128);
    EXPECT_EQ(f.base->getSize(gui::EGDS_MESSAGE_BOX_MAX_TEXT_HEIGHT), 400);
    // A skin built at 1280 x 800 would have 5 here. The value from construction is kept.
    EXPECT_EQ(f.base->getSize(gui::EGDS_TEXT_DISTANCE_X), 7);
}

TEST(Skin, TransparencyReplacesOnlyTheAlphaOfEveryColour) {
    SkinFixture f(core::dimension2d<u32>(800, 600));
    ASSERT_NE(f.device, nullptr);
    video::SColor before[gui::EGDC_COUNT];
    // Read after construction, so these include the mode's colours: transparency works on the
    // current colours, while setGUIBrightness goes back to the engine's.
    for (s32 i = 0; i < gui::EGDC_COUNT; ++i) before[i] = f.base->getColor(static_cast<gui::EGUI_DEFAULT_COLOR>(i));
    f.skin->setGUITransparency(128);
    for (s32 i = 0; i < gui::EGDC_COUNT; ++i) {
        const video::SColor now = f.base->getColor(static_cast<gui::EGUI_DEFAULT_COLOR>(i));
        EXPECT_EQ(now.getAlpha(), 128u) << i;
        EXPECT_EQ(now.color & 0xFFFFFFu, before[i].color & 0xFFFFFFu) << i;
    }
}

TEST(Skin, BrightnessScalesTheColoursTheEngineSkinHadBeforeAnyMode) {
    SkinFixture f(core::dimension2d<u32>(800, 600), Skin::DARK);
    ASSERT_NE(f.device, nullptr);
    // Set before any brightness change, so that the alpha of 200 can be seen to survive it.
    f.skin->setGUITransparency(200);
    f.skin->setGUIBrightness(1.f);
    for (s32 i = 0; i < gui::EGDC_COUNT; ++i) {
        const video::SColor now = f.base->getColor(static_cast<gui::EGUI_DEFAULT_COLOR>(i));
        // Red, green and blue as the engine skin had them (the mode's colours are gone), alpha kept.
        EXPECT_EQ(now.color & 0xFFFFFFu, f.engineColors[i].color & 0xFFFFFFu) << i;
        EXPECT_EQ(now.getAlpha(), 200u) << i;
    }
    // Each call scales the stored engine colours and not the previous result, so factors don't
    // build up. Channels truncate: 255 * 0.5 = 127.5 becomes 127, the same as 255 / 2.
    f.skin->setGUIBrightness(0.5f);
    for (s32 i = 0; i < gui::EGDC_COUNT; ++i) {
        const video::SColor was = f.engineColors[i];
        const video::SColor now = f.base->getColor(static_cast<gui::EGUI_DEFAULT_COLOR>(i));
        EXPECT_EQ(now.getRed(), was.getRed() / 2) << i;
        EXPECT_EQ(now.getGreen(), was.getGreen() / 2) << i;
        EXPECT_EQ(now.getBlue(), was.getBlue() / 2) << i;
    }
    // Above 1 a channel wraps around instead of saturating (0x80 * 2.5 = 320 becomes 0x40).
    f.skin->setGUIBrightness(2.5f);
    bool wrapped = false;
    for (s32 i = 0; i < gui::EGDC_COUNT; ++i) {
        const video::SColor was = f.engineColors[i];
        const video::SColor now = f.base->getColor(static_cast<gui::EGUI_DEFAULT_COLOR>(i));
        const u32 red = static_cast<u32>(static_cast<float>(was.getRed()) * 2.5f);
        // The product is truncated and only its low eight bits remain: 255 * 2.5 = 637.5 gives
        // 637, and 637 - 512 = 125.
        EXPECT_EQ(now.getRed(), red & 0xFFu) << i;
        // Without one channel above 255, the masking would change nothing and the loop would prove
        // nothing about wrapping.
        wrapped = wrapped || red > 0xFF;
    }
    EXPECT_TRUE(wrapped) << "the engine skin has bright colours";
}

TEST(Skin, RegistersTheLayoutExtensionsUnderTheirIds) {
    SkinFixture f(core::dimension2d<u32>(1280, 800), Skin::DARK);
    ASSERT_NE(f.device, nullptr);
    // Position is the extension id. typeid of the dereferenced pointer compares the exact dynamic
    // type, so a derived class in any slot fails too.
    const std::type_info* expected[12] = {
        &typeid(IAggregatableSkinExtension), &typeid(ScrollBarSkinExtension),      &typeid(AggregateSkinExtension),
        &typeid(AggregateSkinExtension),     &typeid(AggregateSkinExtension),      &typeid(AggregateSkinExtension),
        &typeid(AggregateSkinExtension),     &typeid(AggregateSkinExtension),      &typeid(RectangularAggregation),
        &typeid(AggregateSkinExtension),     &typeid(ScrollBarImageSkinExtension), &typeid(ScrollBarImageSkinExtension),
    };
    for (unsigned int id = 0; id < 12; ++id) {
        ISkinExtension* extension = f.extension(id);
        ASSERT_NE(extension, nullptr) << id;
        EXPECT_EQ(typeid(*extension), *expected[id]) << id;
    }
    EXPECT_EQ(f.extension(12), nullptr);
    // The skin name is part of the key: id 0 exists, but only under "AggregatableSkin".
    EXPECT_EQ(f.skin->getExtension("OtherSkin", 0), nullptr);

    auto* plain = dynamic_cast<ScrollBarSkinExtension*>(f.extension(1));
    EXPECT_EQ(plain->getHandleColor().color, 0xFFFFFFFFu);
    EXPECT_EQ(plain->getTrackColor().color, 0xFFC4C6C9u);
    EXPECT_FLOAT_EQ(plain->getHandleLengthFactor(), 0.1f);
    EXPECT_FLOAT_EQ(plain->getMaxHandleShare(), 0.3f);
    auto* image = dynamic_cast<ScrollBarImageSkinExtension*>(f.extension(11));
    EXPECT_EQ(image->getHandleColor().color, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(image->getHandleLengthFactor(), 0.09f);
    EXPECT_FLOAT_EQ(image->getMaxHandleShare(), 0.3f);
    // The pane corners follow the screen: sqrt(1280 * 800) * 0.005.
    EXPECT_NEAR(dynamic_cast<AggregateSkinExtension*>(f.extension(9))->getCornerSize(), 5.06f, 0.01f);
}

TEST(Skin, ModeChangesReplaceOnlyTheModeDependentExtensions) {
    SkinFixture f(core::dimension2d<u32>(1280, 800), Skin::DARK);
    ASSERT_NE(f.device, nullptr);
    ISkinExtension* before[12];
    // These addresses serve for comparison only. Once a mode change has replaced an extension, its
    // old pointer must not be dereferenced.
    for (unsigned int id = 0; id < 12; ++id) before[id] = f.extension(id);

    struct Step {
        Skin::Mode mode;
        u32 handle, track;
    };
    for (const Step& step :
         {Step{Skin::MODERN_DARK, 0xFFDCB652, 0xFF434343}, Step{Skin::LIGHT, 0xFF7AB4FF, 0xFFFFFFFF}}) {
        SCOPED_TRACE(static_cast<int>(step.mode));
        f.skin->setMode(step.mode);
        // These entries in before are not updated, so both steps compare them with the objects
        // made at construction.
        for (unsigned int id : {0u, 1u, 8u, 9u, 11u}) EXPECT_EQ(f.extension(id), before[id]) << id;
        // A replacement is made while the one it replaces still lives, so the address differs.
        for (unsigned int id : {2u, 3u, 4u, 5u, 6u, 7u, 10u}) {
            EXPECT_NE(f.extension(id), before[id]) << id;
            // Remember the replacement, so that the next step must replace it again and not merely
            // differ from the first object.
            before[id] = f.extension(id);
        }
        auto* scrollBar = dynamic_cast<ScrollBarImageSkinExtension*>(f.extension(10));
        ASSERT_NE(scrollBar, nullptr);
        EXPECT_EQ(scrollBar->getHandleColor().color, step.handle);
        EXPECT_EQ(scrollBar->getTrackColor().color, step.track);
    }
}

TEST(Skin, FileBrowserIconsAndTexturesWithoutImagesAreNull) {
    SkinFixture f(core::dimension2d<u32>(800, 600));
    ASSERT_NE(f.device, nullptr);
    ASSERT_NE(f.skin->itemSelectIconSource, nullptr);
    EXPECT_EQ(f.skin->itemSelectIconSource->getFolderIcon(), nullptr);
    ButtonTexture* normal = f.skin->getButtonTexture("bNormal");
    // A missing picture still yields a ButtonTexture object. The null is one level down, in
    // getTexture(), so that is what a caller has to test.
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(normal->getTexture(), nullptr);
    // Drawing with missing pictures draws nothing and does not fail.
    f.skin->draw3DButtonPaneStandard(nullptr, core::rect<s32>(0, 0, 100, 40));
    f.skin->draw3DWindowBackground(nullptr, false, 0, core::rect<s32>(0, 0, 100, 40));
    f.skin->drawIcon(nullptr, gui::EGDI_CHECK_BOX_CHECKED, core::position2di(10, 10));
}

}  // namespace
