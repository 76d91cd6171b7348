/*
 * Lets the calibration screens draw an attitude indicator or a compass through one small
 * interface. createGauge wraps a new panel in an adapter that owns it, so deleting the adapter
 * frees the panel too. render and setStyle go straight to the wrapped panel, while the overlay
 * request goes to the panel manager.
 */
#include "panels/CalibrationGauges.h"

#include <memory>

#include "core/Context.h"
#include "panels/AttitudeIndicator.h"
#include "panels/Compass.h"
#include "panels/PanelManager.h"

namespace {

class AttitudeGauge : public ICalibrationGauge {
public:
    explicit AttitudeGauge(Context* context) : gauge(std::make_unique<AttitudeIndicator>(context)) {}
    void render(irr::core::rect<int> rect) override { gauge->render(rect); }
    void setStyle(irr::video::SColor main, const irr::video::SColor* outline) override {
        gauge->setStyle(main, outline);
    }

private:
    std::unique_ptr<AttitudeIndicator> gauge;
};

class CompassGauge : public ICalibrationGauge {
public:
    explicit CompassGauge(Context* context) : gauge(std::make_unique<Compass>(context)) {}
    void render(irr::core::rect<int> rect) override { gauge->render(rect); }
    // Compass takes both colours by pointer, so the main colour is always on here, while a null
    // outline switches the outline off.
    void setStyle(irr::video::SColor main, const irr::video::SColor* outline) override {
        gauge->setStyle(&main, outline);
    }

private:
    std::unique_ptr<Compass> gauge;
};

}  // namespace

// The caller owns the returned gauge; a kind without a case here gives null.
ICalibrationGauge* PanelCalibrationGauges::createGauge(Kind kind) {
    switch (kind) {
        case ATTITUDE_INDICATOR:
            return new AttitudeGauge(context);
        case COMPASS:
            return new CompassGauge(context);
    }
    return nullptr;
}

void PanelCalibrationGauges::setAttitudeIndicatorOverlay(bool on, irr::core::rect<int>* rect) {
    if (context->panelManager != nullptr) context->panelManager->setAttitudeIndicatorOverlay(on, rect);
}
