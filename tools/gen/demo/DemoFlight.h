#pragma once
// The synthetic flight behind the bundled demo recording: a ten-minute loop of climbs, turns and
// descents that ends where and how it began, so a replay in loop mode runs on without a jump of
// heading or altitude. The flight is a list of segments (turn rate, vertical speed, indicated
// airspeed) flown by the shared kinematics of tools/flighttrace/FlightPath.h; everything else
// (attitude, load factor, pressure, true airspeed) follows from them as it would for a
// coordinated light aircraft in still air.
//
// The recording is written by the program's own recorder (LogFileForwarder) from a sensor that
// delivers these values, with a manual clock standing in for real time. Header only, so the test
// that checks the committed recording can write it again and compare.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "common/Matrix3x3.h"
#include "common/flightMath.h"
#include "common/timing.h"
#include "fusion/Acceleration_Data.h"
#include "fusion/AirSpeed_Data.h"
#include "fusion/Altitude_Data.h"
#include "fusion/Attitude_Data.h"
#include "fusion/Engine_Data.h"
#include "fusion/GPS_Data.h"
#include "fusion/GroundSpeed_Data.h"
#include "fusion/Heading_Data.h"
#include "fusion/ISensor.h"
#include "fusion/Position_Data.h"
#include "fusion/Pressure_Data.h"
#include "fusion/Temperature_Data.h"
#include "fusion/TurnRate_Data.h"
#include "fusion/VerticalSpeed_Data.h"
#include "sensors/LogFileForwarder.h"
#include "tools/flighttrace/FlightPath.h"

namespace demoflight {

using flighttrace::kMetresPerFoot;
using flighttrace::kMetresPerSecondPerKnot;
using flighttrace::kPi;
using flighttrace::Segment;
constexpr double kGravity = 9.80665;

// Heading and altitude changes sum to zero (-360 + 180 + 180 degrees; +1000 +1000 -1500 -500 ft)
// and the two legs of the racetrack are equally long at equal speeds, so the loop closes. The
// airspeeds are indicated.
inline const std::vector<Segment>& profileSegments() {
    static const std::vector<Segment> segments{
        {120.0, -3.0, 500.0, 90.0},   // climbing left orbit
        {20.0, 0.0, 0.0, 100.0},      // northbound, level
        {100.0, 0.0, 600.0, 85.0},    // climb
        {50.0, 0.0, 0.0, 100.0},      // level
        {30.0, 6.0, 0.0, 100.0},      // right turn onto south
        {110.0, 0.0, 0.0, 100.0},     // southbound, level
        {100.0, 0.0, -900.0, 85.0},   // descent
        {30.0, 6.0, -1000.0, 100.0},  // descending right turn onto north
        {40.0, 0.0, 0.0, 100.0},      // level
    };
    return segments;
}

constexpr double kLoopSeconds = 600.0;
// Changes between segments are blended over this many seconds either side of the boundary.
constexpr double kBlendSeconds = 3.0;

inline const flighttrace::Profile& profile() {
    static const flighttrace::Profile loop(profileSegments(), kBlendSeconds, true);
    return loop;
}

constexpr double kStartLatitude = 52.05;   // degrees
constexpr double kStartLongitude = 10.02;  // degrees
constexpr double kStartAltitude = 3000.0 * kMetresPerFoot;
constexpr double kStartHeading = 0.0;
constexpr double kSeaLevelPressure = 1016.0;   // hPa
constexpr double kSeaLevelTemperature = 20.0;  // degrees Celsius
// 2026-06-20 10:00:00 UTC at the start of the loop.
constexpr int kYear = 26, kMonth = 6, kDay = 20, kStartHourUTC = 10;

// Record groups and their periods in milliseconds: attitude every frame of a fast sensor, the
// air data at 5 Hz, the GNSS fix once a second.
constexpr uint32_t kAttitudePeriodMs = 100;
constexpr uint32_t kRatePeriodMs = 200;
constexpr uint32_t kAirDataPeriodMs = 200;
constexpr uint32_t kFixPeriodMs = 1000;

using flighttrace::Command;

// The commanded values at loop time t (any real t; the loop repeats).
inline Command commandAt(double t) {
    return profile().commandAt(t);
}

// The attitude matrix (columns right, up, forward in x east, y up, z north) of a heading, a pitch
// (nose up positive) and a roll (right wing down positive), degrees.
inline Matrix3x3 attitudeMatrix(double headingDeg, double pitchDeg, double rollDeg) {
    const double r = kPi / 180.0;
    return createYawMatrix(headingDeg * r) * createPitchMatrix(-pitchDeg * r) * createRollMatrix(-rollDeg * r);
}

struct State {
    double time = 0;  // s since the start of the loop
    double heading = kStartHeading;
    double altitude = kStartAltitude;  // m
    double latitude = kStartLatitude, longitude = kStartLongitude;
    double turnRate = 0;           // deg/s
    double verticalSpeed = 0;      // m/s
    double indicatedAirspeed = 0;  // kt
    double trueAirspeed = 0;       // kt, also the ground speed (still air)
    double pressure = 0;           // hPa
    double temperature = 0;        // degrees Celsius
    double pitch = 0, roll = 0;    // degrees
    double loadFactor = 1;         // g
    double lateral = 0;            // m/s^2, right positive
};

// Steps through the loop; the values between the steps are those of the step's middle.
class FlightModel {
public:
    FlightModel() : path(profile(), startState(), &FlightModel::trueAirspeed) { derive(commandAt(0)); }

