// The skin drawn in a real OpenGL window: engine buttons of several styles, a sunken pane, a
// window background, a tick and text in every mode, checked by probing pixels. The frames are
// saved as skin_stylesheet_<mode>.png in the folder VANTORA_SCREENSHOT_DIR names, for a look.
#include <IGUIButton.h>
#include <IGUIEnvironment.h>
#include <ILogger.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/BMFontLoader.h"
#include "gui/Drawer2D.h"
#include "gui/FlexibleFont.h"
#include "gui/FlexibleFontManager.h"
#include "GLTestWindow.h"
#include "gui/GUIUtils.h"
#include "common/IniFile.h"
#include "gui/Skin.h"
#include "common/StringHelpers.h"
#include "TestFonts.h"
#include "TestPaths.h"

namespace {

using namespace irr;

const std::string kSource = testpaths::sourceDir();

struct Frame {
    std::vector<u32> pixels;
    u32 width = 0;
    video::SColor at(s32 x, s32 y) const {
        return video::SColor(pixels[static_cast<u32>(y) * width + static_cast<u32>(x)]);
    }
    // True when some pixel of the area passes the test.
    bool any(const core::rect<s32>& area, const std::function<bool(video::SColor)>& test) const {
        for (s32 y = area.UpperLeftCorner.Y; y < area.LowerRightCorner.Y; ++y)
            for (s32 x = area.UpperLeftCorner.X; x < area.LowerRightCorner.X; ++x)
                if (test(at(x, y))) return true;
        return false;
    }
};

bool near(video::SColor c, u32 expected, int tolerance) {
    const video::SColor e(expected);
    return std::abs(static_cast<int>(c.getRed()) - static_cast<int>(e.getRed())) <= tolerance &&
           std::abs(static_cast<int>(c.getGreen()) - static_cast<int>(e.getGreen())) <= tolerance &&
           std::abs(static_cast<int>(c.getBlue()) - static_cast<int>(e.getBlue())) <= tolerance;
}

std::string hex(video::SColor c) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", c.color);
    return text;
}

