#pragma once
// A short recording written through the program's recorder under a manual clock, with the fixes
// it holds as a reader should find them: three stretches of current fixes, the first with a hole
// shorter than the replay's presence time, then a stretch of receiver records without a fix, the
// second without static pressure and with a fix written twice, a gap of twelve seconds without
// any fix record, the third at two fixes a second with a two-dimensional fix in it.
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/flightMath.h"
#include "common/timing.h"
#include "fusion/Attitude_Data.h"
#include "fusion/GPS_Data.h"
#include "fusion/ISensor.h"
#include "fusion/Pressure_Data.h"
#include "sensors/LogFileForwarder.h"

namespace trackfixture {

// A sensor whose records and their freshness the writer sets before each forward.
class ScriptSensor : public ISensor {
public:
    std::string getName() override { return "track fixture"; }
    bool Update() override { return false; }
    bool lastTimeUpdated(ISensorData::Type type) override { return fresh.count(type) != 0 && fresh[type]; }
    ISensorData* getData(ISensorData::Type type) override {
        switch (type) {
            case ISensorData::GPS: return &gps;
            case ISensorData::ATTITUDE: return &attitude;
            case ISensorData::OUTSIDE_PRESSURE: return &pressure;
            default: return nullptr;
        }
    }
    bool isDataTypeSupported(ISensorData::Type type) override { return getData(type) != nullptr; }
    std::vector<ISensorData::Type> getSupportedDataTypes() override {
        return {ISensorData::GPS, ISensorData::ATTITUDE, ISensorData::OUTSIDE_PRESSURE};
    }
    WarningLevel getWarning(ISensorData::Type) override { return GOOD; }

    GPS_Data gps;
    Attitude_Data attitude;
    Pressure_Data pressure{1013.25, false, 0};
    std::map<ISensorData::Type, bool> fresh;
};

// A fix as a reader should find it.
struct Expected {
    int stretch;
    int64_t utcMs;
    double latitude, longitude;
    bool hasAltitude;
    double altitude;
    bool hasPressureAltitude;
    double pressureAltitude;
};

constexpr int64_t kDayMs = 86400000;
// 2026-06-20 00:00:00 UTC, the receiver's date.
constexpr int64_t kDayStartUtcMs = 1781913600000;

// What the receiver reports at ms after the start: a fix, a record without a fix, or nothing.
struct Step {
    enum Kind { Nothing, Fix, NoFix } kind = Nothing;
    bool threeDimensional = true;
    bool repeatOfPrevious = false;  // the same fix once more (as after a GSA sentence)
};

inline Step stepAt(uint32_t ms) {
    Step s;
    const uint32_t second = ms / 1000, part = ms % 1000;
    if (part == 0 && second <= 9 && second != 5) s.kind = Step::Fix;  // a 2 s hole at 5 s
    if (part == 0 && second >= 10 && second <= 13) s.kind = Step::NoFix;
    if (part == 0 && second >= 14 && second <= 18) s.kind = Step::Fix;
    if (ms == 15500) {
        s.kind = Step::Fix;
        s.repeatOfPrevious = true;
    }
    if ((part == 0 || part == 500) && ms >= 30000 && ms <= 32000) s.kind = Step::Fix;
    if (ms == 31000) s.threeDimensional = false;
    return s;
}

// Static pressure is recorded every second up to 8 s and again from 30 s.
inline bool pressureAt(uint32_t ms) {
    return ms % 1000 == 0 && (ms <= 8000 || (ms >= 30000 && ms <= 32000));
}
inline double pressureValue(uint32_t ms) {
    return 990.0 - 0.37 * ms / 1000.0;
}

inline double latitudeAt(uint32_t ms) {
    return 52.05 + 0.000123456789 * ms / 100.0 + 1.0 / 3.0 * 1e-7;
}
inline double longitudeAt(uint32_t ms) {
    return 10.02 - 0.0000987654321 * ms / 100.0;
}
inline double altitudeAt(uint32_t ms) {
    return 500.0 + std::sqrt(2.0) * ms / 1000.0;
}

// Writes the recording and returns the expected fixes: GNSS times from startOfDayMs after the
// start of 2026-06-20 (UTC), with the date unless dated is false (then the receiver gives its time
// of day alone, and a reader has to find the day).
inline std::vector<Expected> writeRecording(const std::string& path, bool dated = true,
                                            int64_t startOfDayMs = 10 * 3600000) {
    ManualClock clock(10u * 1000u * 1000u);
    ScopedClock scoped(clock);
    ScriptSensor sensor;
    SensorForwarderBase::TypeMapping mapping;
    for (ISensorData::Type t : sensor.getSupportedDataTypes()) mapping[t] = &sensor;
    std::vector<Expected> expected;
    LogFileForwarder recorder(path, mapping);
    double lastPressure = 0.0;
    uint32_t lastPressureMs = 0;
    bool anyPressure = false;
    for (uint32_t ms = 0; ms <= 34000; ms += 100) {
        clock.advanceMilliSecs(100);
        sensor.fresh.clear();
        sensor.fresh[ISensorData::ATTITUDE] = true;
        if (pressureAt(ms)) {
            sensor.pressure = Pressure_Data(pressureValue(ms), false, static_cast<uint32_t>(getMilliSecs()));
            sensor.fresh[ISensorData::OUTSIDE_PRESSURE] = true;
            lastPressure = pressureValue(ms);
            lastPressureMs = ms;
            anyPressure = true;
        }
        const Step step = stepAt(ms);
        if (step.kind != Step::Nothing) {
            sensor.fresh[ISensorData::GPS] = true;
            if (!step.repeatOfPrevious) {
                GPS_Data& g = sensor.gps;
                const int64_t tod = startOfDayMs + ms;
                g.hour = static_cast<int32_t>(tod / 3600000 % 24);
                g.minute = static_cast<int32_t>(tod / 60000 % 60);
                g.second = static_cast<int32_t>(tod / 1000 % 60);
                g.millisecond = static_cast<int32_t>(tod % 1000);
                g.timeAvail = true;
                g.day = 20;
                g.month = 6;
                g.year = 26;
                g.dateAvail = dated;
                const bool fix = step.kind == Step::Fix;
                g.fixQuality = fix ? 1 : 0;
                g.status = fix ? 1 : 0;
                g.positionAvail = fix;
                g.latitude = latitudeAt(ms);
                g.longitude = longitudeAt(ms);
                g.altitudeAvail = fix && step.threeDimensional;
                g.altitude = altitudeAt(ms);
                g.fixType = !fix ? 1 : step.threeDimensional ? 3 : 2;
                g.satellites = 9;
            }
            if (step.kind == Step::Fix && !step.repeatOfPrevious) {
                // The stretches as planned: the first, the one after the records without a fix,
                // the one after the gap.
                const int number = ms < 10000 ? 0 : ms < 20000 ? 1 : 2;
                const bool pressureCurrent = anyPressure && ms - lastPressureMs <= 5000;
                expected.push_back(Expected{number, kDayStartUtcMs + startOfDayMs + ms, latitudeAt(ms),
                                            longitudeAt(ms), step.threeDimensional, altitudeAt(ms), pressureCurrent,
                                            pressureCurrent ? calcAltitudeFromPressure(lastPressure, 1013.25) : 0.0});
            }
        }
        recorder.forward(&sensor);
    }
    return expected;
}

}  // namespace trackfixture
