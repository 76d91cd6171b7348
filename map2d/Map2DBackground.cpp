// Under the chart elements: map tiles (in the map style that asks for them), the background chart
// images of the chart vendor, and the shaded terrain image of the view, drawn onto the screen (or
// into the kept backdrop, Map2DBackdrop.cpp); the terrain image is requested from the terrain
// source and taken back here.
#include <IImage.h>
#include <ITexture.h>
#include <IVideoDriver.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "chart/ExtendedChart.h"
#include "chart/IChart.h"
#include "chart/MaterialManager.h"
#include "chart/TerrainMaterial.h"
#include "chart/area/AreaTree.h"
#include "common/mathUtils.h"
#include "common/timing.h"
#include "core/Context.h"
#include "core/ITerrainSource.h"
#include "fusion/GroundSpeed_Data.h"
#include "gui/Drawer2D.h"
#include "map2d/Map2D.h"
#include "map2d/Map2DInternal.h"
#include "map2d/tiles/TileMath.h"
#include "panels/PanelManager.h"
#include "fusion/ISensor.h"
#include "sensors/SensorManager.h"

using namespace map2d_internal;

namespace {

// The result is safe to use as an index into map2dStyle: a missing context or a style outside 0 to
// 2 gives 0. A style value of 3, for example, is treated like 0.
int styleOf(Context* context) {
    if (context == nullptr) return 0;
    const int style = static_cast<int>(context->getStyle2D());
    return style >= 0 && style <= 2 ? style : 0;
}

// Only the light style over tiles draws map tiles.
bool styleUsesMapTiles(Context* context) { return map2dStyle[styleOf(context)].useMapTiles; }

// Whether a current ground speed says the aircraft is slower than the warning limit. A speed
// that is not current says nothing: the warnings then stand, as the altitude alone allows.
bool slowOnGround(Context* context) {
    // Without a sensor manager the answer is "not slow", so this check alone does not switch the
    // warning colours off.
    if (context == nullptr || context->sensorManager == nullptr) return false;
    const auto* speed = context->sensorManager->currentRecord<GroundSpeed_Data>(ISensorData::GROUND_SPEED);
    // The limit counts as slow: 15.0 returns true, 15.1 returns false.
    return speed != nullptr && speed->groundSpeed <= 15.0;
}

// With no context or sensor manager the answer is false, which keeps the warning colours off in
// terrainLayerNow.
bool hasCurrentAltitude(Context* context) {
    return context != nullptr && context->sensorManager != nullptr &&
           context->sensorManager->hasCurrentData(ISensorData::ALTITUDE);
}

}  // namespace

// Null when there is no panel manager, so each caller tests the result before using it.
IChart* Map2D::getChart() {
    PanelManager* manager = panelsOf(*this);
    return manager != nullptr ? manager->getChart() : nullptr;
}

// The order matters: terrainLayerNow reads rasterChartDrawn, which the raster pass has just set,
// to choose the terrain material. Taken the other way round, the terrain would be drawn with the
// choice of an earlier pass.
void Map2D::renderBackgroundAndTerrain() {
    drawRasterBackgrounds();
    drawTerrainLayer(terrainLayerNow());
}

