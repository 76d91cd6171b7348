#pragma once
// A program clock for tests of code with threads of its own: time moves only when the test says
// so, while sleeping really sleeps, so a running reader or fusion thread neither races the clock
// ahead nor stalls.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "common/timing.h"

class HeldClock : public IClock {
public:
    explicit HeldClock(uint64_t startNs = 1000000000u) : ns(startNs) {}
    MonotonicReading monotonic() const override {
        const uint64_t n = ns.load();
        return {static_cast<int64_t>(n / 1000000000u), static_cast<int64_t>(n % 1000000000u)};
    }
    int64_t epochSeconds() const override { return 1700000000 + static_cast<int64_t>(ns.load() / 1000000000u); }
    void sleepMicroseconds(uint64_t us) override { std::this_thread::sleep_for(std::chrono::microseconds(us)); }
    void advanceMs(double ms) { ns += static_cast<uint64_t>(ms * 1e6); }
    void advanceSecs(double s) { ns += static_cast<uint64_t>(s * 1e9); }

private:
    std::atomic<uint64_t> ns;
};
