/*
 * Builds the complete text of a track as GPX, KML or IGC in memory and maps file extensions to
 * these formats. trackText picks the writer; the writers share the time helpers, which split UTC
 * milliseconds so that times before 1970 come out right too. GPX and KML keep each stretch as a
 * separate element, while IGC runs them together into one sequence of rising seconds. A track may
 * have no stretches, but a first stretch must hold a point, because the GPX and IGC heads take
 * their date from it.
 */
#include "exchange/TrackFormats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "common/IniFile.h"
#include "common/StringHelpers.h"
#include "common/XMLParser.h"
#include "common/utf8.h"
#include "exchange/RouteGpx.h"

namespace exchange {

namespace {

// A header value as IGC allows it: printable ASCII without the reserved $ * ! \ ^ ~; any other
// character becomes '?', one per character.
std::string igcHeaderValue(const std::string& utf8) {
    std::string out;
    for (wchar_t c : convertUtf8ToWString(utf8)) {
        // Control characters fail the range test, so a line break inside a value cannot start a
        // new IGC line.
        const bool allowed = c >= 0x20 && c <= 0x7E && c != L'$' && c != L'*' && c != L'!' && c != L'\\' &&
                             c != L'^' && c != L'~';
        out += allowed ? static_cast<char>(c) : '?';
    }
    return out;
}

// Degrees and thousandths of minutes, DDMMmmm or DDDMMmmm, and the hemisphere letter.
std::string igcAngle(double value, int degreeDigits, char positive, char negative) {
    const double magnitude = std::fabs(value);
    // Rounds to whole thousandths before splitting, so a carry reaches the degrees: 47.9999999
    // gives 2880000 and "4800000N", not 47 degrees and 60 minutes. 47.5 gives 2850000, which is 47
    // and 30000, "4730000N".
    long long thousandths = std::llround(magnitude * 60000.0);
    const long long degrees = thousandths / 60000;
    thousandths -= degrees * 60000;
    char text[48];
    std::snprintf(text, sizeof text, "%0*lld%05lld%c", degreeDigits, degrees, thousandths,
                  value < 0.0 ? negative : positive);
    return text;
}

// Metres as five characters: 00123, -0012; clamped to what the field holds.
std::string igcAltitude(bool known, double metres) {
    // An unknown altitude reads the same as sea level, as the field must keep its width.
    if (!known || !std::isfinite(metres)) return "00000";
    // The minus sign takes one of the five characters, hence the smaller limit below zero.
    const long value = std::clamp(std::lround(metres), -9999L, 99999L);
    char text[24];
    if (value < 0)
        std::snprintf(text, sizeof text, "-%04ld", -value);
    else
        std::snprintf(text, sizeof text, "%05ld", value);
    return text;
}

std::tm trackUtcParts(int64_t utcMs) {
    // The remainder of a negative number is negative in C++, so it is shifted into 0 to 999. For
    // -1 this gives 999, and the seconds become (-1 - 999) / 1000 = -1, the last second of 1969,
    // where plain division would give 0.
    const int64_t ms = ((utcMs % 1000) + 1000) % 1000;
    const std::time_t seconds = static_cast<std::time_t>((utcMs - ms) / 1000);
    std::tm t{};
    gmtime_r(&seconds, &t);
    return t;
}

}  // namespace

std::string isoUtcText(int64_t utcMs) {
    const int64_t ms = ((utcMs % 1000) + 1000) % 1000;
    const std::tm t = trackUtcParts(utcMs);
    char text[80];
    // Whole seconds are written without a fraction; 1500 becomes "1970-01-01T00:00:01.500Z".
    if (ms == 0)
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                      t.tm_hour, t.tm_min, t.tm_sec);
    else
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", t.tm_year + 1900, t.tm_mon + 1,
                      t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, static_cast<int>(ms));
    return text;
}