void Map2D::drawRasterBackgrounds() {
    // Cleared at the start of every pass and set again by drawImage, so afterwards it tells
    // whether this pass had an image to draw.
    rasterChartDrawn = false;
    const irr::video::E_MATERIAL_TYPE material =
        drawer != nullptr ? drawer->getMaterialType() : irr::video::EMT_SOLID;
    // The alpha goes into the top byte above white, so an alpha of 128 gives 0x80ffffff: the
    // images keep their colours and only their opacity changes.
    if (translucent && drawer != nullptr) {
        drawer->setMaterialType(static_cast<irr::video::E_MATERIAL_TYPE>(materialVertexAlpha));
        drawer->setColor(irr::video::SColor((static_cast<irr::u32>(translucentAlpha) << 24) | 0xffffffu));
    }
    // Track-up has its own bounds. The same choice is made in requestTerrainImage, so images and
    // terrain are fetched for the same area.
    const bool turned = viewMode == TRACK_UP;
    const double west = turned ? rotatedWest : queryWest;
    const double north = turned ? rotatedNorth : queryNorth;
    const double east = turned ? rotatedEast : queryEast;
    const double south = turned ? rotatedSouth : querySouth;
    // Longitudes are brought into 0 to 360, so west can be greater than east: a view from -10 to
    // 10 degrees becomes 350 to 10.
    const ChartPosition northWest{Angle0to360(west), Latitudinize(north)};
    const ChartPosition southEast{Angle0to360(east), Latitudinize(south)};
    IChart* chart = getChart();
    // The background's own list: the element pass may be half way through its list.
    const std::list<int> areas =
        chart != nullptr ? chart->getBestFittingAreaList(northWest, southEast, 0.5) : std::list<int>();

    // Tiles come first because the area images are drawn over them.
    if (styleUsesMapTiles(context)) drawTileBackgrounds(chart, northWest, southEast);
    // Each listed area is replaced by its children, or in track-up by its grandchildren, unless a
    // leaf is reached sooner.
    for (int area : areas) drawAreaBackgrounds(chart, area, false, turned ? 2 : 1, northWest, southEast);

    // The material type returns to the saved one, but the colour is set to opaque white whatever
    // it was before.
    if (translucent && drawer != nullptr) {
        drawer->setMaterialType(material);
        drawer->setColor(irr::video::SColor(0xffffffff));
    }
}

// Collects what one drawing of the terrain needs without drawing anything, so that drawBackdrop
// can compare the values with those of the kept picture and then draw several bands from the same
// set. An early return leaves the layer not shown, and drawTerrainLayer then does nothing.
Map2D::TerrainLayer Map2D::terrainLayerNow() {
    TerrainLayer layer;
    if (terrainTexture == nullptr || !options.terrainEnable || terrainNoData || drawer == nullptr) return layer;
    layer.overRaster = rasterChartDrawn;
    layer.material = layer.overRaster ? materialTerrain2DForRasterChart : materialTerrain2D;
    if (layer.material < 0) return layer;  // no shader materials on this driver
    layer.shown = true;
    const irr::core::vector2d<irr::f32> a =
        calcScreenCoordinatesf32(terrainImageNW.longitude, terrainImageNW.latitude, false);
    const irr::core::vector2d<irr::f32> b =
        calcScreenCoordinatesf32(terrainImageSE.longitude, terrainImageSE.latitude, false);
    // Rounding the corner keeps the picture still while the view moves by fractions of a pixel;
    // otherwise the key in drawBackdrop would change with each small movement.
    layer.corner = irr::core::vector2d<irr::f32>(static_cast<irr::f32>(roundHalfAway(a.X)),
                                                 static_cast<irr::f32>(roundHalfAway(a.Y)));
    // The size is rounded from the distance, not from two rounded ends, so it does not flicker as
    // the view pans. Ends at 10.4 and 110.6 give 101, and moved by 0.3 to 10.7 and 110.9 they
    // still give 101, where rounded ends would give 102 and then 101.
    layer.size = irr::core::dimension2d<irr::f32>(static_cast<irr::f32>(roundHalfAway(b.X - a.X + 1.0)),
                                                  static_cast<irr::f32>(roundHalfAway(b.Y - a.Y + 1.0)));
    // The corner is turned about the view's centre and then moved down a quarter of the height. In
    // a view of 800 by 600, a corner at the centre (400, 300) lands at (400, 450). With a track of
    // 90 degrees, a point 100 pixels above the centre lands at (300, 450), to the left.
    if (viewMode == TRACK_UP) {
        const double w = viewportWidth, h = viewportHeight, r = topTrack / degreesPerRadian;
        const double x = layer.corner.X - w / 2, y = layer.corner.Y - h / 2;
        layer.corner =
            irr::core::vector2d<irr::f32>(static_cast<irr::f32>(std::cos(r) * x + std::sin(r) * y + w / 2),
                                          static_cast<irr::f32>(std::cos(r) * y - std::sin(r) * x + h / 2 + 0.25 * h));
        layer.rotation = static_cast<irr::f32>(topTrack);
    }
    layer.altitude = getAltitude();
    // The warning colours compare the terrain with the own altitude: without a current one they
    // would compare it with a made-up value (the whole map red at 0 m), so the plain height
    // colours stand instead.
    layer.warnings = hasCurrentAltitude(context) && !slowOnGround(context);
    // 2 pi / 40 per second. The angle is not wrapped here after a full turn, so the lag check in
    // drawBackdrop can subtract two angles directly.
    layer.lightAngle = 0.1570796327 * getSecs();
    return layer;
}

