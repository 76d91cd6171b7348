#include "common/timing.h"

#include <cmath>
#include <ctime>
#include <thread>
#include <chrono>

namespace {

timespec readMonotonic() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts;
}

// Whole seconds of the monotonic clock at static initialisation: relative times start
// between 0 and 1 s.
const int64_t offSeconds = static_cast<int64_t>(readMonotonic().tv_sec);

class SystemClock : public IClock {
public:
    MonotonicReading monotonic() const override {
        const timespec ts = readMonotonic();
        return {static_cast<int64_t>(ts.tv_sec) - offSeconds, static_cast<int64_t>(ts.tv_nsec)};
    }
    int64_t epochSeconds() const override { return static_cast<int64_t>(std::time(nullptr)); }
    void sleepMicroseconds(uint64_t us) override { std::this_thread::sleep_for(std::chrono::microseconds(us)); }
};

SystemClock& systemClock() {
    static SystemClock clock;
    return clock;
}

std::atomic<IClock*> installed{nullptr};

uint64_t toMilli(const MonotonicReading& r) {
    return static_cast<uint64_t>(r.seconds) * 1000u + static_cast<uint64_t>(r.nanoseconds) / 1000000u;
}

}  // namespace

MonotonicReading ManualClock::monotonic() const {
    const uint64_t ns = now_.load();
    return {static_cast<int64_t>(ns / 1000000000ull), static_cast<int64_t>(ns % 1000000000ull)};
}

void setClock(IClock* clock) { installed.store(clock); }

IClock& currentClock() {
    IClock* c = installed.load();
    return c ? *c : systemClock();
}

double getSecs() {
    const MonotonicReading r = currentClock().monotonic();
    return static_cast<double>(r.seconds) + static_cast<double>(r.nanoseconds) / 1000000000.0;
}

uint64_t getMilliSecs() { return toMilli(currentClock().monotonic()); }

uint64_t getMicroSecs() {
    const MonotonicReading r = currentClock().monotonic();
    return static_cast<uint64_t>(r.seconds) * 1000000u + static_cast<uint64_t>(r.nanoseconds) / 1000u;
}

int64_t getEpochSecs() { return currentClock().epochSeconds(); }

void delay(unsigned int ms) {
    // The microsecond count is formed in 32 bits, as callers have always relied on.
    const uint32_t us = static_cast<uint32_t>(ms) * 1000u;
    currentClock().sleepMicroseconds(us);
}

void delayMicroseconds(unsigned int us) { currentClock().sleepMicroseconds(us); }

double blink() {
    const uint64_t m = getMilliSecs();
    const uint64_t p = (m / 5u) % 360u;
    return std::fabs(std::sin(static_cast<double>(p) * 0.017444444444444446));
}
