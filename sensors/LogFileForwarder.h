#pragma once
// The flight recorder: writes the records of the default sensors into a ".dat" recording in the
// "Logs/" folder and, when it ends, appends the index the replay sensor seeks with.
//
// Recording layout (every number 32 bits, little-endian):
//   header  version (1), indexOffset (0 until indexed), type count n, n type numbers
//   records time (ms, low 32 bits of getMilliSecs), type, payload length, payload
//   index   at indexOffset: record count, (relative time, position) per record, reset count,
//           the record numbers of the attitude records that carry a reset request
// The index is written before the header points at it, neither synced: a file that still reads
// as "not indexed" may end in a complete index whose header update was lost. Listing the
// records ends at such a leftover index when it is byte for byte the index of the records before
// it, and indexing then points the header at it.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "sensors/ISensorForwarder.h"
#include "sensors/SensorForwarderBase.h"

class Context;

namespace logfile {
constexpr int32_t kVersion = 1;
// Version, index offset and type count.
constexpr uint32_t kFixedHeaderSize = 12;
// Time, type and length in front of each payload.
constexpr uint32_t kRecordHeaderSize = 12;
// A recorder's header: the fixed part and the 23 type numbers.
constexpr uint32_t kRecorderHeaderSize = kFixedHeaderSize + 4 * ISensorData::TYPE_COUNT;
constexpr int kDefaultForwardPeriodMs = 20;
}  // namespace logfile

// The seek table of a recording. times[i] is the time of record i relative to the first record
// (modulo 2^32), positions[i] the file offset of its header; resets holds record numbers.
struct LogFileIndex {
    std::vector<uint32_t> times;
    std::vector<uint32_t> positions;
    std::vector<int32_t> resets;
    void clear() {
        times.clear();
        positions.clear();
        resets.clear();
    }
};

// Scans the records between recordsStart and recordsEnd of an open file into index, collecting
// the attitude records whose reset request is above 0. A record whose header is complete is
// listed even when its payload is cut short; the scan stops there, at a negative length, and
// before positions that do not fit 32 bits. It also stops at a record boundary from which the
// bytes to recordsEnd are a leftover index of the records before it: byte for byte the index
// calculateLogIndex writes for them (count, every entry, reset count, every reset), ending
// exactly at recordsEnd; bytes that differ anywhere are listed as records. Returns where the
// records end: that boundary, or recordsEnd. Reads only; the file position is left anywhere.
uint64_t scanLogRecords(std::FILE* file, uint64_t recordsStart, uint64_t recordsEnd, LogFileIndex& index);

// Reads the index stored at indexOffset and checks it against the file, since it is written
// without waiting for the disk and an interruption may leave it cut short or garbled: counts that
// account for every byte from indexOffset to the end of the file, positions ascending at least a
// record header apart inside [recordsStart, indexOffset), reset numbers ascending inside the
// record list, and, against the records themselves, every entry of the first and last 64 KiB of
// records, one entry every 4 MiB between and up to 256 of the reset records. False (index
// emptied) when anything does not fit, a negative count included; the caller lists the records
// again (scanLogRecords).
bool readLogIndex(std::FILE* file, uint64_t fileSize, uint32_t indexOffset, uint64_t recordsStart, LogFileIndex& index);

// Appends the index to a recording that has none and stores its offset in the header, the index
// first; neither is synced to disk (readLogIndex refuses what an interruption leaves). A leftover
// index behind the records (see scanLogRecords) is byte for byte the new one: the header points
// at it and nothing is appended. No byte of the file other than the header's index offset ever
// changes. Messages go to standard output; on every error path the file is left as it was.
void calculateLogIndex(const std::string& path);

// The typed recording name with every byte other than 0-9, A-Z, a-z, '-' and '_' replaced by
// '_' (a character of several UTF-8 bytes becomes several '_').
std::string sanitizeLogFileName(const std::string& utf8Name);

class LogFileForwarder : public SensorForwarderBase {
public:
    // Creates (or truncates) the recording at fullPath and writes the data of every mapped sensor
    // that reports its types as updated.
    LogFileForwarder(const std::string& fullPath, const TypeMapping& mapping);
    // Closes the recording and appends its index.
    ~LogFileForwarder() override;
    LogFileForwarder(const LogFileForwarder&) = delete;
    LogFileForwarder& operator=(const LogFileForwarder&) = delete;

    // "Flight Recording: <path>"; a recording that cannot be written says so after the path, so
    // the forwarder list never shows a dead recorder as a working one.
    std::string getName() override;
    // False when the file could not be created or a write failed.
    bool isRecording() const { return file != nullptr && !writeFailed; }
    const std::string& getPath() const { return path; }

protected:
    void emitRecord(ISensor* sensor, ISensorData::Type type, const void* data, int length) override;

private:
    bool write(const void* data, size_t size);

    std::string path;
    std::FILE* file = nullptr;
    bool writeFailed = false;
};

class LogFileForwarderFactory : public ISensorForwarderFactory {
public:
    explicit LogFileForwarderFactory(Context* context);

    // Asks for the recording's name; false when cancelled or when the file cannot be created
    // (the pilot is told which).
    bool setup() override;
    ISensorForwarder* Create() override;
    std::string getName() override { return "Flight Recording"; }

    // Accepting the dialog: the path for the typed name (sanitized), inside the recordings folder.
    std::string makeRecordingPath(const std::string& typedUtf8Name) const;
    const std::string& getRecordingPath() const { return recordingPath; }
    // Every type 0 to 22 mapped to the sensor manager's default sensor of that type.
    void rebuildMapping();

private:
    Context* context;
    std::string recordingPath;
    SensorForwarderBase::TypeMapping mapping;
};