// Only a shown layer may go further: terrainLayerNow sets shown after it has found a drawer and a
// terrain texture, and neither is tested again here. The drawer's second texture and material type
// are borrowed and put back at the end, because other drawing uses the same drawer.
void Map2D::drawTerrainLayer(const TerrainLayer& layer, bool mirrored, int height) {
    if (!layer.shown) return;
    irr::video::ITexture* secondTexture = drawer->getMaterial().TextureLayer[1].Texture;
    const irr::video::E_MATERIAL_TYPE previous = drawer->getMaterialType();
    drawer->setMaterialType(static_cast<irr::video::E_MATERIAL_TYPE>(layer.material));
    drawer->editMaterial().TextureLayer[1].Texture = layer.overRaster ? whiteTexture : terrainGradientTexture;
    MaterialManager* materials = context != nullptr ? context->materialManager : nullptr;
    OGLTerrain2DCB* callback = nullptr;
    if (materials != nullptr)
        callback = layer.overRaster ? materials->getTerrain2DForRasterChartCB() : materials->getTerrain2DCB();
    // The shader values must be set before the draw below. Without a callback the quad is still
    // drawn, but nothing is set here.
    if (callback != nullptr) {
        const Map2DStyle& style = map2dStyle[styleOf(context)];
        callback->setAlpha(layer.overRaster ? 0.5f : 1.0f, layer.overRaster ? 0.85f : 1.0f);
        callback->setAmbientLight(style.terrainAmbient, style.terrainWarningAmbient);
        callback->setWaterColor(irr::video::SColor(style.terrainWaterColor));
        callback->setMinColor(irr::video::SColor(style.terrainMinColor));
        // The average is the reference between the limits (the gradient widens around it).
        callback->setHeightLimits(terrainLowestHeight, terrainAverageHeight, terrainHighestHeight,
                                  static_cast<float>(layer.altitude));
        callback->setWarningColorsEnabled(layer.warnings);
        // The vertical part stays -1 and the horizontal part has length 1, so the light keeps a
        // slope of 45 degrees while it circles: angle 0 gives (1, -1, 0), and a quarter turn later
        // it is (0, -1, 1).
        callback->setLightDirection(irr::core::vector3df(static_cast<float>(std::cos(layer.lightAngle)), -1.f,
                                                         static_cast<float>(std::sin(layer.lightAngle))));
    }
    // The quad turns about its own north-west corner, which is why terrainLayerNow has already
    // moved that corner to its turned place.
    drawMaybeMirrored(drawer, terrainTexture, layer.corner, layer.size, layer.rotation,
                      irr::core::vector2d<irr::f32>(0.f, 0.f), mirrored, height);
    drawer->editMaterial().TextureLayer[1].Texture = secondTexture;
    drawer->setMaterialType(previous);
}

