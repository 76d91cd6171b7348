#pragma once
// The one font service: a cache of fonts by file name, the loaders that fill it, and the two
// distance-field text materials (plain and with a drop shadow) with the drawing parameters that
// every text draw hands to them.
#include <EMaterialTypes.h>
#include <IShaderConstantSetCallBack.h>
#include <SColor.h>
#include <irrString.h>
#include <vector2d.h>

#include <map>
#include <vector>

namespace irr {
class IrrlichtDevice;
}
class FlexibleFont;
class IFontLoader;
class SDFFCallback;

class FlexibleFontManager : public irr::video::IShaderConstantSetCallBack {
public:
    // A drop shadow of distance-field text.
    struct Shadow {
        irr::core::vector2d<irr::f32> offset{0.0005f, 0.0005f};  // in texture coordinates
        irr::f32 smoothing = 0.1f;                               // half width of its edge, distance units
        irr::video::SColor color{0xFF000000};
    };

    // Registers the two text materials when the driver runs shaders; on any other driver (and
    // when a shader does not compile) both are the engine's transparent alpha-channel material.
    explicit FlexibleFontManager(irr::IrrlichtDevice* device);
    // Owners give up their reference with drop(): each registered text material holds another.
    ~FlexibleFontManager() override;

    // The cached font of that name (compared exactly), or the font the first loader accepting the
    // name loads, then cached. Null when no loader accepts the name, the file cannot be opened or
    // the loader fails. The cache keeps the font's reference; the caller gets none.
    FlexibleFont* getFont(const irr::core::stringc& fileName);
    // Takes the font out of the cache without releasing it: the cache's reference passes to the
    // caller. A font not in the cache changes nothing.
    void removeFont(FlexibleFont* font);
    // Grabs the loader and appends it to the loaders asked in turn.
    void addFontLoader(IFontLoader* loader);

    irr::IrrlichtDevice* getDevice() const { return device; }
    irr::video::E_MATERIAL_TYPE getSDFFMaterialType() const {
        return static_cast<irr::video::E_MATERIAL_TYPE>(sdffMaterialType);
    }
    irr::video::E_MATERIAL_TYPE getSDFFWithShadowsMaterialType() const {
        return static_cast<irr::video::E_MATERIAL_TYPE>(sdffWithShadowsMaterialType);
    }

    // Drawing parameters of all text; the next draw with either material sends them.
    void setFatness(irr::f32 value) { fatness = value; }
    irr::f32 getFatness() const { return fatness; }
    void setSmoothing(irr::f32 value) { smoothing = value; }
    irr::f32 getSmoothing() const { return smoothing; }
    void setBorderColor(irr::video::SColor value) { borderColor = value; }
    irr::video::SColor getBorderColor() const { return borderColor; }
    void setBorderSize(irr::f32 value) { borderSize = value; }
    irr::f32 getBorderSize() const { return borderSize; }
    void setShadow(const Shadow& value) { shadow = value; }
    const Shadow& getShadow() const { return shadow; }

    // Called by the engine for the two text materials.
    void OnSetMaterial(const irr::video::SMaterial& material) override;
    void OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData) override;

private:
    irr::IrrlichtDevice* device;
    std::map<irr::core::stringc, FlexibleFont*> fonts;
    std::vector<IFontLoader*> loaders;
    irr::s32 sdffMaterialType;
    irr::s32 sdffWithShadowsMaterialType;
    std::map<irr::s32, SDFFCallback*> callbacks;
    SDFFCallback* currentCallback = nullptr;
    irr::f32 smoothing = 0.0625f;
    irr::f32 fatness = 0.5f;
    irr::f32 borderSize = 0.f;
    irr::video::SColor borderColor{0xFF000000};
    Shadow shadow;
};
