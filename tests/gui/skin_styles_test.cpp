// The skin's button styles and textures, and what its drawing takes from them, on the null device.
#include <IGUIButton.h>
#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IGUIStaticText.h>
#include <ILogger.h>
#include <IrrlichtDevice.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DrawerRecording.h"
#include "gui/Drawer2D.h"
#include "gui/Skin.h"
#include "TestPaths.h"

namespace {

using namespace irr;

// Remembers the colour and the place of every text drawn with it; every text has one size.
class RecordingFont : public gui::IGUIFont {
public:
    // The flags and the clip rectangle are dropped, so what is stored is the rectangle handed over
    // and not where glyphs would land. A test that needs the real place of the text works it out
    // from this rectangle and the size below. Entries are kept in call order, which lets tests
    // match them to elements by position.
    void draw(const core::stringw& text, const core::rect<s32>& position, video::SColor color, bool, bool,
              const core::rect<s32>*) override {
        drawn.push_back({std::wstring(text.c_str()), color.color, position});
    }
    // The answer doesn't depend on the text, so a test sets the width of a caption simply by
    // writing to size before the next draw.
    core::dimension2d<u32> getDimension(const wchar_t*) const override { return size; }
    s32 getCharacterFromPos(const wchar_t*, s32) const override { return 0; }
    void setKerningWidth(s32) override {}
    void setKerningHeight(s32) override {}
    s32 getKerningWidth(const wchar_t*, const wchar_t*) const override { return 0; }
    s32 getKerningHeight() const override { return 0; }
    void setInvisibleCharacters(const wchar_t*) override {}

