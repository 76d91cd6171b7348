#include "panels/AttitudeIndicator.h"

#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <cmath>

#include "fusion/Attitude_Data.h"
#include "core/Context.h"
#include "gui/Drawer2D.h"
#include "panels/GaugeDrawing.h"
#include "common/IniFile.h"
#include "sensors/SensorManager.h"
#include "gui/Skin.h"
#include "common/flightMath.h"
#include "common/mathUtils.h"

AttitudeIndicator::AttitudeIndicator(Context* context)
    : context(context),
      drawer(context->getDrawer()),
      sensorManager(context->sensorManager),
      device(context->getIrrlichtDevice()),
      driver(device->getVideoDriver()),
      bezelBack(gauge::loadImage(context, "media/gauge_back_back.png")),
      frame(gauge::loadImage(context, "media/gauge_back_alpha.png")),
      background(gauge::loadImage(context, backgroundImage)),
      pitchLayer(gauge::loadImage(context, pitchImage)),
      overlay(gauge::loadImage(context, overlayImage)),
      top(gauge::loadImage(context, topImage)),
      bezelFace(driver, drawer),
      mainColor(context->skin ? context->skin->getBackgroundColor() : Skin::bgColor[Skin::MODERN_DARK]),
      outlineColor(context->skin ? context->skin->getColor(irr::gui::EGDC_BUTTON_TEXT)
                                 : irr::video::SColor(0xFFFFFFFF)) {}

void AttitudeIndicator::setStyle(irr::video::SColor main, const irr::video::SColor* outlineColour) {
    mainColor = main;
    outline = outlineColour != nullptr;
    if (outlineColour) outlineColor = *outlineColour;
}

void AttitudeIndicator::setStyle(irr::video::SColor main, irr::video::SColor outlineColour) {
    setStyle(main, &outlineColour);
}

bool AttitudeIndicator::readAttitude(SensorManager* sensors, double& pitch, double& roll) {
    pitch = 0.0;
    roll = 0.0;
    const auto* record = gauge::currentRecord<Attitude_Data>(sensors, ISensorData::ATTITUDE);
    if (!record) return false;
    const Matrix3x3 orientation = record->orientation;
    const irr::core::vector3d<double> f = orientation.getForwardVector();
    const irr::core::vector3d<double> u = orientation.getUpVector();
    const irr::core::vector3df forward(static_cast<float>(f.X), static_cast<float>(f.Y), static_cast<float>(f.Z));
    const irr::core::vector3df up(static_cast<float>(u.X), static_cast<float>(u.Y), static_cast<float>(u.Z));
    const double p = Latitudinize(CalcIndicatedPitch(forward, up));
    const double r = CalcIndicatedRoll(forward, up);
    // A degenerate matrix must not throw the layers off screen.
    if (!std::isfinite(p) || !std::isfinite(r)) return false;
    pitch = p;
    roll = r;
    return true;
}

bool AttitudeIndicator::pictureKey(const irr::core::rect<int>& rect, PictureKey& key) {
    // The outline is drawn on the rectangle's far edges, just outside it.
    if (outline) return false;
    double pitch = 0.0;
    double roll = 0.0;
    key.add(rect);
    key.add(readAttitude(context->sensorManager, pitch, roll));
    key.add(pitch);
    key.add(roll);
    key.add(mainColor.color);
    gauge::addLookKey(context, key);
    return true;
}

void AttitudeIndicator::render(irr::core::rect<int> rect) {
    double pitch = 0.0;
    double roll = 0.0;
    const bool current = readAttitude(context->sensorManager, pitch, roll);
    const irr::f32 rotation = static_cast<irr::f32>(roll);

    gauge::beginSquare(driver, rect);
    const int w = rect.getWidth();
    const int h = rect.getHeight();
    const int cx = static_cast<int>(0.5 * w);
    const int cy = static_cast<int>(0.5 * h);
    const int dw = static_cast<int>(gauge::dialFraction * static_cast<float>(w));
    const int dh = static_cast<int>(gauge::dialFraction * static_cast<float>(h));

    // Without an attitude no horizon is drawn: a level one would read as wings level.
    if (current) {
        gauge::drawCentred(drawer, background, rect, rotation);

        const int lw = static_cast<int>(0.76 * dw);
        const int lh = static_cast<int>(0.76 * dh);
        const double rollRad = roll * M_PI / 180.0;
        const double shift = pitch / 90.0 * lh;
        const int px = static_cast<int>(cx + shift * std::sin(rollRad));
        const int py = static_cast<int>(cy + shift * std::cos(rollRad));
        gauge::drawImage(drawer, pitchLayer,
                         irr::core::vector2d<irr::f32>(static_cast<irr::f32>(px), static_cast<irr::f32>(py)),
                         irr::core::dimension2d<irr::f32>(static_cast<irr::f32>(lw), static_cast<irr::f32>(lh)),
                         rotation, irr::core::vector2d<irr::f32>(0.5f, 0.5f));

        gauge::drawCentred(drawer, overlay, rect, rotation);
    }

    const std::uint64_t look = mainColor.color | static_cast<std::uint64_t>(gauge::drawsFrame(context)) << 32;
    bezelFace.draw(rect, look, [&] {
        if (drawer) drawer->setColor(mainColor);
        gauge::drawFullSquare(drawer, bezelBack, rect);
        if (drawer) drawer->setColor(irr::video::SColor(0xFFFFFFFF));
        gauge::drawFrame(context, frame, rect);
        gauge::drawCentred(drawer, top, rect, 0.f, 1.f);
    });
    gauge::endSquare(driver);

    if (!current) gauge::drawFailureFlag(context, gauge::dialFlagArea(rect), L"ATT");
    if (outline) driver->draw2DRectangleOutline(rect, outlineColor);
}

bool AttitudeIndicatorFactory::setup(IniFile* ini, std::string section) {
    gauge::writeSensorKeys(ini, section, 1);
    return true;
}

IPanel* AttitudeIndicatorFactory::Create() {
    AttitudeIndicator* panel = new AttitudeIndicator(context);
    panel->factory = this;
    return panel;
}

void AttitudeIndicatorFactory::renderPreview(irr::core::rect<int> rect) {
    AttitudeIndicator preview(context);
    preview.render(rect);
}
