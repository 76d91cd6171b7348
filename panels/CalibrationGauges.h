#pragma once
// The panels' gauges for the calibration screens: attitude indicators and compasses of their
// own, and the panel manager's attitude indicator overlay.
#include "core/ICalibrationGauges.h"

class Context;

class PanelCalibrationGauges : public ICalibrationGauges {
public:
    explicit PanelCalibrationGauges(Context* context) : context(context) {}

    ICalibrationGauge* createGauge(Kind kind) override;
    void setAttitudeIndicatorOverlay(bool on, irr::core::rect<int>* rect) override;

private:
    Context* context;
};
