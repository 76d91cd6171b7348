/*
 * Lays a text out into a glyph mesh and draws that mesh frame after frame. The two halves meet in
 * cachedFont: draw and getDrawnScale compare it with the skin's current font and rebuild on a
 * difference, and setText clears it to force that. The size measured during a rebuild feeds the
 * shrinking calculated at draw time. Texts created without a colour also enter a set that
 * setAllBeautifulTextStandardColor walks, and leave it in their destructor.
 */
#include "gui/BeautifulGUIText.h"

#include <algorithm>

#include <IGUIEnvironment.h>
#include <IGUISkin.h>
#include <IVideoDriver.h>

#include <set>
#include <vector>

#include "gui/FlexibleFont.h"
#include "gui/FlexibleFontManager.h"

using namespace irr;

namespace {

// The texts that follow the standard colour; owns none of them. Never destroyed, so texts that
// outlive static destruction (a device dropped from a static object) still find it.
std::set<BeautifulGUIText*>& textWithStandardColor() {
    static auto* registry = new std::set<BeautifulGUIText*>();
    return *registry;
}

video::SColor standardColorOf(gui::IGUIEnvironment* environment) {
    gui::IGUISkin* skin = environment ? environment->getSkin() : nullptr;
    return skin ? skin->getColor(gui::EGDC_BUTTON_TEXT) : video::SColor(0xFFFFFFFF);
}

}  // namespace

BeautifulGUIText::BeautifulGUIText(const wchar_t* text, video::SColor colorIn, float italicGradientIn,
                                   core::CMatrix4<float>* matrixIn, bool hcenterIn, bool vcenterIn,
                                   gui::IGUIEnvironment* environment, float space, s32 id, float textScaleIn,
                                   void* data, gui::IGUIElement* parent, const core::rect<s32>& rectangle,
                                   bool standardColor)
    : IAggregatableGUIElement(environment, space, 1.f, space, 1.f, false, false, id, data, parent, rectangle),
      color(colorIn),
      italicGradient(italicGradientIn),
      matrix(matrixIn ? *matrixIn : core::CMatrix4<float>()),
      hasMatrix(matrixIn != nullptr),
      cachedFont(nullptr),
      textSize(0, 0),
      hcenter(hcenterIn),
      vcenter(vcenterIn),
      videoDriver(nullptr),
      textScale(textScaleIn) {
    IGUIElement::setText(text ? text : L"");
    setName("BeautifulGUIText");
    meshBuffer.setHardwareMappingHint(scene::EHM_STATIC, scene::EBT_VERTEX_AND_INDEX);
    // Inside a constructor this virtual call runs this class's version, even for a derived text.
    // It reads the text, matrix and alignment, so it has to follow their initialisation.
    recalculateMeshBuffer();
    videoDriver = environment ? environment->getVideoDriver() : nullptr;
    if (standardColor) textWithStandardColor().insert(this);
}

BeautifulGUIText::BeautifulGUIText(const wchar_t* text, video::SColor colorIn, float italicGradientIn,
                                   core::CMatrix4<float>* matrixIn, bool hcenterIn, bool vcenterIn,
                                   gui::IGUIEnvironment* environment, float space, s32 id, float textScaleIn,
                                   void* data, gui::IGUIElement* parent, const core::rect<s32>& rectangle)
    : BeautifulGUIText(text, colorIn, italicGradientIn, matrixIn, hcenterIn, vcenterIn, environment, space, id,
                       textScaleIn, data, parent, rectangle, false) {}

// The colour is read from the skin at creation; the final true registers the text so that later
// changes reach it.
BeautifulGUIText::BeautifulGUIText(const wchar_t* text, float italicGradientIn, core::CMatrix4<float>* matrixIn,
                                   bool hcenterIn, bool vcenterIn, gui::IGUIEnvironment* environment, float space,
                                   s32 id, float textScaleIn, void* data, gui::IGUIElement* parent,
                                   const core::rect<s32>& rectangle)
    : BeautifulGUIText(text, standardColorOf(environment), italicGradientIn, matrixIn, hcenterIn, vcenterIn,
                       environment, space, id, textScaleIn, data, parent, rectangle, true) {}

BeautifulGUIText::~BeautifulGUIText() {
    // The driver keeps hardware buffers by the address of their mesh buffer, so the entry has to
    // go before meshBuffer is destroyed.
    if (videoDriver) videoDriver->removeHardwareBuffer(&meshBuffer);
    textWithStandardColor().erase(this);
    setCachedFont(nullptr);
}

FlexibleFont* BeautifulGUIText::currentFont() const {
    gui::IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    return skin ? dynamic_cast<FlexibleFont*>(skin->getFont(gui::EGDF_DEFAULT)) : nullptr;
}

// Null releases the held font. The same font returns early, so a rebuild with an unchanged font
// takes no second reference.
void BeautifulGUIText::setCachedFont(FlexibleFont* font) {
    if (font == cachedFont) return;
    if (font) font->grab();
    if (cachedFont) cachedFont->drop();
    cachedFont = font;
}

