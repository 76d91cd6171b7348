/*
 * Draws airports on the 2D map and supplies the texts that selection lists and titles show for
 * them. The constructor loads the shared mesh, pictures and three map styles once, and the render
 * methods then only read them. render2D filters through shallDrawAirport, queues weather and
 * labels on the map when it runs for the first time, and hands over either to a style's icon or to
 * renderDiagramMode when the airport is wide enough on screen. render2DText and isMouseOver2D
 * repeat the same filter, and render2DText also repeats the size test, so these must change
 * together. Free functions at the end pick and format the contact frequency.
 */
#include "chart/render/AirportRenderer.h"

#include <IMeshSceneNode.h>
#include <ISceneManager.h>
#include <ITexture.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string_view>
#include <utility>

#include "chart/AirportElement.h"
#include "chart/AirportSketch.h"
#include "chart/ExtendedChart.h"
#include "chart/MaterialManager.h"
#include "chart/RunwayEnds.h"
#include "chart/render/WeatherRenderer.h"
#include "chart/render/AirportRendererStyles.h"
#include "common/StringHelpers.h"
#include "common/UnitConverter.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "core/Logger.h"
#include "gui/Drawer2D.h"
#include "map2d/Map2D.h"
#include "panels/PanelManager.h"
#include "procedures/ProcedureManager.h"

namespace {

const irr::video::SColor centerLineColor(0xFF00FF00);

// Contact frequency keywords, best first; "NAME" stands for the airport's own name or identifier.
const std::string frequencyPriority[8] = {"TWR", "TOWER", "INFO", "CTAF", "UNICOM", "NAME", "RDO", "RADIO"};
// Index of "NAME" in frequencyPriority, where findBestFrequencyForIndication compares with the
// airport's own texts instead of the literal word. It must follow that entry if the list is
// reordered. The list's length also appears there as the start value 8 and the loop limit 7.
constexpr int nameKeyword = 5;

// Bytes from 0x80 up are not listed, so the parts of a multi-byte UTF-8 letter count as word
// characters and never split a word.
bool isWordSeparator(char c) {
    static constexpr std::string_view separators(".:,; \t-_/\\()[]=!?");
    return separators.find(c) != std::string_view::npos;
}

// Static byte 1 of an airport.
constexpr unsigned char closedBit = 0x01, heliportBit = 0x02, privateBit = 0x04, gliderBit = 0x08, toweredBit = 0x10,
                        noRunwaysBit = 0x40;

// Falls back to a label made from the heading when a runway end has no designator. Callers pass
// direction for end 0 and direction + 180 for end 1.
std::string runwayLabel(const std::string& designator, float direction) {
    return designator.empty() ? dir2Label(direction) : designator;
}

}  // namespace

// The driver's cache keeps ownership of the texture, so callers hold the plain pointer and must
// not drop it. A null result is normal for a missing picture, and the drawing code tests for it
// before use.
irr::video::ITexture* loadAirportTexture(Context* context, const std::string& name) {
    if (context == nullptr || context->device == nullptr) return nullptr;
    irr::video::IVideoDriver* driver = context->device->getVideoDriver();
    irr::video::ITexture* texture = driver->getTexture(context->getPath(name).c_str());
    if (texture == nullptr) {
        // Several renderers share pictures; one line per missing file is enough.
        static std::set<std::string> reported;
        // insert().second is true only when the name was not in the set yet, which limits the log
        // to one line per name although every call asks the driver again.
        if (reported.insert(name).second) logLine("Airport picture " + name + " could not be loaded; not drawn.");
    }
    return texture;
}

