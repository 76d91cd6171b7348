// The drawing helpers the map and its renderers draw through.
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
#include "chart/IChartElement.h"
#include "chart/IChartElementRenderer.h"
#include "common/timing.h"
#include "gui/ButtonStyle.h"
#include "gui/Drawer2D.h"
#include "fusion/ISensor.h"
#include "sensors/SensorManager.h"
#include "map2d/Map2DInternal.h"

using namespace map2d_internal;


void Map2D::drawSingleMapElement(int, irr::video::ITexture* texture, ChartPosition position, bool rtt,
                                 irr::core::dimension2d<int>* sourceSize, float scale, bool) {
    if (drawer == nullptr || (sourceSize == nullptr && texture == nullptr)) return;
    double w, h;
    if (sourceSize != nullptr) {
        w = sourceSize->Width;
        h = sourceSize->Height;
    } else {
        w = texture->getOriginalSize().Width;
        h = texture->getOriginalSize().Height;
    }
    // A picture without a size (the null driver's textures have none) counts as square.
    if (!(w > 0.0 && h > 0.0)) w = h = 1.0;
    const int s = roundHalfAway(iconSize * static_cast<double>(scale));
    const irr::core::vector2d<int> p = calcScreenCoordinates(position.longitude, position.latitude, rtt);
    irr::core::dimension2d<irr::f32> size;
    if (h < w)
        size = irr::core::dimension2d<irr::f32>(static_cast<irr::f32>(s),
                                                static_cast<irr::f32>(static_cast<int>(s / w * h)));
    else
        size = irr::core::dimension2d<irr::f32>(static_cast<irr::f32>(static_cast<int>(s / h * w)),
                                                static_cast<irr::f32>(s));
    drawer->draw(texture, irr::core::vector2d<irr::f32>(static_cast<irr::f32>(p.X), static_cast<irr::f32>(p.Y)), size,
                 0.f, irr::core::vector2d<irr::f32>(0.5f, 0.5f));
}

void Map2D::drawLine(irr::core::line2d<irr::f32> line, irr::video::ITexture* texture, irr::video::SColor colour,
                     float stripCentre, bool rtt, int width, bool arrow) {
    if (width < 1) {
        if (texture == nullptr) return;  // no width to take
        width = static_cast<int>(texture->getOriginalSize().Height);
    }
    if (texture == nullptr) {
        if (driver == nullptr) return;
        irr::core::vector2d<int> a(static_cast<int>(line.start.X), static_cast<int>(line.start.Y));
        irr::core::vector2d<int> b(static_cast<int>(line.end.X), static_cast<int>(line.end.Y));
        if (rtt) {
            driver->draw2DLine(a, b, colour);
        } else {
            const irr::core::rect<irr::s32> viewport = driver->getViewPort();
            const irr::core::dimension2d<irr::u32> screen = driver->getScreenSize();
            driver->setViewPort(irr::core::rect<irr::s32>(0, 0, static_cast<irr::s32>(screen.Width),
                                                          static_cast<irr::s32>(screen.Height)));
            driver->draw2DLine(a + viewport.UpperLeftCorner, b + viewport.UpperLeftCorner, colour);
            driver->setViewPort(viewport);
        }
    } else if (drawer != nullptr) {
        drawer->setColor(colour);
        drawer->drawLine(
            texture,
            irr::core::vector2d<irr::s32>(static_cast<int>(line.start.X + 0.5f), static_cast<int>(line.start.Y + 0.5f)),
            irr::core::vector2d<irr::s32>(static_cast<int>(line.end.X + 0.5f), static_cast<int>(line.end.Y + 0.5f)),
            width, stripCentre);
        drawer->setColor(irr::video::SColor(0xFFFFFFFF));
    }
    if (arrow && drawer != nullptr && oneDirTexture != nullptr) {
        const double a = std::atan2(line.end.Y - line.start.Y, line.end.X - line.start.X);
        const irr::core::vector2d<irr::f32> middle(
            static_cast<irr::f32>(static_cast<int>((line.start.X + line.end.X) / 2.f)),
            static_cast<irr::f32>(static_cast<int>((line.start.Y + line.end.Y) / 2.f)));
        drawer->draw(oneDirTexture, middle,
                     irr::core::dimension2d<irr::f32>(static_cast<irr::f32>(static_cast<int>(12.f * width)),
                                                      static_cast<irr::f32>(static_cast<int>(10.f * width))),
                     static_cast<irr::f32>(-a * degreesPerRadian), irr::core::vector2d<irr::f32>(0.5f, 0.5f));
    }
}

