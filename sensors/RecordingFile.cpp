#include "sensors/RecordingFile.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/ByteReader.h"

namespace {

bool isRecordedTypeNumber(int32_t t) {
    return t >= 0 && t < ISensorData::TYPE_COUNT;
}

}  // namespace

RecordingFile::RecordingFile(const std::string& fullPath) : path(fullPath) {
    file = std::fopen(path.c_str(), "rb");
    if (!file) {
        openError = errno;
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
            std::printf("Error: LogFile index of %s damaged, its records are listed again in memory.\n", path.c_str());
            if (indexOffset > fileSize) recordsEnd = fileSize;
            recordsEnd = scanLogRecords(file, recordsStart, recordsEnd, index);
        }
    } else if (headerSound) {
        // No index (a recording that could not be indexed, or one still being written): an index
        // built in memory instead of nothing. The listing ends at an index left behind by an
        // indexing whose header update was lost.
        recordsEnd = scanLogRecords(file, recordsStart, fileSize, index);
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
