#include "sensors/LogFileForwarder.h"

#include <IEventReceiver.h>
#include <IGUIElement.h>
#include <IGUIEnvironment.h>
#include <IrrlichtDevice.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "common/ByteReader.h"
#include "gui/CMBox.h"
#include "core/Context.h"
#include "sensors/ISensor.h"
#include "gui/InputSystem.h"
#include "fusion/SensorData.h"
#include "core/ScreenLoop.h"
#include "sensors/SensorManager.h"
#include "core/StandardDialogs.h"
#include "common/timing.h"
#include "common/utf8.h"

namespace {

void putU32(unsigned char* out, uint32_t v) {
    out[0] = static_cast<unsigned char>(v);
    out[1] = static_cast<unsigned char>(v >> 8);
    out[2] = static_cast<unsigned char>(v >> 16);
    out[3] = static_cast<unsigned char>(v >> 24);
}

// Sequential reads with cheap forward skips: the index scan jumps over most payloads, and a
// seek on every record would throw away the stdio buffer each time.
class ChunkReader {
public:
    ChunkReader(std::FILE* file, uint64_t start, uint64_t end)
        : file(file), offset(start), end(end), buffer(std::min<uint64_t>(kBlock, left())) {}

    uint64_t tell() const { return offset; }
    uint64_t left() const { return offset < end ? end - offset : 0; }

    bool read(void* out, size_t size) {
        if (size > left()) return false;
        unsigned char* dst = static_cast<unsigned char*>(out);
        while (size > 0) {
            if (offset < bufStart || offset >= bufStart + bufLen) {
                if (!fill()) return false;
            }
            const size_t inBuf = static_cast<size_t>(bufStart + bufLen - offset);
            const size_t n = size < inBuf ? size : inBuf;
            std::memcpy(dst, buffer.data() + (offset - bufStart), n);
            dst += n;
            offset += n;
            size -= n;
        }
        return true;
    }

    bool skip(uint64_t size) {
        if (size > left()) return false;
        offset += size;
        return true;
    }

private:
    bool fill() {
        if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
        const uint64_t want64 = left() < buffer.size() ? left() : buffer.size();
        bufStart = offset;
        bufLen = std::fread(buffer.data(), 1, static_cast<size_t>(want64), file);
        return bufLen > 0;
    }

    std::FILE* file;
    uint64_t offset;
    uint64_t end;
    static constexpr uint64_t kBlock = 1 << 20;
    std::vector<unsigned char> buffer;
    uint64_t bufStart = 0;
    size_t bufLen = 0;
};

uint64_t fileSizeOf(std::FILE* file) {
    if (fseeko(file, 0, SEEK_END) != 0) return 0;
    const off_t size = ftello(file);
    return size < 0 ? 0 : static_cast<uint64_t>(size);
}

bool readU32At(std::FILE* file, uint64_t offset, uint32_t& value) {
    unsigned char b[4];
    if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0 || std::fread(b, 1, 4, file) != 4) return false;
    value = ByteReader(b, sizeof(b)).le<uint32_t>(0);
    return true;
}

constexpr uint64_t kMaxPosition = std::numeric_limits<uint32_t>::max();

}  // namespace

void scanLogRecords(std::FILE* file, uint64_t recordsStart, uint64_t recordsEnd, LogFileIndex& index) {
    index.clear();
    ChunkReader reader(file, recordsStart, recordsEnd);
    Attitude_Data attitude;
    unsigned char payload[80];
    while (reader.tell() <= kMaxPosition) {
        const uint64_t position = reader.tell();
        unsigned char header[logfile::kRecordHeaderSize];
        if (!reader.read(header, sizeof(header))) break;
        ByteReader fields(header, sizeof(header));
        const uint32_t time = fields.readLE<uint32_t>();
        const int32_t type = fields.readLE<int32_t>();
        const int32_t length = fields.readLE<int32_t>();
        index.positions.push_back(static_cast<uint32_t>(position));
        index.times.push_back(time);
        // A negative length cannot be stepped over and one past the end has no successor:
        // either way this record is the last that can be listed.
        if (length < 0 || static_cast<uint64_t>(length) > reader.left()) break;
        if (type == ISensorData::ATTITUDE && length >= static_cast<int32_t>(sizeof(payload))) {
            if (!reader.read(payload, sizeof(payload))) break;
            attitude.deserialize(payload, static_cast<int>(sizeof(payload)));
            if (attitude.resetRequest > 0) index.resets.push_back(static_cast<int32_t>(index.positions.size() - 1));
            if (!reader.skip(static_cast<uint64_t>(length) - sizeof(payload))) break;
        } else if (!reader.skip(static_cast<uint64_t>(length))) {
            break;
        }
    }
    // Relative times: modulo 2^32, so a recording across the counter's wrap keeps increasing.
    if (!index.times.empty()) {
        const uint32_t t0 = index.times.front();
        for (uint32_t& t : index.times) t -= t0;
    }
}

