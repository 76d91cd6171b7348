/*
 * Turns the current fix, course guidance and sensor values into NMEA sentences for an autopilot.
 * gatherInputs() collects the values, and the build functions check what they need, format the
 * fields and close the sentence with checksum and terminator. When something is missing, most of
 * them send a prepared void sentence, while buildGPGGA() and buildPGRMZ() return an empty string.
 * The caller decides whether the fix counts as valid and passes that in. The inputs point at
 * sensor records instead of copying them, so they should be used promptly after gathering.
 */
#include "sensors/AutopilotSentences.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

#include "fusion/Altitude_Data.h"
#include "common/ChartPosition.h"
#include "common/UnitConstants.h"
#include "core/Context.h"
#include "core/ICourseSource.h"
#include "fusion/GPS_Data.h"
#include "common/Geoid.h"
#include "fusion/GroundSpeed_Data.h"
#include "fusion/ISensor.h"
#include "fusion/NMEA_Parser.h"
#include "sensors/CurrentRecords.h"
#include "sensors/SensorManager.h"
#include "core/ITerrainSource.h"
#include "fusion/VerticalSpeed_Data.h"
#include "common/mathUtils.h"

namespace autopilot {

namespace {

// Shared by the whole program; among the sentences it affects the courses in buildGPAPB() and no
// others.
bool useNonIntegerCourseValues = true;

// Rounded half away from zero; values beyond what the fields can hold are held at the limits.
long long roundToInteger(double value) {
    // NaN needs its own answer because clamping would let it through, and llround() has no defined
    // result for it. Infinities are caught by the clamp below.
    if (std::isnan(value)) return 0;
    const double limit = 9.0e15;
    return std::llround(std::clamp(value, -limit, limit));
}

// The second clamp matters because a long long beyond the range of int would otherwise change its
// value in the cast.
int roundToInt(double value) {
    return static_cast<int>(std::clamp<long long>(roundToInteger(value), INT_MIN, INT_MAX));
}

// Fixed notation with the given number of decimals, rounded half away from zero, independent of
// the process locale. A value that rounds to zero carries no sign.
std::string padded(long long value, size_t digits) {
    // Meant for values that are not negative: the zeros go in front of the whole text, so -5 with
    // three digits would become "0-5".
    std::string text = std::to_string(value);
    if (text.size() < digits) text.insert(0, digits - text.size(), '0');
    return text;
}

// The value is scaled to an integer and then split, so a carry reaches the integer part by itself:
// 7.96 with one decimal becomes 80 and is written "8.0". The sign is decided after rounding, so
// -0.04 gives "0.0".
std::string fixed(double value, int decimals, size_t minIntegerDigits = 1) {
    long long scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    const long long scaled = roundToInteger(std::fabs(value) * static_cast<double>(scale));
    std::string text = value < 0 && scaled != 0 ? "-" : "";
    text += padded(scaled / scale, minIntegerDigits);
    if (decimals > 0) text += "." + padded(scaled % scale, static_cast<size_t>(decimals));
    return text;
}

bool finite(double v) {
    return std::isfinite(v);
}

// Longitude is not limited here because fillPos() brings it into range; a latitude beyond 90
// degrees has no such equivalent.
bool positionUsable(double longitude, double latitude) {
    return finite(longitude) && finite(latitude) && std::fabs(latitude) <= 90.0;
}

// Second 60 is accepted because UTC uses it for leap seconds.
bool timeSet(const GPS_Data& gps) {
    return gps.timeAvail && gps.hour >= 0 && gps.hour <= 23 && gps.minute >= 0 && gps.minute <= 59 && gps.second >= 0 &&
           gps.second <= 60;
}

// The year needs no upper limit, as buildGPRMC() writes its last two digits.
bool dateSet(const GPS_Data& gps) {
    return gps.dateAvail && gps.day >= 1 && gps.day <= 31 && gps.month >= 1 && gps.month <= 12 && gps.year >= 0;
}

ChartPosition gpsPosition(const GPS_Data& gps) {
    ChartPosition p;
    p.longitude = gps.longitude;
    p.latitude = gps.latitude;
    return p;
}

// Covers the values shared by the steering sentences. The altitude values are left out on purpose
// of scope: buildPGRMH() tests them itself, so guidance without them still serves the other
// sentences.
bool procedureUsable(const CourseGuidance& p) {
    return finite(p.crossTrackDistance) && finite(p.bearing) && finite(p.steerTargetBearing) &&
           finite(p.steerTargetCourse) && finite(p.targetGroundSpeed) &&
           positionUsable(p.steerTargetPosition.longitude, p.steerTargetPosition.latitude);
}

// The terminator is added after the checksum so that it does not become part of the summed text.
std::string fillSentenceEnd(const std::string& text, const std::string& terminator) {
    return appendNMEAChecksum(text) + terminator;
}

std::string steerDirection(const CourseGuidance& p) {
    return p.courseIsRight ? "R," : "L,";
}

}  // namespace

bool getUseNonIntegerCourseValues() {
    return useNonIntegerCourseValues;
}

void setUseNonIntegerCourseValues(bool withDecimal) {
    useNonIntegerCourseValues = withDecimal;
}

// The text must already end with "*", since the two digits are attached directly. The mask limits
// the value to two hex digits, which with the closing zero fill the buffer exactly.
std::string appendNMEAChecksum(const std::string& text) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned>(calculateNMEAChecksum(text)) & 0xFFu);
    return text + digits;
}

