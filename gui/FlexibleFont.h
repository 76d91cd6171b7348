#pragma once
// The font of the whole GUI. Placeholder until the distance-field text lands: it measures and
// draws with the engine's built-in font and keeps the defaults callers set.
#include <EMaterialTypes.h>
#include <IGUIFont.h>
#include <vector2d.h>

#include "IFontLoader.h"

namespace irr {
class IrrlichtDevice;
}
class FlexibleFontManager;

class FlexibleFont : public irr::gui::IGUIFont {
public:
    explicit FlexibleFont(FlexibleFontManager* manager);
    ~FlexibleFont() override;

    void draw(const irr::core::stringw& text, const irr::core::rect<irr::s32>& position, irr::video::SColor color,
              bool hcenter = false, bool vcenter = false, const irr::core::rect<irr::s32>* clip = nullptr) override;
    irr::core::dimension2d<irr::u32> getDimension(const wchar_t* text) const override;
    irr::s32 getCharacterFromPos(const wchar_t* text, irr::s32 pixelX) const override;
    irr::gui::EGUI_FONT_TYPE getType() const override { return irr::gui::EGFT_CUSTOM; }
    void setKerningWidth(irr::s32) override {}
    void setKerningHeight(irr::s32) override {}
    irr::s32 getKerningWidth(const wchar_t* thisLetter = nullptr,
                             const wchar_t* previousLetter = nullptr) const override;
    irr::s32 getKerningHeight() const override { return 0; }
    void setInvisibleCharacters(const wchar_t*) override {}

    // The largest uniform scale at which the text fits into the box; a negative tab size means
    // the default tab size.
    float calculateOptimalScale(const wchar_t* text, irr::core::dimension2d<unsigned> box, int tabSize);

    void setDefaultScale(const irr::core::vector2d<float>& scale) { defaultScale = scale; }
    const irr::core::vector2d<float>& getDefaultScale() const { return defaultScale; }
    void setDefaultMaterialType(irr::video::E_MATERIAL_TYPE type) { defaultMaterialType = type; }
    irr::video::E_MATERIAL_TYPE getDefaultMaterialType() const { return defaultMaterialType; }
    void setDefaultFatness(float fatness) { defaultFatness = fatness; }
    float getDefaultFatness() const { return defaultFatness; }

    // The glyphs, metrics and page the loader filled; not used for drawing yet.
    IFontLoader::Font& getFontDefintion() { return definition; }
    const IFontLoader::Font& getFontDefintion() const { return definition; }

private:
    FlexibleFontManager* manager;
    irr::IrrlichtDevice* device;
    irr::gui::IGUIFont* engineFont;  // the engine's built-in font, grabbed
    irr::core::vector2d<float> defaultScale;
    irr::video::E_MATERIAL_TYPE defaultMaterialType;
    float defaultFatness;
    IFontLoader::Font definition;
};
