/*
 * Splits the text of a weather report into lines of tokens, one line for each change group, and
 * words those lines in English for two output formats. splitReportText yields nested lists in the
 * form the AMetarTafBase constructors take; these trim the tokens once, and the const methods then
 * only read them. calcAMLTranslation and calcHTITranslation put their own markup around each line
 * and share translateLine for the sentences, passing it the separator their format needs. The
 * station identifier travels between these steps as a pointer into the stored lists, not as a
 * copy.
 */
#include "weather/ReportText.h"
#include "weather/AMetarTafBase.h"

#include <cctype>
#include <sstream>

#include "common/TextHelpers.h"
#include "weather/MetarTafParsers.h"

// Indexed by Ceiling::Type in translateLine, so the order of the words must follow the values of
// that enumeration.
const std::string ceilingTranslation[5] = {"sky clear", "few", "scattered", "broken", "overcast"};
// Cut from both ends of a token by cleanTokens; inside a token they stay. splitReportText already
// splits at spaces and tabs, but the constructors accept lists from any caller.
const char uglyChars[5] = {' ', '=', '\t', '_', ';'};

namespace {

bool isUgly(char c) {
    for (char u : uglyChars)
        if (c == u) return true;
    return false;
}

// PROB and a number: the probability of the change group it opens.
bool isProbabilityGroup(const std::string& token) {
    // At least one digit must follow: "PROB40" passes, a bare "PROB" does not.
    if (token.size() <= 4 || token.compare(0, 4, "PROB") != 0) return false;
    for (size_t i = 4; i < token.size(); ++i)
        if (token[i] < '0' || token[i] > '9') return false;
    return true;
}

// Four characters, a capital letter first, then capitals or digits. The casts matter where char is
// signed: the ctype functions are undefined for negative values other than EOF.
bool isStationIdentifier(const std::string& token) {
    if (token.size() != 4 || !std::isupper(static_cast<unsigned char>(token[0]))) return false;
    for (char c : token)
        if (!std::isupper(static_cast<unsigned char>(c)) && !std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Writes the sentences of one line, each followed by end; station is the report's station
// identifier token (or nullptr), which writes nothing.
void translateLine(std::ostream& out, const std::list<std::string>& line, const std::string& end,
                   const std::string* station) {
    // These live as long as the line, not the token: whatever a parser leaves unwritten still
    // holds the value of an earlier token. The temperatures start at -9999 because -1 is a real
    // temperature.
    int windDirection = -1, varFrom = -1, varTo = -1;
    double windSpeed = -1.0, gust = -1.0;
    int fromDay = -1, fromHour = -1, toDay = -1, toHour = -1;
    int fmDay = -1, fmHour = -1, fmMinute = -1, percent = -1;
    int issueDay = -1, issueHour = -1, issueMinute = -1, visibility = -1;
    int temperature = -9999, dewpoint = -9999;
    Ceiling::Type cover = Ceiling::INVALID;
    int height = -1;
    bool cumulonimbus = false;
    double pressure = -1.0;
    std::list<Phenomena::Data> phenomena;

    for (auto it = line.begin(); it != line.end(); ++it) {
        const std::string& token = *it;
        // The remarks have a syntax of their own ("PK WND 20032/25" is a peak wind, not a
        // temperature of 20032 degrees): they stay in the report's text, untranslated.
        if (token == "RMK") break;
        // Compares addresses, not text: only the identifier itself is skipped, and a later token
        // with the same letters is still parsed. The pointer must therefore come from the same
        // lists as the line; one into a copy would never match.
        if (&token == station) continue;
        // Cleared for each token, so that a wind group without gusts cannot show those of an
        // earlier group on the line.
        gust = -1.0;
        int verticalVisibility = -1;
        // The first parser that accepts a token decides its sentence and the rest are not asked,
        // so moving a branch can change the meaning of tokens that fit two patterns.
        if (parseValidity(fromDay, fromHour, toDay, toHour, token)) {
            if (toDay == fromDay)
                out << "Valid from " << fromHour << " to " << toHour << " UTC at day " << fromDay << " of this month";
            else
                out << "Valid from " << fromHour << " UTC of day " << fromDay << " to " << toHour << " UTC of day "
                    << toDay << " of this month";
        } else if (parseFM(fmDay, fmHour, fmMinute, token)) {
            out << "Valid from " << fmHour << ":" << reporttext::twoDigits(fmMinute) << " UTC of day " << fmDay
                << " of this month";
        } else if (parseWind(windDirection, windSpeed, gust, token)) {
            // A direction of -1 is worded as variable wind.
            if (windDirection == -1)
                out << "Wind variable";
            else
                out << "Wind from " << windDirection << reporttext::degree;
            // Knots to metres per second, then to km/h: 10 kt gives 18.52, shown as 19km/h.
            out << " at " << nearestWhole(windSpeed) << "kt (" << nearestWhole(windSpeed * 0.514444444 * 3.6)
                << "km/h)";
            if (gust >= 0.0)
                out << " gusts: " << nearestWhole(gust) << "kt (" << nearestWhole(gust * 0.514444444 * 3.6) << "km/h)";
        } else if (parseVariableWind(varFrom, varTo, token)) {
            out << "Wind variable from " << varFrom << reporttext::degree << " to " << varTo << reporttext::degree;
        } else if (parseClouds(cover, height, cumulonimbus, token)) {
            // The cloud type after the height: "SCT035CB", "BKN020TCU".
            const bool towering = token.size() > 6 && token.compare(token.size() - 3, 3, "TCU") == 0;
            if (cover == Ceiling::SKY_CLEAR)
                out << "No significant clouds";
            else
                out << (cumulonimbus ? "Cumulonimbus clouds "
                        : towering   ? "Towering cumulus clouds "
                                     : "Clouds ")
                    << ceilingTranslation[cover] << " at " << height << "feet (" << nearestWhole(height * 0.3048)
                    << "m) AGL";
        } else if (parseVerticalVisibility(verticalVisibility, token)) {
            if (verticalVisibility < 0)
                out << "Vertical visibility unknown";
            else
                out << "Vertical visibility " << verticalVisibility << " feet";
        } else if (token == "CAVOK") {
            out << "Clouds and visibility ok";
        } else if (token == "TEMPO") {
            out << "Temporary weather changes:";
        } else if (token == "INTER") {
            out << "Intermittent weather changes:";
        } else if (token == "BECMG") {
            out << "Becoming:";
        } else if (token == "NOSIG") {
            out << "No significant changes expected in the following 2 hours.";
        } else if (token == "NSW") {
            out << "No significant weather";
        } else if (token == "TCU") {
            out << "Towering cumulus clouds";
        } else if (token == "CB") {
            out << "Cumulonimbus clouds";
        } else if (parseProbability(percent, token)) {
            out << percent << "% probability:";
        } else if (parseTempAndDewpoint(temperature, dewpoint, token)) {
            out << "Temperature: " << temperature << " " << reporttext::degree << "C (" << nearestWhole(temperature * 1.8 + 32)
                << " " << reporttext::degree << "F) Dewpoint: " << dewpoint << " " << reporttext::degree << "C ("
                << nearestWhole(dewpoint * 1.8 + 32) << " " << reporttext::degree << "F)";
        } else if (parseAltimeterSetting(pressure, token)) {
            // The pressure is held in millibars and converted for the second figure: 1013 gives
            // 29.91.
            out << "QNH/Altimeter Setting: " << nearestWhole(pressure) << "mBar "
                << roundToString<char>(pressure * 0.029530027140389832, 2) << "Hg";
        } else if (parseIssueTime(issueDay, issueHour, issueMinute, token)) {
            out << "Issue time: " << reporttext::twoDigits(issueHour) << ":" << reporttext::twoDigits(issueMinute) << " of day " << issueDay
                << " of this month";
        } else if (parsePhenomena(phenomena, token)) {
            bool first = true;
            for (const Phenomena::Data& entry : phenomena) {
                if (!first) out << ' ';
                out << entry.getTranslation();
                first = false;
            }
            // The list outlives the token, so entries left in it could be repeated with the next
            // weather group of the line.
            phenomena.clear();
        } else if (std::next(it) != line.end() && parseVisibility(visibility, token, *std::next(it))) {
            // "M1/4SM": less than the value read.
            out << "Visibility " << (token[0] == 'M' ? "less than " : "") << roundToString<char>(visibility / 1852.0, 2)
                << "NM (" << roundToString<char>(visibility / 1000.0, 1) << "km)";
        } else {
            // An unknown token writes nothing, and skipping the separator below avoids an empty
            // sentence for it.
            continue;
        }
        out << end;
    }
}

std::string joinLine(const std::list<std::string>& line) {
    std::string text;
    bool first = true;
    for (const std::string& token : line) {
        if (!first) text += ' ';
        text += token;
        first = false;
    }
    return text;
}

std::string withoutAngles(const std::string& text) {
    return replaceString(replaceString(text, std::string("<"), std::string(" ")), std::string(">"), std::string(" "));
}

// The doubled backslashes put a backslash and a letter into the output. "\\n" here is thus two
// characters, unlike the real line break that calcHTITranslation writes inside the quoted text.
const char* const htiTextStart = "\\T\"";
const char* const htiTextEnd = "\"\\n";
const char* const htiStyleStart = "\\ \\S0\\128\\196\\255\\0\\";
const char* const htiCommandEnd = "\\n";
const char* const htiLineSeparator = "\\";

}  // namespace

// Judges a token on its own. That a TEMPO right after "PROB40" stays on the same line is decided
// by splitReportText, which knows the token before.
bool indicatesNewLine(const std::string& token) {
    if (token.size() >= 2 && token[0] == 'F' && token[1] == 'M') return true;
    return token == "BECMG" || token == "TEMPO" || token == "INTER" || isProbabilityGroup(token);
}

// Only the first word after the report type and its amendment marks is considered: "METAR COR
// LSZH" leads to LSZH, while a word of another form there ends the search with nullptr. The result
// points into the given lists and must not outlive them.
const std::string* stationToken(const std::list<std::list<std::string>>& lines) {
    if (lines.empty()) return nullptr;
    for (const std::string& token : lines.front()) {
        if (token == "METAR" || token == "SPECI" || token == "TAF" || token == "AMD" || token == "COR") continue;
        return isStationIdentifier(token) ? &token : nullptr;
    }
    return nullptr;
}

std::list<std::list<std::string>> splitReportText(const std::string& text) {
    // Starts with one empty line, so that lines.back() is valid from the first token on.
    std::list<std::list<std::string>> lines(1);
    std::string token;
    auto endToken = [&] {
        if (token.empty()) return;
        // "PROB40 TEMPO ..." is one change group: the probability opened its line.
        const bool afterProbability = !lines.back().empty() && isProbabilityGroup(lines.back().back());
        // For "PROB40 TEMPO 1214/1216", PROB40 opens a line and TEMPO joins it, as the last token
        // there is a probability. An FM group or another PROB group opens its own line even then.
        if (indicatesNewLine(token) &&
            !(afterProbability && (token == "TEMPO" || token == "BECMG" || token == "INTER")))
            lines.emplace_back();
        lines.back().push_back(token);
        token.clear();
    };
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            endToken();
        else
            token += c;
    }
    // The last token has no separator behind it and would be lost without this call. Text that is
    // empty or only white space leaves the first line empty, and the result is then an empty list.
    endToken();
    if (lines.back().empty()) lines.pop_back();
    return lines;
}

// Both constructors trim the tokens, so the other methods can compare them exactly; this one
// copies the lists, the other takes them over.
AMetarTafBase::AMetarTafBase(const std::list<std::list<std::string>>& source) : lines(source) {
    cleanTokens();
}

AMetarTafBase::AMetarTafBase(std::list<std::list<std::string>>&& source) : lines(std::move(source)) {
    cleanTokens();
}

void AMetarTafBase::cleanTokens() {
    // In place: most tokens have nothing to cut, and a copy of each costs the intake dearly.
    for (std::list<std::string>& line : lines)
        for (std::string& token : line) {
            // "Q1013=" becomes "Q1013". A token made up only of such characters stays in its line
            // as an empty string.
            size_t end = token.size();
            while (end > 0 && isUgly(token[end - 1])) --end;
            token.erase(end);
            size_t begin = 0;
            while (begin < token.size() && isUgly(token[begin])) ++begin;
            token.erase(0, begin);
        }
}

// Unlike stationToken, this does not test the form of the word it finds. Empty when there is none.
std::string AMetarTafBase::getIdentifier() const {
    if (lines.empty()) return std::string();
    for (const std::string& token : lines.front())
        if (token != "TAF" && token != "AMD" && token != "COR") return token;
    return std::string();
}

std::string AMetarTafBase::tokenToString() const {
    std::string text;
    bool first = true;
    for (const std::list<std::string>& line : lines) {
        if (!first) text += '\n';
        text += joinLine(line);
        first = false;
    }
    return text;
}

// textAttributes goes directly behind the element name, so a non-empty value must begin with a
// space. It applies to the report's own lines, not to the raw form or the translated sentences.
std::string AMetarTafBase::calcAMLTranslation(const std::string& textAttributes, bool raw) const {
    std::ostringstream out;
    if (raw) {
        // The angle brackets are replaced before the line breaks become tags; the other way round,
        // the new tags would lose theirs.
        out << "<text>"
            << replaceString(withoutAngles(tokenToString()), std::string("\n"), std::string("</text><text>"))
            << "</text>";
        return out.str();
    }
    const std::string* station = stationToken(lines);
    for (const std::list<std::string>& line : lines) {
        out << "<text" << textAttributes << ">";
        bool first = true;
        for (const std::string& token : line) {
            if (!first) out << ' ';
            out << withoutAngles(token);
            first = false;
        }
        out << "</text><text>";
        // Each sentence closes its text element and opens the next, so the closing tag below ends
        // an empty element after the last sentence.
        translateLine(out, line, "</text><text>", station);
        out << "</text>";
    }
    return out.str();
}

std::string AMetarTafBase::calcHTITranslation(bool raw) const {
    std::ostringstream out;
    if (raw) {
        out << htiTextStart << tokenToString() << '\n' << htiTextEnd;
        return out.str();
    }
    // Taken from the member itself, since translateLine recognises the token by its address in
    // these lists.
    const std::string* station = stationToken(lines);
    bool first = true;
    for (const std::list<std::string>& line : lines) {
        // The separator stands only between lines, none before the first or after the last.
        if (!first) out << htiLineSeparator;
        out << htiTextStart << joinLine(line) << htiTextEnd << htiStyleStart << htiTextStart;
        translateLine(out, line, "\n", station);
        out << htiTextEnd << htiCommandEnd;
        first = false;
    }
    return out.str();
}
