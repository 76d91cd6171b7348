// Drawer2D core: state, the 2D material, textured quads, lines and caller-built mesh buffers.
#include "gui/Drawer2D.h"

#include <CMeshBuffer.h>
#include <IMaterialRenderer.h>
#include <ISceneManager.h>
#include <ITexture.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <S3DVertex.h>

#include <algorithm>
#include <cmath>

#include "common/UnitConstants.h"
#include "gui/Drawer2DCall.h"
#include "gui/Drawer2DRecording.h"
#include "gui/FilledPolygonCache.h"

using namespace irr;

namespace {

// Turns (x, y) counter-clockwise on screen (y points down) by the angle whose cosine and sine
// are given.
core::vector2d<f32> rotateOnScreen(const core::vector2d<f32>& v, f32 c, f32 s) {
    return core::vector2d<f32>(v.X * c + v.Y * s, -v.X * s + v.Y * c);
}

void setAllWraps(video::SMaterial& material, video::E_TEXTURE_CLAMP u, video::E_TEXTURE_CLAMP v) {
    for (u32 i = 0; i < video::MATERIAL_MAX_TEXTURES; ++i) {
        material.TextureLayer[i].TextureWrapU = u;
        material.TextureLayer[i].TextureWrapV = v;
    }
}

// Makes the visible part of clip the viewport. False, leaving the viewport alone, when nothing of
// clip is on the render target: the driver would otherwise keep the old viewport and the draw would
// not be cut at all.
bool clipViewport(video::IVideoDriver* driver, const core::rect<s32>& clip, core::rect<s32>& visible) {
    const core::dimension2d<u32>& target = driver->getCurrentRenderTargetSize();
    visible = clip;
    visible.clipAgainst(core::rect<s32>(0, 0, static_cast<s32>(target.Width), static_cast<s32>(target.Height)));
    if (visible.getWidth() <= 0 || visible.getHeight() <= 0 || clip.getWidth() <= 0 || clip.getHeight() <= 0)
        return false;
    driver->setViewPort(visible);
    return true;
}

// The quad draw() puts at pos, of size, turned by rotation degrees round centre (shares of size):
// the screen point at shares (u, v) of it.
struct QuadPlacement {
    QuadPlacement(core::vector2d<f32> posIn, core::dimension2d<f32> sizeIn, f32 rotation, core::vector2d<f32> centreIn)
        : pos(posIn), size(sizeIn), centre(centreIn) {
        const double radians = rotation / kDegreesPerRadian;
        c = static_cast<f32>(std::cos(radians));
        s = static_cast<f32>(std::sin(radians));
    }
    core::vector2d<f32> at(f32 u, f32 v) const {
        const core::vector2d<f32> offset((u - centre.X) * size.Width, (v - centre.Y) * size.Height);
        return pos + rotateOnScreen(offset, c, s);
    }
    core::vector2d<f32> pos;
    core::dimension2d<f32> size;
    core::vector2d<f32> centre;
    f32 c, s;
};

// The quad drawLine draws from `from` to `to`: its length along the line and its rotation.
struct LineQuad {
    f32 length, rotation;
};
LineQuad lineQuad(core::vector2d<f32> from, core::vector2d<f32> to) {
    const core::vector2d<f32> d = to - from;
    const f32 length = static_cast<f32>(std::sqrt(static_cast<double>(d.X) * d.X + static_cast<double>(d.Y) * d.Y));
    const double c = std::min(1.0, std::max(-1.0, static_cast<double>(d.X / length)));
    const f32 a = static_cast<f32>(std::acos(c) * kDegreesPerRadian);
    return {length, to.Y >= from.Y ? 360.f - a : a};
}

}  // namespace

