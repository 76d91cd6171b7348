#include "panels/OneSegmentPanel.h"

#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "chart/ExtendedChart.h"
#include "chart/IChartElement.h"
#include "common/IniFile.h"
#include "common/StringHelpers.h"
#include "common/TextHelpers.h"
#include "common/UnitConverter.h"
#include "common/flightMath.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "core/ITerrainSource.h"
#include "core/Logger.h"
#include "fusion/Altitude_Data.h"
#include "fusion/GPS_Data.h"
#include "fusion/GroundSpeed_Data.h"
#include "fusion/Pressure_Data.h"
#include "fusion/Temperature_Data.h"
#include "gui/ButtonStyle.h"
#include "gui/Drawer2D.h"
#include "gui/FlexibleFont.h"
#include "gui/Skin.h"
#include "panels/GaugeDrawing.h"
#include "panels/PanelManager.h"
#include "procedures/IProcedure.h"
#include "procedures/ProcedureManager.h"
#include "sensors/SensorManager.h"

using irr::core::rect;
using irr::video::SColor;

namespace oneSegment {
namespace {
ButtonTexture* texture = nullptr;
irr::video::IVideoDriver* madeFor = nullptr;
int holders = 0;
int made = 0;
}  // namespace

void hold() {
    ++holders;
}

void release() {
    if (holders > 0) --holders;
    if (holders == 0) {
        delete texture;
        texture = nullptr;
        madeFor = nullptr;
    }
}

ButtonTexture* get(Context* context) {
    if (context == nullptr || context->getIrrlichtDevice() == nullptr) return nullptr;
    irr::video::IVideoDriver* driver = context->getIrrlichtDevice()->getVideoDriver();
    // A texture of another engine device (only tests make several) is not this one's.
    if (texture != nullptr && madeFor != driver) {
        delete texture;
        texture = nullptr;
    }
    if (texture == nullptr) {
        logLine("creating onesegment button texture\n");
        texture = new ButtonTexture(driver, context->getDrawer(), context->getPath("media/onesegment.png"), 0.4f, 0.1f);
        madeFor = driver;
        ++made;
    }
    return texture;
}

int creations() {
    return made;
}

}  // namespace oneSegment

