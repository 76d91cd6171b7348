#include "panels/GliderPanel.h"

#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IGUISkin.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <cmath>
#include <cstdlib>

#include "aircraft/Aircraft.h"
#include "aircraft/AircraftManager.h"
#include "chart/AirportElement.h"
#include "chart/ExtendedChart.h"
#include "common/IniFile.h"
#include "common/TextHelpers.h"
#include "common/mathUtils.h"
#include "common/timing.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "core/IniEditor.h"
#include "fusion/Altitude_Data.h"
#include "fusion/GroundSpeed_Data.h"
#include "fusion/VerticalSpeed_Data.h"
#include "gui/Drawer2D.h"
#include "panels/GaugeDrawing.h"
#include "panels/PanelManager.h"
#include "procedures/IProcedure.h"
#include "procedures/ProcedureManager.h"
#include "sensors/SensorManager.h"

using irr::core::rect;
using irr::video::SColor;

namespace {

struct Ratio {
    bool available = false;
    double value = 0.0;  // metres lost per metre flown
};

Ratio sinkRatio(double verticalSpeed, double groundSpeedKnots) {
    if (groundSpeedKnots < 5.0) return {};
    return {true, -verticalSpeed / (groundSpeedKnots * 1852.0 / 3600.0)};
}

std::wstring verticalSpeedText(bool present, GliderPanel::UNITS units, double v) {
    if (!present) return L"n/A";
    if (units == GliderPanel::KM_M_MPS) return roundToString<wchar_t>(v, 1);
    return roundToString<wchar_t>(v / 0.3048 * 60.0, 0);
}

std::wstring ratioText(const wchar_t* prefix, const Ratio& s) {
    if (!s.available || std::fabs(s.value) < 0.001) return std::wstring(prefix) + L"n/A";
    const double inverse = std::fabs(1.0 / s.value) + 0.5;
    return std::wstring(prefix) + (s.value >= 0 ? L"1 : " : L"-1 : ") +
           std::to_wstring(static_cast<long long>(std::min(inverse, 9.0e18)));
}

std::wstring speedText(double knots, GliderPanel::UNITS units) {
    if (!(knots > 0)) return L"n/A";
    if (units == GliderPanel::KM_M_MPS) return std::to_wstring(std::llround(knots * 1852.0 / 1000.0));
    return roundToString<wchar_t>(knots, knots == std::floor(knots) ? 0 : 1);
}

}  // namespace

GliderPanel::GliderPanel(Context* context, SColor first, SColor second, UNITS units, int averageTimeSpan)
    : context(context), first(first), second(second), units(units), averageTimeSpan(averageTimeSpan) {}

double GliderPanel::updateAverage(History& list, double value, uint32_t now, int averageTimeSpan) {
    const uint32_t span = averageTimeSpan > 0 ? static_cast<uint32_t>(averageTimeSpan) : 0u;
    for (auto it = list.begin(); it != list.end();)
        it = TimeDiff(now, it->time) > span ? list.erase(it) : it + 1;
    if (list.empty() || TimeDiff(now, list.back().time) > 999) list.push_back({value, now});
    double sum = 0.0;
    for (const Sample& s : list) sum += s.value;
    return sum / static_cast<double>(list.size());
}

std::wstring GliderPanel::calcAltAboveString(bool valid, UNITS units, double metres) {
    if (!valid || metres < -999000.0 || !std::isfinite(metres)) return L"n/A";
    int whole = static_cast<int>(std::min(metres, 2.0e9));
    if (units == NM_FEET_FPM) whole = static_cast<int>(whole / 0.3048);
    return std::to_wstring(whole);
}

SColor GliderPanel::cellColour(int row, int column) {
    return SColor(255, 0, static_cast<irr::u32>(16 * row), static_cast<irr::u32>((384 - 128 * column) / 3));
}

SColor GliderPanel::textColour(int row, int column) {
    return SColor(255, 255, static_cast<irr::u32>(255 - 16 * row), 255 - cellColour(row, column).getBlue());
}