void set2DMaterialParams(video::SMaterial& material, video::E_TEXTURE_CLAMP wrapU, video::E_TEXTURE_CLAMP wrapV,
                         video::E_MATERIAL_TYPE type) {
    material.ZBuffer = video::ECFN_NEVER;  // this engine's "disabled" depth test (value 0)
    material.ZWriteEnable = false;
    material.Lighting = false;
    material.BackfaceCulling = false;
    material.AntiAliasing = video::EAAM_SIMPLE;
    // No anisotropic filtering: a screen-aligned image is sampled the same with and without it,
    // and a software rasteriser pays for it on every pixel. A mesh buffer drawn at an oblique
    // angle (the 3D view) sets its own.
    for (u32 i = 0; i < video::MATERIAL_MAX_TEXTURES; ++i) {
        material.TextureLayer[i].BilinearFilter = true;
        material.TextureLayer[i].TrilinearFilter = true;
        material.TextureLayer[i].AnisotropicFilter = 0;
    }
    setAllWraps(material, wrapU, wrapV);
    material.MaterialType = type;
    keepTextureMatrices(material);
}

void keepTextureMatrices(video::SMaterial& material) {
    // Asking the non-const material for a layer's matrix makes it hold one (the identity unless
    // set otherwise).
    for (u32 i = 0; i < video::MATERIAL_MAX_TEXTURES; ++i) material.getTextureMatrix(i);
}

Drawer2D::Drawer2D(IrrlichtDevice* deviceIn)
    : device(deviceIn),
      sceneManager(deviceIn ? deviceIn->getSceneManager() : nullptr),
      driver(deviceIn ? deviceIn->getVideoDriver() : nullptr),
      polygonBuffer(new Drawer2DMeshBuffer()),
      quadBuffer(new Drawer2DMeshBuffer()),
      camera(1.7777778f, 1.f, 1000.f, 0.0001f),
      autoResetTransforms(true),
      defaultPolygonAAValue(0.f),
      overridePolygonMaterialType(video::EMT_TRANSPARENT_ALPHA_CHANNEL),
      overridePolygonMaterial(false) {
    quadBuffer->Vertices.reallocate(4);
    quadBuffer->Indices.set_used(6);
    static const u16 quadIndices[6] = {0, 2, 1, 1, 2, 3};
    for (u32 i = 0; i < 6; ++i) quadBuffer->Indices[i] = quadIndices[i];
    quadBuffer->setHardwareMappingHint(scene::EHM_STATIC, scene::EBT_INDEX);

    setColor(video::SColor(0xFFFFFFFF));
    static const core::vector2d<f32> corners[4] = {{0.f, 0.f}, {1.f, 0.f}, {0.f, 1.f}, {1.f, 1.f}};
    for (int i = 0; i < 4; ++i) defaultTexCoords[i] = texCoords[i] = corners[i];

    set2DMaterialParams(material, video::ETC_REPEAT, video::ETC_REPEAT, video::EMT_TRANSPARENT_ALPHA_CHANNEL);
    // Everything the drawer draws faces the viewer (see set2DMaterialParams).
    setFiltering(true, true, 0);

    polygonBuffer->Vertices.reallocate(65536);
    polygonBuffer->Indices.reallocate(393216);
    filledPolygons = std::make_unique<FilledPolygonCache>(driver);

    setupPolygonShaders();
}

Drawer2D::~Drawer2D() {
    polygonBuffer->drop();
    quadBuffer->drop();
}

IDrawer2DRecorder* Drawer2D::recorder = nullptr;

void Drawer2D::setColor(video::SColor c) {
    if (recorder) {
        Drawer2DCall call;
        call.kind = Drawer2DCall::SET_COLOR;
        call.color = c;
        drawer2drecording::report(call);
    }
    std::fill(colors, colors + 4, c);
}

void Drawer2D::setColors(const video::SColor* c) {
    if (c) std::copy(c, c + 4, colors);
}

void Drawer2D::setTextureCoordinates(const core::vector2d<f32>* tc) {
    if (tc) std::copy(tc, tc + 4, texCoords);
}

void Drawer2D::setTextureCoordinates() {
    std::copy(defaultTexCoords, defaultTexCoords + 4, texCoords);
}

void Drawer2D::setMirrorTexCoords(bool mirrorU, bool mirrorV) {
    for (int i = 0; i < 4; ++i) {
        texCoords[i].X = mirrorU ? 1.f - defaultTexCoords[i].X : defaultTexCoords[i].X;
        texCoords[i].Y = mirrorV ? 1.f - defaultTexCoords[i].Y : defaultTexCoords[i].Y;
    }
}

