/*
 * Feeds the sensor framework from one exchangeable fusion engine and the radio client. An Update
 * collects the radio records first, then either opens the modal chooser, when there is no engine,
 * or steps the engine; getData prefers the engine's record to the radio's. The engine is owned by
 * the member engine but used through the raw pointer sensorFusion, so the two have to change
 * together. The free functions find the Mirvak unit and probe the device's sensors; they need no
 * FlightStateIMU, and the probe's result stays in file-wide flags.
 */
#include "sensors/FlightStateIMU.h"

#include <irrlicht.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "common/IniFile.h"
#include "common/StringHelpers.h"
#include "common/timing.h"
#include "core/Context.h"
#include "core/EventReceiver.h"
#include "core/ICurrentAircraft.h"
#include "core/IScreenServices.h"
#include "core/Logger.h"
#include "core/ScreenLoop.h"
#include "core/WifiControl.h"
#include "fusion/estimators/IRotationEstimation.h"
#include "fusion/estimators/RotationEstimationTable.h"
#include "gui/CMBox.h"
#include "gui/GUI.h"
#include "gui/GUIUtils.h"
#include "gui/Skin.h"
#include "sensors/FlightStateIMUFactory.h"
#include "sensors/PortSetting.h"
#include "sensors/RadioClient.h"
#include "sensors/SensorFusionClient.h"
#include "sensors/SensorManager.h"

using namespace irr;

namespace {

// Estimator slots for a new engine, one of each kind of the factory's list.
void makeEstimators(FlightStateIMUFactory* factory, RotationEstimationSlots& slots) {
    // Cleared first, so the slots are null when there is no factory to fill them.
    for (IRotationEstimation*& slot : slots) slot = nullptr;
    if (factory) fillRotationEstimationSlots(factory->getRotationEstimationFactories(), slots);
}

// Decides alone whether the four flags below count; clearing it is enough to force a new probe.
bool pAlreadyChecked = false;
bool pGyroAvail = false, pAccAvail = false, pMagAvail = false, pGPSAvail = false;

// An entry is key, label, default and type, closed by a semicolon. The keys and defaults (0, 9600,
// 0) are repeated in readAutopilotConfig, so change both places together.
const wchar_t* const kAutopilotGuiCode =
    L"primary,This is the \"display in command\" (responsible for setting flightplan and autopilot "
    L"communication),0,BOOLEAN;"
    L"baudRate,Baudrate to Autopilot,9600,INT;"
    L"apDirect,Autopilot directly connected to Mirvak,0,BOOLEAN;";

// Without a GUI the text goes to standard output and the result is null. That path narrows one
// wide character to one char, so only ASCII texts come out intact. The one size serves as both
// width and height.
CMBox* errorBox(Context* context, const std::wstring& text, float size) {
    irr::IrrlichtDevice* device = context ? context->getIrrlichtDevice() : nullptr;
    if (device && device->getGUIEnvironment()) return new CMBox(device, text, size, size, L"OK", nullptr);
    std::cout << std::string(text.begin(), text.end()) << "\n";
    return nullptr;
}

// The key of the box saying that the unit is not connected: a connection takes it away, since its
// cause is gone, and a failed attempt while it is open raises it instead of showing a second one.
const char* const kMirvakNotConnectedBoxName = "mirvakNotConnected";

}  // namespace

// Shown at most once in the life of a sensor object, because Update sets promptShown.
const wchar_t* const FlightStateIMU::kGyroPromptText =
    L"Calibration:\nDO NOT TOUCH/MOVE YOUR DEVICE DURING CALIBRATION.\n\nFor enhanced precision it is recommended to "
    L"perform a gyro rate calibration before each flight. This will take ~15 seconds. During that time the tablet "
    L"must not be touched, moved or rotated. The gyro rate calibration must not be performed in flight or while "
    L"moving.\n";

