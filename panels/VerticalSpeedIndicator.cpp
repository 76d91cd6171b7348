/*
 * Shows the filtered vertical speed of the sensor manager as a needle on a compressed scale and as
 * a number. render converts metres per second to feet per minute once, and both needleRotation and
 * valueText start from that figure. The layers go dial, needle, number, frame, flag; the frame has
 * a cache of its own because the changing needle and number lie between it and the dial.
 */
#include "panels/VerticalSpeedIndicator.h"

#include <IGUIFont.h>
#include <IrrlichtDevice.h>

#include <cmath>
#include <cstdio>

#include "core/Context.h"
#include "panels/GaugeDrawing.h"
#include "common/IniFile.h"
#include "sensors/SensorManager.h"
#include "gui/Skin.h"
#include "common/UnitConverter.h"
#include "common/UnitConstants.h"

namespace {
// ln 2 / 1500: 1500 feet per minute deflect the needle by a quarter turn.
constexpr double scaleDecay = 0.00046209812033333334;
}  // namespace

VerticalSpeedIndicator::VerticalSpeedIndicator(Context* context, bool preview)
    : context(context),
      drawer(context->getDrawer()),
      sensorManager(context->sensorManager),
      device(context->getIrrlichtDevice()),
      driver(device->getVideoDriver()),
      preview(preview),
      frame(gauge::loadImage(context, frameImage)),
      // The dial is printed for one unit; a unit change reaches it when the panels are rebuilt.
      dial(gauge::loadImage(context, unitIsMetresPerSecond() ? metricDialImage : dialImage)),
      needle(gauge::loadImage(context, needleImage)),
      dialFace(driver, drawer),
      frameFace(driver, drawer) {}

// Called from the constructor's initialiser list, so it may use context, the first member
// declared, but none of those set after the dial. Without a unit converter the answer is feet per
// minute.
bool VerticalSpeedIndicator::unitIsMetresPerSecond() const {
    return context->unitConverter && context->unitConverter->defaultUnits[units::VERTICAL_SPEED] == 0;
}

// The deflection nears 180 degrees either way and is taken off the 90 of the rest position. At
// 3000 feet per minute it is (1 - 0.25) * 180 = 135, so the needle stands at -45; at -3000 it
// stands at 225.
double VerticalSpeedIndicator::needleRotation(double feetPerMinute) {
    const double deflection = (1.0 - std::exp(-scaleDecay * std::fabs(feetPerMinute))) * 180.0;
    return 90.0 - (feetPerMinute < 0.0 ? -deflection : deflection);
}

std::wstring VerticalSpeedIndicator::valueText(double feetPerMinute, bool metresPerSecond) {
    std::wstring text;
    valueText(feetPerMinute, metresPerSecond, text);
    return text;
}

void VerticalSpeedIndicator::valueText(double feetPerMinute, bool metresPerSecond, std::wstring& out) {
    // 1000 feet per minute are 5.08 metres per second. Infinite and NaN values take this path in
    // either unit, so the rounding below sees finite numbers only.
    if (metresPerSecond || !std::isfinite(feetPerMinute)) {
        gauge::formatValue(feetPerMinute * kMetresPerFoot / 60.0, out);
        return;
    }
    double whole = std::round(feetPerMinute);
    // A slight descent reads 0, not -0.
    if (whole == 0.0) whole = 0.0;
    // The largest double has 309 digits before the point; with a sign and the terminator it still
    // fits.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", whole);
    out.clear();
    // The buffer holds just digits and perhaps a minus sign, so each char can be widened by
    // itself.
    for (const char* c = buffer; *c; ++c) out.push_back(static_cast<wchar_t>(*c));
}

bool VerticalSpeedIndicator::pictureKey(const irr::core::rect<int>& rect, PictureKey& key) {
    key.add(rect);
    key.add(preview);
    // The speed goes in as the manager gives it; render multiplies it by constants, so equal keys
    // mean equal needle positions. The flag on the next line separates a measured 0 from no data.
    key.add(sensorManager ? sensorManager->getFilteredVerticalSpeed() : 0.0);
    key.add(sensorManager && sensorManager->hasCurrentVerticalSpeed());
    key.add(unitIsMetresPerSecond());
    gauge::addLookKey(context, key);
    return true;
}

void VerticalSpeedIndicator::render(irr::core::rect<int> rect) {
    // One metre per second becomes about 197 feet per minute.
    const double v = sensorManager ? sensorManager->getFilteredVerticalSpeed() * kFeetPerMetre * 60.0 : 0.0;
    const bool current = sensorManager && sensorManager->hasCurrentVerticalSpeed();

    gauge::beginSquare(driver, rect);
    dialFace.draw(rect, 0, [&] { gauge::drawCentred(drawer, dial, rect, 0.f); });
    // Without a vertical speed the needle and the number are left out: level would read as one.
    if (current) gauge::drawCentred(drawer, needle, rect, static_cast<irr::f32>(needleRotation(v)));
    gauge::endSquare(driver);

    if (!preview && current) {
        if (irr::gui::IGUIFont* font = gauge::defaultFont(context)) {
            valueText(v, unitIsMetresPerSecond(), text);
            const irr::core::dimension2d<irr::u32> size = font->getDimension(text.c_str());
            const int tw = static_cast<int>(size.Width);
            const int th = static_cast<int>(size.Height);
            // The number is centred three quarters of the way across and halfway down: for a
            // square from x = 100 to 500, mx is 25 + 375 = 400.
            const int mx = static_cast<int>(0.25 * rect.UpperLeftCorner.X + 0.75 * rect.LowerRightCorner.X);
            const int my = static_cast<int>(0.5 * rect.UpperLeftCorner.Y + 0.5 * rect.LowerRightCorner.Y);
            // Right and bottom are built from left and top plus the size, so an odd width such as
            // 61 is not cut by halving: 370 to 431 around 400.
            const irr::core::rect<int> place(mx - tw / 2, my - th / 2, mx - tw / 2 + tw, my - th / 2 + th);
            // A long number must not spill out of the gauge.
            gauge::drawText(font, text, place, irr::video::SColor(0xFFFFFFFF), &rect);
        }
    }

    // The frame goes over the number, in screen coordinates.
    if (gauge::drawsFrame(context)) {
        driver->setViewPort(rect);
        frameFace.draw(rect, 0, [&] { gauge::drawFullSquare(drawer, frame, rect); });
        gauge::endSquare(driver);
    }
    // Comes last so that the flag lies above the frame, and it is drawn in the preview too.
    if (!current) gauge::drawFailureFlag(context, gauge::dialFlagArea(rect), L"VS");
}

bool VerticalSpeedIndicatorFactory::setup(IniFile* ini, std::string section) {
    // There is no form to confirm, so the keys are written at once and the setup counts as
    // accepted.
    gauge::writeSensorKeys(ini, section, 1);
    return true;
}

IPanel* VerticalSpeedIndicatorFactory::Create() {
    IPanel* panel = new VerticalSpeedIndicator(context, false);
    panel->factory = this;
    return panel;
}

void VerticalSpeedIndicatorFactory::renderPreview(irr::core::rect<int> rect) {
    // The true leaves out the number; needle, frame and flag follow the live data as in a normal
    // panel.
    VerticalSpeedIndicator temporary(context, true);
    temporary.render(rect);
}
