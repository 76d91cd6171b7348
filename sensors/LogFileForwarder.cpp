#include "sensors/LogFileForwarder.h"

#include <IEventReceiver.h>
#include <IGUIElement.h>
#include <IGUIEnvironment.h>
#include <IrrlichtDevice.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "common/ByteReader.h"
#include "gui/CMBox.h"
#include "core/Context.h"
#include "sensors/ISensor.h"
#include "gui/InputSystem.h"
#include "fusion/Attitude_Data.h"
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

// Sequential reads of a stored index in blocks, so its entries are not read through a seek each.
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

// The records of a recording, read in large blocks with pread (no stdio buffer, no seek per
// record). A record header or attitude payload that straddles a block's end starts the next block.
class RecordBlocks {
public:
    RecordBlocks(std::FILE* file, uint64_t start, uint64_t end)
        : file(file), fd(fileno(file)), end(end), buffer(std::min<uint64_t>(kBlock, start < end ? end - start : 0)) {}

    // The size bytes at offset, or nullptr when the file (up to end) does not hold them all.
    const unsigned char* at(uint64_t offset, size_t size) {
        // Offsets stay below 2^33 and sizes are small: the sum cannot overflow.
        if (offset >= bufStart && offset + size <= bufStart + bufLen) return buffer.data() + (offset - bufStart);
        if (offset > end || size > end - offset || size > buffer.size() || !fill(offset) || size > bufLen)
            return nullptr;
        return buffer.data();
    }

private:
    bool fill(uint64_t offset) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(buffer.size(), end - offset));
        bufStart = offset;
        bufLen = 0;
        if (fd < 0) {
            // A stream without a descriptor: the stdio way.
            if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
            bufLen = std::fread(buffer.data(), 1, want, file);
            return bufLen > 0;
        }
        while (bufLen < want) {
            const ssize_t got = pread(fd, buffer.data() + bufLen, want - bufLen, static_cast<off_t>(offset + bufLen));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            bufLen += static_cast<size_t>(got);
        }
        return bufLen > 0;
    }

    // Small enough to stay in the second-level cache between the copy and the scan.
    static constexpr uint64_t kBlock = 256 << 10;
    std::FILE* file;
    int fd;
    uint64_t end;
    std::vector<unsigned char> buffer;
    uint64_t bufStart = 0;
    size_t bufLen = 0;
};

// Walks the records between recordsStart and recordsEnd, handing each listed record to
// sink.record(position, time) (false stops the walk) and calling sink.reset() after the record
// when it is an attitude record that requests a reset. The rules of scanLogRecords apply.
template <typename Sink>
void walkLogRecords(std::FILE* file, uint64_t recordsStart, uint64_t recordsEnd, Sink& sink) {
    RecordBlocks blocks(file, recordsStart, recordsEnd);
    uint64_t position = recordsStart;
    while (position <= kMaxPosition) {
        const unsigned char* header = blocks.at(position, logfile::kRecordHeaderSize);
        if (!header) break;
        ByteReader fields(header, logfile::kRecordHeaderSize);
        const uint32_t time = fields.le<uint32_t>(0);
        const int32_t type = fields.le<int32_t>(4);
        const int32_t length = fields.le<int32_t>(8);
        if (!sink.record(static_cast<uint32_t>(position), time)) return;
        // A negative length cannot be stepped over and one past the end has no successor:
        // either way this record is the last that can be listed.
        const uint64_t payload = position + logfile::kRecordHeaderSize;
        if (length < 0 || static_cast<uint64_t>(length) > recordsEnd - payload) break;
        if (type == ISensorData::ATTITUDE && length >= Attitude_Data::kSerializedLength) {
            const unsigned char* bytes = blocks.at(payload, Attitude_Data::kSerializedLength);
            if (!bytes) break;
            if (Attitude_Data::serializedResetRequest(bytes) > 0) sink.reset();
        }
        position = payload + static_cast<uint64_t>(length);
    }
}

// Times relative to the first record: modulo 2^32, so a recording across the counter's wrap keeps
// increasing.
struct IndexInMemory {
    LogFileIndex& index;
    uint64_t recordsStart;
    uint64_t recordsEnd;
    uint32_t firstTime = 0;

    bool record(uint32_t position, uint32_t time) {
        if (index.times.empty()) firstTime = time;
        if (index.times.size() == kSample) makeRoom(position);
        index.times.push_back(time - firstTime);
        index.positions.push_back(position);
        return true;
    }

