/*
 * Owns the sensors, the forwarders and the factories that make them, and answers the rest of the
 * program's questions about flight data. Loading the settings builds the sensor list with a null
 * sensor at index 0, picks a default sensor per data type, then makes the forwarders. Update, run
 * once a frame, refreshes the sensors in list order, passes renewed records to the forwarders, and
 * then derives vertical speed, traffic warnings and magnetic variation from the defaults. A record
 * may outlive its source: currentRecord skips stale ones, while getDefaultData tells whether a
 * source exists at all.
 */
#include "sensors/SensorManager.h"

#include <fcntl.h>
#include <irrlicht.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <utility>

#include "core/Context.h"
#include "common/Geoid.h"
#include "fusion/GeomagnetismHelpers.h"
#include "sensors/IConfigOverride.h"
#include "core/ICurrentAircraft.h"
#include "core/ILogbook.h"
#include "core/IScreenServices.h"
#include "sensors/ISensorDataFactory.h"
#include "sensors/ISensorDataReceiver.h"
#include "sensors/ISensorFactory.h"
#include "sensors/CurrentRecords.h"
#include "sensors/ISensorForwarder.h"
#include "common/IniFile.h"
#include "core/Logger.h"
#include "sensors/NullSensor.h"
#include "sensors/RPCSensorAPI.h"
#include "fusion/SampleList.h"
#include "fusion/SensorData.h"
#include "common/StringHelpers.h"
#include "common/UnitConstants.h"
#include "common/UnitConverter.h"
#include "common/flightMath.h"
#include "common/mathUtils.h"
#include "common/timing.h"
#include "common/utf8.h"

namespace {

// ln 2 / 2.5 s and ln 2 / 2 s: half-lives of the vertical-speed filter.
constexpr double pressureFilterRate = 0.2772588722239781;
constexpr double recordFilterRate = 0.34657359027997264;
constexpr double trafficAltitudeNotAvailable = -100000.0;

// In order of preference: the first folder whose file opens is used, and the ones after it are not
// looked at.
const char* const batteryFolders[] = {"BAT0", "BAT1", "CMB1", "CMB0"};

// Stored sensor and forwarder counts beyond this are damaged settings: every missing section
// would still make a sensor of kind 0, and a count in the millions would freeze the start.
constexpr long maxStoredEntries = 256;

bool isValidType(ISensorData::Type type) {
    return type >= 0 && type < ISensorData::TYPE_COUNT;
}

// Limits a stored count from above: 1000 becomes 256 with a notice. A negative count passes
// unchanged, and the callers' loops then do not run.
long readCount(const IniFile& ini, const std::string& key) {
    const long count = readInteger(ini.get("", key), LONG_MIN, LONG_MAX);
    if (count <= maxStoredEntries) return count;
    std::printf("%s = %ld is too large; only the first %ld entries are read\n", key.c_str(), count, maxStoredEntries);
    return maxStoredEntries;
}

std::string sectionName(char prefix, long number) {
    return std::string(1, prefix) + std::to_string(number);
}

// The first line of the first battery folder's file that opens; false when none opens.
// Read once a second while the program runs: no heap allocation for the short texts there.
bool readFirstBatteryLine(const std::string& root, const char* file, std::string& line) {
    for (const char* folder : batteryFolders) {
        char path[4096];
        const int length = std::snprintf(path, sizeof path, "%s%s/%s", root.c_str(), folder, file);
        if (length < 0 || static_cast<size_t>(length) >= sizeof path) continue;
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        char text[256];
        const ssize_t got = ::read(fd, text, sizeof text);
        ::close(fd);
        // An open file that yields no bytes gives an empty line and still counts as found, so the
        // next folder is not tried. Setting end to the first newline also ends the loop.
        std::size_t end = got > 0 ? static_cast<std::size_t>(got) : 0;
        for (std::size_t i = 0; i < end; ++i)
            if (text[i] == '\n') end = i;
        if (end > 0 && text[end - 1] == '\r') --end;
        line.assign(text, end);
        return true;
    }
    return false;
}


}  // namespace

SensorManager::SensorManager(Context* ctx, std::string root)
    : context(ctx), batteryRoot(std::move(root)), verticalSpeedFilterRate(recordFilterRate) {
    // The folder name is appended directly to the root, so a root such as "/a" must become "/a/".
    // An empty root stays empty and makes the paths relative.
    if (!batteryRoot.empty() && batteryRoot.back() != '/') batteryRoot += '/';
    for (int t = 0; t < ISensorData::TYPE_COUNT; ++t) defaultSensors[static_cast<ISensorData::Type>(t)] = nullptr;

    batteryFillHistory = new SampleList<double, double>(
        1.0, 0.0, nullptr, new SampleList<double, double>(0.0, 0.0, nullptr, nullptr, 1.0, 3.0, false, 3.0), 1.0, 3.0,
        false, 3.0);

    autopilotConfig = new IniFile(context ? context->getPath("data/autopilotConfig.ini") : std::string());
    device = context ? context->getIrrlichtDevice() : nullptr;
    initScreenRelated();
    if (device && device->getVideoDriver())
        warningTexture = device->getVideoDriver()->getTexture(context->getPath("media/warning.png").c_str());
    lastBatteryReading = getSecs();
    extraData = new RPCSensorAPI::GenericValues();
}

// Sensors and forwarders go before the factories that created them. The manager owns the
// factories, presets and helper objects deleted here; registered receivers are not owned and are
// left alone.
SensorManager::~SensorManager() {
    unload();
    removeSetupScreen();
    for (ISensorDataFactory*& factory : dataFactories) {
        delete factory;
        factory = nullptr;
    }
    for (ISensorFactory* factory : sensorFactories) delete factory;
    for (ISensorForwarderFactory* factory : forwarderFactories) delete factory;
    for (IConfigOverride* preset : configOverrides) delete preset;
    delete extraData;
    delete autopilotConfig;
    delete batteryFillHistory;
}

// ---- Registries ----

void SensorManager::registerSensorDataReceiver(ISensorDataReceiver* receiver) {
    // The list keeps the order of registration and does not check for duplicates: a receiver
    // registered twice is told twice and must be unregistered twice.
    if (receiver) dataReceivers.push_back(receiver);
}

