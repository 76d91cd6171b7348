// Reading files and settings through the engine's file system, windows of a screen's aspect ratio,
// keeping pop-ups on the screen, overlay tests of element trees and sampling between pixels.
#include <IGUIButton.h>
#include <IGUIEnvironment.h>
#include <IGUISkin.h>
#include <IGUIFont.h>
#include <IGUIWindow.h>
#include <IImage.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <functional>
#include <memory>
#include <vector>

#include "EngineInput.h"
#include "GLTestWindow.h"
#include "gui/GUI.h"
#include "gui/GUIUtils.h"
#include "common/IniFile.h"
#include "SkipOrFailInCi.h"
#include "TempDir.h"
#include "XWindowClient.h"  // last: see there

namespace {

// A text too wide for its box ends in "..." (the aircraft list cut "Trainer, D-EABC" to
// "Trainer, D-EAB" without a sign); one that fits stays whole.
TEST(FitWithEllipsis, CutsWhereItMustAndSaysSo) {
    NullDevice null;
    irr::gui::IGUIFont* font = null.device->getGUIEnvironment()->getSkin()->getFont();
    ASSERT_NE(font, nullptr);
    auto width = [font](const wchar_t* t) { return static_cast<irr::s32>(font->getDimension(t).Width); };
    const std::wstring name = L"Trainer, D-EABC";
    EXPECT_EQ(fitWithEllipsis(name, font, width(name.c_str())), name);
    const std::wstring cut = fitWithEllipsis(name, font, width(L"Trainer, D-EAB"));
    ASSERT_GE(cut.size(), 4u);
    EXPECT_EQ(cut.substr(cut.size() - 3), L"...");
    EXPECT_EQ(name.rfind(cut.substr(0, cut.size() - 3), 0), 0u) << "the start of the name";
    EXPECT_LE(width(cut.c_str()), width(L"Trainer, D-EAB"));
    EXPECT_EQ(fitWithEllipsis(name, font, width(L"Trainer, D...")), L"Trainer, D...");
    EXPECT_EQ(fitWithEllipsis(name, font, width(L"Trainer...")), L"Trainer...") << "no comma before the dots";
    EXPECT_EQ(fitWithEllipsis(name, font, 0), L"");
}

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
    // A folder is no settings file either.
    readIniWithAssetSupport(null.device->getFileSystem(), dir.path(), ini);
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
                             // The full width needs a quarter pixel more height than there is: still the
                             // full width (compared with the height alone, one pixel would be cut off the left).
                             RatioCase{{0, 0, 401, 100}, 4.0, {0, 0, 401, 100}},
                             RatioCase{{0, 0, 104, 10}, 10.0, {0, 0, 104, 10}},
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

// Holds a zero byte and a line end, so a text read or a terminator would show.
const std::string kFixtureBytes("head\0\r\ntail\xff", 12);

TEST(LoadFileWithAssetSupport, ReadsExactlyTheFilesBytes) {
    NullDevice null;
    ASSERT_NE(null.device, nullptr);
    TempDir dir;
    const std::string path = dir.write("media/fixture.bin", kFixtureBytes);
    irr::io::IFileSystem* fs = null.device->getFileSystem();

    char* data = nullptr;
    unsigned int size = 99;
    ASSERT_TRUE(loadFileWithAssetSupport(fs, path, data, size));
    std::unique_ptr<char[]> owned(data);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(data, size), kFixtureBytes);

    // The earlier content of the vector is replaced, not appended to.
    std::vector<char> bytes(100, 'x');
    ASSERT_TRUE(loadFileWithAssetSupportIntoVector(fs, path, bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), kFixtureBytes);

    const std::string empty = dir.write("empty.bin", "");
    bytes.assign(3, 'x');
    EXPECT_TRUE(loadFileWithAssetSupportIntoVector(fs, empty, bytes));
    EXPECT_TRUE(bytes.empty());
}

