#pragma once
// A window showing one AML view with a single button at the bottom that closes it. The box
// belongs to the GUI once built: its creator keeps only a plain pointer for the first calls
// (load a page, style the button). It removes itself when its button is pressed and, unless
// told otherwise, at the first event after the screen size changed. The browser-back key steps
// back in the view's history. A dragged window is kept on the screen.
#include <IGUIElement.h>

#include <string>

#include "gui/AMLGUIElement.h"

namespace irr {
namespace gui {
class IGUIButton;
class IGUIWindow;
}  // namespace gui
namespace video {
class IVideoDriver;
}  // namespace video
}  // namespace irr
class ICommonAppContext;

class AMLBox : public irr::gui::IGUIElement {
public:
    // widthFraction and heightFraction: the window's share of the screen, centred. viewId,
    // contentId, scrollBarId, linkId, navButtons (may be null), language and textColor (may be
    // null) go to the view. modal: the box covers the screen and nothing behind it can be used.
    AMLBox(ICommonAppContext* context, int viewId, int contentId, int scrollBarId,
           const AMLGUIElement::NavButtons* navButtons, const std::string& language, float widthFraction,
           float heightFraction, const wchar_t* buttonText, int buttonId, bool modal, int linkId = -1,
           irr::video::SColor* textColor = nullptr);
    ~AMLBox() override;

    bool OnEvent(const irr::SEvent& event) override;
    void OnPostRender(irr::u32 timeMs) override;

    irr::gui::IGUIButton* getButton() const { return button; }
    void setCloseOnScreenResize(bool close) { closeOnScreenResize = close; }
    void gotoFile(const std::string& path);
    // True when the page was built without fault.
    bool setCode(const std::string& code, bool flag);

    AMLGUIElement* getView() const { return view; }
    irr::gui::IGUIWindow* getWindow() const { return window; }

private:
    irr::video::IVideoDriver* driver;
    irr::gui::IGUIWindow* window;  // held by the box too, so that it is removed exactly once
    irr::gui::IGUIButton* button;
    AMLGUIElement* view;
    irr::u32 screenWidth;
    irr::u32 screenHeight;
    bool closeOnScreenResize = true;
    bool closePending = false;
};
