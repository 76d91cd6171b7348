/*
 * Offers tuning, gain and sampling control and a blocking read behind the ISoftwareDefinedRadio
 * interface. A call goes from the index to an entry in a fixed array, and from its handle to a
 * function in the table. A device is opened, configured, read and closed, in that order. The
 * reading flag is shared by the thread that reads and the one that cancels.
 */
#pragma once
// RTL2832U dongles through librtlsdr, opened by index. The library is reached through a table of
// function pointers so tests can put a fake one in its place.
#include <cstdint>
#include <memory>

#include "sensors/radio/ISoftwareDefinedRadio.h"

// Declared here so that this header does not need rtl-sdr.h; only pointers to it are used.
struct rtlsdr_dev;

// The librtlsdr functions this program uses, with the library's signatures.
struct RtlSdrApi {
    using ReadCallback = void (*)(unsigned char* buf, uint32_t len, void* ctx);
    uint32_t (*get_device_count)();
    int (*open)(rtlsdr_dev** dev, uint32_t index);
    int (*close)(rtlsdr_dev* dev);
    int (*get_usb_strings)(rtlsdr_dev* dev, char* manufact, char* product, char* serial);
    // Returns the number of gains and fills the array unless it is null. Gains are in tenths of a
    // dB, so 496 means 49.6 dB.
    int (*get_tuner_gains)(rtlsdr_dev* dev, int* gains);
    int (*set_tuner_gain)(rtlsdr_dev* dev, int gain);
    int (*get_tuner_gain)(rtlsdr_dev* dev);
    int (*set_tuner_gain_mode)(rtlsdr_dev* dev, int manual);
    int (*set_freq_correction)(rtlsdr_dev* dev, int ppm);
    int (*set_agc_mode)(rtlsdr_dev* dev, int on);
    int (*set_center_freq)(rtlsdr_dev* dev, uint32_t freq);
    uint32_t (*get_center_freq)(rtlsdr_dev* dev);
    int (*set_sample_rate)(rtlsdr_dev* dev, uint32_t rate);
    int (*set_tuner_bandwidth)(rtlsdr_dev* dev, uint32_t bw);
    int (*reset_buffer)(rtlsdr_dev* dev);
    int (*read_async)(rtlsdr_dev* dev, ReadCallback cb, void* ctx, uint32_t buf_num, uint32_t buf_len);
    int (*cancel_async)(rtlsdr_dev* dev);

    // The installed librtlsdr.
    static const RtlSdrApi& library();
};

class RtlSdr : public ISoftwareDefinedRadio {
public:
    // Size of the devices array and upper limit of deviceCount, so the highest possible index is
    // 1.
    static constexpr unsigned kMaxDevices = 2;

    RtlSdr();
    explicit RtlSdr(const RtlSdrApi& api);
    ~RtlSdr() override;
    RtlSdr(const RtlSdr&) = delete;
    RtlSdr& operator=(const RtlSdr&) = delete;

    // Takes the device count again and forgets every device (all must be closed).
    void init();

    unsigned getDeviceCount() override { return deviceCount; }
    bool open(unsigned index) override;
    bool isOpen(unsigned index) override;
    std::vector<int> getGains(unsigned index) override;
    std::string getDescription(unsigned index) override;
    bool setGain(unsigned index, int gain) override;
    int getGain(unsigned index) override;
    bool setFreqCorrection(unsigned index, int ppm) override;
    bool setAGCMode(unsigned index, bool on) override;
    bool setManualGainMode(unsigned index, bool manual) override;
    bool setCenterFrequency(unsigned index, int hz) override;
    int getActualCenterFrequency(unsigned index) override;
    bool setSampleRate(unsigned index, int rate) override;
    bool setBandwith(unsigned index, int hz) override;
    int resetBuffer(unsigned index) override;
    int readBlocking(unsigned index, void* context, ReadCallback callback) override;
    bool cancelReadBlocking(unsigned index) override;
    bool isReading(unsigned index) override;
    bool close(unsigned index) override;

private:
    struct Device {
        // Outside open and close, non-null exactly when the open flag is true.
        rtlsdr_dev* handle = nullptr;
        // The read, cancel and query methods access it through atomic builtins, as they may run on
        // different threads.
        bool reading = false;
        bool open = false;
    };
    Device* device(unsigned index) { return index < deviceCount ? &devices[index] : nullptr; }
    rtlsdr_dev* openHandle(unsigned index);

    // A copy, so the table given to the constructor need not outlive this object.
    RtlSdrApi api;
    unsigned deviceCount = 0;
    Device devices[kMaxDevices];
};
