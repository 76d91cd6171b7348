#pragma once
// Recognisers of the groups of a METAR or TAF line. Each takes one token as the report holds it
// (no blanks, may be empty) and returns true when the token is of its kind, having written its
// values in fixed units (whole degrees Celsius, degrees of direction, knots, feet, metres,
// hectopascals); on false the out-parameters keep what the caller set (parseClouds excepted, see
// there). They check the shape of a group, not the range of its values.
#include <list>
#include <string>

// Cloud cover of a layer.
struct Ceiling {
    enum Type : int { SKY_CLEAR = 0, FEW = 1, SCATTERED = 2, BROKEN = 3, OVERCAST = 4, INVALID = 5 };
};

// Weather phenomena (precipitation, obscuration, thunderstorm ...) of a group, element by element.
namespace Phenomena {
enum Category : int { IntensityProximityCategory = 0, DescriptorCategory = 1, PrecipitationCategory = 2,
                      ObscurationCategory = 3, OtherCategory = 4 };

struct Data {
    int index = 0;     // the word's position in its category's table
    int category = 0;  // a Category value
    // The English word of the element; "" for a category or index outside the tables.
    const char* getTranslation() const;
};

// The number of words of a category (0 for one outside the tables).
int wordCount(int category);
}  // namespace Phenomena

// "12/10", "M05/M07": each half an optional M and digits.
bool parseTempAndDewpoint(int& temperature, int& dewpoint, const std::string& token);
// "180V240".
bool parseVariableWind(int& from, int& to, const std::string& token);
// dddff[Gff](KT|MPS), speed and gust of two or three digits; direction -1 for VRB. The gust is
// written only when the group has one.
bool parseWind(int& direction, double& speed, double& gust, const std::string& token);
// SKC/NSC/NCD/CLR (clear, height -1) or FEW/SCT/BKN/OVC with three height digits (hundreds of
// feet) and any suffix. cumulonimbus is written on every call; cover may be changed even on false
// (INVALID when no cover word, the cover when the height is not a number).
bool parseClouds(Ceiling::Type& cover, int& height, bool& cumulonimbus, const std::string& token);
// VVhhh: the sky is obscured and the vertical visibility into it is hhh hundred feet (the ceiling);
// VV/// gives -1, a height not known.
bool parseVerticalVisibility(int& height, const std::string& token);
// Reads only while visibility is negative: a bare number in metres (a following visibility group
// gives its unit and adds its value, "1 1/2SM"; an automatic station's "NDV" suffix, no
// directional variation, is part of the group), or [P|M]number|fraction SM|NM (M: less than the
// value, which is the one written). Rejects a zero denominator and a visibility outside
// 0 .. 100,000 m.
bool parseVisibility(int& visibility, const std::string& token, const std::string& following);
// Qhhhh (hectopascals) or Annnn (hundredths of an inch of mercury).
bool parseAltimeterSetting(double& setting, const std::string& token);

// DDHHhh (one day) or DDHH/ddhh.
bool parseValidity(int& fromDay, int& fromHour, int& toDay, int& toHour, const std::string& token);
// FMDDHHMM.
bool parseFM(int& day, int& hour, int& minute, const std::string& token);
// PROB followed by an integer (or nothing: 0).
bool parseProbability(int& percent, const std::string& token);
// DDHHMMZ.
bool parseIssueTime(int& day, int& hour, int& minute, const std::string& token);
// Signs and two-letter codes ("+TSRA"); appends the elements' records to list only when the
// whole token reads.
bool parsePhenomena(std::list<Phenomena::Data>& list, const std::string& token);

// A value to the nearest whole number, halves away from zero.
long long nearestWhole(double value);
