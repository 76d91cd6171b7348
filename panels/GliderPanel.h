#pragma once
// A small glide computer in one table: current and average vertical speed and glide ratio, the
// aircraft's minimum-sink and best-glide speeds, and the arrival altitude above the destination
// airport of the current procedure at the current, the average and the best glide ratio, each
// also at 75 %, 50 % and 25 % of that ratio. It takes no input.
#include <SColor.h>

#include <cstdint>
#include <deque>
#include <string>

#include "panels/IPanel.h"
#include "panels/IPanelFactory.h"

namespace irr {
namespace video {
class ITexture;
}
}  // namespace irr
class Context;

class GliderPanel : public IPanel {
public:
    enum UNITS { NM_FEET_FPM = 0, KM_M_MPS = 1 };
    struct Sample {
        double value;
        uint32_t time;  // milliseconds
    };
    using History = std::deque<Sample>;

    GliderPanel(Context* context, irr::video::SColor first, irr::video::SColor second, UNITS units, int averageTimeSpan);

    void OnPageChange() override { OnHideGUI(); }
    void render(irr::core::rect<int> rect) override;
    bool processEvent(irr::SEvent event) override { return true; }
    std::string getName() override { return "GliderPanel"; }
    void OnHideGUI() override {}

    // Drops samples older than the span, appends (value, now) when empty or the newest is older
    // than 999 ms, and returns the mean of the samples left.
    static double updateAverage(History& list, double value, uint32_t now, int averageTimeSpan);
    static std::wstring calcAltAboveString(bool valid, UNITS units, double metres);

    // What the table shows, from the values of one frame.
    struct Inputs {
        bool hasVerticalSpeed = false, hasGroundSpeed = false, hasAltitude = false;
        bool verticalSpeedCurrent = false;
        double verticalSpeed = 0, groundSpeed = 0, altitude = 0;  // m/s, knots, m
        double averageVerticalSpeed = 0, averageGroundSpeed = 0;
        bool destination = false, airport = false;
        std::wstring destinationName = L"n/A";
        double remainingLength = 0;  // NM
        double airportElevation = 0;  // ft
        bool hasAircraft = false;
        double vbe = 0, vbg = 0, inverseGlideRatio = -1;
    };
    struct Table {
        std::wstring cells[9][4];
    };
    static Table calcTable(const Inputs& in, UNITS units);

    static irr::video::SColor cellColour(int row, int column);
    static irr::video::SColor textColour(int row, int column);

    UNITS getUnits() const { return units; }
    int getAverageTimeSpan() const { return averageTimeSpan; }

private:
    Context* context;
    irr::video::SColor first, second;
    UNITS units;
    int averageTimeSpan;
    History verticalSpeeds, groundSpeeds;
};

class GliderPanelFactory : public IPanelFactory {
public:
    explicit GliderPanelFactory(Context* context);
    void loadSetupFromIni(IniFile* ini, std::string section) override;
    bool setup(IniFile* ini, std::string section) override;
    IPanel* Create() override;
    std::string getName() override { return "GliderPanel"; }
    void renderPreview(irr::core::rect<int> rect) override;

    GliderPanel::UNITS getUnits() const { return units; }
    int getAverageTimeSpan() const { return averageTimeSpan; }
    irr::video::SColor getFirst() const { return first; }

private:
    irr::video::SColor first{255, 0, 0, 0};
    irr::video::SColor second{255, 255, 255, 255};
    GliderPanel::UNITS units = GliderPanel::NM_FEET_FPM;
    int averageTimeSpan = 60000;
    irr::video::ITexture* preview = nullptr;
};
