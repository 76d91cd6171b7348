#pragma once
// The sensor kinds, in the order of their "FactoryIndex". Kinds whose sensors are not built yet
// read no settings and create nothing (the sensor manager skips their sections).
#include <string>

#include "sensors/FlightStateIMUFactory.h"
#include "sensors/FlyBoxSensor.h"
#include "sensors/ISensorFactory.h"

// A kind whose sensor is not built yet.
class PendingSensorFactory : public NoSetupGUISensorFactory {
public:
    explicit PendingSensorFactory(const std::string& name) : NoSetupGUISensorFactory(name, {}) {}
    ISensor* Create() override { return nullptr; }
};

class Context;

// The maker's USB sensor unit.
class USBSensorFactory : public PendingSensorFactory {
public:
    explicit USBSensorFactory(Context* context);
};
