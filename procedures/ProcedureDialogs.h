#pragma once
// What the procedures' full-screen windows share: the hidden window over the whole screen, the
// screen definition built in it with its elements looked up by id, the button looks, the pairs of
// check boxes that stand for one choice, and the nested frame loop of a setup dialog.
#include <functional>
#include <string>

class Context;
class IChart;
class GUI;
namespace irr {
struct SEvent;
namespace gui {
class IGUIButton;
class IGUICheckBox;
class IGUIElement;
class IGUIWindow;
}  // namespace gui
}  // namespace irr

// A hidden window over the whole screen (0, 0, W, H), with empty text and id -1: no title bar,
// close button hidden, not draggable. The caller holds a reference of its own, so the window stays
// valid when the GUI tree is cleared behind it, and gives it back with removeProcedureWindow.
// Null without a device.
irr::gui::IGUIWindow* addProcedureWindow(Context* context);
// Removes the window from the GUI, drops the caller's reference and clears the pointer.
void removeProcedureWindow(irr::gui::IGUIWindow*& window);

// The skin's button style of that name (-1 without a skin): a button's id gives its look.
int procedureButtonStyle(Context* context, const char* name);

// The chart the procedures work on (the screen's chart container); null without one.
IChart* dialogChart(Context* context);

// A number typed into a dialog: what a stream takes from the start of the text, else 0.
double readDialogNumber(const wchar_t* text);

// The window's screen definition: the portrait file on a screen taller than wide, else the
// landscape one, read from the application folder and built inside the window's rectangle.
GUI* buildProcedureScreen(Context* context, irr::gui::IGUIWindow* window, const char* landscape, const char* portrait,
                          bool flag);

// Looks elements of a screen definition up by id and notes the ids it lacks; report() logs them
// in one line, and the window runs without them.
class DefinitionElements {
public:
    explicit DefinitionElements(GUI* screen) : screen(screen) {}
    irr::gui::IGUIElement* get(const char* id);
    template <typename T>
    T* get(const char* id) {
        return static_cast<T*>(get(id));
    }
    // "The <what>'s definition lacks a, b" when any id was missing.
    void report(const std::string& what) const;

private:
    GUI* screen;
    std::string missing;
};

// Two check boxes that stand for one choice: when the caller is one of them, that one is checked
// and the other not, and the answer is true.
bool checkOneOfPair(irr::gui::IGUIElement* caller, irr::gui::IGUICheckBox* a, irr::gui::IGUICheckBox* b);

struct ProcedureDialogLoop {
    // Sets the window to the whole screen again at the start of every pass.
    bool refitWindow = true;
    // Every GUI event while the window exists and no answer was given; an answer of 0 or more
    // ends the dialog after this pass's events.
    std::function<void(const irr::SEvent& event, int& answer)> onGuiEvent;
    // After each drawn pass; an answer set here ends the dialog before the next pass.
    std::function<void(int& answer)> passEnd;
};

// A setup dialog's nested frame loop: gives the back key to `back`, shows the window in front of
// every other element and gives it the focus; then, while the device runs and no answer was given, the queued events go to the
// panel manager and then to onGuiEvent, the sensors are updated, the context does its frame work
// (a screen change pending or just handled answers 0 at once), and a frame is drawn on grey with
// the panel manager's after-GUI layer, the text input's keyboard and a pending screenshot. The
// window is hidden afterwards. The answer, 0 when the device stopped first. `window` is the
// owner's member: a screen change may rebuild it while the loop runs.
int runProcedureDialog(Context* context, irr::gui::IGUIWindow* const& window, irr::gui::IGUIButton* back,
                       const ProcedureDialogLoop& options);
