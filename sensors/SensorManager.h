#pragma once
// The hub between the data sources and the rest of the program: the registries of record
// factories, sensor kinds, setup presets and forwarder kinds (it owns everything registered with
// it), and the data receivers told after every frame update. Loading and polling of sensors grow
// here with the sensor framework.
#include <string>
#include <vector>

#include "ISensorData.h"

class Context;
class IniFile;
class ISensorDataFactory;
class ISeekableSensor;
class ISensorDataReceiver;
class ISensorFactory;
class ISensorForwarderFactory;
class IConfigOverride;

class SensorManager {
public:
    explicit SensorManager(Context* context);
    ~SensorManager();
    SensorManager(const SensorManager&) = delete;
    SensorManager& operator=(const SensorManager&) = delete;

    // Polls the sensors and tells every data receiver, in registration order.
    void Update();

    // The same receiver may be registered twice and is then told twice; unregistering removes
    // the first entry equal to the pointer. Receivers are not owned.
    void registerSensorDataReceiver(ISensorDataReceiver* receiver);
    void unregisterSensorDataReceiver(ISensorDataReceiver* receiver);

    // Registries; the manager takes ownership of every factory and preset handed to it.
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

    // Loads the sensors, default sensors and forwarders from the settings, with offerChooser
    // true after offering the preset chooser. Placeholder until the sensor framework lands: no
    // chooser is shown and nothing is loaded yet.
    void loadSensorSettingsFromIni(IniFile* config, bool offerChooser);
    // Deletes all forwarders and sensors and clears the default-sensor table.
    void unload();
    // Tells the sensor factories and forwarder factories about the new screen size.
    void OnScreenChanged();

    // Replay of recordings: shared by every replay sensor and the main menu's playback window.
    enum PLAYBACK_STATE { PLAYBACK_PLAYING = 0, PLAYBACK_PAUSED = 1, PLAYBACK_STOPPED = 2 };
    PLAYBACK_STATE getPlaybackState() const { return playbackState; }
    void setPlaybackState(PLAYBACK_STATE state) { playbackState = state; }
    float getPlaybackSpeed() const { return playbackSpeed; }
    void setPlaybackSpeed(float speed) { playbackSpeed = speed; }
    bool getPlaybackLoop() const { return playbackLoop; }
    void setPlaybackLoop(bool loop) { playbackLoop = loop; }
    // Called by every replay sensor while it is constructed.
    void registerSeekableSensor(ISeekableSensor* sensor);
    ISeekableSensor* getPrimarySeekableSensor() const { return primarySeekableSensor; }
    // Asks the main menu to show its playback window.
    void showPlaybackGUI();

private:
    struct ConfigOverrideSection {
        std::wstring title;
        unsigned firstIndex;
    };

    [[maybe_unused]] Context* context;
    ISensorDataFactory* dataFactories[ISensorData::TYPE_COUNT] = {};
    std::vector<ISensorFactory*> sensorFactories;
    std::vector<ISensorForwarderFactory*> forwarderFactories;
    std::vector<IConfigOverride*> configOverrides;
    std::vector<ConfigOverrideSection> configOverrideSections;
    std::vector<ISensorDataReceiver*> dataReceivers;
    PLAYBACK_STATE playbackState = PLAYBACK_PLAYING;
    float playbackSpeed = 1.0f;
    bool playbackLoop = true;
    ISeekableSensor* primarySeekableSensor = nullptr;
    int primarySeekableSensorCount = -1;
};
