// The labels the renderers queue: their records, their rectangles in the placement optimiser, the
// frame's label step and their drawing.
#include "map2d/Map2D.h"

#include <CMeshBuffer.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <S3DVertex.h>

#include <algorithm>
#include <cmath>

#include "common/mathUtils.h"
#include "core/Context.h"
#include "gui/Drawer2D.h"
#include "gui/FlexibleFont.h"
#include "gui/FlexibleFontManager.h"
#include "map2d/Map2DInternal.h"
#include "map2d/labels/ConcurrentRectangleGradientDescent.h"

using namespace map2d_internal;

namespace {

using LabelMesh = irr::scene::CMeshBuffer<irr::video::S3DVertex>;

// A scale beyond these bounds (a wild textSize setting) would wrap the unsigned pixel size.
float usableScale(float scale) {
    // Zero gives the label an empty box, where a negative scale would give a negative size to be
    // cast to unsigned.
    if (!(scale > 0.f)) return 0.f;  // also NaN
    return std::min(scale, 100.f);
}

// The anchor moved by the label's height and the anchor box's height in the direction
// (degrees clockwise from north): where a label starts before the optimiser has placed it.
ChartPosition initialPlacement(const ChartPosition& anchor, double direction, double labelHeight,
                               double anchorHeight, double metersPerPixel) {
    // Distance from the anchor's centre to the label's centre at which the two boxes just touch:
    // heights of 20 and 10 pixels give 15 pixels, or 750 m at 50 m per pixel.
    const double d = (labelHeight / 2.0 + anchorHeight / 2.0) * metersPerPixel;
    const double a = direction / degreesPerRadian;
    // Without a usable scale the label starts on its anchor instead of at a position that is not a
    // number.
    if (!std::isfinite(d) || !std::isfinite(a)) return anchor;
    return Vector3df642ChartPosition(anchor, irr::core::vector3d<irr::f64>(d * std::sin(a), 0.0, d * std::cos(a)));
}

// Copies the contents into a mesh that already exists, not the pointer. Each label thus keeps two
// meshes of its own, which release() can drop without touching another label's.
void copyMesh(const LabelMesh& from, LabelMesh& to) {
    to.Material = from.Material;
    to.Vertices = from.Vertices;
    to.Indices = from.Indices;
    to.BoundingBox = from.BoundingBox;
}

}  // namespace

// ---- The label record ----

Map2D::RGDContent::RGDContent() : textMesh(new LabelMesh()), backgroundMesh(new LabelMesh()) {}

