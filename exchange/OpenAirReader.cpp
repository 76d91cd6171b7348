/*
 * Turns OpenAir text into airspaces with limits, a chart class and an outline, plus a list of the
 * airspaces left out and why. readOpenAir cuts the text into lines and passes records to the
 * handle functions, which gather everything in one shared Reading. Arcs depend on order: the
 * centre and direction in force are those set earlier in the same airspace. The first failure
 * marks the airspace bad, and from then on only its name is still picked up. finish runs when the
 * next AC or the end of the text comes, checks the whole, files it under airspaces or skipped, and
 * resets the Reading. Going past the file's point limit is different: it empties both lists and
 * ends the reading.
 */
#include "exchange/OpenAirReader.h"

#include <GeographicLib/Geodesic.hpp>
#include <algorithm>
#include <cmath>
#include <optional>

#include "common/StringHelpers.h"
#include "common/UnitConstants.h"
#include "common/mathUtils.h"
#include "common/utf8.h"

namespace exchange {
namespace openairtext {

// Limits above this are damage, not airspace.
constexpr double kMaxFeet = 99999.0;

// A fixed set, so the answer does not depend on the locale. Line feed is missing because lines are
// already cut when these helpers see them.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

std::string trim(const std::string& s) {
    // The kept text is the half-open range from a to b; for a string of blanks the two meet and
    // the result is empty.
    size_t a = 0, b = s.size();
    while (a < b && isBlank(s[a])) ++a;
    while (b > a && isBlank(s[b - 1])) --b;
    return s.substr(a, b - a);
}

// The text before an inline comment.
std::string withoutComment(const std::string& s) {
    // "5000 MSL * note" becomes "5000 MSL". Names and the extended records go through trim alone,
    // so a star inside them survives.
    const size_t star = s.find('*');
    return trim(star == std::string::npos ? s : s.substr(0, star));
}

void skipBlanks(const char*& p, const char* end) {
    while (p < end && isBlank(*p)) ++p;
}

// Digits with at most one decimal point, no sign, no exponent: how the files write numbers,
// read without the locale.
bool readDecimal(const char*& p, const char* end, double& value, bool* integral = nullptr) {
    const char* start = p;
    double whole = 0.0;
    int digits = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        whole = whole * 10.0 + (*p - '0');
        ++p;
        ++digits;
    }
    bool point = false;
    if (p < end && *p == '.') {
        point = true;
        ++p;
        // Each further digit weighs a tenth of the one before: "12.34" is 12, then 12.3, then
        // 12.34. Digits may be missing on one side of the point, so ".5" and "5." both pass.
        double scale = 0.1;
        while (p < end && *p >= '0' && *p <= '9') {
            whole += (*p - '0') * scale;
            scale *= 0.1;
            ++p;
            ++digits;
        }
    }
    // A double holds 15 decimal digits faithfully, so longer runs are refused rather than rounded;
    // leading zeros count too. A lone "." has no digits and fails here. On failure p goes back to
    // where it was and value is not written.
    if (digits == 0 || digits > 15) {
        p = start;
        return false;
    }
    value = whole;
    // The point decides, not the value: "12." and "12.0" are both not integral.
    if (integral != nullptr) *integral = !point;
    return true;
}

// A whole field as one number, optionally signed.
bool readNumberField(const std::string& field, bool signedAllowed, double& value) {
    const std::string text = trim(field);
    const char* p = text.data();
    const char* end = p + text.size();
    bool negative = false;
    // The sign must touch the number, since readDecimal skips no blanks: "-5" is read, "- 5" is
    // not.
    if (signedAllowed && p < end && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    // Anything left after the number fails the field, so "10 NM" is refused instead of being read
    // as 10.
    if (!readDecimal(p, end, value) || p != end) return false;
    if (negative) value = -value;
    return true;
}

// One angle of a coordinate, "DD:MM:SS.s", "DD:MM.mmm" or "DD.ddd", and its hemisphere letter.
bool readAngle(const char*& p, const char* end, char positive, char negative, double limit, double& degrees) {
    skipBlanks(p, end);
    // Parts that are not given stay 0 and add nothing to the sum below, so one formula serves all
    // three notations.
    double parts[3] = {0, 0, 0};
    bool integral[3] = {true, true, true};
    int n = 0;
    while (true) {
        if (!readDecimal(p, end, parts[n], &integral[n])) return false;
        ++n;
        // The test on n keeps the index inside parts. A third colon is left at p and then fails as
        // a hemisphere letter; a colon with no number after it fails in readDecimal.
        if (n < 3 && p < end && *p == ':') {
            ++p;
            continue;
        }
        break;
    }
    // Only the last part may have a fraction; minutes and seconds stay below 60.
    for (int i = 0; i + 1 < n; ++i)
        if (!integral[i]) return false;
    if ((n > 1 && parts[1] >= 60.0) || (n > 2 && parts[2] >= 60.0)) return false;
    skipBlanks(p, end);
    if (p >= end) return false;
    // Lower case is folded by hand, for ASCII letters only, so "n" counts as "N" whatever the
    // locale.
    const char h = static_cast<char>(*p >= 'a' && *p <= 'z' ? *p - 'a' + 'A' : *p);
    if (h != positive && h != negative) return false;
    ++p;
    // "53:05:30" gives 53 + 5/60 + 30/3600, about 53.0917.
    degrees = parts[0] + parts[1] / 60.0 + parts[2] / 3600.0;
    // Tested on the sum and before the sign: 90:00:00 passes as a latitude, 90:00:01 does not, and
    // the same bound holds in both hemispheres.
    if (degrees > limit) return false;
    if (h == negative) degrees = -degrees;
    return true;
}

// "53:05:30 N 008:47:13 E" from p on; p is left after it.
bool readCoordinate(const char*& p, const char* end, ChartPosition& position) {
    double latitude = 0, longitude = 0;
    if (!readAngle(p, end, 'N', 'S', 90.0, latitude)) return false;
    skipBlanks(p, end);
    if (p < end && *p == ',') ++p;  // some writers put a comma between the two
    if (!readAngle(p, end, 'E', 'W', 180.0, longitude)) return false;
    // The file writes latitude first, ChartPosition takes longitude first. The position is only
    // written once both angles have been read.
    position = ChartPosition{longitude, latitude};
    return true;
}

// The whole text as exactly one coordinate.
bool readCoordinateField(const std::string& field, ChartPosition& position) {
    const char* p = field.data();
    const char* end = p + field.size();
    if (!readCoordinate(p, end, position)) return false;
    skipBlanks(p, end);
    // Text after the coordinate makes the field bad. handleDB calls readCoordinate directly
    // because its text holds two.
    return p == end;
}

std::vector<std::string> splitCommas(const std::string& text) {
    // Starting with one field makes the count commas plus one: an empty text gives one empty
    // field, and "5,90," gives three with the last one empty. handleDA relies on this count.
    std::vector<std::string> fields(1);
    for (char c : text) {
        if (c == ',')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

// Control characters become blanks; text that is no UTF-8 is taken as Latin-1, as older files are.
std::string readableText(std::string s) {
    // Bytes of a multi-byte UTF-8 character are all 0x80 or above, so this cannot break one apart.
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    if (isUtf8Text(s)) return s;
    std::wstring wide;
    // A Latin-1 byte equals its Unicode code point. The step through unsigned char matters where
    // char is signed: 0xFC would otherwise widen to a negative number instead of U+00FC.
    for (char c : s) wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return convertWStringToUtf8String(wide);
}

// A limit as the airspace stores it. feet may also hold kUnlimited, which is a marker and not a
// height.
struct Limit {
    int32_t feet = 0;
    AirspaceElement::AltitudeReference reference = AirspaceElement::MSL;
};

// An AL or AH value; the reason when it is none.
std::optional<Limit> readLimit(const std::string& field, bool ceiling, std::string& why) {
    const std::string given = withoutComment(field);
    // Matching is done on the upper-case copy; given keeps the file's own spelling for the
    // messages.
    const std::string text = convertStringToUpper(given);
    // Set in advance as the reason for the plain failures further down; the special cases
    // overwrite it. It is also filled on success, so only the missing result tells that the limit
    // is bad.
    why = "altitude \"" + readableText(given) + "\" not understood";
    if (text.empty()) {
        why = "no altitude";
        return std::nullopt;
    }
    if (text == "GND" || text == "SFC") return Limit{0, AirspaceElement::AGL};
    if (text == "UNL" || text == "UNLIM" || text == "UNLTD" || text == "UNLIMITED") {
        if (!ceiling) {
            why = "an unlimited floor";
            return std::nullopt;
        }
        return Limit{kUnlimited, AirspaceElement::MSL};
    }
    const char* p = text.data();
    const char* end = p + text.size();
    // "FL95" and "FL 95" both give 9500 feet. A fraction, text after the number or a level above
    // 999 is refused.
    if (text.compare(0, 2, "FL") == 0) {
        p += 2;
        skipBlanks(p, end);
        double level = 0;
        bool integral = true;
        if (!readDecimal(p, end, level, &integral) || !integral || p != end || level > 999.0) return std::nullopt;
        return Limit{static_cast<int32_t>(level) * 100, AirspaceElement::FL};
    }
    double value = 0;
    if (!readDecimal(p, end, value)) return std::nullopt;
    // Blanks inside the unit are dropped, so "ft MSL", "FT  MSL" and "ftmsl" all look up as
    // "FTMSL".
    std::string unit;
    for (; p < end; ++p)
        if (!isBlank(*p)) unit += *p;
    struct Form {
        const char* unit;
        bool metres;
        AirspaceElement::AltitudeReference reference;
    };
    // Matched as whole words; the empty unit is the bare number. The metres flag asks for
    // conversion, the reference says what the height is measured from.
    static const Form forms[] = {{"", false, AirspaceElement::MSL},
                                 {"F", false, AirspaceElement::MSL},
                                 {"FT", false, AirspaceElement::MSL},
                                 {"MSL", false, AirspaceElement::MSL},
                                 {"AMSL", false, AirspaceElement::MSL},
                                 {"FTMSL", false, AirspaceElement::MSL},
                                 {"FTAMSL", false, AirspaceElement::MSL},
                                 {"M", true, AirspaceElement::MSL},
                                 {"MMSL", true, AirspaceElement::MSL},
                                 {"MAMSL", true, AirspaceElement::MSL},
                                 {"AGL", false, AirspaceElement::AGL},
                                 {"GND", false, AirspaceElement::AGL},
                                 {"SFC", false, AirspaceElement::AGL},
                                 {"FTAGL", false, AirspaceElement::AGL},
                                 {"FTGND", false, AirspaceElement::AGL},
                                 {"FTSFC", false, AirspaceElement::AGL},
                                 {"MAGL", true, AirspaceElement::AGL},
                                 {"MGND", true, AirspaceElement::AGL},
                                 {"MSFC", true, AirspaceElement::AGL},
                                 // Feet on the standard pressure setting: a flight level.
                                 {"STD", false, AirspaceElement::FL},
                                 {"FTSTD", false, AirspaceElement::FL},
                                 {"FSTD", false, AirspaceElement::FL}};
    for (const Form& form : forms) {
        if (unit != form.unit) continue;
        const double feet = form.metres ? value * kFeetPerMetre : value;
        // Tested before the rounding and the cast, because a number of up to 15 digits would not
        // fit int32_t. No sign is read for an altitude, so a number can never come out as the
        // negative kUnlimited.
        if (feet > kMaxFeet) {
            why = "altitude \"" + readableText(given) + "\" out of range";
            return std::nullopt;
        }
        // Rounded to the nearest foot: 300 m is about 984.25 ft and is kept as 984.
        return Limit{static_cast<int32_t>(std::lround(feet)), form.reference};
    }
    return std::nullopt;
}

// Expects upper-case text, as a lower-case letter fails. The narrow set of characters and the
// length limit keep damaged text from becoming a class.
bool isClassWord(const std::string& s) {
    if (s.empty() || s.size() > 16) return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) return false;
    return true;
}

// The airspace being read.
struct Reading {
    // False until an AC or a stray record opens an airspace; finish does nothing while it is
    // false.
    bool active = false;
    // Where the airspace began. Faults that belong to no single record, such as a missing limit,
    // are reported here.
    int line = 0;
    OpenAirAirspace airspace;
    // Needed beside the values because 0 feet is a valid limit and cannot stand for "not given".
    bool haveFloor = false, haveCeiling = false;
    // Lets a ceiling that is not above the floor be reported at its AH record instead of at the
    // AC.
    int ceilingLine = 0;
    // Empty until a V X= record. It goes with the reset in finish, so an airspace cannot pick up
    // the centre of the one before.
    std::optional<ChartPosition> centre;
    bool clockwise = true;
    // The first bad record.
    int badLine = 0;
    std::string badReason;
    // Points the airspaces still to come may have.
    std::size_t pointsLeft = kMaxFilePoints;
    // The limit as given, kept for the stop message, while pointsLeft shrinks as airspaces are
    // accepted.
    std::size_t filePointLimit = kMaxFilePoints;
    // The line where the file went past its point limit: reading stops there.
    int stoppedLine = 0;

    // Lines are counted from 1, so 0 can mean none here and in stopped.
    bool bad() const { return badLine != 0; }
    bool stopped() const { return stoppedLine != 0; }
    // Later faults are ignored, so the report names the record where the trouble began and not its
    // consequences.
    void fail(int at, const std::string& reason) {
        if (bad()) return;
        badLine = at;
        badReason = reason;
    }
};

// Whether `count` more points fit the outline and the file; a file past its limit stops reading.
bool roomFor(Reading& r, std::size_t count, int line) {
    // pointsLeft is only reduced in finish, so the outline in progress is added in here. With 7
    // left and 5 in the outline, 3 more make 8 and stop the file. The file's limit is tested
    // first: breaking both limits stops the reading instead of costing just this airspace.
    const std::size_t have = r.airspace.outline.size();
    if (have + count > r.pointsLeft) {
        r.stoppedLine = line;
        return false;
    }
    if (have + count > kMaxOutlinePoints) {
        r.fail(line, "more than " + std::to_string(kMaxOutlinePoints) + " points");
        return false;
    }
    return true;
}

void addPoint(Reading& r, const ChartPosition& p, int line) {
    std::vector<ChartPosition>& out = r.airspace.outline;
    // A point equal to the previous one would make an edge of no length. This happens when an arc
    // starts at the point just given by a DP. The comparison is exact, and a dropped point uses up
    // no room.
    if (!out.empty() && out.back().longitude == p.longitude && out.back().latitude == p.latitude) return;
    if (!roomFor(r, 1, line)) return;
    out.push_back(p);
}

const GeographicLib::Geodesic& wgs84() {
    return GeographicLib::Geodesic::WGS84();
}

// The point at the distance (metres) along the geodesic leaving the centre on the azimuth.
ChartPosition pointFrom(const ChartPosition& centre, double azimuth, double metres) {
    double latitude = 0, longitude = 0;
    // The library takes and returns latitude before longitude, the reverse of ChartPosition.
    wgs84().Direct(centre.latitude, centre.longitude, azimuth, metres, latitude, longitude);
    // In -180 (excluded) to 180, as the chart keeps longitudes.
    if (longitude <= -180.0) longitude += 360.0;
    return ChartPosition{longitude, latitude};
}

// Points along the circle around the centre on WGS 84 (each at its geodesic distance from the
// centre) from the start azimuth over `sweep` degrees (positive clockwise), the radius going
// linearly from r0 to r1 (metres); at least one point a degree. The given end points are taken as
// they are; a full turn leaves out its end, the start again.
void addArc(Reading& r, int line, const ChartPosition& centre, double startBearing, double sweep, double r0, double r1,
            const ChartPosition* exactStart, const ChartPosition* exactEnd) {
    const bool fullTurn = std::fabs(sweep) >= 360.0;
    // A sweep of 90 gives 90 steps, 90.4 gives 91, and 0.3 gives one. The small subtraction keeps
    // rounding noise, such as 90.0000000001, from adding a step; the lower bound of 1 keeps the
    // division by steps below valid.
    const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) - 1e-9)));
    // Checked before any point is computed, so a file past its limit stops at once.
    if (!roomFor(r, static_cast<std::size_t>(fullTurn ? steps : steps + 1), line)) return;
    // Both ends are included, so a partial arc has steps + 1 points, while a full turn of 360
    // steps has 360.
    for (int k = 0; k <= steps; ++k) {
        if (k == steps && fullTurn) break;
        // The file's own coordinates are used at the ends, since a computed point could differ in
        // the last digits and would then not match a neighbouring DP in addPoint.
        if (k == 0 && exactStart != nullptr) {
            addPoint(r, *exactStart, line);
            continue;
        }
        if (k == steps && exactEnd != nullptr) {
            addPoint(r, *exactEnd, line);
            continue;
        }
        // Bearing and radius move by the same fraction: from 10000 m to 10200 m, the point half
        // way lies at 10100 m.
        const double f = static_cast<double>(k) / steps;
        addPoint(r, pointFrom(centre, startBearing + sweep * f, r0 + (r1 - r0) * f), line);
    }
}

