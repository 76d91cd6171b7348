#pragma once
// Named weather layers the moving map could draw, and their renderers by layer type. The
// registry exists in the weather data manager; nothing registers a layer yet.
struct ChartPosition;
class Map2D;

class IWeatherLayer {
public:
    enum Type : int { NONE = 0 };
    virtual ~IWeatherLayer() = default;
    virtual Type getType() = 0;
};

class IWeatherLayerRenderer {
public:
    virtual ~IWeatherLayerRenderer() = default;
    // Draws one layer on the map; the positions and the number are the caller's, handed on.
    virtual void render(Map2D* map, IWeatherLayer* layer, const ChartPosition& a, const ChartPosition& b,
                        double value) = 0;
};
