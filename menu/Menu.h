#pragma once
// The main menu panel: the bar of ten buttons along the screen edge (F1 to F10), the menu window
// with its Setup and Help lists, and the menu's small windows (altimeter setting, radios, flight
// plan, forwarding, playback, user-made chart elements). The panel manager makes one per panel
// layout, lets it draw before the panels and offers it every input event first; any action that
// may rebuild the layout deletes this menu, so such actions return at once afterwards.
#include <SColor.h>
#include <rect.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "panels/IMainMenu.h"

class Context;
class GUI;
class IniFile;
class ItemSelectElement;
class LoadSaveSettingsDialog;
class SavedFPLCbk;
class SyncManager;

namespace irr {
class IrrlichtDevice;
namespace gui {
class IGUIButton;
class IGUICheckBox;
class IGUIComboBox;
class IGUIEditBox;
class IGUIElement;
class IGUIEnvironment;
class IGUIListBox;
class IGUIScrollBar;
class IGUIStaticText;
class IGUIWindow;
}  // namespace gui
namespace video {
class IVideoDriver;
}
}  // namespace irr

// The question before Restore Default Config: what the restore writes anew (data/config.ini
// whole and the logbook settings) and what it leaves as it is.
extern const wchar_t* const restoreDefaultsQuestion;

class Menu;

// Runs action under the resize guard: true when a screen change rebuilt the panels (and so
// deleted the menu) meanwhile; the caller then returns at once without touching the menu.
bool runResizeGuarded(Context* context, const std::function<void()>& action);

// The remaining time of the flight plan window: " hh:mmh" (minutes rounded, carried into the
// hour), empty from one week on.
std::wstring formatFlightTime(double hours);

// Draws one whole frame dimmed, so that a toast is seen before a blocking operation.
void renderAllStuffForMsgs(Context* context);
// True when the element is visible and is, or holds a visible, modal screen.
bool isThereAModalScreen(irr::gui::IGUIElement* element);
// Moves the element and its ancestors to the front, unless a modal screen is up.
void bringToFront(irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* element);

class Menu : public IMainMenu {
public:
    Menu(Context* context, bool colouredButtons);
    ~Menu() override;
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    void OnPageChange() override {}
    void render(irr::core::rect<int> rect) override;
    // False: the menu took the event.
    bool processEvent(irr::SEvent event) override;
    std::string getName() override { return "Menu"; }
    void OnProcedureChanged() override;

    void renderAfterGUI() override;
    void renderInMenuPreview() override;
    // The ten bar buttons only; open windows stay.
    void setVisible(bool visible) override;
    bool isVisible() const override { return barVisible; }
    void setEnabled(bool enabled) override;
    void OnSensorChanged() override;
    void showAltimeterSettings() override;
    void showPlaybackGUI() override;

    // Closes every menu window (the radios apply their choice) and frees the toast band.
    void hideMenuWindows() override;
    void hideGUIWindowsExcept(irr::gui::IGUIElement* window, const irr::core::rect<int>& rect);

    // Altimeter setting window.
    void updateFallbackIndication(double deltaHPa);
    void updateResultingAltimeterSetting();
    // Radios window: applies the chosen use to the active radio manager.
    void updateRadios();
    // Flight plan window: its list and its totals, which follow every change of the plan while the
    // window is open (OnProcedureChanged).
    void updateProcedureListBox();
    void updateProcInfos();
    // Forwarding and chart elements windows.
    void updateForwarderListBox();
    void updateDescString();
    // The general setup dialog; true when the layout was rebuilt.
    bool generalSetup();

    // The panel rows the menu leaves free: topBarBottom and barTop, read from the context's
    // current button height at each call (a new screen size rebuilds the menu anyway).
    int getPanelTop() const override;
    int getPanelBottom() const override;
    bool hasColouredButtons() const { return colouredButtons; }

    void clearSavedPlansDialog() { savedPlansDialog = nullptr; }
    // The open saved-flight-plans dialog, or null.
    LoadSaveSettingsDialog* getSavedPlansDialog() const { return savedPlansDialog; }
    // The file browser of the flight plan window's Import GPX or Export GPX while it is open,
    // else null.
    ItemSelectElement* getRouteBrowser() const { return routeBrowser; }
    // The question whether an imported route replaces the saved plan of its name, or null.
    irr::gui::IGUIElement* getReplaceRouteBox() const { return replaceRouteBox; }
    Context* getContext() const { return context; }