void handleVariable(Reading& r, int line, const std::string& rest) {
    const size_t eq = rest.find('=');
    if (eq == std::string::npos) return r.fail(line, "V record without \"=\"");
    // Both sides of the "=" are trimmed, so "V X = ..." reads like "V X=...".
    const std::string givenVariable = trim(rest.substr(0, eq));
    const std::string variable = convertStringToUpper(givenVariable);
    const std::string value = withoutComment(rest.substr(eq + 1));
    if (variable == "X") {
        ChartPosition centre;
        if (!readCoordinateField(value, centre)) return r.fail(line, "bad coordinate \"" + readableText(value) + "\"");
        // Stays in force for the DA, DB and DC records that follow, until another V X= or the end
        // of the airspace.
        r.centre = centre;
    } else if (variable == "D") {
        if (value == "+")
            r.clockwise = true;
        else if (value == "-")
            r.clockwise = false;
        else
            r.fail(line, "direction \"" + readableText(value) + "\" is neither + nor -");
    } else if (variable != "Z") {
        r.fail(line, "V " + readableText(givenVariable) + "= is not supported");
    }
}

void handleDA(Reading& r, int line, const std::string& rest) {
    // Must come first, as the centre is dereferenced below.
    if (!r.centre) return r.fail(line, "DA without a centre (V X=) before it");
    const std::vector<std::string> f = splitCommas(withoutComment(rest));
    double radius = 0, from = 0, to = 0;
    // The radius may carry no sign, the bearings may; they are brought into range when the sweep
    // is worked out.
    if (f.size() != 3 || !readNumberField(f[0], false, radius) || !readNumberField(f[1], true, from) ||
        !readNumberField(f[2], true, to))
        return r.fail(line, "DA needs a radius and two bearings");
    if (radius <= 0.0 || radius > kMaxRadiusNM) return r.fail(line, "DA radius out of range");
    // From 350 to 10 clockwise, the difference of -340 wraps to a sweep of 20; anticlockwise it is
    // 340 the other way, so -340.
    double sweep = r.clockwise ? Angle0to360(to - from) : -Angle0to360(from - to);
    // Equal bearings leave no sweep and are taken as the whole circle, in the direction in force.
    if (sweep == 0.0) sweep = r.clockwise ? 360.0 : -360.0;
    const double metres = radius * kMetresPerNauticalMile;
    addArc(r, line, *r.centre, from, sweep, metres, metres, nullptr, nullptr);
}

