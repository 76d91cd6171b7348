#pragma once
// The sensor kinds, in the order of their "FactoryIndex".
#include "sensors/FlightStateIMUFactory.h"
#include "sensors/FlyBoxSensor.h"
#include "sensors/ISensorFactory.h"
#include "sensors/USBSensor.h"
