#include "core/Context.h"

#include <irrlicht.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <mutex>
#include <random>
#include <sstream>

#include "core/FileSearch.h"
#include "gui/GUIUtils.h"
#include "common/IniFile.h"
#include "common/LanguageManager.h"
#include "core/LoadingProgressCallback.h"
#include "core/Logger.h"
#include "common/RPCValues.h"
#include "core/SystemManager.h"
#include "core/ThreadInfo.h"
#include "common/UnitConverter.h"
#include "common/mathUtils.h"
#include "common/timing.h"
#include "common/utf8.h"
// The managers and factories this object creates.
#include "aircraft/AircraftManager.h"
#include "panels/Altimeter.h"
#include "panels/AttitudeIndicator.h"
#include "gui/BMFontLoader.h"
#include "panels/BatteryPanel.h"
#include "core/BlockingProcedureCaller.h"
#include "online/CURLRequestSender.h"
#include "chart/ChartElementFactories.h"
#include "chart/ChartElementRenderers.h"
#include "panels/Compass.h"
#include "gui/ConcurrentImageLoader.h"
#include "menu/ConfigOverrides.h"
#include "gui/Drawer2D.h"
#include "core/EventReceiver.h"
#include "gui/FlexibleFontManager.h"
#include "sensors/FlightGearSensorFactory.h"
#include "sensors/GDL90SensorFactory.h"
#include "panels/GMeter.h"
#include "menu/HWInputManager.h"
#include "chart/IChartElement.h"
#include "chart/IChartElementFactory.h"
#include "online/IRPC.h"
#include "sensors/ISensorDataFactory.h"
#include "gui/InputSystem.h"
#include "gui/KeyboardLayouts.h"
#include "sensors/LogFileForwarder.h"
#include "sensors/LogFileSensor.h"
#include "aircraft/LogbookManager.h"
#include "chart/MaterialManager.h"
#include "procedures/NullProcedure.h"
#include "panels/PanelFactories.h"
#include "panels/PanelManager.h"
#include "sensors/PositionSimulationSensor.h"
#include "procedures/ProcedureFactories.h"
#include "procedures/ProcedureManager.h"
#include "menu/RateMeManager.h"
#include "online/RequestBasedJSONRPC2Client.h"
#include "sensors/SensorData.h"
#include "sensors/SensorFactories.h"
#include "sensors/SensorManager.h"
#include "menu/ShortcutManager.h"
#include "gui/Skin.h"
#include "panels/SlipIndicator.h"
#include "panels/SpeedIndicator.h"
#include "map3d/TerrainManager.h"
#include "panels/TurnRateIndicator.h"
#include "sensors/UDPForwarder.h"
#include "sensors/UDPSensorFactory.h"
#include "online/UpdateManager.h"
#include "online/VantoraAppTracker.h"
#include "panels/VerticalSpeedIndicator.h"
#include "panels/WarningLamp.h"
#include "core/WifiControl.h"
#include "menu/WipeInput.h"
#include "sensors/XPlaneSensorFactory.h"

extern char** environ;

LanguageManager* lmgr = nullptr;

static_assert(Context::chartElementTypeCount == IChartElement::POI + 1, "one table slot per chart element type");

namespace {

// Children of startProgramDetached that have not been reaped yet.
std::mutex startedProgramsMutex;
std::vector<pid_t> startedPrograms;

// The leading decimal digits of a settings value; anything else reads as 0.
unsigned readUnsigned(const std::string& text) {
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10u + static_cast<unsigned>(c - '0');
    }
    return value;
}

void logLine(const char* text) {
    if (logger) logger->log(text, 3, 0);
}

// The loading screen stays for at least this long, so its hint can be read.
constexpr double minimumLoadingScreenSecs = 4.0;
// Frames (and modal-loop passes) are at least this far apart.
constexpr int framePeriodMs = 36;
// A new screen size must stay unchanged for longer than this before the layout is rebuilt.
constexpr double screenSettleSecs = 1.0;

constexpr unsigned usageReportCallId = 9;
constexpr unsigned feedbackCallId = 10;

const char* const installationFile = "data/installation.ini";
const char* const installationKey = "installationId";

bool isHexId(const std::string& id) {
    if (id.size() != 32) return false;
    return std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace

int startProgramDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) return -1;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (rc == 0) {
        std::lock_guard<std::mutex> lock(startedProgramsMutex);
        startedPrograms.push_back(pid);
    }
    return rc;
}

