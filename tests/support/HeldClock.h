#pragma once
// A program clock for tests of code with threads of its own: time moves only when the test says
// so, while sleeping really sleeps, so a running reader or fusion thread neither races the clock
// ahead nor stalls.
// It is installed for a whole test with ScopedClock, or it holds a run on the machine's clock for
// a stretch, from hold() to release(): the frames drawn meanwhile see the moments the test gives
// them, however long a loaded machine takes over them. A held clock lives as long as the run, so
// a thread that read it as the clock just before release() finds it whole.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "common/timing.h"

class HeldClock : public IClock {
public:
    explicit HeldClock(uint64_t startNs = 1000000000u) : ns(startNs) {}
    ~HeldClock() override { release(); }
    HeldClock(const HeldClock&) = delete;
    HeldClock& operator=(const HeldClock&) = delete;

    MonotonicReading monotonic() const override {
        const uint64_t n = ns.load();
        return {static_cast<int64_t>(n / 1000000000u), static_cast<int64_t>(n % 1000000000u)};
    }
    int64_t epochSeconds() const override { return epochAtZero.load() + static_cast<int64_t>(ns.load() / 1000000000u); }
    void sleepMicroseconds(uint64_t us) override { std::this_thread::sleep_for(std::chrono::microseconds(us)); }
    void advanceMs(double ms) { ns += static_cast<uint64_t>(ms * 1e6); }
    void advanceSecs(double s) { ns += static_cast<uint64_t>(s * 1e9); }

    // From now on the program's clock, standing where the clock in use stands (and still where it
    // was moved on to, when held already).
    void hold() {
        if (underlying != nullptr) return;
        underlying = &currentClock();
        const MonotonicReading now = underlying->monotonic();
        ns = nanoseconds(now);
        epochAtZero = underlying->epochSeconds() - now.seconds;
        setClock(this);
    }
    // Back to the clock it held once that has reached the time this one was moved on to: the
    // program's time never runs back. Nothing when not held.
    void release() {
        if (underlying == nullptr) return;
        while (nanoseconds(underlying->monotonic()) < ns.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        setClock(underlying);
        underlying = nullptr;
    }

private:
    static uint64_t nanoseconds(const MonotonicReading& r) {
        return static_cast<uint64_t>(r.seconds) * 1000000000u + static_cast<uint64_t>(r.nanoseconds);
    }
    std::atomic<uint64_t> ns;
    std::atomic<int64_t> epochAtZero{1700000000};
    IClock* underlying = nullptr;  // while held
};
