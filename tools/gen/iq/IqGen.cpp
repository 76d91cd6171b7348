#include "tools/gen/iq/IqGen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>

namespace iqgen {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMetresPerDegree = 111320.0;
constexpr double kKnots = 0.514444444;

// Gaussian numbers of our own (Box-Muller), so a seed gives the same scene with any library.
class Noise {
public:
    explicit Noise(uint32_t seed) : rng(seed) {}
    double uniform() { return (static_cast<double>(rng()) + 0.5) / 4294967296.0; }
    double gaussian() {
        if (spare) {
            spare = false;
            return kept;
        }
        const double r = std::sqrt(-2.0 * std::log(uniform()));
        const double a = 2.0 * kPi * uniform();
        kept = r * std::sin(a);
        spare = true;
        return r * std::cos(a);
    }
    std::mt19937 rng;

private:
    bool spare = false;
    double kept = 0.0;
};

uint8_t toByte(double v) {
    const long r = std::lround(127.5 + v);
    return static_cast<uint8_t>(std::min(255L, std::max(0L, r)));
}

double cprMod(double x, double y) { return x - y * std::floor(x / y); }

// Longitude zones of the CPR grid at a latitude.
int zones(double lat) {
    const double nz = 15.0;
    lat = std::fabs(lat);
    if (lat >= 87.0) return 1;
    if (lat < 1e-9) return 59;
    const double c = std::cos(kPi / 180.0 * lat);
    const double x = 1.0 - (1.0 - std::cos(kPi / (2.0 * nz))) / (c * c);
    return static_cast<int>(std::floor(2.0 * kPi / std::acos(x)));
}

int altitudeCode(double feet) {
    long n = std::lround((feet + 1000.0) / 25.0);
    return static_cast<int>(std::min(2047L, std::max(0L, n)));
}

void appendParity(std::vector<uint8_t>& f, uint32_t xorWith) {
    const uint32_t p = modeSParity(f) ^ xorWith;
    const size_t n = f.size();
    f[n - 3] = static_cast<uint8_t>(p >> 16);
    f[n - 2] = static_cast<uint8_t>(p >> 8);
    f[n - 1] = static_cast<uint8_t>(p);
}

std::vector<uint8_t> df17(uint32_t icao) {
    std::vector<uint8_t> f(14, 0);
    f[0] = (17 << 3) | 5;
    f[1] = static_cast<uint8_t>(icao >> 16);
    f[2] = static_cast<uint8_t>(icao >> 8);
    f[3] = static_cast<uint8_t>(icao);
    return f;
}

const char* morse(char c) {
    static const std::map<char, const char*> table = {
        {'A', ".-"},   {'B', "-..."}, {'C', "-.-."}, {'D', "-.."},  {'E', "."},    {'F', "..-."}, {'G', "--."},
        {'H', "...."}, {'I', ".."},   {'J', ".---"}, {'K', "-.-"},  {'L', ".-.."}, {'M', "--"},   {'N', "-."},
        {'O', "---"},  {'P', ".--."}, {'Q', "--.-"}, {'R', ".-."},  {'S', "..."},  {'T', "-"},    {'U', "..-"},
        {'V', "...-"}, {'W', ".--"},  {'X', "-..-"}, {'Y', "-.--"}, {'Z', "--.."}};
    auto it = table.find(c);
    return it == table.end() ? "" : it->second;
}

// On/off keying of the ident in units of 0.1 s, repeated.
std::vector<bool> identKeying(const std::string& ident) {
    std::vector<bool> keys;
    for (char c : ident) {
        for (const char* p = morse(c); *p; ++p) {
            const int on = *p == '.' ? 1 : 3;
            for (int i = 0; i < on; ++i) keys.push_back(true);
            keys.push_back(false);
        }
        keys.push_back(false);
        keys.push_back(false);
    }
    for (int i = 0; i < 20; ++i) keys.push_back(false);
    return keys;
}

}  // namespace

