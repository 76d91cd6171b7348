/*
 * Draws the user's marks as flags on the 2D map, with an optional selection ring and name, and
 * tests whether the mouse is on one. The constructor loads the two pictures and notes the screen
 * size, which only the sketch uses. The marks option gates the early filter, the drawing and the
 * hit test alike, so a hidden mark cannot be picked.
 */
#include "chart/render/MarkRenderer.h"

#include <dimension2d.h>

#include "chart/MarkElement.h"
#include "chart/render/PointSymbols.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "gui/Drawer2D.h"
#include "map2d/Map2D.h"

namespace {
// The flag picture's aspect, whatever its resolution.
irr::core::dimension2d<int> flagSize(71, 64);
// Used for the flag and again for the size given to the name label, so the two change together.
constexpr float flagScale = 0.75f;
// A name is shown only when zoomed in this far.
constexpr double nameZoomLimit = 0.3;
}  // namespace

MarkRenderer::MarkRenderer(Context* context) : context(context), driver(pointsymbols::driverOf(context)) {
    flagTexture = pointsymbols::loadTexture(context, driver, "media/flag.png");
    selectedTexture = pointsymbols::loadTexture(context, driver, "media/selected.png");
    const irr::core::dimension2d<int> screen = pointsymbols::screenSizeOf(driver);
    screenWidth = screen.Width;
    screenHeight = screen.Height;
}

// Centres the square by stepping back half its side: with a middle of 200, 150 and a side of 50 it
// starts at 175, 125. A side of 0 draws nothing, yet the result is still 1.0.
float MarkRenderer::renderSketch(IChartElement*, irr::core::rect<int> rect) {
    const int n = pointsymbols::sketchSide(irr::core::dimension2d<int>(screenWidth, screenHeight), rect);
    Drawer2D* drawer = context != nullptr ? context->getDrawer() : nullptr;
    if (flagTexture != nullptr && drawer != nullptr && n > 0) {
        const int cx = (rect.UpperLeftCorner.X + rect.LowerRightCorner.X) / 2;
        const int cy = (rect.UpperLeftCorner.Y + rect.LowerRightCorner.Y) / 2;
        drawer->draw(flagTexture, irr::core::vector2d<irr::s32>(cx - n / 2, cy - n / 2),
                     irr::core::dimension2d<irr::s32>(n, n));
    }
    return 1.0f;
}

void MarkRenderer::render3D(IChartElement*, Map3D*, int) {}

void MarkRenderer::render2D(IChartElement* element, Map2D* map, int index, bool rtt, bool selected) {
    if (!map->options.marks) return;
    auto* mark = static_cast<MarkElement*>(element);
    if (!map->isInside(mark->position, 0.0, 0.0, rtt)) return;
    // Drawn before the flag, so the flag lies on top of the ring.
    if (selected) pointsymbols::drawSelectionRing(map, selectedTexture, mark->position, rtt, 1.5f);
    if (flagTexture != nullptr)
        map->drawSingleMapElement(index, flagTexture, mark->position, rtt, &flagSize, flagScale, true);
    // The lock is asked first and so is called for selected marks too; a selected draw ends here
    // and adds no name.
    if (map->handleOneTimeRenderLock(index, selected) || selected) return;
    // Zoomed out the names would crowd the flags; the flags stay.
    if (!(map->currentDegAreaOverScreenArea < nameZoomLimit)) return;
    map->addUserPointLabel(convertUtf8ToWString(mark->name), mark->position, flagScale * map->iconSize);
}

bool MarkRenderer::isMouseOver2D(Map2D* map, IChartElement* element, int, const irr::core::vector2d<int>& point) {
    if (!map->options.marks) return false;
    return pointsymbols::hitsSymbol(map, static_cast<MarkElement*>(element)->position, point);
}

int MarkRenderer::getPriority(IChartElement*) {
    // Above the ground geometry values, which for kinds 0 to 20 run from 270 to 294.
    return 600;
}

int MarkRenderer::getSelectPriority(IChartElement*) {
    // Just below the upper band of the ground geometry, which starts at 102044.
    return 102010;
}

bool MarkRenderer::isPotentiallyRenderable(int, Map2D* map, char*) {
    return map->options.marks;
}

bool MarkRenderer::isPotentiallyRenderable3D(int, Map3D*, char*) {
    return false;
}
