// What the GDL 90 sensor makes of the messages the parser hands it: any stream from any device
// flavour, at any pace, must be taken over and merged into the flight-data records without a fault,
// and every number the merge writes must be a number the instruments can show (finite).
// Input: the first byte chooses the flavour (low three bits) and the clock step between messages;
// the rest is the received byte stream.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "common/Matrix3x3.h"
#include "common/timing.h"
#include "fusion/Acceleration_Data.h"
#include "fusion/AirSpeed_Data.h"
#include "fusion/Altitude_Data.h"
#include "fusion/AngleOfAttack_Data.h"
#include "fusion/Attitude_Data.h"
#include "fusion/GPS_Data.h"
#include "fusion/GroundSpeed_Data.h"
#include "fusion/Heading_Data.h"
#include "fusion/Position_Data.h"
#include "fusion/Pressure_Data.h"
#include "fusion/Temperature_Data.h"
#include "fusion/TurnRate_Data.h"
#include "fusion/VerticalSpeed_Data.h"
#include "sensors/GDL90Parser.h"
#include "sensors/GDL90Sensor.h"
#include "sensors/GDL90SensorFactory.h"
#include "sensors/ISensorDataFactory.h"
#include "sensors/SensorManager.h"

namespace {

template <class Record>
const Record* recordOf(GDL90Sensor& sensor, ISensorData::Type type) {
    return static_cast<const Record*>(sensor.getData(type));
}

void finite(double v) {
    if (!std::isfinite(v)) std::abort();
}

void checkRecords(GDL90Sensor& s) {
    if (const auto* r = recordOf<Attitude_Data>(s, ISensorData::ATTITUDE)) {
        const Matrix3x3& m = r->orientation;
        for (double v : {m.m00, m.m01, m.m02, m.m10, m.m11, m.m12, m.m20, m.m21, m.m22}) finite(v);
    }
    if (const auto* r = recordOf<Heading_Data>(s, ISensorData::HEADING)) finite(r->heading);
    if (const auto* r = recordOf<Acceleration_Data>(s, ISensorData::ACCELERATION)) {
        finite(r->x);
        finite(r->y);
        finite(r->z);
    }
    if (const auto* r = recordOf<TurnRate_Data>(s, ISensorData::TURN_RATE)) finite(r->turnRate);
    if (const auto* r = recordOf<AirSpeed_Data>(s, ISensorData::AIR_SPEED)) finite(r->airSpeed);
    for (ISensorData::Type t : {ISensorData::INSIDE_PRESSURE, ISensorData::OUTSIDE_PRESSURE})
        if (const auto* r = recordOf<Pressure_Data>(s, t)) finite(r->pressure);
    if (const auto* r = recordOf<Altitude_Data>(s, ISensorData::ALTITUDE)) finite(r->altitude);
    if (const auto* r = recordOf<Temperature_Data>(s, ISensorData::OUTSIDE_TEMPERATURE)) finite(r->temperature);
    if (const auto* r = recordOf<AngleOfAttack_Data>(s, ISensorData::ANGLE_OF_ATTACK)) {
        finite(r->angleOfAttack);
        finite(r->maxAngle);
    }
    if (const auto* r = recordOf<Position_Data>(s, ISensorData::POSITION)) {
        finite(r->latitude);
        finite(r->longitude);
    }
    if (const auto* r = recordOf<GroundSpeed_Data>(s, ISensorData::GROUND_SPEED)) finite(r->groundSpeed);
    if (const auto* r = recordOf<VerticalSpeed_Data>(s, ISensorData::VERTICAL_SPEED)) finite(r->verticalSpeed);
    if (const auto* r = recordOf<GPS_Data>(s, ISensorData::GPS)) {
        for (double v : {r->latitude, r->longitude, r->altitude, r->groundSpeed, r->groundTrack}) finite(v);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The sensor reports its missing serial line and ignored messages on standard output.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static SensorManager& manager = *[] {
        auto* m = new SensorManager(nullptr);
        registerSensorDataFactories(m);
        return m;
    }();
    static GDL90SensorFactory factory(nullptr);
    ManualClock clock(1000000000ull);
    ScopedClock scoped(clock);
    // A serial line that does not exist: no socket, nothing read; the test hands the messages over.
    GDL90Sensor::Source source;
    source.useSerial = true;
    source.deviceNode = "/nonexistent/vantora-fuzz-gdl90";
    source.baudRate = 115200;
    const auto flavor = static_cast<GDL90Sensor::Flavor>((data[0] & 7) % 5);
    GDL90Sensor sensor(nullptr, source, &factory, &manager, flavor);
    const uint64_t stepMs = 10ull << ((data[0] >> 3) & 7);

    GDL90Parser parser;
    parser.feed(data + 1, size - 1, [&](std::unique_ptr<IGDL90Message> message) {
        clock.advanceMilliSecs(stepMs);
        sensor.processReceivedGDL90Message(message.release(), getSecs());
        sensor.updateDataExceptTrafficAndUAT(getSecs());
        checkRecords(sensor);
    });
    return 0;
}