// Builds a text label (kind 0) with its text and background meshes ready to draw. The order
// matters: the size has to be known before the starting position and the background rectangle are
// derived from it. Without a font the text mesh stays empty.
Map2D::RGDContent::RGDContent(FlexibleFont* font, const std::wstring& text, const ChartPosition& position,
                              double angle, irr::video::SColor colour, double anchorWidth, double anchorHeight,
                              float cornerFraction, float cornerSize, irr::video::ITexture* backgroundTexture,
                              const irr::video::SColor* backgroundColour, double metersPerPixel, double rotation,
                              float scale, bool background, bool centreLines, float borderFactor)
    : kind(0),
      scale(scale),
      hasBackground(background),
      borderFactor(borderFactor),
      textMesh(new LabelMesh()),
      backgroundMesh(new LabelMesh()),
      position(position),
      angle(angle),
      anchorWidth(anchorWidth),
      anchorHeight(anchorHeight),
      text(text),
      colour(colour),
      hasBackgroundColour(backgroundColour != nullptr),
      centreLines(centreLines) {
    if (font != nullptr) {
        font->fillMeshBuffer(*textMesh, text.c_str(), 4, centreLines, colour, 0.f, nullptr,
                             font->getDefaultMaterialType(), true, true);
        // Two measures are kept. size is the scaled box in whole pixels, for the optimiser, the
        // background and the clipping: a width of 83 at scale 1.3 gives 107.9, so 108.
        // textDimension is measured at scale 1, since renderLabels applies the label's scale
        // through the font when it draws.
        const irr::core::dimension2d<irr::u32> d = font->getDimension(text.c_str());
        const float s = usableScale(scale);
        size = irr::core::dimension2d<irr::u32>(static_cast<irr::u32>(roundHalfAway(d.Width * static_cast<double>(s))),
                                                static_cast<irr::u32>(roundHalfAway(d.Height * static_cast<double>(s))));
        textDimension = font->getDimensionWithTabs(text.c_str(), 4, irr::core::vector2d<irr::f32>(1.f, 1.f));
    }
    // The angle is relative to the top of the view, so the view's rotation is added to get a true
    // bearing. The label is drawn here until backAnnotatePosition brings an optimised place.
    placedPosition = initialPlacement(position, angle + rotation, size.Height, anchorHeight, metersPerPixel);
    if (backgroundColour != nullptr) {
        this->backgroundColour = *backgroundColour;
    } else {
        // With no background given, a quarter of the text colour is used at the same alpha: (200,
        // 100, 40) becomes (50, 25, 10).
        this->backgroundColour = irr::video::SColor(colour.getAlpha(), static_cast<irr::u32>(colour.getRed() * 0.25),
                                                    static_cast<irr::u32>(colour.getGreen() * 0.25),
                                                    static_cast<irr::u32>(colour.getBlue() * 0.25));
    }
    // The rectangle is centred on the origin, so renderLabels can draw the mesh directly at the
    // label's centre.
    const float w = static_cast<float>(size.Width), h = static_cast<float>(size.Height);
    Drawer2D::fillRectWithCornerMeshBuffer(backgroundMesh, irr::core::rect<irr::f32>(-w / 2, -h / 2, w / 2, h / 2),
                                           cornerFraction, cornerSize, backgroundTexture, this->backgroundColour);
    set2DMaterialParams(backgroundMesh->Material, irr::video::ETC_CLAMP, irr::video::ETC_CLAMP,
                        irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL);
    // The driver is remembered so that release() and the assignment can free the hardware buffers
    // of these meshes.
    if (font != nullptr && font->getManager() != nullptr && font->getManager()->getDevice() != nullptr)
        videoDriver = font->getManager()->getDevice()->getVideoDriver();
}

// Builds a label that its callback draws (kind 1). The caller supplies the size, as there is no
// text to measure. The two meshes stay empty but are still created, because copyFrom() and
// release() treat both kinds alike.
Map2D::RGDContent::RGDContent(IRGDCallback* callback, long id, const ChartPosition& position, double angle,
                              double anchorWidth, double anchorHeight, irr::core::dimension2d<irr::u32> size,
                              double metersPerPixel, double rotation)
    : kind(1),
      callback(callback),
      id(id),
      textMesh(new LabelMesh()),
      backgroundMesh(new LabelMesh()),
      position(position),
      angle(angle),
      anchorWidth(anchorWidth),
      anchorHeight(anchorHeight),
      size(size) {
    placedPosition = initialPlacement(position, angle + rotation, size.Height, anchorHeight, metersPerPixel);
}

// The meshes must exist before copyFrom(), which writes into them.
Map2D::RGDContent::RGDContent(const RGDContent& other)
    : textMesh(new LabelMesh()), backgroundMesh(new LabelMesh()) {
    copyFrom(other);
}

Map2D::RGDContent& Map2D::RGDContent::operator=(const RGDContent& other) {
    // Assigning a label to itself would free its hardware buffers for nothing and, through
    // copyFrom(), lose its rectangle.
    if (this != &other) {
        // The hardware buffers belong to the old meshes: free them before the contents change.
        if (videoDriver != nullptr) {
            videoDriver->removeHardwareBuffer(backgroundMesh);
            videoDriver->removeHardwareBuffer(textMesh);
        }
        copyFrom(other);
    }
    return *this;
}

Map2D::RGDContent::~RGDContent() { release(); }

// Expects both of this label's meshes to exist. The geometry is duplicated, while the callback and
// the driver stay shared pointers that are not owned here.
void Map2D::RGDContent::copyFrom(const RGDContent& other) {
    kind = other.kind;
    videoDriver = other.videoDriver;
    callback = other.callback;
    textDimension = other.textDimension;
    id = other.id;
    scale = other.scale;
    hasBackground = other.hasBackground;
    borderFactor = other.borderFactor;
    copyMesh(*other.textMesh, *textMesh);
    copyMesh(*other.backgroundMesh, *backgroundMesh);
    position = other.position;
    angle = other.angle;
    anchorWidth = other.anchorWidth;
    anchorHeight = other.anchorHeight;
    size = other.size;
    referencePosition = other.referencePosition;
    rotation = other.rotation;
    // The optimiser's rectangle stays with the source label. The copy is drawn at the copied
    // placedPosition until calculateRGDRect gives it a rectangle of its own.
    rectangle = nullptr;
    placedPosition = other.placedPosition;
    text = other.text;
    colour = other.colour;
    hasBackgroundColour = other.hasBackgroundColour;
    backgroundColour = other.backgroundColour;
    centreLines = other.centreLines;
}

