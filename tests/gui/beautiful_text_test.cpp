// The layout text element: its glyph mesh and when it is rebuilt, the registry of texts that
// follow the skin's standard colour, and drawing on the null device; where its glyphs land with
// the real distance-field font on an OpenGL window (Xvfb).
#include <IGUIEnvironment.h>
#include <ILogger.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "gui/BMFontLoader.h"
#include "gui/BeautifulGUIText.h"
#include "gui/Drawer2D.h"
#include "gui/FlexibleFont.h"
#include "gui/FlexibleFontManager.h"
#include "GLTestWindow.h"
#include "gui/Skin.h"
#include "TestFonts.h"
#include "TestPaths.h"

namespace beautiful_text_test {

using namespace irr;

namespace {

// Builds a glyph by hand, with no description file or page image behind it. The numbers shape the
// mesh, and the texture rectangle is simply the whole unit square.
IFontLoader::FontCharacter glyph(u32 width, u32 height, s32 xoffset, s32 yoffset, u32 xadvance) {
    IFontLoader::FontCharacter g;
    g.width = width;
    g.height = height;
    g.xoffset = xoffset;
    g.yoffset = yoffset;
    g.xadvance = xadvance;
    g.texCoords = core::rect<f32>(0.f, 0.f, 1.f, 1.f);
    return g;
}

// Line height 40, base 32; A advances 10, B 11.
void defineFont(FlexibleFont* font, u32 advanceOfA) {
    IFontLoader::Font& d = font->getFontDefintion();
    d.lineHeight = 40;
    d.base = 32;
    d.characters['A'] = glyph(8, 20, 0, 4, advanceOfA);
    // The offset of 1 makes a B start one unit right of the pen, so tests can tell the pen
    // position from the glyph's left edge. "AB" measures 10 + 11 = 21 wide with the default
    // advance of A.
    d.characters['B'] = glyph(9, 20, 1, 4, 11);
}

// A child that counts how often it is drawn.
class CountingChild : public gui::IGUIElement {
public:
    // The base constructor hands the element to its parent, which takes a reference of its own.
    // Once the creating reference is dropped, the pointer a test keeps is valid just as long as
    // the parent keeps the child.
    CountingChild(gui::IGUIEnvironment* environment, gui::IGUIElement* parent)
        : gui::IGUIElement(gui::EGUIET_ELEMENT, environment, parent, -1, core::rect<s32>(0, 0, 5, 5)) {
        drop();  // the parent owns it
    }
    void draw() override { ++draws; }
    int draws = 0;
};

// The application's skin on the null device with a small synthetic distance-field font as its
// default font.
class BeautifulText : public testing::Test {
protected:
    // The order matters: the drawer must exist before the skin that receives its raw pointer, and
    // the skin's font must be set before a test builds a text, since texts build their mesh on
    // construction. A failed assertion here skips the test body, but TearDown still runs.
    void SetUp() override {
        ASSERT_NE(device, nullptr);
        device->getLogger()->setLogLevel(ELL_NONE);
        env = device->getGUIEnvironment();
        Drawer2D::initStaticVars();
        drawer = std::make_unique<Drawer2D>(device);
        // The skin wraps the engine's classic skin, which TearDown gives back to the environment.
        // The name function points into a folder that is not meant to exist, so results do not
        // depend on skin files.
        skin = new Skin(
            env->createSkin(gui::EGST_WINDOWS_CLASSIC), device, drawer.get(),
            [](const std::string& name) { return "/nonexistent-skin-folder/" + name; }, Skin::MODERN_DARK);
        env->setSkin(skin);
        manager = new FlexibleFontManager(device);
        font = new FlexibleFont(manager);
        defineFont(font, 10);
        skin->setFont(font);
    }
    // Goes from users to used: the elements are cleared first, then the skin is replaced and
    // dropped while the drawer it points to still exists. The device goes last because the font
    // manager and the drawer were made from it. The null check covers a SetUp that stopped at its
    // first assertion.
    void TearDown() override {
        if (!device) return;
        env->clear();
        env->setSkin(skin->getParentSkin());
        skin->drop();
        font->drop();
        manager->drop();
        drawer.reset();
        device->drop();
    }

