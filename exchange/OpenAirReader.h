#pragma once
// Reads OpenAir airspace text into the chart's airspace terms: the class word the chart styles
// know, both limits in feet with their reference, and the outline with arcs and circles drawn
// along the circle around their centre, a point at least every degree.
//
// Records: AC (class; starts an airspace), AN (name), AH and AL (ceiling and floor), DP (a point),
// V X= (the centre of the arcs and circles that follow), V D= (+ clockwise, - anticlockwise; each
// airspace starts clockwise), DA (radius in NM, start and end bearing), DB (start and end point
// around the centre), DC (a circle, radius in NM); lines starting with '*' are comments. AT
// (label points), the style records SP and SB, the extra AY, AF and AG and V Z= (label zoom)
// change neither shape nor limits and are passed over. Altitudes: GND or SFC; a number with ft,
// ft MSL, ft AMSL or m (MSL), ft AGL or AGL (also GND and SFC after the number), a bare number
// (feet MSL); FL and a number; UNL or UNLIM for the ceiling.
//
// An airspace with a bad record (an unknown or damaged record, a bad coordinate, a missing limit,
// too few points, a line over kMaxLineLength) is left out and named with the line and the reason;
// the rest of the file is read on. The outline is closed: a last point equal to the first is
// dropped, since the chart closes every outline itself.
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
};

struct OpenAirSkipped {
    int line = 0;  // the line of the record at fault (the AC line for a missing record)
    std::string name;
    std::string reason;
};

struct OpenAirContents {
    std::vector<OpenAirAirspace> airspaces;
    std::vector<OpenAirSkipped> skipped;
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

OpenAirContents readOpenAir(const std::string& text);

// The chart's class word for an OpenAir class (already upper case).
std::string chartClassOf(const std::string& openAirClass);

// The limit as a pilot reads it: "SFC", "2500 ft MSL", "1000 ft AGL", "FL 95", "UNL".
std::string describeLimit(int32_t feet, AirspaceElement::AltitudeReference reference);

}  // namespace exchange
