#include "sensors/RecordingFile.h"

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
            std::printf("Error: LogFile index damaged, rebuilding it for this replay.\n");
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

bool RecordingFile::readHeader(int k, ISensorData::Type& type, int32_t& length) {
    if (!file || k < 0 || k >= getRecordCount()) return false;
    const uint64_t position = index.positions[static_cast<size_t>(k)];
    unsigned char header[logfile::kRecordHeaderSize];
    if (position + sizeof(header) > recordsEnd) return false;
    std::clearerr(file);
    if (fseeko(file, static_cast<off_t>(position), SEEK_SET) != 0) return false;
    if (std::fread(header, 1, sizeof(header), file) != sizeof(header)) return false;
    ByteReader fields(header, sizeof(header));
    const int32_t number = fields.le<int32_t>(4);
    length = fields.le<int32_t>(8);
    if (!isRecordedTypeNumber(number)) return false;
    // A payload reaching into the index belongs to a record that was cut short.
    if (length < 0 || length > kMaxPayload || position + sizeof(header) + static_cast<uint64_t>(length) > recordsEnd)
        return false;
    type = static_cast<ISensorData::Type>(number);
    return true;
}

bool RecordingFile::readType(int k, ISensorData::Type& type) {
    int32_t length = 0;
    return readHeader(k, type, length);
}

bool RecordingFile::readRecord(int k, ISensorData::Type& type, std::vector<unsigned char>& payload) {
    int32_t length = 0;
    if (!readHeader(k, type, length)) return false;
    payload.resize(static_cast<size_t>(length));
    return length == 0 || std::fread(payload.data(), 1, payload.size(), file) == payload.size();
}