uint32_t modeSParity(const std::vector<uint8_t>& frame) {
    const size_t dataBits = (frame.size() - 3) * 8;
    uint32_t rem = 0;  // 24-bit register, shifted through data followed by 24 zero bits
    for (size_t i = 0; i < dataBits + 24; ++i) {
        const uint32_t in = i < dataBits ? (frame[i / 8] >> (7 - i % 8)) & 1u : 0u;
        const uint32_t out = (rem >> 23) & 1u;
        rem = ((rem << 1) | in) & 0xFFFFFFu;
        if (out) rem ^= 0xFFF409u;
    }
    return rem;
}

std::vector<uint8_t> df17Identification(uint32_t icao, const std::string& callsign) {
    std::vector<uint8_t> f = df17(icao);
    f[4] = 4 << 3;
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) {
        const char c = i < static_cast<int>(callsign.size()) ? callsign[static_cast<size_t>(i)] : ' ';
        int code = 32;
        if (c >= 'A' && c <= 'Z') code = c - 'A' + 1;
        if (c >= '0' && c <= '9') code = 48 + (c - '0');
        bits = (bits << 6) | static_cast<uint64_t>(code);
    }
    for (int i = 0; i < 6; ++i) f[static_cast<size_t>(5 + i)] = static_cast<uint8_t>(bits >> (40 - 8 * i));
    appendParity(f, 0);
    return f;
}

std::vector<uint8_t> df17Position(uint32_t icao, double lat, double lon, double altitudeFeet, bool odd) {
    std::vector<uint8_t> f = df17(icao);
    const int i = odd ? 1 : 0;
    const double dlat = 360.0 / (60 - i);
    const double yz = std::floor(131072.0 * cprMod(lat, dlat) / dlat + 0.5);
    const double rlat = dlat * (yz / 131072.0 + std::floor(lat / dlat));
    const int nl = zones(rlat) - i;
    const double dlon = nl > 0 ? 360.0 / nl : 360.0;
    const double xz = std::floor(131072.0 * cprMod(lon, dlon) / dlon + 0.5);
    const uint32_t latCode = static_cast<uint32_t>(yz) & 0x1FFFF;
    const uint32_t lonCode = static_cast<uint32_t>(xz) & 0x1FFFF;
    const int n = altitudeCode(altitudeFeet);
    const int alt12 = ((n >> 4) << 5) | (1 << 4) | (n & 15);
    f[4] = 11 << 3;
    f[5] = static_cast<uint8_t>(alt12 >> 4);
    f[6] = static_cast<uint8_t>(((alt12 & 15) << 4) | (i << 2) | (latCode >> 15));
    f[7] = static_cast<uint8_t>(latCode >> 7);
    f[8] = static_cast<uint8_t>(((latCode & 0x7F) << 1) | (lonCode >> 16));
    f[9] = static_cast<uint8_t>(lonCode >> 8);
    f[10] = static_cast<uint8_t>(lonCode);
    appendParity(f, 0);
    return f;
}

std::vector<uint8_t> df17Velocity(uint32_t icao, double eastKnots, double northKnots, int verticalRateFpm) {
    std::vector<uint8_t> f = df17(icao);
    const int ewDir = eastKnots < 0 ? 1 : 0;
    const int nsDir = northKnots < 0 ? 1 : 0;
    const int ew = std::min(1023, static_cast<int>(std::lround(std::fabs(eastKnots))) + 1);
    const int ns = std::min(1023, static_cast<int>(std::lround(std::fabs(northKnots))) + 1);
    const int vrSign = verticalRateFpm < 0 ? 1 : 0;
    const int vr = std::min(511, std::abs(verticalRateFpm) / 64 + 1);
    f[4] = (19 << 3) | 1;
    f[5] = static_cast<uint8_t>((ewDir << 2) | (ew >> 8));
    f[6] = static_cast<uint8_t>(ew);
    f[7] = static_cast<uint8_t>((nsDir << 7) | (ns >> 3));
    f[8] = static_cast<uint8_t>(((ns & 7) << 5) | (vrSign << 3) | (vr >> 6));
    f[9] = static_cast<uint8_t>((vr & 63) << 2);
    appendParity(f, 0);
    return f;
}

