#pragma once
// Draws station weather symbols on the maps. Stand-in until the weather symbols land: it keeps
// its data source and draws nothing.
class Context;
class FISDataManager;

class WeatherRenderer {
public:
    WeatherRenderer(Context* context, FISDataManager* weatherData) : context(context), weatherData(weatherData) {}
    WeatherRenderer(const WeatherRenderer&) = delete;
    WeatherRenderer& operator=(const WeatherRenderer&) = delete;

private:
    [[maybe_unused]] Context* context;
    [[maybe_unused]] FISDataManager* weatherData;
};
