// A layout column drawn for real: the program's skin and text font in an OpenGL window, a column
// of texts and a picture, drawn by the GUI environment, checked by probing pixels. Every row's text
// has a colour of its own, so a text drawn in another row's place shows up there. The frame is
// saved as layout_rendering.png in the folder VANTORA_SCREENSHOT_DIR names, for a look.
#include <IGUIEnvironment.h>
#include <IImage.h>
#include <ILogger.h>
#include <ITexture.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gui/AggregateGUIElement.h"
#include "gui/BeautifulGUIImage.h"
#include "gui/BeautifulGUIText.h"
#include "gui/Drawer2D.h"
#include "gui/FlexibleFont.h"
#include "GLTestWindow.h"
#include "gui/Skin.h"
#include "TestFonts.h"
#include "TestPaths.h"

namespace {

using namespace irr;

// The skin's pane without highlight, as lists use it.
constexpr s32 kPaneExtension = 3;

bool near(video::SColor c, video::SColor e, int tolerance) {
    return std::abs(static_cast<int>(c.getRed()) - static_cast<int>(e.getRed())) <= tolerance &&
           std::abs(static_cast<int>(c.getGreen()) - static_cast<int>(e.getGreen())) <= tolerance &&
           std::abs(static_cast<int>(c.getBlue()) - static_cast<int>(e.getBlue())) <= tolerance;
}

// Pixels of the colour inside area, and outside it anywhere on the screen.
struct Census {
    int inside = 0;
    int outside = 0;
};

Census census(const std::vector<u32>& frame, u32 width, const core::rect<s32>& area, video::SColor colour) {
    Census c;
    const u32 height = static_cast<u32>(frame.size()) / width;
    for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; ++x) {
            if (!near(video::SColor(frame[y * width + x]), colour, 40)) continue;
            if (area.isPointInside(core::position2d<s32>(static_cast<s32>(x), static_cast<s32>(y))))
                ++c.inside;
            else
                ++c.outside;
        }
    return c;
}

TEST(LayoutRendering, ColumnPlacesEachTextAndThePictureInItsRowOnThePane) {
    GLTestWindow win({1280, 720});
    if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    IrrlichtDevice* device = win.device();
    device->getLogger()->setLogLevel(ELL_ERROR);
    video::IVideoDriver* driver = win.driver();
    gui::IGUIEnvironment* env = device->getGUIEnvironment();

    Drawer2D::initStaticVars();
    Drawer2D drawer(device);
    const std::string source = testpaths::sourceDir();
    Skin* skin = new Skin(
        env->createSkin(gui::EGST_WINDOWS_CLASSIC), device, &drawer,
        [source](const std::string& name) { return source + "/" + name; }, Skin::MODERN_DARK);
    env->setSkin(skin);
    FlexibleFontManager* fonts = makeFontManager(device);
    FlexibleFont* font = loadCommittedFont(fonts);
    ASSERT_NE(font, nullptr) << "the committed Roboto font";
    skin->setFont(font, gui::EGDF_DEFAULT);

    // A picture twice as wide as high, in one colour.
    video::IImage* picture = driver->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(64, 32));
    picture->fill(video::SColor(0xFF00FF00));
    video::ITexture* texture = driver->addTexture("layout_rendering_picture", picture);
    picture->drop();
    ASSERT_NE(texture, nullptr);

    // Shares 1 : 2 : 1 : 2 of a column 600 pixels long: rows of 100, 200, 100 and 200 pixels.
    const video::SColor rowColours[3] = {0xFFFF2020, 0xFFFFFF00, 0xFF20FFFF};
    const wchar_t* rowTexts[3] = {L"Alt", L"QNH", L"Vs"};
    const float rowSpaces[3] = {1.f, 2.f, 1.f};
    std::vector<IAggregatableGUIElement*> rows;
    for (int i = 0; i < 3; ++i)
        rows.push_back(new BeautifulGUIText(rowTexts[i], rowColours[i], 0.f, nullptr, true, true, env, rowSpaces[i], -1,
                                            1.f, nullptr, nullptr, core::rect<s32>(0, 0, 10, 10)));
    rows.push_back(new BeautifulGUIImage(&drawer, texture, env, 2.f, true, -1, video::SColor(0xFFFFFFFF), nullptr,
                                         nullptr, core::rect<s32>(0, 0, 10, 10)));
    new AggregateGUIElement(env, 1.f, 1.f, 1.f, 1.f, false, false, false, rows, {}, false, kPaneExtension, nullptr,
                            nullptr, core::rect<s32>(100, 60, 700, 661));

    const video::SColor clear(0xFF000040);
    ASSERT_TRUE(driver->beginScene(true, true, clear));
    env->drawAll();
    const std::vector<u32> frame = win.backBuffer();
    const u32 width = driver->getScreenSize().Width;
    // Probes of the pane, away from the centred texts and the picture.
    const video::SColor pane = win.pixel(130, 110);
    const video::SColor paneProbes[] = {win.pixel(130, 260), win.pixel(130, 410), win.pixel(150, 560),
                                        win.pixel(650, 560), win.pixel(103, 300), win.pixel(696, 300),
                                        win.pixel(400, 63),  win.pixel(150, 657)};
    // Outside the container the screen stays cleared. The picture keeps its 2 : 1 shape, centred
    // in the last row: 400 x 200 pixels from x = 200.
    const video::SColor green(0xFF00FF00);
    win.expectPixels({{"left of the column", 50, 300, clear},
                      {"right of the column", 760, 300, clear},
                      {"below the column", 400, 700, clear},
                      {"just left of the pane", 96, 300, clear},
                      {"just right of the pane", 704, 300, clear},
                      {"just above the pane", 400, 56, clear},
                      {"just below the pane", 400, 665, clear},
                      {"picture middle", 400, 560, green},
                      {"picture upper left", 205, 465, green},
                      {"picture lower right", 595, 655, green}});
    driver->endScene();
    ASSERT_FALSE(frame.empty()) << "OpenGL's read functions are missing";

    if (const char* folder = std::getenv("VANTORA_SCREENSHOT_DIR")) {
        video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, driver->getScreenSize());
        std::memcpy(image->lock(), frame.data(), frame.size() * 4);
        image->unlock();
        driver->writeImageToFile(image, (std::string(folder) + "/layout_rendering.png").c_str());
        image->drop();
    }

    // The pane covers the container: a neutral grey lighter than the cleared screen, the same in
    // every row and beside the picture.
    EXPECT_FALSE(near(pane, clear, 20));
    EXPECT_NEAR(pane.getRed(), pane.getBlue(), 4);
    for (const video::SColor& p : paneProbes) GLTestWindow::expectColour(p, pane, "pane", 4);

    // Each text lies wholly in its row, and only there.
    const core::rect<s32> rowAreas[3] = {core::rect<s32>(100, 60, 700, 160), core::rect<s32>(100, 160, 700, 360),
                                         core::rect<s32>(100, 360, 700, 460)};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Census c = census(frame, width, rowAreas[i], rowColours[i]);
        EXPECT_GT(c.inside, 50) << "text of row " << i << " shows in its row";
        EXPECT_EQ(c.outside, 0) << "text of row " << i << " shows elsewhere";
    }

    const Census placed = census(frame, width, core::rect<s32>(198, 458, 602, 662), green);
    EXPECT_GT(placed.inside, 390 * 190);
    EXPECT_EQ(placed.outside, 0) << "the picture spills out of its place";

    env->clear();
    env->setSkin(skin->getParentSkin());
    skin->drop();
    fonts->drop();
}

}  // namespace
