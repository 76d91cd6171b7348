#include "sensors/radio/ModeS.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kGenerator = 0xFFF409;
constexpr int kPreambleSamples = 16;  // 8 us
constexpr int kLongBits = 112;

// Remainder of a long frame holding only bit i (of the 88 data bits); the parity bits add nothing.
struct ParityTable {
    uint32_t entry[kLongBits] = {};
    ParityTable() {
        for (int i = 0; i < kLongBits - 24; ++i) {
            // Long division of x^(111 - i) by the generator, 25 bits wide.
            uint32_t rem = 0;
            for (int bit = 0; bit < kLongBits; ++bit) {
                const uint32_t in = bit == i ? 1u : 0u;
                const uint32_t top = (rem >> 23) & 1u;
                rem = ((rem << 1) | in) & 0xFFFFFF;
                if (top) rem ^= kGenerator;
            }
            entry[i] = rem;
        }
    }
};

const ParityTable& parityTable() {
    static const ParityTable table;
    return table;
}

struct MagnitudeTable {
    uint16_t value[129 * 129];
    MagnitudeTable() {
        for (int i = 0; i <= 128; ++i)
            for (int j = 0; j <= 128; ++j)
                value[i * 129 + j] = static_cast<uint16_t>(std::lround(360.0 * std::sqrt(double(i * i + j * j))));
    }
};

const char kCharset[] = "?ABCDEFGHIJKLMNOPQRSTUVWXYZ????? ???????????????0123456789??????";

// The 13-bit altitude code of DF 0, 4, 16 and 20. Gives false when the frame carries no usable
// altitude (metres flag set, or the Gillham form the traffic display does not decode).
bool decodeAC13Field(const unsigned char* msg, int& altitude, int& unit) {
    const bool m = (msg[3] & 0x40) != 0;
    const bool q = (msg[3] & 0x10) != 0;
    unit = m ? 1 : 0;
    altitude = 0;
    if (m || !q) return false;
    const int n = ((msg[2] & 31) << 6) | ((msg[3] & 0x80) >> 2) | ((msg[3] & 0x20) >> 1) | (msg[3] & 15);
    altitude = n * 25 - 1000;
    return true;
}

// The 12-bit altitude code of airborne positions.
bool decodeAC12Field(const unsigned char* msg, int& altitude, int& unit) {
    unit = 0;
    altitude = 0;
    if ((msg[5] & 1) == 0) return false;
    const int n = ((msg[5] >> 1) << 4) | (msg[6] >> 4);
    altitude = n * 25 - 1000;
    return true;
}

// Mode A code from the 13 identity bits C1 A1 C2 A2 C4 A4 X B1 D1 B2 D2 B4 D4 (bits 20 to 32).
int decodeIdentity(const unsigned char* msg) {
    auto bit = [&](int byte, int mask) { return (msg[byte] & mask) != 0 ? 1 : 0; };
    const int c = bit(2, 0x10) | bit(2, 0x04) << 1 | bit(2, 0x01) << 2;
    const int a = bit(2, 0x08) | bit(2, 0x02) << 1 | bit(3, 0x80) << 2;
    const int b = bit(3, 0x20) | bit(3, 0x08) << 1 | bit(3, 0x02) << 2;
    const int d = bit(3, 0x10) | bit(3, 0x04) << 1 | bit(3, 0x01) << 2;
    return a * 1000 + b * 100 + c * 10 + d;
}

bool detectOutOfPhase(const uint16_t* m) {
    if (m[3] > m[2] / 3) return true;
    if (m[10] > m[9] / 3) return true;
    if (m[6] > m[7] / 3) return true;
    if (m[-1] > m[1] / 3) return true;
    return false;
}

void applyPhaseCorrection(uint16_t* m) {
    // Every pair from the first bit's to bit 110's scales the first sample of the pair after it,
    // so the last bit is corrected too.
    for (int j = kPreambleSamples; j <= kPreambleSamples + 2 * (kLongBits - 2); j += 2) {
        if (m[j] > m[j + 1]) {
            m[j + 2] = static_cast<uint16_t>((m[j + 2] * 5) / 4);
        } else {
            m[j + 2] = static_cast<uint16_t>((m[j + 2] * 4) / 5);
        }
    }
}

