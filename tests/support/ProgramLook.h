#pragma once
// The program's look on a test device, set up as the application does it: the 2D drawer, the
// skin in Modern Dark with the committed images, and the committed Roboto font as the skin's
// default and button font. Given back in reverse order at the end.
#include <IGUIEnvironment.h>
#include <IrrlichtDevice.h>

#include <memory>
#include <string>

#include "gui/Drawer2D.h"
#include "gui/Skin.h"
#include "TestFonts.h"
#include "TestPaths.h"

class ProgramLook {
public:
    explicit ProgramLook(irr::IrrlichtDevice* device) : env(device->getGUIEnvironment()) {
        Drawer2D::initStaticVars();
        drawer = std::make_unique<Drawer2D>(device);
        const std::string source = testpaths::sourceDir();
        skin = new Skin(
            env->createSkin(irr::gui::EGST_WINDOWS_CLASSIC), device, drawer.get(),
            [source](const std::string& name) { return source + "/" + name; }, Skin::MODERN_DARK);
        env->setSkin(skin);
        fonts = makeFontManager(device);
        font = loadCommittedFont(fonts);
        if (font) {
            skin->setFont(font, irr::gui::EGDF_DEFAULT);
            skin->setFont(font, irr::gui::EGDF_BUTTON);
        }
    }
    ~ProgramLook() {
        env->setSkin(skin->getParentSkin());
        skin->drop();
        fonts->drop();
    }
    ProgramLook(const ProgramLook&) = delete;
    ProgramLook& operator=(const ProgramLook&) = delete;

    irr::gui::IGUIEnvironment* env;
    std::unique_ptr<Drawer2D> drawer;
    Skin* skin = nullptr;
    FlexibleFontManager* fonts = nullptr;
    FlexibleFont* font = nullptr;  // null when the committed font did not load
};
