/*
 * Plays stored sample bytes to a reader through the same calls a real dongle takes. Control and
 * reading run on different threads: readBlocking loops on the reader's thread and hands out blocks
 * through the callback, while cancelReadBlocking, setUnplugged and the destructor set atomic flags
 * and notify wake to get it out of its waits. The expected order is open, readBlocking,
 * cancelReadBlocking, then close. An index without a device gives false, zero, -1 or an empty
 * result rather than an access outside devices.
 */
#include "sensors/radio/IQFileRadio.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

IQFileRadio::IQFileRadio(std::vector<Recording> recordings, const Options& options) : options(options) {
    // A block length of 0 would make readBlocking hand out empty blocks without advancing, and one
    // I/Q pair needs two bytes.
    if (this->options.blockLength < 2) this->options.blockLength = 2;
    for (Recording& r : recordings) {
        devices.push_back(std::make_unique<Device>());
        devices.back()->recording = std::move(r);
    }
}

std::vector<IQFileRadio::Recording> IQFileRadio::fromFiles(const std::vector<std::string>& paths, bool repeat) {
    std::vector<Recording> recordings;
    for (const std::string& path : paths) {
        Recording r;
        r.repeat = repeat;
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "I/Q recording %s cannot be read\n", path.c_str());
        } else {
            r.samples.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        // An unreadable file still takes its place in the list, so a device's index equals the
        // position of its path.
        recordings.push_back(std::move(r));
    }
    return recordings;
}

IQFileRadio::~IQFileRadio() {
    for (auto& d : devices) d->cancelled = true;
    wake.notify_all();
}

void IQFileRadio::setUnplugged(unsigned index, bool unplugged) {
    if (!valid(index)) return;
    devices[index]->unplugged = unplugged;
    wake.notify_all();
}

unsigned long long IQFileRadio::blocksDelivered(unsigned index) const {
    return valid(index) ? devices[index]->delivered.load() : 0;
}

unsigned IQFileRadio::openAttempts(unsigned index) const { return valid(index) ? devices[index]->opens.load() : 0; }

bool IQFileRadio::open(unsigned index) {
    if (!valid(index)) return false;
    Device& d = *devices[index];
    // Counted before the unplugged test, so refused attempts show up in openAttempts too.
    ++d.opens;
    if (d.unplugged) return false;
    // The flag stays set after a cancelled read; without this reset, the next readBlocking would
    // return 0 at once.
    d.cancelled = false;
    d.open = true;
    return true;
}

bool IQFileRadio::isOpen(unsigned index) { return valid(index) && devices[index]->open; }

std::vector<int> IQFileRadio::getGains(unsigned index) {
    if (!valid(index)) return {};
    return {0, 90, 197, 280, 372, 496};
}

std::string IQFileRadio::getDescription(unsigned index) {
    return valid(index) ? "Recording, I/Q, " + std::to_string(index) : std::string();
}

bool IQFileRadio::setGain(unsigned index, int gain) {
    if (!valid(index) || !devices[index]->open) return false;
    devices[index]->gain = gain;
    return true;
}

int IQFileRadio::getGain(unsigned index) { return valid(index) ? devices[index]->gain : 0; }

bool IQFileRadio::setCenterFrequency(unsigned index, int hz) {
    if (!valid(index) || !devices[index]->open || hz <= 0) return false;
    devices[index]->centre = hz;
    return true;
}

int IQFileRadio::getActualCenterFrequency(unsigned index) { return valid(index) ? devices[index]->centre : 0; }

bool IQFileRadio::setSampleRate(unsigned index, int rate) {
    if (!valid(index) || !devices[index]->open || rate <= 0) return false;
    devices[index]->sampleRate = rate;
    return true;
}

// Returns 0 after a cancel and -1 when the device is not open or gets unplugged. Being unplugged
// leaves open set, so the owner still has to close the device.
int IQFileRadio::readBlocking(unsigned index, void* context, ReadCallback callback) {
    if (!valid(index) || !devices[index]->open) return -1;
    Device& d = *devices[index];
    d.reading = true;
    const std::vector<unsigned char>& s = d.recording.samples;
    std::vector<unsigned char> block(options.blockLength);
    size_t position = 0;
    auto next = std::chrono::steady_clock::now();
    int result = 0;
    while (!d.cancelled) {
        if (d.unplugged) {
            result = -1;
            break;
        }
        // Rewinding happens between blocks, so the end and the start of a recording do not share
        // one. An empty recording is not rewound and stays silent.
        if (position >= s.size() && d.recording.repeat && !s.empty()) position = 0;
        if (position >= s.size()) {
            // A silent dongle: nothing more until the read is cancelled or the device unplugged.
            std::unique_lock<std::mutex> lock(waitMutex);
            // The flags change without waitMutex held, so a notification can fall between the test
            // and the sleep; the 20 ms limit keeps that delay short.
            wake.wait_for(lock, std::chrono::milliseconds(20), [&] { return d.cancelled || d.unplugged; });
            continue;
        }
        // The last block may be short: 300000 bytes at a block length of 262144 give blocks of
        // 262144 and 37856.
        const size_t n = std::min<size_t>(options.blockLength, s.size() - position);
        std::copy(s.begin() + static_cast<std::ptrdiff_t>(position), s.begin() + static_cast<std::ptrdiff_t>(position + n),
                  block.begin());
        position += n;
        callback(block.data(), static_cast<unsigned>(n), context);
        ++d.delivered;
        if (options.realTime) {
            // Two bytes make one sample, so 262144 bytes at 2000000 samples per second last 65536
            // microseconds. Adding to next instead of to the current time keeps the callback's own
            // duration from slowing playback; after a slow callback, blocks follow without a wait
            // until the schedule is caught up.
            next += std::chrono::microseconds(static_cast<long long>(n / 2 * 1e6 / d.sampleRate));
            std::unique_lock<std::mutex> lock(waitMutex);
            wake.wait_until(lock, next, [&] { return d.cancelled.load() || d.unplugged.load(); });
        }
    }
    d.reading = false;
    return result;
}

bool IQFileRadio::cancelReadBlocking(unsigned index) {
    if (!valid(index) || !devices[index]->open) return false;
    devices[index]->cancelled = true;
    wake.notify_all();
    return true;
}

bool IQFileRadio::isReading(unsigned index) { return valid(index) && devices[index]->reading; }

bool IQFileRadio::close(unsigned index) {
    if (!valid(index) || !devices[index]->open) return false;
    // Closing does not end a running read, since the loop does not look at open. Cancel first:
    // cancelReadBlocking refuses a closed device.
    devices[index]->open = false;
    return true;
}
