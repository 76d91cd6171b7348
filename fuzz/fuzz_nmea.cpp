// NMEA sentences come from serial devices and the network: any bytes must be survived, the hook
// sees only whole sentences within the length limit, and the record's time stays in range when
// its flag says it is there. Every fix then goes the way the fusion engine and the FlyBox link
// take it (low-pass, plausibility filter, extrapolation), which must give nothing non-finite for
// a fix of finite, physically possible values.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/timing.h"
#include "fusion/GPSExtrapolation.h"
#include "fusion/GPS_Filter.h"
#include "fusion/NMEA_Parser.h"

namespace {
struct CheckingHook : IAdditionalParser {
    bool parse(const std::vector<std::string>& fields, bool checksumOk) override {
        if (fields.empty()) std::abort();
        size_t bytes = fields.size() - 1;  // the commas
        for (const std::string& f : fields) {
            bytes += f.size();
            if (f.find(',') != std::string::npos || f.find('$') != std::string::npos) std::abort();
        }
        if (bytes > NMEA_Parser::maxSentenceBytes) std::abort();
        return checksumOk && fields[0].size() == 5 && fields[0][0] == 'E';
    }
};
bool plausible(const GPS_Data& f) {
    return std::isfinite(f.latitude) && std::fabs(f.latitude) <= 90 && std::isfinite(f.longitude) &&
           std::fabs(f.longitude) <= 360 && std::isfinite(f.altitude) && std::fabs(f.altitude) < 1e6 &&
           std::isfinite(f.groundSpeed) && std::fabs(f.groundSpeed) < 1e5 && std::isfinite(f.groundTrack) &&
           std::fabs(f.groundTrack) < 1e6;
}

void requireFinite(const GPS_Data& f) {
    if (!std::isfinite(f.latitude) || !std::isfinite(f.longitude) || !std::isfinite(f.altitude) ||
        !std::isfinite(f.groundSpeed) || !std::isfinite(f.groundTrack))
        std::abort();
}

// The fix's road after the parser.
struct FixPath {
    GPSLowPassFilter lowPass{1.0 / 3.0};
    GPS_Filter filter;
    GPSExtrapolation extrapolation;
    Extended_Acceleration_Subfilter* extended = new Extended_Acceleration_Subfilter(9.81);
    double time = 0;

    FixPath() {
        filter.addSubFilter(extended);
        filter.addSubFilter(new Acceleration_Subfilter(20.0, 10.0));
    }

    void take(const GPS_Data& parsed, ManualClock& clock) {
        clock.advanceMilliSecs(250);
        time += 0.25;
        extended->setRelativeAcceleration(irr::core::vector3d<double>(0, -9.81, 0), time);
        GPS_Data fix = parsed;
        const bool check = plausible(fix);
        GPS_Data out = lowPass.filter(&fix);
        if (check) requireFinite(out);
        if (filter.filter(&out, time) == GPS_Filter::REJECTED) out = lowPass.popLast();
        if (check) requireFinite(out);
        GPS_Data later = out;
        extrapolateTime(later, out, 500);
        extrapolation.update(true, &fix, nullptr, nullptr, nullptr);
        clock.advanceMilliSecs(100);
        Position_Data position;
        GroundSpeed_Data speed;
        Altitude_Data altitude;
        if (extrapolation.update(false, &later, &position, &speed, &altitude) && check) {
            requireFinite(later);
            if (!std::isfinite(position.longitude) || !std::isfinite(position.latitude) ||
                !std::isfinite(speed.groundSpeed) || !std::isfinite(altitude.altitude))
                std::abort();
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks the variant and whether a hook is set, the rest is the stream.
    CheckingHook hook;
    NMEA_Parser parser(static_cast<NMEA_Parser::NMEA_VERSION>(data[0] % 4), (data[0] & 4) ? 0 : 5000);
    if (data[0] & 8) parser.setAdditionalParser(&hook);
    ManualClock clock(1000000);
    ScopedClock scoped(clock);
    FixPath path;
    for (size_t i = 1; i < size; ++i) {
        if (parser.doStep(static_cast<char>(data[i]))) {
            const GPS_Data r = parser.getGPSData();
            if (r.timeAvail && (r.millisecond < 0 || r.millisecond > 999)) std::abort();
            path.take(r, clock);
        }
    }
    parser.doStep('\n');
    return 0;
}
