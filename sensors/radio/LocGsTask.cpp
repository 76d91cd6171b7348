/*
 * Measures how strongly the 90 Hz and 150 Hz tones modulate a received carrier and keeps the
 * smoothed amplitudes in record. A reader thread delivers raw blocks to addSamples, which removes
 * the carrier's frequency offset and averages the samples down into stored. Update takes the
 * newest window from there, has analyse extract the tones and moves record towards the result. The
 * mutex guards what both threads touch: stored, the running sums, the pair count and the offset
 * estimate. When no full window arrives for kRestartSeconds, Update closes the dongle and sets it
 * up again.
 */
#include "sensors/radio/LocGsTask.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/timing.h"
#include "sensors/radio/ReaderThread.h"

namespace {

void locGsReaderCallback(unsigned char* data, unsigned length, void* context) {
    static_cast<LocGsTask*>(context)->addSamples(data, length);
}

}  // namespace

LocGsTask::LocGsTask(bool localizer, ISoftwareDefinedRadio* sdr, unsigned index, unsigned long frequency)
    : localizer(localizer), sdr(sdr), index(index), frequency(frequency), record(localizer) {
    std::printf("Loc/Gs started for radio %i\n", static_cast<int>(index));
    stored.reserve(262144);
    // Dated ahead, so the first restart comes no sooner than twice kRestartSeconds after
    // construction; later ones wait a single period.
    lastData = getSecs() + kRestartSeconds;
    init();
}

LocGsTask::~LocGsTask() { deinit(); }

// Does nothing when init failed, as no reader was started then. The reader uses both this object
// and the device, so it is joined before the device is closed and before the members go away.
void LocGsTask::deinit() {
    if (!open) return;
    cancelAndJoinReader(*sdr, index, reader);
    sdr->close(index);
    open = false;
}

// Runs while no reader exists, either at construction or after deinit. On failure open stays
// false, and Update tries again after kRestartSeconds.
void LocGsTask::init() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        sumI = sumQ = 0;
        summed = 0;
        stored.clear();
        consumedPairs = 0;
        // A dongle started again may be another one, or tuned elsewhere: measure anew.
        phaseSteps = group = previousGroup = {};
        grouped = 0;
        havePreviousGroup = false;
        offsetHz = 0.0;
        correction = {1.0, 0.0};
    }
    // With signal at 0, the end of Update writes zeros to record, so amplitudes from before a
    // restart do not linger.
    signal = 0;
    lastSmoothing = 0.0;
    amplitude90 = amplitude150 = 0.0;
    receipts.clear();
    if (sdr == nullptr || !sdr->open(index)) {
        std::fprintf(stderr, "Error initializing rtl sdr: %u\n", index);
        return;
    }
    sdr->setSampleRate(index, kSampleRate);
    bool ok = sdr->setBandwith(index, 150000);
    if (ok) {
        std::printf("center freq set: %lu\n", frequency);
        ok = sdr->setCenterFrequency(index, static_cast<int>(frequency));
    }
    if (ok) {
        std::printf("actual center freq: %i\n", sdr->getActualCenterFrequency(index));
        ok = sdr->setManualGainMode(index, false) && sdr->setAGCMode(index, true);
    }
    // A failed step skips those after it and ends here; the device is closed again so that the
    // next attempt can open it.
    if (!ok) {
        sdr->close(index);
        std::fprintf(stderr, "Error initializing rtl sdr: %u\n", index);
        return;
    }
    sdr->resetBuffer(index);
    open = true;
    // Assigning to a std::thread that is still joinable ends the program, so an earlier reader
    // must have been joined by deinit before this point.
    reader = std::thread([this] { sdr->readBlocking(index, this, locGsReaderCallback); });
}

