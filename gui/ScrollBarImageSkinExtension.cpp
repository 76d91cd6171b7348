/*
 * Draws a scroll bar as two pictures, the track first and the handle over it, each described to
 * the drawer by an inner rectangle with the corners placed around it. The two static functions
 * compute these rectangles from the layout's whole-pixel ones without touching any object state.
 * If the drawer or either texture is null, the base class draws plain rectangles instead.
 */
#include "gui/ScrollBarImageSkinExtension.h"

#include "gui/Drawer2D.h"

using namespace irr;

ScrollBarImageSkinExtension::ScrollBarImageSkinExtension(IExtendableSkin* extendableSkin,
                                                         const std::initializer_list<video::SColor>& colours,
                                                         float lengthFactor, float maxShare, Drawer2D* drawer2D,
                                                         float textureShare, float corner, float widening,
                                                         video::ITexture* handleTex, video::ITexture* trackTex)
    : ScrollBarSkinExtension(extendableSkin, colours, lengthFactor, maxShare),
      drawer(drawer2D),
      cornerTextureShare(textureShare),
      cornerSize(corner),
      handleWidening(widening),
      handleTexture(handleTex),
      trackTexture(trackTex) {}

core::rect<float> ScrollBarImageSkinExtension::trackInnerRect(const core::rect<int>& bar, float corner) {
    // A bar from 10 to 30 with a corner of 5 gives 15 to 25; a side has to be at least two corners
    // long for its edges not to cross.
    return core::rect<float>(
        static_cast<float>(bar.UpperLeftCorner.X) + corner, static_cast<float>(bar.UpperLeftCorner.Y) + corner,
        static_cast<float>(bar.LowerRightCorner.X) - corner, static_cast<float>(bar.LowerRightCorner.Y) - corner);
}

core::rect<float> ScrollBarImageSkinExtension::handleInnerRect(const core::rect<int>& handle, float corner,
                                                               float widening, bool* clipped) {
    if (static_cast<double>(widening) > 0.001) {
        // The width is the X extent for vertical and horizontal bars alike, and Y is not widened.
        // A handle from 100 to 120 with widening 0.25 and corner 3 gives e = 5, edges 95 and 125,
        // and an inner rectangle from 98 to 122.
        const float e = widening * static_cast<float>(handle.LowerRightCorner.X - handle.UpperLeftCorner.X);
        // The widened edges land on whole pixels before the inset, like the unwidened ones.
        const int left = static_cast<int>(static_cast<float>(handle.UpperLeftCorner.X) - e);
        // The cast cuts off the fraction: with e = 2.5, edges at 97.5 and 122.5 become 97 and 122.
        const int right = static_cast<int>(static_cast<float>(handle.LowerRightCorner.X) + e);
        if (clipped) *clipped = false;
        return core::rect<float>(
            static_cast<float>(left) + corner, static_cast<float>(handle.UpperLeftCorner.Y) + corner,
            static_cast<float>(right) - corner, static_cast<float>(handle.LowerRightCorner.Y) - corner);
    }
    if (clipped) *clipped = true;
    return trackInnerRect(handle, corner);
}

void ScrollBarImageSkinExtension::drawScrollbar(gui::IGUIElement* element, const core::rect<int>& handle,
                                                const core::rect<int>& bar, const core::rect<int>* clip) {
    if (!handleTexture || !trackTexture || !drawer) {
        ScrollBarSkinExtension::drawScrollbar(element, handle, bar, clip);
        return;
    }
    drawer->drawRectWithCorner(trackInnerRect(bar, cornerSize), cornerTextureShare, cornerSize, trackTexture,
                               trackColor, clip);
    bool clipped = true;
    const core::rect<float> inner = handleInnerRect(handle, cornerSize, handleWidening, &clipped);
    // A null clip lets a widened handle reach past the bar; the bar's clip would cut off the added
    // strips.
    drawer->drawRectWithCorner(inner, cornerTextureShare, cornerSize, handleTexture, handleColor,
                               clipped ? clip : nullptr);
}