// The ini file is opened anew on each call, so a changed address or port counts from the next
// connection attempt. The radio client is the exception for its ports: it gets them once, in the
// constructor, and later only a new address. Without a context the address is empty and
// readPortSetting is handed a null file.
MirvakLinks readMirvakLinks(Context* context) {
    MirvakLinks links;
    std::unique_ptr<IniFile> config;
    if (context) config = std::make_unique<IniFile>(context->getPath("data/config.ini"));
    links.address = config ? config->get("", "mirvakAddress") : std::string();
    // A refusal is only logged; the port in the setting is used all the same, so one bad key does
    // not stop the connection.
    auto port = [&](const char* key, int unitPort) {
        const PortSetting setting = readPortSetting(config.get(), "", key, unitPort, unitPort);
        if (!setting.refusal.empty()) logLine("Mirvak: " + setting.refusal);
        return setting.port;
    };
    links.fusionPort = port("mirvakFusionPort", SensorFusionClient::kTcpPort);
    links.fusionDataPort = port("mirvakFusionDataPort", SensorFusionClient::kUdpPort);
    links.beaconPort = port("mirvakBeaconPort", SensorFusionClient::kBeaconPort);
    links.radioPort = port("mirvakRadioPort", RadioClient::kTcpPort);
    links.radioDataPort = port("mirvakRadioDataPort", RadioClient::kUdpPort);
    return links;
}

// The four availability flags keep their old values until the next probe overwrites them.
void resetInternalSensorAvailability() { pAlreadyChecked = false; }

// Only the first call probes; later calls ignore their context and factory and copy the remembered
// flags. A sensor that becomes available afterwards is therefore not seen until
// resetInternalSensorAvailability has been called.
void checkInternalSensorAvailability(Context* context, FlightStateIMUFactory* factory, bool& gyro, bool& acc,
                                     bool& mag, bool& gps) {
    if (!pAlreadyChecked) {
        // A short-lived engine on the device's own sources: its thread picks the main raw source
        // and is asked what that source delivers.
        RotationEstimationSlots slots;
        makeEstimators(factory, slots);
        // The probe does not use the user's settings: these fixed values serve an engine that gets
        // a single Update and is destroyed at the end of this block.
        FusionSettings probe;
        probe.timeout = 2000;
        probe.externalBufferSize = 1024;
        probe.slerpPerSecond = 0.3;
        probe.rollContribution = 0.25;
        probe.fallbackSpeed = 120.0;
        probe.accSigma = 1.0;
        probe.magSigma = 1.0;
        probe.angularSigma = 1.0;
        probe.useGPSFilter = true;
        probe.maxAcc = 20.0;
        probe.gpsK = 0.1;
        probe.estimatorMode = 0;
        probe.estimatorType = static_cast<IRotationEstimationFactory::Type>(0);
        probe.autoCalibFactor = 0.4;
        probe.restAccThreshhold = 0.1;
        probe.restGyrThreshhold = 0.24;
        probe.autoCalibRecoveryTime = 36000.0;
        probe.attitudeEnabled = true;
        const std::string calibration = context ? context->getPath("data/calibration.ini") : std::string();
        // The two false arguments stand where createInternalEngine passes chooseSource and
        // external.
        InternalSensorFusion engine(context, nullptr, slots, calibration, probe, false, false, nullptr);
        std::string message;
        int duration = 0;
        bool warning = false;
        // Has to come before checkAvailable. Its message, duration and warning are dropped, since
        // the probe reports nothing to the user.
        engine.Update(message, duration, warning);
        engine.checkAvailable(pGyroAvail, pAccAvail, pMagAvail, pGPSAvail);
        // Set last, so an exception thrown by the probe leaves it to be repeated by the next call.
        pAlreadyChecked = true;
    }
    gyro = pGyroAvail;
    acc = pAccAvail;
    mag = pMagAvail;
    gps = pGPSAvail;
}

