#pragma once
// A small dialog offering a list of choices as a column of buttons under a title, sized from the
// screen like the program's recommended buttons. It can be built for callers that handle the
// buttons' clicks themselves, optionally closing on a tap outside it, or run as a blocking
// question that returns the position of the chosen entry.
#include <IEventReceiver.h>
#include <SColor.h>

#include <string>
#include <vector>

namespace irr {
class IrrlichtDevice;
namespace gui {
class IGUIButton;
class IGUIWindow;
}  // namespace gui
}  // namespace irr
class ICommonAppContext;

// The blocking dialog's receiver: a click on one of the buttons ends the run with its position.
// Key events go first to the receiver the device had before (so the application's key state and
// its hardware-key handling keep up while the dialog runs); nothing else reaches that receiver.
class ChooseFromListEventReceiver : public irr::IEventReceiver {
public:
    explicit ChooseFromListEventReceiver(irr::IEventReceiver* keyReceiver = nullptr) : keyReceiver(keyReceiver) {}
    ~ChooseFromListEventReceiver() override;

    // Key events: the former receiver's answer. Everything else: false, so the GUI environment
    // still gets the event.
    bool OnEvent(const irr::SEvent& event) override;

    // Position of the clicked button; -1 until one is clicked.
    int chosen = -1;
    bool running = true;
    // The entries' buttons in list order.
    std::vector<irr::gui::IGUIButton*> buttons;

private:
    irr::IEventReceiver* keyReceiver;
};

// Builds the dialog centred on the screen: a window without title bar, close button or dragging,
// the title across its top and a scrolling column with one button per text (GUI id ids[i], which
// picks its button style; an entry without an id gets -1, the default style). buttons receives
// the entries' buttons. layoutId is the column's GUI id, spacerId that of its spacers and button
// holders. With outsideCancel the window is wrapped in an OutsideCancelWindow, which is returned;
// otherwise the window itself. The dialog stays in the element tree until its owner removes it
// (or a tap outside the wrapper does). Null without a GUI environment.
irr::gui::IGUIWindow* createChooseFromListDialog(irr::IrrlichtDevice* device,
                                                 std::vector<irr::gui::IGUIButton*>& buttons,
                                                 const std::vector<int>& ids, const std::vector<std::wstring>& texts,
                                                 const std::wstring& title, int layoutId, int spacerId, bool modal,
                                                 bool outsideCancel);

// Shows the dialog and draws frames (cleared to background) until an entry is clicked (or chosen
// with Tab and Enter: the dialog's window has the focus); returns the entry's position in texts. Each pass runs the
// application's per-frame work, which paces the loop. The dialog is rebuilt for a new screen size once the size has
// held for a third of a second. Returns -1 when the device stops first, when the dialog is taken away by someone else,
// or without a device. The device's receiver is restored afterwards.
int startChooseFromListDialog(ICommonAppContext* context, const std::vector<int>& ids,
                              const std::vector<std::wstring>& texts, const std::wstring& title, int layoutId,
                              int spacerId, irr::video::SColor background, bool modal);
