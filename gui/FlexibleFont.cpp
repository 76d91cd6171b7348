#include "gui/FlexibleFont.h"

#include <CMeshBuffer.h>
#include <IMaterialRenderer.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <S3DVertex.h>
#include <matrix4.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <iostream>
#include <limits>

#include "common/UnitConstants.h"
#include "gui/Camera2D.h"
#include "gui/Drawer2D.h"

using namespace irr;

namespace {

const wchar_t* const kTooLongText = L"Text too long for meshbuffer.";

s32 clampToS32(int64_t value) {
    return static_cast<s32>(
        std::clamp<int64_t>(value, std::numeric_limits<s32>::min(), std::numeric_limits<s32>::max()));
}

// A length in font units times a scale, rounded half up to whole pixels; never below 0.
u32 toPixels(double units, f32 scale) {
    const double value = units * static_cast<double>(scale) + 0.5;
    if (!(value > 0.0)) return 0;
    if (value >= 4294967295.0) return 4294967295u;
    return static_cast<u32>(value);
}

// Records the widest pen position reached right after a glyph.
class MeasureCallback : public ICharacterCallback {
public:
    void OnCharacter(const IFontLoader::FontCharacter& glyph, s32, s32 x, s32) override {
        const int64_t end = static_cast<int64_t>(x) - glyph.xoffset + glyph.xadvance;
        width = std::max(width, end);
    }
    int64_t width = 0;
};

// The index before the first glyph whose left edge lies right of the position.
class HitCallback : public ICharacterCallback {
public:
    explicit HitCallback(int64_t positionIn) : position(positionIn) {}
    void OnCharacter(const IFontLoader::FontCharacter&, s32 index, s32 x, s32) override {
        if (result < 0 && position < x) result = index - 1;
    }
    int64_t position;
    s32 result = -1;
};

class FillMeshBufferCharacterCallback : public ICharacterCallback {
public:
    FillMeshBufferCharacterCallback(scene::CMeshBuffer<video::S3DVertex>& bufferIn, core::matrix4* matrixIn,
                                    video::SColor colorIn, f32 italicGradientIn, s32 maxLineWidthIn)
        : meshBuffer(bufferIn),
          matrix(matrixIn),
          color(colorIn),
          italicGradient(italicGradientIn),
          maxLineWidth(maxLineWidthIn),
          lineStartVertex(bufferIn.Vertices.size()) {}

    void OnCharacter(const IFontLoader::FontCharacter& glyph, s32, s32 x, s32 y) override {
        const f32 w = static_cast<f32>(glyph.width);
        const f32 h = static_cast<f32>(glyph.height);
        const f32 left = static_cast<f32>(x);
        const f32 top = static_cast<f32>(y);
        const f32 slant = h * italicGradient;
        const core::rect<f32>& tc = glyph.texCoords;
        const core::vector3df normal(0.f, 0.f, -1.f);
        video::S3DVertex corners[4] = {
            {core::vector3df(left + slant, top, 1.f), normal, color,
             core::vector2df(tc.UpperLeftCorner.X, tc.UpperLeftCorner.Y)},
            {core::vector3df(left, top + h, 1.f), normal, color,
             core::vector2df(tc.UpperLeftCorner.X, tc.LowerRightCorner.Y)},
            {core::vector3df(left + w + slant, top, 1.f), normal, color,
             core::vector2df(tc.LowerRightCorner.X, tc.UpperLeftCorner.Y)},
            {core::vector3df(left + w, top + h, 1.f), normal, color,
             core::vector2df(tc.LowerRightCorner.X, tc.LowerRightCorner.Y)},
        };
        // The caller checked that the buffer's 16-bit indices reach every vertex.
        const u16 first = static_cast<u16>(meshBuffer.Vertices.size());
        for (video::S3DVertex& vertex : corners) {
            if (matrix) matrix->transformVect(vertex.Pos);
            meshBuffer.Vertices.push_back(vertex);
        }
        const u16 indices[6] = {first,
                                static_cast<u16>(first + 1),
                                static_cast<u16>(first + 2),
                                static_cast<u16>(first + 2),
                                static_cast<u16>(first + 1),
                                static_cast<u16>(first + 3)};
        for (u16 index : indices) meshBuffer.Indices.push_back(index);
    }

