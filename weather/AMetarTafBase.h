#pragma once
// A METAR or TAF held as lines of tokens. Nothing is parsed when a report is stored: its
// identifier, text, translations and sky condition are derived from the tokens when asked.
#include <list>
#include <string>

#include "weather/IChartElementReport.h"

// The five cover words indexed by Ceiling::Type 0..4 ("sky clear" .. "overcast").
extern const std::string ceilingTranslation[5];
// Trimmed from both ends of every token: space, "=", TAB, "_", ";".
extern const char uglyChars[5];

// True when the token begins a new line of a report, a change group of its own:
// "FM..." (two characters or more), "BECMG", "TEMPO", "INTER" or a probability group "PROBnn"
// (case-sensitive).
bool indicatesNewLine(const std::string& token);

// A report text cut into lines as both intakes cut it: tokens split at space, TAB, LF and CR, a
// new line before every token that indicatesNewLine, except a BECMG, TEMPO or INTER right after
// a probability group ("PROB40 TEMPO" is one group); a trailing empty line removed (only the
// last: a text beginning with a line-starting token keeps an empty first line).
std::list<std::list<std::string>> splitReportText(const std::string& text);

// The token of a report's lines that names its station: in the first line, the first token after
// the report-type words (METAR, SPECI, TAF, AMD, COR), when it has the form of a station
// identifier (four letters or digits, a letter first). It is never read as a weather group: the
// letters of WSSS or VAPO are no weather codes. nullptr when the report has none.
const std::string* stationToken(const std::list<std::list<std::string>>& lines);

class AMetarTafBase : public IChartElementReport {
public:
    // Keeps the lines with every token cleaned of uglyChars at both ends.
    explicit AMetarTafBase(const std::list<std::list<std::string>>& lines);
    explicit AMetarTafBase(std::list<std::list<std::string>>&& lines);
    ~AMetarTafBase() override = default;

    std::string calcHTITranslation(bool raw) const override;
    std::string calcAMLTranslation(const std::string& textAttributes, bool raw) const override;

    // The first token of the first line that is not "TAF", "AMD" or "COR"; empty when none.
    std::string getIdentifier() const;
    // Tokens joined by a space, lines by LF.
    std::string tokenToString() const;

    std::list<std::list<std::string>> lines;

protected:
    // Copies the lines as they stand (already cleaned).
    AMetarTafBase(const AMetarTafBase&) = default;

private:
    void cleanTokens();
};
