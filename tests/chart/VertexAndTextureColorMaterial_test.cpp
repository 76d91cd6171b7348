// The skin's button material multiplies the picture by the vertex colour, alpha included: the
// main menu's icon styles are see-through panes in the modern dark mode, where only the white
// flat icon (and the caption) shows. With alpha taken from the texture alone the pane came out
// opaque white and hid the white icon.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <memory>
#include <string>

#include "ChartTestContext.h"
#include "GLTestWindow.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "chart/MaterialManager.h"
#include "gui/Drawer2D.h"
#include "gui/Skin.h"

using namespace irr;

namespace {

struct Case {
    Skin::Mode mode;
    video::SColor pane;       // beside the icon
    video::SColor stroke;     // on a stroke of the icon
    video::SColor iconHole;   // in the transparent middle of the gear
};

TEST(VertexAndTextureColorMaterial, MenuIconStyleShowsItsIconOnItsPane) {
    GLTestWindow win({320, 200});
    if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    IrrlichtDevice* device = win.device();
    gui::IGUIEnvironment* env = device->getGUIEnvironment();
    Drawer2D::initStaticVars();
    auto drawer = std::make_unique<Drawer2D>(device);
    Skin* skin = new Skin(
        env->createSkin(gui::EGST_WINDOWS_CLASSIC), device, drawer.get(),
        [](const std::string& name) { return testpaths::sourceDir() + "/" + name; }, Skin::MODERN_DARK);
    env->setSkin(skin);
    TempDir folder;
    ChartTestContext context(device, folder.path());
    MaterialManager materials(&context);
    skin->setButtonMaterialType(materials.getMaterialType("VertexAndTextureColor"));

    // Wider than high, so that the square icon leaves bare pane on both sides.
    const core::rect<s32> rect(20, 20, 220, 156);
    gui::IGUIButton* button = env->addButton(rect, nullptr, skin->getButtonStyle("gearNormal"));
    ASSERT_NE(button, nullptr);
    const core::rect<s32> icon = skinIconRect(rect, core::dimension2d<u32>(128, 128), false);
    ASSERT_EQ(icon.getWidth(), 128);  // one icon pixel to one screen pixel
    const core::position2d<s32> onStroke = icon.UpperLeftCorner + core::position2d<s32>(40, 64);
    const core::position2d<s32> inHole = icon.UpperLeftCorner + core::position2d<s32>(64, 64);
    const core::position2d<s32> besideIcon((rect.UpperLeftCorner.X + icon.UpperLeftCorner.X) / 2, rect.getCenter().Y);

    const video::SColor background(255, 0, 0, 160), white(255, 255, 255, 255);
    const Case cases[] = {
        // Transparent pane, white flat icon.
        {Skin::MODERN_DARK, background, white, background},
        // Opaque grey pane, the drawn icon's white face on it.
        {Skin::DARK, video::SColor(255, 0x60, 0x60, 0x60), white, video::SColor(255, 0x60, 0x60, 0x60)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        skin->setMode(c.mode);
        ASSERT_TRUE(win.driver()->beginScene(true, true, background));
        env->drawAll();
        win.expectPixels({
            {"pane beside the icon", besideIcon.X, besideIcon.Y, c.pane},
            {"icon stroke", onStroke.X, onStroke.Y, c.stroke},
            {"middle of the gear", inHole.X, inHole.Y, c.iconHole},
        }, 24);
        win.driver()->endScene();
    }

    env->clear();
    env->setSkin(skin->getParentSkin());
    skin->drop();
    drawer.reset();
    Drawer2D::initStaticVars();
}

}  // namespace