// The void sentences carry their checksum but no terminator, which the builders add for their own
// output. They are filled during static initialisation, so initialisers in other source files must
// not depend on them.
const std::string voidGPRMC = appendNMEAChecksum("$GPRMC,000000,V,0000.00,N,00000.00,E,000.0,000.0,010100,,*");
const std::string voidGPRMB = appendNMEAChecksum("$GPRMB,V,0,L,-,-,0000.00,N,00000.00,E,000.0,000.0,000.0,V*");
const std::string voidGPXTE = appendNMEAChecksum("$GPXTE,V,A,0,L,N*");
const std::string voidGPAPB = appendNMEAChecksum("$GPAPB,V,V,0,R,N,A,A,0,T,---,0,T,0,T*");
const std::string voidPGRMH = appendNMEAChecksum("$PGRMH,V,0,0,0,0,0,0,0*");

// Milliseconds are cut, not rounded, because 999 would round to a three-digit 100. For example 12,
// 5, 9 and 987 give "120509.98,".
std::string fillUTC(int hours, int minutes, int seconds, int milliseconds) {
    const int hundredths = milliseconds < 0 ? 0 : (milliseconds % 1000) / 10;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02d%02d%02d.%02d,", hours, minutes, seconds, hundredths);
    return buffer;
}

// Both coordinates must be finite, which callers establish with positionUsable(); otherwise the
// conversion to whole degrees is undefined. The sign goes into the hemisphere letter: latitude
// 47.5 gives "4730.0000,N," and longitude -8.25 gives "00815.0000,W,".
std::string fillPos(const ChartPosition& position) {
    // Degrees and minutes with four decimals; minutes that round up to 60 carry into the degrees.
    auto angle = [](double value, int degreeDigits) {
        const double magnitude = std::fabs(value);
        long long degrees = static_cast<long long>(magnitude);
        // Minutes are counted in ten-thousandths so that rounding happens once, before the split.
        // For 47.99999999 the count rounds to 600000, and the carry below gives 48 degrees and 0
        // minutes.
        long long minutes = roundToInteger((magnitude - static_cast<double>(degrees)) * 60.0 * 10000.0);
        if (minutes >= 600000) {
            minutes -= 600000;
            ++degrees;
        }
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%0*lld%02lld.%04lld,", degreeDigits, degrees, minutes / 10000,
                      minutes % 10000);
        return std::string(buffer);
    };
    // A longitude outside [-180, 180] (positions are not kept in range) is written as the same
    // meridian inside it.
    const double longitude = transformLongitude(position.longitude, 0.0);
    return angle(position.latitude, 2) + (position.latitude >= 0 ? "N," : "S,") + angle(longitude, 3) +
           (longitude >= 0 ? "E," : "W,");
}

// Three integer digits are a minimum, not a limit: 5.25 gives "005.3," but 1234.5 gives "1234.5,".
// Callers cap values that must stay within the field.
std::string fill3Digits1Prec(double value) {
    return fixed(value, 1, 3) + ",";
}

// The angle is normalised before it is rounded, so 359.96 is written as "360.0" and not as
// "000.0".
std::string fillCourse(double value, bool withDecimal) {
    const double course = Angle0to360(value);
    if (withDecimal) return fill3Digits1Prec(course);
    return fixed(course, 0, 3) + ",";
}

// The side of the course goes into a separate letter, so a negative distance is written as zero.
// Larger distances stay at the top of the field: 12.4 gives "9.99,".
std::string fillCrossTrack(double nauticalMiles) {
    return fixed(std::clamp(nauticalMiles, 0.0, 9.99), 2) + ",";
}