// Blocks the caller while it polls the client about every 10 ms; the first Update that returns
// true counts as the connection. Running the device inside the loop keeps window events served
// during the wait. On failure the client is deleted here, so the caller has nothing to release.
SensorFusionClient* tryConnectToMirvak(Context* context, double fallbackSpeed) {
    irr::IrrlichtDevice* device = context ? context->getIrrlichtDevice() : nullptr;
    if (device) showState(device, L"Please wait...");
    const MirvakLinks links = readMirvakLinks(context);
    auto* client = new SensorFusionClient(context, links.address, links.fusionPort, links.fusionDataPort,
                                          links.beaconPort, 2.0);
    // The clock starts after the client is built, so the 4 s come on top of whatever time its
    // constructor takes.
    const double start = getSecs();
    bool connected = false;
    std::string message;
    int duration = 0;
    bool warning = false;
    while (getSecs() - start < 4.0) {
        if (client->Update(message, duration, warning)) {
            connected = true;
            break;
        }
        delay(10);
        if (device) device->run();
    }
    if (connected) {
        client->setFallbackSpeed(fallbackSpeed);
        removeLinkErrorBoxes(device, kMirvakNotConnectedBoxName);
        return client;
    }
    // The key is asked of the client, so this has to happen before the delete.
    if (context && context->screen)
        context->screen->setMessage(client->connectionMessageKey(), std::string(), IScreenServices::GREEN, 1);
    delete client;
    const std::wstring notConnected =
        L"Error: Mirvak not connected.\nPlease check your wifi settings and\nmake sure the Mirvak is turned on.";
    // False means that no box took the text; standard output then carries it, so the failure is
    // still reported.
    if (!showLinkErrorBox(device, kMirvakNotConnectedBoxName, notConnected, 0.5f, 0.5f))
        std::cout << std::string(notConnected.begin(), notConnected.end()) << "\n";
    return nullptr;
}

// ASK_USER creates no engine, which makes the first Update open the chooser.
FlightStateIMU::FlightStateIMU(ConfigMode mode_, Context* context_, FlightStateIMUFactory* factory_,
                               const FusionSettings& settings_)
    : ASensorWithFullCalibration(context_, factory_, "\r\n", -1.0),
      mode(mode_),
      imuFactory(factory_),
      settings(settings_) {
    // Saved before Vno can replace it: the engine made in this constructor runs with the
    // configured speed, later ones from the chooser with the stored one. With 120 configured and a
    // Vno of 140, the engine made here gets 120 and a chosen one 140.
    const double configuredFallback = settings.fallbackSpeed;
    AircraftValues aircraft;
    // A Vno of zero or less counts as not given and leaves the configured speed in place.
    if (context && context->currentAircraft && context->currentAircraft->getCurrentAircraftValues(aircraft) &&
        aircraft.Vno > 0)
        settings.fallbackSpeed = aircraft.Vno;
    setShowAutopilotSettings(mode == MIRVAK);
    const MirvakLinks links = readMirvakLinks(context);
    // Created in every mode and before the engine, because connectMirvak passes the unit's address
    // to it and Update calls it without a null test.
    radio = std::make_unique<RadioClient>(context, links.address, links.radioPort, links.radioDataPort);
    if (context && context->sensorManager) context->sensorManager->setActiveRadioManager(radio.get());
    std::cout << "configMode: " << static_cast<int>(mode) << "\n";
    if (mode == MIRVAK) {
        // May fail and leave sensorFusion null; the mode stays MIRVAK and the next Update opens
        // the chooser.
        connectMirvak(configuredFallback);
        std::cout << "sensorFusion: " << (sensorFusion ? 1 : 0) << "\n";
    } else if (mode >= INTERNAL_AHRS && mode <= EXT_GNSS_ONLY) {
        // The range test above relies on the enumerators 2 to 5 being consecutive. Attitude and
        // external source are independent: INTERNAL_AHRS gives yes and no, INTERNAL_GNSS_ONLY no
        // and no, EXT_GNSS_AND_AHRS yes and yes, EXT_GNSS_ONLY no and yes.
        const bool withAttitude = mode == INTERNAL_AHRS || mode == EXT_GNSS_AND_AHRS;
        createInternalEngine(withAttitude, false, mode == EXT_GNSS_AND_AHRS || mode == EXT_GNSS_ONLY, configuredFallback);
    }
    std::cout << std::flush;
}

// The raw pointer is cleared before its engine dies. The sensor manager is told to forget the
// radio client before that is destroyed, but only if it still holds ours: another client
// registered in the meantime must stay.
FlightStateIMU::~FlightStateIMU() {
    sensorFusion = nullptr;
    engine.reset();
    if (context && context->sensorManager && context->sensorManager->getActiveRadioManager() == radio.get())
        context->sensorManager->setActiveRadioManager(nullptr);
    radio.reset();
}