    // Growing the lists of a long recording entry by entry copies and touches them several times
    // over; after the first records, room for as many as their spacing suggests (at most what
    // the bytes could hold).
    void makeRoom(uint32_t position) {
        const uint64_t walked = position - recordsStart;
        const uint64_t most = (recordsEnd - recordsStart) / logfile::kRecordHeaderSize + 1;
        const uint64_t expected = kSample * (recordsEnd - recordsStart) / walked;
        const size_t room = static_cast<size_t>(std::min(expected + expected / 8 + 1, most));
        index.times.reserve(room);
        index.positions.reserve(room);
    }
    static constexpr size_t kSample = 4096;

    void reset() { index.resets.push_back(static_cast<int32_t>(index.positions.size() - 1)); }
};

// Writes the index behind the records while they are walked: the entries through a buffer at
// indexOffset + 4, the record count in front of them and the reset list behind them at the end.
// The kernel is asked to start writing the entries out as they come, so the final fsync waits
// only for the last part instead of the whole index.
class IndexOnDisk {
public:
    IndexOnDisk(int fd, uint64_t indexOffset)
        : fd(fd), indexOffset(indexOffset), next(indexOffset + 4), written(next), buffer(kBuffer) {}

    bool record(uint32_t position, uint32_t time) {
        if (count == 0) firstTime = time;
        if (used + 8 > buffer.size()) flush();
        putU32(buffer.data() + used, time - firstTime);
        putU32(buffer.data() + used + 4, position);
        used += 8;
        ++count;
        return ok;
    }
    void reset() { resets.push_back(count - 1); }

    // The reset list and the record count; true when every byte was written.
    bool finish() {
        put(static_cast<uint32_t>(resets.size()));
        for (uint32_t r : resets) put(r);
        flush();
        unsigned char countBytes[4];
        putU32(countBytes, count);
        return ok && writeAll(countBytes, 4, indexOffset);
    }

private:
    void put(uint32_t v) {
        if (used + 4 > buffer.size()) flush();
        putU32(buffer.data() + used, v);
        used += 4;
    }

    void flush() {
        if (used == 0 || !ok) return;
        ok = writeAll(buffer.data(), used, next);
        next += used;
        used = 0;
        if (ok && next - written >= kWriteOutStep) {
            sync_file_range(fd, static_cast<off_t>(written), static_cast<off_t>(next - written), SYNC_FILE_RANGE_WRITE);
            written = next;
        }
    }

    bool writeAll(const unsigned char* data, size_t size, uint64_t at) {
        while (size > 0) {
            const ssize_t put = pwrite(fd, data, size, static_cast<off_t>(at));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return false;
            data += put;
            size -= static_cast<size_t>(put);
            at += static_cast<uint64_t>(put);
        }
        return true;
    }

    // A small buffer (fresh pages are costly on some machines), handed to the kernel for writing
    // out every few megabytes.
    static constexpr size_t kBuffer = 256 << 10;
    static constexpr uint64_t kWriteOutStep = 4 << 20;
    int fd;
    uint64_t indexOffset;
    uint64_t next;
    uint64_t written;  // where the last request to write out ended
    std::vector<unsigned char> buffer;
    size_t used = 0;
    std::vector<uint32_t> resets;  // record numbers
    uint32_t count = 0;
    uint32_t firstTime = 0;
    bool ok = true;
};

}  // namespace

void scanLogRecords(std::FILE* file, uint64_t recordsStart, uint64_t recordsEnd, LogFileIndex& index) {
    index.clear();
    IndexInMemory sink{index, recordsStart, recordsEnd};
    walkLogRecords(file, recordsStart, recordsEnd, sink);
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
    const uint64_t recordsStart = logfile::kFixedHeaderSize + static_cast<uint64_t>(typeCount) * 4;
    std::fclose(file);

    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    file = fd < 0 ? nullptr : fdopen(fd, "r+b");
    if (!file) {
        if (fd >= 0) close(fd);
        std::printf("Error: Unable to open LogFile: %s\n", path.c_str());
        return;
    }
    // The index goes to disk before the header points at it, so an interruption leaves a file
    // that still reads as "not indexed" rather than one pointing at half an index: one fsync for
    // the whole index (written in large buffers while the records were read), one for the header.
    IndexOnDisk index(fd, fileSize);
    walkLogRecords(file, recordsStart, fileSize, index);
    bool ok = index.finish();
    if (ok) fsync(fd);
    unsigned char offsetBytes[4];
    putU32(offsetBytes, static_cast<uint32_t>(fileSize));
    ok = ok && pwrite(fd, offsetBytes, 4, 4) == 4;
    if (ok) fsync(fd);
    if (!ok) {
        // Take back whatever part of the index reached the file.
        if (ftruncate(fd, static_cast<off_t>(fileSize)) != 0) {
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
