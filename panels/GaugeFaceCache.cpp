#include "panels/GaugeFaceCache.h"

#include <ITexture.h>
#include <IVideoDriver.h>
#include <SMaterial.h>

#include <cstdio>

#include "gui/Drawer2D.h"
#include "panels/GaugeDrawing.h"

using namespace irr;

namespace gauge {

bool FaceCache::enabled = true;

namespace {

// Colour and coverage of premultiplied pixels: source plus what the source leaves of the
// destination.
const f32 premultipliedOver =
    video::pack_textureBlendFunc(video::EBF_ONE, video::EBF_ONE_MINUS_SRC_ALPHA, video::EMFN_MODULATE_1X,
                                 video::EAS_TEXTURE);

}  // namespace

FaceCache::FaceCache(video::IVideoDriver* videoDriver, Drawer2D* drawer2D) : driver(videoDriver), drawer(drawer2D) {}

FaceCache::~FaceCache() {
    if (target && driver) driver->removeTexture(target);
}

FaceCache::Step FaceCache::prepare(const core::rect<int>& square, std::uint64_t key) {
    if (!enabled || Drawer2D::recorder || !driver || !drawer || unavailable) return Step::Live;
    const int w = square.getWidth();
    const int h = square.getHeight();
    if (w <= 0 || h <= 0) return Step::Live;
    const bool sameLook = w == width && h == height && key == recordedKey;
    if (recorded && sameLook) return Step::Cached;
    if (!sameLook) {
        // Seen for the first time: drawn straight away, recorded if the next frame asks again.
        width = w;
        height = h;
        recordedKey = key;
        recorded = false;
        return Step::Live;
    }
    const core::dimension2d<u32> size(static_cast<u32>(w), static_cast<u32>(h));
    if (target && target->getSize() != size) {
        driver->removeTexture(target);
        target = nullptr;
    }
    if (!target) {
        if (!driver->queryFeature(video::EVDF_RENDER_TO_TARGET)) {
            unavailable = true;
            return Step::Live;
        }
        // One name per cache for the whole run, so two gauges never share a texture.
        static unsigned count = 0;
        char name[40];
        std::snprintf(name, sizeof name, "gauge_face_%u", ++count);
        target = driver->addRenderTargetTexture(size, name, video::ECF_A8R8G8B8);
        // A driver that rounds the size up would put the layers off their pixels.
        if (target && target->getSize() != size) {
            driver->removeTexture(target);
            target = nullptr;
        }
        if (!target) {
            unavailable = true;
            return Step::Live;
        }
    }
    viewport = driver->getViewPort();
    return Step::Record;
}

void FaceCache::beginPass(int pass) {
    video::SMaterial& material = drawer->editMaterial();
    if (pass == 0) {
        saved = material;
        driver->setRenderTarget(target, true, false, video::SColor(0, 0, 0, 0));
        driver->setViewPort(core::rect<s32>(0, 0, width, height));
        // The layers' own blending gives premultiplied colour in a cleared texture...
        material.ColorMask = video::ECP_RGB;
        return;
    }
    // ...but it would multiply their coverage by itself.
    material.MaterialType = video::EMT_ONETEXTURE_BLEND;
    material.MaterialTypeParam = premultipliedOver;
    material.ColorMask = video::ECP_ALPHA;
}

void FaceCache::endRecording() {
    video::SMaterial& material = drawer->editMaterial();
    material.MaterialType = saved.MaterialType;
    material.MaterialTypeParam = saved.MaterialTypeParam;
    material.ColorMask = saved.ColorMask;
    restoreRenderTarget(driver);
    driver->setViewPort(viewport);
    recorded = true;
}

void FaceCache::drawCached() {
    saved = drawer->getMaterial();
    video::SColor colours[4];
    for (u32 i = 0; i < 4; ++i) colours[i] = drawer->getColor(i);

    video::SMaterial& material = drawer->editMaterial();
    material.MaterialType = video::EMT_ONETEXTURE_BLEND;
    material.MaterialTypeParam = premultipliedOver;
    material.ColorMask = video::ECP_ALL;
    // Texel for pixel: nothing to filter.
    drawer->setFiltering(false, false, 0);
    drawer->setColor(video::SColor(0xFFFFFFFF));
    static const core::vector2d<f32> whole[4] = {{0.f, 0.f}, {1.f, 0.f}, {0.f, 1.f}, {1.f, 1.f}};
    drawer->draw(target, core::vector2d<f32>(0.f, 0.f),
                 core::dimension2d<f32>(static_cast<f32>(width), static_cast<f32>(height)), 0.f,
                 core::vector2d<f32>(0.f, 0.f), whole);

    drawer->editMaterial() = saved;
    drawer->setColors(colours);
}

}  // namespace gauge
