/*
 * Shows VOR-family radio stations on the 2D map, in the 3D view, in sketches and in list and title
 * texts. The constructor loads one picture per kind and the selection ring; symbolFor then picks
 * by kind. The layer decision is left to the pointsymbols rules, which the pre-filters ask with
 * bits from the static data and the drawing and mouse code with the element's own flags. On the 2D
 * map a station passes the layer rule and the bounds test, then gets its ring if selected, its
 * tinted symbol and, if it is not selected, one label.
 */
#include "chart/render/VORRenderer.h"

#include <dimension2d.h>

#include <cstdio>

#include "chart/VORElement.h"
#include "chart/render/PointSymbols.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "gui/Drawer2D.h"
#include "map2d/Map2D.h"
#include "map3d/Map3D.h"

namespace {
// Beyond this zoom measure only airway stations of a chosen IFR layer are shown.
constexpr double layerThreshold = 13.5;
// Multiplied by the style's symbolScale, which gives 0.9 in style 0 and 0.63 in the other two. The
// same product sets the label's clearance, so symbol and label stay in step.
constexpr float vorSymbolFactor = 0.9f;
// Every VOR-family symbol has the hexagon's aspect, whatever its picture's resolution.
irr::core::dimension2d<int> symbolSize(74, 64);

// The frequency as MHz with three decimals, then " / " and the channel when there is one; a
// TACAN has no VOR frequency, only its channel.
std::string frequencyText(const VORElement* vor) {
    // A TACAN with no channel therefore yields an empty text.
    if (vor->vorType == VORElement::TACAN) return vor->tacanChannel;
    char buffer[32];
    // The kHz part is padded to three digits: 113 and 50 become "113.050", where an unpadded 50
    // would read as 500 kHz.
    std::snprintf(buffer, sizeof buffer, "%d.%03d", vor->frequency.mhz, vor->frequency.khz);
    std::string text = buffer;
    if (!vor->tacanChannel.empty()) text += " / " + vor->tacanChannel;
    return text;
}
}  // namespace

// Styles 1 and 2 are equal: smaller blue symbols and labels without a box. Only style 0 uses its
// background colour, because render2D passes the colour on just for boxed labels.
const VORRenderer::VORStyle VORRenderer::vstyle[3] = {
    {irr::video::SColor(0xFFFFFFFF), 1.0f, irr::video::SColor(0xFF0000FF), 1.0f, irr::video::SColor(0xFFC8C8C8), true},
    {irr::video::SColor(0xFF0019B4), 0.7f, irr::video::SColor(0xFF0012B4), 0.85f, irr::video::SColor(0xFFFFFFFF),
     false},
    {irr::video::SColor(0xFF0019B4), 0.7f, irr::video::SColor(0xFF0012B4), 0.85f, irr::video::SColor(0xFFFFFFFF),
     false},
};

// The driver is set in the initialiser list because each load below needs it. Without one the
// pictures stay null and the screen size is 0 x 0, which makes the sketch side 0.
VORRenderer::VORRenderer(Context* context) : context(context), driver(pointsymbols::driverOf(context)) {
    vorTexture = pointsymbols::loadTexture(context, driver, "media/vor.png");
    vorDmeTexture = pointsymbols::loadTexture(context, driver, "media/vordme.png");
    vortacTexture = pointsymbols::loadTexture(context, driver, "media/vortac.png");
    tacanTexture = pointsymbols::loadTexture(context, driver, "media/tacan.png");
    selectedTexture = pointsymbols::loadTexture(context, driver, "media/selected.png");
    const irr::core::dimension2d<int> screen = pointsymbols::screenSizeOf(driver);
    screenWidth = screen.Width;
    screenHeight = screen.Height;
}

irr::video::ITexture* VORRenderer::symbolFor(const VORElement* vor) const {
    switch (vor->vorType) {
        case VORElement::VORTAC:
            return vortacTexture;
        case VORElement::VORDME:
            return vorDmeTexture;
        case VORElement::TACAN:
            return tacanTexture;
        // Takes in the plain VOR and any kind number outside the known ones, so a station always
        // maps to one of the four pictures.
        default:
            return vorTexture;
    }
}

float VORRenderer::renderSketch(IChartElement* element, irr::core::rect<int> rect) {
    irr::video::ITexture* texture = symbolFor(static_cast<VORElement*>(element));
    const int s = pointsymbols::sketchSide(irr::core::dimension2d<int>(screenWidth, screenHeight), rect);
    // The factor is 64 / 74, the aspect of symbolSize, and the 0.5 rounds to the nearest pixel: a
    // side of 100 gives 86.49 and so a height of 86.
    const int h = static_cast<int>(s * 0.8648649f + 0.5f);
    pointsymbols::drawSketchSymbol(context, texture, rect, s, h);
    return 1.0f;
}

void VORRenderer::render3D(IChartElement* element, Map3D* view, int index) {
    auto* vor = static_cast<VORElement*>(element);
    // The element's usage flags are read here, while isPotentiallyRenderable3D takes the same
    // three from the static data.
    if (!pointsymbols::navaidShown3D(context, view, index, vor->highAltUsage, vor->lowAltUsage, vor->usedByAirways))
        return;
    units::UnitConverter* converter = context != nullptr ? context->unitConverter : nullptr;
    pointsymbols::queueLabel3D(view, vor->getIndicatedLabel(false, converter), vor->position,
                               irr::video::SColor(0xFF0076EC));
}

