#pragma once
// The panel layout editor: a modal screen that shows live previews of the panels of one page,
// lets the pilot select, move and resize them by touch or with a tools window, add, duplicate,
// reorder and remove panels and pages, and saves the layout to data/config.ini on OK. The
// geometry and the page operations are the model's (PanelLayoutModel); this class adds the
// screen, the input handling and the frame.
#include <SColor.h>
#include <vector2d.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "panels/PanelLayoutModel.h"

namespace irr {
class IrrlichtDevice;
struct SEvent;
namespace gui {
class IGUIButton;
class IGUIEditBox;
class IGUIElement;
class IGUIEnvironment;
class IGUIStaticText;
class IGUIWindow;
}  // namespace gui
namespace video {
class IVideoDriver;
}
}  // namespace irr
class BeautifulListBox;
class GUI;

class PanelSettingsConfigurator : public PanelLayoutModel {
public:
    explicit PanelSettingsConfigurator(Context* context);
    ~PanelSettingsConfigurator() override;

    // Runs the editor until OK, Cancel, a pending screen change or the end of the device; true
    // when the layout was saved (and the panels were rebuilt from it).
    bool selectPanelSettings();

    // Clears the button's text and gives it the skin's button style of that name.
    void setButtonStyle(irr::gui::IGUIButton* button, const std::string& style);
    // Enables the tools that need a selection only while a panel is selected, shows the stored
    // rectangle in the edit boxes when asked and the page number.
    void updateMoveGUI(bool refreshEditBoxes) override;
    // value x 100 with two decimals.
    static void convertForEditBox(irr::gui::IGUIEditBox* box, double value);

    // Whether every element the editor looks up in its two screen files was found.
    bool complete() const;

    // One pass of the loop without a queued event runs this before the frame: tests act on the
    // open editor through it.
    std::function<void()> idlePassHook;

    // ---- Screen elements ----
    irr::gui::IGUIButton* barCancel = nullptr;
    irr::gui::IGUIButton* barAdd = nullptr;
    irr::gui::IGUIButton* barRemove = nullptr;
    irr::gui::IGUIButton* barEdit = nullptr;
    irr::gui::IGUIButton* barFront = nullptr;
    irr::gui::IGUIButton* barNewPage = nullptr;
    irr::gui::IGUIButton* barPrevious = nullptr;
    irr::gui::IGUIButton* barNext = nullptr;
    irr::gui::IGUIButton* barTools = nullptr;
    irr::gui::IGUIButton* barOk = nullptr;

    irr::gui::IGUIWindow* kindWindow = nullptr;
    GUI* kindGui = nullptr;
    BeautifulListBox* kindList = nullptr;
    irr::gui::IGUIButton* kindAddButton = nullptr;     // "badd"
    irr::gui::IGUIButton* kindCancelButton = nullptr;  // "bcancel"

    irr::gui::IGUIWindow* toolsWindow = nullptr;
    GUI* toolsGui = nullptr;
    // Every element of the tools window by its id.
    std::map<std::string, irr::gui::IGUIElement*> tools;

    // The open removal questions; forgotten when answered.
    irr::gui::IGUIElement* deletePanelBox = nullptr;
    irr::gui::IGUIElement* deletePageBox = nullptr;

    // Values of one run.
    float dragThreshold = 1.f;
    float outlineWidth = 1.f;
    irr::video::SColor backgroundColor;
    int barTop = 0;     // the panel area's top at the start (the portrait top bar's bottom)
    int barBottom = 0;  // the panel area's bottom at the start
    irr::core::vector2d<int> pressPoint;
    irr::core::vector2d<int> dragReference;
    int dragCorner = 0;  // 0 upper-left, 1 upper-right, 2 lower-left, 3 lower-right
    bool running = false;
    bool saved = false;

private:
    void createBarButtons();
    void createKindWindow();
    void createToolsWindow();
    irr::gui::IGUIButton* toolButton(const std::string& id) const;

    void handleEvent(const irr::SEvent& event);
    void handlePointer(int x, int y, int kind);
    void handleButton(irr::gui::IGUIElement* caller);
    void handleFocusLost(irr::gui::IGUIElement* caller);
    void handleAnswer(irr::gui::IGUIElement* caller, bool yes);
    void deselect();
    void askToRemovePanel();
    void askToRemovePage();
    void showHelp();
    // Tries to write the layout; on failure tells the pilot and the editor stays open.
    bool saveLayout();
    // The frame's parts: the pages' previews and outlines with the bars under the GUI, and the
    // tool windows kept on the screen after it.
    void drawLayout();
    void keepWindowsOnScreen();

    irr::IrrlichtDevice* device;
    irr::gui::IGUIEnvironment* env;
    irr::video::IVideoDriver* driver;
    // Bar buttons, then the two windows; each held by a reference of ours as well, so a cleared
    // GUI cannot leave a pointer dangling.
    std::vector<irr::gui::IGUIElement*> ownedElements;
};
