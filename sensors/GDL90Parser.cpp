/*
 * Turns the byte stream of a GDL 90 receiver into typed message objects and prints them for
 * diagnosis. parse collects one frame in buffer and undoes the escapes, closeFrame checks it, and
 * createParsedMessage passes the bytes between the opening flag and the check sequence to
 * decodeMessage, which picks a class by id, sub-id and length and has its readFromRaw fill the
 * fields. feed runs this chain over a block of bytes. The write position, a pending escape and
 * what is known of the receiver's check sequences last from call to call, so the streams of two
 * receivers must not share a parser.
 */
#include "sensors/GDL90Parser.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>

#include "common/ByteReader.h"
#include "sensors/GDL90Helpers.h"
#include "fusion/RecordBytes.h"
#include "common/StringHelpers.h"
#include "common/UnitConstants.h"
#include "common/misc.h"
#include "fusion/FISBDecoding.h"

namespace {

// The characters of a fixed-width text field up to the first zero byte, without leading and
// trailing spaces.
std::string fieldText(ByteReader& m, std::size_t at, std::size_t width) {
    // The text is cut at the zero byte before the spaces are stripped. The other way round, "N12 "
    // followed by zero bytes would keep its trailing space.
    std::string s = m.text(at, width);
    const std::size_t zero = s.find('\0');
    if (zero != std::string::npos) s.erase(zero);
    return stripSpaces(s);
}

// Both limits are excluded, and NaN fails because a comparison with it is false. This is why
// several callers pass limits slightly outside the wanted range: with -0.0001 as the lower limit
// an exact 0 still passes.
bool insideF(float v, float low, float high) {
    return v > low && v < high;
}
// Widens the value instead of narrowing the limits, so a limit such as 90.0001 is not first
// rounded to the nearest float.
bool insideD(float v, double low, double high) {
    return double(v) > low && double(v) < high;
}
// An angle in radians whose magnitude shows a live sensor: not stuck within 0.001 degrees of
// zero and less than a full turn.
bool liveAngle(float radians) {
    // The upper limit is about 360.001 degrees. NaN and infinity fail the test, so a damaged float
    // counts as not live.
    const float m = std::fabs(radians);
    return m > 1.7453292e-5f && m < 6.2832026f;
}

}  // namespace

// A name added here needs kNamedTypes raised with it: one string too many does not compile, while
// one too few leaves a null pointer at the end of the table.
const char* const IGDL90Message::type2Name[IGDL90Message::kNamedTypes] = {
    "HEARTBEAT",      "UPLINK",        "OWNSHIP",        "OWNSHIP_GEO_ALT",
    "TRAFFIC",        "FFAHRS",        "FFID",           "STRATUX_HEARTBEAT",
    "STRATUX_AHRS",   "UAT_UPLINK",    "TALOS_PRESSURE", "TALOS_TEMPERATURE",
    "TALOS_GPS",      "TALOS_GYRO",    "TALOS_ACC",      "TALOS_AOA",
    "TALOS_ATTITUDE", "TALOS_COMPASS", "LEVIL_AOA",      "LEVIL_GPS_STATUS"};

void IGDL90Message::print() const {
    print(std::cout);
}

// ---- GDL 90 standard messages ----

void HeartbeatGDL90Message::readFromRaw(const unsigned char* message, std::size_t length) {
    ByteReader m(message, length);
    statusByte1 = static_cast<unsigned char>(m.byte(1));
    statusByte2 = static_cast<unsigned char>(m.byte(2));
    // A day has 86400 seconds, more than 16 bits can count, so bit 7 of the second status byte
    // serves as bit 16: shifted left by 9, 0x80 becomes 0x10000. With 0x517F in the two low bytes
    // this gives 65536 + 20863 = 86399, the last second of the day.
    secondsSinceMidnight = ((m.byte(2) & 0x80u) << 9) | m.le<uint16_t>(3);
    messageCount = static_cast<uint16_t>(m.le<uint16_t>(5));
}

void HeartbeatGDL90Message::print(std::ostream& out) const {
    out << "HeartbeatGDL90Message statusByte1: " << unsigned(statusByte1) << " statusByte2: " << unsigned(statusByte2)
        << " secondsSinceMidnight: " << secondsSinceMidnight << " messageCount: " << messageCount << '\n';
}

void OwnShipGeoAltGDL90Message::readFromRaw(const unsigned char* message, std::size_t length) {
    ByteReader m(message, length);
    // The raw value counts steps of 5 feet and is signed: 200 is 1000 feet, -20 is 100 feet below
    // zero. The result is in metres.
    altitude = m.be<int16_t>(1) * 5 * kMetresPerFoot;
    // The top bit is the warning and the other 15 are the figure: 0x800A gives a warning and a
    // vfom of 10. When vfomAvailable is false, vfom still holds 0x7FFF, so the flag has to be
    // looked at first.
    const unsigned v = m.be<uint16_t>(3);
    vfomWarning = (v & 0x8000u) != 0;
    vfom = v & 0x7FFFu;
    // 0x7FFF in the low 15 bits means no figure of merit, whatever the warning bit says.
    vfomAvailable = (v & 0x7FFFu) != 0x7FFFu;
}