bool readLogIndex(std::FILE* file, uint64_t fileSize, uint32_t indexOffset, uint64_t recordsStart,
                  LogFileIndex& index) {
    index.clear();
    if (indexOffset < recordsStart || indexOffset > fileSize) return false;
    ChunkReader reader(file, indexOffset, fileSize);
    unsigned char word[4];
    if (!reader.read(word, 4)) return false;
    int64_t count = ByteReader(word, 4).le<int32_t>(0);
    if (count < 0) count = 0;
    // Each entry needs 8 bytes and the reset count 4 more: a larger count is a damaged index.
    if (static_cast<uint64_t>(count) * 8 + 4 > reader.left()) return false;
    index.times.resize(static_cast<size_t>(count));
    index.positions.resize(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        unsigned char entry[8];
        if (!reader.read(entry, 8)) return false;
        ByteReader fields(entry, sizeof(entry));
        index.times[static_cast<size_t>(i)] = fields.readLE<uint32_t>();
        index.positions[static_cast<size_t>(i)] = fields.readLE<uint32_t>();
    }
    if (!reader.read(word, 4)) return false;
    int64_t resets = ByteReader(word, 4).le<int32_t>(0);
    if (resets < 0) resets = 0;
    if (static_cast<uint64_t>(resets) * 4 > reader.left()) return false;
    index.resets.resize(static_cast<size_t>(resets));
    for (int64_t i = 0; i < resets; ++i) {
        if (!reader.read(word, 4)) return false;
        const int32_t r = ByteReader(word, 4).le<int32_t>(0);
        if (r < 0 || r >= count) return false;
        index.resets[static_cast<size_t>(i)] = r;
    }
    // Every record lies between the header and the index, in file order.
    for (size_t i = 0; i < index.positions.size(); ++i) {
        const uint64_t p = index.positions[i];
        if (p < recordsStart || p + logfile::kRecordHeaderSize > indexOffset) return false;
        if (i > 0 && p <= index.positions[i - 1]) return false;
    }
    return true;
}

