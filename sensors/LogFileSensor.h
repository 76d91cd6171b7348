#pragma once
// Replays a flight recording (see LogFileForwarder.h for the layout) as a sensor. A play position
// in recording time follows the sensor manager's playback state, speed and loop flag; whenever it
// has moved past the gap to the next record, the record at (or near) it is read together with
// every record of the same time. Records in between are skipped, except attitude records that
// carry a reset request, which replay never passes. A type counts as present while its last
// record is younger than 5 s of real time.
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "fusion/ISensor.h"
#include "sensors/ISensorFactory.h"
#include "sensors/LogFileForwarder.h"
#include "sensors/RecordingFile.h"
#include "sensors/SensorProblems.h"

class Context;
class IniEditor;
class SensorManager;
class LogFileSensorFactory;

namespace irr {
namespace io {
class IFileList;
}
}  // namespace irr

class LogFileSensor : public ISeekableSensor {
public:
    // Indexes a recording that has no index yet, reads the index and the first record group, and
    // registers with the manager as a seekable sensor. factory may be null.
    LogFileSensor(LogFileSensorFactory* factory, const std::string& fullPath, SensorManager* manager,
                  ISensor::WarningLevel level);
    ~LogFileSensor() override;
    LogFileSensor(const LogFileSensor&) = delete;
    LogFileSensor& operator=(const LogFileSensor&) = delete;

    std::string getName() override { return "LogFile: " + path; }
    bool Update() override;
    bool lastTimeUpdated(ISensorData::Type type) override;
    ISensorData* getData(ISensorData::Type type) override;
    bool isDataTypeSupported(ISensorData::Type type) override;
    std::vector<ISensorData::Type> getSupportedDataTypes() override { return supported; }
    // The level the replay is set to show, while the type is current.
    WarningLevel getWarning(ISensorData::Type type) override { return levelWhileCurrent(type, level); }
    // A type read from the open recording and still present. A replay never falls silent:
    // paused, slowed or looping it keeps its types.
    bool hasCurrentData(ISensorData::Type type) override;
    bool OnCalibrate() override;
    const wchar_t* getCalibLabelOverride() const override { return L"Playback"; }
    bool isUsableForAutomaticLogging() const override { return false; }
    // "-" while the recording replays; otherwise why it cannot (missing, unreadable, empty).
    std::string getSensorDetails() override;

    float getPlayPosition() override;
    void setPlayPosition(float fraction) override;
    // At the last record's time with the loop off: nothing more is read until a seek.
    bool hasEnded() override;

    // For tests and the playback window: records in the index, recording length (relative time
    // of the last record, ms), play position (ms).
    int getRecordCount() const { return static_cast<int>(index.times.size()); }
    uint32_t getRecordingLength() const { return index.times.empty() ? 0 : index.times.back(); }
    uint32_t getPlayPositionMs() const { return playPosition; }
    LogFileSensorFactory* getFactory() const { return factory; }
    // Empty while the recording can be replayed; otherwise why it cannot, as the pilot is told.
    const SensorProblems& getProblems() const { return problems; }

    // Payloads above this size are treated as damage, not allocated.
    static constexpr int32_t kMaxPayload = RecordingFile::kMaxPayload;
    // How long a replayed type stays present after its last record was read, seconds (of
    // recording time at normal speed): a recorded record stands for the present that long.
    static constexpr double kPresentSecs = 5.0;

private:
    bool read();
    // Reads record k into its type's record; false when it cannot be delivered.
    bool readOne(int k);
    void applyEndRule(uint64_t position);
    int interpolationSearch(uint32_t p) const;
    int guess(uint32_t p, int l, int e) const;

    std::string path;
    RecordingFile recording;
    const LogFileIndex& index;
    // The payload of the record being read; kept, so that replaying allocates nothing per record.
    std::vector<unsigned char> payload;

    uint32_t playPosition = 0;
    uint32_t previousStamp = 0;
    int nextRecord = 0;
    int lastReadRecord = -1;
    int resetCursor = 0;

    std::vector<ISensorData::Type> supported;
    std::map<ISensorData::Type, ISensorData*> records;
    bool updated[ISensorData::TYPE_COUNT] = {};
    bool everRead[ISensorData::TYPE_COUNT] = {};
    double lastReadTime[ISensorData::TYPE_COUNT] = {};
    double now = 0.0;

    SensorManager* manager;
    LogFileSensorFactory* factory;
    WarningLevel level;
    bool messageShown = false;
    // Why the recording cannot be replayed, said once in a message and kept for the details.
    SensorProblems problems;
};

// True when the entry is a file whose name ends in ".dat" in any letter case.
bool isLogFile(irr::io::IFileList* list, unsigned int index);

// Accepts a recording name from the settings only when it stays inside the recordings folder:
// not empty, no separator, not "." or "..".
bool isPlainRecordingName(const std::string& name);

class LogFileSensorFactory : public ISensorFactory {
public:
    static const char* const name;

    // Without a context (tests) the sensor manager and the recordings folder (ending in '/') are
    // given here; with one they default to the context's manager and its "Logs/" folder.
    explicit LogFileSensorFactory(Context* context, SensorManager* manager = nullptr,
                                  std::string recordingsFolder = "");
    ~LogFileSensorFactory() override;
    LogFileSensorFactory(const LogFileSensorFactory&) = delete;
    LogFileSensorFactory& operator=(const LogFileSensorFactory&) = delete;

    void OnScreenChanged() override;
    void loadSetupFromIni(IniFile* ini, std::string section) override;
    bool setup(IniFile* ini, std::string section) override;
    ISensor* Create() override;
    std::string getName() override { return name; }
    std::vector<ISensorData::Type> getSupportedDataTypes() override { return supportedTypes; }
    bool isDataTypeSupported(ISensorData::Type) override { return true; }

    const std::string& getPath() const { return path; }
    ISensor::WarningLevel getLevel() const { return level; }
    // The settings form's description for the recordings of the list.
    static std::wstring makeFormSpec(const std::vector<std::string>& recordingNames, const std::string& folder);

private:
    void buildForm();
    std::vector<std::string> listRecordings() const;
    std::string recordingsFolder() const;

    Context* context;
    SensorManager* manager;
    std::string folderOverride;
    std::string path;
    std::vector<ISensorData::Type> supportedTypes;
    ISensor::WarningLevel level = ISensor::WRONG;
    IniEditor* form = nullptr;
    // A screen change during setup rebuilds the form only after the form's loop has ended.
    bool inSetup = false;
    bool rebuildPending = false;
};
