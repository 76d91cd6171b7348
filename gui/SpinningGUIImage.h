#pragma once
// A busy indicator: a layout image that turns about its middle at a fixed rate. The angle is the
// program clock times the rate, so it needs no update call and every instance of one rate turns
// in step.
#include "gui/BeautifulGUIImage.h"

class SpinningGUIImage : public BeautifulGUIImage {
public:
    // A negative rate turns the other way.
    SpinningGUIImage(double turnsPerSecond, Drawer2D* drawer, irr::video::ITexture* texture,
                     irr::gui::IGUIEnvironment* environment, float recommendedSpace, bool maintainAspectRatio,
                     irr::s32 id, irr::video::SColor colour, void* data, irr::gui::IGUIElement* parent,
                     const irr::core::rect<irr::s32>& rectangle);

    // Takes effect at the next frame, at the angle the new rate gives for the current time.
    void setFrequency(double turnsPerSecond);
    // Degrees per second.
    double getDegreesPerSecond() const { return degreesPerSecond; }
    // The angle in degrees drawn now (not wrapped).
    double getCurrentAngle() const;

    void draw() override;

private:
    double degreesPerSecond;
    // The base keeps its drawer to itself.
    Drawer2D* spinDrawer;
};