// Without a context or device it returns early and leaves all pointers, styles included, at their
// null defaults. Otherwise it needs the driver and scene manager first, because every later step
// loads through them.
AirportRenderer::AirportRenderer(Context* context) : context(context) {
    if (context == nullptr || context->device == nullptr) return;
    driver = context->device->getVideoDriver();
    sceneManager = context->device->getSceneManager();

    const std::string meshPath = context->getPath("media/airport.b3d");
    if (context->panelManager != nullptr) {
        airportMesh = context->panelManager->getMeshHWMapped(meshPath.c_str());
    } else if (irr::scene::IAnimatedMesh* mesh = sceneManager->getMesh(meshPath.c_str())) {
        airportMesh = mesh->getMesh(0);
    }
    if (airportMesh != nullptr) {
        airportNode = sceneManager->addMeshSceneNode(airportMesh, nullptr, -1);
        const irr::video::E_MATERIAL_TYPE solid = context->materialManager != nullptr
                                                      ? context->materialManager->getMaterialType("Solid")
                                                      : irr::video::EMT_SOLID;
        for (irr::u32 i = 0; i < airportMesh->getMeshBufferCount(); ++i) {
            // getMaterial returns a reference, so these settings change the mesh's own buffers,
            // not a copy. With depth writing off, the runways cannot hide anything drawn after
            // them.
            irr::video::SMaterial& material = airportMesh->getMeshBuffer(i)->getMaterial();
            material.MaterialType = solid;
            material.Lighting = false;
            material.ZBuffer = irr::video::ECFN_NEVER;
            material.ZWriteEnable = false;
        }
        // The node copies the buffers' materials when it is made; it should draw as they are now.
        if (airportNode != nullptr) {
            // The node stays in the scene graph for the renderer's lifetime but starts hidden, so
            // an ordinary scene pass skips it until something makes it visible.
            airportNode->setReadOnlyMaterials(true);
            airportNode->setVisible(false);
        }
    } else {
        logLine("Airport model media/airport.b3d could not be loaded; no runways in the 3D view.");
    }

    for (int i = 0; i < 36; ++i) {
        // Numbers are padded to two digits: i = 7 gives media/runway07.png and i = 35 gives
        // media/runway35.png. A picture that fails to load leaves a null in its slot, and the
        // index still matches the number in the file name.
        const std::string name = std::string("media/runway") + (i < 10 ? "0" : "") + std::to_string(i) + ".png";
        runwayTextures[i] = loadAirportTexture(context, name);
    }
    hardSurfaceTexture = loadAirportTexture(context, "media/hardSurface.png");
    softSurfaceTexture = loadAirportTexture(context, "media/softSurface.png");
    hardSurfaceToweredTexture = loadAirportTexture(context, "media/hardSurfaceTowered.png");
    softSurfaceToweredTexture = loadAirportTexture(context, "media/softSurfaceTowered.png");
    heliportLabelTexture = loadAirportTexture(context, "media/heliportLabel.png");
    gliderLabelTexture = loadAirportTexture(context, "media/gliderLabel.png");
    closedLabelTexture = loadAirportTexture(context, "media/closedLabel.png");
    privateLabelTexture = loadAirportTexture(context, "media/privateLabel.png");
    lineTexture = loadAirportTexture(context, "media/line.png");
    selectedTexture = loadAirportTexture(context, "media/selected.png");
    patternArrowTexture = loadAirportTexture(context, "media/patternArrow.png");
    georefTexture = loadAirportTexture(context, "media/georef.png");
    finalLineTexture = loadAirportTexture(context, "media/finalLine.png");

    const irr::core::dimension2d<irr::u32> screen = driver->getScreenSize();
    screenSize = irr::core::dimension2d<int>(static_cast<int>(screen.Width), static_cast<int>(screen.Height));
    // This is the geometric mean of the two sides, not the length of the diagonal: 1920 x 1080
    // gives 1440. The cast makes the product a double, so it cannot overflow an int. The size is
    // read once here, and line widths derived from it keep that value.
    screenDiagonal = std::sqrt(static_cast<double>(screenSize.Width) * screenSize.Height);

    // The slots match the range getStyle accepts, 0 to 2. Slots 1 and 2 hold separate objects of
    // the same class because the destructor deletes each slot; one object in both would be deleted
    // twice.
    styles[0] = new AirportDarkStyle(context);
    styles[1] = new AirportLightICAOStyle(context);
    styles[2] = new AirportLightICAOStyle(context);
}

// Only the scene node and the styles are released here. Mesh and textures belong to the caches
// they came from.
AirportRenderer::~AirportRenderer() {
    if (airportNode != nullptr) airportNode->remove();
    for (IStyle*& style : styles) {
        delete style;
        style = nullptr;
    }
    linePoints.clear();
}