namespace {

const wchar_t* const kNotAvailable = L"n/A";

// Halves away from zero, kept inside the range of long long.
long long rounded(double v) {
    if (!std::isfinite(v)) return 0;
    if (v > 9.2e18) return 9200000000000000000LL;
    if (v < -9.2e18) return -9200000000000000000LL;
    return std::llround(v);
}

// Formats into out, reusing its storage: once a text has had its length, a frame that formats it
// again allocates nothing (to_wstring and concatenation would, several times per panel).
void formatSegmentText(std::wstring& out, const wchar_t* pattern, ...) {
    wchar_t buffer[96];
    va_list args;
    va_start(args, pattern);
    const int n = std::vswprintf(buffer, sizeof buffer / sizeof buffer[0], pattern, args);
    va_end(args);
    out.assign(buffer, n < 0 ? 0 : static_cast<std::size_t>(n));
}

void segmentClockInto(std::wstring& out, long long seconds) {
    if (seconds < 0) seconds = 0;
    formatSegmentText(out, L"%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

void segmentEtaInto(std::wstring& out, long long ete, int h, int m, int s) {
    long long t = ete + 3600LL * h + 60LL * m + s;
    if (t < 0) t = 0;
    formatSegmentText(out, L"%02lld:%02lld:%02lld", t / 3600 % 24, t / 60 % 60, t % 60);
}

double convert(const units::UnitConverter* units, units::Quantity q, double value, unsigned from) {
    if (units == nullptr) return value;
    const unsigned to = units->defaultUnits[q];
    switch (q) {
        case units::DISTANCE:
        case units::ALTITUDE:
            return to < 5 && from < 5 ? value * units::UnitConverter::lengthFactors[to][from] : value;
        case units::SPEED:
        case units::VERTICAL_SPEED:
            return to < 5 && from < 5 ? value * units::UnitConverter::speedFactors[to][from] : value;
        case units::PRESSURE:
            return to < 2 && from < 2 ? value * units::UnitConverter::pressureFactors[to][from] : value;
        case units::TEMPERATURE:
            return to < 2 && from < 2 ? value * units::UnitConverter::temperatureFactors[to][from] +
                                            units::UnitConverter::temperatureOffsets[to][from]
                                      : value;
    }
    return value;
}

const wchar_t* unitLabel(const units::UnitConverter* units, units::Quantity q) {
    return units == nullptr ? L"" : units->getDefaultUnitLabel(q).c_str();
}

constexpr unsigned kMetres = 0, kNauticalMiles = 3, kKnots = 2, kMillibar = 1, kCelsius = 0, kInchesOfMercury = 0;

}  // namespace

const char* const OneSegmentPanel::typeNames[OneSegmentPanel::typeCount] = {
    "HEADING", "BEARING",        "ETE",          "ETA",           "DISTANCE",         "NEXTWPT",
    "GROUNDSPEED", "ALTITUDE",   "UTC",          "DATE",          "POSITION",         "SATCOUNT",
    "PRESSURE_INSIDE", "PRESSURE_OUTSIDE", "TEMPERATURE_INSIDE", "TEMPERATURE_OUTSIDE", "PRESSURE_ALTITUDE",
    "ALTITUDE_AGL"};

const wchar_t* const OneSegmentPanel::setupSpec =
    L"Color,Select Color,0\\,0\\,128,COLOR_RGB;Type,Type: "
    L",HEADING\\;BEARING\\;ETE\\;ETA\\;DISTANCE\\;NEXTWPT\\;GROUNDSPEED\\;ALTITUDE\\;ALTITUDE_AGL\\;UTC\\;DATE\\;"
    L"POSITION\\;SATCOUNT\\;PRESSURE_INSIDE\\;PRESSURE_OUTSIDE\\;TEMPERATURE_INSIDE\\;TEMPERATURE_OUTSIDE\\;PRESSURE_"
    L"ALTITUDE,ONE_OF;drawRightBorder,Draw right border (if modern skin),0,BOOLEAN;drawBottomBorder,Draw bottom "
    L"border (if modern skin),0,BOOLEAN;";

OneSegmentPanel::OneSegmentPanel(Context* context, SColor colour, SegmentType type, bool drawRightBorder,
                                 bool drawBottomBorder, bool preview)
    : context(context),
      drawer(context != nullptr ? context->getDrawer() : nullptr),
      sensors(context != nullptr ? context->sensorManager : nullptr),
      device(context != nullptr ? context->getIrrlichtDevice() : nullptr),
      driver(device != nullptr ? device->getVideoDriver() : nullptr),
      colour(colour),
      type(type),
      drawRightBorder(drawRightBorder),
      drawBottomBorder(drawBottomBorder),
      preview(preview) {
    if (!preview) oneSegment::hold();
}

OneSegmentPanel::~OneSegmentPanel() {
    if (!preview) oneSegment::release();
}

std::wstring OneSegmentPanel::clockText(long long seconds) {
    std::wstring text;
    segmentClockInto(text, seconds);
    return text;
}

std::wstring OneSegmentPanel::etaText(long long ete, int h, int m, int s) {
    std::wstring text;
    segmentEtaInto(text, ete, h, m, s);
    return text;
}

void OneSegmentPanel::calcTexts(std::wstring& label, std::wstring& value) const {
    label.clear();
    value = kNotAvailable;
    const units::UnitConverter* units = context != nullptr ? context->unitConverter : nullptr;
    ProcedureManager* procedures = context != nullptr ? context->procedureManager : nullptr;
    IProcedure* procedure = procedures != nullptr ? procedures->getCurrentProcedure() : nullptr;
    // Bearing, distance and times are measured from the own position: without a current one the
    // procedure's last values describe a place the aircraft may long have left.
    IProcedure* guided = sensors != nullptr && sensors->hasCurrentData(ISensorData::POSITION) ? procedure : nullptr;
    const bool portrait = context != nullptr && context->portrait;
    switch (type) {
        case HEADING:
            label = L"Track";
            // A source without a fix publishes -1 for a track it does not know: no reading.
            if (sensors != nullptr && gauge::currentRecord<ISensorData>(sensors, ISensorData::HEADING) != nullptr) {
                const double track = sensors->getDesiredTrack();
                if (track >= 0.0 && std::isfinite(track)) formatSegmentText(value, L"%lld\u00b0", rounded(track));
            }
            break;
        case BEARING: {
            label = L"Bearing";
            // The null procedure has nothing to fly to: its bearing (0) is no reading.
            const bool flying = guided != nullptr && guided->getType() != IProcedure::NULL_PROCEDURE;
            const double b = flying ? guided->getDesiredBearing(sensors) : -1.0;
            if (b > -0.5 && std::isfinite(b)) formatSegmentText(value, L"%lld\u00b0", static_cast<long long>(b + 0.5));
            break;
        }
        case ETE: {
            label = L"ETE";
            const int e = guided != nullptr ? guided->getETE() : -1;
            if (e >= 0) segmentClockInto(value, e);
            break;
        }
        case ETA: {
            label = L"ETA";
            const int e = guided != nullptr ? guided->getETE() : -1;
            if (e >= 0 && sensors != nullptr) {
                int h = 0, m = 0, s = 0;
                sensors->getUTCTime(h, m, s);
                segmentEtaInto(value, e, h, m, s);
            }
            break;
        }
        case DISTANCE: {
            label = L"Dist";
            const double l = guided != nullptr ? guided->getLength() : -1.0;
            if (l > -1e-8) formatSegmentText(value, L"%lld", rounded(convert(units, units::DISTANCE, l, kNauticalMiles)));
            break;
        }
        case NEXTWPT: {
            label = L"Next";
            value = L"-";
            if (procedure != nullptr && procedure->getLocationType() == IProcedure::CHART_ELEMENT &&
                context->panelManager != nullptr && context->panelManager->getChart() != nullptr) {
                IChartElement* element = context->panelManager->getChart()->getChartElement(
                    procedure->getLocationChartIndex());
                if (element != nullptr)
                    value = convertUtf8ToWString(element->getIndicatedLabel(false, context->unitConverter));
            }
            break;
        }
        case GROUNDSPEED:
            label = L"GS:";
            // Likewise -1 for a ground speed it does not know.
            if (auto* gs = gauge::currentRecord<GroundSpeed_Data>(sensors, ISensorData::GROUND_SPEED))
                if (gs->groundSpeed >= 0.0 && std::isfinite(gs->groundSpeed))
                    formatSegmentText(value, L"%lld", rounded(convert(units, units::SPEED, gs->groundSpeed, kKnots)));
            break;
        case ALTITUDE:
            label = portrait ? L"MSL:" : L"Alt MSL:";
            // Without a current altitude there is no reading to show (not the manager's -1 m).
            if (sensors != nullptr && sensors->hasCurrentIndicatedAltitude())
                formatSegmentText(value, L"%lld", rounded(convert(units, units::ALTITUDE, sensors->getIndicatedAltitude(), kMetres)));
            break;
        case UTC:
            label = L"UTC";
            if (sensors != nullptr) {
                int h = 0, m = 0, s = 0;
                sensors->getUTCTime(h, m, s);
                formatSegmentText(value, L"%02d:%02d:%02d", h, m, s);
            }
            break;
        case DATE:
            label = L"Date";
            if (auto* gps = gauge::currentRecord<GPS_Data>(sensors, ISensorData::GPS))
                if (gps->dateAvail)
                    formatSegmentText(value, L"%02lld/%02lld/%lld", static_cast<long long>(gps->month),
                           static_cast<long long>(gps->day), static_cast<long long>(gps->year));
            break;
        case POSITION:
            label = L"Pos";
            if (auto* gps = gauge::currentRecord<GPS_Data>(sensors, ISensorData::GPS))
                if (gps->positionAvail) value = gps->calcLatitudeString() + L"\n" + gps->calcLongitudeString();
            break;
        case SATCOUNT:
            label = L"#Sats";
            if (auto* gps = gauge::currentRecord<GPS_Data>(sensors, ISensorData::GPS)) {
                if (gps->satellites < 0)
                    value = L"-";
                else
                    formatSegmentText(value, L"%lld", static_cast<long long>(gps->satellites));
            }
            break;
        case PRESSURE_INSIDE:
        case PRESSURE_OUTSIDE: {
            const bool inside = type == PRESSURE_INSIDE;
            formatSegmentText(label, L"P%ls [%ls]", inside ? L"in" : L"out", unitLabel(units, units::PRESSURE));
            auto* p = gauge::currentRecord<Pressure_Data>(sensors,
                                                   inside ? ISensorData::INSIDE_PRESSURE : ISensorData::OUTSIDE_PRESSURE);
            if (p != nullptr && p->pressure > 1e-8 && std::isfinite(p->pressure)) {
                const bool inHg = units != nullptr && units->defaultUnits[units::PRESSURE] == kInchesOfMercury;
                value = roundToString<wchar_t>(convert(units, units::PRESSURE, p->pressure, kMillibar), inHg ? 2 : 0);
            }
            break;
        }
        case TEMPERATURE_INSIDE:
        case TEMPERATURE_OUTSIDE: {
            const bool inside = type == TEMPERATURE_INSIDE;
            formatSegmentText(label, L"%ls [%ls]", inside ? L"IAT" : L"OAT", unitLabel(units, units::TEMPERATURE));
            auto* t = gauge::currentRecord<Temperature_Data>(
                sensors, inside ? ISensorData::INSIDE_TEMPERATURE : ISensorData::OUTSIDE_TEMPERATURE);
            if (t != nullptr && t->temperature >= -273.15)
                formatSegmentText(value, L"%lld", rounded(convert(units, units::TEMPERATURE, t->temperature, kCelsius)));
            break;
        }
        case PRESSURE_ALTITUDE: {
            label = L"P.Alt";
            // Only while current (the manager answers null otherwise).
            const Pressure_Data* p = sensors != nullptr ? sensors->getMostSuitablePressureData() : nullptr;
            if (p != nullptr && p->pressure > 1e-8)
                formatSegmentText(value, L"%lld",
                       rounded(convert(units, units::ALTITUDE, calcAltitudeFromPressure(p->pressure, 1013.25), kMetres)));
            break;
        }
        case ALTITUDE_AGL: {
            label = portrait ? L"AGL:" : L"Alt AGL:";
            ITerrainSource* terrain = context != nullptr && context->panelManager != nullptr &&
                                              context->panelManager->getChart() != nullptr
                                          ? context->panelManager->getChart()->getTerrainManager()
                                          : nullptr;
            if (terrain == nullptr) break;
            const float elevation = terrain->getCurrentElevation(false);
            if (!(std::fabs(elevation) <= FLT_MAX)) break;
            if (auto* a = gauge::currentRecord<Altitude_Data>(sensors, ISensorData::ALTITUDE))
                formatSegmentText(value, L"%lld", rounded(convert(units, units::ALTITUDE, a->altitude - elevation, kMetres) / 10.0) * 10);
            break;
        }
    }
}

void OneSegmentPanel::textBoxes(const rect<int>& r, bool modernDark, rect<int>& labelBox, rect<int>& valueBox) {
    const float f = modernDark ? 0.075f : 0.0f;
    const float x1 = static_cast<float>(r.UpperLeftCorner.X), y1 = static_cast<float>(r.UpperLeftCorner.Y);
    const float x2 = static_cast<float>(r.LowerRightCorner.X), y2 = static_cast<float>(r.LowerRightCorner.Y);
    const float w = x2 - x1, h = y2 - y1;
    labelBox = rect<int>(static_cast<int>(x1 + w * f), static_cast<int>(y1 + h * f), static_cast<int>(x2 - w * f),
                         static_cast<int>(y2 - h / 2));
    valueBox = rect<int>(static_cast<int>(x1 + w * f), static_cast<int>(y1 + h / 2), static_cast<int>(x2 - w * f),
                         static_cast<int>(y2 - h * f));
}

bool OneSegmentPanel::pictureKey(const rect<int>& r, PictureKey& key) {
    if (context == nullptr || driver == nullptr || preview) return false;
    calcTexts(label, value);
    key.add(r);
    key.add(label);
    key.add(value);
    key.add(colour.color);
    key.add(drawRightBorder);
    key.add(drawBottomBorder);
    key.add(oneSegment::get(context));
    gauge::addLookKey(context, key);
    return true;
}

bool OneSegmentPanel::opaquePicture(const rect<int>&) const {
    return context != nullptr && context->skin != nullptr && context->skin->getMode() == Skin::MODERN_DARK;
}

rect<int> OneSegmentPanel::pictureArea(const rect<int>& r) const {
    if (!opaquePicture(r)) return r;
    return rect<int>(r.UpperLeftCorner.X, r.UpperLeftCorner.Y, r.LowerRightCorner.X + (drawRightBorder ? 1 : 0),
                     r.LowerRightCorner.Y + (drawBottomBorder ? 1 : 0));
}

void OneSegmentPanel::render(rect<int> r) {
    if (context == nullptr || driver == nullptr) return;
    ButtonTexture* background = oneSegment::get(context);
    const bool modernDark = context->skin != nullptr && context->skin->getMode() == Skin::MODERN_DARK;
    const int x1 = r.UpperLeftCorner.X, y1 = r.UpperLeftCorner.Y, x2 = r.LowerRightCorner.X,
              y2 = r.LowerRightCorner.Y;
    if (modernDark) {
        driver->draw2DRectangle(SColor(255, 67, 67, 67), r);
        const SColor white(255, 255, 255, 255);
        if (drawRightBorder) {
            const int d = (y2 - y1) / 6;
            driver->draw2DLine(irr::core::position2d<int>(x2, y1 + d), irr::core::position2d<int>(x2, y2 - d), white);
        }
        if (drawBottomBorder) {
            const int e = (x2 - x1) / 6;
            driver->draw2DLine(irr::core::position2d<int>(x1 + e, y2), irr::core::position2d<int>(x2 - e, y2), white);
        }
    } else if (background != nullptr) {
        const SColor colours[4] = {colour, colour, colour, colour};
        background->drawButton(r, nullptr, colours, false);
    }

    calcTexts(label, value);
    rect<int> labelBox, valueBox;
    textBoxes(r, modernDark, labelBox, valueBox);
    FlexibleFont* font = context->panelManager != nullptr ? context->panelManager->getFlexibleFont() : nullptr;
    if (font != nullptr) {
        const irr::core::vector2d<irr::f32> saved = font->getDefaultScale();
        const auto fitted = [&](const std::wstring& text, const rect<int>& box) {
            const float scale = font->calculateOptimalScale(
                text.c_str(),
                irr::core::dimension2d<unsigned>(static_cast<unsigned>(std::max(0, box.getWidth())),
                                                 static_cast<unsigned>(std::max(0, box.getHeight()))),
                -1);
            font->setDefaultScale(irr::core::vector2d<irr::f32>(scale, scale));
        };
        const SColor white(255, 255, 255, 255);
        const SColor labelColour = modernDark ? white
                                              : SColor(255, 255 - colour.getRed(), 255 - colour.getGreen(),
                                                       255 - colour.getBlue());
        fitted(label, labelBox);
        font->draw(label.c_str(), labelBox, labelColour, true, true, &r);
        fitted(value, valueBox);
        font->draw(value.c_str(), valueBox, white, true, false, &r);
        font->setDefaultScale(saved);
    }
    if (drawer != nullptr) drawer->setColor(SColor(255, 255, 255, 255));
}

void OneSegmentPanel::renderPreview(rect<int> r) {
    const bool wasPreview = preview;
    preview = false;
    render(r);
    preview = wasPreview;
}

OneSegmentPanelFactory::OneSegmentPanelFactory(Context* context) : IPanelFactory(context) {}

void OneSegmentPanelFactory::loadSetupFromIni(IniFile* ini, std::string section) {
    const auto component = [&](const char* key) {
        return static_cast<irr::u32>(convertStringTo<int>(ini->get(section, key, "0"))) & 0xFFu;
    };
    colour = SColor(255, component("Color.R"), component("Color.G"), component("Color.B"));
    const std::string name = ini->get(section, "Type");
    if (name == "PRESSURE_ALTITUDE_INSIDE") type = OneSegmentPanel::PRESSURE_ALTITUDE;
    for (int i = 0; i < OneSegmentPanel::typeCount; ++i)
        if (name == OneSegmentPanel::typeNames[i]) type = static_cast<OneSegmentPanel::SegmentType>(i);
    drawRightBorder = convertStringTo<int>(ini->get(section, "drawRightBorder", "0")) != 0;
    drawBottomBorder = convertStringTo<int>(ini->get(section, "drawBottomBorder", "0")) != 0;
}

bool OneSegmentPanelFactory::setup(IniFile* ini, std::string section) {
    if (context == nullptr || context->panelManager == nullptr) return false;
    return context->panelManager->runIniSetup(ini, section, OneSegmentPanel::setupSpec);
}

IPanel* OneSegmentPanelFactory::Create() {
    auto* panel = new OneSegmentPanel(context, colour, type, drawRightBorder, drawBottomBorder, false);
    panel->factory = this;
    return panel;
}

void OneSegmentPanelFactory::renderPreview(rect<int> r) {
    OneSegmentPanel panel(context, colour, type, drawRightBorder, drawBottomBorder, true);
    panel.render(r);
}