void OwnShipGeoAltGDL90Message::print(std::ostream& out) const {
    out << "OwnShipGeoAltGDL90Message altitude: " << altitude << " vfomWarning: " << vfomWarning << " vfom: " << vfom
        << " vfomAvailable: " << vfomAvailable << '\n';
}

void TrafficGDL90Message::readFromRaw(const unsigned char* message, std::size_t length) {
    ByteReader m(message, length);
    trafficAlertStatus = (m.byte(1) >> 4) == 1;
    addressType = static_cast<int>(m.byte(1) & 0x0Fu);
    // The four bits can hold up to 15; 7 and above are folded into 6, so users of addressType meet
    // only 0 to 6.
    if (addressType > 6) addressType = 6;
    address = static_cast<unsigned>(m.unsignedBE(2, 3));

    // Both angles are 24-bit two's complement numbers in which 2^23 stands for 180 degrees:
    // 0x400000 gives 90 degrees and 0xC00000 gives -90. The sign has to be extended from bit 23
    // before scaling.
    const int rawLatitude = static_cast<int>(m.signedBE(5, 3));
    const int rawLongitude = static_cast<int>(m.signedBE(8, 3));
    constexpr double kSemicircle = 2.14576721191406e-5;  // 180 / 2^23 degrees
    pos.latitude = rawLatitude * kSemicircle;
    pos.longitude = rawLongitude * kSemicircle;

    // Twelve bits: all of byte 11 and the high half of byte 12. They count 25-foot steps from
    // -1000 feet, so 0 is a real altitude of -1000 feet and 160 is 3000 feet. Only 0xFFF means
    // none.
    const unsigned rawAltitude = (m.byte(11) << 4) | (m.byte(12) >> 4);
    altitudeValid = rawAltitude != 0xFFFu;
    pressureAltitude = altitudeValid ? (rawAltitude * 25.0 - 1000.0) * kMetresPerFoot : 0.0;

    const unsigned misc = m.byte(12) & 0x0Fu;
    // The low half of byte 12 holds three fields: 0x9 means airborne, not extrapolated and miscId
    // 1.
    miscId = static_cast<int>(misc & 0x3u);
    isExtrapolated = (misc & 0x4u) != 0;
    isAirborne = (misc & 0x8u) != 0;

    navigationIntegrityCategory = static_cast<int>(m.byte(13) >> 4);
    navigationAccuracyCategoryPosition = static_cast<int>(m.byte(13) & 0x0Fu);
    // A position of exactly 0/0 counts as missing only when the integrity category is 0 too. A
    // target that really is at 0/0 with a nonzero category keeps its position.
    posAvail = rawLatitude != 0 || rawLongitude != 0 || navigationIntegrityCategory != 0;

    const unsigned rawVelocity = (m.byte(14) << 4) | (m.byte(15) >> 4);
    velocityAvailable = rawVelocity != 0xFFFu;
    // The speed is stored in the message's own unit, unlike the altitude and the vertical speed,
    // which are converted to metric units.
    velocity = velocityAvailable ? rawVelocity : 0.0;

    // The remaining half of byte 15 and byte 16 form a 12-bit two's complement number. Subtracting
    // 0x1000 when bit 11 is set extends the sign: 0xFFF becomes -1, a descent of 0.32512 m/s.
    // 0x800 means no value and has to be tested on the raw bits.
    const unsigned rawVertical = ((m.byte(15) & 0x0Fu) << 8) | m.byte(16);
    verticalSpeedAvailable = rawVertical != 0x800u;
    const int signedVertical = (rawVertical & 0x800u) ? static_cast<int>(rawVertical) - 0x1000 : int(rawVertical);
    verticalSpeed = verticalSpeedAvailable ? signedVertical * 0.32512 : 0.0;  // 64 ft/min in m/s

    // One byte covers the full circle in steps of 1.40625 degrees: 64 is 90 degrees, and the
    // largest value, 255, is about 358.6.
    track = m.byte(17) * 360.0 / 256.0;
    emitterCategory = static_cast<int>(m.byte(18));
    callSign = fieldText(m, 19, 8);
    emergencyPriorityCode = static_cast<int>(m.byte(27) >> 4);
}

// Shared by the traffic and the ownship message, which have the same fields and differ only in the
// name printed in front. It also ends the line.
void TrafficGDL90Message::printFields(std::ostream& out) const {
    out << " trafficAlertStatus: " << trafficAlertStatus << " addressType: " << addressType << " address: " << address
        << " latitude: " << pos.latitude << " longitude: " << pos.longitude << " posAvail: " << posAvail
        << " pressureAltitude: " << pressureAltitude << " altitudeValid: " << altitudeValid << " miscId: " << miscId
        << " isExtrapolated: " << isExtrapolated << " isAirborne: " << isAirborne
        << " navigationIntegrityCategory: " << navigationIntegrityCategory
        << " navigationAccuracyCategoryPosition: " << navigationAccuracyCategoryPosition << " velocity: " << velocity
        << " velocityAvailable: " << velocityAvailable << " verticalSpeed: " << verticalSpeed
        << " verticalSpeedAvailable: " << verticalSpeedAvailable << " track: " << track
        << " emitterCategory: " << emitterCategory << " callSign: " << callSign
        << " emergencyPriorityCode: " << emergencyPriorityCode << '\n';
}