void SensorManager::unregisterSensorDataReceiver(ISensorDataReceiver* receiver) {
    auto it = std::find(dataReceivers.begin(), dataReceivers.end(), receiver);
    if (it != dataReceivers.end()) dataReceivers.erase(it);
}

// Takes ownership in either case: a factory for an invalid type is deleted at once, and a valid
// one replaces and deletes the old. Registering the same pointer again must not delete it, hence
// the comparison.
void SensorManager::addSensorDataFactory(ISensorData::Type type, ISensorDataFactory* factory) {
    if (!isValidType(type)) {
        delete factory;
        return;
    }
    if (dataFactories[type] != factory) delete dataFactories[type];
    dataFactories[type] = factory;
}

// The position in this list is the FactoryIndex stored in the settings, so a changed order of
// registration would make stored sections create another kind of sensor. The manager deletes the
// factory in the end.
void SensorManager::addSensorFactory(ISensorFactory* factory) {
    if (factory) sensorFactories.push_back(factory);
}

// A section has no end of its own: it begins at the number of presets added so far and takes in
// those added until the next title. Presets must therefore be added after their own title and
// before the next.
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

// With sections starting at 0 and 3 and five presets in total, the sizes are 3 - 0 = 3 and 5 - 3 =
// 2; the last section is bounded by the preset count.
unsigned SensorManager::getConfigOverrideSectionSize(unsigned section) const {
    if (section >= configOverrideSections.size()) return 0;
    const unsigned end = section + 1 < configOverrideSections.size() ? configOverrideSections[section + 1].firstIndex
                                                                     : getConfigOverrideCount();
    return end - configOverrideSections[section].firstIndex;
}

NoSetupGUISensorFactory::NoSetupGUISensorFactory(std::string kindName, std::vector<ISensorData::Type> types)
    : supportedTypes(std::move(types)), name(std::move(kindName)) {
    for (ISensorData::Type type : supportedTypes)
        if (isValidType(type)) supported[type] = true;
}

bool NoSetupGUISensorFactory::isDataTypeSupported(ISensorData::Type type) {
    return isValidType(type) && supported[type];
}

// ---- Sensor setup ----

void SensorManager::loadSensorSettingsFromIni(IniFile* config, bool offerChooser) {
    // Appends to the sensor and forwarder lists without clearing them, so on a repeated load
    // unload() has to come first: the null sensor must end up at index 0.
    if (!config) return;
    if (offerChooser) chooseSensorConfigOverride(config);

    // Below any real count, so that the first seekable sensor to register is taken even if it is
    // the default for no type.
    primarySeekableSensor = nullptr;
    primarySeekableSensorCount = -1;

    // Index 0 stands for "no sensor": default entries that name no usable sensor fall back to it,
    // and Update does not forward from it.
    sensors.push_back(new NullSensor(this));

    trackBearingReference = config->get("", "trackMode") == "Magnetic North" ? MAGNETIC_NORTH : TRUE_NORTH;
    // Read as on when the key is missing. The choice also sets how strongly the filter smooths: a
    // half-life of 2.5 s for pressure, 2 s for vertical speed records.
    verticalSpeedFromPressure =
        readInteger(config->get("", "deriveVerticalSpeedFromPressure", "1"), LONG_MIN, LONG_MAX) != 0;
    verticalSpeedFilterRate = verticalSpeedFromPressure ? pressureFilterRate : recordFilterRate;
    minFilterTimeStep = 0.0001;
    trafficWarningAltitude =
        static_cast<int>(readInteger(config->get("", "trafficWarningAlitude"), INT32_MIN, INT32_MAX));
    trafficWarningsEnabled = readInteger(config->get("", "enableTrafficWarnings"), LONG_MIN, LONG_MAX) != 0;
    const std::string& iaq = config->get("", "iaqSensitivity");
    iaqSensitivity = iaq == "low" ? 2 : iaq == "medium" ? 1 : 0;

    // The stored count includes the null sensor, so a count of 3 reads the sections S1 and S2.
    const long sensorCount = readCount(*config, "SensorCount");
    for (long i = 1; i < sensorCount; ++i) {
        const std::string section = sectionName('S', i);
        const long index = readInteger(config->get(section, "FactoryIndex"), LONG_MIN, LONG_MAX);
        if (index < 0 || index >= static_cast<long>(sensorFactories.size())) continue;
        ISensorFactory* factory = sensorFactories[static_cast<size_t>(index)];
        factory->loadSetupFromIni(config, section);
        // A kind whose sensor is not built yet creates nothing: its section counts as skipped.
        ISensor* sensor = factory->Create();
        if (!sensor) continue;
        sensors.push_back(sensor);
        if (device) device->run();
    }

    for (int t = 0; t < ISensorData::TYPE_COUNT; ++t) {
        // The key is D followed by the type number, and its value is a position in the sensor
        // list; a position outside the list selects the null sensor.
        const long k = readInteger(config->get("", "D" + std::to_string(t)), LONG_MIN, LONG_MAX);
        defaultSensors[static_cast<ISensorData::Type>(t)] =
            k >= 0 && k < static_cast<long>(sensors.size()) ? sensors[static_cast<size_t>(k)] : sensors[0];
    }

    const long forwarderCount = readCount(*config, "ForwarderCount");
    for (long j = 0; j < forwarderCount; ++j) {
        const std::string section = sectionName('F', j);
        const long index = readInteger(config->get(section, "ForwarderFactory"), LONG_MIN, LONG_MAX);
        if (index < 0 || index >= getForwarderFactoryCount()) continue;
        ISensorForwarderFactory* factory = forwarderFactories[static_cast<size_t>(index)];
        if (!factory->loadSetupFromIni(config, section)) continue;
        ISensorForwarder* forwarder = factory->Create();
        if (!forwarder) continue;
        // Remembers the section number, not the position in the list: if F1 is skipped, the
        // entries keep 0 and 2. Deleting a forwarder needs this number to find its section.
        forwarders.emplace_back(forwarder, static_cast<int>(j));
        if (device) device->run();
    }

    // Overrides set during earlier use do not carry over to the new sensors. The screen hears of
    // the change last, when the lists and defaults are complete.
    overrideBatteryLevels.clear();
    overrideBatteryWarningLevels.clear();
    overrideWarningLevels.clear();
    rangeOverride = RangeSpecification();
    if (context && context->screen) context->screen->OnSensorChanged();
}

