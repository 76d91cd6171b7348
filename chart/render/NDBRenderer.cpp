/*
 * Draws NDB beacons with per-style looks, leaving the visibility decisions to the shared
 * pointsymbols helpers. The constructor loads the pictures and fills the styles table once;
 * render2D and renderSketch ask for the style index at each call, so they hold no current style of
 * their own. Drawing, the mouse test and the static-data checks use the same navaidShown2D or
 * navaidShown3D rule, which keeps what can be picked in step with what is drawn. Elements are cast
 * without a check, so the methods that cast must be given an NDBElement.
 */
#include "chart/render/NDBRenderer.h"

#include <string>

#include "chart/NDBElement.h"
#include "chart/render/PointSymbols.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "map2d/Map2D.h"
#include "map3d/Map3D.h"

namespace {
// Beyond this zoom measure only airway beacons of a chosen IFR layer are shown.
constexpr double layerThreshold = 2.5;
// Multiplied by the style's own scale: 0.9 * 1.0 = 0.9 for the dark style and 0.9 * 1.1 = 0.99 for
// the light ones.
constexpr float symbolFactor = 0.9f;
}  // namespace

NDBRenderer::NDBRenderer(Context* context) : context(context), driver(pointsymbols::driverOf(context)) {
    selectedTexture = pointsymbols::loadTexture(context, driver, "media/selected.png");
    const irr::core::dimension2d<int> screen = pointsymbols::screenSizeOf(driver);
    screenWidth = screen.Width;
    screenHeight = screen.Height;
    NDBStyle& dark = styles[STYLE_DARK];
    dark.symbolTexture = pointsymbols::loadTexture(context, driver, "media/ndb.png");
    dark.symbolScale = 1.0f;
    dark.labelTextColor = irr::video::SColor(0xFFFBA7FF);
    dark.labelTextScale = 1.0f;
    dark.labelBgColor = irr::video::SColor(0xFFC8C8C8);
    dark.labelBoxed = true;
    NDBStyle& light = styles[STYLE_LIGHT];
    light.symbolTexture = pointsymbols::loadTexture(context, driver, "media/icaoNDB.png");
    light.symbolScale = 1.1f;
    light.labelTextColor = irr::video::SColor(0xFF0012B4);
    light.labelTextScale = 0.8f;
    light.labelBgColor = irr::video::SColor(0xFFC8C8C8);
    light.labelBoxed = false;
    // The copy has to follow the last assignment to the light style, since later changes to that
    // entry would not reach this one.
    styles[STYLE_LIGHT_TILES] = light;
}

float NDBRenderer::renderSketch(IChartElement*, irr::core::rect<int> rect) {
    irr::video::ITexture* texture = styles[pointsymbols::styleIndex(context)].symbolTexture;
    const int s = pointsymbols::sketchSide(irr::core::dimension2d<int>(screenWidth, screenHeight), rect);
    pointsymbols::drawSketchSymbol(context, texture, rect, s, s);
    return 1.0f;
}

void NDBRenderer::render3D(IChartElement* element, Map3D* view, int index) {
    auto* ndb = static_cast<NDBElement*>(element);
    if (!pointsymbols::navaidShown3D(context, view, index, ndb->highAltUsage, ndb->lowAltUsage, ndb->usedByAirways))
        return;
    units::UnitConverter* converter = context != nullptr ? context->unitConverter : nullptr;
    pointsymbols::queueLabel3D(view, ndb->getIndicatedLabel(false, converter), ndb->position,
                               irr::video::SColor(0xFFC900D0));
}

