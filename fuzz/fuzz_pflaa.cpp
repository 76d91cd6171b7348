// The USB unit's NMEA text carries FLARM traffic sentences; whatever the bytes, the NMEA parser
// with the link's FLARM hook stays within its limits, every target is keyed by its own address,
// and a target is placed only while the link has a position of its own. The first byte chooses
// whether it has one.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "../tests/support/FakeUsbDevice.h"
#include "sensors/USBSensorPrivate.h"
#include "sensors/radio/IQFileRadio.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // One link for the run (a unit on a fake device, nothing attached); each input starts
    // from an empty target map and no position.
    static USBSensorPrivate& link = *new USBSensorPrivate(nullptr, false, std::make_shared<FakeUsbDevice>(),
                                                             std::make_unique<IQFileRadio>(std::vector<IQFileRadio::Recording>{},
                                                                                           IQFileRadio::Options{}));
    link.incomingFlarm.clear();
    link.gps = GPS_Data();
    if (data[0] & 1) {
        link.gps.latitude = 52.0;
        link.gps.longitude = 10.0;
        link.gps.altitude = 500.0;
        link.gps.positionAvail = true;
    }
    NMEA_Parser nmea(NMEA_Parser::NMEA_ANY_TALKER, 5000);
    nmea.setAdditionalParser(&link.nmeaHook);
    for (size_t i = 1; i < size; ++i) nmea.doStep(static_cast<char>(data[i]));
    for (const auto& [key, target] : link.incomingFlarm) {
        if (target.element.icaoAddress != key) std::abort();
        if (!link.gps.positionAvail && target.element.hasPosition()) std::abort();
    }
    return 0;
}
