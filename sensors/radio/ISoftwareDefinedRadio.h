#pragma once
// A set of software-defined radio devices addressed by index (0 .. getDeviceCount()-1). readBlocking
// runs on the reading thread of the task owning the device and returns after cancelReadBlocking,
// which the GUI thread calls; every other operation runs on the GUI thread.
#include <string>
#include <vector>

class ISoftwareDefinedRadio {
public:
    using ReadCallback = void (*)(unsigned char* data, unsigned length, void* context);

    virtual ~ISoftwareDefinedRadio() = default;
    virtual unsigned getDeviceCount() = 0;
    virtual bool open(unsigned index) = 0;
    virtual bool isOpen(unsigned index) = 0;
    // The tuner's gain steps in tenths of a dB.
    virtual std::vector<int> getGains(unsigned index) = 0;
    // Manufacturer, product and serial joined by ", ".
    virtual std::string getDescription(unsigned index) = 0;
    virtual bool setGain(unsigned index, int gain) = 0;
    virtual int getGain(unsigned index) = 0;
    virtual bool setFreqCorrection(unsigned index, int ppm) = 0;
    virtual bool setAGCMode(unsigned index, bool on) = 0;
    virtual bool setManualGainMode(unsigned index, bool manual) = 0;
    virtual bool setCenterFrequency(unsigned index, int hz) = 0;
    virtual int getActualCenterFrequency(unsigned index) = 0;
    virtual bool setSampleRate(unsigned index, int rate) = 0;
    virtual bool setBandwith(unsigned index, int hz) = 0;
    // 0 on success.
    virtual int resetBuffer(unsigned index) = 0;
    // Hands every block of interleaved unsigned 8-bit I/Q samples to callback until cancelled.
    virtual int readBlocking(unsigned index, void* context, ReadCallback callback) = 0;
    virtual bool cancelReadBlocking(unsigned index) = 0;
    virtual bool isReading(unsigned index) = 0;
    virtual bool close(unsigned index) = 0;
};