    // Uses the constructor without a colour, which makes the text follow the skin's button text
    // colour. The parent argument is null, so the text hangs under the root element, which owns
    // it; tests do not drop the pointer they get.
    BeautifulGUIText* standardText(const wchar_t* text, bool hcenter = false) {
        return new BeautifulGUIText(text, 0.f, nullptr, hcenter, false, env, 1.f, -1, 1.f, nullptr, nullptr,
                                    core::rect<s32>(10, 10, 210, 60));
    }
    BeautifulGUIText* ownText(const wchar_t* text, video::SColor colour, bool hcenter = false,
                              core::matrix4* matrix = nullptr, float textScale = 1.f) {
        return new BeautifulGUIText(text, colour, 0.f, matrix, hcenter, false, env, 1.f, -1, textScale, nullptr,
                                    nullptr, core::rect<s32>(10, 10, 210, 60));
    }
    // Primitives the driver was given while fn ran, as one frame.
    u32 primitives(const std::function<void()>& fn) {
        video::IVideoDriver* driver = device->getVideoDriver();
        driver->beginScene(false, false);
        fn();
        driver->endScene();
        return driver->getPrimitiveCountDrawn(0);
    }
    // Looks at the first vertex alone, so the text needs at least one glyph in its mesh.
    static video::SColor colourOf(BeautifulGUIText* text) { return text->getMeshBuffer()->Vertices[0].Color; }
    static u32 vertices(BeautifulGUIText* text) { return text->getMeshBuffer()->getVertexCount(); }

