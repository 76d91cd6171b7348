/*
 * Draws named map points on the 2D map and in sketches, and picks them under the mouse. The
 * constructor fills three style tables whose entries stand in kind order, so a kind number serves
 * as index into the zoom, scale, text and style tables alike. kindShown is the one visibility
 * rule: the pre-filter, the drawing and the mouse test go through it, and it also rejects kind
 * numbers outside the tables before they are indexed. Sketches and list labels ignore zoom and
 * options and check the range themselves. Code that tints the shared drawer sets it back to white
 * afterwards.
 */
#include "chart/render/POIRenderer.h"

#include <ITexture.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "chart/ElementUnits.h"
#include "chart/POIElement.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "core/Logger.h"
#include "gui/Drawer2D.h"
#include "map2d/Map2D.h"

namespace {

// No finite zoom measure exceeds this, so a kind with this limit passes the <= tests at every
// zoom. A limit of 0.0 does the opposite: any measure above zero hides the kind.
constexpr double always = std::numeric_limits<double>::max();

// Per kind: the largest zoom measure at which it is drawn and at which it is labelled, and the
// size of its symbol (and of the box its label keeps clear of) in symbol units.
const double poiDAOSA[POIRenderer::typeCount] = {always, 63.0, 0.0,   0.0,   0.0, 0.0,    0.87,   0.87,  0.5,
                                                 0.044,  0.225, 0.044, 0.0038, always, 2.5, 0.5, 0.5,  always,
                                                 always, 0.5,   0.5,   0.008, 0.045,  1.1,  2.5};
const double poiTextDAOSA[POIRenderer::typeCount] = {
    always, always, always, always, always, always, always, always, always, always, always, always, always,
    always, always, always, always, always, always, 0.095,  0.095,  always, always, always, always};
// Used twice in render2D, for the symbol and for the label's clearance, so both shrink together.
// Peaks and volcanoes are the two entries at 0.28.
const float poiScale[POIRenderer::typeCount] = {0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f,
                                                0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f,
                                                0.4f, 0.28f, 0.28f, 0.4f, 0.4f, 0.4f, 0.4f};
// The order must match the kind numbers. The four lake kinds differ in zoom limit but share one
// word.
const char* const type2label[POIRenderer::typeCount] = {
    "Country", "State",  "Region", "Province",    "District", "County", "Municipality", "City", "Borough",
    "Suburb",  "Town",   "Village", "Hamlet",     "Continent", "Archipelago", "Island",   "Islet", "Sea",
    "Ocean",   "Peak",   "Volcano", "Lake",       "Lake",     "Lake",   "Lake"};

// The range starts at STATE, so countries stay visible when the cities option is off. It relies on
// the kinds from STATE to HAMLET being numbered without others between them.
bool isSettlementOrRegion(int type) {
    return type >= POIElement::STATE && type <= POIElement::HAMLET;
}

bool isPeak(int type) {
    return type == POIElement::PEAK || type == POIElement::VOLCANO;
}

// Whether the map shows points of the kind at all at its zoom and options.
bool kindShown(const Map2D* map, int type) {
    // The range test has to come before poiDAOSA is read, and callers rely on it before they use
    // styleOf or poiScale.
    if (!map->options.pois || type < 0 || type >= POIRenderer::typeCount) return false;
    if (isSettlementOrRegion(type) && !map->options.cities) return false;
    if (isPeak(type) && !map->options.peaks) return false;
    return map->currentDegAreaOverScreenArea <= poiDAOSA[type];
}

// The driver is tested before the context is used. The constructor has no driver when it has no
// context, so a null context ends here too. A null result is stored in the styles and simply means
// no symbol.
irr::video::ITexture* loadPoiTexture(Context* context, irr::video::IVideoDriver* driver, const char* file) {
    if (driver == nullptr) return nullptr;
    irr::video::ITexture* texture = driver->getTexture(context->getPath(file).c_str());
    if (texture == nullptr) logLine(std::string("Point of interest picture missing, not drawn: ") + file);
    return texture;
}

// A line feed counts as a break, so a name already broken near its middle comes back with that
// same break.
bool isBreak(wchar_t c) {
    return c == L'\t' || c == L'\n' || c == L' ' || c == L'-' || c == L'_';
}

}  // namespace