// The preamble's shape: pulses in samples 0, 2, 7 and 9, quiet between and after them.
bool alignedPreamble(const uint16_t* m) {
    if (!(m[0] > m[1] && m[1] < m[2] && m[2] > m[3] && m[3] < m[0] && m[4] < m[0] && m[5] < m[0] && m[6] < m[0] &&
          m[7] > m[8] && m[8] < m[9] && m[9] > m[6]))
        return false;
    const int high = (m[0] + m[2] + m[7] + m[9]) / 6;
    if (m[4] >= high || m[5] >= high) return false;
    if (m[11] >= high || m[12] >= high || m[13] >= high || m[14] >= high) return false;
    return true;
}

// A frame that starts near half a sample spreads every pulse over two samples of about the same
// height, which the shape test above rarely accepts. Here each of the four preamble pulses must
// fill both its samples: each of them above 4/5 of the loudest sample where the preamble is quiet.
bool betweenSamplesPreamble(const uint16_t* m) {
    // First some pulse samples against single quiet ones, in one branch: most noise fails here.
    if (!((m[0] > m[4]) & (m[1] > m[5]) & (m[2] > m[12]) & (m[3] > m[6]) & (m[8] > m[11]) & (m[9] > m[13])))
        return false;
    int quiet = m[4];
    for (int q : {5, 6, 11, 12, 13, 14}) quiet = std::max(quiet, int(m[q]));
    for (int p : {0, 1, 2, 3, 7, 8, 9, 10})
        if (5 * m[p] <= 4 * quiet) return false;
    return true;
}

// Bit decision for a frame whose start lies between samples. Each pulse gives a share 1 - f of
// its height to its own sample and f to the next, so the first sample of a bit also holds the
// tail of the previous bit's pulse (when that bit was a zero). The most likely bit sequence under
// that model is found by a Viterbi search over two states (the previous bit).
struct PulseModel {
    const uint16_t* start = nullptr;  // the sample of the first preamble pulse
    double height = 0.0, f = 0.0, floor = 0.0;
};

// The model from the preamble; height 0 when the preamble is too weak to trust.
PulseModel preambleModel(const uint16_t* m, bool canLookBack) {
    PulseModel model;
    // A preamble that leaks into the samples before its pulses starts a sample earlier.
    if (canLookBack && int(m[-1]) + m[6] > int(m[3]) + m[10]) --m;
    model.start = m;
    model.floor = (double(m[4]) + m[5] + m[12] + m[13]) / 4.0;
    const double own = (double(m[0]) + m[2] + m[7] + m[9]) / 4.0;
    const double spill = (double(m[1]) + m[3] + m[8] + m[10]) / 4.0;
    model.height = own + spill;
    model.f = spill / model.height;
    if (model.height < 2550.0) model.height = 0.0;
    return model;
}

// The model again from a frame's own bits: the second sample of a bit holds f of a one's pulse
// and 1 - f of a zero's, which 56 or 112 bits measure far better than the preamble's four pulses.
PulseModel bitsModel(const PulseModel& from, const unsigned char* bits, int count) {
    double sum[2] = {0.0, 0.0};
    int n[2] = {0, 0};
    for (int k = 0; k < count; ++k) {
        sum[bits[k]] += from.start[kPreambleSamples + 2 * k + 1];
        ++n[bits[k]];
    }
    if (n[0] == 0 || n[1] == 0) return from;
    PulseModel model = from;
    const double ofOne = sum[1] / n[1], ofZero = sum[0] / n[0];
    model.height = ofOne + ofZero;
    model.f = ofOne / model.height;
    return model;
}

