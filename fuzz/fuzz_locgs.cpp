// The localizer and glideslope receiver takes whatever the dongle samples: any I/Q bytes in any
// block sizes, at any pace, must leave its analysis and its record with tone amplitudes an
// instrument can show (finite, not negative, no larger than a full-scale envelope gives).
// Input: byte 0 picks the receiver (bit 0), the clock step between updates (bits 1-3) and the
// number of updates (bits 4-5); byte 1 sets the block size the samples arrive in; the rest is a
// pattern of reduced I/Q pairs, each held for one averaging period and repeated to fill a window.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/timing.h"
#include "sensors/radio/IQFileRadio.h"
#include "sensors/radio/LocGsTask.h"

namespace {

// |f - mean| stays below 1.5 for an envelope between -1 and 0.42, so a tone's amplitude below 3.
constexpr double kMaxAmplitude = 3.0;

void plausible(double amplitude) {
    if (!std::isfinite(amplitude) || amplitude < 0.0 || amplitude > kMaxAmplitude * LocGsTask::kReaderBalance90)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Every update prints its tones.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    ManualClock clock(1000000000ull);
    ScopedClock scoped(clock);
    // A dongle that opens and delivers nothing by itself: the samples are handed over here.
    IQFileRadio radio({IQFileRadio::Recording{}}, IQFileRadio::Options{false, 262144});
    LocGsTask task((data[0] & 1) != 0, &radio, 0, (data[0] & 1) ? 110100000 : 334700000);
    const uint64_t stepMs = 9ull << ((data[0] >> 1) & 7);
    const int updates = 1 + ((data[0] >> 4) & 3);
    const unsigned block = 1 + static_cast<unsigned>(data[1]) * 1031;
    const uint8_t* pattern = data + 2;
    const size_t pairs = (size - 2) / 2;

    // A little more than one analysis window of reduced pairs per update.
    const size_t windowPairs = LocGsTask::kWindowPairs + 17;
    std::vector<unsigned char> samples(windowPairs * LocGsTask::kDecimation * 2);
    size_t phase = 0;
    for (int u = 0; u < updates; ++u) {
        for (size_t k = 0; k < windowPairs; ++k, ++phase) {
            const size_t p = phase % pairs;
            for (int d = 0; d < LocGsTask::kDecimation; ++d) {
                samples[(k * LocGsTask::kDecimation + d) * 2] = pattern[2 * p];
                samples[(k * LocGsTask::kDecimation + d) * 2 + 1] = pattern[2 * p + 1];
            }
        }
        for (size_t at = 0; at < samples.size(); at += block) {
            const size_t n = samples.size() - at < block ? samples.size() - at : block;
            task.addSamples(samples.data() + at, static_cast<unsigned>(n));
        }
        clock.advanceMilliSecs(stepMs);
        task.Update();
        plausible(task.measured90());
        plausible(task.measured150());
        if (task.signalState() != 0 && task.signalState() != 1) std::abort();
        const auto* record = static_cast<const LocGs_Data*>(task.getData(0));
        plausible(record->amplitude90Hz);
        plausible(record->amplitude150Hz);
    }
    return 0;
}
