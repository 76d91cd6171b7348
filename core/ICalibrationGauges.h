#pragma once
// The gauges the calibration screens show of the default sensors: an attitude indicator and a
// compass of their own to draw, and the panel manager's attitude indicator overlay. The panels
// implement it; the application registers that implementation with the Context.
#include <SColor.h>
#include <rect.h>

// One gauge a calibration screen draws itself.
class ICalibrationGauge {
public:
    virtual ~ICalibrationGauge() = default;
    virtual void render(irr::core::rect<int> rect) = 0;
    // The main colour and, when not null, the outline colour.
    virtual void setStyle(irr::video::SColor main, const irr::video::SColor* outline) = 0;
};

class ICalibrationGauges {
public:
    enum Kind { ATTITUDE_INDICATOR, COMPASS };

    virtual ~ICalibrationGauges() = default;
    // A new gauge of the kind; the caller owns it.
    virtual ICalibrationGauge* createGauge(Kind kind) = 0;
    // Switches the panel manager's attitude indicator overlay; with a rectangle it moves there.
    virtual void setAttitudeIndicatorOverlay(bool on, irr::core::rect<int>* rect) = 0;
};
