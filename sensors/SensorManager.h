#pragma once
// The hub between the data sources and the rest of the program. It owns the registries (record
// factories, sensor kinds, setup presets, forwarder kinds), the configured sensors with the
// default sensor of every data type, and the active forwarders; it polls the sensors once per
// frame and derives the values several consumers need (track in the chosen reference, magnetic
// variation, indicated altitude, sea-level pressure, true airspeed, filtered vertical speed),
// watches the device battery and raises traffic warnings. GUI thread only.
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/ChartPosition.h"
#include "fusion/ISensor.h"
#include "fusion/ISensorData.h"

namespace irr {
class IrrlichtDevice;
namespace video {
class ITexture;
}
}  // namespace irr

class Context;
class IniFile;
class IRadioManager;
class ISensorDataFactory;
class ISeekableSensor;
class ISensorDataReceiver;
class ISensorFactory;
class ISensorForwarder;
class ISensorForwarderFactory;
class IConfigOverride;
class Pressure_Data;
class TrafficElement;
struct SensorSetupScreen;  // setup screen elements (setup)
namespace RPCSensorAPI {
struct GenericValues;
}
template <class V, class T>
class SampleList;

class SensorManager {
public:
    // Where the device battery's sysfs folders live; tests point it at a scratch folder.
    static constexpr const char* defaultBatteryRoot = "/sys/class/power_supply/";

    // The context may be null (tests): then no engine, no messages, paths as given.
    explicit SensorManager(Context* context, std::string batteryRoot = defaultBatteryRoot);
    ~SensorManager();
    SensorManager(const SensorManager&) = delete;
    SensorManager& operator=(const SensorManager&) = delete;

    irr::IrrlichtDevice* getIrrlichtDevice() const { return device; }

    // ---- Registries (filled by the context at start, before the first load) ----

    // The manager takes ownership of every factory and preset handed to it.
    // A record factory replaces (and deletes) an earlier one of the same type; a type outside
    // 0..22 is refused and the factory deleted.
    void addSensorDataFactory(ISensorData::Type type, ISensorDataFactory* factory);
    void addSensorFactory(ISensorFactory* factory);
    void addSensorConfigOverrideSection(const std::wstring& title);
    void addSensorConfigOverride(IConfigOverride* preset);
    void addSensorForwarderFactory(ISensorForwarderFactory* factory);

    // The registered record factory of a type, or null.
    ISensorDataFactory* getSensorDataFactory(ISensorData::Type type) const;
    // A new empty record of the type from its factory (the caller owns it), or null when none is
    // registered.
    ISensorData* createSensorData(ISensorData::Type type) const;

    const std::vector<ISensorFactory*>& getSensorFactories() const { return sensorFactories; }
    unsigned getSensorFactoryCount() const { return static_cast<unsigned>(sensorFactories.size()); }
    // Null when i is out of range.
    ISensorFactory* getSensorFactory(unsigned i) const;

    ISensorForwarderFactory* getForwarderFactory(int i) const;
    int getForwarderFactoryCount() const { return static_cast<int>(forwarderFactories.size()); }

    unsigned getConfigOverrideCount() const { return static_cast<unsigned>(configOverrides.size()); }
    IConfigOverride* getConfigOverride(unsigned i) const;
    unsigned getConfigOverrideSectionCount() const { return static_cast<unsigned>(configOverrideSections.size()); }
    // The title of a section, or an empty text when the index is out of range.
    std::wstring getConfigOverrideSectionTitle(unsigned section) const;
    // The number of presets in a section; 0 when the index is out of range.
    unsigned getConfigOverrideSectionSize(unsigned section) const;

    // ---- Sensor setup ----

    // Builds the sensors, default sensors and forwarders from the settings; with offerChooser the
    // preset chooser runs first and may rewrite the sensor keys. Callers unload first.
    void loadSensorSettingsFromIni(IniFile* config, bool offerChooser);
    // Deletes all forwarders and sensors and clears the default-sensor table.
    void unload();
    // The default sensor of a type: never null for 0..22 after a load; null before the first
    // load and for other values.
    ISensor* getDefaultSensor(ISensorData::Type type) const;
    // Whether the default sensor of the type has current data of it (ISensor::hasCurrentData);
    // false without a default sensor. The instruments flag what has none.
    bool hasCurrentData(ISensorData::Type type) const;
    // The one road from a default sensor to a reader outside the sensors: the default record of
    // the type while it is current (hasCurrentData), else null. A reader that wants the aircraft's
    // place while nothing current comes asks getLastKnownPlace, which says so by its name.
    ISensorData* currentRecord(ISensorData::Type type) const;
    // The same as a record class (Position_Data, ...); null also when the record is of another class.
    template <class Record>
    Record* currentRecord(ISensorData::Type type) const {
        return dynamic_cast<Record*>(currentRecord(type));
    }
    // Sensor i (0 is the null sensor), or null when out of range.
    ISensor* getSensorInterface(int i) const;
    int getSensorInterfaceCount() const { return static_cast<int>(sensors.size()); }
    // The sensors, in list order, that support the type.
    std::vector<ISensor*> getSensorInterfaces(ISensorData::Type type) const;