TEST(LoadFileWithAssetSupport, MissingFileWritesOneLineAndGivesNothing) {
    NullDevice null;
    ASSERT_NE(null.device, nullptr);
    TempDir dir;
    const std::string missing = dir / "missing.bin";
    irr::io::IFileSystem* fs = null.device->getFileSystem();

    char sentinel = 0;
    char* data = &sentinel;
    unsigned int size = 7;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(loadFileWithAssetSupport(fs, missing, data, size));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unable to load file: " + missing + "\n");
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);

    // The vector variant is silent and leaves the vector alone.
    std::vector<char> bytes{'k', 'e', 'p', 't'};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(loadFileWithAssetSupportIntoVector(fs, missing, bytes));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "kept");

    // A folder opens on some systems but has no content to read.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(loadFileWithAssetSupportIntoVector(fs, dir.path(), bytes));
    (void)testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "kept");
}

TEST(CreateLoadFileFunction, ReadsWhenCalledWithItsOwnCopyOfThePath) {
    NullDevice null;
    ASSERT_NE(null.device, nullptr);
    TempDir dir;
    irr::io::IFileSystem* fs = null.device->getFileSystem();
    std::function<bool(char*&, unsigned int&)> load;
    std::function<bool(std::vector<char>&)> loadIntoVector;
    {
        const std::string path = dir / "later.bin";
        load = createLoadFileFunction(fs, path);
        loadIntoVector = createLoadFileIntoVectorFunction(fs, path);
    }
    // Nothing is read yet: the file does not exist when the functions are made.
    dir.write("later.bin", kFixtureBytes);

    char* data = nullptr;
    unsigned int size = 0;
    ASSERT_TRUE(load(data, size));
    std::unique_ptr<char[]> owned(data);
    EXPECT_EQ(std::string(data, size), kFixtureBytes);
    std::vector<char> bytes;
    ASSERT_TRUE(loadIntoVector(bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), kFixtureBytes);
}

struct LimitCase {
    irr::core::rect<int> rect;
    irr::core::rect<int> bounds;
    irr::core::rect<int> expected;
};

class LimitRect : public testing::TestWithParam<LimitCase> {};