// These characters start, separate or end parts of a sentence, so a comma in a target name would
// shift the fields behind it. Replacing them one for one keeps the length.
std::string cleanLabel(const std::string& label) {
    std::string out = label;
    for (char& c : out)
        if (c == ',' || c == '$' || c == '*' || c == '\r' || c == '\n') c = '-';
    return out;
}

// Works out an intercept angle b from the distance off course and turns it towards the course. The
// heading returned lies within 30 degrees of the steer target bearing, before it is normalised.
double calcHeadingToSteer(const CourseGuidance& procedure) {
    // 30 degrees of intercept per nautical mile off course at 120 knots, less when faster. A
    // planned speed of zero gives the limit of that rule: the full 30 degrees when off course at
    // all, none on the course.
    const double speed = procedure.targetGroundSpeed;
    const double xtd = procedure.crossTrackDistance;
    double b;
    if (speed == 0.0) {
        b = xtd > 0.0 ? 30.0 : 0.0;
    } else {
        const double k = 30.0 / (speed / 120.0) * xtd;
        // The negated test catches NaN as well as negative values. At 120 knots and 0.5 miles off,
        // k is 15 degrees; at 240 knots it is 7.5.
        b = !(k >= 0.0) ? 0.0 : std::min(k, 30.0);
    }
    const double s = procedure.courseIsRight ? b : -b;
    const double d = std::clamp(Angle180(procedure.bearing + s - procedure.steerTargetBearing), -30.0, 30.0);
    // Take b = 15 with the course to the right and a steer target bearing of 90. A bearing of 95
    // gives d = 20, which exceeds b, so the heading is 110. A bearing of 80 gives d = 5, so the
    // heading is 90 + 15 = 105.
    const double heading = std::fabs(d) > b ? procedure.steerTargetBearing + d : procedure.steerTargetBearing + s;
    return Angle0to360(heading);
}

// Position and altitude must both be present and current, so a fix without altitude does not
// count. The sensor is asked for its warning only after a record was found.
bool gpsFixCurrent(ISensor* sensor) {
    const auto* gps = currentRecordOf<const GPS_Data>(sensor, ISensorData::GPS);
    if (!gps || sensor->getWarning(ISensorData::GPS) > ISensor::MAYBE_WRONG) return false;
    return gps->positionAvail && gps->altitudeAvail && fixPartCurrent(*sensor, ISensorData::POSITION) &&
           fixPartCurrent(*sensor, ISensorData::ALTITUDE);
}

// A source that is missing leaves its fields at their defaults, and the builders then fall back on
// their own. A null context is therefore no error.
Inputs gatherInputs(Context* context) {
    Inputs in;
    if (!context) return in;
    if (SensorManager* sensors = context->sensorManager) {
        if (ISensor* gps = sensors->getDefaultSensor(ISensorData::GPS)) {
            // Unlike the records below, this one is taken without looking at the sensor's warning;
            // the builders rely on their gpsValid argument for that.
            in.gps = currentRecordOf<const GPS_Data>(gps, ISensorData::GPS);
            // Speed and track come in one sentence (the RMC), so the sensor's ground speed says
            // whether the fix's track is current as well.
            in.gpsMotionCurrent = fixPartCurrent(*gps, ISensorData::GROUND_SPEED);
        }
        // A record that is not current, or whose sensor reports it wrong (the null sensor's
        // placeholders among them), is no value.
        auto usable = [sensors](ISensorData::Type type) -> const ISensorData* {
            ISensor* sensor = sensors->getDefaultSensor(type);
            const ISensorData* record = currentRecordOf(sensor, type);
            return record && sensor->getWarning(type) <= ISensor::MAYBE_WRONG ? record : nullptr;
        };
        // If the record is of another class the cast gives null, which the builders treat like a
        // missing value.
        in.groundSpeed = dynamic_cast<const GroundSpeed_Data*>(usable(ISensorData::GROUND_SPEED));
        in.verticalSpeed = dynamic_cast<const VerticalSpeed_Data*>(usable(ISensorData::VERTICAL_SPEED));
        in.altitude = dynamic_cast<const Altitude_Data*>(usable(ISensorData::ALTITUDE));
    }
    if (ICourseSource* course = context->courseSource) {
        in.procedure = course->getCurrentGuidance();
        in.targetName = course->getCurrentProcedureTargetName();
    }
    // Unknown stays unknown (infinite): taken as sea level, it would tell a device steering on
    // the height above terrain that high ground is far below.
    if (ITerrainSource* terrain = context->getTerrainSource()) in.terrainElevation = terrain->getCurrentElevation(false);
    return in;
}

