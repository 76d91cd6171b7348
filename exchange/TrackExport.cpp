/*
 * Turns a recording into a track file from the command line and holds the identity, naming,
 * writing and reporting helpers that the running program's export uses too. runTrackCommand sorts
 * its arguments, settles the format, reads the recording, has trackText build the whole text in
 * memory and passes that to writeTrackFile. Each step that fails ends the command before the
 * output is touched. A damaged recording still yields a file, but with its own exit status.
 */
#include "exchange/TrackExport.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <ostream>

#include "aircraft/Aircraft.h"
#include "aircraft/AircraftManager.h"
#include "common/FileReplace.h"
#include "common/StringHelpers.h"
#include "exchange/ExchangeCommand.h"

namespace exchange {

// The pilot field is left as it is, so an identity made here adds no pilot line to an IGC file.
TrackIdentity identityOfAircraft(const Aircraft* profile) {
    TrackIdentity identity;
    if (profile) {
        identity.aircraftType = profile->name;
        identity.registration = profile->callsign;
    }
    return identity;
}

TrackIdentity identityOfAircraftFile(const std::string& aircraftFilePath) {
    // The profile is a temporary that lasts until the end of this statement, so identityOfAircraft
    // must not keep the pointer.
    return identityOfAircraft(AircraftManager::readCurrentProfile(aircraftFilePath).get());
}

bool writeTrackFile(const std::string& path, const std::string& text, std::string& error) {
    // Cleared first so that an old error is not reported as the reason; 0 afterwards means no
    // reason was left and gives "write failed".
    errno = 0;
    if (files::replaceFileAtomically(path, text)) return true;
    // Kept at once, because building the message may itself change errno.
    const int why = errno;
    error = "\"" + path + "\": cannot be written (" + (why != 0 ? std::strerror(why) : "write failed") + ")";
    return false;
}

std::string trackNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    // Cuts at the last dot, so "a.b.dat" gives "a.b"; a name whose only dot is its first
    // character, such as ".dat", stays whole.
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

std::string trackSummary(const Track& track) {
    const size_t points = track.pointCount();
    const size_t stretches = track.stretches.size();
    std::string text = countedNoun(points, "point", "points") + " in " + countedNoun(stretches, "stretch", "stretches");
    if (track.datedByFileTime) text += " (no GNSS date recorded: dated by the recording file's time)";
    return text;
}

std::string trackUnreadableText(const Track& track) {
    if (track.unreadable.empty()) return std::string();
    uint64_t bytes = 0;
    for (const UnreadablePart& part : track.unreadable) bytes += part.bytes;
    const std::string first = std::to_string(track.unreadable.front().offset);
    // Two parts of 100 and 50 bytes, the first at 5396, read "2 parts (150 bytes, the first at
    // byte 5396)".
    const std::string what =
        track.unreadable.size() == 1
            ? countedNoun(bytes, "byte", "bytes") + " from byte " + first + " on"
            : std::to_string(track.unreadable.size()) + " parts (" + std::to_string(bytes) + " bytes, the first at byte " +
                  first + ")";
    return what + " could not be read; the track leaves out the fixes they held";
}

int runTrackCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> files;
    std::string aircraftFile;
    for (size_t i = 0; i < args.size(); ++i) {
        // Takes the next argument whatever it looks like; as the last argument, "--aircraft" has
        // no value and falls through to the unknown options.
        if (args[i] == "--aircraft" && i + 1 < args.size()) {
            aircraftFile = args[++i];
        } else if (args[i].rfind("--", 0) == 0) {
            err << "exchange track: unknown option \"" << args[i] << "\"\n" << usageText();
            return kExitUsage;
        } else {
            files.push_back(args[i]);
        }
    }
    if (files.size() != 2) {
        err << usageText();
        return kExitUsage;
    }
    const std::string& recording = files[0];
    const std::string& output = files[1];
    TrackFormat format;
    if (!trackFormatOf(output, format)) {
        err << "exchange: \"" << output << "\": the extension names no track format (.gpx, .kml or .igc)\n";
        return kExitFailed;
    }
    Track track;
    std::string error;
    if (!readRecordingTrack(recording, track, error)) {
        err << "exchange: " << error << "\n";
        return kExitFailed;
    }
    // identityOfAircraftFile has no way to report a failure, so a file that does not open is
    // caught here.
    if (!aircraftFile.empty() && !std::ifstream(aircraftFile)) {
        err << "exchange: \"" << aircraftFile << "\": the aircraft file cannot be read (" << std::strerror(errno)
            << ")\n";
        return kExitFailed;
    }
    const TrackIdentity identity = aircraftFile.empty() ? TrackIdentity() : identityOfAircraftFile(aircraftFile);
    if (!writeTrackFile(output, trackText(track, format, trackNameOf(recording), identity), error)) {
        err << "exchange: " << error << "\n";
        return kExitFailed;
    }
    out << "exchange: \"" << output << "\": " << trackSummary(track) << "\n";
    // The file is already written at this point; the damage goes to err and changes the exit
    // status.
    if (!track.unreadable.empty()) {
        err << "exchange: \"" << recording << "\": " << trackUnreadableText(track) << "\n";
        return kExitPartly;
    }
    return kExitOk;
}

}  // namespace exchange