void SensorManager::unload() {
    // Forwarders go first because they may hold pointers to the sensors. With the defaults
    // cleared, getDefaultSensor returns null until the next load, so callers must accept null.
    for (auto& entry : forwarders) delete entry.first;
    forwarders.clear();
    for (ISensor* sensor : sensors) delete sensor;
    sensors.clear();
    defaultSensors.clear();
}

ISensor* SensorManager::getDefaultSensor(ISensorData::Type type) const {
    const auto found = defaultSensors.find(type);
    return found == defaultSensors.end() ? nullptr : found->second;
}

bool SensorManager::hasCurrentData(ISensorData::Type type) const {
    ISensor* sensor = getDefaultSensor(type);
    return sensor && sensor->hasCurrentData(type);
}

// Null when the type has no default sensor or its record is not current; getDefaultData, in
// contrast, also returns a record whose source has gone silent.
ISensorData* SensorManager::currentRecord(ISensorData::Type type) const {
    return currentRecordOf(getDefaultSensor(type), type);
}

ISensor* SensorManager::getSensorInterface(int i) const {
    return i >= 0 && i < getSensorInterfaceCount() ? sensors[static_cast<size_t>(i)] : nullptr;
}

std::vector<ISensor*> SensorManager::getSensorInterfaces(ISensorData::Type type) const {
    std::vector<ISensor*> result;
    for (ISensor* sensor : sensors)
        if (sensor->isDataTypeSupported(type)) result.push_back(sensor);
    return result;
}

ISensorData* SensorManager::getDefaultData(ISensorData::Type type) const {
    ISensor* sensor = getDefaultSensor(type);
    return sensor ? sensor->getData(type) : nullptr;
}

bool SensorManager::hasHeadingSource() const {
    return dynamic_cast<Heading_Data*>(getDefaultData(ISensorData::HEADING)) != nullptr;
}

// ---- Forwarders ----

std::string SensorManager::configPath() const {
    return context ? context->getPath("data/config.ini") : std::string("data/config.ini");
}

// Takes ownership of the forwarder and stores its setup for the next start. With two stored
// forwarders the new section is F2 and the count becomes 3. If there is no such factory or it
// saves no setup, the forwarder still runs in this session, with section -1 to mark it as not
// stored.
void SensorManager::addSensorForwarder(int factoryIndex, ISensorForwarder* forwarder) {
    if (!forwarder) return;
    ISensorForwarderFactory* factory = getForwarderFactory(factoryIndex);
    if (factory) {
        const std::string path = configPath();
        IniFile ini(path);
        const long n = std::clamp(readInteger(ini.get("", "ForwarderCount"), LONG_MIN, LONG_MAX), 0L, maxStoredEntries);
        const std::string section = sectionName('F', n);
        if (factory->saveSetupToIni(&ini, section)) {
            ini.set("", "ForwarderCount", std::to_string(n + 1));
            ini.set(section, "ForwarderFactory", std::to_string(factoryIndex));
            ini.set(section, "ForwarderFactoryName", factory->getName());
            if (!ini.save(path)) logLine("Could not save the forwarder settings to " + path);
            forwarders.emplace_back(forwarder, static_cast<int>(n));
            return;
        }
    }
    forwarders.emplace_back(forwarder, -1);
}

void SensorManager::addSensorForwarder(ISensorForwarder* forwarder, int section) {
    if (forwarder) forwarders.emplace_back(forwarder, section);
}

// Closes the gap in the numbered sections: deleting F1 of four moves F2 to F1 and F3 to F2 and
// sets the count to 3. Forwarders with section -1 are not in the file and are simply removed from
// the list.
void SensorManager::deleteSensorForwarder(int i) {
    if (i < 0 || i >= getSensorForwarderCount()) return;
    const int s = forwarders[static_cast<size_t>(i)].second;
    if (s >= 0) {
        const std::string path = configPath();
        IniFile ini(path);
        const long n = std::min(readInteger(ini.get("", "ForwarderCount"), LONG_MIN, LONG_MAX), maxStoredEntries);
        ini.removeSection(sectionName('F', s));
        for (long k = s + 1; k < n; ++k) ini.moveSection(sectionName('F', k), sectionName('F', k - 1));
        ini.set("", "ForwarderCount", std::to_string(std::max(0L, n - 1)));
        if (!ini.save(path)) logLine("Could not save the forwarder settings to " + path);
        // The sections have moved in the file, so the remembered numbers must follow, or a later
        // delete would remove the wrong one.
        for (auto& entry : forwarders)
            if (entry.second > s) --entry.second;
    }
    delete forwarders[static_cast<size_t>(i)].first;
    forwarders.erase(forwarders.begin() + i);
}

ISensorForwarder* SensorManager::getSensorForwarder(int i) const {
    return i >= 0 && i < getSensorForwarderCount() ? forwarders[static_cast<size_t>(i)].first : nullptr;
}

int SensorManager::getSensorForwarderSection(int i) const {
    return i >= 0 && i < getSensorForwarderCount() ? forwarders[static_cast<size_t>(i)].second : -1;
}

void SensorManager::setAllForwarderPause(bool pause) {
    for (auto& entry : forwarders) entry.first->setPause(pause);
}

// ---- Playback ----

void SensorManager::registerSeekableSensor(ISeekableSensor* sensor) {
    // The sensor that is the default for the largest number of types becomes the primary one; on a
    // tie the earlier one stays, because a larger count is required, not an equal one. The
    // counting uses the defaults as they are at this call.
    if (!sensor) return;
    int count = 0;
    for (const auto& entry : defaultSensors)
        if (entry.second == sensor) ++count;
    if (count > primarySeekableSensorCount) {
        primarySeekableSensor = sensor;
        primarySeekableSensorCount = count;
    }
}

// The main menu's playback window comes with the main menu; until then there is nothing to show.
void SensorManager::showPlaybackGUI() {
    if (context != nullptr && context->screen != nullptr) context->screen->showPlaybackGUI();
}

// ---- Autopilot settings ----

