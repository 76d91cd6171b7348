#pragma once
// The colour picker: a hidden window with a label, a number field and a slider per channel (red,
// green, blue and optionally alpha), "Ok" and "Cancel", and a swatch painted over a background
// image so that transparency shows. Not an element itself: the owner opens it with select(),
// hands it every event, calls render() once per frame after the GUI, and reads the colour once
// the window has closed with success.
#include <IEventReceiver.h>
#include <SColor.h>
#include <rect.h>

#include <vector>

namespace irr {
class IrrlichtDevice;
namespace video {
class IVideoDriver;
class ITexture;
}  // namespace video
namespace gui {
class IGUIButton;
class IGUIEditBox;
class IGUIElement;
class IGUIEnvironment;
class IGUIScrollBar;
class IGUIStaticText;
class IGUIWindow;
}  // namespace gui
}  // namespace irr
class ICommonAppContext;

class ColorSelector {
public:
    // background may be null. The window's geometry is fixed here from the screen size.
    ColorSelector(ICommonAppContext* context, irr::video::ITexture* background, irr::video::SColor color, bool modal);
    ~ColorSelector();
    ColorSelector(const ColorSelector&) = delete;
    ColorSelector& operator=(const ColorSelector&) = delete;

    // Opens the window on the current colour; without alphaEditable the colour becomes opaque.
    void select(bool alphaEditable);
    void processEvent(irr::SEvent event);
    // The swatch and the focus guard; once per frame after the GUI is drawn.
    void render();

    bool isVisible() const;
    bool lastSuccess() const { return success; }
    irr::video::SColor getColor() const { return color; }
    // The controls follow at the next select().
    void setColor(irr::video::SColor newColor) { color = newColor; }

    // The element and all its descendants may keep the focus while the window is open.
    void addRecursiveAllowedFocus(irr::gui::IGUIElement* element);

    // For tests and owners that need to reach the controls. Channel 0 red, 1 green, 2 blue,
    // 3 alpha.
    irr::gui::IGUIWindow* getWindow() const { return window; }
    irr::gui::IGUIEditBox* getNumberField(unsigned int channel) const { return numbers[channel & 3u]; }
    irr::gui::IGUIScrollBar* getSlider(unsigned int channel) const { return sliders[channel & 3u]; }
    irr::gui::IGUIStaticText* getLabel(unsigned int channel) const { return labels[channel & 3u]; }
    irr::gui::IGUIButton* getOkButton() const { return okButton; }
    irr::gui::IGUIButton* getCancelButton() const { return cancelButton; }
    // The square the colour is painted into, in screen pixels.
    irr::core::rect<irr::s32> getSwatchRect() const;

private:
    void setChannel(unsigned int channel, irr::u32 value);
    irr::u32 getChannel(unsigned int channel) const;

    ICommonAppContext* context;
    irr::video::SColor color;
    bool success = false;
    bool alphaEditable = true;
    irr::IrrlichtDevice* device;
    irr::video::IVideoDriver* driver;
    irr::gui::IGUIEnvironment* environment;
    int screenWidth;
    int screenHeight;
    irr::core::rect<irr::s32> windowRect;
    irr::gui::IGUIWindow* window = nullptr;
    irr::gui::IGUIStaticText* labels[4] = {};
    irr::gui::IGUIEditBox* numbers[4] = {};
    irr::gui::IGUIScrollBar* sliders[4] = {};
    irr::gui::IGUIButton* okButton = nullptr;
    irr::gui::IGUIButton* cancelButton = nullptr;
    std::vector<irr::gui::IGUIElement*> allowedFocus;
    irr::video::ITexture* background;
};