// Position, time, date, speed and track must all be usable, because the sentence marks its whole
// content as valid with a single "A".
std::string buildGPRMC(const Inputs& in, const std::string& terminator, bool gpsValid) {
    const GPS_Data* gps = in.gps;
    if (!gps || !gpsValid || !in.gpsMotionCurrent || !timeSet(*gps) || !dateSet(*gps) ||
        !positionUsable(gps->longitude, gps->latitude) || !gps->speedAvail || !finite(gps->groundSpeed) ||
        !gps->trackAvail || !finite(gps->groundTrack))
        return voidGPRMC + terminator;
    char date[16];
    // The remainders keep the date at six digits, so 2024 becomes "24". No minus sign can appear,
    // since dateSet() has ruled out negative parts.
    std::snprintf(date, sizeof date, "%02d%02d%02d", gps->day % 100, gps->month % 100, gps->year % 100);
    const std::string text = "$GPRMC," + fillUTC(gps->hour, gps->minute, gps->second, gps->millisecond) + "A," +
                             fillPos(gpsPosition(*gps)) + fill3Digits1Prec(gps->groundSpeed) +
                             fill3Digits1Prec(gps->groundTrack) + date + ",,*";
    return fillSentenceEnd(text, terminator);
}

// Position comes from the fix, but speed comes from the ground speed sensor, so either one missing
// makes the sentence void.
std::string buildGPRMB(const Inputs& in, const std::string& terminator, bool gpsValid) {
    const GPS_Data* gps = in.gps;
    const CourseGuidance* p = in.procedure;
    if (!p || !gps || !gpsValid || !in.groundSpeed || !procedureUsable(*p) ||
        !positionUsable(gps->longitude, gps->latitude) || !finite(in.groundSpeed->groundSpeed))
        return voidGPRMB + terminator;
    // The cut at 15 counts bytes and applies to this sentence; buildGPAPB() sends the label at
    // full length.
    const std::string label = cleanLabel(in.targetName).substr(0, 15);
    // The distance arrives in metres and is converted to nautical miles. It is capped at 999.9
    // below to keep three integer digits.
    const double range = calcDistance2(gpsPosition(*gps), p->steerTargetPosition) / kMetresPerNauticalMile;
    const std::string text = "$GPRMB,A," + fillCrossTrack(p->crossTrackDistance) + steerDirection(*p) + "---," + label +
                             "," + fillPos(p->steerTargetPosition) + fill3Digits1Prec(std::min(range, 999.9)) +
                             fill3Digits1Prec(Angle0to360(p->bearing)) + fill3Digits1Prec(in.groundSpeed->groundSpeed) +
                             "V*";
    return fillSentenceEnd(text, terminator);
}

// Needs nothing but the cross-track distance, so it can still be valid when other guidance values
// make buildGPRMB() void.
std::string buildGPXTE(const Inputs& in, const std::string& terminator, bool gpsValid) {
    const CourseGuidance* p = in.procedure;
    if (!p || !gpsValid || !finite(p->crossTrackDistance)) return voidGPXTE + terminator;
    const std::string text = "$GPXTE,A,A," + fillCrossTrack(p->crossTrackDistance) + steerDirection(*p) + "N*";
    return fillSentenceEnd(text, terminator);
}

// There is no void form here: unusable input gives an empty string, without a terminator, and the
// caller must be ready for that.
std::string buildGPGGA(const Inputs& in, const std::string& terminator, bool gpsValid) {
    const GPS_Data* gps = in.gps;
    if (!gps || !gpsValid || !timeSet(*gps) || !positionUsable(gps->longitude, gps->latitude) || !finite(gps->altitude))
        return std::string();
    const int satellites = std::clamp(gps->satellites, 0, 99);
    // An unknown or very small value is written as 1.0, so the field is never empty or zero.
    const double hdop = finite(gps->hdop) ? std::max(gps->hdop, 1.0) : 1.0;
    const double undulation = getInterpolatedUndulation(gps->longitude, gps->latitude);
    const std::string text = "$GPGGA," + fillUTC(gps->hour, gps->minute, gps->second, gps->millisecond) +
                             fillPos(gpsPosition(*gps)) + "1," + std::to_string(satellites) + "," + fixed(hdop, 1) +
                             "," + fixed(gps->altitude, 1) + ",M," + fixed(undulation, 1) + ",M,,*";
    return fillSentenceEnd(text, terminator);
}

