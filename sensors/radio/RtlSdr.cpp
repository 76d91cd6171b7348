/*
 * Drives up to two dongles by index, passing requests to librtlsdr through the function table
 * copied at construction. Methods that need a device get its handle from openHandle, so an index
 * that is out of range or not open yields false, 0, an empty result or -1 without reaching the
 * library. readBlocking holds its thread until the read ends; meanwhile cancelReadBlocking can be
 * called from another thread to ask for that end.
 */
#include "sensors/radio/RtlSdr.h"

#include <rtl-sdr.h>

#include <atomic>

namespace {

// A read uses 12 buffers of 262144 bytes, 3 MiB in all. librtlsdr wants a length that is a
// multiple of 512 (here 512 * 512); at two bytes per I/Q sample a full buffer holds 131072
// samples.
constexpr uint32_t kAsyncBuffers = 12;
constexpr uint32_t kAsyncBufferLength = 262144;

RtlSdrApi makeLibraryApi() {
    RtlSdrApi a{};
    a.get_device_count = rtlsdr_get_device_count;
    a.open = rtlsdr_open;
    a.close = rtlsdr_close;
    a.get_usb_strings = rtlsdr_get_usb_strings;
    a.get_tuner_gains = rtlsdr_get_tuner_gains;
    a.set_tuner_gain = rtlsdr_set_tuner_gain;
    a.get_tuner_gain = rtlsdr_get_tuner_gain;
    a.set_tuner_gain_mode = rtlsdr_set_tuner_gain_mode;
    a.set_freq_correction = rtlsdr_set_freq_correction;
    a.set_agc_mode = rtlsdr_set_agc_mode;
    a.set_center_freq = rtlsdr_set_center_freq;
    a.get_center_freq = rtlsdr_get_center_freq;
    a.set_sample_rate = rtlsdr_set_sample_rate;
    a.set_tuner_bandwidth = rtlsdr_set_tuner_bandwidth;
    a.reset_buffer = rtlsdr_reset_buffer;
    a.read_async = rtlsdr_read_async;
    a.cancel_async = rtlsdr_cancel_async;
    return a;
}

}  // namespace

const RtlSdrApi& RtlSdrApi::library() {
    static const RtlSdrApi api = makeLibraryApi();
    return api;
}

RtlSdr::RtlSdr() : RtlSdr(RtlSdrApi::library()) {}

RtlSdr::RtlSdr(const RtlSdrApi& api) : api(api) { init(); }

RtlSdr::~RtlSdr() {
    for (unsigned i = 0; i < deviceCount; ++i) {
        if (!devices[i].open) continue;
        // The cancel comes before the close, since a running read still uses the handle.
        if (devices[i].reading) cancelReadBlocking(i);
        close(i);
    }
}

void RtlSdr::init() {
    const uint32_t count = api.get_device_count();
    // Clamped to the size of the devices array: with three dongles plugged in, deviceCount is 2
    // and index 2 is refused.
    deviceCount = count > kMaxDevices ? kMaxDevices : count;
    for (Device& d : devices) d = Device();
}

rtlsdr_dev* RtlSdr::openHandle(unsigned index) {
    Device* d = device(index);
    return d != nullptr && d->open ? d->handle : nullptr;
}

bool RtlSdr::open(unsigned index) {
    Device* d = device(index);
    if (d == nullptr) return false;
    // Opening an open device succeeds without a second library call, so a single close undoes
    // repeated opens.
    if (d->open) return true;
    rtlsdr_dev* handle = nullptr;
    d->open = api.open(&handle, index) == 0 && handle != nullptr;
    d->handle = d->open ? handle : nullptr;
    return d->open;
}

bool RtlSdr::isOpen(unsigned index) {
    Device* d = device(index);
    return d != nullptr && d->open;
}

std::vector<int> RtlSdr::getGains(unsigned index) {
    rtlsdr_dev* h = openHandle(index);
    if (h == nullptr) return {};
    // The count first: tuners differ in how many steps they have.
    const int count = api.get_tuner_gains(h, nullptr);
    if (count <= 0) return {};
    std::vector<int> gains(static_cast<size_t>(count));
    const int got = api.get_tuner_gains(h, gains.data());
    if (got <= 0) return {};
    // Keeps the smaller of the two counts: with 29 announced and 28 written, the list has 28
    // entries.
    gains.resize(static_cast<size_t>(got < count ? got : count));
    return gains;
}