void reapStartedPrograms() {
    std::lock_guard<std::mutex> lock(startedProgramsMutex);
    startedPrograms.erase(std::remove_if(startedPrograms.begin(), startedPrograms.end(),
                                         [](pid_t pid) {
                                             int status = 0;
                                             const pid_t r = waitpid(pid, &status, WNOHANG);
                                             return r != 0;  // ended (or not our child any more)
                                         }),
                          startedPrograms.end());
}

bool isOpenableWebAddress(const std::string& url) {
    std::string scheme;
    size_t i = 0;
    while (i < url.size() && url[i] != ':')
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(url[i++])));
    if (scheme != "http" && scheme != "https") return false;
    if (url.compare(i, 3, "://") != 0) return false;
    const size_t hostStart = i + 3;
    if (hostStart >= url.size() || url[hostStart] == '/') return false;
    for (char c : url) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F) return false;
    }
    return true;
}

Context::Context(irr::IrrlichtDevice* device, const char* programPath, bool loadEverything) : device(device) {
    guiThread = new ThreadInfo(nullptr);
    Drawer2D::initStaticVars();
    exitRequested = false;
    resizeLockCount = 0;
    screenChangeTime = 0.0;
    screenChangePending = false;
    nextResizeCallbackId = 0;
    const irr::core::dimension2du startSize = device->getVideoDriver()->getScreenSize();
    observedScreenSize.set(static_cast<int32_t>(startSize.Width), static_cast<int32_t>(startSize.Height));
    calculateScreenDependentParams();
    style2D = static_cast<IChartElementRenderer::Style2D>(0);
    lastFrameTime = static_cast<uint32_t>(getMilliSecs());

    // The font manager keeps the loader alive; our own reference goes.
    fontManager = new FlexibleFontManager(device);
    BMFontLoader* bmFontLoader = new BMFontLoader(fontManager);
    fontManager->addFontLoader(bmFontLoader);
    bmFontLoader->drop();

    drawer = new Drawer2D(device);
    imageLoader = new ConcurrentImageLoader(device);

    // Folders, first-start data and the skin; may end the program on too little memory.
    systemManager = new SystemManager(this, drawer, programPath);

    irr::video::IVideoDriver* driver = device->getVideoDriver();
    irr::video::ITexture* logo = driver->getTexture(getPath("media/loading2.png").c_str());
    irr::video::ITexture* background = driver->getTexture(getPath("media/photos/8.jpg").c_str());
    LoadingProgressCallback* loading = new LoadingProgressCallback(drawer, logo, background, 1.0f / 13.0f);
    loading->nextStep();
    double loadingStart = getSecs();

    // The server channel. Its address is a setting without a default: with none configured the
    // channel answers every call with an error and nothing leaves the machine.
    readServerAddresses(IniFile(getPath("data/config.ini")));
    requestSender = new CURLRequestSender(serverRpcAddress, false, false, false);
    rpc = new RequestBasedJSONRPC2Client(requestSender, 1, false);

    irr::video::ITexture* waiting = driver->getTexture(getPath("media/waiting.png").c_str());
    blockingCaller = new BlockingProcedureCaller(rpc, device, drawer, waiting);
    appTracker = new VantoraAppTracker(this);

    // Configurations older than 3.3 are replaced by the standard one.
    IniFile* config = new IniFile(getPath("data/config.ini"));
    const unsigned major = readUnsigned(config->get("", "major"));
    const unsigned minor = readUnsigned(config->get("", "minor"));
    std::string versionMessage;
    if (major < 3 || (major == 3 && minor < 3)) {
        systemManager->writeStandardConfig();
        delete config;
        config = new IniFile(getPath("data/config.ini"));
        versionMessage = "Vantora has been updated to version " + std::to_string(3) + "." + std::to_string(3) + ".";
    }

    skin = systemManager->getSkin();
    appLogger = new Logger(getPath("Logs/"));
    unitConverter = new units::UnitConverter(true);
    languageManager = new LanguageManager(this, getPath("media/GUI/lang"), getPath("data/language.ini"), 0);
    lmgr = languageManager;

    logLine("cpp: Create Managers");
    panelManager = new PanelManager(this);
    screen = panelManager;
    logLine("cpp: Load Font");
    panelManager->loadFontSettingsFromIni(config);
    sensorManager = new SensorManager(this);
    sensorManager->registerSensorDataReceiver(&panelManager->sensorDataReceiver);
    procedureManager = new ProcedureManager(this);
    eventReceiver = new EventReceiver(this, 200);
    device->setEventReceiver(eventReceiver);

    createInputSystem();
    hwInputManager = new HWInputManager(this);
    shortcutManager = new ShortcutManager(device);
    eventReceiver->addSubEventReceiver(shortcutManager);
    logbookManager = new LogbookManager(this);
    rateMeManager = new RateMeManager(
        getPath("data/rateMe.ini"), 20, 20, 5, 40, device, [this]() { openRatingPage(); },
        [this](const std::string& text) { return sendFeedback(text); });

    sendUsageReport();

    aircraftManager = new AircraftManager(this);
    materialManager = new MaterialManager(this);
    if (skin) skin->setButtonMaterialType(materialManager->getMaterialType("VertexAndTextureColor"));
    updateManager = new UpdateManager(this);
    drawer->setMaterialType(materialManager->getMaterialType("Alpha"));
    wifiControl = new WifiControl(this);

    // Chart element factories and renderers; each lands in its slot by type. The creation
    // order matters because the constructors load textures and read settings.
    logLine("cpp: Set Up Factories");
    auto placeFactory = [this](IChartElementFactory* f, IChartElement::Type type) {
        chartElementFactories[static_cast<int>(type)] = f;
    };
    placeFactory(new AirspaceFactory(this), IChartElement::AIRSPACE);
    placeFactory(new AirwayFactory(this), IChartElement::AIRWAY_SEGMENT);
    placeFactory(new WaypointFactory(this), IChartElement::WAYPOINT);
    placeFactory(new MarkFactory(this), IChartElement::MARK);
    placeFactory(new NDBFactory(this), IChartElement::NDB);
    placeFactory(new VORFactory(this), IChartElement::VOR);
    placeFactory(new AirportFactory(this), IChartElement::AIRPORT);
    placeFactory(new ObstructionFactory(this), IChartElement::OBSTRUCTION);
    placeFactory(new GroundGeometryFactory(this), IChartElement::GROUNDGEOMETRY);
    placeFactory(new POIFactory(this), IChartElement::POI);
    auto placeRenderer = [this](IChartElementRenderer* r, IChartElement::Type type) {
        chartElementRenderers[static_cast<int>(type)] = r;
    };
    placeRenderer(new AirspaceRenderer(this), IChartElement::AIRSPACE);
    placeRenderer(new VORRenderer(this), IChartElement::VOR);
    placeRenderer(new AirportRenderer(this), IChartElement::AIRPORT);
    placeRenderer(new ObstructionRenderer(this), IChartElement::OBSTRUCTION);
    placeRenderer(new AirwayRenderer(this), IChartElement::AIRWAY_SEGMENT);
    placeRenderer(new WaypointRenderer(this), IChartElement::WAYPOINT);
    placeRenderer(new MarkRenderer(this), IChartElement::MARK);
    placeRenderer(new NDBRenderer(this), IChartElement::NDB);
    placeRenderer(new GroundGeometryRenderer(this), IChartElement::GROUNDGEOMETRY);
    placeRenderer(new POIRenderer(this), IChartElement::POI);

    loading->nextStep();

    if (loadEverything) {
        registerFactories();

        logLine("cpp: Load Settings");
        loading->nextStep();

        loadSettingFromIni(config);
        unitConverter->readDefaultUnitsFromIni(config, "");
        inputSystem->loadInputSettingsFromIni(config);
        loading->nextStep();

        sensorManager->loadSensorSettingsFromIni(
            config,
            offersSensorChooser(hwInputManager->shouldAutoSelectPreviousSensors(), config->get("", "SensorCount")));

        loadingStart = getSecs();
        loading->nextStep();

        panelManager->loadPanelSettingsFromIni(config, loading, true, false);
        loading->nextStep();

        if (!versionMessage.empty())
            panelManager->setMessage(this, versionMessage, static_cast<PanelManager::MESSAGECOLOR>(1), 30000);
    }

    // The hint on the loading screen gets time to be read.
    while (getSecs() - loadingStart < minimumLoadingScreenSecs) {
        loading->drawLoadingScreen();
        delay(100);
    }

    loading->nextStep();
    delete config;
    delete loading;
    if (logo) driver->removeTexture(logo);
    if (background) driver->removeTexture(background);
}

