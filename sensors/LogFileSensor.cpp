#include "sensors/LogFileSensor.h"

#include <IFileList.h>
#include <IFileSystem.h>
#include <IrrlichtDevice.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "fusion/Attitude_Data.h"
#include "common/ByteReader.h"
#include "gui/CMBox.h"
#include "core/Context.h"
#include "core/IniEditor.h"
#include "common/IniFile.h"
#include "core/ScreenLoop.h"
#include "sensors/SensorManager.h"
#include "common/StringHelpers.h"
#include "common/UnicodeCfgParser.h"
#include "common/timing.h"
#include "common/utf8.h"

namespace {

bool validType(int t) {
    return t >= 0 && t < ISensorData::TYPE_COUNT;
}

int64_t signedDiff(uint32_t a, uint32_t b) {
    return static_cast<int64_t>(static_cast<int32_t>(a - b));
}

// Whether the header points at an index. A recording that has one is not handed to the indexer,
// which would only report that it is indexed already.
bool headerNamesAnIndex(const std::string& path) {
    std::FILE* probe = std::fopen(path.c_str(), "rb");
    if (!probe) return false;
    unsigned char head[8];
    const bool named = std::fread(head, 1, sizeof(head), probe) == sizeof(head) && ByteReader(head, 8).le<uint32_t>(4) != 0;
    std::fclose(probe);
    return named;
}

// The path, once a recording there that has no index yet has been indexed on disk. Only a
// regular file is a recording: opening a pipe would wait for a writer.
const std::string& indexedOnDisk(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return path;
    if (!headerNamesAnIndex(path)) calculateLogIndex(path);
    return path;
}

}  // namespace

LogFileSensor::LogFileSensor(LogFileSensorFactory* factory, const std::string& fullPath, SensorManager* manager,
                             ISensor::WarningLevel level)
    : path(fullPath),
      recording(indexedOnDisk(path)),
      index(recording.getIndex()),
      manager(manager),
      factory(factory),
      level(level),
      problems("Replay", manager) {
    // Instruments that just stand still would not tell the pilot that nothing is replayed.
    if (path.empty() || path.back() == '/')
        problems.add("No recording is chosen.");
    else if (!recording.isOpen())
        problems.add("The recording " + path + " cannot be opened (" + std::strerror(recording.getOpenError()) + ").");
    else if (index.times.empty())
        problems.add("The recording " + path + " holds no flight data.");

    if (recording.hasHeaderTypes()) {
        supported = recording.getHeaderTypes();
    } else {
        for (int t = 0; t < ISensorData::TYPE_COUNT; ++t) supported.push_back(static_cast<ISensorData::Type>(t));
    }
    for (ISensorData::Type type : supported) {
        ISensorData* record = manager ? manager->createSensorData(type) : nullptr;
        if (record) records[type] = record;
    }

    previousStamp = static_cast<uint32_t>(getMilliSecs());
    now = getSecs();
    read();
    std::fill(std::begin(updated), std::end(updated), false);
    if (manager) manager->registerSeekableSensor(this);
}

LogFileSensor::~LogFileSensor() {
    for (auto& entry : records) delete entry.second;
}

bool LogFileSensor::lastTimeUpdated(ISensorData::Type type) {
    return validType(type) && updated[type];
}

bool LogFileSensor::isDataTypeSupported(ISensorData::Type type) {
    if (!validType(type)) return false;
    if (now - lastReadTime[type] > kPresentSecs) return false;
    return std::find(supported.begin(), supported.end(), type) != supported.end();
}

bool LogFileSensor::hasCurrentData(ISensorData::Type type) {
    return recording.isOpen() && validType(type) && everRead[type] && getData(type) != nullptr;
}

ISensorData* LogFileSensor::getData(ISensorData::Type type) {
    if (!isDataTypeSupported(type)) return nullptr;
    auto it = records.find(type);
    return it == records.end() ? nullptr : it->second;
}

std::string LogFileSensor::getSensorDetails() {
    return problems.empty() ? "-" : problems.getText();
}

bool LogFileSensor::OnCalibrate() {
    if (manager) manager->showPlaybackGUI();
    return true;
}

float LogFileSensor::getPlayPosition() {
    const uint32_t length = getRecordingLength();
    if (index.times.empty() || length == 0) return 0.0f;
    return static_cast<float>(playPosition) / static_cast<float>(length);
}