bool SensorManager::writeAutopilotConfig() {
    const std::string path = context ? context->getPath("data/autopilotConfig.ini") : std::string();
    if (path.empty() || !autopilotConfig->save(path)) {
        logLine("Could not save the autopilot settings to " + path);
        return false;
    }
    return true;
}

// ---- Frame update ----

void SensorManager::Update() {
    const double now = getSecs();
    // Kept from before the reading, so that updateBatteryMessages can see a change; in frames
    // without a reading old and new are equal and no message is repeated.
    const int oldState = batteryState;
    const double oldFill = batteryFill;

    if (now > lastBatteryReading + 1.0) readBattery(now);
    if (std::fabs(batteryFillHistory->getNewestValue() - batteryFill) > 0.0001) {
        ++batteryFillChanges;
        batteryFillHistory->addSample(batteryFill, now);
    }
    updateBatteryMessages(oldState, oldFill);

    // By index: a forwarder or sensor may open a modal screen that changes nothing here, but
    // the lists must not be walked through iterators that such a screen could invalidate.
    for (size_t i = 0; i < sensors.size(); ++i) {
        // The null sensor at index 0 is updated but not forwarded, and neither is a sensor whose
        // Update reports nothing new.
        ISensor* sensor = sensors[i];
        if (!sensor->Update() || i == 0 || forwarders.empty()) continue;
        // Asked once: every forwarder gets the same records, and only those that are current.
        renewedCurrentTypes(*sensor, renewedTypes);
        for (size_t f = 0; f < forwarders.size(); ++f) forwarders[f].first->forward(sensor, renewedTypes);
    }

    // The worst level among the defaults for the four basic flight types; taking the maximum
    // relies on the levels rising from GOOD to WRONG. Types without a default sensor are left out.
    int level = ISensor::GOOD;
    for (ISensorData::Type t :
         {ISensorData::POSITION, ISensorData::ATTITUDE, ISensorData::HEADING, ISensorData::ALTITUDE}) {
        if (ISensor* sensor = getDefaultSensor(t)) level = std::max(level, static_cast<int>(sensor->getWarning(t)));
    }
    overallWarningLevel = static_cast<ISensor::WarningLevel>(level);

    updateVerticalSpeed(now);

    if (trafficWarningsEnabled) updateTrafficWarnings();

    // Copied, so a receiver may unregister itself while it is told; into a list kept for it, so
    // a frame allocates nothing, unless a receiver updates the manager again meanwhile.
    if (!tellingReceivers) {
        // If a receiver calls Update again, the nested call takes the other branch with a list of
        // its own; refilling the shared one would invalidate the loop that is walking it. A
        // receiver unregistered by another one in the same round is still in the copy, so it must
        // live until the round ends.
        tellingReceivers = true;
        receiversBeingTold.assign(dataReceivers.begin(), dataReceivers.end());
        for (ISensorDataReceiver* receiver : receiversBeingTold) receiver->OnSensorUpdate(this);
        tellingReceivers = false;
    } else {
        const std::vector<ISensorDataReceiver*> receivers = dataReceivers;
        for (ISensorDataReceiver* receiver : receivers) receiver->OnSensorUpdate(this);
    }

    if (context && context->logbook) context->logbook->update();

    handleMagneticVariation();
    noteLastKnownPlace();
}

void SensorManager::noteLastKnownPlace() {
    // Only current data: a record kept after its source stopped may hold a start value that
    // nothing measured.
    if (const auto* p = currentRecord<Position_Data>(ISensorData::POSITION)) {
        lastKnownPlace.position = ChartPosition{p->longitude, p->latitude};
        lastKnownPlace.positionKnown = true;
    }
    if (const auto* a = currentRecord<Altitude_Data>(ISensorData::ALTITUDE)) {
        lastKnownPlace.altitude = a->altitude;
        lastKnownPlace.altitudeKnown = true;
    }
    if (const auto* h = currentRecord<Heading_Data>(ISensorData::HEADING)) {
        lastKnownPlace.heading = h->heading;
        lastKnownPlace.headingKnown = true;
    }
}

void SensorManager::readBattery(double now) {
    lastBatteryReading = now;
    std::string line;
    // A capacity of 87 gives 0.87. If no file opens, the last level and state are kept; a status
    // other than "Discharging" gives state 2, which the messages treat as external power.
    if (readFirstBatteryLine(batteryRoot, "capacity", line))
        batteryFill = readInteger(line, LONG_MIN, LONG_MAX) / 100.0;
    if (readFirstBatteryLine(batteryRoot, "status", line)) batteryState = line == "Discharging" ? 1 : 2;
}

void SensorManager::updateBatteryMessages(int oldState, double oldFill) {
    // Acts on the change, not on the state: going from 2 to 1 shows the message, and a return to 2
    // removes it. Going from 0 to 1 shows nothing, since no external power was seen before.
    if (oldState == 2 && (batteryState == 1 || batteryState == 0))
        setMessage(BATTERY_STATE_MESSAGE, L"\nExternal power lost.\n", IScreenServices::RED, -1);
    else if ((oldState == 0 || oldState == 1) && batteryState == 2)
        removeMessage(BATTERY_STATE_MESSAGE);

    if (batteryState == 0) return;
    // Held in single precision: 0.15 as a float is slightly above the double 0.15, so a level of
    // 15 / 100.0 still lies within the limit.
    const double threshold = static_cast<float>(0.15);
    const double oldFillSingle = static_cast<float>(oldFill);
    // A change of more than half a point is required, so the message is set once per percent step,
    // such as 0.16 to 0.15, and not in each frame. A level that rises but stays within the limit
    // sets it too.
    if (batteryFill <= threshold && std::fabs(oldFillSingle - batteryFill) > 0.005) {
        const int percent = static_cast<int>(100.0 * batteryFill + 0.5);
        setMessage(LOW_BATTERY_MESSAGE, L"\nLow Battery: " + std::to_wstring(percent) + L"%\n", IScreenServices::RED,
                   -1);
    }
}

bool SensorManager::getBatteryChargeSpeed(double& out) {
    if (batteryFillChanges < 2) return false;
    out = batteryFillHistory->getDerivativeList()->calcLastValueBlured();
    return true;
}