    // ---- Forwarders ----

    // A forwarder just made by the forwarder factory at position factoryIndex: stored in a new
    // "F" section of the settings when the factory can store it. Ownership taken.
    void addSensorForwarder(int factoryIndex, ISensorForwarder* forwarder);
    // Appends (forwarder, section) without touching the settings file. Ownership taken.
    void addSensorForwarder(ISensorForwarder* forwarder, int section);
    // Removes forwarder i from the settings file (when stored) and the list, and deletes it.
    void deleteSensorForwarder(int i);
    // Null when i is out of range.
    ISensorForwarder* getSensorForwarder(int i) const;
    int getSensorForwarderCount() const { return static_cast<int>(forwarders.size()); }
    // The settings section number of forwarder i (-1: not stored, or i out of range).
    int getSensorForwarderSection(int i) const;
    void setAllForwarderPause(bool pause);

    // ---- Data receivers ----

    // The same receiver may be registered twice and is then told twice; unregistering removes
    // the first entry equal to the pointer. Receivers are not owned.
    void registerSensorDataReceiver(ISensorDataReceiver* receiver);
    void unregisterSensorDataReceiver(ISensorDataReceiver* receiver);

    // ---- Replay of recordings: shared by every replay sensor and the playback window ----

    enum PLAYBACK_STATE { PLAYBACK_PLAYING = 0, PLAYBACK_PAUSED = 1, PLAYBACK_STOPPED = 2 };
    PLAYBACK_STATE getPlaybackState() const { return playbackState; }
    void setPlaybackState(PLAYBACK_STATE state) { playbackState = state; }
    float getPlaybackSpeed() const { return playbackSpeed; }
    void setPlaybackSpeed(float speed) { playbackSpeed = speed; }
    bool getPlaybackLoop() const { return playbackLoop; }
    void setPlaybackLoop(bool loop) { playbackLoop = loop; }
    // Called by every replay sensor while it is constructed; the one that is the default sensor
    // of the most types becomes the primary one (ties keep the earlier).
    void registerSeekableSensor(ISeekableSensor* sensor);
    ISeekableSensor* getPrimarySeekableSensor() const { return primarySeekableSensor; }
    // Asks the main menu to show its playback window.
    void showPlaybackGUI();

    // ---- Autopilot settings ("data/autopilotConfig.ini") ----

    IniFile* getAutopilotConfig() { return autopilotConfig; }
    // False (and logged) when the file could not be written.
    bool writeAutopilotConfig();

    // ---- Frame update ----

    // Battery, sensors and forwarding, warning level, vertical speed, traffic warnings, data
    // receivers, logbook, magnetic variation; once per frame.
    void Update();
    // Worst warning of the default position, attitude, heading and altitude sensors.
    ISensor::WarningLevel getDefaultSensorsWarningLevel() const { return overallWarningLevel; }
    // Metres per second.
    double getFilteredVerticalSpeed() const { return filteredVerticalSpeed; }
    // Whether the filter has taken a sample and the records it follows (pressure or vertical
    // speed, as the filter chooses) have current data.
    bool hasCurrentVerticalSpeed() const;
    // 0 not read yet, 1 discharging, 2 any other reported status.
    int getBatteryState() const { return batteryState; }
    // 0 to 1.
    double getBatteryFill() const { return batteryFill; }
    // Fill fraction per second (positive while charging); false before two fill changes.
    bool getBatteryChargeSpeed(double& out);
    // Seconds (getSecs) of the newest fill sample, 0 without one.
    double getLastChargeSpeedMeasurementTime() const;
    // The owner keys of the manager's toast messages.
    enum MessageOwner { BATTERY_STATE_MESSAGE = 0, LOW_BATTERY_MESSAGE = 1, TRAFFIC_MESSAGE = 2 };
    void* getMessageOwner(MessageOwner which) { return &messageOwners[which]; }
    // A toast message to the pilot on behalf of a sensor, forwarder or factory: owner keys it (a
    // new message of the same owner replaces the old one), a duration of -1 keeps it until it is
    // replaced or hidden. Without a panel manager (tests) nothing is shown.
    enum MessageColour { MESSAGE_GREEN = 0, MESSAGE_GREY = 1, MESSAGE_YELLOW = 2, MESSAGE_RED = 3 };
    void showMessage(const void* owner, const std::string& text, MessageColour colour, int durationMs);
    void hideMessage(const void* owner);