// The driver finds hardware buffers by their mesh, so they are removed before drop() may delete
// the mesh.
void Map2D::RGDContent::release() {
    if (videoDriver != nullptr) {
        videoDriver->removeHardwareBuffer(backgroundMesh);
        videoDriver->removeHardwareBuffer(textMesh);
    }
    if (backgroundMesh != nullptr) backgroundMesh->drop();
    if (textMesh != nullptr) textMesh->drop();
    backgroundMesh = textMesh = nullptr;
}

// Enters the label into the optimiser, whose plane is measured in pixels from the reference
// position, with X to the right, Y down and the map already turned. Call it before a run starts:
// during a run no rectangle is added and the label keeps its present place.
void Map2D::RGDContent::calculateRGDRect(ConcurrentRectangleGradientDescent* optimizer, double mapRotation,
                                         const ChartPosition& reference, double metersPerPixel) {
    // Cleared before the early returns, so that a label turned away here does not keep a pointer
    // from before the optimiser was emptied.
    rectangle = nullptr;
    if (optimizer == nullptr || optimizer->isRunning()) return;
    // Kept for backAnnotatePosition, which has to undo exactly this transformation although the
    // aircraft and the track may have moved on by then.
    referencePosition = reference;
    rotation = mapRotation;
    // Without a scale (no view yet) the pixels would be infinite: no rectangle then.
    if (!(metersPerPixel > 0.0) || !std::isfinite(metersPerPixel)) return;
    const irr::core::vector3d<irr::f64> v = ChartPosition2Vector3df64(reference, position, 0.0, 10000.0);
    const double east = v.X, north = v.Z;
    const double r = mapRotation / degreesPerRadian;
    RectangleGradientDescent::Rectangle rect;
    // A point 1000 m east and 500 m north at 50 m per pixel lies at (20, -10) with north up. With
    // a rotation of 90 degrees it lies at (-10, -20), as east is then at the top.
    rect.anchor.X = (east * std::cos(r) - north * std::sin(r)) / metersPerPixel;
    rect.anchor.Y = -(north * std::cos(r) + east * std::sin(r)) / metersPerPixel;
    rect.size = irr::core::dimension2d<double>(size.Width, size.Height);
    // No rotation is added here, unlike for the starting position: the plane is already turned and
    // the angle is relative to its top.
    rect.angle = angle / degreesPerRadian;
    rect.anchorBox = irr::core::dimension2d<double>(anchorWidth, anchorHeight);
    rectangle = optimizer->getRectangleGradientDescent().addRectangle(rect);
}

// Turns the centre of the optimised rectangle back into a chart position by the inverse of
// calculateRGDRect. At 90 degrees and 50 m per pixel, (-10, -20) gives 1000 m east and 500 m north
// again. Without a rectangle placedPosition stays as it was.
void Map2D::RGDContent::backAnnotatePosition(double metersPerPixel) {
    if (rectangle == nullptr) return;
    const irr::core::vector2d<double> c = rectangle->currentRect.getCenter();
    const double r = rotation / degreesPerRadian;
    const double east = (std::cos(-r) * c.X + std::sin(-r) * c.Y) * metersPerPixel;
    const double north = -(c.Y * std::cos(-r) - c.X * std::sin(-r)) * metersPerPixel;
    placedPosition = Vector3df642ChartPosition(referencePosition, irr::core::vector3d<irr::f64>(east, 0.0, north));
}

// ---- Queueing ----

