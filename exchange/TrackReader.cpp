#include "exchange/TrackReader.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>

#include "common/flightMath.h"
#include "fusion/GPS_Data.h"
#include "fusion/Pressure_Data.h"
#include "sensors/LogFileSensor.h"
#include "sensors/RecordingFile.h"

namespace exchange {

namespace {

constexpr int64_t kTrackMsPerDay = 86400000;
constexpr double kTrackStandardPressure = 1013.25;  // hPa
// A recorded record stands for the present as long as the replay keeps its type.
constexpr int64_t kFixCurrentMs = static_cast<int64_t>(LogFileSensor::kPresentSecs * 1000.0);

int64_t trackDaysFromCivil(int year, int month, int day) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    return static_cast<int64_t>(timegm(&t)) / 86400;
}

bool isRealTrackDate(int year, int month, int day) {
    static const int monthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1970 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= monthDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// The fix's UTC time of day, ms; none when the receiver gave none.
std::optional<int64_t> fixTimeOfDayMs(const GPS_Data& gps) {
    if (!gps.timeAvail || gps.hour < 0 || gps.hour > 23 || gps.minute < 0 || gps.minute > 59 || gps.second < 0 ||
        gps.second > 60)
        return std::nullopt;
    const int64_t ms = gps.millisecond >= 0 && gps.millisecond <= 999 ? gps.millisecond : 0;
    return ((gps.hour * 60 + gps.minute) * 60 + gps.second) * int64_t{1000} + ms;
}

// The fix's UTC date as days since 1970; none when the receiver gave none. Two-digit years (as
// NMEA sends them) are of this century, as the logbook takes them.
std::optional<int64_t> fixDateDays(const GPS_Data& gps) {
    if (!gps.dateAvail) return std::nullopt;
    const int year = gps.year >= 0 && gps.year < 100 ? gps.year + 2000 : gps.year;
    if (!isRealTrackDate(year, gps.month, gps.day)) return std::nullopt;
    return trackDaysFromCivil(year, gps.month, gps.day);
}

// One fix as the recording holds it, before it is dated.
struct RecordedFix {
    int64_t recordingMs = 0;  // the recorder's clock, relative to the first record
    bool fix = false;         // a current position
    std::optional<int64_t> timeOfDay;
    std::optional<int64_t> days;
    TrackPoint point;
};

// The receiver's sentences of one second come one after the other, and each renews the record:
// a sentence with the altitude but no date (GGA) and one with the date but no altitude (RMC) give
// the same fix twice. What only one of them gives does not tell them apart.
bool samePlaceAndTime(const RecordedFix& a, const RecordedFix& b) {
    return a.timeOfDay && b.timeOfDay && *a.timeOfDay == *b.timeOfDay && (!a.days || !b.days || a.days == b.days) &&
           a.point.latitude == b.point.latitude && a.point.longitude == b.point.longitude &&
           (!a.point.hasAltitude || !b.point.hasAltitude || a.point.altitude == b.point.altitude);
}

// The latest static pressure of one kind and when it was recorded.
struct LatestStaticPressure {
    bool seen = false;
    int64_t recordingMs = 0;
    double hPa = 0.0;
    bool currentAt(int64_t ms) const { return seen && ms >= recordingMs && ms - recordingMs <= kFixCurrentMs; }
};

std::string quotedRecording(const std::string& path) { return "\"" + path + "\""; }

}  // namespace

std::size_t Track::pointCount() const {
    std::size_t n = 0;
    for (const auto& stretch : stretches) n += stretch.size();
    return n;
}

bool utcMsOf(const std::string& date, const std::string& timeOfDay, int64_t& utcMs) {
    int year = 0, month = 0, day = 0, hours = 0, minutes = 0, seconds = 0;
    char end = 0;
    if (date.size() != 10 || std::sscanf(date.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &end) != 3 ||
        !isRealTrackDate(year, month, day))
        return false;
    if (timeOfDay.size() != 8 || std::sscanf(timeOfDay.c_str(), "%2d:%2d:%2d%c", &hours, &minutes, &seconds, &end) != 3 ||
        hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59)
        return false;
    utcMs = trackDaysFromCivil(year, month, day) * kTrackMsPerDay + ((hours * 60 + minutes) * 60 + seconds) * int64_t{1000};
    return true;
}

bool readRecordingTrack(const std::string& path, Track& track, std::string& error) {
    track = Track();
    struct stat info {};
    const bool stated = ::stat(path.c_str(), &info) == 0;
    if (stated && S_ISDIR(info.st_mode)) {
        error = quotedRecording(path) + ": is a folder, not a recording";
        return false;
    }
    // A pipe or a device would hold the reader or never end.
    if (stated && !S_ISREG(info.st_mode)) {
        error = quotedRecording(path) + ": is no regular file (a pipe, device or socket), not a recording";
        return false;
    }
    RecordingFile recording(path);
    if (!recording.isOpen()) {
        error = quotedRecording(path) + ": cannot be opened (" + std::strerror(recording.getOpenError()) + ")";
        return false;
    }
    for (const RecordingFile::Unreadable& part : recording.getUnreadable())
        track.unreadable.push_back(UnreadablePart{part.offset, part.bytes});
    if (stated && info.st_size == 0) {
        error = quotedRecording(path) + ": is empty";
        return false;
    }
    const int count = recording.getRecordCount();
    if (count == 0) {
        error = quotedRecording(path) + ": holds no recorded data (not a recording, or cut short before its first record)";
        return false;
    }

    // The records in order, a group of one time (one pass of the recorder) at a time, so a fix
    // meets the pressure recorded with it.
    const LogFileIndex& index = recording.getIndex();
    std::vector<RecordedFix> fixes;
    std::vector<unsigned char> payload;
    LatestStaticPressure outside, inside;
    std::vector<GPS_Data> groupFixes;
    int k = 0;
    while (k < count) {
        const uint32_t groupTime = index.times[static_cast<size_t>(k)];
        groupFixes.clear();
        for (; k < count && index.times[static_cast<size_t>(k)] == groupTime; ++k) {
            ISensorData::Type type;
            if (!recording.readType(k, type)) continue;
            if (type != ISensorData::GPS && type != ISensorData::OUTSIDE_PRESSURE && type != ISensorData::INSIDE_PRESSURE)
                continue;
            if (!recording.readRecord(k, type, payload)) continue;
            const int length = static_cast<int>(payload.size());
            if (type == ISensorData::GPS) {
                // A form too short is refused by the record and would leave it as it was.
                if (length < GPS_Data::kSerializedLength) continue;
                groupFixes.emplace_back();
                groupFixes.back().deserialize(payload.data(), length);
            } else {
                if (length < Pressure_Data::kSerializedLength) continue;
                Pressure_Data pressure(-300.0, type == ISensorData::INSIDE_PRESSURE, 0);
                pressure.deserialize(payload.data(), length);
                // -300 (and anything else not above 0) is the record's "not available".
                if (!(pressure.pressure > 0.0) || !std::isfinite(pressure.pressure)) continue;
                LatestStaticPressure& latest = type == ISensorData::INSIDE_PRESSURE ? inside : outside;
                latest.seen = true;
                latest.recordingMs = groupTime;
                latest.hPa = pressure.pressure;
            }
        }
        for (const GPS_Data& gps : groupFixes) {
            RecordedFix f;
            f.recordingMs = groupTime;
            f.fix = gps.positionAvail && std::isfinite(gps.latitude) && std::isfinite(gps.longitude) &&
                    std::fabs(gps.latitude) <= 90.0 && std::fabs(gps.longitude) <= 180.0;
            if (f.fix) {
                f.timeOfDay = fixTimeOfDayMs(gps);
                f.days = fixDateDays(gps);
                f.point.latitude = gps.latitude;
                f.point.longitude = gps.longitude;
                f.point.hasAltitude = gps.altitudeAvail && std::isfinite(gps.altitude);
                f.point.altitude = f.point.hasAltitude ? gps.altitude : 0.0;
                // A two-dimensional fix says so; one that does not say (no GSA) counts by its altitude.
                f.point.threeDimensional = f.point.hasAltitude && gps.fixType != 2;
                // The outside air's static pressure first, the cabin's (the device's own sensor) else.
                const LatestStaticPressure* p =
                    outside.currentAt(groupTime) ? &outside : inside.currentAt(groupTime) ? &inside : nullptr;
                if (p != nullptr) {
                    f.point.hasPressureAltitude = true;
                    f.point.pressureAltitude = calcAltitudeFromPressure(p->hPa, kTrackStandardPressure);
                }
            }
            fixes.push_back(f);
        }
    }

    // The clock of the recording against UTC: the first fix with a GNSS date and time, else the
    // file's last write (when the recorder closed it) at the last record.
    bool anchored = false;
    int64_t anchorRecordingMs = 0, anchorUtcMs = 0;
    for (const RecordedFix& f : fixes) {
        if (f.fix && f.timeOfDay && f.days) {
            anchorRecordingMs = f.recordingMs;
            anchorUtcMs = *f.days * kTrackMsPerDay + *f.timeOfDay;
            anchored = true;
            break;
        }
    }
    bool byFileTime = false;
    if (!anchored) {
        anchorRecordingMs = index.times.back();
        anchorUtcMs = stated ? static_cast<int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000 : 0;
    }

    const RecordedFix* previous = nullptr;  // the last fix taken, in the open stretch
    for (const RecordedFix& f : fixes) {
        const bool gap = previous != nullptr &&
                         (f.recordingMs < previous->recordingMs || f.recordingMs - previous->recordingMs > kFixCurrentMs);
        if (!f.fix || gap) {
            previous = nullptr;
            if (!f.fix) continue;
        }
        if (previous != nullptr && samePlaceAndTime(*previous, f)) {
            // The point written keeps what the repeat adds to it.
            TrackPoint& written = track.stretches.back().back();
            if (f.point.hasAltitude && !written.hasAltitude) {
                written.hasAltitude = true;
                written.altitude = f.point.altitude;
                written.threeDimensional = f.point.threeDimensional;
            }
            if (f.point.hasPressureAltitude && !written.hasPressureAltitude) {
                written.hasPressureAltitude = true;
                written.pressureAltitude = f.point.pressureAltitude;
            }
            continue;
        }
        TrackPoint point = f.point;
        const int64_t estimate = anchorUtcMs + (f.recordingMs - anchorRecordingMs);
        if (f.timeOfDay && f.days) {
            point.utcMs = *f.days * kTrackMsPerDay + *f.timeOfDay;
        } else if (f.timeOfDay) {
            // The day nearest to the estimate at which the receiver's time of day falls.
            const int64_t day = estimate >= 0 ? estimate / kTrackMsPerDay : (estimate - kTrackMsPerDay + 1) / kTrackMsPerDay;
            int64_t utc = day * kTrackMsPerDay + *f.timeOfDay;
            if (utc - estimate > kTrackMsPerDay / 2) utc -= kTrackMsPerDay;
            if (estimate - utc > kTrackMsPerDay / 2) utc += kTrackMsPerDay;
            point.utcMs = utc;
            byFileTime = byFileTime || !anchored;
        } else {
            point.utcMs = estimate;
            byFileTime = byFileTime || !anchored;
        }
        if (previous == nullptr) track.stretches.emplace_back();
        track.stretches.back().push_back(point);
        previous = &f;
    }
    track.datedByFileTime = byFileTime;
    if (track.stretches.empty()) {
        error = quotedRecording(path) + ": holds no current GNSS fix (" + std::to_string(count) + " records, " +
                std::to_string(fixes.size()) + " of them from the receiver, none with a position): no track to write";
        return false;
    }
    return true;
}

}  // namespace exchange