Context::~Context() {
    if (device) device->setEventReceiver(nullptr);
    if (sensorManager && panelManager) sensorManager->unregisterSensorDataReceiver(&panelManager->sensorDataReceiver);

    // Owners of worker threads go first, so no thread outlives the managers it works with:
    // the server channel (its request worker), the usage tracker, the download manager and the
    // background image loader.
    delete rpc;
    rpc = nullptr;
    delete requestSender;
    requestSender = nullptr;
    delete appTracker;
    appTracker = nullptr;
    delete updateManager;
    updateManager = nullptr;
    delete imageLoader;
    imageLoader = nullptr;

    delete unitConverter;
    unitConverter = nullptr;
    delete logbookManager;
    logbookManager = nullptr;
    delete panelManager;
    panelManager = nullptr;
    delete sensorManager;
    sensorManager = nullptr;
    delete drawer;
    drawer = nullptr;
    delete procedureManager;
    procedureManager = nullptr;
    delete inputSystem;
    inputSystem = nullptr;
    delete aircraftManager;
    aircraftManager = nullptr;
    delete eventReceiver;
    eventReceiver = nullptr;
    delete wifiControl;
    wifiControl = nullptr;
    delete materialManager;
    materialManager = nullptr;
    if (fontManager) fontManager->drop();  // the text materials hold further references
    fontManager = nullptr;
    delete guiThread;
    guiThread = nullptr;
    delete languageManager;
    languageManager = nullptr;
    delete hwInputManager;
    hwInputManager = nullptr;
    delete shortcutManager;
    shortcutManager = nullptr;

    lmgr = nullptr;

    for (int i = 0; i < chartElementTypeCount; ++i) {
        delete chartElementFactories[i];
        chartElementFactories[i] = nullptr;
        delete chartElementRenderers[i];
        chartElementRenderers[i] = nullptr;
    }

    delete systemManager;
    systemManager = nullptr;
    skin = nullptr;
    delete blockingCaller;
    blockingCaller = nullptr;
    delete rateMeManager;
    rateMeManager = nullptr;

    reapStartedPrograms();

    // The logger last: every manager above may still log while it goes.
    delete appLogger;
    appLogger = nullptr;
}