void TrafficGDL90Message::print(std::ostream& out) const {
    out << "TrafficGDL90Message";
    printFields(out);
}

void OwnShipGDL90Message::print(std::ostream& out) const {
    out << "OwnShipGDL90Message";
    printFields(out);
}

void UATUplinkGDL90Message::readFromRaw(const unsigned char* message, std::size_t length) {
    ByteReader m(message, length);
    // The time is a 24-bit number, low byte first, and all ones mark it as missing. tor keeps
    // 0xFFFFFF in that case, so torvalid decides whether it may be used.
    tor = static_cast<unsigned>(m.unsignedLE(1, 3));
    torvalid = tor != 0xFFFFFFu;
    payload.reset(new unsigned char[kPayloadSize]);
    // The payload follows the id and the three time bytes, so it starts at byte 4. It is copied
    // because the message outlives the parser's buffer, which the next frame overwrites.
    for (std::size_t i = 0; i < kPayloadSize; ++i) payload[i] = static_cast<unsigned char>(m.byte(4 + i));
    payloadLength = kPayloadSize;
}

void UATUplinkGDL90Message::print(std::ostream& out) const {
    out << "UATUplinkGDL90Message tor: " << tor << " torvalid: " << torvalid << " payloadLength: " << payloadLength
        << '\n';
    // Without a payload only the summary line is printed. Otherwise the raw bytes come first and
    // the decoded content after them.
    if (payload && payloadLength > 0) hex_dump(out, payload.get(), payloadLength, true) << '\n';
    if (!payload || payloadLength == 0) return;
    // The uplink header and its frames, decoded from a copy in a package of their own.
    UATUplinkPackage package;
    package.length = payloadLength;
    package.data.reset(new unsigned char[payloadLength]);
    std::memcpy(package.data.get(), payload.get(), payloadLength);
    printUATUplinkPackage(&package, out);
}

// ---- ForeFlight and Stratux extensions ----

void FFIdMessage::readFromRaw(const unsigned char* message, std::size_t length) {
    ByteReader m(message, length);
    serialNumber = m.be<uint64_t>(3);
    deviceName = fieldText(m, 11, 8);
    deviceLongName = fieldText(m, 19, 16);
    // The flag tells how the ownship geometric altitude is to be read: set for mean sea level,
    // clear for another datum. It comes from the lowest bit of byte 38.
    isOwnShipMSLAltitude = (m.byte(38) & 0x1u) != 0;
}

void FFIdMessage::print(std::ostream& out) const {
    out << "FFIdMessage serialNumber: " << serialNumber << " deviceName: " << deviceName
        << " deviceLongName: " << deviceLongName << " isOwnShipMSLAltitude: " << isOwnShipMSLAltitude << '\n';
}

void FFAHRSMessage::readFromRaw(const unsigned char* message, std::size_t length) {
    ByteReader m(message, length);
    // A signed tenth-of-a-unit field whose raw value `invalid` means "not available".
    auto field = [&m](std::size_t at, unsigned invalid, double scale, double& value, bool& valid) {
        // The marker is compared with the unsigned raw value, before the sign is applied: as a
        // signed number 0xFFFF would be -1 and never equal the marker. For roll, 0xFFF6 is -10 and
        // gives -1.0, while 0x7FFF gives 0 with the valid flag false.
        valid = m.be<uint16_t>(at) != invalid;
        value = valid ? m.be<int16_t>(at) * scale : 0.0;
    };
    field(2, 0x7FFF, 0.1, roll, rollValid);
    field(4, 0x7FFF, 0.1, pitch, pitchValid);
    const unsigned rawHeading = m.be<uint16_t>(6);
    // The whole word is tested for the marker before the top bit is split off as the reference:
    // 0x8384 is 90.0 degrees and not a true heading, 0x0384 is the same angle as a true heading.
    headingValid = rawHeading != 0xFFFFu;
    heading = headingValid ? (rawHeading & 0x7FFFu) * 0.1 : 0.0;
    // In 0xFFFF the top bit carries no reference, so without a heading isTrueHeading keeps the
    // value it had before.
    if (headingValid) isTrueHeading = (rawHeading & 0x8000u) == 0;
    field(8, 0xFFFF, 1.0, indicatedAirspeed, indicatedAirspeedValid);
    field(10, 0xFFFF, 1.0, trueAirspeed, trueAirspeedValid);
}

void FFAHRSMessage::print(std::ostream& out) const {
    out << "FFAHRSMessage roll: " << roll << " rollValid: " << rollValid << " pitch: " << pitch
        << " pitchValid: " << pitchValid << " heading: " << heading << " headingValid: " << headingValid
        << " isTrueHeading: " << isTrueHeading << " indicatedAirspeed: " << indicatedAirspeed
        << " indicatedAirspeedValid: " << indicatedAirspeedValid << " trueAirspeed: " << trueAirspeed
        << " trueAirspeedValid: " << trueAirspeedValid << '\n';
}

