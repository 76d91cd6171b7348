#pragma once
// Plays back a raw stream recorded by RawLogger at the pace of its time stamps, looping forever.
#include <fstream>
#include <string>
#include <vector>

#include "sensors/RawLogger.h"

class RawPlayer {
public:
    // Loads the index (entries pointing outside the data file are dropped) and makes entry 0
    // current; entry 0 only sets the time reference until the playback wraps around.
    RawPlayer(const std::string& dataFile, const std::string& indexFile);
    RawPlayer(const RawPlayer&) = delete;
    RawPlayer& operator=(const RawPlayer&) = delete;

    // The next block once it is due (its time stamp's distance from the current entry's has
    // passed on the program clock since the current entry was loaded), else nullptr and length 0.
    // After the last entry, entry 0 follows at once. The bytes stay valid until the next read or
    // setPlayPosition. Without entries nothing is ever due.
    const char* read(int& length);
    // Jumps to the entry at fraction (0 to 1) of the recording and restarts the timing there.
    void setPlayPosition(float fraction);
    // Loads the current entry's block and restarts the timing reference.
    void readCurrentIndex();

    size_t getEntryCount() const { return entries.size(); }
    size_t getCurrentIndex() const { return current; }

private:
    std::ifstream data;
    std::vector<RawIndexEntry> entries;
    size_t current = 0;
    std::vector<char> block;   // the current entry's bytes
    bool blockLoaded = false;  // block holds the current entry's bytes (false after a failed read)
    uint32_t referenceTimeStamp = 0;
    uint32_t referenceClock = 0;  // program clock, milliseconds, when the current entry was loaded
};
