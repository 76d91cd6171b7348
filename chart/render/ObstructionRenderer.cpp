/*
 * Decides which obstacles show and how they are tinted, all from one number: the own altitude
 * minus the obstacle's top. The static-data checks estimate it from packed bytes, while the render
 * methods compute it again from the element, and calcColor turns it into the tint. Drawn map tiles
 * keep old colours, so will2DMapChange and may2DMapPotentiallyChange compare the altitude of the
 * drawing with the present one. In 3D a single scene node is reused for every obstacle: it is set
 * up, rendered and hidden again within each render3D call.
 */
#include "chart/render/ObstructionRenderer.h"

#include <IAnimatedMesh.h>
#include <IMeshSceneNode.h>
#include <ISceneManager.h>
#include <ITexture.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <cmath>

#include "chart/ElementUnits.h"
#include "chart/MaterialManager.h"
#include "chart/ObstructionElement.h"
#include "common/mathUtils.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "core/Logger.h"
#include "gui/Drawer2D.h"
#include "map2d/Map2D.h"
#include "map3d/Map3D.h"
#include "panels/PanelManager.h"

namespace {

// Elements give their altitudes in feet, whereas the views' own altitude and the decoded static
// bytes are in metres. Clearances are compared in feet but coloured in metres, so check the unit
// on both sides of each subtraction.
constexpr double metresPerFoot = 0.3048;
// Tops at most this far below the own altitude are shown (feet).
constexpr double shownClearanceFeet = 1100.0;
// Beyond this zoom measure obstacles are not drawn at all.
constexpr double maxDegAreaOverScreenArea = 15.0;
// An altitude change of more than this recolours the obstacles drawn (metres).
constexpr double recolourAltitudeChange = 20.0;
// Lower obstacles are not drawn on the 2D map (feet above ground).
constexpr int smallestDrawnObstacle = 20;

// Gives null without a log line when there is no driver, and null with one when the file cannot be
// loaded. The 2D and sketch drawing test for null before they use a texture.
irr::video::ITexture* loadTexture(Context* context, irr::video::IVideoDriver* driver, const char* file) {
    if (driver == nullptr) return nullptr;
    irr::video::ITexture* texture = driver->getTexture(context->getPath(file).c_str());
    if (texture == nullptr) logLine(std::string("Obstacle picture missing, not drawn: ") + file);
    return texture;
}

// The top's altitude in metres from the static bytes 1 (low) and 2 (high).
double staticTopMetres(const char* staticData) {
    // The casts to unsigned char keep a byte of 0x80 or more from being sign-extended where char
    // is signed, which would set all the higher bits of the code. Bytes 0x34 and 0x12 give 0x1234.
    const unsigned code = static_cast<unsigned char>(staticData[1]) |
                          static_cast<unsigned>(static_cast<unsigned char>(staticData[2])) << 8;
    return decode16BitAltitude(static_cast<unsigned short>(code));
}

// Whether an obstacle with this clearance (feet; positive: the aircraft is above its top) shows on
// the map.
bool visible2D(const Map2D* map, double clearanceFeet) {
    // The lowObstacles option lifts only the clearance limit, not the zoom limit or the terrain
    // switch. At 3000 ft a top at 2500 ft (clearance 500) shows, while one at 1500 ft (clearance
    // 1500) needs the option. A top above the aircraft has a negative clearance and passes the
    // limit.
    if (map->currentDegAreaOverScreenArea > maxDegAreaOverScreenArea || !map->options.terrainEnable) return false;
    return map->options.lowObstacles || clearanceFeet <= shownClearanceFeet;
}

// The same clearance rule with the 3D view's own filter; there is no zoom limit here, as render3D
// limits by distance and apparent size instead.
bool visible3D(const Map3D* view, double clearanceFeet) {
    if (!view->activeFilter.terrain) return false;
    return view->activeFilter.lowObstacles || clearanceFeet <= shownClearanceFeet;
}

// Whether the map drawn at drawnAltitude looks different at currentAltitude (metres) for an
// obstacle of that top (feet).
bool altitudeChangeMatters(const Map2D* map, double topFeet, double drawnAltitude, double currentAltitude) {
    // An obstacle hidden at both altitudes never matters. One shown at both matters only for its
    // colour, after more than 20 m. Crossing the limit matters however small the step: with a top
    // at 1000 ft, going from 640 m (clearance about 1099.7 ft) to 641 m (about 1103.0 ft) makes it
    // vanish, so the result is true.
    if (!map->options.terrainEnable || map->currentDegAreaOverScreenArea > maxDegAreaOverScreenArea) return false;
    const bool recoloured = std::fabs(drawnAltitude - currentAltitude) > recolourAltitudeChange;
    if (map->options.lowObstacles) return recoloured;
    const double drawnClearance = drawnAltitude / metresPerFoot - topFeet;
    const double currentClearance = currentAltitude / metresPerFoot - topFeet;
    if (currentClearance <= shownClearanceFeet) return drawnClearance > shownClearanceFeet || recoloured;
    return drawnClearance <= shownClearanceFeet;
}

}  // namespace