void handleDB(Reading& r, int line, const std::string& rest) {
    if (!r.centre) return r.fail(line, "DB without a centre (V X=) before it");
    const std::string text = withoutComment(rest);
    const char* p = text.data();
    const char* end = p + text.size();
    ChartPosition a, b;
    // Quotes the whole field, because a fault in either point is reported with both.
    const std::string quoted = "bad coordinate \"" + readableText(text) + "\"";
    if (!readCoordinate(p, end, a)) return r.fail(line, quoted);
    skipBlanks(p, end);
    // This comma is required, unlike the optional one readCoordinate accepts between latitude and
    // longitude.
    if (p >= end || *p != ',') return r.fail(line, "DB needs two points separated by a comma");
    ++p;
    if (!readCoordinate(p, end, b)) return r.fail(line, quoted);
    skipBlanks(p, end);
    if (p != end) return r.fail(line, quoted);
    // On the ellipsoid the arc points are placed on.
    const ChartPosition& c = *r.centre;
    double r0 = 0, r1 = 0, b0 = 0, b1 = 0, azimuthThere = 0;
    // Yields the distance and the azimuth at the centre; the azimuth at the far end is not used.
    wgs84().Inverse(c.latitude, c.longitude, a.latitude, a.longitude, r0, b0, azimuthThere);
    wgs84().Inverse(c.latitude, c.longitude, b.latitude, b.longitude, r1, b1, azimuthThere);
    // Less than a metre from the centre, a bearing has no useful meaning. The test after it allows
    // a tenth of the larger distance plus 100 m: 9260 m and 9500 m differ by 240 with 1050 allowed
    // and pass, 5000 m and 6000 m differ by 1000 with 700 allowed and fail.
    if (r0 < 1.0 || r1 < 1.0) return r.fail(line, "DB point on the centre");
    // Ends rounded to seconds lie a little off the circle; farther off, the record is wrong.
    if (std::fabs(r0 - r1) > 0.1 * std::max(r0, r1) + 100.0)
        return r.fail(line, "DB ends at different distances from the centre");
    // With bearings of 300 and 60 at the centre the sweep is 120 clockwise or -240 anticlockwise.
    const double sweep = r.clockwise ? Angle0to360(b1 - b0) : -Angle0to360(b0 - b1);
    // Going from r0 to r1 spreads the small difference over the arc, so it meets both given points
    // without a jump.
    addArc(r, line, c, b0, sweep, r0, r1, &a, &b);
}

