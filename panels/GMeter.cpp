/*
 * Reads the load factor fresh in every frame and draws it as a rotated needle between a dial image
 * and a frame image, with the number on top. The images are placed inside the square viewport that
 * gauge::beginSquare sets, while the number and the failure flag use screen coordinates and so
 * come after gauge::endSquare. The factory's preview takes the same path through a temporary panel
 * that leaves out the number.
 */
#include "panels/GMeter.h"

#include <IGUIFont.h>
#include <IrrlichtDevice.h>

#include <cmath>

#include "fusion/Acceleration_Data.h"
#include "core/Context.h"
#include "panels/GaugeDrawing.h"
#include "fusion/ISensor.h"
#include "common/IniFile.h"
#include "common/UnitConstants.h"
#include "sensors/SensorManager.h"

// Members are initialised in the order of their declaration, so device has to stay declared before
// driver, which is read from it.
GMeter::GMeter(Context* context, bool preview)
    : context(context),
      drawer(context->getDrawer()),
      sensorManager(context->sensorManager),
      device(context->getIrrlichtDevice()),
      driver(device->getVideoDriver()),
      preview(preview),
      dial(gauge::loadImage(context, dialImage)),
      needle(gauge::loadImage(context, needleImage)),
      frame(gauge::loadImage(context, frameImage)) {}

bool GMeter::readLoadFactor(SensorManager* sensors, double& loadFactor) {
    loadFactor = 0.0;
    const auto* record = gauge::currentRecord<Acceleration_Data>(sensors, ISensorData::ACCELERATION);
    if (!record) return false;
    const double n = -record->y / kGravity;
    // A broken value counts as none rather than a needle at an arbitrary place.
    if (!std::isfinite(n)) return false;
    loadFactor = n;
    return true;
}

// At 2 g the result is 90 - 54 = 36, at -1 g it is 117. At 5 g the exponential takes off 45
// degrees, so both pieces give -45 and the needle does not jump.
double GMeter::needleRotation(double loadFactor) {
    const double magnitude = std::fabs(loadFactor);
    if (magnitude < 5.0) return 90.0 - 27.0 * loadFactor;
    // Meets the linear piece at 5 g (135 degrees).
    const double deflection = 180.0 - 903.8492 * std::exp(-0.6 * magnitude);
    return 90.0 - (loadFactor < 0.0 ? -deflection : deflection);
}

void GMeter::render(irr::core::rect<int> rect) {
    double n = 0.0;
    const bool current = readLoadFactor(sensorManager, n);

    gauge::beginSquare(driver, rect);
    gauge::drawCentred(drawer, dial, rect, 0.f);
    // Without a load factor the needle and the number are left out.
    if (current) gauge::drawCentred(drawer, needle, rect, static_cast<irr::f32>(needleRotation(n)));
    gauge::drawFrame(context, frame, rect);
    gauge::endSquare(driver);

    if (!current) gauge::drawFailureFlag(context, gauge::dialFlagArea(rect), L"G");
    if (preview || !current) return;
    irr::gui::IGUIFont* font = gauge::defaultFont(context);
    if (!font) return;
    // The top edge lies a quarter down, so the number is centred at 62.5 % of the height: at 250
    // in a square from 0 to 400.
    const irr::core::rect<int> place(rect.UpperLeftCorner.X,
                                     static_cast<int>(0.75 * rect.UpperLeftCorner.Y + 0.25 * rect.LowerRightCorner.Y),
                                     rect.LowerRightCorner.X, rect.LowerRightCorner.Y);
    gauge::drawCentredText(font, gauge::formatValue(n), place);
}

bool GMeterFactory::setup(IniFile* ini, std::string section) {
    gauge::writeSensorKeys(ini, section, 0);
    return true;
}

IPanel* GMeterFactory::Create() {
    IPanel* panel = new GMeter(context, false);
    panel->factory = this;
    return panel;
}

void GMeterFactory::renderPreview(irr::core::rect<int> rect) {
    GMeter temporary(context, true);
    temporary.render(rect);
}