// Answers false when there is no context or procedure manager, so the visibility options alone
// decide then.
bool AirportRenderer::isProcedureTarget(int index) const {
    return context != nullptr && context->procedureManager != nullptr &&
           context->procedureManager->isProcedureTarget(index);
}

bool AirportRenderer::isInFlightplan(int index) const {
    return context != nullptr && context->procedureManager != nullptr &&
           context->procedureManager->isInFlightplan(index);
}

int AirportRenderer::getPriority(IChartElement*) {
    return 750;
}

int AirportRenderer::getSelectPriority(IChartElement* element) {
    return static_cast<AirportElement*>(element)->isTowered ? 102530 : 102520;
}

// The order of the tests matters. The zoom limit comes first and hides airports without a tower
// even when they are in the procedure. After that, inProcedure overrides every option. A heliport
// without runways that passes its own option still goes through the private, glider and closed
// filters below.
bool AirportRenderer::shallDrawAirport(bool inProcedure, Map2D* map, AirportElement* airport, int) {
    if (map->currentDegAreaOverScreenArea > 55.0 && !airport->isTowered) return false;
    if (airport->runways.empty() && airport->isHeliport) {
        if (!map->options.heliports) return inProcedure;
        if (inProcedure) return true;
    }
    if (!inProcedure) {
        if (airport->isPrivate && !map->options.privateAirports) return false;
        if (airport->hasGliderActivity && !airport->isTowered && !map->options.glider) return false;
        if (airport->isClosed && !map->options.closed) return false;
    }
    // A heliport with a single runway is treated as a plain helipad unless that runway is longer
    // than 150: with the heliport option off, a length of 30 is hidden and 800 is drawn.
    if (airport->isHeliport && airport->runways.size() == 1)
        return inProcedure || map->options.heliports || airport->runways[0].length > 150;
    return true;
}

// A coarse version of shallDrawAirport that needs only the flag byte, not an AirportElement.
// staticData must hold at least two bytes. Runway lengths are not known here, so a heliport with
// runways is let through and shallDrawAirport decides on its length. Keep the two in step: a test
// that is stricter here could drop airports the other would show.
bool AirportRenderer::isPotentiallyRenderable(int index, Map2D* map, char* staticData) {
    const unsigned char flags = static_cast<unsigned char>(staticData[1]);
    const bool towered = (flags & toweredBit) != 0;
    if (map->currentDegAreaOverScreenArea > 55.0 && !towered) return false;
    const bool inFlightplan = isInFlightplan(index);
    // For example, flags 0x42 (heliport, no runways) with the heliport option off pass only when
    // the airport is in the flight plan. With the option on they continue to the tests below.
    if ((flags & heliportBit) && (flags & noRunwaysBit) && !map->options.heliports) return inFlightplan;
    if (inFlightplan) return true;
    if ((flags & privateBit) && !map->options.privateAirports) return false;
    if ((flags & gliderBit) && !towered && !map->options.glider) return false;
    if (flags & closedBit) return map->options.closed;
    return true;
}

void AirportRenderer::queueWeather(Map2D* map, int index, AirportElement* airport, int s) {
    if (context == nullptr || context->panelManager == nullptr) return;
    // The station weather symbol, when the weather renderer has something to show there.
    WeatherRenderer* weather = context->panelManager->getWeatherRenderer();
    if (weather == nullptr || !weather->hasRenderableWeather(index)) return;
    map->addRGDCallback(weather, index, airport->position, 270.0, s, s,
                        irr::core::dimension2d<unsigned int>(static_cast<unsigned>(s), static_cast<unsigned>(s)));
}