void handleDC(Reading& r, int line, const std::string& rest) {
    if (!r.centre) return r.fail(line, "DC without a centre (V X=) before it");
    double radius = 0;
    if (!readNumberField(withoutComment(rest), false, radius)) return r.fail(line, "DC needs a radius");
    if (radius <= 0.0 || radius > kMaxRadiusNM) return r.fail(line, "DC radius out of range");
    const double metres = radius * kMetresPerNauticalMile;
    // Starts due north. The direction only decides the order in which the points run.
    addArc(r, line, *r.centre, 0.0, r.clockwise ? 360.0 : -360.0, metres, metres, nullptr, nullptr);
}

void handleLimit(Reading& r, int line, const std::string& rest, bool ceiling) {
    // Bound to the flag of the limit being read, so the check and the setting below serve both
    // records. A repeated limit is a fault; neither value is preferred.
    bool& have = ceiling ? r.haveCeiling : r.haveFloor;
    if (have) return r.fail(line, ceiling ? "a second AH" : "a second AL");
    std::string why;
    const std::optional<Limit> limit = readLimit(rest, ceiling, why);
    if (!limit) return r.fail(line, why);
    have = true;
    if (ceiling) {
        r.airspace.top = limit->feet;
        r.airspace.topReference = limit->reference;
        r.ceilingLine = line;
    } else {
        r.airspace.bottom = limit->feet;
        r.airspace.bottomReference = limit->reference;
    }
}

