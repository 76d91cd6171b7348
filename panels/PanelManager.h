#pragma once
// The page and panel manager: it owns the panel factories, the panels of the current screen
// orientation with their pages and rectangles, the main menu, the chart container, the details
// panel, the two overlay gauges, the shared render targets and the built-in manual window. It
// draws the shown page every frame and fans the program's change notifications out to the panels.
#include <SColor.h>
#include <path.h>
#include <rect.h>
#include <vector2d.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/ChartPosition.h"
#include "panels/IMainMenu.h"
#include "core/IScreenServices.h"
#include "panels/IPanel.h"
#include "panels/PagePictureCache.h"
#include "panels/RenderTargetPool.h"

namespace irr {
struct SEvent;
class IrrlichtDevice;
namespace gui {
class IGUIButton;
class IGUIElement;
class IGUIEnvironment;
class IGUIWindow;
}  // namespace gui
namespace scene {
class IMesh;
}
namespace video {
class ITexture;
class IVideoDriver;
}  // namespace video
}  // namespace irr
class AttitudeIndicator;
class CHyperTextElement;
class Compass;
class Context;
class DetailsPanel;
class ExtendedChart;
class FISDataManager;
class FlexibleFont;
class IniFile;
class IPanelFactory;
class IProgressCallback;
class ISearchBoxHandler;
class ITerrainSource;
class WeatherRenderer;

class PanelManager : public IScreenServices {
public:
    explicit PanelManager(Context* context);
    ~PanelManager() override;
    PanelManager(const PanelManager&) = delete;
    PanelManager& operator=(const PanelManager&) = delete;

    // --- factories ---
    // Takes ownership; the position is the factory's "FactoryIndex".
    void addPanelFactory(IPanelFactory* factory);
    const std::vector<IPanelFactory*>& getPanelFactories() const { return panelFactories; }
    // The maker of every layout's main menu, registered by the application before the first
    // layout load; without one a layout has no menu.
    static void setMenuFactory(MainMenuFactory factory);
    // The maker of the station weather symbols' renderer (a class above the panels), registered
    // by the application before the panel manager is made; without one there is none.
    using WeatherRendererFactory = std::function<std::shared_ptr<WeatherRenderer>(Context*, FISDataManager*)>;
    static void setWeatherRendererFactory(WeatherRendererFactory factory);

    // --- screen, unloading, frame ---
    // Takes the screen size and builds the screen-dependent parts (manual window, overlay places).
    void initScreenRelated();
    // Deletes the loaded layout (panels, menu, details panel, overlays); with withChart also the
    // chart container. The page count, messages and render targets stay.
    void unload(bool withChart);
    // Rebuilds everything for a new screen size or orientation from the settings; keeps the page.
    void OnScreenChanged(IniFile* ini);
    // Before the GUI is drawn: terrain step, menu, the panels of the shown page, passes on top,
    // weather update.
    void Render() override;
    // After the GUI: the menu's upper layer, the overlay gauges and the message box.
    void RenderAfterGUI() override;

    void nextPage();
    void previousPage();
    int getCurrentPage() const { return currentPage; }
    int getPageCount() const { return pageCount; }
    // A reduced picture of page (current + pageOffset) in rect; the whole screen height maps
    // onto it.
    void renderPagePreview(irr::core::rect<int> rect, int pageOffset);
    // Lets the main menu draw its page previews.
    void renderInMenuPreview();

    // One panel alone in the full-screen rectangle; null ends it.
    void setFullScreenPanel(IPanel* panel);
    IPanel* getFullScreenPanel() const { return fullScreenPanel; }

    // Switch an overlay gauge and, with a rectangle, move it there.
    void setAttitudeIndicatorOverlay(bool on, irr::core::rect<int>* rect);
    void setCompassOverlay(bool on, irr::core::rect<int>* rect);