void AirportRenderer::render2D(IChartElement* element, Map2D* map, int index, bool rtt, bool highlighted) {
    AirportElement* airport = static_cast<AirportElement*>(element);
    if (!shallDrawAirport(isInFlightplan(index), map, airport, index)) return;
    const bool firstTime = !map->handleOneTimeRenderLock(index, highlighted);
    // Symbols shrink to half when zoomed out: an iconSize of 40 gives 44 up to a ratio of 15 and
    // 22 above it. isMouseOver2D switches at the same limit, so a new limit must be set in both.
    const int s = static_cast<int>(map->iconSize * (map->currentDegAreaOverScreenArea > 15.0 ? 0.55 : 1.1));
    // Weather and labels are queued on the map rather than drawn at once, so they are added only
    // on the first run; repeating this would queue them again.
    if (firstTime) queueWeather(map, index, airport, s);
    const irr::core::vector2d<int> p =
        map->calcScreenCoordinates(airport->position.longitude, airport->position.latitude, rtt);
    bool hasHard = false, hasWater = false;
    for (const Runway& runway : airport->runways) {
        hasHard = hasHard || runway.surface == Runway::SOLID || runway.surface == Runway::CRACKED;
        hasWater = hasWater || runway.surface == Runway::WATER;
    }
    IStyle* style = getStyle(context != nullptr ? context->getStyle2D() : 0);
    const bool raster = map->bgType != 3;

    // renderCenterLines divides by metersPerPixel and uses context without a check, so both are
    // tested here. The lines are drawn before the symbol and therefore lie beneath it.
    if (!highlighted && map->metersPerPixel > 1e-8 && map->currentDegAreaOverScreenArea < 2.5 && context != nullptr &&
        context->procedureManager != nullptr) {
        IChart* chart = context->panelManager != nullptr ? context->panelManager->getChart() : nullptr;
        if (context->procedureManager->isNextInFlightplan(chart, IChartElement::AIRPORT, index))
            renderCenterLines(airport, map, rtt, firstTime, style, raster);
    }

    if (airport->sketch != nullptr && map->currentDegAreaOverScreenArea < 0.1) {
        const ChartPosition east = airport->sketch->getEastPoint();
        const irr::core::vector2d<int> e = map->calcScreenCoordinates(east.longitude, east.latitude, rtt);
        // The distance from the airport's centre to the sketch's east point measures how large the
        // airport appears. With s = 44 the runways replace the icon once that distance exceeds 66
        // pixels; below it they would vanish under the symbol. render2DText applies the same
        // condition.
        if (p.getDistanceFrom(e) > 1.5 * s) {
            renderDiagramMode(airport, map, rtt, highlighted, firstTime, p, s, hasHard, style, raster);
            return;
        }
    }
    style->render2DIcon(map, airport, highlighted, hasWater, hasHard, airport->isTowered != 0,
                        irr::core::dimension2d<int>(s, s), firstTime, p);
}