void NDBRenderer::render2D(IChartElement* element, Map2D* map, int index, bool rtt, bool selected) {
    auto* ndb = static_cast<NDBElement*>(element);
    if (!pointsymbols::navaidShown2D(context, map, index, layerThreshold, ndb->highAltUsage, ndb->lowAltUsage,
                                     ndb->usedByAirways))
        return;
    if (!map->isInside(ndb->position, 0.0, 0.0, rtt)) return;
    const NDBStyle& style = styles[pointsymbols::styleIndex(context)];
    const float scale = symbolFactor * style.symbolScale;
    // The ring is drawn before the symbol, so the symbol lies on top of it.
    if (selected) pointsymbols::drawSelectionRing(map, selectedTexture, ndb->position, rtt, 2.0f);
    // The beacon keeps its picture's own aspect.
    if (pointsymbols::hasPicture(style.symbolTexture))
        map->drawSingleMapElement(index, style.symbolTexture, ndb->position, rtt, nullptr, scale, true);
    // A selected beacon leaves here with ring and symbol but without a label. An unselected one
    // passes false instead, and a true result then skips its label.
    if (selected) {
        map->handleOneTimeRenderLock(index, true);
        return;
    }
    if (map->handleOneTimeRenderLock(index, false)) return;
    // The label follows the symbol's scale: with an iconSize of 40 the dark style gives s = 36 and
    // the light one 39.6.
    const double s = scale * map->iconSize;
    irr::video::SColor background = style.labelBgColor;
    map->addRGDText(convertUtf8ToWString(ndb->identifier), ndb->position, 0.0, style.labelTextColor, s, s,
                    style.labelBoxed ? &background : nullptr, false, style.labelTextScale, style.labelBoxed, false,
                    1.0f);
}

bool NDBRenderer::isMouseOver2D(Map2D* map, IChartElement* element, int index, const irr::core::vector2d<int>& point) {
    auto* ndb = static_cast<NDBElement*>(element);
    if (!pointsymbols::navaidShown2D(context, map, index, layerThreshold, ndb->highAltUsage, ndb->lowAltUsage,
                                     ndb->usedByAirways))
        return false;
    return pointsymbols::hitsSymbol(map, ndb->position, point);
}

int NDBRenderer::getPriority(IChartElement*) {
    return 900;
}

int NDBRenderer::getSelectPriority(IChartElement*) {
    return 102210;
}

// Decides from the static bytes alone, without the element. Bits 0, 1 and 2 stand in for
// highAltUsage, lowAltUsage and usedByAirways, in the argument order render2D uses; whatever fills
// the bytes must keep that order, or beacons are dropped before they reach render2D.
bool NDBRenderer::isPotentiallyRenderable(int index, Map2D* map, char* staticData) {
    return pointsymbols::navaidShown2D(context, map, index, layerThreshold, pointsymbols::staticBit(staticData, 0),
                                       pointsymbols::staticBit(staticData, 1), pointsymbols::staticBit(staticData, 2));
}

bool NDBRenderer::isPotentiallyRenderable3D(int index, Map3D* view, char* staticData) {
    return pointsymbols::navaidShown3D(context, view, index, pointsymbols::staticBit(staticData, 0),
                                       pointsymbols::staticBit(staticData, 1), pointsymbols::staticBit(staticData, 2));
}

std::string NDBRenderer::getSelectionListLabel(IChartElement* element, units::UnitConverter*) {
    return "NDB: " + static_cast<NDBElement*>(element)->identifier;
}

std::vector<std::string> NDBRenderer::getSelectionListDetails(IChartElement* element, units::UnitConverter*, bool) {
    return {std::to_string(static_cast<NDBElement*>(element)->frequency) + " kHz"};
}

void NDBRenderer::getTitles(std::wstring& title, std::wstring& subtitle, IChartElement* element,
                            units::UnitConverter*) {
    auto* ndb = static_cast<NDBElement*>(element);
    // Clearing matters when the identifier is empty, because the name is appended and would
    // otherwise follow the caller's old text. Identifier "ABC" and name "Alpha" give "ABC Alpha";
    // an identifier alone keeps its trailing space.
    title.clear();
    if (!ndb->identifier.empty()) title = convertUtf8ToWString(ndb->identifier) + L" ";
    if (!ndb->name.empty()) title += convertUtf8ToWString(ndb->name);
    subtitle = L"NDB: " + std::to_wstring(ndb->frequency) + L" kHz ";
}
