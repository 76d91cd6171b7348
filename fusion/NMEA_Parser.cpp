#include "fusion/NMEA_Parser.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/StringHelpers.h"
#include "common/timing.h"

int calculateNMEAChecksum(const std::string& sentence) {
    size_t begin = 0;
    size_t end = sentence.size();
    if (end > 0 && sentence[0] == '$') begin = 1;
    if (end > begin && sentence[end - 1] == '*') --end;
    int sum = 0;
    for (size_t i = begin; i < end; ++i) sum ^= static_cast<int>(static_cast<signed char>(sentence[i]));
    return sum;
}

namespace {
// Whether text is a decimal number: an optional sign, then digits with at most one point (when
// allowed), at least one digit.
bool isDecimalNumber(const std::string& text, bool allowPoint) {
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && allowPoint && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digits;
}
bool allDigits(const std::string& text, size_t begin, size_t end) {
    if (end > text.size() || begin > end) return false;
    for (size_t i = begin; i < end; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}
// Digits only, already checked: their value.
int digitsValue(const std::string& text, size_t begin, size_t end) {
    int value = 0;
    for (size_t i = begin; i < end && value < 100000000; ++i) value = value * 10 + (text[i] - '0');
    return value;
}
bool endsWith(const std::string& text, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// What a field may hold. Beyond these no receiver reports: altitude as the other GNSS inputs
// bound it, ground speed well above the 1000 kt at which civil receivers stop.
constexpr double kNmeaLeastAltitude = -10000.0;  // metres
constexpr double kNmeaMostAltitude = 100000.0;
constexpr double kNmeaMostGroundSpeed = 2000.0;  // knots
constexpr double kNmeaUnbounded = 1e300;
constexpr long kNmeaMostQuality = 8;  // GGA: 0 no fix ... 8 simulation
}  // namespace

bool readNMEANumber(const std::string& field, double low, double high, double& value) {
    if (!isDecimalNumber(field, true)) return false;
    const double read = std::strtod(field.c_str(), nullptr);
    if (!std::isfinite(read) || read < low || read > high) return false;
    value = read;
    return true;
}

bool readNMEAInteger(const std::string& field, long low, long high, long& value) {
    if (!isDecimalNumber(field, false)) return false;
    errno = 0;
    const long read = std::strtol(field.c_str(), nullptr, 10);
    if (errno == ERANGE || read < low || read > high) return false;
    value = read;
    return true;
}

NMEA_Parser::NMEA_Parser(NMEA_VERSION parserVariant, int intervalMs)
    : minimumInterval(intervalMs / 1000.0), variant(parserVariant) {}

void NMEA_Parser::startSentence(int newState) {
    runningChecksum = 0;
    state = newState;
    fields.clear();
    fields.emplace_back();
    startedWithDollar = newState == 1;
    hasChecksumPart = false;
    sentenceBytes = 0;
}

bool NMEA_Parser::doStep(char byte) {
    if (byte == '$') {
        const bool result = parse();
        startSentence(1);
        return result;
    }
    if (state == 0) return false;
    if (byte == '\n') {
        const bool result = parse();
        startSentence(2);
        return result;
    }
    // A link that never ends its line must not grow the parser without bound: the rest of an
    // overlong sentence is not stored, and the sentence is dropped when it ends.
    if (++sentenceBytes > maxSentenceBytes) return false;
    if (byte == '*') {
        state = 3;
        checksumText.clear();
        hasChecksumPart = true;
        return false;
    }
    if (state == 3) {
        checksumText += byte;
        return false;
    }
    runningChecksum ^= static_cast<int>(static_cast<signed char>(byte));
    if (byte == ',')
        fields.emplace_back();
    else
        fields.back() += byte;
    return false;
}

bool NMEA_Parser::isSentence(const char* type, size_t minFields, size_t maxFields) const {
    const std::string& name = fields[0];
    switch (variant) {
    case NMEA_GP:
        if (name != std::string("GP") + type) return false;
        break;
    case NMEA_GN:
    case NMEA_GN_41:
        if (name != std::string("GN") + type) return false;
        break;
    case NMEA_ANY_TALKER:
        if (!endsWith(name, type)) return false;
        maxFields = static_cast<size_t>(-1);
        break;
    }
    return fields.size() >= minFields && fields.size() <= maxFields;
}

bool NMEA_Parser::isGGA() const {
    return isSentence("GGA", 15, 15);
}

bool NMEA_Parser::isGSA() const {
    return variant == NMEA_GN_41 ? isSentence("GSA", 19, 19) : isSentence("GSA", 18, 18);
}

bool NMEA_Parser::isRMC() const {
    return isSentence("RMC", 12, variant == NMEA_GN_41 ? 14 : 13);
}

bool NMEA_Parser::parse() {
    // Each evaluation says afresh what its sentence brought: a sentence that is not taken, or
    // one without a fix, brings nothing.
    record.brought = GPS_Data::Brought();
    record.brought.known = true;
    if (sentenceBytes > maxSentenceBytes) return false;
    // The checksum is compared on its low eight bits, the two hexadecimal digits writers send; a
    // sentence without a checksum part is taken unchecked, when it is one.
    bool checksumOk = startedWithDollar;
    if (hasChecksumPart) {
        const unsigned long sent = std::strtoul(checksumText.c_str(), nullptr, 16);
        checksumOk = static_cast<unsigned long>(runningChecksum & 0xFF) == sent;
    }
    bool result = false;
    if (additionalParser) {
        if (fields.empty()) return false;
        result = additionalParser->parse(fields, checksumOk);
    }
    if (!checksumOk || fields.empty()) return result;

    const double now = getSecs();
    const bool intervalPassed = now - lastAcceptance >= minimumInterval;

    if (isGGA()) {
        hlp_ParseTime(1);
        // A quality that does not read claims no fix.
        long quality = 0;
        if (!readNMEAInteger(fields[6], 0, kNmeaMostQuality, quality)) quality = 0;
        if (quality > 0 || intervalPassed) {
            record.fixQuality = static_cast<int>(quality);
            if (quality != 0 && !fields[2].empty() && !fields[4].empty()) hlp_ParseLatLong(2, 4);
            readNMEANumber(fields[8], 0.0, kNmeaUnbounded, record.hdop);
            double altitude = 0.0;
            if (quality == 0) {
                // The position and altitude it may still carry are the last fix's.
                clearFix();
            } else if (fields[10] == "M" && readNMEANumber(fields[9], kNmeaLeastAltitude, kNmeaMostAltitude, altitude)) {
                record.altitude = altitude;
                if (record.altitude != 0.0) record.altitudeAvail = record.brought.altitude = true;
            } else {
                record.altitudeAvail = false;
            }
            lastAcceptance = now;
            ageFlags(now);
            return true;
        }
    } else if (isGSA()) {
        if (!gsaRunOpen) gsaSatellites = 0;
        gsaRunOpen = true;
        // A fix type that does not read claims no fix (1).
        long fixType = 1;
        if (!readNMEAInteger(fields[2], 1, 3, fixType)) fixType = 1;
        if (!(fixType > 1 || intervalPassed)) return result;
        record.fixType = static_cast<int>(fixType);
        // A GSA carries no position or altitude: it can only say that there is none. Setting the
        // flags for a fix type of 2 or 3 would make the last position (or an altitude never
        // received) look measured again before a GGA or RMC brings one.
        if (fixType == 1) clearFix();
        for (int i = 3; i <= 14; ++i)
            if (!fields[i].empty() && isAnInteger(fields[i])) ++gsaSatellites;
        // Each dilution that reads replaces its value; the flag needs all three.
        const bool pdop = readNMEANumber(fields[15], 0.0, kNmeaUnbounded, record.pdop);
        const bool hdop = readNMEANumber(fields[16], 0.0, kNmeaUnbounded, record.hdop);
        const bool vdop = readNMEANumber(fields[17], 0.0, kNmeaUnbounded, record.vdop);
        record.dopAvail = pdop && hdop && vdop;
        lastAcceptance = now;
        ageFlags(now);
        return true;
    }

    // Any other sentence closes a run of GSA sentences: one per constellation adds up.
    if (gsaRunOpen) {
        record.satellites = gsaSatellites;
        gsaRunOpen = false;
    }

    if (isRMC()) {
        const bool active = fields[2] == "A";
        if (!active && !intervalPassed) return result;
        hlp_ParseTime(1);
        record.status = active ? 1 : 0;
        bool speed = false;
        if (active) {
            if (!fields[3].empty() && !fields[5].empty()) hlp_ParseLatLong(3, 5);
            speed = readNMEANumber(fields[7], 0.0, kNmeaMostGroundSpeed, record.groundSpeed);
        } else {
            clearFix();
        }
        record.speedAvail = record.brought.speed = speed;
        record.trackAvail = record.brought.track = active && readNMEANumber(fields[8], 0.0, 360.0, record.groundTrack);
        // ddmmyy: the year as sent, without its century.
        const std::string& date = fields[9];
        const bool dateReads = date.size() > 5 && allDigits(date, 0, date.size()) &&
                               digitsValue(date, 0, 2) >= 1 && digitsValue(date, 0, 2) <= 31 &&
                               digitsValue(date, 2, 4) >= 1 && digitsValue(date, 2, 4) <= 12;
        if (dateReads) {
            record.day = digitsValue(date, 0, 2);
            record.month = digitsValue(date, 2, 4);
            record.year = digitsValue(date, 4, date.size());
        }
        record.dateAvail = dateReads;
        record.magVarAvail = false;
        lastAcceptance = now;
        ageFlags(now);
        return true;
    }
    return result;
}

void NMEA_Parser::ageFlags(double now) {
    auto age = [&](bool brought, double& broughtAt, bool& flag) {
        if (brought)
            broughtAt = now;
        else if (flag && now - broughtAt > minimumInterval)
            flag = false;
    };
    age(record.brought.position, positionBroughtAt, record.positionAvail);
    age(record.brought.altitude, altitudeBroughtAt, record.altitudeAvail);
    age(record.brought.speed, speedBroughtAt, record.speedAvail);
    age(record.brought.track, trackBroughtAt, record.trackAvail);
}

void NMEA_Parser::clearFix() {
    // Whichever sentence reports it, a receiver without a fix measures none of these.
    record.positionAvail = record.altitudeAvail = record.speedAvail = record.trackAvail = false;
}

void NMEA_Parser::hlp_ParseTime(int fieldIndex) {
    if (fieldIndex < 0 || static_cast<size_t>(fieldIndex) >= fields.size()) return;
    const std::string& text = fields[fieldIndex];
    // hhmmss, then a point and the fraction of the second when sent.
    const bool reads = text.size() > 5 && allDigits(text, 0, 6) &&
                       (text.size() == 6 || (text[6] == '.' && allDigits(text, 7, text.size()))) &&
                       digitsValue(text, 0, 2) <= 23 && digitsValue(text, 2, 4) <= 59 && digitsValue(text, 4, 6) <= 60;
    if (!reads) {
        record.timeAvail = false;
        return;
    }
    record.timeAvail = true;
    record.hour = digitsValue(text, 0, 2);
    record.minute = digitsValue(text, 2, 4);
    record.second = digitsValue(text, 4, 6);
    // Three digits as they are, fewer scaled up, more cut.
    int milliseconds = 0;
    if (text.size() > 7) {
        const size_t digits = std::min<size_t>(3, text.size() - 7);
        milliseconds = digitsValue(text, 7, 7 + digits);
        if (digits == 2) milliseconds *= 10;
        if (digits == 1) milliseconds *= 100;
    }
    record.millisecond = milliseconds;
    record.timeStamp = static_cast<uint32_t>(milliseconds + record.second * 1000 + record.minute * 60000 +
                                             record.hour * 3600000);
}

void NMEA_Parser::hlp_ParseLatLong(int latitudeIndex, int longitudeIndex) {
    if (latitudeIndex < 0 || longitudeIndex < 0) return;
    if (static_cast<size_t>(latitudeIndex) + 1 >= fields.size() || static_cast<size_t>(longitudeIndex) + 1 >= fields.size())
        return;
    const std::string& lat = fields[latitudeIndex];
    const std::string& latSide = fields[latitudeIndex + 1];
    const std::string& lon = fields[longitudeIndex];
    const std::string& lonSide = fields[longitudeIndex + 1];
    // Degrees and decimal minutes: the two digits before the point begin the minutes. A pair
    // that does not read leaves both values as they were and the position not available.
    auto read = [](const std::string& text, bool negative, double most, double* value) {
        if (text.size() < 4) return false;
        size_t point = text.find('.');
        if (point == std::string::npos) point = text.size();
        if (point <= 1 || !allDigits(text, 0, point)) return false;
        if (point < text.size() && !allDigits(text, point + 1, text.size())) return false;
        const double degrees = digitsValue(text, 0, point - 2);
        const double minutes = std::strtod(text.c_str() + (point - 2), nullptr);
        if (minutes >= 60.0 || degrees + minutes / 60.0 > most) return false;
        *value = degrees + minutes / 60.0;
        if (negative) *value = -*value;
        return true;
    };
    double latitude = 0.0, longitude = 0.0;
    if ((latSide != "N" && latSide != "S") || (lonSide != "E" && lonSide != "W") ||
        !read(lat, latSide == "S", 90.0, &latitude) || !read(lon, lonSide == "W", 180.0, &longitude)) {
        record.positionAvail = false;
        return;
    }
    record.latitude = latitude;
    record.longitude = longitude;
    if (record.latitude != 0.0 && record.longitude != 0.0) record.positionAvail = record.brought.position = true;
}
