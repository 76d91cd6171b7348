#include "common/mathUtils.h"
#include "panels/BatteryPanel.h"

#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "gui/CMBox.h"
#include "core/Context.h"
#include "gui/Drawer2D.h"
#include "panels/GaugeDrawing.h"
#include "core/IKnobSettings.h"
#include "core/IniEditor.h"
#include "common/IniFile.h"
#include "sensors/SensorManager.h"
#include "gui/Skin.h"
#include "common/StringHelpers.h"
#include "common/TextHelpers.h"
#include "common/flightMath.h"
#include "common/timing.h"

using irr::core::dimension2d;
using irr::core::rect;
using irr::core::vector2d;
using irr::video::SColor;

namespace {

const SColor white(0xFFFFFFFF);
// Width : height of the battery pictures (512 x 238).
constexpr float pictureRatio = 2.1512606f;

// Levels come from outside (the power-supply files, sensors): keep the drawing inside the
// battery whatever they say.
double clampLevel(double v) {
    if (!(v > 0.0)) return 0.0;
    return v > 1.0 ? 1.0 : v;
}

// Whole hours or minutes of an estimate, kept inside int.
int wholePart(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::max(static_cast<double>(INT_MIN), std::min(static_cast<double>(INT_MAX), v)));
}

void drawAt(Drawer2D* drawer, irr::video::ITexture* texture, float x, float y, float w, float h) {
    gauge::drawImage(drawer, texture, vector2d<irr::f32>(x, y), dimension2d<irr::f32>(w, h), 0.f,
                     vector2d<irr::f32>(0.f, 0.f));
}

void drawInto(Drawer2D* drawer, irr::video::ITexture* texture, const rect<int>& r) {
    drawAt(drawer, texture, static_cast<float>(r.UpperLeftCorner.X), static_cast<float>(r.UpperLeftCorner.Y),
           static_cast<float>(r.getWidth()), static_cast<float>(r.getHeight()));
}

// Texture corners 0 upper-left, 1 upper-right, 2 lower-left, 3 lower-right.
void setTexturePart(Drawer2D* drawer, float u0, float u1, float v0, float v1) {
    const vector2d<irr::f32> tc[4] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
    drawer->setTextureCoordinates(tc);
}

SColor warningColour(ISensor::WarningLevel level) {
    switch (level) {
        case ISensor::GOOD:
            return SColor(0xFF00FF00);
        case ISensor::MAYBE_WRONG:
            return SColor(0xFFFFFF00);
        default:
            return SColor(0xFFFF0000);
    }
}

}  // namespace

const ColorStep BatteryPanel::colourSteps[3] = {
    {SColor(0xFFFF0000), 0.2f}, {SColor(0xFFFFFF00), 0.5f}, {SColor(0xFF00FF00), 1.0f}};

BatteryPanel::BatteryPanel(Context* context, bool fillBackground)
    : context(context),
      device(context->getIrrlichtDevice()),
      driver(device->getVideoDriver()),
      drawer(context->getDrawer()),
      fillBackground(fillBackground),
      tapArea(0, 0, 0, 0),
      chargingPicture(gauge::loadImage(context, "media/battery2Charging.png")),
      fillPicture(gauge::loadImage(context, "media/battery2Color.png")),
      glossPicture(gauge::loadImage(context, "media/battery2Light.png")),
      bodyPicture(gauge::loadImage(context, "media/battery2Shadow.png")),
      unknownSymbol(gauge::loadImage(context, "media/battery2Unknown.png")),
      modernOutline(gauge::loadImage(context, "media/battery_empty.png")),
      modernCharging(gauge::loadImage(context, "media/battery_lightning.png")) {}

SColor BatteryPanel::pictureFillColour(double fill) {
    const auto channel = [](double v) { return static_cast<irr::u32>(std::clamp(roundHalfAway(v), 0, 255)); };
    if (!std::isfinite(fill)) fill = 0.0;
    return SColor(255, channel((0.8 - fill) * 850.0), channel((fill - 0.2) * 850.0), 0);
}

