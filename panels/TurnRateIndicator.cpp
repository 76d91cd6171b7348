/*
 * Draws a turn gauge from two sensor records, turn rate and acceleration, each of which can be
 * missing on its own. The static readers fetch and check the records, the static maths turns them
 * into a rotation and a shift, and render paints frame and dial first, then ball, then airplane
 * symbol, with failure flags and text last. pictureKey goes through the same readers as render, so
 * both see the same values. The factory carries the text setting from the ini section into new
 * panels.
 */
#include "panels/TurnRateIndicator.h"

#include <IGUIFont.h>
#include <IrrlichtDevice.h>

#include <cmath>

#include "fusion/Acceleration_Data.h"
#include "core/Context.h"
#include "panels/GaugeDrawing.h"
#include "fusion/ISensor.h"
#include "common/IniFile.h"
#include "sensors/SensorManager.h"
#include "fusion/TurnRate_Data.h"

namespace {
// ln(9/7) / 3: the standard rate of 3 degrees per second banks the symbol by 20 degrees.
constexpr double bankDecay = 0.08377147609363535;
// A lateral share of 0.4 moves the ball about half of ballTravel, because exp(-1.732875 * 0.4) is
// about 0.5.
constexpr double ballDecay = 1.732875;
constexpr double ballTravel = 0.3359;

// The inclinometer tube on the dial picture, in its 512 pixels: left, top, right, bottom.
constexpr float tube[4] = {60.f, 364.f, 452.f, 416.f};
// The tube's pixel positions are divided by this to become shares of the dial, so a dial picture
// of another size needs new values in both constants.
constexpr float dialPixels = 512.f;

}  // namespace

// Members are initialised in the order the class declares them: device has to stay ahead of
// driver, and driver and drawer ahead of dialFace, which is built from them. The sensor manager
// pointer is copied once here, so a manager set in the context later does not reach this panel.
TurnRateIndicator::TurnRateIndicator(Context* context, bool drawText)
    : context(context),
      drawer(context->getDrawer()),
      sensorManager(context->sensorManager),
      device(context->getIrrlichtDevice()),
      driver(device->getVideoDriver()),
      drawText(drawText),
      frame(gauge::loadImage(context, frameImage)),
      dial(gauge::loadImage(context, dialImage)),
      plane(gauge::loadImage(context, planeImage)),
      ball(gauge::loadImage(context, ballImage)),
      dialFace(driver, drawer) {}

bool TurnRateIndicator::readTurnRate(SensorManager* sensors, double& rate) {
    // Cleared first so that pictureKey can add the rate without looking at the result.
    rate = 0.0;
    const auto* record = gauge::currentRecord<TurnRate_Data>(sensors, ISensorData::TURN_RATE);
    // A broken value counts as no value: the symbol must not show a bank nobody measured.
    if (!record || !std::isfinite(record->turnRate)) return false;
    rate = record->turnRate;
    return true;
}

bool TurnRateIndicator::readLateral(SensorManager* sensors, double& lateral) {
    lateral = 0.0;
    const auto* record = gauge::currentRecord<Acceleration_Data>(sensors, ISensorData::ACCELERATION);
    if (!record) return false;
    const double length = std::sqrt(record->x * record->x + record->y * record->y + record->z * record->z);
    // Dividing by the length makes the share independent of the record's unit: (3, 0, 4) has
    // length 5 and gives 0.6. A zero vector skips the division, as 0 / 0 would be NaN.
    const double value = length == 0.0 ? record->x : record->x / length;
    // A NaN in y or z gets here too, since it passes through length into value.
    if (!std::isfinite(value)) return false;
    lateral = value;
    return true;
}

// The exponential keeps small rates easy to read and squeezes large ones: 3 degrees per second
// leave 90 * 7/9 = 70, so the bank is 20, while 6 leave 90 * 49/81 and give about 35.6 instead of
// 40. The sign is turned at the end because a positive rotation runs counter-clockwise.
double TurnRateIndicator::bankAngle(double rate) {
    const double bank = 90.0 - 90.0 * std::exp(-bankDecay * std::fabs(rate));
    return rate > 0.0 ? -bank : bank;
}

// Works on the magnitude and restores the sign afterwards, so left and right mirror each other.
// For 0.4 the result is about 0.168, which is 67 pixels in a square 400 wide.
double TurnRateIndicator::ballOffset(double lateral) {
    const double offset = (1.0 - std::exp(-ballDecay * std::fabs(lateral))) * ballTravel;
    return lateral < 0.0 ? -offset : offset;
}

std::wstring TurnRateIndicator::rateText(double rate) {
    std::wstring text;
    rateText(rate, text);
    return text;
}

// render calls this form with its text member; the form above builds a new string for callers that
// want one.
void TurnRateIndicator::rateText(double rate, std::wstring& out) {
    gauge::formatValue(rate, out);
    out.append(L" \u00B0/s");
}

