#pragma once
// The main menu panel. Stand-in until the menu lands: it keeps the panel area between its two
// bars for the panels (no bar is drawn yet), passes every event on and takes the panel
// manager's notifications.
#include "panels/IMainMenu.h"

class Context;

class Menu : public IMainMenu {
public:
    Menu(Context* context, bool colouredButtons);
    ~Menu() override = default;

    void OnPageChange() override {}
    // Drawn over the whole screen before the page panels.
    void render(irr::core::rect<int> rect) override {}
    // The menu's layer above the GUI.
    void renderAfterGUI() override {}
    // The page previews (through PanelManager::renderPagePreview).
    void renderInMenuPreview() override {}
    // True: the event goes on.
    bool processEvent(irr::SEvent event) override { return true; }
    std::string getName() override { return "Menu"; }
    void OnProcedureChanged() override {}

    // Shows or hides every GUI part of the menu.
    void setVisible(bool visible) override { visibleFlag = visible; }
    bool isVisible() const override { return visibleFlag; }
    void OnSensorChanged() override {}
    // Closes all open menu sub-windows.
    void hideMenuWindows() {}
    // The sea-level pressure window.
    void showAltimeterSettings() override {}

    // The pixel rows the menu leaves to the panels: the top is 0 in landscape and the bar height
    // in portrait, the bottom is the screen height less the bar height; the bar height is the
    // recommended button height.
    int getPanelTop() const override;
    int getPanelBottom() const override;

    bool hasColouredButtons() const { return colouredButtons; }

private:
    Context* context;
    bool colouredButtons;
    bool visibleFlag = true;
};
