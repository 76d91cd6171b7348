// The font cache and its loaders.
#include <IFileSystem.h>
#include <IReadFile.h>
#include <IrrlichtDevice.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <map>
#include <string>
#include <vector>

#include "gui/BMFontLoader.h"
#include "gui/FlexibleFont.h"
#include "gui/FlexibleFontManager.h"
#include "gui/FontShaders.h"
#include "TempDir.h"
#include "TestFonts.h"
#include "TestPaths.h"

namespace {

// Accepts ".test" files and counts what it loads; with fail set it loads nothing.
class CountingLoader : public IFontLoader {
public:
    // The destructor writes through destroyedIn, so that flag has to outlive the loader's last
    // reference.
    CountingLoader(FlexibleFontManager* managerIn, bool* destroyedIn, bool failIn = false)
        : fail(failIn), manager(managerIn), destroyed(destroyedIn) {
        fileSystem = managerIn->getDevice()->getFileSystem();
    }
    ~CountingLoader() override { *destroyed = true; }
    // Needs at least one character before the ending: "a.test" is accepted, ".test" alone is not.
    // The length check also keeps size() - 5 from wrapping around on short names.
    bool isALoadableFileExtension(const irr::core::stringc& fileName) override {
        const std::string name = fileName.c_str();
        return name.size() > 5 && name.compare(name.size() - 5, 5, ".test") == 0;
    }
    // Counts before it decides, so failed loads are counted too. The new font's first reference
    // goes to the caller.
    FlexibleFont* loadFont(irr::io::IReadFile* file) override {
        ++loads;
        lastSize = file->getSize();
        return fail ? nullptr : new FlexibleFont(manager);
    }
    bool fail;
    int loads = 0;
    // Stays at -1 until the first load, which keeps "never asked" apart from an empty file of size
    // 0.
    long lastSize = -1;

private:
    FlexibleFontManager* manager;
    bool* destroyed;
};

// Members are initialised in the order they are declared, so device has to stand before manager,
// whose constructor takes it. The flag lives here so that it is still there when TearDown destroys
// the loader.
struct FontFixture : testing::Test {
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    FlexibleFontManager* manager = new FlexibleFontManager(device);
    bool loaderDestroyed = false;
    CountingLoader* loader = nullptr;
    TempDir dir;

