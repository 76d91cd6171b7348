#include "panels/PagePictureCache.h"

#include <ITexture.h>
#include <IVideoDriver.h>
#include <SMaterial.h>

#include <algorithm>

#include "gui/Drawer2D.h"
#include "panels/GaugeDrawing.h"

using namespace irr;

bool PagePictureCache::enabled = true;

PagePictureCache::~PagePictureCache() {
    clear();
}

void PagePictureCache::setDriver(video::IVideoDriver* videoDriver) {
    clear();
    driver = videoDriver;
    unavailable = false;
}

void PagePictureCache::clear() {
    pictures.clear();
    if (target && driver) driver->removeTexture(target);
    target = nullptr;
}

bool PagePictureCache::prepareTarget() {
    const core::dimension2d<u32> screen = driver->getScreenSize();
    if (target && target->getSize() == screen) return true;
    clear();
    if (!driver->queryFeature(video::EVDF_RENDER_TO_TARGET)) {
        unavailable = true;
        return false;
    }
    target = driver->addRenderTargetTexture(screen, "page_pictures", video::ECF_A8R8G8B8);
    // Rounded up to another size, the pictures would not lie on the screen's pixels.
    if (target && target->getSize() != screen) {
        driver->removeTexture(target);
        target = nullptr;
    }
    if (!target) unavailable = true;
    return target != nullptr;
}

bool PagePictureCache::draw(IPanel* panel, const core::rect<int>& rect, video::SColor background, Drawer2D* drawer2D) {
    drawer = drawer2D;
    if (!enabled || unavailable || !driver || !drawer || !panel || Drawer2D::recorder || gauge::textRecorder ||
        gauge::flagRecorder)
        return false;
    const core::dimension2d<u32> screen = driver->getScreenSize();
    core::rect<int> visible = rect;
    visible.clipAgainst(core::rect<int>(0, 0, static_cast<int>(screen.Width), static_cast<int>(screen.Height)));
    if (visible != rect || rect.getWidth() <= 0 || rect.getHeight() <= 0) return false;

    scratch.clear();
    if (!panel->pictureKey(rect, scratch)) return false;
    // What the drawer is left with by whatever drew before decides the picture as well.
    scratch.add(background.color);
    for (u32 i = 0; i < 4; ++i) scratch.add(drawer->getColor(i).color);
    for (u32 i = 0; i < 4; ++i) {
        scratch.add(drawer->getTextureCoordinates()[i].X);
        scratch.add(drawer->getTextureCoordinates()[i].Y);
    }
    scratch.add(drawer->getMaterialType());

    auto found = std::find_if(pictures.begin(), pictures.end(), [&](const Picture& p) { return p.panel == panel; });
    if (found != pictures.end() && found->rect == rect && found->key == scratch && target &&
        target->getSize() == screen) {
        copy(rect);
        ++copied;
        return true;
    }
    if (!prepareTarget()) return false;
    // Drawn fresh: its rectangle in the target is cleared, so every other picture it covers is
    // gone. (The pointer of a deleted panel may come back for a new one; the rectangle and the key
    // still have to match, and a reload of the layout clears the pictures anyway.)
    pictures.erase(std::remove_if(pictures.begin(), pictures.end(),
                                  [&](const Picture& p) { return p.panel != panel && p.rect.isRectCollided(rect); }),
                   pictures.end());
    found = std::find_if(pictures.begin(), pictures.end(), [&](const Picture& p) { return p.panel == panel; });
    if (found == pictures.end()) {
        pictures.emplace_back();
        found = pictures.end() - 1;
        found->panel = panel;
    }
    driver->setRenderTarget(target, false, false);
    gauge::pageTarget = target;
    driver->draw2DRectangle(background, rect);
    panel->render(rect);
    gauge::pageTarget = nullptr;
    driver->setRenderTarget(nullptr, false, false);
    found->rect = rect;
    // The old key's storage is reused for the next frame's.
    found->key.swap(scratch);
    ++drawn;
    copy(rect);
    return true;
}

void PagePictureCache::copy(const core::rect<int>& rect) {
    const core::dimension2d<u32> screen = driver->getScreenSize();
    driver->setViewPort(core::rect<int>(0, 0, static_cast<int>(screen.Width), static_cast<int>(screen.Height)));
    const video::SMaterial saved = drawer->getMaterial();
    video::SColor colours[4];
    for (u32 i = 0; i < 4; ++i) colours[i] = drawer->getColor(i);

    // Opaque, texel for pixel: the picture's pixels as they are.
    drawer->setMaterialType(video::EMT_SOLID);
    drawer->setFiltering(false, false, 0);
    drawer->setColor(video::SColor(0xFFFFFFFF));
    const f32 w = static_cast<f32>(screen.Width);
    const f32 h = static_cast<f32>(screen.Height);
    const f32 u0 = static_cast<f32>(rect.UpperLeftCorner.X) / w;
    const f32 v0 = static_cast<f32>(rect.UpperLeftCorner.Y) / h;
    const f32 u1 = static_cast<f32>(rect.LowerRightCorner.X) / w;
    const f32 v1 = static_cast<f32>(rect.LowerRightCorner.Y) / h;
    const core::vector2d<f32> part[4] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
    drawer->draw(target,
                 core::vector2d<f32>(static_cast<f32>(rect.UpperLeftCorner.X), static_cast<f32>(rect.UpperLeftCorner.Y)),
                 core::dimension2d<f32>(static_cast<f32>(rect.getWidth()), static_cast<f32>(rect.getHeight())), 0.f,
                 core::vector2d<f32>(0.f, 0.f), part);

    drawer->editMaterial() = saved;
    drawer->setColors(colours);
}
