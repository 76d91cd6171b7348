/*
 * Turns a fix record into its packed byte form and back, and into text for people to read. One
 * field list drives both directions, so the order of its visits is the byte layout. Writing fills
 * a buffer inside the record, and reading checks the length before it touches a field. The debug
 * text combines the raw numbers with degree strings, which drop the sign in favour of a hemisphere
 * letter.
 */
#include "fusion/GPS_Data.h"

#include <cmath>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "fusion/RecordBytes.h"
#include "common/utf8.h"

namespace {
// The fields in form order; serialize and deserialize walk the same list, so they cannot drift.
template <typename Record, typename Visit>
void visitFields(Record& r, Visit&& visit) {
    // The running sizes fix where each value lies: five four-byte fields put latitude at byte 20,
    // altitude starts at 44 and the flags at 120. Moving or inserting a visit shifts everything
    // after it and breaks forms already written.
    visit(r.hour);
    visit(r.minute);
    visit(r.second);
    visit(r.millisecond);
    visit(r.timeStamp);
    visit(r.latitude);
    visit(r.longitude);
    visit(r.fixQuality);
    visit(r.satellites);
    visit(r.altitude);
    visit(r.fixType);
    visit(r.pdop);
    visit(r.hdop);
    visit(r.vdop);
    visit(r.status);
    visit(r.day);
    visit(r.month);
    visit(r.year);
    visit(r.groundSpeed);
    visit(r.groundTrack);
    visit(r.magneticVariation);
    visit(r.timeAvail);
    visit(r.positionAvail);
    visit(r.altitudeAvail);
    visit(r.dopAvail);
    visit(r.dateAvail);
    visit(r.speedAvail);
    visit(r.trackAvail);
    visit(r.magVarAvail);
}

// Degrees, then the minutes in default stream formatting cut to five characters (cut, not
// rounded: 51.906 shows as 51.90).
std::wstring degreesAndMinutes(double value, wchar_t hemisphere) {
    const double magnitude = std::fabs(value);
    double degrees = std::floor(magnitude);
    std::ostringstream minutesStream;
    minutesStream << (magnitude - degrees) * 60.0;
    std::string minutes = minutesStream.str();
    if (std::isfinite(magnitude)) {
        // Within a few millionths of a degree of a whole degree the formatting gives 60 just
        // below it and an exponent just above it; both read as the whole degree.
        if (minutes == "60") {
            // 11.99999999 has 59.9999994 minutes, which six significant digits show as 60, so it
            // becomes 12 degrees and 0 minutes.
            degrees += 1.0;
            minutes = "0";
        } else if (minutes.find('e') != std::string::npos) {
            // Left alone, 5.12345e-05 would be cut to 5.123 and read as five minutes.
            minutes = "0";
        }
    }
    if (minutes.size() > 5) minutes.resize(5);
    std::ostringstream degreesStream;
    degreesStream << std::fixed << std::setprecision(0) << degrees;
    return convertStringToWString(degreesStream.str()) + L"\u00b0 " + convertStringToWString(minutes) + L"' " +
           hemisphere;
}
}  // namespace

const void* GPS_Data::serialize(int* length) {
    int offset = 0;
    visitFields(*this, [this, &offset](const auto& field) { putRecordField(packed, offset, field); });
    *length = packedLength;
    // The pointer leads into this record: it ends with the record, and the next call overwrites
    // its bytes.
    return packed;
}

void GPS_Data::deserialize(const void* data, int length) {
    if (!recordFormFits("GPS_Data", data, length, kSerializedLength)) return;
    const auto* bytes = static_cast<const unsigned char*>(data);
    int offset = 0;
    visitFields(*this, [bytes, &offset](auto& field) { getRecordField(bytes, offset, field); });
    // The form says nothing of what its sentences brought.
    brought = Brought();
}

void GPS_Data::print() {
    std::cout << toString() << std::endl;
}

std::wstring GPS_Data::calcLatitudeString() const {
    // Zero counts as north. The not-available value -1 comes out as 1° 0' S, so look at
    // positionAvail first.
    return degreesAndMinutes(latitude, latitude < 0 ? L'S' : L'N');
}

std::wstring GPS_Data::calcLongitudeString() const {
    return degreesAndMinutes(longitude, longitude < 0 ? L'W' : L'E');
}

std::string GPS_Data::toString() const {
    std::ostringstream s;
    // Flags print as 0 or 1, and the values below print whatever their flags say.
    s << "Available Data: Time:" << timeAvail << " Position:" << positionAvail << " Altitude:" << altitudeAvail
      << " DilutionOfPrecision:" << dopAvail << " Date:" << dateAvail << " Speed:" << speedAvail
      << " GroundTrack:" << trackAvail << " MagneticVariation:" << magVarAvail << "\n";
    s << "Time (UTC): " << hour << ":" << minute << ":" << second << "  Milliseconds: " << millisecond << "\n";
    s << "timeStamp: " << timeStamp << "\n";
    s << "Date: " << day << "." << month << "." << year << "\n";
    // Both settings stay on the stream, so the floating-point values from here on have six
    // decimals.
    s << std::fixed << std::setprecision(6);
    s << "Latitude: " << convertWStringToUtf8String(calcLatitudeString()) << " (" << latitude
      << "\u00b0) Longitude: " << convertWStringToUtf8String(calcLongitudeString()) << " (" << longitude << "\u00b0)\n";
    s << "Fix Quality: " << fixQuality << "\n";
    s << "#Satellites: " << satellites << "\n";
    s << "Altitude: " << altitude << " meters\n";
    s << "Fix Type: " << fixType << "\n";
    s << "PDOP: " << pdop << " HDOP: " << hdop << " VDOP: " << vdop << "\n";
    s << "Position/Velocity/Track Status: " << status << "\n";
    s << "GroundSpeed: " << groundSpeed << " knots\n";
    s << "GroundTrack: " << groundTrack << "\u00b0\n";
    s << "Magnetic Variation: " << magneticVariation << "\u00b0";
    return s.str();
}
