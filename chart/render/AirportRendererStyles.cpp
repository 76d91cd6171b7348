/*
 * Draws airport icons on the 2D map as stacks of centred pictures, in which later pictures cover
 * earlier ones. Both styles load their textures once in the constructor and pick among them for
 * each icon. The dark style trusts the surface and tower flags it is given and adds a miniature of
 * the runways, while the ICAO style works out its symbol from the runway list. On the first call
 * for an airport that is not private, both also hand its text label to the map. The label colours
 * for runways come from separate getters.
 */
#include "common/mathUtils.h"
#include "chart/render/AirportRendererStyles.h"

#include <cmath>

#include "chart/AirportElement.h"
#include "chart/AirportSketch.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "gui/Drawer2D.h"
#include "map2d/Map2D.h"

namespace {

// Centred on the point; a picture that could not be loaded is left out.
void drawCentred(Context* context, irr::video::ITexture* texture, irr::core::vector2d<int> at, int width, int height,
                 float rotation = 0.f) {
    // Because null is accepted here, the styles can stack their pictures without checking each
    // texture or the drawer themselves.
    if (texture == nullptr || context == nullptr || context->drawer == nullptr) return;
    context->drawer->draw(texture,
                          irr::core::vector2d<irr::f32>(static_cast<irr::f32>(at.X), static_cast<irr::f32>(at.Y)),
                          irr::core::dimension2d<irr::f32>(static_cast<irr::f32>(width), static_cast<irr::f32>(height)),
                          rotation, irr::core::vector2d<irr::f32>(0.5f, 0.5f));
}


}  // namespace

// ---- Dark ----

AirportDarkStyle::AirportDarkStyle(Context* context)
    : context(context),
      hardSurfaceTexture(loadAirportTexture(context, "media/hardSurface.png")),
      softSurfaceTexture(loadAirportTexture(context, "media/softSurface.png")),
      hardSurfaceToweredTexture(loadAirportTexture(context, "media/hardSurfaceTowered.png")),
      softSurfaceToweredTexture(loadAirportTexture(context, "media/softSurfaceTowered.png")),
      selectedTexture(loadAirportTexture(context, "media/selected.png")),
      lineTexture(loadAirportTexture(context, "media/line.png")),
      heliportLabelTexture(loadAirportTexture(context, "media/heliportLabel.png")),
      gliderLabelTexture(loadAirportTexture(context, "media/gliderLabel.png")),
      seaLabelTexture(loadAirportTexture(context, "media/seaLabel.png")),
      closedLabelTexture(loadAirportTexture(context, "media/closedLabel.png")),
      privateLabelTexture(loadAirportTexture(context, "media/privateLabel.png")) {}

