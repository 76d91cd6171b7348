// The backdrop of the map (the background colour, the chart images and the shaded terrain) kept
// between frames. A software rasteriser pays for the terrain shader on every pixel of the view,
// and the picture hardly changes from one frame to the next: the terrain image lies on whole
// pixels and moves a pixel only every few dozen frames in flight, and what changes every frame
// is the light, turning once in 40 s, and the own altitude the warning colours follow. So the
// backdrop is drawn into a render target of the view's size, of which each frame draws one band
// of rows again with the light and altitude of that frame, and the target is put onto the screen
// as it is. A band is never more than kBands frames behind, and never further than
// kMostLightLag and kMostAltitudeLag from the frame's values: a band that would be is drawn
// again in the same frame. Whatever else the picture is drawn from (the terrain image and where
// it lies, the style, the shader values) draws all bands again when it changes; when it changes
// in two frames in a row (a drag, a zoom, track-up turning), or chart images lie under the
// terrain (they move with every movement of the view), the backdrop is drawn onto the screen as
// before.
// The render targets of the chart contents are drawn over the backdrop once into a second kept
// picture, the composed view, which then goes onto the screen instead of the backdrop: the bands
// of the backdrop drawn again are copied into it and the grid drawn over them only there. The
// composed view is drawn anew when the contents change (only once they stop changing from frame
// to frame: a pass under way draws the grid onto the screen) and when the grid has moved an
// eighth of a pixel away from where it was drawn.
// Both pictures are kept upside down: OpenGL keeps a render target's rows bottom-up and the
// window's top-down, so an upside-down picture goes onto the window row for row, which a
// software rasteriser does as a copy of memory, while an upright one is drawn as a textured quad.
#include <ITexture.h>
#include <IVideoDriver.h>
#include <SMaterial.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Context.h"
#include "gui/Drawer2D.h"
#include "map2d/Map2D.h"
#include "map2d/Map2DInternal.h"
#include "panels/PanelManager.h"
#include "panels/TargetCopy.h"

using namespace map2d_internal;

bool Map2D::keepBackdrop = true;
bool Map2D::composeChartContents = true;

namespace {

constexpr int kBands = 12;
// The light turns 9 degrees a second, 4 degrees in twelve frames at the 36 ms pacing: a few
// levels of brightness on the steepest slopes.
constexpr double kMostLightLag = 0.075;  // radians, 4.3 degrees
// The warning colours change by about 1/50 of their blend per metre.
constexpr double kMostAltitudeLag = 1.0;  // metres
// The composed view keeps the grid where it was drawn while the grid moves less than this on
// the screen, in pixels along either axis. Flying, the view follows the aircraft by a few
// hundredths of a pixel a frame; a pixel of the grid drawn this much off its place changes by
// at most an eighth of the difference to its neighbour texel.
constexpr irr::f32 kMostGridLag = 0.125f;

irr::core::rect<int> wholeScreenOf(irr::video::IVideoDriver* driver) {
    const irr::core::dimension2d<irr::u32> size = driver->getScreenSize();
    return irr::core::rect<int>(0, 0, static_cast<int>(size.Width), static_cast<int>(size.Height));
}

}  // namespace

namespace map2d_internal {

void drawMaybeMirrored(Drawer2D* drawer, irr::video::ITexture* texture, irr::core::vector2d<irr::f32> corner,
                       irr::core::dimension2d<irr::f32> size, irr::f32 rotation, irr::core::vector2d<irr::f32> centre,
                       bool mirrored, int height) {
    if (drawer == nullptr) return;
    if (!mirrored) {
        drawer->draw(texture, corner, size, rotation, centre);
        return;
    }
    // Mirrored about the target's middle row, the quad turns the other way about the mirrored
    // centre, and each corner takes the texture coordinates of the corner above or below it.
    const irr::core::vector2d<irr::f32>* coords = drawer->getTextureCoordinates();
    const irr::core::vector2d<irr::f32> flipped[4] = {coords[2], coords[3], coords[0], coords[1]};
    drawer->draw(texture, irr::core::vector2d<irr::f32>(corner.X, static_cast<irr::f32>(height) - corner.Y), size,
                 -rotation, irr::core::vector2d<irr::f32>(centre.X, 1.f - centre.Y), flipped);
}

}  // namespace map2d_internal