void AirportRenderer::renderCenterLines(AirportElement* airport, Map2D* map, bool rtt, bool firstTime, IStyle* style,
                                        bool raster) {
    Drawer2D* drawer = context->drawer;
    const float width = static_cast<float>(0.005 * screenDiagonal);
    const bool nauticalMiles =
        context->unitConverter != nullptr && context->unitConverter->defaultUnits[units::DISTANCE] == 3;
    // Converts the course length from metres to pixels: 10 nautical miles or 10 km. At 20 metres
    // per pixel that is 926 or 500 pixels.
    const double length = (nauticalMiles ? 18520.0 : 10000.0) / map->metersPerPixel;
    for (size_t i = 0; i < airport->runways.size(); ++i) {
        Runway* runway = &airport->runways[i];
        ChartPosition p0, p1;
        selectAndCorrectThresholdPositions(airport, runway, p0, p1);
        const irr::core::vector2d<irr::f32> a = map->calcScreenCoordinatesf32(p0.longitude, p0.latitude, rtt);
        const irr::core::vector2d<irr::f32> b = map->calcScreenCoordinatesf32(p1.longitude, p1.latitude, rtt);
        irr::core::vector2d<irr::f32> u = b - a;
        // When both thresholds fall on the same screen point, u stays zero, the far points equal
        // the thresholds and the lines have no length.
        if (u.getLength() > 0.f) u.normalize();
        const irr::core::vector2d<irr::f32> far0 = a - u * static_cast<irr::f32>(length);
        const irr::core::vector2d<irr::f32> far1 = b + u * static_cast<irr::f32>(length);
        if (drawer != nullptr && finalLineTexture != nullptr) {
            for (const auto& line : {std::make_pair(a, far0), std::make_pair(b, far1)}) {
                // linePoints is a member reused as a scratch buffer for each line, so it must be
                // emptied first or the previous line's points would join this one.
                linePoints.clear();
                linePoints.push_back(line.first);
                linePoints.push_back(line.second);
                drawer->drawPolygon(linePoints, centerLineColor, width, static_cast<irr::f32>(40.0 / screenDiagonal),
                                    finalLineTexture, false, 0.5f, true);
            }
        }
        if (firstTime) {
            double d0 = 0.0, d1 = 0.0;
            selectRunwayDirection(runway, true, d0);
            selectRunwayDirection(runway, false, d1);
            // Gives consecutive runways different label angles, repeating after three: -5, 5 and
            // 15 degrees for i = 0, 1 and 2. This keeps labels of parallel runways, whose
            // directions are equal, from sharing one angle. renderDiagramMode uses the same
            // formula.
            const double spread = -5.0 + 10.0 * static_cast<double>(i % 3);
            const irr::video::SColor colour = style->getRunwayLabelColor(raster);
            // The far ends were computed in pixels, while queued texts are anchored to chart
            // positions, so they are converted back with the same rtt flag that was used for the
            // way there.
            const ChartPosition at0 = map->calcChartPositionFromScreenCoordinates(far0, rtt);
            const ChartPosition at1 = map->calcChartPositionFromScreenCoordinates(far1, rtt);
            map->addRGDText(
                convertUtf8ToWString(runwayLabel(runway->designator0, static_cast<float>(runway->direction))), at0,
                180.0 + d0 + spread, colour, 0, 0, style->getRunwayLabelBgColor(raster), true, 1.f, true, false, 1.f);
            map->addRGDText(
                convertUtf8ToWString(runwayLabel(runway->designator1, static_cast<float>(runway->direction + 180))),
                at1, 180.0 + d1 + spread, colour, 0, 0, style->getRunwayLabelBgColor(raster), true, 1.f, true, false,
                1.f);
        }
    }
    linePoints.clear();
    if (drawer != nullptr) drawer->setColor(irr::video::SColor(0xFFFFFFFF));
}

namespace {

// Over a raster background (bgType other than 3) the box is grey for all airports; otherwise its
// colour tells airports with a tower from those without.
irr::video::SColor identifierBoxColour(const AirportElement* airport, const Map2D* map) {
    if (map->bgType != 3) return irr::video::SColor(0xFF404040);
    return irr::video::SColor(airport->isTowered ? 0xFF0F4888 : 0xFF882858);
}

}  // namespace

irr::video::SColor airportSurfaceColour(int surface) {
    switch (surface) {
        case Runway::WATER:
            return irr::video::SColor(0xFF0000FF);
        case Runway::GRASS:
            return irr::video::SColor(0xFF008000);
        // SOLID and CRACKED both count as hard, as they do for hasHard in render2D. Surfaces not
        // listed end up brown.
        case Runway::SOLID:
        case Runway::CRACKED:
            return irr::video::SColor(0xFF000000);
        default:
            return irr::video::SColor(0xFF784600);
    }
}