    void OnLineFinished(s32 lineWidth) override {
        const int64_t d = static_cast<int64_t>(maxLineWidth) - lineWidth;
        if (d > 1) {
            const f32 shift = static_cast<f32>(d / 2);
            for (u32 i = lineStartVertex; i < meshBuffer.Vertices.size(); ++i) meshBuffer.Vertices[i].Pos.X += shift;
        }
        lineStartVertex = meshBuffer.Vertices.size();
    }

private:
    scene::CMeshBuffer<video::S3DVertex>& meshBuffer;
    core::matrix4* matrix;
    video::SColor color;
    f32 italicGradient;
    s32 maxLineWidth;
    u32 lineStartVertex;
};

}  // namespace

core::dimension2d<unsigned int> get2DDimensionFromMeshBuffer(const scene::IMeshBuffer& meshBuffer) {
    const core::aabbox3df& box = meshBuffer.getBoundingBox();
    const auto truncated = [](f32 extent) {
        if (!(extent > 0.f)) return 0u;
        if (extent >= 4294967295.f) return 4294967295u;
        return static_cast<unsigned int>(extent);
    };
    return core::dimension2d<unsigned int>(truncated(box.MaxEdge.X - box.MinEdge.X),
                                           truncated(box.MaxEdge.Y - box.MinEdge.Y));
}

FlexibleFont::FlexibleFont(FlexibleFontManager* managerIn)
    : manager(managerIn),
      device(managerIn ? managerIn->getDevice() : nullptr),
      camera(new Camera2DParameterCalculator(1.7777778f, 1.f, 1000.f, 0.0001f)),
      meshBuffer(new scene::CMeshBuffer<video::S3DVertex>()) {}

FlexibleFont::~FlexibleFont() {
    meshBuffer->drop();
}

void FlexibleFont::walkText(const wchar_t* text, s32 tabSize, ICharacterCallback& callback) const {
    const auto& glyphs = fontDefinition.characters;
    const auto spaceEntry = glyphs.find(u32(' '));
    const IFontLoader::FontCharacter* space = spaceEntry == glyphs.end() ? nullptr : &spaceEntry->second;
    // Tab stops: a font without a space advance or a tab size below 1 has none, and a tab then
    // leaves the pen where it is.
    const int64_t tabStop = space && tabSize > 0 ? static_cast<int64_t>(space->xadvance) * tabSize : 0;
    const bool kerned = !fontDefinition.kerning.empty();
    core::stringw& pair = kerningPair;  // made once: a text walked allocates nothing

    int64_t x = 0;
    int64_t y = 0;
    wchar_t previous = 1;
    for (s32 i = 0; text && text[i]; previous = text[i], ++i) {
        const wchar_t c = text[i];
        if (c == L'\n') {
            callback.OnLineFinished(clampToS32(x));
            x = 0;
            y += fontDefinition.base;
        } else if (c == L'\r') {
            x = 0;
        } else if (c == L'\t') {
            if (tabStop > 0) x = (std::max<int64_t>(x, 0) / tabStop + 1) * tabStop;
        } else {
            const auto found = glyphs.find(static_cast<u32>(c));
            // Characters the font lacks are laid out as spaces.
            const IFontLoader::FontCharacter* glyph = found == glyphs.end() ? space : &found->second;
            if (!glyph) continue;
            if (kerned) {
                pair[0] = previous;
                pair[1] = c;
                const auto amount = fontDefinition.kerning.find(pair);
                if (amount != fontDefinition.kerning.end()) x += amount->second;
            }
            callback.OnCharacter(*glyph, i, clampToS32(x + glyph->xoffset), clampToS32(y + glyph->yoffset));
            x += glyph->xadvance;
        }
    }
    callback.OnLineFinished(clampToS32(x));
}

core::dimension2d<u32> FlexibleFont::getDimensionWithTabs(const wchar_t* text, s32 tabSize,
                                                          const core::vector2d<f32>& scale) const {
    MeasureCallback measure;
    walkText(text, tabSize, measure);
    double height = fontDefinition.lineHeight;
    for (const wchar_t* p = text; p && *p; ++p)
        if (*p == L'\n') height += fontDefinition.base;
    return core::dimension2d<u32>(toPixels(static_cast<double>(measure.width), scale.X), toPixels(height, scale.Y));
}

core::dimension2d<u32> FlexibleFont::getDimension(const wchar_t* text) const {
    return getDimensionWithTabs(text, defaultTabSize, defaultScale);
}