bool Context::offersSensorChooser(bool autoSelectPrevious, const std::string& sensorCount) {
    if (!autoSelectPrevious) return true;
    return !sensorCount.empty() && sensorCount.find_first_not_of("0123456789") == std::string::npos &&
           readUnsigned(sensorCount) == 1;
}

IMultiEventReceiver* Context::getEventReceiver() {
    return eventReceiver;
}

FlexibleFont* Context::getFlexibleFont() {
    return panelManager ? panelManager->getFlexibleFont() : nullptr;
}

std::string Context::getPath(const std::string& relative) {
    return systemManager ? systemManager->getAbsolutePath(relative) : relative;
}

void Context::calculateScreenDependentParams() {
    const irr::core::dimension2du size = device->getVideoDriver()->getScreenSize();
    screenSize.set(size.Width, size.Height);
    screenPixelCount = static_cast<int>(size.Width * size.Height);
    const double d = std::sqrt(static_cast<double>(size.Width) * static_cast<double>(size.Height));
    recommendedButtonWidth = static_cast<int>(std::lround(0.12649 * d));
    recommendedButtonHeight = static_cast<int>(std::lround(0.049410625 * d));
    recommendedDialogWidth = static_cast<int>(std::lround(0.37947 * d));
    portrait = size.Height > size.Width;
    // The number keypad fills more of a narrow portrait screen.
    if (keyBoardDefs.size() > 1) keyBoardDefs[1].sideMargin = portrait ? 1.0 : 2.0;
}

void Context::createInputSystem() {
    std::vector<IInput*> inputs;
    inputs.push_back(new WipeInput(this, irr::video::SColor(0xFFFFFFFF), 10));
    inputSystem = new InputSystem(this, keyBoardDefs, "media/change.png", inputs, false);
}