    const State& state() const { return s; }

    void advance(double seconds) {
        path.advance(seconds);
        const flighttrace::PathState& p = path.state();
        s.time = p.time;
        s.heading = p.heading;
        s.altitude = p.altitude;
        s.latitude = p.latitude;
        s.longitude = p.longitude;
        derive(commandAt(s.time));
    }

    static double pressureAt(double altitude) { return calcPressureFromAltitude(altitude, kSeaLevelPressure); }
    static double temperatureAt(double altitude) { return kSeaLevelTemperature - 0.0065 * altitude; }
    static double trueAirspeed(double indicated, double altitude) {
        return calcTrueAirspeedFromIndicated(indicated, pressureAt(altitude), temperatureAt(altitude));
    }

private:
    static flighttrace::PathState startState() {
        flighttrace::PathState p;
        p.heading = kStartHeading;
        p.altitude = kStartAltitude;
        p.latitude = kStartLatitude;
        p.longitude = kStartLongitude;
        return p;
    }

    void derive(const Command& c) {
        s.turnRate = c.turnRate;
        s.verticalSpeed = c.verticalSpeed * kMetresPerFoot / 60.0;
        s.indicatedAirspeed = c.airspeed;
        s.pressure = pressureAt(s.altitude);
        s.temperature = temperatureAt(s.altitude);
        s.trueAirspeed = trueAirspeed(c.airspeed, s.altitude);
        const double v = s.trueAirspeed * kMetresPerSecondPerKnot;
        // A coordinated turn: the lift's horizontal part turns the path.
        const double bank = std::atan(v * c.turnRate * kPi / 180.0 / kGravity);
        // Light turbulence, periodic within the loop so the loop stays seamless.
        const double t = s.time;
        const double bump = 0.6 * std::sin(2 * kPi * t / 7.5) + 0.3 * std::sin(2 * kPi * t / 3.0);
        s.roll = bank * 180.0 / kPi + bump;
        s.loadFactor = 1.0 / std::cos(bank) + 0.03 * std::sin(2 * kPi * t / 3.0);
        // Angle of attack for the lift needed: 2 degrees at 100 kt in level flight.
        const double alpha = 2.0 * (100.0 / c.airspeed) * (100.0 / c.airspeed) * s.loadFactor;
        const double gamma = std::asin(s.verticalSpeed / v) * 180.0 / kPi;
        s.pitch = gamma + alpha + 0.3 * std::sin(2 * kPi * t / 5.0);
        s.lateral = 0.15 * std::sin(2 * kPi * t / 7.5);
    }

    flighttrace::FlightPath path;
    State s;
};

// A sensor that hands the recorder the records of the current state; which types count as new
// is set before each forward.
class DemoFlightSensor : public ISensor {
public:
    static constexpr std::array<ISensorData::Type, 13> kTypes{
        ISensorData::GPS,          ISensorData::ATTITUDE,         ISensorData::HEADING,
        ISensorData::ACCELERATION, ISensorData::POSITION,         ISensorData::ALTITUDE,
        ISensorData::GROUND_SPEED, ISensorData::VERTICAL_SPEED,   ISensorData::TURN_RATE,
        ISensorData::AIR_SPEED,    ISensorData::OUTSIDE_PRESSURE, ISensorData::OUTSIDE_TEMPERATURE,
        ISensorData::ENGINE};

