#include "sensors/RecordingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/ByteReader.h"

namespace {

bool isRecordedTypeNumber(int32_t t) {
    return t >= 0 && t < ISensorData::TYPE_COUNT;
}

// The recorder's clock only goes forward (modulo 2^32); a record dated before the one in front of
// it is damage.
bool notBefore(uint32_t time, uint32_t previous) {
    return time - previous < 0x80000000u;
}

// Records that follow one another whole, with their times in order, where the listing takes up
// again after damage: a few, so that stray bytes are not taken for records (one header's worth
// of a payload read as a record of no length now and then).
constexpr int kChainRecords = 4;
// A record found again after damage is recorded within this time of the last one before it.
constexpr uint32_t kChainWithinMs = 3600u * 1000u;

}  // namespace

RecordingFile::RecordingFile(const std::string& fullPath) : path(fullPath) {
    // Without O_NONBLOCK a pipe would stop the open until a writer comes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        openError = errno;
        return;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        openError = S_ISDIR(info.st_mode) ? EISDIR : ENODEV;
        ::close(fd);
        return;
    }
    file = ::fdopen(fd, "rb");
    if (!file) {
        openError = errno;
        ::close(fd);
        return;
    }
    unsigned char fixed[logfile::kFixedHeaderSize];
    const size_t got = std::fread(fixed, 1, sizeof(fixed), file);
    const off_t end = fseeko(file, 0, SEEK_END) == 0 ? ftello(file) : -1;
    const uint64_t fileSize = end < 0 ? 0 : static_cast<uint64_t>(end);
    if (got != sizeof(fixed)) return;
    ByteReader fields(fixed, sizeof(fixed));
    const uint32_t version = fields.readLE<uint32_t>();
    const uint32_t indexOffset = fields.readLE<uint32_t>();
    const int32_t typeCount = fields.readLE<int32_t>();
    const bool headerSound = version <= 1 && typeCount >= 0 &&
                             static_cast<uint64_t>(typeCount) * 4 + logfile::kFixedHeaderSize <= fileSize;
    const uint64_t recordsStart = logfile::kFixedHeaderSize + (headerSound ? static_cast<uint64_t>(typeCount) * 4 : 0);
    if (indexOffset > 0) {
        recordsEnd = indexOffset;
        if (!readLogIndex(file, fileSize, indexOffset, recordsStart, index) && headerSound) {
            // A damaged index (cut off, counts that do not fit): the records are listed again, in
            // memory only, up to where the index claims to start.
            indexDamaged = true;
            listRecords(recordsStart, std::min<uint64_t>(indexOffset, fileSize));
        }
    } else if (headerSound) {
        // No index (a recording that could not be indexed, or one still being written): an index
        // built in memory instead of nothing. The listing ends at an index left behind by an
        // indexing whose header update was lost.
        listRecords(recordsStart, fileSize);
    }
    if (!headerSound || (indexOffset == 0 && index.times.empty())) return;
    std::vector<unsigned char> list(static_cast<size_t>(typeCount) * 4);
    if (std::fseek(file, logfile::kFixedHeaderSize, SEEK_SET) != 0 ||
        std::fread(list.data(), 1, list.size(), file) != list.size())
        return;
    typesFromHeader = true;
    ByteReader numbers(list.data(), list.size());
    for (int32_t i = 0; i < typeCount; ++i) {
        const int32_t t = numbers.readLE<int32_t>();
        const auto type = static_cast<ISensorData::Type>(t);
        // Unknown numbers have no record class; repeats would share one record.
        if (isRecordedTypeNumber(t) && std::find(headerTypes.begin(), headerTypes.end(), type) == headerTypes.end())
            headerTypes.push_back(type);
    }
}

bool RecordingFile::plausibleHeader(uint64_t offset, uint64_t end, const uint32_t* previousTime, uint32_t& time,
                                    uint64_t& next) {
    if (offset + logfile::kRecordHeaderSize > end) return false;
    const unsigned char* bytes = bytesAt(offset, logfile::kRecordHeaderSize);
    if (bytes == nullptr) return false;
    ByteReader fields(bytes, logfile::kRecordHeaderSize);
    time = fields.le<uint32_t>(0);
    const int32_t number = fields.le<int32_t>(4);
    const int32_t length = fields.le<int32_t>(8);
    if (!isRecordedTypeNumber(number) || length < 0 || length > kMaxPayload) return false;
    if (previousTime != nullptr && !notBefore(time, *previousTime)) return false;
    next = offset + logfile::kRecordHeaderSize + static_cast<uint64_t>(length);
    return next <= end;
}

uint64_t RecordingFile::nextRecordChain(uint64_t from, uint64_t end, const uint32_t* previousTime) {
    for (uint64_t start = from; start + logfile::kRecordHeaderSize <= end; ++start) {
        uint64_t at = start;
        uint32_t before = previousTime != nullptr ? *previousTime : 0;
        int found = 0;
        uint32_t time = 0;
        uint64_t next = 0;
        while (found < kChainRecords) {
            const bool timed = found > 0 || previousTime != nullptr;
            if (!plausibleHeader(at, end, timed ? &before : nullptr, time, next) || (timed && time - before >= kChainWithinMs))
                break;
            ++found;
            before = time;
            at = next;
        }
        // Fewer records before the file ends are too few to tell from stray bytes: the last
        // records behind damage may be lost, never taken from such bytes.
        if (found == kChainRecords) return start;
    }
    return end;
}

