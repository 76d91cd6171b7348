// The font cache and its loaders.
#include <IFileSystem.h>
#include <IReadFile.h>
#include <IrrlichtDevice.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <string>

#include "BMFontLoader.h"
#include "FlexibleFont.h"
#include "FlexibleFontManager.h"
#include "TempDir.h"

namespace {

// Accepts ".test" files and counts what it loads.
class CountingLoader : public IFontLoader {
public:
    CountingLoader(FlexibleFontManager* managerIn, bool* destroyedIn) : manager(managerIn), destroyed(destroyedIn) {
        fileSystem = managerIn->getDevice()->getFileSystem();
    }
    ~CountingLoader() override { *destroyed = true; }
    bool isALoadableFileExtension(const irr::core::stringc& fileName) override {
        const std::string name = fileName.c_str();
        return name.size() > 5 && name.compare(name.size() - 5, 5, ".test") == 0;
    }
    FlexibleFont* loadFont(irr::io::IReadFile* file) override {
        ++loads;
        lastSize = file->getSize();
        return new FlexibleFont(manager);
    }
    int loads = 0;
    long lastSize = -1;

private:
    FlexibleFontManager* manager;
    bool* destroyed;
};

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
    EXPECT_EQ(loader->lastSize, 5);
    EXPECT_EQ(manager->getFont(path.c_str()), first);
    EXPECT_EQ(loader->loads, 1);
    // Another spelling of the same file is another font.
    const std::string other = dir.path() + "/./a.test";
    FlexibleFont* second = manager->getFont(other.c_str());
    EXPECT_NE(second, first);
    EXPECT_EQ(loader->loads, 2);
}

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
    bm->drop();
    manager->drop();
    device->drop();
}

INSTANTIATE_TEST_SUITE_P(Names, BMFontExtension,
                         testing::Values(ExtensionCase{"media/sdff/Roboto.fnt", true}, ExtensionCase{"a.FNT", true},
                                         ExtensionCase{"a.Fnt", true}, ExtensionCase{"fnt", false},
                                         ExtensionCase{"a.fnt.png", false}, ExtensionCase{"a.fn", false},
                                         ExtensionCase{"a.fntx", false}, ExtensionCase{"dir.fnt/a", false},
                                         ExtensionCase{"", false}));

}  // namespace