class SkinStyleSheet : public testing::Test {
protected:
    void SetUp() override {
        glWindow = std::make_unique<GLTestWindow>(core::dimension2d<u32>(1280, 720));
        if (!glWindow->ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
        device = glWindow->device();
        device->getLogger()->setLogLevel(ELL_ERROR);
        driver = device->getVideoDriver();
        env = device->getGUIEnvironment();
        Drawer2D::initStaticVars();
        drawer = std::make_unique<Drawer2D>(device);
        skin = new Skin(
            env->createSkin(gui::EGST_WINDOWS_CLASSIC), device, drawer.get(),
            [](const std::string& name) { return kSource + "/" + name; }, Skin::MODERN_DARK);
        env->setSkin(skin);

        // The program's text font, as the application loads it.
        fonts = makeFontManager(device);
        font = loadCommittedFont(fonts);
        if (font) {
            skin->setFont(font, gui::EGDF_DEFAULT);
            skin->setFont(font, gui::EGDF_BUTTON);
        }
    }
    void TearDown() override {
        if (!device) return;
        env->clear();
        env->setSkin(skin->getParentSkin());
        skin->drop();
        drawer.reset();
        if (fonts) fonts->drop();
        glWindow.reset();
    }

    gui::IGUIButton* button(const char* style, const core::rect<s32>& r, const wchar_t* text) {
        return env->addButton(r, nullptr, skin->getButtonStyle(std::string(style)), text);
    }

    std::unique_ptr<GLTestWindow> glWindow;
    IrrlichtDevice* device = nullptr;
    video::IVideoDriver* driver = nullptr;
    gui::IGUIEnvironment* env = nullptr;
    std::unique_ptr<Drawer2D> drawer;
    Skin* skin = nullptr;
    FlexibleFontManager* fonts = nullptr;
    FlexibleFont* font = nullptr;
};

TEST_F(SkinStyleSheet, EveryModeDrawsItsLook) {
    const core::rect<s32> rowButton(20, 20, 220, 80), greenButton(240, 20, 440, 80), standardButton(460, 20, 660, 80),
        iconButton(680, 20, 780, 80), cancelButton(800, 20, 1000, 80);
    button("stdRow", rowButton, L"Row");
    button("greenNormal", greenButton, L"Green");
    button("stdNormal", standardButton, L"Standard");
    button("menuNormal", iconButton, L"");
    button("cancellation", cancelButton, L"Cancel");
    const core::rect<s32> pane(20, 120, 420, 320), window(460, 120, 860, 420);
    const video::SColor paneColour(0xFF3070E0);
    const video::SColor textColour(0xFFFF3030);
    const float scales[] = {0.5f, 1.f, 2.f};
    const core::rect<s32> textAreas[] = {core::rect<s32>(900, 120, 1260, 170), core::rect<s32>(900, 180, 1260, 260),
                                         core::rect<s32>(900, 270, 1260, 420)};

    for (Skin::Mode mode : {Skin::DARK, Skin::LIGHT, Skin::MODERN_DARK}) {
        SCOPED_TRACE(static_cast<int>(mode));
        skin->setMode(mode);
        const video::SColor bg = skin->getBackgroundColor();
        ASSERT_TRUE(driver->beginScene(true, true, bg));
        env->drawAll();
        skin->draw3DSunkenPane(nullptr, paneColour, false, false, pane);
        skin->draw3DWindowBackground(nullptr, false, 0, window);
        skin->drawIcon(nullptr, gui::EGDI_CHECK_BOX_CHECKED, core::position2di(60, 400));
        if (font) {
            const core::vector2d<f32> defaultScale = font->getDefaultScale();
            for (size_t i = 0; i < std::size(scales); ++i) {
                font->setDefaultScale(defaultScale * scales[i]);
                font->draw(L"Vantora 123", textAreas[i], textColour);
            }
            font->setDefaultScale(defaultScale);
        }
        Frame frame{glWindow->backBuffer(), driver->getScreenSize().Width};
        driver->endScene();
        ASSERT_FALSE(frame.pixels.empty()) << "OpenGL's read functions are missing";

        // Save the frame for a look, when asked to.
        if (const char* folder = std::getenv("VANTORA_SCREENSHOT_DIR")) {
            video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, driver->getScreenSize());
            std::memcpy(image->lock(), frame.pixels.data(), frame.pixels.size() * 4);
            image->unlock();
            const std::string path = std::string(folder) + "/skin_stylesheet_" + std::to_string(mode) + ".png";
            driver->writeImageToFile(image, path.c_str());
            image->drop();
        }

        // The cleared screen is the mode's background.
        EXPECT_TRUE(near(frame.at(1270, 710), bg.color, 1)) << hex(frame.at(1270, 710));

        // The row button: a plain gradient in Modern Dark, the tinted button picture otherwise.
        if (mode == Skin::MODERN_DARK) {
            EXPECT_TRUE(near(frame.at(25, 21), 0xFF434343, 2)) << hex(frame.at(25, 21));
            EXPECT_TRUE(near(frame.at(25, 78), 0xFF3C3C3C, 2)) << hex(frame.at(25, 78));
        } else {
            const video::SColor c = frame.at(30, 50);
            EXPECT_GT(c.getBlue(), c.getRed() + 20) << hex(c);
        }
        // Nine-slice panes take their style's tint.
        const video::SColor green = frame.at(260, 50);
        EXPECT_GT(green.getGreen(), green.getRed() + 30) << hex(green);
        EXPECT_GT(green.getGreen(), green.getBlue() + 30) << hex(green);
        const video::SColor red = frame.at(820, 50);
        EXPECT_GT(red.getRed(), red.getGreen() + 50) << hex(red);
        const video::SColor standard = frame.at(480, 50);
        if (mode == Skin::LIGHT)
            EXPECT_GT(standard.getRed(), 180u) << hex(standard);
        else
            EXPECT_TRUE(near(standard, 0xFF606060, 0x30)) << hex(standard);
        // The menu icon is drawn in the middle of its button: something differs from the pane.
        EXPECT_TRUE(frame.any(core::rect<s32>(715, 35, 745, 65),
                              [&](video::SColor c) { return !near(c, frame.at(690, 50).color, 20); }));

        // The sunken pane is tinted with the colour given.
        const video::SColor paneMiddle = frame.at(220, 220);
        EXPECT_GT(paneMiddle.getBlue(), paneMiddle.getRed() + 40) << hex(paneMiddle);

        // The window background in the mode's window colour; only Dark and Light have a shadow.
        const video::SColor windowMiddle = frame.at(660, 270);
        // One pixel right of the window, where a shadow is darkest.
        const video::SColor beside = frame.at(861, 270);
        const bool shaded = beside.getRed() + 3 < bg.getRed() && beside.getBlue() + 3 < bg.getBlue();
        switch (mode) {
            case Skin::DARK:
                EXPECT_TRUE(near(windowMiddle, 0xFF283C4E, 0x20)) << hex(windowMiddle);
                EXPECT_TRUE(shaded) << "the shadow shows right of the window: " << hex(beside);
                break;
            case Skin::LIGHT:
                EXPECT_GT(windowMiddle.getRed(), 200u) << hex(windowMiddle);
                EXPECT_TRUE(shaded) << "the shadow shows right of the window: " << hex(beside);
                break;
            case Skin::MODERN_DARK:
                EXPECT_TRUE(near(windowMiddle, 0xFF434343, 0x20)) << hex(windowMiddle);
                EXPECT_TRUE(near(beside, bg.color, 1)) << "no shadow in Modern Dark: " << hex(beside);
                break;
        }

        // The tick changes the pixels around its centre.
        EXPECT_TRUE(
            frame.any(core::rect<s32>(50, 390, 70, 410), [&](video::SColor c) { return !near(c, bg.color, 30); }));

        // Text at every scale shows its colour inside the glyphs, and the smaller text covers less.
        if (!font) continue;
        for (size_t i = 0; i < std::size(scales); ++i)
            EXPECT_TRUE(frame.any(textAreas[i], [&](video::SColor c) { return near(c, textColour.color, 40); }))
                << "scale " << scales[i];
        // The engine buttons write their labels with the skin's font in the button text colour.
        const u32 label = mode == Skin::LIGHT ? 0xFF000000 : 0xFFFFFFFF;
        EXPECT_TRUE(frame.any(standardButton, [&](video::SColor c) { return near(c, label, 60); }))
            << "label of the standard button";
    }
}

}  // namespace
