/*
 * Builds a centred window with one AML view above one button and hands the whole box to the GUI
 * tree. Events climb from the window to the box, which offers them to its parent first and acts on
 * its button or the browser-back key only if they were not taken there. Rendering only notes a
 * changed screen size; the next event then does the removal.
 */
#include "gui/AMLBox.h"

#include <IGUIButton.h>
#include <IGUIEnvironment.h>
#include <IGUIWindow.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <cmath>

#include "gui/CMBox.h"
#include "gui/GUIUtils.h"
#include "common/ICommonAppContext.h"
#include "common/IrrCompat.h"

using namespace irr;

namespace {

gui::IGUIEnvironment* environmentOf(ICommonAppContext* context) {
    return context->getIrrlichtDevice()->getGUIEnvironment();
}

// A box that is not modal gets an empty rectangle at the origin. Either way its corner is the
// screen's corner, so the window's relative position equals its position on the screen.
core::rect<s32> boxRect(ICommonAppContext* context, bool modal) {
    const core::dimension2d<u32> size = context->getIrrlichtDevice()->getVideoDriver()->getScreenSize();
    return modal ? core::rect<s32>(0, 0, static_cast<s32>(size.Width), static_cast<s32>(size.Height))
                 : core::rect<s32>();
}

}  // namespace

AMLBox::AMLBox(ICommonAppContext* context, int viewId, int contentId, int scrollBarId,
               const AMLGUIElement::NavButtons* navButtons, const std::string& language, float widthFraction,
               float heightFraction, const wchar_t* buttonText, int buttonId, bool modal, int linkId,
               video::SColor* textColor)
    : gui::IGUIElement(gui::EGUIET_ELEMENT, environmentOf(context), environmentOf(context)->getRootGUIElement(), -1,
                       boxRect(context, modal)),
      driver(context->getIrrlichtDevice()->getVideoDriver()) {
    const core::dimension2d<u32> screen = driver->getScreenSize();
    screenWidth = screen.Width;
    screenHeight = screen.Height;
    const s32 W = static_cast<s32>(screen.Width);
    const s32 H = static_cast<s32>(screen.Height);

    // The skin's button height.
    const s32 u = static_cast<s32>(std::sqrt(static_cast<double>(W) * static_cast<double>(H)) * 0.049410625);
    // On an 800 by 480 screen with both fractions 0.5, B is 400 and C is 240, so the window spans
    // 200 to 600 across and 120 to 360 down. With u at 30 the button takes rows 200 to 230 of the
    // window and the view rows 10 to 190.
    const s32 B = static_cast<s32>(static_cast<float>(W) * widthFraction);
    const s32 C = static_cast<s32>(static_cast<float>(H) * heightFraction);

    window = Environment->addWindow(core::rect<s32>(W / 2 - B / 2, H / 2 - C / 2, W / 2 + B / 2, H / 2 + C / 2), modal,
                                    L"", this, -1);
    window->grab();
    window->getCloseButton()->setVisible(false);
    window->setDrawTitlebar(false);
    // Without this the window would be clipped to the box, whose rectangle is empty when it is not
    // modal.
    window->setNotClipped(true);
    if (B >= W && C >= H) window->setDraggable(false);

    button = Environment->addButton(core::rect<s32>(B / 4, C - u - 10, 3 * B / 4, C - 10), window, buttonId, buttonText,
                                    nullptr);
    Environment->setFocus(button);

    view = new AMLGUIElement(context, 1.f, 1.f, false, viewId, contentId, scrollBarId, ".", language, navButtons,
                             window, core::rect<s32>(10, 10, B - 10, C - u - 20), linkId, textColor);
    // Drawn above the button.
    window->addChild(view);

    bringToFrontRecursive(window);
    // The GUI tree keeps the box from now on.
    drop();
}

AMLBox::~AMLBox() {
    // Takes the window out of the tree, then gives up the reference the constructor took with
    // grab().
    window->remove();
    window->drop();
}

bool AMLBox::OnEvent(const SEvent& event) {
    // The application's receiver or a handler further up may remove the box meanwhile.
    grab();
    bool result = Parent ? Parent->OnEvent(event) : false;
    bool close = false;
    bool ownEvent = false;
    if (!result) {
        if (event.EventType == EET_GUI_EVENT && event.GUIEvent.EventType == gui::EGET_BUTTON_CLICKED &&
            event.GUIEvent.Caller == button) {
            close = ownEvent = result = true;
        } else if (event.EventType == EET_KEY_INPUT_EVENT && event.KeyInput.Key == irrcompat::KEY_BROWSER_BACK &&
                   !event.KeyInput.PressedDown) {
            view->goBack();
            ownEvent = result = true;
        }
    }
    // Stepping back a page spares the box for this event; closePending stays set, so a later event
    // closes it.
    if (!ownEvent && closePending) close = true;
    // remove() drops the tree's reference; the grab() above keeps the box alive until drop(),
    // after which only the local result is read.
    if (close) remove();
    drop();
    return result;
}

void AMLBox::OnPostRender(u32 timeMs) {
    IGUIElement::OnPostRender(timeMs);

    // A dragged window stays on the screen.
    const core::rect<s32> inside =
        limitRect(window->getRelativePosition(), Environment->getRootGUIElement()->getAbsolutePosition());
    if (inside != window->getRelativePosition()) window->setRelativePosition(inside);

    if (closeOnScreenResize) {
        const core::dimension2d<u32> screen = driver->getScreenSize();
        if (screen.Width != screenWidth || screen.Height != screenHeight) closePending = true;
    }
}

void AMLBox::gotoFile(const std::string& path) {
    view->gotoFile(path);
}

bool AMLBox::setCode(const std::string& code, bool flag) {
    return view->setCode(code, flag);
}
