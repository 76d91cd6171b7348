#include "sensors/radio/ModeS.h"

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
    for (int j = kPreambleSamples; j < kPreambleSamples + 2 * (kLongBits - 2); j += 2) {
        if (m[j] > m[j + 1]) {
            m[j + 2] = static_cast<uint16_t>((m[j + 2] * 5) / 4);
        } else {
            m[j + 2] = static_cast<uint16_t>((m[j + 2] * 4) / 5);
        }
    }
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
    unsigned char aux[14];
    for (int j = 0; j < bits; ++j) {
        std::memcpy(aux, msg, static_cast<size_t>(bits / 8));
        aux[j / 8] ^= static_cast<unsigned char>(1 << (7 - j % 8));
        const int n = bits / 8;
        const uint32_t received = (uint32_t(aux[n - 3]) << 16) | (uint32_t(aux[n - 2]) << 8) | aux[n - 1];
        if (received == modesChecksum(aux, bits)) {
            std::memcpy(msg, aux, static_cast<size_t>(n));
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
    bool useCorrection = false;
    for (size_t j = 0; j < count - 240; ++j) {
        if (!useCorrection) {
            if (!(m[j] > m[j + 1] && m[j + 1] < m[j + 2] && m[j + 2] > m[j + 3] && m[j + 3] < m[j] && m[j + 4] < m[j] &&
                  m[j + 5] < m[j] && m[j + 6] < m[j] && m[j + 7] > m[j + 8] && m[j + 8] < m[j + 9] &&
                  m[j + 9] > m[j + 6]))
                continue;
            const int high = (m[j] + m[j + 2] + m[j + 7] + m[j + 9]) / 6;
            if (m[j + 4] >= high || m[j + 5] >= high) continue;
            if (m[j + 11] >= high || m[j + 12] >= high || m[j + 13] >= high || m[j + 14] >= high) continue;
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
        for (int k = 0; k < kLongBits; k += 8) {
            int byte = 0;
            for (int b = 0; b < 8; ++b) byte += bits[k + b] << (7 - b);
            msg[k / 8] = static_cast<unsigned char>(byte & 0xFF);
        }
        const int msgBits = modesMessageLenByType(msg[0] >> 3);
        int deltaSum = 0;
        for (int k = 0; k < msgBits; ++k) {
            deltaSum += std::abs(int(m[j + kPreambleSamples + 2 * k]) - int(m[j + kPreambleSamples + 2 * k + 1]));
        }
        const bool strong = deltaSum / (msgBits / 8 * 4) >= 2550;
        bool good = false;
        if (strong && errors == 0) {
            modesMessage mm;
            decodeModesMessage(mm, msg, nowSecs);
            if (mm.crcOk) {
                found(mm);
                good = true;
            }
        }
        if (useCorrection) std::memcpy(m + j + kPreambleSamples, saved, sizeof(saved));
        if (!strong) {
            useCorrection = false;  // too weak: no retry
        } else if (good) {
            j += static_cast<size_t>((8 + msgBits) * 2);
            useCorrection = false;
        } else if (!useCorrection) {
            useCorrection = true;
            --j;  // the same start again, with phase correction
        } else {
            useCorrection = false;
        }
    }
}