std::vector<uint8_t> df11AllCall(uint32_t icao, int capability) {
    std::vector<uint8_t> f(7, 0);
    f[0] = static_cast<uint8_t>((11 << 3) | (capability & 7));
    f[1] = static_cast<uint8_t>(icao >> 16);
    f[2] = static_cast<uint8_t>(icao >> 8);
    f[3] = static_cast<uint8_t>(icao);
    appendParity(f, 0);
    return f;
}

std::vector<uint8_t> surveillanceReply(int df, uint32_t icao, double altitudeFeet, int squawk) {
    std::vector<uint8_t> f(df >= 16 ? 14 : 7, 0);
    f[0] = static_cast<uint8_t>(df << 3);
    if (df == 4 || df == 20) {
        const int n = altitudeCode(altitudeFeet);
        f[2] = static_cast<uint8_t>(n >> 6);
        f[3] = static_cast<uint8_t>((((n >> 5) & 1) << 7) | (((n >> 4) & 1) << 5) | (1 << 4) | (n & 15));
    } else {
        const int a = squawk / 1000 % 10, b = squawk / 100 % 10, c = squawk / 10 % 10, d = squawk % 10;
        auto bit = [](int v, int k) { return (v >> k) & 1; };
        f[2] = static_cast<uint8_t>(bit(c, 0) << 4 | bit(a, 0) << 3 | bit(c, 1) << 2 | bit(a, 1) << 1 | bit(c, 2));
        f[3] = static_cast<uint8_t>(bit(a, 2) << 7 | bit(b, 0) << 5 | bit(d, 0) << 4 | bit(b, 1) << 3 | bit(d, 1) << 2 |
                                    bit(b, 2) << 1 | bit(d, 2));
    }
    appendParity(f, icao);
    return f;
}

std::string hex(const std::vector<uint8_t>& frame) {
    std::string s;
    char b[3];
    for (uint8_t v : frame) {
        std::snprintf(b, sizeof b, "%02X", v);
        s += b;
    }
    return s;
}

