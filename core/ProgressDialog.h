#pragma once
// The full-screen progress display of long work on the GUI thread: a text, a percentage bar, a
// turning waiting image, a rough remaining-time estimate and an optional Cancel button. The work
// reports as often as it likes; a frame is drawn at most every 50 ms, and each drawn frame also
// runs the application's per-frame work and reads the input, so the screen never freezes and
// Cancel answers while the work goes on.
//
// Usual sequence: construct; setGUIVisible(true) when the work may be cancelled; hideOtherGUI();
// renderAll() until done or it returns true; setGUIVisible(false); showOtherGUI(); delete.
#include <dimension2d.h>
#include <rect.h>
#include <vector2d.h>

#include <string>
#include <vector>

#include "core/IProgressOutput.h"
#include "common/RemainingTimeCalculator.h"

namespace irr {
namespace gui {
class IGUIButton;
class IGUIElement;
class IGUIEnvironment;
class IGUIFont;
}  // namespace gui
namespace video {
class ITexture;
class IVideoDriver;
}  // namespace video
}  // namespace irr
class Context;

// Where the parts of a progress frame go on a screen of the given size.
struct ProgressFrameLayout {
    irr::core::rect<int> cancelButton;
    irr::core::rect<int> textArea;
    irr::core::rect<int> bar;
    irr::core::vector2d<int> imageCentre;
    irr::core::dimension2d<int> imageSize;
};
ProgressFrameLayout layoutProgressFrame(irr::core::dimension2d<irr::u32> screen, int buttonWidth, int buttonHeight);

// The text of a progress frame: text wrapped to width, then the remaining-time estimate when
// there is one.
std::wstring composeProgressText(const wchar_t* text, unsigned width, irr::gui::IGUIFont* font,
                                 const RemainingTimeCalculator& remaining);

class ProgressDialog : public IProgressOutput {
public:
    explicit ProgressDialog(Context* context);
    // Shows the hidden elements again and removes the Cancel button.
    ~ProgressDialog() override;
    ProgressDialog(const ProgressDialog&) = delete;
    ProgressDialog& operator=(const ProgressDialog&) = delete;

    // Shows or hides the Cancel button.
    void setGUIVisible(bool visible);
    // Hides every visible element directly under the GUI root (not the Cancel button);
    // showOtherGUI shows exactly those again.
    void hideOtherGUI();
    void showOtherGUI();

    // One progress frame, drawn only when more than 50 ms have passed since the last one.
    // Returns true when the user pressed Cancel. The flag has no effect.
    bool renderAll(const wchar_t* text, double fraction, bool flag = true);
    // A frame without the Cancel button.
    void putOutProgress(const wchar_t* text, double fraction) override;

private:
    double lastDrawTime;
    Context* context;
    irr::video::IVideoDriver* driver;
    irr::gui::IGUIEnvironment* gui;
    irr::gui::IGUIButton* cancelButton;
    irr::video::ITexture* waitingImage;
    RemainingTimeCalculator remainingTime;
    // Each holds a reference, so an element that the work removes meanwhile is not freed under us.
    std::vector<irr::gui::IGUIElement*> hiddenElements;
};