void StratuxHeartbeatMessage::readFromRaw(const unsigned char* message, std::size_t length) {
    ByteReader m(message, length);
    isGPSValid = (m.byte(1) & 0x1u) != 0;
    isAHRSValid = (m.byte(1) & 0x2u) != 0;
    // The version is the six bits above the two flags: 0x07 means GPS valid, AHRS valid and
    // version 1.
    protocolVersion = static_cast<int>(m.byte(1) >> 2);
}

void StratuxHeartbeatMessage::print(std::ostream& out) const {
    out << "StratuxHeartbeatMessage isGPSValid: " << isGPSValid << " isAHRSValid: " << isAHRSValid
        << " protocolVersion: " << protocolVersion << '\n';
}

void StratuxAHRSMessage::readFromRaw(const unsigned char* message, std::size_t length) {
    ByteReader m(message, length);
    auto field = [&m](std::size_t at, double scale, double& value, bool& valid) {
        // All fields read through this helper share the marker 0x7FFF, including the airspeed,
        // whose marker in FFAHRSMessage is 0xFFFF.
        valid = m.be<uint16_t>(at) != 0x7FFFu;
        value = valid ? m.be<int16_t>(at) * scale : 0.0;
    };
    field(4, 0.1, roll, rollValid);
    field(6, 0.1, pitch, pitchValid);
    field(8, 0.1, heading, headingValid);
    field(10, 0.01, slipSkid, slipSkidValid);
    field(12, 0.1, yawRate, yawRateValid);
    // The raw value counts tenths of g, and the factor turns it into an acceleration: 10 is one
    // kGravity.
    field(14, 0.1 * kGravity, gLoad, gLoadValid);
    field(16, 1.0, indicatedAirspeed, indicatedAirspeedValid);
    // Feet offset by 5000.5, so 0x7FFF is a real altitude here and 0xFFFF marks none.
    pressureAltitudeValid = m.be<uint16_t>(18) != 0xFFFFu;
    // A raw value of 6000 stands for 999.5 feet, which is then stored in metres.
    pressureAltitude = pressureAltitudeValid ? m.be<int16_t>(18) * kMetresPerFoot - 5000.5 * kMetresPerFoot : 0.0;
    field(20, 0.00508, verticalSpeed, verticalSpeedValid);  // ft/min
}

void StratuxAHRSMessage::print(std::ostream& out) const {
    out << "StratuxAHRSMessage roll: " << roll << " rollValid: " << rollValid << " pitch: " << pitch
        << " pitchValid: " << pitchValid << " heading: " << heading << " headingValid: " << headingValid
        << " slipSkid: " << slipSkid << " slipSkidValid: " << slipSkidValid << " yawRate: " << yawRate
        << " yawRateValid: " << yawRateValid << " gLoad: " << gLoad << " gLoadValid: " << gLoadValid
        << " indicatedAirspeed: " << indicatedAirspeed << " indicatedAirspeedValid: " << indicatedAirspeedValid
        << " pressureAltitude: " << pressureAltitude << " pressureAltitudeValid: " << pressureAltitudeValid
        << " verticalSpeed: " << verticalSpeed << " verticalSpeedValid: " << verticalSpeedValid << '\n';
}

// ---- Levil ----

void LevilAoAMessage::readFromRaw(const unsigned char* message, std::size_t length) {
    ByteReader m(message, length);
    // aoa and outsideTemp are filled even when the byte is the marker 0xFF, which gives 2.55 and
    // 205. The valid flags therefore have to be tested before the values are used.
    aoaValid = m.byte(4) != 0xFFu;
    aoa = static_cast<float>(m.byte(4) * 0.01);
    outsideTempValid = m.byte(5) != 0xFFu;
    // The byte is offset by 50 so that it can hold negative temperatures: 70 means 20 and 0 means
    // -50.
    outsideTemp = static_cast<float>(static_cast<int>(m.byte(5)) - 50);
    // Fields past the end of a short message are not there: no value, not a 0.
    altitudeOffsetValid = length >= 9;
    // Each length limit is the index of the field's last byte plus one: bytes 7 and 8 need 9
    // bytes, bytes 9 and 10 need 11, and byte 24 needs 25.
    altitudeOffset = altitudeOffsetValid ? static_cast<float>(m.be<int16_t>(7)) : 0.0f;
    turbineSpeedValid = length >= 11;
    turbineSpeed = turbineSpeedValid ? static_cast<float>(m.be<uint16_t>(9)) : 0.0f;
    speedOffsetValid = length >= 25;
    speedOffset = speedOffsetValid ? static_cast<float>(m.le<int8_t>(24)) : 0.0f;
}

void LevilAoAMessage::print(std::ostream& out) const {
    out << "LevilAoAMessage aoa: " << aoa << " aoaValid: " << aoaValid << " outsideTemp: " << outsideTemp
        << " outsideTempValid: " << outsideTempValid << " altitudeOffset: " << altitudeOffset
        << " altitudeOffsetValid: " << altitudeOffsetValid << " turbineSpeed: " << turbineSpeed
        << " turbineSpeedValid: " << turbineSpeedValid << " speedOffset: " << speedOffset
        << " speedOffsetValid: " << speedOffsetValid << '\n';
}

