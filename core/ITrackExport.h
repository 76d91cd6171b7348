#pragma once
// Flown tracks out of the program as the folders below the exchange folder reach them (the
// logbook window): a recording, or the recordings covering a logbook flight, written as GPX, KML
// or IGC into the "Exports/" folder of the user data. The program registers the exchange folder's
// exporter with the Context; without one, nothing can be exported.
#include <string>

enum class TrackFormat { Gpx, Kml, Igc };

// A flight as the logbook holds it: UTC date (YYYY-MM-DD), departure and arrival times
// (HH:MM:SS; an arrival before the departure is on the next day), total time (HH:MM:SS, used when
// the arrival is empty), the aircraft model and registration.
struct LoggedFlight {
    std::string date;
    std::string departure;
    std::string arrival;
    std::string totalTime;
    std::string aircraftModel;
    std::string registration;
};

struct TrackExportOutcome {
    bool written = false;
    std::string path;     // the file written
    std::string message;  // for the pilot: the file written, or why nothing was
};

class ITrackExport {
public:
    virtual ~ITrackExport() = default;
    // The recording at recordingPath (a full path).
    virtual TrackExportOutcome exportRecording(const std::string& recordingPath, TrackFormat format) = 0;
    // The fixes of the recordings in the recordings folder that fall into the flight's times.
    virtual TrackExportOutcome exportFlight(const LoggedFlight& flight, TrackFormat format) = 0;
};
