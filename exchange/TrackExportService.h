#pragma once
// The running program's track export (see core/ITrackExport.h): files go into the "Exports/"
// folder of the user data, made when missing, named after the recording or the flight; a second
// export of the same one replaces the first. A recording's IGC header names the current
// aircraft profile, a flight's the aircraft the logbook holds for it.
#include <string>

#include "core/ITrackExport.h"

class Context;

namespace exchange {

class TrackExportService : public ITrackExport {
public:
    explicit TrackExportService(Context* context) : context(context) {}

    TrackExportOutcome exportRecording(const std::string& recordingPath, TrackFormat format) override;
    // The recordings of the recordings folder ("Logs/", any "*.dat") read in name order; every
    // fix from the departure second to the end of the arrival second is taken, each recording's
    // stretches in time order.
    TrackExportOutcome exportFlight(const LoggedFlight& flight, TrackFormat format) override;

    // "flight-20260620-100000" for a flight of 2026-06-20 departing 10:00:00.
    static std::string flightFileStem(const LoggedFlight& flight);

private:
    // The exports folder, made when missing; empty (and why in error) when it cannot be.
    std::string exportsFolder(std::string& error) const;

    Context* context;
};

}  // namespace exchange