void finish(Reading& r, OpenAirContents& out) {
    // True for the first AC of a file and for a text without records: there is nothing to close
    // yet.
    if (!r.active) return;
    OpenAirAirspace& a = r.airspace;
    if (!r.bad()) {
        // With both limits missing only the floor is reported, since fail keeps the first reason.
        if (!r.haveFloor) r.fail(r.line, "no floor (AL)");
        if (!r.haveCeiling) r.fail(r.line, "no ceiling (AH)");
    }
    // Feet MSL and flight levels meet in the standard atmosphere (FL 100 is 10,000 ft there);
    // heights above the ground only meet each other, since the terrain is not known here.
    const bool aboveGround = a.topReference == AirspaceElement::AGL,
               floorAboveGround = a.bottomReference == AirspaceElement::AGL;
    // An unlimited top must be left out of the comparison, because its marker is negative and
    // would lie below any floor. Equal limits fail as well. A floor of 4500 ft MSL under FL 95
    // compares 4500 with 9500 and passes.
    if (!r.bad() && a.top != kUnlimited && aboveGround == floorAboveGround && a.top <= a.bottom)
        r.fail(r.ceilingLine, "the ceiling is not above the floor");
    // Settled here and not at the AC, since the AY record comes later. The type is stored as
    // given, so it is put in upper case for the lookup.
    if (!r.bad()) a.chartClass = chartClassOf(a.openAirClass, convertStringToUpper(a.type));
    std::vector<ChartPosition>& v = a.outline;
    // Done before the points are counted: a triangle written with its first point repeated keeps
    // three, while a line out and back keeps two and fails below.
    if (v.size() >= 2 && v.back().longitude == v.front().longitude && v.back().latitude == v.front().latitude)
        v.pop_back();
    if (!r.bad() && v.size() < 3) r.fail(r.line, "fewer than three points");
    // Only accepted airspaces use up the file's allowance. Read before the move below empties the
    // outline; it cannot go under zero, as roomFor kept the outline within pointsLeft.
    const std::size_t left = r.bad() ? r.pointsLeft : r.pointsLeft - v.size();
    if (r.bad())
        out.skipped.push_back(OpenAirSkipped{r.badLine, a.name, r.badReason});
    else
        out.airspaces.push_back(std::move(a));
    // Saved because the fresh Reading starts with the default limits, not those of this call. The
    // reset also clears the centre, the direction and the failure.
    const std::size_t limit = r.filePointLimit;
    r = Reading();
    r.pointsLeft = left;
    r.filePointLimit = limit;
}

}  // namespace openairtext