    // ---- Track and magnetic variation ----

    enum TrackBearingReference { TRUE_NORTH = 0, MAGNETIC_NORTH = 1 };
    TrackBearingReference getTrackBearingReference() const { return trackBearingReference; }
    // Degrees; a magnetic bearing is the true bearing minus the variation. Computed at the last
    // current position, it stays known while the position is not current.
    double getMagneticVariation() const { return magneticVariation; }
    bool isMagneticVariationAvailable() const;
    // Degrees, from the default heading record while it is current; 0 without a current one.
    double getMagneticTrack() const;
    double getDesiredTrack() const;
    // A bearing given in ref, expressed in the manager's reference.
    double convertToDesiredReference(double bearing, TrackBearingReference ref) const;
    // Recomputes the variation at the first current position (with a default altitude source)
    // and after each move of more than 1000 m.
    void handleMagneticVariation();

    // ---- The aircraft's last known place ----

    // The default position, altitude (metres MSL) and heading (degrees) as they were when each
    // last had current data; kept while none comes (a recording at its end, a receiver gone
    // silent, a sensor reload), so that a view made or first shown then stands where the aircraft
    // was last seen, not at a start of its own. Refreshed by Update.
    struct LastKnownPlace {
        ChartPosition position;
        double altitude = 0.0;
        double heading = 0.0;
        bool positionKnown = false, altitudeKnown = false, headingKnown = false;
    };
    const LastKnownPlace& getLastKnownPlace() const { return lastKnownPlace; }

    // ---- Pressure and altitude ----

    // The first current static-pressure record of at least 100 hPa, outside before inside: a
    // silent outside sensor leaves the measured inside pressure to the altimeter and the true
    // airspeed. Null when neither is current.
    Pressure_Data* getMostSuitablePressureData() const;
    // Whether there is such a record, current or not: the altimeter's modes and the vertical-speed
    // filter follow it, so a pressure briefly silent does not switch them to another source.
    bool hasStaticPressureSource() const;
    // Metres; -1 without a current altitude from the record it comes from.
    double getIndicatedAltitude() const;
    // Whether the record the indicated altitude comes from has current data.
    bool hasCurrentIndicatedAltitude() const;
    // hPa; the fallback when it is forced or the current altitude and pressure do not give one.
    double getSeaLevelPressure() const;
    std::wstring getAltimeterSetting() const;
    // The same into out, whose storage is reused: a frame that shows it allocates nothing.
    void getAltimeterSetting(std::wstring& out) const;
    // Metres, positive when the target is above; false (out untouched) when the target has no
    // altitude or there is no current own altitude to compare it with.
    bool getAltitudeDifference(double& out, const TrafficElement* target) const;
    // In the unit of the airspeed record; -1 when not computable from current records.
    double getTrueAirspeed() const;
    void setFallbackSeaLevelPressure(double hPa) { fallbackSeaLevelPressure = hPa; }
    double getFallbackSeaLevelPressure() const { return fallbackSeaLevelPressure; }
    void setForceAltimeterFallback(bool force) { forceAltimeterFallback = force; }
    bool getForceAltimeterFallback() const { return forceAltimeterFallback; }
    void setForceGNSSAltitude(bool force) { forceGNSSAltitude = force; }
    bool getForceGNSSAltitude() const { return forceGNSSAltitude; }

    // ---- Time ----

    // From the default GPS record when it is current and its time is valid, else the system clock
    // in UTC.
    void getUTCTime(int& hours, int& minutes, int& seconds) const;

    // ---- Values pushed by sensors (emptied by every settings load) ----