    IProgressCallback* getStandardLoadingCallback() { return standardLoadingCallback; }
    // The scalable user-interface font; null when it could not be loaded.
    FlexibleFont* getFlexibleFont() { return font; }
    // The instruments' kept pictures (tests, benchmarks).
    const PagePictureCache& getPagePictures() const { return pictures; }
    bool shallMirrorRTTsVertically() const { return mirrorRTTs; }
    int getTerrainDetailLevel() const { return terrainDetailLevel; }
    ISearchBoxHandler* getSearchBoxHandler() override { return searchBoxHandler; }
    // The main menu, null while no layout is loaded.
    IMainMenu* getMenu() { return menu; }
    // The chart container, null before the first layout load.
    ExtendedChart* getChart() { return chart; }
    FISDataManager* getFISDataManager() { return fisDataManager; }
    // Null when no maker was registered.
    WeatherRenderer* getWeatherRenderer() { return weatherRenderer.get(); }

    // The layout editor; true when the user saved a new layout.
    bool selectPanelSettings();

    // --- layout settings ---
    // Builds the layout of the current orientation; callers have unloaded the previous one. No
    // callback: the standard loading callback.
    void loadPanelSettingsFromIni(IniFile* ini, IProgressCallback* callback, bool atStartup, bool withFonts);
    void loadFontSettingsFromIni(IniFile* ini);
    int calcPageCountFromIni(IniFile* ini);
    // Section numbers n (ascending) of the current orientation on the page.
    std::vector<int> settings_readCurrentPagePanels(IniFile* ini, int page);
    // The stored rectangle fractions of the sections, in the given order.
    std::vector<irr::core::rect<double>> settings_readCurrentRectangles(IniFile* ini, const std::vector<int>& sections);
    // Closes the gap of a page that is empty in both orientations; false when it is not empty.
    bool cleanPage(IniFile* ini, int page);
    // The text form of the stored layout: root key PanelCount and every section named P...
    std::string extractPanelConfig();
    // Replaces the stored layout by a text form and reloads. Only PanelCount and the P<n>
    // sections are taken from the text; false when the settings could not be saved (the layout
    // is reloaded from the merged settings all the same).
    bool setPanelConfig(const std::string& text);
    // Writes the panels' run-time settings back into "data/config.ini", then calls fn for every
    // section matching the filter; with reload the layout is rebuilt. False when the save failed.
    bool applyToConfiguration(const std::vector<std::pair<std::string, std::string>>& filter,
                              const std::function<void(IniFile*, const std::string&)>& fn, bool reload);
    bool applyToConfiguration();
    // The modal settings form of a panel kind on the section; true when confirmed.
    bool runIniSetup(IniFile* ini, const std::string& section, const std::wstring& definition);

    // --- shared render targets ---
    // A square render target of the edge length for the owner on the page; shared with owners
    // of other pages. Null when the driver cannot make one.
    irr::video::ITexture* requestRTT(void* owner, int page, int edge);
    void removeRequest(irr::video::ITexture* texture, void* owner, int page);

    // --- notifications to the panels ---
    void OnChartChanged() override;
    void OnChartStyleChanged();
    void OnProcedureChanged() override;
    void OnProcedureNodesDelete() override;
    IChart* getChartContainer() override;
    void OnProcedureMeshExchanged() override;
    void OnTerrainNodesDelete();
    void OnTerrainMeshExchanged();
    void OnWideTerrainNodesDelete();
    void OnWideTerrainMeshExchanged();
    void OnFISDataChanged(bool flag) override;
    void applyOptimizedSettings(IPanel::OptimizedSettings settings);
    void hideAllPanelGUI() override;
    // Hiding closes the menu's windows first.
    void setMenuVisible(bool visible) override;
    // The sensor setup changed (the main menu follows it).
    void OnSensorChanged() override;
    // The main menu's replay controls.
    void showPlaybackGUI() override {
        if (menu != nullptr) menu->showPlaybackGUI();
    }
    void OnMustFreeMemory();