// Only three classes are renamed; others, the empty one included, come back unchanged.
std::string chartClassOf(const std::string& openAirClass) {
    if (openAirClass == "R") return "RA";
    if (openAirClass == "Q") return "DA";
    if (openAirClass == "P") return "PA";
    return openAirClass;
}

std::string chartClassOfType(const std::string& type) {
    // Types that map to themselves are listed too, because being found is what marks a type as
    // known; the empty result sends chartClassOf back to the AC class.
    static const std::pair<const char*, const char*> types[] = {
        {"R", "RA"},          {"RESTRICTED", "RA"}, {"Q", "DA"},     {"DANGER", "DA"}, {"P", "PA"},
        {"PROHIBITED", "PA"}, {"WARNING", "WA"},    {"ALERT", "AA"}, {"TRA", "TRA"},   {"TSA", "TSA"},
        {"RMZ", "RMZ"},       {"TMZ", "TMZ"},       {"ATZ", "ATZ"},  {"MOA", "MOA"},   {"ADIZ", "ADIZ"},
        {"CTR", "CTR"},       {"TMA", "TMA"},       {"CTA", "CTA"},  {"FIR", "FIR"},   {"UIR", "UIR"},
        {"FIS", "FIS"},       {"UTA", "UTA"},       {"OCA", "OCA"}};
    for (const auto& [word, chartClass] : types)
        if (type == word) return chartClass;
    return std::string();
}