    std::string getName() override { return "Demo flight"; }
    bool Update() override { return false; }
    bool lastTimeUpdated(ISensorData::Type type) override {
        return type >= 0 && type < ISensorData::TYPE_COUNT && fresh[type];
    }
    ISensorData* getData(ISensorData::Type type) override {
        switch (type) {
            case ISensorData::GPS:
                return &gps;
            case ISensorData::ATTITUDE:
                return &attitude;
            case ISensorData::HEADING:
                return &heading;
            case ISensorData::ACCELERATION:
                return &acceleration;
            case ISensorData::POSITION:
                return &position;
            case ISensorData::ALTITUDE:
                return &altitude;
            case ISensorData::GROUND_SPEED:
                return &groundSpeed;
            case ISensorData::VERTICAL_SPEED:
                return &verticalSpeed;
            case ISensorData::TURN_RATE:
                return &turnRate;
            case ISensorData::AIR_SPEED:
                return &airSpeed;
            case ISensorData::OUTSIDE_PRESSURE:
                return &pressure;
            case ISensorData::OUTSIDE_TEMPERATURE:
                return &temperature;
            case ISensorData::ENGINE:
                return &engine;
            default:
                return nullptr;
        }
    }
    bool isDataTypeSupported(ISensorData::Type type) override { return getData(type) != nullptr; }
    std::vector<ISensorData::Type> getSupportedDataTypes() override { return {kTypes.begin(), kTypes.end()}; }
    WarningLevel getWarning(ISensorData::Type) override { return GOOD; }

    // Fills the records from the state at millisecond stamp ms (elapsed = ms since the loop
    // began) and marks the groups due at that time as new.
    void set(const State& s, uint32_t ms, uint32_t elapsed) {
        fresh.fill(false);
        const Matrix3x3 m = attitudeMatrix(s.heading, s.pitch, s.roll);
        attitude = Attitude_Data(m);
        attitude.timeStamp = ms;
        fresh[ISensorData::ATTITUDE] = elapsed % kAttitudePeriodMs == 0;
        if (elapsed % kRatePeriodMs == 0) {
            turnRate = TurnRate_Data(s.turnRate, ms);
            acceleration = Acceleration_Data(s.lateral, -kGravity * s.loadFactor, 0.0);
            acceleration.timeStamp = ms;
            fresh[ISensorData::TURN_RATE] = fresh[ISensorData::ACCELERATION] = true;
        }
        if (elapsed % kAirDataPeriodMs == 0) {
            altitude = Altitude_Data(s.altitude, ms);
            pressure = Pressure_Data(s.pressure, false, ms);
            verticalSpeed = VerticalSpeed_Data(s.verticalSpeed, ms);
            airSpeed = AirSpeed_Data(s.indicatedAirspeed, ms);
            heading = Heading_Data(s.heading, ms);
            fillEngine(s);
            for (auto t : {ISensorData::ALTITUDE, ISensorData::OUTSIDE_PRESSURE, ISensorData::VERTICAL_SPEED,
                           ISensorData::AIR_SPEED, ISensorData::HEADING, ISensorData::ENGINE})
                fresh[t] = true;
        }
        if (elapsed % kFixPeriodMs == 0) {
            fillFix(s, ms, elapsed);
            position = Position_Data(s.longitude, s.latitude, ms);
            groundSpeed = GroundSpeed_Data(s.trueAirspeed, ms);
            temperature = Temperature_Data(s.temperature, false, ms);
            for (auto t :
                 {ISensorData::GPS, ISensorData::POSITION, ISensorData::GROUND_SPEED, ISensorData::OUTSIDE_TEMPERATURE})
                fresh[t] = true;
        }
    }

