// Reading settings through the engine's file system, and windows of a screen's aspect ratio.
#include <IGUIButton.h>
#include <IGUIEnvironment.h>
#include <IGUIWindow.h>
#include <IrrlichtDevice.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include "GUI.h"
#include "GUIUtils.h"
#include "IniFile.h"
#include "TempDir.h"

namespace {

struct NullDevice {
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2d<irr::u32>(1280, 720));
    ~NullDevice() {
        if (device) device->drop();
    }
};

TEST(ReadIniWithAssetSupport, MergesTheFileIntoTheModel) {
    NullDevice null;
    ASSERT_NE(null.device, nullptr);
    TempDir dir;
    const std::string path = dir.write("data/config.ini", "Ratio = 1.5\n[Window]\nwidth = 800\n");
    IniFile ini;
    ini.set("", "kept", "yes");
    ini.set("Window", "width", "640");
    readIniWithAssetSupport(null.device->getFileSystem(), path, ini);
    EXPECT_EQ(ini.get("", "Ratio"), "1.5");
    EXPECT_EQ(ini.get("Window", "width"), "800");
    EXPECT_EQ(ini.get("", "kept"), "yes");
}

TEST(ReadIniWithAssetSupport, FindsFilesRelativeToTheEngineWorkingDirectory) {
    NullDevice null;
    ASSERT_NE(null.device, nullptr);
    TempDir dir;
    dir.write("media/GUI/screen.gui", "EleCount = 0\n");
    irr::io::IFileSystem* fs = null.device->getFileSystem();
    const irr::io::path before = fs->getWorkingDirectory();
    ASSERT_TRUE(fs->changeWorkingDirectoryTo(dir.path().c_str()));
    IniFile ini;
    readIniWithAssetSupport(fs, "media/GUI/screen.gui", ini);
    fs->changeWorkingDirectoryTo(before);
    EXPECT_EQ(ini.get("", "EleCount"), "0");
}

TEST(ReadIniWithAssetSupport, MissingFileLeavesTheModelAsItWas) {
    NullDevice null;
    ASSERT_NE(null.device, nullptr);
    TempDir dir;
    IniFile ini;
    ini.set("", "key", "value");
    readIniWithAssetSupport(null.device->getFileSystem(), dir / "missing.ini", ini);
    EXPECT_EQ(ini.get("", "key"), "value");
    readIniWithAssetSupport(nullptr, dir / "missing.ini", ini);
    EXPECT_EQ(ini.get("", "key"), "value");
}

struct RatioCase {
    irr::core::rect<int> area;
    double ratio;
    irr::core::rect<int> expected;
};

class RatioRect : public testing::TestWithParam<RatioCase> {};

TEST_P(RatioRect, IsTheLargestCentredRectangleOfTheRatio) {
    const RatioCase& c = GetParam();
    EXPECT_EQ(calcRatioRect(c.area, c.ratio), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, RatioRect,
                         testing::Values(
                             // Too wide: full height, centred across.
                             RatioCase{{0, 0, 200, 100}, 1.0, {50, 0, 150, 100}},
                             // The full width needs 100 of height, less than half a pixel more than there is.
                             RatioCase{{0, 0, 200, 100}, 2.0, {0, 0, 200, 100}},
                             // Too high: full width, centred down; offsets of the area are kept.
                             RatioCase{{10, 20, 110, 420}, 1.0, {10, 170, 110, 270}},
                             // A 16:9 window in a 1280 x 1024 area.
                             RatioCase{{0, 0, 1280, 1024}, 1.77778, {0, 152, 1280, 872}},
                             // No usable ratio: the whole area rather than a rectangle of infinite size.
                             RatioCase{{0, 0, 200, 100}, 0.0, {0, 0, 200, 100}},
                             RatioCase{{0, 0, 200, 100}, -1.0, {0, 0, 200, 100}}));

TEST(AddWindowForRatio, AddsAWindowWithoutTitleBarOrCloseButton) {
    NullDevice null;
    ASSERT_NE(null.device, nullptr);
    irr::gui::IGUIEnvironment* env = null.device->getGUIEnvironment();
    IniFile definition;
    definition.setFromString("Ratio = 0.95\nEleCount = 0\n");
    irr::gui::IGUIElement* element =
        addWindowForRatio(env, &definition, irr::core::rect<int>(0, 0, 1280, 720), false, nullptr, 42);
    ASSERT_NE(element, nullptr);
    ASSERT_EQ(element->getType(), irr::gui::EGUIET_WINDOW);
    auto* window = static_cast<irr::gui::IGUIWindow*>(element);
    EXPECT_EQ(window->getParent(), env->getRootGUIElement());
    EXPECT_EQ(window->getID(), 42);
    EXPECT_EQ(window->getRelativePosition(), calcRatioRect(irr::core::rect<int>(0, 0, 1280, 720), 0.95));
    EXPECT_EQ(window->getRelativePosition(), irr::core::rect<int>(298, 0, 982, 720));
    EXPECT_FALSE(window->getDrawTitlebar());
    EXPECT_FALSE(window->getCloseButton()->isVisible());
}

}  // namespace