s32 FlexibleFont::getCharacterFromPos(const wchar_t* text, s32 pixelX) const {
    if (!text || !*text) return -1;
    const double units = std::floor(static_cast<double>(pixelX) / static_cast<double>(defaultScale.X) + 0.5);
    // A scale of 0 puts every pixel at an infinite distance.
    if (std::isnan(units)) return -1;
    const double limit = 9.0e18;
    HitCallback hit(static_cast<int64_t>(std::clamp(units, -limit, limit)));
    walkText(text, defaultTabSize, hit);
    return hit.result;
}

s32 FlexibleFont::getKerningWidth(const wchar_t* thisLetter, const wchar_t* previousLetter) const {
    if (!thisLetter || !previousLetter || !*thisLetter || !*previousLetter) return 0;
    core::stringw pair(L"  ");
    pair[0] = previousLetter[0];
    pair[1] = thisLetter[0];
    const auto found = fontDefinition.kerning.find(pair);
    if (found == fontDefinition.kerning.end()) return 0;
    const double value = std::floor(static_cast<double>(found->second) * defaultScale.X + 0.5);
    if (std::isnan(value)) return 0;
    return clampToS32(static_cast<int64_t>(std::clamp(value, -3.0e9, 3.0e9)));
}

void FlexibleFont::fillMeshBuffer(scene::CMeshBuffer<video::S3DVertex>& buffer, const wchar_t* text, s32 tabSize,
                                  bool centerLines, video::SColor color, f32 italicGradient, core::matrix4* matrix,
                                  video::E_MATERIAL_TYPE materialType, bool filtering,
                                  bool recalculateBoundingBox) const {
    if (!text) text = L"";
    const uint64_t used = buffer.Vertices.size();
    uint64_t n = std::wcslen(text);
    if (used + 4 * n > maxVertices) {
        text = kTooLongText;
        n = std::wcslen(text);
        if (used + 4 * n > maxVertices) {
            std::cerr << "Meshbuffer full: Cannot even fill error message." << std::endl;
            return;
        }
    }
    // Room for the whole text at once: appending never grows the arrays step by step.
    const u32 vertexCapacity = static_cast<u32>(used + 4 * n);
    if (buffer.Vertices.allocated_size() < vertexCapacity) buffer.Vertices.reallocate(vertexCapacity);
    const u32 indexCapacity = static_cast<u32>(buffer.Indices.size() + 6 * n);
    if (buffer.Indices.allocated_size() < indexCapacity) buffer.Indices.reallocate(indexCapacity);

    const s32 maxLineWidth =
        centerLines ? clampToS32(getDimensionWithTabs(text, tabSize, core::vector2d<f32>(1.f, 1.f)).Width) : 0;
    FillMeshBufferCharacterCallback fill(buffer, matrix, color, italicGradient, maxLineWidth);
    walkText(text, tabSize, fill);

    video::SMaterial& material = buffer.Material;
    material.Lighting = false;
    material.ZWriteEnable = false;
    material.ZBuffer = video::ECFN_NEVER;
    for (u32 i = 0; i < video::MATERIAL_MAX_TEXTURES; ++i) {
        material.TextureLayer[i].BilinearFilter = filtering;
        material.TextureLayer[i].TrilinearFilter = filtering;
        // Text faces the viewer: anisotropic filtering would cost without changing a pixel.
        material.TextureLayer[i].AnisotropicFilter = 0;
    }
    material.AntiAliasing = video::EAAM_SIMPLE;
    material.BackfaceCulling = false;
    material.MaterialType = materialType;
    // The text blends over what lies below by the shader's coverage. Drawn with the reset flag,
    // this engine's shader renderers apply the basic render states after their base material
    // switched blending on, and a material without a blend operation switches it off again: the
    // coverage then only decides which pixels are written, every touched pixel opaque, and each
    // glyph grows by its soft edge (about a pixel at the small sizes), which closes the openings
    // of "S", "G" and "5" into "9", "Q" and "6".
    material.BlendOperation = video::EBO_ADD;
    keepTextureMatrices(material);
    material.setTexture(0, fontDefinition.texture);
    for (u32 i = 0; i < video::MATERIAL_MAX_TEXTURES; ++i) {
        material.TextureLayer[i].TextureWrapU = video::ETC_CLAMP;
        material.TextureLayer[i].TextureWrapV = video::ETC_CLAMP;
    }
    if (recalculateBoundingBox) buffer.recalculateBoundingBox();
    buffer.setDirty(scene::EBT_VERTEX_AND_INDEX);
}