Scene makeScene(const SceneOptions& o) {
    Noise noise(o.seed);
    struct Aircraft {
        uint32_t icao;
        double lat, lon, alt, east, north;
        int vr;
        std::string callsign;
        double amplitude, offsetHz, phase;
    };
    std::vector<Aircraft> aircraft;
    const double fullScale = 127.5 * std::pow(10.0, o.levelDb / 20.0);
    for (int k = 0; k < o.aircraft; ++k) {
        Aircraft a;
        a.icao = 1 + static_cast<uint32_t>(noise.uniform() * 0xFFFFFE);
        a.lat = 52.0 + (noise.uniform() - 0.5) * 0.6;
        a.lon = 10.0 + (noise.uniform() - 0.5) * 0.9;
        a.alt = 25.0 * std::round((2000.0 + noise.uniform() * 36000.0) / 25.0);
        const double speed = 80.0 + noise.uniform() * 370.0;
        const double track = noise.uniform() * 2.0 * kPi;
        a.east = speed * std::sin(track);
        a.north = speed * std::cos(track);
        a.vr = 64 * static_cast<int>((noise.uniform() - 0.5) * 60.0);
        char cs[9];
        std::snprintf(cs, sizeof cs, "VNT%03d  ", static_cast<int>(noise.uniform() * 999));
        a.callsign = cs;
        a.amplitude = fullScale * std::pow(10.0, -noise.uniform() * o.levelSpreadDb / 20.0);
        a.offsetHz = (noise.uniform() * 2.0 - 1.0) * o.carrierOffsetHz;
        a.phase = noise.uniform() * 2.0 * kPi;
        aircraft.push_back(a);
    }

    const double frameSeconds = 130e-6;  // preamble and 112 bits, with a little room
    struct Planned {
        double time;
        size_t aircraft;
        int kind;
    };
    std::vector<Planned> plan;
    for (size_t k = 0; k < aircraft.size(); ++k) {
        double t = noise.uniform() * 0.02;
        for (int kind = 0; t < o.seconds - frameSeconds; ++kind) {
            plan.push_back({t, k, kind});
            t += (0.5 + noise.uniform()) / o.framesPerSecond;
        }
    }
    std::sort(plan.begin(), plan.end(), [](const Planned& a, const Planned& b) { return a.time < b.time; });
    if (!o.overlaps) {
        double free = 0.0;
        std::vector<Planned> spaced;
        for (Planned p : plan) {
            if (p.time < free) p.time = free + noise.uniform() * 20e-6;
            if (p.time >= o.seconds - frameSeconds) continue;
            spaced.push_back(p);
            free = p.time + frameSeconds;
        }
        plan = spaced;
    }

    const double rate = o.sampleRate;
    const size_t count = static_cast<size_t>(o.seconds * rate);
    std::vector<float> signal(2 * count);  // I, Q
    Scene scene;
    // Kinds in turn: identification first, so the address is known before the replies that carry
    // it only in their parity.
    static const int kCycle[] = {0, 1, 2, 3, 4, 5, 1, 6, 3, 7, 8, 2};
    const double sigma = fullScale / std::sqrt(2.0 * std::pow(10.0, o.snrDb / 10.0));
    for (const Planned& p : plan) {
        const Aircraft& a = aircraft[p.aircraft];
        const int kind = kCycle[p.kind % 12];
        const double lat = a.lat + a.north * kKnots * p.time / kMetresPerDegree;
        const double lon = a.lon + a.east * kKnots * p.time / (kMetresPerDegree * std::cos(lat * kPi / 180.0));
        const double alt = a.alt + a.vr / 60.0 * p.time;
        TruthRow row;
        std::vector<uint8_t> f;
        switch (kind) {
            case 0: f = df17Identification(a.icao, a.callsign); break;
            case 1: f = df17Position(a.icao, lat, lon, alt, false); break;
            case 2: f = df17Velocity(a.icao, a.east, a.north, a.vr); break;
            case 3: f = df17Position(a.icao, lat, lon, alt, true); break;
            case 4: f = df11AllCall(a.icao, 5); break;
            case 5: f = surveillanceReply(4, a.icao, alt, 0); break;
            case 6: f = surveillanceReply(5, a.icao, alt, 7000 + static_cast<int>(p.aircraft)); break;
            case 7: f = surveillanceReply(20, a.icao, alt, 0); break;
            default: f = surveillanceReply(21, a.icao, alt, 7000 + static_cast<int>(p.aircraft)); break;
        }
        row.time = p.time;
        row.hex = hex(f);
        row.df = f[0] >> 3;
        row.icao = a.icao;
        row.latitude = lat;
        row.longitude = lon;
        row.altitudeFeet = alt;
        row.odd = kind == 3;
        scene.truth.push_back(row);

        // Pulse positions in half microseconds: preamble, then one pulse per bit. Each pulse adds
        // to the samples it overlaps by the share of the sample it covers.
        std::vector<int> pulses = {0, 2, 7, 9};
        const int bits = static_cast<int>(f.size()) * 8;
        for (int b = 0; b < bits; ++b) {
            const bool one = (f[static_cast<size_t>(b / 8)] >> (7 - b % 8)) & 1;
            pulses.push_back(16 + 2 * b + (one ? 0 : 1));
        }
        const double halfMicro = 0.5e-6;
        const double whole = std::floor(p.time / halfMicro);
        const double within = o.fixedOffset >= 0.0 ? o.fixedOffset : (p.time / halfMicro - whole) * o.timingJitter;
        const double start = (whole + within) * halfMicro;
        for (int pulse : pulses) {
            const double s0 = (start + pulse * halfMicro) * rate;
            const double s1 = s0 + halfMicro * rate;
            for (size_t n = static_cast<size_t>(std::floor(s0)); static_cast<double>(n) < s1 && n < count; ++n) {
                const double weight = std::min(s1, static_cast<double>(n + 1)) - std::max(s0, static_cast<double>(n));
                if (weight <= 0.0) continue;
                const double t = static_cast<double>(n) / rate;
                const double ph = a.phase + 2.0 * kPi * a.offsetHz * t;
                signal[2 * n] += static_cast<float>(a.amplitude * weight * std::cos(ph));
                signal[2 * n + 1] += static_cast<float>(a.amplitude * weight * std::sin(ph));
            }
        }
    }
    // Overlaps, marked in the truth.
    for (size_t i = 0; i < scene.truth.size(); ++i) {
        for (size_t j = i + 1; j < scene.truth.size() && scene.truth[j].time < scene.truth[i].time + frameSeconds; ++j) {
            scene.truth[i].overlapped = scene.truth[j].overlapped = true;
        }
    }
    scene.iq.resize(2 * count);
    for (size_t n = 0; n < count; ++n) {
        scene.iq[2 * n] = toByte(signal[2 * n] + sigma * noise.gaussian());
        scene.iq[2 * n + 1] = toByte(signal[2 * n + 1] + sigma * noise.gaussian());
    }
    return scene;
}