POIRenderer::POIRenderer(Context* context) : context(context) {
    irr::IrrlichtDevice* device = context != nullptr ? context->getIrrlichtDevice() : nullptr;
    driver = device != nullptr ? device->getVideoDriver() : nullptr;
    drawer = context != nullptr ? context->getDrawer() : nullptr;
    poiTexture = loadPoiTexture(context, driver, "media/poi.png");
    icaoPoiTexture = loadPoiTexture(context, driver, "media/icaoPOI.png");
    irr::video::ITexture* peakTexture = loadPoiTexture(context, driver, "media/peak.png");
    if (driver != nullptr) {
        const irr::core::dimension2d<irr::u32> screen = driver->getScreenSize();
        screenSize = irr::core::dimension2d<int>(static_cast<int>(screen.Width), static_cast<int>(screen.Height));
    }

    using irr::video::SColor;
    // One kind in one style: symbol and label in the same colour, no label factor.
    const auto plain = [](irr::video::ITexture* texture, irr::u32 colour) {
        return POIStyle{texture, SColor(colour), 0.f, SColor(colour)};
    };
    // Fills styles 0 and 1 with 25 entries each: 3 + 10 + 4 + 2 + 2 + 4. The pushes must follow
    // the kind numbers, because styleOf uses the kind as the index; an entry added or moved here
    // shifts the look of all later kinds.
    for (int style = 0; style < 2; ++style) {
        const bool light = style == 1;
        std::vector<POIStyle>& s = styles[style];
        s.push_back(plain(nullptr, 0xFF000000));  // country
        s.push_back(plain(nullptr, 0xFF202020));  // state
        s.push_back(plain(nullptr, 0xFF404040));  // region
        // These colours take effect in style 0 only. In the light style the loop still runs ten
        // times, but each pass pushes the same entry with the other picture, a white tint and
        // black text.
        const irr::u32 darkSettlements[10] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFD6D6D6, 0xFFD6D6D6,
                                              0xFFD6D6D6, 0xFFD6D6D6, 0xFFD6D6D6, 0xFFD6D6D6, 0xFFD6D6D6};
        for (irr::u32 colour : darkSettlements)  // province to hamlet
            s.push_back(light ? POIStyle{icaoPoiTexture, SColor(0xFFFFFFFF), 0.f, SColor(0xFF000000)}
                              : plain(poiTexture, colour));
        for (int i = 0; i < 4; ++i) s.push_back(plain(nullptr, 0xFF000000));  // continent to islet
        const irr::u32 water = light ? 0xFF1BA7CD : 0xFF5CA8FF;
        s.push_back(plain(nullptr, water));  // sea
        s.push_back(plain(nullptr, water));  // ocean
        s.push_back(POIStyle{peakTexture, SColor(0xFF4C3F20), 0.5f, SColor(0xFF4C3F20)});
        s.push_back(POIStyle{peakTexture, SColor(0xFFAE1613), 0.5f, SColor(0xFFAE1613)});
        for (int i = 0; i < 4; ++i) s.push_back(plain(nullptr, water));  // lakes
    }
    // Over map tiles the settlement symbols are translucent.
    styles[2] = styles[1];
    // Changes the copy only, so style 1 keeps opaque symbols. The alpha of 0xC4 is 196 of 255,
    // about 77 percent; label colours stay opaque.
    for (int type = POIElement::PROVINCE; type <= POIElement::HAMLET; ++type) styles[2][type].symbolColor.setAlpha(0xC4);
}

const POIRenderer::POIStyle& POIRenderer::styleOf(int type) const {
    // Out-of-range styles are clamped, so 3 would use table 2. The kind is not checked here:
    // callers must have tested it.
    const int style = context != nullptr ? std::clamp(static_cast<int>(context->getStyle2D()), 0, 2) : 0;
    return styles[style][static_cast<size_t>(type)];
}

int POIRenderer::getPriority(IChartElement*) {
    return 250;
}

int POIRenderer::getSelectPriority(IChartElement*) {
    return 0;
}

bool POIRenderer::isPotentiallyRenderable(int, Map2D* map, char* staticData) {
    // Judges by the kind in the static data, without needing the element. The cast keeps the byte
    // in 0 to 255, and kindShown refuses whatever lies past the last kind.
    return kindShown(map, static_cast<unsigned char>(staticData[1]));
}

std::wstring POIRenderer::layoutName(std::wstring name) {
    // Lengths are counted in wchar_t units. Up to 13 the name stays on one line untouched.
    if (name.size() <= 13) return name;
    if (name.size() > 30) {
        name.resize(30);
        name[28] = name[29] = L'.';
    }
    const int length = static_cast<int>(name.size());
    // Enough steps to reach both ends from index 13: 14 steps get down to index 0, and length - 13
    // steps get up to the last character. For 30 characters that is 17 steps, up to index 29.
    const int reach = std::max(14, length - 13);
    // The break character nearest the 14th character, looking before it first.
    for (int i = 0; i < reach; ++i) {
        // The break character is replaced, not kept. In "Saint-Barthélemy" the hyphen at index 5
        // is found at i = 8 and the result is "Saint" above "Barthélemy". One of the two indices
        // can lie outside the name, hence the bounds test.
        for (const int at : {13 - i, 13 + i}) {
            if (at < 0 || at >= length || !isBreak(name[static_cast<size_t>(at)])) continue;
            name[static_cast<size_t>(at)] = L'\n';
            return name;
        }
    }
    // Reached only when there is no break at all. A single word of 14 to 20 characters stays
    // whole; a longer one keeps 18 characters and two full stops.
    if (length > 20) {
        name.resize(20);
        name[18] = name[19] = L'.';
    }
    return name;
}