void FlexibleFont::drawFontMeshBuffer(const scene::IMeshBuffer& buffer, const core::rect<s32>& viewport,
                                      f32 smoothingFactor, f32 fatness, f32 borderSize, video::SColor borderColor,
                                      FlexibleFontManager::Shadow* shadow, const core::vector2d<f32>& position,
                                      const core::vector2d<f32>& scale, f32 rotation,
                                      const core::vector2d<f32>& centre) {
    if (viewport.getWidth() <= 0 || viewport.getHeight() <= 0) return;
    video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr;
    if (!driver || !manager) return;
    // The edge keeps its width in screen pixels at every scale; a text scaled to nothing shows
    // nothing.
    const f32 meanScale = std::sqrt((scale.X * scale.X + scale.Y * scale.Y) / 2.f);
    if (!(meanScale > 0.f) || std::isinf(meanScale)) return;
    // Under two pixels a line shows no glyph anyone could read, only a faint smudge, and a
    // software rasteriser pays for the draw as for a readable one: the page previews in the menu
    // bar draw the one-value panels' texts a pixel tall, forty draws a frame.
    if (fontDefinition.lineHeight > 0 &&
        static_cast<f32>(fontDefinition.lineHeight) * std::fabs(scale.Y) < leastLinePixels)
        return;

    const core::rect<s32> previousViewport = driver->getViewPort();
    driver->setViewPort(viewport);
    const core::dimension2d<u32> size(static_cast<u32>(viewport.getWidth()), static_cast<u32>(viewport.getHeight()));
    camera->setAspectRatio(static_cast<f32>(size.Width) / static_cast<f32>(size.Height));
    const f32 radians = static_cast<f32>(static_cast<double>(rotation) * kRadiansPerDegree);
    const core::matrix4 transform =
        createOptimized2DTransform(position, scale, radians, centre, camera->getCameraScreenParameters(), size,
                                   camera->getRecommendedInverseProjectionDistance());
    camera->set2DTransforms(device, &transform, true);

    const f32 smoothing = smoothingFactor / (16.f * meanScale);
    manager->setSmoothing(smoothing);
    if (borderSize > 0.f) {
        // A border surrounds the text's shape: the glyph's edge moves out by one smoothing and
        // the band gained takes the border colour. Kept inside the edge alone, a border as thin
        // as the map labels' (a fortieth of a distance unit, a fifth of a font pixel) would be
        // blended away by the edge's smoothing, and light text on a light box lose its outline.
        manager->setFatness(fatness - smoothing);
        manager->setBorderSize(borderSize + smoothing);
    } else {
        manager->setFatness(fatness);
        manager->setBorderSize(borderSize);
    }
    manager->setBorderColor(borderColor);
    FlexibleFontManager::Shadow sent;
    if (shadow) {
        sent = *shadow;
    } else {
        sent.offset.set(0.f, 0.f);
        sent.smoothing = 0.f;
        sent.color = video::SColor(0);
    }
    manager->setShadow(sent);

    const video::SMaterial& material = buffer.getMaterial();
    driver->setMaterial(material);
    video::IMaterialRenderer* renderer = driver->getMaterialRenderer(static_cast<u32>(material.MaterialType));
    if (renderer) renderer->OnSetMaterial(material, material, true, nullptr);
    driver->drawMeshBuffer(&buffer);
    driver->setViewPort(previousViewport);
    if (autoResetTransform) Camera2DParameterCalculator::reset2DTransforms(device);
    if (renderer) renderer->OnUnsetMaterial();
}

