#pragma once
// The current weather of a reporting station as a small symbol on the 2D map, from the station's
// latest METAR in the weather cache: a wind barb turned into the wind, sun or moon, fog, rain,
// snow and thunderstorm marks, the cloud cover and the ceiling in hundreds of feet. The airport
// renderer asks whether a station has weather to show and queues a label that the map hands back
// to this renderer to draw, wherever its label placement put it.
#include "map2d/Map2D.h"

class Context;
class Drawer2D;
class FISDataManager;

class WeatherRenderer : public Map2D::IRGDCallback {
public:
    // The wind barbs: any speed (with the number beside it), then 0, 5, 10 ... 40 and 50 knots.
    static constexpr int windBarbCount = 11;

    WeatherRenderer(Context* context, FISDataManager* weatherData);
    ~WeatherRenderer() override = default;
    WeatherRenderer(const WeatherRenderer&) = delete;
    WeatherRenderer& operator=(const WeatherRenderer&) = delete;

    // Whether the weather cache holds a METAR of the chart element (by id).
    bool hasRenderableWeather(long elementIndex);
    // Draws a queued callback label (kind 1) where the map placed it, turned with a track-up map.
    void render(const Map2D::RGDContent& label, Map2D* map, const irr::core::rect<int>* clip) override;
    // Draws the symbol of the station into the screen rectangle; rotation: degrees the map is
    // turned (counter-clockwise positive), added to the wind's direction for the barb.
    void renderCurrentWeather(long elementIndex, irr::core::rect<int> rect, const irr::core::rect<int>* clip,
                              float rotation);

    // The pictures (null where a file could not be loaded: that layer is then left out).
    irr::video::ITexture* sun = nullptr;
    irr::video::ITexture* moon = nullptr;
    irr::video::ITexture* few = nullptr;
    irr::video::ITexture* scattered = nullptr;
    irr::video::ITexture* broken = nullptr;
    irr::video::ITexture* overcast = nullptr;
    irr::video::ITexture* fog = nullptr;
    irr::video::ITexture* lightRain = nullptr;
    irr::video::ITexture* heavyRain = nullptr;
    irr::video::ITexture* snow = nullptr;
    irr::video::ITexture* lightning = nullptr;
    // Width over height of the any-speed barb picture as loaded; 1 without it.
    float windAspect = 1.f;
    irr::video::ITexture* windBarbs[windBarbCount] = {};

private:
    Context* context;
    irr::video::IVideoDriver* driver = nullptr;
    FISDataManager* weatherData;
    Drawer2D* drawer = nullptr;
};