std::string buildGPAPB(const Inputs& in, const std::string& terminator, bool gpsValid) {
    const CourseGuidance* p = in.procedure;
    if (!p || !gpsValid || !procedureUsable(*p)) return voidGPAPB + terminator;
    // The flag is read once, so the three courses in a sentence share one format even if the
    // setting changes meanwhile.
    const bool decimal = useNonIntegerCourseValues;
    const std::string text = "$GPAPB,A,A," + fillCrossTrack(p->crossTrackDistance) + steerDirection(*p) + "N,V,V," +
                             fillCourse(p->steerTargetBearing, decimal) + "T," + cleanLabel(in.targetName) + "," +
                             fillCourse(p->bearing, decimal) + "T," + fillCourse(calcHeadingToSteer(*p), decimal) +
                             "T*";
    return fillSentenceEnd(text, terminator);
}

// Only a finite altitude is required, not time or position. It is converted from metres to whole
// feet, so 304.8 gives 1000.
std::string buildPGRMZ(const Inputs& in, const std::string& terminator, bool gpsValid) {
    const GPS_Data* gps = in.gps;
    if (!gps || !gpsValid || !finite(gps->altitude)) return std::string();
    const std::string text = "$PGRMZ," + std::to_string(roundToInteger(gps->altitude / kMetresPerFoot)) + ",f," +
                             std::to_string(gps->fixType) + "*";
    return fillSentenceEnd(text, terminator);
}

// This sentence combines the most sources, and one missing or non-finite value among them makes it
// void. That includes the terrain elevation, which is infinite when unknown.
std::string buildPGRMH(const Inputs& in, const std::string& terminator, bool gpsValid) {
    const GPS_Data* gps = in.gps;
    const CourseGuidance* p = in.procedure;
    if (!gps || !in.groundSpeed || !p || !gpsValid || !in.verticalSpeed || !in.altitude || !procedureUsable(*p) ||
        !positionUsable(gps->longitude, gps->latitude) || !finite(in.groundSpeed->groundSpeed) ||
        !finite(in.verticalSpeed->verticalSpeed) || !finite(in.altitude->altitude) || !finite(p->altitudeError) ||
        !finite(p->steerTargetAltitude) || !finite(in.terrainElevation))
        return voidPGRMH + terminator;
    const double altitudeFeet = in.altitude->altitude / kMetresPerFoot;
    // Metres per second become feet per minute: 2.54 gives 500.
    const int verticalSpeed = roundToInt(in.verticalSpeed->verticalSpeed / kMetresPerFoot * 60.0);
    const int deviation = roundToInt(std::clamp(p->altitudeError, -999.0, 999.0));
    // The correction works against the error: an error of 50 asks for -600, and one of 100 would
    // ask for -1200 but is held at -1000.
    const int correction = roundToInt(std::clamp(-p->altitudeError * 12.0, -1000.0, 1000.0));
    // Without a distance to fly or a speed to fly it at, no climb or descent rate is asked for.
    const double seconds = calcDistance2(gpsPosition(*gps), p->steerTargetPosition) /
                           (kMetresPerSecondPerKnot * in.groundSpeed->groundSpeed);
    const double needed = (p->steerTargetAltitude - altitudeFeet) / seconds * 60.0;
    // Climbing 1000 feet in 120 seconds needs 500 feet per minute. At zero speed the time is
    // infinite or NaN, at zero distance it is 0, and these cases end in a rate of 0 through this
    // test or the division.
    const int neededRate = seconds > 0.0 && finite(needed) ? roundToInt(needed) : 0;
    // The height is cut towards zero to whole hundreds of feet, so 1270 gives 1200 and -150 gives
    // -100. The clamp comes before the cast, and its limits times 100 still fit an int.
    const double hundreds = std::trunc((in.altitude->altitude - in.terrainElevation) / kMetresPerFoot / 100.0);
    const int heightAboveTerrain = static_cast<int>(std::clamp(hundreds, -1.0e7, 1.0e7)) * 100;
    const std::string text = "$PGRMH,A," + std::to_string(verticalSpeed) + "," + std::to_string(deviation) + "," +
                             std::to_string(correction) + "," + std::to_string(neededRate) + "," +
                             std::to_string(heightAboveTerrain) + "," +
                             std::to_string(roundToInt(calcHeadingToSteer(*p))) + "," +
                             std::to_string(roundToInt(p->steerTargetCourse)) + "*";
    return fillSentenceEnd(text, terminator);
}

}  // namespace autopilot
