/*
 * Exports a whole recording, or the part of the recordings that belongs to one logbook flight, and
 * reports the result as a message for the pilot. Both paths gather a Track and an identity, make
 * sure of the folder, then use trackText and writeTrackFile; a failure on the way leaves through
 * refusedTrackExport. For a flight, the logged times become a window in UTC milliseconds, and the
 * fixes of every readable recording are filtered by it. Reading comes before the folder is made,
 * so a refused recording or an uncovered flight creates no folder.
 */
#include "exchange/TrackExportService.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

#include "aircraft/Aircraft.h"
#include "aircraft/AircraftManager.h"
#include "common/StringHelpers.h"
#include "core/Context.h"
#include "exchange/TrackExport.h"
#include "exchange/TrackFormats.h"
#include "exchange/TrackReader.h"

namespace exchange {

namespace {

TrackExportOutcome refusedTrackExport(const std::string& why) {
    TrackExportOutcome outcome;
    outcome.message = "The track could not be exported:\n\n" + why;
    return outcome;
}

// The flight's times in UTC ms: from its departure to the end of its arrival second (the next
// day's when the arrival is earlier); without an arrival, the total time, else open.
bool loggedFlightTimes(const LoggedFlight& flight, int64_t& from, int64_t& to) {
    // The departure is the one time that must read; without it there is no window.
    if (!utcMsOf(flight.date, flight.departure, from)) return false;
    int64_t arrival = 0;
    // Stays in force when neither the arrival nor the total time reads: every fix from the
    // departure on then counts.
    to = std::numeric_limits<int64_t>::max();
    if (utcMsOf(flight.date, flight.arrival, arrival)) {
        // Departing 23:30:00 and arriving 00:20:00, the arrival first lies 23 h 10 min before the
        // departure; one day added puts it 50 minutes after. Equal times are left alone and give a
        // window of one second.
        if (arrival < from) arrival += 86400000;
        to = arrival + 999;
    } else if (!flight.totalTime.empty()) {
        int hours = 0, minutes = 0, seconds = 0;
        char end = 0;
        // The trailing %c must find nothing, so exactly 3 means the text ends after the seconds.
        // "1:05:30" gives 3930 s, hence from + 3930999; "1:05:30x" converts four items and leaves
        // the end open. The int64_t factor keeps large hour counts from overflowing int.
        if (std::sscanf(flight.totalTime.c_str(), "%d:%2d:%2d%c", &hours, &minutes, &seconds, &end) == 3 && hours >= 0 &&
            minutes >= 0 && seconds >= 0)
            to = from + ((hours * int64_t{60} + minutes) * 60 + seconds) * 1000 + 999;
    }
    return true;
}

}  // namespace

std::string TrackExportService::flightFileStem(const LoggedFlight& flight) {
    std::string stem = "flight-";
    // Digits alone pass, so separators in the logged texts, a "/" among them, cannot reach the
    // file name.
    for (char c : flight.date + flight.departure)
        if (c >= '0' && c <= '9') stem += c;
    // "flight-" and an eight-digit date fill 15 characters, so the dash falls between date and
    // time; a stem without time digits gets none.
    if (stem.size() > 15) stem.insert(15, "-");
    return stem;
}

std::string TrackExportService::exportsFolder(std::string& error) const {
    // The path ends in "/", and callers append the file name directly. Without a context it is
    // relative to the working directory.
    const std::string folder = context != nullptr ? context->getPath("Exports/") : std::string("Exports/");
    std::error_code ec;
    // A folder that already exists is no error here.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "\"" + folder + "\": cannot be made (" + ec.message() + ")";
        return "";
    }
    return folder;
}

TrackExportOutcome TrackExportService::exportRecording(const std::string& recordingPath, TrackFormat format) {
    Track track;
    std::string error;
    if (!readRecordingTrack(recordingPath, track, error)) return refusedTrackExport(error);
    TrackIdentity identity;
    if (context != nullptr && context->aircraftManager != nullptr) {
        AircraftManager* aircraft = context->aircraftManager;
        // A null profile is allowed: identityOfAircraft turns it into an empty identity.
        identity = identityOfAircraft(aircraft->getAircraft(aircraft->getCurrentAircraftIndex()));
    }
    const std::string folder = exportsFolder(error);
    if (folder.empty()) return refusedTrackExport(error);
    const std::string name = trackNameOf(recordingPath);
    const std::string path = folder + name + trackExtension(format);
    if (!writeTrackFile(path, trackText(track, format, name, identity), error)) return refusedTrackExport(error);
    TrackExportOutcome outcome;
    outcome.written = true;
    outcome.path = path;
    outcome.message = "Track exported to:\n\n" + path + "\n\n" + trackSummary(track);
    // Damage does not undo the export: written stays true and the message gains a warning.
    if (!track.unreadable.empty()) outcome.message += "\n\nThe recording is damaged: " + trackUnreadableText(track) + ".";
    return outcome;
}

