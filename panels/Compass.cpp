/*
 * Draws a compass card turned by the track from the sensor manager, with one bug the user places
 * and another for the guided procedure's bearing. pictureKey gathers what the picture depends on,
 * so that a kept picture can be told from an outdated one. Both it and render refresh track and
 * tapArea, which processEvent needs to turn a touch into bugOffset. That offset is measured
 * against the card, and keepRunTimeState and restoreRunTimeState carry it over through an ini
 * section.
 */
#include "panels/Compass.h"

#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/Context.h"
#include "gui/Drawer2D.h"
#include "panels/GaugeDrawing.h"
#include "procedures/IProcedure.h"
#include "common/IniFile.h"
#include "procedures/ProcedureManager.h"
#include "sensors/SensorManager.h"
#include "gui/Skin.h"

namespace {
const irr::video::SColor headingBugColour(0xFFFF8600);
const irr::video::SColor bearingBugColour(0xFFFF50FF);
const irr::video::SColor compassWhite(0xFFFFFFFF);
}  // namespace

Compass::Compass(Context* context)
    : context(context),
      drawer(context->getDrawer()),
      sensorManager(context->sensorManager),
      device(context->getIrrlichtDevice()),
      driver(device->getVideoDriver()),
      bezelBack(gauge::loadImage(context, "media/gauge_back_back.png")),
      frame(gauge::loadImage(context, "media/gauge_back_alpha.png")),
      card(gauge::loadImage(context, "media/comp_bg.png")),
      bug(gauge::loadImage(context, "media/comp_bug.png")),
      plane(gauge::loadImage(context, "media/comp_plane.png")),
      bezelFace(driver, drawer),
      tintColor(context->skin ? context->skin->getColor(std::string("bg")) : compassWhite),
      outlineColor(context->skin ? context->skin->getColor(irr::gui::EGDC_BUTTON_TEXT) : compassWhite) {}

// A null pointer switches that part off but leaves its stored colour as it was.
void Compass::setStyle(const irr::video::SColor* tintColour, const irr::video::SColor* outlineColour) {
    tint = tintColour != nullptr;
    if (tintColour) tintColor = *tintColour;
    outline = outlineColour != nullptr;
    if (outlineColour) outlineColor = *outlineColour;
}

void Compass::setStyle(irr::video::SColor tintColour, irr::video::SColor outlineColour) {
    setStyle(&tintColour, &outlineColour);
}

bool Compass::pictureKey(const irr::core::rect<int>& rect, PictureKey& key) {
    // The outline is drawn on the rectangle's far edges, just outside it.
    if (outline) return false;
    // What render keeps for the taps, also while the picture is kept.
    tapArea = rect;
    if (SensorManager* sensors = context->sensorManager) track = sensors->getDesiredTrack();
    const bool current = gauge::hasSource(context->sensorManager, ISensorData::HEADING);
    key.add(rect);
    // The key has to follow render: a value that changes the drawing but is not added here would
    // leave an outdated picture on the screen. The bearing counts only while its bug is drawn, so
    // its flag goes in first.
    key.add(current);
    key.add(track);
    key.add(bugOffset);
    ProcedureManager* procedures = context->procedureManager;
    IProcedure* procedure = procedures ? procedures->getGuidedProcedure() : nullptr;
    const bool bearing = current && procedure && procedure != procedures->getNullProcedure();
    key.add(bearing);
    if (bearing) key.add(procedure->getDesiredBearing(context->sensorManager));
    key.add(tint);
    key.add(tintColor.color);
    gauge::addLookKey(context, key);
    return true;
}