std::string chartClassOf(const std::string& openAirClass, const std::string& type) {
    const std::string ofClass = chartClassOf(openAirClass);
    const std::string ofType = chartClassOfType(type);
    // No type, or one without a chart class, leaves the decision to the AC class.
    if (ofType.empty()) return ofClass;
    // An ICAO letter class says more than the structure it belongs to (a class D control zone
    // stays D); restrictions and mandatory zones say more than the class they lie in.
    const bool letterClass = openAirClass.size() == 1 && openAirClass[0] >= 'A' && openAirClass[0] <= 'G';
    static const char* const structures[] = {"CTR", "TMA", "CTA", "FIR", "UIR", "FIS", "UTA", "OCA"};
    // Class D with type CTR stays "D", class D with type RMZ becomes "RMZ", and a class outside A
    // to G with type TMA becomes "TMA".
    if (letterClass && std::find(std::begin(structures), std::end(structures), ofType) != std::end(structures))
        return ofClass;
    return ofType;
}

std::string describeLimit(int32_t feet, AirspaceElement::AltitudeReference reference) {
    // Tested before the reference, since the marker would otherwise be printed as a negative
    // height.
    if (feet == kUnlimited) return "UNL";
    // Comes before the test for zero, so a flight level of 0 reads "FL 0" and not "SFC". 9500 feet
    // reads "FL 95".
    if (reference == AirspaceElement::FL) return "FL " + std::to_string(feet / 100);
    if (feet == 0) return "SFC";
    return std::to_string(feet) + (reference == AirspaceElement::AGL ? " ft AGL" : " ft MSL");
}