// Goes down depth levels and draws only where it stops: depth 1 draws the children in place of the
// area, depth 0 the area itself, and a leaf is drawn at whatever level it is met. The cast to
// AreaNode relies on the isLeaf test before it.
void Map2D::drawAreaBackgrounds(IChart* chart, int areaIndex, bool intoRTT, int depth, ChartPosition northWest,
                                ChartPosition southEast) {
    IArea* area = chart != nullptr ? chart->getArea(areaIndex) : nullptr;
    if (area == nullptr) return;
    if (depth > 0 && !area->isLeaf()) {
        for (int child : static_cast<AreaNode*>(area)->children)
            drawAreaBackgrounds(chart, child, intoRTT, depth - 1, northWest, southEast);
        return;
    }
    // Tested only for areas about to be drawn, not for the parents passed on the way down.
    if (!areaOverlapsBox(area, northWest, southEast)) return;
    irr::video::ITexture* texture = nullptr;
    // AUTO draws images only in the light style over tiles and takes the first kind that has a
    // texture, in the order VFR, IFR, IFRH. A kind chosen explicitly has no such fallback.
    if (bgType == IArea::AUTO) {
        if (styleOf(context) == ChartStyle::STYLE_LIGHT_TILES)
            for (IArea::BgType kind : {IArea::VFR, IArea::IFR, IArea::IFRH})
                if ((texture = chart->getTexture(kind, areaIndex)) != nullptr) break;
    } else if (bgType != IArea::NONE) {
        texture = chart->getTexture(static_cast<IArea::BgType>(bgType), areaIndex);
    }
    if (texture != nullptr) drawImage(texture, area->getNWEdge(), area->getSEEdge(), intoRTT);
}

void Map2D::drawTileBackgrounds(IChart* chart, const ChartPosition& northWest, const ChartPosition& southEast) {
    const double screenArea = static_cast<double>(screenWidth) * screenHeight;
    // The view's share of the screen: 960 by 540 on a screen of 1920 by 1080 gives 0.25, doubled
    // to 0.5 in track-up. An unknown screen size counts as a full screen.
    double a = screenArea > 0.0 ? static_cast<double>(viewportWidth) * viewportHeight / screenArea : 1.0;
    if (viewMode == TRACK_UP) a *= 2.0;
    std::vector<OSMTileIndex> tiles;
    addBestResolutionTileIndices(tiles, northWest, southEast, a, 921600.0, 11);
    for (const OSMTileIndex& tile : tiles) {
        irr::video::ITexture* texture = nullptr;
        // Water, land and ice tiles share one texture each and need no chart. Any other content
        // leaves the texture null and the tile is skipped.
        switch (getTileContent(tile)) {
            case kTileOwnImage: texture = chart != nullptr ? chart->getTileTexture(tile) : nullptr; break;
            case kTileWater: texture = osmWaterTexture; break;
            case kTileLand: texture = osmLandTexture; break;
            case kTileIce: texture = osmIceTexture; break;
            default: break;
        }
        if (texture != nullptr) drawImage(texture, tile.getNWEdge(), tile.getSEEdge(), false);
    }
}

