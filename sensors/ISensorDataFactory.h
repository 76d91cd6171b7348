#pragma once
// Record factories: make an empty record of one type without knowing its class. The sensor
// manager keeps one per type.
#include <string>
#include <utility>

#include "fusion/ISensorData.h"

class SensorManager;

class ISensorDataFactory {
public:
    // A new empty record of the factory's type; the caller owns it.
    virtual ISensorData* Create() = 0;
    // The display name of the factory's type.
    virtual std::string getName() = 0;
    virtual ~ISensorDataFactory() = default;
};

template <typename T>
class SensorDataFactory : public ISensorDataFactory {
public:
    explicit SensorDataFactory(std::string name) : name(std::move(name)) {}
    ISensorData* Create() override { return new T(); }
    std::string getName() override { return name; }

private:
    std::string name;
};

// Types 10 and 11: a pressure record at 0 hPa, time stamp 0, with the factory's inside flag.
class PressureFactory : public ISensorDataFactory {
public:
    explicit PressureFactory(bool inside) : inside(inside) {}
    ISensorData* Create() override;
    std::string getName() override;

private:
    bool inside;
};

// Types 12 and 13: a temperature record at 0 degrees, time stamp 0, with the factory's inside flag.
class TemperatureFactory : public ISensorDataFactory {
public:
    explicit TemperatureFactory(bool inside) : inside(inside) {}
    ISensorData* Create() override;
    std::string getName() override;

private:
    bool inside;
};

// Types 16 and 17: a localizer or glideslope record.
class LocGsFactory : public ISensorDataFactory {
public:
    explicit LocGsFactory(bool localizer) : localizer(localizer) {}
    ISensorData* Create() override;
    std::string getName() override;

private:
    bool localizer;
};

// Registers the record factory of every type from 0 to 22 with the manager. The program does
// this once after making its sensor manager; tests and the fuzz target call it so they read
// records exactly as the program does.
void registerSensorDataFactories(SensorManager* manager);
