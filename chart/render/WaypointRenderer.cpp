/*
 * Decides which waypoints appear on the 2D map and in the 3D view, and draws them there and in
 * sketches. One zoom and usage rule, shallDrawWaypoint, serves the 2D pre-filter, the drawing and
 * the mouse test, so a point it hides cannot be hit either; hlp_isRenderable3D does the same for
 * the 3D pre-filter and label. The pre-filters take the flags from packed static data, the others
 * from the element, and both sources have to agree. Pictures, colours and scales come from the
 * styles table, filled in the constructor and picked by the context's style index.
 */
#include "chart/render/WaypointRenderer.h"

#include "chart/WaypointElement.h"
#include "chart/render/PointSymbols.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "map2d/Map2D.h"
#include "map3d/Map3D.h"

namespace {
// Zoom measures (square degrees over the screen share): beyond the first nothing shows; up to
// the second every public point shows, reporting points a little farther out; up to the last
// every public fix is labelled.
constexpr double hiddenAbove = 15.0;
// Inclusive, while the reporting-point limit below is exclusive: at 0.3 a public fix off the
// airways still shows, at 1.0 a reporting point has already fallen back to the airway rule.
constexpr double allPublicUpTo = 0.3;
constexpr double reportingPointsBelow = 1.0;
constexpr double everyLabelUpTo = 0.075;
constexpr float waypointSymbolFactor = 0.75f;

// Reads one packed flag of a point. The numbers used below are 0 high-altitude usage, 1
// low-altitude usage, 2 used by airways, 3 public and 4 reporting point; whatever fills the static
// data has to keep to them.
bool bit(const char* staticData, int n) {
    return pointsymbols::staticBit(staticData, n);
}
}  // namespace

WaypointRenderer::WaypointRenderer(Context* context) : context(context), driver(pointsymbols::driverOf(context)) {
    selectedTexture = pointsymbols::loadTexture(context, driver, "media/selected.png");
    const irr::core::dimension2d<int> screen = pointsymbols::screenSizeOf(driver);
    screenWidth = screen.Width;
    screenHeight = screen.Height;
    WaypointStyle& dark = styles[STYLE_DARK];
    dark.waypointTexture = pointsymbols::loadTexture(context, driver, "media/waypoint.png");
    dark.reportingPointTexture = pointsymbols::loadTexture(context, driver, "media/reppoint.png");
    dark.symbolScale = 1.0f;
    dark.waypointLabelColor = irr::video::SColor(0xFFFFFFFF);
    dark.reportingPointLabelColor = irr::video::SColor(0xFF33F8FF);
    dark.labelTextScale = 1.0f;
    dark.labelBgColor = irr::video::SColor(0xFFC8C8C8);
    dark.labelBoxed = true;
    WaypointStyle& light = styles[STYLE_LIGHT];
    // The cache hands back the fix picture loaded above; a failure is not logged twice.
    light.waypointTexture = dark.waypointTexture;
    light.reportingPointTexture = pointsymbols::loadTexture(context, driver, "media/icaoRP.png");
    light.symbolScale = 0.85f;
    light.waypointLabelColor = irr::video::SColor(0xFF000102);
    light.reportingPointLabelColor = irr::video::SColor(0xFF0012B4);
    light.labelTextScale = 0.8f;
    light.labelBgColor = irr::video::SColor(0xFFC8C8C8);
    light.labelBoxed = false;
    // A copy by value, so it has to come after the last light field is set; a later change to one
    // entry does not reach the other.
    styles[STYLE_LIGHT_TILES] = light;
}

bool WaypointRenderer::shallDrawWaypoint(int index, Context* ctx, Map2D* map, int elementIndex,
                                         bool isReportingPoint, bool usedByAirways, bool lowAltUsage,
                                         bool highAltUsage, bool isPublic) {
    if (index < 0) return true;  // made by the user
    const double zoom = map->currentDegAreaOverScreenArea;
    // Stands before the procedure test, so above 15 even a target of the current procedure is
    // hidden and only user-made points remain.
    if (zoom > hiddenAbove) return false;
    // The procedure is asked last: most points are decided by their flags alone.
    if (zoom <= allPublicUpTo || (isReportingPoint && zoom < reportingPointsBelow))
        return isPublic || usedByAirways || pointsymbols::isProcedureTarget(ctx, elementIndex);
    // Farther out, being public no longer counts: an airway point needs a usage whose map option
    // is on. At zoom 5 a fix used by low airways alone shows with lowIFR on and disappears with
    // only highIFR on, unless it is a procedure target.
    return (usedByAirways && ((lowAltUsage && map->options.lowIFR) || (highAltUsage && map->options.highIFR))) ||
           pointsymbols::isProcedureTarget(ctx, elementIndex);
}

// The order of the tests matters: a procedure target passes even when it is not public, then the
// other points that are not public drop out, then standAlone lets the public ones through, and
// last the airway usage has to match the filter. Zoom has no say here.
bool WaypointRenderer::hlp_isRenderable3D(Map3D* view, bool isProcedureTarget, bool isPublic, bool usedByAirways,
                                          bool lowAltUsage, bool highAltUsage, bool) {
    if (isProcedureTarget) return true;
    if (!isPublic) return false;
    if (view->activeFilter.standAlone) return true;
    return usedByAirways && ((lowAltUsage && view->activeFilter.lowIFR) || (highAltUsage && view->activeFilter.highIFR));
}