    // --- values panels publish for each other ---
    void setMapViewRange(double start, double end) {
        mapViewRangeStart = start;
        mapViewRangeEnd = end;
    }
    double getMapViewRangeStart() const override { return mapViewRangeStart; }
    double getMapViewRangeEnd() const override { return mapViewRangeEnd; }
    void setMapNoseLength(double length) { mapNoseLength = length; }
    double getMapNoseLength() const { return mapNoseLength; }
    void setMap2DHasIFRElements(bool has) { map2DHasIFR = has; }
    bool hasMap2DIFRElements() const override { return map2DHasIFR; }
    void setMap3DHasIFRElements(bool has) { map3DHasIFR = has; }
    bool hasMap3DIFRElements() const override { return map3DHasIFR; }
    // Keeps a copy; null clears it.
    void setInterestingPoint(ChartPosition* point);
    const ChartPosition* getInterestingPoint() const { return hasInterestingPoint ? &interestingPoint : nullptr; }
    void setAccidentalChangeLock(bool locked) { accidentalChangeLock = locked; }
    bool isAccidentalChangeLocked() const { return accidentalChangeLock; }

    // --- services for panels ---
    bool isIrrelevantAirspace(const std::string& name) const override;
    bool isValidPanel(IPanel* panel) const;
    // The chart container's terrain manager, or null without one.
    ITerrainSource* getTerrainManager();
    // Narrows the panel's vertical span at column x to the larger part not covered by panels
    // drawn over it. A panel that is not loaded leaves top and bottom unchanged.
    void getYOverlapFreeBoundaries(int& top, int& bottom, IPanel* panel, int x);
    // Separator lines on the inner edges of a panel rectangle (none on the screen border or a
    // menu bar).
    void drawPanelSeperator(const irr::core::rect<int>& rect, irr::video::SColor colour);
    // The panel area between the menu bars (the menu's bounds; without a menu computed alike).
    int panelAreaTop() const;
    int panelAreaBottom() const;
    // A mesh loaded once and kept in video memory; null when it cannot be loaded.
    irr::scene::IMesh* getMeshHWMapped(const irr::io::path& name);

    // --- read-only views for the layout editor and tests ---
    const std::vector<IPanel*>& getPanels() const { return panels; }
    const std::vector<irr::core::rect<int>>& getPanelRects() const { return panelRects; }
    // The page of a loaded panel, -1 for any other pointer.
    int getPanelPage(IPanel* panel) const;
    // The settings section a loaded panel was created from, empty for any other pointer.
    std::string getPanelSection(IPanel* panel) const;
    const irr::core::rect<int>& getFullScreenRect() const { return fullScreenRect; }
    bool isLayoutLoaded() const { return layoutLoaded; }
    AttitudeIndicator* getAttitudeOverlay() { return attitudeOverlay; }
    Compass* getCompassOverlay() { return compassOverlay; }
    // The screen rectangle of a stored panel (fractions of the width and of the panel area
    // between top and bottom), each edge truncated toward zero.
    static irr::core::rect<int> toScreenRect(const irr::core::rect<double>& fractions, int width, int top, int bottom);
    // A stored panel as the layout places it: its page, its rectangle in fractions, and for an
    // engine gauge the least height in pixels it needs (0 for every other panel).
    struct PlacedPanel {
        int page;
        irr::core::rect<double> fractions;
        int leastHeight;
    };
    // Where a page's engine gauges lie along the bottom of the panel area, below every other
    // panel of the page, and one of them would be lower than its least height in an area span
    // pixels high, the band grows upward until none is (to half the area at most), and the
    // panels above it share the rest in their proportions: on a low window the gauges keep room
    // for their names and readings, and the pictures above give it up.
    static void fitEngineBands(std::vector<PlacedPanel>& panels, int span);

    // Draw the frame rate (general key "drawFPS").
    bool drawFPS = false;

    // --- toast messages and input routing ---
public:
    struct MessageContent {
        std::wstring text;
        MESSAGECOLOR colour = GREY;
        unsigned int start = 0;  // getMilliSecs when it was set, cut to 32 bits
        int duration = 0;        // milliseconds; negative: until removed
    };