void FlexibleFont::drawFontMeshBuffer(const scene::IMeshBuffer& buffer, core::dimension2d<u32> textSize,
                                      const core::rect<s32>& position, bool hcenter, bool vcenter,
                                      const core::rect<s32>* clip) {
    video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr;
    if (!driver) return;
    core::rect<s32> area = driver->getViewPort();
    if (clip) area.clipAgainst(*clip);
    core::rect<s32> clipped = position;
    clipped.clipAgainst(area);

    core::vector2d<f32> offset(static_cast<f32>(position.UpperLeftCorner.X - clipped.UpperLeftCorner.X),
                               static_cast<f32>(position.UpperLeftCorner.Y - clipped.UpperLeftCorner.Y));
    core::vector2d<f32> centre(0.f, 0.f);
    if (hcenter) {
        centre.X = static_cast<f32>(textSize.Width) * 0.5f;
        offset.X += static_cast<f32>(position.getWidth()) * 0.5f;
    }
    if (vcenter) {
        centre.Y = static_cast<f32>(textSize.Height) * 0.5f;
        offset.Y += static_cast<f32>(position.getHeight()) * 0.5f;
    }
    drawFontMeshBuffer(buffer, clipped, defaultSmoothingFactor, defaultFatness, defaultBorderSize, defaultBorderColor,
                       &defaultShadow, offset, defaultScale, 0.f, centre);
}

void FlexibleFont::draw(const core::stringw& text, const core::rect<s32>& position, video::SColor color, bool hcenter,
                        bool vcenter, const core::rect<s32>* clip) {
    draw(text.c_str(), position, color, hcenter, vcenter, clip);
}

void FlexibleFont::draw(const wchar_t* text, const core::rect<s32>& position, video::SColor color, bool hcenter,
                        bool vcenter, const core::rect<s32>* clip) {
    meshBuffer->Vertices.set_used(0);
    meshBuffer->Indices.set_used(0);
    fillMeshBuffer(*meshBuffer, text, defaultTabSize, hcenter, color, defaultItalicGradient, nullptr,
                   defaultMaterialType, true, true);
    meshBuffer->setDirty(scene::EBT_VERTEX_AND_INDEX);
    const core::dimension2d<u32> size = getDimensionWithTabs(text, defaultTabSize, core::vector2d<f32>(1.f, 1.f));
    drawFontMeshBuffer(*meshBuffer, size, position, hcenter, vcenter, clip);
}

f32 FlexibleFont::calculateOptimalScale(const wchar_t* text, core::dimension2d<unsigned> box, int tabSize) const {
    const core::dimension2d<u32> size =
        getDimensionWithTabs(text, tabSize < 0 ? defaultTabSize : tabSize, core::vector2d<f32>(1.f, 1.f));
    // One font unit of margin; also keeps an empty text from dividing by 0.
    const f32 byWidth = static_cast<f32>(box.Width) / (static_cast<f32>(size.Width) + 1.f);
    const f32 byHeight = static_cast<f32>(box.Height) / (static_cast<f32>(size.Height) + 1.f);
    return std::min(byWidth, byHeight);
}

void FlexibleFont::drawWithOptimalScale(const core::stringw& text, video::SColor color, const core::rect<s32>& position,
                                        const core::rect<s32>* clip, bool notBelowDefault) {
    drawWithOptimalScale(text.c_str(), color, position, clip, notBelowDefault);
}

void FlexibleFont::drawWithOptimalScale(const wchar_t* text, video::SColor color, const core::rect<s32>& position,
                                        const core::rect<s32>* clip, bool notBelowDefault) {
    // A rectangle turned inside out has no room for text.
    if (position.getWidth() <= 0 || position.getHeight() <= 0) return;
    const core::dimension2d<unsigned> box(static_cast<unsigned>(position.getWidth()),
                                          static_cast<unsigned>(position.getHeight()));
    f32 scale = calculateOptimalScale(text, box, defaultTabSize);
    if (notBelowDefault) scale = std::max(scale, defaultScale.X);
    const core::vector2d<f32> remembered = defaultScale;
    defaultScale.set(scale, scale);
    draw(text, position, color, true, true, clip);
    defaultScale = remembered;
}

f32 FlexibleFont::getCapitalHeight() const {
    const auto found = fontDefinition.characters.find(static_cast<u32>(L'H'));
    if (found != fontDefinition.characters.end()) {
        const uint64_t padding = static_cast<uint64_t>(fontDefinition.paddingTop) + fontDefinition.paddingBottom;
        if (found->second.height > padding) return static_cast<f32>(found->second.height - padding);
    }
    return 0.6f * static_cast<f32>(fontDefinition.lineHeight);
}

f32 FlexibleFont::getLeastReadableScale() const {
    const f32 capital = getCapitalHeight();
    return capital > 0.f ? leastReadablePixels / capital : 1.f;
}

void FlexibleFont::reset2DTransforms() {
    if (device) Camera2DParameterCalculator::reset2DTransforms(device);
}
