#pragma once
// The font of the whole GUI: signed-distance-field glyphs laid out once in font units (pixels of
// the page image) and placed, scaled and rotated by a 2D camera transform when drawn, so one font
// serves every size.
#include <EMaterialTypes.h>
#include <IGUIFont.h>
#include <vector2d.h>

#include <memory>

#include "gui/FlexibleFontManager.h"
#include "gui/IFontLoader.h"

namespace irr {
class IrrlichtDevice;
namespace core {
template <class T>
class CMatrix4;
}  // namespace core
namespace video {
struct S3DVertex;
}  // namespace video
namespace scene {
class IMeshBuffer;
template <class T>
class CMeshBuffer;
}  // namespace scene
}  // namespace irr
class Camera2DParameterCalculator;

// Receives the glyphs of a text walk: the glyph, its index in the text and the top-left corner of
// its quad in font units.
class ICharacterCallback {
public:
    virtual void OnCharacter(const IFontLoader::FontCharacter& glyph, irr::s32 index, irr::s32 x, irr::s32 y) = 0;
    // At every line feed and at the end of the text, with the pen position reached on that line.
    virtual void OnLineFinished(irr::s32 /*lineWidth*/) {}
    virtual ~ICharacterCallback() = default;
};

// The width and height of a buffer's bounding box, truncated (meaningful after a fill that
// recalculated the box).
irr::core::dimension2d<unsigned int> get2DDimensionFromMeshBuffer(const irr::scene::IMeshBuffer& meshBuffer);

class FlexibleFont : public irr::gui::IGUIFont {
public:
    // One mesh buffer takes at most this many vertices: its indices are 16 bits.
    static constexpr irr::u32 maxVertices = 65536;
    // A text whose line comes out less tall than this many pixels is not drawn (see
    // drawFontMeshBuffer).
    static constexpr irr::f32 leastLinePixels = 2.f;
    // The least height in pixels of a capital letter (and so of a digit) in a text that names or
    // carries a reading: smaller, a pilot cannot read it at a glance.
    static constexpr irr::f32 leastReadablePixels = 9.f;

    explicit FlexibleFont(FlexibleFontManager* manager);
    ~FlexibleFont() override;

    // The text with the defaults, into the rectangle, optionally centred in x and y and clipped.
    void draw(const irr::core::stringw& text, const irr::core::rect<irr::s32>& position, irr::video::SColor color,
              bool hcenter = false, bool vcenter = false, const irr::core::rect<irr::s32>* clip = nullptr) override;
    // The same for a text of wide characters, without making an engine string of it.
    void draw(const wchar_t* text, const irr::core::rect<irr::s32>& position, irr::video::SColor color,
              bool hcenter = false, bool vcenter = false, const irr::core::rect<irr::s32>* clip = nullptr);
    // Size in pixels at the default tab size and scale.
    irr::core::dimension2d<irr::u32> getDimension(const wchar_t* text) const override;
    // Index of the character before the first one whose left edge lies right of pixelX (lines are
    // not told apart); -1 when there is none.
    irr::s32 getCharacterFromPos(const wchar_t* text, irr::s32 pixelX) const override;
    irr::gui::EGUI_FONT_TYPE getType() const override { return irr::gui::EGFT_CUSTOM; }
    void setKerningWidth(irr::s32) override {}
    void setKerningHeight(irr::s32) override {}
    // The pair kerning (previous letter, this letter) at the default x scale; 0 when either is null.
    irr::s32 getKerningWidth(const wchar_t* thisLetter = nullptr,
                             const wchar_t* previousLetter = nullptr) const override;
    irr::s32 getKerningHeight() const override { return 0; }
    void setInvisibleCharacters(const wchar_t*) override {}

    // Size in pixels with the given tab size (in space widths) and scale.
    irr::core::dimension2d<unsigned int> getDimensionWithTabs(const wchar_t* text, irr::s32 tabSize,
                                                              const irr::core::vector2d<irr::f32>& scale) const;

    // Appends the text's glyph quads (font units, scale 1) to the buffer and sets its material.
    // With centerLines every line is centred on the widest one. A text that does not fit the
    // buffer's 16-bit indices is replaced by "Text too long for meshbuffer.".
    void fillMeshBuffer(irr::scene::CMeshBuffer<irr::video::S3DVertex>& meshBuffer, const wchar_t* text,
                        irr::s32 tabSize, bool centerLines, irr::video::SColor color, irr::f32 italicGradient,
                        irr::core::CMatrix4<irr::f32>* matrix, irr::video::E_MATERIAL_TYPE materialType, bool filtering,
                        bool recalculateBoundingBox) const;

    // Draws a buffer with explicit parameters into the viewport rectangle: mesh point q lands at
    // position + scale * (q - centre), rotated by rotation degrees. shadow may be null. Nothing
    // is drawn when a line of the font comes out under leastLinePixels tall.
    void drawFontMeshBuffer(const irr::scene::IMeshBuffer& meshBuffer, const irr::core::rect<irr::s32>& viewport,
                            irr::f32 smoothingFactor, irr::f32 fatness, irr::f32 borderSize,
                            irr::video::SColor borderColor, FlexibleFontManager::Shadow* shadow,
                            const irr::core::vector2d<irr::f32>& position, const irr::core::vector2d<irr::f32>& scale,
                            irr::f32 rotation, const irr::core::vector2d<irr::f32>& centre);
    // Draws a buffer into the rectangle with the defaults; textSize is the text's size at scale 1.
    void drawFontMeshBuffer(const irr::scene::IMeshBuffer& meshBuffer, irr::core::dimension2d<irr::u32> textSize,
                            const irr::core::rect<irr::s32>& position, bool hcenter, bool vcenter,
                            const irr::core::rect<irr::s32>* clip);