rect<int> BatteryPanel::pictureBatteryRect(const rect<int>& panel) {
    rect<int> r = panel;
    const int dx = r.getWidth() / 50;
    const int dy = r.getHeight() / 10;
    r.UpperLeftCorner.X += dx;
    r.LowerRightCorner.X -= dx;
    r.UpperLeftCorner.Y += dy;
    r.LowerRightCorner.Y -= dy;
    return makeXic(r, pictureRatio);
}

rect<int> BatteryPanel::modernBatteryRect(const rect<int>& panel) {
    rect<int> shrunk = panel;
    const int dx = shrunk.getWidth() / 50;
    const int dy = shrunk.getHeight() / 5;
    shrunk.UpperLeftCorner.X += dx;
    shrunk.LowerRightCorner.X -= dx;
    shrunk.UpperLeftCorner.Y += dy;
    shrunk.LowerRightCorner.Y -= dy;
    // Left-aligned in the panel, so the bars line up with what stands left of it.
    const rect<int> centred = makeXic(shrunk, pictureRatio);
    const rect<int> working(shrunk.UpperLeftCorner.X, centred.UpperLeftCorner.Y,
                            shrunk.UpperLeftCorner.X + centred.getWidth(), centred.LowerRightCorner.Y);
    return makeXic(working, 2.0f);
}

std::vector<BatteryPanel::Bar> BatteryPanel::modernBars(const rect<int>& battery, const std::vector<float>& levels,
                                                        const std::vector<ISensor::WarningLevel>& warnings) {
    std::vector<Bar> bars;
    modernBars(battery, levels, warnings, bars);
    return bars;
}

void BatteryPanel::modernBars(const rect<int>& battery, const std::vector<float>& levels,
                              const std::vector<ISensor::WarningLevel>& warnings, std::vector<Bar>& bars) {
    bars.clear();
    if (levels.empty()) return;
    const int x1 = battery.UpperLeftCorner.X;
    const int y1 = battery.UpperLeftCorner.Y;
    const int w = battery.getWidth();
    const int h = battery.getHeight();
    const int top = (h * 55) / 256;
    const int span = (h * 192) / 256 - top;
    const double n = static_cast<double>(levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const double v = clampLevel(levels[i]);
        SColor colour = interpolateColor(colourSteps, static_cast<float>(v));
        if (i < warnings.size()) colour = warningColour(warnings[i]);
        const rect<int> area(x1 + (w * 92) / 512, static_cast<int>(static_cast<double>(i) * span / n + y1 + top),
                             static_cast<int>((v * 296.0 + 92.0) * w / 512.0 + x1),
                             static_cast<int>(static_cast<double>(i + 1) * span / n + y1 + top));
        bars.push_back(Bar{area, colour});
    }
}

std::wstring BatteryPanel::statusText(int state, double fill, const double* rate, double ageMinutes) {
    std::string text = "Battery Status: ";
    if (state != 0) {
        text += std::to_string(wholePart(fill * 100.0 + 0.5)) + "%\n";
        text += state == 1 ? "not charging" : "charging";
        text += "\n";
    } else {
        text += "unknown";
    }
    if (rate) {
        const double s = *rate;
        const double f = clampLevel(fill);
        text += "\nLast measurement (" + roundToString<char>(ageMinutes, 2) + " minutes ago):\n";
        if (s - 0.000001 > 0) {
            const double hours = (1.0 - f) / s / 60.0 / 60.0;
            text += "Charging with: " + convertToString<double>(100.0 * s) + " % per second\n";
            text += "Time until fully charged: " + std::to_string(wholePart(hours)) + " hours " +
                    std::to_string(wholePart((hours - wholePart(hours)) * 60.0)) + " min";
        } else if (s + 0.000001 < 0) {
            const double hours = (-f) / s / 60.0 / 60.0;
            text += "Discharging with: " + roundToString<char>(-s * 100.0 * 3600.0, 2) + " % per hour\n";
            text += "Time remaining: " + std::to_string(wholePart(hours)) + " hours " +
                    std::to_string(wholePart((hours - wholePart(hours)) * 60.0)) + " min";
        }
    }
    return std::wstring(text.begin(), text.end());
}

