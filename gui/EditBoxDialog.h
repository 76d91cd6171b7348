#pragma once
// The dialog that asks for one line of text (or several, after enableMultLineEditing): a window
// with a title, an edit box, an OK and a cancel button. The creator makes it with new and keeps
// no pointer; the answer arrives through a callback, after which the dialog removes itself.
#include <IGUIElement.h>
#include <SColor.h>

#include <functional>
#include <string>

namespace irr {
class IrrlichtDevice;
namespace gui {
class IGUIEditBox;
class IGUIStaticText;
class IGUIButton;
}  // namespace gui
}  // namespace irr
class EditBoxDialog;
class GUI;
class ICommonAppContext;

class IEditBoxDialogCallback {
public:
    virtual ~IEditBoxDialogCallback() = default;
    // Called once when the dialog is answered; text is only valid during the call.
    virtual void OnResult(EditBoxDialog* dialog, const wchar_t* text, bool accepted) = 0;
};

using EditBoxResultFunction = std::function<void(EditBoxDialog*, const wchar_t*, bool)>;

class LambdaEditBoxCallback : public IEditBoxDialogCallback {
public:
    explicit LambdaEditBoxCallback(const EditBoxResultFunction& function) : function(function) {}
    void OnResult(EditBoxDialog* dialog, const wchar_t* text, bool accepted) override {
        function(dialog, text, accepted);
    }

private:
    EditBoxResultFunction function;
};

class EditBoxDialog : public irr::gui::IGUIElement {
public:
    // Null texts count as empty ones. area is the screen area the window is centred in; null
    // gives the upper half of the screen between a quarter and three quarters of its width. The
    // callback object is not owned and must outlive the dialog's answer.
    EditBoxDialog(IEditBoxDialogCallback* callback, irr::IrrlichtDevice* device, const wchar_t* title,
                  const wchar_t* okText, const wchar_t* cancelText, const wchar_t* text, bool modal, bool password,
                  wchar_t passwordChar, irr::core::rect<int>* area);
    EditBoxDialog(const EditBoxResultFunction& function, irr::IrrlichtDevice* device, const wchar_t* title,
                  const wchar_t* okText, const wchar_t* cancelText, const wchar_t* text, bool modal, bool password,
                  wchar_t passwordChar, irr::core::rect<int>* area);
    ~EditBoxDialog() override;

    // Every event goes to the parent first. OK, cancel and Enter (single-line only) answer the
    // dialog.
    bool OnEvent(const irr::SEvent& event) override;

    // Multi-line editing with word wrap; the edit box grows by (factor - 1) of its height, and
    // the window and the buttons move down with it.
    void enableMultLineEditing(float heightFactor);

    irr::gui::IGUIEditBox* getEditBox() const { return editBox; }
    irr::gui::IGUIButton* getOkButton() const { return okButton; }
    irr::gui::IGUIButton* getCancelButton() const { return cancelButton; }
    irr::gui::IGUIElement* getWindow() const { return window; }

private:
    void build(const wchar_t* title, const wchar_t* okText, const wchar_t* cancelText, const wchar_t* text, bool modal,
               bool password, wchar_t passwordChar, irr::core::rect<int>* area);
    // Reports once, then removes the dialog; the caller holds a reference across the call.
    void report(bool accepted);

    irr::IrrlichtDevice* device;
    IEditBoxDialogCallback* callback = nullptr;
    EditBoxResultFunction function;
    GUI* screen = nullptr;
    irr::gui::IGUIElement* window = nullptr;
    irr::gui::IGUIStaticText* title = nullptr;
    irr::gui::IGUIEditBox* editBox = nullptr;
    irr::gui::IGUIButton* okButton = nullptr;
    irr::gui::IGUIButton* cancelButton = nullptr;
    bool answered = false;
};

// Shows a dialog and draws frames until it is answered: each pass clears to clearColour, draws
// the GUI, calls drawAfterGUI (such as the text input system's render) and then the application's
// per-frame work, which also paces the loop. Returns true when the dialog was accepted; text then
// holds the entered text and is left unchanged otherwise. When the device stops first the dialog
// is removed unanswered and the result is false.
bool startEditBoxDialog(std::wstring& text, irr::video::SColor clearColour, ICommonAppContext* context,
                        const wchar_t* title, const wchar_t* okText, const wchar_t* cancelText,
                        const wchar_t* initialText, bool modal, bool password, wchar_t passwordChar,
                        const std::function<void()>& drawAfterGUI);