void Map2D::addRGDText(const std::wstring& text, const ChartPosition& anchor, double direction,
                       irr::video::SColor textColour, double boxWidth, double boxHeight, irr::video::SColor* background,
                       bool force, float textScale, bool hasBackground, bool centreLines, float borderFactor) {
    // force lifts only the limit for views that cover a large area. Empty texts and switched-off
    // descriptions still produce no label.
    if (text.empty() || !options.descriptions || (!force && currentDegAreaOverScreenArea > 6.0)) return;
    const double r = getTopTrack();
    FlexibleFont* font = context != nullptr ? context->getFlexibleFont() : nullptr;
    labels.emplace_back(font, text, anchor, direction, textColour, boxWidth, boxHeight, 0.15f,
                        static_cast<float>(0.003 * screenSize), labelTexture, background, metersPerPixel, r,
                        textSize * textScale, hasBackground, centreLines, borderFactor);
    // Done once the record is in the container, because copying a label clears its rectangle
    // pointer.
    labels.back().calculateRGDRect(labelOptimizer, r, aircraftPosition, metersPerPixel);
    labelsDirty = true;
}

// Places the name above the point, as direction 0 is the top of the view. It is not forced, so it
// disappears in wide views. Passing the address of the local colour works because the label copies
// the value.
void Map2D::addUserPointLabel(const std::wstring& name, const ChartPosition& position, double boxSize) {
    irr::video::SColor background(0xFFC8C8C8);
    addRGDText(name, position, 0.0, irr::video::SColor(0xFFC900D0), boxSize, boxSize, &background, false, 1.0f, true,
               false, 1.0f);
}

// Neither the descriptions option nor the area limit is tested here; that choice is left to the
// caller. Only the callback pointer is kept, so the object must live as long as the label is
// queued.
void Map2D::addRGDCallback(IRGDCallback* callback, long index, const ChartPosition& anchor, double direction,
                           double boxWidth, double boxHeight, irr::core::dimension2d<unsigned int> size) {
    const double r = getTopTrack();
    labels.emplace_back(callback, index, anchor, direction, boxWidth, boxHeight, size, metersPerPixel, r);
    labels.back().calculateRGDRect(labelOptimizer, r, aircraftPosition, metersPerPixel);
    labelsDirty = true;
}

// ---- Where a label lands on the screen ----

void Map2D::calcFinalRGDContentRect(const RGDContent& label, irr::core::vector2d<double>& anchor,
                                    irr::core::rect<int>& rect) const {
    const irr::core::vector2d<irr::f32> q =
        calcScreenCoordinatesf32(label.placedPosition.longitude, label.placedPosition.latitude, false);
    double x = q.X, y = q.Y;
    if (viewMode == TRACK_UP) {
        // Turns the point about the middle of the viewport and moves it down by a quarter of the
        // height. The middle of a view 800 pixels high thus lands at 600, leaving more of the map
        // visible ahead.
        const double cx = viewportWidth / 2.0, cy = viewportHeight / 2.0;
        const double tx = topTrackCos * (x - cx) + topTrackSin * (y - cy) + cx;
        const double ty = topTrackCos * (y - cy) - topTrackSin * (x - cx) + cy + viewportHeight / 4.0;
        x = tx;
        y = ty;
    }
    // anchor is the label's centre relative to the viewport, whereas rect is in window
    // coordinates. Callers have to add the viewport's corner to the first only.
    anchor.X = x;
    anchor.Y = y;
    const double w = label.size.Width, h = label.size.Height;
    rect = irr::core::rect<int>(roundHalfAway(viewportX + x - w / 2), roundHalfAway(viewportY + y - h / 2),
                                roundHalfAway(viewportX + x + w / 2), roundHalfAway(viewportY + y + h / 2));
}

// ---- The frame's label step ----

void Map2D::clearLabels() {
    // The run is stopped before its rectangles are removed. The labels go as well, so none is left
    // pointing to a removed rectangle.
    if (labelOptimizer != nullptr) {
        labelOptimizer->abort();
        labelOptimizer->getRectangleGradientDescent().clear();
    }
    labels.clear();
}

