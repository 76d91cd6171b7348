#pragma once
// A settings form that runs inside the normal GUI instead of a modal loop of its own: the element
// takes the form's window as its child, is drawn and receives events with the rest of the GUI,
// feeds those events to the form and reports how the form was closed through two callbacks.
#include <IGUIElement.h>

#include <functional>

class CommonIniEditor;
class IniFile;

class IniEditorGUIElement : public irr::gui::IGUIElement {
public:
    // Takes ownership of form. parent null: the environment's root element. With
    // closeOnScreenChange a change of the screen size closes the form without a callback.
    IniEditorGUIElement(CommonIniEditor* form, irr::gui::IGUIElement* parent, bool closeOnScreenChange);
    ~IniEditorGUIElement() override;

    // Opens the form on the file; exactly one of the callbacks runs when the user closes it.
    void edit(IniFile* file, const std::function<void()>& onSuccess, const std::function<void()>& onCancel);

    void setVisible(bool visible) override;
    // The parent sees every event first and its answer is returned; then the open form gets it.
    bool OnEvent(const irr::SEvent& event) override;
    void draw() override;

    CommonIniEditor* getForm() const { return form; }
    // Set once the form has closed; the next event takes the element out of its parent.
    bool isRemovePending() const { return removeMe; }

private:
    CommonIniEditor* form;
    std::function<void()> successCallback = [] {};
    std::function<void()> cancelCallback;
    irr::u32 lastScreenWidth;
    irr::u32 lastScreenHeight;
    bool closeOnScreenChange;
    bool removeMe = false;
};
