/*
 * Draws a pane as nothing but an outline: the pane's rectangle is cut by the clip first, and what
 * remains, if it has any area, goes to the driver in one fixed colour. The constructor arguments
 * only pass through to the base class.
 */
#include "gui/RectangularAggregation.h"

#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <algorithm>

#include "gui/IExtendableSkin.h"

using namespace irr;

const video::SColor RectangularAggregation::outlineColor(0xFF40465B);

RectangularAggregation::RectangularAggregation(IExtendableSkin* extendableSkin, bool drawHighlight, bool pane,
                                               video::ITexture* texture, const video::SColor* fillColour,
                                               bool drawPressedHighlight)
    : AggregateSkinExtension(extendableSkin, drawHighlight, pane, texture, fillColour, drawPressedHighlight) {}

bool RectangularAggregation::outlineRect(const core::rect<int>& rect, const core::rect<int>* clip,
                                         core::rect<int>* outline) {
    core::rect<int> r = rect;
    if (clip) {
        r.UpperLeftCorner.X = std::max(r.UpperLeftCorner.X, clip->UpperLeftCorner.X);
        r.UpperLeftCorner.Y = std::max(r.UpperLeftCorner.Y, clip->UpperLeftCorner.Y);
        r.LowerRightCorner.X = std::min(r.LowerRightCorner.X, clip->LowerRightCorner.X);
        r.LowerRightCorner.Y = std::min(r.LowerRightCorner.Y, clip->LowerRightCorner.Y);
    }
    *outline = r;
    // Computed in 64 bits, since int could overflow in the subtraction or the product. A rect from
    // 0 to 10 and a clip from 20 to 30 give left 20, right 10 and width -10; both signs are tested
    // because two negative sides have a positive product.
    const long long width = static_cast<long long>(r.LowerRightCorner.X) - r.UpperLeftCorner.X;
    const long long height = static_cast<long long>(r.LowerRightCorner.Y) - r.UpperLeftCorner.Y;
    // Also false for a rect that only touches the clip along an edge.
    return width >= 0 && height >= 0 && width * height >= 1;
}

void RectangularAggregation::drawSunkenPane(gui::IGUIElement* element, const core::rect<int>& rect,
                                            const core::rect<int>* clip) {
    IrrlichtDevice* device = skin ? skin->getDevice() : nullptr;
    video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr;
    core::rect<int> outline;
    // The outline call takes no clip, so a pane cut by the clip gets its line along the cut.
    if (!driver || !outlineRect(rect, clip, &outline)) return;
    driver->draw2DRectangleOutline(outline, outlineColor);
}
