#include "app/AppContext.h"

#include <irrlicht.h>

#include <string>
#include <vector>

#include "aircraft/AircraftManager.h"
#include "aircraft/LogbookManager.h"
#include "app/FactoryTables.h"
#include "chart/ChartElementFactories.h"
#include "chart/IChartElementFactory.h"
#include "chart/IChartElementRenderer.h"
#include "chart/MaterialManager.h"
#include "chart/render/WeatherRenderer.h"
#include "common/IniFile.h"
#include "common/LanguageManager.h"
#include "common/UnitConverter.h"
#include "common/timing.h"
#include "core/BlockingProcedureCaller.h"
#include "core/EventReceiver.h"
#include "core/LoadingProgressCallback.h"
#include "core/Logger.h"
#include "core/SystemManager.h"
#include "core/ThreadInfo.h"
#include "core/WifiControl.h"
#include "exchange/AirspaceImport.h"
#include "exchange/TrackExportService.h"
#include "gui/BMFontLoader.h"
#include "gui/ConcurrentImageLoader.h"
#include "gui/Drawer2D.h"
#include "gui/FlexibleFontManager.h"
#include "gui/InputSystem.h"
#include "gui/KeyboardLayouts.h"
#include "gui/Skin.h"
#include "core/ITerrainSource.h"
#include "map3d/TerrainManager.h"
#include "weather/AirportCodes.h"
#include "menu/Menu.h"
#include "menu/PreferenceDialog.h"
#include "menu/SearchBoxHandler.h"
#include "panels/CalibrationGauges.h"
#include "panels/ChartElementLookup.h"
#include "sensors/BluetoothDevices.h"
#include "menu/HWInputManager.h"
#include "menu/RateMeManager.h"
#include "menu/ShortcutManager.h"
#include "menu/WipeInput.h"
#include "net/CURLRequestSender.h"
#include "net/Transfer.h"
#include "net/RequestBasedJSONRPC2Client.h"
#include "online/NonceChallenge.h"
#include "online/SyncManager.h"
#include "online/UpdateManager.h"
#include "online/VantoraAppTracker.h"
#include "panels/IPanelFactory.h"
#include "panels/PanelManager.h"
#include "weather/FISDataManager.h"
#include "procedures/IProcedureFactory.h"
#include "procedures/ProcedureManager.h"
#include "sensors/ISensorDataFactory.h"
#include "sensors/ISensorFactory.h"
#include "sensors/ISensorForwarder.h"
#include "sensors/SensorManager.h"

namespace {

// Deletes each object in the order given and clears its pointer, so code that looks at the
// context while one goes sees only what still lives.
template <class... T>
void destroyInOrder(T*&... objects) {
    ((delete objects, objects = nullptr), ...);
}

}  // namespace

