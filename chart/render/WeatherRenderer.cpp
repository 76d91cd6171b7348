/*
 * Turns the sky condition from a station's METAR into stacked pictures and numbers around one
 * screen rectangle. The constructor loads the pictures once; render finds out where the map placed
 * a label and hands over to renderCurrentWeather, which draws from bottom to top: barb, sun or
 * moon, fog, rain and snow, lightning, clouds, ceiling digits. Drawer, driver and font come from
 * the context, so the wrap mode, viewport, colour, text scale and fatness changed for the drawing
 * are set back before it ends.
 */
#include "common/mathUtils.h"
#include "chart/render/WeatherRenderer.h"

#include <IImage.h>
#include <ITexture.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "common/ChartPosition.h"
#include "common/UnitConverter.h"
#include "core/Context.h"
#include "core/IChartElementLookup.h"
#include "core/Logger.h"
#include "gui/Drawer2D.h"
#include "gui/FlexibleFont.h"
#include "weather/CachedFISData.h"
#include "weather/FISDataManager.h"
#include "weather/Metar.h"

namespace {

constexpr double degreesPerRadian = 57.29577950560105;
// No ceiling reported.
constexpr int noCeiling = 1000000000;

// Without a driver it returns before context is used, which lets the constructor run with a null
// context. The driver owns what getTexture returns, so the renderer does not drop these pointers.
irr::video::ITexture* loadWeatherTexture(Context* context, irr::video::IVideoDriver* driver, const std::string& file) {
    if (driver == nullptr) return nullptr;
    irr::video::ITexture* texture = driver->getTexture(context->getPath(file).c_str());
    if (texture == nullptr) logLine("Weather symbol picture missing, not drawn: " + file);
    return texture;
}


void drawText(FlexibleFont* font, const std::wstring& text, const irr::core::rect<int>& box, bool hcenter,
              const irr::core::rect<int>* clip) {
    font->draw(irr::core::stringw(text.c_str()), box, irr::video::SColor(0xFFFFFFFF), hcenter, true, clip);
}

}  // namespace

WeatherRenderer::WeatherRenderer(Context* context, FISDataManager* weatherData)
    : context(context), weatherData(weatherData) {
    irr::IrrlichtDevice* device = context != nullptr ? context->getIrrlichtDevice() : nullptr;
    driver = device != nullptr ? device->getVideoDriver() : nullptr;
    drawer = context != nullptr ? context->getDrawer() : nullptr;
    sun = loadWeatherTexture(context, driver, "media/sun.png");
    moon = loadWeatherTexture(context, driver, "media/moon.png");
    few = loadWeatherTexture(context, driver, "media/few.png");
    scattered = loadWeatherTexture(context, driver, "media/scattered.png");
    broken = loadWeatherTexture(context, driver, "media/broken.png");
    overcast = loadWeatherTexture(context, driver, "media/overcast.png");
    lightRain = loadWeatherTexture(context, driver, "media/light_rain.png");
    heavyRain = loadWeatherTexture(context, driver, "media/heavy_rain.png");
    snow = loadWeatherTexture(context, driver, "media/snow.png");
    lightning = loadWeatherTexture(context, driver, "media/lightning.png");
    fog = loadWeatherTexture(context, driver, "media/fog.png");
    windBarbs[0] = loadWeatherTexture(context, driver, "media/windAny.png");
    // windBarbs[i + 1] holds the picture for knots[i], as entry 0 is the any-speed barb. The speed
    // limits in renderCurrentWeather follow the same order, so the two tables have to change
    // together.
    const int knots[windBarbCount - 1] = {0, 5, 10, 15, 20, 25, 30, 35, 40, 50};
    for (int i = 0; i < windBarbCount - 1; ++i)
        windBarbs[i + 1] = loadWeatherTexture(context, driver, "media/wind" + std::to_string(knots[i]) + ".png");
    if (windBarbs[0] != nullptr) {
        irr::core::dimension2d<irr::u32> size = windBarbs[0]->getOriginalSize();
        if (size.Height == 0) {
            // A driver without real textures (the null one) keeps no size: the picture's own.
            if (irr::video::IImage* image =
                    driver->createImageFromFile(context->getPath("media/windAny.png").c_str())) {
                size = image->getDimension();
                image->drop();
            }
        }
        // A picture without a size leaves the aspect at 1 and avoids a division by zero; 30 by 60
        // gives 0.5.
        if (size.Width > 0 && size.Height > 0) windAspect = static_cast<float>(size.Width) / size.Height;
    }
}

