#pragma once
// A recording as GPX, KML or IGC: the command of the exchange program and the file writing the
// running program shares.
#include <iosfwd>
#include <string>
#include <vector>

#include "exchange/TrackFormats.h"
#include "exchange/TrackReader.h"

class Aircraft;

namespace exchange {

// The command's own arguments (after its name): RECORDING OUT [--aircraft AIRCRAFTS.INI], the
// format chosen by OUT's extension; the IGC header names the current profile of the aircraft file
// when one is given. See ExchangeCommand.h for the exit status.
int runTrackCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The pilot, aircraft and registration of the current profile of an aircraft file; empty fields
// when it names none.
TrackIdentity identityOfAircraftFile(const std::string& aircraftFilePath);
// The aircraft type and registration of a profile (a profile holds no pilot); empty for none.
TrackIdentity identityOfAircraft(const Aircraft* profile);

// Writes text to path atomically (a temporary file beside it, renamed over it at the end); false,
// with why in error (naming the file), when it cannot be written. Nothing is left half written.
bool writeTrackFile(const std::string& path, const std::string& text, std::string& error);

// The file name without folder and extension ("flight" for "/a/flight.dat").
std::string trackNameOf(const std::string& path);

// Points and stretches, and that the dates came from the file's time when they did:
// "600 points in 1 stretch".
std::string trackSummary(const Track& track);

// What of the recording could not be read, or "" when all of it could: "1204 bytes from byte 5396
// on could not be read; the track leaves out the fixes they held".
std::string trackUnreadableText(const Track& track);

}  // namespace exchange
