#pragma once
// The text-input layer: while a visible edit box holds the keyboard focus it shows one input
// method for it (an on-screen keyboard, the number keypad, swipe input or the platform's own
// keyboard), chosen by the edit box's id, with a change key that steps through the methods. It
// also keeps refused characters out of number boxes and, shortly after an edit box was clicked,
// moves the cursor to the end (and selects all in number and destination boxes).
#include <IEventReceiver.h>
#include <SColor.h>
#include <rect.h>

#include <map>
#include <string>
#include <vector>

namespace irr {
class IrrlichtDevice;
namespace gui {
class IGUIEditBox;
class IGUIEnvironment;
}  // namespace gui
namespace video {
class IVideoDriver;
}
}  // namespace irr
struct KeyboardDefinition;
class ICommonAppContext;
class IMultiEventReceiver;
class IInput;
class IniFile;
class TouchKey;

// Edit-box kinds, given to edit boxes as their engine ids; the input method shown for a focused
// edit box is chosen by its id.
constexpr int INT_EDIT = -1;
constexpr int DOUBLE_EDIT = -2;
constexpr int STRING_EDIT = -3;
constexpr int NO_EDIT = -4;
constexpr int MULTILINE_STRING_EDIT = -5;
constexpr int DESTINATION_EDIT = -6;
constexpr int TERMINAL_EDIT = -7;

// A character filter run over a text byte by byte from its start.
class IInvalidCharDetector {
public:
    // True keeps the byte, false drops it.
    virtual bool nextChar(char c) = 0;
    // Back to the start of a text.
    virtual void reset() = 0;
    virtual ~IInvalidCharDetector() = default;
};

// Digits, and a minus sign only as the very first character.
class InvalidIntDetector : public IInvalidCharDetector {
public:
    bool nextChar(char c) override;
    void reset() override { first = true; }

private:
    bool first = true;
};

// An optional leading minus sign or point, digits, and at most one point.
class InvalidDoubleDetector : public IInvalidCharDetector {
public:
    bool nextChar(char c) override;
    void reset() override { state = 0; }

private:
    int state = 0;  // 0 start, 1 integer part, 2 fraction
};

// What the filter keeps of the text; every non-ASCII character is dropped as a whole.
std::wstring filterText(IInvalidCharDetector& detector, const std::wstring& text);

class InputSystem : public irr::IEventReceiver {
public:
    // The methods are the platform keyboard (index 0), one on-screen keyboard per layout, then
    // the extra methods, which the system takes over. changeKeyTexture is the relative path of
    // the change key's icon. Registers itself with the application's event receiver.
    InputSystem(ICommonAppContext* context, const std::vector<KeyboardDefinition>& layouts,
                const std::string& changeKeyTexture, const std::vector<IInput*>& extraInputs,
                bool platformInputPreferred);
    ~InputSystem() override;

    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    // The receiver entry: true means the event was used and goes no further.
    bool OnEvent(const irr::SEvent& event) override;
    // True lets the event pass on, false means it was used.
    bool processEvent(const irr::SEvent& event);

    // Shows or hides the input method for the focused edit box and draws it over everything
    // else; once per frame after the GUI. Also runs the delayed marking when it is due.
    void render();

    // Stores the colour and passes it to every input method.
    void setColor(irr::video::SColor color);
    irr::video::SColor getColor() const { return color; }

    // Reads the input colour from the section-less keys "inputColor.R", ".G", ".B", ".A"
    // (decimal; a missing or unreadable one counts as 0) and passes it on like setColor.
    void loadInputSettingsFromIni(IniFile* ini);

    // Moves the change key. While a method with a place of its own for the key is shown, the key
    // is there; a method without one (the platform keyboard, which draws nothing) leaves the key
    // where it was, under the finger that stepped to it.
    void setChangeButtonLocation(const irr::core::rect<int>& rectangle);
    const irr::core::rect<int>& getChangeButtonLocation() const;

    // The platform keyboard's preferred flag; setting it also makes that keyboard current at once.
    void setPlatformDependentInputPreferred(bool preferred);
    bool isPlatformDependentInputPreferred() const;

    // Moves the cursor of the focused edit box to the end and, for number and destination
    // boxes, selects all, by posting the keys to the device.
    void handleEditBoxMarking();

    // Whether a method is shown, and which one (index into the list described above).
    bool isActive() const { return active; }
    // What the shown method and its change key cover of the screen; empty while none is shown.
    irr::core::rect<irr::s32> getCoveredArea() const;
    int getCurrentInputIndex() const { return currentIndex; }

private:
    void filterEditBox(irr::gui::IGUIEditBox* editBox, IInvalidCharDetector& detector);
    void postKey(irr::EKEY_CODE key, wchar_t character, bool control);

    ICommonAppContext* context;
    irr::IrrlichtDevice* device;
    irr::video::IVideoDriver* driver;
    irr::gui::IGUIEnvironment* env;
    IMultiEventReceiver* receiver;  // the one registered with, so the same one is left
    irr::video::SColor color;
    TouchKey* changeKey;
    irr::core::dimension2d<irr::s32> changeKeySize;
    std::vector<IInput*> inputs;
    int currentIndex;
    bool active = false;
    bool mouseHeld = false;
    double markingTime = 0.0;
    int markingState = 0;  // 0 idle, 1 an edit box got the focus, 2 waiting to mark its text
    std::map<int, IInvalidCharDetector*> filters;
};
