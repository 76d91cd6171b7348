/*
 * Builds a modal or modeless text prompt out of an embedded screen definition and turns its button
 * clicks and Enter key into a single answer. Both constructors run build, which creates the
 * window, looks up the controls by id and leaves the dialog owned by the GUI root. OnEvent
 * recognises an answer, takes a reference and calls report, which notifies the receiver, detaches
 * the dialog and gives that reference back. startEditBoxDialog wraps this in a blocking frame
 * loop, holding its own reference and a callback that lives on its stack.
 */
#include "gui/EditBoxDialog.h"

#include <IGUIButton.h>
#include <IGUIEditBox.h>
#include <IGUIEnvironment.h>
#include <IGUIStaticText.h>
#include <IGUIWindow.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <cmath>

#include "gui/GUI.h"
#include "common/ICommonAppContext.h"
#include "common/IniFile.h"
#include "gui/ModalLoop.h"

using namespace irr;

namespace {

// The dialog's screen definition. Its texts are always replaced by the constructor's.
const char* const editBoxDialogDefinition =
    "EleCount = 4\n"
    "Ratio = 1.77778\n"
    "\n"
    "[E0]\n"
    "HAlign = Center\n"
    "Id = ttitle\n"
    "Rect = 0.0625, 0.0625, 0.9375, 0.3125\n"
    "Text = Title\n"
    "Type = Text\n"
    "VAlign = Center\n"
    "VisibilityDomain = 0\n"
    "\n"
    "[E1]\n"
    "Default = \n"
    "EditType = STRING_EDIT\n"
    "HAlign = Left\n"
    "Id = eedit\n"
    "Rect = 0.0625, 0.4375, 0.9375, 0.625\n"
    "Text = \n"
    "Type = EditBox\n"
    "VAlign = Center\n"
    "VisibilityDomain = 0\n"
    "\n"
    "[E2]\n"
    "HAlign = Center\n"
    "Id = bok\n"
    "Rect = 0.625, 0.75, 0.9375, 0.9375\n"
    "Text = Ok\n"
    "Type = Button\n"
    "VAlign = Center\n"
    "VisibilityDomain = 0\n"
    "\n"
    "[E3]\n"
    "HAlign = Center\n"
    "Id = bcancel\n"
    "Rect = 0.0625, 0.75, 0.375, 0.9375\n"
    "Text = Cancel\n"
    "Type = Button\n"
    "VAlign = Center\n"
    "VisibilityDomain = 0\n"
    "\n";

core::rect<int> screenRectOf(IrrlichtDevice* device) {
    const core::dimension2d<u32> size = device->getVideoDriver()->getScreenSize();
    return core::rect<int>(0, 0, static_cast<int>(size.Width), static_cast<int>(size.Height));
}

const wchar_t* orEmpty(const wchar_t* text) {
    return text ? text : L"";
}

// Offsets the two edges separately: (0, g) stretches an element downwards, while (g, g) moves it
// without changing its height.
void moveVertically(gui::IGUIElement* element, int top, int bottom) {
    if (!element) return;
    core::rect<int> r = element->getRelativePosition();
    r.UpperLeftCorner.Y += top;
    r.LowerRightCorner.Y += bottom;
    element->setRelativePosition(r);
}

}  // namespace

// device must not be null, as the base class initialiser already uses it. The element covers the
// whole screen, and build takes its default window size from that.
EditBoxDialog::EditBoxDialog(IEditBoxDialogCallback* callback, IrrlichtDevice* device, const wchar_t* title,
                             const wchar_t* okText, const wchar_t* cancelText, const wchar_t* text, bool modal,
                             bool password, wchar_t passwordChar, core::rect<int>* area)
    : gui::IGUIElement(gui::EGUIET_ELEMENT, device->getGUIEnvironment(),
                       device->getGUIEnvironment()->getRootGUIElement(), -1, screenRectOf(device)),
      device(device),
      callback(callback) {
    build(title, okText, cancelText, text, modal, password, passwordChar, area);
}