// Layers from bottom to top: selection, base symbol, private and heliport labels, glider label,
// runway miniature, sea label, closed mark. Moving a call changes what covers what.
void AirportDarkStyle::render2DIcon(Map2D* map, AirportElement* airport, bool highlighted, bool hasWater, bool hasHard,
                                    bool towered, irr::core::dimension2d<int> size, bool firstTime,
                                    irr::core::vector2d<int> position) {
    const int w = size.Width, h = size.Height;
    // Drawn first and 2.5 times as large, so it shows as a rim: around an icon 40 wide it is 100
    // wide and sticks out 30 on either side.
    if (highlighted)
        drawCentred(context, selectedTexture, position, static_cast<int>(w * 2.5), static_cast<int>(h * 2.5));
    irr::video::ITexture* symbol = hasHard ? (towered ? hardSurfaceToweredTexture : hardSurfaceTexture)
                                           : (towered ? softSurfaceToweredTexture : softSurfaceTexture);
    drawCentred(context, symbol, position, w, h);
    const int halfW = static_cast<int>(w * 0.5), halfH = static_cast<int>(h * 0.5);
    if (airport->isPrivate) {
        if (airport->isHeliport) {
            // With w = 40 the two labels are 20 wide and shifted by 10 each way, so they touch at
            // the centre without overlapping.
            const int quarter = static_cast<int>(w * 0.25);
            drawCentred(context, privateLabelTexture, position - irr::core::vector2d<int>(quarter, 0), halfW, halfH);
            drawCentred(context, heliportLabelTexture, position + irr::core::vector2d<int>(quarter, 0), halfW, halfH);
        } else {
            drawCentred(context, privateLabelTexture, position, halfW, halfH);
        }
    } else if (airport->isHeliport) {
        drawCentred(context, heliportLabelTexture, position, halfW, halfH);
    }
    if (airport->hasGliderActivity) drawCentred(context, gliderLabelTexture, position, w, h);
    Drawer2D* drawer = context != nullptr ? context->drawer : nullptr;
    // A sketch whose runways all lie on one point has no extent to scale.
    if (airport->sketch != nullptr && airport->sketch->getBCRadius() > 0.f && drawer != nullptr &&
        lineTexture != nullptr) {
        AirportSketch* sketch = airport->sketch.get();
        // Scales the runways so that the bounding radius takes up 70 percent of half the icon:
        // with w = 40 and a radius of 1000, k is 0.014 and an end at that radius lies 14 of the 20
        // pixels from the centre.
        const float k = static_cast<float>(w) * 0.5f / sketch->getBCRadius() * 0.7f;
        const int width = w / 12;
        drawer->setColor(irr::video::SColor(0xFFDCDCDC));
        for (int i = 0; i < sketch->getRunwaySketchCount(); ++i) {
            const RunwaySketch* runway = sketch->getRunwaySketch(i);
            // North is up while screen Y grows downwards, hence the minus for Z: with k = 0.014 a
            // Z of 500 ends up 7 pixels above the centre.
            const irr::core::vector2d<irr::s32> a(position.X + roundHalfAway(runway->end0.X * k),
                                                  position.Y - roundHalfAway(runway->end0.Z * k));
            const irr::core::vector2d<irr::s32> b(position.X + roundHalfAway(runway->end1.X * k),
                                                  position.Y - roundHalfAway(runway->end1.Z * k));
            drawer->drawLine(lineTexture, a, b, width, 0.5f);
        }
        // The colour stays set in the drawer, so without this the sea and closed pictures below
        // would be tinted grey.
        drawer->setColor(irr::video::SColor(0xFFFFFFFF));
    }
    if (hasWater) drawCentred(context, seaLabelTexture, position, w, h);
    if (airport->isClosed) drawCentred(context, closedLabelTexture, position, w, h);
    // The text is handed to the map and not drawn here, so it is requested on the first call and
    // not with each redraw. Private airports go without one.
    if (firstTime && !airport->isPrivate) {
        irr::video::SColor background(0xFFC8C8C8);
        map->addRGDText(convertUtf8ToWString(AirportRenderer::createAirportLabel(airport, map)), airport->position,
                        80.0, irr::video::SColor(towered ? 0xFFBDDFFF : 0xFFFFD1EA), w, h, &background, false, 1.f,
                        true, false, 1.f);
    }
}

irr::video::SColor AirportDarkStyle::getRunwayLabelColor(bool) const {
    return irr::video::SColor(0xFFFFFFFF);
}

irr::video::SColor* AirportDarkStyle::getRunwayLabelBgColor(bool isRaster) const {
    // Static, since the caller receives a pointer that must stay valid after the return. The
    // object is shared by all instances of the style, so a write through the pointer would change
    // the colour for everyone.
    static irr::video::SColor raster(0xFF404040);
    static irr::video::SColor noRaster(0xFFFFFFFF);
    return isRaster ? &raster : &noRaster;
}

// ---- Light, ICAO ----

AirportLightICAOStyle::AirportLightICAOStyle(Context* context)
    : context(context),
      icaoClosedTexture(loadAirportTexture(context, "media/icaoClosed.png")),
      icaoGliderTexture(loadAirportTexture(context, "media/icaoGlider.png")),
      icaoHeliTexture(loadAirportTexture(context, "media/icaoHeli.png")),
      icaoIfrTexture(loadAirportTexture(context, "media/icaoIfr.png")),
      icaoLightTexture(loadAirportTexture(context, "media/icaoLight.png")),
      icaoSoftTexture(loadAirportTexture(context, "media/icaoSoft.png")),
      icaoSoft2Texture(loadAirportTexture(context, "media/icaoSoft2.png")),
      icaoSolidTexture(loadAirportTexture(context, "media/icaoSolid.png")),
      icaoVfrTexture(loadAirportTexture(context, "media/icaoVfr.png")),
      icaoWaterTexture(loadAirportTexture(context, "media/icaoWater.png")),
      selectedTexture(loadAirportTexture(context, "media/selected.png")),
      icaoMilitaryTexture(loadAirportTexture(context, "media/icaoMilitary.png")) {}