bool BatteryPanel::hideUnknown() const {
    const IKnobSettings* knobs = context->getKnobSettings();
    return knobs != nullptr && knobs->shallRemoveBatteryIndicationIfFullOrUnknown();
}

void BatteryPanel::render(rect<int> r) {
    tapArea = r;
    SensorManager* sensors = context->sensorManager;
    if (!sensors) return;
    const int state = sensors->getBatteryState();
    const double fill = sensors->getBatteryFill();
    const std::vector<float>& levels = sensors->getOverrideBatteryLevels();
    const bool modern = context->skin && context->skin->getMode() == Skin::MODERN_DARK;
    if (modern)
        renderModernLook(r, state, fill, levels, sensors->getOverrideBatteryWarningLevels(), hideUnknown());
    else
        renderPictureLook(r, state, fill, levels, hideUnknown());
}

void BatteryPanel::renderPictureLook(const rect<int>& panel, int state, double fill, const std::vector<float>& levels,
                                     bool hide) {
    const bool unknown = state == 0;
    if (unknown) {
        if (hide) return;
        fill = 0.0;
    }
    const rect<int> battery = pictureBatteryRect(panel);
    const float x1 = static_cast<float>(battery.UpperLeftCorner.X);
    const float y1 = static_cast<float>(battery.UpperLeftCorner.Y);
    const double w = battery.getWidth();
    const double h = battery.getHeight();

    drawer->setTextureWrap(irr::video::ETC_CLAMP_TO_EDGE, irr::video::ETC_CLAMP_TO_EDGE);
    drawInto(drawer, bodyPicture, battery);
    // The fill picture in two parts: the charged part coloured by the level, the rest white.
    const auto drawLevel = [&](double v, float v0, float v1, float y, float height) {
        const float u = static_cast<float>(v);
        setTexturePart(drawer, 0.f, u, v0, v1);
        drawer->setColor(pictureFillColour(v));
        drawAt(drawer, fillPicture, x1, y, static_cast<float>(roundHalfAway(w * v)), height);
        setTexturePart(drawer, u, 1.f, v0, v1);
        drawer->setColor(white);
        drawAt(drawer, fillPicture, static_cast<float>(roundHalfAway(x1 + w * v)), y,
               static_cast<float>(roundHalfAway((1.0 - v) * w)), height);
        drawer->setTextureCoordinates();
        drawInto(drawer, glossPicture, battery);
    };
    if (levels.empty()) {
        drawLevel(clampLevel(fill), 0.f, 1.f, y1, static_cast<float>(h));
        if (unknown)
            drawInto(drawer, unknownSymbol, battery);
        else if (state == 2)
            drawInto(drawer, chargingPicture, battery);
    } else {
        const float step = 1.f / static_cast<float>(levels.size());
        for (std::size_t i = 0; i < levels.size(); ++i) {
            const float fi = static_cast<float>(i);
            const float y = y1 + static_cast<float>(static_cast<int>(static_cast<float>(h) * fi * step));
            drawLevel(clampLevel(levels[i]), fi * step, (fi + 1.f) * step, y,
                      static_cast<float>(static_cast<int>(step * static_cast<float>(h))));
        }
    }
    drawer->setColor(white);
    drawer->setTextureWrap(irr::video::ETC_REPEAT, irr::video::ETC_REPEAT);
}