void Map2D::drawBackdropOnScreen(const irr::core::rect<int>& rect, irr::video::SColor background) {
    driver->setViewPort(wholeScreenOf(driver));
    driver->draw2DRectangle(background, rect);
    driver->setViewPort(rect);
    renderBackgroundAndTerrain();
}

void Map2D::releaseBackdrop() {
    if (backdrop.target != nullptr && driver != nullptr) driver->removeTexture(backdrop.target);
    backdrop.target = nullptr;
    backdrop.framebuffer = 0;
    backdrop.valid = false;
    releaseComposedView();
}

void Map2D::releaseComposedView() {
    if (composed.target != nullptr && driver != nullptr) driver->removeTexture(composed.target);
    composed.target = nullptr;
    composed.framebuffer = 0;
    composed.valid = false;
}

bool Map2D::composeGrid(const std::vector<bool>& redrawn, bool all, const irr::core::rect<int>& rect) {
    ComposedView& view = composed;
    PanelManager* manager = panelManager != nullptr ? panelManager
                            : context != nullptr    ? context->panelManager
                                                    : nullptr;
    const bool mirror = manager != nullptr && manager->shallMirrorRTTsVertically();
    if (!composeChartContents || !useRTT || rttTiles.empty() || rttColumns <= 0 || rttRows <= 0 || drawer == nullptr ||
        mirror || translucent || backdrop.target == nullptr || view.unavailable) {
        view.valid = false;
        return false;
    }
    const int width = rect.getWidth(), height = rect.getHeight();
    const GridPlacement placement = gridPlacementNow();

    // Everything the grid's pixels are drawn from but where it lies.
    PictureKey& key = view.scratch;
    key.clear();
    for (const auto& row : rttTiles)
        for (irr::video::ITexture* texture : row) key.add(texture);
    key.add(rttContent);
    key.add(rttColumns);
    key.add(rttRows);
    key.add(rttSize);
    key.add(placement.width);
    key.add(placement.height);
    key.add(viewMode == TRACK_UP);
    key.add(viewMode == TRACK_UP ? topTrack : 0.0);
    key.add(viewportWidth);
    key.add(viewportHeight);
    key.add(plainFilterAtOwnSize);
    key.add(drawer->getMaterialType());
    key.add(drawer->getMaterial().MaterialTypeParam);
    for (irr::u32 i = 0; i < 4; ++i) key.add(drawer->getColor(i).color);
    const irr::core::vector2d<irr::f32>* coords = drawer->getTextureCoordinates();
    for (int i = 0; i < 4; ++i) {
        key.add(coords[i].X);
        key.add(coords[i].Y);
    }
    const irr::video::SMaterialLayer& layer = drawer->getMaterial().TextureLayer[0];
    key.add(layer.TextureWrapU);
    key.add(layer.TextureWrapV);
    // Contents drawn in every frame (a pass under way) are drawn onto the screen as before.
    const bool steady = key == view.previousKey;
    view.previousKey = key;
    if (!steady) {
        view.valid = false;
        return false;
    }
    const bool near = view.valid && key == view.key &&
                      std::fabs(placement.corner.X - view.placement.corner.X) <= kMostGridLag &&
                      std::fabs(placement.corner.Y - view.placement.corner.Y) <= kMostGridLag;

    // The target, of the view's size.
    const irr::core::dimension2d<irr::u32> size(static_cast<irr::u32>(width), static_cast<irr::u32>(height));
    if (view.target != nullptr && view.target->getSize() != size) releaseComposedView();
    if (view.target == nullptr) {
        view.target = targetcopy::exactTarget(driver, size, "map_composed");
        if (view.target == nullptr) {
            view.unavailable = true;
            return false;
        }
        view.valid = false;
    }

    const bool whole = all || !near || !view.valid;
    const irr::core::rect<int> full(0, 0, width, height);
    const irr::core::position2d<int> corner(0, 0);
    driver->setRenderTarget(view.target, false, false);
    view.framebuffer = targetcopy::currentFramebuffer(driver);
    // Both pictures are kept upside down: copied row for row, the grid drawn mirrored.
    if (whole) {
        targetcopy::toTarget(driver, drawer, backdrop.target, backdrop.framebuffer, full, corner);
        driver->setViewPort(full);
        view.placement = placement;
        drawRTTGrid(view.placement, corner, nullptr, true);
        view.key = key;
        ++view.wholeDraws;
    } else {
        // The bands of the backdrop drawn again, with the grid over them where it was drawn.
        bool any = false;
        for (int b = 0; b < kBands; ++b) {
            if (!redrawn[static_cast<size_t>(b)]) continue;
            const irr::core::rect<int> band(0, height - height * (b + 1) / kBands, width, height - height * b / kBands);
            targetcopy::toTarget(driver, drawer, backdrop.target, backdrop.framebuffer, band, band.UpperLeftCorner);
            driver->setViewPort(full);
            drawRTTGrid(view.placement, corner, &band, true);
            any = true;
        }
        ++(any ? view.bandDraws : view.copies);
    }
    driver->setRenderTarget(nullptr, false, false);
    view.valid = true;
    targetcopy::toScreen(driver, drawer, view.target, view.framebuffer, full, rect.UpperLeftCorner, true);
    driver->setViewPort(rect);
    return true;
}

