#pragma once
// Helpers shared by the map's source files.
#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IGUISkin.h>
#include <IrrlichtDevice.h>

#include "chart/area/IArea.h"
#include "common/ChartPosition.h"
#include "common/mathUtils.h"

#include "core/Context.h"
#include "map2d/Map2D.h"

class Drawer2D;

namespace map2d_internal {

// The panel manager and the GUI the map works with. The constructor keeps both; a map made
// without them (tests of single rules) reaches them through its context.
inline PanelManager* panelsOf(const Map2D& map) {
    if (map.panelManager != nullptr) return map.panelManager;
    return map.context != nullptr ? map.context->panelManager : nullptr;
}

inline irr::gui::IGUIEnvironment* guiOf(const Map2D& map) {
    if (map.guiEnvironment != nullptr) return map.guiEnvironment;
    return map.device != nullptr ? map.device->getGUIEnvironment() : nullptr;
}


constexpr double metresPerDegree = 111194.940345393;
constexpr double metresPerDegreeForPixel = 111194.9403599124;
constexpr double degreesPerRadian = 57.29577950560105;


// W' and E' of a view: both in [0, 360), E' raised by turns until it lies east of W'.
inline void unwrapBounds(double west, double east, double& w, double& e) {
    w = Angle0to360(west);
    e = Angle0to360(east);
    while (e <= w) e += 360.0;
}

inline irr::gui::IGUIFont* skinFont(irr::IrrlichtDevice* device) {
    if (device == nullptr || device->getGUIEnvironment() == nullptr) return nullptr;
    irr::gui::IGUISkin* skin = device->getGUIEnvironment()->getSkin();
    return skin == nullptr ? nullptr : skin->getFont();
}

// Closed-interval overlap of an area with a box (longitudes in 0 .. 360); a box whose west lies
// east of its east is the two intervals west .. 360 and 0 .. east.
inline bool areaOverlapsBox(IArea* area, const ChartPosition& northWest, const ChartPosition& southEast) {
    const ChartPosition nw = area->getNWEdge();
    const ChartPosition se = area->getSEEdge();
    if (se.latitude > northWest.latitude || nw.latitude < southEast.latitude) return false;
    const double west = northWest.longitude, east = southEast.longitude;
    const auto meets = [&](double a, double b) { return nw.longitude <= b && se.longitude >= a; };
    if (west > east) return meets(west, 360.0) || meets(0.0, east);
    return meets(west, east);
}

// The colours of one chart style (indexed by IChartElementRenderer::Style2D).
struct Map2DStyle {
    irr::u32 backgroundColor;  // fills the panel before anything else
    irr::u32 terrainWaterColor;
    irr::u32 terrainMinColor;
    float terrainAmbient;
    float terrainWarningAmbient;
    irr::u32 trafficNameColor;
    float trafficTextBorder;  // font border size of the traffic texts
    irr::u32 zoomWidgetColor;
    irr::u32 zoomWidgetPressedColor;
    irr::u32 scaleColor;        // scale bar line and text
    irr::u32 dragHandleColor;   // tint of a procedure's drag handle
    bool useMapTiles;           // map tiles are drawn under the charts
};

inline constexpr Map2DStyle map2dStyle[3] = {
    {0xff518949, 0xff00326c, 0xff000000, 0.5f, 0.5f, 0xffffffff, 0.0f, 0xa0ffffff, 0xc8ffffff, 0xffffffff,
     0x80ffffff, false},
    {0xffe8ffdb, 0xffa1cfe6, 0xffe8ffdb, 0.0f, 0.5f, 0xff202020, 0.02f, 0xff808080, 0xff808080, 0xff000000,
     0x40606060, false},
    {0xffe8ffdb, 0xffa1cfe6, 0xffe8ffdb, 0.0f, 0.5f, 0xff202020, 0.02f, 0xff808080, 0xff808080, 0xff000000,
     0x40606060, true},
};

constexpr irr::u32 textBgColor = 0xc4ffffff;
constexpr irr::u32 selectedColor = 0xdcff8a14;
constexpr irr::u32 dragBgColor = 0xf5ffb366;

// Drawer2D::draw with the drawer's texture coordinates; with `mirrored` the same drawing turned
// upside down in a render target of `height` rows (the kept pictures, see Map2DBackdrop.cpp).
void drawMaybeMirrored(Drawer2D* drawer, irr::video::ITexture* texture, irr::core::vector2d<irr::f32> corner,
                       irr::core::dimension2d<irr::f32> size, irr::f32 rotation, irr::core::vector2d<irr::f32> centre,
                       bool mirrored, int height);

}  // namespace map2d_internal