void Map2D::drawImage(irr::video::ITexture* texture, ChartPosition northWest, ChartPosition southEast, bool intoRTT) {
    // Besides choosing the terrain material, this flag makes drawBackdrop abandon the kept picture
    // and draw onto the screen.
    rasterChartDrawn = true;
    if (drawer == nullptr || texture == nullptr) return;
    irr::core::vector2d<irr::f32> p = calcScreenCoordinatesf32(northWest.longitude, northWest.latitude, intoRTT);
    const irr::core::vector2d<irr::f32> q = calcScreenCoordinatesf32(southEast.longitude, southEast.latitude, intoRTT);
    // Clamped so that the images' edges do not bleed into each other.
    drawer->setTextureWrap(irr::video::ETC_CLAMP_TO_EDGE, irr::video::ETC_CLAMP_TO_EDGE);
    // Unlike the terrain, images are neither rounded nor widened by a pixel, so neighbours that
    // share an edge meet at the same coordinate.
    const irr::core::dimension2d<irr::f32> size(q.X - p.X, q.Y - p.Y);
    irr::f32 rotation = 0.f;
    // The same turn and quarter-height shift as in terrainLayerNow; the two must stay alike or the
    // terrain would slide off the images.
    if (viewMode == TRACK_UP) {
        const double w = viewportWidth, h = viewportHeight, t = topTrack / degreesPerRadian;
        const double x = p.X - w / 2, y = p.Y - h / 2;
        p = irr::core::vector2d<irr::f32>(static_cast<irr::f32>(std::cos(t) * x + std::sin(t) * y + w / 2),
                                          static_cast<irr::f32>(std::cos(t) * y - std::sin(t) * x + h / 2 + 0.25 * h));
        rotation = static_cast<irr::f32>(topTrack);
    }
    drawer->draw(texture, p, size, rotation, irr::core::vector2d<irr::f32>(0.f, 0.f));
    // Wrapping is set to repeat, not to what it was before the call.
    drawer->setTextureWrap(irr::video::ETC_REPEAT, irr::video::ETC_REPEAT);
}

// Only asks: the present terrain texture stays in use until OnTerrainImageResult replaces it.
// Nothing is requested while there is no terrain source or no terrainImage to hand over.
void Map2D::requestTerrainImage() {
    const bool turned = viewMode == TRACK_UP;
    const double west = turned ? rotatedWest : queryWest;
    const double north = turned ? rotatedNorth : queryNorth;
    const double east = turned ? rotatedEast : queryEast;
    const double south = turned ? rotatedSouth : querySouth;
    const ChartPosition northWest{Angle0to360(west), std::max(-90.0, std::min(90.0, north))};
    const ChartPosition southEast{Angle0to360(east), std::max(-90.0, std::min(90.0, south))};
    IChart* chart = getChart();
    ITerrainSource* terrain = chart != nullptr ? chart->getTerrainManager() : nullptr;
    if (terrain == nullptr || terrainImage == nullptr) return;
    terrain->requestTerrainImage(this, northWest, southEast, terrainImage);
}

// Uses the same caller pointer as requestTerrainImage, by which the source can tell this map's
// requests from others.
void Map2D::withdrawTerrainImageRequests() {
    IChart* chart = getChart();
    ITerrainSource* terrain = chart != nullptr ? chart->getTerrainManager() : nullptr;
    if (terrain != nullptr) terrain->deleteTerrainImageRequestsFromCaller(this);
}

// Takes the result in place of the previous one. The old texture goes first, so a result without
// an image leaves no terrain to draw rather than an outdated one.
void Map2D::OnTerrainImageResult(const ChartPosition& northWest, const ChartPosition& southEast,
                                 irr::video::IImage* image, bool noData, float lowestHeight, float averageHeight,
                                 float highestHeight) {
    if (terrainTexture != nullptr) {
        if (driver != nullptr) driver->removeTexture(terrainTexture);
        terrainTexture = nullptr;
    }
    terrainLowestHeight = lowestHeight;
    terrainAverageHeight = averageHeight;
    terrainHighestHeight = highestHeight;
    // The corners come from the result, not from the present view, so an image that arrives after
    // the view has moved is still drawn where it belongs.
    terrainImageNW = northWest;
    terrainImageSE = southEast;
    terrainNoData = noData;
    if (driver == nullptr || image == nullptr) return;
    // The flag belongs to the driver and applies to every texture created, so it is switched off
    // just for this one and then put back.
    const bool mipMaps = driver->getTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS);
    driver->setTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS, false);
    char name[40];
    // The name is the image's address, so the same image gives the same name again; the texture
    // that bore it before has been removed above.
    std::snprintf(name, sizeof name, "%p", static_cast<void*>(image));
    terrainTexture = driver->addTexture(name, image);
    driver->setTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS, mipMaps);
}
