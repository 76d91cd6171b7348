#pragma once
// Synthetic flights with known truth, for testing and measuring the attitude estimators and the
// GNSS filters: what a sensor unit and a GNSS receiver would deliver on a scripted flight, in
// the conventions the fusion engine expects, with the truth beside every sample.
//
// Frames: the earth frame has x east, y up, z north; the sensor frame x right, y up, z forward;
// an attitude matrix turns sensor vectors into earth vectors (its columns are the sensor's right,
// up and forward axes). The aircraft flies coordinated in still air with its nose along the
// flight path, under g = 9.81 m/s². Samples:
//   accelerometer  -R^T (a + (0, 9.81, 0)) m/s², a the earth-frame acceleration (level at rest:
//                  (0, -9.81, 0));
//   gyro           rad/s, the rotation vector of R^T(t) R(t + dt) divided by dt, so that
//                  R(t + dt) = R(t) * rotation(gyro * dt) gives the truth back;
//   magnetometer   µT, -R^T B with B the model field (x east, y up, z north), so that a level
//                  sensor facing magnetic north gives heading 0 through RotationAndMag2Heading;
//   air data       static and total pressure in hPa and outside temperature in °C of the
//                  standard atmosphere, when asked for (else -300);
//   GNSS           one GPS_Data fix per second, filled as an NMEA receiver fills it.
// With errors, every quantity carries the seeded errors of the table in FlightTrace.cpp; the same
// options give the same trace on every machine and compiler.
#include <vector3d.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "common/Matrix3x3.h"
#include "fusion/GPS_Data.h"

namespace flighttrace {

constexpr double kGravity = 9.81;

enum class Scenario {
    Static,         // 120 s on the ground, sensor pitched 3°, banked -2°, heading 75°
    Accelerations,  // on the ground: rest, 0 to 60 kt at 1.5 m/s², 10 s, braking at -2 m/s², rest; 100 s
    Turn15,         // 100 kt level, roll-in at about 10°/s, 15° bank through 360°
    Turn30,         // 100 kt level, 30° bank through 720°
    ClimbingTurn,   // 80 kt, 15° bank, +700 ft/min, 360°
    GnssOutage,     // 100 kt; a 180° turn at 15° bank with 60 s without fix, then 60 s straight
    LevelRotation,  // level at rest, turning slowly (3°/s) about the vertical; 150 s
};

struct Options {
    Scenario scenario = Scenario::Static;
    double rate = 100.0;  // samples per second
    uint64_t seed = 1;
    bool errors = true;    // false: the clean variant, exact values
    bool airData = false;  // static and total pressure and temperature
    double duration = 0;   // seconds; 0 or more than the scenario's: the whole scenario
    // Where the flight starts instead of the scenario's own start: the heading (degrees true),
    // the altitude (metres) and the longitude (degrees east); NaN keeps the scenario's.
    double startHeading = std::numeric_limits<double>::quiet_NaN();
    double startAltitude = std::numeric_limits<double>::quiet_NaN();
    double startLongitude = std::numeric_limits<double>::quiet_NaN();
};

// The truth at a sample's time.
struct Truth {
    Matrix3x3 attitude;                        // sensor to earth
    double latitude = 0, longitude = 0;        // degrees
    double altitude = 0;                       // metres above mean sea level
    irr::core::vector3d<double> velocity;      // m/s, x east, y up, z north
    irr::core::vector3d<double> acceleration;  // m/s², earth frame, without gravity
    double trueAirspeed = 0;                   // m/s
    double heading = 0, pitch = 0, roll = 0;   // degrees: heading true, nose up, right wing down
};

struct Sample {
    double time = 0;                           // s since the start of the trace
    irr::core::vector3d<double> acceleration;  // m/s², sensor frame
    irr::core::vector3d<double> gyro;          // rad/s, sensor frame
    irr::core::vector3d<double> magnetic;      // µT, sensor frame
    double staticPressure = -300.0;            // hPa
    double totalPressure = -300.0;             // hPa
    double outsideTemperature = -300.0;        // °C
    bool hasFix = false;                       // a new GNSS fix arrived with this sample
    GPS_Data fix;                              // the newest fix (valid once one has arrived)
};

struct Trace {
    Options options;
    std::vector<Sample> samples;
    std::vector<Truth> truth;        // one per sample, same index
    double magneticVariation = 0;    // degrees east at the start
    double magneticInclination = 0;  // degrees, positive down
    double decimalYear = 0;
    int64_t startEpoch = 0;  // seconds since 1970 (UTC) at the first sample: the fixes' date and time
    double fieldStrength = 0;                 // µT at the start, without errors
    irr::core::vector3d<double> hardIron;     // µT, sensor frame, in every magnetometer sample
    irr::core::vector3d<double> gyroBias;     // rad/s, sensor frame, in every gyro sample
};

// Parses "static", "accelerations", "turn15", "turn30", "climbing-turn", "gnss-outage",
// "level-rotation"; false for any other name.
bool scenarioFromName(const std::string& name, Scenario& scenario);
const char* scenarioName(Scenario scenario);
// The scenario's full length in seconds.
double scenarioDuration(Scenario scenario);

// The trace of the options. A rate that is not a finite positive number gives an empty trace.
Trace generate(const Options& options);

// Attitude of a heading, a pitch (nose up) and a roll (right wing down), degrees.
Matrix3x3 attitudeFromAngles(double heading, double pitch, double roll);
// Heading, pitch and roll in degrees of an attitude.
void anglesFromAttitude(const Matrix3x3& attitude, double& heading, double& pitch, double& roll);
// The rotation of the rotation vector v (radians): the matrix that the gyro integration applies.
Matrix3x3 rotationFromVector(const irr::core::vector3d<double>& v);

// The trace as CSV text: a header line, then one line per sample with the time, the truth, the
// samples and the newest fix (its columns empty on the samples without a new fix).
std::string toCsv(const Trace& trace);
// Writes toCsv to path; false when it could not be written.
bool writeCsv(const Trace& trace, const std::string& path);

// The command: flighttrace <scenario>[+air] <rate Hz> <seed>|clean <out.csv> (the arguments after
// the program's name). 0 when written, 1 when the file could not be written, 2 (with the usage
// on standard error) for bad arguments.
int runCommand(const std::vector<std::string>& args);

// Box-Muller normal deviates over std::mt19937_64, the same on every standard library.
class NormalSource {
public:
    explicit NormalSource(uint64_t seed) : engine(seed) {}
    double next();     // mean 0, standard deviation 1
    double uniform();  // (0, 1], 53 bits

private:
    std::mt19937_64 engine;
    double spare = 0;
    bool hasSpare = false;
};

}  // namespace flighttrace
