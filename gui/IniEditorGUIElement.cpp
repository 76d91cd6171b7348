#include "gui/IniEditorGUIElement.h"

#include <IGUIEnvironment.h>
#include <IGUIWindow.h>
#include <IVideoDriver.h>

#include "gui/CommonIniEditor.h"

using namespace irr;

namespace {

core::rect<s32> screenRect(CommonIniEditor* form) {
    const core::dimension2d<u32> size = form->getVideoDriver()->getScreenSize();
    return core::rect<s32>(0, 0, static_cast<s32>(size.Width), static_cast<s32>(size.Height));
}

}  // namespace

IniEditorGUIElement::IniEditorGUIElement(CommonIniEditor* form, gui::IGUIElement* parent, bool closeOnScreenChange)
    : gui::IGUIElement(gui::EGUIET_ELEMENT, form->getGUIEnvironment(),
                       parent ? parent : form->getGUIEnvironment()->getRootGUIElement(), -1, screenRect(form)),
      form(form),
      closeOnScreenChange(closeOnScreenChange) {
    gui::IGUIWindow* window = form->getWindow();
    if (window && static_cast<gui::IGUIElement*>(window) != this)
        addChild(window);  // addChild takes it from its former parent
    const core::dimension2d<u32> size = form->getVideoDriver()->getScreenSize();
    lastScreenWidth = size.Width;
    lastScreenHeight = size.Height;
}

IniEditorGUIElement::~IniEditorGUIElement() {
    if (form->isVisible()) form->cancelEdit();
    delete form;
}

void IniEditorGUIElement::edit(IniFile* file, const std::function<void()>& onSuccess,
                               const std::function<void()>& onCancel) {
    setVisible(true);
    successCallback = onSuccess;
    cancelCallback = onCancel;
    form->edit(file);
}

void IniEditorGUIElement::setVisible(bool visible) {
    if (form->getWindow()) form->getWindow()->setVisible(visible);
    gui::IGUIElement::setVisible(visible);
}

bool IniEditorGUIElement::OnEvent(const SEvent& event) {
    // A callback or the removal may drop the last outside reference while this call still runs.
    grab();
    bool result = true;
    if (removeMe) {
        remove();
    } else {
        result = Parent ? Parent->OnEvent(event) : false;
        if (form->isVisible()) {
            form->processEvent(event);
            if (form->lastSuccess()) {
                if (successCallback) successCallback();
            } else if (!form->isVisible()) {
                if (cancelCallback) cancelCallback();
            }
        }
    }
    drop();
    return result;
}

void IniEditorGUIElement::draw() {
    setVisible(form->isVisible());
    if (!isVisible()) {
        removeMe = true;
        return;
    }
    for (gui::IGUIElement* child : Children) child->draw();
    form->render();
    if (closeOnScreenChange) {
        const core::dimension2d<u32> size = form->getVideoDriver()->getScreenSize();
        if (size.Width != lastScreenWidth || size.Height != lastScreenHeight) {
            lastScreenWidth = size.Width;
            lastScreenHeight = size.Height;
            setVisible(false);
            removeMe = true;
        }
    }
}