void Compass::render(irr::core::rect<int> rect) {
    tapArea = rect;
    if (SensorManager* sensors = context->sensorManager) track = sensors->getDesiredTrack();
    const bool current = gauge::hasSource(context->sensorManager, ISensorData::HEADING);
    const irr::f32 cardRotation = static_cast<irr::f32>(track);

    gauge::beginSquare(driver, rect);
    // Without a heading the card and the bugs on it are left out: north up would read as a
    // heading.
    if (current) gauge::drawCentred(drawer, card, rect, cardRotation);
    gauge::drawCentred(drawer, plane, rect, 0.f);

    if (current) {
        if (drawer) drawer->setColor(headingBugColour);
        gauge::drawCentred(drawer, bug, rect, static_cast<irr::f32>(track + bugOffset));

        ProcedureManager* procedures = context->procedureManager;
        IProcedure* procedure = procedures ? procedures->getGuidedProcedure() : nullptr;
        // With no procedure guiding, the manager may hand out its null procedure object instead of
        // a null pointer, so both are tested before a bearing is asked for.
        if (procedure && procedure != procedures->getNullProcedure()) {
            const double bearing = procedure->getDesiredBearing(context->sensorManager);
            if (drawer) drawer->setColor(bearingBugColour);
            gauge::drawCentred(drawer, bug, rect, static_cast<irr::f32>(track - bearing));
        }
    }

    // The bugs leave their own colour set in the drawer; without this reset it would carry over to
    // what is drawn next.
    if (drawer) drawer->setColor(compassWhite);
    const bool withFrame = gauge::drawsFrame(context);
    if (tint || withFrame) {
        // Packs what the bezel's look depends on into one number: the tint colour in the low 32
        // bits, the tint flag in bit 32 and the frame flag in bit 33. Opaque red with a frame
        // gives 0x3FFFF0000. With the tint off the colour counts as 0, so a leftover tintColor
        // makes no difference. The flags are widened before the shift, which would overflow an
        // int.
        const std::uint64_t look = (tint ? tintColor.color : 0u) | static_cast<std::uint64_t>(tint) << 32 |
                                   static_cast<std::uint64_t>(withFrame) << 33;
        bezelFace.draw(rect, look, [&] {
            if (tint) {
                if (drawer) drawer->setColor(tintColor);
                gauge::drawFullSquare(drawer, bezelBack, rect);
            }
            if (drawer) drawer->setColor(compassWhite);
            gauge::drawFrame(context, frame, rect);
        });
    }
    gauge::endSquare(driver);

    if (!current) gauge::drawFailureFlag(context, gauge::dialFlagArea(rect), L"HDG");
    if (outline) driver->draw2DRectangleOutline(rect, outlineColor);
}

// Degrees counted anticlockwise from the right, from 0 to below 360. Screen y grows downwards,
// hence -dy: (10, -10) gives 45, and (-10, 10) gives -135, lifted to 225. A tap on the exact
// centre gives 0.
double Compass::tapDirection(int dx, int dy) {
    if (dy == 0) return dx < 0 ? 180.0 : 0.0;
    if (dx == 0) return dy < 0 ? 90.0 : 270.0;
    double degrees = std::atan2(static_cast<double>(-dy), static_cast<double>(dx)) * 180.0 / M_PI;
    if (degrees < 0.0) degrees += 360.0;
    return degrees;
}

bool Compass::processEvent(irr::SEvent event) {
    if (event.EventType != irr::EET_MOUSE_INPUT_EVENT) return true;
    const irr::SEvent::SMouseInput& mouse = event.MouseInput;
    const bool release = mouse.Event == irr::EMIE_LMOUSE_LEFT_UP;
    // Movement with the left button held counts like a release, so the bug follows the finger. The
    // press itself is passed on.
    const bool drag = mouse.Event == irr::EMIE_MOUSE_MOVED && (mouse.ButtonStates & irr::EMBSM_LEFT) != 0;
    if (!release && !drag) return true;
    const bool inside = mouse.X >= tapArea.UpperLeftCorner.X && mouse.X <= tapArea.LowerRightCorner.X &&
                        mouse.Y >= tapArea.UpperLeftCorner.Y && mouse.Y <= tapArea.LowerRightCorner.Y;
    // Before the first frame the area is empty and must not swallow a tap at the screen's corner.
    if (!inside || tapArea.getWidth() <= 0 || tapArea.getHeight() <= 0) return true;
    const int cx = (tapArea.UpperLeftCorner.X + tapArea.LowerRightCorner.X) / 2;
    const int cy = (tapArea.UpperLeftCorner.Y + tapArea.LowerRightCorner.Y) / 2;
    // The 90 moves the zero direction from the right to the top, and taking off track ties the bug
    // to the card. At track 90 a tap straight up gives 90 - 90 - 90 = -90, which render draws at
    // 90 - 90 = 0; at track 100 the bug has turned by 10, just as the card has.
    bugOffset = tapDirection(mouse.X - cx, mouse.Y - cy) - 90.0 - track;
    return false;
}

// 17 significant digits bring a double back exactly, so repeated saving and restoring does not
// shift the bug.
void Compass::keepRunTimeState(IniFile* scratch, const std::string& section) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", bugOffset);
    scratch->set(section, "headingBug", text);
}

void Compass::restoreRunTimeState(IniFile* scratch, const std::string& section) {
    const std::string& text = scratch->get(section, "headingBug");
    if (text.empty()) return;
    const double offset = std::strtod(text.c_str(), nullptr);
    // A stored infinity or NaN is refused, as it would spoil each rotation computed from the
    // offset.
    if (std::isfinite(offset)) bugOffset = offset;
}

bool CompassFactory::setup(IniFile* ini, std::string section) {
    gauge::writeSensorKeys(ini, section, 1);
    return true;
}

IPanel* CompassFactory::Create() {
    Compass* panel = new Compass(context);
    panel->factory = this;
    return panel;
}

// Draws a temporary compass, so the preview shares no bug position with the placed panels.
void CompassFactory::renderPreview(irr::core::rect<int> rect) {
    Compass preview(context);
    preview.render(rect);
}
