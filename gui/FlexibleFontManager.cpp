#include "FlexibleFontManager.h"

#include <IFileSystem.h>
#include <IReadFile.h>

#include "FlexibleFont.h"
#include "IFontLoader.h"

using namespace irr;

FlexibleFontManager::FlexibleFontManager(IrrlichtDevice* deviceIn)
    : device(deviceIn), sdffMaterialType(video::EMT_TRANSPARENT_ALPHA_CHANNEL) {}

FlexibleFontManager::~FlexibleFontManager() {
    for (auto& entry : fonts) entry.second->drop();
    fonts.clear();
    for (IFontLoader* loader : loaders) loader->drop();
    loaders.clear();
}

FlexibleFont* FlexibleFontManager::getFont(const core::stringc& path) {
    const auto cached = fonts.find(path);
    if (cached != fonts.end()) return cached->second;

    for (IFontLoader* loader : loaders) {
        if (!loader->isALoadableFileExtension(path)) continue;
        // Only the first loader that accepts the name is asked.
        io::IReadFile* file = loader->fileSystem ? loader->fileSystem->createAndOpenFile(path) : nullptr;
        if (!file) return nullptr;
        FlexibleFont* font = loader->loadFont(file);
        file->drop();
        if (font) fonts[path] = font;
        return font;
    }
    return nullptr;
}

void FlexibleFontManager::removeFont(FlexibleFont* font) {
    for (auto it = fonts.begin(); it != fonts.end(); ++it) {
        if (it->second == font) {
            fonts.erase(it);
            return;
        }
    }
}

void FlexibleFontManager::addFontLoader(IFontLoader* loader) {
    if (!loader) return;
    loader->grab();
    loaders.push_back(loader);
}

void FlexibleFontManager::OnSetConstants(video::IMaterialRendererServices*, s32) {}
