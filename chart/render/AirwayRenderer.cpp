/*
 * Draws airway segments on the 2D map and as a sketch, and decides when they are visible and can
 * be picked. The constructor loads three textures and notes the screen size, from which line width
 * and sketch radius follow. hlp_isRenderable holds the visibility rule shared by the static
 * filter, render2D and isMouseOver2D, so a hidden airway cannot be picked. OnPreRender2D has to
 * empty drawnIndices before each pass, or render2D skips the segments drawn in the last one.
 */
#include "chart/render/AirwayRenderer.h"

#include <line2d.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "chart/AirwayElement.h"
#include "chart/render/PointSymbols.h"
#include "common/mathUtils.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "gui/Drawer2D.h"
#include "map2d/Map2D.h"

namespace {
// Compared with the map's degree area over screen area; a value of exactly 30 still shows airways.
constexpr double hiddenAbove = 30.0;
constexpr double degreesPerRadian = 57.29577950560105;

}  // namespace

// A texture that is null is skipped when drawing, so a missing picture leaves out that part only.
AirwayRenderer::AirwayRenderer(Context* context) : context(context), driver(pointsymbols::driverOf(context)) {
    glowTexture = pointsymbols::loadTexture(context, driver, "media/glow.png");
    airwayTexture = pointsymbols::loadTexture(context, driver, "media/airway.png");
    oneDirTexture = pointsymbols::loadTexture(context, driver, "media/onedir.png");
    const irr::core::dimension2d<int> screen = pointsymbols::screenSizeOf(driver);
    screenWidth = screen.Width;
    screenHeight = screen.Height;
}

// The first letter alone decides, and case counts: "Q102" gets the T and Q colour, "V16" the grey.
// An empty name is read as a zero character and is grey too.
irr::video::SColor AirwayRenderer::airwayColour(const std::string& name) {
    const char first = name.empty() ? '\0' : name[0];
    if (first == 'T' || first == 'Q') return irr::video::SColor(0xFF3C96E1);  // RNAV routes
    if (first == 'I') return irr::video::SColor(0xFFCDAA78);
    return irr::video::SColor(0xFF606060);
}

// Follows the screen width only: 1280 pixels give 5.67, rounded to 6.
int AirwayRenderer::lineWidth() const {
    return roundHalfAway(screenWidth * 0.0044271499999999995);
}

// A segment used at both levels shows if either the low or the high option is on; one flagged for
// neither never shows.
bool AirwayRenderer::hlp_isRenderable(Map2D* map, bool low, bool high) {
    return map->currentDegAreaOverScreenArea <= hiddenAbove && map->options.airways &&
           ((low && map->options.lowIFR) || (high && map->options.highIFR));
}

float AirwayRenderer::renderSketch(IChartElement* element, irr::core::rect<int> rect) {
    auto* airway = static_cast<AirwayElement*>(element);
    const double bearing = calcBearing2(airway->start, airway->end);
    // The radius is at most a fifth of the shorter screen side and half of either box side, so the
    // line stays inside the box at any course.
    const int fromScreen = static_cast<int>(std::min(0.2 * screenHeight, 0.2 * screenWidth));
    const int r = std::min(fromScreen, std::min(rect.getWidth() / 2, rect.getHeight() / 2));
    const irr::core::vector2d<irr::s32> centre((rect.UpperLeftCorner.X + rect.LowerRightCorner.X) / 2,
                                               (rect.UpperLeftCorner.Y + rect.LowerRightCorner.Y) / 2);
    const double b = bearing / degreesPerRadian;
    // Screen y grows downwards, hence the minus: bearing 0 gives (0, -r), straight up, and bearing
    // 90 gives (r, 0).
    const irr::core::vector2d<irr::s32> offset(static_cast<int>(r * std::sin(b)), static_cast<int>(-r * std::cos(b)));
    Drawer2D* drawer = context != nullptr ? context->getDrawer() : nullptr;
    if (drawer != nullptr && r > 0) {
        drawer->setColor(airwayColour(airway->name));
        if (airwayTexture != nullptr) drawer->drawLine(airwayTexture, centre - offset, centre + offset, r / 10, 0.5f);
        // The arrow points right in its picture; turned to the course, north up.
        if (airway->oneDirection && oneDirTexture != nullptr)
            drawer->draw(oneDirTexture,
                         irr::core::vector2d<irr::f32>(static_cast<irr::f32>(centre.X), static_cast<irr::f32>(centre.Y)),
                         irr::core::dimension2d<irr::f32>(static_cast<irr::f32>(r), static_cast<irr::f32>(r)),
                         static_cast<irr::f32>(90.0 - bearing), irr::core::vector2d<irr::f32>(0.5f, 0.5f));
        // The drawer is the context's, so its colour is set back to white and later drawing is not
        // tinted.
        drawer->setColor(irr::video::SColor(0xFFFFFFFF));
    }
    // A segment whose ends coincide has no length to measure the drawing by.
    const double distance = calcDistance2(airway->start, airway->end);
    // Pixels per unit of distance, as the line is 2 * r long: r = 100 over a distance of 50 gives
    // 4. A zero distance divides to a non-finite value, which the return turns into NaN.
    const float scale = static_cast<float>(2.0 * r / distance);
    return distance > 0.0 && std::isfinite(scale) ? scale : std::numeric_limits<float>::quiet_NaN();
}

