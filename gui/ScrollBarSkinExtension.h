#pragma once
// Scroll bars in two plain colours, and the numbers that size a scroll bar's handle.
#include <SColor.h>
#include <irrTypes.h>
#include <rect.h>

#include <initializer_list>

#include "gui/IAggregatableSkinExtension.h"

namespace irr {
class IrrlichtDevice;
namespace video {
class IVideoDriver;
}
}  // namespace irr

class ScrollBarSkinExtension : public IAggregatableSkinExtension {
public:
    // colours: the handle colour, then the track colour. handleLengthFactor: the handle's
    // preferred length in screen units (u = sqrt(screen width * screen height));
    // maxHandleShare: the largest fraction of the bar's length the handle may take.
    ScrollBarSkinExtension(IExtendableSkin* skin, const std::initializer_list<irr::video::SColor>& colours,
                           float handleLengthFactor, float maxHandleShare);

    // Paints the bar rectangle in the track colour and the handle over it, both cut by clip.
    virtual void drawScrollbar(irr::gui::IGUIElement* element, const irr::core::rect<int>& handle,
                               const irr::core::rect<int>& bar, const irr::core::rect<int>* clip);

    float getHandleLengthFactor() const { return handleLengthFactor; }
    float getMaxHandleShare() const { return maxHandleShare; }
    irr::video::SColor getHandleColor() const { return handleColor; }
    irr::video::SColor getTrackColor() const { return trackColor; }
    irr::IrrlichtDevice* getDevice() { return device; }

protected:
    irr::video::SColor handleColor;
    irr::video::SColor trackColor;
    float handleLengthFactor;
    float maxHandleShare;
    irr::IrrlichtDevice* device;
    irr::video::IVideoDriver* driver;
};