// Fills bits (0 or 1 each, 56 or 112 of them by the format found) and gives their count.
int sequenceBits(const PulseModel& model, unsigned char* bits) {
    const uint16_t* m = model.start;
    const double h = model.height, f = std::min(std::max(model.f, 0.0), 1.0);
    // Noise adds to a magnitude roughly as a quadrature sum: sqrt(pulse^2 + floor^2).
    auto expect = [&](double share) { return std::sqrt(h * h * share * share + model.floor * model.floor); };
    // Expected magnitudes: the first sample of a bit by [bit][previous bit], the second by [bit].
    const double first[2][2] = {{expect(f), expect(0.0)}, {expect(1.0), expect(1.0 - f)}};
    const double second[2] = {expect(1.0 - f), expect(f)};
    // Before the first bit the chip is empty, as after a one.
    double cost[2] = {HUGE_VAL, 0.0};
    unsigned char from[kLongBits][2];
    auto traceBack = [&](int last) {
        int state = cost[1] < cost[0] ? 1 : 0;
        for (int i = last; i >= 0; --i) {
            bits[i] = static_cast<unsigned char>(state);
            state = from[i][state];
        }
    };
    for (int k = 0; k < kLongBits; ++k) {
        const double a = m[kPreambleSamples + 2 * k];
        const double b = m[kPreambleSamples + 2 * k + 1];
        double reached[2];
        for (int bit = 0; bit < 2; ++bit) {
            const double eb = (b - second[bit]) * (b - second[bit]);
            const double e0 = a - first[bit][0];
            const double e1 = a - first[bit][1];
            const double via0 = cost[0] + e0 * e0;
            const double via1 = cost[1] + e1 * e1;
            from[k][bit] = via0 < via1 ? 0 : 1;
            reached[bit] = std::min(via0, via1) + eb;
        }
        cost[0] = reached[0];
        cost[1] = reached[1];
        if (k == 55) {
            // A short frame ends here: its best end gives its bits, and its format says whether
            // the frame goes on.
            traceBack(55);
            const int df = (bits[0] << 4) | (bits[1] << 3) | (bits[2] << 2) | (bits[3] << 1) | bits[4];
            if (ModeSDecoder::modesMessageLenByType(df) != kLongBits) {
                std::memset(bits + 56, 0, kLongBits - 56);
                return 56;
            }
        }
    }
    traceBack(kLongBits - 1);
    return kLongBits;
}

}  // namespace

uint32_t ModeSDecoder::modesChecksum(const unsigned char* msg, int bits) {
    const ParityTable& table = parityTable();
    const int offset = bits == kLongBits ? 0 : kLongBits - 56;
    uint32_t crc = 0;
    for (int j = 0; j < bits; ++j) {
        if (msg[j / 8] & (1 << (7 - j % 8))) crc ^= table.entry[j + offset];
    }
    return crc;
}

int ModeSDecoder::modesMessageLenByType(int df) {
    return (df == 16 || df == 17 || df == 19 || df == 20 || df == 21) ? kLongBits : 56;
}

const uint16_t* ModeSDecoder::magnitudeTable() {
    static const MagnitudeTable table;
    return table.value;
}

void ModeSDecoder::computeMagnitudeVector(const unsigned char* iq, size_t pairs, uint16_t* magnitudes) {
    const uint16_t* table = magnitudeTable();
    for (size_t k = 0; k < pairs; ++k) {
        const int i = std::abs(int(iq[2 * k]) - 127);
        const int q = std::abs(int(iq[2 * k + 1]) - 127);
        magnitudes[k] = table[i * 129 + q];
    }
}

uint32_t ModeSDecoder::ICAOCacheHashAddress(uint32_t a) {
    a = ((a >> 16) ^ a) * 0x45D9F3B;
    a = ((a >> 16) ^ a) * 0x45D9F3B;
    a = (a >> 16) ^ a;
    return a & (kCacheSize - 1);
}

void ModeSDecoder::addRecentlySeenICAOAddr(uint32_t addr, int64_t nowSecs) {
    const uint32_t h = ICAOCacheHashAddress(addr);
    cacheAddr[h] = addr;
    cacheTime[h] = static_cast<uint32_t>(nowSecs);
}

bool ModeSDecoder::ICAOAddressWasRecentlySeen(uint32_t addr, int64_t nowSecs) const {
    const uint32_t h = ICAOCacheHashAddress(addr);
    return addr != 0 && cacheAddr[h] == addr &&
           static_cast<uint32_t>(nowSecs) - cacheTime[h] <= static_cast<uint32_t>(kCacheSeconds);
}

int ModeSDecoder::fixSingleBitErrors(unsigned char* msg, int bits) const {
    // The first bit whose flip makes the parity check. The parity is linear: flipping data bit j
    // changes the computed parity by its table entry, flipping a parity bit changes the received
    // one by that bit; so the flip that helps is the one whose change equals the syndrome.
    const ParityTable& table = parityTable();
    const int offset = bits == kLongBits ? 0 : kLongBits - 56;
    const int n = bits / 8;
    const uint32_t received = (uint32_t(msg[n - 3]) << 16) | (uint32_t(msg[n - 2]) << 8) | msg[n - 1];
    const uint32_t syndrome = received ^ modesChecksum(msg, bits);
    if (syndrome == 0) return -1;
    for (int j = 0; j < bits; ++j) {
        const uint32_t change = j < bits - 24 ? table.entry[j + offset] : 1u << (bits - 1 - j);
        if (change == syndrome) {
            msg[j / 8] ^= static_cast<unsigned char>(1 << (7 - j % 8));
            return j;
        }
    }
    return -1;
}