void calculateLogIndex(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        std::printf("Error: Unable to open LogFile: %s\n", path.c_str());
        return;
    }
    const uint64_t fileSize = fileSizeOf(file);
    uint32_t version = 0, indexOffset = 0, typeCount = 0;
    if (!readU32At(file, 0, version)) {
        // Too short to hold even a version: nothing a replay could use.
        std::printf("Error: LogFile %s is too short.\n", path.c_str());
        std::fclose(file);
        return;
    }
    if (version > 1) {
        std::printf("Error: LogFileVersion %i not supported.\n", static_cast<int>(version));
        std::fclose(file);
        return;
    }
    if (!readU32At(file, 4, indexOffset) || indexOffset != 0) {
        if (indexOffset != 0)
            std::printf("Error: Index already calculated.\n");
        else
            std::printf("Error: LogFile %s is too short.\n", path.c_str());
        std::fclose(file);
        return;
    }
    // A type list longer than the file (or negative) would make the scan start in nowhere.
    if (!readU32At(file, 8, typeCount) || static_cast<int32_t>(typeCount) < 0 ||
        static_cast<uint64_t>(typeCount) * 4 > fileSize - logfile::kFixedHeaderSize) {
        std::printf("Error: LogFile %s has a damaged header.\n", path.c_str());
        std::fclose(file);
        return;
    }
    if (fileSize > kMaxPosition) {
        std::printf("Error: LogFile %s is too large to index.\n", path.c_str());
        std::fclose(file);
        return;
    }
    LogFileIndex index;
    scanLogRecords(file, logfile::kFixedHeaderSize + static_cast<uint64_t>(typeCount) * 4, fileSize, index);
    std::fclose(file);

    std::vector<unsigned char> block(4 + 8 * index.times.size() + 4 + 4 * index.resets.size());
    unsigned char* out = block.data();
    putU32(out, static_cast<uint32_t>(index.times.size()));
    out += 4;
    for (size_t i = 0; i < index.times.size(); ++i, out += 8) {
        putU32(out, index.times[i]);
        putU32(out + 4, index.positions[i]);
    }
    putU32(out, static_cast<uint32_t>(index.resets.size()));
    out += 4;
    for (int32_t r : index.resets) {
        putU32(out, static_cast<uint32_t>(r));
        out += 4;
    }

    file = std::fopen(path.c_str(), "r+b");
    if (!file) {
        std::printf("Error: Unable to open LogFile: %s\n", path.c_str());
        return;
    }
    // The index goes to disk before the header points at it, so an interruption leaves a file
    // that still reads as "not indexed" rather than one pointing at half an index.
    bool ok = fseeko(file, static_cast<off_t>(fileSize), SEEK_SET) == 0 &&
              std::fwrite(block.data(), 1, block.size(), file) == block.size() && std::fflush(file) == 0;
    if (ok) fsync(fileno(file));
    unsigned char offsetBytes[4];
    putU32(offsetBytes, static_cast<uint32_t>(fileSize));
    ok = ok && fseeko(file, 4, SEEK_SET) == 0 && std::fwrite(offsetBytes, 1, 4, file) == 4 && std::fflush(file) == 0;
    if (ok) fsync(fileno(file));
    if (!ok) {
        // Take back whatever part of the index reached the file.
        if (ftruncate(fileno(file), static_cast<off_t>(fileSize)) != 0) {
        }
        std::printf("Error: Unable to write the index of LogFile: %s\n", path.c_str());
    }
    std::fclose(file);
}