std::string RtlSdr::getDescription(unsigned index) {
    rtlsdr_dev* h = openHandle(index);
    if (h == nullptr) return {};
    char manufacturer[256] = {}, product[256] = {}, serial[256] = {};
    if (api.get_usb_strings(h, manufacturer, product, serial) != 0) return {};
    // Ends each text inside its array even if all 256 bytes were filled, as the concatenation
    // reads up to the first null.
    manufacturer[255] = product[255] = serial[255] = '\0';
    return std::string(manufacturer) + ", " + product + ", " + serial;
}

bool RtlSdr::setGain(unsigned index, int gain) {
    rtlsdr_dev* h = openHandle(index);
    return h != nullptr && api.set_tuner_gain(h, gain) == 0;
}

int RtlSdr::getGain(unsigned index) {
    rtlsdr_dev* h = openHandle(index);
    return h != nullptr ? api.get_tuner_gain(h) : 0;
}

bool RtlSdr::setFreqCorrection(unsigned index, int ppm) {
    rtlsdr_dev* h = openHandle(index);
    if (h == nullptr) return false;
    const int r = api.set_freq_correction(h, ppm);
    return r == 0 || r == -2;  // -2: the correction was already set
}

bool RtlSdr::setAGCMode(unsigned index, bool on) {
    rtlsdr_dev* h = openHandle(index);
    return h != nullptr && api.set_agc_mode(h, on ? 1 : 0) == 0;
}

bool RtlSdr::setManualGainMode(unsigned index, bool manual) {
    rtlsdr_dev* h = openHandle(index);
    return h != nullptr && api.set_tuner_gain_mode(h, manual ? 1 : 0) == 0;
}

bool RtlSdr::setCenterFrequency(unsigned index, int hz) {
    rtlsdr_dev* h = openHandle(index);
    // Zero and negative values are refused before the cast, which would turn -1 into 4294967295
    // Hz.
    return h != nullptr && hz > 0 && api.set_center_freq(h, static_cast<uint32_t>(hz)) == 0;
}

int RtlSdr::getActualCenterFrequency(unsigned index) {
    rtlsdr_dev* h = openHandle(index);
    return h != nullptr ? static_cast<int>(api.get_center_freq(h)) : 0;
}

bool RtlSdr::setSampleRate(unsigned index, int rate) {
    rtlsdr_dev* h = openHandle(index);
    return h != nullptr && rate > 0 && api.set_sample_rate(h, static_cast<uint32_t>(rate)) == 0;
}

bool RtlSdr::setBandwith(unsigned index, int hz) {
    rtlsdr_dev* h = openHandle(index);
    // Unlike the frequency and the sample rate, 0 is let through: librtlsdr takes it as automatic
    // bandwidth selection.
    return h != nullptr && hz >= 0 && api.set_tuner_bandwidth(h, static_cast<uint32_t>(hz)) == 0;
}

int RtlSdr::resetBuffer(unsigned index) {
    rtlsdr_dev* h = openHandle(index);
    return h != nullptr ? api.reset_buffer(h) : -1;
}

int RtlSdr::readBlocking(unsigned index, void* context, ReadCallback callback) {
    rtlsdr_dev* h = openHandle(index);
    if (h == nullptr) return -1;
    Device* d = device(index);
    // Set before the library call, which returns only when the read is over, so isReading can be
    // true slightly before data arrives.
    __atomic_store_n(&d->reading, true, __ATOMIC_SEQ_CST);
    const int r = api.read_async(h, callback, context, kAsyncBuffers, kAsyncBufferLength);
    __atomic_store_n(&d->reading, false, __ATOMIC_SEQ_CST);
    return r;
}

bool RtlSdr::cancelReadBlocking(unsigned index) {
    rtlsdr_dev* h = openHandle(index);
    if (h == nullptr) return false;
    // A refused cancel, such as one made while the library has no read running, leaves the flag as
    // it is. An accepted one is only a request: readBlocking may return later.
    if (api.cancel_async(h) != 0) return false;
    __atomic_store_n(&device(index)->reading, false, __ATOMIC_SEQ_CST);
    return true;
}

bool RtlSdr::isReading(unsigned index) {
    Device* d = device(index);
    return d != nullptr && __atomic_load_n(&d->reading, __ATOMIC_SEQ_CST);
}

bool RtlSdr::close(unsigned index) {
    Device* d = device(index);
    if (d == nullptr || !d->open) return false;
    // The entry is cleared whatever the library returns, so false can also mean closed with an
    // error.
    d->open = false;
    const int r = api.close(d->handle);
    d->handle = nullptr;
    return r == 0;
}