    // The largest uniform scale at which the text, with one font unit of margin, fits the box; a
    // negative tab size means the default tab size.
    irr::f32 calculateOptimalScale(const wchar_t* text, irr::core::dimension2d<unsigned> box, int tabSize) const;
    // Draws the text centred at the scale that fits the rectangle; the default scale is kept.
    void drawWithOptimalScale(const irr::core::stringw& text, irr::video::SColor color,
                              const irr::core::rect<irr::s32>& position, const irr::core::rect<irr::s32>* clip,
                              bool notBelowDefault);
    // The same without an engine string: nothing is allocated for the text.
    void drawWithOptimalScale(const wchar_t* text, irr::video::SColor color, const irr::core::rect<irr::s32>& position,
                              const irr::core::rect<irr::s32>* clip, bool notBelowDefault);

    // The height of a capital letter's ink at scale 1, in font units: the glyph of "H" without the
    // distance field's padding (without that glyph, 0.6 of the line height).
    irr::f32 getCapitalHeight() const;
    // The least scale at which capitals are leastReadablePixels tall.
    irr::f32 getLeastReadableScale() const;

    // Gives the driver back the 3D transforms a mesh draw installed.
    void reset2DTransforms();

    // Walks the text as layout, measuring and mesh filling do.
    void walkText(const wchar_t* text, irr::s32 tabSize, ICharacterCallback& callback) const;

    void setDefaultTabSize(irr::s32 value) { defaultTabSize = value; }
    irr::s32 getDefaultTabSize() const { return defaultTabSize; }
    void setDefaultItalicGradient(irr::f32 value) { defaultItalicGradient = value; }
    irr::f32 getDefaultItalicGradient() const { return defaultItalicGradient; }
    void setDefaultScale(const irr::core::vector2d<irr::f32>& scale) { defaultScale = scale; }
    const irr::core::vector2d<irr::f32>& getDefaultScale() const { return defaultScale; }
    void setAutoResetTransformEnabled(bool enabled) { autoResetTransform = enabled; }
    void setDefaultMaterialType(irr::video::E_MATERIAL_TYPE type) { defaultMaterialType = type; }
    irr::video::E_MATERIAL_TYPE getDefaultMaterialType() const { return defaultMaterialType; }
    void setDefaultSmoothingFactor(irr::f32 value) { defaultSmoothingFactor = value; }
    irr::f32 getDefaultSmoothingFactor() const { return defaultSmoothingFactor; }
    void setDefaultFatness(irr::f32 value) { defaultFatness = value; }
    irr::f32 getDefaultFatness() const { return defaultFatness; }
    void setDefaultBorderColor(irr::video::SColor value) { defaultBorderColor = value; }
    irr::video::SColor getDefaultBorderColor() const { return defaultBorderColor; }
    void setDefaultBorderSize(irr::f32 value) { defaultBorderSize = value; }
    irr::f32 getDefaultBorderSize() const { return defaultBorderSize; }
    void setDefaultShadow(const FlexibleFontManager::Shadow& value) { defaultShadow = value; }
    const FlexibleFontManager::Shadow& getDefaultShadow() const { return defaultShadow; }

    // The glyphs, metrics, kerning pairs and page the loader filled.
    IFontLoader::Font& getFontDefintion() { return fontDefinition; }
    const IFontLoader::Font& getFontDefintion() const { return fontDefinition; }
    // The manager whose text materials the font's meshes use.
    FlexibleFontManager* getManager() const { return manager; }

    // The buffer draw() refills on every call.
    const irr::scene::CMeshBuffer<irr::video::S3DVertex>& getMeshBuffer() const { return *meshBuffer; }

private:
    FlexibleFontManager* manager;
    irr::IrrlichtDevice* device;
    IFontLoader::Font fontDefinition;
    std::unique_ptr<Camera2DParameterCalculator> camera;
    bool autoResetTransform = true;
    irr::s32 defaultTabSize = 4;
    irr::f32 defaultItalicGradient = 0.f;
    irr::f32 defaultFatness = 0.5f;
    irr::f32 defaultSmoothingFactor = 1.5f;
    irr::f32 defaultBorderSize = 0.f;
    irr::video::SColor defaultBorderColor{0xFF000000};
    irr::core::vector2d<irr::f32> defaultScale{1.f, 1.f};
    FlexibleFontManager::Shadow defaultShadow{{0.f, 0.f}, 0.2f, irr::video::SColor(0xFF000000)};
    irr::video::E_MATERIAL_TYPE defaultMaterialType = irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL;
    irr::scene::CMeshBuffer<irr::video::S3DVertex>* meshBuffer;  // own reference
    mutable irr::core::stringw kerningPair{L"  "};               // the key (previous, current) walkText looks up
};