bool trackFormatOf(const std::string& path, TrackFormat& format) {
    // An extension with a '/' in it (a dot in a folder's name) is none of these.
    const std::string extension = convertStringToUpper(getExt(path));
    // The comparison is in capitals, so "flight.gpx" and "flight.GPX" both match. When nothing
    // matches, format is left untouched.
    if (extension == "GPX")
        format = TrackFormat::Gpx;
    else if (extension == "KML")
        format = TrackFormat::Kml;
    else if (extension == "IGC")
        format = TrackFormat::Igc;
    else
        return false;
    return true;
}

const char* trackExtension(TrackFormat format) {
    // Must stay in step with trackFormatOf, so that a file named with this extension is recognised
    // as the same format.
    switch (format) {
        case TrackFormat::Gpx: return ".gpx";
        case TrackFormat::Kml: return ".kml";
        case TrackFormat::Igc: return ".igc";
    }
    return "";
}

std::string gpxText(const Track& track, const std::string& name) {
    const std::string title = escapeXMLText(name);
    std::string out;
    // An estimate that saves reallocations; a longer text still fits, as the string grows.
    out.reserve(128 * track.pointCount() + 512);
    out += kGpxDocumentHead;
    out += "  <metadata>\n    <name>" + title + "</name>\n";
    if (!track.stretches.empty()) out += "    <time>" + isoUtcText(track.stretches.front().front().utcMs) + "</time>\n";
    out += "  </metadata>\n  <trk>\n    <name>" + title + "</name>\n";
    for (const auto& stretch : track.stretches) {
        // One segment per stretch keeps a reader from drawing a line across the gap between them.
        out += "    <trkseg>\n";
        for (const TrackPoint& p : stretch) {
            out += "      <trkpt lat=\"" + roundTripDecimalText(p.latitude) + "\" lon=\"" + roundTripDecimalText(p.longitude) + "\">";
            // A point without an altitude stays in the track and just lacks the element, unlike in
            // kmlText.
            if (p.hasAltitude) out += "<ele>" + roundTripDecimalText(p.altitude) + "</ele>";
            out += "<time>" + isoUtcText(p.utcMs) + "</time></trkpt>\n";
        }
        out += "    </trkseg>\n";
    }
    out += "  </trk>\n</gpx>\n";
    return out;
}

std::string kmlText(const Track& track, const std::string& name) {
    const std::string title = escapeXMLText(name);
    // A lone track sits directly in the Placemark; several need the MultiTrack around them and one
    // more level of indentation.
    const bool several = track.stretches.size() > 1;
    const std::string indent = several ? "        " : "      ";
    std::string out;
    out.reserve(128 * track.pointCount() + 512);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<kml xmlns=\"http://www.opengis.net/kml/2.2\" xmlns:gx=\"http://www.google.com/kml/ext/2.2\">\n";
    out += "  <Document>\n    <name>" + title + "</name>\n    <Placemark>\n      <name>" + title + "</name>\n";
    // Several stretches are not joined across their gaps.
    if (several)
        out += "      <gx:MultiTrack>\n        <altitudeMode>absolute</altitudeMode>\n"
               "        <gx:interpolate>0</gx:interpolate>\n";
    for (const auto& stretch : track.stretches) {
        // A reader takes a position without its altitude in an absolute track as one at sea level:
        // such fixes are left out of a stretch that has altitudes, and a stretch without any is
        // laid on the ground.
        const bool measured = std::any_of(stretch.begin(), stretch.end(), [](const TrackPoint& p) { return p.hasAltitude; });
        out += indent + "<gx:Track>\n" + indent + "  <altitudeMode>" + (measured ? "absolute" : "clampToGround") +
               "</altitudeMode>\n";
        // A gx:Track pairs its times and positions by order: the first "when" belongs to the first
        // "coord", and so on. This loop and the next must therefore leave out the same points, or
        // later positions get the wrong times.
        for (const TrackPoint& p : stretch)
            if (p.hasAltitude || !measured) out += indent + "  <when>" + isoUtcText(p.utcMs) + "</when>\n";
        for (const TrackPoint& p : stretch) {
            if (measured && !p.hasAltitude) continue;
            // KML wants longitude before latitude.
            out += indent + "  <gx:coord>" + roundTripDecimalText(p.longitude) + " " + roundTripDecimalText(p.latitude);
            if (p.hasAltitude) out += " " + roundTripDecimalText(p.altitude);
            out += "</gx:coord>\n";
        }
        out += indent + "</gx:Track>\n";
    }
    if (several) out += "      </gx:MultiTrack>\n";
    out += "    </Placemark>\n  </Document>\n</kml>\n";
    return out;
}

