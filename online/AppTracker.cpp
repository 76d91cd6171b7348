#include "online/AppTracker.h"

#include <IGUIEnvironment.h>
#include <IrrlichtDevice.h>

#include <ctime>
#include <iomanip>
#include <sstream>
#include <utility>

#include "common/RPCValues.h"
#include "common/timing.h"
#include "core/IRPC.h"
#include "core/Logger.h"

namespace {

uint64_t readNumber(const IniSectionMap& section, const std::string& key) {
    std::istringstream in(getFromIniSection(section, key, std::string()));
    uint64_t value = 0;
    if (!(in >> value)) return 0;
    return value;
}

std::string fieldKey(size_t index) {
    return "additionalFields[" + std::to_string(index) + "]";
}

// Far more than the program's fields; a damaged count must not make a giant list.
constexpr uint64_t kMaxAdditionalFields = 1024;

}  // namespace

void AppTracker::AppTrackerData::readFromIni(const IniFile* file) {
    static const IniSectionMap sectionFallback;
    const IniSectionMap& section = file->isSectionAvailable(id) ? file->getSection(id) : sectionFallback;
    appVersion = getFromIniSection(section, "appVersion", std::string());
    os = getFromIniSection(section, "os", std::string());
    longestUsageTime = readNumber(section, "longestUsageTime");
    totalUsageTime = readNumber(section, "totalUsageTime");
    startCount = static_cast<uint32_t>(readNumber(section, "startCount"));
    lastUsageUnixTime = readNumber(section, "lastUsageUnixTime");
    lastUsageTime = getFromIniSection(section, "lastUsageTime", std::string());
    lastVisibleGUIElements = getFromIniSection(section, "lastVisibleGUIElements", std::string());
    additionalFields.clear();
    uint64_t count = readNumber(section, "additionalFields.size");
    if (count > kMaxAdditionalFields) {
        logLine("statistics: additionalFields.size too large, fields ignored");
        count = 0;
    }
    for (uint64_t i = 0; i < count; ++i)
        additionalFields.push_back(getFromIniSection(section, fieldKey(i), std::string()));
}

void AppTracker::AppTrackerData::writeToIni(IniFile* file) const {
    IniSectionMap& section = file->sectionToWrite(id);
    section["appVersion"] = appVersion;
    section["os"] = os;
    section["longestUsageTime"] = std::to_string(longestUsageTime);
    section["totalUsageTime"] = std::to_string(totalUsageTime);
    section["startCount"] = std::to_string(startCount);
    section["lastUsageUnixTime"] = std::to_string(lastUsageUnixTime);
    section["lastUsageTime"] = lastUsageTime;
    section["lastVisibleGUIElements"] = lastVisibleGUIElements;
    section["additionalFields.size"] = std::to_string(additionalFields.size());
    for (size_t i = 0; i < additionalFields.size(); ++i) section[fieldKey(i)] = additionalFields[i];
}

template <>
ObjectValue* AppTracker::AppTrackerData::create<AppTracker::AppTrackerData>(const AppTrackerData& data) {
    auto* o = new ObjectValue();
    o->fields["id"] = new StringValue(data.id);
    o->fields["appVersion"] = new StringValue(data.appVersion);
    o->fields["os"] = new StringValue(data.os);
    o->fields["longestUsageTime"] = new LongValue(static_cast<long>(data.longestUsageTime));
    o->fields["totalUsageTime"] = new LongValue(static_cast<long>(data.totalUsageTime));
    o->fields["startCount"] = new LongValue(static_cast<long>(data.startCount));
    o->fields["lastUsageUnixTime"] = new LongValue(static_cast<long>(data.lastUsageUnixTime));
    o->fields["lastUsageTime"] = new StringValue(data.lastUsageTime);
    o->fields["lastVisibleGUIElements"] = new StringValue(data.lastVisibleGUIElements);
    o->fields["additionalFields"] = ArrayValue::create(data.additionalFields);
    return o;
}

std::string AppTracker::AppTrackerData::calcCSVLine() const {
    std::string line = id + "," + appVersion + "," + os + "," + std::to_string(longestUsageTime) + "," +
                       std::to_string(totalUsageTime) + "," + std::to_string(startCount) + "," +
                       std::to_string(lastUsageUnixTime) + "," + lastUsageTime + "," + lastVisibleGUIElements;
    for (const std::string& field : additionalFields) line += "," + field;
    return line + "\r\n";
}

