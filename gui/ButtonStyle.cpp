#include "gui/ButtonStyle.h"

#include <IVideoDriver.h>

#include <algorithm>

#include "gui/Drawer2D.h"

using namespace irr;

int roundSkinPixels(float value) {
    return value >= 0.f ? static_cast<int>(value + 0.5f) : -static_cast<int>(0.5f - value);
}

ButtonTexture::ButtonTexture(video::IVideoDriver* driverIn, Drawer2D* drawerIn, const std::string& path,
                             float cornerShareIn, float maxCornerShareIn)
    : driver(driverIn),
      drawer(drawerIn),
      texture(driverIn ? driverIn->getTexture(path.c_str()) : nullptr),
      cornerShare(cornerShareIn),
      maxCornerShare(maxCornerShareIn) {}

int nineSliceCornerSize(const core::rect<int>& rect, const core::dimension2d<u32>& screen, float cornerShare,
                        float maxCornerShare) {
    const float screenSide = static_cast<float>(std::min(screen.Width, screen.Height));
    const int largest = roundSkinPixels(screenSide * maxCornerShare);
    const float side = static_cast<float>(std::min(rect.getWidth(), rect.getHeight()));
    return std::min(roundSkinPixels(side * cornerShare), largest);
}

int ButtonTexture::getCornerSize(const core::rect<int>& rect, const core::dimension2d<u32>& screen) const {
    return nineSliceCornerSize(rect, screen, cornerShare, maxCornerShare);
}

void ButtonTexture::drawButton(const core::rect<int>& rect, const core::rect<int>* clip, const video::SColor* colours,
                               bool noInset) {
    if (!texture || !drawer || !driver) return;
    const video::SColor tint = colours ? colours[0] : video::SColor(0xFFFFFFFF);
    const int corner = getCornerSize(rect, driver->getScreenSize());
    const int inset = noInset ? 0 : corner;
    const core::rect<f32> target(
        static_cast<f32>(rect.UpperLeftCorner.X + inset), static_cast<f32>(rect.UpperLeftCorner.Y + inset),
        static_cast<f32>(rect.LowerRightCorner.X - inset), static_cast<f32>(rect.LowerRightCorner.Y - inset));
    drawer->drawRectWithCorner(target, cornerShare, static_cast<f32>(corner), texture, tint, clip);
}

ButtonStyle::ButtonStyle(ButtonStyle::Style kind, const video::SColor* colours, video::ITexture* iconIn,
                         const video::SColor* textColour, float rotationIn)
    : style(kind), icon(iconIn), rotation(rotationIn) {
    if (colours) {
        for (int i = 0; i < 4; ++i) colors[i] = colours[i];
        hasColors = true;
    }
    if (textColour) {
        textColor = *textColour;
        hasTextColor = true;
    }
}
