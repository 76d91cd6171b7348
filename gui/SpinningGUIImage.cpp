#include "gui/SpinningGUIImage.h"

#include <IGUIEnvironment.h>
#include <ITexture.h>
#include <IVideoDriver.h>

#include "gui/Drawer2D.h"
#include "common/flightMath.h"
#include "common/timing.h"

using namespace irr;

SpinningGUIImage::SpinningGUIImage(double turnsPerSecond, Drawer2D* drawer, video::ITexture* texture,
                                   gui::IGUIEnvironment* environment, float recommendedSpace, bool maintainAspectRatio,
                                   s32 id, video::SColor colour, void* data, gui::IGUIElement* parent,
                                   const core::rect<s32>& rectangle)
    : BeautifulGUIImage(drawer, texture, environment, recommendedSpace, maintainAspectRatio, id, colour, data, parent,
                        rectangle),
      degreesPerSecond(turnsPerSecond * 360.0),
      spinDrawer(drawer) {
    setName("SpinningGUIImage");
}

void SpinningGUIImage::setFrequency(double turnsPerSecond) {
    degreesPerSecond = turnsPerSecond * 360.0;
}

double SpinningGUIImage::getCurrentAngle() const {
    // Not wrapped: the drawer's rotation takes any angle, and every instance of one rate stays in
    // phase.
    return getSecs() * degreesPerSecond;
}

void SpinningGUIImage::draw() {
    video::ITexture* texture = getTexture();
    if (!isVisible() || !texture) return;
    video::IVideoDriver* driver = Environment ? Environment->getVideoDriver() : nullptr;
    // A fully clipped element has no viewport to draw into: the driver would keep the previous
    // one and the picture would land outside its clipping rectangle.
    if (driver && spinDrawer && AbsoluteClippingRect.getWidth() > 0 && AbsoluteClippingRect.getHeight() > 0) {
        const core::rect<s32> savedViewport = driver->getViewPort();
        driver->setViewPort(AbsoluteClippingRect);
        spinDrawer->setTextureWrap(video::ETC_CLAMP, video::ETC_CLAMP);
        const video::SColor colors[4] = {getColor(0), getColor(1), getColor(2), getColor(3)};
        spinDrawer->setColors(colors);
        const core::rect<s32> target =
            mustMaintainAspectRatio() ? makeXic(AbsoluteRect, getAspectRatio()) : AbsoluteRect;
        const core::vector2d<f32> centre(static_cast<f32>(target.UpperLeftCorner.X + target.LowerRightCorner.X) * 0.5f -
                                             static_cast<f32>(AbsoluteClippingRect.UpperLeftCorner.X),
                                         static_cast<f32>(target.UpperLeftCorner.Y + target.LowerRightCorner.Y) * 0.5f -
                                             static_cast<f32>(AbsoluteClippingRect.UpperLeftCorner.Y));
        const core::dimension2d<f32> size(static_cast<f32>(target.getWidth()), static_cast<f32>(target.getHeight()));
        spinDrawer->draw(texture, centre, size, static_cast<f32>(getCurrentAngle()), core::vector2d<f32>(0.5f, 0.5f),
                         nullptr);
        spinDrawer->setColor(video::SColor(0xFFFFFFFF));
        spinDrawer->setTextureWrap(video::ETC_REPEAT, video::ETC_REPEAT);
        driver->setViewPort(savedViewport);
    }
    IAggregatableGUIElement::draw();
}