double SensorManager::getLastChargeSpeedMeasurementTime() const {
    return batteryFillHistory->isEmpty() ? 0.0 : batteryFillHistory->getNewestTime();
}

void SensorManager::updateVerticalSpeed(double now) {
    // The filter follows the chosen pressure also while it is silent (no switch to another source
    // for a gap), and takes a sample only from a current record.
    const Pressure_Data* p = suitablePressureRecord();
    if (verticalSpeedFromPressure && p && p->pressure >= 0.0) {
        if (p->timeStamp == lastPressureTimeStamp || !hasCurrentData(p->getType())) return;
        // The standard pressure is enough here, because the altitudes serve for a difference;
        // another reference would shift both nearly alike.
        const double a = calcAltitudeFromPressure(p->pressure, 1013.25);
        if (lastPressureAltitude == std::numeric_limits<double>::lowest()) {
            lastPressureAltitude = a;
            lastPressureTimeStamp = p->timeStamp;
            return;
        }
        // TimeDiff also holds when the 32-bit millisecond stamp wraps. A climb from 1000.0 to
        // 1000.5 m within 250 ms gives 0.5 / 0.25 = 2 m/s.
        const uint32_t elapsedMs = TimeDiff(p->timeStamp, lastPressureTimeStamp);
        // A zero interval (a stamp that went back to 0) gives no rate; the sample only becomes
        // the new reference.
        if (elapsedMs > 0) filterVerticalSpeed((a - lastPressureAltitude) / (elapsedMs / 1000.0), now);
        // The rate belongs to the middle of the interval. Halving before adding keeps the sum
        // within 32 bits: 1250 and 1000 give 625 + 500 = 1125.
        lastVerticalSpeedTimeStamp = p->timeStamp / 2 + lastPressureTimeStamp / 2;
        lastPressureAltitude = a;
        lastPressureTimeStamp = p->timeStamp;
        return;
    }
    const auto* r = currentRecord<VerticalSpeed_Data>(ISensorData::VERTICAL_SPEED);
    if (r && r->timeStamp != lastVerticalSpeedTimeStamp) {
        lastVerticalSpeedTimeStamp = r->timeStamp;
        filterVerticalSpeed(r->verticalSpeed, now);
    }
}

bool SensorManager::hasCurrentVerticalSpeed() const {
    if (!filterStarted) return false;
    const Pressure_Data* p = suitablePressureRecord();
    if (verticalSpeedFromPressure && p && p->pressure >= 0.0) return hasCurrentData(p->getType());
    return hasCurrentData(ISensorData::VERTICAL_SPEED);
}

void SensorManager::filterVerticalSpeed(double value, double now) {
    // One NaN or infinity would stay in the filtered value for good, since a new value is blended
    // with the old one.
    if (!std::isfinite(value)) return;
    if (!filterStarted) {
        filteredVerticalSpeed = value;
        lastFilterTime = now;
        filterStarted = true;
        return;
    }
    const double dt = now - lastFilterTime;
    if (dt <= minFilterTimeStep) return;
    // The weight depends on the time passed, so the frame rate does not change the smoothing. At
    // the pressure rate a step of 2.5 s gives k = 0.5, and 0 followed by 4 m/s becomes 2 m/s.
    const double k = std::exp(-verticalSpeedFilterRate * dt);
    filteredVerticalSpeed = k * filteredVerticalSpeed + (1.0 - k) * value;
    lastFilterTime = now;
}