void BeautifulGUIText::recalculateMeshBuffer() {
    FlexibleFont* font = currentFont();
    setCachedFont(font);
    meshBuffer.Vertices.clear();
    meshBuffer.Indices.clear();
    textSize = core::dimension2d<unsigned int>(0, 0);
    if (!font) {
        // Without a distance-field font the text has no glyphs to show.
        meshBuffer.setDirty(scene::EBT_VERTEX_AND_INDEX);
        return;
    }
    const s32 tabSize = font->getDefaultTabSize();
    const video::E_MATERIAL_TYPE material =
        font->getManager() ? font->getManager()->getSDFFMaterialType() : font->getDefaultMaterialType();
    font->fillMeshBuffer(meshBuffer, Text.c_str(), tabSize, hcenter, color, italicGradient,
                         hasMatrix ? &matrix : nullptr, material, true, true);
    // Measured at scale 1, so the size stays valid when the font's default scale changes;
    // fittingShrink multiplies the scales in.
    textSize = font->getDimensionWithTabs(Text.c_str(), tabSize, core::vector2d<f32>(1.f, 1.f));
}

void BeautifulGUIText::draw() {
    if (!isVisible()) return;
    FlexibleFont* font = currentFont();
    if (font != cachedFont) recalculateMeshBuffer();
    if (font && meshBuffer.getIndexCount() > 0) {
        const core::vector2d<f32> scale = font->getDefaultScale();
        // The font is the skin's, not this text's own, so its default scale is changed for this
        // one drawing and then put back. With a font scale of 2, a text scale of 0.5 and a shrink
        // of 0.8, the scale set is 2 * 0.5 * 0.8 = 0.8.
        const float used = textScale * fittingShrink(scale);
        font->setDefaultScale(core::vector2d<f32>(scale.X * used, scale.Y * used));
        font->drawFontMeshBuffer(meshBuffer, textSize, AbsoluteRect, hcenter, vcenter, &AbsoluteClippingRect);
        font->setDefaultScale(scale);
    }
    IAggregatableGUIElement::draw();
}

// The smaller ratio wins, so both sides fit and the proportions stay. A text of 200 by 50 at scale
// 1 in a rectangle of 100 by 40 gives 0.5 and 0.8, hence 0.5.
float BeautifulGUIText::fittingShrink(const core::vector2d<f32>& fontScale) const {
    if (!shrinkToFit || textSize.Width == 0 || textSize.Height == 0) return 1.f;
    const float width = static_cast<float>(textSize.Width) * fontScale.X * textScale;
    const float height = static_cast<float>(textSize.Height) * fontScale.Y * textScale;
    float shrink = 1.f;
    if (width > static_cast<float>(AbsoluteRect.getWidth()))
        shrink = std::min(shrink, static_cast<float>(AbsoluteRect.getWidth()) / width);
    if (height > static_cast<float>(AbsoluteRect.getHeight()))
        shrink = std::min(shrink, static_cast<float>(AbsoluteRect.getHeight()) / height);
    // A rectangle with a negative side would otherwise give a negative scale.
    return std::max(shrink, 0.f);
}

float BeautifulGUIText::getDrawnScale() {
    FlexibleFont* font = currentFont();
    // After setText the measured size still belongs to the old text, so the rebuild has to come
    // before the shrink is calculated.
    if (font != cachedFont) recalculateMeshBuffer();
    return font ? textScale * fittingShrink(font->getDefaultScale()) : textScale;
}

void BeautifulGUIText::setText(const wchar_t* text) {
    // Forgetting the font makes the next draw or getDrawnScale see a difference and rebuild, so
    // several new texts between two frames cost one layout.
    setCachedFont(nullptr);
    IGUIElement::setText(text ? text : L"");
}

// The colour goes into the mesh, hence the rebuild. Registration is untouched: a text that follows
// the standard colour takes that again at the next recolouring.
void BeautifulGUIText::setColor(video::SColor colorIn) {
    color = colorIn;
    recalculateMeshBuffer();
}

void BeautifulGUIText::setItalicGradient(float gradient) {
    italicGradient = gradient;
    recalculateMeshBuffer();
}

// Of the two, hcenter also shapes the mesh, while vcenter is read only when drawing.
void BeautifulGUIText::setCenter(bool hcenterIn, bool vcenterIn) {
    hcenter = hcenterIn;
    vcenter = vcenterIn;
    recalculateMeshBuffer();
}

// Hands out the member itself: a later rebuild replaces its contents, and after setText it holds
// the old glyphs until then.
scene::CMeshBuffer<video::S3DVertex>* BeautifulGUIText::getMeshBuffer() {
    return &meshBuffer;
}

void setAllBeautifulTextStandardColor(video::SColor color) {
    std::set<BeautifulGUIText*>& registry = textWithStandardColor();
    // A recolouring may create or destroy texts (a derived text reacting to its new colour):
    // walk a copy, and skip those that left the registry meanwhile.
    const std::vector<BeautifulGUIText*> snapshot(registry.begin(), registry.end());
    for (BeautifulGUIText* text : snapshot)
        if (registry.count(text)) text->setColor(color);
}
