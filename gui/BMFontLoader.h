#pragma once
// Reads BMFont text descriptions (".fnt"). Placeholder until the distance-field fonts land: it
// accepts the files and hands out the stand-in font.
#include "IFontLoader.h"

class FlexibleFontManager;
namespace irr {
class IrrlichtDevice;
}

class BMFontLoader : public IFontLoader {
public:
    explicit BMFontLoader(FlexibleFontManager* manager);

    // True when the text after the last '.' is "fnt", letters compared without case.
    bool isALoadableFileExtension(const irr::core::stringc& fileName) override;
    FlexibleFont* loadFont(irr::io::IReadFile* file) override;

private:
    FlexibleFontManager* manager;
    irr::IrrlichtDevice* device;
};