AppTracker::AppTracker(IRPC* rpcClient, irr::IrrlichtDevice* dev, const std::string& path, const std::string& id,
                       const std::string& appVersion, bool send, WindowActiveQuery query)
    : rpc(rpcClient),
      device(dev),
      data(id),
      statisticsFile(path),
      file(path),
      sendToServer(send),
      windowActiveQuery(std::move(query)) {
    data.readFromIni(&file);
    data.id = id;
    data.appVersion = appVersion;
    data.os = "Linux";
    const int64_t now = getEpochSecs();
    data.lastUsageUnixTime = static_cast<uint64_t>(now);
    const std::time_t t = static_cast<std::time_t>(now);
    std::tm utc{};
    gmtime_r(&t, &utc);
    std::ostringstream text;
    text << std::put_time(&utc, "%c %Z");
    data.lastUsageTime = text.str();
    ++data.startCount;
    // The record pushed here still carries the previous run's trail.
    AppTracker::pushToServerAndSave();
    data.lastVisibleGUIElements.clear();
    dirtySince = 0.0;
    windowActive = queryWindowActive();
    trackingStart = windowActive ? static_cast<uint64_t>(getEpochSecs()) : 0;
    sessionUsageTime = 0;
}

AppTracker::~AppTracker() {
    AppTracker::stopTimeTracking();
    if (data.dirty) AppTracker::pushToServerAndSave();
    std::set<TrackGUIElement*> listed;
    listed.swap(trackers);
    for (TrackGUIElement* element : listed) {
        element->tracker = nullptr;
        element->remove();
    }
}

bool AppTracker::queryWindowActive() const {
    if (windowActiveQuery) return windowActiveQuery();
    return device != nullptr && device->isWindowActive();
}

void AppTracker::pushToServerAndSave() {
    if (sendToServer && rpc != nullptr) {
        ObjectValue* record = AppTrackerData::create(data);
        // A refused call takes nothing: the record is ours again.
        if (!rpc->callRemoteProcedure("pushAppTrackerData", {record}, nullptr, 0, true)) delete record;
    }
    data.writeToIni(&file);
    if (!file.save(statisticsFile)) logLine("could not save the usage statistics to " + statisticsFile);
}

void AppTracker::startTimeTracking() {
    if (trackingStart == 0) trackingStart = static_cast<uint64_t>(getEpochSecs());
}

void AppTracker::stopTimeTracking() {
    if (trackingStart == 0) return;
    const int64_t now = getEpochSecs();
    const uint64_t elapsed = now > static_cast<int64_t>(trackingStart) ? static_cast<uint64_t>(now) - trackingStart : 0;
    data.totalUsageTime += elapsed;
    sessionUsageTime += elapsed;
    if (data.longestUsageTime < sessionUsageTime) data.longestUsageTime = sessionUsageTime;
    trackingStart = 0;
    setDirty();
}

void AppTracker::setDirty() {
    if (data.dirty) return;
    data.dirty = true;
    dirtySince = getSecs();
}

void AppTracker::addGUIElementTracker(const std::string& name, irr::gui::IGUIElement* element) {
    if (element == nullptr || device == nullptr) return;
    auto* tracking = new TrackGUIElement(device->getGUIEnvironment(), element, this, name);
    tracking->drop();  // the parent holds the only reference
    trackers.insert(tracking);
}

void AppTracker::trackerGone(TrackGUIElement* element) {
    trackers.erase(element);
    if (visibleThisFrame == element) visibleThisFrame = nullptr;
}

void AppTracker::update() {
    const bool active = queryWindowActive();
    if (active != windowActive) {
        if (active)
            startTimeTracking();
        else
            stopTimeTracking();
        windowActive = active;
    }
    if (visibleThisFrame == lastVisibleElement) {
        visibleThisFrame = nullptr;
        if (!data.dirty) return;
    } else {
        lastVisibleElement = visibleThisFrame;
        if (visibleThisFrame == nullptr)
            data.lastVisibleGUIElements += " -";
        else
            data.lastVisibleGUIElements += " " + visibleThisFrame->name;
        setDirty();
        visibleThisFrame = nullptr;
    }
    const double now = getSecs();
    if (now - dirtySince > PUSH_INTERVAL_SECS) {
        pushToServerAndSave();
        data.dirty = false;
        dirtySince = now;
    }
}

void AppTracker::setAdditionalField(unsigned index, const std::string& value, bool makeDirty) {
    if (index >= data.additionalFields.size()) data.additionalFields.resize(index + 1u);
    if (data.additionalFields[index] == value) return;
    data.additionalFields[index] = value;
    if (makeDirty) setDirty();
}

const std::string& AppTracker::getAdditionalField(unsigned index) const {
    static const std::string empty;
    return index < data.additionalFields.size() ? data.additionalFields[index] : empty;
}

TrackGUIElement::TrackGUIElement(irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* parent,
                                 AppTracker* owner, const std::string& trackedName)
    : irr::gui::IGUIElement(irr::gui::EGUIET_ELEMENT, environment, parent, -1, irr::core::rect<irr::s32>(0, 0, 1, 1)),
      tracker(owner),
      name(trackedName) {}

TrackGUIElement::~TrackGUIElement() {
    if (tracker != nullptr) tracker->trackerGone(this);
}

void TrackGUIElement::draw() {
    if (tracker != nullptr) tracker->visibleThisFrame = this;
}
