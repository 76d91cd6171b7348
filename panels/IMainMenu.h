#pragma once
// The main menu as the panel manager sees it: a panel drawn over the whole screen before the
// page panels, offered every event first, that leaves the panel area between its two bars. The
// menu itself lives above the panels; the application registers the factory that makes it.
#include <functional>

#include "panels/IPanel.h"

class Context;

class IMainMenu : public IPanel {
public:
    // The menu's layer above the GUI.
    virtual void renderAfterGUI() = 0;
    // The page previews (through PanelManager::renderPagePreview).
    virtual void renderInMenuPreview() = 0;
    // Shows or hides every GUI part of the menu.
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    virtual void OnSensorChanged() = 0;
    // The sea-level pressure window.
    virtual void showAltimeterSettings() = 0;
    // Closes every window the menu has open.
    virtual void hideMenuWindows() {}
    // Places and toggles the replay controls.
    virtual void showPlaybackGUI() {}
    // Enables or disables the bar buttons.
    virtual void setEnabled(bool /*enabled*/) {}
    // The pixel rows the menu leaves to the panels.
    virtual int getPanelTop() const = 0;
    virtual int getPanelBottom() const = 0;
};

// Makes the main menu of a layout; colouredButtons is the layout's "useColoredButtons" setting.
using MainMenuFactory = std::function<IMainMenu*(Context* context, bool colouredButtons)>;
