#pragma once
// The background pane of a layout container: an optional fill, then a nine-slice frame or the
// skin's sunken pane.
#include <SColor.h>
#include <irrTypes.h>
#include <rect.h>

#include "gui/IAggregatableSkinExtension.h"

namespace irr {
namespace video {
class ITexture;
}
}  // namespace irr

class AggregateSkinExtension : public IAggregatableSkinExtension {
public:
    // paneTexture is not owned and may be null (the skin's sunken pane is drawn then); a null
    // fillColour means no fill. The corner size follows the screen size at construction.
    AggregateSkinExtension(IExtendableSkin* skin, bool drawHighlight, bool drawPane, irr::video::ITexture* paneTexture,
                           const irr::video::SColor* fillColour, bool drawPressedHighlight);

    virtual void drawSunkenPane(irr::gui::IGUIElement* element, const irr::core::rect<int>& rect,
                                const irr::core::rect<int>* clip);

    float getCornerSize() const { return cornerSize; }

    // The clip for the textured frame: the part of rect inside clip, grown by the corner size on
    // every side so that the frame around rect stays visible. False when nothing is left to draw.
    static bool widenedClip(const irr::core::rect<int>& rect, const irr::core::rect<int>& clip, float cornerSize,
                            irr::core::rect<int>* widened);

protected:
    bool drawPane;
    float cornerSize;
    irr::video::ITexture* paneTexture;
    irr::video::SColor fillColor;
    bool hasFill;
};