void Drawer2D::setTexCoordsRotation(f32 degrees) {
    const double radians = degrees / kDegreesPerRadian;
    const f32 c = static_cast<f32>(std::cos(radians));
    const f32 s = static_cast<f32>(std::sin(radians));
    const core::vector2d<f32> middle(0.5f, 0.5f);
    for (int i = 0; i < 4; ++i) texCoords[i] = middle + rotateOnScreen(defaultTexCoords[i] - middle, c, s);
}

void Drawer2D::setMirroring(bool mirrorU, bool mirrorV) {
    for (core::vector2d<f32>& tc : texCoords) {
        if (mirrorU) tc.X = 1.f - tc.X;
        if (mirrorV) tc.Y = 1.f - tc.Y;
    }
}

void Drawer2D::setTextureWrap(video::E_TEXTURE_CLAMP u, video::E_TEXTURE_CLAMP v) {
    setAllWraps(material, u, v);
}

void Drawer2D::setFiltering(bool bilinear, bool trilinear, s32 anisotropic) {
    for (u32 i = 0; i < video::MATERIAL_MAX_TEXTURES; ++i) {
        material.TextureLayer[i].BilinearFilter = bilinear;
        material.TextureLayer[i].TrilinearFilter = trilinear;
        material.TextureLayer[i].AnisotropicFilter = static_cast<u8>(anisotropic);
    }
}

void Drawer2D::reset2DTransforms() {
    if (device) Camera2DParameterCalculator::reset2DTransforms(device);
}

void Drawer2D::setOverridePolygonMaterialType(const video::E_MATERIAL_TYPE* type) {
    overridePolygonMaterial = type != nullptr;
    if (type) overridePolygonMaterialType = *type;
}

// The renderer is told about the material explicitly, with the reset flag, so that it applies its
// render states and the shader callbacks see this material's values even when the driver thinks
// the material did not change since the last draw.
// A reset makes this engine's shader renderers apply the basic render states after their base
// material switched blending on, and a material without a blend operation switches it off again:
// transparent materials are drawn with blending named explicitly, or they would come out opaque.
void Drawer2D::renderMeshBuffer(Drawer2DMeshBuffer* mb) {
    // Every material drawn here holds its texture matrices (identity unless set, which draws as
    // none): copying a material with matrices over one without, or back, allocates or frees them,
    // and buffers filled elsewhere alternating with our own quads did that on every draw.
    keepTextureMatrices(mb->Material);
    const video::SMaterial* mat = &mb->Material;
    video::IMaterialRenderer* renderer = driver->getMaterialRenderer(static_cast<u32>(mat->MaterialType));
    if (renderer && renderer->isTransparent() && mat->BlendOperation == video::EBO_NONE) {
        renderMaterial = *mat;
        renderMaterial.BlendOperation = video::EBO_ADD;
        mat = &renderMaterial;
    }
    driver->setMaterial(*mat);
    if (renderer) {
        renderer->OnSetMaterial(*mat, *mat, true, nullptr);
        driver->drawMeshBuffer(mb);
        renderer->OnUnsetMaterial();
    } else {
        driver->drawMeshBuffer(mb);
    }
}

void Drawer2D::draw(video::ITexture* tex, core::vector2d<f32> pos, core::dimension2d<f32> size, f32 rotation,
                    core::vector2d<f32> centre, const core::vector2d<f32>* tc) {
    drawer2drecording::Scope scope;
    if (recorder && scope.outer)
        drawer2drecording::report(drawer2drecording::quad(tex, pos, size, rotation, centre, colors[0]));
    if (!driver) return;
    if (!(size.Width > 0.0001f) || !(size.Height > 0.0001f)) return;
    const core::vector2d<f32>* coords = tc ? tc : texCoords;

    camera.set2DTransforms(device, nullptr, false);

    quadBuffer->Vertices.set_used(0);
    quadBuffer->Material = material;
    quadBuffer->Material.setTexture(0, tex);
    quadBuffer->Material.BackfaceCulling = false;

    const QuadPlacement quad(pos, size, rotation, centre);
    for (int j = 0; j < 4; ++j) {
        const core::vector2d<f32> p = quad.at(defaultTexCoords[j].X, defaultTexCoords[j].Y);
        quadBuffer->Vertices.push_back(
            video::S3DVertex(p.X, p.Y, 1.f, 0.f, 0.f, -1.f, colors[j], coords[j].X, coords[j].Y));
    }
    quadBuffer->setHardwareMappingHint(scene::EHM_NEVER, scene::EBT_VERTEX);
    quadBuffer->setDirty(scene::EBT_VERTEX);

    renderMeshBuffer(quadBuffer);
    if (autoResetTransforms) Camera2DParameterCalculator::reset2DTransforms(device);
}

