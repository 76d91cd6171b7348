// The airport diagram of the details panel and the previews, and the airport in the 3D view.
#include <ICameraSceneNode.h>
#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IGUISkin.h>
#include <IMeshSceneNode.h>
#include <ISceneManager.h>
#include <ITimer.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <memory>

#include "chart/AirportElement.h"
#include "chart/AirportSketch.h"
#include "chart/RunwayEnds.h"
#include "chart/render/AirportRenderer.h"
#include "chart/render/OverlapPreventer.h"
#include "common/mathUtils.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "gui/Drawer2D.h"
#include "gui/Skin.h"
#include "map3d/Map3D.h"
#include "procedures/ProcedureManager.h"

namespace {

// By skin mode: Dark, Light, Modern Dark.
const irr::video::SColor lightColor[3] = {0xFFFFFF00, 0xFFFFFF00, 0xFFDCB652};
// Fill of an end label whose threshold flag is set while the airport and the runway both report an
// accuracy above 1.
const irr::video::SColor goodColor[3] = {0xFF58FF58, 0xFF58FF58, 0xFF3B7B56};
// Fill when the threshold flag is set but the accuracy of the airport or of the runway is 1 or
// lower.
const irr::video::SColor lowAccuColor[3] = {0xFFFFFF21, 0xFFFFFF21, 0xFFDCB652};
// Fill when the threshold flag of that end is not set, whatever the accuracy says.
const irr::video::SColor badColor[3] = {0xFFFF5858, 0xFFFF5858, 0xFFCB3F57};

// One runway label of the diagram, for the time of one drawing.
struct RunwayLabelItem {
    // An own copy, because the strings made while collecting the labels are gone by the time the
    // labels are drawn.
    std::string text;
    irr::video::SColor background;
};

irr::f32 f32(int v) {
    return static_cast<irr::f32>(v);
}

}  // namespace

// Chooses between the two drawings and passes on their result: the scale factor of the diagram, or
// NaN when a plain symbol was drawn and there is no scale. Callers have to test for NaN before
// using the value.
float AirportRenderer::renderSketch(IChartElement* element, irr::core::rect<int> area) {
    AirportElement* airport = static_cast<AirportElement*>(element);
    // A lone runway with a length from 0 to 150 counts as a pad. One runway of 100 gives the
    // symbol, two of 100 give the diagram, and a negative length does not count as tiny.
    const bool tinyHeliPad =
        airport->runways.size() == 1 && airport->runways[0].length >= 0 && airport->runways[0].length <= 150;
    if (airport->runways.empty() || tinyHeliPad || airport->sketch == nullptr) return renderSymbolSketch(airport, area);
    return renderDiagramSketch(airport, area);
}

// Draws the base symbol first and the labels over it, so the order of the put calls is the order
// of the layers, with the closed mark on top. The result is NaN on both ways out.
float AirportRenderer::renderSymbolSketch(AirportElement* airport, irr::core::rect<int> area) {
    Drawer2D* drawer = context != nullptr ? context->drawer : nullptr;
    const float none = std::numeric_limits<float>::quiet_NaN();
    if (drawer == nullptr) return none;
    const int w = area.getWidth(), h = area.getHeight();
    const int cx = (area.UpperLeftCorner.X + area.LowerRightCorner.X) / 2;
    const int cy = (area.UpperLeftCorner.Y + area.LowerRightCorner.Y) / 2;
    // The symbol fits the area but is capped at a tenth of the smaller screen side: an area of 300
    // by 200 on a 1920 by 1080 screen gives min(300, 200, 108) = 108.
    const int s = std::min({w, h, static_cast<int>(std::min(0.1 * screenSize.Width, 0.1 * screenSize.Height))});
    const irr::core::vector2d<irr::f32> middle(0.5f, 0.5f);
    // Centres a square picture on the middle row of the area; a null texture is skipped, so one
    // absent picture does not stop the others.
    auto put = [&](irr::video::ITexture* texture, int x, int size) {
        if (texture != nullptr)
            drawer->draw(texture, irr::core::vector2d<irr::f32>(f32(x), f32(cy)),
                         irr::core::dimension2d<irr::f32>(f32(size), f32(size)), 0.f, middle);
    };
    put(airport->isTowered ? softSurfaceToweredTexture : softSurfaceTexture, cx, s);
    const int m = static_cast<int>(s * 0.5);
    if (airport->isPrivate && airport->isHeliport) {
        // Two half-size labels side by side: with s = 108 they are 54 wide and sit 27 left and
        // right of the centre, so they meet there without overlapping.
        const int quarter = static_cast<int>(s * 0.25);
        put(privateLabelTexture, cx - quarter, m);
        put(heliportLabelTexture, cx + quarter, m);
    } else if (airport->isPrivate) {
        put(privateLabelTexture, cx, m);
    } else if (airport->isHeliport) {
        put(heliportLabelTexture, cx, m);
    }
    if (airport->hasGliderActivity) put(gliderLabelTexture, cx, s);
    if (airport->isClosed) put(closedLabelTexture, cx, s);
    return none;
}

