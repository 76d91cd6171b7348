#pragma once
// The main attitude and heading sensor (FactoryIndex 0). It computes nothing itself: it runs a
// fusion engine, ours on the device's sensors or the Mirvak unit's over WiFi, and always the
// unit's radio client, and hands their records, warnings and messages to the sensor framework.
// Without an engine every Update opens the sensor chooser.
#include <array>
#include <memory>
#include <string>

#include "fusion/InternalSensorFusion.h"
#include "sensors/ASensorWithFullCalibration.h"
#include "sensors/CurrentRecords.h"

class Context;
class FlightStateIMUFactory;
class RadioClient;
class SensorFusionClient;

class FlightStateIMU : public ASensorWithFullCalibration {
public:
    enum ConfigMode {
        ASK_USER = 0,
        MIRVAK = 1,
        INTERNAL_AHRS = 2,
        INTERNAL_GNSS_ONLY = 3,
        EXT_GNSS_AND_AHRS = 4,
        EXT_GNSS_ONLY = 5
    };

    // settings: the engine's settings as the factory derived them; the fallback speed of engines
    // made later from the chooser becomes the current aircraft's Vno when a profile is selected.
    FlightStateIMU(ConfigMode mode, Context* context, FlightStateIMUFactory* factory, const FusionSettings& settings);
    ~FlightStateIMU() override;

    std::string getName() override;
    bool Update() override;
    // A record whose form changed in the latest Update (the engines hand over their whole set).
    bool lastTimeUpdated(ISensorData::Type type) override { return renewed.renewed(type); }
    ISensorData* getData(ISensorData::Type type) override;
    bool isDataTypeSupported(ISensorData::Type type) override;
    std::vector<ISensorData::Type> getSupportedDataTypes() override;
    WarningLevel getWarning(ISensorData::Type type) override;
    // The engine's types as the engine says (nothing without one), the radios' types while the
    // radio client hands a record out.
    bool hasCurrentData(ISensorData::Type type) override;
    void OnSetup() override { inSetup = true; }
    void OnSetupExit() override { inSetup = false; }
    std::string getSensorDetails() override;
    bool isUsableForAutomaticLogging() const override { return true; }
    void OnShutdown() override;
    void handleAutopilotPackages() override;
    void readAutopilotConfig() override;
    std::wstring getSettingsGUICode() override;

    ConfigMode getMode() const { return mode; }
    ISensorFusion* getEngine() const { return sensorFusion; }
    RadioClient* getRadioClient() const { return radio.get(); }
    bool hasAttitude() const { return attitude; }
    bool isPrimary() const { return primary; }
    double getStoredFallbackSpeed() const { return settings.fallbackSpeed; }

    // Runs the given engine in place of the current one, as a choice of the chooser does (tests).
    void useEngine(std::unique_ptr<ISensorFusion> replacement, bool withAttitude);

    // The chooser's test text for the four availabilities (rawGyro: raw gyroscope data readable).
    static std::wstring makeTestResultText(bool gyro, bool acc, bool mag, bool gnss, bool rawGyro);
    static const wchar_t* const kGyroPromptText;

private:
    void createInternalEngine(bool withAttitude, bool chooseSource, bool external, double fallbackSpeed);
    void connectMirvak(double fallbackSpeed);
    void runChooser();
    void runGyroPrompt();

    ConfigMode mode;
    FlightStateIMUFactory* imuFactory;
    FusionSettings settings;
    std::unique_ptr<ISensorFusion> engine;
    std::unique_ptr<RadioClient> radio;
    std::array<ISensorData*, ISensorData::TYPE_COUNT> radioData{};
    bool attitude = false;
    bool primary = false;
    bool promptShown = false;
    bool inSetup = false;
    RenewedRecords renewed;
};

// Which of the device's own sensors exist; probed once, remembered for every later call.
void checkInternalSensorAvailability(Context* context, FlightStateIMUFactory* factory, bool& gyro, bool& acc,
                                     bool& mag, bool& gps);
// Forgets the remembered probe (tests).
void resetInternalSensorAvailability();

// Where the unit's two links are: its address, the global key "mirvakAddress" of data/config.ini,
// empty by default (the unit's beacon supplies it then), and the ports, the global keys
// "mirvakFusionPort", "mirvakFusionDataPort", "mirvakBeaconPort", "mirvakRadioPort" and
// "mirvakRadioDataPort" of data/config.ini. A port not stored is the unit's own; a stored value
// that is no port is refused (the unit's own port, and a log line).
struct MirvakLinks {
    std::string address;
    int fusionPort = 0, fusionDataPort = 0, beaconPort = 0, radioPort = 0, radioDataPort = 0;
};
MirvakLinks readMirvakLinks(Context* context);

// Finds and connects the Mirvak unit over WiFi ("Please wait...", up to the beacon's 2 s and 4 s
// for data); the connected client with the fallback speed set (the caller owns it), or null
// after an error box.
SensorFusionClient* tryConnectToMirvak(Context* context, double fallbackSpeed);
