#pragma once
// Reads OpenAir airspace text into the chart's airspace terms: the class word the chart styles
// know, both limits in feet with their reference, and the outline with arcs and circles drawn
// along the circle around their centre on WGS 84 (GeographicLib's geodesics, as the coordinates
// are given on it), a point at least every degree.
//
// Records: AC (class; starts an airspace), AN (name), AH and AL (ceiling and floor), DP (a point),
// V X= (the centre of the arcs and circles that follow), V D= (+ clockwise, - anticlockwise; each
// airspace starts clockwise), DA (radius in NM, start and end bearing), DB (start and end point
// around the centre), DC (a circle, radius in NM); lines starting with '*' are comments. The
// extended records: AY (the type; it names the chart class where it says more than AC: a type
// such as a restricted area or a mandatory zone over an ICAO letter class, any known type over an
// unclassified AC), AI (an identifier), AF and AG (frequency and station), AX (transponder code)
// and AA (activation times, one a record) are kept. AT (label points), the style records SP and
// SB and V Z= (label zoom) change neither shape nor limits and are passed over. Altitudes: GND or
// SFC; a number with ft, ft MSL, ft AMSL or m (MSL), ft AGL or AGL (also GND and SFC after the
// number), a bare number (feet MSL); FL and a number, or feet with STD (the standard pressure
// setting, a flight level); UNL, UNLIM, UNLTD or UNLIMITED for the ceiling. Lines end in CR LF,
// LF or CR alone.
//
// An airspace with a bad record (an unknown or damaged record, a bad coordinate, a missing limit,
// a floor not below its ceiling, too few points, a line over kMaxLineLength) is left out and
// named with the line and the reason; the rest of the file is read on. A floor in feet MSL and a
// ceiling as a flight level (or the other way round) are compared through the standard
// atmosphere; a limit above the ground is compared only with another above the ground. A file past
// its point limit is damage: reading stops there, and nothing of it is taken. The outline is
// closed: a last point equal to the first is dropped, since the chart closes every outline itself.
#include <cstdint>
#include <string>
#include <vector>

#include "chart/AirspaceElement.h"
#include "common/ChartPosition.h"

namespace exchange {

struct OpenAirAirspace {
    int line = 0;              // the line of its AC record
    std::string openAirClass;  // as the file gives it
    std::string chartClass;    // the chart's class word (R becomes "RA", Q "DA", P "PA")
    std::string name;          // UTF-8 (a name in Latin-1 is converted)
    int32_t bottom = 0;        // feet, as AirspaceElement keeps it (0 the surface)
    AirspaceElement::AltitudeReference bottomReference = AirspaceElement::MSL;
    int32_t top = 0;  // feet; kUnlimited for UNL
    AirspaceElement::AltitudeReference topReference = AirspaceElement::MSL;
    std::vector<ChartPosition> outline;
    // The extended records as given (empty when the file has none).
    std::string type;                          // AY
    std::string identifier;                    // AI
    std::string frequency;                     // AF
    std::string station;                       // AG
    std::string transponderCode;               // AX
    std::vector<std::string> activationTimes;  // AA
};

struct OpenAirSkipped {
    int line = 0;  // the line of the record at fault (the AC line for a missing record)
    std::string name;
    std::string reason;
};

struct OpenAirContents {
    std::vector<OpenAirAirspace> airspaces;
    std::vector<OpenAirSkipped> skipped;
    // Where reading stopped for good (the file past its point limit), and why; then airspaces and
    // skipped are empty: the file is not imported at all.
    int stoppedLine = 0;
    std::string stopReason;
};

constexpr int32_t kUnlimited = -999999;
// Longer lines are taken for damage, not text.
constexpr std::size_t kMaxLineLength = 1024;
// A larger outline is a damaged file, not an airspace; more points in one file (a country's
// file has about a million) would only fill the memory.
constexpr std::size_t kMaxOutlinePoints = 200000;
constexpr std::size_t kMaxFilePoints = 5000000;
// Radii of arcs and circles up to this many nautical miles.
constexpr double kMaxRadiusNM = 1000.0;

// maxFilePoints: the file's point limit (smaller ones for tests).
OpenAirContents readOpenAir(const std::string& text, std::size_t maxFilePoints = kMaxFilePoints);

// The chart's class word for an OpenAir class (already upper case).
std::string chartClassOf(const std::string& openAirClass);
// The chart's class word for an AY type (upper case), or the empty text for a type it has none for.
std::string chartClassOfType(const std::string& type);
// The class word of an airspace of the AC class and the AY type (either may be empty).
std::string chartClassOf(const std::string& openAirClass, const std::string& type);

// The limit as a pilot reads it: "SFC", "2500 ft MSL", "1000 ft AGL", "FL 95", "UNL".
std::string describeLimit(int32_t feet, AirspaceElement::AltitudeReference reference);

}  // namespace exchange