    // A map range that the moving map draws around the own position.
    struct RangeSpecification {
        RangeSpecification() = default;
        uint8_t type = 0;                                          // 0 none, 1 circle
        double radius = std::numeric_limits<double>::quiet_NaN();  // metres
    };
    void setOverrideBatteryLevels(const std::vector<float>& levels) { overrideBatteryLevels = levels; }
    const std::vector<float>& getOverrideBatteryLevels() const { return overrideBatteryLevels; }
    void setOverrideBatteryWarningLevels(const std::vector<ISensor::WarningLevel>& levels) {
        overrideBatteryWarningLevels = levels;
    }
    const std::vector<ISensor::WarningLevel>& getOverrideBatteryWarningLevels() const {
        return overrideBatteryWarningLevels;
    }
    void setOverrideWarningLevels(const std::vector<ISensor::WarningLevel>& levels) { overrideWarningLevels = levels; }
    const std::vector<ISensor::WarningLevel>& getOverrideWarningLevels() const { return overrideWarningLevels; }
    void setRangeSpecificationOverride(const RangeSpecification& range) { rangeOverride = range; }
    const RangeSpecification& getRangeSpecificationOverride() const { return rangeOverride; }
    RPCSensorAPI::GenericValues* getExtraData() { return extraData; }
    void setActiveRadioManager(IRadioManager* radios) { activeRadioManager = radios; }
    IRadioManager* getActiveRadioManager() const { return activeRadioManager; }
    // 0 high, 1 medium, 2 low.
    int getIAQSensitivity() const { return iaqSensitivity; }

    // ---- Settings read by the load ----

    bool isVerticalSpeedFromPressure() const { return verticalSpeedFromPressure; }
    // Per second.
    double getVerticalSpeedFilterRate() const { return verticalSpeedFilterRate; }
    bool areTrafficWarningsEnabled() const { return trafficWarningsEnabled; }
    // Feet.
    int getTrafficWarningAltitude() const { return trafficWarningAltitude; }

    // ---- Sensor events ----

    // The warning lamp was tapped: offered to the sensors in list order. False (and no text) when
    // a sensor handled the tap itself; otherwise the text of the sensor details box: every sensor
    // but the null sensor with its details and the accuracy of the attitude, heading, position
    // and altitude it gives by default.
    bool OnWarningLampClick(std::string& text);
    // Tells the sensor factories, forwarder factories and sensors about the new screen size.
    void OnScreenChanged();
    // OnShutdown of every sensor, then "shutdown 0" through the context's program starter.
    void tryShutdown();
    // The texture "media/warning.png", or null.
    irr::video::ITexture* getWarningTexture() const { return warningTexture; }

    // ---- Sensor preset chooser (chooser) ----

    // Runs at the start of every pass of the preset chooser's loop, before the pass takes its
    // events, with the pass number (0 first); tests script the pilot's input with it.
    std::function<void(int pass)> onChooserPass;

    // ---- Advanced sensor setup and the sensor setup screen (setup) ----

    // Runs the setup dialog on a copy of the settings; on OK the copy replaces *config (saving
    // is the caller's business) and true is returned. Cancel, the back key, a screen change or
    // a device stop return false and leave *config untouched.
    bool selectSensorSettings(IniFile* config);
    // n > 0: sensor n becomes the default of every type its factory supports (other types keep
    // their default); n <= 0: the null sensor becomes the default of all types.
    void setAllPossibleDefaults(IniFile* config, int n);
    // The one sensor number that every non-null default names, or 0 when they name several
    // (a sensor number, despite the name).
    int findUsedSensorFactory(IniFile* config) const;
    // Shows the simple (one data source) or the advanced view of the setup screen and names the
    // factory in use; null: "see Advanced Setup" and no edit button.
    void setSetupGUIVisibility(bool simple, ISensorFactory* factory);
    // OnCalibrate of every configured sensor; true when any of them offered a calibration.
    bool OnCalibrationButtonPressed();
    // The screen size at the last build of the setup screen.
    int getSetupScreenWidth() const { return setupScreenWidth; }
    int getSetupScreenHeight() const { return setupScreenHeight; }
    // The setup screen's widgets; null without an engine.
    SensorSetupScreen* getSetupScreen() const { return setupScreen; }

private:
    struct ConfigOverrideSection {
        std::wstring title;
        unsigned firstIndex;
    };

    // The preset chooser and the setup screen come with the sensor setup screens.
    void chooseSensorConfigOverride(IniFile* config);
    void initScreenRelated();