void BatteryPanel::renderModernLook(const rect<int>& panel, int state, double fill, const std::vector<float>& levels,
                                    const std::vector<ISensor::WarningLevel>& warnings, bool hide) {
    const bool unknown = state == 0;
    if (unknown) fill = 0.0;
    if (fillBackground) driver->draw2DRectangle(context->skin->getBackgroundColor(), panel);
    if (unknown && hide) return;
    const rect<int> battery = modernBatteryRect(panel);

    drawer->setTextureWrap(irr::video::ETC_CLAMP_TO_EDGE, irr::video::ETC_CLAMP_TO_EDGE);
    if (levels.empty()) {
        const SColor colour = interpolateColor(colourSteps, static_cast<float>(clampLevel(fill)));
        drawer->setColor(colour);
        drawInto(drawer, modernOutline, battery);
        fillLevel.assign(1, static_cast<float>(fill));
        modernBars(battery, fillLevel, {}, bars);
        for (const Bar& bar : bars) driver->draw2DRectangle(colour, bar.area);
        drawer->setColor(white);
        const int x1 = battery.UpperLeftCorner.X;
        const int y1 = battery.UpperLeftCorner.Y;
        const double w = battery.getWidth();
        const double h = battery.getHeight();
        if (unknown)
            drawInto(drawer, unknownSymbol,
                     rect<int>(static_cast<int>(x1 + 0.2 * w), static_cast<int>(y1 + 0.2 * h),
                               static_cast<int>(x1 + 0.8 * w), static_cast<int>(y1 + 0.8 * h)));
        else if (state == 2)
            drawInto(drawer, modernCharging, battery);
    } else {
        drawer->setColor(white);
        drawInto(drawer, modernOutline, battery);
        modernBars(battery, levels, warnings, bars);
        for (const Bar& bar : bars) driver->draw2DRectangle(bar.colour, bar.area);
    }
    drawer->setColor(white);
    drawer->setTextureWrap(irr::video::ETC_REPEAT, irr::video::ETC_REPEAT);
}

bool BatteryPanel::processEvent(irr::SEvent event) {
    if (event.EventType != irr::EET_MOUSE_INPUT_EVENT || event.MouseInput.Event != irr::EMIE_LMOUSE_PRESSED_DOWN)
        return true;
    if (!tapArea.isPointInside(irr::core::position2d<int>(event.MouseInput.X, event.MouseInput.Y))) return true;
    SensorManager* sensors = context->sensorManager;
    if (!sensors || !sensors->getOverrideBatteryLevels().empty()) return true;
    const int state = sensors->getBatteryState();
    if (state == 0 && hideUnknown()) return true;
    double rate = 0.0;
    const bool measured = sensors->getBatteryChargeSpeed(rate);
    const double ageMinutes =
        (static_cast<double>(getMilliSecs()) / 1000.0 - sensors->getLastChargeSpeedMeasurementTime()) / 60.0;
    // The box attaches itself to the GUI and goes away when answered.
    new CMBox(device, statusText(state, sensors->getBatteryFill(), measured ? &rate : nullptr, ageMinutes), 0.75f,
              0.75f, L"OK", nullptr);
    return false;
}

void BatteryPanelFactory::loadSetupFromIni(IniFile* ini, std::string section) {
    fillBackground = convertStringTo<int>(ini->get(section, "fillBackground", "0")) != 0;
}

bool BatteryPanelFactory::setup(IniFile* ini, std::string section) {
    IniEditor form(context, section, L"fillBackground,Fill background color,0,BOOLEAN;", nullptr);
    const bool confirmed = runIniEditorForm(context, &form, ini, true);
    if (confirmed) ini->set(section, "SensorCount", "0");
    return confirmed;
}

IPanel* BatteryPanelFactory::Create() {
    IPanel* panel = new BatteryPanel(context, fillBackground);
    panel->factory = this;
    return panel;
}

void BatteryPanelFactory::renderPreview(rect<int> r) {
    BatteryPanel preview(context, fillBackground);
    preview.render(r);
}