void LocGsTask::addSamples(const unsigned char* data, unsigned length) {
    std::lock_guard<std::mutex> lock(mutex);
    // The bytes this block will add: length / 2 pairs shrink by kDecimation and take two bytes
    // each again. The extra 2 in the tests below allows for a pair completed from sums left by the
    // previous block.
    const size_t adds = length / kDecimation;
    if (adds + 2 > kMaxStoredBytes) return;  // a block that alone would not fit
    if (stored.size() + adds + 2 > kMaxStoredBytes) {
        // Update has not run for a long time: the old pairs are of no use any more.
        consumedPairs += stored.size() / 2;
        stored.clear();
    }
    // Must precede the loop, which uses the new offset. Averaging an uncorrected carrier would let
    // its turning samples partly cancel each other.
    measureOffset(data, length);
    // The correction turns each sample back by the offset's phase; its step is a unit phasor,
    // and the running phasor is brought back to length 1 at every reduced pair.
    const double step = -2.0 * M_PI * offsetHz / kSampleRate;
    const std::complex<double> turn(std::cos(step), std::sin(step));
    const auto toByte = [](double v) {
        // Zero lies at 127.5 and is stored as 128. The clamp is needed because rotation can push a
        // corner sample past the byte range: (127.5, 127.5) has length 180, which may land on one
        // axis.
        return static_cast<unsigned char>(std::lround(std::clamp(v + 127.5, 0.0, 255.0)));
    };
    for (unsigned k = 0; k + 1 < length; k += 2) {
        // The phasor and the sums carry over from block to block, so a block boundary causes no
        // phase jump and loses no samples.
        const std::complex<double> z = std::complex<double>(data[k] - 127.5, data[k + 1] - 127.5) * correction;
        correction *= turn;
        sumI += z.real();
        sumQ += z.imag();
        if (++summed == static_cast<unsigned>(kDecimation)) {
            stored.push_back(toByte(sumI / kDecimation));
            stored.push_back(toByte(sumQ / kDecimation));
            sumI = sumQ = 0;
            summed = 0;
            correction /= std::abs(correction);
        }
    }
}

// The caller holds the mutex. A group may begin in one block and end in the next, as group and
// grouped persist.
void LocGsTask::measureOffset(const unsigned char* data, unsigned length) {
    // The carrier is the strongest thing in the band and its envelope never goes negative, so the
    // phase from one group of samples to the next is the offset's: the tones only scale it and
    // the noise adds none on average. Groups of four keep the step within +-pi up to +-37.5 kHz,
    // and the sums leave less of the noise in it than single samples would.
    std::complex<double> blockSteps;
    for (unsigned k = 0; k + 1 < length; k += 2) {
        group += std::complex<double>(data[k] - 127.5, data[k + 1] - 127.5);
        if (++grouped < kOffsetGroup) continue;
        // The product's angle is the phase advance between the groups and its length grows with
        // their strength, so strong groups weigh more.
        if (havePreviousGroup) blockSteps += group * std::conj(previousGroup);
        previousGroup = group;
        havePreviousGroup = true;
        group = {};
        grouped = 0;
    }
    // The crystal drifts slowly: older blocks count half as much at each new one.
    phaseSteps = phaseSteps * 0.5 + blockSteps;
    // A zero sum has no direction, so the former offset stays. With groups of four, a step of pi/2
    // means half the 37.5 kHz limit, 18.75 kHz.
    if (std::abs(phaseSteps) > 0.0)
        offsetHz = std::arg(phaseSteps) * (kSampleRate / kOffsetGroup) / (2.0 * M_PI);
}

double LocGsTask::carrierOffset() {
    std::lock_guard<std::mutex> lock(mutex);
    return offsetHz;
}