// Needs an airport with a sketch, which renderSketch checks before calling. Works in layers:
// halos, runway surfaces, pattern arrows, labels, then the georeference mark. The labels are
// collected along with the surfaces but drawn late, because their places are settled once all of
// them are known.
float AirportRenderer::renderDiagramSketch(AirportElement* airport, irr::core::rect<int> area) {
    Drawer2D* drawer = context != nullptr ? context->drawer : nullptr;
    AirportSketch* sketch = airport->sketch.get();
    // Calculated before the drawer is checked, so the caller gets the factor even when nothing can
    // be drawn.
    const float f = sketch->calculatePositionFactor(area);
    if (drawer == nullptr) return f;
    const int w = area.getWidth(), h = area.getHeight();
    const int cx = (area.UpperLeftCorner.X + area.LowerRightCorner.X) / 2;
    const int cy = (area.UpperLeftCorner.Y + area.LowerRightCorner.Y) / 2;
    // Base size from which the line widths and arrows derive. An area of 400 by 300 on a 1920 by
    // 1080 screen gives min(280, 210, 108) = 108, hence halos 36 wide, surfaces 21 and arrows 54.
    const int S = std::min({static_cast<int>(w * 0.7), static_cast<int>(h * 0.7),
                            static_cast<int>(std::min(0.1 * screenSize.Width, 0.1 * screenSize.Height))});
    // Stays null if a link of the chain is absent; the label boxes then shrink to a point and no
    // text is drawn.
    irr::gui::IGUIFont* font = nullptr;
    if (context->device != nullptr && context->device->getGUIEnvironment() != nullptr &&
        context->device->getGUIEnvironment()->getSkin() != nullptr)
        font = context->device->getGUIEnvironment()->getSkin()->getFont();
    int mode = context->skin != nullptr ? static_cast<int>(context->skin->getMode()) : 0;
    // Keeps the index inside the three-entry colour tables; an unknown mode takes the last entry.
    if (mode < 0 || mode > 2) mode = 2;

    // Sketch coordinates to pixels, with the sketch origin at the centre of the area. Z is negated
    // because screen Y grows downwards: with f = 0.1 an end at X 500, Z 200 lands 50 pixels right
    // of the centre and 20 above it.
    auto screen = [&](const irr::core::vector3d<double>& end) {
        return irr::core::vector2d<irr::s32>(cx + static_cast<int>(end.X * f), cy + static_cast<int>(end.Z * (-f)));
    };
    const int count = sketch->getRunwaySketchCount();

    // Halos of the lit runways under everything.
    if (lineTexture != nullptr) {
        // A pass of its own: in a joint loop the halo of a later runway would paint over the
        // surface of an earlier one where they cross.
        for (int i = 0; i < count; ++i) {
            RunwaySketch* runway = sketch->getRunwaySketch(i);
            if (!runway->runway->lights) continue;
            drawer->setColor(lightColor[mode]);
            drawer->drawLine(lineTexture, screen(runway->end0), screen(runway->end1), S / 3, 0.5f);
        }
    }

    // Owns the labels while the preventer holds bare pointers to them. The unique_ptr keeps each
    // label at its address when the vector grows; storing the items by value would leave the
    // earlier pointers dangling.
    std::vector<std::unique_ptr<RunwayLabelItem>> items;
    OverlapPreventer preventer;
    for (int i = 0; i < count; ++i) {
        RunwaySketch* sketchRunway = sketch->getRunwaySketch(i);
        Runway* runway = sketchRunway->runway;
        const irr::core::vector2d<irr::s32> a = screen(sketchRunway->end0), b = screen(sketchRunway->end1);
        drawer->setColor(airportSurfaceColour(runway->surface));
        if (lineTexture != nullptr) drawer->drawLine(lineTexture, a, b, S / 5, 0.5f);
        // Low accuracy of the airport as a whole marks its runways too, even if a runway itself is
        // rated better.
        const bool doubtful = airport->getAccuracy() <= 1 || runway->getAccuracy() <= 1;
        const irr::video::SColor goodOrDoubtful = doubtful ? lowAccuColor[mode] : goodColor[mode];
        const irr::video::SColor colour0 = runway->hasThreshold0 ? goodOrDoubtful : badColor[mode];
        const irr::video::SColor colour1 = runway->hasThreshold1 ? goodOrDoubtful : badColor[mode];
        // An end without a designator is labelled from the runway direction, and the opposite end
        // from that direction plus 180.
        const std::string text0 =
            runway->designator0.empty() ? dir2Label(static_cast<float>(runway->direction)) : runway->designator0;
        const std::string text1 =
            runway->designator1.empty() ? dir2Label(static_cast<float>(runway->direction + 180)) : runway->designator1;
        // The text members refer to text0 and text1, so this array must not outlive the current
        // pass of the loop.
        const struct {
            const std::string& text;
            irr::video::SColor colour;
            irr::core::vector2d<irr::s32> at;
            int id;
        } ends[2] = {{text0, colour0, a, 0}, {text1, colour1, b, 1}};
        for (const auto& end : ends) {
            irr::core::dimension2d<irr::u32> d(0, 0);
            if (font != nullptr) d = font->getDimension(convertUtf8ToWString(end.text).c_str());
            // Half sizes, since the box is centred on the runway end. The division truncates: a
            // text 25 pixels wide gets a box of 24.
            const int tw = static_cast<int>(d.Width) / 2, th = static_cast<int>(d.Height) / 2;
            const irr::core::rect<int> r(end.at.X - tw, end.at.Y - th, end.at.X + tw, end.at.Y + th);
            items.push_back(std::make_unique<RunwayLabelItem>(RunwayLabelItem{end.text, end.colour}));
            preventer.push_back(OverlapRecord(toRectf64(r), items.back().get(), end.id, 1.0));
        }
    }

    // Traffic pattern arrows at the ends whose pattern side is known.
    if (patternArrowTexture != nullptr) {
        // Comes after the surfaces and before the labels, so an arrow may cover a runway but not
        // the text.
        for (int i = 0; i < count; ++i) {
            RunwaySketch* sketchRunway = sketch->getRunwaySketch(i);
            Runway* runway = sketchRunway->runway;
            ChartPosition p0, p1;
            selectThreshholdPosition(airport, runway, true, p0);
            selectThreshholdPosition(airport, runway, false, p1);
            // Turns the bearing between the two thresholds into the rotation for the drawer: a
            // bearing of 90 gives 90 at one end and 270 at the other.
            const float r = 180.f - static_cast<float>(calcBearing2(p0, p1));
            // White replaces the surface colour left behind by the runway loop.
            drawer->setColor(irr::video::SColor(0xFFFFFFFF));
            drawer->setTextureWrap(irr::video::ETC_CLAMP_TO_EDGE, irr::video::ETC_CLAMP_TO_EDGE);
            const irr::f32 size = f32(static_cast<int>(S * 0.5));
            auto arrow = [&](const irr::core::vector3d<double>& end, int side, float rotation) {
                // Values other than 0 and 1 mean that no side is known, and the end gets no arrow.
                if (side > 1 || side < 0) return;
                const bool left = side == 1;
                const irr::core::vector2d<irr::s32> at = screen(end);
                if (left) drawer->setMirroring(true, false);
                // The anchor moves with the mirroring: 0.890625 is 1 - 0.109375, the same column
                // of the picture counted from the other edge. Changing one number without the
                // other would shift the left arrows off the runway end.
                drawer->draw(patternArrowTexture, irr::core::vector2d<irr::f32>(f32(at.X), f32(at.Y)),
                             irr::core::dimension2d<irr::f32>(size, size), rotation,
                             irr::core::vector2d<irr::f32>(left ? 0.890625f : 0.109375f, 1.0f));
                if (left) drawer->setMirroring(true, false);
            };
            arrow(sketchRunway->end0, runway->trafficPattern1, r);
            arrow(sketchRunway->end1, runway->trafficPattern0, r + 180.f);
            // Back to repeating, so the clamping does not carry over to what is drawn next.
            drawer->setTextureWrap(irr::video::ETC_REPEAT, irr::video::ETC_REPEAT);
        }
    }

    // Has to run after the last push_back and before the drawing loop, which takes the rectangles
    // from the records and not from the runway ends.
    preventer.overlapSolver(5);
    for (const OverlapRecord& record : preventer) {
        const RunwayLabelItem* item = static_cast<const RunwayLabelItem*>(record.data);
        const irr::core::rect<int> r = toRects32(record.rect);
        // Box and text are both clipped to the area, so a label pushed outwards does not spill
        // over the rest of the panel.
        if (driver != nullptr) driver->draw2DRectangle(item->background, r, &area);
        if (font != nullptr)
            font->draw(convertUtf8ToWString(item->text).c_str(), r, irr::video::SColor(0xFF000000), true, true, &area);
    }
    // From here on the data pointers in the preventer are invalid; no record may be read through
    // them below.
    items.clear();

    // Done even without the mark's texture, so the drawer is left with plain white.
    drawer->setColor(irr::video::SColor(0xFFFFFFFF));
    if (georefTexture != nullptr) {
        // Sized by the screen and not by the area: a diagonal of 2000 gives 94 pixels, in a small
        // preview as well as in a large panel.
        const irr::f32 g = f32(static_cast<int>(0.0474342 * screenDiagonal));
        drawer->draw(georefTexture, irr::core::vector2d<irr::f32>(f32(cx), f32(cy)),
                     irr::core::dimension2d<irr::f32>(g, g), 0.f, irr::core::vector2d<irr::f32>(0.5f, 0.5f));
    }
    return f;
}