void SensorManager::updateTrafficWarnings() {
    // A list that is not current (its receiver gone silent) warns of nothing: its targets may be
    // anywhere by now.
    const auto* traffic = currentRecord<Traffic_Data>(ISensorData::TRAFFIC);
    if (!traffic) return;
    // A target is placed relative to the own aircraft only while the own position is current; a
    // target without a position (a distance the receiver estimated itself) needs none.
    const auto* position = currentRecord<Position_Data>(ISensorData::POSITION);
    const ChartPosition own = position ? ChartPosition{position->longitude, position->latitude} : ChartPosition{};

    bool hasHeading = false;
    double heading = 0.0;
    const auto* extended = currentRecord<ExtendedHeading_Data>(ISensorData::EXTENDED_HEADING);
    // The true heading may be NaN although its record is current; the plain heading then takes
    // over. Without either, the clock direction is left out of the text.
    if (extended && !std::isnan(extended->trueHeading)) {
        hasHeading = true;
        heading = extended->trueHeading;
    } else if (const auto* h = currentRecord<Heading_Data>(ISensorData::HEADING)) {
        hasHeading = true;
        heading = h->heading;
    }

    AircraftValues aircraft;
    const bool ownAircraftKnown =
        context && context->currentAircraft && context->currentAircraft->getCurrentAircraftValues(aircraft);
    const std::string ownCallsign = ownAircraftKnown ? convertStringToUpper(aircraft.callsign) : std::string();

    // Totals for one distance class. Class 0 is under 2 NM, 1 under 1 NM and 2 under 0.5 NM, so a
    // higher number means closer.
    struct DistanceClass {
        bool allWithPosition = true;
        bool allWithAltitude = true;
        double smallestVertical = 999999.0;
        int count = 0;
        int source = 0;
    };
    DistanceClass classes[3];
    const TrafficElement* closest = nullptr;
    double closestDistance = 1000000.0;
    bool warning = false;
    // The setting is in feet: 1000 gives a band of 304.8 m above and below. Its sign does not
    // matter.
    const double band = std::fabs(trafficWarningAltitude * kMetresPerFoot);

    for (const auto& entry : traffic->traffic) {
        const TrafficElement& target = entry.second;
        if (ownAircraftKnown) {
            // The own aircraft may appear in the list and would then be a constant warning.
            // Address 0 means that none is known and must not match.
            if (target.icaoAddress != 0 && static_cast<int64_t>(target.icaoAddress) == aircraft.icaoAddress) continue;
            if (!target.name.empty() && convertStringToUpper(target.name) == ownCallsign) continue;
        }

        double distance = 999999.9999999999;
        int cls = -1;
        if (target.hasPosition() && !position) continue;
        if (target.hasPosition()) {
            const double nm =
                calcDistance2(own, ChartPosition{target.longitude, target.latitude}) / kMetresPerNauticalMile;
            distance = nm * kMetresPerNauticalMile;
            // The limits are strict: 0.7 NM is class 1, exactly 0.5 NM is class 1 as well, and 2
            // NM or more is in no class.
            cls = nm < 0.5 ? 2 : nm < 1.0 ? 1 : nm < 2.0 ? 0 : -1;
        } else if (target.capabilityIndex == 8) {
            // For these three indices the target has no position but a rough distance; the fixed
            // values 2778, 926 and 463 m are 1.5, 0.5 and 0.25 NM and serve to rank it against the
            // others.
            distance = 2778.0;
            cls = 0;
        } else if (target.capabilityIndex == 9) {
            distance = 926.0;
            cls = 1;
        } else if (target.capabilityIndex == 10) {
            distance = 463.0;
            cls = 2;
        }

        double vertical = 0.0;
        const bool altitudeAvailable = getAltitudeDifference(vertical, &target);
        if (altitudeAvailable && std::fabs(vertical) > band) continue;

        // Taken before the class check. Targets without a class are farther than those with one,
        // so whenever a warning is shown the closest target is one of the counted ones.
        if (distance < closestDistance) {
            closest = &target;
            closestDistance = distance;
        }
        if (cls < 0) continue;

        DistanceClass& c = classes[cls];
        // Compared by size but stored with its sign: +300 followed by -100 leaves -100, so the
        // text can tell below from above.
        if (altitudeAvailable && std::fabs(vertical) < std::fabs(c.smallestVertical)) c.smallestVertical = vertical;
        const int flarmBit = static_cast<int>((target.icaoAddress >> 31) & 1u);
        // Index into the source labels below, with bit 31 of the address choosing between two of
        // them. One target without a position switches the class to the other pair, and later
        // targets with a position do not switch it back.
        if (c.allWithPosition && target.hasPosition()) {
            c.source = 1 + flarmBit;
        } else {
            c.allWithPosition = false;
            c.source = 2 * flarmBit;
        }
        ++c.count;
        if (!altitudeAvailable) c.allWithAltitude = false;
        warning = true;
    }
    if (!warning) return;

    double unitFactor = 1.0;
    std::wstring unitLabel = L"m";
    if (context && context->unitConverter) {
        const unsigned unit = context->unitConverter->defaultUnits[units::ALTITUDE];
        if (unit < 5) unitFactor = units::UnitConverter::lengthFactors[unit][0];
        unitLabel = context->unitConverter->getDefaultUnitLabel(units::ALTITUDE);
    }

    static const wchar_t* const labels[3] = {L"<2.0NM", L"<1.0NM", L"<0.5NM"};
    static const wchar_t* const sources[3] = {L" Mode-S/C ", L" ADS-B ", L" FLARM "};
    std::wstring text = L"TRAFFIC WARNING:\n";
    for (int cls = 2; cls >= 0; --cls) {
        const DistanceClass& c = classes[cls];
        if (c.count <= 0) continue;
        text += labels[cls];
        if (c.allWithAltitude) {
            // Rounded to tens in the shown unit: 87 becomes 8.7, then 9, then 90. A negative
            // number brings its own minus sign, so the prefix has to add just the plus.
            const long long shown = static_cast<long long>(std::round(c.smallestVertical * unitFactor * 0.1)) * 10;
            text += (shown >= 0 ? L" +" : L" ") + std::to_wstring(shown) + unitLabel + L" ";
        }
        text += sources[std::clamp(c.source, 0, 2)];
        text += std::to_wstring(c.count) + L"x\n";
    }
    if (closest) {
        text += L"Closest:";
        const std::wstring name = convertUtf8ToWString(stripSpaces(closest->name));
        if (!name.empty()) text += L" Callsign: " + name;
        if (hasHeading && closest->hasPosition()) {
            const double relative =
                Angle0to360(calcBearing2(own, ChartPosition{closest->longitude, closest->latitude}) - heading);
            // Twelve sectors of 30 degrees centred on the hours: 100 degrees gives 3, 350 gives
            // 12, and 10 rounds to 0, which is shown as 12.
            long clock = std::lround(relative / 30.0);
            if (clock == 0) clock = 12;
            text += L" (" + std::to_wstring(clock) + L" o'clock)";
        }
    }
    // The nearest class that holds a target sets the colour. A frame with a warning renews the
    // message under the same owner, so its 5 s run from the last such frame.
    const int colour = classes[2].count > 0   ? IScreenServices::RED
                       : classes[1].count > 0 ? IScreenServices::YELLOW
                                              : IScreenServices::GREY;
    setMessage(TRAFFIC_MESSAGE, text, colour, 5000);
}

void SensorManager::setMessage(MessageOwner owner, const std::wstring& text, int colour, int durationMs) {
    if (context && context->screen)
        context->screen->setMessage(getMessageOwner(owner), convertWStringToUtf8String(text),
                                    static_cast<IScreenServices::MESSAGECOLOR>(colour), durationMs);
}

static_assert(int(SensorManager::MESSAGE_GREEN) == int(IScreenServices::GREEN) &&
                  int(SensorManager::MESSAGE_GREY) == int(IScreenServices::GREY) &&
                  int(SensorManager::MESSAGE_YELLOW) == int(IScreenServices::YELLOW) &&
                  int(SensorManager::MESSAGE_RED) == int(IScreenServices::RED),
              "the sensors' message colours are the screen's");

// The owner is the key under which hideMessage finds the text again, so both calls need the same
// pointer. The cast away from const serves the screen's parameter type.
void SensorManager::showMessage(const void* owner, const std::string& text, MessageColour colour, int durationMs) {
    if (context && context->screen)
        context->screen->setMessage(const_cast<void*>(owner), text, static_cast<IScreenServices::MESSAGECOLOR>(colour),
                                    durationMs);
}

void SensorManager::hideMessage(const void* owner) {
    if (context && context->screen) context->screen->removeMessage(const_cast<void*>(owner));
}

void SensorManager::removeMessage(MessageOwner owner) {
    if (context && context->screen) context->screen->removeMessage(getMessageOwner(owner));
}

// ---- Track and magnetic variation ----