void Drawer2D::drawParts(video::ITexture* tex, core::vector2d<f32> pos, core::dimension2d<f32> size, f32 rotation,
                         core::vector2d<f32> centre, const core::array<core::rect<f32>>& parts) {
    bool defaultCoords = true;
    for (int i = 0; i < 4; ++i) defaultCoords = defaultCoords && texCoords[i] == defaultTexCoords[i];
    if (recorder || !defaultCoords || parts.size() == 0 || parts.size() > 16384) {
        draw(tex, pos, size, rotation, centre);
        return;
    }
    if (!driver) return;
    if (!(size.Width > 0.0001f) || !(size.Height > 0.0001f)) return;
    startQuads(tex);
    // Corners placed as draw() places the quad's, at their shares of it.
    const QuadPlacement quad(pos, size, rotation, centre);
    for (u32 i = 0; i < parts.size(); ++i) {
        const core::rect<f32>& r = parts[i];
        const f32 u[4] = {r.UpperLeftCorner.X, r.LowerRightCorner.X, r.UpperLeftCorner.X, r.LowerRightCorner.X};
        const f32 v[4] = {r.UpperLeftCorner.Y, r.UpperLeftCorner.Y, r.LowerRightCorner.Y, r.LowerRightCorner.Y};
        video::S3DVertex corners[4];
        for (int j = 0; j < 4; ++j) {
            const core::vector2d<f32> p = quad.at(u[j], v[j]);
            corners[j] = video::S3DVertex(p.X, p.Y, 1.f, 0.f, 0.f, -1.f, colors[0], u[j], v[j]);
        }
        addQuad(corners);
    }
    finishQuads();
}

void Drawer2D::startQuads(video::ITexture* tex) {
    camera.set2DTransforms(device, nullptr, false);
    polygonBuffer->Material = material;
    polygonBuffer->Material.setTexture(0, tex);
    polygonBuffer->Material.BackfaceCulling = false;
    polygonBuffer->Vertices.set_used(0);
    polygonBuffer->Indices.set_used(0);
}

void Drawer2D::addQuad(const video::S3DVertex* corners) {
    const u16 first = static_cast<u16>(polygonBuffer->Vertices.size());
    for (int j = 0; j < 4; ++j) polygonBuffer->Vertices.push_back(corners[j]);
    for (u16 k : {0, 2, 1, 1, 2, 3}) polygonBuffer->Indices.push_back(static_cast<u16>(first + k));
}

void Drawer2D::finishQuads() {
    if (polygonBuffer->getVertexCount() > 0) {
        polygonBuffer->setDirty();
        renderMeshBuffer(polygonBuffer);
    }
    if (autoResetTransforms) Camera2DParameterCalculator::reset2DTransforms(device);
}

void Drawer2D::coveredCells(video::ITexture* tex, s32 cellTexels, s32 margin, core::array<core::rect<f32>>& cells) {
    cells.set_used(0);
    if (!tex || tex->isRenderTarget() || tex->getColorFormat() != video::ECF_A8R8G8B8 || cellTexels <= 0) return;
    const core::dimension2d<u32> size = tex->getSize();
    const s32 w = static_cast<s32>(size.Width), h = static_cast<s32>(size.Height);
    if (w <= 0 || h <= 0) return;
    const auto* pixels = static_cast<const unsigned char*>(tex->lock(video::ETLM_READ_ONLY));
    if (!pixels) return;
    const u32 pitch = tex->getPitch();
    for (s32 y0 = 0; y0 < h; y0 += cellTexels)
        for (s32 x0 = 0; x0 < w; x0 += cellTexels) {
            const s32 x1 = std::min(w, x0 + cellTexels), y1 = std::min(h, y0 + cellTexels);
            bool covered = false;
            for (s32 y = std::max(0, y0 - margin); !covered && y < std::min(h, y1 + margin); ++y) {
                const u32* row = reinterpret_cast<const u32*>(pixels + static_cast<std::size_t>(y) * pitch);
                for (s32 x = std::max(0, x0 - margin); !covered && x < std::min(w, x1 + margin); ++x)
                    covered = (row[x] >> 24) != 0;
            }
            if (covered)
                cells.push_back(core::rect<f32>(static_cast<f32>(x0) / static_cast<f32>(w),
                                                static_cast<f32>(y0) / static_cast<f32>(h),
                                                static_cast<f32>(x1) / static_cast<f32>(w),
                                                static_cast<f32>(y1) / static_cast<f32>(h)));
        }
    tex->unlock();
}