irr::core::rect<int> TurnRateIndicator::ballFlagArea(const irr::core::rect<int>& square) {
    const int w = square.getWidth();
    const int h = square.getHeight();
    // The dial size is cut to whole pixels before the tube is scaled, so the flag follows the size
    // in pixels and not the exact fraction.
    const float dw = static_cast<float>(static_cast<int>(gauge::dialFraction * static_cast<float>(w)));
    const float dh = static_cast<float>(static_cast<int>(gauge::dialFraction * static_cast<float>(h)));
    // The dial's upper-left corner, as drawCentred places it.
    const float x = static_cast<float>(square.UpperLeftCorner.X + static_cast<int>(0.5 * w)) - 0.5f * dw;
    const float y = static_cast<float>(square.UpperLeftCorner.Y + static_cast<int>(0.5 * h)) - 0.5f * dh;
    return irr::core::rect<int>(static_cast<int>(x + tube[0] / dialPixels * dw),
                                static_cast<int>(y + tube[1] / dialPixels * dh),
                                static_cast<int>(x + tube[2] / dialPixels * dw),
                                static_cast<int>(y + tube[3] / dialPixels * dh));
}

// Holds the readings and settings that render uses. The two result flags are needed beside the
// values: a missing rate and a measured rate of 0 both add 0.0, yet one shows a flag and the other
// a level symbol. A new input to render belongs here too.
bool TurnRateIndicator::pictureKey(const irr::core::rect<int>& rect, PictureKey& key) {
    double rate = 0.0;
    double lateral = 0.0;
    key.add(rect);
    key.add(readTurnRate(sensorManager, rate));
    key.add(rate);
    key.add(readLateral(sensorManager, lateral));
    key.add(lateral);
    key.add(drawText);
    gauge::addLookKey(context, key);
    return true;
}

void TurnRateIndicator::render(irr::core::rect<int> rect) {
    double rate = 0.0;
    const bool hasRate = readTurnRate(sensorManager, rate);
    double lateral = 0.0;
    const bool hasBall = readLateral(sensorManager, lateral);

    gauge::beginSquare(driver, rect);
    const int w = rect.getWidth();
    const int h = rect.getHeight();
    // The dial covers the middle of the frame, so the frame goes first.
    dialFace.draw(rect, gauge::drawsFrame(context), [&] {
        gauge::drawFrame(context, frame, rect);
        gauge::drawCentred(drawer, dial, rect, 0.f);
    });
    if (hasBall) {
        // Cutting to whole pixels rounds toward zero, so equal pushes to either side give equal
        // shifts.
        const float dx = static_cast<float>(static_cast<int>(w * ballOffset(lateral)));
        gauge::drawCentred(drawer, ball, rect, 0.f, gauge::dialFraction, irr::core::vector2d<irr::f32>(dx, 0.f));
    }
    // Without a rate the symbol is left out: standing level it would read as no turn.
    if (hasRate) gauge::drawCentred(drawer, plane, rect, static_cast<irr::f32>(bankAngle(rate)));
    gauge::endSquare(driver);
    // The flags come after endSquare because their areas are in screen coordinates, and after the
    // symbols so that they lie on top.
    if (!hasRate) gauge::drawFailureFlag(context, gauge::dialFlagArea(rect), L"TRN");
    if (!hasBall) gauge::drawFailureFlag(context, ballFlagArea(rect), L"SLIP");

    if (!drawText || !hasRate) return;
    irr::gui::IGUIFont* font = gauge::defaultFont(context);
    if (!font) return;
    rateText(rate, text);
    const irr::core::dimension2d<irr::u32> size = font->getDimension(text.c_str());
    const int tw = static_cast<int>(size.Width);
    const int th = static_cast<int>(size.Height);
    // Centred across the gauge with its top a quarter of the way down: in a 400-pixel square at
    // (100, 50), a text 60 wide starts at x = 100 + 200 - 30 = 270 and y = 150.
    const int left = static_cast<int>(rect.UpperLeftCorner.X + 0.5 * w - 0.5 * tw);
    const int top = static_cast<int>(0.25 * h + rect.UpperLeftCorner.Y);
    gauge::drawCentredText(font, text, irr::core::rect<int>(left, top, left + tw, top + th));
}

void TurnRateIndicatorFactory::loadSetupFromIni(IniFile* ini, std::string section) {
    // A null ini switches the text off, although a factory that has loaded nothing starts with it
    // on.
    drawText = ini && getFromIniSection(ini->getSection(section), "DrawText?", false);
}

bool TurnRateIndicatorFactory::setup(IniFile* ini, std::string section) {
    // The four arrays run in parallel and the 1 passed below is their length, so a further setting
    // extends each array and that count.
    std::string keys[] = {"DrawText?"};
    std::string labels[] = {"Draw turnrate text"};
    std::string defaults[] = {"1"};
    CommonIniEditor::ValueType types[] = {CommonIniEditor::BOOLEAN};
    const bool confirmed = gauge::runSettingsForm(context, ini, section, 1, keys, labels, defaults, types);
    if (confirmed) gauge::writeSensorKeys(ini, section, 2);
    return confirmed;
}

IPanel* TurnRateIndicatorFactory::Create() {
    // The factory keeps no pointer to the panel, so ownership passes to the caller. The panel
    // points back to the factory.
    IPanel* panel = new TurnRateIndicator(context, drawText);
    panel->factory = this;
    return panel;
}

void TurnRateIndicatorFactory::renderPreview(irr::core::rect<int> rect) {
    // The preview goes through the normal render with live readings, so it shows the failure flags
    // as well when data is missing.
    TurnRateIndicator preview(context, false);
    preview.render(rect);
}