int Context::yieldAndUpdate() {
    // Background work.
    if (appTracker) appTracker->update();
    if (rpc) rpc->update();
    if (hwInputManager) hwInputManager->update();
    if (imageLoader) imageLoader->update();
    reapStartedPrograms();

    // Pacing: the time since the last call counts towards the frame period.
    const uint32_t elapsed = TimeDiff(static_cast<uint32_t>(getMilliSecs()), lastFrameTime);
    if (elapsed < static_cast<uint32_t>(framePeriodMs)) delay(static_cast<unsigned>(framePeriodMs) - elapsed);
    lastFrameTime = static_cast<uint32_t>(getMilliSecs());

    // Screen changes wait until the size has settled and nobody holds the lock.
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    const irr::core::dimension2du size = driver->getScreenSize();
    if (static_cast<int32_t>(size.Width) != observedScreenSize.Width ||
        static_cast<int32_t>(size.Height) != observedScreenSize.Height) {
        logLine("screen change detected");
        observedScreenSize.set(static_cast<int32_t>(size.Width), static_cast<int32_t>(size.Height));
        screenChangeTime = getSecs();
        screenChangePending = true;
    } else if (!screenChangePending) {
        return 0;
    }
    if (resizeLockCount != 0) return 2;
    if (!(getSecs() - screenChangeTime > screenSettleSecs)) return 2;

    // Rebuild everything that depends on the screen size. The flag is cleared first so a
    // modal loop inside a handler sees no pending change.
    screenChangePending = false;
    calculateScreenDependentParams();
    logLine("processing screen change");
    showState(device, L"Please wait...");
    if (skin) skin->OnScreenChanged();
    // A callback may remove itself or others while it runs (a dialog closing takes its own
    // callback with it): walk the ids known now, skip those removed meanwhile, and call a copy so
    // removing the running one does not destroy it mid-call.
    std::vector<int> ids;
    for (const auto& entry : resizeCallbacks) ids.push_back(entry.first);
    for (int id : ids) {
        const auto found = resizeCallbacks.find(id);
        if (found == resizeCallbacks.end()) continue;
        const std::function<void()> callback = found->second;
        callback();
    }
    IniFile* ini = new IniFile(getPath("data/config.ini"));
    if (panelManager) panelManager->OnScreenChanged(ini);
    if (procedureManager) procedureManager->OnScreenChanged();
    delete inputSystem;
    inputSystem = nullptr;
    createInputSystem();
    inputSystem->loadInputSettingsFromIni(ini);
    if (sensorManager) sensorManager->OnScreenChanged();
    if (aircraftManager) aircraftManager->OnScreenChanged();
    if (updateManager) updateManager->OnScreenChanged();
    delete ini;
    return 1;
}

int Context::addResizeCallback(const std::function<void()>& callback) {
    int id;
    if (!freeResizeCallbackIds.empty()) {
        id = freeResizeCallbackIds.front();
        freeResizeCallbackIds.pop_front();
    } else {
        id = nextResizeCallbackId++;
    }
    resizeCallbacks[id] = callback;
    return id;
}

void Context::removeResizeCallback(int id) {
    if (resizeCallbacks.erase(id) > 0) freeResizeCallbackIds.push_back(id);
}

void Context::readServerAddresses(const IniFile& ini) {
    serverRpcAddress = ini.get("", "serverRpcAddress");
    appStorePageAddress = ini.get("", "appStorePageAddress");
    webMapAddress = ini.get("", "webMapAddress");
}

void Context::loadSettingFromIni(IniFile* ini) {
    preLandingReminder = convertUtf8ToWString(ini->get("", "preLandingReminder"));
    // The server channel is made once at start; the page addresses follow the settings.
    appStorePageAddress = ini->get("", "appStorePageAddress");
    webMapAddress = ini->get("", "webMapAddress");
}

void Context::reloadAllSettings(IniFile* ini, bool offerSensorChooser) {
    unitConverter->readDefaultUnitsFromIni(ini, "");
    loadSettingFromIni(ini);
    panelManager->unload(false);
    device->run();
    sensorManager->unload();
    device->run();
    sensorManager->loadSensorSettingsFromIni(ini, offerSensorChooser);
    device->run();
    panelManager->loadPanelSettingsFromIni(ini, nullptr, false, true);
    device->run();
    inputSystem->loadInputSettingsFromIni(ini);
    device->run();
    if (TerrainManager* terrain = panelManager->getTerrainManager()) terrain->calculateSuitableGridSizeForUnit();
}

void Context::setStyle2D(IChartElementRenderer::Style2D style) {
    style2D = style;
    if (panelManager) panelManager->OnChartStyleChanged();
}

void Context::OnMustFreeMemory() {
    if (panelManager) panelManager->OnMustFreeMemory();
}

