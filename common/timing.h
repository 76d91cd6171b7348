#pragma once
// The one time base of the program. Every relative time shares the origin of the monotonic
// clock taken at static initialisation; tests swap the clock for a manual one so time-outs,
// smoothing and pacing can be checked without sleeping.
#include <atomic>
#include <cstdint>

struct MonotonicReading {
    int64_t seconds = 0;      // whole seconds since the clock's origin
    int64_t nanoseconds = 0;  // 0 .. 999999999
};

class IClock {
public:
    virtual ~IClock() = default;
    // Time since the clock's own origin; never decreases.
    virtual MonotonicReading monotonic() const = 0;
    virtual int64_t epochSeconds() const = 0;
    virtual void sleepMicroseconds(uint64_t us) = 0;
};

// Installs a clock for every timing function (nullptr restores the system clock). The caller
// keeps ownership and must keep it alive while installed.
void setClock(IClock* clock);
IClock& currentClock();

// A clock that moves only when told to; sleeping advances it instead of blocking.
class ManualClock : public IClock {
public:
    explicit ManualClock(uint64_t startMicroSecs = 0, int64_t epoch = 1700000000) : now_(startMicroSecs * 1000), epoch_(epoch) {}
    MonotonicReading monotonic() const override;
    int64_t epochSeconds() const override { return epoch_.load() + static_cast<int64_t>(now_.load() / 1000000000ull); }
    void sleepMicroseconds(uint64_t us) override { advanceMicroSecs(us); }
    void advanceMicroSecs(uint64_t us) { now_ += us * 1000; }
    void advanceMilliSecs(uint64_t ms) { now_ += ms * 1000000; }
    void advanceSecs(double s) { now_ += static_cast<uint64_t>(s * 1e9); }
    void setEpochSeconds(int64_t e) { epoch_ = e; }

private:
    std::atomic<uint64_t> now_;  // nanoseconds
    std::atomic<int64_t> epoch_;
};

// Installs a clock for the lifetime of a scope.
class ScopedClock {
public:
    explicit ScopedClock(IClock& clock) { setClock(&clock); }
    ~ScopedClock() { setClock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

double getSecs();
uint64_t getMilliSecs();
uint64_t getMicroSecs();
int64_t getEpochSecs();
void delay(unsigned int ms);
void delayMicroseconds(unsigned int us);
// Flashing indications: |sin| of a phase that wraps every 1800 ms.
double blink();
