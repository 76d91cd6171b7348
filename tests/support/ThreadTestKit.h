#pragma once
// Helpers for tests of threads and time limits: a gate to hold a job until the test lets it go,
// and a clock that moves only when the test moves it but tells how often it has been read, so a
// test can tell that a waiting thread has seen a given time without sleeping.
#include <dirent.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <mutex>

#include "common/timing.h"

class Gate {
public:
    // Notifies under the lock, so a waiter may destroy the gate as soon as it wakes.
    void open() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        cv_.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait(lock, [this] { return open_; });
    }
    // False when the gate stayed shut for the given real time.
    bool waitFor(std::chrono::milliseconds limit) {
        std::unique_lock<std::mutex> lock(mutex_);
        return cv_.wait_for(lock, limit, [this] { return open_; });
    }
    bool isOpen() {
        std::lock_guard<std::mutex> lock(mutex_);
        return open_;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = false;
};

// Opens a gate when the scope ends, so a failed check does not leave a job held forever.
struct OpenOnExit {
    Gate& gate;
    ~OpenOnExit() { gate.open(); }
};

class CountingClock : public IClock {
public:
    MonotonicReading monotonic() const override {
        const uint64_t ns = now_.load();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++reads_;
            cv_.notify_all();
        }
        return {static_cast<int64_t>(ns / 1000000000ull), static_cast<int64_t>(ns % 1000000000ull)};
    }
    int64_t epochSeconds() const override { return 1700000000 + static_cast<int64_t>(now_.load() / 1000000000ull); }
    void sleepMicroseconds(uint64_t us) override { now_ += us * 1000; }

    void advanceMilliSecs(uint64_t ms) { now_ += ms * 1000000; }
    uint64_t reads() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return reads_;
    }
    // Waits until the clock has been read at least count times in all; false after a generous
    // real limit, so a waiter that stopped reading fails the test instead of hanging it.
    bool waitForReads(uint64_t count, std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) const {
        std::unique_lock<std::mutex> lock(mutex_);
        return cv_.wait_for(lock, limit, [&] { return reads_ >= count; });
    }
    // Waits for three more reads. The first may still carry the time before a change just made;
    // the second surely sees it, and a third shows that the reader went on waiting after that.
    bool waitForFreshReads() const { return waitForReads(reads() + 3); }

private:
    std::atomic<uint64_t> now_{0};
    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    mutable uint64_t reads_ = 0;
};

// Number of threads of this process.
inline int countThreads() {
    int n = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* e = readdir(dir))
            if (e->d_name[0] != '.') ++n;
        closedir(dir);
    }
    return n;
}

// Shows a waiter with a time limit of limitMs the clock 100 ms short of its limit, checks that it
// is still waiting, then moves the clock onto the limit. The waiter must have been started.
template <class T>
void driveClockToLimit(CountingClock& clock, std::future<T>& waiter, uint64_t limitMs) {
    ASSERT_GE(limitMs, 100u);
    ASSERT_TRUE(clock.waitForFreshReads()) << "the waiter does not poll the clock";
    clock.advanceMilliSecs(limitMs - 100);
    ASSERT_TRUE(clock.waitForFreshReads()) << "the waiter gave up before its time";
    EXPECT_EQ(waiter.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    clock.advanceMilliSecs(100);
}