std::string sanitizeLogFileName(const std::string& utf8Name) {
    std::string out = utf8Name;
    for (char& c : out) {
        const bool keep =
            (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_';
        if (!keep) c = '_';
    }
    return out;
}

// ---------------------------------------------------------------------------------------------

LogFileForwarder::LogFileForwarder(const std::string& fullPath, const TypeMapping& mapping)
    : SensorForwarderBase(mapping, logfile::kDefaultForwardPeriodMs,
                          static_cast<uint32_t>(getMilliSecs()) - 2u * logfile::kDefaultForwardPeriodMs),
      path(fullPath) {
    file = std::fopen(path.c_str(), "wb");
    if (file) {
        unsigned char header[logfile::kRecorderHeaderSize];
        putU32(header, static_cast<uint32_t>(logfile::kVersion));
        putU32(header + 4, 0);
        putU32(header + 8, ISensorData::TYPE_COUNT);
        for (int t = 0; t < ISensorData::TYPE_COUNT; ++t) putU32(header + 12 + 4 * t, static_cast<uint32_t>(t));
        write(header, sizeof(header));
    } else {
        std::printf("Error: Unable to create LogFile: %s\n", path.c_str());
    }
    setPause(false);
    for (ISensor* sensor : getKnownSensors()) forward(sensor);
}

LogFileForwarder::~LogFileForwarder() {
    if (file) std::fclose(file);
    file = nullptr;
    std::printf("Writing Logfile index...");
    std::fflush(stdout);
    calculateLogIndex(path);
    std::printf("Complete\n");
}

std::string LogFileForwarder::getName() {
    std::string name = "Flight Recording: " + path;
    if (!file)
        name += " (cannot be created)";
    else if (writeFailed)
        name += " (write failed)";
    return name;
}

bool LogFileForwarder::write(const void* data, size_t size) {
    if (!file || writeFailed) return false;
    if (std::fwrite(data, 1, size, file) != size) {
        // A full disk: stop here rather than leave a record without its payload in the middle.
        writeFailed = true;
        std::printf("Error: Unable to write LogFile: %s\n", path.c_str());
        return false;
    }
    return true;
}

void LogFileForwarder::emitRecord(ISensor*, ISensorData::Type type, const void* data, int length) {
    unsigned char header[logfile::kRecordHeaderSize];
    putU32(header, static_cast<uint32_t>(getMilliSecs()));
    putU32(header + 4, static_cast<uint32_t>(type));
    putU32(header + 8, static_cast<uint32_t>(length));
    if (write(header, sizeof(header))) write(data, static_cast<size_t>(length));
}

// ---------------------------------------------------------------------------------------------

LogFileForwarderFactory::LogFileForwarderFactory(Context* context) : context(context) {}

void LogFileForwarderFactory::rebuildMapping() {
    mapping.clear();
    SensorManager* manager = context ? context->sensorManager : nullptr;
    if (!manager) return;
    for (int t = 0; t < ISensorData::TYPE_COUNT; ++t) {
        const auto type = static_cast<ISensorData::Type>(t);
        mapping[type] = manager->getDefaultSensor(type);
    }
}

std::string LogFileForwarderFactory::makeRecordingPath(const std::string& typedUtf8Name) const {
    const std::string folder = context ? context->getPath("Logs/") : std::string();
    return folder + sanitizeLogFileName(typedUtf8Name) + ".dat";
}

bool LogFileForwarderFactory::setup() {
    using namespace irr;
    rebuildMapping();
    IrrlichtDevice* device = context->getIrrlichtDevice();
    gui::IGUIEnvironment* gui = device->getGUIEnvironment();
    const std::wstring prompt = L"Please enter the new logfile name (characters: 0-9,A-Z,a-z,-,_):\n(Folder: " +
                                convertUtf8ToWString(context->getPath("Logs/")) + L")";
    gui::IGUIElement* dialog = addInputDialog(gui, L"", prompt.c_str(), L"Logfile", true, true, 1000, 1001, 1002);
    gui::IGUIElement* edit = dialog->getElementFromId(1000, true);
    if (edit) edit->setID(-6);

    bool accepted = false;
    bool done = false;
    ScreenLoopOptions loop;
    loop.clearColour = video::SColor(255, 127, 127, 127);
    loop.keepRunning = [&] { return !done; };
    loop.sensors = ScreenLoopOptions::SENSORS_BEFORE_EVENTS;
    loop.events = ModalEvents::AllQueued;
    loop.onEvent = [&](const SEvent& event) {
        if (event.EventType != EET_GUI_EVENT) return;
        const gui::EGUI_EVENT_TYPE kind = event.GUIEvent.EventType;
        const int id = event.GUIEvent.Caller ? event.GUIEvent.Caller->getID() : 0;
        if (kind == gui::EGET_EDITBOX_ENTER || (kind == gui::EGET_BUTTON_CLICKED && id == 1001)) {
            accepted = true;
            done = true;
        } else if (kind == gui::EGET_BUTTON_CLICKED && id == 1002) {
            done = true;
        }
    };
    loop.stopAfterEvents = true;
    // A screen change ends the dialog unanswered.
    loop.onFrameWork = [](int screenChange) { return screenChange != 0; };
    loop.renderBeforeGUI = true;
    loop.textInput = true;
    runScreenLoop(context, loop);

    if (!accepted) {
        dialog->remove();
        return false;
    }
    const std::string typed = edit ? convertWStringToUtf8String(edit->getText()) : std::string();
    dialog->remove();
    const std::string candidate = makeRecordingPath(typed);
    // Find out now whether the file can be made: a recorder that cannot write must not be listed
    // as recording. Opening for append neither truncates an existing file nor leaves garbage.
    std::FILE* probe = std::fopen(candidate.c_str(), "ab");
    if (!probe) {
        const std::wstring text = L"The recording cannot be created:\n" + convertUtf8ToWString(candidate);
        new CMBox(device, text, 0.75f, 0.75f, L"Ok", nullptr);
        return false;
    }
    std::fclose(probe);
    recordingPath = candidate;
    return true;
}

ISensorForwarder* LogFileForwarderFactory::Create() {
    return new LogFileForwarder(recordingPath, mapping);
}
