// iqgen: writes test signals for the radio receivers.
//   iqgen adsb [--seed N] [--seconds S] [--aircraft N] [--snr DB] [--level DB] [--spread DB]
//              [--offset HZ] [--jitter F] [--overlaps] [--rate FPS] [--sample-rate HZ] --out FILE.uc8
//              [--truth FILE.csv]
//              [--text FILE.txt]
//   iqgen ils  [--seed N] [--seconds S] [--carrier LEVEL] [--depth90 M] [--depth150 M] [--ident TEXT]
//              [--ident-depth M] [--snr DB] [--offset HZ] --out FILE.uc8
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "tools/gen/iq/IqGen.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: iqgen adsb|ils [--option value ...] --out FILE\n"
                 "  adsb: --seed --seconds --aircraft --snr --level --spread --offset --jitter --rate --sample-rate --overlaps\n"
                 "        --truth FILE.csv --text FILE.txt\n"
                 "  ils:  --seed --seconds --carrier --depth90 --depth150 --ident --ident-depth --snr --offset\n");
    return 2;
}

bool write(const std::string& path, const void* data, size_t size) {
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out) std::fprintf(stderr, "iqgen: cannot write %s\n", path.c_str());
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string mode = argv[1];
    std::map<std::string, std::string> opt;
    for (int i = 2; i < argc; ++i) {
        const std::string key = argv[i];
        if (key.rfind("--", 0) != 0) return usage();
        if (key == "--overlaps") {
            opt[key] = "1";
        } else if (i + 1 < argc) {
            opt[key] = argv[++i];
        } else {
            return usage();
        }
    }
    auto number = [&](const char* key, double fallback) {
        auto it = opt.find(key);
        if (it == opt.end()) return fallback;
        char* end = nullptr;
        const double v = std::strtod(it->second.c_str(), &end);
        if (end == it->second.c_str() || *end != '\0') {
            std::fprintf(stderr, "iqgen: %s wants a number, not %s\n", key, it->second.c_str());
            std::exit(2);
        }
        return v;
    };
    if (opt.count("--out") == 0) return usage();
    if (mode == "adsb") {
        iqgen::SceneOptions o;
        o.seed = static_cast<uint32_t>(number("--seed", o.seed));
        o.seconds = number("--seconds", o.seconds);
        o.aircraft = static_cast<int>(number("--aircraft", o.aircraft));
        o.snrDb = number("--snr", o.snrDb);
        o.levelDb = number("--level", o.levelDb);
        o.levelSpreadDb = number("--spread", o.levelSpreadDb);
        o.carrierOffsetHz = number("--offset", o.carrierOffsetHz);
        o.timingJitter = number("--jitter", o.timingJitter);
        o.framesPerSecond = number("--rate", o.framesPerSecond);
        o.sampleRate = number("--sample-rate", o.sampleRate);
        o.overlaps = opt.count("--overlaps") != 0;
        if (o.seconds <= 0 || o.seconds > 3600 || o.aircraft < 1 || o.aircraft > 10000 || o.framesPerSecond <= 0 ||
            o.sampleRate < 2000000 || o.sampleRate > 20000000) {
            std::fprintf(stderr, "iqgen: seconds, aircraft or rate out of range\n");
            return 2;
        }
        const iqgen::Scene scene = iqgen::makeScene(o);
        if (!write(opt["--out"], scene.iq.data(), scene.iq.size())) return 1;
        if (opt.count("--truth")) {
            const std::string csv = iqgen::truthCsv(scene.truth);
            if (!write(opt["--truth"], csv.data(), csv.size())) return 1;
        }
        if (opt.count("--text")) {
            const std::string text = iqgen::unitText(scene.truth);
            if (!write(opt["--text"], text.data(), text.size())) return 1;
        }
        std::printf("%zu frames, %zu bytes\n", scene.truth.size(), scene.iq.size());
        return 0;
    }
    if (mode == "ils") {
        iqgen::IlsOptions o;
        o.seed = static_cast<uint32_t>(number("--seed", o.seed));
        o.seconds = number("--seconds", o.seconds);
        o.carrierLevel = number("--carrier", o.carrierLevel);
        o.depth90 = number("--depth90", o.depth90);
        o.depth150 = number("--depth150", o.depth150);
        o.identDepth = number("--ident-depth", o.identDepth);
        o.snrDb = number("--snr", o.snrDb);
        o.carrierOffsetHz = number("--offset", o.carrierOffsetHz);
        if (opt.count("--ident")) o.ident = opt["--ident"];
        if (o.seconds <= 0 || o.seconds > 3600) {
            std::fprintf(stderr, "iqgen: seconds out of range\n");
            return 2;
        }
        const std::vector<uint8_t> iq = iqgen::makeIls(o);
        return write(opt["--out"], iq.data(), iq.size()) ? 0 : 1;
    }
    return usage();
}
