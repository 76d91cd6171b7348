#pragma once
// What the renderers of point symbols (radio navaids, waypoints, marks) and of airway segments
// share: loading their pictures, the selection ring, the square hit box around a symbol, the
// floating label of the 3D view and the side of a sketch symbol.
#include <SColor.h>
#include <dimension2d.h>
#include <rect.h>
#include <vector2d.h>

#include <string>

#include "common/ChartPosition.h"

class Context;
class Map2D;
class Map3D;
namespace irr {
namespace video {
class ITexture;
class IVideoDriver;
}  // namespace video
}  // namespace irr

namespace pointsymbols {

// The context's video driver, or null without a context or device.
irr::video::IVideoDriver* driverOf(Context* context);
// The driver's screen size in pixels; 0 x 0 without a driver.
irr::core::dimension2d<int> screenSizeOf(irr::video::IVideoDriver* driver);
// The picture (a path below the application folder, such as "media/vor.png") from the driver's
// texture cache. Null when it cannot be loaded: that is logged here, once per renderer, and the
// renderers then skip what they would have drawn with it.
irr::video::ITexture* loadTexture(Context* context, irr::video::IVideoDriver* driver, const std::string& name);

// Whether the picture can be drawn at its own aspect: loaded, and not empty.
bool hasPicture(irr::video::ITexture* texture);

// The current chart style as an index into a renderer's three styles.
int styleIndex(Context* context);

// Whether the current procedure leads to the element of the id.
bool isProcedureTarget(Context* context, int index);

// The layer rule of the radio navaids on the 2D map: the current procedure's target always;
// nothing zoomed out beyond 30; beyond the threshold only airway navaids of a chosen IFR layer;
// everything up to the threshold.
bool navaidShown2D(Context* context, Map2D* map, int index, double threshold, bool highAltUsage, bool lowAltUsage,
                   bool usedByAirways);
// The same in the 3D view: the procedure's target, every navaid with the view's standalone
// option, else airway navaids of a chosen IFR layer.
bool navaidShown3D(Context* context, Map3D* view, int index, bool highAltUsage, bool lowAltUsage, bool usedByAirways);
// The usage bits of static byte 1: 0 high, 1 low, 2 airways (and 3 and 4 the waypoint's own).
inline bool staticBit(const char* staticData, int n) {
    return ((static_cast<unsigned char>(staticData[1]) >> n) & 1u) != 0;
}

// The selection ring centred on the position's screen point (whole pixels, rtt chooses the
// frame), a square of iconSize x factor pixels cut to whole pixels, not turned.
void drawSelectionRing(Map2D* map, irr::video::ITexture* ring, const ChartPosition& position, bool rtt, float factor);

// Whether a point in view pixels hits the symbol at the position: the point strictly inside the
// view and at most iconSize / 2 (whole pixels) from the position's screen point on both axes.
bool hitsSymbol(Map2D* map, const ChartPosition& position, const irr::core::vector2d<int>& point);

// The side of a sketch symbol: a tenth of the smaller screen side (cut to whole pixels), at most
// the rectangle's smaller side.
int sketchSide(irr::core::dimension2d<int> screen, const irr::core::rect<int>& box);

// Draws the symbol at the given size centred in the sketch rectangle; nothing without a texture,
// a drawer or a width above 0.
void drawSketchSymbol(Context* context, irr::video::ITexture* texture, const irr::core::rect<int>& box, int width,
                      int height);

// Queues the element's label in the 3D view when it lies within the view's range: at the view's
// altitude, black text over the given second colour, sorted by its distance.
void queueLabel3D(Map3D* view, const std::string& text, const ChartPosition& position,
                  irr::video::SColor secondColour);

}  // namespace pointsymbols
