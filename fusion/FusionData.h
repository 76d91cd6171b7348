#pragma once
// The records one fusion cycle publishes, one of each type the engine supplies. The engine keeps
// two sets, the one its thread writes and the one consumers read, and copies the first into the
// second (a plain copy, record by record).
#include "fusion/SensorData.h"

class FusionData {
public:
    FusionData();
    ~FusionData();
    FusionData(const FusionData&) = default;
    FusionData& operator=(const FusionData&) = default;

    Acceleration_Data acceleration;
    GPS_Data gps;
    Position_Data position;
    VerticalSpeed_Data verticalSpeed;
    GroundSpeed_Data groundSpeed;
    Altitude_Data altitude;
    Heading_Data heading;
    Attitude_Data attitude;
    TurnRate_Data turnRate;
    Raw_Data raw;
    Pressure_Data insidePressure;
    Temperature_Data insideTemperature;
    Pressure_Data outsidePressure;
    Temperature_Data outsideTemperature;
    AirSpeed_Data airSpeed;
};