    // Sets or replaces the owner's one message (the owner is only a key, never dereferenced);
    // ignored while messages are not accepted. The narrow form takes UTF-8.
    void setMessage(void* owner, std::wstring text, MESSAGECOLOR colour, int durationMs) override;
    void setMessage(void* owner, std::string text, MESSAGECOLOR colour, int durationMs) override;
    // Shows one box directly; an empty text changes nothing.
    void setMessage(std::wstring text, irr::video::SColor boxColor, irr::video::SColor textColor, int durationMs);
    void removeMessage(void* owner) override;
    void removeAllMessages();
    // The owner's message, or null.
    const MessageContent* getMessage(void* owner) const;
    std::size_t getMessageCount() const { return messages.size(); }
    // A refused message is lost; messages already held stay.
    void setAcceptMessagesEnabled(bool enabled) override { acceptMessages = enabled; }
    bool isAcceptMessagesEnabled() const override { return acceptMessages; }
    // Widens the band the box keeps clear of so that it includes [top, bottom].
    void updateNonMessageYArea(int top, int bottom);
    // Empties the band: (screen height, 0).
    void clearNonMessageYArea();
    // Merges the messages and draws the box; once per frame after the GUI.
    void renderMessage();
    bool isMessageBoxVisible() const { return messageVisible; }

    // Routes one input event: toast box, overlay taps, manual window, main menu, GUI, the panels
    // of the page shown (topmost first), weather.
    void processEvent(const irr::SEvent& event) override;
    // While set, pointer events reach no panel (the layout editor holds it).
    void setLock(bool locked) { lock = locked; }
    // Whether the element or one of its descendants is visible and contains the point.
    static bool isVisibleGUIElementAtMousePosition(irr::gui::IGUIElement* element,
                                                   const irr::core::vector2d<int>& point);

    // Point the manual's hypertext view at a page (getManualText()->gotoFile) first.
    void setManualVisible();
    // The page in the manual window, shown until closed.
    void showHelpPage(const std::string& page) override;
    void reloadPanelLayout() override;
    bool isManualVisible() const override;
    // Runs the manual window modally until it is closed, the device stops or a screen change is
    // pending; no toast message is taken meanwhile.
    void blockForManualExit();
    CHyperTextElement* getManualText() { return manualText; }
    // Opens a separate help box on a page of the AML manual ("media/amlDoc/" + page).
    void gotoAMLManualPage(const std::string& page);
    // Shows the element's details page full screen; returns when the user leaves it.
    void showDetails(int elementId);

    void emitPanelEvent(const std::string& name, const std::unordered_map<std::string, std::string>& parameters,
                        bool currentPageOnly);
    // "zoom" with "increment" = "1" (in) or "0" (out) to the panels of the page shown.
    void emitZoomEvent(bool zoomIn);

    // Raised by dialogs of other subsystems while they cover the screen: the box is not drawn
    // and takes no taps.
    bool messagesHidden = false;
    bool getMessagesHidden() const override { return messagesHidden; }
    // Set by the main menu while its Setup list is open: the box is hidden as with
    // messagesHidden, so it cannot cover the list's entries.
    bool menuListOpen = false;
    void setMessagesHidden(bool hidden) override { messagesHidden = hidden; }
    // The sensor manager's frame update, when there is one.
    void updateSensors() override;
    // Settings key "messagesDisabled": the box is never drawn and takes no taps.
    bool messagesDisabled = false;

private:
    friend struct PanelManagerProbe;  // lets the tests set up panels, menu and overlays directly

    // Step 1 of the routing: the tap rule of the toast box; true when the event was consumed.
    bool processMessageBoxEvent(const irr::SEvent& event);
    // Moves the box up, above every open window it would lie over (a window that fills the screen
    // is a screen of its own and does not count); false when no place up to the screen's top is
    // clear, and the box then stays where it was.
    bool keepMessageBoxClearOfWindows();
    // Step 2: taps on the overlay gauges; true when consumed.
    bool processOverlayEvent(const irr::SEvent& event);

    // One message per owner, visited in ascending owner-pointer order.
    std::map<void*, MessageContent> messages;
    bool acceptMessages = true;

    // The one box on screen: word-wrapped text, its rectangles, lifetime and colours.
    std::wstring messageText;
    irr::core::rect<int> messageBox;
    irr::core::rect<int> messageTextRect;
    unsigned int messageStart = 0;
    int messageDuration = 0;
    irr::video::SColor messageBoxColor;
    irr::video::SColor messageTextColor;
    bool messageVisible = false;
    bool messageTapArmed = false;
    // The last frame found no place clear of the open windows: the box was not drawn and takes no
    // taps; its messages stay.
    bool messageUnderWindow = false;

