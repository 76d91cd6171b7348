#include "gui/ScrollBarSkinExtension.h"

#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include "gui/IExtendableSkin.h"

using namespace irr;

namespace {

// The colours of the plain scroll bar the skin registers first: they stand in for colours missing
// from a short list, so a bar never reads past its list nor turns invisible.
const video::SColor defaultHandleColor(0xFFFFFFFF);
const video::SColor defaultTrackColor(0xFFC4C6C9);

video::SColor colourAt(const std::initializer_list<video::SColor>& colours, size_t index,
                       const video::SColor& fallback) {
    return index < colours.size() ? *(colours.begin() + index) : fallback;
}

}  // namespace

ScrollBarSkinExtension::ScrollBarSkinExtension(IExtendableSkin* extendableSkin,
                                               const std::initializer_list<video::SColor>& colours, float lengthFactor,
                                               float maxShare)
    : IAggregatableSkinExtension(extendableSkin, false, false),
      handleColor(colourAt(colours, 0, defaultHandleColor)),
      trackColor(colourAt(colours, 1, defaultTrackColor)),
      handleLengthFactor(lengthFactor),
      maxHandleShare(maxShare),
      device(extendableSkin ? extendableSkin->getDevice() : nullptr),
      driver(device ? device->getVideoDriver() : nullptr) {}

void ScrollBarSkinExtension::drawScrollbar(gui::IGUIElement* element, const core::rect<int>& handle,
                                           const core::rect<int>& bar, const core::rect<int>* clip) {
    if (!driver) return;
    driver->draw2DRectangle(trackColor, bar, clip);
    driver->draw2DRectangle(handleColor, handle, clip);
}
