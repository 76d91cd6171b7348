// Mode S frames come off the air (or the USB unit) and sample blocks off a dongle: whatever the
// bytes, decoding and using them must not crash, read outside the frame, or make a target with an
// impossible position. First byte: 0 a list of 14-byte frames for the raw-source form, else one
// block of I/Q samples for the demodulator.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "sensors/radio/ADSB.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    return 0;
}

namespace {

class Frames : public IRawADSBSource {
public:
    void lock() override {}
    const unsigned char* getNextPackage() override {
        if (frames.empty()) return nullptr;
        current = frames.front();
        frames.pop_front();
        return current.data();
    }
    void unlock() override {}
    std::deque<std::vector<unsigned char>> frames;
    std::vector<unsigned char> current;
};

void checkTraffic(Traffic_Data& traffic) {
    for (const auto& entry : traffic.traffic) {
        const TrafficElement& t = entry.second;
        if (entry.first > 0xFFFFFF) std::abort();
        if (t.hasPosition() && (!(std::fabs(t.latitude) <= 90.0) || !(std::fabs(t.longitude) <= 180.0))) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    if (data[0] == 0) {
        Frames source;
        for (size_t at = 1; at + 14 <= size; at += 14) {
            std::vector<unsigned char> f(data + at, data + at + 14);
            f.push_back(0);
            source.frames.push_back(f);
        }
        ADSB adsb(&source);
        adsb.Update();
        checkTraffic(adsb.trafficData());
        return 0;
    }
    // Interpret the rest as I/Q; a short input is repeated into a block the demodulator scans.
    if (size < 2) return 0;
    std::vector<unsigned char> iq(4096);
    for (size_t i = 0; i < iq.size(); ++i) iq[i] = data[1 + i % (size - 1)];
    std::vector<uint16_t> magnitudes(iq.size() / 2);
    ModeSDecoder::computeMagnitudeVector(iq.data(), magnitudes.size(), magnitudes.data());
    const std::vector<uint16_t> before = magnitudes;
    ModeSDecoder decoder;
    decoder.detectModeS(magnitudes.data(), magnitudes.size(), 0, [](const modesMessage& mm) {
        if (!mm.crcOk || (mm.bits != 56 && mm.bits != 112)) std::abort();
    });
    if (magnitudes != before) std::abort();  // the phase-corrected retry puts them back
    return 0;
}
