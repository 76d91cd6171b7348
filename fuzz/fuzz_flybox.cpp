// The FlyBox's sentence stream comes off a TCP link: whatever the bytes, the NMEA parser with the
// box's own sentence parser stays within its limits and every value taken from a "PFBX" sentence
// is finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "sensors/FlyBoxSensor.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NMEA_Parser nmea(NMEA_Parser::NMEA_ANY_TALKER, 5000);
    FlyBoxParser box;
    nmea.setAdditionalParser(&box);
    for (size_t i = 0; i < size; ++i) {
        if (!nmea.doStep(static_cast<char>(data[i])) || !box.newData) continue;
        box.newData = false;
        for (double v : {box.roll, box.pitch, box.heading, box.altitude, box.verticalSpeed, box.seaLevelPressure,
                         box.airspeed, box.accelerationFactor})
            if (!std::isfinite(v)) std::abort();
    }
    return 0;
}