GliderPanel::Table GliderPanel::calcTable(const Inputs& in, UNITS units) {
    Table t;
    Ratio current, average;
    double averageVerticalSpeed = 0.0;
    if (in.hasVerticalSpeed && in.hasGroundSpeed) {
        current = sinkRatio(in.verticalSpeed, in.groundSpeed);
        average = sinkRatio(in.averageVerticalSpeed, in.averageGroundSpeed);
        averageVerticalSpeed = in.averageVerticalSpeed;
    } else if (in.hasVerticalSpeed) {
        averageVerticalSpeed = in.averageVerticalSpeed;
    }
    t.cells[0][0] = L"VSpeed: " + verticalSpeedText(in.hasVerticalSpeed, units, in.verticalSpeed);
    // Without a current vertical speed there is no average to show either (not a made-up 0).
    t.cells[0][2] = L"Av. VSpeed: " + verticalSpeedText(in.hasVerticalSpeed, units, averageVerticalSpeed);
    t.cells[1][0] = ratioText(L"current GR: ", current);
    t.cells[1][2] = ratioText(L"average GR: ", average);
    t.cells[2][0] = L"MinSinkSpeed: " + speedText(in.hasAircraft ? in.vbe : 0, units);
    t.cells[2][2] = L"BestGlideSpeed: " + speedText(in.hasAircraft ? in.vbg : 0, units);
    t.cells[3][0] = L"Altitude above destination " + in.destinationName;
    const Ratio best = in.hasAircraft && in.inverseGlideRatio > 0 ? Ratio{true, 1.0 / in.inverseGlideRatio}
                                                                  : Ratio{true, -1.0};
    const bool valid = in.destination && in.airport && in.hasAltitude && in.hasGroundSpeed && in.hasVerticalSpeed;
    const wchar_t* headers[4] = {L"Factor:", L"current:", L"average:", L"best glide:"};
    for (int c = 0; c < 4; ++c) t.cells[4][c] = headers[c];
    const wchar_t* factors[4] = {L"100%", L"75%", L"50%", L"25%"};
    const double multipliers[4] = {1.0, 1.0 / 0.75, 2.0, 4.0};
    const Ratio* columns[3] = {&current, &average, &best};
    for (int f = 0; f < 4; ++f) {
        t.cells[5 + f][0] = factors[f];
        for (int c = 0; c < 3; ++c) {
            const Ratio& r = *columns[c];
            const double s = r.value * multipliers[f];
            const double arrival = in.altitude - in.remainingLength * 1852.0 * s - in.airportElevation * 0.3048;
            t.cells[5 + f][c + 1] = !r.available || s < 0.001 ? L"n/A" : calcAltAboveString(valid, units, arrival);
        }
    }
    return t;
}