ObstructionRenderer::ObstructionRenderer(Context* context) : context(context) {
    irr::IrrlichtDevice* device = context != nullptr ? context->getIrrlichtDevice() : nullptr;
    // Without a device the pointers keep their null defaults, and the drawing methods then skip
    // their work. Past this line the context is known to be non-null.
    if (device == nullptr) return;
    driver = device->getVideoDriver();
    sceneManager = device->getSceneManager();
    highObstacleTexture = loadTexture(context, driver, "media/high_obstruction_white_border.png");
    lowObstacleTexture = loadTexture(context, driver, "media/low_obstruction_white_border.png");
    selectedTexture = loadTexture(context, driver, "media/selected.png");

    const std::string meshPath = context->getPath("media/obstruction.b3d");
    if (context->panelManager != nullptr) {
        obstacleMesh = context->panelManager->getMeshHWMapped(meshPath.c_str());
    } else if (sceneManager != nullptr) {
        // Without panels (tests, tools) the mesh comes from the same cache, unmapped.
        irr::scene::IAnimatedMesh* animated = sceneManager->getMesh(meshPath.c_str());
        obstacleMesh = animated != nullptr ? animated->getMesh(0) : nullptr;
    }
    if (obstacleMesh == nullptr || sceneManager == nullptr) {
        logLine("Obstacle model missing, obstacles not shown in 3D: " + meshPath);
    } else {
        // With a null parent the node hangs under the scene root, and the scene holds the
        // reference to it. The pointer kept here is borrowed, so this renderer must be destroyed
        // while the scene manager still exists.
        obstacleNode = sceneManager->addMeshSceneNode(obstacleMesh, nullptr, -1);
        const irr::video::E_MATERIAL_TYPE alpha = context->materialManager != nullptr
                                                      ? context->materialManager->getMaterialType("Alpha")
                                                      : irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL;
        // These material settings are made once and last; only the four colours are replaced later
        // by setColor3D. ECM_NONE keeps vertex colours from taking the place of the material
        // colours, without which the clearance tint would not show.
        for (irr::u32 i = 0; i < obstacleNode->getMaterialCount(); ++i) {
            irr::video::SMaterial& m = obstacleNode->getMaterial(i);
            m.MaterialType = alpha;
            m.AmbientColor = irr::video::SColor(0xFF808080);
            m.DiffuseColor = irr::video::SColor(0xFFFFFFFF);
            m.EmissiveColor = irr::video::SColor(0xFF000000);
            m.SpecularColor = irr::video::SColor(0xFF000000);
            m.ColorMaterial = irr::video::ECM_NONE;
            m.Lighting = true;
            m.BackfaceCulling = false;
            for (irr::u32 layer = 0; layer < irr::video::MATERIAL_MAX_TEXTURES; ++layer) {
                // Clamping stops texture filtering at the picture's edge from mixing in pixels of
                // the opposite edge.
                m.TextureLayer[layer].TextureWrapU = irr::video::ETC_CLAMP;
                m.TextureLayer[layer].TextureWrapV = irr::video::ETC_CLAMP;
            }
        }
        // The node is part of the scene graph, so left visible it would also be drawn whenever the
        // whole scene is, at the place of the last obstacle.
        obstacleNode->setVisible(false);
    }
    if (driver != nullptr) {
        const irr::core::dimension2d<irr::u32> screen = driver->getScreenSize();
        screenSize = irr::core::dimension2d<int>(static_cast<int>(screen.Width), static_cast<int>(screen.Height));
    }
}

