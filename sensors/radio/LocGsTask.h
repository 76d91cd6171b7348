#pragma once
// An ILS localizer or glideslope receiver on one RTL-SDR dongle: the dongle runs at 300 kS/s, the
// reading thread averages every 83 I/Q pairs into one (about 3,614 a second), and Update measures
// the 90 Hz and 150 Hz tones of the envelope over the latest 2,400 pairs and publishes them,
// smoothed, in a LocGs_Data record. A dongle that fails or falls silent is started again every 5 s.
//
// A plain dongle's crystal puts the carrier some kHz off the tuned frequency (30 ppm is 3.3 kHz
// at 110 MHz), and the average of 83 samples cancels a carrier at every multiple of
// 300,000 / 83 Hz and weakens one near them. So the reading thread measures the carrier's offset
// in each block (the phase step between sums of four samples, unambiguous to +-37.5 kHz, kept
// over the blocks since the dongle started) and turns the samples back by it before averaging.
#include <complex>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "fusion/Freshness.h"
#include "fusion/LocGs_Data.h"
#include "sensors/radio/IReceiverTask.h"
#include "sensors/radio/ISoftwareDefinedRadio.h"

class LocGsTask : public IReceiverTask {
public:
    static constexpr int kSampleRate = 300000;
    static constexpr int kDecimation = 83;  // dongle pairs per reduced pair
    static constexpr double kPairRate = double(kSampleRate) / kDecimation;
    static constexpr int kWindowPairs = 2400;
    // Every phase repeats after this many reduced pairs: 249 periods of 90 Hz, 415 of 150 Hz.
    static constexpr uint64_t kPhasePeriodPairs = 10000;
    // The readers centre the needle where a90 = 1.24 x a150; equal tone depths must read centred.
    static constexpr double kReaderBalance90 = 1.24;
    static constexpr double kSignalThreshold = 0.01;
    static constexpr double kRestartSeconds = 5.0;
    static constexpr size_t kMaxStoredBytes = 7340032;
    static constexpr int kOffsetGroup = 4;  // samples summed before the phase step is measured

    LocGsTask(bool localizer, ISoftwareDefinedRadio* sdr, unsigned index, unsigned long frequency);
    ~LocGsTask() override;
    LocGsTask(const LocGsTask&) = delete;
    LocGsTask& operator=(const LocGsTask&) = delete;

    IRadioManager::ReceiverCapability getType() override {
        return localizer ? IRadioManager::ILS_LOCALIZER : IRadioManager::ILS_GLIDESLOPE;
    }
    ISensorData* getData(unsigned) override { return &record; }
    // Within the localizer's or glideslope's time-out after the latest analysis: the record keeps
    // its smoothed needle after the samples stop, until the dongle is started again.
    bool hasCurrentData(unsigned) override { return receipts.isCurrent(record.getType()); }
    void Update() override;
    void deinit();

    // The reading thread's entry: a block of interleaved unsigned 8-bit I/Q samples.
    void addSamples(const unsigned char* data, unsigned length);

    // The latest analysis (before the reader balance and the smoothing).
    double measured90() const { return amplitude90; }
    double measured150() const { return amplitude150; }
    int signalState() const { return signal; }
    // The carrier's offset from the tuned frequency as the reading thread measured it, in Hz.
    double carrierOffset();
    bool isOpen() const { return open; }

private:
    void init();
    void analyse(const std::vector<unsigned char>& pairs, uint64_t firstPair);

    bool localizer;
    ISoftwareDefinedRadio* sdr;
    unsigned index;
    unsigned long frequency;
    bool open = false;
    std::thread reader;

    void measureOffset(const unsigned char* data, unsigned length);

    std::mutex mutex;  // the reduced pairs and the reduction state
    double sumI = 0, sumQ = 0;  // samples about 127.5, turned back by the offset
    unsigned summed = 0;
    // The offset: the running sum of the products of each group of samples with the previous
    // one, the group being summed, and the phase of the correction at the next sample.
    std::complex<double> phaseSteps, group, previousGroup;
    int grouped = 0;
    bool havePreviousGroup = false;
    double offsetHz = 0.0;
    std::complex<double> correction{1.0, 0.0};
    std::vector<unsigned char> stored;
    uint64_t consumedPairs = 0;

    double amplitude90 = 0.0, amplitude150 = 0.0;
    int signal = 0;
    double lastSmoothing = 0.0;
    double lastData = 0.0;
    DataReceipts receipts;  // of the analyses
    LocGs_Data record;
};
