#pragma once
// The engine sends no low-memory event, so the program watches the kernel's own figure: the
// memory available for new allocations without swapping ("MemAvailable" of <proc>/meminfo, page
// cache and reclaimable memory included) against all of it ("MemTotal"). It is read every few
// seconds, and a fall below the share says "free memory" once; the next one only after a reading
// at or above the share, so caches are not shrunk again at every reading while memory stays low.
#include <cstdint>
#include <string>

class MemoryWatcher {
public:
    static constexpr const char* defaultProcRoot = "/proc/";
    // Below a tenth of the memory available, caches that can be rebuilt are let go.
    static constexpr double lowShare = 0.10;
    static constexpr uint64_t pollPeriodMs = 5000;

    // procRoot is the folder of "meminfo"; empty: nothing is read and nothing is ever raised.
    explicit MemoryWatcher(std::string procRoot = defaultProcRoot);

    // Reads the figure when a period has passed since the last reading (the first call reads at
    // once) and answers true when this reading is the first below the share since one at or above
    // it. Without a reading (no file, an older kernel without MemAvailable, text it cannot read)
    // nothing changes and the answer is false.
    bool poll();

    // The last good reading, in KiB; 0 before there is one.
    uint64_t availableKiB() const { return available; }
    uint64_t totalKiB() const { return total; }

private:
    bool read();

    std::string meminfoPath;
    bool everPolled = false;
    uint64_t lastPollMs = 0;
    bool below = false;
    uint64_t available = 0;
    uint64_t total = 0;
};

// The one watcher of the program's memory, on the system's /proc; the frame work polls it. Tests
// put one of their own in its place.
MemoryWatcher& systemMemoryWatcher();
