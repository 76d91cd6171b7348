#include "SensorManager.h"

#include <algorithm>

#include "IConfigOverride.h"
#include "ISensorDataFactory.h"
#include "ISensorDataReceiver.h"
#include "ISensorFactory.h"
#include <utility>
#include "ISensorForwarder.h"

namespace {
bool isValidType(ISensorData::Type type) {
    return type >= 0 && type < ISensorData::TYPE_COUNT;
}
}  // namespace

SensorManager::SensorManager(Context* ctx) : context(ctx) {}

SensorManager::~SensorManager() {
    unload();
    for (ISensorDataFactory*& factory : dataFactories) {
        delete factory;
        factory = nullptr;
    }
    for (ISensorFactory* factory : sensorFactories) delete factory;
    for (ISensorForwarderFactory* factory : forwarderFactories) delete factory;
    for (IConfigOverride* preset : configOverrides) delete preset;
}

void SensorManager::Update() {
    // Copied, so a receiver may unregister itself while it is told.
    const std::vector<ISensorDataReceiver*> receivers = dataReceivers;
    for (ISensorDataReceiver* receiver : receivers) receiver->OnSensorUpdate(this);
}

void SensorManager::registerSensorDataReceiver(ISensorDataReceiver* receiver) {
    if (receiver) dataReceivers.push_back(receiver);
}

void SensorManager::unregisterSensorDataReceiver(ISensorDataReceiver* receiver) {
    auto it = std::find(dataReceivers.begin(), dataReceivers.end(), receiver);
    if (it != dataReceivers.end()) dataReceivers.erase(it);
}

void SensorManager::addSensorDataFactory(ISensorData::Type type, ISensorDataFactory* factory) {
    if (!isValidType(type)) {
        delete factory;
        return;
    }
    if (dataFactories[type] != factory) delete dataFactories[type];
    dataFactories[type] = factory;
}

void SensorManager::addSensorFactory(ISensorFactory* factory) {
    if (factory) sensorFactories.push_back(factory);
}

void SensorManager::addSensorConfigOverrideSection(const std::wstring& title) {
    configOverrideSections.push_back(ConfigOverrideSection{title, getConfigOverrideCount()});
}

void SensorManager::addSensorConfigOverride(IConfigOverride* preset) {
    if (preset) configOverrides.push_back(preset);
}

void SensorManager::addSensorForwarderFactory(ISensorForwarderFactory* factory) {
    if (factory) forwarderFactories.push_back(factory);
}

ISensorDataFactory* SensorManager::getSensorDataFactory(ISensorData::Type type) const {
    return isValidType(type) ? dataFactories[type] : nullptr;
}

ISensorData* SensorManager::createSensorData(ISensorData::Type type) const {
    ISensorDataFactory* factory = getSensorDataFactory(type);
    return factory ? factory->Create() : nullptr;
}

ISensorFactory* SensorManager::getSensorFactory(unsigned i) const {
    return i < sensorFactories.size() ? sensorFactories[i] : nullptr;
}

ISensorForwarderFactory* SensorManager::getForwarderFactory(int i) const {
    return i >= 0 && i < getForwarderFactoryCount() ? forwarderFactories[static_cast<size_t>(i)] : nullptr;
}

IConfigOverride* SensorManager::getConfigOverride(unsigned i) const {
    return i < configOverrides.size() ? configOverrides[i] : nullptr;
}

std::wstring SensorManager::getConfigOverrideSectionTitle(unsigned section) const {
    return section < configOverrideSections.size() ? configOverrideSections[section].title : std::wstring();
}

unsigned SensorManager::getConfigOverrideSectionSize(unsigned section) const {
    if (section >= configOverrideSections.size()) return 0;
    const unsigned end = section + 1 < configOverrideSections.size() ? configOverrideSections[section + 1].firstIndex
                                                                     : getConfigOverrideCount();
    return end - configOverrideSections[section].firstIndex;
}

void SensorManager::loadSensorSettingsFromIni(IniFile* config, bool offerChooser) {}

void SensorManager::unload() {}

void SensorManager::OnScreenChanged() {
    for (ISensorFactory* factory : sensorFactories) factory->OnScreenChanged();
    for (ISensorForwarderFactory* factory : forwarderFactories) factory->OnScreenChanged();
}

NoSetupGUISensorFactory::NoSetupGUISensorFactory(std::string kindName, std::vector<ISensorData::Type> types)
    : supportedTypes(std::move(types)), name(std::move(kindName)) {
    for (ISensorData::Type type : supportedTypes)
        if (type >= 0 && type < ISensorData::TYPE_COUNT) supported[type] = true;
}

bool NoSetupGUISensorFactory::isDataTypeSupported(ISensorData::Type type) {
    return type >= 0 && type < ISensorData::TYPE_COUNT && supported[type];
}

void SensorManager::registerSeekableSensor(ISeekableSensor* sensor) {
    // Stand-in until default sensors are kept: the first replay sensor is the primary one.
    if (!primarySeekableSensor) {
        primarySeekableSensor = sensor;
        primarySeekableSensorCount = 0;
    }
}

void SensorManager::showPlaybackGUI() {}
