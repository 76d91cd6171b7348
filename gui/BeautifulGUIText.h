#pragma once
// The text of the layout system: a text laid out once into a glyph mesh with the skin's
// distance-field font and drawn from that mesh every frame, scaled, optionally centred in its
// rectangle, sheared for italics and transformed by a fixed matrix.
//
// A text either has a colour of its own or follows the standard text colour; the latter are
// listed in a program-wide registry through which the skin recolours them all at once.
#include <CMeshBuffer.h>
#include <S3DVertex.h>
#include <SColor.h>
#include <matrix4.h>

#include "gui/IAggregatableGUIElement.h"

namespace irr {
namespace video {
class IVideoDriver;
}  // namespace video
}  // namespace irr
class FlexibleFont;

class BeautifulGUIText : public IAggregatableGUIElement {
public:
    // A text in its own colour. matrix (may be null) is copied; text may be null (empty).
    BeautifulGUIText(const wchar_t* text, irr::video::SColor color, float italicGradient,
                     irr::core::CMatrix4<float>* matrix, bool hcenter, bool vcenter,
                     irr::gui::IGUIEnvironment* environment, float space, irr::s32 id, float textScale, void* data,
                     irr::gui::IGUIElement* parent, const irr::core::rect<irr::s32>& rectangle);
    // A text in the skin's button-text colour that follows that colour when the skin changes it.
    BeautifulGUIText(const wchar_t* text, float italicGradient, irr::core::CMatrix4<float>* matrix, bool hcenter,
                     bool vcenter, irr::gui::IGUIEnvironment* environment, float space, irr::s32 id, float textScale,
                     void* data, irr::gui::IGUIElement* parent, const irr::core::rect<irr::s32>& rectangle);
    ~BeautifulGUIText() override;

    // The text from the cached mesh, then the highlight and the children.
    void draw() override;
    // The mesh follows at the next draw.
    void setText(const wchar_t* text) override;

    // Rebuilds the mesh and the text size with the skin's current font.
    virtual void recalculateMeshBuffer();
    // Each stores the value and rebuilds the mesh at once.
    virtual void setColor(irr::video::SColor color);
    virtual void setItalicGradient(float gradient);
    virtual void setCenter(bool hcenter, bool vcenter);
    // The glyph quads in font units, for owners that draw the text themselves.
    virtual irr::scene::CMeshBuffer<irr::video::S3DVertex>* getMeshBuffer();

    irr::video::SColor getColor() const { return color; }
    // Size of the text at scale 1, in font units.
    const irr::core::dimension2d<unsigned int>& getTextSize() const { return textSize; }
    float getTextScale() const { return textScale; }
    // With shrinking on, a text larger than its rectangle is drawn smaller until it fits (never
    // larger than its scale): a text of more lines than its place is not cut at both ends.
    void setShrinkToFit(bool shrink) { shrinkToFit = shrink; }
    // The scale the next draw uses: the text scale, times the shrinking where it applies.
    float getDrawnScale();

protected:
    irr::video::SColor color;
    float italicGradient;
    irr::core::CMatrix4<float> matrix;
    bool hasMatrix;
    irr::scene::CMeshBuffer<irr::video::S3DVertex> meshBuffer;
    // The font the mesh was built with; the element holds a reference while it is set, so a
    // replaced font cannot be freed and another one take its address unnoticed.
    FlexibleFont* cachedFont;
    irr::core::dimension2d<unsigned int> textSize;
    bool hcenter;
    bool vcenter;
    irr::video::IVideoDriver* videoDriver;
    float textScale;
    bool shrinkToFit = false;

private:
    float fittingShrink(const irr::core::vector2d<irr::f32>& fontScale) const;
    BeautifulGUIText(const wchar_t* text, irr::video::SColor color, float italicGradient,
                     irr::core::CMatrix4<float>* matrix, bool hcenter, bool vcenter,
                     irr::gui::IGUIEnvironment* environment, float space, irr::s32 id, float textScale, void* data,
                     irr::gui::IGUIElement* parent, const irr::core::rect<irr::s32>& rectangle, bool standardColor);
    // The skin's default font when it is a distance-field font, else null.
    FlexibleFont* currentFont() const;
    void setCachedFont(FlexibleFont* font);
};

// Gives every text that follows the standard text colour the colour. Texts created or destroyed
// by a recolouring itself are safe: destroyed ones are skipped, new ones already have the colour
// the skin hands out.
void setAllBeautifulTextStandardColor(irr::video::SColor color);