// Called when there is no engine yet, by the constructor and the chooser. The settings are copied,
// so the speed and the attitude flag given here do not alter the stored settings from which a
// later engine is made.
void FlightStateIMU::createInternalEngine(bool withAttitude, bool chooseSource, bool external, double fallbackSpeed) {
    RotationEstimationSlots slots;
    makeEstimators(imuFactory, slots);
    FusionSettings engineSettings = settings;
    engineSettings.fallbackSpeed = fallbackSpeed;
    engineSettings.attitudeEnabled = withAttitude;
    const std::string calibration = context ? context->getPath("data/calibration.ini") : "data/calibration.ini";
    engine = std::make_unique<InternalSensorFusion>(context, nullptr, slots, calibration, engineSettings, chooseSource,
                                                    external, nullptr);
    sensorFusion = engine.get();
    attitude = withAttitude;
}

// sensorFusion is cleared before the assignment destroys the old engine, so it never points at a
// dead one. The mode stays as it was, and a null replacement makes the next Update open the
// chooser.
void FlightStateIMU::useEngine(std::unique_ptr<ISensorFusion> replacement, bool withAttitude) {
    sensorFusion = nullptr;
    engine = std::move(replacement);
    sensorFusion = engine.get();
    attitude = withAttitude;
}

// On failure nothing changes, which is how the chooser recognises it: sensorFusion is still null.
// On success the engine member takes ownership of the client.
void FlightStateIMU::connectMirvak(double fallbackSpeed) {
    SensorFusionClient* client = tryConnectToMirvak(context, fallbackSpeed);
    if (!client) return;
    engine.reset(client);
    sensorFusion = client;
    // The configured address may be empty and the real one learned by the client, so the radio
    // client takes it from there.
    radio->setIPAddress(client->getIPAddress());
    readAutopilotConfig();
}

std::string FlightStateIMU::getName() { return FlightStateIMUFactory::name; }

// The engine's record wins; the radio's is used only where the engine has none for the type. The
// cast to unsigned turns a negative type into a huge index, so one comparison rejects both ends of
// the range.
ISensorData* FlightStateIMU::getData(ISensorData::Type type) {
    if (sensorFusion) {
        if (ISensorData* data = sensorFusion->getData(type)) return data;
    }
    const auto index = static_cast<unsigned>(type);
    return index < radioData.size() ? radioData[index] : nullptr;
}

// Asks the same source that getData would answer from: an engine record that is no longer current
// gives false even if a radio holds one of that type. A radio record counts as current as long as
// the latest Update found it.
bool FlightStateIMU::hasCurrentData(ISensorData::Type type) {
    if (sensorFusion && sensorFusion->getData(type) != nullptr) return sensorFusion->hasCurrentData(type);
    const auto index = static_cast<unsigned>(type);
    return index < radioData.size() && radioData[index] != nullptr;
}

// Speaks for the engine alone; the radio records play no part here or in getSupportedDataTypes.
bool FlightStateIMU::isDataTypeSupported(ISensorData::Type type) {
    return sensorFusion ? sensorFusion->isDataTypeSupported(type) : false;
}

std::vector<ISensorData::Type> FlightStateIMU::getSupportedDataTypes() {
    return sensorFusion ? sensorFusion->getSupportedDataTypes() : std::vector<ISensorData::Type>{};
}

// The three types named here do not depend on an engine and start from GOOD; the others are WRONG
// without one.
ISensor::WarningLevel FlightStateIMU::getWarning(ISensorData::Type type) {
    if (type == ISensorData::LOCALIZER || type == ISensorData::GLIDESLOPE || type == ISensorData::UAT_UPLINK)
        return levelWhileCurrent(type, GOOD);
    return sensorFusion ? levelWhileCurrent(type, sensorFusion->getWarning(type)) : WRONG;
}

std::string FlightStateIMU::getSensorDetails() { return sensorFusion ? sensorFusion->getSensorDetails() : "n/A"; }

// Operation numbers and their arguments are an agreement with the client that the compiler cannot
// check: 0 takes the packed pair from readAutopilotConfig, 1 a pointer to std::string, 2 nothing.
void FlightStateIMU::OnShutdown() {
    if (mode == MIRVAK && sensorFusion) sensorFusion->doGenericOp(2, nullptr);
}