void GliderPanel::render(rect<int> r) {
    SensorManager* sensors = context->sensorManager;
    const uint32_t now = static_cast<uint32_t>(getMilliSecs());
    Inputs in;
    IProcedure* procedure =
        context->procedureManager != nullptr ? context->procedureManager->getCurrentProcedure() : nullptr;
    if (procedure != nullptr && procedure->getType() != IProcedure::NULL_PROCEDURE) {
        in.destination = true;
        in.remainingLength = procedure->getLength();
        if (procedure->getLocationType() == IProcedure::CHART_ELEMENT) {
            ExtendedChart* chart = context->panelManager != nullptr ? context->panelManager->getChart() : nullptr;
            IChartElement* element =
                chart != nullptr ? chart->getChartElement(procedure->getLocationChartIndex()) : nullptr;
            if (element != nullptr) {
                in.destinationName = convertUtf8ToWString(element->getTrieInsertionName(0));
                if (auto* airport = dynamic_cast<AirportElement*>(element)) {
                    in.airport = true;
                    in.airportElevation = airport->elevation;
                }
            }
        } else {
            in.destinationName = L"-";
        }
    }
    if (auto* a = gauge::currentRecord<Altitude_Data>(sensors, ISensorData::ALTITUDE)) {
        in.hasAltitude = true;
        in.altitude = a->altitude;
    }
    if (auto* gs = gauge::currentRecord<GroundSpeed_Data>(sensors, ISensorData::GROUND_SPEED)) {
        in.hasGroundSpeed = true;
        in.groundSpeed = gs->groundSpeed;
        in.averageGroundSpeed = updateAverage(groundSpeeds, gs->groundSpeed, now, averageTimeSpan);
    }
    if (auto* vs = gauge::currentRecord<VerticalSpeed_Data>(sensors, ISensorData::VERTICAL_SPEED)) {
        in.hasVerticalSpeed = in.verticalSpeedCurrent = true;
        in.verticalSpeed = vs->verticalSpeed;
        in.averageVerticalSpeed = updateAverage(verticalSpeeds, vs->verticalSpeed, now, averageTimeSpan);
    }
    AircraftManager* manager = context->aircraftManager;
    if (Aircraft* aircraft = manager != nullptr ? manager->getAircraft(manager->getCurrentAircraftIndex()) : nullptr) {
        in.hasAircraft = true;
        in.vbe = aircraft->Vbe;
        in.vbg = aircraft->Vbg;
        in.inverseGlideRatio = aircraft->inverseGlideRatio;
    }
    const Table table = calcTable(in, units);

    irr::video::IVideoDriver* driver = context->getIrrlichtDevice()->getVideoDriver();
    irr::gui::IGUISkin* skin = context->getIrrlichtDevice()->getGUIEnvironment()->getSkin();
    irr::gui::IGUIFont* font = skin != nullptr ? skin->getFont() : nullptr;
    const int x = r.UpperLeftCorner.X, y = r.UpperLeftCorner.Y, w = r.getWidth(), h = r.getHeight();
    for (int row = 0; row < 9; ++row) {
        for (int c = 0; c < 4; ++c) {
            int span = 1;
            if (row < 3) {
                if (c % 2 != 0) continue;
                span = 2;
            } else if (row == 3) {
                if (c != 0) continue;
                span = 4;
            }
            const rect<int> cell(x + (c * w) / 4, y + (row * h) / 9, x + ((c + 1) * w) / 4 + (span - 1) * w / 4,
                                 y + ((row + 1) * h) / 9);
            driver->draw2DRectangle(cellColour(row, c), cell);
            if (row == 3)
                driver->draw2DLine(cell.UpperLeftCorner,
                                   irr::core::position2d<int>(cell.LowerRightCorner.X, cell.UpperLeftCorner.Y),
                                   SColor(255, 0, 0, 0));
            if (font != nullptr) font->draw(table.cells[row][c].c_str(), cell, textColour(row, c), true, true, &cell);
        }
    }
}

GliderPanelFactory::GliderPanelFactory(Context* context) : IPanelFactory(context) {
    if (context != nullptr && context->getIrrlichtDevice() != nullptr)
        preview = context->getIrrlichtDevice()->getVideoDriver()->getTexture(
            context->getPath("media/glider_preview.png").c_str());
}

void GliderPanelFactory::loadSetupFromIni(IniFile* ini, std::string section) {
    const auto colour = [&](const std::string& stem) {
        const auto part = [&](const char* c) {
            return static_cast<irr::u32>(std::strtol(ini->get(section, stem + c).c_str(), nullptr, 10)) & 0xFFu;
        };
        return SColor(255, part(".R"), part(".G"), part(".B"));
    };
    first = colour("color1");
    second = colour("color2");
    const std::string unitText = ini->get(section, "units");
    if (unitText == "NM|feet|feet/min") units = GliderPanel::NM_FEET_FPM;
    if (unitText == "km|m|m/s") units = GliderPanel::KM_M_MPS;
    averageTimeSpan = static_cast<int>(std::strtol(ini->get(section, "averageTimeSpan").c_str(), nullptr, 10));
}

bool GliderPanelFactory::setup(IniFile* ini, std::string section) {
    if (context == nullptr) return false;
    IniEditor form(context, section,
                   L"color1,Choose first color,0\\,0\\,0,COLOR_RGB;color2,Choose second color,255\\,255\\,255,COLOR_RGB;"
                   L"units,Units: ,NM|feet|feet/min\\;km|m|m/s,ONE_OF;averageTimeSpan,Time span for average "
                   L"calculation (ms): ,60000,INT;",
                   nullptr);
    return runIniEditorForm(context, &form, ini, false);
}

IPanel* GliderPanelFactory::Create() {
    auto* panel = new GliderPanel(context, first, second, units, averageTimeSpan);
    panel->factory = this;
    return panel;
}

void GliderPanelFactory::renderPreview(rect<int> r) {
    if (preview != nullptr && context != nullptr && context->getDrawer() != nullptr) context->getDrawer()->draw(preview, r);
}