    struct Text {
        std::wstring text;
        u32 colour;
        core::rect<s32> position;  // the rectangle the text is centred in
    };
    // Grows with each frame until a test clears it. Clear it before drawAll, or the counts and
    // indexes checked afterwards include older frames.
    std::vector<Text> drawn;
    core::dimension2d<u32> size{10, 10};
};

// Builds a device without output and installs the skin under test in its GUI environment, so that
// drawAll runs the skin's real drawing code. It owns the device, the drawer and one reference to
// the skin; env belongs to the device and needs no release.
struct StyleFixture {
    // mediaFolder empty: no pictures are found.
    explicit StyleFixture(Skin::Mode mode = Skin::MODERN_DARK, const std::string& mediaFolder = "")
        : device(createDevice(video::EDT_NULL, core::dimension2d<u32>(1280, 800))) {
        // A constructor can't end a test, so a failed device leaves env and skin null and each
        // test using the fixture asserts on device before it touches them. The destructor makes
        // the same check.
        if (!device) return;
        // Silences the engine, which would otherwise report pictures it fails to load from the
        // nonexistent folder.
        device->getLogger()->setLogLevel(ELL_NONE);
        env = device->getGUIEnvironment();
        Drawer2D::initStaticVars();
        drawer = std::make_unique<Drawer2D>(device);
        const std::string folder = mediaFolder.empty() ? std::string("/nonexistent-skin-folder") : mediaFolder;
        // The skin gets the drawer as a raw pointer, so the fixture has to keep the drawer alive
        // longer than the skin. The lambda captures folder by value because the local string ends
        // with this constructor, while the skin may look up names later, for instance after a
        // change of mode.
        skin = new Skin(
            env->createSkin(gui::EGST_WINDOWS_CLASSIC), device, drawer.get(),
            [folder](const std::string& name) { return folder + "/" + name; }, mode);
        env->setSkin(skin);
    }
    ~StyleFixture() {
        if (!device) return;
        // The environment holds its own reference to the installed skin. Putting the parent skin
        // back releases that one, and the drop that follows gives up the reference from new. The
        // parent must be fetched before that drop, while skin is still sure to exist.
        env->setSkin(skin->getParentSkin());
        skin->drop();
        // Reset by hand, because members are destroyed only after the destructor's body has run.
        // Left to that, the drawer would outlive the device it was built on.
        drawer.reset();
        device->drop();
    }
    IrrlichtDevice* device;
    gui::IGUIEnvironment* env = nullptr;
    std::unique_ptr<Drawer2D> drawer;
    Skin* skin = nullptr;
};

TEST(SkinStyles, TableOfEightyEntriesInItsOrder) {
    StyleFixture f;
    ASSERT_NE(f.device, nullptr);
    ASSERT_EQ(f.skin->getButtonStyleCount(), 80u);
    struct Case {
        const char* name;
        int index;
    };
    // A sample across the table, with gaps between the indexes. Elements choose their style by
    // using the index as their id, so inserting an entry in the middle would shift the look of
    // every later id. The last two rows show that an unknown name gives -1 and that upper and
    // lower case matter.
    const Case cases[] = {
        {"blueVis", 0},
        {"blueRow", 1},
        {"blueNormal", 2},
        {"mapmenu", 3},
        {"mapcenter", 11},
        {"mapbutton", 16},
        {"confirmation", 17},
        {"cancellation", 21},
        {"redRow", 22},
        {"magentaVis", 25},
        {"brownRow", 28},
        {"yellowVis", 29},
        {"yellowRow", 30},
        {"orangeRow", 32},
        {"cyanVis", 33},
        {"stdVis", 37},
        {"stdRow", 38},
        {"stdNormal", 40},
        {"menuNormal", 41},
        {"uu", 42},
        {"u", 43},
        {"dd", 44},
        {"r", 49},
        {"sensorsNormal", 50},
        {"helpNormal", 57},
        {"eyeNormal", 58},
        {"pitch_downNormal", 67},
        {"directNormal", 68},
        {"proc2Normal", 71},
        {"intermediateNormal", 72},
        {"directRow", 73},
        {"procStdRow", 75},
        {"menuStdRow", 77},
        {"binTransparent", 78},
        {"renameTransparent", 79},
        {"noSuchStyle", -1},
        {"stdnormal", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(f.skin->getButtonStyle(std::string(c.name)), c.index) << c.name;
}

TEST(SkinStyles, LooksPerMode) {
    StyleFixture f(Skin::DARK);
    ASSERT_NE(f.device, nullptr);
    struct Case {
        int index;
        Skin::Mode mode;
        ButtonStyle::Style kind;
        u32 colours[4];
        bool textColour;
        u32 text;
        // Left out in most rows and then zero. The turned styles share a picture with an unturned
        // one: "dd" at index 44 has the icon uu.png, just like "uu", and is told apart by its 180.
        float rotation = 0.f;
    };
    const Case cases[] = {
        {0, Skin::DARK, ButtonStyle::NINE_SLICE, {0xFF48A4FF, 0xFF48A4FF, 0xFF48A4FF, 0xFF48A4FF}, true, 0xFF000000},
        {0, Skin::LIGHT, ButtonStyle::NINE_SLICE, {0xFFDAE6FB, 0xFFDAE6FB, 0xFFDAE6FB, 0xFFDAE6FB}, false, 0},
        {1, Skin::LIGHT, ButtonStyle::STRETCHED, {0xFFFFFFFF, 0xFF6464FF, 0xFF6464FF, 0xFFFFFFFF}, true, 0xFF000000},
        {16, Skin::DARK, ButtonStyle::NINE_SLICE, {0, 0, 0, 0}, true, 0xFF434343},
        {15, Skin::DARK, ButtonStyle::NINE_SLICE, {0, 0, 0, 0}, false, 0},
        // The first yellow pair stays reachable by its index.
        {23, Skin::DARK, ButtonStyle::NINE_SLICE, {0xFFE3E336, 0xFFE3E336, 0xFFE3E336, 0xFFE3E336}, true, 0xFF000000},
        {29, Skin::DARK, ButtonStyle::NINE_SLICE, {0xFFFFFF00, 0xFFFFFF00, 0xFFFFFF00, 0xFFFFFF00}, true, 0xFF000000},
        {30, Skin::DARK, ButtonStyle::STRETCHED, {0xFFFFFFFF, 0xFFFFFF00, 0xFFFFFF00, 0xFFFFFFFF}, true, 0xFF000000},
        {38, Skin::DARK, ButtonStyle::STRETCHED, {0xFF2A4053, 0xFF2A4053, 0xFF2A4053, 0xFF2A4053}, true, 0xFFFFFFFF},
        {38,
         Skin::MODERN_DARK,
         ButtonStyle::GRADIENT,
         {0xFF434343, 0xFF434343, 0xFF3C3C3C, 0xFF3C3C3C},
         true,
         0xFFFFFFFF},
        {40, Skin::LIGHT, ButtonStyle::NINE_SLICE, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}, false, 0},
        {44, Skin::DARK, ButtonStyle::NINE_SLICE, {0xFF606060, 0xFF606060, 0xFF606060, 0xFF606060}, false, 0, 180.f},
        {47, Skin::DARK, ButtonStyle::NINE_SLICE, {0xFF606060, 0xFF606060, 0xFF606060, 0xFF606060}, false, 0, -90.f},
        {49, Skin::DARK, ButtonStyle::NINE_SLICE, {0xFF606060, 0xFF606060, 0xFF606060, 0xFF606060}, false, 0, 90.f},
        {50, Skin::MODERN_DARK, ButtonStyle::NINE_SLICE, {0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF}, false, 0},
        // Modern Dark replacements of the procedure buttons.
        {68, Skin::DARK, ButtonStyle::NINE_SLICE, {0xFFFF00FF, 0xFFFF00FF, 0xFFFF00FF, 0xFFFF00FF}, false, 0},
        {68, Skin::MODERN_DARK, ButtonStyle::NINE_SLICE, {0xFFA243CA, 0xFFA243CA, 0xFFA243CA, 0xFFA243CA}, false, 0},
        {72, Skin::LIGHT, ButtonStyle::NINE_SLICE, {0xFFFF00FF, 0xFFFF00FF, 0xFFFF00FF, 0xFFFF00FF}, true, 0xFF000000},
        {72, Skin::MODERN_DARK, ButtonStyle::NINE_SLICE, {0xFFA243CA, 0xFFA243CA, 0xFFA243CA, 0xFFA243CA}, false, 0},
        {75, Skin::MODERN_DARK, ButtonStyle::GRADIENT, {0xFF434343, 0xFF434343, 0xFF3C3C3C, 0xFF3C3C3C}, false, 0},
        {76, Skin::DARK, ButtonStyle::STRETCHED, {0xFFA9A9A9, 0xFFAF9240, 0xFFAF9240, 0xFFA9A9A9}, false, 0},
        {79, Skin::LIGHT, ButtonStyle::NINE_SLICE, {0x80808080, 0x80808080, 0x80808080, 0x80808080}, true, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " mode " << c.mode);
        // The mode goes first, since the same index can give a different look in each mode: 38 is
        // STRETCHED in Dark and GRADIENT in Modern Dark. The style is fetched anew after each
        // switch and not kept from the mode before.
        f.skin->setMode(c.mode);
        const ButtonStyle& style = f.skin->getButtonStyle(static_cast<unsigned int>(c.index));
        EXPECT_EQ(style.style, c.kind);
        ASSERT_TRUE(style.hasColors);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(style.colors[i].color, c.colours[i]) << i;
        EXPECT_EQ(style.hasTextColor, c.textColour);
        // Without the flag the style leaves the text to the skin's own colour, so the value of
        // textColor is not checked.
        if (c.textColour) {
            EXPECT_EQ(style.textColor.color, c.text);
        }
        EXPECT_FLOAT_EQ(style.rotation, c.rotation);
    }
}

TEST(SkinStyles, IconsOfTheStylesAreThePictures) {
    // The fixture gets the folder above media, so the skin's picture names have to bring the
    // "media/" part themselves. Only then do its textures sit in the cache under the paths this
    // test looks up.
    const std::string media = testpaths::sourceDir() + "/media/";
    StyleFixture f(Skin::DARK, testpaths::sourceDir());
    ASSERT_NE(f.device, nullptr);
    video::IVideoDriver* driver = f.device->getVideoDriver();
    // Two overloads work together here: the one taking a string gives the index, the one taking an
    // unsigned number gives the look in the current mode. The styles listed must exist, since -1
    // would turn into 4294967295 in the cast. The skin stays in the mode set here, which does no
    // harm as each case sets its own.
    auto iconOf = [&](const char* name, Skin::Mode mode) {
        f.skin->setMode(mode);
        return f.skin->getButtonStyle(static_cast<unsigned int>(f.skin->getButtonStyle(std::string(name)))).icon;
    };
    struct Case {
        const char* style;
        Skin::Mode mode;
        const char* file;  // null: no icon
    };
    for (const Case& c :
         {Case{"mapcenter", Skin::DARK, "centerbutton.png"}, Case{"menuNormal", Skin::LIGHT, "menu.png"},
          Case{"menuNormal", Skin::MODERN_DARK, "menu_white.png"}, Case{"dd", Skin::DARK, "uu.png"},
          Case{"l", Skin::DARK, "u.png"}, Case{"syncNormal", Skin::MODERN_DARK, "syncIconFlat.png"},
          Case{"proc2Normal", Skin::MODERN_DARK, "proc2_white.png"}, Case{"proc2Normal", Skin::LIGHT, "proc2.png"},
          Case{"intermediateNormal", Skin::MODERN_DARK, nullptr},
          Case{"menuStdRow", Skin::MODERN_DARK, "menu_white.png"}, Case{"stdNormal", Skin::DARK, nullptr}}) {
        SCOPED_TRACE(c.style);
        video::ITexture* icon = iconOf(c.style, c.mode);
        // Handled before the path is built, because adding a null pointer to a string is
        // undefined.
        if (!c.file) {
            EXPECT_EQ(icon, nullptr);
            continue;
        }
        // The engine caches textures by path: a picture that loaded is that very texture.
        if (!std::filesystem::exists(media + c.file)) continue;  // the picture is not there (yet)
        // findTexture only searches what is already loaded and never reads the disk. A result
        // therefore proves that the skin loaded this picture, and comparing pointers is enough to
        // show that the style uses it.
        video::ITexture* file = driver->findTexture((media + c.file).c_str());
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(icon, file);
    }
}

TEST(SkinStyles, AddingAndReplacingEntries) {
    StyleFixture f(Skin::LIGHT);
    ASSERT_NE(f.device, nullptr);
    const video::SColor red(0xFFFF0000), green(0xFF00FF00);
    const video::SColor reds[4] = {red, red, red, red};
    // The built-in table fills 0 to 79, so the first added entry gets 80, the count before the
    // call.
    EXPECT_EQ(f.skin->addButtonStyle("mine", ButtonStyle(ButtonStyle::GRADIENT, reds, nullptr, nullptr, 0.f)), 80);
    EXPECT_EQ(f.skin->getButtonStyleCount(), 81u);
    EXPECT_EQ(f.skin->getButtonStyle("mine"), 80);

    // A known name: only that mode's look changes, the index stays.
    const video::SColor greens[4] = {green, green, green, green};
    EXPECT_EQ(f.skin->setButtonStyleForMode("mine", Skin::DARK,
                                            ButtonStyle(ButtonStyle::NINE_SLICE, greens, nullptr, &red, 0.f)),
              80);
    EXPECT_EQ(f.skin->getButtonStyleCount(), 81u);
    // The skin is still in Light, so this is the look first added. The green one was stored for
    // Dark and shows only after the switch below.
    EXPECT_EQ(f.skin->getButtonStyle(80u).style, ButtonStyle::GRADIENT);
    f.skin->setMode(Skin::DARK);
    EXPECT_EQ(f.skin->getButtonStyle(80u).colors[0], green);
    EXPECT_EQ(f.skin->getButtonStyle(80u).textColor, red);

    // An unknown name: a new entry with the look in all three modes.
    EXPECT_EQ(f.skin->setButtonStyleForMode("other", Skin::LIGHT, ButtonStyle()), 81);
    for (Skin::Mode m : {Skin::DARK, Skin::LIGHT, Skin::MODERN_DARK}) {
        f.skin->setMode(m);
        EXPECT_FALSE(f.skin->getButtonStyle(81u).hasColors);
    }

    // A name added again points at the new entry; the old one keeps its index.
    EXPECT_EQ(f.skin->addButtonStyle("mine", ButtonStyle()), 82);
    EXPECT_EQ(f.skin->getButtonStyle("mine"), 82);
    f.skin->setMode(Skin::DARK);
    // Reached by number, the older entry still has its Dark look, so elements that carry the id 80
    // are not affected when the name moves to 82.
    EXPECT_EQ(f.skin->getButtonStyle(80u).colors[0], green);
}

TEST(SkinStyles, ButtonTexturesByName) {
    StyleFixture f;
    ASSERT_NE(f.device, nullptr);
    struct Case {
        const char* name;
        float share, maxShare;
    };
    // The fixture has no pictures here, so the entries and their shares must exist even when
    // nothing could be loaded. The share limits a corner by the pane and maxShare limits it by the
    // screen; nineSliceCornerSize takes both and the smaller result wins.
    for (const Case& c :
         {Case{"bNormal", 0.164f, 0.164f}, Case{"sunkenPane", 0.33f, 0.01f}, Case{"guiRectangle", 0.4f, 0.015f},
          Case{"sunkenPaneModern", 0.24f, 0.01f}, Case{"windowBgRound", 0.12f, 0.025f},
          Case{"windowShadow", 0.4f, 0.1f}, Case{"pfdRect", 0.3f, 0.05f}, Case{"label3DBg", 0.1f, 0.05f},
          Case{"drawing", 0.22f, 0.05f}}) {
        ButtonTexture* texture = f.skin->getButtonTexture(c.name);
        ASSERT_NE(texture, nullptr) << c.name;
        EXPECT_FLOAT_EQ(texture->getCornerShare(), c.share) << c.name;
        EXPECT_FLOAT_EQ(texture->getMaxCornerShare(), c.maxShare) << c.name;
    }
    // An unknown name gives null and not some default, so callers have to check before using the
    // result.
    EXPECT_EQ(f.skin->getButtonTexture("button"), nullptr);
}

TEST(SkinGeometry, NineSliceCorners) {
    const core::dimension2d<u32> screen(1280, 800);
    // 800 * 0.164 = 131.2 at most; 50 * 0.164 = 8.2 -> 8.
    EXPECT_EQ(nineSliceCornerSize(core::rect<s32>(0, 0, 200, 50), screen, 0.164f, 0.164f), 8);
    // A large window: 0.4 * 700 = 280 is cut to 800 * 0.1 = 80.
    EXPECT_EQ(nineSliceCornerSize(core::rect<s32>(0, 0, 1000, 700), screen, 0.4f, 0.1f), 80);
    // Halves round away from zero: 0.5 * 5 = 2.5 -> 3.
    EXPECT_EQ(nineSliceCornerSize(core::rect<s32>(0, 0, 5, 5), screen, 0.5f, 1.f), 3);
    EXPECT_EQ(roundSkinPixels(-2.5f), -3);
    EXPECT_EQ(roundSkinPixels(2.49f), 2);
    // The window shadow: a corner of 80 reaches 80 / 0.4 * 0.063477 = 12.7 -> 12 pixels out.
    EXPECT_EQ(skinWindowShadowDepth(core::rect<s32>(0, 0, 1000, 700), screen), 12);
    // The corner is 0.4 * 50 = 20, below the limit of 80, and 20 / 0.4 * 0.063477 = 3.17 gives 3.
    EXPECT_EQ(skinWindowShadowDepth(core::rect<s32>(0, 0, 100, 50), screen), 3);  // corner 20
}

TEST(SkinGeometry, IconsKeepTheirProportionInsideThePane) {
    const core::rect<s32> pane(0, 0, 108, 48);
    const core::dimension2d<u32> icon(32, 16);
    // With 4 pixels left free on each side, 100 x 40 remain. The scale is the smaller of 100 / 32
    // and 40 / 16, so 2.5, which makes the icon 80 x 40 and puts its left edge at (108 - 80) / 2 =
    // 14.
    EXPECT_EQ(skinIconRect(pane, icon, false), core::rect<s32>(14, 4, 94, 44));
    // The flag moves the whole icon one pixel right and down without changing its size.
    EXPECT_EQ(skinIconRect(pane, icon, true), core::rect<s32>(15, 5, 95, 45));
    // A tall icon on a wide pane is centred across.
    EXPECT_EQ(skinIconRect(core::rect<s32>(0, 0, 48, 108), icon, false), core::rect<s32>(4, 44, 44, 64));
}

TEST(SkinGeometry, PaneTint) {
    StyleFixture f(Skin::DARK);
    ASSERT_NE(f.device, nullptr);
    const ButtonStyle& standard = f.skin->getButtonStyle(40u);
    EXPECT_EQ(skinPaneTint(standard, true, false).color, 0xFF606060u);
    // With both flags false each colour channel is halved, 0x60 to 0x30, while alpha stays at
    // 0xFF.
    EXPECT_EQ(skinPaneTint(standard, false, false).color, 0xFF303030u);
    EXPECT_EQ(skinPaneTint(standard, false, true).color, 0xFF606060u) << "pressed panes are never darkened";
    // A style without colours counts as white. Halving 0xFF gives 127.5, which ends up as 0x80, so
    // the half is rounded up.
    const ButtonStyle plain;
    EXPECT_EQ(skinPaneTint(plain, true, false).color, 0xFFFFFFFFu);
    EXPECT_EQ(skinPaneTint(plain, false, false).color, 0xFF808080u);
    // Alpha is kept when halving.
    const video::SColor half(0x80808080);
    const video::SColor halves[4] = {half, half, half, half};
    EXPECT_EQ(skinPaneTint(ButtonStyle(ButtonStyle::NINE_SLICE, halves, nullptr, nullptr, 0.f), false, false).color,
              0x80404040u);
}

// The element's id picks the style: an engine button's text takes the style's text colour.
TEST(SkinStyles, ButtonTextColourFollowsTheStyleOfTheId) {
    StyleFixture f(Skin::DARK);
    ASSERT_NE(f.device, nullptr);
    RecordingFont* font = new RecordingFont;
    f.skin->setFont(font, gui::EGDF_BUTTON);
    f.skin->setFont(font, gui::EGDF_DEFAULT);
    // Gives up the reference from new. The test goes on using the pointer, which relies on the
    // skin holding the font until the fixture is torn down.
    font->drop();
    // Give the default style a text colour of its own, to see where ids fall back to it.
    const video::SColor marker(0xFF123456);
    // A copy, changed and then stored for Dark alone. In Light "stdNormal" keeps having no text
    // colour, so the fallback rows expect the marker in Dark and black in Light.
    ButtonStyle standard = f.skin->getButtonStyle(40u);
    standard.textColor = marker;
    standard.hasTextColor = true;
    f.skin->setButtonStyleForMode("stdNormal", Skin::DARK, standard);

    struct Case {
        s32 id;
        const wchar_t* text;
        u32 dark, light;
    };
    // Valid ids run from 0 to 79. Both -1, the id of an element that was given none, and numbers
    // from 80 on take the look of "stdNormal"; 80 is the first one outside the table.
    const Case cases[] = {
        {0, L"blueVis", 0xFF000000, 0xFF000000},  // Light has no text colour: the skin's black
        {37, L"stdVis", 0xFFFFFFFF, 0xFF000000},       {16, L"mapbutton", 0xFF434343, 0xFF434343},
        {23, L"first yellow", 0xFF000000, 0xFF000000}, {40, L"stdNormal", 0xFF123456, 0xFF000000},
        {-1, L"no id", 0xFF123456, 0xFF000000},        {80, L"past the table", 0xFF123456, 0xFF000000},
        {1000, L"far past", 0xFF123456, 0xFF000000},
    };
    gui::IGUIElement* root = f.env->getRootGUIElement();
    // All are children of the root, which draws them in the order they were added. The checks
    // below count on that when they pair drawn[i] with cases[i]. That the buttons cover each other
    // doesn't matter, as only the recorded texts are looked at.
    for (const Case& c : cases) f.env->addButton(core::rect<s32>(0, 0, 100, 40), root, c.id, c.text);
    // A button without text, then a static text: the text keeps the skin's colour.
    f.env->addButton(core::rect<s32>(0, 0, 100, 40), root, 0, L"");
    f.env->addStaticText(L"static", core::rect<s32>(0, 50, 100, 90), false, false, root, -1);
    gui::IGUIButton* disabled = f.env->addButton(core::rect<s32>(0, 0, 100, 40), root, 37, L"disabled");
    disabled->setEnabled(false);

    // Dark comes twice to show that nothing from the Light pass sticks to the skin or to the
    // buttons.
    for (Skin::Mode mode : {Skin::DARK, Skin::LIGHT, Skin::DARK}) {
        SCOPED_TRACE(static_cast<int>(mode));
        f.skin->setMode(mode);
        font->drawn.clear();
        f.env->drawAll();
        // The two extra texts are the static one and the disabled button's. The button with the
        // empty caption adds no record; if it did, every index after the cases would be off by
        // one.
        ASSERT_EQ(font->drawn.size(), std::size(cases) + 2);
        for (size_t i = 0; i < std::size(cases); ++i) {
            EXPECT_EQ(font->drawn[i].text, cases[i].text);
            EXPECT_EQ(font->drawn[i].colour, mode == Skin::DARK ? cases[i].dark : cases[i].light) << i;
        }
        EXPECT_EQ(font->drawn[std::size(cases)].text, L"static");
        EXPECT_EQ(font->drawn[std::size(cases)].colour, f.skin->getParentSkin()->getColor(gui::EGDC_BUTTON_TEXT).color);
        // Style 37 has a text colour of its own in Dark, white, so this also shows that being
        // disabled outweighs the style.
        EXPECT_EQ(font->drawn.back().colour, 0xFF808080u) << "disabled buttons write in grey";
    }
}

// An icon style's button with a text (the procedures window's "Direct To"): the icon stands
// beside the text, left of it, where the engine centres the text; a text that leaves no room gets
// no icon, and a button without a text keeps its icon in the middle.
TEST(SkinStyles, IconBesideTheTextNeverOverIt) {
    StyleFixture f(Skin::MODERN_DARK, testpaths::sourceDir());
    ASSERT_NE(f.device, nullptr);
    RecordingFont* font = new RecordingFont;
    f.skin->setFont(font, gui::EGDF_BUTTON);
    f.skin->setFont(font, gui::EGDF_DEFAULT);
    font->drop();
    const s32 style = f.skin->getButtonStyle(std::string("directNormal"));
    video::ITexture* icon = f.skin->getButtonStyle(static_cast<unsigned int>(style)).icon;
    // Unlike the icon test above, this one can't skip a missing picture: without an icon there is
    // nothing to place.
    ASSERT_NE(icon, nullptr);
    struct Case {
        const wchar_t* text;
        u32 textWidth;
        bool iconDrawn;
    };
    // 230 x 79: the button on a 1280 x 720 screen (18 and 11 hundredths of it).
    const core::rect<s32> place(13, 634, 243, 713);
    // A caption of 92 leaves (230 - 92) / 2 = 69 pixels on its left, enough for an icon. One of
    // 200 leaves 15, less than the width of more than 26 asked for below, so the icon has to go.
    for (const Case& c : {Case{L"Direct To", 92, true}, Case{L"Direct To", 200, false}, Case{L"", 0, true}}) {
        SCOPED_TRACE(c.textWidth);
        font->size = core::dimension2d<u32>(c.textWidth, 24);
        font->drawn.clear();
        // The style's index serves as the button's id, which is how the skin finds the icon.
        gui::IGUIButton* button = f.env->addButton(place, f.env->getRootGUIElement(), style, c.text);
        DrawerRecording drawn;
        f.env->drawAll();
        // Taken out right after the frame, so that the next case draws its own button alone and
        // the count of one text below holds. The root may have held the last reference, so button
        // must not be used from here on.
        button->remove();
        const Drawer2DCall* iconDraw = nullptr;
        // The icon is recognised by its texture, since the same frame also draws the pane and
        // perhaps other parts. If it were drawn more than once, the last call would be the one
        // checked.
        for (const Drawer2DCall& call : drawn.draws)
            if (call.texture == icon) iconDraw = &call;
        ASSERT_EQ(iconDraw != nullptr, c.iconDrawn);
        if (iconDraw == nullptr) continue;
        const core::rect<s32> iconRect(static_cast<s32>(iconDraw->pos.X), static_cast<s32>(iconDraw->pos.Y),
                                       static_cast<s32>(iconDraw->pos.X + iconDraw->size.Width),
                                       static_cast<s32>(iconDraw->pos.Y + iconDraw->size.Height));
        // Points on the edge count as inside, so an icon may touch the border of the button but
        // not cross it.
        EXPECT_TRUE(place.isPointInside(iconRect.UpperLeftCorner) && place.isPointInside(iconRect.LowerRightCorner));
        EXPECT_GT(iconRect.getWidth(), place.getHeight() / 3) << "too small to be made out";
        if (*c.text == 0) {
            EXPECT_EQ(iconRect.getCenter().X, place.getCenter().X);
            continue;
        }
        ASSERT_EQ(font->drawn.size(), 1u);
        // Where the engine writes the text, centred in the rectangle it hands the font.
        const core::rect<s32>& to = font->drawn[0].position;
        // textWidth is unsigned. Without the cast the subtraction would be unsigned too, and a
        // text wider than its rectangle would wrap to a huge number in place of a negative offset.
        // If the font is handed the whole button, a width of 92 gives 13 + 69 = 82.
        const s32 textLeft = to.UpperLeftCorner.X + (to.getWidth() - static_cast<s32>(c.textWidth)) / 2;
        EXPECT_LT(iconRect.LowerRightCorner.X, textLeft) << "the icon reaches into the text";
    }
}

}  // namespace