bool LogFileSensor::hasEnded() {
    const uint32_t length = getRecordingLength();
    const bool loop = manager ? manager->getPlaybackLoop() : true;
    return !loop && length > 0 && playPosition >= length;
}

void LogFileSensor::applyEndRule(uint64_t position) {
    const uint64_t length = getRecordingLength();
    if (length == 0) {
        playPosition = 0;
        return;
    }
    if (position > length) {
        const bool loop = manager ? manager->getPlaybackLoop() : true;
        // Subtracting the length while above it, in one step.
        position = loop ? (position - 1) % length + 1 : length;
    }
    playPosition = static_cast<uint32_t>(position);
}

void LogFileSensor::setPlayPosition(float fraction) {
    if (index.times.empty()) return;
    if (!(fraction > 0.0f)) fraction = 0.0f;  // NaN and negatives: the start
    const double target = static_cast<double>(getRecordingLength()) * static_cast<double>(fraction);
    applyEndRule(target >= 1.8e19 ? UINT64_MAX : static_cast<uint64_t>(target));
}

bool LogFileSensor::Update() {
    if (!messageShown) {
        messageShown = true;
        irr::IrrlichtDevice* device = manager ? manager->getIrrlichtDevice() : nullptr;
        if (device)
            new CMBox(device, L"A logfile is in use.\nThe visualizations do NOT represent the actual situation.", 0.75f,
                      0.75f, L"Ok", nullptr);
    }
    now = getSecs();
    if (index.times.empty()) return false;
    std::fill(std::begin(updated), std::end(updated), false);
    if (!recording.isOpen()) return false;

    const uint32_t m = static_cast<uint32_t>(getMilliSecs());
    const SensorManager::PLAYBACK_STATE state = manager ? manager->getPlaybackState() : SensorManager::PLAYBACK_PLAYING;
    if (state == SensorManager::PLAYBACK_PLAYING) {
        const uint32_t elapsed = m - previousStamp;
        const float speed = manager ? manager->getPlaybackSpeed() : 1.0f;
        const float advance = static_cast<float>(elapsed) * speed;
        // Speeds of 0 or below (and NaN) hold the position; the product is clamped so the
        // conversion stays defined.
        uint64_t step = 0;
        if (advance > 0.0f) step = advance >= 4294967295.0f ? 4294967295u : static_cast<uint64_t>(advance);
        applyEndRule(static_cast<uint64_t>(playPosition) + step);
        // Slowed down, the records come further apart in real time: presence counts recording
        // time then, so a slow replay keeps its types as a paused one does.
        if (speed < 1.0f) {
            const double held = static_cast<double>(elapsed) / 1000.0 * (1.0 - std::max(0.0f, speed));
            for (double& t : lastReadTime)
                if (now - t < kPresentSecs) t += held;
        }
    } else if (state == SensorManager::PLAYBACK_STOPPED) {
        playPosition = 0;
    }
    if (state != SensorManager::PLAYBACK_PLAYING) {
        for (double& t : lastReadTime)
            if (now - t < kPresentSecs) t = now;
    }
    previousStamp = m;

    const int last = static_cast<int>(index.times.size()) - 1;
    const int n = std::min(std::max(nextRecord, 0), last);
    const uint32_t h = index.times[static_cast<size_t>(n)];
    const uint32_t g = index.times[static_cast<size_t>(n < last ? n + 1 : n)];
    if (std::llabs(signedDiff(playPosition, h)) <= std::llabs(signedDiff(h, g))) return false;

    int r = interpolationSearch(playPosition);
    while (r > 0 && index.times[static_cast<size_t>(r - 1)] == index.times[static_cast<size_t>(r)]) --r;
    nextRecord = r;
    return read();
}

int LogFileSensor::guess(uint32_t p, int l, int e) const {
    if (l == e) return l;
    const float tl = static_cast<float>(index.times[static_cast<size_t>(l)]);
    const float te = static_cast<float>(index.times[static_cast<size_t>(e)]);
    if (te == tl) return l;
    float t = (static_cast<float>(p) - tl) / (te - tl) * static_cast<float>(e - l);
    // The guess stays inside the bracket (and the conversions defined) whatever the times.
    if (!(t > 0.0f)) t = 0.0f;
    if (t > static_cast<float>(e - l)) t = static_cast<float>(e - l);
    return l + static_cast<int>(t + 0.5f);
}