void Map2D::renderLabels(const irr::core::rect<int>& rect) {
    // Nothing is drawn or optimised until a pass has queued all its labels.
    if (!passComplete) return;
    const double r = getTopTrack();
    if (std::fabs(Angle180(labelRotation - r)) > 5.0) {
        // Turned too far for the rectangles: build them anew; the run starts next frame.
        if (labelOptimizer != nullptr) {
            // Stopped first, since calculateRGDRect adds no rectangle while a run is active.
            labelOptimizer->abort();
            labelOptimizer->getRectangleGradientDescent().clear();
        }
        for (RGDContent& label : labels) label.calculateRGDRect(labelOptimizer, r, aircraftPosition, metersPerPixel);
        labelsDirty = true;
        // With the rotation noted, the next frame finds no large turn and takes the branch below,
        // which starts the run.
        labelRotation = r;
    } else if (labelsDirty) {
        labelsDirty = false;
        labelRotation = r;
        // Drawn directly, every frame is a new pass with labels queued anew: they stand where they
        // were queued, unoptimised, rather than stopping a run every frame.
        if (labelOptimizer != nullptr && useRTT)
            labelOptimizer->start(400, 3.141592654 / 180.0, 0.01, false, 15.0);
        // Also when the start failed or was left out: the rectangles are taken over as they are.
        labelResultPending = true;
    }
    // Results are taken over once per run, after it has ended. Until then the frames go on drawing
    // the labels at their previous places.
    if (labelResultPending && (labelOptimizer == nullptr || !labelOptimizer->isRunning())) {
        labelResultPending = false;
        for (RGDContent& label : labels) label.backAnnotatePosition(metersPerPixel);
    }

    FlexibleFont* font = context != nullptr ? context->getFlexibleFont() : nullptr;
    float previousFatness = 0.f;
    irr::core::vector2d<irr::f32> fontScale(1.f, 1.f);
    // The font is shared with other users, so its fatness and scale are noted before they are
    // changed. A fatness of 0.5 becomes 0.44 for the labels.
    if (font != nullptr) {
        font->setDefaultBorderSize(0.025f);
        previousFatness = font->getDefaultFatness();
        font->setDefaultFatness(previousFatness * 0.98f - 0.05f);
        font->setDefaultBorderColor(irr::video::SColor(0xff000000));
        fontScale = font->getDefaultScale();
    }
    // The boxes are in window coordinates, so drawing uses the whole screen as viewport and is
    // limited to the map by the clip rectangle passed to each call. The map's viewport is set
    // again at the end.
    if (driver != nullptr)
        driver->setViewPort(irr::core::rect<irr::s32>(0, 0, static_cast<irr::s32>(driver->getScreenSize().Width),
                                                      static_cast<irr::s32>(driver->getScreenSize().Height)));
    for (const RGDContent& label : labels) {
        irr::core::vector2d<double> centre;
        irr::core::rect<int> box;
        calcFinalRGDContentRect(label, centre, box);
        // A label that is partly inside is still drawn and clipped; one that only touches the edge
        // is skipped.
        if (!(box.LowerRightCorner.Y > rect.UpperLeftCorner.Y && box.UpperLeftCorner.Y < rect.LowerRightCorner.Y &&
              box.LowerRightCorner.X > rect.UpperLeftCorner.X && box.UpperLeftCorner.X < rect.LowerRightCorner.X))
            continue;
        if (label.kind == 1) {
            // The callback gets the label, the map and the clip rectangle and does all the drawing
            // itself; no background is drawn for it here.
            if (label.callback != nullptr) label.callback->render(label, this, &rect);
            continue;
        }
        if (label.hasBackground && drawer != nullptr)
            drawer->draw2DMeshBuffer(label.backgroundMesh,
                                     irr::core::vector2d<irr::f32>(static_cast<irr::f32>(viewportX + centre.X),
                                                                   static_cast<irr::f32>(viewportY + centre.Y)),
                                     irr::core::vector2d<irr::f32>(1.f, 1.f), 0.f,
                                     irr::core::vector2d<irr::f32>(0.f, 0.f), &rect);
        // Without a font the background above is still drawn, only the text is left out.
        if (font == nullptr) continue;
        const float s = usableScale(label.scale);
        font->setDefaultBorderSize(0.025f * label.borderFactor);
        // Always computed from the saved fontScale, so the scales of successive labels do not
        // multiply.
        font->setDefaultScale(irr::core::vector2d<irr::f32>(fontScale.X * s, fontScale.Y * s));
        font->drawFontMeshBuffer(*label.textMesh, label.textDimension, box, false, false, &rect);
        // Put back after each label, so that a callback label coming next finds the usual scale
        // and border.
        font->setDefaultScale(fontScale);
        font->setDefaultBorderSize(0.025f);
    }
    if (font != nullptr) {
        // The border is set to zero, not to an earlier value; only the fatness goes back to what
        // was noted above.
        font->setDefaultBorderSize(0.f);
        font->setDefaultFatness(previousFatness);
    }
    if (driver != nullptr) driver->setViewPort(rect);
}