    // Vertical band the box keeps clear of; empty while bottom <= top.
    int messageFreeTop = 0x7fffffff;
    int messageFreeBottom = 0;

    bool lock = false;
    bool overlayTapArmed = false;
    irr::core::vector2d<int> lastMousePos{-1, -1};
    bool pointerOverGUI = false;
    irr::gui::IGUIButton* savedBackButton = nullptr;
    // Built once and reused by every zoom event.
    std::string zoomEventName{"zoom"};
    std::unordered_map<std::string, std::string> zoomEventParameters{{"increment", "1"}};
    // --- end of toast messages and input routing ---

private:
    struct PanelQueueElement {
        IPanel* panel;
        irr::core::rect<int> rect;
    };

    // Whether the queued panel may come from its kept picture (see Render).
    bool pictureMayBeKept(std::size_t index) const;
    void createOverlays();
    void styleAttitudeOverlay();
    void styleCompassOverlay();
    void runDevice();
    void removeManualWindow();

    ISearchBoxHandler* searchBoxHandler = nullptr;
    std::vector<IPanelFactory*> panelFactories;
    std::vector<IPanel*> panels;
    std::map<IPanel*, int> panelPage;
    std::map<IPanel*, int> panelIndex;
    std::map<IPanel*, std::vector<irr::core::rect<int>>> overlappingRects;
    // The settings section each loaded panel came from, parallel to panels.
    std::vector<std::string> panelSections;
    int currentPage = 0;
    int pageCount = 1;
    std::vector<irr::core::rect<int>> panelRects;
    irr::IrrlichtDevice* device = nullptr;
    irr::gui::IGUIEnvironment* guiEnvironment = nullptr;
    irr::video::IVideoDriver* videoDriver = nullptr;
    Context* context = nullptr;
    ExtendedChart* chart = nullptr;
    FISDataManager* fisDataManager = nullptr;
    IMainMenu* menu = nullptr;
    bool mirrorRTTs = false;
    int screenWidth = 0;
    int screenHeight = 0;
    irr::core::rect<int> fullScreenRect;
    FlexibleFont* font = nullptr;
    irr::core::rect<int> manualWindowRect;
    irr::gui::IGUIWindow* manualWindow = nullptr;
    irr::gui::IGUIButton* manualOkButton = nullptr;
    CHyperTextElement* manualText = nullptr;

    AttitudeIndicator* attitudeOverlay = nullptr;
    bool attitudeOverlayOn = false;
    irr::core::rect<int> attitudeOverlayRect;
    irr::core::rect<int> attitudeOverlayManualRect;
    irr::core::rect<int> attitudeOverlayCornerRect;
    Compass* compassOverlay = nullptr;
    bool compassOverlayOn = false;
    irr::core::rect<int> compassOverlayRect;
    irr::core::rect<int> compassOverlayManualRect;
    irr::core::rect<int> compassOverlayCornerRect;
    bool overlaysInCorner = false;

    bool accidentalChangeLock = false;
    DetailsPanel* detailsPanel = nullptr;
    IPanel* fullScreenPanel = nullptr;
    RenderTargetPool renderTargets;
    // The instruments' pictures between frames (see PagePictureCache).
    PagePictureCache pictures;
    std::unordered_set<std::string> irrelevantAirspaces;
    IProgressCallback* standardLoadingCallback = nullptr;
    // The shared pointer carries the maker's deleter: a class this folder cannot see is freed.
    std::shared_ptr<WeatherRenderer> weatherRenderer;
    bool layoutLoaded = false;
    ChartPosition interestingPoint;
    bool hasInterestingPoint = false;
    double lastBandReset = 0.0;
    double mapViewRangeStart = 0.0;
    double mapViewRangeEnd = 0.0;
    double mapNoseLength = 0.0;
    bool map2DHasIFR = false;
    bool map3DHasIFR = false;
    int terrainDetailLevel = 0;

    // Reused by every frame; only emptied, so a steady frame allocates nothing for it.
    std::vector<PanelQueueElement> renderQueue;
    // Frames after a page change until the heap's free pages go back to the system (see Render).
    static constexpr int kFramesBeforeHeapHandBack = 10;
    int framesUntilHeapHandBack = 0;
};