void LevilGPSStatus::readFromRaw(const unsigned char* message, std::size_t length) {
    ByteReader m(message, length);
    // Only the value 3 counts as valid; other nonzero values do not.
    sbasValid = m.byte(4) == 3;
    numSats = static_cast<int>(m.byte(5));
    // Sent in tenths: 125 is 12.5.
    power = static_cast<float>(m.be<uint16_t>(6) * 0.1);
    outputRate = static_cast<int>(m.byte(8));
}

void LevilGPSStatus::print(std::ostream& out) const {
    out << "LevilGPSStatus sbasValid: " << sbasValid << " numSats: " << numSats << " power: " << power
        << " outputRate: " << outputRate << '\n';
}

// ---- Talos ----

void ATalosMessage::readHeader(const unsigned char* message, std::size_t length) {
    ByteReader m(message, length);
    // This assigns valid, and the readFromRaw methods then narrow it with their range checks.
    // readHeader has to run first, or it would overwrite the result of those checks. The time
    // stamp fills bytes 9 to 16, so the measurements start at byte 17.
    valid = m.byte(1) == 1;
    timeStamp = m.le<double>(9);
}

// Returns false for an invalid message after ending the line itself, and the caller then has to
// print nothing more. On true the line is still open for the caller's fields and line end.
bool ATalosMessage::printHeader(std::ostream& out, const char* className) const {
    out << className;
    if (!valid) {
        out << " invalid\n";
        return false;
    }
    out << " timeStamp: " << timeStamp;
    return true;
}

void TalosPressureMessage::readFromRaw(const unsigned char* message, std::size_t length) {
    readHeader(message, length);
    ByteReader m(message, length);
    staticPressure = m.le<float>(17);
    pitotPressure = m.le<float>(21);
    airspeed = m.le<float>(25);
    // The values stay stored when the check fails; only valid tells that they must not be used.
    // The small negative limits let an exact 0 pass, as when standing still.
    valid = valid && insideD(staticPressure, -0.0001, 10000.0) && insideD(airspeed, -0.0001, 1000.0);
}

void TalosPressureMessage::print(std::ostream& out) const {
    if (!printHeader(out, "TalosPressureMessage")) return;
    out << " staticPressure: " << staticPressure << " pitotPressure: " << pitotPressure << " airspeed: " << airspeed
        << '\n';
}

void TalosTemperatureMessage::readFromRaw(const unsigned char* message, std::size_t length) {
    readHeader(message, length);
    ByteReader m(message, length);
    temperature = m.le<float>(17);
    valid = valid && insideF(temperature, -273.15f, 1000.0f);
}

void TalosTemperatureMessage::print(std::ostream& out) const {
    if (!printHeader(out, "TalosTemperatureMessage")) return;
    out << " temperature: " << temperature << '\n';
}

void TalosGPSMessage::readFromRaw(const unsigned char* message, std::size_t length) {
    readHeader(message, length);
    ByteReader m(message, length);
    // hasFix does not enter into valid: a message without a fix can still be valid, so a user of
    // the position has to test both.
    hasFix = m.byte(2) != 0;
    numberOfSatellites = static_cast<int>(m.byte(3));
    hour = static_cast<int>(m.byte(4));
    minute = static_cast<int>(m.byte(5));
    second = static_cast<int>(m.byte(6));
    millisecond = static_cast<int>(m.le<uint16_t>(7));
    // An all-zero time is taken as not set, so the first second after midnight also counts as
    // having no time.
    timeValid = hour != 0 || minute != 0 || second != 0;
    latitude = m.le<float>(17);
    longitude = m.le<float>(21);
    altitude = m.le<float>(25);
    groundspeed = m.le<float>(29);
    groundtrack = m.le<float>(33);
    // The limits are loose plausibility bounds. Longitude and track may come as -180 to 180 or as
    // 0 to 360, and both forms pass unchanged, so users have to cope with either.
    valid = valid && insideD(latitude, -90.0001, 90.0001) && insideD(longitude, -360.0001, 360.0001) &&
            insideF(altitude, -10000.0f, 100000.0f) && insideF(groundspeed, -10.0f, 1000.0f) &&
            insideD(groundtrack, -360.0001, 360.0001);
}

void TalosGPSMessage::print(std::ostream& out) const {
    if (!printHeader(out, "TalosGPSMessage")) return;
    out << " hasFix: " << hasFix << " numberOfSatellites: " << numberOfSatellites << " hour: " << hour
        << " minute: " << minute << " second: " << second << " millisecond: " << millisecond
        << " timeValid: " << timeValid << " latitude: " << latitude << " longitude: " << longitude
        << " altitude: " << altitude << " groundspeed: " << groundspeed << " groundtrack: " << groundtrack << '\n';
}

void TalosGyroMessage::readFromRaw(const unsigned char* message, std::size_t length) {
    readHeader(message, length);
    ByteReader m(message, length);
    gyroX = m.le<float>(17);
    gyroY = m.le<float>(21);
    gyroZ = m.le<float>(25);
    constexpr float kMax = 6.2832856f;
    // One axis outside the range, or NaN, invalidates all three.
    valid = valid && insideF(gyroX, -kMax, kMax) && insideF(gyroY, -kMax, kMax) && insideF(gyroZ, -kMax, kMax);
}