    // Read access for tests and the layout editor.
    struct Bar {
        irr::gui::IGUIButton* newProc;
        irr::gui::IGUIButton* previousProc;
        irr::gui::IGUIButton* refresh;
        irr::gui::IGUIButton* nextProc;
        irr::gui::IGUIButton* flightPlan;
        irr::gui::IGUIButton* radio;
        irr::gui::IGUIButton* previousPage;
        irr::gui::IGUIButton* nextPage;
        irr::gui::IGUIButton* calib;
        irr::gui::IGUIButton* menu;
    };
    // Where the frame rate ("Draw Frames/Second") is drawn: the part of the menu button right of
    // its picture, which holds nothing else (drawn at the top left it covered the warning lamp
    // and the windows' first lines). Empty while the bar is hidden.
    irr::core::rect<int> getFrameRateArea() const;
    Bar getBar() const {
        return Bar{newProcButton, previousProcButton, refreshButton,  nextProcButton, flightPlanButton,
                   radioButton,   previousPageButton, nextPageButton, calibButton,    menuButton};
    }
    irr::gui::IGUIWindow* getMainWindow() const { return mainWindow; }
    GUI* getMainGUI() const { return mainGUI; }
    GUI* getQnhGUI() const { return qnhGUI; }
    GUI* getRadiosGUI() const { return radiosGUI; }
    irr::gui::IGUIWindow* getQnhWindow() const { return qnhWindow; }
    irr::gui::IGUIElement* getRadiosWindow() const { return radiosWindow; }
    irr::gui::IGUIWindow* getPlaybackWindow() const { return playbackWindow; }
    irr::gui::IGUIWindow* getForwardersWindow() const { return forwardersWindow; }
    irr::gui::IGUIWindow* getFlightPlanWindow() const { return flightPlanWindow; }
    irr::gui::IGUIWindow* getChartElementsWindow() const { return chartElementsWindow; }
    irr::gui::IGUIElement* getSetupList() const { return setupList; }
    const std::vector<irr::gui::IGUIButton*>& getSetupListButtons() const { return setupListButtons; }
    irr::gui::IGUIElement* getHelpList() const { return helpList; }
    const std::vector<irr::gui::IGUIButton*>& getHelpListButtons() const { return helpListButtons; }
    SyncManager* getSyncWindow() const { return syncWindow; }
    const irr::core::rect<int>& getNextPreviewRect() const { return nextPreviewRect; }
    const irr::core::rect<int>& getPreviousPreviewRect() const { return previousPreviewRect; }
    const irr::core::rect<int>& getFlightPlanRect() const { return flightPlanRect; }
    const irr::core::rect<int>& getPlaybackRect() const { return playbackRect; }
    const irr::core::rect<int>& getMainWindowRect() const { return mainWindowRect; }
    struct FlightPlanParts {
        irr::gui::IGUIStaticText* total;
        irr::gui::IGUIEditBox* speed;
        irr::gui::IGUIStaticText* time;
        irr::gui::IGUIEditBox* fuelFlow;
        irr::gui::IGUIStaticText* fuel;
        irr::gui::IGUIListBox* list;
        irr::gui::IGUIButton* savedPlans;
        irr::gui::IGUIButton* up;
        irr::gui::IGUIButton* down;
        irr::gui::IGUIButton* help;
        irr::gui::IGUIButton* remove;
        irr::gui::IGUIButton* importGpx;
        irr::gui::IGUIButton* exportGpx;
    };
    FlightPlanParts getFlightPlanParts() const {
        return FlightPlanParts{fplTotalText,   fplSpeedEdit,   fplTimeText,         fplFuelFlowEdit,
                               fplFuelText,    fplList,        fplSavedButton,      fplUpButton,
                               fplDownButton,  fplHelpButton,  fplDeleteButton,     fplImportGpxButton,
                               fplExportGpxButton};
    }
    struct PlaybackParts {
        irr::gui::IGUICheckBox* loop;
        irr::gui::IGUIButton* stop;
        irr::gui::IGUIButton* pause;
        irr::gui::IGUIButton* slower;
        irr::gui::IGUIStaticText* speed;
        irr::gui::IGUIButton* faster;
        irr::gui::IGUIEditBox* position;
        irr::gui::IGUIScrollBar* positionBar;
        irr::gui::IGUIStaticText* title;
    };
    PlaybackParts getPlaybackParts() const {
        return PlaybackParts{loopCheckBox, stopButton,   pauseButton,       slowerButton, speedText,
                             fasterButton, positionEdit, positionScrollBar, playbackTitle};
    }
    struct ForwardingParts {
        irr::gui::IGUIListBox* methods;
        irr::gui::IGUIButton* add;
        irr::gui::IGUIListBox* active;
        irr::gui::IGUIButton* remove;
        irr::gui::IGUIButton* help;
    };
    ForwardingParts getForwardingParts() const {
        return ForwardingParts{fwdMethodsList, fwdAddButton, fwdActiveList, fwdRemoveButton, fwdHelpButton};
    }
    struct ChartElementParts {
        irr::gui::IGUIComboBox* type;
        irr::gui::IGUIButton* create;
        irr::gui::IGUIButton* help;
        irr::gui::IGUIStaticText* index;
        irr::gui::IGUIScrollBar* indexBar;
        irr::gui::IGUIButton* edit;
        irr::gui::IGUIButton* remove;
        irr::gui::IGUIButton* airspaces;
    };
    ChartElementParts getChartElementParts() const {
        return ChartElementParts{cheTypeBox,  cheCreateButton, cheHelpButton,   cheIndexText,
                                 cheIndexBar, cheEditButton,   cheRemoveButton, cheAirspacesButton};
    }
    // The airspaces list of the chart elements window ("Import airspaces (OpenAir)", "Remove
    // imported airspaces"), its file browser and its question, while they are open.
    irr::gui::IGUIElement* getAirspaceList() const { return airspaceList; }
    const std::vector<irr::gui::IGUIButton*>& getAirspaceListButtons() const { return airspaceListButtons; }
    ItemSelectElement* getAirspaceBrowser() const { return airspaceBrowser; }
    irr::gui::IGUIElement* getRemoveAirspacesBox() const { return removeAirspacesBox; }
    // The browser has ended (it is gone once its final call returns).
    void clearAirspaceBrowser() { airspaceBrowser = nullptr; }
    irr::gui::IGUIElement* getNoRadiosBox() const { return noRadiosBox; }
    irr::gui::IGUIElement* getExitBox() const { return exitBox; }
    irr::gui::IGUIElement* getRestoreDefaultsBox() const { return restoreDefaultsBox; }
    irr::gui::IGUIElement* getRemoveProcedureBox() const { return removeProcedureBox; }
    irr::gui::IGUIElement* getRemoveForwarderBox() const { return removeForwarderBox; }
    irr::gui::IGUIElement* getRemoveElementBox() const { return removeElementBox; }

private:
    irr::gui::IGUIButton* addBarButton(const irr::core::rect<int>& r, const wchar_t* text, const char* colouredStyle,
                                       const char* plainStyle, int key);
    irr::gui::IGUIWindow* addPlainWindow(const irr::core::rect<int>& r);
    // Takes a reference to a top-level element, given back (and the element removed) at the end.
    void keep(irr::gui::IGUIElement* element);
    // The open Setup or Help list: a reference while it is held, given back when it closes.
    static void holdList(irr::gui::IGUIElement* list);
    static void releaseList(irr::gui::IGUIElement*& list);
    int styleId(const char* name) const;
    void count(unsigned field);
    bool anyOutsideCloseWindowVisible() const;
    // Opens the web page of the config.ini key in the browser; false (and a box says why) when it
    // is not set or no web address.
    bool openConfiguredPage(const std::string& key);
    void showHelpPage(const std::string& page, bool guarded, bool* rebuilt);
    irr::gui::IGUIElement* messageBox(const std::wstring& text, const wchar_t* yes, const wchar_t* no,
                                      int yesStyle = -1);

