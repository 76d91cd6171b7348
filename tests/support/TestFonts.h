#pragma once
// The program's text fonts for tests, set up the way the application does it.
#include <IrrlichtDevice.h>

#include <string>

#include "gui/BMFontLoader.h"
#include "gui/FlexibleFont.h"
#include "gui/FlexibleFontManager.h"
#include "gui/GUIUtils.h"
#include "common/IniFile.h"
#include "common/StringHelpers.h"
#include "TestPaths.h"

// A font manager with its one BMFont loader; the caller drops the manager.
inline FlexibleFontManager* makeFontManager(irr::IrrlichtDevice* device) {
    FlexibleFontManager* manager = new FlexibleFontManager(device);
    BMFontLoader* loader = new BMFontLoader(manager);
    manager->addFontLoader(loader);
    loader->drop();
    return manager;
}

// A committed font by its name in media/sdff/fonts.ini, with the distance-field material and the
// listed stroke fatness, as the program loads it; null when it cannot be loaded.
inline FlexibleFont* loadCommittedFont(FlexibleFontManager* manager, const std::string& name = "Roboto") {
    const std::string folder = testpaths::sourceDir() + "/media/sdff/";
    IniFile list;
    readIniWithAssetSupport(manager->getDevice()->getFileSystem(), folder + "fonts.ini", list);
    const std::string& file = list.get(name, "File");
    if (file.empty()) return nullptr;
    FlexibleFont* font = manager->getFont((folder + file).c_str());
    if (!font) return nullptr;
    font->setDefaultMaterialType(manager->getSDFFMaterialType());
    font->setDefaultFatness(convertStringTo<float>(list.get(name, "Regular")));
    return font;
}