TrackExportOutcome TrackExportService::exportFlight(const LoggedFlight& flight, TrackFormat format) {
    int64_t from = 0, to = 0;
    if (!loggedFlightTimes(flight, from, to))
        return refusedTrackExport("The flight's date (" + flight.date + ") or departure time (" + flight.departure +
                             ") does not read.");
    const std::string recordings = context != nullptr ? context->getPath("Logs/") : std::string("Logs/");
    std::vector<std::string> paths;
    std::error_code ec;
    // The error_code forms do not throw. A recordings folder that is missing or cannot be opened
    // gives an empty list, which ends in the "No recording covers" answer below.
    for (std::filesystem::directory_iterator it(recordings, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string file = it->path().filename().string();
        if (file.size() > 4 && convertStringToUpper(file.substr(file.size() - 4)) == ".DAT" &&
            it->is_regular_file(ec))
            paths.push_back(it->path().string());
    }
    // Directory order is unspecified; sorting fixes the order of the damage notes and of stretches
    // that start at the same time.
    std::sort(paths.begin(), paths.end());

    // Every stretch of every covering recording, cut to the flight's times.
    Track flown;
    std::string damaged;  // what could not be read of the covering recordings
    for (const std::string& path : paths) {
        Track track;
        std::string error;
        // A recording that cannot be read is passed over, since another may still cover the
        // flight.
        if (!readRecordingTrack(path, track, error)) continue;
        bool covers = false;
        for (const auto& stretch : track.stretches) {
            std::vector<TrackPoint> inside;
            for (const TrackPoint& p : stretch)
                if (p.utcMs >= from && p.utcMs <= to) inside.push_back(p);
            // Empty stretches must not get into flown: the sort below and the format writers call
            // front() on them.
            if (inside.empty()) continue;
            flown.stretches.push_back(std::move(inside));
            covers = true;
        }
        // A recording with no fix in the window adds neither its damage note nor its file-time
        // dating to the result.
        if (!covers) continue;
        flown.datedByFileTime = flown.datedByFileTime || track.datedByFileTime;
        if (!track.unreadable.empty())
            damaged += "\n\nThe recording " + trackNameOf(path) + " is damaged: " + trackUnreadableText(track) + ".";
    }
    const std::string when = flight.date + " from " + flight.departure +
                             (flight.arrival.empty() ? std::string() : " to " + flight.arrival);
    if (flown.stretches.empty())
        return refusedTrackExport("No recording covers the flight of " + when +
                             ".\nA flight is recorded while a \"Flight Recording\" runs (Setup, Forwarding).");
    // Orders by first fix, with ties left in file name order. Stretches of overlapping recordings
    // are both kept, not merged; igcText later drops the fixes that do not move time forward.
    std::stable_sort(flown.stretches.begin(), flown.stretches.end(),
                     [](const std::vector<TrackPoint>& a, const std::vector<TrackPoint>& b) {
                         return a.front().utcMs < b.front().utcMs;
                     });
    TrackIdentity identity;
    identity.aircraftType = flight.aircraftModel;
    identity.registration = flight.registration;
    std::string error;
    const std::string folder = exportsFolder(error);
    if (folder.empty()) return refusedTrackExport(error);
    const std::string stem = flightFileStem(flight);
    const std::string path = folder + stem + trackExtension(format);
    if (!writeTrackFile(path, trackText(flown, format, "Flight " + flight.date + " " + flight.departure, identity), error))
        return refusedTrackExport(error);
    TrackExportOutcome outcome;
    outcome.written = true;
    outcome.path = path;
    outcome.message = "Track of the flight of " + when + " exported to:\n\n" + path + "\n\n" + trackSummary(flown) + damaged;
    return outcome;
}

}  // namespace exchange