// Looks up the same METAR that renderCurrentWeather draws, but not the station's position, so true
// does not promise a symbol: without a position nothing is drawn.
bool WeatherRenderer::hasRenderableWeather(long elementIndex) {
    if (weatherData == nullptr) return false;
    CachedFISData* cached = weatherData->getCachedFISData(static_cast<int>(elementIndex));
    return cached != nullptr && cached->getReport(IChartElementReport::METAR) != nullptr;
}

void WeatherRenderer::render(const Map2D::RGDContent& label, Map2D* map, const irr::core::rect<int>* clip) {
    if (label.kind != 1) return;
    irr::core::vector2d<double> anchor;
    irr::core::rect<int> rect;
    map->calcFinalRGDContentRect(label, anchor, rect);
    // With track 90 at the top, rotation is -90, and a wind from 270 then turns the barb by -(-90
    // + 270) = -180 degrees.
    renderCurrentWeather(label.id, rect, clip, -static_cast<float>(map->getTopTrack()));
}

void WeatherRenderer::renderCurrentWeather(long elementIndex, irr::core::rect<int> rect,
                                           const irr::core::rect<int>* clip, float rotation) {
    if (weatherData == nullptr || drawer == nullptr) return;
    CachedFISData* cached = weatherData->getCachedFISData(static_cast<int>(elementIndex));
    IChartElementReport* report = cached != nullptr ? cached->getReport(IChartElementReport::METAR) : nullptr;
    ChartPosition station;
    if (report == nullptr || context->chartLookup == nullptr ||
        !context->chartLookup->getElementPosition(static_cast<int>(elementIndex), station))
        return;

    // The early returns all lie above this line, because from here on shared drawing state is
    // changed and only the end of the method sets it back. A return added further down would have
    // to do the same.
    drawer->setTextureWrap(irr::video::ETC_CLAMP, irr::video::ETC_CLAMP);
    FlexibleFont* font = context->getFlexibleFont();
    irr::core::vector2d<irr::f32> savedScale(1.f, 1.f);
    float savedFatness = 0.f;
    if (font != nullptr) {
        savedScale = font->getDefaultScale();
        savedFatness = font->getDefaultFatness();
        font->setDefaultFatness(0.855f * savedFatness);
    }
    const SkyCondition& sky = static_cast<Metar*>(report)->getSkyCondition(station.longitude);

    // Up to 0.1 no barb appears at all, so the 0-knot picture serves speeds above 0.1 and below
    // 2.5.
    if (sky.windSpeed > 0.1f) {
        const int h = rect.getHeight();
        const int centreX = (rect.UpperLeftCorner.X + rect.LowerRightCorner.X) / 2;
        const int centreY = (rect.UpperLeftCorner.Y + rect.LowerRightCorner.Y) / 2;
        const int barbWidth = static_cast<int>(h * windAspect);
        const float s = sky.windSpeed;
        const float upTo[windBarbCount - 1] = {2.5f, 7.5f, 12.5f, 17.5f, 22.5f, 27.5f, 32.5f, 37.5f, 45.f, 55.f};
        // The first limit above the speed wins. A speed of 12 is under 12.5 at i = 2, which gives
        // barb 3, the 10-knot picture. At 55 or more no limit matches and barb stays 0, the one
        // that gets a number beside it.
        int barb = 0;  // any speed
        for (int i = 0; i < windBarbCount - 1 && barb == 0; ++i)
            if (s < upTo[i]) barb = i + 1;
        irr::video::ITexture* texture = windBarbs[barb];
        if (texture != nullptr && driver != nullptr) {
            const irr::core::rect<irr::s32> viewport = driver->getViewPort();
            irr::core::vector2d<int> at(centreX, centreY);
            if (clip != nullptr) {
                // Inside the new viewport positions count from the clip's corner: a centre of
                // (300, 200) with a clip at (100, 50) becomes (200, 150). The old viewport has to
                // be back before the number and the layers, which use screen coordinates.
                driver->setViewPort(*clip);
                at -= clip->UpperLeftCorner;
            }
            drawer->draw(texture, at, irr::core::dimension2d<int>(barbWidth, h), -(rotation + sky.windDirection),
                         irr::core::vector2d<irr::f32>(0.5f, 1.0f));
            if (clip != nullptr) driver->setViewPort(viewport);
        }
        if (barb == 0 && font != nullptr) {
            // Without a converter, or with an index above 4, unit 2 is used, which keeps the
            // factor lookup within rows 0 to 4.
            unsigned unit = context->unitConverter != nullptr ? context->unitConverter->defaultUnits[units::SPEED] : 2;
            if (unit > 4) unit = 2;
            const std::wstring text =
                std::to_wstring(roundHalfAway(s * units::UnitConverter::speedFactors[unit][2]));
            font->setDefaultScale(savedScale * 0.8f);
            const int w = static_cast<int>(font->getDimension(text.c_str()).Width);
            // Beside the barb's tip, on the side the wind comes from (the map's turn left aside);
            // placed on the screen, not in the clip's frame the barb was drawn in.
            const double d = h + w / 2;
            // Screen y grows downwards, hence the minus before the cosine. With h = 40 and w = 20
            // the distance is 50: wind from 90 degrees puts the number 50 pixels to the right,
            // wind from 0 degrees 50 pixels above.
            const double direction = sky.windDirection / degreesPerRadian;
            const int dx = static_cast<int>(roundHalfAway(d * std::sin(direction)));
            const int dy = static_cast<int>(roundHalfAway(-d * std::cos(direction)));
            drawText(font, text,
                     irr::core::rect<int>(centreX + dx - w, centreY + dy - w, centreX + dx + w, centreY + dy + w), true,
                     clip);
        }
    }

    const auto layer = [&](irr::video::ITexture* texture) {
        if (texture != nullptr) drawer->draw(texture, rect, clip);
    };
    if (sky.ceilingType != Ceiling::OVERCAST) layer(sky.isNight ? moon : sun);
    if (sky.lowVisibility) layer(fog);
    // Tints rain and snow red. White has to be back before the lightning, or the tint would spread
    // to the pictures after them.
    if (sky.freezing) drawer->setColor(irr::video::SColor(0xFFFF0000));
    if (sky.rain) layer(sky.heavyPrecipitation ? heavyRain : lightRain);
    if (sky.snow) layer(snow);
    if (sky.freezing) drawer->setColor(irr::video::SColor(0xFFFFFFFF));
    if (sky.thunderstorm) layer(lightning);
    switch (sky.ceilingType) {
        case Ceiling::FEW: layer(few); break;
        case Ceiling::SCATTERED: layer(scattered); break;
        case Ceiling::BROKEN: layer(broken); break;
        case Ceiling::OVERCAST: layer(overcast); break;
        default: break;
    }

    // Relies on the order of the Ceiling values: those after SKY_CLEAR are the ones that can carry
    // a height.
    if (sky.ceilingType > Ceiling::SKY_CLEAR && sky.ceilingHeight != noCeiling && font != nullptr) {
        const int x1 = rect.UpperLeftCorner.X, y2 = rect.LowerRightCorner.Y, x2 = rect.LowerRightCorner.X;
        const int th = static_cast<int>(rect.getHeight() * 0.6);
        const bool weatherBelow = sky.lowVisibility || sky.rain || sky.snow || sky.thunderstorm;
        // The digits overhang the bottom of the symbol, less so when weather marks are there.
        const int y = y2 - (weatherBelow ? th / 3 : (th * 4) / 6);
        // Splits the width 7 to 3: of 50 pixels the hundreds get 35 and the rest 15. A ceiling of
        // 2550 is shown as 25 and 50, one of 800 as 8 and 00.
        const int wh = ((x2 - x1) * 7) / 10;
        // Hundreds of feet large and right-aligned, the rest small beside them.
        const std::wstring hundreds = std::to_wstring(sky.ceilingHeight / 100);
        float scale = font->calculateOptimalScale(hundreds.c_str(), irr::core::dimension2d<unsigned>(wh, th), -1);
        font->setDefaultScale(irr::core::vector2d<irr::f32>(scale, scale));
        // Measured only after the scale is set, since the width depends on it; the number then
        // ends at x1 + wh, exactly where the small digits begin.
        const int width = static_cast<int>(font->getDimension(hundreds.c_str()).Width);
        drawText(font, hundreds, irr::core::rect<int>(x1 + wh - width, y, x1 + wh, y + th), false, clip);
        wchar_t rest[8];
        // The remainder lies between -99 and 99, so abs leaves two digits with a leading zero
        // where needed (1205 gives 05), which fit the buffer.
        std::swprintf(rest, 8, L"%02d", std::abs(sky.ceilingHeight % 100));
        scale = font->calculateOptimalScale(rest, irr::core::dimension2d<unsigned>(x2 - x1 - wh, th), -1);
        font->setDefaultScale(irr::core::vector2d<irr::f32>(scale, scale));
        drawText(font, rest, irr::core::rect<int>(x1 + wh, y, x2, y + th), false, clip);
    }

    if (font != nullptr) {
        font->setDefaultScale(savedScale);
        font->setDefaultFatness(savedFatness);
    }
    drawer->setTextureWrap(irr::video::ETC_REPEAT, irr::video::ETC_REPEAT);
}
