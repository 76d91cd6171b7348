#pragma once
// Scroll bars drawn from two nine-slice images, tinted by the plain colours.
#include "gui/ScrollBarSkinExtension.h"

namespace irr {
namespace video {
class ITexture;
}
}  // namespace irr
class Drawer2D;

class ScrollBarImageSkinExtension : public ScrollBarSkinExtension {
public:
    // cornerTextureShare: the fraction of each texture, from each edge, that holds a corner;
    // cornerSize: the drawn corner size in pixels, also the inset of both rectangles;
    // handleWidening: the fraction of the handle's width added on its left and on its right.
    // Drawer and textures are not owned; a missing texture draws the plain bar.
    ScrollBarImageSkinExtension(IExtendableSkin* skin, const std::initializer_list<irr::video::SColor>& colours,
                                float handleLengthFactor, float maxHandleShare, Drawer2D* drawer,
                                float cornerTextureShare, float cornerSize, float handleWidening,
                                irr::video::ITexture* handleTexture, irr::video::ITexture* trackTexture);

    void drawScrollbar(irr::gui::IGUIElement* element, const irr::core::rect<int>& handle,
                       const irr::core::rect<int>& bar, const irr::core::rect<int>* clip) override;

    // The inner rectangle of the track's nine-slice picture: the bar shrunk by the corner size,
    // so that the corners drawn outside it end on the bar's edges.
    static irr::core::rect<float> trackInnerRect(const irr::core::rect<int>& bar, float cornerSize);
    // The inner rectangle of the handle's picture. Widened handles are drawn unclipped (they may
    // stand out of the bar); *clipped tells whether the bar's clip applies.
    static irr::core::rect<float> handleInnerRect(const irr::core::rect<int>& handle, float cornerSize,
                                                  float handleWidening, bool* clipped);

protected:
    Drawer2D* drawer;
    float cornerTextureShare;
    float cornerSize;
    float handleWidening;
    irr::video::ITexture* handleTexture;
    irr::video::ITexture* trackTexture;
};
