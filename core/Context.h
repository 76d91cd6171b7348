#pragma once
// The one application object as the program's folders see it: the managers and factory tables
// (as pointers every folder may hold), and the run-time services the rest of the program reaches
// through it (frame slice with pacing, deferred screen changes, settings reload, paths, URL
// opening). The program's assembly in app/ (AppContext) creates and deletes the managers and
// fills the tables; the hooks below are where this object hands work to the folders above core.
#include <dimension2d.h>

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/ChartPosition.h"
#include "common/ICommonAppContext.h"
#include "core/ChartStyle.h"

namespace irr {
class IrrlichtDevice;
namespace gui {
class IGUIElement;
}
}

class CMBox;
class IniFile;
struct SettingsFileRules;
struct SettingsMerge;
struct SettingsRecovery;
class LanguageManager;
class ThreadInfo;
class FlexibleFontManager;
class Drawer2D;
class ConcurrentImageLoader;
class SystemManager;
class Skin;
class IRequestSender;
class IRPC;
class BlockingProcedureCaller;
class VantoraAppTracker;
class Logger;
class PanelManager;
class SensorManager;
class ProcedureManager;
class EventReceiver;
class InputSystem;
class HWInputManager;
class ShortcutManager;
class LogbookManager;
class RateMeManager;
class AircraftManager;
class MaterialManager;
class UpdateManager;
class WifiControl;
class ICourseSource;
class ICurrentAircraft;
class ILogbook;
class IChartElementLookup;
class ICalibrationGauges;
class ISearchBoxHandler;
class IChartElementFactory;
class IChartElementRenderer;
class IDownloadIndicator;
class IKnobSettings;
class ITerrainSource;
class IScreenServices;
class IExternalDevices;
class ITrackExport;
class IUsageTracker;
namespace units {
class UnitConverter;
}

// The program's language phrases; null before the Context creates them and after it is deleted.
extern LanguageManager* lmgr;

// Starts a program (argv[0], looked up in PATH) with the given arguments, without a shell and
// without waiting for it. Returns 0 when it was started, non-zero otherwise.
using ProgramStarter = std::function<int(const std::vector<std::string>& argv)>;

// The default starter: posix_spawnp; the children are reaped later by reapStartedPrograms.
int startProgramDetached(const std::vector<std::string>& argv);
// Collects the exit status of every child started by startProgramDetached that has ended.
void reapStartedPrograms();

// True for an address the desktop browser may be given: http or https, a host part, no blanks or
// control characters.
bool isOpenableWebAddress(const std::string& url);

class Context : public ICommonAppContext {
public:
    static constexpr int chartElementTypeCount = 10;

    ~Context() override;
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // ICommonAppContext
    IMultiEventReceiver* getEventReceiver() override;
    Drawer2D* getDrawer() override { return drawer; }
    irr::IrrlichtDevice* getIrrlichtDevice() override { return device; }
    int getRecommendedButtonWidth() override { return recommendedButtonWidth; }
    int getRecommendedButtonHeight() override { return recommendedButtonHeight; }
    std::string getPath(const std::string& relative) override;
    void setSoftInputVisibility(bool /*visible*/) override {}
    void gotoURL(const std::string& url) override;
    // A blocking screen's frame: the notices held back during start-up are shown over the first
    // one (see showNotice), then yieldAndUpdate.
    int runModalFrameWork() override;

    void calculateScreenDependentParams();
    // 0: no screen change pending; 1: a screen change was processed in this call; 2: a change is
    // pending (waiting for the lock or for the size to settle).
    int yieldAndUpdate();

    int addResizeCallback(const std::function<void()>& callback);
    void removeResizeCallback(int id);
    void grabResizeLock() { ++resizeLockCount; }
    void dropResizeLock() { --resizeLockCount; }
    bool isResizeLocked() const { return resizeLockCount != 0; }

    void loadSettingFromIni(IniFile* ini);
    // Reads the settings again and rebuilds the sensors and panels from them.
    virtual void reloadAllSettings(IniFile* ini, bool offerSensorChooser) = 0;

    void setStyle2D(ChartStyle::Style2D style);
    ChartStyle::Style2D getStyle2D() const { return style2D; }

    void setShallExit(bool exit) { exitRequested = exit; }
    bool shallExit() const { return exitRequested; }

    IChartElementFactory** getChartElementFactories() { return chartElementFactories; }
    IChartElementRenderer** getChartElementRenderer() { return chartElementRenderers; }

    // The system is short of memory: caches that can be rebuilt are emptied.
    virtual void OnMustFreeMemory() = 0;
    void OnLanguageChanged() {}
    bool isRawGyro() const { return true; }
    // The desktop screen never rolls.
    double getScreenOrientationRoll(ThreadInfo* /*thread*/) const { return 0.0; }

    // Opens the web map at the position; says so on the console when no map address is set.
    void gotoLocationApp(ChartPosition position);
    // Returns only when the file exists; otherwise shows the path until the window is closed and
    // ends the program with a non-zero status.
    void assertExistance(std::string path);