bool ModeSDecoder::bruteForceAP(const unsigned char* msg, modesMessage& mm, int64_t nowSecs) const {
    const int df = mm.df;
    if (df != 0 && df != 4 && df != 5 && df != 16 && df != 20 && df != 21 && df != 24) return false;
    const int n = mm.bits / 8;
    const uint32_t crc = modesChecksum(msg, mm.bits);
    const uint32_t addr = crc ^ ((uint32_t(msg[n - 3]) << 16) | (uint32_t(msg[n - 2]) << 8) | msg[n - 1]);
    if (!ICAOAddressWasRecentlySeen(addr, nowSecs)) return false;
    mm.aa[0] = static_cast<unsigned char>(addr >> 16);
    mm.aa[1] = static_cast<unsigned char>(addr >> 8);
    mm.aa[2] = static_cast<unsigned char>(addr);
    return true;
}

void ModeSDecoder::decodeModesMessage(modesMessage& mm, const unsigned char* bytes, int64_t nowSecs) {
    mm = modesMessage();
    std::memcpy(mm.msg, bytes, 14);
    unsigned char* msg = mm.msg;
    mm.df = msg[0] >> 3;
    mm.bits = modesMessageLenByType(mm.df);
    const int n = mm.bits / 8;
    mm.crc = (uint32_t(msg[n - 3]) << 16) | (uint32_t(msg[n - 2]) << 8) | msg[n - 1];
    mm.crcOk = mm.crc == modesChecksum(msg, mm.bits);
    mm.errorBit = -1;
    if (!mm.crcOk && (mm.df == 11 || mm.df == 17)) {
        mm.errorBit = fixSingleBitErrors(msg, mm.bits);
        if (mm.errorBit != -1) {
            mm.crc = modesChecksum(msg, mm.bits);
            mm.crcOk = true;
        }
    }
    mm.ca = msg[0] & 7;
    mm.aa[0] = msg[1];
    mm.aa[1] = msg[2];
    mm.aa[2] = msg[3];
    mm.metype = msg[4] >> 3;
    mm.mesub = msg[4] & 7;
    mm.identity = decodeIdentity(msg);

    if (mm.df == 11 || mm.df == 17) {
        if (mm.crcOk && mm.errorBit == -1) addRecentlySeenICAOAddr(mm.address(), nowSecs);
    } else {
        mm.crcOk = bruteForceAP(msg, mm, nowSecs);
    }

    if (mm.df == 0 || mm.df == 4 || mm.df == 16 || mm.df == 20) {
        mm.altitudeKnown = decodeAC13Field(msg, mm.altitude, mm.unit);
    }

    if (mm.df != 17) return;
    if (mm.metype >= 1 && mm.metype <= 4) {
        const unsigned char* p = msg + 5;
        const int c[8] = {p[0] >> 2,
                          ((p[0] & 3) << 4) | (p[1] >> 4),
                          ((p[1] & 15) << 2) | (p[2] >> 6),
                          p[2] & 63,
                          p[3] >> 2,
                          ((p[3] & 3) << 4) | (p[4] >> 4),
                          ((p[4] & 15) << 2) | (p[5] >> 6),
                          p[5] & 63};
        for (int k = 0; k < 8; ++k) mm.flight[k] = kCharset[c[k]];
        mm.flight[8] = '\0';
    } else if (mm.metype >= 9 && mm.metype <= 18) {
        mm.fflag = (msg[6] & 4) != 0 ? 1 : 0;
        mm.altitudeKnown = decodeAC12Field(msg, mm.altitude, mm.unit);
        mm.rawLatitude = ((msg[6] & 3) << 15) | (msg[7] << 7) | (msg[8] >> 1);
        mm.rawLongitude = ((msg[8] & 1) << 16) | (msg[9] << 8) | msg[10];
    } else if (mm.metype == 19 && (mm.mesub == 1 || mm.mesub == 2)) {
        // DO-260: each component v carries v - 1 knots, 0 for none; supersonic steps 4 knots.
        const int ewDir = (msg[5] & 4) >> 2;
        const int ewValue = ((msg[5] & 3) << 8) | msg[6];
        const int nsDir = msg[7] >> 7;
        const int nsValue = ((msg[7] & 0x7F) << 3) | (msg[8] >> 5);
        mm.vertRateSign = (msg[8] & 0x8) >> 3;
        mm.vertRate = ((msg[8] & 7) << 6) | (msg[9] >> 2);
        mm.vertRateKnown = mm.vertRate != 0;
        if (ewValue != 0 && nsValue != 0) {
            const double step = mm.mesub == 2 ? 4.0 : 1.0;
            const double ew = (ewValue - 1) * step * (ewDir ? -1.0 : 1.0);
            const double ns = (nsValue - 1) * step * (nsDir ? -1.0 : 1.0);
            mm.speed = std::sqrt(ns * ns + ew * ew);
            mm.heading = mm.speed > 0.0 ? std::atan2(ew, ns) * 180.0 / M_PI : 0.0;
            if (mm.heading < 0.0) mm.heading += 360.0;
            mm.velocityKnown = true;
        }
    }
}