// Without a config the fallback texts are parsed instead. The switches are read as numbers, so "1"
// and "2" turn them on, while "true" has no leading digits, reads as 0 and leaves them off.
void FlightStateIMU::readAutopilotConfig() {
    ASensorWithAutopilot::readAutopilotConfig();
    IniFile* config = context && context->sensorManager ? context->sensorManager->getAutopilotConfig() : nullptr;
    const std::string section = FlightStateIMUFactory::name;
    auto read = [&](const char* key, const char* fallback) {
        return config ? config->get(section, key, fallback) : std::string(fallback);
    };
    primary = std::strtol(read("primary", "0").c_str(), nullptr, 10) != 0;
    if (primary && mode == MIRVAK && sensorFusion) {
        // Packed to exactly 5 bytes, baud at offset 0 and direct at 4; usual alignment would pad
        // it to 8. With nothing stored it holds 9600 and 0. It lives on the stack, so the receiver
        // must not keep the pointer.
        struct __attribute__((packed)) {
            uint32_t baud;
            unsigned char direct;
        } pair{static_cast<uint32_t>(std::strtoul(read("baudRate", "9600").c_str(), nullptr, 10)),
               static_cast<unsigned char>(std::strtol(read("apDirect", "0").c_str(), nullptr, 10) != 0 ? 1 : 0)};
        sensorFusion->doGenericOp(0, &pair);
    }
}

// Plain joining works because our part ends with a semicolon.
std::wstring FlightStateIMU::getSettingsGUICode() {
    return kAutopilotGuiCode + ASensorWithAutopilot::getSettingsGUICode();
}

// The guard comes first, so nothing is accumulated unless this sensor is primary and runs the
// unit. The string is local and valid only during the call.
void FlightStateIMU::handleAutopilotPackages() {
    if (!primary || mode != MIRVAK || !sensorFusion) return;
    std::string sentences = accumulateData();
    if (!sentences.empty()) sensorFusion->doGenericOp(1, &sentences);
}

// The result is the engine's alone. It is false without one, even in the call whose chooser has
// just created an engine; that engine gets its first step in the next Update.
bool FlightStateIMU::Update() {
    radio->Update();
    // Emptied each time, so a record that its receiver no longer hands out disappears. If two
    // receivers give the same type, the one with the higher index stays.
    radioData.fill(nullptr);
    for (int i = 0; i < radio->getRadioCount(); ++i) {
        ISensorData* data = radio->getReceiverData(i, 0);
        if (data && static_cast<unsigned>(data->getType()) < radioData.size())
            radioData[static_cast<unsigned>(data->getType())] = data;
    }
    if (!sensorFusion) {
        runChooser();
        // Null is noted for the types, so radio records are not offered as renewed while there is
        // no engine.
        renewed.note([](ISensorData::Type) { return nullptr; });
        return false;
    }
    std::string message;
    int duration = 0;
    bool warning = false;
    const bool ok = sensorFusion->Update(message, duration, warning);
    // Goes through getData, so radio records are compared too, and comes after the engine's step
    // so that lastTimeUpdated speaks of this Update.
    renewed.note([this](ISensorData::Type type) { return getData(type); });
    if (!inSetup && !message.empty() && context && context->screen)
        context->screen->setMessage(this, message, warning ? IScreenServices::RED : IScreenServices::GREEN, duration);
    updateAutopilotPackages();
    // The flag is set before the prompt's modal loop, so an Update reached from inside that loop
    // cannot open a second one. Cancelling counts as shown as well.
    if (ok && attitude && !sensorFusion->manualGyroCalibrationDone() && !promptShown) {
        promptShown = true;
        runGyroPrompt();
    }
    return ok;
}

// "Raw" is left out only for a gyroscope that exists but gives no raw data. Without a gyroscope
// the first line starts "Raw Gyroscope:" and ends "not available". Three blanks replace "not",
// which keeps the lines equally long.
std::wstring FlightStateIMU::makeTestResultText(bool gyro, bool acc, bool mag, bool gnss, bool rawGyro) {
    auto a = [](bool available) { return std::wstring(available ? L"   " : L"not"); };
    std::wstring text;
    if (!(gyro && !rawGyro)) text += L"Raw ";
    text += L"Gyroscope:     " + a(gyro) + L" available\n";
    text += L"Raw Accelerometer: " + a(acc) + L" available\n";
    text += L"Raw Magnetometer:  " + a(mag) + L" available\n";
    text += L"GPS / GNSS:    " + a(gnss) + L" available";
    return text;
}