void TalosGyroMessage::print(std::ostream& out) const {
    if (!printHeader(out, "TalosGyroMessage")) return;
    out << " gyroX: " << gyroX << " gyroY: " << gyroY << " gyroZ: " << gyroZ << '\n';
}

void TalosAccMessage::readFromRaw(const unsigned char* message, std::size_t length) {
    readHeader(message, length);
    ByteReader m(message, length);
    accX = m.le<float>(17);
    accY = m.le<float>(21);
    accZ = m.le<float>(25);
    constexpr float kMax = 98.1f;
    valid = valid && insideF(accX, -kMax, kMax) && insideF(accY, -kMax, kMax) && insideF(accZ, -kMax, kMax);
}

void TalosAccMessage::print(std::ostream& out) const {
    if (!printHeader(out, "TalosAccMessage")) return;
    out << " accX: " << accX << " accY: " << accY << " accZ: " << accZ << '\n';
}

void TalosAoAMessage::readFromRaw(const unsigned char* message, std::size_t length) {
    readHeader(message, length);
    ByteReader m(message, length);
    AoA = m.le<float>(17);
    // The two further angles are not next to the first: bytes 21 to 40 lie between them and are
    // not read here.
    cleanAoA = m.le<float>(41);
    dirtyAoA = m.le<float>(45);
    constexpr float kMax = 360.0001f;
    valid = valid && insideF(AoA, -kMax, kMax) && insideF(cleanAoA, -kMax, kMax) && insideF(dirtyAoA, -kMax, kMax);
}

void TalosAoAMessage::print(std::ostream& out) const {
    if (!printHeader(out, "TalosAoAMessage")) return;
    out << " AoA: " << AoA << " cleanAoA: " << cleanAoA << " dirtyAoA: " << dirtyAoA << '\n';
}

void TalosAttitudeMessage::readFromRaw(const unsigned char* message, std::size_t length) {
    readHeader(message, length);
    ByteReader m(message, length);
    roll = m.le<float>(17);
    pitch = m.le<float>(21);
    yaw = m.le<float>(25);
    slipBall = m.le<float>(29);
    turnCoordinator = m.le<float>(33);
    qx = m.le<float>(37);
    qy = m.le<float>(41);
    qz = m.le<float>(45);
    qw = m.le<float>(49);
    // One angle at exactly 0 is enough to reject the message, even if the other two are good. The
    // slip, turn and quaternion values are not checked.
    valid = valid && liveAngle(roll) && liveAngle(pitch) && liveAngle(yaw);
    // This also runs when the header itself says invalid, whatever the angles are. They are stored
    // in radians and shown in degrees.
    if (!valid) {
        std::ostringstream line;
        line << "Bad angles: roll: " << roll * kDegreesPerRadian << " pitch: " << pitch * kDegreesPerRadian
             << " yaw: " << yaw * kDegreesPerRadian << '\n';
        reportRecordProblem("GDL90 Talos attitude", line.str());
    }
}

void TalosAttitudeMessage::print(std::ostream& out) const {
    if (!printHeader(out, "TalosAttitudeMessage")) return;
    out << " roll: " << roll << " pitch: " << pitch << " yaw: " << yaw << " slipBall: " << slipBall
        << " turnCoordinator: " << turnCoordinator << " qx: " << qx << " qy: " << qy << " qz: " << qz << " qw: " << qw
        << '\n';
}

void TalosCompassMessage::readFromRaw(const unsigned char* message, std::size_t length) {
    readHeader(message, length);
    ByteReader m(message, length);
    heading = m.le<float>(17);
    trueHeading = m.le<float>(21);
    // The headings arrive in degrees and are converted so that the same test as for the attitude
    // applies. A heading within 0.001 degrees of 0 is therefore rejected, and both headings have
    // to pass.
    auto live = [](float degrees) { return liveAngle(static_cast<float>(double(degrees) / kDegreesPerRadian)); };
    valid = valid && live(heading) && live(trueHeading);
    if (!valid) {
        std::ostringstream line;
        line << "Invalid heading: " << heading << " trueHeading: " << trueHeading << '\n';
        reportRecordProblem("GDL90 Talos compass", line.str());
    }
}

void TalosCompassMessage::print(std::ostream& out) const {
    if (!printHeader(out, "TalosCompassMessage")) return;
    out << " heading: " << heading << " trueHeading: " << trueHeading << '\n';
}

void UnknownGDL90Message::readFromRaw(const unsigned char* message, std::size_t length) {
    // 0xFF stands in for the id when there is no byte to take it from. Otherwise the real id is
    // kept, so the printout shows which message was not decoded.
    id = (message && length > 0) ? message[0] : 0xFF;
}

void UnknownGDL90Message::print(std::ostream& out) const {
    out << "UnknownGDL90Message id: " << unsigned(id) << '\n';
}

// ---- Parser ----

namespace {
// The framing diagnostics belong on the error stream: a user who pipes the program's output
// elsewhere still sees a receiver that sends damaged frames.
void writeToStandardError(const std::string& line) {
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}
}  // namespace

GDL90Parser::GDL90Parser() : buffer(new unsigned char[kBufferSize]()) {}