ObstructionRenderer::~ObstructionRenderer() {
    if (obstacleNode != nullptr) obstacleNode->remove();
}

irr::video::SColor ObstructionRenderer::calcColor(double clearanceMetres) {
    const double m = clearanceMetres - 46.0;
    // Clamping comes before the cast, because converting a negative double to an unsigned integer
    // is undefined. The added 0.5 rounds to the nearest step.
    const auto channel = [](double share) -> irr::u32 {
        if (share < 0.0) return 0;
        if (share > 1.0) return 255;
        return static_cast<irr::u32>(share * 255.0 + 0.5);
    };
    // At 107 m clearance m is 61: red is 2 - 0.667 = 1.333, clamped to 255, and green is 1 - 0.5 =
    // 0.5, giving 128, an orange. At 168 m m is 122: red falls to 170 and green is full.
    return irr::video::SColor(255, channel(2.0 - m / 91.5), channel(m / 61.0 - 0.5), 0);
}

// Changes the shared node, so the colour stays until the next call; render3D therefore sets it for
// each obstacle before rendering. The emissive part lets the tint show even where no light falls.
void ObstructionRenderer::setColor3D(irr::video::SColor colour) {
    if (obstacleNode == nullptr) return;
    for (irr::u32 i = 0; i < obstacleNode->getMaterialCount(); ++i) {
        irr::video::SMaterial& m = obstacleNode->getMaterial(i);
        m.AmbientColor = m.DiffuseColor = m.EmissiveColor = m.SpecularColor = colour;
    }
}

irr::video::ITexture* ObstructionRenderer::symbolFor(const ObstructionElement* obstacle) const {
    // The limit is in feet above ground, and exactly 1000 still takes the low symbol. Map, 3D view
    // and sketch all choose through here.
    return obstacle->altitudeAGL > 1000 ? highObstacleTexture : lowObstacleTexture;
}

int ObstructionRenderer::getPriority(IChartElement*) {
    return 350;
}

int ObstructionRenderer::getSelectPriority(IChartElement*) {
    return 399;
}

bool ObstructionRenderer::isPotentiallyRenderable(int, Map2D* map, char* staticData) {
    // Cheap rules first: the own altitude is read from the sensors.
    if (map->currentDegAreaOverScreenArea > maxDegAreaOverScreenArea || !map->options.terrainEnable) return false;
    if (map->options.lowObstacles) return true;
    // The decoded top is brought to whole feet before the comparison: 304.9 m is 1000.33 ft and
    // counts as 1000.
    const double topFeet = std::round(staticTopMetres(staticData) / metresPerFoot);
    return visible2D(map, map->getAltitude() / metresPerFoot - topFeet);
}

bool ObstructionRenderer::isPotentiallyRenderable3D(int, Map3D* view, char* staticData) {
    return visible3D(view, (*view->getAltitude() - staticTopMetres(staticData)) / metresPerFoot);
}

void ObstructionRenderer::render2D(IChartElement* element, Map2D* map, int index, bool rtt, bool highlight) {
    auto* obstacle = static_cast<ObstructionElement*>(element);
    const double clearanceFeet = map->getAltitude() / metresPerFoot - obstacle->altitudeMSL;
    if (!visible2D(map, clearanceFeet)) return;
    if (!map->isInside(obstacle->position, 0.0, 0.0, rtt)) return;
    if (obstacle->altitudeAGL < smallestDrawnObstacle) {
        // Told once per obstacle and run: without render targets the map draws every frame.
        if (reportedSmallObstacles.insert(index).second)
            Logger::logStringConsole("Small obstacle: " + std::to_string(index) + " Adapt Conversion!!!");
        return;
    }
    Drawer2D* drawer = context->getDrawer();
    const irr::core::vector2d<int> p =
        map->calcScreenCoordinates(obstacle->position.longitude, obstacle->position.latitude, rtt);
    // Drawn first so that the symbol covers it. With an iconSize of 40 the ring is 80 pixels wide
    // and reaches 50 above the point and 30 below, which puts its centre 10 pixels up, near the
    // middle of the 24 pixel symbol standing there.
    if (highlight && selectedTexture != nullptr) {
        const int ring = static_cast<int>(map->iconSize * 2.0);
        drawer->draw(selectedTexture, p, irr::core::dimension2d<int>(ring, ring), 0.f,
                     irr::core::vector2d<irr::f32>(0.5f, 0.625f));
    }
    irr::video::ITexture* texture = symbolFor(obstacle);
    if (texture == nullptr) return;
    // The colour is state of the shared drawer and tints whatever is drawn next, so it is set only
    // after the last early return and put back to white at the end. A new return between the two
    // would tint later drawings.
    drawer->setColor(calcColor(metresPerFoot * clearanceFeet));
    const int s = static_cast<int>(map->iconSize * 0.6);
    const irr::core::vector2d<irr::f32> standing(0.5f, 1.0f);
    // A group fills the same box as a single symbol: with s = 24 two pictures of 12 by 24 stand 6
    // pixels left and right of the point. This is why isMouseOver2D needs no case for groups.
    if (obstacle->group != 0) {
        const irr::core::dimension2d<int> half(s / 2, s);
        drawer->draw(texture, irr::core::vector2d<int>(p.X - s / 4, p.Y), half, 0.f, standing);
        drawer->draw(texture, irr::core::vector2d<int>(p.X + s / 4, p.Y), half, 0.f, standing);
    } else {
        drawer->draw(texture, p, irr::core::dimension2d<int>(s, s), 0.f, standing);
    }
    drawer->setColor(irr::video::SColor(0xFFFFFFFF));
}