TEST_P(LimitRect, KeepsThePopUpInsideTheBounds) {
    const LimitCase& c = GetParam();
    EXPECT_EQ(limitRect(c.rect, c.bounds), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, LimitRect,
                         testing::Values(
                             // Hanging over the left: moved right.
                             LimitCase{{-20, 10, 40, 50}, {0, 0, 100, 100}, {0, 10, 60, 50}},
                             // An odd excess of 21 leaves one pixel more than the bounds.
                             LimitCase{{-10, 0, 111, 50}, {0, 0, 100, 100}, {-1, 0, 100, 50}},
                             // Too wide and too high: narrowed only; the vertical overhangs cancel.
                             LimitCase{{-50, -50, 150, 150}, {0, 0, 100, 100}, {0, -50, 100, 150}},
                             // Too high: shortened on both sides.
                             LimitCase{{10, -30, 50, 140}, {0, 0, 100, 100}, {10, 0, 50, 100}},
                             // Hanging over the right and the bottom of offset bounds.
                             LimitCase{{180, 170, 230, 220}, {100, 50, 200, 200}, {150, 150, 200, 200}},
                             // Already inside: unchanged.
                             LimitCase{{10, 10, 20, 20}, {0, 0, 100, 100}, {10, 10, 20, 20}}));

// A parent at (10, 10)-(50, 50) on the root, so its absolute and relative rectangles differ from
// those of its children.
struct ElementTree {
    NullDevice null;
    irr::gui::IGUIEnvironment* env = null.device ? null.device->getGUIEnvironment() : nullptr;
    irr::gui::IGUIElement* add(irr::gui::IGUIElement* parent, const irr::core::rect<int>& relative) {
        return env->addButton(relative, parent);
    }
};

struct SingleCase {
    const char* what;
    irr::core::rect<int> rect;
    bool expected;
};

TEST(IsOverlayedBySingleGUIElement, NeedsPositiveAreaForRectangles) {
    ElementTree tree;
    ASSERT_NE(tree.env, nullptr);
    irr::gui::IGUIElement* parent = tree.add(nullptr, {10, 10, 50, 50});
    irr::gui::IGUIElement* element = tree.add(parent, {0, 0, 40, 40});  // absolute (10, 10)-(50, 50)
    ASSERT_EQ(element->getAbsolutePosition(), irr::core::rect<irr::s32>(10, 10, 50, 50));
    const SingleCase cases[] = {
        {"touches the right edge from outside", {50, 20, 60, 30}, false},
        {"overlaps the right edge by one", {49, 20, 60, 30}, true},
        {"touches the left edge from outside", {0, 20, 10, 30}, false},
        {"touches the bottom edge from outside", {20, 50, 30, 60}, false},
        {"touches the top edge from outside", {20, 0, 30, 10}, false},
        {"lies inside", {20, 20, 30, 30}, true},
        {"covers it", {0, 0, 100, 100}, true},
    };
    for (const SingleCase& c : cases) {
        EXPECT_EQ(isOverlayedBySingleGUIElement(element, c.rect), c.expected) << c.what;
    }
}

TEST(IsOverlayedBySingleGUIElement, CountsPointsOnTheEdges) {
    ElementTree tree;
    ASSERT_NE(tree.env, nullptr);
    irr::gui::IGUIElement* parent = tree.add(nullptr, {10, 10, 50, 50});
    irr::gui::IGUIElement* element = tree.add(parent, {0, 0, 40, 40});
    EXPECT_TRUE(isOverlayedBySingleGUIElement(element, irr::core::vector2d<int>(50, 30)));  // right edge
    EXPECT_TRUE(isOverlayedBySingleGUIElement(element, irr::core::vector2d<int>(10, 10)));  // corner
    EXPECT_TRUE(isOverlayedBySingleGUIElement(element, irr::core::vector2d<int>(30, 50)));  // bottom edge
    EXPECT_FALSE(isOverlayedBySingleGUIElement(element, irr::core::vector2d<int>(51, 30)));
    EXPECT_FALSE(isOverlayedBySingleGUIElement(element, irr::core::vector2d<int>(30, 9)));
}

TEST(IsOverlayedBySingleGUIElement, NeedsTheElementAndAllItsAncestorsVisible) {
    ElementTree tree;
    ASSERT_NE(tree.env, nullptr);
    irr::gui::IGUIElement* parent = tree.add(nullptr, {10, 10, 50, 50});
    irr::gui::IGUIElement* element = tree.add(parent, {0, 0, 40, 40});
    const irr::core::rect<int> inside(20, 20, 30, 30);
    const irr::core::vector2d<int> point(20, 20);
    parent->setVisible(false);
    EXPECT_FALSE(isOverlayedBySingleGUIElement(element, inside));
    EXPECT_FALSE(isOverlayedBySingleGUIElement(element, point));
    parent->setVisible(true);
    element->setVisible(false);
    EXPECT_FALSE(isOverlayedBySingleGUIElement(element, inside));
    EXPECT_FALSE(isOverlayedBySingleGUIElement(element, point));
    element->setVisible(true);
    EXPECT_TRUE(isOverlayedBySingleGUIElement(element, inside));
    EXPECT_TRUE(isOverlayedBySingleGUIElement(element, point));
}

TEST(IsOverlayedByGUIElements, SearchesVisibleDescendantsOnly) {
    ElementTree tree;
    ASSERT_NE(tree.env, nullptr);
    irr::gui::IGUIElement* top = tree.add(nullptr, {0, 0, 200, 200});
    irr::gui::IGUIElement* hidden = tree.add(top, {0, 0, 40, 40});
    tree.add(hidden, {10, 10, 20, 20});  // visible grandchild at (10, 10)-(20, 20)
    hidden->setVisible(false);
    irr::gui::IGUIElement* shown = tree.add(top, {100, 100, 110, 110});
    tree.add(shown, {-30, -30, -20, -20});  // visible grandchild at (70, 70)-(80, 80), outside its parent

    // The element itself does not count.
    EXPECT_FALSE(isOverlayedByGUIElements(top, irr::core::vector2d<int>(150, 20)));
    EXPECT_FALSE(isOverlayedByGUIElements(top, irr::core::rect<int>(150, 10, 160, 20)));
    // A visible grandchild under an invisible child is ignored.
    EXPECT_FALSE(isOverlayedByGUIElements(top, irr::core::vector2d<int>(15, 15)));
    EXPECT_FALSE(isOverlayedByGUIElements(top, irr::core::rect<int>(12, 12, 18, 18)));
    // A grandchild is found although its parent does not cover the place.
    EXPECT_TRUE(isOverlayedByGUIElements(top, irr::core::vector2d<int>(75, 75)));
    EXPECT_TRUE(isOverlayedByGUIElements(top, irr::core::rect<int>(79, 79, 90, 90)));
    EXPECT_FALSE(isOverlayedByGUIElements(top, irr::core::rect<int>(80, 80, 90, 90)));  // shares an edge
    hidden->setVisible(true);
    EXPECT_TRUE(isOverlayedByGUIElements(top, irr::core::vector2d<int>(15, 15)));
    EXPECT_FALSE(isOverlayedByGUIElements(nullptr, irr::core::vector2d<int>(15, 15)));
}

struct ColorCase {
    double x, y;
    irr::u32 expected;
};

irr::video::IImage* makeImage(irr::video::IVideoDriver* driver, const std::vector<irr::u32>& pixels) {
    irr::video::IImage* image = driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(2, 2));
    for (irr::u32 i = 0; i < 4; ++i) image->setPixel(i % 2, i / 2, irr::video::SColor(pixels[i]));
    return image;
}