// Needs at least one pair, since it divides by n. Correlates the envelope with a cosine and a sine
// for each tone, so the tone's phase does not matter.
void LocGsTask::analyse(const std::vector<unsigned char>& pairs, uint64_t firstPair) {
    const size_t n = pairs.size() / 2;
    std::vector<double> f(n);
    double mean = 0.0;
    for (size_t k = 0; k < n; ++k) {
        const double i = pairs[2 * k] / 255.0 - 0.5;
        const double q = pairs[2 * k + 1] / 255.0 - 0.5;
        const double e = std::sqrt(4.0 * i * i + 4.0 * q * q);
        // Maps an envelope of 0 to -1, 0.5 to 0 and 1 to 1. The result is not divided by the
        // carrier level, so the amplitudes follow reception strength as well as modulation.
        f[k] = (e - 0.5) * 2.0;
        mean += f[k];
    }
    mean /= static_cast<double>(n);
    double c90 = 0, s90 = 0, c150 = 0, s150 = 0;
    for (size_t k = 0; k < n; ++k) {
        // The remainder keeps t small however long the task runs. The wrap is seamless only if the
        // period holds whole cycles of both tones, as 1/30 s does with 3 and 5.
        const double t = static_cast<double>((firstPair + k) % kPhasePeriodPairs) / kPairRate;
        // Without removing the mean, the steady carrier level would leak into the tone sums.
        const double v = f[k] - mean;
        c90 += v * std::cos(2.0 * M_PI * 90.0 * t);
        s90 -= v * std::sin(2.0 * M_PI * 90.0 * t);
        c150 += v * std::cos(2.0 * M_PI * 150.0 * t);
        s150 -= v * std::sin(2.0 * M_PI * 150.0 * t);
    }
    // A tone of amplitude A correlates to A * n / 2 over whole cycles, so 2 / n gives A back.
    const double scale = 2.0 / static_cast<double>(n);
    amplitude90 = scale * std::sqrt(c90 * c90 + s90 * s90);
    amplitude150 = scale * std::sqrt(c150 * c150 + s150 * s150);
}

void LocGsTask::Update() {
    const double now = getSecs();
    if (open) {
        std::vector<unsigned char> window;
        uint64_t firstPair = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            const size_t need = 2 * kWindowPairs;
            if (stored.size() > need) {
                window.assign(stored.end() - static_cast<std::ptrdiff_t>(need), stored.end());
                // Only the newest window is used and older pairs are skipped. Say 5000 pairs are
                // consumed, 1000 stored and the window is 600: firstPair is 5400, then
                // consumedPairs becomes 6000. The copy lets analyse run without holding up the
                // reader.
                firstPair = consumedPairs + (stored.size() - need) / 2;
                consumedPairs += stored.size() / 2;
                stored.clear();
            }
        }
        if (!window.empty()) {
            lastData = now;
            receipts.mark(record.getType());
            analyse(window, firstPair);
            const bool strong = amplitude90 + amplitude150 > kSignalThreshold;
            // When a signal appears, record jumps straight to the measured values instead of
            // creeping up from zero.
            if (signal == 0 && strong) {
                signal = 1;
                record.amplitude90Hz = static_cast<float>(amplitude90 * kReaderBalance90);
                record.amplitude150Hz = static_cast<float>(amplitude150);
                lastSmoothing = now;
            } else if (signal == 1 && !strong) {
                signal = 0;
            }
            std::printf("amplitude90Hz: %f, amplitude150Hz: %f, amplitude90Hz/amplitude150Hz: %f\n", amplitude90,
                        amplitude150, amplitude150 > 0.0 ? amplitude90 / amplitude150 : 0.0);
        }
        if (now - lastData > kRestartSeconds) {
            deinit();
            init();
            lastData = getSecs();
        }
    } else if (now - lastData > kRestartSeconds) {
        init();
        lastData = getSecs();
    }

    const double target90 = signal == 1 ? amplitude90 * kReaderBalance90 : 0.0;
    const double target150 = signal == 1 ? amplitude150 : 0.0;
    if (signal == 1 && record.amplitude90Hz != 0.0f && record.amplitude150Hz != 0.0f) {
        const double dt = now - lastSmoothing;
        lastSmoothing = now;
        if (dt > 0.025) {
            // k is the share of the old value that is kept, 0.7 for one second. With dt 0.5 it is
            // about 0.837, so 0.2 heading for 0.4 becomes about 0.233.
            const double k = std::pow(0.7, dt);
            record.amplitude90Hz = static_cast<float>(record.amplitude90Hz * k + target90 * (1.0 - k));
            record.amplitude150Hz = static_cast<float>(record.amplitude150Hz * k + target150 * (1.0 - k));
        }
    } else {
        // Without a signal both targets are 0, so record drops to zero at once rather than fading.
        record.amplitude90Hz = static_cast<float>(target90);
        record.amplitude150Hz = static_cast<float>(target150);
    }
}