    // The per-installation identifier of the usage report, made once and kept in
    // "data/installation.ini".
    std::string getInstallationId();
    // The address text gotoLocationApp opens for a position (empty without a map address).
    std::string makeLocationAddress(ChartPosition position) const;

    // Parts of higher managers for the folders below them; each null while its owner is missing:
    // the built-in device's settings, the download display and the chart's terrain.
    virtual const IKnobSettings* getKnobSettings() const = 0;
    virtual const IDownloadIndicator* getDownloadIndicator() const = 0;
    virtual ITerrainSource* getTerrainSource() const = 0;

    // The engine and the managers, reached directly by the subsystems.
    irr::IrrlichtDevice* device = nullptr;
    ThreadInfo* guiThread = nullptr;
    FlexibleFontManager* fontManager = nullptr;
    Drawer2D* drawer = nullptr;
    ConcurrentImageLoader* imageLoader = nullptr;
    SystemManager* systemManager = nullptr;
    Skin* skin = nullptr;  // owned by the system manager
    IRequestSender* requestSender = nullptr;
    // The server channel; with no server address configured it sends nothing.
    IRPC* rpc = nullptr;
    BlockingProcedureCaller* blockingCaller = nullptr;
    VantoraAppTracker* appTracker = nullptr;
    Logger* appLogger = nullptr;  // also the global logger while it lives
    units::UnitConverter* unitConverter = nullptr;
    LanguageManager* languageManager = nullptr;
    PanelManager* panelManager = nullptr;
    // The panel manager as the folders below it reach it.
    IScreenServices* screen = nullptr;
    SensorManager* sensorManager = nullptr;
    ProcedureManager* procedureManager = nullptr;
    EventReceiver* eventReceiver = nullptr;
    InputSystem* inputSystem = nullptr;
    HWInputManager* hwInputManager = nullptr;
    ShortcutManager* shortcutManager = nullptr;
    LogbookManager* logbookManager = nullptr;
    RateMeManager* rateMeManager = nullptr;
    AircraftManager* aircraftManager = nullptr;
    MaterialManager* materialManager = nullptr;
    UpdateManager* updateManager = nullptr;
    WifiControl* wifiControl = nullptr;

    // What the lower folders reach the higher ones through, set where the managers are made.
    ICourseSource* courseSource = nullptr;        // the procedure manager
    ICurrentAircraft* currentAircraft = nullptr;  // the aircraft manager
    ILogbook* logbook = nullptr;                  // the logbook manager
    IUsageTracker* usageTracker = nullptr;        // the usage tracker
    std::unique_ptr<IChartElementLookup> chartLookup;
    std::unique_ptr<ICalibrationGauges> calibrationGauges;
    std::unique_ptr<IExternalDevices> externalDevices;  // the sensor links; null while not registered
    std::unique_ptr<ITrackExport> trackExport;          // the exchange folder's; null while not registered
    // Makes the chart's terrain manager over a terrain folder (the 3D view's); the flag says whether
    // the terrain store's dirty check is still to be done. Null while no maker is registered.
    std::function<ITerrainSource*(Context*, const std::string& terrainFolder, bool dirtyCheckPending, int treeType,
                                  int cacheCapacity)>
        terrainManagerMaker;
    // The program's IATA to ICAO airport code table (the weather's); null while none is registered.
    std::function<const std::map<std::string, std::string>&()> airportCodeTable;
    // Makes the main menu's destination search; see createSearchBoxHandler.
    std::function<ISearchBoxHandler*(Context*)> searchBoxHandlerMaker;
    // A new destination search (owned by the caller), or null while no maker is registered.
    ISearchBoxHandler* createSearchBoxHandler() {
        return searchBoxHandlerMaker ? searchBoxHandlerMaker(this) : nullptr;
    }
    // The preferences dialog of the main menu (automatic, afterReload), which the panel manager
    // runs after every layout load; empty while the menu is not part of the program.
    std::function<void(Context*, bool, bool)> preferenceDialog;

    // Screen-dependent sizes, read directly by the dialogs.
    irr::core::dimension2d<uint32_t> screenSize;
    int screenPixelCount = 0;
    int recommendedButtonWidth = 0;
    int recommendedButtonHeight = 0;
    int recommendedDialogWidth = 0;
    bool portrait = false;

    std::wstring preLandingReminder;
    // Server and web addresses from the general settings; empty means not configured.
    std::string serverRpcAddress;
    // "sendUsageStatistics" = 1 in "data/config.ini": the pilot allows the usage report and the
    // statistics record to be sent (they are kept locally either way).
    bool sendUsageStatistics = false;
    std::string appStorePageAddress;
    std::string webMapAddress;

    // Starts the desktop browser; tests replace it so no browser is ever started.
    ProgramStarter programStarter = startProgramDetached;

    // Whether start-up offers the sensor preset chooser before loading the sensors. An automated
    // start (the hardware asks to reuse the previous sensors) skips it unless only one sensor is
    // stored, the plain default setup, which still deserves the choice.
    static bool offersSensorChooser(bool autoSelectPrevious, const std::string& sensorCount);