void RecordingFile::listRecords(uint64_t recordsStart, uint64_t end) {
    index.clear();
    unreadable.clear();
    uint64_t from = recordsStart;
    bool anyTime = false;
    uint32_t firstTime = 0, lastTime = 0;  // the recorder's times of the first and last record kept
    for (;;) {
        LogFileIndex part;
        const uint64_t partEnd = scanLogRecords(file, from, end, part);
        recordsEnd = partEnd;
        // The scan lists every whole header it steps to; the first that is no record the recorder
        // could have written there (or reaches past the records) is where the damage shows.
        const size_t count = part.times.size();
        const size_t base = index.times.size();
        size_t good = 0;
        uint32_t time = 0;
        uint64_t next = 0;
        for (; good < count; ++good) {
            if (!plausibleHeader(part.positions[good], partEnd, anyTime ? &lastTime : nullptr, time, next)) break;
            if (!anyTime) firstTime = time;
            anyTime = true;
            lastTime = time;
            index.times.push_back(time - firstTime);
            index.positions.push_back(part.positions[good]);
        }
        for (int32_t reset : part.resets)
            if (static_cast<size_t>(reset) < good) index.resets.push_back(static_cast<int32_t>(base + static_cast<size_t>(reset)));
        if (good == count) break;
        // The damage may have begun in the length of the last record taken: the search for
        // whole records again starts behind its header.
        const uint64_t damaged = part.positions[good];
        const bool lastTaken = good > 0;
        const uint64_t searchFrom = lastTaken ? part.positions[good - 1] + logfile::kRecordHeaderSize : damaged + 1;
        const uint64_t chain = nextRecordChain(searchFrom, partEnd, anyTime ? &lastTime : nullptr);
        if (chain == partEnd) {
            // Nothing whole behind it: the record is cut short (a recording that ended with the
            // program) or the rest is lost. A record cut short stays listed, as ever; its payload
            // cannot be read.
            uint32_t headerTime = 0;
            if (good + 1 == count && plausibleHeader(damaged, UINT64_MAX, anyTime ? &lastTime : nullptr, headerTime, next)) {
                index.times.push_back(headerTime - (anyTime ? firstTime : headerTime));
                index.positions.push_back(damaged);
            }
            unreadable.push_back({damaged, partEnd - damaged});
            break;
        }
        uint64_t lostFrom = damaged;
        if (lastTaken && chain < damaged) {
            // The records found again lie inside what the last record claimed: its length is damaged.
            lostFrom = part.positions[good - 1];
            index.times.pop_back();
            index.positions.pop_back();
            if (!index.resets.empty() && static_cast<size_t>(index.resets.back()) == index.times.size()) index.resets.pop_back();
            lastTime = index.times.empty() ? firstTime : firstTime + index.times.back();
            anyTime = !index.times.empty();
        }
        unreadable.push_back({lostFrom, chain - lostFrom});
        from = chain;
    }
}

RecordingFile::~RecordingFile() {
    if (file) std::fclose(file);
}

const unsigned char* RecordingFile::bytesAt(uint64_t offset, size_t size) {
    if (offset >= windowOffset && offset + size <= windowOffset + windowSize) return window.data() + (offset - windowOffset);
    constexpr size_t kWindow = 1 << 20;
    window.resize(std::max(kWindow, size));
    windowOffset = offset;
    windowSize = 0;
    const int fd = fileno(file);
    while (windowSize < window.size()) {
        const ssize_t got = pread(fd, window.data() + windowSize, window.size() - windowSize,
                                  static_cast<off_t>(offset + windowSize));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        windowSize += static_cast<size_t>(got);
    }
    return size <= windowSize ? window.data() : nullptr;
}

bool RecordingFile::readHeader(int k, ISensorData::Type& type, int32_t& length, const unsigned char*& bytes) {
    if (!file || k < 0 || k >= getRecordCount()) return false;
    const uint64_t position = index.positions[static_cast<size_t>(k)];
    if (position + logfile::kRecordHeaderSize > recordsEnd) return false;
    bytes = bytesAt(position, logfile::kRecordHeaderSize);
    if (bytes == nullptr) return false;
    ByteReader fields(bytes, logfile::kRecordHeaderSize);
    const int32_t number = fields.le<int32_t>(4);
    length = fields.le<int32_t>(8);
    if (!isRecordedTypeNumber(number)) return false;
    // A payload reaching into the index belongs to a record that was cut short.
    if (length < 0 || length > kMaxPayload ||
        position + logfile::kRecordHeaderSize + static_cast<uint64_t>(length) > recordsEnd)
        return false;
    type = static_cast<ISensorData::Type>(number);
    return true;
}

bool RecordingFile::readType(int k, ISensorData::Type& type) {
    int32_t length = 0;
    const unsigned char* bytes = nullptr;
    return readHeader(k, type, length, bytes);
}

bool RecordingFile::readRecord(int k, ISensorData::Type& type, std::vector<unsigned char>& payload) {
    int32_t length = 0;
    const unsigned char* bytes = nullptr;
    if (!readHeader(k, type, length, bytes)) return false;
    const size_t whole = logfile::kRecordHeaderSize + static_cast<size_t>(length);
    bytes = bytesAt(index.positions[static_cast<size_t>(k)], whole);
    if (bytes == nullptr) return false;
    payload.assign(bytes + logfile::kRecordHeaderSize, bytes + whole);
    return true;
}
