#pragma once
// The one application object: it creates, owns and deletes every manager and factory table,
// and offers the run-time services the rest of the program reaches through it (frame slice with
// pacing, deferred screen changes, settings reload, paths, URL opening).
#include <dimension2d.h>

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "common/ChartPosition.h"
#include "chart/IChartElementRenderer.h"
#include "common/ICommonAppContext.h"

namespace irr {
class IrrlichtDevice;
}

class IniFile;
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
class AppTracker;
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
class IChartElementFactory;
class IScreenServices;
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

    Context(irr::IrrlichtDevice* device, const char* programPath, bool loadEverything);
    ~Context() override;
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // ICommonAppContext
    IMultiEventReceiver* getEventReceiver() override;
    Drawer2D* getDrawer() override { return drawer; }
    irr::IrrlichtDevice* getIrrlichtDevice() override { return device; }
    FlexibleFont* getFlexibleFont() override;
    int getRecommendedButtonWidth() override { return recommendedButtonWidth; }
    int getRecommendedButtonHeight() override { return recommendedButtonHeight; }
    std::string getPath(const std::string& relative) override;
    void setSoftInputVisibility(bool /*visible*/) override {}
    void gotoURL(const std::string& url) override;
    int runModalFrameWork() override { return yieldAndUpdate(); }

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
    void reloadAllSettings(IniFile* ini, bool offerSensorChooser);

    void setStyle2D(IChartElementRenderer::Style2D style);
    IChartElementRenderer::Style2D getStyle2D() const { return style2D; }

    void setShallExit(bool exit) { exitRequested = exit; }
    bool shallExit() const { return exitRequested; }

    IChartElementFactory** getChartElementFactories() { return chartElementFactories; }
    IChartElementRenderer** getChartElementRenderer() { return chartElementRenderers; }

    void OnMustFreeMemory();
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
    AppTracker* appTracker = nullptr;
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
    std::string appStorePageAddress;
    std::string webMapAddress;

    // Starts the desktop browser; tests replace it so no browser is ever started.
    ProgramStarter programStarter = startProgramDetached;

    // Whether start-up offers the sensor preset chooser before loading the sensors. An automated
    // start (the hardware asks to reuse the previous sensors) skips it unless only one sensor is
    // stored, the plain default setup, which still deserves the choice.
    static bool offersSensorChooser(bool autoSelectPrevious, const std::string& sensorCount);

    // The rating prompt's two actions: open the app store page; send a feedback text to the
    // server and wait for the verdict (false when no server is configured or it refuses).
    void openRatingPage();
    bool sendFeedback(const std::string& text);

private:
    void createInputSystem();
    void sendUsageReport();
    void registerFactories();
    void readServerAddresses(const IniFile& ini);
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
    IChartElementRenderer::Style2D style2D{};

    IChartElementFactory* chartElementFactories[chartElementTypeCount] = {};
    IChartElementRenderer* chartElementRenderers[chartElementTypeCount] = {};
};