// After each call writePosition is below kBufferSize: the byte that fills the buffer discards the
// whole frame and sets the position to 0. closeFrame relies on this when it writes the closing
// flag without a check of its own. The parser then ignores bytes until the next flag, so parse
// need not look at the result.
bool GDL90Parser::store(unsigned char byte) {
    buffer[writePosition++] = byte;
    if (writePosition >= kBufferSize) {
        reportRecordProblem("GDL90 overflow", "GDL90 buffer overflow detected\n", writeToStandardError);
        writePosition = 0;
        return false;
    }
    return true;
}

bool GDL90Parser::closeFrame() {
    // The buffer now holds flag, message, low and high check byte, flag. Resetting writePosition
    // leaves the content in place for createParsedMessage and makes the parser wait for a new
    // opening flag; the closing one is not used twice.
    buffer[writePosition] = kGDL90Flag;
    frameSize = writePosition + 1;
    writePosition = 0;
    // parse calls this only with at least 4 bytes stored, so the subtractions cannot wrap. In the
    // shortest frame, of 5 bytes, the check sequence is at 2 and 3 and the message is the single
    // byte at 1.
    const unsigned received = buffer[frameSize - 3] | (unsigned(buffer[frameSize - 2]) << 8);
    const unsigned computed = computeGDL90CRC(buffer.get() + 1, frameSize - 4);
    if (received == computed) {
        // A matching zero proves nothing about the receiver, because a message of zero bytes also
        // has the check sequence 0. The flag is not cleared here again, so one matching nonzero
        // sequence is enough to end the leniency below.
        if (received != 0) sendsCheckSequences = true;
        frameReady = true;
        return true;
    }
    // Some receivers send no check sequence at all (zero): their frames are taken as they are,
    // as long as the receiver has sent nothing else. From a receiver that sends check sequences
    // a zero is a damaged frame (a serial break, a zero-filled buffer) and is refused as any
    // other wrong one.
    if (received == 0 && !sendsCheckSequences) {
        frameReady = true;
        return true;
    }
    reportRecordProblem("GDL90 checksum", "Bad Checksum received: " + std::to_string(received) +
                                              " calculated: " + std::to_string(computed) + "\n",
                        writeToStandardError);
    return false;
}

bool GDL90Parser::parse(unsigned char byte) {
    // Position 0 means outside a frame, where everything but a flag is skipped. The opening flag
    // clears frameReady, so a finished frame has to be decoded before that byte is passed in.
    if (writePosition == 0) {
        if (byte == kGDL90Flag) {
            buffer[0] = kGDL90Flag;
            writePosition = 1;
            escape = false;
            frameReady = false;
        }
        return false;
    }
    if (byte == kGDL90Flag) {
        // The byte after an escape is data whatever its value, so a flag here does not end the
        // frame but is stored as 0x7E XOR 0x20 = 0x5E.
        if (escape) {
            escape = false;
            store(kGDL90Flag ^ kGDL90EscapeXor);
            return false;
        }
        // This also puts a stream joined in mid-frame back in step: the end flag of the partial
        // frame is taken for an opening one, and the real opening flag right behind it lands here
        // and starts afresh.
        if (writePosition < 4) {  // no room for an id and a check sequence: a new start
            buffer[0] = kGDL90Flag;
            writePosition = 1;
            return false;
        }
        return closeFrame();
    }
    if (byte == kGDL90Escape && !escape) {
        escape = true;
        return false;
    }
    // The pair 7D 5E gives 7E and 7D 5D gives 7D. The escape can be the last byte of one call and
    // its partner the first of the next, which is why it is kept in a member.
    const unsigned char data = escape ? static_cast<unsigned char>(byte ^ kGDL90EscapeXor) : byte;
    escape = false;
    store(data);
    return false;
}

// Returns the number of accepted frames, including those that decode to UnknownGDL90Message. A
// frame may be split over several calls or share one with others.
unsigned GDL90Parser::feed(const unsigned char* data, std::size_t count,
                           const std::function<void(std::unique_ptr<IGDL90Message>)>& onMessage) {
    unsigned frames = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (!parse(data[i])) continue;
        ++frames;
        // The frame is decoded at once because later bytes overwrite the buffer. The callback runs
        // inside the loop and takes ownership of the message; without a callback, frames are
        // counted but not decoded.
        if (onMessage) onMessage(createParsedMessage());
    }
    return frames;
}

std::unique_ptr<IGDL90Message> GDL90Parser::createParsedMessage() const {
    if (!frameReady || frameSize <= 4) return std::make_unique<UnknownGDL90Message>();
    // Skips the opening flag and leaves out both flags and the two check bytes, 4 in all.
    return decodeMessage(buffer.get() + 1, frameSize - 4);
}

namespace {

template <typename T>
std::unique_ptr<IGDL90Message> decoded(const unsigned char* message, std::size_t length) {
    auto m = std::make_unique<T>();
    m->readFromRaw(message, length);
    return m;
}

// Smallest message (id included) a kind is decoded from: its whole layout, and never less
// than the established frame-size conditions for that kind ask for.
constexpr std::size_t atLeast(std::size_t layout, std::size_t frameCondition) {
    // Frame conditions count the flags and the check sequence, layouts do not, hence the 4.
    // atLeast(10, 9) is 10, while atLeast(10, 20) is 16. The test for 4 or less keeps a condition
    // of 0, meaning none, from wrapping to a huge number that no message could reach.
    const std::size_t fromFrame = frameCondition > 4 ? frameCondition - 4 : 0;
    return layout > fromFrame ? layout : fromFrame;
}

}  // namespace