void Map2D::drawBackdrop(const irr::core::rect<int>& rect, irr::video::SColor background) {
    if (driver == nullptr) return;
    KeptBackdrop& kept = backdrop;
    rttsComposed = false;
    auto onScreen = [&] {
        kept.valid = false;
        composed.valid = false;
        ++kept.direct;
        drawBackdropOnScreen(rect, background);
        kept.rasterSeen = rasterChartDrawn;
    };
    // Chart images are not kept, and a translucent map's background lets the page through.
    rasterChartDrawn = false;
    const TerrainLayer layer = terrainLayerNow();
    if (!keepBackdrop || translucent || kept.rasterSeen || !layer.shown || drawer == nullptr || kept.unavailable ||
        driver->getDriverType() != irr::video::EDT_OPENGL || rect.getWidth() <= 0 || rect.getHeight() <= 0) {
        onScreen();
        return;
    }
    const int width = rect.getWidth(), height = rect.getHeight();

    // Everything the picture is drawn from but the light and the altitude.
    PictureKey& key = kept.scratch;
    key.clear();
    key.add(terrainTexture);
    key.add(layer.material);
    key.add(layer.corner.X);
    key.add(layer.corner.Y);
    key.add(layer.size.Width);
    key.add(layer.size.Height);
    key.add(layer.rotation);
    key.add(layer.warnings);
    key.add(terrainLowestHeight);
    key.add(terrainAverageHeight);
    key.add(terrainHighestHeight);
    key.add(static_cast<int>(context != nullptr ? context->getStyle2D() : 0));
    key.add(background.color);
    key.add(width);
    key.add(height);
    for (irr::u32 i = 0; i < 4; ++i) key.add(drawer->getColor(i).color);
    for (irr::u32 i = 0; i < 2; ++i) {
        const irr::video::SMaterialLayer& l = drawer->getMaterial().TextureLayer[i];
        key.add(l.BilinearFilter);
        key.add(l.TrilinearFilter);
        key.add(l.AnisotropicFilter);
        key.add(l.TextureWrapU);
        key.add(l.TextureWrapV);
    }
    const bool steady = key == kept.previousKey;
    kept.previousKey = key;

    // The bands to draw again.
    const bool same = kept.valid && key == kept.key;
    if (!same && !steady) {
        onScreen();
        return;
    }
    // The warning colours reach 183 m below the aircraft; higher up the altitude draws nothing.
    const auto altitudeShows = [&](double altitude) {
        return layer.warnings && altitude < static_cast<double>(terrainHighestHeight) + 184.0;
    };
    std::vector<bool> redraw(kBands, !same);
    if (same) {
        redraw[static_cast<size_t>(kept.next)] = true;
        for (int b = 0; b < kBands; ++b) {
            const KeptBackdrop::Band& band = kept.bands[static_cast<size_t>(b)];
            const bool altitudeMatters = altitudeShows(band.altitude) || altitudeShows(layer.altitude);
            if (std::fabs(layer.lightAngle - band.lightAngle) > kMostLightLag ||
                (altitudeMatters && std::fabs(layer.altitude - band.altitude) > kMostAltitudeLag))
                redraw[static_cast<size_t>(b)] = true;
        }
    }

    // The target, of the view's size.
    if (kept.target != nullptr && kept.target->getSize() != irr::core::dimension2d<irr::u32>(width, height))
        releaseBackdrop();
    if (kept.target == nullptr) {
        kept.target = targetcopy::exactTarget(driver, irr::core::dimension2d<irr::u32>(width, height), "map_backdrop");
        if (kept.target == nullptr) {
            releaseBackdrop();
            kept.unavailable = true;
            onScreen();
            return;
        }
        std::fill(redraw.begin(), redraw.end(), true);
    }

    driver->setRenderTarget(kept.target, false, false);
    kept.framebuffer = targetcopy::currentFramebuffer(driver);
    const irr::core::rect<int> whole(0, 0, width, height);
    driver->setViewPort(whole);
    bool all = std::all_of(redraw.begin(), redraw.end(), [](bool r) { return r; });
    {
        targetcopy::ScreenScissor scissor(driver);
        // Without the scissor test the bands cannot be cut out: all of them.
        if (!scissor.ok()) all = true;
        for (int b = 0; b < kBands; ++b) {
            if (!all && !redraw[static_cast<size_t>(b)]) continue;
            // A band of whole rows; neighbouring bands share their edges. The picture is kept
            // upside down (see targetcopy::toScreen): the band's rows counted from the bottom.
            if (!all)
                scissor.cut(
                    irr::core::rect<int>(0, height - height * (b + 1) / kBands, width, height - height * b / kBands));
            driver->draw2DRectangle(background, whole);
            drawRasterBackgrounds();
            drawTerrainLayer(layer, true, height);
            if (all) break;
        }
    }
    driver->setRenderTarget(nullptr, false, false);
    driver->setViewPort(rect);
    if (rasterChartDrawn) {
        // Chart images turned up: drawn as before.
        onScreen();
        return;
    }
    if (all) std::fill(redraw.begin(), redraw.end(), true);
    if (kept.bands.size() != static_cast<size_t>(kBands)) kept.bands.assign(kBands, KeptBackdrop::Band());
    for (int b = 0; b < kBands; ++b)
        if (redraw[static_cast<size_t>(b)]) kept.bands[static_cast<size_t>(b)] = {layer.lightAngle, layer.altitude};
    kept.next = (kept.next + 1) % kBands;
    kept.key.swap(key);
    kept.valid = true;
    ++(all ? kept.wholeDraws : kept.bandDraws);

    if (composeGrid(redraw, all, rect)) {
        rttsComposed = true;
        return;
    }
    targetcopy::toScreen(driver, drawer, kept.target, kept.framebuffer, whole, rect.UpperLeftCorner, true);
    driver->setViewPort(rect);
}
