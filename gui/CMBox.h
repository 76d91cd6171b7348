#pragma once
// The application's message box: a window without title bar, centred on the screen, with a
// word-wrapped text and up to two buttons. Whoever needs to tell the pilot something creates one
// with new and keeps no pointer: the box attaches itself to the GUI root, reports the answer as
// GUI events and through two callbacks, and removes itself. Whatever takes the box or its window
// away gives the keyboard to the box then on top, else back to the page (no element focused).
#include <IGUIElement.h>
#include <dimension2d.h>

#include <functional>
#include <string>

namespace irr {
class IrrlichtDevice;
namespace gui {
class IGUIButton;
class IGUIEnvironment;
class IGUIStaticText;
class IGUIWindow;
}  // namespace gui
namespace video {
class IVideoDriver;
}
}  // namespace irr

class CMBox : public irr::gui::IGUIElement {
public:
    // widthFraction: box width as a share of the screen width (a short text makes it narrower);
    // heightFraction: the largest box height as a share of the screen height. Without
    // positiveText the box has no buttons at all; without negativeText only the positive one.
    // A modal box covers the screen and keeps the input to itself until it is answered.
    CMBox(irr::IrrlichtDevice* device, std::wstring text, float widthFraction, float heightFraction,
          const wchar_t* positiveText, const wchar_t* negativeText, int positiveId = -1, int negativeId = -1,
          bool modal = true, irr::gui::EGUI_ALIGNMENT alignmentAcross = irr::gui::EGUIA_UPPERLEFT,
          irr::gui::EGUI_ALIGNMENT alignmentDown = irr::gui::EGUIA_UPPERLEFT);
    ~CMBox() override;

    // Every event goes to the parent first; then a click on one of the buttons or the release
    // of the back key answers the box. A screen-size change seen since the last frame closes it
    // at the next event.
    bool OnEvent(const irr::SEvent& event) override;
    // The box itself never takes the pointer: the engine makes even a plain box 1 x 1 pixels,
    // which must not swallow a click on what lies in the screen's corner. A modal box's input
    // barrier is the engine's modal screen inside it.
    bool isPointInside(const irr::core::position2d<irr::s32>& point) const override;
    // Keeps the window on the screen and notices screen-size changes.
    void OnPostRender(irr::u32 timeMs) override;
    // A box inside another window (a dialog's question) has a frame around its window, which
    // would otherwise blend into the window behind it; a box over the screen has none.
    void draw() override;
    // For a box a window holds as its child: the box covers the whole screen wherever its parent
    // is, and its window stands at the bottom of the screen area given (centred across it, a
    // margin above its lower edge), or at its top when keep (a row the question is about) would
    // be covered there.
    void placeWindowIn(const irr::core::rect<irr::s32>& area, const irr::core::rect<irr::s32>& keep);
    // The box's window (null once it is gone).
    irr::gui::IGUIWindow* getWindow() const { return window; }
    // Leaves the root as any element does; the keyboard, when it was in the box, goes to the box
    // now on top, else to nothing.
    void remove() override;
    // The window going (its hidden close button, or anyone removing it) takes the box with it:
    // a box without its window has nothing to show or to answer, and would still cover the
    // screen's buttons.
    void removeChild(irr::gui::IGUIElement* child) override;

    // Gives the keyboard to the positive button (to the window when there is none), also from
    // another modal box that holds it; nothing changes when it is on one of the buttons already.
    void takeFocus();

    // Confirm or decline: the message-box yes (or no) event goes to the parent, then the
    // callback runs, then the box removes itself. A box answers once.
    void OnPositive();
    void OnNegative();

    void setCloseOnScreenResize(bool close) { closeOnScreenResize = close; }
    // An empty function counts as one that does nothing.
    void setPositiveCallback(const std::function<void()>& callback);
    void setNegativeCallback(const std::function<void()>& callback);

private:
    void answer(bool positive);
    // Declines when there is a negative button, else confirms, else just goes away.
    void closeWithoutClick();
    // Before the box leaves: when the keyboard is in it (or on an element no longer on the
    // screen), it goes to the topmost other open box, else to nothing.
    void handOverFocus();

    irr::core::dimension2d<irr::u32> screenSize;
    bool closeOnScreenResize = true;
    bool screenChanged = false;
    bool answered = false;
    std::function<void()> positiveCallback = [] {};
    std::function<void()> negativeCallback = [] {};
    irr::gui::IGUIEnvironment* env = nullptr;
    irr::video::IVideoDriver* driver = nullptr;
    irr::gui::IGUIWindow* window = nullptr;
    // The box's child that holds the window: the engine's modal screen, or the window itself.
    irr::gui::IGUIElement* holder = nullptr;
    irr::gui::IGUIStaticText* textElement = nullptr;
    irr::gui::IGUIButton* positiveButton = nullptr;
    irr::gui::IGUIButton* negativeButton = nullptr;
};

// Raises the element and each of its ancestors to the top of their parents, up to the root.
void bringToFrontRecursive(irr::gui::IGUIElement* element);

// A box that tells of a link's fault (a device node that cannot be opened, a unit that is not
// connected) carries the link's key as its name: a further failure of the link raises the open
// box and gives it the keyboard instead of showing a second one, and the link coming up removes
// it, since its cause is gone. The box has one "OK" button; widthFraction and heightFraction as
// for CMBox. Returns the box shown or raised, null without a GUI.
CMBox* showLinkErrorBox(irr::IrrlichtDevice* device, const std::string& key, const std::wstring& text,
                        float widthFraction, float heightFraction);
// Removes the open boxes of the key; true when there was one.
bool removeLinkErrorBoxes(irr::IrrlichtDevice* device, const std::string& key);
