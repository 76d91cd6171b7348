#include "sensors/SensorFactories.h"

FlightStateIMUFactory::FlightStateIMUFactory(Context* context) : PendingSensorFactory("Vadevavi ZazidoDoruzu") {
    (void)context;
}

FlyBoxSensorFactory::FlyBoxSensorFactory(Context* context) : PendingSensorFactory("Flybox Autopilot + Sensors") {
    (void)context;
}

USBSensorFactory::USBSensorFactory(Context* context) : PendingSensorFactory("DAR Idazoru / Mirvak 2") {
    (void)context;
}
