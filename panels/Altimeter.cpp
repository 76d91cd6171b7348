#include "panels/Altimeter.h"

#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include "core/Context.h"
#include "common/flightMath.h"
#include "gui/Drawer2D.h"
#include "gui/FlexibleFont.h"
#include "panels/GaugeDrawing.h"
#include "common/IniFile.h"
#include "panels/PanelManager.h"
#include "sensors/SensorManager.h"
#include "common/UnitConverter.h"
#include "common/mathUtils.h"

Altimeter::Altimeter(Context* context, bool preview)
    : context(context),
      drawer(context->getDrawer()),
      sensorManager(context->sensorManager),
      device(context->getIrrlichtDevice()),
      driver(device->getVideoDriver()),
      preview(preview),
      frame(gauge::loadImage(context, "media/gauge_back_alpha.png")),
      dial(gauge::loadImage(context, "media/alt_bg.png")),
      pointer10000(gauge::loadImage(context, "media/alt_10000.png")),
      pointer1000(gauge::loadImage(context, "media/alt_1000.png")),
      pointer100(gauge::loadImage(context, "media/alt_100.png")),
      dialFace(driver, drawer),
      frameFace(driver, drawer) {}

float Altimeter::pointerRotation(double altitude, double unit) {
    // The folded value keeps a period of 36 turns, so the pointer never jumps.
    const float turns = static_cast<float>(Angle0to360(altitude / unit));
    return -36.f * turns;
}

double Altimeter::shownAltitude(SensorManager* sensors) const {
    double altitude = sensors ? sensors->getIndicatedAltitude() : 0.0;
    if (const units::UnitConverter* converter = context->unitConverter) {
        const unsigned unit = converter->defaultUnits[units::ALTITUDE];
        if (unit < 5) altitude *= units::UnitConverter::lengthFactors[unit][0];
    }
    return altitude;
}

bool Altimeter::pictureKey(const irr::core::rect<int>& rect, PictureKey& key) {
    SensorManager* sensors = context->sensorManager;
    // A tap reaches the gauge also while its picture is kept.
    tapArea = makeQuadratic(rect);
    key.add(rect);
    key.add(preview);
    key.add(sensors && sensors->hasCurrentIndicatedAltitude());
    key.add(shownAltitude(sensors));
    if (!preview) {
        if (sensors)
            sensors->getAltimeterSetting(setting);
        else
            setting.clear();
        key.add(setting);
    }
    gauge::addLookKey(context, key);
    return true;
}

void Altimeter::render(irr::core::rect<int> rect) {
    SensorManager* sensors = context->sensorManager;
    const bool current = sensors && sensors->hasCurrentIndicatedAltitude();
    const double altitude = shownAltitude(sensors);

    gauge::beginSquare(driver, rect);
    tapArea = rect;
    dialFace.draw(rect, 0, [&] { gauge::drawCentred(drawer, dial, rect, 0.f); });

    if (!preview) {
        if (sensors)
            sensors->getAltimeterSetting(setting);
        else
            setting.clear();
        const std::wstring& text = setting;
        gauge::endSquare(driver);
        FlexibleFont* font = context->getFlexibleFont();
        irr::core::dimension2d<irr::u32> size(0, 0);
        if (font) size = font->getDimension(text.c_str());
        const int mx = (rect.UpperLeftCorner.X + rect.LowerRightCorner.X) / 2;
        const int my = (rect.UpperLeftCorner.Y + rect.LowerRightCorner.Y) / 2 + rect.getHeight() / 12;
        const int tw = static_cast<int>(size.Width);
        const int th = static_cast<int>(size.Height);
        const irr::core::rect<int> box(mx - tw / 2, my - th / 2, mx - tw / 2 + tw, my - th / 2 + th);
        gauge::drawCentredText(font, text, box, irr::video::SColor(0xFFFFFFFF), rect);
        driver->setViewPort(rect);
    }

    // Without an altitude the pointers are left out: resting at zero they would read as one.
    if (current) {
        gauge::drawCentred(drawer, pointer10000, rect, pointerRotation(altitude, 10000.0));
        gauge::drawCentred(drawer, pointer1000, rect, pointerRotation(altitude, 1000.0));
        gauge::drawCentred(drawer, pointer100, rect, pointerRotation(altitude, 100.0));
    }
    if (gauge::drawsFrame(context)) frameFace.draw(rect, 0, [&] { gauge::drawFrame(context, frame, rect); });
    gauge::endSquare(driver);
    if (!current) gauge::drawFailureFlag(context, gauge::dialFlagArea(rect), L"ALT");
}

bool Altimeter::isTap(const irr::SEvent& event) const {
    if (event.EventType != irr::EET_MOUSE_INPUT_EVENT || event.MouseInput.Event != irr::EMIE_LMOUSE_LEFT_UP)
        return false;
    // Before the first frame on this page the area is empty and must not catch a tap at the
    // screen's corner.
    if (tapArea.getWidth() <= 0 || tapArea.getHeight() <= 0) return false;
    const int x = event.MouseInput.X;
    const int y = event.MouseInput.Y;
    return x >= tapArea.UpperLeftCorner.X && x <= tapArea.LowerRightCorner.X && y >= tapArea.UpperLeftCorner.Y &&
           y <= tapArea.LowerRightCorner.Y;
}

bool Altimeter::processEvent(irr::SEvent event) {
    if (isTap(event) && context->panelManager) {
        if (IMainMenu* menu = context->panelManager->getMenu()) menu->showAltimeterSettings();
    }
    return true;
}

bool AltimeterFactory::setup(IniFile* ini, std::string section) {
    gauge::writeSensorKeys(ini, section, 1);
    return true;
}

IPanel* AltimeterFactory::Create() {
    Altimeter* panel = new Altimeter(context, false);
    panel->factory = this;
    return panel;
}

void AltimeterFactory::renderPreview(irr::core::rect<int> rect) {
    Altimeter preview(context, true);
    preview.render(rect);
}