TEST(GetInterpolatedColor, WeighsTheNeighboursByInverseDistance) {
    NullDevice null;
    ASSERT_NE(null.device, nullptr);
    // White at (0, 0), opaque black elsewhere.
    irr::video::IImage* image =
        makeImage(null.device->getVideoDriver(), {0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFF000000});
    const ColorCase cases[] = {
        {0.0, 0.0, 0xFFFFFFFF},  // on a pixel: that pixel alone
        {0.5, 0.0, 0xFF585858},  // 88: the row below contributes
        {0.5, 0.5, 0xFF3F3F3F},  // 63: all four equally, truncated
        {1.0, 1.0, 0xFF000000},
    };
    for (const ColorCase& c : cases) {
        EXPECT_EQ(getInterpolatedColor(image, c.x, c.y).color, c.expected) << c.x << ", " << c.y;
    }
    image->drop();
}

TEST(GetInterpolatedColor, LeavesOutNeighboursOutsideTheImage) {
    NullDevice null;
    ASSERT_NE(null.device, nullptr);
    // White, red / black, blue; half transparent red so alpha is weighted as well.
    irr::video::IImage* image =
        makeImage(null.device->getVideoDriver(), {0xFFFFFFFF, 0x80FF0000, 0xFF000000, 0xFF0000FF});
    const ColorCase cases[] = {
        {1.0, 0.5, 0xBF7F007F},  // red above, blue below, equally; x + 1 is outside
        {0.5, 1.0, 0xFF00007F},  // black and blue; y + 1 is outside
        {1.0, 1.0, 0xFF0000FF},  // the last pixel alone
    };
    for (const ColorCase& c : cases) {
        EXPECT_EQ(getInterpolatedColor(image, c.x, c.y).color, c.expected) << c.x << ", " << c.y;
    }
    // Nothing inside the image to weigh.
    EXPECT_EQ(getInterpolatedColor(image, 5.0, 5.0).color, 0u);
    EXPECT_EQ(getInterpolatedColor(nullptr, 0.0, 0.0).color, 0u);
    image->drop();
}

// The status frame on a real window that nothing made active (there is no window manager to
// give it the focus): it is drawn all the same, white text on black, as the server shows it.
// Reads the window back from the X server; on a loaded shared server the frame is not there yet. The end-to-end
// loading-screen test covers the same fault through the program.
TEST(ShowStateFrame, DISABLED_DrawnOnAWindowThatIsNotActive) {
    GLTestWindow win({640, 360});
    if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    irr::IrrlichtDevice* device = win.device();
    XLib x;
    ASSERT_TRUE(x.load()) << "X library functions not found";
    std::unique_ptr<Display, int (*)(Display*)> connection(x.openDisplay(nullptr), x.closeDisplay);
    ASSERT_NE(connection, nullptr);
    const Window window = static_cast<Window>(win.driver()->getExposedVideoData().OpenGLLinux.X11Window);
    for (int i = 0; i < 5; ++i) device->run();
    if (device->isWindowActive()) GTEST_SKIP() << "the window has the focus: a window manager runs";

    ASSERT_TRUE(showState(device, L"Please wait..."));
    int white = 0;
    waitFor(
        [&] {
            device->run();
            white = 0;
            for (unsigned long pixel : windowSamples(x, connection.get(), window, 640, 1))
                white += pixel == 0xFFFFFFul ? 1 : 0;
            return white > 3;
        },
        std::chrono::seconds(3));
    EXPECT_GT(white, 3) << "white text pixels along the middle row";
}

}  // namespace
