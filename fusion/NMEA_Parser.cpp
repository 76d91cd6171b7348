#include "fusion/NMEA_Parser.h"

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
// The C conversions: text that is not a number reads as 0, trailing text is ignored. A field
// such as "nan" or "inf" reads as 0 too: a non-finite value would spread through the filters into
// the attitude and the saved gyro bias and stay there. Integers out of range are clamped.
int toInt(const std::string& text) {
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > 2147483647L) return 2147483647;
    if (value < -2147483647L - 1) return -2147483647 - 1;
    return static_cast<int>(value);
}
double toDouble(const std::string& text) {
    const double value = std::strtod(text.c_str(), nullptr);
    return std::isfinite(value) ? value : 0.0;
}
bool endsWith(const std::string& text, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}
}  // namespace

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
        const int quality = toInt(fields[6]);
        if (quality > 0 || intervalPassed) {
            record.fixQuality = quality;
            if (quality != 0 && !fields[2].empty() && !fields[4].empty()) hlp_ParseLatLong(2, 4);
            record.hdop = toDouble(fields[8]);
            if (!fields[9].empty() && fields[10] == "M") {
                if (quality != 0) record.altitude = toDouble(fields[9]);
                if (record.altitude != 0.0) record.altitudeAvail = true;
            } else {
                record.altitudeAvail = false;
            }
            lastAcceptance = now;
            return true;
        }
    } else if (isGSA()) {
        if (!gsaRunOpen) gsaSatellites = 0;
        gsaRunOpen = true;
        const int fixType = toInt(fields[2]);
        if (!(fixType > 1 || intervalPassed)) return result;
        record.fixType = fixType;
        if (fixType > 1) record.positionAvail = true;
        if (fixType > 2) record.altitudeAvail = true;
        for (int i = 3; i <= 14; ++i)
            if (!fields[i].empty() && isAnInteger(fields[i])) ++gsaSatellites;
        if (!fields[15].empty() && !fields[16].empty() && !fields[17].empty()) {
            record.pdop = toDouble(fields[15]);
            record.hdop = toDouble(fields[16]);
            record.vdop = toDouble(fields[17]);
            record.dopAvail = true;
        } else {
            record.dopAvail = false;
        }
        lastAcceptance = now;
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
            if (!fields[7].empty()) {
                record.groundSpeed = toDouble(fields[7]);
                speed = true;
            }
        }
        record.speedAvail = speed;
        if (!fields[8].empty() && active) {
            record.groundTrack = toDouble(fields[8]);
            record.trackAvail = true;
        } else {
            record.trackAvail = false;
        }
        const std::string& date = fields[9];
        if (date.size() > 5) {
            record.day = toInt(date.substr(0, 2));
            record.month = toInt(date.substr(2, 2));
            record.year = toInt(date.substr(4));
            record.dateAvail = true;
        } else {
            record.dateAvail = false;
        }
        record.magVarAvail = false;
        lastAcceptance = now;
        return true;
    }
    return result;
}

void NMEA_Parser::hlp_ParseTime(int fieldIndex) {
    if (fieldIndex < 0 || static_cast<size_t>(fieldIndex) >= fields.size()) return;
    const std::string& text = fields[fieldIndex];
    if (text.size() <= 5) {
        record.timeAvail = false;
        return;
    }
    record.timeAvail = true;
    record.hour = toInt(text.substr(0, 2));
    record.minute = toInt(text.substr(2, 2));
    record.second = toInt(text.substr(4, 2));
    int milliseconds = 0;
    const size_t point = text.find('.');
    if (point != std::string::npos) {
        size_t digits = 0;
        while (point + 1 + digits < text.size() && digits < 3 && text[point + 1 + digits] >= '0' &&
               text[point + 1 + digits] <= '9')
            ++digits;
        if (digits > 0) {
            milliseconds = toInt(text.substr(point + 1, digits));
            if (digits == 2) milliseconds *= 10;
            if (digits == 1) milliseconds *= 100;
        }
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
    if (lat.size() < 4 || (latSide != "N" && latSide != "S") || lon.size() < 4 || (lonSide != "E" && lonSide != "W")) {
        record.positionAvail = false;
        return;
    }
    // Degrees and decimal minutes: the two digits before the point begin the minutes.
    auto read = [](const std::string& text, bool negative, double* value) {
        size_t point = text.find('.');
        if (point == std::string::npos) point = text.size();
        if (point <= 1) return false;
        const double degrees = toInt(text.substr(0, point - 2));
        const double minutes = toDouble(text.substr(point - 2));
        *value = degrees + minutes / 60.0;
        if (negative) *value = -*value;
        return true;
    };
    if (!read(lat, latSide == "S", &record.latitude)) return;
    if (!read(lon, lonSide == "W", &record.longitude)) return;
    if (record.latitude != 0.0 && record.longitude != 0.0) record.positionAvail = true;
}