    void buildFlightPlanWindow(int h, int P);
    void buildPlaybackWindow(int h, int P);
    void buildForwardersWindow(int h, int P);
    void buildChartElementsWindow(int h, int P);
    void buildQnhWindow();
    void buildRadiosWindow();
    void buildMainWindow();

    void openSetupList();
    void openHelpList();
    // False: the layout was rebuilt and the menu is gone.
    bool onSetupEntry(std::size_t entry);
    bool onHelpEntry(std::size_t entry);
    bool onButton(irr::gui::IGUIElement* element);
    bool onMessageBoxYes(irr::gui::IGUIElement* caller);
    void onMessageBoxNo(irr::gui::IGUIElement* caller);

    void toggleRadiosWindow();
    bool onRadiosButton(irr::gui::IGUIElement* element);
    void toggleFlightPlanWindow();
    void openSavedPlansDialog();
    bool onFlightPlanButton(irr::gui::IGUIElement* element);
    // Import GPX and Export GPX: the file browser on the "Logs/" folder (where the program's
    // other browsers open), then the route of the chosen file saved as a plan (asking before a
    // plan of its name is replaced), or the flight plan written as a GPX route. Each says how it
    // went, naming the file.
    void openRouteBrowser(bool exporting);
    void importRouteFile(const std::string& path, bool replace);
    void exportRouteFile(const std::string& path);
    bool onPlaybackButton(irr::gui::IGUIElement* element);
    void openForwardersWindow();
    bool onForwardersButton(irr::gui::IGUIElement* element);
    void openChartElementsWindow();
    bool onChartElementsButton(irr::gui::IGUIElement* element);
    // The airspaces list: import through the file browser, removal after a question.
    void openAirspaceList();
    void onAirspaceListEntry(std::size_t entry);
    void openAirspaceBrowser();
    void removeImportedAirspaces();
    void onPositionEditChanged();