void VORRenderer::render2D(IChartElement* element, Map2D* map, int index, bool rtt, bool selected) {
    auto* vor = static_cast<VORElement*>(element);
    // This applies to a selected station as well: if its layer is hidden, neither ring nor symbol
    // is drawn.
    if (!pointsymbols::navaidShown2D(context, map, index, layerThreshold, vor->highAltUsage, vor->lowAltUsage,
                                     vor->usedByAirways))
        return;
    if (!map->isInside(vor->position, 0.0, 0.0, rtt)) return;
    // Drawn before the symbol so that the symbol lies on top. The ring is twice the icon size in
    // every style, although the symbol shrinks in styles 1 and 2.
    if (selected) pointsymbols::drawSelectionRing(map, selectedTexture, vor->position, rtt, 2.0f);
    const VORStyle& style = vstyle[pointsymbols::styleIndex(context)];
    irr::video::ITexture* texture = symbolFor(vor);
    if (texture != nullptr && map->drawer != nullptr) {
        map->drawer->setColor(style.symbolTint);
        map->drawSingleMapElement(index, texture, vor->position, rtt, &symbolSize, vorSymbolFactor * style.symbolScale,
                                  true);
        // The drawer is shared, so the tint is taken back; the ring, which sets no colour itself,
        // would otherwise be drawn in it for the next selected station.
        map->drawer->setColor(irr::video::SColor(0xFFFFFFFF));
    }
    // A selected station is drawn over the finished map, which has its label already; every
    // station is labelled once per pass, however many tiles it is drawn into.
    if (map->handleOneTimeRenderLock(index, selected) || selected) return;
    // With an icon size of 50 this is 45 in style 0 and 31.5 in the others.
    const double s = vorSymbolFactor * style.symbolScale * map->iconSize;
    irr::video::SColor background = style.labelBgColor;
    map->addRGDText(convertUtf8ToWString(vor->identifier), vor->position, 0.0, style.labelTextColor, s, s,
                    style.labelBoxed ? &background : nullptr, false, style.labelTextScale, style.labelBoxed, false,
                    1.0f);
}

bool VORRenderer::isMouseOver2D(Map2D* map, IChartElement* element, int index, const irr::core::vector2d<int>& point) {
    auto* vor = static_cast<VORElement*>(element);
    // The same rule and threshold as in render2D, so a station hidden by its layer cannot be
    // picked.
    if (!pointsymbols::navaidShown2D(context, map, index, layerThreshold, vor->highAltUsage, vor->lowAltUsage,
                                     vor->usedByAirways))
        return false;
    return pointsymbols::hitsSymbol(map, vor->position, point);
}

int VORRenderer::getPriority(IChartElement*) {
    // Well above the 250 of points of interest.
    return 1000;
}

int VORRenderer::getSelectPriority(IChartElement*) {
    return 102410;
}

bool VORRenderer::isPotentiallyRenderable(int index, Map2D* map, char* staticData) {
    // The argument order matters: bit 0 is high usage, bit 1 low usage and bit 2 airways, matching
    // the order render2D passes them. The zoom threshold must also be the same in both, or
    // stations would be filtered out that render2D would draw.
    return pointsymbols::navaidShown2D(context, map, index, layerThreshold, pointsymbols::staticBit(staticData, 0),
                                       pointsymbols::staticBit(staticData, 1), pointsymbols::staticBit(staticData, 2));
}

bool VORRenderer::isPotentiallyRenderable3D(int index, Map3D* view, char* staticData) {
    return pointsymbols::navaidShown3D(context, view, index, pointsymbols::staticBit(staticData, 0),
                                       pointsymbols::staticBit(staticData, 1), pointsymbols::staticBit(staticData, 2));
}

std::string VORRenderer::getSelectionListLabel(IChartElement* element, units::UnitConverter*) {
    auto* vor = static_cast<VORElement*>(element);
    // The starting value stands for the plain VOR and for unknown kinds, in line with symbolFor.
    const char* kind = "VOR";
    switch (vor->vorType) {
        case VORElement::VORTAC:
            kind = "VORTAC";
            break;
        case VORElement::VORDME:
            kind = "VOR/DME";
            break;
        case VORElement::TACAN:
            kind = "TACAN";
            break;
        default:
            break;
    }
    return std::string(kind) + ": " + vor->identifier;
}

std::vector<std::string> VORRenderer::getSelectionListDetails(IChartElement* element, units::UnitConverter*, bool) {
    // The list has exactly one entry, even when the text is empty.
    return {frequencyText(static_cast<VORElement*>(element))};
}

void VORRenderer::getTitles(std::wstring& title, std::wstring& subtitle, IChartElement* element,
                            units::UnitConverter*) {
    auto* vor = static_cast<VORElement*>(element);
    // Needed because the name is appended below: with an empty identifier, text left in the
    // caller's string would otherwise stay in front of it.
    title.clear();
    if (!vor->identifier.empty()) title = convertUtf8ToWString(vor->identifier) + L" ";
    if (!vor->name.empty()) title += convertUtf8ToWString(vor->name);
    // A kind outside the four is shown as a plain VOR, as its symbol and list label are.
    const int kind = vor->vorType >= VORElement::VOR && vor->vorType <= VORElement::TACAN ? vor->vorType : 0;
    // The index has been limited to the known kinds above, so the name table is never read outside
    // them. A VOR/DME on 113.3 with channel 80X ends in "113.300 / 80X".
    subtitle = VORElement::vorTypeNames[kind] + L": " + convertUtf8ToWString(frequencyText(vor));
}