std::string truthCsv(const std::vector<TruthRow>& truth) {
    std::string s = "time_s,hex,df,icao,latitude,longitude,altitude_ft,overlapped\n";
    char line[256];
    for (const TruthRow& r : truth) {
        std::snprintf(line, sizeof line, "%.7f,%s,%d,%06X,%.17g,%.17g,%.17g,%d\n", r.time, r.hex.c_str(), r.df, r.icao,
                      r.latitude, r.longitude, r.altitudeFeet, r.overlapped ? 1 : 0);
        s += line;
    }
    return s;
}

std::string unitText(const std::vector<TruthRow>& truth) {
    std::string s;
    for (const TruthRow& r : truth) s += "*" + r.hex + ";\r\n";
    return s;
}

std::vector<uint8_t> makeIls(const IlsOptions& o) {
    Noise noise(o.seed);
    const size_t count = static_cast<size_t>(o.seconds * o.sampleRate);
    const double a = 127.5 * o.carrierLevel;
    const double noiseRef = 127.5 * (o.carrierLevel > 0.0 ? o.carrierLevel : 0.5);
    const double sigma = noiseRef / std::sqrt(2.0 * std::pow(10.0, o.snrDb / 10.0));
    const std::vector<bool> keys = identKeying(o.ident);
    const double phase0 = noise.uniform() * 2.0 * kPi;
    std::vector<uint8_t> iq(2 * count);
    for (size_t n = 0; n < count; ++n) {
        const double t = static_cast<double>(n) / o.sampleRate;
        const bool keyed = !keys.empty() && keys[static_cast<size_t>(t * 10.0) % keys.size()];
        const double env = 1.0 + o.depth90 * std::sin(2.0 * kPi * 90.0 * t) + o.depth150 * std::sin(2.0 * kPi * 150.0 * t) +
                           (keyed ? o.identDepth * std::sin(2.0 * kPi * 1020.0 * t) : 0.0);
        const double ph = phase0 + 2.0 * kPi * o.carrierOffsetHz * t;
        iq[2 * n] = toByte(a * env * std::cos(ph) + sigma * noise.gaussian());
        iq[2 * n + 1] = toByte(a * env * std::sin(ph) + sigma * noise.gaussian());
    }
    return iq;
}

}  // namespace iqgen