// Blocks until a button of the box is pressed or the screen loop ends by itself. "Calibrate now"
// only passes the request to the engine and closes the prompt; it does not wait here for the
// calibration to finish.
void FlightStateIMU::runGyroPrompt() {
    if (!context || !device || !environment) return;
    const int okStyle = context->skin ? context->skin->getButtonStyle("confirmation") : -1;
    const int cancelStyle = context->skin ? context->skin->getButtonStyle("cancellation") : -1;
    auto* box = new CMBox(device, kGyroPromptText, 0.75f, 0.75f, L"Calibrate now", L"Cancel", okStyle, cancelStyle);
    environment->setFocus(box);
    bool open = true;
    ScreenLoopOptions loop;
    loop.clearColour = video::SColor(0xff808080);
    loop.deviceFirst = true;
    loop.keepRunning = [&] { return open; };
    loop.events = ModalEvents::AllQueued;
    loop.eventsToScreen = true;
    // Events of other elements arrive here too, hence the comparison with the box.
    loop.onEvent = [&](const SEvent& event) {
        if (event.EventType != EET_GUI_EVENT || event.GUIEvent.Caller != box) return;
        if (event.GUIEvent.EventType == gui::EGET_MESSAGEBOX_YES) {
            if (sensorFusion) sensorFusion->OnCalibrationEvent(ISensorFusion::CALIBRATE_GYRO, nullptr, 0);
            open = false;
        } else if (event.GUIEvent.EventType == gui::EGET_MESSAGEBOX_NO) {
            open = false;
        }
    };
    loop.passEnd = [] { delay(5); };
    runScreenLoop(context, loop);
}

