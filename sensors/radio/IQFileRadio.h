#pragma once
// Recorded I/Q as radio devices: each device plays unsigned 8-bit interleaved I/Q (UC8) from a
// file or from memory, at the rate its sample rate asks for (real time) or as fast as the reader
// takes it. At the end of the recording a device repeats it or falls silent. "Unplugging" a device
// ends its read and makes it refuse to open until it is plugged in again.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sensors/radio/ISoftwareDefinedRadio.h"

class IQFileRadio : public ISoftwareDefinedRadio {
public:
    struct Recording {
        std::vector<unsigned char> samples;  // UC8
        bool repeat = false;
    };
    struct Options {
        bool realTime = true;
        unsigned blockLength = 262144;
    };

    IQFileRadio(std::vector<Recording> recordings, const Options& options);
    // Reads each UC8 file whole; a file that cannot be read leaves the device empty and reports it.
    static std::vector<Recording> fromFiles(const std::vector<std::string>& paths, bool repeat);
    ~IQFileRadio() override;

    void setUnplugged(unsigned index, bool unplugged);
    // Blocks handed to readers so far.
    unsigned long long blocksDelivered(unsigned index) const;
    // Times open was called, successful or not.
    unsigned openAttempts(unsigned index) const;

    unsigned getDeviceCount() override { return static_cast<unsigned>(devices.size()); }
    bool open(unsigned index) override;
    bool isOpen(unsigned index) override;
    std::vector<int> getGains(unsigned index) override;
    std::string getDescription(unsigned index) override;
    bool setGain(unsigned index, int gain) override;
    int getGain(unsigned index) override;
    bool setFreqCorrection(unsigned index, int) override { return valid(index); }
    bool setAGCMode(unsigned index, bool) override { return valid(index); }
    bool setManualGainMode(unsigned index, bool) override { return valid(index); }
    bool setCenterFrequency(unsigned index, int hz) override;
    int getActualCenterFrequency(unsigned index) override;
    bool setSampleRate(unsigned index, int rate) override;
    bool setBandwith(unsigned index, int) override { return valid(index); }
    int resetBuffer(unsigned index) override { return valid(index) ? 0 : -1; }
    int readBlocking(unsigned index, void* context, ReadCallback callback) override;
    bool cancelReadBlocking(unsigned index) override;
    bool isReading(unsigned index) override;
    bool close(unsigned index) override;

private:
    struct Device {
        Recording recording;
        std::atomic<bool> open{false};
        std::atomic<bool> reading{false};
        std::atomic<bool> cancelled{false};
        std::atomic<bool> unplugged{false};
        std::atomic<unsigned long long> delivered{0};
        std::atomic<unsigned> opens{0};
        int gain = 0;
        int centre = 0;
        int sampleRate = 2000000;
    };
    bool valid(unsigned index) const { return index < devices.size(); }

    Options options;
    std::vector<std::unique_ptr<Device>> devices;
    std::mutex waitMutex;
    std::condition_variable wake;
};