// The variation is a model value at the last current place, not a reading of the heading: it stays
// available while the heading is not current, so that a bearing keeps the reference the pilot
// chose instead of turning true by the variation.
bool SensorManager::isMagneticVariationAvailable() const {
    return magneticVariationKnown && hasHeadingSource();
}

// A track only from a current heading; the 0 without one is what the instruments flag.
double SensorManager::getMagneticTrack() const {
    const auto* h = currentRecord<Heading_Data>(ISensorData::HEADING);
    // An easterly variation is positive and is subtracted: heading 5 with variation 10 gives -5,
    // brought to 355.
    return h ? Angle0to360(h->heading - magneticVariation) : 0.0;
}

double SensorManager::getDesiredTrack() const {
    const auto* h = currentRecord<Heading_Data>(ISensorData::HEADING);
    if (!h) return 0.0;
    if (trackBearingReference == MAGNETIC_NORTH && magneticVariationKnown) return getMagneticTrack();
    return h->heading;
}

double SensorManager::convertToDesiredReference(double bearing, TrackBearingReference ref) const {
    // Left as it is when already in the wanted reference, and also when no variation is known. In
    // that second case the result is still in the old reference, so callers that must tell the
    // difference need isMagneticVariationAvailable.
    if (ref == trackBearingReference || !magneticVariationKnown || !hasHeadingSource())
        return bearing;
    return trackBearingReference == MAGNETIC_NORTH ? Angle0to360(bearing - magneticVariation)
                                                   : Angle0to360(bearing + magneticVariation);
}

void SensorManager::handleMagneticVariation() {
    // Only at a current position: a record kept after its source stopped, or a start value, is no
    // place the aircraft is at.
    const auto* position = currentRecord<Position_Data>(ISensorData::POSITION);
    if (!position || !dynamic_cast<Altitude_Data*>(getDefaultData(ISensorData::ALTITUDE))) return;
    const ChartPosition current{position->longitude, position->latitude};
    // The model is evaluated again once the aircraft is more than 1000 m from the last place,
    // since the variation changes little over short distances and this runs in each frame.
    if (magneticVariationComputed && calcDistance2(magneticVariationPosition, current) <= 1000.0) return;

    // The height moves the variation by hundredths of a degree: a receiver that sends no altitude
    // (RMC alone) still gets one, at the last known altitude or else at sea level.
    const auto* altitude = currentRecord<Altitude_Data>(ISensorData::ALTITUDE);
    const double msl = altitude                       ? altitude->altitude
                       : lastKnownPlace.altitudeKnown ? lastKnownPlace.altitude
                                                      : 0.0;
    // Set even if the result turns out unusable, so that the calculation is not repeated in each
    // frame at the same place.
    magneticVariationComputed = true;
    magneticVariationPosition = current;
    const double height = calcWGS84EllipsoidFromMSL(msl, current.longitude, current.latitude);
    const double variation = calcMagneticVariation(createMagTransform(current, height)) * kDegreesPerRadian;
    // Where the field has no horizontal part (at the magnetic poles) there is no variation: a
    // NaN would turn every magnetic bearing into one.
    magneticVariationKnown = std::isfinite(variation);
    magneticVariation = magneticVariationKnown ? variation : 0.0;
}

// ---- Pressure and altitude ----

Pressure_Data* SensorManager::suitablePressureRecord() const {
    // Finds a pressure source whether current or not, with the outside sensor preferred. Values
    // below 100 hPa count as no measurement.
    for (ISensorData::Type t : {ISensorData::OUTSIDE_PRESSURE, ISensorData::INSIDE_PRESSURE}) {
        // A record of another class than its type's counts as missing rather than being misread.
        auto* p = dynamic_cast<Pressure_Data*>(getDefaultData(t));
        if (p && p->pressure >= 100.0) return p;
    }
    return nullptr;
}

bool SensorManager::hasStaticPressureSource() const {
    return suitablePressureRecord() != nullptr;
}

Pressure_Data* SensorManager::getMostSuitablePressureData() const {
    // The same order, taken among the current records: a silent outside sensor must not hide an
    // inside pressure that is measured.
    for (ISensorData::Type t : {ISensorData::OUTSIDE_PRESSURE, ISensorData::INSIDE_PRESSURE}) {
        auto* p = currentRecord<Pressure_Data>(t);
        if (p && p->pressure >= 100.0) return p;
    }
    return nullptr;
}

bool SensorManager::pressureAltimeterInUse() const {
    // Depends on a source being there, not on it being current: when the sensor falls silent the
    // altitude becomes unavailable instead of jumping to the satellite value.
    return forceAltimeterFallback && !forceGNSSAltitude && hasStaticPressureSource();
}

double SensorManager::getIndicatedAltitude() const {
    if (pressureAltimeterInUse()) {
        const Pressure_Data* p = getMostSuitablePressureData();
        // -1.0 stands for no altitude but is also a possible altitude, so
        // hasCurrentIndicatedAltitude is the way to tell them apart.
        return p ? calcAltitudeFromPressure(p->pressure, fallbackSeaLevelPressure) : -1.0;
    }
    const auto* a = currentRecord<Altitude_Data>(ISensorData::ALTITUDE);
    return a ? a->altitude : -1.0;
}

bool SensorManager::hasCurrentIndicatedAltitude() const {
    if (pressureAltimeterInUse()) return getMostSuitablePressureData() != nullptr;
    return hasCurrentData(ISensorData::ALTITUDE);
}

double SensorManager::currentSeaLevelPressure() const {
    // In fallback mode the set pressure applies unchanged. Otherwise the value is worked out from
    // the current altitude and pressure taken together, and if either is missing the set one
    // serves again.
    if (forceAltimeterFallback) return fallbackSeaLevelPressure;
    const auto* a = currentRecord<Altitude_Data>(ISensorData::ALTITUDE);
    const Pressure_Data* p = getMostSuitablePressureData();
    if (a && p) return calcSeaLevelPressure(a->altitude, p->pressure);
    return fallbackSeaLevelPressure;
}

double SensorManager::getSeaLevelPressure() const {
    return currentSeaLevelPressure();
}

std::wstring SensorManager::getAltimeterSetting() const {
    std::wstring text;
    getAltimeterSetting(text);
    return text;
}

