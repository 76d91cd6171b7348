#pragma once
// A texture shown as a layout element, stretched into the element's rectangle (or the largest
// centred rectangle of the picture's proportions) and tinted by a colour per corner.
#include <SColor.h>

#include "gui/IAggregatableGUIElement.h"

namespace irr {
namespace video {
class ITexture;
}  // namespace video
}  // namespace irr
class Drawer2D;

class BeautifulGUIImage : public IAggregatableGUIElement {
public:
    // The texture stays in the video driver's cache: the element takes no reference. Its aspect
    // ratio is that of the picture the texture was made from (1 without a texture or picture).
    BeautifulGUIImage(Drawer2D* drawer, irr::video::ITexture* texture, irr::gui::IGUIEnvironment* environment,
                      float recommendedSpace, bool maintainAspectRatio, irr::s32 id, irr::video::SColor colour,
                      void* data, irr::gui::IGUIElement* parent, const irr::core::rect<irr::s32>& rectangle);

    // The image, then the highlight and the children; nothing at all without a texture.
    void draw() override;

    // All four corners.
    void setColor(irr::video::SColor colour);
    // One corner: 0 upper-left, 1 upper-right, 2 lower-left, 3 lower-right; other indices are
    // ignored.
    void setColor(unsigned int index, irr::video::SColor colour);
    irr::video::SColor getColor(unsigned int index) const { return colors[index & 3u]; }

    // Null allowed. The parent lays its children out again for the new proportions.
    void setTexture(irr::video::ITexture* texture);
    irr::video::ITexture* getTexture() const { return texture; }

private:
    irr::video::ITexture* texture;
    Drawer2D* drawer;
    irr::video::SColor colors[4];
};
