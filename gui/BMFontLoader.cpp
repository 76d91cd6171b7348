#include "BMFontLoader.h"

#include <IrrlichtDevice.h>

#include "FlexibleFont.h"
#include "FlexibleFontManager.h"

using namespace irr;

BMFontLoader::BMFontLoader(FlexibleFontManager* managerIn)
    : manager(managerIn), device(managerIn ? managerIn->getDevice() : nullptr) {
    fileSystem = device ? device->getFileSystem() : nullptr;
}

bool BMFontLoader::isALoadableFileExtension(const core::stringc& fileName) {
    const s32 dot = fileName.findLast('.');
    if (dot < 0) return false;
    const char* extension = fileName.c_str() + dot + 1;
    static const char wanted[] = "fnt";
    for (int i = 0; i < 4; ++i) {
        char c = extension[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != wanted[i]) return false;
    }
    return true;
}

FlexibleFont* BMFontLoader::loadFont(io::IReadFile*) {
    return new FlexibleFont(manager);
}