void POIRenderer::render2D(IChartElement* element, Map2D* map, int index, bool rtt, bool highlight) {
    auto* poi = static_cast<POIElement*>(element);
    const int type = poi->poiType;
    if (!kindShown(map, type)) return;
    const POIStyle& e = styleOf(type);
    if (!map->isInside(poi->position, 0.0, 0.0, rtt)) return;
    drawer->setColor(e.symbolColor);
    if (e.symbolTexture != nullptr)
        map->drawSingleMapElement(index, e.symbolTexture, poi->position, rtt, nullptr, poiScale[type], true);
    if (map->currentDegAreaOverScreenArea <= poiTextDAOSA[type] && !map->handleOneTimeRenderLock(index, highlight)) {
        const double keepOut = map->iconSize * poiScale[type];
        // The name is laid out before the elevation is appended, so shortening a long name can
        // never cut off the figure.
        std::wstring text = layoutName(convertUtf8ToWString(poi->name));
        float factor = 0.f;
        if (isPeak(type) && poi->altitude != POIElement::noAltitude) {
            text += L"\n" + std::to_wstring(elementunits::altitudeInUnit(
                                poi->altitude, context != nullptr ? context->unitConverter : nullptr));
            factor = e.labelFactor;
        }
        // The clearance follows the symbol: with an icon size of 50 it is 20 for most kinds and 14
        // for peaks.
        map->addRGDText(text, poi->position, 180.0, e.labelTextColor, keepOut, keepOut, nullptr, true, 0.4f, false,
                        true, factor);
    }
    drawer->setColor(irr::video::SColor(0xFFFFFFFF));
}

bool POIRenderer::isMouseOver2D(Map2D* map, IChartElement* element, int, const irr::core::vector2d<int>& point) {
    auto* poi = static_cast<POIElement*>(element);
    if (!kindShown(map, poi->poiType) || !map->isInside(point, 0)) return false;
    const irr::core::vector2d<int> p = map->calcScreenCoordinates(poi->position.longitude, poi->position.latitude, false);
    // Half the side of the hit box, the same for all kinds. An icon size of 50 gives 20 pixels to
    // each side of the point, edges included.
    const float h = map->iconSize * 0.4f;
    return std::fabs(static_cast<float>(point.X - p.X)) <= h && std::fabs(static_cast<float>(point.Y - p.Y)) <= h;
}

float POIRenderer::renderSketch(IChartElement* element, irr::core::rect<int> rect) {
    const int type = static_cast<POIElement*>(element)->poiType;
    // A point without a known kind has no symbol to show.
    if (type < 0 || type >= typeCount) return std::numeric_limits<float>::quiet_NaN();
    const POIStyle& e = styleOf(type);
    // Kinds without a symbol on the map, such as seas, borrow the general picture here, tinted in
    // their own colour.
    irr::video::ITexture* texture = e.symbolTexture != nullptr ? e.symbolTexture : poiTexture;
    if (texture != nullptr && drawer != nullptr) {
        // On a 1920 x 1080 screen the limit is 108 pixels; a rectangle of 200 x 80 lowers it to
        // 80.
        const int s = std::min(static_cast<int>(std::min(0.1 * screenSize.Height, 0.1 * screenSize.Width)),
                               std::min(rect.getWidth(), rect.getHeight()));
        const irr::core::vector2d<int> centre = rect.getCenter();
        drawer->setColor(e.symbolColor);
        drawer->draw(texture, irr::core::vector2d<int>(centre.X - s / 2, centre.Y - s / 2),
                     irr::core::dimension2d<int>(s, s), 0.f, irr::core::vector2d<irr::f32>(0.f, 0.f));
        drawer->setColor(irr::video::SColor(0xFFFFFFFF));
    }
    return 1.0f;
}

std::string POIRenderer::getSelectionListLabel(IChartElement* element, units::UnitConverter* converter) {
    auto* poi = static_cast<POIElement*>(element);
    // An unknown kind gives an empty word, so the label then starts with the colon. Unlike on the
    // map, the elevation is added for any kind that has one.
    std::string label = poi->poiType >= 0 && poi->poiType < typeCount ? type2label[poi->poiType] : "";
    if (!poi->name.empty()) label += ": " + poi->name;
    if (poi->altitude != POIElement::noAltitude)
        label += "\n(" + std::to_string(elementunits::altitudeInUnit(poi->altitude, converter)) +
                 elementunits::altitudeUnitLabel(converter) + ")";
    return label;
}