// Sums up the runways in one pass, then takes the first matching branch: glider field, closed,
// water, heliport, major airfield, minor airfield. The order of the branches is their priority, so
// a new symbol has to go in at the right place.
void AirportLightICAOStyle::render2DIcon(Map2D* map, AirportElement* airport, bool highlighted, bool, bool, bool,
                                         irr::core::dimension2d<int> size, bool firstTime,
                                         irr::core::vector2d<int> position) {
    const int w = size.Width, h = size.Height;
    const bool hasRunways = !airport->runways.empty();
    // allWater starts as hasRunways and not as true; otherwise an airport without runways would
    // pass the loop untouched and be drawn as a water aerodrome.
    bool approaches = false, lit = false, hasMain = false, anyHard = false, allWater = hasRunways;
    const Runway* longestMain = nullptr;
    const Runway* longestOther = nullptr;
    for (const Runway& runway : airport->runways) {
        const bool hard = runway.surface == Runway::SOLID || runway.surface == Runway::CRACKED;
        // Wider than hard: a lit grass runway or one of unknown surface is main as well, but does
        // not set anyHard.
        const bool main = runway.lights || hard || runway.surface == Runway::UNKNOWN;
        approaches = approaches || !runway.approaches0.empty() || !runway.approaches1.empty();
        lit = lit || runway.lights;
        hasMain = hasMain || main;
        anyHard = anyHard || hard;
        allWater = allWater && runway.surface == Runway::WATER;
        // A reference to the pointer, so the assignment below updates the longest runway of the
        // matching group. The strict comparison keeps the first of two equally long ones.
        const Runway*& longest = main ? longestMain : longestOther;
        if (longest == nullptr || runway.length > longest->length) longest = &runway;
    }
    // A published approach is enough to make an airfield major, even if its runways are all unlit
    // grass.
    const bool major = hasMain || approaches;
    const bool noHard = hasRunways && !anyHard;
    // A main runway sets the heading even if another is longer: with 800 of asphalt and 1200 of
    // unlit grass the symbol follows the asphalt. Without runways the heading is 0.
    const Runway* headingRunway = longestMain != nullptr ? longestMain : longestOther;
    const float heading = headingRunway != nullptr ? static_cast<float>(headingRunway->direction) : 0.f;

    if (highlighted)
        drawCentred(context, selectedTexture, position, static_cast<int>(w * 2.5), static_cast<int>(h * 2.5));
    // Gliding decides the symbol only for a field with no identifier that is minor or has no hard
    // runway. A lit grass strip is major but still qualifies through noHard. Water aerodromes and
    // heliports without runways are left to the branches below.
    if (airport->hasGliderActivity && airport->identifier.empty() && (!major || noHard) &&
        !(hasRunways ? allWater : airport->isHeliport != 0)) {
        // The runway bar goes underneath, turned to the heading; the glider picture stays upright
        // on top of it.
        if (hasRunways) drawCentred(context, icaoSoft2Texture, position, w, h, -heading);
        drawCentred(context, icaoGliderTexture, position, w, h);
    } else if (airport->isClosed) {
        drawCentred(context, icaoClosedTexture, position, w, h);
    } else if (allWater) {
        // Tested before the major branch, because lights or an approach would otherwise turn a
        // water aerodrome into an ordinary airfield.
        drawCentred(context, icaoWaterTexture, position, w, h);
    } else if (!hasRunways && airport->isHeliport) {
        // A heliport that also has runways does not come here and is drawn like an airfield.
        drawCentred(context, icaoHeliTexture, position, w, h);
    } else if (major) {
        // The base symbol tells whether approaches exist; the military mark, the runway bar and
        // the light are laid over it in that order.
        drawCentred(context, approaches ? icaoIfrTexture : icaoVfrTexture, position, w, h);
        if (airport->isMilitary) drawCentred(context, icaoMilitaryTexture, position, w, h);
        if (hasRunways) drawCentred(context, icaoSolidTexture, position, w, h, -heading);
        if (lit) drawCentred(context, icaoLightTexture, position, w, h);
    } else {
        if (airport->isMilitary) drawCentred(context, icaoMilitaryTexture, position, w, h);
        // With no runway there is no heading to show, so the plain symbol stands in for the bar.
        if (hasRunways)
            drawCentred(context, icaoSoftTexture, position, w, h, -heading);
        else
            drawCentred(context, icaoVfrTexture, position, w, h);
        if (lit) drawCentred(context, icaoLightTexture, position, w, h);
    }
    // Same conditions as in the dark style, but the text gets no background and one colour
    // regardless of a tower.
    if (firstTime && !airport->isPrivate)
        map->addRGDText(convertUtf8ToWString(AirportRenderer::createAirportLabel(airport, map)), airport->position,
                        80.0, irr::video::SColor(0xFF0012B4), w, h, nullptr, false, 0.8f, false, false, 1.f);
}

// The raster flag makes no difference; the colour equals that of the airport label on the map.
irr::video::SColor AirportLightICAOStyle::getRunwayLabelColor(bool) const {
    return irr::video::SColor(0xFF0012B4);
}

irr::video::SColor* AirportLightICAOStyle::getRunwayLabelBgColor(bool isRaster) const {
    // Static for the same reason as in the dark style: the returned pointer has to outlive the
    // call.
    static irr::video::SColor raster(0xFF404040);
    static irr::video::SColor noRaster(0xFFC8C8C8);
    return isRaster ? &raster : &noRaster;
}