// Paints the symbol first and the runway lines over it. In the highlighted pass only the ring, the
// symbol and the identifier are drawn; in the normal pass the identifier is left to render2DText.
void AirportRenderer::renderDiagramMode(AirportElement* airport, Map2D* map, bool rtt, bool highlighted, bool firstTime,
                                        irr::core::vector2d<int> p, int s, bool hasHard, IStyle* style, bool raster) {
    Drawer2D* drawer = context != nullptr ? context->drawer : nullptr;
    if (drawer == nullptr) return;
    irr::video::ITexture* symbol = hasHard ? (airport->isTowered ? hardSurfaceToweredTexture : hardSurfaceTexture)
                                           : (airport->isTowered ? softSurfaceToweredTexture : softSurfaceTexture);
    const irr::core::vector2d<irr::f32> centre(static_cast<irr::f32>(p.X), static_cast<irr::f32>(p.Y));
    const irr::core::vector2d<irr::f32> middle(0.5f, 0.5f);
    if (highlighted && selectedTexture != nullptr) {
        const irr::f32 ring = static_cast<irr::f32>(static_cast<int>(s * 2.5));
        drawer->draw(selectedTexture, centre, irr::core::dimension2d<irr::f32>(ring, ring), 0.f, middle);
    }
    if (symbol != nullptr) {
        // Clamping keeps the symbol's edge pixels from blending with the opposite edge of the
        // picture. The wrap mode is state of the shared drawer, so it is put back to repeat right
        // after.
        drawer->setTextureWrap(irr::video::ETC_CLAMP, irr::video::ETC_CLAMP);
        drawer->draw(symbol, centre,
                     irr::core::dimension2d<irr::f32>(static_cast<irr::f32>(s), static_cast<irr::f32>(s)), 0.f, middle);
        drawer->setTextureWrap(irr::video::ETC_REPEAT, irr::video::ETC_REPEAT);
    }
    if (highlighted) {
        if (!airport->identifier.empty()) {
            irr::video::SColor box = identifierBoxColour(airport, map);
            map->drawText(airport->identifier, p.X, p.Y, irr::video::SColor(0xFFFFFFFF), rtt, middle, &box);
        }
        return;
    }
    struct Ends {
        irr::core::vector2d<int> a, b;
        ChartPosition p0, p1;
    };
    // Filled in runway order, so ends[i] belongs to runways[i] in all loops below. Screen points
    // serve the lines, chart positions the labels.
    std::vector<Ends> ends;
    for (Runway& runway : airport->runways) {
        Ends e;
        selectAndCorrectThresholdPositions(airport, &runway, e.p0, e.p1);
        e.a = map->calcScreenCoordinates(e.p0.longitude, e.p0.latitude, rtt);
        e.b = map->calcScreenCoordinates(e.p1.longitude, e.p1.latitude, rtt);
        ends.push_back(e);
    }
    if (lineTexture != nullptr) {
        // Lit runways get a wider yellow line first, and the narrower surface line then covers its
        // middle, leaving a yellow rim: an iconSize of 45 gives widths 15 and 9. Two separate
        // loops are needed, or the yellow of one runway would cover the surface of another it
        // crosses.
        for (size_t i = 0; i < airport->runways.size(); ++i) {
            if (!airport->runways[i].lights) continue;
            drawer->setColor(irr::video::SColor(0xFFFFFF00));
            drawer->drawLine(lineTexture, ends[i].a, ends[i].b, map->iconSize / 3, 0.5f);
        }
        for (size_t i = 0; i < airport->runways.size(); ++i) {
            drawer->setColor(airportSurfaceColour(airport->runways[i].surface));
            drawer->drawLine(lineTexture, ends[i].a, ends[i].b, map->iconSize / 5, 0.5f);
        }
    }
    if (firstTime) {
        for (size_t i = 0; i < airport->runways.size(); ++i) {
            Runway* runway = &airport->runways[i];
            double d0 = 0.0, d1 = 0.0;
            selectRunwayDirection(runway, true, d0);
            selectRunwayDirection(runway, false, d1);
            const double spread = -5.0 + 10.0 * static_cast<double>(i % 3);
            const irr::video::SColor colour = style->getRunwayLabelColor(raster);
            map->addRGDText(
                convertUtf8ToWString(runwayLabel(runway->designator0, static_cast<float>(runway->direction))),
                ends[i].p0, 180.0 + d0 + spread, colour, 0, 0, style->getRunwayLabelBgColor(raster), false, 1.f, true,
                false, 1.f);
            map->addRGDText(
                convertUtf8ToWString(runwayLabel(runway->designator1, static_cast<float>(runway->direction + 180))),
                ends[i].p1, 180.0 + d1 + spread, colour, 0, 0, style->getRunwayLabelBgColor(raster), false, 1.f, true,
                false, 1.f);
        }
    }
    // The drawer keeps the last colour set, so it is returned to white; otherwise later drawing
    // could take on the last runway's colour.
    drawer->setColor(irr::video::SColor(0xFFFFFFFF));
}

