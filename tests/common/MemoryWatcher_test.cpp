// The memory watcher: the kernel's meminfo read from a given /proc folder, a fall below the share
// said once, readings a period apart on the test's clock.
#include "common/MemoryWatcher.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "TempDir.h"
#include "common/timing.h"

namespace memory_watcher_test {

// A meminfo in the kernel's layout (the lines around the two read ones included).
std::string meminfo(unsigned long totalKiB, unsigned long availableKiB) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "MemTotal:       %8lu kB\nMemFree:          123456 kB\nMemAvailable:   %8lu kB\n"
                  "Buffers:           45678 kB\nSwapTotal:       2097148 kB\n",
                  totalKiB, availableKiB);
    return text;
}

TEST(MemoryWatcher, ReadingsOfMeminfo) {
    struct Case {
        const char* what;
        std::string text;  // empty: no file
        bool raised;
        unsigned long availableKiB;  // 0: no reading
    };
    const Case cases[] = {
        {"a twentieth available", meminfo(8000000, 400000), true, 400000},
        {"half available", meminfo(8000000, 4000000), false, 4000000},
        {"exactly the share is not below it", meminfo(8000000, 800000), false, 800000},
        {"one KiB under the share", meminfo(8000000, 799999), true, 799999},
        {"no file", "", false, 0},
        {"a kernel without MemAvailable", "MemTotal:  8000000 kB\nMemFree:  100 kB\n", false, 0},
        {"the name inside another line", "MemTotal: 8000000 kB\nXMemAvailable: 100 kB\n", false, 0},
        {"no number", "MemTotal: 8000000 kB\nMemAvailable: lots kB\n", false, 0},
        {"no unit", "MemTotal: 8000000 kB\nMemAvailable: 100\n", false, 0},
        {"more available than there is", meminfo(1000, 2000), false, 0},
        {"no memory at all", meminfo(0, 0), false, 0},
    };
    for (const Case& c : cases) {
        TempDir proc;
        if (!c.text.empty()) proc.write("meminfo", c.text);
        MemoryWatcher watcher(proc.path());
        EXPECT_EQ(watcher.poll(), c.raised) << c.what;
        EXPECT_EQ(watcher.availableKiB(), c.availableKiB) << c.what;
    }
    MemoryWatcher none("");
    EXPECT_FALSE(none.poll());
}

// The machine's own meminfo, copied so that it stands still, against awk's reading of the same
// bytes.
TEST(MemoryWatcher, TheKernelsOwnFileAgreesWithAwk) {
    TempDir proc;
    const std::string copy = proc.write("meminfo", TempDir::read("/proc/meminfo"));
    MemoryWatcher watcher(proc.path() + "/");
    watcher.poll();
    FILE* awk = popen(("awk '/^MemTotal:/{t=$2} /^MemAvailable:/{a=$2} END{print t, a}' " + copy).c_str(), "r");
    ASSERT_NE(awk, nullptr);
    unsigned long long total = 0, available = 0;
    const int read = std::fscanf(awk, "%llu %llu", &total, &available);
    pclose(awk);
    ASSERT_EQ(read, 2);
    EXPECT_GT(total, 0u);
    EXPECT_EQ(watcher.totalKiB(), total);
    EXPECT_EQ(watcher.availableKiB(), available);
}

// Once per fall below the share: not again while memory stays low, again after a reading at or
// above it; the file is read only when a period has passed.
TEST(MemoryWatcher, OnceForEachFallBelowTheShare) {
    ManualClock clock(1000000);
    ScopedClock scoped(clock);
    TempDir proc;
    MemoryWatcher watcher(proc.path());
    const unsigned long total = 4000000;
    struct Step {
        unsigned long availableKiB;
        uint64_t afterMs;  // since the step before
        bool raised;
    };
    const Step steps[] = {
        {3000000, 0, false},                               // the first poll reads at once
        {100000, MemoryWatcher::pollPeriodMs - 1, false},  // not read yet
        {100000, 1, true},
        {50000, MemoryWatcher::pollPeriodMs, false},  // still low
        {50000, MemoryWatcher::pollPeriodMs, false},
        {400000, MemoryWatcher::pollPeriodMs, false},  // back at the share
        {390000, MemoryWatcher::pollPeriodMs, true},
    };
    for (std::size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
        proc.write("meminfo", meminfo(total, steps[i].availableKiB));
        clock.advanceMilliSecs(steps[i].afterMs);
        EXPECT_EQ(watcher.poll(), steps[i].raised) << "step " << i;
    }
    // Polled again in the same millisecond: nothing is read.
    EXPECT_FALSE(watcher.poll());
}

}  // namespace memory_watcher_test
