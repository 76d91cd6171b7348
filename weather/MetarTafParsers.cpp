/*
 * Turns single report tokens into numbers and phenomena records by matching their shape. The
 * parsers keep no state between calls; what they share is a set of small field helpers and the
 * constant word and code tables. parsePhenomena searches the tables by code and stores positions,
 * which Data::getTranslation later turns back into words. A parser tests length and fixed letters
 * first, then cuts out and checks the fields, and, parseClouds apart, writes its results last, so
 * a caller can offer one token to several parsers in turn. parseVisibility also looks at the token
 * that follows and calls itself on it.
 */
#include "weather/MetarTafParsers.h"

#include <cmath>

#include "common/StringHelpers.h"
#include "common/TextHelpers.h"

namespace {

// parsePhenomena stores position 0 for '-' and 2 for '+' as plain numbers, so "light" and "heavy"
// must keep their places.
const char* const IntensityProximity[] = {"light", "moderate", "heavy", "in vicinity", "recent"};
const char* const Descriptor[] = {"shallow",      "partial",      "patches",  "low drifting", "blowing",
                                  "shower",       "thunderstorm", "freezing", "wind shear"};
const char* const Precipitation[] = {"drizzle",     "rain", "snow",       "snow grains",          "ice crystals",
                                     "ice pellets", "hail", "small hail", "unknown precipitation"};
const char* const Obscuration[] = {"mist", "fog", "smoke", "volcanic ash", "widespread dust", "sand", "haze", "spray"};
const char* const Other[] = {"dust/sand whirls", "squalls", "funnel cloud tornado waterspout", "sandstorm",
                             "duststorm"};

// The codes of each table's entries, in table order; "" for the entries no code produces.
const char* const IntensityCodes[] = {"", "", "", "VC", "RE"};
// Parallel to Descriptor: the position found here later picks the word, so TS at 6 reads back as
// "thunderstorm". A new code needs its word at the same position.
const char* const DescriptorCodes[] = {"MI", "PR", "BC", "DR", "BL", "SH", "TS", "FZ", "WS"};
const char* const PrecipitationCodes[] = {"DZ", "RA", "SN", "SG", "IC", "PL", "GR", "GS", "UP"};
const char* const ObscurationCodes[] = {"BR", "FG", "FU", "VA", "DU", "SA", "HZ", "PY"};
const char* const OtherCodes[] = {"PO", "SQ", "FC", "SS", "DS"};

// One category's words and codes, two arrays of equal length that share their index.
struct Table {
    const char* const* words;
    const char* const* codes;
    // The bound for both arrays; a count larger than either would let the lookups read past its
    // end.
    int count;
};
// The position in this array is the Phenomena::Category value, so the rows must stay in the order
// of that enum.
const Table tables[] = {{IntensityProximity, IntensityCodes, 5},
                        {Descriptor, DescriptorCodes, 9},
                        {Precipitation, PrecipitationCodes, 9},
                        {Obscuration, ObscurationCodes, 8},
                        {Other, OtherCodes, 5}};

// Metres in one statute and one nautical mile.
constexpr double metresPerStatuteMile = 1609.34;
constexpr double metresPerNauticalMile = 1852.0;
// Far below the int limit, so the cast in toVisibility cannot overflow. 62SM (99,779 m) passes,
// 63SM (101,388 m) does not.
constexpr double maxVisibilityMetres = 100000.0;

bool isIntegerField(const std::string& text) {
    return isAnInteger(text);
}

int readInt(const std::string& text) {
    return convertStringTo<int>(text);
}

bool endsWith(const std::string& text, const std::string& end) {
    // The size test comes first because the unsigned subtraction would wrap for a token shorter
    // than the ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Two characters at pos that pass the integer shape test.
bool twoDigitField(const std::string& token, size_t pos) {
    // substr throws when pos lies beyond the end, so callers compare the token's length before
    // they call this.
    return isIntegerField(token.substr(pos, 2));
}

// Whole metres, halves away from zero; false for values that are not a visibility.
bool toVisibility(double metres, int& out) {
    // The range is tested before rounding: -0.3 is rejected rather than rounded to 0, and 100000.2
    // rather than to 100000.
    if (!std::isfinite(metres) || metres < 0.0 || metres > maxVisibilityMetres) return false;
    out = static_cast<int>(nearestWhole(metres));
    return true;
}

}  // namespace

long long nearestWhole(double value) {
    // Only NaN differs from itself; it has no nearest whole number and gives 0.
    if (!(value == value)) return 0;
    // Converting a double outside the range of long long is undefined, so large values, infinities
    // included, are clamped before the casts below.
    if (value > 9.0e18) return 9000000000000000000LL;
    if (value < -9.0e18) return -9000000000000000000LL;
    // The cast truncates towards zero, so each sign is rounded on its magnitude: 2.5 becomes 3,
    // and -2.5 becomes -(0.5 + 2.5) = -3.
    return value < 0.0 ? -static_cast<long long>(0.5 - value) : static_cast<long long>(value + 0.5);
}

const char* Phenomena::Data::getTranslation() const {
    // Both fields are plain public ints that a caller can set freely, so each is checked before it
    // is used as an index.
    if (category < 0 || category > 4) return "";
    const Table& table = tables[category];
    if (index < 0 || index >= table.count) return "";
    return table.words[index];
}

int Phenomena::wordCount(int category) {
    return category < 0 || category > 4 ? 0 : tables[category].count;
}

// Walks the token once as a small state machine and converts only after the last character.
// "M05/M07" gives -5 and -7.
bool parseTempAndDewpoint(int& temperature, int& dewpoint, const std::string& token) {
    if (token.size() < 3) return false;
    enum { Start, TempSign, TempDigits, AfterSlash, DewSign, DewDigits } state = Start;
    bool tempNegative = false, dewNegative = false;
    std::string tempDigits, dewDigits;
    for (char c : token) {
        const bool digit = c >= '0' && c <= '9';
        switch (state) {
            case Start:
                if (c == 'M') {
                    tempNegative = true;
                    state = TempSign;
                } else if (digit) {
                    tempDigits += c;
                    state = TempDigits;
                } else {
                    return false;
                }
                break;
            case TempSign:
                // An M must be followed by at least one digit, which rejects "M/05".
                if (!digit) return false;
                tempDigits += c;
                state = TempDigits;
                break;
            case TempDigits:
                if (c == '/')
                    state = AfterSlash;
                else if (digit)
                    tempDigits += c;
                else
                    return false;
                break;
            case AfterSlash:
                if (c == 'M') {
                    dewNegative = true;
                    state = DewSign;
                } else if (digit) {
                    dewDigits += c;
                    state = DewDigits;
                } else {
                    return false;
                }
                break;
            case DewSign:
            case DewDigits:
                // No slash or second M may follow here, so "12/10/" fails.
                if (!digit) return false;
                dewDigits += c;
                state = DewDigits;
                break;
        }
    }
    // The token must end inside the dewpoint's digits: "12/" stops in AfterSlash and "12/M" in
    // DewSign, and both are rejected.
    if (state != DewDigits) return false;
    temperature = readInt(tempDigits) * (tempNegative ? -1 : 1);
    dewpoint = readInt(dewDigits) * (dewNegative ? -1 : 1);
    return true;
}

bool parseVariableWind(int& from, int& to, const std::string& token) {
    // The fixed length makes both fields exactly three characters, so the substr calls stay in
    // range.
    if (token.size() != 7 || token[3] != 'V') return false;
    const std::string first = token.substr(0, 3), second = token.substr(4, 3);
    if (!isIntegerField(first) || !isIntegerField(second)) return false;
    from = readInt(first);
    to = readInt(second);
    return true;
}

// Strips the unit, then splits the rest into direction, speed and optional gust. "27015G25KT"
// gives 270, 15 and 25. gust keeps the caller's value when the group has none, so callers should
// preset it.
bool parseWind(int& direction, double& speed, double& gust, const std::string& token) {
    if (token.size() <= 6) return false;
    double factor;
    std::string body;
    if (endsWith(token, "KT")) {
        factor = 1.0;
        body = token.substr(0, token.size() - 2);
    } else if (endsWith(token, "MPS")) {
        // One knot is 0.514444444 m/s, so "18010MPS" gives about 19.44 knots.
        factor = 1.0 / 0.514444444;
        body = token.substr(0, token.size() - 3);
    } else {
        return false;
    }
    if (body.size() < 5) return false;
    const std::string dir = body.substr(0, 3);
    const bool variable = dir == "VRB";
    if (!variable && !isIntegerField(dir)) return false;
    // Speed and gust have two digits, three for 100 knots and more.
    const std::string rest = body.substr(3);
    // Without a G, find returns npos and the substr below takes the whole rest as the speed.
    const size_t g = rest.find('G');
    const std::string speedField = rest.substr(0, g);
    if (speedField.size() < 2 || speedField.size() > 3 || !isIntegerField(speedField)) return false;
    bool hasGust = false;
    double gustValue = 0.0;
    if (g != std::string::npos) {
        const std::string gustField = rest.substr(g + 1);
        if (gustField.size() < 2 || gustField.size() > 3 || !isIntegerField(gustField)) return false;
        hasGust = true;
        gustValue = readInt(gustField) * factor;
    }
    // Nothing is written before this point, because a bad gust or speed field must leave all three
    // outputs untouched.
    if (hasGust) gust = gustValue;
    speed = readInt(speedField) * factor;
    direction = variable ? -1 : readInt(dir);
    return true;
}

bool parseClouds(Ceiling::Type& cover, int& height, bool& cumulonimbus, const std::string& token) {
    // Cleared before any return, so a flag from an earlier layer cannot carry over.
    cumulonimbus = false;
    if (token == "SKC" || token == "NSC" || token == "NCD" || token == "CLR") {
        cover = Ceiling::SKY_CLEAR;
        height = -1;
        return true;
    }
    // The shortest layer is six characters, such as "FEW020"; this also guarantees the three
    // height characters read below.
    if (token.size() <= 5) return false;
    cover = Ceiling::INVALID;
    static const char* const words[] = {"FEW", "SCT", "BKN", "OVC"};
    // The word's position plus one is its Ceiling::Type value, so the words must stay in the order
    // of that enum. The loop stops at the first match.
    for (int i = 0; i < 4 && cover == Ceiling::INVALID; ++i)
        if (isStringPrefixEqual(token, std::string(words[i]))) cover = static_cast<Ceiling::Type>(i + 1);
    if (cover == Ceiling::INVALID) return false;
    const std::string field = token.substr(3, 3);
    if (!isIntegerField(field)) return false;
    // Only a suffix at the very end counts: "BKN025CB" gives BROKEN, 2500 feet and true.
    cumulonimbus = endsWith(token, "CB");
    height = readInt(field) * 100;
    return true;
}

bool parseVerticalVisibility(int& height, const std::string& token) {
    if (token.size() != 5 || token.compare(0, 2, "VV") != 0) return false;
    const std::string field = token.substr(2);
    if (field == "///") {
        height = -1;
        return true;
    }
    // Checked digit by digit, so a sign is refused: "VV-10" fails while "VV002" gives 200 feet.
    for (char c : field)
        if (c < '0' || c > '9') return false;
    height = readInt(field) * 100;
    return true;
}

bool parseVisibility(int& visibility, const std::string& token, const std::string& following) {
    // The first visibility wins. It also keeps the "1/2SM" of "1 1/2SM" from being read again when
    // the caller passes the same variable for the next token.
    if (visibility >= 0) return false;
    // "9999NDV": metres, whatever follows.
    if (token.size() > 3 && endsWith(token, "NDV")) {
        const std::string number = token.substr(0, token.size() - 3);
        int metres;
        if (!isADouble(number) || !toVisibility(convertStringTo<double>(number), metres)) return false;
        visibility = metres;
        return true;
    }
    if (isADouble(token)) {
        // Ends the recursion: the inner call passes an empty following token, which must not start
        // another round.
        if (token.empty()) return false;
        const std::string unit = following.size() >= 2 ? following.substr(following.size() - 2) : std::string();
        // Negative, so that the inner call gets past its own guard.
        int scratch = -1;
        // The inner call has already converted the fraction to metres; only this token's number
        // still needs the unit. "1 1/2SM" gives 1609 + 805 = 2414.
        const bool inner = parseVisibility(scratch, following, std::string());
        double value = convertStringTo<double>(token);
        int metres;
        if (inner) {
            if (unit == "SM")
                value *= metresPerStatuteMile;
            else if (unit == "NM")
                value *= metresPerNauticalMile;
            // Checked twice: the first test covers this number alone, the second the sum, which
            // can pass the limit even when both parts are within it.
            if (!toVisibility(value, metres) || !toVisibility(static_cast<double>(metres) + scratch, metres))
                return false;
        } else if (!toVisibility(value, metres)) {
            return false;
        }
        visibility = metres;
        return true;
    }
    if (token.size() < 3) return false;
    std::string number = token.substr(0, token.size() - 2);
    const std::string unit = token.substr(token.size() - 2);
    // The prefix is dropped and only the number counts, so "P6SM" gives 9656 and "M1/4SM" gives
    // 402.
    if (!number.empty() && (number[0] == 'P' || number[0] == 'M')) number.erase(0, 1);
    if (number.empty()) return false;
    double factor;
    if (unit == "SM")
        factor = metresPerStatuteMile;
    else if (unit == "NM")
        factor = metresPerNauticalMile;
    else
        return false;
    double value;
    if (isADouble(number)) {
        value = convertStringTo<double>(number) * factor;
    } else {
        // Not a plain number, so it must be a fraction with a whole number on both sides of the
        // slash.
        const size_t slash = number.find('/');
        if (slash == std::string::npos) return false;
        const std::string numerator = number.substr(0, slash), denominator = number.substr(slash + 1);
        if (numerator.empty() || denominator.empty() || !isIntegerField(numerator) || !isIntegerField(denominator))
            return false;
        const double d = convertStringTo<double>(denominator);
        // Tested before the division, which would otherwise give an infinity or NaN.
        if (d == 0.0) return false;
        value = convertStringTo<double>(numerator) / d * factor;
    }
    int metres;
    if (!toVisibility(value, metres)) return false;
    visibility = metres;
    return true;
}

bool parseAltimeterSetting(double& setting, const std::string& token) {
    if (token.size() < 2 || (token[0] != 'Q' && token[0] != 'A')) return false;
    const std::string rest = token.substr(1);
    // Turns away words that merely start with the letter, such as "AUTO".
    if (!isIntegerField(rest)) return false;
    const int value = readInt(rest);
    // Inches of mercury become hectopascals: A2992 is 29.92 inches, about 1013.21. Q values are
    // taken as they are.
    setting = token[0] == 'Q' ? static_cast<double>(value) : value * 0.01 * 33.86383613011467;
    return true;
}

bool parseValidity(int& fromDay, int& fromHour, int& toDay, int& toHour, const std::string& token) {
    if (token.size() == 6 && isIntegerField(token)) {
        // The short form names one day, so both days get it: "120618" is day 12, from hour 6 to
        // hour 18.
        fromDay = toDay = readInt(token.substr(0, 2));
        fromHour = readInt(token.substr(2, 2));
        toHour = readInt(token.substr(4, 2));
        return true;
    }
    if (token.size() == 9 && token[4] == '/' && twoDigitField(token, 0) && twoDigitField(token, 2) &&
        twoDigitField(token, 5) && twoDigitField(token, 7)) {
        fromDay = readInt(token.substr(0, 2));
        fromHour = readInt(token.substr(2, 2));
        toDay = readInt(token.substr(5, 2));
        toHour = readInt(token.substr(7, 2));
        return true;
    }
    return false;
}

bool parseFM(int& day, int& hour, int& minute, const std::string& token) {
    // The length test stands first, so the || chain stops before twoDigitField can cut beyond a
    // short token.
    if (token.size() != 8 || !isStringPrefixEqual(token, std::string("FM")) || !twoDigitField(token, 2) ||
        !twoDigitField(token, 4) || !twoDigitField(token, 6))
        return false;
    day = readInt(token.substr(2, 2));
    hour = readInt(token.substr(4, 2));
    minute = readInt(token.substr(6, 2));
    return true;
}

bool parseProbability(int& percent, const std::string& token) {
    if (!isStringPrefixEqual(token, std::string("PROB"))) return false;
    // The prefix match guarantees four characters, so this cannot throw; it may be empty.
    const std::string rest = token.substr(4);
    if (!isIntegerField(rest)) return false;
    percent = readInt(rest);
    return true;
}

bool parseIssueTime(int& day, int& hour, int& minute, const std::string& token) {
    if (token.size() != 7 || token[6] != 'Z' || !twoDigitField(token, 0) || !twoDigitField(token, 2) ||
        !twoDigitField(token, 4))
        return false;
    day = readInt(token.substr(0, 2));
    hour = readInt(token.substr(2, 2));
    minute = readInt(token.substr(4, 2));
    return true;
}

// Reads left to right, a sign as one element and letters in pairs. "+TSRA" gives {2, 0}, {6, 1}
// and {1, 2}: heavy, thunderstorm, rain.
bool parsePhenomena(std::list<Phenomena::Data>& list, const std::string& token) {
    if (token.empty()) return false;
    // Elements collect here first, so a token that fails halfway adds nothing to the caller's
    // list.
    std::list<Phenomena::Data> pending;
    char first = 0;
    bool halfRead = false;
    for (char c : token) {
        if (c == '+' || c == '-') {
            // A sign may stand before or between codes but not split one, so "R+A" fails.
            if (halfRead) return false;
            pending.push_back(Phenomena::Data{c == '+' ? 2 : 0, 0});
        } else if (!halfRead) {
            first = c;
            halfRead = true;
        } else {
            halfRead = false;
            const char pair[3] = {first, c, 0};
            bool found = false;
            // The comparison is by text with a two-character pair, so the "" entries never match.
            // No code occurs in two tables, so the search order does not affect the result.
            for (int category = 0; category < 5 && !found; ++category)
                for (int index = 0; index < tables[category].count && !found; ++index)
                    if (std::string(tables[category].codes[index]) == pair) {
                        pending.push_back(Phenomena::Data{index, category});
                        found = true;
                    }
            if (!found) return false;
        }
    }
    // A leftover letter, as in "TSR", means the token is no sequence of codes.
    if (halfRead || pending.empty()) return false;
    // Moves the nodes without copying and keeps what earlier tokens appended.
    list.splice(list.end(), pending);
    return true;
}