OpenAirContents readOpenAir(const std::string& text, std::size_t maxFilePoints) {
    using namespace openairtext;
    OpenAirContents out;
    Reading r;
    // Both start at the caller's limit; finish carries them from one airspace to the next.
    r.pointsLeft = r.filePointLimit = maxFilePoints;
    size_t at = 0;
    // A byte-order mark in front of the first record.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) at = 3;
    int line = 0;
    while (at < text.size()) {
        // CR LF, LF or CR alone end a line.
        size_t next = text.find_first_of("\r\n", at);
        // The last line may have no line end.
        if (next == std::string::npos) next = text.size();
        const size_t length = next - at;
        // Blank and comment lines count too, so reported numbers match what a text editor shows.
        ++line;
        const size_t start = at;
        // CR LF is stepped over as one end, or the lines would be counted twice. After a last line
        // without an end, next equals the text size, which compare still accepts, and at moves
        // past it to end the loop.
        at = next + (text.compare(next, 2, "\r\n") == 0 ? 2 : 1);
        // Handled before the line is copied or its record word is looked at. It spoils the
        // airspace being read, or opens one if there is none, so the damage shows up in skipped.
        if (length > kMaxLineLength) {
            if (!r.active) {
                r.active = true;
                r.line = line;
            }
            r.fail(line, "a line longer than " + std::to_string(kMaxLineLength) + " characters");
            continue;
        }
        const std::string content = trim(text.substr(start, length));
        if (content.empty() || content[0] == '*') continue;
        size_t wordEnd = 0;
        while (wordEnd < content.size() && !isBlank(content[wordEnd])) ++wordEnd;
        std::string givenWord = content.substr(0, wordEnd);
        std::string word = convertStringToUpper(givenWord);
        std::string rest = content.substr(wordEnd);
        // "V X=..." may come without the blank after V.
        if (word.size() > 1 && word[0] == 'V' && word.find('=') != std::string::npos) {
            // "VX=53:05:30 N ..." is split again so that rest begins at "X=", the form
            // handleVariable gets from "V X=".
            rest = content.substr(1);
            word = "V";
            givenWord = content.substr(0, 1);
        }
        if (word == "AC") {
            // Must run before the new values are stored, because it files the previous airspace
            // and then wipes the Reading.
            finish(r, out);
            r.active = true;
            r.line = line;
            const std::string givenClass = withoutComment(rest);
            const std::string cls = convertStringToUpper(givenClass);
            r.airspace.line = line;
            r.airspace.openAirClass = cls;
            if (!isClassWord(cls)) {
                // The airspace stays open although it is bad, so its records are passed over under
                // it and its name can still be reported.
                r.fail(line, cls.empty() ? "AC without a class"
                                         : "class \"" + readableText(givenClass) + "\" not understood");
                continue;
            }
            r.airspace.chartClass = chartClassOf(cls);
            continue;
        }
        if (!r.active) {
            // Records before the first AC belong to no airspace: they are named as one left out.
            r.active = true;
            r.line = line;
            // Control goes on from here, so an AN among the stray records still names the entry.
            r.fail(line, readableText(givenWord) + " before any AC record");
        }
        // Read ahead of the test for a bad airspace, so a skipped one can be named even when the
        // fault came before its AN. The first name that is not empty stays.
        if (word == "AN") {
            if (r.airspace.name.empty()) r.airspace.name = readableText(trim(rest));
            continue;
        }
        // The rest of a bad airspace is not examined, so it gathers no more points towards the
        // limits.
        if (r.bad()) continue;
        // The extended records: kept as given (the first of each; every AA).
        std::string* kept = word == "AY"   ? &r.airspace.type
                            : word == "AI" ? &r.airspace.identifier
                            : word == "AF" ? &r.airspace.frequency
                            : word == "AG" ? &r.airspace.station
                            : word == "AX" ? &r.airspace.transponderCode
                                           : nullptr;
        if (kept != nullptr) {
            if (kept->empty()) *kept = readableText(trim(rest));
            continue;
        }
        if (word == "AA") {
            const std::string times = readableText(trim(rest));
            if (!times.empty()) r.airspace.activationTimes.push_back(times);
            continue;
        }
        if (word == "AL" || word == "AH") {
            handleLimit(r, line, rest, word == "AH");
        } else if (word == "DP") {
            ChartPosition p;
            const std::string field = withoutComment(rest);
            if (!readCoordinateField(field, p))
                r.fail(line, "bad coordinate \"" + readableText(field) + "\"");
            else
                addPoint(r, p, line);
        } else if (word == "V") {
            handleVariable(r, line, rest);
        } else if (word == "DA") {
            handleDA(r, line, rest);
        } else if (word == "DB") {
            handleDB(r, line, rest);
        } else if (word == "DC") {
            handleDC(r, line, rest);
        } else if (word == "DY") {
            r.fail(line, "DY (an airway) is not supported");
        } else if (word != "AT" && word != "SP" && word != "SB") {
            r.fail(line, "unknown record \"" + readableText(givenWord) + "\"");
        }
        // Set by roomFor while points are being added. The return below bypasses finish, so the
        // airspace in progress is dropped with the rest.
        if (r.stopped()) {
            // Damage, not airspace: nothing of the file is taken.
            out.airspaces.clear();
            out.skipped.clear();
            out.stoppedLine = r.stoppedLine;
            out.stopReason = "the file holds more than " + std::to_string(r.filePointLimit) + " points";
            return out;
        }
    }
    // The last airspace has no AC after it to close it.
    finish(r, out);
    return out;
}

}  // namespace exchange