void AirwayRenderer::render3D(IChartElement*, Map3D*, int) {}

void AirwayRenderer::render2D(IChartElement* element, Map2D* map, int index, bool rtt, bool selected) {
    auto* airway = static_cast<AirwayElement*>(element);
    if (!hlp_isRenderable(map, airway->lowAltUsage, airway->highAltUsage)) return;
    // The selected segment is drawn again over the finished map.
    if (!selected && !drawnIndices.insert(index).second) return;
    const int h = lineWidth();
    const irr::core::line2d<irr::f32> line(
        map->calcScreenCoordinatesf32(airway->start.longitude, airway->start.latitude, rtt),
        map->calcScreenCoordinatesf32(airway->end.longitude, airway->end.latitude, rtt));
    // The glow is four times as wide and drawn first, so it shows on both sides of the airway
    // line.
    if (selected && glowTexture != nullptr)
        map->drawLine(line, glowTexture, irr::video::SColor(0xFFFFFFFF), 0.5f, rtt, 4 * h, false);
    if (airwayTexture != nullptr)
        map->drawLine(line, airwayTexture, airwayColour(airway->name), 0.5f, rtt, h, airway->oneDirection != 0);
}

bool AirwayRenderer::isMouseOver2D(Map2D* map, IChartElement* element, int, const irr::core::vector2d<int>& point) {
    auto* airway = static_cast<AirwayElement*>(element);
    if (!hlp_isRenderable(map, airway->lowAltUsage, airway->highAltUsage)) return false;
    const irr::core::vector2d<int> a = map->calcScreenCoordinates(airway->start.longitude, airway->start.latitude, false);
    const irr::core::vector2d<int> b = map->calcScreenCoordinates(airway->end.longitude, airway->end.latitude, false);
    return map->isMouseOverLine(irr::core::line2d<irr::f32>(static_cast<irr::f32>(a.X), static_cast<irr::f32>(a.Y),
                                                            static_cast<irr::f32>(b.X), static_cast<irr::f32>(b.Y)),
                                point);
}

// One below the lowest value AirspaceRenderer gives, which is 401.
int AirwayRenderer::getPriority(IChartElement*) {
    return 400;
}

// Above the 101500 that AirspaceRenderer can reach at most, so an airway wins over an airspace
// under the same point.
int AirwayRenderer::getSelectPriority(IChartElement*) {
    return 102110;
}

void AirwayRenderer::OnPreRender2D() {
    drawnIndices.clear();
}

// Bit 1 of the packed data is the low flag and bit 0 the high one, in the argument order of
// hlp_isRenderable.
bool AirwayRenderer::isPotentiallyRenderable(int, Map2D* map, char* staticData) {
    return hlp_isRenderable(map, pointsymbols::staticBit(staticData, 1), pointsymbols::staticBit(staticData, 0));
}

bool AirwayRenderer::isPotentiallyRenderable3D(int, Map3D*, char*) {
    return false;
}

void AirwayRenderer::getTitles(std::wstring& title, std::wstring& subtitle, IChartElement* element,
                               units::UnitConverter*) {
    title = convertUtf8ToWString(static_cast<AirwayElement*>(element)->name);
    subtitle = L"Airway";
}
