#pragma once
// The one font service: a cache of fonts by file name and the loaders that fill it. The text
// materials are placeholders until the distance-field shaders land.
#include <EMaterialTypes.h>
#include <IShaderConstantSetCallBack.h>
#include <irrString.h>

#include <map>
#include <vector>

namespace irr {
class IrrlichtDevice;
}
class FlexibleFont;
class IFontLoader;

class FlexibleFontManager : public irr::video::IShaderConstantSetCallBack {
public:
    explicit FlexibleFontManager(irr::IrrlichtDevice* device);
    ~FlexibleFontManager() override;

    // The cached font of that file, or the font the first loader accepting the name loads, then
    // cached. Null when no loader accepts the name or the file cannot be loaded. The cache keeps
    // the font's one reference; the caller gets none.
    FlexibleFont* getFont(const irr::core::stringc& path);
    // Takes the font out of the cache without releasing it: the cache's reference passes to the
    // caller.
    void removeFont(FlexibleFont* font);
    // Grabs the loader and appends it to the loaders asked in turn.
    void addFontLoader(IFontLoader* loader);

    irr::IrrlichtDevice* getDevice() const { return device; }
    irr::video::E_MATERIAL_TYPE getSDFFMaterialType() const { return sdffMaterialType; }

    void OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData) override;

private:
    irr::IrrlichtDevice* device;
    std::map<irr::core::stringc, FlexibleFont*> fonts;
    std::vector<IFontLoader*> loaders;
    irr::video::E_MATERIAL_TYPE sdffMaterialType;
};