void Drawer2D::draw(video::ITexture* tex, core::vector2d<s32> pos, core::dimension2d<s32> size, f32 rotation,
                    core::vector2d<f32> centre) {
    drawer2drecording::Scope scope;
    if (recorder && scope.outer)
        drawer2drecording::report(
            drawer2drecording::quad(tex, core::vector2d<f32>(static_cast<f32>(pos.X), static_cast<f32>(pos.Y)),
                                    core::dimension2d<f32>(static_cast<f32>(size.Width), static_cast<f32>(size.Height)),
                                    rotation, centre, colors[0]));
    draw(tex, core::vector2d<f32>(static_cast<f32>(pos.X), static_cast<f32>(pos.Y)),
         core::dimension2d<f32>(static_cast<f32>(size.Width), static_cast<f32>(size.Height)), rotation, centre,
         nullptr);
}

void Drawer2D::draw(video::ITexture* tex, const core::rect<s32>& dest, const core::rect<s32>* clip) {
    const core::dimension2d<f32> size(static_cast<f32>(dest.LowerRightCorner.X - dest.UpperLeftCorner.X),
                                      static_cast<f32>(dest.LowerRightCorner.Y - dest.UpperLeftCorner.Y));
    drawer2drecording::Scope scope;
    if (recorder && scope.outer)
        drawer2drecording::report(drawer2drecording::quad(
            tex,
            core::vector2d<f32>(static_cast<f32>(dest.UpperLeftCorner.X), static_cast<f32>(dest.UpperLeftCorner.Y)),
            size, 0.f, core::vector2d<f32>(0.f, 0.f), colors[0]));
    if (!clip) {
        draw(tex,
             core::vector2d<f32>(static_cast<f32>(dest.UpperLeftCorner.X), static_cast<f32>(dest.UpperLeftCorner.Y)),
             size, 0.f, core::vector2d<f32>(0.f, 0.f), nullptr);
        return;
    }
    if (!driver) return;
    const core::rect<s32> savedViewport = driver->getViewPort();
    core::rect<s32> visible;
    if (!clipViewport(driver, *clip, visible)) return;
    // Clamped, so that the texture's far edge does not bleed into the cut side.
    setAllWraps(material, video::ETC_CLAMP, video::ETC_CLAMP);
    const core::vector2d<s32> origin = dest.UpperLeftCorner - visible.UpperLeftCorner;
    draw(tex, core::vector2d<f32>(static_cast<f32>(origin.X), static_cast<f32>(origin.Y)), size, 0.f,
         core::vector2d<f32>(0.f, 0.f), nullptr);
    setAllWraps(material, video::ETC_REPEAT, video::ETC_REPEAT);
    driver->setViewPort(savedViewport);
}

void Drawer2D::drawLine(video::ITexture* tex, core::vector2d<f32> from, core::vector2d<f32> to, f32 width, f32 centre) {
    drawer2drecording::Scope scope;
    if (recorder && scope.outer)
        drawer2drecording::report(drawer2drecording::line(tex, from, to, width, centre, colors[0]));
    if (from.X == to.X && from.Y == to.Y) return;
    const LineQuad q = lineQuad(from, to);
    draw(tex, from, core::dimension2d<f32>(q.length, width), q.rotation, core::vector2d<f32>(0.f, centre), nullptr);
}