std::string igcText(const Track& track, const TrackIdentity& identity) {
    std::string out;
    out.reserve(40 * track.pointCount() + 512);
    out += "AXVT001\r\n";
    if (!track.stretches.empty()) {
        // The B lines below carry the time of day alone, so this date of the first fix is the one
        // date in the file.
        const std::tm day = trackUtcParts(track.stretches.front().front().utcMs);
        char text[64];
        // tm_year counts from 1900: 2026 is 126, and 126 % 100 gives 26.
        std::snprintf(text, sizeof text, "HFDTEDATE:%02d%02d%02d,01\r\n", day.tm_mday, day.tm_mon + 1,
                      day.tm_year % 100);
        out += text;
    }
    // An empty identity field leaves out its header line altogether.
    if (!identity.pilot.empty()) out += "HFPLTPILOTINCHARGE:" + igcHeaderValue(identity.pilot) + "\r\n";
    if (!identity.aircraftType.empty()) out += "HFGTYGLIDERTYPE:" + igcHeaderValue(identity.aircraftType) + "\r\n";
    if (!identity.registration.empty()) out += "HFGIDGLIDERID:" + igcHeaderValue(identity.registration) + "\r\n";
    out += "HFDTMGPSDATUM:WGS84\r\n";
    out += "HFFTYFRTYPE:Vantora,exchange\r\n";
    bool any = false;
    int64_t lastSecond = 0;
    for (const auto& stretch : track.stretches) {
        for (const TrackPoint& p : stretch) {
            // Rounds down for negative times too: -1 gives -1000 / 1000 = -1. This matches the
            // second that trackUtcParts prints.
            const int64_t second = p.utcMs >= 0 ? p.utcMs / 1000 : (p.utcMs - 999) / 1000;
            // Keeps the first fix of each second and drops any that go back in time, across
            // stretches as well: fixes at 10000, 10500 and 11000 ms are seconds 10, 10 and 11, and
            // the middle one goes. The flag lets the first fix through whatever its time, as
            // lastSecond has no real value yet.
            if (any && second <= lastSecond) continue;
            any = true;
            lastSecond = second;
            const std::tm t = trackUtcParts(p.utcMs);
            char time[40];
            std::snprintf(time, sizeof time, "%02d%02d%02d", t.tm_hour, t.tm_min, t.tm_sec);
            // At 10:00:00, latitude 47.5, longitude -8.25, a three-dimensional fix without
            // pressure altitude at 1234.4 m becomes "B1000004730000N00815000WA0000001234". The
            // fields have fixed widths and no separators, so their order and padding must not
            // change; pressure altitude comes first.
            out += 'B';
            out += time;
            out += igcAngle(p.latitude, 2, 'N', 'S');
            out += igcAngle(p.longitude, 3, 'E', 'W');
            out += p.threeDimensional ? 'A' : 'V';
            out += igcAltitude(p.hasPressureAltitude, p.pressureAltitude);
            out += igcAltitude(p.hasAltitude, p.altitude);
            out += "\r\n";
        }
    }
    return out;
}

std::string trackText(const Track& track, TrackFormat format, const std::string& name, const TrackIdentity& identity) {
    // The identity reaches IGC alone, and the name GPX and KML alone.
    switch (format) {
        case TrackFormat::Gpx: return gpxText(track, name);
        case TrackFormat::Kml: return kmlText(track, name);
        case TrackFormat::Igc: return igcText(track, identity);
    }
    return "";
}

}  // namespace exchange