// ---- 3D view ----

bool AirportRenderer::isPotentiallyRenderable3D(int index, Map3D* view, char* staticData) {
    // The flags are read straight from the packed record, which allows a decision without an
    // AirportElement. The tests parallel the filters at the start of render3D, so a change to one
    // belongs in the other as well.
    const unsigned char flags = static_cast<unsigned char>(staticData[1]);
    // A target of the current procedure is exempt from the filters.
    if (isProcedureTarget(index)) return true;
    if ((flags & 0x02) && (flags & 0x40) && !view->activeFilter.heliports) return false;
    if ((flags & 0x04) && !view->activeFilter.privateAirports) return false;
    if ((flags & 0x08) && !(flags & 0x10) && !view->activeFilter.glider) return false;
    // The other filters have been passed by now, so a record with flags 0x05 needs both the
    // private and the closed filter switched on.
    if (flags & 0x01) return view->activeFilter.closed;
    return true;
}

// Draws the runways of a near airport directly through the driver, then its label. A single scene
// node and mesh serve all runways: they are rescaled, textured, placed and drawn for one runway
// before the next one takes them over.
void AirportRenderer::render3D(IChartElement* element, Map3D* view, int index) {
    AirportElement* airport = static_cast<AirportElement*>(element);
    if (!isProcedureTarget(index)) {
        if (airport->isHeliport && airport->runways.empty() && !view->activeFilter.heliports) return;
        if (airport->isPrivate && !view->activeFilter.privateAirports) return;
        if (airport->hasGliderActivity && !airport->isTowered && !view->activeFilter.glider) return;
        if (airport->isClosed && !view->activeFilter.closed) return;
    }
    const ChartPosition viewPosition = *view->getPosition();
    const double d = calcDistance2(viewPosition, airport->position);
    // Written as a negated comparison so that a NaN distance is rejected too.
    if (!(d < view->viewRange)) return;
    // Must precede OnAnimate below: Irrlicht updates the absolute transformation of a node there
    // only while it is visible.
    if (airportNode != nullptr) airportNode->setVisible(true);

    irr::scene::ICameraSceneNode* camera = sceneManager != nullptr ? sceneManager->getActiveCamera() : nullptr;
    if (d < 14000.0 && airportNode != nullptr && airportMesh != nullptr && driver != nullptr) {
        // Feet to metres: an elevation of 1000 becomes 304.8.
        const double elevation = airport->elevation * 0.3048;
        for (Runway& runway : airport->runways) {
            ChartPosition p0, p1;
            selectThreshholdPosition(airport, &runway, true, p0);
            selectThreshholdPosition(airport, &runway, false, p1);
            const double length = calcDistance2(p1, p0);
            // The runway is drawn wider than it is: 100 ft gives 30.48 + 50 = 80.48. The lower
            // limit of 10 keeps the scale from collapsing when both thresholds coincide.
            airportNode->setScale(
                irr::core::vector3df(static_cast<irr::f32>(std::max(runway.width * 0.3048 + 50.0, 10.0)), 10.f,
                                     static_cast<irr::f32>(std::max(length, 10.0))));
            const float b = static_cast<float>(calcBearing2(p0, p1));
            // Number nearest to the bearing: 94 gives 9, and 358 gives 36, which wraps to 0. The
            // result is an index into runwayTextures, so it has to end up within 0 to 35.
            int n = static_cast<int>(std::trunc(b / 10.f + 0.5f)) % 36;
            const std::string& designator = runway.designator0;
            // Two leading digits of the designator take precedence over the bearing: "27L" gives
            // 27 and "36" gives 0. A single digit such as "9" leaves the calculated number in
            // place.
            if (designator.size() >= 2 && std::isdigit(static_cast<unsigned char>(designator[0])) &&
                std::isdigit(static_cast<unsigned char>(designator[1])))
                n = ((designator[0] - '0') * 10 + (designator[1] - '0')) % 36;
            if (n < 0) n += 36;
            for (irr::u32 i = 0; i < airportMesh->getMeshBufferCount(); ++i) {
                irr::video::SMaterial& material = airportMesh->getMeshBuffer(i)->getMaterial();
                // Buffers without a texture in the first layer keep their plain material.
                if (material.getTexture(0) != nullptr && runwayTextures[n] != nullptr)
                    material.setTexture(0, runwayTextures[n]);
            }
            airportNode->setRotation(irr::core::vector3df(0.f, b, 0.f));
            irr::core::vector3d<double> w0 = ChartPosition2Vector3df64(viewPosition, p0, elevation, 10000.0);
            irr::core::vector3d<double> w1 = ChartPosition2Vector3df64(viewPosition, p1, elevation, 10000.0);
            // The runway counts as near when either end is closer over the ground than the runway
            // is long: with 5000 ft, or 1524 m, an end 900 m away is enough. Height plays no part
            // in the distance.
            const double reach = runway.length * 0.3048;
            const double ground0 = std::sqrt(w0.X * w0.X + w0.Z * w0.Z);
            const double ground1 = std::sqrt(w1.X * w1.X + w1.Z * w1.Z);
            if (camera != nullptr && (reach > ground0 || reach > ground1)) {
                // The viewer stands on or beside the runway: keep it under the camera.
                const double c = camera->getAbsolutePosition().Y - 1.0;
                // Lowers an end but does not raise it: with the camera at 20 the limit is 19, so
                // an end at 25 drops to 19 and one at 5 stays.
                w0.Y = std::min(w0.Y, c);
                w1.Y = std::min(w1.Y, c);
            }
            correctThreshholdPosition(&runway, w0, w1);
            airportNode->setPosition(irr::core::vector3df(static_cast<irr::f32>(w1.X), static_cast<irr::f32>(w1.Y),
                                                          static_cast<irr::f32>(w1.Z)));
            // Recalculates the absolute transformation from the scale, rotation and position just
            // set; without it the matrix used below would still be that of the previous runway.
            airportNode->OnAnimate(context->device != nullptr ? context->device->getTimer()->getTime() : 0);
            if (camera == nullptr) continue;  // nowhere to look from
            // The mesh is drawn outside the scene manager's own pass, so the three matrices have
            // to be set by hand.
            driver->setTransform(irr::video::ETS_VIEW, camera->getViewMatrix());
            driver->setTransform(irr::video::ETS_PROJECTION, camera->getProjectionMatrix());
            driver->setTransform(irr::video::ETS_WORLD, airportNode->getAbsoluteTransformation());
            for (irr::u32 i = 0; i < airportMesh->getMeshBufferCount(); ++i) {
                irr::scene::IMeshBuffer* buffer = airportMesh->getMeshBuffer(i);
                // The driver draws with the material set last, so it is set anew for each buffer.
                driver->setMaterial(buffer->getMaterial());
                driver->drawMeshBuffer(buffer);
            }
        }
    }

    // The label does not depend on the 14000 limit: a distant airport inside the view range shows
    // its name without runways.
    const std::string text = airport->getIndicatedLabel(false, context->unitConverter);
    if (!text.empty()) {
        irr::video::SColor black(0xFF000000), grey(0xFFC8C8C8);
        view->renderLabel(text, airport->position, *view->getAltitude(), airport->elevation * 0.3048, 0, true, &black,
                          true, &grey, d);
    }
    // Hidden again so that the scene manager's regular pass does not draw the node at the last
    // runway.
    if (airportNode != nullptr) airportNode->setVisible(false);
}
