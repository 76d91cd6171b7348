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

Map2D::Map2D(Context* context, double symbolFactor, float maxDegAreaOverScreenArea, IArea::BgType bgType,
             double aircraftSymbolFactor, bool drawNose, int noseLength, bool translucent, int translucentAlpha,
             bool useRTT, bool terrainEnable, bool lowObstacles, bool privateAirports, bool heliports, bool glider,
             bool closed, bool succeedingProcedures, bool lowIFR, bool highIFR, bool airspaces, bool irrelevant,
             bool marks, bool chartElements, bool descriptions, int airspacesBelow, bool airways, bool taxiways,
             bool highways, bool railways, bool water, bool coastlines, bool countryborders, bool pois, bool cities,
             bool peaks, float textSize, int trafficFilterAlt)
    : context(context),
      device(context != nullptr ? context->getIrrlichtDevice() : nullptr),
      driver(device != nullptr ? device->getVideoDriver() : nullptr),
      drawer(context != nullptr ? context->getDrawer() : nullptr),
      renderers(context != nullptr ? context->getChartElementRenderer() : nullptr),
      maxDegAreaOverScreenArea(maxDegAreaOverScreenArea) {
    if (driver != nullptr) {
        const irr::core::dimension2d<irr::u32> screen = driver->getScreenSize();
        screenWidth = static_cast<int>(screen.Width);
        screenHeight = static_cast<int>(screen.Height);
    }
    screenSize = std::sqrt(static_cast<double>(screenWidth) * screenHeight);
    symbolRadius = static_cast<int>(0.79057 * symbolFactor * screenSize);
    iconSize = symbolRadius;
    pickRadius = static_cast<float>(0.025 * screenSize);
    zoom = screenHeight / 83396.20525904474;
    // Placeholder until the panel's own construction lands: the settings as given.
    (void)aircraftSymbolFactor;
    this->bgType = bgType;
    this->drawNose = drawNose;
    this->noseLength = noseLength;
    this->translucent = translucent;
    this->translucentAlpha = translucentAlpha;
    this->useRTT = useRTT;
    this->airspacesBelow = airspacesBelow;
    this->textSize = textSize;
    this->trafficFilterAlt = trafficFilterAlt;
    options = MapOptions{terrainEnable, lowObstacles, chartElements, descriptions, privateAirports, heliports,
                         glider, closed, succeedingProcedures, lowIFR, highIFR, airspaces, irrelevant, marks,
                         airways, taxiways, highways, railways, water, coastlines, countryborders, pois, cities,
                         peaks};
    savedOptions = options;
}

Map2D::~Map2D() = default;

double Map2D::getAltitude() {
    if (context == nullptr || context->sensorManager == nullptr) return 0.0;
    ISensor* sensor = context->sensorManager->getDefaultSensor(ISensorData::ALTITUDE);
    ISensorData* data = sensor != nullptr ? sensor->getData(ISensorData::ALTITUDE) : nullptr;
    return data != nullptr ? static_cast<Altitude_Data*>(data)->altitude : 0.0;
}