void SensorManager::getAltimeterSetting(std::wstring& out) const {
    out.clear();
    if (!pressureAltimeterInUse()) {
        out.append(L"GPS/GNSS");
        return;
    }
    // Unit 1 is also assumed without a converter and prints whole hectopascals; other units print
    // inches of mercury: 1013.25 * 0.02953 gives 29.92.
    const unsigned unit = context && context->unitConverter ? context->unitConverter->defaultUnits[units::PRESSURE] : 1;
    char buffer[64];
    if (unit == 1)
        std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(std::round(fallbackSeaLevelPressure)));
    else
        std::snprintf(buffer, sizeof buffer, "%.2f", fallbackSeaLevelPressure * 0.02953);
    // Inches with a point whatever the locale says.
    for (const char* c = buffer; *c; ++c) out.push_back(*c == ',' ? L'.' : static_cast<wchar_t>(*c));
}

bool SensorManager::getAltitudeDifference(double& out, const TrafficElement* target) const {
    // On false, out is left untouched. The comparison has a tolerance because the marker for a
    // missing altitude is a floating-point value.
    if (!target || std::fabs(target->altitude - trafficAltitudeNotAvailable) <= 0.1) return false;
    const double targetAltitude = target->altitude * kMetresPerFoot;
    // Compared only with an own altitude that is current: a height difference to a stale or start
    // altitude would place the target where nothing measured it.
    if (target->capabilityIndex == 1000) {
        // Targets with index 1000 are compared with the own altitude directly; the others are
        // treated as pressure altitudes further down.
        if (const auto* a = currentRecord<Altitude_Data>(ISensorData::ALTITUDE)) {
            out = targetAltitude - a->altitude;
            return true;
        }
        if (!hasCurrentIndicatedAltitude()) return false;
        out = targetAltitude - getIndicatedAltitude();
        return true;
    }
    const Pressure_Data* p = getMostSuitablePressureData();
    if (p && p->pressure > 0.0) {
        // Both heights refer to the same 1013.25 hPa, so the local sea level pressure does not
        // enter the difference.
        out = targetAltitude - calcAltitudeFromPressure(p->pressure, 1013.25);
        return true;
    }
    if (!hasCurrentIndicatedAltitude()) return false;
    out = convertPressureAltitude2MSL(targetAltitude, currentSeaLevelPressure()) - getIndicatedAltitude();
    return true;
}

double SensorManager::getTrueAirspeed() const {
    const auto* speed = currentRecord<AirSpeed_Data>(ISensorData::AIR_SPEED);
    const auto* temperature = currentRecord<Temperature_Data>(ISensorData::OUTSIDE_TEMPERATURE);
    const Pressure_Data* p = getMostSuitablePressureData();
    // -1.0 means not available. Speed, temperature and pressure must all be current, and values
    // outside a plausible range, such as a temperature of -280 or below, are refused.
    if (!speed || !temperature || !p) return -1.0;
    if (temperature->temperature <= -280.0 || speed->airSpeed < 0.0 || p->pressure < 0.0) return -1.0;
    return calcTrueAirspeedFromIndicated(speed->airSpeed, p->pressure, temperature->temperature);
}

// ---- Time ----

void SensorManager::getUTCTime(int& hours, int& minutes, int& seconds) const {
    // A receiver's time only while it is current: the record keeps the last fix's time after the
    // receiver has stopped, and the clock on the top bar and the ETA would stand still.
    const auto* gps = currentRecord<GPS_Data>(ISensorData::GPS);
    if (gps && gps->timeAvail) {
        hours = gps->hour;
        minutes = gps->minute;
        seconds = gps->second;
        return;
    }
    const std::time_t now = static_cast<std::time_t>(getEpochSecs());
    std::tm utc{};
    gmtime_r(&now, &utc);
    hours = utc.tm_hour;
    minutes = utc.tm_min;
    seconds = utc.tm_sec;
}

// ---- Sensor events ----

bool SensorManager::OnWarningLampClick(std::string& text) {
    // True means that text holds the details to show. False means a sensor handled the click
    // itself; the text is emptied and the sensors after it are not asked.
    text = "Sensor Details:\n";
    for (std::size_t i = 0; i < sensors.size(); ++i) {
        ISensor* sensor = sensors[i];
        if (!sensor) continue;
        if (sensor->OnWarningLampClick()) {
            text.clear();
            return false;
        }
        if (i == 0) continue;  // the null sensor
        text += "\nSensor: " + sensor->getName() + "\n";
        // "-" is what a sensor without details says: a line of its own would read as a stray mark
        // under the sensor's name (the replay's is its recording's path).
        const std::string details = sensor->getSensorDetails();
        if (!details.empty() && details != "-") text += details + "\n";
        for (ISensorData::Type t :
             {ISensorData::ATTITUDE, ISensorData::HEADING, ISensorData::POSITION, ISensorData::ALTITUDE}) {
            if (getDefaultSensor(t) != sensor) continue;
            const ISensor::WarningLevel level = sensor->getWarning(t);
            ISensorDataFactory* factory = getSensorDataFactory(t);
            text += (factory ? factory->getName() : std::to_string(t)) + ": " +
                    (level == ISensor::GOOD ? "high accuracy"
                                            : (level == ISensor::MAYBE_WRONG ? "low accuracy" : "wrong")) +
                    "\n";
        }
    }
    return true;
}

void SensorManager::OnScreenChanged() {
    // The setup screen first: the factories and sensors may look at its new size.
    removeSetupScreen();
    initScreenRelated();
    for (ISensorFactory* factory : sensorFactories) factory->OnScreenChanged();
    for (ISensorForwarderFactory* factory : forwarderFactories) factory->OnScreenChanged();
    for (ISensor* sensor : sensors) sensor->OnScreenChanged();
}

void SensorManager::tryShutdown() {
    // The sensors hear of it before the command is started, since the system may end the program
    // soon after. Without a context or a program starter the sensors are still told, but no
    // command is run.
    for (ISensor* sensor : sensors) sensor->OnShutdown();
    std::printf("tryShutdown\n");
    std::fflush(stdout);
    if (!context || !context->programStarter) return;
    if (context->programStarter({"shutdown", "0"}) != 0) logLine("Could not start \"shutdown 0\"");
}