    void SetUp() override {
        ASSERT_NE(device, nullptr);
        loader = new CountingLoader(manager, &loaderDestroyed);
        manager->addFontLoader(loader);
        loader->drop();  // the manager's list holds the only reference now
    }
    // The manager goes before the device it was built on. Its drop is expected to release the
    // loader's last reference, so a test that takes another reference to the loader must give it
    // back before this runs.
    void TearDown() override {
        manager->drop();
        EXPECT_TRUE(loaderDestroyed);
        device->drop();
    }
};

TEST_F(FontFixture, SameNameGivesTheCachedFontLoadedOnce) {
    const std::string path = dir.write("a.test", "12345");
    FlexibleFont* first = manager->getFont(path.c_str());
    ASSERT_NE(first, nullptr);
    // The five bytes written above show that the loader was handed the opened file itself.
    EXPECT_EQ(loader->lastSize, 5);
    EXPECT_EQ(manager->getFont(path.c_str()), first);
    EXPECT_EQ(loader->loads, 1);
    // Another spelling of the same file is another font.
    const std::string other = dir.path() + "/./a.test";
    FlexibleFont* second = manager->getFont(other.c_str());
    EXPECT_NE(second, first);
    EXPECT_EQ(loader->loads, 2);
}

// The two names fail at different stages: a.ttf exists but no loader accepts its ending, while
// missing.test has an accepted ending but no file behind it. In both cases loadFont is not
// reached, so the count stays at 0.
TEST_F(FontFixture, NamesNoLoaderAcceptsAndMissingFilesGiveNull) {
    const std::string unknown = dir.write("a.ttf", "x");
    EXPECT_EQ(manager->getFont(unknown.c_str()), nullptr);
    EXPECT_EQ(manager->getFont((dir / "missing.test").c_str()), nullptr);
    EXPECT_EQ(loader->loads, 0);
}

TEST_F(FontFixture, RemovedFontPassesItsReferenceToTheCaller) {
    const std::string path = dir.write("a.test", "x");
    FlexibleFont* font = manager->getFont(path.c_str());
    ASSERT_NE(font, nullptr);
    manager->removeFont(font);
    // The cache no longer has it: the next request loads a new font.
    FlexibleFont* again = manager->getFont(path.c_str());
    // The comparison means something only because the removed font is still alive: had it been
    // dropped already, the new font could have been given the same address.
    EXPECT_NE(again, font);
    EXPECT_EQ(loader->loads, 2);
    // The removed font is still alive and now the caller's to release.
    EXPECT_EQ(font->getReferenceCount(), 1);
    font->drop();
    manager->removeFont(nullptr);  // not cached: nothing happens
    EXPECT_EQ(manager->getFont(path.c_str()), again);
}

struct ExtensionCase {
    const char* name;
    bool accepted;
};

class BMFontExtension : public testing::TestWithParam<ExtensionCase> {};

TEST_P(BMFontExtension, AcceptsFntInAnyLetterCase) {
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    FlexibleFontManager* manager = new FlexibleFontManager(device);
    BMFontLoader* bm = new BMFontLoader(manager);
    EXPECT_EQ(bm->fileSystem, device->getFileSystem());
    EXPECT_EQ(bm->isALoadableFileExtension(GetParam().name), GetParam().accepted) << GetParam().name;
    // This loader was not added to the manager, so the test itself has to release it.
    bm->drop();
    manager->drop();
    device->drop();
}

// The refused names sit close to the accepted ending: "fnt" lacks the dot, "a.fn" is one character
// short and "a.fntx" one too long, and in "a.fnt.png" and "dir.fnt/a" the ending is not at the
// end. With no name generator given, the cases are numbered from 0.
INSTANTIATE_TEST_SUITE_P(Names, BMFontExtension,
                         testing::Values(ExtensionCase{"media/sdff/Roboto.fnt", true}, ExtensionCase{"a.FNT", true},
                                         ExtensionCase{"a.Fnt", true}, ExtensionCase{"fnt", false},
                                         ExtensionCase{"a.fnt.png", false}, ExtensionCase{"a.fn", false},
                                         ExtensionCase{"a.fntx", false}, ExtensionCase{"dir.fnt/a", false},
                                         ExtensionCase{"", false}));

// Both loaders accept ".test", so only the order in which they were added decides which one loads.
TEST_F(FontFixture, OnlyTheFirstAcceptingLoaderIsAsked) {
    // The manager drops the loader in TearDown, after this body: the flag it sets must outlive both.
    static bool secondDestroyed = false;
    CountingLoader* second = new CountingLoader(manager, &secondDestroyed);
    manager->addFontLoader(second);
    const std::string path = dir.write("a.test", "x");
    EXPECT_NE(manager->getFont(path.c_str()), nullptr);
    EXPECT_EQ(loader->loads, 1);
    EXPECT_EQ(second->loads, 0);
    EXPECT_EQ(second->getReferenceCount(), 2);  // ours and the manager's
    second->drop();
}

// Builds its own manager because the fixture's SetUp would put a working loader in front, and the
// failing one would not be asked.
TEST(FontLoaderOrder, AFailingFirstLoaderEndsTheSearchAndCachesNothing) {
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    FlexibleFontManager* manager = new FlexibleFontManager(device);
    bool firstDestroyed = false, secondDestroyed = false;
    CountingLoader* failing = new CountingLoader(manager, &firstDestroyed, true);
    CountingLoader* working = new CountingLoader(manager, &secondDestroyed);
    manager->addFontLoader(failing);
    manager->addFontLoader(working);
    TempDir dir;
    const std::string path = dir.write("a.test", "x");
    EXPECT_EQ(manager->getFont(path.c_str()), nullptr);
    EXPECT_EQ(manager->getFont(path.c_str()), nullptr);
    EXPECT_EQ(failing->loads, 2);  // not cached: asked again
    EXPECT_EQ(working->loads, 0);
    // The test gives back its own references first, so that the manager holds the last ones and
    // its drop destroys both loaders. Without this the two flags would still be false below.
    failing->drop();
    working->drop();
    manager->drop();
    EXPECT_TRUE(firstDestroyed);
    EXPECT_TRUE(secondDestroyed);
    device->drop();
}

TEST_F(FontFixture, CachedFontsAreReleasedWithTheManager) {
    FlexibleFont* font = manager->getFont(dir.write("a.test", "x").c_str());
    ASSERT_NE(font, nullptr);
    // The extra reference keeps the font alive past the manager, so the fall of the count from 2
    // to 1 can be read afterwards.
    font->grab();
    EXPECT_EQ(font->getReferenceCount(), 2);
    manager->drop();
    EXPECT_TRUE(loaderDestroyed);
    EXPECT_EQ(font->getReferenceCount(), 1);
    font->drop();
    manager = new FlexibleFontManager(device);  // for TearDown
}

// Records what a callback sends to the shaders, by uniform name.
class RecordingServices : public irr::video::IMaterialRendererServices {
public:
    explicit RecordingServices(irr::video::IVideoDriver* driverIn) : driver(driverIn) {}
    void setBasicRenderStates(const irr::video::SMaterial&, const irr::video::SMaterial&, bool) override {}
    bool setVertexShaderConstant(const irr::c8* name, const irr::f32* floats, int count) override {
        // The values are copied because the caller's array need not outlast the call. A second
        // send under the same name replaces the first.
        floatsOf[name].assign(floats, floats + count);
        return true;
    }
    // Boolean constants are accepted but not recorded, so a test cannot see them in the maps.
    bool setVertexShaderConstant(const irr::c8*, const bool*, int) override { return true; }
    bool setVertexShaderConstant(const irr::c8* name, const irr::s32* ints, int count) override {
        intsOf[name].assign(ints, ints + count);
        return true;
    }
    void setVertexShaderConstant(const irr::f32*, irr::s32, irr::s32) override {}
    // Pixel constants land in the same maps as vertex constants, so the tests need not know which
    // stage a uniform belongs to. A name sent to both stages keeps the later value.
    bool setPixelShaderConstant(const irr::c8* name, const irr::f32* floats, int count) override {
        return setVertexShaderConstant(name, floats, count);
    }
    bool setPixelShaderConstant(const irr::c8*, const bool*, int) override { return true; }
    bool setPixelShaderConstant(const irr::c8* name, const irr::s32* ints, int count) override {
        return setVertexShaderConstant(name, ints, count);
    }
    void setPixelShaderConstant(const irr::f32*, irr::s32, irr::s32) override {}
    irr::video::IVideoDriver* getVideoDriver() override { return driver; }

