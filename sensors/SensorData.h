#pragma once
// The sensor data record classes, one per record type. For now each knows only its type (and the
// flag that selects it where one class serves two types); the measured fields grow with the
// sensors that fill them.
#include <cstdint>

#include "ISensorData.h"

// A record class whose type is fixed by the class.
template <ISensorData::Type T>
class FixedTypeSensorData : public ISensorData {
public:
    Type getType() const override { return T; }
    // Stand-in until the record's fields land.
    const void* serialize(int* length) override {
        *length = 0;
        return this;
    }
    void deserialize(const void*, int) override {}
    void print() override {}
};

class GPS_Data : public FixedTypeSensorData<ISensorData::GPS> {};
class Attitude_Data : public FixedTypeSensorData<ISensorData::ATTITUDE> {};
class Heading_Data : public FixedTypeSensorData<ISensorData::HEADING> {};
class Acceleration_Data : public FixedTypeSensorData<ISensorData::ACCELERATION> {};
class Position_Data : public FixedTypeSensorData<ISensorData::POSITION> {};
class Altitude_Data : public FixedTypeSensorData<ISensorData::ALTITUDE> {};
class GroundSpeed_Data : public FixedTypeSensorData<ISensorData::GROUND_SPEED> {};
class VerticalSpeed_Data : public FixedTypeSensorData<ISensorData::VERTICAL_SPEED> {};
class TurnRate_Data : public FixedTypeSensorData<ISensorData::TURN_RATE> {};
class AirSpeed_Data : public FixedTypeSensorData<ISensorData::AIR_SPEED> {};
class Raw_Data : public FixedTypeSensorData<ISensorData::RAW> {};
class Traffic_Data : public FixedTypeSensorData<ISensorData::TRAFFIC> {};
class UATUplink_Data : public FixedTypeSensorData<ISensorData::UAT_UPLINK> {};
class AngleOfAttack_Data : public FixedTypeSensorData<ISensorData::ANGLE_OF_ATTACK> {};
class ExtendedHeading_Data : public FixedTypeSensorData<ISensorData::EXTENDED_HEADING> {};
class Engine_Data : public FixedTypeSensorData<ISensorData::ENGINE> {};
class Wideband_Data : public FixedTypeSensorData<ISensorData::WIDEBAND> {};

// Static pressure in hectopascal; inside (cabin or device) or outside air selects the type.
class Pressure_Data : public ISensorData {
public:
    Pressure_Data() = default;
    Pressure_Data(double pressure, bool inside, uint32_t timeStamp);
    Type getType() const override;
    const void* serialize(int* length) override {
        *length = 0;
        return this;
    }
    void deserialize(const void*, int) override {}
    void print() override {}

    double pressure = -300.0;  // -300 means not available
    bool inside = true;
    uint32_t timeStamp = 0;
};

// Temperature in degrees Celsius; inside or outside air selects the type.
class Temperature_Data : public ISensorData {
public:
    Temperature_Data() = default;
    Temperature_Data(double temperature, bool inside, uint32_t timeStamp);
    Type getType() const override;
    const void* serialize(int* length) override {
        *length = 0;
        return this;
    }
    void deserialize(const void*, int) override {}
    void print() override {}

    double temperature = -300.0;  // -300 means not available
    bool inside = true;
    uint32_t timeStamp = 0;
};

// Localizer or glideslope deviation of an ILS receiver; the flag selects the type.
class LocGs_Data : public ISensorData {
public:
    LocGs_Data() = default;
    explicit LocGs_Data(bool localizer);
    Type getType() const override;
    const void* serialize(int* length) override {
        *length = 0;
        return this;
    }
    void deserialize(const void*, int) override {}
    void print() override {}

    bool localizer = true;
};
