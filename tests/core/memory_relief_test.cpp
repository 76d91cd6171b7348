// Memory relief without an engine event: the frame work reads the system's memory figure and,
// once for each fall below the share, hands the event receiver its low-memory warning, which
// reaches the context's OnMustFreeMemory and nothing after it.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cstdio>
#include <string>

#include "FolderContext.h"
#include "TempDir.h"
#include "common/IrrCompat.h"
#include "common/MemoryWatcher.h"
#include "common/timing.h"
#include "core/EventReceiver.h"

namespace memory_relief_test {

class CountingContext : public FolderContext {
public:
    using FolderContext::FolderContext;
    void OnMustFreeMemory() override { ++freed; }
    int freed = 0;
};

// The program's watcher reads the test's /proc folder while this lives.
struct TestProcWatcher {
    explicit TestProcWatcher(const std::string& procRoot) { systemMemoryWatcher() = MemoryWatcher(procRoot); }
    ~TestProcWatcher() { systemMemoryWatcher() = MemoryWatcher(); }
};

std::string meminfo(unsigned long totalKiB, unsigned long availableKiB) {
    char text[128];
    std::snprintf(text, sizeof text, "MemTotal:       %8lu kB\nMemFree:           20000 kB\nMemAvailable:   %8lu kB\n",
                  totalKiB, availableKiB);
    return text;
}

TEST(MemoryRelief, TheFrameWorkFreesMemoryOnceForEachFall) {
    ManualClock clock(1000000);
    ScopedClock scoped(clock);
    TempDir dir;
    TempDir proc;
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    {
        CountingContext context(device, dir.path());
        EventReceiver receiver(&context, 100);
        context.eventReceiver = &receiver;
        TestProcWatcher watcher(proc.path());
        struct Step {
            unsigned long availableKiB;
            int freed;
        };
        // 2 GiB in all; the share is a tenth.
        const Step steps[] = {{150000, 1}, {120000, 1}, {1500000, 1}, {100000, 2}, {100000, 2}};
        for (const Step& step : steps) {
            proc.write("meminfo", meminfo(2097152, step.availableKiB));
            context.yieldAndUpdate();
            EXPECT_EQ(context.freed, step.freed) << step.availableKiB;
            clock.advanceMilliSecs(MemoryWatcher::pollPeriodMs);
        }
        EXPECT_FALSE(receiver.isEventAvailable()) << "the warning is not queued";

        // Another user event is no warning: it frees nothing and is queued as it was.
        irr::SEvent other{};
        other.EventType = irr::EET_USER_EVENT;
        other.UserEvent.UserData1 = 1;
        receiver.OnEvent(other);
        EXPECT_EQ(context.freed, 2);
        ASSERT_TRUE(receiver.isEventAvailable());
        EXPECT_EQ(receiver.popEvent().UserEvent.UserData1, 1);
        context.eventReceiver = nullptr;
    }
    device->drop();
}

}  // namespace memory_relief_test