void Drawer2D::drawLines(video::ITexture* tex, const std::vector<Line>& lines) {
    drawer2drecording::Scope scope;
    if (recorder && scope.outer)
        for (const Line& l : lines)
            drawer2drecording::report(drawer2drecording::line(tex, l.from, l.to, l.width, l.centre, l.colour));
    if (!driver) return;
    startQuads(tex);
    for (const Line& l : lines) {
        // What drawLine and draw leave out, and what 16-bit indices cannot reach.
        if ((l.from.X == l.to.X && l.from.Y == l.to.Y) || !(l.width > 0.0001f)) continue;
        const LineQuad q = lineQuad(l.from, l.to);
        if (!(q.length > 0.0001f)) continue;
        if (polygonBuffer->getVertexCount() + 4 > 65536) break;
        const QuadPlacement quad(l.from, core::dimension2d<f32>(q.length, l.width), q.rotation,
                                 core::vector2d<f32>(0.f, l.centre));
        video::S3DVertex corners[4];
        for (int j = 0; j < 4; ++j) {
            const core::vector2d<f32> p = quad.at(defaultTexCoords[j].X, defaultTexCoords[j].Y);
            corners[j] = video::S3DVertex(p.X, p.Y, 1.f, 0.f, 0.f, -1.f, l.colour, texCoords[j].X, texCoords[j].Y);
        }
        addQuad(corners);
    }
    finishQuads();
}

void Drawer2D::drawLine(video::ITexture* tex, core::vector2d<s32> from, core::vector2d<s32> to, s32 width, f32 centre) {
    drawer2drecording::Scope scope;
    if (recorder && scope.outer)
        drawer2drecording::report(
            drawer2drecording::line(tex, core::vector2d<f32>(static_cast<f32>(from.X), static_cast<f32>(from.Y)),
                                    core::vector2d<f32>(static_cast<f32>(to.X), static_cast<f32>(to.Y)),
                                    static_cast<f32>(width), centre, colors[0]));
    drawLine(tex, core::vector2d<f32>(static_cast<f32>(from.X), static_cast<f32>(from.Y)),
             core::vector2d<f32>(static_cast<f32>(to.X), static_cast<f32>(to.Y)), static_cast<f32>(width), centre);
}

void Drawer2D::draw2DMeshBuffer(Drawer2DMeshBuffer* mb) {
    if (!driver || !mb) return;
    camera.set2DTransforms(device, nullptr, false);
    renderMeshBuffer(mb);
    if (autoResetTransforms) Camera2DParameterCalculator::reset2DTransforms(device);
}

void Drawer2D::draw2DMeshBuffer(Drawer2DMeshBuffer* mb, const core::vector2d<f32>& pos,
                                const core::vector2d<f32>& scale, f32 rotation, const core::vector2d<f32>& centre,
                                const core::rect<s32>* clip) {
    if (!driver || !mb) return;
    const core::rect<s32> savedViewport = driver->getViewPort();
    core::dimension2d<s32> target = savedViewport.getSize();
    core::vector2d<f32> placed = pos;
    if (clip) {
        core::rect<s32> visible;
        if (!clipViewport(driver, *clip, visible)) return;
        target = visible.getSize();
        placed -= core::vector2d<f32>(static_cast<f32>(visible.UpperLeftCorner.X),
                                      static_cast<f32>(visible.UpperLeftCorner.Y));
    }
    if (target.Width <= 0 || target.Height <= 0) {
        if (clip) driver->setViewPort(savedViewport);
        return;
    }
    camera.setAspectRatio(static_cast<f32>(target.Width) / static_cast<f32>(target.Height));
    const core::dimension2d<u32> targetSize(static_cast<u32>(std::max(0, target.Width)),
                                            static_cast<u32>(std::max(0, target.Height)));
    const core::CMatrix4<f32> world = createOptimized2DTransform(
        placed, scale, static_cast<f32>(rotation / kDegreesPerRadian), centre, camera.getCameraScreenParameters(),
        targetSize, camera.getRecommendedInverseProjectionDistance());
    camera.set2DTransforms(device, &world, true);
    renderMeshBuffer(mb);
    if (autoResetTransforms || clip) Camera2DParameterCalculator::reset2DTransforms(device);
    if (clip) driver->setViewPort(savedViewport);
}
