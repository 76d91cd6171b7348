#pragma once
// Records a stream of time-stamped raw byte blocks into two files side by side: the data file
// holds the blocks back to back, the index file one 12-byte entry per block.
#include <cstdint>
#include <fstream>
#include <string>

// One index entry as it lies in the index file: three little-endian 32-bit fields.
struct RawIndexEntry {
    static constexpr int serializedLength = 12;
    uint32_t offset = 0;     // first byte of the block in the data file
    uint32_t timeStamp = 0;  // milliseconds on the logging caller's clock
    int32_t length = 0;      // bytes of the block
};

class RawLogger {
public:
    // Opens both files for writing, replacing existing ones. A file that cannot be opened leaves
    // the logger silent: every log call then does nothing.
    RawLogger(const std::string& dataFile, const std::string& indexFile);
    RawLogger(const RawLogger&) = delete;
    RawLogger& operator=(const RawLogger&) = delete;

    // Appends one block and its index entry. The streams are not flushed per block; the files
    // are complete once the logger is destroyed.
    void log(const char* data, int length, unsigned int timeStamp);

private:
    std::ofstream data;
    std::ofstream index;
    uint64_t dataSize = 0;  // bytes written to the data file
    bool reportedFull = false;
};
