#pragma once
// Lets the FlightGear simulator stand in for the aircraft's sensors so the whole program can be
// flown at home. Each record from the simulator refreshes twelve flight-data records in place;
// the link is judged lost one second after the last record.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fusion/Acceleration_Data.h"
#include "fusion/AirSpeed_Data.h"
#include "fusion/Altitude_Data.h"
#include "fusion/Attitude_Data.h"
#include "sensors/FlightGearSocket.h"
#include "fusion/GPS_Data.h"
#include "fusion/GroundSpeed_Data.h"
#include "fusion/Heading_Data.h"
#include "fusion/ISensor.h"
#include "sensors/SensorProblems.h"
#include "fusion/Position_Data.h"
#include "fusion/Pressure_Data.h"
#include "fusion/Temperature_Data.h"
#include "fusion/TurnRate_Data.h"
#include "fusion/VerticalSpeed_Data.h"

class FlightGearSensorFactory;
template <class V, class T>
class SampleList;

class FlightGearSensor : public ISensor {
public:
    // Opens the socket with the factory's port and bind address.
    explicit FlightGearSensor(FlightGearSensorFactory* factory);
    // Reads from the given socket (may be null: nothing is ever received). Without a factory no
    // notice is shown and the supported types are the standard twelve.
    FlightGearSensor(FlightGearSensorFactory* factory, std::unique_ptr<FlightGearSocket> socket);
    ~FlightGearSensor() override;
    FlightGearSensor(const FlightGearSensor&) = delete;
    FlightGearSensor& operator=(const FlightGearSensor&) = delete;

    std::string getName() override { return "FlightGearSensor"; }
    // Shows the simulator notice on the first call; then reads the queued records (at most
    // kMaxRecordsPerUpdate). True when at least one arrived.
    bool Update() override;
    bool lastTimeUpdated(ISensorData::Type type) override;
    ISensorData* getData(ISensorData::Type type) override;
    bool isDataTypeSupported(ISensorData::Type type) override;
    std::vector<ISensorData::Type> getSupportedDataTypes() override;
    // WRONG for every type before the first record and once the last one is 1000 ms old, and for a
    // type that is not current.
    WarningLevel getWarning(ISensorData::Type type) override;
    // Every record carries all types: each is current while the link is, the turn rate once two
    // headings gave one.
    bool hasCurrentData(ISensorData::Type type) override;
    std::string getSensorDetails() override;

    bool isConnected() const;

    // Writes one record into the flight-data records, stamped with nowMs; nowS paces the turn
    // rate's heading samples.
    void applyRecord(const FlightGearData& record, uint32_t nowMs, double nowS);

    const FlightGearData& getLastRecord() const { return lastRecord; }
    const FlightGearSocket* getSocket() const { return socket.get(); }
    // A refused port setting, a port that could not be opened.
    SensorProblems& getProblems() { return problems; }

    // A flood of datagrams must not hold up a frame; what is left waits for the next one.
    static constexpr int kMaxRecordsPerUpdate = 10;

private:
    void showNotice();

    FlightGearSensorFactory* factory;
    std::unique_ptr<FlightGearSocket> socket;
    FlightGearData lastRecord;

    GPS_Data gps;
    Attitude_Data attitude;
    Heading_Data heading;
    Acceleration_Data acceleration;
    Position_Data position;
    Altitude_Data altitude;
    GroundSpeed_Data groundSpeed;
    VerticalSpeed_Data verticalSpeed;
    TurnRate_Data turnRate;
    AirSpeed_Data airSpeed;
    Pressure_Data pressure;
    Temperature_Data temperature;

    bool updated = false;
    bool everReceived = false;
    uint32_t lastRecordMs = 0;
    // The turn rate is the blur of the changes between two headings the simulator sent, each over
    // the time between them. The first heading only starts it: a rate against no heading, or a
    // blur with a start value, would show a turn nobody flew.
    bool headingSampled = false;
    double sampledHeading = 0.0;      // degrees
    double sampledHeadingTime = 0.0;  // seconds
    // Degrees per second at the middle of their two headings' times; null until the first.
    std::unique_ptr<SampleList<double, double>> turnRates;
    // The latest Update took a new turn rate.
    bool turnRateUpdated = false;
    bool noticeShown = false;
    SensorProblems problems;
};