int LogFileSensor::interpolationSearch(uint32_t p) const {
    const int last = static_cast<int>(index.times.size()) - 1;
    const int n = std::min(std::max(nextRecord, 0), last);
    int l, e;
    if (p < index.times[static_cast<size_t>(n)]) {
        l = 0;
        e = n;
    } else {
        l = n;
        e = last;
    }
    int m = guess(p, l, e);
    // Each pass narrows the bracket or ends; the bound only guards against damaged indexes.
    for (int pass = 0; pass < 2 * (last + 2); ++pass) {
        if (p > index.times[static_cast<size_t>(m)])
            l = m;
        else
            e = m;
        if (l == e) return e;
        const int i = guess(p, l, e);
        if (i == m) return m;
        m = i;
    }
    return m;
}

bool LogFileSensor::readOne(int record) {
    ISensorData::Type type;
    if (!recording.readRecord(record, type, payload)) return false;
    auto it = records.find(type);
    if (it == records.end()) return false;
    it->second->deserialize(payload.data(), static_cast<int>(payload.size()));
    lastReadTime[type] = now;
    updated[type] = true;
    everRead[type] = true;
    return true;
}

bool LogFileSensor::read() {
    if (index.times.empty() || !recording.isOpen() || nextRecord == lastReadRecord) return false;
    const int count = static_cast<int>(index.times.size());
    if (nextRecord < 0 || nextRecord >= count) nextRecord = 0;
    const int previousLastRead = lastReadRecord;

    if (!index.resets.empty() && lastReadRecord >= 0) {
        const uint64_t b = index.times[static_cast<size_t>(lastReadRecord)];
        const uint64_t total = static_cast<uint64_t>(getRecordingLength()) + 1;
        const int entries = static_cast<int>(index.resets.size());
        const int candidate = entries == 1 ? 0 : (resetCursor + 1) % entries;
        const int c = index.resets[static_cast<size_t>(candidate)];
        auto distance = [&](uint64_t x) { return x >= b ? x - b : total - b + x; };
        const uint64_t d = index.times[static_cast<size_t>(c)];
        const uint64_t toReset = distance(d);
        if (toReset != 0 && toReset <= distance(index.times[static_cast<size_t>(nextRecord)])) {
            resetCursor = candidate;
            nextRecord = c;
            // Times that go backwards (a damaged recording) could put a reset past the end.
            applyEndRule(d);
        }
    }

    // A frame longer than the gap between groups steps over groups. A type recorded less often
    // than the frames come (the fix once a second, against the attitude's 50 times) would then
    // hardly ever be read and vanish from the consumers: so the records passed over within
    // the presence time are read first, in order, and each type ends on its latest record.
    // (A jump of the play position further than that reads only the group it lands on.)
    if (lastReadRecord >= 0 && nextRecord > lastReadRecord + 1 &&
        index.times[static_cast<size_t>(nextRecord)] - index.times[static_cast<size_t>(lastReadRecord)] <=
            static_cast<uint32_t>(kPresentSecs * 1000.0)) {
        for (int k = lastReadRecord + 1; k < nextRecord; ++k) readOne(k);
    }

    if (!readOne(nextRecord)) return false;
    lastReadRecord = nextRecord;
    // The rest of the group written by one forward.
    while (nextRecord + 1 < count &&
           index.times[static_cast<size_t>(nextRecord + 1)] == index.times[static_cast<size_t>(lastReadRecord)]) {
        ++nextRecord;
        readOne(nextRecord);
        lastReadRecord = nextRecord;
    }

    if (nextRecord < previousLastRead) {
        // Back at the start (looping, or moved back): consumers restart their attitude.
        nextRecord = 0;
        lastReadRecord = 0;
        auto it = records.find(ISensorData::ATTITUDE);
        if (it != records.end())
            static_cast<Attitude_Data*>(it->second)->resetRequest = Attitude_Data::RESET_TO_UNIT_MATRICES;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

bool isLogFile(irr::io::IFileList* list, unsigned int index) {
    if (!list || index >= list->getFileCount() || list->isDirectory(index)) return false;
    const std::string fileName = list->getFileName(index).c_str();
    if (fileName.size() < 4) return false;
    return convertStringToUpper(fileName.substr(fileName.size() - 4)) == ".DAT";
}

bool isPlainRecordingName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

const char* const LogFileSensorFactory::name = "LogFile";

LogFileSensorFactory::LogFileSensorFactory(Context* context, SensorManager* manager, std::string recordingsFolder)
    : context(context), manager(manager), folderOverride(std::move(recordingsFolder)) {
    for (int t = 0; t < ISensorData::TYPE_COUNT; ++t) supportedTypes.push_back(static_cast<ISensorData::Type>(t));
    buildForm();
}

LogFileSensorFactory::~LogFileSensorFactory() {
    delete form;
}

std::string LogFileSensorFactory::recordingsFolder() const {
    if (!folderOverride.empty()) return folderOverride;
    return context ? context->getPath("Logs/") : std::string();
}

std::vector<std::string> LogFileSensorFactory::listRecordings() const {
    std::vector<std::string> names;
    irr::IrrlichtDevice* device = context ? context->getIrrlichtDevice() : nullptr;
    if (!device) return names;
    irr::io::IFileSystem* fs = device->getFileSystem();
    const irr::io::path previous = fs->getWorkingDirectory();
    if (!fs->changeWorkingDirectoryTo(recordingsFolder().c_str())) return names;
    irr::io::IFileList* list = fs->createFileList();
    fs->changeWorkingDirectoryTo(previous);
    if (!list) return names;
    // The parent entry is a folder, so the test below leaves it out with every other folder.
    for (unsigned i = 0; i < list->getFileCount(); ++i)
        if (isLogFile(list, i)) names.push_back(list->getFileName(i).c_str());
    list->drop();
    return names;
}

std::wstring LogFileSensorFactory::makeFormSpec(const std::vector<std::string>& recordingNames,
                                                const std::string& folder) {
    std::wstring spec = L"fileName,Choose LogFile: ,";
    for (size_t i = 0; i < recordingNames.size(); ++i) {
        if (i > 0) spec += L"\\;";
        spec += escapeForUnicodeCfgParser(convertUtf8ToWString(recordingNames[i]));
    }
    spec += L",ONE_OF;";
    spec += L"level,Warning level indication: ,WRONG\\;MAYBE_WRONG\\;GOOD,ONE_OF;";
    spec += L"folder,Folder: ," + escapeForUnicodeCfgParser(convertUtf8ToWString(folder)) + L",NOT_EDITABLE;";
    return spec;
}

void LogFileSensorFactory::buildForm() {
    delete form;
    form = nullptr;
    if (!context || !context->getIrrlichtDevice()) return;
    form = new IniEditor(context, "", makeFormSpec(listRecordings(), recordingsFolder()), "Forwarding.hti");
}

void LogFileSensorFactory::OnScreenChanged() {
    // The form is in use by setup's loop: rebuilding it there would pull it from under the loop.
    if (inSetup) {
        rebuildPending = true;
        return;
    }
    buildForm();
}

void LogFileSensorFactory::loadSetupFromIni(IniFile* ini, std::string section) {
    const std::string folder = recordingsFolder();
    const std::string fileName = ini->get(section, "fileName");
    if (fileName.empty() || isPlainRecordingName(fileName)) {
        path = folder + fileName;
    } else {
        // A name from the settings never leads out of the recordings folder.
        std::printf("ERROR: Recording name %s is not a plain file name.\n", fileName.c_str());
        path = folder;
    }
    const std::string levelText = ini->get(section, "level");
    level = levelText == "GOOD" ? ISensor::GOOD : levelText == "MAYBE_WRONG" ? ISensor::MAYBE_WRONG : ISensor::WRONG;
    // Asked of the folder, not by opening: a pipe would hold the open until a writer came.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) std::printf("ERROR: File %s does not exist.\n", path.c_str());
}

bool LogFileSensorFactory::setup(IniFile* ini, std::string section) {
    using namespace irr;
    if (!form || !context) return false;
    inSetup = true;
    form->setSection(section);
    form->edit(ini);
    ScreenLoopOptions loop;
    loop.clearColour = video::SColor(255, 128, 128, 128);
    loop.deviceFirst = true;
    loop.keepRunning = [this] { return form->isVisible(); };
    loop.events = ModalEvents::AllQueued;
    loop.eventsToScreen = true;
    loop.onEvent = [this](const SEvent& event) { form->processEvent(event); };
    loop.onFrameWork = [this](int screenChange) {
        if (screenChange != 0) form->cancelEdit();
        return false;
    };
    runScreenLoop(context, loop);
    const bool ok = form->lastSuccess() && !ini->get(section, "fileName").empty();
    inSetup = false;
    if (rebuildPending) {
        rebuildPending = false;
        buildForm();
    }
    return ok;
}

ISensor* LogFileSensorFactory::Create() {
    SensorManager* sensors = manager ? manager : context ? context->sensorManager : nullptr;
    return new LogFileSensor(this, path, sensors, level);
}
