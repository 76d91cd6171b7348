#include "gui/BeautifulGUIImage.h"

#include <IGUIEnvironment.h>
#include <ITexture.h>
#include <IVideoDriver.h>

#include "gui/Drawer2D.h"
#include "common/flightMath.h"

using namespace irr;

namespace {

const video::SColor opaqueWhite(0xFFFFFFFF);

// Width / height of the picture before the driver padded it to a texture size; 1 when there is
// nothing to measure, so a layout never divides by 0.
float aspectRatioOf(video::ITexture* texture) {
    if (!texture) return 1.f;
    const core::dimension2d<u32>& size = texture->getOriginalSize();
    if (size.Width == 0 || size.Height == 0) return 1.f;
    return static_cast<float>(size.Width) / static_cast<float>(size.Height);
}

}  // namespace

BeautifulGUIImage::BeautifulGUIImage(Drawer2D* drawerIn, video::ITexture* textureIn, gui::IGUIEnvironment* environment,
                                     float recommendedSpace, bool maintainAspectRatio, s32 id, video::SColor colour,
                                     void* data, gui::IGUIElement* parent, const core::rect<s32>& rectangle)
    : IAggregatableGUIElement(environment, recommendedSpace, aspectRatioOf(textureIn), recommendedSpace,
                              aspectRatioOf(textureIn), maintainAspectRatio, false, id, data, parent, rectangle),
      texture(textureIn),
      drawer(drawerIn),
      colors{colour, colour, colour, colour} {
    setName("BeautifulGUIImage");
}

void BeautifulGUIImage::setColor(video::SColor colour) {
    for (video::SColor& c : colors) c = colour;
}

void BeautifulGUIImage::setColor(unsigned int index, video::SColor colour) {
    if (index < 4) colors[index] = colour;
}

void BeautifulGUIImage::setTexture(video::ITexture* textureIn) {
    texture = textureIn;
    aspectRatio = aspectRatioOf(texture);
    activeAspectRatio = aspectRatio;
    if (Parent) Parent->updateAbsolutePosition();
}

void BeautifulGUIImage::draw() {
    if (!isVisible() || !texture) return;
    video::IVideoDriver* driver = Environment ? Environment->getVideoDriver() : nullptr;
    // A fully clipped element has no viewport to draw into: the driver would keep the previous
    // one and the picture would land outside its clipping rectangle.
    if (driver && drawer && AbsoluteClippingRect.getWidth() > 0 && AbsoluteClippingRect.getHeight() > 0) {
        const core::rect<s32> savedViewport = driver->getViewPort();
        driver->setViewPort(AbsoluteClippingRect);
        drawer->setTextureWrap(video::ETC_CLAMP, video::ETC_CLAMP);
        drawer->setColors(colors);
        core::rect<s32> target = maintainAspectRatio ? makeXic(AbsoluteRect, getAspectRatio()) : AbsoluteRect;
        target -= AbsoluteClippingRect.UpperLeftCorner;
        drawer->draw(texture, target, nullptr);
        drawer->setColor(opaqueWhite);
        drawer->setTextureWrap(video::ETC_REPEAT, video::ETC_REPEAT);
        driver->setViewPort(savedViewport);
    }
    IAggregatableGUIElement::draw();
}
