#pragma once
// A track as the files other programs read: GPX 1.1, KML with a time-stamped track and IGC.
#include <cstdint>
#include <string>

#include "core/ITrackExport.h"
#include "exchange/TrackReader.h"

namespace exchange {

using TrackFormat = ::TrackFormat;

// Who flew what, for the IGC header; empty fields are left out.
struct TrackIdentity {
    std::string pilot;         // UTF-8
    std::string aircraftType;  // UTF-8, the profile's (or logbook flight's) aircraft name
    std::string registration;  // UTF-8
};

// The format an output path's extension names (.gpx, .kml, .igc in any letter case); false for any
// other extension.
bool trackFormatOf(const std::string& path, TrackFormat& format);
// ".gpx", ".kml" or ".igc".
const char* trackExtension(TrackFormat format);

// GPX 1.1: one trk named name, a trkseg per stretch, each trkpt with lat, lon, ele (GNSS, metres
// above mean sea level; left out where the fix had no altitude) and time (UTC).
std::string gpxText(const Track& track, const std::string& name);
// KML 2.2: one placemark named name with a gx:Track (a gx:MultiTrack of one per stretch when there
// are several) of when and gx:coord, altitude mode absolute; a fix without altitude has a
// coordinate of two values.
std::string kmlText(const Track& track, const std::string& name);
// IGC: the A record of an unregistered logger (manufacturer XVT), H records with the date of the
// first fix, the pilot, aircraft type and registration where known, the datum and the logger
// type, then one B record a second (the first fix of each second, times only ascending): UTC,
// latitude and longitude in degrees and thousandths of minutes, validity A (three-dimensional
// fix) or V, pressure altitude (00000 without static pressure) and GNSS altitude (00000 without).
// Lines end in CR LF.
std::string igcText(const Track& track, const TrackIdentity& identity);

// ISO 8601 in UTC: 2026-06-20T10:00:00Z, with .mmm before the Z when the milliseconds are not 0.
std::string isoUtcText(int64_t utcMs);

std::string trackText(const Track& track, TrackFormat format, const std::string& name, const TrackIdentity& identity);

}  // namespace exchange
