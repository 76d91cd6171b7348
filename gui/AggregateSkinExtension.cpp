#include "gui/AggregateSkinExtension.h"

#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <cmath>

#include "gui/Drawer2D.h"
#include "gui/IExtendableSkin.h"

using namespace irr;

namespace {

// 0.005 screen units: the frame's corners grow with the screen.
float screenCornerSize(IExtendableSkin* skin) {
    IrrlichtDevice* device = skin ? skin->getDevice() : nullptr;
    video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr;
    if (!driver) return 0.f;
    const core::dimension2d<u32> screen = driver->getScreenSize();
    return static_cast<float>(std::sqrt(static_cast<double>(screen.Width) * screen.Height) * 0.005);
}

}  // namespace

AggregateSkinExtension::AggregateSkinExtension(IExtendableSkin* extendableSkin, bool drawHighlight, bool pane,
                                               video::ITexture* texture, const video::SColor* fillColour,
                                               bool drawPressedHighlight)
    : IAggregatableSkinExtension(extendableSkin, drawHighlight, drawPressedHighlight),
      drawPane(pane),
      cornerSize(screenCornerSize(extendableSkin)),
      paneTexture(texture),
      fillColor(fillColour ? *fillColour : video::SColor(0)),
      hasFill(fillColour != nullptr) {}

bool AggregateSkinExtension::widenedClip(const core::rect<int>& rect, const core::rect<int>& clip, float corner,
                                         core::rect<int>* widened) {
    const float left = static_cast<float>(std::max(rect.UpperLeftCorner.X, clip.UpperLeftCorner.X)) - corner;
    const float top = static_cast<float>(std::max(rect.UpperLeftCorner.Y, clip.UpperLeftCorner.Y)) - corner;
    const float right = static_cast<float>(std::min(rect.LowerRightCorner.X, clip.LowerRightCorner.X)) + corner;
    const float bottom = static_cast<float>(std::min(rect.LowerRightCorner.Y, clip.LowerRightCorner.Y)) + corner;
    *widened = core::rect<int>(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                               static_cast<int>(bottom));
    // A clip with no area would become an empty or inverted viewport: nothing is to be drawn.
    return widened->UpperLeftCorner.X < widened->LowerRightCorner.X &&
           widened->UpperLeftCorner.Y < widened->LowerRightCorner.Y;
}

void AggregateSkinExtension::drawSunkenPane(gui::IGUIElement* element, const core::rect<int>& rect,
                                            const core::rect<int>* clip) {
    if (!skin) return;
    if (hasFill) skin->draw2DRectangle(element, fillColor, rect, clip);
    if (!drawPane) return;
    Drawer2D* drawer = skin->getDrawer2D();
    if (!paneTexture || !drawer) {
        skin->draw3DSunkenPane(element, skin->getColor(gui::EGDC_3D_HIGH_LIGHT), false, false, rect, clip);
        return;
    }
    core::rect<int> widened;
    if (clip && !widenedClip(rect, *clip, cornerSize, &widened)) return;
    // The frame's corners lie outside rect, up to the corner size.
    drawer->drawRectWithCorner(
        core::rect<float>(static_cast<float>(rect.UpperLeftCorner.X), static_cast<float>(rect.UpperLeftCorner.Y),
                          static_cast<float>(rect.LowerRightCorner.X), static_cast<float>(rect.LowerRightCorner.Y)),
        0.2f, cornerSize, paneTexture, video::SColor(0xFFFFFFFF), clip ? &widened : nullptr);
}
