#pragma once
// The flown track of a recording: the fixes that were current when they were recorded, in
// stretches (a gap without a current fix ends one), each with its UTC time, its GNSS altitude
// where the fix had one and the pressure altitude where the recording had static pressure then.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace exchange {

struct TrackPoint {
    int64_t utcMs = 0;  // milliseconds since 1970-01-01 00:00 UTC
    double latitude = 0.0;
    double longitude = 0.0;
    bool hasAltitude = false;
    double altitude = 0.0;  // GNSS, metres above mean sea level
    bool hasPressureAltitude = false;
    double pressureAltitude = 0.0;  // metres in the standard atmosphere (1013.25 hPa)
    bool threeDimensional = false;  // a fix with its altitude
};

// Bytes of the recording no record could be read from (damage in the middle, a record cut short
// at the end).
struct UnreadablePart {
    uint64_t offset = 0;
    uint64_t bytes = 0;
};

struct Track {
    // Recording order; no stretch is empty.
    std::vector<std::vector<TrackPoint>> stretches;
    // In file order; the reading went on behind each where whole records follow again.
    std::vector<UnreadablePart> unreadable;
    // Some fix had no GNSS date (or none had a time): it is dated by the recording file's time of
    // its last write, as the system clock had it.
    bool datedByFileTime = false;
    std::size_t pointCount() const;
};

// Reads the track of the recording at path. A fix counts when the receiver had a position
// (positionAvail, coordinates in range); it is current for as long as the replay keeps a
// recorded type present after its record (LogFileSensor::kPresentSecs), so a longer time without
// a fix record, or a record without a fix, ends the stretch. A fix written again unchanged (the
// same time and place; a date given by only one of them) is taken once.
// False, with why in error (naming the file), when the recording cannot be opened, is no regular
// file, is empty, holds no records or no current fix.
bool readRecordingTrack(const std::string& path, Track& track, std::string& error);

// The UTC time of the start of the day date (YYYY-MM-DD) plus the time of day (HH:MM:SS), ms;
// false when either does not read.
bool utcMsOf(const std::string& date, const std::string& timeOfDay, int64_t& utcMs);

}  // namespace exchange