    Context* context;
    irr::IrrlichtDevice* device;
    irr::video::IVideoDriver* driver;
    irr::gui::IGUIEnvironment* guiEnvironment;
    bool colouredButtons;
    bool barVisible = true;

    irr::gui::IGUIButton* menuButton = nullptr;
    irr::gui::IGUIButton* calibButton = nullptr;
    irr::gui::IGUIButton* nextPageButton = nullptr;
    irr::gui::IGUIButton* previousPageButton = nullptr;
    irr::gui::IGUIButton* nextProcButton = nullptr;
    irr::gui::IGUIButton* refreshButton = nullptr;
    irr::gui::IGUIButton* previousProcButton = nullptr;
    irr::gui::IGUIButton* flightPlanButton = nullptr;
    irr::gui::IGUIButton* radioButton = nullptr;
    irr::gui::IGUIButton* newProcButton = nullptr;

    irr::core::rect<int> mainWindowRect;
    irr::gui::IGUIWindow* mainWindow = nullptr;
    GUI* mainGUI = nullptr;
    irr::gui::IGUIButton* setupButton = nullptr;
    irr::gui::IGUIButton* changeButton = nullptr;
    irr::gui::IGUIButton* qnhButton = nullptr;
    irr::gui::IGUIButton* weatherButton = nullptr;
    irr::gui::IGUIButton* updateChartButton = nullptr;
    irr::gui::IGUIButton* syncButton = nullptr;
    irr::gui::IGUIButton* logbookButton = nullptr;
    irr::gui::IGUIButton* manualButton = nullptr;

    irr::core::rect<int> playbackRect;
    irr::gui::IGUIWindow* playbackWindow = nullptr;
    irr::gui::IGUIStaticText* playbackTitle = nullptr;
    irr::gui::IGUICheckBox* loopCheckBox = nullptr;
    irr::gui::IGUIButton* stopButton = nullptr;
    irr::gui::IGUIButton* pauseButton = nullptr;
    irr::gui::IGUIButton* slowerButton = nullptr;
    irr::gui::IGUIStaticText* speedText = nullptr;
    irr::gui::IGUIButton* fasterButton = nullptr;
    irr::gui::IGUIEditBox* positionEdit = nullptr;
    irr::gui::IGUIScrollBar* positionScrollBar = nullptr;
    // The position box was typed into since it was last applied.
    bool positionTyped = false;

    irr::gui::IGUIElement* setupList = nullptr;
    std::vector<irr::gui::IGUIButton*> setupListButtons;
    irr::gui::IGUIElement* restoreDefaultsBox = nullptr;
    irr::gui::IGUIElement* exitBox = nullptr;

    irr::core::rect<int> forwardersRect;
    irr::gui::IGUIWindow* forwardersWindow = nullptr;
    irr::gui::IGUIListBox* fwdMethodsList = nullptr;
    irr::gui::IGUIButton* fwdAddButton = nullptr;
    irr::gui::IGUIListBox* fwdActiveList = nullptr;
    irr::gui::IGUIButton* fwdRemoveButton = nullptr;
    irr::gui::IGUIButton* fwdHelpButton = nullptr;
    irr::gui::IGUIElement* removeForwarderBox = nullptr;

