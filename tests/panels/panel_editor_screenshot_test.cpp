// The layout editor drawn in a real window: previews in their rectangles, outlines, the skin's
// background where no panel lies, and the bar of buttons, probed at known places.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "GLTestWindow.h"
#include "PanelEditorTestKit.h"
#include "panels/PanelSettingsConfigurator.h"
#include "Screenshots.h"
#include "gui/Skin.h"

using namespace irr;
using editorkit::kAlpha;
using editorkit::kBeta;
using editorkit::panel;

namespace {

class PanelEditorScreenshot : public editorkit::EditorFixture {};

TEST_F(PanelEditorScreenshot, PreviewsOutlinesBackgroundBarAndWindows) {
    GLTestWindow win({1280, 720});
    if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    win.device()->getLogger()->setLogLevel(ELL_ERROR);
    // 1280 x 720, bars 80 high: Alpha (red) at 64 ... 384 x 64 ... 320, Beta (green) on the
    // right half of the panel area 0 ... 640.
    start("font = Roboto\nPanelCount = 2\n" + panel(0, false, 0, kAlpha, 0.05, 0.1, 0.3, 0.5) +
              panel(1, false, 0, kBeta, 0.5, 0, 1, 1),
          {1280, 720}, 80, win.device());
    alpha->fill = video::SColor(255, 255, 0, 0);
    beta->fill = video::SColor(255, 0, 255, 0);
    {
        PanelSettingsConfigurator editor(context.get());
        auto click = [&](gui::IGUIElement* caller) {
            SEvent event{};
            event.EventType = EET_GUI_EVENT;
            event.GUIEvent.Caller = caller;
            event.GUIEvent.EventType = gui::EGET_BUTTON_CLICKED;
            win.device()->postEventFromUser(event);
        };
        int pass = 0;
        editor.idlePassHook = [&] {
            switch (pass++) {
                case 0:
                    context->eventReceiver->requestScreenshot();  // taken in this pass's frame
                    break;
                case 1:
                    click(editor.barAdd);
                    click(editor.barTools);
                    break;
                case 2:
                    context->eventReceiver->requestScreenshot();
                    break;
                default:
                    click(editor.barCancel);
            }
        };
        EXPECT_FALSE(editor.selectPanelSettings());
    }

    const std::vector<std::string> shots = screenshotsBelow(dir.path());
    ASSERT_EQ(shots.size(), 2u) << "the editor's frames wrote no screenshots";
    video::IImage* image = win.driver()->createImageFromFile(shots[0].c_str());
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->getDimension(), core::dimension2du(1280, 720));
    const auto at = [&](u32 x, u32 y) { return image->getPixel(x, y); };

    // The previews fill their rectangles.
    for (const auto& p : {core::vector2d<u32>(200, 200), core::vector2d<u32>(80, 80), core::vector2d<u32>(370, 300)}) {
        const video::SColor c = at(p.X, p.Y);
        EXPECT_GT(c.getRed(), 200u) << p.X << "," << p.Y;
        EXPECT_LT(c.getGreen(), 60u) << p.X << "," << p.Y;
    }
    EXPECT_GT(at(960, 300).getGreen(), 200u);
    EXPECT_LT(at(960, 300).getRed(), 60u);

    // Where no panel lies: the skin's background colour.
    const video::SColor bg = context->skin->getColor("bg");
    for (const auto& p : {core::vector2d<u32>(500, 100), core::vector2d<u32>(20, 400)}) {
        const video::SColor c = at(p.X, p.Y);
        EXPECT_NEAR(c.getRed(), bg.getRed(), 3) << p.X << "," << p.Y;
        EXPECT_NEAR(c.getGreen(), bg.getGreen(), 3) << p.X << "," << p.Y;
        EXPECT_NEAR(c.getBlue(), bg.getBlue(), 3) << p.X << "," << p.Y;
    }

    // The white outline on Alpha's left edge (x 64): some column there is bright in all three.
    bool outlined = false;
    for (u32 x = 61; x <= 67; ++x) {
        const video::SColor c = at(x, 200);
        if (c.getRed() > 150 && c.getGreen() > 150 && c.getBlue() > 150) outlined = true;
    }
    EXPECT_TRUE(outlined);

    // The bar: OK in the confirming style (bluish), Cancel in the cancelling one (reddish).
    const video::SColor ok = at(1216, 680);
    const video::SColor cancel = at(64, 680);
    EXPECT_GT(ok.getBlue(), ok.getRed() + 20u);
    EXPECT_GT(cancel.getRed(), cancel.getGreen() + 60u);
    image->drop();

    // With both windows open: the kind list on the left shows the first kind's name in its
    // first row, the tools cover the right half.
    image = win.driver()->createImageFromFile(shots[1].c_str());
    ASSERT_NE(image, nullptr);
    bool text = false;
    for (u32 y = 62; y < 134 && !text; ++y)
        for (u32 x = 80; x < 400 && !text; ++x) text = at(x, y).getLuminance() > 180.f;
    EXPECT_TRUE(text) << "the first kind's name";
    const video::SColor listFace = at(300, 400);
    EXPECT_LT(listFace.getRed(), 200u) << "the list covers the red preview";
    EXPECT_LT(at(960, 300).getGreen(), 200u) << "the tools window covers the green preview";
    EXPECT_GT(at(1216, 680).getBlue(), at(1216, 680).getRed() + 20u) << "the bar stays";
    image->drop();
    context.reset();
}

}  // namespace