EditBoxDialog::EditBoxDialog(const EditBoxResultFunction& function, IrrlichtDevice* device, const wchar_t* title,
                             const wchar_t* okText, const wchar_t* cancelText, const wchar_t* text, bool modal,
                             bool password, wchar_t passwordChar, core::rect<int>* area)
    : gui::IGUIElement(gui::EGUIET_ELEMENT, device->getGUIEnvironment(),
                       device->getGUIEnvironment()->getRootGUIElement(), -1, screenRectOf(device)),
      device(device),
      function(function) {
    build(title, okText, cancelText, text, modal, password, passwordChar, area);
}

// Only screen is deleted here; the window and control pointers are borrowed and hold no
// references. This runs before the base destructor releases the child elements.
EditBoxDialog::~EditBoxDialog() {
    delete screen;
}

void EditBoxDialog::build(const wchar_t* titleText, const wchar_t* okText, const wchar_t* cancelText,
                          const wchar_t* text, bool modal, bool password, wchar_t passwordChar, core::rect<int>* area) {
    IniFile definition;
    definition.setFromString(editBoxDialogDefinition);

    const int w = AbsoluteRect.getWidth();
    const int h = AbsoluteRect.getHeight();
    // On a 1920 by 1080 screen the default area runs from (480, 54) to (1440, 540).
    const core::rect<int> windowArea = area ? *area : core::rect<int>(w / 4, h / 20, 3 * w / 4, h / 2);
    window = addWindowForRatio(Environment, &definition, windowArea, modal, this, -1);
    // Without a window the control pointers stay null, which is why the code below and the other
    // methods test them before use.
    if (window) {
        if (window->getType() == gui::EGUIET_WINDOW) static_cast<gui::IGUIWindow*>(window)->setDraggable(false);
        window->setNotClipped(true);
        const core::rect<int> inside = window->getRelativePosition();
        // The screen is placed relative to the window, so its rectangle starts at (0, 0) and takes
        // only the window's width and height.
        screen = new GUI(Environment, &definition, core::rect<int>(0, 0, inside.getWidth(), inside.getHeight()), window,
                         true);
        // These casts are unchecked: the ids and the Type entries in the definition must stay in
        // step with the pointer types here.
        title = static_cast<gui::IGUIStaticText*>(screen->getElement("ttitle"));
        editBox = static_cast<gui::IGUIEditBox*>(screen->getElement("eedit"));
        okButton = static_cast<gui::IGUIButton*>(screen->getElement("bok"));
        cancelButton = static_cast<gui::IGUIButton*>(screen->getElement("bcancel"));
    }
    if (title) title->setText(orEmpty(titleText));
    if (okButton) okButton->setText(orEmpty(okText));
    if (cancelButton) cancelButton->setText(orEmpty(cancelText));
    if (editBox) {
        editBox->setText(orEmpty(text));
        if (password) editBox->setPasswordBox(true, passwordChar);
        // The cursor goes to the end of the initial text.
        Environment->setFocus(editBox);
        SEvent end{};
        end.EventType = EET_KEY_INPUT_EVENT;
        end.KeyInput.Key = KEY_END;
        end.KeyInput.Char = 0;
        end.KeyInput.PressedDown = true;
        editBox->OnEvent(end);
        end.KeyInput.PressedDown = false;
        editBox->OnEvent(end);
    }
    // The root's reference keeps the dialog alive from here on.
    drop();
}