    ISensorData* getDefaultData(ISensorData::Type type) const;
    // Whether the default heading sensor has a heading record (current or not).
    bool hasHeadingSource() const;
    // The outside, else the inside pressure record of at least 100 hPa, current or not.
    Pressure_Data* suitablePressureRecord() const;
    // The fallback is forced, the GNSS altitude is not, and there is a static pressure.
    bool pressureAltimeterInUse() const;
    void readBattery(double now);
    void updateBatteryMessages(int oldState, double oldFill);
    void updateVerticalSpeed(double now);
    void filterVerticalSpeed(double value, double now);
    void updateTrafficWarnings();
    void noteLastKnownPlace();
    // Sea-level pressure of the default altitude and the most suitable pressure, or the
    // fallback.
    double currentSeaLevelPressure() const;
    void setMessage(MessageOwner owner, const std::wstring& text, int colour, int durationMs);
    void removeMessage(MessageOwner owner);
    std::string configPath() const;

    Context* context;
    irr::IrrlichtDevice* device = nullptr;
    std::string batteryRoot;

    ISensorDataFactory* dataFactories[ISensorData::TYPE_COUNT] = {};
    std::vector<ISensorFactory*> sensorFactories;
    std::vector<ISensor*> sensors;
    std::vector<ISensorForwarderFactory*> forwarderFactories;
    std::map<ISensorData::Type, ISensor*> defaultSensors;
    std::vector<std::pair<ISensorForwarder*, int>> forwarders;
    // The renewed current types of the sensor being forwarded, kept so a frame allocates nothing.
    std::vector<ISensorData::Type> renewedTypes;
    std::vector<IConfigOverride*> configOverrides;
    std::vector<ConfigOverrideSection> configOverrideSections;
    std::vector<ISensorDataReceiver*> dataReceivers;
    std::vector<ISensorDataReceiver*> receiversBeingTold;  // the copy Update tells
    bool tellingReceivers = false;
    IniFile* autopilotConfig = nullptr;
    irr::video::ITexture* warningTexture = nullptr;

    PLAYBACK_STATE playbackState = PLAYBACK_PLAYING;
    float playbackSpeed = 1.0f;
    bool playbackLoop = true;
    ISeekableSensor* primarySeekableSensor = nullptr;
    int primarySeekableSensorCount = -1;

    TrackBearingReference trackBearingReference = TRUE_NORTH;
    bool verticalSpeedFromPressure = false;
    double verticalSpeedFilterRate;
    int trafficWarningAltitude = 10000;
    bool trafficWarningsEnabled = true;
    int iaqSensitivity = 0;

    // Battery.
    int batteryState = 0;
    double batteryFill = 0.0;
    double lastBatteryReading = 0.0;
    unsigned batteryFillChanges = 0;
    SampleList<double, double>* batteryFillHistory = nullptr;

    // WRONG until the first update has judged the default sensors: nothing received is no
    // reason for a green lamp (a sensor may hold the first update with a question on screen).
    ISensor::WarningLevel overallWarningLevel = ISensor::WRONG;

    // Vertical-speed filter.
    double lastPressureAltitude = std::numeric_limits<double>::lowest();
    uint32_t lastPressureTimeStamp = 0;
    double filteredVerticalSpeed = 0.0;
    double lastFilterTime = 0.0;
    bool filterStarted = false;
    double minFilterTimeStep = 0.0001;
    uint32_t lastVerticalSpeedTimeStamp = 0;

    char messageOwners[3] = {};

    // Magnetic variation: computed at magneticVariationPosition; known when that gave a number.
    bool magneticVariationComputed = false;
    bool magneticVariationKnown = false;
    double magneticVariation = 0.0;
    ChartPosition magneticVariationPosition;
    LastKnownPlace lastKnownPlace;

    double fallbackSeaLevelPressure = 1013.25;
    bool forceAltimeterFallback = false;
    bool forceGNSSAltitude = false;

    IRadioManager* activeRadioManager = nullptr;
    std::vector<float> overrideBatteryLevels;
    std::vector<ISensor::WarningLevel> overrideBatteryWarningLevels;
    std::vector<ISensor::WarningLevel> overrideWarningLevels;
    RangeSpecification rangeOverride;
    RPCSensorAPI::GenericValues* extraData = nullptr;

    // ---- Sensor setup screen (setup) ----
    int setupScreenWidth = 0;
    int setupScreenHeight = 0;
    SensorSetupScreen* setupScreen = nullptr;
    // Deletes the screen's GUI and removes its window.
    void removeSetupScreen();
};
