#include "panels/PagePictureCache.h"

#include <ITexture.h>
#include <IVideoDriver.h>
#include <SMaterial.h>

#include <algorithm>
#include <memory>

#include "gui/Drawer2D.h"
#include "panels/GaugeDrawing.h"
#include "panels/TargetCopy.h"

using namespace irr;

bool PagePictureCache::enabled = true;
bool PagePictureCache::quadsForSmallPictures = true;

PagePictureCache::~PagePictureCache() {
    clear();
}

void PagePictureCache::setDriver(video::IVideoDriver* videoDriver) {
    clear();
    driver = videoDriver;
    unavailable = false;
    mirroredUnavailable = false;
}

void PagePictureCache::clear() {
    pictures.clear();
    if (target && driver) driver->removeTexture(target);
    target = nullptr;
    framebuffer = 0;
    if (mirroredTarget && driver) driver->removeTexture(mirroredTarget);
    mirroredTarget = nullptr;
    mirroredFramebuffer = 0;
}

bool PagePictureCache::prepareTarget() {
    const core::dimension2d<u32> screen = driver->getScreenSize();
    if (target && target->getSize() == screen) return true;
    clear();
    target = targetcopy::exactTarget(driver, screen, "page_pictures");
    if (!target) unavailable = true;
    return target != nullptr;
}

bool PagePictureCache::prepareMirroredTarget() {
    if (mirroredUnavailable || !target) return false;
    if (mirroredTarget && mirroredTarget->getSize() == target->getSize()) return true;
    if (mirroredTarget) driver->removeTexture(mirroredTarget);
    mirroredTarget = targetcopy::exactTarget(driver, target->getSize(), "page_pictures_mirrored");
    mirroredFramebuffer = 0;
    for (Picture& picture : pictures) picture.mirrored = false;
    if (!mirroredTarget) mirroredUnavailable = true;
    return mirroredTarget != nullptr;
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
    // Only the part the panel draws in is put back: the page's background is there already.
    const core::rect<int> drawnArea = panel->pictureArea(rect);
    core::rect<int> area = drawnArea;
    area.clipAgainst(rect);
    if (found != pictures.end() && found->rect == rect && found->key == scratch && target &&
        target->getSize() == screen) {
        copy(*found, area);
        ++copied;
        return true;
    }
    if (!prepareTarget()) return false;
    // What it draws beyond its rectangle (a separator on the far edge, which a panel after it
    // covers on the screen) must not land in the neighbour's picture: it is cut off, or the panel
    // draws itself.
    std::unique_ptr<targetcopy::ScreenScissor> scissor;
    if (drawnArea != area) {
        scissor = std::make_unique<targetcopy::ScreenScissor>(driver);
        if (!scissor->ok()) return false;
    }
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
    framebuffer = targetcopy::currentFramebuffer(driver);
    gauge::pageTarget = target;
    driver->draw2DRectangle(background, rect);
    if (scissor) scissor->cut(rect);
    panel->render(rect);
    scissor.reset();
    gauge::pageTarget = nullptr;
    driver->setRenderTarget(nullptr, false, false);
    found->rect = rect;
    // The old key's storage is reused for the next frame's.
    found->key.swap(scratch);
    found->mirrored = false;
    ++drawn;
    copy(*found, area);
    return true;
}

void PagePictureCache::copy(Picture& picture, const core::rect<int>& rect) {
    // A framebuffer blit onto the window makes a software rasteriser first finish everything
    // drawn onto it since the last one, a pass of all its threads; a quad costs its pixels
    // instead. Small pictures, such as the column of one-value panels, are cheaper as quads;
    // a gauge's square is cheaper as a blit.
    if (quadsForSmallPictures && rect.getArea() < kLargestQuadCopy) {
        targetcopy::toScreen(driver, drawer, target, 0, rect, rect.UpperLeftCorner);
        return;
    }
    // The part's rows counted from the bottom of the target: where the upside-down copy lies.
    const int height = static_cast<int>(target->getSize().Height);
    const core::rect<int> mirroredPart(rect.UpperLeftCorner.X, height - rect.LowerRightCorner.Y,
                                       rect.LowerRightCorner.X, height - rect.UpperLeftCorner.Y);
    if (!picture.mirrored && framebuffer != 0 && prepareMirroredTarget()) {
        const core::rect<s32> viewport = driver->getViewPort();
        driver->setRenderTarget(mirroredTarget, false, false);
        mirroredFramebuffer = targetcopy::currentFramebuffer(driver);
        targetcopy::toTarget(
            driver, drawer, target, framebuffer, picture.rect,
            core::position2d<int>(picture.rect.UpperLeftCorner.X, height - picture.rect.LowerRightCorner.Y), true);
        driver->setRenderTarget(nullptr, false, false);
        driver->setViewPort(viewport);
        picture.mirrored = mirroredFramebuffer != 0;
    }
    if (picture.mirrored) {
        targetcopy::toScreen(driver, drawer, mirroredTarget, mirroredFramebuffer, mirroredPart, rect.UpperLeftCorner,
                             true);
        return;
    }
    targetcopy::toScreen(driver, drawer, target, framebuffer, rect, rect.UpperLeftCorner);
}