float WaypointRenderer::renderSketch(IChartElement* element, irr::core::rect<int> rect) {
    auto* waypoint = static_cast<WaypointElement*>(element);
    const WaypointStyle& style = styles[pointsymbols::styleIndex(context)];
    irr::video::ITexture* texture = waypoint->isReportingPoint ? style.reportingPointTexture : style.waypointTexture;
    const int s = pointsymbols::sketchSide(irr::core::dimension2d<int>(screenWidth, screenHeight), rect);
    pointsymbols::drawSketchSymbol(context, texture, rect, s, s);
    return 1.0f;
}

void WaypointRenderer::render3D(IChartElement* element, Map3D* view, int index) {
    auto* w = static_cast<WaypointElement*>(element);
    if (!hlp_isRenderable3D(view, pointsymbols::isProcedureTarget(context, index), w->isPublic, w->usedByAirways,
                            w->lowAltUsage, w->highAltUsage, w->isReportingPoint))
        return;
    units::UnitConverter* converter = context != nullptr ? context->unitConverter : nullptr;
    pointsymbols::queueLabel3D(view, w->getIndicatedLabel(false, converter), w->position,
                               irr::video::SColor(0xFF646464));
}

void WaypointRenderer::render2D(IChartElement* element, Map2D* map, int index, bool rtt, bool selected) {
    auto* w = static_cast<WaypointElement*>(element);
    if (index >= 0 && !shallDrawWaypoint(index, context, map, index, w->isReportingPoint, w->usedByAirways,
                                         w->lowAltUsage, w->highAltUsage, w->isPublic))
        return;
    if (!map->isInside(w->position, 0.0, 0.0, rtt)) return;
    const WaypointStyle& style = styles[pointsymbols::styleIndex(context)];
    irr::video::ITexture* texture = w->isReportingPoint ? style.reportingPointTexture : style.waypointTexture;
    const float scale = waypointSymbolFactor * style.symbolScale;
    // A point that is not public has no symbol of its own; selected, it shows the ring alone.
    if (selected) pointsymbols::drawSelectionRing(map, selectedTexture, w->position, rtt, 2.0f);
    if (w->isPublic && pointsymbols::hasPicture(texture))
        map->drawSingleMapElement(index, texture, w->position, rtt, nullptr, scale, true);
    // A selected point ends here without a label, after calling the lock with true. The unselected
    // path asks the same lock with false and leaves before its label when the answer is true; the
    // symbol is drawn ahead of the lock and does not depend on it.
    if (selected) {
        map->handleOneTimeRenderLock(index, true);
        return;
    }
    if (map->handleOneTimeRenderLock(index, false) || !w->isPublic) return;
    // Zooming in, a public fix off the airways gets its symbol before its label: at 0.2 it is a
    // bare symbol, from 0.075 down it is named too.
    const bool labelled = w->isReportingPoint || pointsymbols::isProcedureTarget(context, index) || w->usedByAirways ||
                          map->currentDegAreaOverScreenArea <= everyLabelUpTo;
    if (!labelled) return;
    const double s = scale * map->iconSize;
    irr::video::SColor background = style.labelBgColor;
    map->addRGDText(convertUtf8ToWString(w->identifier), w->position, 0.0,
                    w->isReportingPoint ? style.reportingPointLabelColor : style.waypointLabelColor, s, s,
                    style.labelBoxed ? &background : nullptr, false, style.labelTextScale, style.labelBoxed, false,
                    1.0f);
}

// The layer rule comes before the hit test. A point that is not public but passes the rule, such
// as a procedure target, can be hit although render2D gives it no symbol.
bool WaypointRenderer::isMouseOver2D(Map2D* map, IChartElement* element, int index,
                                     const irr::core::vector2d<int>& point) {
    auto* w = static_cast<WaypointElement*>(element);
    if (index >= 0 && !shallDrawWaypoint(index, context, map, index, w->isReportingPoint, w->usedByAirways,
                                         w->lowAltUsage, w->highAltUsage, w->isPublic))
        return false;
    return pointsymbols::hitsSymbol(map, w->position, point);
}

int WaypointRenderer::getPriority(IChartElement*) {
    return 800;
}

int WaypointRenderer::getSelectPriority(IChartElement* element) {
    return static_cast<WaypointElement*>(element)->isPublic ? 102310 : 101910;
}

bool WaypointRenderer::isPotentiallyRenderable(int index, Map2D* map, char* staticData) {
    // Returns before staticData is read, so a user-made point needs none.
    if (index < 0) return true;
    return shallDrawWaypoint(index, context, map, index, bit(staticData, 4), bit(staticData, 2), bit(staticData, 1),
                             bit(staticData, 0), bit(staticData, 3));
}

// The argument order differs from the 2D rule: the public flag leads the usage flags here and
// comes last there, so bits 3 and 4 change places. They are all bools, so a mix-up would still
// compile.
bool WaypointRenderer::isPotentiallyRenderable3D(int index, Map3D* view, char* staticData) {
    return hlp_isRenderable3D(view, pointsymbols::isProcedureTarget(context, index), bit(staticData, 3),
                              bit(staticData, 2), bit(staticData, 1), bit(staticData, 0), bit(staticData, 4));
}

std::string WaypointRenderer::getSelectionListLabel(IChartElement* element, units::UnitConverter*) {
    return "WPT: " + static_cast<WaypointElement*>(element)->identifier;
}

void WaypointRenderer::getTitles(std::wstring& title, std::wstring& subtitle, IChartElement* element,
                                 units::UnitConverter*) {
    title = convertUtf8ToWString(static_cast<WaypointElement*>(element)->identifier);
    subtitle = L"Waypoint";
}