// Adds the identifier for airports that render2D shows as runways, and only for those, since an
// icon brings its own label. The 1.1 factor is enough here because the zoom test above already
// excludes the range where symbols shrink.
void AirportRenderer::render2DText(IChartElement* element, Map2D* map, int index, bool rtt, bool highlighted) {
    AirportElement* airport = static_cast<AirportElement*>(element);
    if (highlighted || airport->sketch == nullptr || !(map->currentDegAreaOverScreenArea < 0.1)) return;
    if (!shallDrawAirport(isProcedureTarget(index), map, airport, index)) return;
    const irr::core::vector2d<int> p =
        map->calcScreenCoordinates(airport->position.longitude, airport->position.latitude, rtt);
    const ChartPosition east = airport->sketch->getEastPoint();
    const irr::core::vector2d<int> e = map->calcScreenCoordinates(east.longitude, east.latitude, rtt);
    if (!(p.getDistanceFrom(e) > 1.5 * static_cast<int>(map->iconSize * 1.1))) return;
    if (airport->identifier.empty()) return;
    irr::video::SColor box = identifierBoxColour(airport, map);
    map->drawText(airport->identifier, p.X, p.Y, irr::video::SColor(0xFFFFFFFF), rtt,
                  irr::core::vector2d<irr::f32>(0.5f, 0.5f), &box);
}

bool AirportRenderer::isMouseOver2D(Map2D* map, IChartElement* element, int index,
                                    const irr::core::vector2d<int>& point) {
    AirportElement* airport = static_cast<AirportElement*>(element);
    if (!shallDrawAirport(isProcedureTarget(index), map, airport, index)) return false;
    const irr::core::vector2d<int> q =
        map->calcScreenCoordinates(airport->position.longitude, airport->position.latitude, false);
    // Half the side of the square hit area, slightly larger than the symbol: an iconSize of 40
    // gives 26 pixels each way around a symbol of 44. The square's edges count as hits, while
    // points on the viewport's border do not.
    const double h = map->iconSize * (map->currentDegAreaOverScreenArea > 15.0 ? 0.65 : 1.3) * 0.5;
    return point.X > 0 && point.X < map->viewportWidth && point.Y > 0 && point.Y < map->viewportHeight &&
           q.X - h <= point.X && point.X <= q.X + h && q.Y - h <= point.Y && point.Y <= q.Y + h;
}

std::string AirportRenderer::createAirportLabel(AirportElement* airport, Map2D* map) {
    if (!(map->currentDegAreaOverScreenArea < 0.21)) return airport->identifier;
    std::string label = airport->name;
    if (label.size() > 15) {
        // Looks for the last blank at byte 15 or before. "Frankfurt am Main" is cut at 12 and
        // becomes "Frankfurt am..". Without a blank, or with one before byte 4 that would leave
        // too little, five bytes are kept: "Donaueschingen-Villingen" becomes "Donau..".
        const size_t blank = label.rfind(' ', 15);
        size_t cut = blank;
        if (blank == std::string::npos || blank < 4) {
            // Never in the middle of a multi-byte character: back off to where it begins.
            cut = 5;
            while (cut > 0 && (static_cast<unsigned char>(label[cut]) & 0xC0) == 0x80) --cut;
        }
        label = label.substr(0, cut) + "..";
    }
    if (!airport->identifier.empty()) label += "\n" + airport->identifier;
    return label;
}

// ---- Selection list and titles ----

bool isWordInside(const std::string& text, const std::string& word) {
    if (text.empty()) return word.empty();
    const long a = static_cast<long>(word.size());
    // m counts the bytes of word matched so far; -1 means the current word of text has failed and
    // the rest of it is skipped up to the next separator. In "STUTTGART TWR" the search for "TWR"
    // fails at the S, restarts after the blank and ends with m = 3.
    long m = 0;
    for (char c : text) {
        if (m >= 0 && m < a) {
            // Compared before the separator test, so a word that itself contains blanks or hyphens
            // can match, provided text has the same separators.
            if (c == word[static_cast<size_t>(m)])
                ++m;
            else
                m = isWordSeparator(c) ? 0 : -1;
        } else if (!isWordSeparator(c)) {
            // The word was complete but text goes on with a letter or digit, so it was only the
            // start of a longer one: "TOWERS" does not contain "TOWER".
            m = -1;
        } else {
            if (m == a) return true;
            m = 0;
        }
    }
    // Accepts a match that ends together with text, where no separator follows to confirm it.
    return m == a;
}