void Map2D::drawText(const std::string& text, int x, int y, irr::video::SColor colour, bool rtt,
                     irr::core::vector2d<irr::f32> align, irr::video::SColor* background) {
    TextDraw record;
    record.text = text;
    record.x = x;
    record.y = y;
    record.colour = colour;
    record.rtt = rtt;
    record.align = align;
    record.hasBackground = background != nullptr;
    if (background != nullptr) record.background = *background;
    drawnTexts.push_back(record);
    irr::gui::IGUIFont* font = skinFont(device);
    if (font == nullptr || driver == nullptr) return;
    const std::wstring wide = convertUtf8ToWString(text);
    const irr::core::dimension2d<irr::u32> d = font->getDimension(wide.c_str());
    const double w = d.Width;
    const double h = d.Height;
    irr::core::rect<irr::s32> box(static_cast<int>(x - w * align.X), static_cast<int>(y - h * align.Y),
                                  static_cast<int>(x + w - w * align.X), static_cast<int>(y + h - h * align.Y));
    // The plate under a text with a background colour: without a background chart the flat
    // label plate in the colour, else the raised one in the colour darkened to a quarter.
    const auto drawPlate = [&](const irr::core::rect<irr::s32>& textBox, const irr::core::rect<irr::s32>* clip) {
        if (background == nullptr) return;
        const int grow = roundHalfAway(0.175 * std::min(textBox.getWidth(), textBox.getHeight()));
        irr::core::rect<irr::s32> plate(textBox.UpperLeftCorner.X - grow, textBox.UpperLeftCorner.Y - grow,
                                        textBox.LowerRightCorner.X + grow, textBox.LowerRightCorner.Y + grow);
        irr::video::SColor tint = *background;
        ButtonTexture* texture;
        if (bgType == IArea::NONE) {
            texture = static_cast<ButtonTexture*>(labelBgTexture);
        } else {
            texture = static_cast<ButtonTexture*>(label3DBgTexture);
            tint.setRed(static_cast<irr::u32>(tint.getRed() * 0.25));
            tint.setGreen(static_cast<irr::u32>(tint.getGreen() * 0.25));
            tint.setBlue(static_cast<irr::u32>(tint.getBlue() * 0.25));
        }
        tint.setAlpha(255);
        if (texture != nullptr) texture->drawButton(plate, clip, &tint, false);
    };
    if (rtt) {
        drawPlate(box, nullptr);
        font->draw(wide.c_str(), box, colour, false, false, nullptr);
        return;
    }
    // Only a text whose box meets the panel in both directions.
    const bool across =
        (0 <= x && x <= viewportWidth) || (0 <= x + w && x + w <= viewportWidth) || (x <= 0 && x + w >= viewportWidth);
    const bool down = (0 <= y && y <= viewportHeight) || (0 <= y + h && y + h <= viewportHeight) ||
                      (y <= 0 && y + h >= viewportHeight);
    if (!across || !down) return;
    const irr::core::rect<irr::s32> viewport = driver->getViewPort();
    const irr::core::dimension2d<irr::u32> screen = driver->getScreenSize();
    driver->setViewPort(
        irr::core::rect<irr::s32>(0, 0, static_cast<irr::s32>(screen.Width), static_cast<irr::s32>(screen.Height)));
    box += viewport.UpperLeftCorner;
    drawPlate(box, &viewport);
    font->draw(wide.c_str(), box, colour, false, false, &viewport);
    driver->setViewPort(viewport);
}

void Map2D::drawChartElement(IChartElement* element, int id, bool intoRTT) {
    if (element == nullptr || renderers == nullptr) return;
    if (IChartElementRenderer* r = findChartElementRenderer(renderers, element->getType()))
        r->render2D(element, this, id, intoRTT, false);
}

void Map2D::drawAreaBorder(IArea* area, bool intoRTT) {
    if (area == nullptr || driver == nullptr) return;
    const ChartPosition nw = area->getNWEdge();
    const ChartPosition se = area->getSEEdge();
    const irr::core::vector2d<int> a = calcScreenCoordinates(nw.longitude, nw.latitude, intoRTT);
    const irr::core::vector2d<int> b = calcScreenCoordinates(se.longitude, se.latitude, intoRTT);
    irr::core::rect<irr::s32> outline(a.X, a.Y, b.X, b.Y);
    if (intoRTT) {
        driver->draw2DRectangleOutline(outline, irr::video::SColor(0xffffffff));
        return;
    }
    const irr::core::rect<irr::s32> viewport = driver->getViewPort();
    const irr::core::dimension2d<irr::u32> screen = driver->getScreenSize();
    driver->setViewPort(
        irr::core::rect<irr::s32>(0, 0, static_cast<irr::s32>(screen.Width), static_cast<irr::s32>(screen.Height)));
    outline += viewport.UpperLeftCorner;
    driver->draw2DRectangleOutline(outline, irr::video::SColor(0xffffffff));
    driver->setViewPort(viewport);
}

void Map2D::drawDebugPoint(ChartPosition position, double direction) {
    if (driver == nullptr) return;
    const irr::core::rect<irr::s32> viewport = driver->getViewPort();
    const irr::core::vector2d<int> p =
        calcScreenCoordinates(position.longitude, position.latitude, false) + viewport.UpperLeftCorner;
    const int r = context != nullptr ? context->getRecommendedButtonHeight() / 2 : 8;
    const irr::u32 grey = static_cast<irr::u32>(blink() * 255.0);
    const irr::video::SColor colour(255, grey, grey, grey);
    const irr::core::dimension2d<irr::u32> screen = driver->getScreenSize();
    driver->setViewPort(
        irr::core::rect<irr::s32>(0, 0, static_cast<irr::s32>(screen.Width), static_cast<irr::s32>(screen.Height)));
    driver->draw2DLine(irr::core::vector2d<int>(p.X - r, p.Y - r), irr::core::vector2d<int>(p.X + r, p.Y + r), colour);
    driver->draw2DLine(irr::core::vector2d<int>(p.X - r, p.Y + r), irr::core::vector2d<int>(p.X + r, p.Y - r), colour);
    if (direction != -9999.0) {
        const double d = direction / degreesPerRadian;
        driver->draw2DLine(p,
                           irr::core::vector2d<int>(p.X + static_cast<int>(2 * r * std::sin(d)),
                                                    p.Y + static_cast<int>(-2 * r * std::cos(d))),
                           colour);
    }
    driver->setViewPort(viewport);
}

irr::core::vector2d<irr::f32> Map2D::calcOrtho(irr::core::vector2d<irr::f32> v) {
    if (std::fabs(v.Y) > std::fabs(v.X)) return irr::core::vector2d<irr::f32>(1.f, -v.X / v.Y);
    return irr::core::vector2d<irr::f32>(-v.Y / v.X, 1.f);
}

bool Map2D::handleOneTimeRenderLock(int index, bool force) {
    if (force) return true;
    return !handledIndices.insert(index).second;
}