void Context::gotoURL(const std::string& url) {
    // Only web pages: the opener would otherwise hand files or other schemes to whatever program
    // is registered for them.
    if (!isOpenableWebAddress(url)) {
        std::printf("not opened: only http and https addresses are opened\n");
        return;
    }
    const int result = programStarter ? programStarter({"xdg-open", url}) : -1;
    std::printf("system result: %i\n", result);
}

std::string Context::makeLocationAddress(ChartPosition position) const {
    if (webMapAddress.empty()) return std::string();
    std::ostringstream s;
    s.imbue(std::locale::classic());
    s << webMapAddress << "/maps/place/" << position.latitude << "," << position.longitude << "/@" << position.latitude
      << "," << position.longitude << ",14z";
    return s.str();
}

void Context::gotoLocationApp(ChartPosition position) {
    const std::string address = makeLocationAddress(position);
    if (address.empty()) {
        std::printf("web map not configured (setting webMapAddress)\n");
        return;
    }
    static_cast<ICommonAppContext*>(this)->gotoURL(address);
}

void Context::drawCentredMessage(const std::wstring& text) {
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    driver->beginScene(true, true, irr::video::SColor(0xFF000000));
    irr::gui::IGUIFont* font = device->getGUIEnvironment()->getSkin()->getFont();
    if (font) font->draw(text.c_str(), driver->getViewPort(), irr::video::SColor(0xFFFFFFFF), true, true);
    driver->endScene();
}

void Context::assertExistance(std::string path) {
    if (fileExist(path)) return;
    if (logger) {
        logger->log("File does not exist: ", 3, 0);
        logger->log(path, 3, 0);
        logger->log("\n", 3, 0);
    }
    const std::wstring text = L"File does not exist: " + convertUtf8ToWString(path);
    yieldAndUpdate();
    // The program cannot go on; the message stays, and the window keeps answering, until the
    // user closes it.
    while (device->run()) {
        drawCentredMessage(text);
        delay(100);
    }
    std::exit(1);
}

std::string Context::getInstallationId() {
    const std::string path = getPath(installationFile);
    IniFile ini(path);
    std::string id = ini.get("", installationKey);
    if (isHexId(id)) return id;
    // Random, not derived from the hardware: it only tells installations apart.
    std::random_device random;
    std::ostringstream s;
    for (int i = 0; i < 4; ++i) {
        char part[9];
        std::snprintf(part, sizeof(part), "%08x", static_cast<unsigned>(random()));
        s << part;
    }
    id = s.str();
    ini.set("", installationKey, id);
    if (!ini.save(path)) logLine("could not save the installation id\n");
    return id;
}

void Context::sendUsageReport() {
    if (!rpc || serverRpcAddress.empty()) return;
    ObjectValue* report = new ObjectValue();
    report->fields["deviceID"] = new StringValue(getInstallationId());
    report->fields["os"] = new StringValue("Linux");
    report->fields["memory"] = new LongValue(static_cast<long>(systemManager->getSystemMemory()));
    report->fields["cpuCount"] = new LongValue(systemManager->getCPUCoreCount());
    auto* adapter = new ProcedureCallAdapter([](IRPCValue* reply, unsigned) { delete reply; });
    if (!rpc->callRemoteProcedure("sendClientStats", {report}, adapter, usageReportCallId, true)) {
        // A refused call takes nothing: the report is ours again and the adapter, which only
        // ends itself through an answer, is answered here.
        delete report;
        adapter->OnProcedureError(-1, "not sent", nullptr, usageReportCallId);
    }
}

void Context::openRatingPage() {
    if (appStorePageAddress.empty()) {
        std::printf("app store page not configured (setting appStorePageAddress)\n");
        return;
    }
    gotoURL(appStorePageAddress);
}

bool Context::sendFeedback(const std::string& text) {
    if (!rpc || !blockingCaller || serverRpcAddress.empty()) return false;
    const std::string account = updateManager ? updateManager->accountName : std::string();
    rpc->callRemoteProcedure("sendFeedback", {new StringValue("Account: " + account + " Feedback: " + text)},
                             blockingCaller, feedbackCallId, true);
    return blockingCaller->blockForResult(
        feedbackCallId,
        [](IRPCValue* reply, unsigned) {
            delete reply;
            return true;
        },
        [](int, const std::string&, IRPCValue* data, unsigned) {
            delete data;
            return false;
        });
}