bool EditBoxDialog::OnEvent(const SEvent& event) {
    if (Parent && Parent->OnEvent(event)) return true;
    // Once answered is set, further GUI events are ignored, so a click arriving while the callback
    // runs cannot produce a second answer.
    if (event.EventType != EET_GUI_EVENT || answered) return false;
    const gui::IGUIElement* caller = event.GUIEvent.Caller;
    switch (event.GUIEvent.EventType) {
        case gui::EGET_BUTTON_CLICKED:
            if (!caller || (caller != okButton && caller != cancelButton)) return false;
            // This reference is released at the end of report, which may destroy the dialog. After
            // report returns, no member may be touched, so only constants or locals are returned.
            grab();
            report(caller == okButton);
            return true;
        case gui::EGET_EDITBOX_ENTER: {
            // In a multi-line box Enter belongs to the text, so there only the buttons answer.
            if (!editBox || caller != editBox || editBox->isMultiLineEnabled()) return false;
            grab();
            const bool used = Parent && Parent->OnEvent(event);
            report(true);
            return used;
        }
        default:
            return false;
    }
}

// answered is set before the receiver runs, because the receiver may cause new events. The text is
// copied first, so the pointer passed on stays valid even if the receiver changes the edit box. If
// both receivers were set, callback would win.
void EditBoxDialog::report(bool accepted) {
    answered = true;
    const std::wstring text = editBox ? editBox->getText() : L"";
    if (callback) {
        callback->OnResult(this, text.c_str(), accepted);
    } else if (function) {
        function(this, text.c_str(), accepted);
    }
    // Hidden first: the engine's modal screen inside keeps the focus to itself while it is
    // visible, and the focus may still rest on one of the dialog's (now removed) elements.
    setVisible(false);
    remove();
    // Balances the grab in OnEvent and must stay last, as the dialog may be gone afterwards.
    drop();
}

// A box 40 high with a factor of 3 grows by 80: the bottoms of the window and the box move down
// 80, and the buttons shift by the same amount. The growth is taken from the current height, so a
// second call adds to the first.
void EditBoxDialog::enableMultLineEditing(float heightFactor) {
    if (!editBox) return;
    editBox->setMultiLine(true);
    editBox->setWordWrap(true);
    const double growth =
        static_cast<double>(editBox->getRelativePosition().getHeight()) * (static_cast<double>(heightFactor) - 1.0);
    const int g = static_cast<int>(std::lround(growth));
    moveVertically(window, 0, g);
    moveVertically(editBox, 0, g);
    moveVertically(okButton, g, g);
    moveVertically(cancelButton, g, g);
}

bool startEditBoxDialog(std::wstring& text, video::SColor clearColour, ICommonAppContext* context, const wchar_t* title,
                        const wchar_t* okText, const wchar_t* cancelText, const wchar_t* initialText, bool modal,
                        bool password, wchar_t passwordChar, const std::function<void()>& drawAfterGUI) {
    IrrlichtDevice* device = context ? context->getIrrlichtDevice() : nullptr;
    if (!device) return false;
    bool done = false;
    bool accepted = false;
    // The lambda writes to this function's locals, so the dialog must not report after the
    // function returns. text changes only on acceptance.
    LambdaEditBoxCallback callback([&](EditBoxDialog*, const wchar_t* result, bool ok) {
        done = true;
        accepted = ok;
        if (ok) text = result;
    });
    EditBoxDialog* dialog = new EditBoxDialog(&callback, device, title, okText, cancelText, initialText, modal,
                                              password, passwordChar, nullptr);
    // Our own reference keeps the pointer valid even when someone else removes the dialog.
    dialog->grab();

    ModalLoopOptions loop;
    loop.clearColour = clearColour;
    // The loop ends on an answer or when the dialog loses its parent because other code removed
    // it. getParent can still be called then thanks to the reference taken above.
    loop.keepRunning = [&] { return !done && dialog->getParent(); };
    loop.drawAfterGUI = drawAfterGUI;
    loop.frameWork = ModalFrameWork::AfterDraw;
    loop.yieldDevice = true;
    runModalLoop(context, loop);
    // Unanswered (the device stopped, or the dialog was taken away): it must not answer later
    // into this finished call.
    if (!done) dialog->remove();
    // Releases the reference taken after construction; with the dialog already detached, this is
    // normally where it is destroyed.
    dialog->drop();
    return done && accepted;
}
