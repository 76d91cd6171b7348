#pragma once
// The NMEA 0183 sentences of the autopilot link: GPRMC, GPRMB, GPXTE, GPGGA, GPAPB, PGRMZ and
// PGRMH, built from a snapshot of the flight data and the current procedure. A builder returns
// the complete sentence with checksum and terminator, the fixed invalid sentence of its kind
// when data are missing, or (GPGGA, PGRMZ) nothing. A field whose source value is not set (a
// time, date, speed or track still flagged unavailable, a value that is not a finite number)
// counts as missing: no placeholder number ever reaches the autopilot. So does a value that is
// not current (ISensor::hasCurrentData): an autopilot steers on what it is sent, and a record
// keeps its last values after its source stopped bringing them.
#include <limits>
#include <string>

class Context;
class ISensor;
class GPS_Data;
class GroundSpeed_Data;
class VerticalSpeed_Data;
class Altitude_Data;
struct CourseGuidance;
struct ChartPosition;

namespace autopilot {

// What the builders read, taken at build time. Null records are missing ones.
struct Inputs {
    const GPS_Data* gps = nullptr;
    // The fix's ground speed and track are current: its flags keep what the last sentence that
    // carried them brought (a receiver's RMCs stop while its GGAs go on).
    bool gpsMotionCurrent = false;
    // Each null unless current and its sensor reports GOOD or MAYBE_WRONG.
    const GroundSpeed_Data* groundSpeed = nullptr;
    const VerticalSpeed_Data* verticalSpeed = nullptr;
    const Altitude_Data* altitude = nullptr;
    const CourseGuidance* procedure = nullptr;          // null: no procedure (or the null procedure)
    std::string targetName = "---";
    // Metres under the aircraft; infinite while the terrain there is not known, and then no
    // sentence carries a height above it.
    double terrainElevation = std::numeric_limits<double>::infinity();
};

// From the context's default sensors, course source and terrain; empty for a null context.
Inputs gatherInputs(Context* context);

// The GPS-valid flag of the builders, for the default GPS sensor: it reports the fix GOOD or
// MAYBE_WRONG, the fix is current, its position and altitude are flagged available and are
// current too (by the sensor's own types, where it has them).
bool gpsFixCurrent(ISensor* gpsSensor);

// The program-wide course format of GPAPB: one decimal (true, the start value) or whole degrees.
// Every autopilot sensor's settings load overwrites it.
bool getUseNonIntegerCourseValues();
void setUseNonIntegerCourseValues(bool withDecimal);

std::string buildGPRMC(const Inputs& in, const std::string& terminator, bool gpsValid);
std::string buildGPRMB(const Inputs& in, const std::string& terminator, bool gpsValid);
std::string buildGPXTE(const Inputs& in, const std::string& terminator, bool gpsValid);
std::string buildGPGGA(const Inputs& in, const std::string& terminator, bool gpsValid);
std::string buildGPAPB(const Inputs& in, const std::string& terminator, bool gpsValid);
std::string buildPGRMZ(const Inputs& in, const std::string& terminator, bool gpsValid);
std::string buildPGRMH(const Inputs& in, const std::string& terminator, bool gpsValid);

// The fixed invalid sentences, checksum included, without terminator.
extern const std::string voidGPRMC;
extern const std::string voidGPRMB;
extern const std::string voidGPXTE;
extern const std::string voidGPAPB;
extern const std::string voidPGRMH;

// ---- Field formats (each field followed by ","), shared with the tests ----

// The text followed by its two upper-case hexadecimal checksum digits.
std::string appendNMEAChecksum(const std::string& text);
// hhmmss.cc,
std::string fillUTC(int hours, int minutes, int seconds, int milliseconds);
// ddmm.mmmm,N,dddmm.mmmm,E,
std::string fillPos(const ChartPosition& position);
// [-]ddd.d,
std::string fill3Digits1Prec(double value);
// The value in [0, 360): ddd.d, with the decimal, else ddd, rounded.
std::string fillCourse(double value, bool withDecimal);
// d.dd, capped at 9.99.
std::string fillCrossTrack(double nauticalMiles);
// The destination label with comma, "$", "*", CR and LF replaced by "-".
std::string cleanLabel(const std::string& label);
// A true heading in [0, 360) that intercepts the procedure's course.
double calcHeadingToSteer(const CourseGuidance& procedure);

}  // namespace autopilot
