/*
 * Fills an RtlSdrApi table with lambdas that capture nothing and work on one State shared by the
 * whole process, so a test sets up dongles and reads counters through state() while the code under
 * test calls the table. A read blocks its calling thread on the condition variable until
 * cancel_async sets that dongle's flag under the same mutex. Call reset() only when no read is in
 * progress: it clears the running flag, after which a cancel for a read still waiting would be
 * lost.
 */
#pragma once
// A librtlsdr stand-in for RtlSdr: a number of dongles, their gain steps and strings, and an
// asynchronous read that behaves like the library's: a cancel that comes before the read has
// started is lost, and the read then runs until the next cancel.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sensors/radio/RtlSdr.h"

struct rtlsdr_dev {
    int index;
};

namespace fake_rtlsdr {

struct State {
    uint32_t devices = 1;
    static std::vector<int> tunerGains() {
        return {0, 9, 14, 27, 37, 77, 87, 125, 144, 157, 166, 197, 207, 229, 254, 280, 297, 328, 338, 364,
                372, 386, 402, 421, 434, 439, 445, 480, 496};
    }
    std::vector<int> gains = tunerGains();
    int freqCorrectionResult = 0;
    // Stretches the gap between the call of read_async and the moment the dongle counts as
    // running, which is the gap where a cancel is lost.
    std::chrono::milliseconds readStartDelay{0};
    // Each handle's index equals its place here and selects its slot in running, cancelled and
    // centre. Keep devices at 4 or less, since open checks the index against devices alone.
    rtlsdr_dev handles[4] = {{0}, {1}, {2}, {3}};
    std::atomic<int> opens{0}, closes{0}, cancels{0}, reads{0};
    std::mutex mutex;
    std::condition_variable changed;
    bool running[4] = {};
    bool cancelled[4] = {};
    uint32_t centre[4] = {};
};

inline State& state() {
    static State s;
    return s;
}

inline void reset() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.devices = 1;
    s.freqCorrectionResult = 0;
    s.gains = State::tunerGains();
    s.readStartDelay = std::chrono::milliseconds(0);
    s.opens = s.closes = s.cancels = s.reads = 0;
    for (int i = 0; i < 4; ++i) s.running[i] = s.cancelled[i] = false;
}

inline RtlSdrApi api() {
    RtlSdrApi a{};
    a.get_device_count = [] { return state().devices; };
    a.open = [](rtlsdr_dev** dev, uint32_t index) {
        if (index >= state().devices) return -1;
        ++state().opens;
        *dev = &state().handles[index];
        return 0;
    };
    a.close = [](rtlsdr_dev*) {
        ++state().closes;
        return 0;
    };
    // The three buffers must hold 256 bytes each. The serial is the index plus one, padded to
    // eight digits: dongle 0 gives 00000001.
    a.get_usb_strings = [](rtlsdr_dev* d, char* m, char* p, char* s) {
        std::snprintf(m, 256, "Realtek");
        std::snprintf(p, 256, "RTL2838UHIDIR");
        std::snprintf(s, 256, "%08d", d->index + 1);
        return 0;
    };
    // With a null pointer only the count comes back, so a caller can size its buffer first and
    // fill it with a second call.
    a.get_tuner_gains = [](rtlsdr_dev*, int* gains) {
        const std::vector<int>& g = state().gains;
        if (gains != nullptr)
            for (size_t i = 0; i < g.size(); ++i) gains[i] = g[i];
        return static_cast<int>(g.size());
    };
    a.set_tuner_gain = [](rtlsdr_dev*, int) { return 0; };
    a.get_tuner_gain = [](rtlsdr_dev*) { return 496; };
    a.set_tuner_gain_mode = [](rtlsdr_dev*, int) { return 0; };
    a.set_freq_correction = [](rtlsdr_dev*, int) { return state().freqCorrectionResult; };
    a.set_agc_mode = [](rtlsdr_dev*, int) { return 0; };
    a.set_center_freq = [](rtlsdr_dev* d, uint32_t f) {
        state().centre[d->index] = f;
        return 0;
    };
    a.get_center_freq = [](rtlsdr_dev* d) { return state().centre[d->index]; };
    a.set_sample_rate = [](rtlsdr_dev*, uint32_t) { return 0; };
    a.set_tuner_bandwidth = [](rtlsdr_dev*, uint32_t) { return 0; };
    a.reset_buffer = [](rtlsdr_dev*) { return 0; };
    a.read_async = [](rtlsdr_dev* d, RtlSdrApi::ReadCallback, void*, uint32_t, uint32_t) {
        State& s = state();
        ++s.reads;
        // Sleeps before taking the mutex, so that a cancel can get in meanwhile, find running
        // still false and return -2.
        std::this_thread::sleep_for(s.readStartDelay);
        std::unique_lock<std::mutex> lock(s.mutex);
        s.running[d->index] = true;
        // The previous read leaves this flag true; without clearing it the next read would end at
        // once.
        s.cancelled[d->index] = false;
        // Waiting releases the mutex, which lets cancel_async in. The condition is needed because
        // all dongles share one variable, so a cancel for another dongle wakes this reader too.
        s.changed.wait(lock, [&] { return s.cancelled[d->index]; });
        s.running[d->index] = false;
        return 0;
    };
    a.cancel_async = [](rtlsdr_dev* d) {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        // Counted before the running check, so lost cancels are included.
        ++s.cancels;
        if (!s.running[d->index]) return -2;  // not reading: lost, as in the library
        s.cancelled[d->index] = true;
        s.changed.notify_all();
        return 0;
    };
    return a;
}

}  // namespace fake_rtlsdr
