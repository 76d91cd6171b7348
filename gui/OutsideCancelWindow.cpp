/*
 * Covers the screen with an element that holds the pop-up as its child, and turns a left-button
 * release beyond the pop-up's rectangle into a cancel event followed by its own removal. Other
 * events climb to the parent unchanged. The window getters and setters hand their calls to the
 * inner window through a plain pointer, which removeChild clears, so they check it for null first.
 */
#include "gui/OutsideCancelWindow.h"

#include <IGUIEnvironment.h>
#include <IVideoDriver.h>

using namespace irr;

namespace {

core::rect<s32> environmentScreenRect(gui::IGUIEnvironment* environment) {
    // Without a video driver the rectangle is empty, 0 by 0.
    video::IVideoDriver* driver = environment->getVideoDriver();
    const core::dimension2d<u32> size = driver ? driver->getScreenSize() : core::dimension2d<u32>(0, 0);
    return core::rect<s32>(0, 0, static_cast<s32>(size.Width), static_cast<s32>(size.Height));
}

}  // namespace

OutsideCancelWindow::OutsideCancelWindow(gui::IGUIEnvironment* environment, gui::IGUIWindow* window, s32 id)
    : gui::IGUIWindow(environment, environment->getRootGUIElement(), id, environmentScreenRect(environment)),
      innerWindow(window) {
    setName("OutsideCancelWindow");
    // The inner window's former parent lets go of it; from here on the wrapper holds it.
    if (innerWindow) addChild(innerWindow);
    // The base constructor has already added the wrapper to the root, which took its own
    // reference, so the count falls from 2 to 1 here and a later remove() can delete the object.
    drop();
}

OutsideCancelWindow::~OutsideCancelWindow() = default;

bool OutsideCancelWindow::OnEvent(const SEvent& event) {
    if (event.EventType == EET_MOUSE_INPUT_EVENT && event.MouseInput.Event == EMIE_LMOUSE_LEFT_UP && innerWindow &&
        !innerWindow->getAbsolutePosition().isPointInside(
            core::position2d<s32>(event.MouseInput.X, event.MouseInput.Y))) {
        // The parent's answer may remove the wrapper; it must last until this call is done.
        grab();
        if (Parent) {
            SEvent cancelled{};
            cancelled.EventType = EET_GUI_EVENT;
            // The event goes out before remove(), so the receiver gets a Caller that is still
            // alive.
            cancelled.GUIEvent.Caller = this;
            cancelled.GUIEvent.Element = nullptr;
            cancelled.GUIEvent.EventType = gui::EGET_MESSAGEBOX_NO;
            Parent->OnEvent(cancelled);
        }
        remove();
        // May delete this object, so no member is read after it.
        drop();
        return true;
    }
    return Parent ? Parent->OnEvent(event) : false;
}

void OutsideCancelWindow::removeChild(gui::IGUIElement* child) {
    // Cleared before the base call, which drops the child's reference and may delete it; the
    // pointer itself holds no count.
    if (child && child == innerWindow) innerWindow = nullptr;
    gui::IGUIWindow::removeChild(child);
}

gui::IGUIButton* OutsideCancelWindow::getCloseButton() const {
    return innerWindow ? innerWindow->getCloseButton() : nullptr;
}

gui::IGUIButton* OutsideCancelWindow::getMinimizeButton() const {
    return innerWindow ? innerWindow->getMinimizeButton() : nullptr;
}

gui::IGUIButton* OutsideCancelWindow::getMaximizeButton() const {
    return innerWindow ? innerWindow->getMaximizeButton() : nullptr;
}

bool OutsideCancelWindow::isDraggable() const {
    return innerWindow && innerWindow->isDraggable();
}

void OutsideCancelWindow::setDraggable(bool draggable) {
    if (innerWindow) innerWindow->setDraggable(draggable);
}

void OutsideCancelWindow::setDrawBackground(bool draw) {
    if (innerWindow) innerWindow->setDrawBackground(draw);
}

bool OutsideCancelWindow::getDrawBackground() const {
    return innerWindow && innerWindow->getDrawBackground();
}

void OutsideCancelWindow::setDrawTitlebar(bool draw) {
    if (innerWindow) innerWindow->setDrawTitlebar(draw);
}

bool OutsideCancelWindow::getDrawTitlebar() const {
    return innerWindow && innerWindow->getDrawTitlebar();
}

core::rect<s32> OutsideCancelWindow::getClientRect() const {
    return innerWindow ? innerWindow->getClientRect() : core::rect<s32>(0, 0, 0, 0);
}