    // Reading an unsent name with operator[] adds an empty entry, so absence is tested with
    // count() or empty().
    std::map<std::string, std::vector<float>> floatsOf;
    std::map<std::string, std::vector<irr::s32>> intsOf;

private:
    irr::video::IVideoDriver* driver;
};

TEST(FontManagerParameters, FreshManagerDefaultsAndNoShadersOnTheNullDriver) {
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    FlexibleFontManager* manager = new FlexibleFontManager(device);
    EXPECT_EQ(manager->getDevice(), device);
    EXPECT_FLOAT_EQ(manager->getFatness(), 0.5f);
    EXPECT_FLOAT_EQ(manager->getSmoothing(), 0.0625f);
    EXPECT_FLOAT_EQ(manager->getBorderSize(), 0.f);
    EXPECT_EQ(manager->getBorderColor(), irr::video::SColor(0xFF000000));
    EXPECT_FLOAT_EQ(manager->getShadow().offset.X, 0.0005f);
    EXPECT_FLOAT_EQ(manager->getShadow().offset.Y, 0.0005f);
    EXPECT_FLOAT_EQ(manager->getShadow().smoothing, 0.1f);
    EXPECT_EQ(manager->getShadow().color, irr::video::SColor(0xFF000000));
    // On the null driver both types are the engine's plain alpha-blended material; the OpenGL
    // render tests expect the text material to differ from it.
    EXPECT_EQ(manager->getSDFFMaterialType(), irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL);
    EXPECT_EQ(manager->getSDFFWithShadowsMaterialType(), irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL);
    EXPECT_EQ(manager->getReferenceCount(), 1);  // no material holds it
    manager->drop();
    device->drop();
}

TEST(FontManagerParameters, CallbacksSendTheDrawingParameters) {
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    FlexibleFontManager* manager = new FlexibleFontManager(device);
    RecordingServices services(device->getVideoDriver());

    struct Case {
        float borderSize, sentBorderSize;
    };
    // A border size of exactly 0 is sent as -1, while other sizes, negative ones included, go
    // through unchanged.
    for (const Case c : {Case{0.f, -1.f}, Case{0.001f, 0.001f}, Case{-0.25f, -0.25f}}) {
        SDFFCallback* plain = new SDFFCallback(device, manager);
        manager->setBorderSize(c.borderSize);
        // Red 0xFF is sent as 1, green 0x33 as 51 / 255 = 0.2 and blue as 0. The alpha 0x80 is
        // there to show that it is left out of the three floats.
        manager->setBorderColor(irr::video::SColor(0x80FF3300));
        manager->setFatness(0.4f);
        manager->setSmoothing(0.03f);
        // Cleared in each round so that a value left over from the round before cannot satisfy a
        // check.
        services.floatsOf.clear();
        plain->OnSetConstants(&services, 0);
        EXPECT_EQ(services.floatsOf["uBorderSize"], std::vector<float>{c.sentBorderSize});
        // The border colour's alpha never reaches the shader.
        EXPECT_EQ(services.floatsOf["uBorderColor"], (std::vector<float>{1.f, 0.2f, 0.f}));
        EXPECT_EQ(services.floatsOf["uFatness"], std::vector<float>{0.4f});
        EXPECT_EQ(services.floatsOf["uSmoothing"], std::vector<float>{0.03f});
        EXPECT_EQ(services.intsOf["uTextureUnit0"], std::vector<irr::s32>{0});
        // Only the size is checked: 16 floats for a 4 x 4 matrix.
        EXPECT_EQ(services.floatsOf["uWVPMatrix"].size(), 16u);
        EXPECT_EQ(services.floatsOf.count("uShadowColor"), 0u);
        plain->drop();
    }

    // The shadow colour's alpha does reach it. On the null driver both materials are the same
    // type, whose callback is the shadow one.
    FlexibleFontManager::Shadow shadow;
    shadow.offset.set(0.01f, -0.02f);
    shadow.smoothing = 0.3f;
    shadow.color = irr::video::SColor(0x33FF0000);
    manager->setShadow(shadow);
    irr::video::SMaterial material;
    material.MaterialType = manager->getSDFFMaterialType();
    services.floatsOf.clear();
    // The order matters: OnSetMaterial selects the callback by material type, and OnSetConstants
    // then sends through the selected one.
    manager->OnSetMaterial(material);
    manager->OnSetConstants(&services, 0);
    EXPECT_EQ(services.floatsOf["uShadowOffset"], (std::vector<float>{0.01f, -0.02f}));
    EXPECT_EQ(services.floatsOf["uShadowSmoothing"], std::vector<float>{0.3f});
    // Alpha comes last, as the fourth float: 0x33 is 51 / 255 = 0.2.
    EXPECT_EQ(services.floatsOf["uShadowColor"], (std::vector<float>{1.f, 0.f, 0.f, 0.2f}));
    // The shadow callback sends the plain text parameters as well, not just the shadow's.
    EXPECT_EQ(services.floatsOf.count("uFatness"), 1u);

    // A material the manager does not own selects no callback.
    material.MaterialType = irr::video::EMT_SOLID;
    // The call before this one selected the shadow callback, so a map that stays empty also shows
    // that the earlier choice is not kept for a foreign material.
    services.floatsOf.clear();
    manager->OnSetMaterial(material);
    manager->OnSetConstants(&services, 0);
    EXPECT_TRUE(services.floatsOf.empty());
    manager->drop();
    device->drop();
}

TEST(RobotoFont, LoadsAndMeasuresPlausibly) {
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    FlexibleFontManager* manager = makeFontManager(device);
    FlexibleFont* font = manager->getFont((testpaths::sourceDir() + "/media/sdff/Roboto.fnt").c_str());
    ASSERT_NE(font, nullptr);
    // Size 32: a capital O is about two thirds of the size wide, a line a little over the size.
    const irr::core::dimension2d<irr::u32> one = font->getDimension(L"O");
    const irr::core::dimension2d<irr::u32> eight = font->getDimension(L"OOOOOOOO");
    EXPECT_GE(one.Width, 18u);
    EXPECT_LE(one.Width, 26u);
    // Holds exactly, so the width of a run is the sum of its advances with no extra at either end:
    // 22 for one letter would give 176 for eight.
    EXPECT_EQ(eight.Width, 8 * one.Width);  // no kerning between equal letters
    EXPECT_EQ(eight.Height, font->getFontDefintion().lineHeight);
    EXPECT_GE(eight.Height, 32u);
    EXPECT_LE(eight.Height, 48u);
    // Shows that each glyph's own advance is used rather than one fixed cell width.
    EXPECT_LT(font->getDimension(L"iiiiiiii").Width, eight.Width);
    // The second line adds the font's base, not another full line height: a line height of 38 and
    // a base of 30 would give 68.
    EXPECT_EQ(font->getDimension(L"O\nO").Height, eight.Height + font->getFontDefintion().base);
    // The font is not dropped here because its reference belongs to the manager's cache.
    manager->drop();
    device->drop();
}

}  // namespace