bool ObstructionRenderer::isMouseOver2D(Map2D* map, IChartElement* element, int,
                                        const irr::core::vector2d<int>& point) {
    auto* obstacle = static_cast<ObstructionElement*>(element);
    if (!visible2D(map, map->getAltitude() / metresPerFoot - obstacle->altitudeMSL)) return false;
    if (!map->isInside(point, 0)) return false;
    // The mouse point is in screen coordinates, so the position is computed with rtt false, unlike
    // in render2D, which passes on its own flag.
    const irr::core::vector2d<int> p =
        map->calcScreenCoordinates(obstacle->position.longitude, obstacle->position.latitude, false);
    // The box of the symbol standing on the point, for groups as for single obstacles.
    const double l = map->iconSize * 0.6;
    // With an iconSize of 40 the box runs from 12 pixels left to 12 right of the point and from 24
    // above it down to the point, edges included; y grows downwards.
    return p.X - 0.5 * l <= point.X && point.X <= p.X + 0.5 * l && p.Y - l <= point.Y && point.Y <= p.Y;
}

bool ObstructionRenderer::will2DMapChange(Map2D* map, IChartElement* element, double drawnAltitude,
                                          double currentAltitude) {
    auto* obstacle = static_cast<ObstructionElement*>(element);
    // render2D draws no symbol for these, so no altitude change can make their tile stale.
    if (obstacle->altitudeAGL < smallestDrawnObstacle) return false;
    return altitudeChangeMatters(map, obstacle->altitudeMSL, drawnAltitude, currentAltitude);
}

bool ObstructionRenderer::may2DMapPotentiallyChange(Map2D* map, char* staticData, double drawnAltitude,
                                                    double currentAltitude) {
    // The height above ground is not consulted here, so the answer can be true for an obstacle
    // that will2DMapChange rules out as too low to draw.
    return altitudeChangeMatters(map, staticTopMetres(staticData) / metresPerFoot, drawnAltitude, currentAltitude);
}

