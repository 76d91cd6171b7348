#pragma once
// The usage-statistics tracker: one record about how the program is used on this installation
// (starts, active time, the last start, the trail of screens seen in this run, numbered
// additional fields), kept in an INI file and pushed to the server as "pushAppTrackerData"
// when the pilot allows it. GUI thread only.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <IGUIElement.h>

#include "common/IniFile.h"
#include "core/IUsageTracker.h"

class IRPC;
class ObjectValue;
class TrackGUIElement;
namespace irr {
class IrrlichtDevice;
}

class AppTracker : public IUsageTracker {
public:
    struct AppTrackerData {
        AppTrackerData() = default;
        explicit AppTrackerData(const std::string& id) : id(id) {}

        std::string id;
        std::string appVersion;
        std::string os;
        uint64_t longestUsageTime = 0;
        uint64_t totalUsageTime = 0;
        uint32_t startCount = 0;
        uint64_t lastUsageUnixTime = 0;
        std::string lastUsageTime;
        std::string lastVisibleGUIElements;
        std::vector<std::string> additionalFields;
        bool dirty = false;

        // The section named by id (missing: every field its default); the other sections and
        // keys of the file stay as they are on writing.
        void readFromIni(const IniFile* file);
        void writeToIni(IniFile* file) const;
        // The record as the pushed object; the caller owns it.
        template <typename T>
        static ObjectValue* create(const T& data);
        // The record as one comma-separated line ending in CR LF.
        std::string calcCSVLine() const;
    };

    // Tells whether the program's window has the input focus; by default the device's answer.
    using WindowActiveQuery = std::function<bool()>;

    // Loads the file, counts the start, pushes (when sendToServer) and saves once. rpc and device
    // are not owned; rpc may be null (nothing is sent).
    AppTracker(IRPC* rpc, irr::IrrlichtDevice* device, const std::string& statisticsFile, const std::string& id,
               const std::string& appVersion, bool sendToServer, WindowActiveQuery windowActiveQuery = {});
    // Closes a running active period; a dirty record is pushed and saved once more.
    ~AppTracker() override;
    AppTracker(const AppTracker&) = delete;
    AppTracker& operator=(const AppTracker&) = delete;

    // Sends the record (only with sendToServer) and saves the file; a failed save is logged.
    virtual void pushToServerAndSave();
    virtual void startTimeTracking();
    virtual void stopTimeTracking();
    // Registers a screen under a short name: an invisible child of element notes each frame in
    // which it is drawn. A null element is ignored.
    void addGUIElementTracker(const std::string& name, irr::gui::IGUIElement* element) override;
    // Per-frame step: window activity, the screen trail and the push 60 s after the first change.
    virtual void update();
    // Grows the field list as needed; a changed value with makeDirty marks the record dirty.
    virtual void setAdditionalField(unsigned index, const std::string& value, bool makeDirty);
    // The field's text, empty past the end of the list.
    virtual const std::string& getAdditionalField(unsigned index) const;
    void setDirty();

    const AppTrackerData& getData() const { return data; }
    bool isSendingToServer() const { return sendToServer; }

    // Seconds of unsaved changes after which update pushes and saves.
    static constexpr double PUSH_INTERVAL_SECS = 60.0;

private:
    bool queryWindowActive() const;

    friend class TrackGUIElement;
    void trackerGone(TrackGUIElement* element);

    IRPC* rpc;
    irr::IrrlichtDevice* device;
    AppTrackerData data;
    std::string statisticsFile;
    IniFile file;
    std::set<TrackGUIElement*> trackers;
    TrackGUIElement* lastVisibleElement = nullptr;
    TrackGUIElement* visibleThisFrame = nullptr;
    bool windowActive = false;
    uint64_t sessionUsageTime = 0;
    uint64_t trackingStart = 0;
    double dirtySince = 0.0;
    bool sendToServer;
    WindowActiveQuery windowActiveQuery;
};

// The invisible child that tells its tracker in which frames its parent is drawn.
class TrackGUIElement : public irr::gui::IGUIElement {
public:
    TrackGUIElement(irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* parent, AppTracker* tracker,
                    const std::string& name);
    ~TrackGUIElement() override;
    void draw() override;
    const std::string& getTrackedName() const { return name; }

private:
    friend class AppTracker;
    AppTracker* tracker;
    std::string name;
};