AppContext::AppContext(irr::IrrlichtDevice* device, const char* programPath, bool loadEverything,
                       const char* batteryRoot)
    : Context(device) {
    guiThread = new ThreadInfo(nullptr);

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

    // The configuration is looked at before anything reads it: a damaged one is kept aside and
    // replaced by the standard one, an older one replaced and announced.
    std::string versionMessage;
    IniFile* config = openStartupConfiguration(versionMessage);

    // The server channel. Its address is a setting without a default, https only: with none (or
    // another scheme) the server is not configured, its users say so and nothing leaves the
    // machine. Strings are sent with control bytes escaped: a line break in feedback or INI text
    // must stay valid JSON.
    readServerAddresses(*config);
    const bool serverAddressRefused = !serverRpcAddress.empty() && !isHttpsAddress(serverRpcAddress);
    if (serverAddressRefused) serverRpcAddress.clear();
    TransferPolicy serverPolicy = CURLRequestSender::defaultPolicy();
    serverPolicy.caBundleFile = config->get("", "caBundleFile");
    requestSender = new CURLRequestSender(serverRpcAddress, false, false, false, serverPolicy);
    rpc = new RequestBasedJSONRPC2Client(requestSender, 1, true);

    irr::video::ITexture* waiting = driver->getTexture(getPath("media/waiting.png").c_str());
    blockingCaller = new BlockingProcedureCaller(rpc, device, drawer, waiting);
    // Online settings without defaults of their own: the usage statistics leave the machine only
    // when the pilot allows it; the challenge suffix is a secret shared with the server.
    sendUsageStatistics = config->get("", "sendUsageStatistics") == "1";
    configureChallengeSuffix(config->get("", "challengeSuffix"));
    appTracker = new VantoraAppTracker(this);
    usageTracker = appTracker;

    skin = systemManager->getSkin();
    appLogger = new Logger(getPath("Logs/"));
    // The logger's first entry, its folder, ends without a line break; the file gets one so each
    // entry below starts a line of its own (the console echo has its own already).
    appLogger->log("\n", 1, 0);
    if (serverAddressRefused) logLine("serverRpcAddress is not an https address: the server is not configured\n");
    unitConverter = new units::UnitConverter(true);
    languageManager = new LanguageManager(this, getPath("media/GUI/lang"), getPath("data/language.ini"), 0);
    lmgr = languageManager;

    logLine("cpp: Create Managers\n");
    PanelManager::setMenuFactory([](Context* c, bool coloured) -> IMainMenu* { return new Menu(c, coloured); });
    PanelManager::setWeatherRendererFactory([](Context* c, FISDataManager* weather) {
        return std::make_shared<WeatherRenderer>(c, weather);
    });
    searchBoxHandlerMaker = [](Context* context) -> ISearchBoxHandler* { return new SearchBoxHandler(context); };
    terrainManagerMaker = [](Context* context, const std::string& folder, bool dirtyCheckPending, int treeType,
                             int cacheCapacity) -> ITerrainSource* {
        return new TerrainManager(context, folder, dirtyCheckPending,
                                  static_cast<TerrainManager::TerrainTreeType>(treeType), cacheCapacity);
    };
    airportCodeTable = []() -> const std::map<std::string, std::string>& { return iata2icao; };
    preferenceDialog = startPreferenceDialog;
    panelManager = new PanelManager(this);
    screen = panelManager;
    chartLookup = std::make_unique<PanelChartElementLookup>(this);
    calibrationGauges = std::make_unique<PanelCalibrationGauges>(this);
    externalDevices = std::make_unique<ExternalDevices>();
    logLine("cpp: Load Font\n");
    panelManager->loadFontSettingsFromIni(config);
    sensorManager = new SensorManager(this, batteryRoot != nullptr ? batteryRoot : SensorManager::defaultBatteryRoot);
    sensorManager->registerSensorDataReceiver(panelManager->getFISDataManager());
    procedureManager = new ProcedureManager(this);
    courseSource = procedureManager;
    eventReceiver = new EventReceiver(this, 200);
    device->setEventReceiver(eventReceiver);

    createInputSystem();
    hwInputManager = new HWInputManager(this);
    shortcutManager = new ShortcutManager(device);
    eventReceiver->addSubEventReceiver(shortcutManager);
    logbookManager = new LogbookManager(this);
    logbook = logbookManager;
    rateMeManager = new RateMeManager(
        getPath("data/rateMe.ini"), 20, 20, 5, 40, device, [this]() { openRatingPage(); },
        [this](const std::string& text) { return sendFeedback(text); });

    sendUsageReport();

    aircraftManager = new AircraftManager(this);
    currentAircraft = aircraftManager;
    trackExport = std::make_unique<exchange::TrackExportService>(this);
    materialManager = new MaterialManager(this);
    if (skin) skin->setButtonMaterialType(materialManager->getMaterialType("VertexAndTextureColor"));
    updateManager = new UpdateManager(this);
    drawer->setMaterialType(materialManager->getMaterialType("Alpha"));
    wifiControl = new WifiControl(this);

    // Chart element factories and renderers; each lands in its slot by type.
    logLine("cpp: Set Up Factories\n");
    makeChartElementFactories(this, chartElementFactories);
    for (const auto& entry : chartElementRendererTable())
        chartElementRenderers[entry.storedIndex] = entry.make(this);

    loading->nextStep();

    if (loadEverything) {
        registerFactories();

        logLine("cpp: Load Settings\n");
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

        // An airspace import cut off when the program last stopped is completed or undone, and
        // its staging folders taken away, before the chart reads the folder.
        std::string importError;
        if (!exchange::completeAirspaceImport(getPath("ChartData/"), importError))
            logLine("cpp: imported airspaces: " + importError + "\n");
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
    finishStartup();
}

double AppContext::minimumLoadingScreenSecs = 4.0;

AppContext::~AppContext() {
    if (device) device->setEventReceiver(nullptr);
    if (sensorManager && panelManager) sensorManager->unregisterSensorDataReceiver(panelManager->getFISDataManager());

    // Owners of worker threads go first, so no thread outlives the managers it works with:
    // the server channel (its request worker), the usage tracker, the download manager and the
    // background image loader.
    // The usage tracker hands its last record to the server channel, so it goes first.
    usageTracker = nullptr;
    destroyInOrder(appTracker, rpc, requestSender, updateManager, imageLoader);

    // The managers' interfaces seen by the folders below them go with the managers.
    logbook = nullptr;
    courseSource = nullptr;
    currentAircraft = nullptr;
    trackExport.reset();
    destroyInOrder(unitConverter, logbookManager, panelManager, sensorManager, drawer, procedureManager, inputSystem,
                   aircraftManager, eventReceiver, wifiControl, materialManager);
    if (fontManager) fontManager->drop();  // the text materials hold further references
    fontManager = nullptr;
    destroyInOrder(guiThread, languageManager, hwInputManager, shortcutManager);
    lmgr = nullptr;

    for (int i = 0; i < chartElementTypeCount; ++i) destroyInOrder(chartElementFactories[i], chartElementRenderers[i]);

    destroyInOrder(systemManager);
    skin = nullptr;  // owned by the system manager
    destroyInOrder(blockingCaller, rateMeManager);

    reapStartedPrograms();

    // The logger last: every manager above may still log while it goes.
    destroyInOrder(appLogger);
}

FlexibleFont* AppContext::getFlexibleFont() {
    return panelManager ? panelManager->getFlexibleFont() : nullptr;
}

void AppContext::createInputSystem() {
    std::vector<IInput*> inputs;
    inputs.push_back(new WipeInput(this, irr::video::SColor(0xFFFFFFFF), 10));
    inputSystem = new InputSystem(this, keyBoardDefs, "media/change.png", inputs, false);
}

void AppContext::updateBackgroundWork() {
    if (appTracker) appTracker->update();
    if (rpc) rpc->update();
    if (hwInputManager) hwInputManager->update();
    if (imageLoader) imageLoader->update();
}

void AppContext::onScreenChanged(IniFile* ini) {
    if (panelManager) panelManager->OnScreenChanged(ini);
    if (procedureManager) procedureManager->OnScreenChanged();
    delete inputSystem;
    inputSystem = nullptr;
    createInputSystem();
    inputSystem->loadInputSettingsFromIni(ini);
    if (sensorManager) sensorManager->OnScreenChanged();
    if (aircraftManager) aircraftManager->OnScreenChanged();
    if (updateManager) updateManager->OnScreenChanged();
}

void AppContext::onChartStyleChanged() {
    if (panelManager) panelManager->OnChartStyleChanged();
}

std::string AppContext::accountName() const {
    return updateManager ? updateManager->getSubId() : std::string();
}

void AppContext::reloadAllSettings(IniFile* ini, bool offerSensorChooser) {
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
    if (ITerrainSource* terrain = getTerrainSource()) terrain->calculateSuitableGridSizeForUnit();
}

void AppContext::OnMustFreeMemory() {
    if (panelManager) panelManager->OnMustFreeMemory();
}

void AppContext::registerFactories() {
    // Every stored index in these tables is written into the settings files; see FactoryTables.h.
    registerSensorDataFactories(sensorManager);
    for (const auto& entry : sensorFactoryTable()) sensorManager->addSensorFactory(entry.make(this));
    for (const PresetEntry& entry : sensorPresetTable()) {
        if (entry.sectionTitle)
            sensorManager->addSensorConfigOverrideSection(entry.sectionTitle);
        else
            sensorManager->addSensorConfigOverride(entry.make(this));
    }
    for (const auto& entry : forwarderFactoryTable()) sensorManager->addSensorForwarderFactory(entry.make(this));
    for (const auto& entry : panelFactoryTable()) panelManager->addPanelFactory(entry.make(this));
    for (const auto& entry : procedureFactoryTable()) procedureManager->addProcedureFactory(entry.make(this));
    // The sync window's data kinds and the managers that give and take their text.
    SyncManager::setKindHandlers(
        0, [](Context* c) { return c->aircraftManager ? c->aircraftManager->exportData() : std::string(); },
        [](Context* c, const std::string& text, bool merge) {
            if (c->aircraftManager) c->aircraftManager->importData(text, merge);
        });
    SyncManager::setKindHandlers(
        2, [](Context* c) { return c->logbookManager ? c->logbookManager->exportCSV() : std::string(); },
        [](Context* c, const std::string& text, bool merge) {
            if (c->logbookManager == nullptr) return;
            c->logbookManager->importCSV(text, merge);
            c->logbookManager->save();
        });
    SyncManager::setKindHandlers(
        1, [](Context* c) { return c->procedureManager ? c->procedureManager->exportData() : std::string(); },
        [](Context* c, const std::string& text, bool merge) {
            if (c->procedureManager && !c->procedureManager->importData(text, merge))
                logLine("sync: the received flight plans were refused");
        });
    SyncManager::setKindHandlers(
        3, [](Context* c) { return c->panelManager ? c->panelManager->extractPanelConfig() : std::string(); },
        [](Context* c, const std::string& text, bool) {
            if (c->panelManager && !c->panelManager->setPanelConfig(text))
                logLine("sync: the received panel setup could not be saved");
        });
}

const IKnobSettings* AppContext::getKnobSettings() const {
    return hwInputManager;
}

const IDownloadIndicator* AppContext::getDownloadIndicator() const {
    return updateManager;
}

ITerrainSource* AppContext::getTerrainSource() const {
    return panelManager != nullptr ? panelManager->getTerrainManager() : nullptr;
}