    irr::core::rect<int> flightPlanRect;
    irr::gui::IGUIWindow* flightPlanWindow = nullptr;
    irr::gui::IGUIStaticText* fplTotalText = nullptr;
    irr::gui::IGUIEditBox* fplSpeedEdit = nullptr;
    irr::gui::IGUIStaticText* fplTimeText = nullptr;
    irr::gui::IGUIEditBox* fplFuelFlowEdit = nullptr;
    irr::gui::IGUIStaticText* fplFuelText = nullptr;
    irr::gui::IGUIListBox* fplList = nullptr;
    irr::gui::IGUIButton* fplSavedButton = nullptr;
    irr::gui::IGUIButton* fplUpButton = nullptr;
    irr::gui::IGUIButton* fplDownButton = nullptr;
    irr::gui::IGUIButton* fplHelpButton = nullptr;
    irr::gui::IGUIButton* fplDeleteButton = nullptr;
    irr::gui::IGUIButton* fplImportGpxButton = nullptr;
    irr::gui::IGUIButton* fplExportGpxButton = nullptr;
    irr::gui::IGUIElement* removeProcedureBox = nullptr;
    ItemSelectElement* routeBrowser = nullptr;
    irr::gui::IGUIElement* replaceRouteBox = nullptr;
    std::string replaceRouteFile;  // the file whose route the box asks about
    // Set while the window follows a change of the plan.
    bool followingPlanChange = false;

    irr::core::rect<int> chartElementsRect;
    irr::gui::IGUIWindow* chartElementsWindow = nullptr;
    irr::gui::IGUIComboBox* cheTypeBox = nullptr;
    irr::gui::IGUIButton* cheCreateButton = nullptr;
    irr::gui::IGUIButton* cheHelpButton = nullptr;
    irr::gui::IGUIStaticText* cheIndexText = nullptr;
    irr::gui::IGUIScrollBar* cheIndexBar = nullptr;
    irr::core::rect<int> cheSketchRect;
    irr::gui::IGUIButton* cheEditButton = nullptr;
    irr::gui::IGUIButton* cheRemoveButton = nullptr;
    irr::gui::IGUIElement* removeElementBox = nullptr;
    irr::gui::IGUIButton* cheAirspacesButton = nullptr;
    irr::gui::IGUIElement* airspaceList = nullptr;
    std::vector<irr::gui::IGUIButton*> airspaceListButtons;
    ItemSelectElement* airspaceBrowser = nullptr;
    irr::gui::IGUIElement* removeAirspacesBox = nullptr;

    irr::core::rect<int> radiosRect;
    GUI* radiosGUI = nullptr;
    irr::gui::IGUIElement* radiosWindow = nullptr;
    irr::gui::IGUIEditBox* editFreq = nullptr;
    irr::gui::IGUIListBox* listUsage = nullptr;
    irr::gui::IGUIElement* butHelp = nullptr;
    irr::gui::IGUIElement* radiosOk = nullptr;
    irr::gui::IGUIElement* freqSteps[6] = {};

    irr::gui::IGUIWindow* qnhWindow = nullptr;
    GUI* qnhGUI = nullptr;
    irr::gui::IGUICheckBox* autoQnhBox = nullptr;
    irr::gui::IGUICheckBox* useGNSSBox = nullptr;
    irr::gui::IGUIElement* fallbackTitle = nullptr;
    irr::gui::IGUIElement* fallbackValue = nullptr;
    irr::gui::IGUIElement* fallbackValueHg = nullptr;
    irr::gui::IGUIElement* currentAltText = nullptr;
    irr::gui::IGUIElement* qnhOk = nullptr;
    irr::gui::IGUIElement* qnhSteps[8] = {};

    irr::gui::IGUIElement* helpList = nullptr;
    std::vector<irr::gui::IGUIButton*> helpListButtons;

    irr::core::rect<int> nextPreviewRect;
    irr::core::rect<int> previousPreviewRect;
    irr::video::SColor backgroundColor;
    int screenWidth = 0;
    int screenHeight = 0;
    std::vector<irr::gui::IGUIElement*> outsideCloseWindows;
    irr::gui::IGUIElement* noRadiosBox = nullptr;
    int topBarBottom = 0;
    int barTop = 0;
    SavedFPLCbk* savedPlansCallback = nullptr;
    LoadSaveSettingsDialog* savedPlansDialog = nullptr;
    SyncManager* syncWindow = nullptr;
    std::vector<irr::gui::IGUIElement*> kept;
    // The owner key of every radio toast.
    int radioMessageOwner = 0;
};