void ObstructionRenderer::render3D(IChartElement* element, Map3D* view, int) {
    auto* obstacle = static_cast<ObstructionElement*>(element);
    const double clearanceFeet = *view->getAltitude() / metresPerFoot - obstacle->altitudeMSL;
    if (!visible3D(view, clearanceFeet) || obstacleNode == nullptr) return;
    const double distance = calcDistance2(*view->getPosition(), obstacle->position);
    // Written as a negated comparison so that a NaN distance is rejected too.
    if (!(distance < view->viewRange)) return;
    // A height above ground of a few feet is taken as unknown: the obstacle then stands from sea
    // level.
    const float height = static_cast<float>(
        (obstacle->altitudeAGL > 9 ? obstacle->altitudeAGL : obstacle->altitudeMSL) * metresPerFoot);
    // Up to 200 m the obstacle is as wide as it is high; a 500 m mast stays 200 m wide.
    const float width = std::min(height, 200.f);
    const double clearanceMetres = metresPerFoot * clearanceFeet;
    // Face area over the squared slant distance to the top, roughly the solid angle covered. With
    // the aircraft level with the top, a 100 m obstacle (100 * 100) falls below 0.0005 beyond
    // about 4.5 km, and a 500 m one (200 * 500) beyond about 14 km.
    const double apparentSize =
        width * static_cast<double>(height) / (distance * distance + clearanceMetres * clearanceMetres);
    if (apparentSize < 0.0005) return;  // too small to see

    // Scale, texture, colour and position still hold the values of the obstacle rendered before,
    // so each of them has to be set again here.
    obstacleNode->setScale(irr::core::vector3df(width, height, width));
    obstacleNode->setVisible(true);
    obstacleNode->setMaterialTexture(0, symbolFor(obstacle));
    setColor3D(calcColor(clearanceMetres));
    // The foot lies at the top's altitude minus the height. A top at 1500 ft with 300 ft above
    // ground gives 457.2 - 91.44 = 365.76 m; with only 5 ft above ground the height is the full
    // 457.2 m and the foot is at 0.
    const irr::core::vector3df foot = ChartPosition2Vector3df(
        *view->getPosition(), obstacle->position, static_cast<float>(obstacle->altitudeMSL * metresPerFoot) - height);
    // The view draws the node in the transparent pass, which the node's alpha material needs.
    if (obstacle->group != 0) {
        // Two renderings of the same node, with centres one width apart, make up a group. Each
        // position must be set before its own renderNode call.
        obstacleNode->setPosition(foot + irr::core::vector3df(0.5f * width, 0.f, 0.f));
        view->renderNode(obstacleNode, true);
        obstacleNode->setPosition(foot + irr::core::vector3df(-0.5f * width, 0.f, 0.f));
        view->renderNode(obstacleNode, true);
    } else {
        obstacleNode->setPosition(foot);
        view->renderNode(obstacleNode, true);
    }
    obstacleNode->setVisible(false);
}

float ObstructionRenderer::renderSketch(IChartElement* element, irr::core::rect<int> rect) {
    irr::video::ITexture* texture = symbolFor(static_cast<ObstructionElement*>(element));
    if (texture != nullptr) {
        // The smallest of a tenth of either screen side and the rectangle's two sides: on a 1920
        // by 1080 screen the limit is 108, and a rectangle of 80 by 60 reduces it to 60.
        const int s = std::min(static_cast<int>(std::min(0.1 * screenSize.Height, 0.1 * screenSize.Width)),
                               std::min(rect.getWidth(), rect.getHeight()));
        const irr::core::vector2d<int> centre = rect.getCenter();
        Drawer2D* drawer = context->getDrawer();
        // A sketch has no own altitude to compare with, so it uses a fixed blue instead of the
        // clearance colour. White is restored afterwards, as in render2D.
        drawer->setColor(irr::video::SColor(0xFF0046FF));
        drawer->draw(texture, irr::core::vector2d<int>(centre.X - s / 2, centre.Y - s / 2),
                     irr::core::dimension2d<int>(s, s), 0.f, irr::core::vector2d<irr::f32>(0.f, 0.f));
        drawer->setColor(irr::video::SColor(0xFFFFFFFF));
    }
    return 1.0f;
}

std::string ObstructionRenderer::getSelectionListLabel(IChartElement* element, units::UnitConverter* converter) {
    auto* obstacle = static_cast<ObstructionElement*>(element);
    return std::to_string(elementunits::altitudeInUnit(obstacle->altitudeMSL, converter)) + " " +
           elementunits::altitudeUnitLabel(converter) + " MSL";
}

void ObstructionRenderer::getTitles(std::wstring& title, std::wstring& subtitle, IChartElement* element,
                                    units::UnitConverter* converter) {
    auto* obstacle = static_cast<ObstructionElement*>(element);
    const std::string unit = " " + elementunits::altitudeUnitLabel(converter);
    // The whole text is joined as UTF-8 and converted once, so the unit label passes through the
    // conversion as well.
    title = convertUtf8ToWString("Altitude MSL: " +
                                 std::to_string(elementunits::altitudeInUnit(obstacle->altitudeMSL, converter)) + unit +
                                 " AGL: " +
                                 std::to_string(elementunits::altitudeInUnit(obstacle->altitudeAGL, converter)) + unit);
    subtitle = L"Obstacle";
}
