// The label queue the renderers fill.
#include "map2d/Map2D.h"

#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IGUISkin.h>
#include <ITexture.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <cmath>

#include "common/mathUtils.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "fusion/Altitude_Data.h"
#include "gui/Drawer2D.h"
#include "sensors/ISensor.h"
#include "sensors/SensorManager.h"
#include "map2d/Map2DInternal.h"

using namespace map2d_internal;


void Map2D::addRGDText(const std::wstring& text, const ChartPosition& anchor, double direction,
                       irr::video::SColor textColour, double boxWidth, double boxHeight, irr::video::SColor* background,
                       bool force, float textScale, bool hasBackground, bool centreLines, float borderFactor) {
    if (text.empty() || !options.descriptions || (!force && currentDegAreaOverScreenArea > 6.0)) return;
    labels.emplace_back();
    RGDContent& label = labels.back();
    label.kind = 0;
    label.text = text;
    label.colour = textColour;
    label.hasBackgroundColour = background != nullptr;
    if (background != nullptr) label.backgroundColour = *background;
    label.scale = textScale * textSize;
    label.hasBackground = hasBackground;
    label.centreLines = centreLines;
    label.borderFactor = borderFactor;
    label.position = anchor;
    label.placedPosition = anchor;
    label.angle = direction;
    label.anchorWidth = boxWidth;
    label.anchorHeight = boxHeight;
    if (irr::gui::IGUIFont* font = skinFont(device)) {
        const irr::core::dimension2d<irr::u32> d = font->getDimension(text.c_str());
        label.size = irr::core::dimension2d<irr::u32>(static_cast<irr::u32>(d.Width * label.scale),
                                                      static_cast<irr::u32>(d.Height * label.scale));
    }
}

void Map2D::addRGDCallback(IRGDCallback* callback, long index, const ChartPosition& anchor, double direction,
                           double boxWidth, double boxHeight, irr::core::dimension2d<unsigned int> size) {
    labels.emplace_back();
    RGDContent& label = labels.back();
    label.kind = 1;
    label.callback = callback;
    label.id = index;
    label.position = anchor;
    label.placedPosition = anchor;
    label.angle = direction;
    label.anchorWidth = boxWidth;
    label.anchorHeight = boxHeight;
    label.size = size;
}

void Map2D::calcFinalRGDContentRect(const RGDContent& label, irr::core::vector2d<double>& anchor,
                                    irr::core::rect<int>& rect) const {
    const irr::core::vector2d<irr::f32> p =
        calcScreenCoordinatesf32(label.placedPosition.longitude, label.placedPosition.latitude, false);
    const double a = label.angle / degreesPerRadian;
    const double w = label.size.Width;
    const double h = label.size.Height;
    anchor.X = p.X + std::sin(a) * 0.5 * (label.anchorWidth + w);
    anchor.Y = p.Y - std::cos(a) * 0.5 * (label.anchorHeight + h);
    const double x0 = anchor.X - 0.5 * w + viewportX;
    const double y0 = anchor.Y - 0.5 * h + viewportY;
    rect = irr::core::rect<int>(roundHalfAway(x0), roundHalfAway(y0), roundHalfAway(x0 + w), roundHalfAway(y0 + h));
}
