#include "GUIUtils.h"

#include <irrlicht.h>

#include <vector>

#include "IniFile.h"

bool showState(irr::IrrlichtDevice* device, const wchar_t* text) {
    if (!device) return false;
    const bool running = device->run();
    if (!device->isWindowActive()) return running;

    irr::video::IVideoDriver* driver = device->getVideoDriver();
    if (!driver) return running;
    const irr::core::dimension2d<irr::u32> screen = driver->getScreenSize();
    driver->beginScene(true, true, irr::video::SColor(0xFF000000));
    irr::gui::IGUIEnvironment* environment = device->getGUIEnvironment();
    irr::gui::IGUISkin* skin = environment ? environment->getSkin() : nullptr;
    irr::gui::IGUIFont* font = skin ? skin->getFont(irr::gui::EGDF_DEFAULT) : nullptr;
    if (font && text) {
        const irr::core::rect<irr::s32> area(0, 0, static_cast<irr::s32>(screen.Width),
                                             static_cast<irr::s32>(screen.Height));
        font->draw(text, area, irr::video::SColor(0xFFFFFFFF), true, true, nullptr);
    }
    driver->endScene();
    return running;
}

void readIniWithAssetSupport(irr::io::IFileSystem* fs, const std::string& path, IniFile& out) {
    if (!fs) return;
    irr::io::IReadFile* file = fs->createAndOpenFile(path.c_str());
    if (!file) return;
    const long size = file->getSize();
    std::vector<char> text(size > 0 ? static_cast<size_t>(size) + 1 : 1, '\0');
    const irr::s32 got = size > 0 ? file->read(text.data(), static_cast<irr::u32>(size)) : 0;
    file->drop();
    // A short read keeps what arrived: the rest of the buffer is zero.
    (void)got;
    out.setFromString(text.data());
}
