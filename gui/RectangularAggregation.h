#pragma once
// A layout container's pane as a plain one-pixel outline.
#include "gui/AggregateSkinExtension.h"

class RectangularAggregation : public AggregateSkinExtension {
public:
    // The same arguments as the textured pane; only the outline is drawn.
    RectangularAggregation(IExtendableSkin* skin, bool drawHighlight, bool drawPane, irr::video::ITexture* paneTexture,
                           const irr::video::SColor* fillColour, bool drawPressedHighlight);

    void drawSunkenPane(irr::gui::IGUIElement* element, const irr::core::rect<int>& rect,
                        const irr::core::rect<int>* clip) override;

    // The rectangle whose outline is drawn: rect cut by clip (if any). False when the cut leaves
    // no area.
    static bool outlineRect(const irr::core::rect<int>& rect, const irr::core::rect<int>* clip,
                            irr::core::rect<int>* outline);

    static const irr::video::SColor outlineColor;
};