    // True for a configuration older than 3.3 (or with an empty version), which start-up
    // replaces by the standard one.
    static bool isOutdatedConfiguration(const IniFile& config);
    // What is wrong with the settings of a main configuration whose text is sound, or "" when
    // nothing is: no version at all, or SensorCount or PanelCount naming sections that are absent
    // (the file was cut short).
    static std::string configurationDamage(const IniFile& config);
    // The panel layout of a configuration put together from a damaged one and its previous copy:
    // PanelCount with every panel section it names, taken whole from the damaged file when it
    // is whole there, else from the previous copy, else the standard layout.
    static void chooseSalvagedLayout(SettingsMerge& merge);
    // Makes what was taken over from a damaged main configuration (and its previous copy) a
    // configuration again: the sensors and forwarders up to the first one missing (a sensor
    // default that points past them goes to the null sensor), the counts set to match. Returns
    // how many taken sections it left out, or -1 when no version (or an outdated one) was
    // taken: nothing of it is used.
    static int repairSalvagedConfiguration(IniFile& config);
    // How "data/config.ini" is judged and mended at start (the three above).
    static SettingsFileRules configurationRules();

    // Reads one of the program's settings files (a full path) into ini through
    // recoverSettingsFile: a damaged one is kept aside, what can be read whole of it is taken
    // over, what it lost comes from its previous copy, the result is written back, and the pilot
    // gets a notice naming the kept file and where the sections came from.
    SettingsRecovery readSettingsFile(const std::string& path, IniFile& ini, const SettingsFileRules& rules);

    // A plain notice (a message box with one "OK" button), also logged. During start-up it waits
    // until the start-up is finished, so it shows on top of what start-up builds, or until a
    // screen of the start-up waits for the pilot (the sensor chooser, the preferences), so it
    // is read before that screen is answered.
    void showNotice(const std::wstring& text);
    // The notices of start-up still open come over the boxes and windows that start opened
    // since (the replay's "A logfile is in use.", the login window of a first start), the top
    // one with the keyboard, so they are read first. Every pass of a modal loop of start-up
    // (through yieldAndUpdate) and the frame loop's first frame, once its sensors and managers
    // have run, call it; with nothing left open it does nothing.
    void raiseStartupNotices();
    // The frame loop's first frame ends start-up: the notices are raised no more.
    void releaseStartupNotices();

    // The rating prompt's two actions: open the app store page; send a feedback text to the
    // server and wait for the verdict (false when no server is configured or it refuses).
    void openRatingPage();
    bool sendFeedback(const std::string& text);

protected:
    // Only the program's assembly makes a Context; it creates the managers itself.
    explicit Context(irr::IrrlichtDevice* device);

    // The background work of each frame slice (trackers, the server channel, the hardware
    // inputs, the image loader), run before the pacing.
    virtual void updateBackgroundWork() = 0;
    // A settled screen change, after the skin and the resize callbacks: everything else that
    // depends on the screen size is rebuilt. ini holds the current settings.
    virtual void onScreenChanged(IniFile* ini) = 0;
    // The chart style has changed (getStyle2D gives the new one).
    virtual void onChartStyleChanged() = 0;
    // The account the user is signed in with; empty when none.
    virtual std::string accountName() const = 0;

    void sendUsageReport();
    void readServerAddresses(const IniFile& ini);
    // The main configuration for start-up; the caller deletes it. A sound, current
    // "data/config.ini" is read as it is. One older than 3.3 is replaced by the standard one and
    // versionMessage says that the program was updated. A missing one is replaced by the standard
    // one too. A damaged one is kept aside, and what can be read whole of it together with what
    // its previous copy holds is in use (configurationRules); when nothing of them can be used,
    // the standard one. A notice tells the pilot.
    IniFile* openStartupConfiguration(std::string& versionMessage);
    // Start-up is finished: the notices held back meanwhile are shown.
    void finishStartup();

private:
    void drawCentredMessage(const std::wstring& text);

    uint32_t lastFrameTime = 0;
    bool exitRequested = false;
    int resizeLockCount = 0;
    irr::core::dimension2d<int32_t> observedScreenSize;
    double screenChangeTime = 0.0;
    bool screenChangePending = false;
    std::map<int, std::function<void()>> resizeCallbacks;
    int nextResizeCallbackId = 0;
    std::list<int> freeResizeCallbackIds;
    ChartStyle::Style2D style2D{};
    // Logs the notice and opens its box; the box, or null without a device.
    CMBox* presentNotice(const std::wstring& text);

    bool startingUp = true;
    std::vector<std::wstring> heldNotices;
    // Boxes of held notices shown over a start-up screen (grabbed until start-up ends).
    std::vector<CMBox*> earlyNotices;
    // Boxes of the notices of start-up, grabbed until the first frame has raised them.
    std::vector<CMBox*> startupNotices;

protected:
    // Filled and emptied by the program's assembly; one slot per chart element type.
    IChartElementFactory* chartElementFactories[chartElementTypeCount] = {};
    IChartElementRenderer* chartElementRenderers[chartElementTypeCount] = {};
};