    // Created while the fixture object is constructed, so it is there before SetUp runs. The null
    // driver needs no window or display.
    IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2d<u32>(800, 600));
    gui::IGUIEnvironment* env = nullptr;
    std::unique_ptr<Drawer2D> drawer;
    Skin* skin = nullptr;
    FlexibleFontManager* manager = nullptr;
    FlexibleFont* font = nullptr;
};

// A standard-colour text that counts its recolourings and may run a task when recoloured.
class ObservedText : public BeautifulGUIText {
public:
    ObservedText(gui::IGUIEnvironment* environment, int* recolourings)
        : BeautifulGUIText(L"AB", 0.f, nullptr, false, false, environment, 1.f, -1, 1.f, nullptr, nullptr,
                           core::rect<s32>(0, 0, 100, 50)),
          counter(recolourings) {}
    // While the base constructor runs, a virtual call cannot reach this override, so the initial
    // colouring is not counted and a new text starts with a count of zero. The base call comes
    // before the task, so this text already has its new colour when the task destroys or creates
    // others.
    void setColor(video::SColor colour) override {
        ++*counter;
        BeautifulGUIText::setColor(colour);
        if (onRecolour) {
            // The task is moved into a local before it runs, so its captures do not live in an
            // element whose neighbours it is taking apart.
            auto task = std::move(onRecolour);
            task();
        }
    }
    int* counter;
    std::function<void()> onRecolour;
};

TEST_F(BeautifulText, StandardColourTextsFollowTheSkinAndOwnColoursStay) {
    const video::SColor own(0xFF123456);
    BeautifulGUIText* standard = standardText(L"AB");
    BeautifulGUIText* fixed = ownText(L"AB", own);
    EXPECT_EQ(colourOf(standard), skin->getColor(gui::EGDC_BUTTON_TEXT));
    EXPECT_EQ(colourOf(fixed), own);

    skin->setMode(Skin::LIGHT);
    const video::SColor light = skin->getColor(gui::EGDC_BUTTON_TEXT);
    // Without this guard the test could pass although nothing was recoloured, if the light mode
    // used plain white for its texts.
    ASSERT_NE(light, video::SColor(0xFFFFFFFF)) << "the light mode must change the colour for this test";
    EXPECT_EQ(standard->getColor(), light);
    for (u32 i = 0; i < vertices(standard); ++i) EXPECT_EQ(standard->getMeshBuffer()->Vertices[i].Color, light);
    EXPECT_EQ(colourOf(fixed), own);
}

TEST_F(BeautifulText, DestroyedTextLeavesTheRegistry) {
    int recolourings = 0;
    auto* text = new ObservedText(env, &recolourings);
    skin->setMode(Skin::LIGHT);
    EXPECT_EQ(recolourings, 1);
    text->remove();  // the root held the only reference
    skin->setMode(Skin::DARK);
    // The counter lives in the test, not in the text, so it can still be read after the text is
    // gone. A second recolouring would have raised it to 2.
    EXPECT_EQ(recolourings, 1);
}

TEST_F(BeautifulText, RecolouringSurvivesTextsDestroyedAndCreatedOnTheWay) {
    int recolourings = 0;
    auto* first = new ObservedText(env, &recolourings);
    auto* second = new ObservedText(env, &recolourings);
    BeautifulGUIText* created = nullptr;
    // Whichever is recoloured first destroys the other and creates a new text.
    first->onRecolour = [&] {
        second->remove();
        created = standardText(L"A");
    };
    second->onRecolour = [&] {
        first->remove();
        created = standardText(L"A");
    };
    const video::SColor colour(0xFF00FF00);
    skin->setColor(gui::EGDC_BUTTON_TEXT, colour);
    EXPECT_EQ(recolourings, 1) << "the destroyed text was skipped";
    ASSERT_NE(created, nullptr);
    // The new text is a plain one and does not count. It must show the new colour whether it reads
    // it from the skin while being built or is reached by the pass still running.
    EXPECT_EQ(colourOf(created), colour) << "a text made during the change has the new colour";
}

TEST_F(BeautifulText, MeshIsKeptUntilTextColourShearCentringOrFontChange) {
    BeautifulGUIText* text = ownText(L"AB", video::SColor(0xFFFF0000));
    // Four vertices for each glyph, so two glyphs give 8. The width is the sum of the advances, 10
    // + 11 = 21, and the height is one line of 40.
    EXPECT_EQ(vertices(text), 8u);
    EXPECT_EQ(text->getTextSize(), core::dimension2d<u32>(21, 40));

    text->setText(L"ABBA");
    EXPECT_EQ(vertices(text), 8u) << "rebuilt only by the next draw";
    text->draw();
    EXPECT_EQ(vertices(text), 16u);
    // The advances of A, B, B and A add up to 10 + 11 + 11 + 10 = 42; it is still one line.
    EXPECT_EQ(text->getTextSize(), core::dimension2d<u32>(42, 40));

    // A marked vertex shows whether the mesh was rebuilt.
    const video::SColor marker(0x01020304);
    text->getMeshBuffer()->Vertices[0].Color = marker;
    // The scale is applied while drawing and the vertices stay in font units, which is why a
    // changed scale can leave the mesh alone.
    font->setDefaultScale(core::vector2df(3.f, 3.f));
    text->draw();
    text->draw();
    EXPECT_EQ(colourOf(text), marker) << "scaling does not rebuild";

    // The colour case has to come first: the two cases after it expect the green it sets. In each
    // case the mesh is rebuilt inside the setter, without a draw, unlike after setText.
    const struct {
        const char* what;
        std::function<void()> change;
    } rebuilders[] = {
        {"colour", [&] { text->setColor(video::SColor(0xFF00FF00)); }},
        {"shear", [&] { text->setItalicGradient(0.25f); }},
        {"centring", [&] { text->setCenter(true, true); }},
    };
    for (const auto& r : rebuilders) {
        SCOPED_TRACE(r.what);
        text->getMeshBuffer()->Vertices[0].Color = marker;
        r.change();
        EXPECT_NE(colourOf(text), marker) << "rebuilt at once";
        EXPECT_EQ(colourOf(text), video::SColor(0xFF00FF00));
        EXPECT_EQ(vertices(text), 16u);
    }
}

TEST_F(BeautifulText, NextDrawFollowsAReplacedSkinFontAndLetsTheOldOneGo) {
    BeautifulGUIText* text = ownText(L"AA", video::SColor(0xFFFF0000));
    EXPECT_EQ(text->getTextSize().Width, 20u);
    FlexibleFont* wider = new FlexibleFont(manager);
    defineFont(wider, 30);
    skin->setFont(wider);
    wider->drop();  // the skin keeps it
    // The skin has let go of the old font, but the text holds its own reference until it notices
    // the change. That keeps the font valid for a text that has not been drawn since.
    EXPECT_EQ(font->getReferenceCount(), 2) << "ours and the text's";
    text->draw();
    EXPECT_EQ(text->getTextSize().Width, 60u);
    // Vertex 4 is the first corner of the second glyph. With an advance of 30 and an offset of 0
    // for A it lies at 30, and the width becomes 30 + 30 = 60.
    EXPECT_FLOAT_EQ(text->getMeshBuffer()->Vertices[4].Pos.X, 30.f) << "second glyph at the new advance";
    EXPECT_EQ(font->getReferenceCount(), 1);
}

struct LineCase {
    bool hcenter;
    f32 firstLineLeft;  // left edge of the A on the first line
};

TEST_F(BeautifulText, CentredLinesAreCentredOnTheWidestLine) {
    // "A" is 10 wide, "BBB" 33: the short line moves right by (33 - 10) / 2 = 11, whole units.
    for (const LineCase& c : {LineCase{false, 0.f}, LineCase{true, 11.f}}) {
        SCOPED_TRACE(c.hcenter ? "centred" : "left");
        BeautifulGUIText* text = ownText(L"A\nBBB", video::SColor(0xFFFFFFFF), c.hcenter);
        const scene::CMeshBuffer<video::S3DVertex>* mesh = text->getMeshBuffer();
        // The line feed adds no vertices: one A and three B make four glyphs, or 16 vertices.
        // Vertex 5 belongs to the first B, which sits at 1 because of its offset.
        ASSERT_EQ(mesh->getVertexCount(), 16u);
        EXPECT_FLOAT_EQ(mesh->Vertices[1].Pos.X, c.firstLineLeft);  // lower-left corner, unsheared
        EXPECT_FLOAT_EQ(mesh->Vertices[5].Pos.X, 1.f) << "the widest line stays";
    }
    BeautifulGUIText* later = ownText(L"A\nBBB", video::SColor(0xFFFFFFFF), false);
    // Centring set afterwards must move the short line just as the constructor argument does.
    later->setCenter(true, false);
    EXPECT_FLOAT_EQ(later->getMeshBuffer()->Vertices[1].Pos.X, 11.f);
}

TEST_F(BeautifulText, MatrixIsCopiedAndShearAppliedToTheGlyphs) {
    core::matrix4 shift;
    shift.setTranslation(core::vector3df(100.f, 7.f, 0.f));
    BeautifulGUIText* text = ownText(L"A", video::SColor(0xFFFFFFFF), false, &shift);
    shift.setTranslation(core::vector3df(-500.f, 0.f, 0.f));  // only read at construction
    text->setItalicGradient(0.5f);
    const scene::CMeshBuffer<video::S3DVertex>* mesh = text->getMeshBuffer();
    ASSERT_EQ(mesh->getVertexCount(), 4u);
    // The shear moves the top edge by 0.5 times the height of 20, so the corner lies at 100 + 10 =
    // 110. Its Y is the shift of 7 plus the offset of 4. The lower corner does not lean and stays
    // at 100.
    EXPECT_FLOAT_EQ(mesh->Vertices[0].Pos.X, 110.f) << "top-left leans by half the glyph height";
    EXPECT_FLOAT_EQ(mesh->Vertices[0].Pos.Y, 11.f);
    EXPECT_FLOAT_EQ(mesh->Vertices[1].Pos.X, 100.f);
}

TEST_F(BeautifulText, NullTextIsEmpty) {
    BeautifulGUIText* text = ownText(nullptr, video::SColor(0xFFFFFFFF));
    EXPECT_STREQ(text->getText(), L"");
    EXPECT_EQ(vertices(text), 0u);
    EXPECT_EQ(primitives([&] { text->draw(); }), 0u);
    text->setText(L"A");
    text->draw();
    EXPECT_EQ(vertices(text), 4u);
    text->setText(nullptr);
    // setText leaves the old mesh in place, so this draw is what empties it; the count of 0 below
    // depends on it.
    text->draw();
    EXPECT_STREQ(text->getText(), L"");
    EXPECT_EQ(vertices(text), 0u);
    EXPECT_STREQ(text->getName(), "BeautifulGUIText");
}

TEST_F(BeautifulText, DrawsTheCachedMeshThenChildrenAndRestoresTheFontScale) {
    font->setDefaultScale(core::vector2df(2.f, 2.f));
    BeautifulGUIText* text = ownText(L"AB", video::SColor(0xFFFFFFFF), false, nullptr, 0.5f);
    auto* child = new CountingChild(env, text);
    EXPECT_EQ(primitives([&] { text->draw(); }), 4u) << "two glyph quads";
    EXPECT_EQ(child->draws, 1);
    // The font is shared by other users, so the scale a text sets for its own drawing must not
    // stay behind.
    EXPECT_EQ(font->getDefaultScale(), core::vector2df(2.f, 2.f));

    text->setVisible(false);
    EXPECT_EQ(primitives([&] { text->draw(); }), 0u);
    // The count stays at 1: a hidden text draws neither its glyphs nor its children.
    EXPECT_EQ(child->draws, 1);
}

TEST_F(BeautifulText, WithoutADistanceFieldFontOnlyTheTextIsMissing) {
    // The built-in font is not a distance-field font, so the text has no glyph metrics to build
    // from. Children must be drawn all the same, and the first draw after the proper font returns
    // builds the missing mesh.
    skin->setFont(env->getBuiltInFont());
    BeautifulGUIText* text = ownText(L"AB", video::SColor(0xFFFFFFFF));
    auto* child = new CountingChild(env, text);
    EXPECT_EQ(vertices(text), 0u);
    EXPECT_EQ(primitives([&] { text->draw(); }), 0u);
    EXPECT_EQ(child->draws, 1);
    skin->setFont(font);
    EXPECT_EQ(primitives([&] { text->draw(); }), 4u);
    EXPECT_EQ(vertices(text), 8u);
}

TEST(BeautifulTextLifetime, TextsStillAliveWhenTheDeviceGoes) {
    IrrlichtDevice* device = createDevice(video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    gui::IGUIEnvironment* env = device->getGUIEnvironment();
    FlexibleFontManager* manager = new FlexibleFontManager(device);
    FlexibleFont* font = new FlexibleFont(manager);
    defineFont(font, 10);
    env->getSkin()->setFont(font);
    font->drop();
    new BeautifulGUIText(L"AB", 0.f, nullptr, false, false, env, 1.f, -1, 1.f, nullptr, nullptr,
                         core::rect<s32>(0, 0, 100, 40));
    manager->drop();
    device->drop();  // the text goes with the environment
    // Nothing is compared here. The call walks the registry after the environment took the text
    // with it, and the test passes if no destroyed text is touched.
    setAllBeautifulTextStandardColor(video::SColor(0xFF000000));
}

// --- the real font on an OpenGL window ---

TEST(BeautifulTextRendering, GlyphsInTheirColourAtTheirPlaceAndScale) {
    GLTestWindow win({320, 240});
    if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    video::IVideoDriver* driver = win.driver();
    gui::IGUIEnvironment* env = win.device()->getGUIEnvironment();
    Camera2DParameterCalculator::initStaticVars();
    FlexibleFontManager* manager = makeFontManager(win.device());
    FlexibleFont* font = manager->getFont((testpaths::sourceDir() + "/media/sdff/Roboto.fnt").c_str());
    ASSERT_NE(font, nullptr);
    env->getSkin()->setFont(font);
    const IFontLoader::FontCharacter& I = font->getFontDefintion().characters.at('I');
    // Centre of the glyph's quad, on the stem, at scale 1 from the pen.
    const f32 stemX = static_cast<f32>(I.xoffset) + static_cast<f32>(I.width) * 0.5f;
    const f32 stemY = static_cast<f32>(I.yoffset) + static_cast<f32>(I.height) * 0.5f;

    const video::SColor background(255, 0, 0, 255), red(255, 255, 0, 0), green(255, 0, 255, 0);
    // Default scale 2 times the text's 0.5: drawn at scale 1 from the top-left corner.
    font->setDefaultScale(core::vector2df(2.f, 2.f));
    const core::rect<s32> plainRect(20, 20, 120, 120);
    new BeautifulGUIText(L"I", red, 0.f, nullptr, false, false, env, 1.f, -1, 0.5f, nullptr, nullptr, plainRect);
    // Scale 1 (2 times 0.5), centred both ways.
    const core::rect<s32> centredRect(150, 20, 300, 140);
    auto* centred =
        new BeautifulGUIText(L"I", green, 0.f, nullptr, true, true, env, 1.f, -1, 0.5f, nullptr, nullptr, centredRect);
    // The total scale is 2 * 0.5 = 1, so the size in font units is also the size in pixels and
    // half of it can be subtracted from the rectangle's centre directly.
    const core::dimension2d<u32> size = centred->getTextSize();
    const f32 originX = static_cast<f32>(centredRect.UpperLeftCorner.X) +
                        static_cast<f32>(centredRect.getWidth()) * 0.5f - static_cast<f32>(size.Width) * 0.5f;
    const f32 originY = static_cast<f32>(centredRect.UpperLeftCorner.Y) +
                        static_cast<f32>(centredRect.getHeight()) * 0.5f - static_cast<f32>(size.Height) * 0.5f;
    const auto at = [](f32 v) { return static_cast<s32>(std::lround(v)); };
    // Long enough for the driver to keep it in a vertex buffer object; it is left to the device's
    // end, which must release that buffer through a driver that still exists.
    new BeautifulGUIText(std::wstring(200, L'I').c_str(), red, 0.f, nullptr, false, false, env, 1.f, -1, 0.5f, nullptr,
                         nullptr, core::rect<s32>(0, 200, 320, 240));

    ASSERT_TRUE(driver->beginScene(true, true, background));
    env->drawAll();
    // Pixels are read before endScene presents the frame. The second probe lies three quarters
    // down a glyph of double size, since 1.5 of 2 heights is 0.75. At scale 1 the stem ends above
    // that point, so finding the background there rules out a text drawn without its own factor of
    // 0.5.
    win.expectPixels({
        {"stem at scale 1", at(20 + stemX), at(20 + stemY), red},
        {"where the stem would reach at scale 2", at(20 + 2 * stemX), at(20 + 2 * I.yoffset + I.height * 1.5f),
         background},
        {"centred stem", at(originX + stemX), at(originY + stemY), green},
        {"not at the top-left when centred", at(150 + stemX), at(20 + stemY), background},
    });
    driver->endScene();
    EXPECT_EQ(font->getDefaultScale(), core::vector2df(2.f, 2.f));
    Camera2DParameterCalculator::initStaticVars();
    manager->drop();
}

}  // namespace

}  // namespace beautiful_text_test