void ModeSDecoder::detectModeS(uint16_t* m, size_t count, int64_t nowSecs,
                               const std::function<void(const modesMessage&)>& found) {
    if (count < 241) return;
    unsigned char bits[kLongBits];
    unsigned char msg[14];
    uint16_t saved[2 * kLongBits];
    // Packs the bits into msg (an error value 2 spills into its neighbour, as it is shifted).
    auto pack = [&]() {
        for (int k = 0; k < kLongBits; k += 8) {
            int byte = 0;
            for (int b = 0; b < 8; ++b) byte += bits[k + b] << (7 - b);
            msg[k / 8] = static_cast<unsigned char>(byte & 0xFF);
        }
    };
    // Decodes msg and hands on a frame whose parity checks.
    auto use = [&]() {
        modesMessage mm;
        decodeModesMessage(mm, msg, nowSecs);
        if (mm.crcOk) found(mm);
        return mm.crcOk;
    };
    // The last tries at a start where the other decisions found nothing: the sequence decision
    // on the preamble's model, then on the model its bits give. Moves j past a frame it finds.
    auto trySequence = [&](size_t& j) {
        PulseModel model = preambleModel(m + j, j > 0);
        if (model.height == 0.0) return;
        for (int pass = 0; pass < 2; ++pass) {
            const int frameBits = sequenceBits(model, bits);
            pack();
            if (use()) {
                j += static_cast<size_t>((8 + frameBits) * 2);
                return;
            }
            model = bitsModel(model, bits, frameBits);
        }
    };
    bool useCorrection = false;
    for (size_t j = 0; j < count - 240; ++j) {
        if (!useCorrection) {
            if (!alignedPreamble(m + j)) {
                // A frame the shape test takes one sample later is left to it.
                if (betweenSamplesPreamble(m + j) && !alignedPreamble(m + j + 1)) trySequence(j);
                continue;
            }
        } else {
            std::memcpy(saved, m + j + kPreambleSamples, sizeof(saved));
            if (j > 0 && detectOutOfPhase(m + j)) {
                applyPhaseCorrection(m + j);
            }
        }

        int errors = 0;
        for (int k = 0; k < kLongBits; ++k) {
            const int low = m[j + kPreambleSamples + 2 * k];
            const int high = m[j + kPreambleSamples + 2 * k + 1];
            const int delta = std::abs(low - high);
            if (k > 0 && delta < 256) {
                bits[k] = bits[k - 1];
            } else if (low == high) {
                bits[k] = 2;
                if (k < 56) ++errors;
            } else {
                bits[k] = low > high ? 1 : 0;
            }
        }
        pack();
        const int msgBits = modesMessageLenByType(msg[0] >> 3);
        int deltaSum = 0;
        for (int k = 0; k < msgBits; ++k) {
            deltaSum += std::abs(int(m[j + kPreambleSamples + 2 * k]) - int(m[j + kPreambleSamples + 2 * k + 1]));
        }
        const bool strong = deltaSum / (msgBits / 8 * 4) >= 2550;
        const bool good = strong && errors == 0 && use();
        if (useCorrection) std::memcpy(m + j + kPreambleSamples, saved, sizeof(saved));
        if (good) {
            j += static_cast<size_t>((8 + msgBits) * 2);
            useCorrection = false;
        } else if (strong && !useCorrection) {
            useCorrection = true;
            --j;  // the same start again, with phase correction
        } else {
            // Too weak for a retry, or the retry failed too.
            useCorrection = false;
            trySequence(j);
        }
    }
}
