#pragma once
// The sensor kinds, in the order of their "FactoryIndex". For now each only names its kind; the
// sensors themselves arrive with the sensor framework.
#include <string>

#include "ISensorFactory.h"

class Context;

// The maker's inertial sensor unit.
class FlightStateIMUFactory : public ISensorFactory {
public:
    explicit FlightStateIMUFactory(Context* context) : context(context) {}
    std::string getName() override;

private:
    [[maybe_unused]] Context* context;
};

// Replays a flight recording.
class LogFileSensorFactory : public ISensorFactory {
public:
    explicit LogFileSensorFactory(Context* context) : context(context) {}
    std::string getName() override;

private:
    [[maybe_unused]] Context* context;
};

// Receives records forwarded by another instance over UDP.
class UDPSensorFactory : public ISensorFactory {
public:
    explicit UDPSensorFactory(Context* context) : context(context) {}
    std::string getName() override;

private:
    [[maybe_unused]] Context* context;
};

// The FlyBox autopilot and sensor box.
class FlyBoxSensorFactory : public ISensorFactory {
public:
    explicit FlyBoxSensorFactory(Context* context) : context(context) {}
    std::string getName() override;

private:
    [[maybe_unused]] Context* context;
};

// Data from the FlightGear simulator.
class FlightGearSensorFactory : public ISensorFactory {
public:
    explicit FlightGearSensorFactory(Context* context) : context(context) {}
    std::string getName() override;

private:
    [[maybe_unused]] Context* context;
};

// Data from the XPlane simulator.
class XPlaneSensorFactory : public ISensorFactory {
public:
    explicit XPlaneSensorFactory(Context* context) : context(context) {}
    std::string getName() override;

private:
    [[maybe_unused]] Context* context;
};

// A GDL90 traffic and weather receiver.
class GDL90SensorFactory : public ISensorFactory {
public:
    explicit GDL90SensorFactory(Context* context) : context(context) {}
    std::string getName() override;

private:
    [[maybe_unused]] Context* context;
};

// A simulated position for flight planning.
class PositionSimulationSensorFactory : public ISensorFactory {
public:
    explicit PositionSimulationSensorFactory(Context* context) : context(context) {}
    std::string getName() override;

private:
    [[maybe_unused]] Context* context;
};

// Data pushed by a local service over JSON-RPC.
class RPCSensorFactory : public ISensorFactory {
public:
    explicit RPCSensorFactory(Context* context) : context(context) {}
    std::string getName() override;

private:
    [[maybe_unused]] Context* context;
};

// The maker's USB sensor unit.
class USBSensorFactory : public ISensorFactory {
public:
    explicit USBSensorFactory(Context* context) : context(context) {}
    std::string getName() override;

private:
    [[maybe_unused]] Context* context;
};