// Gives a message object for every input: a null or empty message, an unknown id or sub-id and a
// message too short for its kind all become UnknownGDL90Message. Longer messages than needed are
// accepted.
std::unique_ptr<IGDL90Message> GDL90Parser::decodeMessage(const unsigned char* message, std::size_t length) {
    if (!message || length == 0) return std::make_unique<UnknownGDL90Message>();
    ByteReader m(message, length);
    const unsigned id = m.byte(0);
    auto fits = [length](std::size_t layout, std::size_t frameCondition) {
        return length >= atLeast(layout, frameCondition);
    };

    switch (id) {
        case 0x00:
            if (fits(HeartbeatGDL90Message::kLayoutSize, 9)) return decoded<HeartbeatGDL90Message>(message, length);
            break;
        case 0x07:
            if (fits(UATUplinkGDL90Message::kLayoutSize, 436)) return decoded<UATUplinkGDL90Message>(message, length);
            break;
        // The ownship report has the traffic layout and is filled by the same readFromRaw; the
        // class only tells the two apart.
        case 0x0A:
            if (fits(TrafficGDL90Message::kLayoutSize, 30)) return decoded<OwnShipGDL90Message>(message, length);
            break;
        case 0x0B:
            if (fits(OwnShipGeoAltGDL90Message::kLayoutSize, 7))
                return decoded<OwnShipGeoAltGDL90Message>(message, length);
            break;
        case 0x14:
            if (fits(TrafficGDL90Message::kLayoutSize, 30)) return decoded<TrafficGDL90Message>(message, length);
            break;
        case 0x65:
            // The second byte selects between the two kinds under this id. The length is tested
            // first, because a message of the id alone has no such byte.
            if (length >= 2 && m.byte(1) == 0 && fits(FFIdMessage::kLayoutSize, 0))
                return decoded<FFIdMessage>(message, length);
            if (length >= 2 && m.byte(1) == 1 && fits(FFAHRSMessage::kLayoutSize, 0))
                return decoded<FFAHRSMessage>(message, length);
            break;
        case 0xCC:
            if (fits(StratuxHeartbeatMessage::kLayoutSize, 0)) return decoded<StratuxHeartbeatMessage>(message, length);
            break;
        case 0x4C:
            // Several kinds share this id and are told apart by the bytes that follow. A match
            // that is too short falls through the remaining tests and ends as unknown.
            if (length >= 4 && m.byte(1) == 0x45 && m.byte(2) == 0x01 && m.byte(3) == 0x01 &&
                fits(StratuxAHRSMessage::kLayoutSize, 26))
                return decoded<StratuxAHRSMessage>(message, length);
            // Tested against the shortest size and not a full layout, because readFromRaw marks
            // the trailing fields as missing by itself.
            if (length >= 4 && m.byte(1) == 0x45 && m.byte(2) == 0x02 && m.byte(3) == 0x00 &&
                fits(LevilAoAMessage::kShortestSize, 12))
                return decoded<LevilAoAMessage>(message, length);
            // Only two selector bytes are compared here, so the fourth byte may have any value.
            if (length >= 3 && m.byte(1) == 0x45 && m.byte(2) == 0x07 && fits(LevilGPSStatus::kLayoutSize, 14))
                return decoded<LevilGPSStatus>(message, length);
            break;
        case 0x3D:
            if (fits(TalosPressureMessage::kLayoutSize, 39)) return decoded<TalosPressureMessage>(message, length);
            break;
        case 0x41:
            if (fits(TalosTemperatureMessage::kLayoutSize, 23))
                return decoded<TalosTemperatureMessage>(message, length);
            break;
        case 0x42:
            if (fits(TalosGPSMessage::kLayoutSize, 38)) return decoded<TalosGPSMessage>(message, length);
            break;
        case 0x3E:
            if (fits(TalosGyroMessage::kLayoutSize, 30)) return decoded<TalosGyroMessage>(message, length);
            break;
        case 0x3F:
            if (fits(TalosAccMessage::kLayoutSize, 30)) return decoded<TalosAccMessage>(message, length);
            break;
        case 0x53:
            if (fits(TalosAoAMessage::kLayoutSize, 50)) return decoded<TalosAoAMessage>(message, length);
            break;
        case 0x47:
            if (fits(TalosAttitudeMessage::kLayoutSize, 54)) return decoded<TalosAttitudeMessage>(message, length);
            break;
        case 0x48:
            // Here the frame condition reaches far beyond the fields: 82 asks for at least 78
            // message bytes, although the two headings end at byte 24.
            if (fits(TalosCompassMessage::kLayoutSize, 82)) return decoded<TalosCompassMessage>(message, length);
            break;
        default:
            break;
    }
    // Reached by each break above, so a known id with too few bytes is reported under its own id.
    return decoded<UnknownGDL90Message>(message, length);
}
