#include "SensorFactories.h"

FlightStateIMUFactory::FlightStateIMUFactory(Context* context) : PendingSensorFactory("Vadevavi ZazidoDoruzu") {
    (void)context;
}

UDPSensorFactory::UDPSensorFactory(Context* context) : PendingSensorFactory("UDP (forwarded data)") {
    (void)context;
}

FlyBoxSensorFactory::FlyBoxSensorFactory(Context* context) : PendingSensorFactory("Flybox Autopilot + Sensors") {
    (void)context;
}

GDL90SensorFactory::GDL90SensorFactory(Context* context) : PendingSensorFactory("GDL90 compatible device") {
    (void)context;
}

RPCSensorFactory::RPCSensorFactory(Context* context) : PendingSensorFactory("RPCSensor") {
    (void)context;
}

USBSensorFactory::USBSensorFactory(Context* context) : PendingSensorFactory("DAR Idazoru / Mirvak 2") {
    (void)context;
}