std::map<std::string, std::vector<Frequency>>::iterator findBestFrequencyForIndication(AirportElement* airport) {
    auto& groups = airport->frequencies;
    auto answer = groups.begin();
    // Without groups this is the end iterator, which must not be dereferenced; callers test
    // frequencies.empty() first. With groups but no keyword match, the first group is returned.
    if (answer == groups.end()) return answer;
    int bestIndex = 8;
    size_t bestLength = 1000;
    const std::string name = convertStringToUpper(airport->name);
    const std::string identifier = convertStringToUpper(airport->identifier);
    for (auto group = groups.begin(); group != groups.end(); ++group) {
        const std::string g = convertStringToUpper(group->first);
        // Only keywords at least as good as the best so far are tried. An equal keyword wins only
        // with a shorter group name, so ties keep the earlier group. With "INFO" found first
        // (index 2), "TOWER" replaces it through index 1, while "STUTTGART INFO" does not because
        // it is longer.
        for (int i = 0; i <= std::min(bestIndex, 7); ++i) {
            const bool armed = i < bestIndex || (i == bestIndex && g.size() < bestLength);
            bool match = false;
            if (i == nameKeyword) {
                if (!armed) continue;
                // Tested both ways round because either text may be the longer one: group
                // "STUTTGART" fits the name "STUTTGART AIRPORT", and group "STUTTGART APRON" fits
                // the name "STUTTGART". Empty names are excluded since they identify nothing and
                // could still match.
                if (!name.empty()) match = isWordInside(g, name) || isWordInside(name, g);
                if (!match && !identifier.empty()) match = isWordInside(g, identifier) || isWordInside(identifier, g);
            } else {
                match = armed && isWordInside(g, frequencyPriority[i]);
            }
            if (match) {
                answer = group;
                bestIndex = i;
                bestLength = g.size();
                break;
            }
        }
    }
    return answer;
}

std::string formatAirportFrequencies(const std::vector<Frequency>& frequencies) {
    std::string line;
    for (const Frequency& f : frequencies) {
        if (!line.empty()) line += ", ";
        char khz[16];
        // The kHz part is padded to three digits, since 118 MHz and 5 kHz must read "118.005", not
        // "118.5". The buffer has room for any 32-bit int.
        std::snprintf(khz, sizeof khz, "%03d", f.khz);
        line += std::to_string(f.mhz) + "." + khz;
    }
    return line;
}

std::string AirportRenderer::getSelectionListLabel(IChartElement* element, units::UnitConverter*) {
    AirportElement* airport = static_cast<AirportElement*>(element);
    return airport->identifier.empty() ? airport->name : airport->identifier;
}

std::vector<std::string> AirportRenderer::getSelectionListDetails(IChartElement* element, units::UnitConverter*,
                                                                  bool current) {
    AirportElement* airport = static_cast<AirportElement*>(element);
    std::vector<std::string> lines;
    if (airport->frequencies.empty()) return lines;
    const auto group = findBestFrequencyForIndication(airport);
    // The name is added only when getSelectionListLabel shows the identifier; with no identifier
    // the label is already the name, and it would appear twice.
    if (current && !airport->identifier.empty() && !airport->name.empty()) lines.push_back(airport->name);
    lines.push_back(group->first);
    lines.push_back(formatAirportFrequencies(group->second));
    return lines;
}

void AirportRenderer::getTitles(std::wstring& title, std::wstring& subtitle, IChartElement* element,
                                units::UnitConverter*) {
    AirportElement* airport = static_cast<AirportElement*>(element);
    std::string text;
    if (!airport->identifier.empty())
        text = airport->identifier + " " + airport->name;
    else if (!airport->name.empty())
        text = airport->name;
    else if (airport->isHeliport)
        text = airport->isPrivate ? "Private Heliport" : "Heliport";
    else
        text = airport->isPrivate ? "Private Airport" : "Airport";
    title = convertUtf8ToWString(text);
    subtitle.clear();
    if (airport->frequencies.empty()) return;
    const auto group = findBestFrequencyForIndication(airport);
    // The frequencies come before the group's name, for example "118.500, 121.750 TOWER" followed
    // by a line break.
    subtitle = convertUtf8ToWString(formatAirportFrequencies(group->second) + " " + group->first + "\n");
}