// Leaving without a choice is allowed: sensorFusion stays null and the next Update builds the
// chooser again. The window is made from a definition file inside a full-screen layer, and both
// are removed at the end.
void FlightStateIMU::runChooser() {
    if (!context || !device || !environment || !driver) return;
    const core::dimension2du size = driver->getScreenSize();
    gui::IGUIWindow* layer = environment->addWindow(core::rect<s32>(0, 0, static_cast<s32>(size.Width),
                                                                    static_cast<s32>(size.Height)),
                                                    false, L"", nullptr, -1);
    layer->setDrawTitlebar(false);
    layer->getCloseButton()->setVisible(false);
    layer->setDraggable(false);
    IniFile definition;
    readIniWithAssetSupport(device->getFileSystem(), context->getPath("media/GUI/sensorchoose.gui"), definition);
    const core::rect<s32> area(5, 5, static_cast<s32>(size.Width) - 5, static_cast<s32>(size.Height) - 5);
    gui::IGUIElement* window = addWindowForRatio(environment, &definition, area, false, layer, -1);
    const core::rect<s32> windowRect = window->getRelativePosition();
    // The rectangle takes corners, not sizes: in a window 800 wide the content runs from 10 to
    // 780, so the right margin is 20 and the left one 10.
    const core::rect<s32> inner(10, 10, windowRect.getWidth() - 20, windowRect.getHeight() - 20);
    auto* chooser = new GUI(environment, &definition, inner, window, false);

    const int okStyle = context->skin ? context->skin->getButtonStyle("confirmation") : -1;
    // An element missing from the definition is null. The handler therefore tests the pointer as
    // well as the caller, or an event without a caller would match a missing button.
    gui::IGUIElement* butMirvak = chooser->getElement("butMirvak");
    gui::IGUIElement* butWifi = chooser->getElement("wifi");
    gui::IGUIElement* butInternal = chooser->getElement("butInternal");
    gui::IGUIElement* testResult = chooser->getElement("testResult");
    gui::IGUIElement* butGPS = chooser->getElement("butGPS");
    gui::IGUIElement* butHelp = chooser->getElement("butHelp");
    for (gui::IGUIElement* b : {butMirvak, butInternal, butGPS})
        if (b) b->setID(okStyle);
    EventReceiver* receiver = context->eventReceiver;
    // Kept to be put back at the end; while the chooser is open, butInternal is the back button.
    // The type is checked because the definition file decides what the element is, and the cast is
    // valid only for a button.
    gui::IGUIButton* previousBack = receiver ? receiver->getBackButton() : nullptr;
    if (receiver && butInternal && butInternal->getType() == gui::EGUIET_BUTTON)
        receiver->setBackButton(static_cast<gui::IGUIButton*>(butInternal));

    bool gyro = false, acc = false, mag = false, gnss = false;
    checkInternalSensorAvailability(context, imuFactory, gyro, acc, mag, gnss);
    const bool rawGyro = context->isRawGyro();
    // Missing raw gyroscope data does not count here; it only leads to a warning when the choice
    // is made.
    const bool allAvailable = gyro && acc && mag && gnss;
    if (testResult) {
        testResult->setText(makeTestResultText(gyro, acc, mag, gnss, rawGyro).c_str());
        if (testResult->getType() == gui::EGUIET_STATIC_TEXT)
            static_cast<gui::IGUIStaticText*>(testResult)
                ->setOverrideColor(allAvailable ? video::SColor(0xff00ff00) : video::SColor(0xffff0000));
    }

    bool open = true;
    ScreenLoopOptions loop;
    loop.clearColour = video::SColor(0xff808080);
    loop.deviceFirst = true;
    loop.keepRunning = [&] { return open; };
    // Puts the window back on each pass, so dragging it has no lasting effect.
    loop.passStart = [&] {
        window->setRelativePosition(windowRect);
        window->updateAbsolutePosition();
    };
    loop.events = ModalEvents::AllQueued;
    loop.eventsToScreen = true;
    loop.onEvent = [&](const SEvent& event) {
        // Events can still arrive after a choice has closed the chooser; without the test on open
        // a second click could replace the engine just made.
        if (event.EventType != EET_GUI_EVENT || !open) return;
        chooser->Update(event.GUIEvent);
        if (event.GUIEvent.EventType != gui::EGET_BUTTON_CLICKED) return;
        gui::IGUIElement* caller = event.GUIEvent.Caller;
        if (caller == butInternal && butInternal) {
            // The chooser stays open behind the error, so another source can still be picked.
            if (!allAvailable) {
                errorBox(context, L"Error: Your device does not have the required sensors for AHRS.", 0.5f);
                return;
            }
            if (!rawGyro)
                errorBox(context,
                         L"Warning: Your device does not allow access to RAW gyroscope data.\nTherefore the "
                         L"precalibrated gyroscope data is going to be used.\nThis may decrease the attitude accuracy.",
                         0.75f);
            // Uses the stored speed, which may be the aircraft's Vno, and sets chooseSource,
            // unlike the engine made in the constructor.
            createInternalEngine(true, true, false, settings.fallbackSpeed);
            mode = INTERNAL_AHRS;
            setShowAutopilotSettings(false);
            open = false;
        } else if (caller == butGPS && butGPS) {
            // Runs without attitude, so it needs none of the probed sensors and Update does not
            // show the gyro prompt.
            createInternalEngine(false, true, false, settings.fallbackSpeed);
            mode = INTERNAL_AHRS;
            setShowAutopilotSettings(false);
            open = false;
        } else if (caller == butMirvak && butMirvak) {
            // Blocks for the whole connection attempt. After a failure sensorFusion is still null
            // and the chooser stays open.
            connectMirvak(settings.fallbackSpeed);
            if (sensorFusion) {
                mode = MIRVAK;
                setShowAutopilotSettings(true);
                open = false;
            }
        } else if (caller == butHelp && butHelp) {
            if (context->screen) context->screen->showHelpPage("Accuracy.hti");
        } else if (caller == butWifi && butWifi) {
            if (context->wifiControl) context->wifiControl->gotoWifiSettings();
        }
    };
    loop.onFrameWork = [&](int change) {
        // Only the value 1 closes the chooser; the next Update then builds it afresh.
        if (change == 1) open = false;
        return false;
    };
    loop.passEnd = [] { delay(5); };
    runScreenLoop(context, loop);

    // Done while butInternal still exists, and only if the receiver still holds it, so a button
    // set by other code in the meantime is kept.
    if (receiver && receiver->getBackButton() == butInternal) receiver->setBackButton(previousBack);
    // Taken down from the inside out: the GUI object, the window it was built in, then the layer.
    delete chooser;
    window->remove();
    layer->remove();
    showState(device, L"Please wait...");
}
