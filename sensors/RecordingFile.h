#pragma once
// A flight recording (layout in LogFileForwarder.h) opened for reading: its type list, the index of
// its records and each record's payload by number. The replay sensor plays it; the track export
// reads it from start to end. Opening only reads: a recording without a stored index, or with a
// damaged one, has its records listed in memory (the replay indexes it on disk first). Listing
// goes on past bytes that hold no record (a stretch overwritten or lost in the middle of the
// file): it takes up again where whole records follow one another, and the stretches it stepped
// over are kept for the reader to report. Only a regular file is opened (a pipe or device would
// block the reader or never end).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fusion/ISensorData.h"
#include "sensors/LogFileForwarder.h"

class RecordingFile {
public:
    explicit RecordingFile(const std::string& path);
    ~RecordingFile();
    RecordingFile(const RecordingFile&) = delete;
    RecordingFile& operator=(const RecordingFile&) = delete;

    const std::string& getPath() const { return path; }
    bool isOpen() const { return file != nullptr; }
    // The errno of a failed open; 0 when it opened. A folder gives EISDIR, any other file that
    // is not a regular one ENODEV.
    int getOpenError() const { return openError; }
    // The header's types, each once and only those with a record class, when the header is sound
    // and names an index or records were found; otherwise false (typesFromHeader) and empty.
    bool hasHeaderTypes() const { return typesFromHeader; }
    const std::vector<ISensorData::Type>& getHeaderTypes() const { return headerTypes; }
    const LogFileIndex& getIndex() const { return index; }
    int getRecordCount() const { return static_cast<int>(index.times.size()); }

    // A part of the file no record could be read from: bytes from offset on.
    struct Unreadable {
        uint64_t offset = 0;
        uint64_t bytes = 0;
    };
    // In file order: the stretches the listing stepped over, and a record cut short at the end of
    // the file (its header and what there is of its payload). Empty for a sound recording and for
    // one read through a sound stored index.
    const std::vector<Unreadable>& getUnreadable() const { return unreadable; }
    // The stored index did not fit the file, so the records were listed again.
    bool indexWasDamaged() const { return indexDamaged; }

    // Record k (0 <= k < getRecordCount()): its type and payload. False when it cannot be
    // delivered: a header that cannot be read, a type outside 0..22, a payload that is negative,
    // larger than kMaxPayload or reaching past the records (cut short).
    bool readRecord(int k, ISensorData::Type& type, std::vector<unsigned char>& payload);
    // Only its type (the header read, the payload checked as above but not read).
    bool readType(int k, ISensorData::Type& type);

    // Payloads above this size are treated as damage, not allocated.
    static constexpr int32_t kMaxPayload = 4 << 20;

private:
    // The record's header checked; the payload length through length, the header's bytes (with
    // the payload behind them) through bytes, valid until the next read.
    bool readHeader(int k, ISensorData::Type& type, int32_t& length, const unsigned char*& bytes);
    // size bytes of the file from offset, or null when the file ends first. Records are read
    // through a window of the file, so a pass over them reads the file in large blocks instead
    // of a few bytes per record.
    const unsigned char* bytesAt(uint64_t offset, size_t size);
    // Lists the records from recordsStart to end into index, on past damage (see the class
    // comment); sets recordsEnd and unreadable.
    void listRecords(uint64_t recordsStart, uint64_t end);
    // Whether the record header at offset reads as one the recorder wrote (after a record of time
    // *previousTime, when given): a known type, a payload that fits before end, a time not before
    // the previous one. Its time and where the next record starts through time and next.
    bool plausibleHeader(uint64_t offset, uint64_t end, const uint32_t* previousTime, uint32_t& time, uint64_t& next);
    // The first offset from from on where a few plausible records follow one another, the first
    // of them less than an hour after *previousTime when given; end when there is none.
    uint64_t nextRecordChain(uint64_t from, uint64_t end, const uint32_t* previousTime);

    std::string path;
    std::FILE* file = nullptr;
    int openError = 0;
    LogFileIndex index;
    // End of the record area: a payload reaching past it is cut short (the index follows it).
    uint64_t recordsEnd = 0;
    bool typesFromHeader = false;
    bool indexDamaged = false;
    std::vector<Unreadable> unreadable;
    std::vector<ISensorData::Type> headerTypes;
    std::vector<unsigned char> window;
    uint64_t windowOffset = 0;
    size_t windowSize = 0;  // bytes of the window read from the file
};