    // The engine record the sensor unit would send, as the Default profile's built-in engine
    // inputs read it: every value inside the green range of the built-in engine gauges, moving
    // with the power the flight needs (more in climbs and turns, less in descents). Synthetic: no
    // engine model stands behind it.
    static double enginePower(const State& s) {
        const double power = 0.6 + 0.08 * s.verticalSpeed / (500.0 * kMetresPerFoot / 60.0) +
                             0.1 * (s.indicatedAirspeed - 85.0) / 15.0 + 0.02 * std::fabs(s.turnRate) / 3.0;
        return std::clamp(power, 0.4, 0.93);
    }
    // The converter count at which a resistance input reads ohms.
    static int16_t resistanceCount(double ohms) {
        return static_cast<int16_t>(std::lround(4095.0 / (1.0 + ohms / 498.3187368501692)));
    }
    void fillEngine(const State& s) {
        // A slow wobble on top, as a real engine's readings never stand still.
        const double p = enginePower(s) + 0.02 * std::sin(2.0 * kPi * s.time / 7.0);
        engine = Engine_Data();
        const double rpm = 2150.0 + 500.0 * p;  // green 2100-2690
        engine.counters[0].counterNumber = 0;
        engine.counters[0].pulseCount = static_cast<uint32_t>(std::lround(rpm / 6.0));
        engine.counters[1].counterNumber = 1;
        engine.counters[1].pulseCount = p > 0.7 ? 2u : 1u;  // fuel flow 6 or 12
        for (int i = 0; i < 4; ++i) {
            engine.values[14 + i] = static_cast<int16_t>(std::lround((150.0 + 60.0 * p + 3.0 * i) * 10.0));  // CHT
            engine.values[18 + i] = static_cast<int16_t>(std::lround((791.0 + 7.0 * p + 0.5 * i) * 10.0));   // EGT
        }
        engine.values[0] = resistanceCount(60.0 + 30.0 * p);    // A1
        engine.values[1] = resistanceCount(60.0 + 90.0 * p);    // A2, green 20-200
        engine.values[2] = resistanceCount(40.0 + 110.0 * p);   // A3, green 20-200
        engine.values[3] = resistanceCount(220.0 + 150.0 * p);  // A4, green 200-400
        engine.values[4] = resistanceCount(230.0 + 130.0 * p);  // A5, green 200-400
        engine.values[5] = resistanceCount(120.0 + 40.0 * p);   // A6
        engine.values[6] = resistanceCount(150.0 + 20.0 * p);   // A7
        engine.values[7] = static_cast<int16_t>(std::lround((13.6 / 11.4) / 3.3 * 4095.0));  // 13.6 V
        engine.values[8] = static_cast<int16_t>(std::lround((1.65 + 0.3 * p) / 3.3 * 4095.0));  // charging
        engine.values[10] = static_cast<int16_t>(std::lround(2.0 / (3.3 * 1365.0 / 365.0) * 4095.0));   // A10
        engine.values[11] = static_cast<int16_t>(std::lround(1.2 / (3.3 * 1365.0 / 365.0) * 4095.0));   // A11
        engine.values[12] = resistanceCount(900.0 + 1500.0 * p);  // A12, green 0-2900
    }

private:
    void fillFix(const State& s, uint32_t ms, uint32_t elapsed) {
        const uint32_t daySeconds = kStartHourUTC * 3600u + elapsed / 1000u;
        gps.hour = static_cast<int32_t>(daySeconds / 3600u);
        gps.minute = static_cast<int32_t>(daySeconds / 60u % 60u);
        gps.second = static_cast<int32_t>(daySeconds % 60u);
        gps.millisecond = static_cast<int32_t>(elapsed % 1000u);
        gps.day = kDay;
        gps.month = kMonth;
        gps.year = kYear;
        gps.timeStamp = ms;
        gps.latitude = s.latitude;
        gps.longitude = s.longitude;
        gps.altitude = s.altitude;
        gps.fixQuality = 1;
        gps.satellites = 10;
        gps.fixType = 3;
        gps.pdop = 1.6;
        gps.hdop = 0.9;
        gps.vdop = 1.3;
        gps.status = 1;
        gps.groundSpeed = s.trueAirspeed;
        gps.groundTrack = s.heading;
        gps.timeAvail = gps.positionAvail = gps.altitudeAvail = gps.dopAvail = true;
    }

    std::array<bool, ISensorData::TYPE_COUNT> fresh{};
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
    Engine_Data engine;
};

// Writes one loop of the flight through the recorder into path; the recorder appends its index
// when it ends. The clock of the whole process is a manual one meanwhile. False when the file
// could not be written.
inline bool writeDemoRecording(const std::string& path) {
    ManualClock clock(10u * 1000u * 1000u);  // 10 s after the clock's origin
    ScopedClock scoped(clock);
    DemoFlightSensor sensor;
    FlightModel model;
    SensorForwarderBase::TypeMapping mapping;
    for (ISensorData::Type t : DemoFlightSensor::kTypes) mapping[t] = &sensor;
    bool ok = false;
    {
        LogFileForwarder recorder(path, mapping);
        const uint32_t stepMs = kAttitudePeriodMs;
        const uint32_t total = static_cast<uint32_t>(kLoopSeconds * 1000.0);
        for (uint32_t elapsed = 0; elapsed < total; elapsed += stepMs) {
            // The recorder's first forward happened at construction; its period must pass first.
            clock.advanceMilliSecs(stepMs);
            if (elapsed > 0) model.advance(stepMs / 1000.0);
            sensor.set(model.state(), static_cast<uint32_t>(getMilliSecs()), elapsed);
            recorder.forward(&sensor);
        }
        ok = recorder.isRecording();
    }
    return ok;
}

}  // namespace demoflight
