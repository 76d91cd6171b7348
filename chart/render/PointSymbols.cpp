/*
 * Shared building blocks for renderers of point symbols: picture loading, layer rules, the
 * selection ring, hit testing, sketch symbols and 3D labels. The functions keep no state of their
 * own; they work from the context, map or view passed in. The 2D and 3D layer rules take plain
 * usage flags, so a renderer can feed them from the static data in its pre-filter and from the
 * element when it draws, and get matching answers.
 */
#include "chart/render/PointSymbols.h"

#include <ITexture.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <algorithm>

#include "common/mathUtils.h"
#include "core/Context.h"
#include "core/Logger.h"
#include "gui/Drawer2D.h"
#include "map2d/Map2D.h"
#include "map3d/Map3D.h"
#include "procedures/ProcedureManager.h"

namespace pointsymbols {

irr::video::IVideoDriver* driverOf(Context* context) {
    irr::IrrlichtDevice* device = context != nullptr ? context->getIrrlichtDevice() : nullptr;
    return device != nullptr ? device->getVideoDriver() : nullptr;
}

irr::core::dimension2d<int> screenSizeOf(irr::video::IVideoDriver* driver) {
    if (driver == nullptr) return irr::core::dimension2d<int>(0, 0);
    const irr::core::dimension2d<irr::u32> size = driver->getScreenSize();
    return irr::core::dimension2d<int>(static_cast<int>(size.Width), static_cast<int>(size.Height));
}

// Without a context or driver the result is null and nothing is logged; the log line is kept for a
// picture the driver failed to load.
irr::video::ITexture* loadTexture(Context* context, irr::video::IVideoDriver* driver, const std::string& name) {
    if (context == nullptr || driver == nullptr) return nullptr;
    irr::video::ITexture* texture = driver->getTexture(context->getPath(name).c_str());
    if (texture == nullptr) logLine("Chart symbol picture " + name + " could not be loaded; it is not drawn");
    return texture;
}

bool hasPicture(irr::video::ITexture* texture) {
    if (texture == nullptr) return false;
    // The size is tested as well as the pointer because a side of zero would make a width to
    // height ratio useless.
    const irr::core::dimension2d<irr::u32>& size = texture->getOriginalSize();
    return size.Width > 0 && size.Height > 0;
}

int styleIndex(Context* context) {
    const int style = context != nullptr ? static_cast<int>(context->getStyle2D()) : 0;
    // A style outside 0 to 2 falls back to the first one rather than to the nearest.
    return style < 0 || style > 2 ? 0 : style;
}

bool isProcedureTarget(Context* context, int index) {
    return context != nullptr && context->procedureManager != nullptr &&
           context->procedureManager->isProcedureTarget(index);
}

bool navaidShown2D(Context* context, Map2D* map, int index, double threshold, bool highAltUsage, bool lowAltUsage,
                   bool usedByAirways) {
    const double zoom = map->currentDegAreaOverScreenArea;
    // Up to the threshold the answer does not depend on the procedure; asking it last keeps the
    // pre-filter cheap for most elements.
    if (zoom <= threshold) return true;
    // With a threshold of 13.5 and a measure of 20, a low airway station shows only while the low
    // IFR layer is on. At 35 this test fails for all, and only the procedure's target is left.
    if (zoom <= 30.0 && usedByAirways &&
        ((lowAltUsage && map->options.lowIFR) || (highAltUsage && map->options.highIFR)))
        return true;
    return isProcedureTarget(context, index);
}

bool navaidShown3D(Context* context, Map3D* view, int index, bool highAltUsage, bool lowAltUsage, bool usedByAirways) {
    // The standalone option overrides usage and layers. Distance plays no part here; queueLabel3D
    // does that cut.
    if (view->activeFilter.standAlone) return true;
    if (usedByAirways && ((lowAltUsage && view->activeFilter.lowIFR) || (highAltUsage && view->activeFilter.highIFR)))
        return true;
    return isProcedureTarget(context, index);
}

void drawSelectionRing(Map2D* map, irr::video::ITexture* ring, const ChartPosition& position, bool rtt, float factor) {
    if (ring == nullptr || map->drawer == nullptr) return;
    const irr::core::vector2d<int> p = map->calcScreenCoordinates(position.longitude, position.latitude, rtt);
    // With an icon size of 25, a factor of 1.5 gives 37.5, cut to 37 pixels.
    const irr::f32 side = static_cast<irr::f32>(static_cast<int>(map->iconSize * factor));
    // The origin of 0.5, 0.5 makes p the centre of the ring, so no half side is subtracted as in
    // drawSketchSymbol.
    map->drawer->draw(ring, irr::core::vector2d<irr::f32>(static_cast<irr::f32>(p.X), static_cast<irr::f32>(p.Y)),
                      irr::core::dimension2d<irr::f32>(side, side), 0.f, irr::core::vector2d<irr::f32>(0.5f, 0.5f));
}

bool hitsSymbol(Map2D* map, const ChartPosition& position, const irr::core::vector2d<int>& point) {
    if (point.X <= 0 || point.X >= map->viewportWidth || point.Y <= 0 || point.Y >= map->viewportHeight) return false;
    const irr::core::vector2d<int> p = map->calcScreenCoordinates(position.longitude, position.latitude, false);
    // Integer division: an icon size of 25 gives 12, and with both edges counted the box is 25
    // pixels wide.
    const int h = map->iconSize / 2;
    return p.X - h <= point.X && point.X <= p.X + h && p.Y - h <= point.Y && point.Y <= p.Y + h;
}

int sketchSide(irr::core::dimension2d<int> screen, const irr::core::rect<int>& box) {
    // A 1280 x 720 screen gives 72. Without a driver the screen is 0 x 0, the side becomes 0 and
    // drawSketchSymbol draws nothing.
    const int fromScreen = static_cast<int>(std::min(0.1 * screen.Height, 0.1 * screen.Width));
    return std::min(fromScreen, std::min(box.getWidth(), box.getHeight()));
}

void drawSketchSymbol(Context* context, irr::video::ITexture* texture, const irr::core::rect<int>& box, int width,
                      int height) {
    Drawer2D* drawer = context != nullptr ? context->getDrawer() : nullptr;
    if (texture == nullptr || drawer == nullptr || width <= 0) return;
    const int cx = (box.UpperLeftCorner.X + box.LowerRightCorner.X) / 2;
    const int cy = (box.UpperLeftCorner.Y + box.LowerRightCorner.Y) / 2;
    // The integer overload takes the top left corner. No colour is set, so the symbol appears in
    // whatever colour the drawer was left with.
    drawer->draw(texture, irr::core::vector2d<irr::s32>(cx - width / 2, cy - height / 2),
                 irr::core::dimension2d<irr::s32>(width, height));
}

void queueLabel3D(Map3D* view, const std::string& text, const ChartPosition& position,
                  irr::video::SColor secondColour) {
    const double distance = calcDistance2(*view->getPosition(), position);
    // Written as a negated "less than" so that a distance that is not a number is dropped too, as
    // is one exactly at the range.
    if (!(distance < view->viewRange)) return;
    const double altitude = *view->getAltitude();
    irr::video::SColor black(0xFF000000);
    view->renderLabel(text, position, altitude, altitude + 1.0, 0, false, &black, true, &secondColour, distance);
}

}  // namespace pointsymbols