void Context::registerFactories() {
    // Every position below is stored in the settings files (factory indices, procedure types):
    // append only, never reorder.
    SensorManager* sm = sensorManager;
    registerSensorDataFactories(sm);

    sm->addSensorFactory(new FlightStateIMUFactory(this));
    sm->addSensorFactory(new LogFileSensorFactory(this));
    sm->addSensorFactory(new UDPSensorFactory(this));
    sm->addSensorFactory(new FlyBoxSensorFactory(this));
    sm->addSensorFactory(new FlightGearSensorFactory(this));
    sm->addSensorFactory(new XPlaneSensorFactory(this));
    sm->addSensorFactory(new GDL90SensorFactory(this));
    sm->addSensorFactory(new PositionSimulationSensorFactory(this));
    sm->addSensorFactory(new RPCSensorFactory(this));
    sm->addSensorFactory(new USBSensorFactory(this));

    sm->addSensorConfigOverrideSection(L"1. Flight Planning:");
    sm->addSensorConfigOverride(new PositionSimulatorConfig(this));
    sm->addSensorConfigOverrideSection(L"2. Go Flying (no extra hardware):");
    sm->addSensorConfigOverride(new InternalSensorConfig(this));
    sm->addSensorConfigOverride(new InternalGNSSConfig(this));
    sm->addSensorConfigOverrideSection(L"3. Go Flying (with extra hardware):");
    sm->addSensorConfigOverride(new QuelmoAvionicsMirvakConfig(this));
    sm->addSensorConfigOverride(new Mirvak2Config(this));
    sm->addSensorConfigOverride(new TalosConfig(this));
    sm->addSensorConfigOverride(new LevilConfig(this));
    sm->addSensorConfigOverride(new GDL90Config(this));
    sm->addSensorConfigOverride(new GLD90WeatherTraffic(this));
    sm->addSensorConfigOverride(new PilotAwareConfig(this));
    sm->addSensorConfigOverride(new FlyBoxConfig(this));
    sm->addSensorConfigOverride(new ElektraSolarConfig(this));
    sm->addSensorConfigOverrideSection(L"4. Flight Review / Simulation / Other:");
    sm->addSensorConfigOverride(new LogFileConfig(this));
    sm->addSensorConfigOverride(new FlightSimulatorConfig(this));
    sm->addSensorConfigOverride(new CustomConfig(this));

    sm->addSensorForwarderFactory(new LogFileForwarderFactory(this));
    sm->addSensorForwarderFactory(new UDPForwarderFactory(this));

    PanelManager* pm = panelManager;
    pm->addPanelFactory(new AttitudeIndicatorFactory(this));
    pm->addPanelFactory(new TurnRateIndicatorFactory(this));
    pm->addPanelFactory(new Map2DFactory(this));
    pm->addPanelFactory(new Map3DFactory(this));
    pm->addPanelFactory(new AltimeterFactory(this));
    pm->addPanelFactory(new CompassFactory(this));
    pm->addPanelFactory(new OneSegmentPanelFactory(this));
    pm->addPanelFactory(new WarningLampFactory(this));
    pm->addPanelFactory(new VerticalSpeedIndicatorFactory(this));
    pm->addPanelFactory(new SpeedIndicatorFactory(this));
    pm->addPanelFactory(new SlipIndicatorFactory(this));
    pm->addPanelFactory(new GMeterFactory(this));
    pm->addPanelFactory(new BatteryPanelFactory(this));
    pm->addPanelFactory(new CheckListPanelFactory(this));
    pm->addPanelFactory(new GliderPanelFactory(this));
    pm->addPanelFactory(new DetailsPanelFactory(this));
    pm->addPanelFactory(new SideViewPanelFactory(this));
    pm->addPanelFactory(new GlideInfoPanelFactory(this));
    pm->addPanelFactory(new EngineIndicatorFactory(this));
    pm->addPanelFactory(new TextPanelFactory(this));
    pm->addPanelFactory(new BarPanelFactory(this));

    procedureManager->addProcedureFactory(new NullProcedureFactory());
    procedureManager->addProcedureFactory(new DirectProcedureFactory(this));
    procedureManager->addProcedureFactory(new HoldingProcedureFactory(this));
    procedureManager->addProcedureFactory(new ApproachProcedureFactory(this));
    procedureManager->addProcedureFactory(new InterceptProcedureFactory(this));
}
