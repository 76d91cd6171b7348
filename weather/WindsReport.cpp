/*
 * Decodes one station's winds aloft product and renders it as text in two output formats. The
 * constructor does all the parsing: it checks the header, pairs each altitude with its group,
 * fills windVectors and rebuilds the raw text in reportText. Both translation methods only read
 * that result, returning an empty string when valid is false and otherwise either the raw text or
 * a heading with one decoded line per altitude. Code that reads windVectors directly must check
 * valid first, since a product with a bad group still leaves entries there.
 */
#include "weather/ReportText.h"
#include "weather/WindsReport.h"

#include <iostream>
#include <sstream>
#include <vector>

#include "common/StringHelpers.h"
#include "common/TextHelpers.h"
#include "weather/MetarTafParsers.h"

namespace {

}  // namespace

WindsReport::WindsReport(const std::list<std::string>& tokenList) {
    const std::vector<std::string> t(tokenList.begin(), tokenList.end());
    const size_t N = t.size();
    std::ostringstream buffer;
    auto token = [&](size_t i) { return i < N ? t[i] : std::string(); };
    // Four header tokens are the minimum. It also keeps N - 4 below from wrapping, as N is
    // unsigned.
    valid = N >= 4;
    if (!valid) {
        // Too short for a product: no header to read.
    } else {
        buffer << t[0] << ' ' << t[1] << ' ' << t[2] << ' ';
        valid = parseIssueTime(issueDay, issueHour, issueMinute, t[2]);
        if (!valid) {
            std::cerr << "Time parse error: " << t[2] << "\n";
        } else {
            buffer << t[3] << '\n';
            if (t[3] != "FT") {
                valid = false;
                std::cerr << "FT expected instead read: " << t[3] << "\n";
            } else if ((N - 4) % 2 != 0) {
                valid = false;
                std::cerr << "Even number of altitudes / winds expected, read: " << (N - 4) << "\n";
            } else {
                // The altitudes come first, then their groups in the same order: with 10 tokens n
                // is 3, and t[4] belongs to t[7].
                const size_t n = (N - 4) / 2;
                for (size_t i = 0; i < n; ++i) {
                    const std::string& a = t[4 + i];
                    const std::string& g = t[4 + n + i];
                    // An altitude listed twice keeps its last group.
                    WindVector& entry = windVectors[convertStringTo<int>(a)];
                    int direction = 0, speed = 0, temperature = -125;
                    bool bad = false;
                    const size_t L = g.size();
                    // Tested before the cuts below, since substr throws on a group shorter than
                    // its start position.
                    if (L <= 3) {
                        bad = true;
                    } else {
                        const int dd = convertStringTo<int>(g.substr(0, 2));
                        const int ff = convertStringTo<int>(g.substr(2, 2));
                        // Codes above 90, such as 99 in "9900", carry no direction; the group may
                        // still hold a temperature.
                        if (dd > 90) {
                            direction = -1000;
                            speed = 0;
                        } else if (dd >= 41) {
                            // For 100 knots and more the direction code is raised by 50 and the
                            // speed lowered by 100: "731960" is 230 degrees, 119 knots, -60
                            // degrees Celsius.
                            direction = 10 * dd - 500;
                            speed = ff + 100;
                        } else {
                            direction = 10 * dd;
                            speed = ff;
                        }
                        // The length tells the temperature's form: seven characters have a sign
                        // ("2725+03" is 3), six have none and mean below zero, four have no
                        // temperature.
                        if (L == 7)
                            temperature = (g[4] == '-' ? -1 : 1) * convertStringTo<int>(g.substr(5, 2));
                        else if (L == 6)
                            temperature = -convertStringTo<int>(g.substr(4, 2));
                        else if (L != 4)
                            bad = true;
                    }
                    if (bad) {
                        // The loop goes on after a bad group, so every one of them is reported.
                        valid = false;
                        std::cerr << "Bad token size: " << L << " of " << g << "\n";
                    }
                    // Two-digit fields keep the values inside the narrow types: speed reaches 199
                    // at most and temperature stays within -99 to 99 or is -125.
                    entry.direction = static_cast<int16_t>(direction);
                    entry.temperature = static_cast<int8_t>(temperature);
                    entry.speed = static_cast<uint8_t>(speed);
                    buffer << a << ' ';
                }
                buffer << '\n';
                for (size_t i = 0; i < n; ++i) buffer << t[4 + n + i] << ' ';
            }
        }
    }
    if (valid) {
        reportText = buffer.str();
    } else {
        // The buffer may have stopped partway, so the message is rebuilt from all the tokens.
        reportText.clear();
        for (size_t i = 0; i < N; ++i) reportText += token(i) + ' ';
        std::cerr << "Format error in WINDS: " << reportText << "\n";
    }
}

std::string WindsReport::heading() const {
    return "Wind direction, speed, temperature (from day " + std::to_string(issueDay) + " at " + reporttext::twoDigits(issueHour) +
           ":" + reporttext::twoDigits(issueMinute) + "):";
}

std::string WindsReport::decodedLine(int altitude, const WindVector& wind) const {
    std::string line = std::to_string(altitude) + "ft: ";
    if (wind.direction != -1000) {
        // Adding 0.5 before the cast rounds to nearest, as speed is never negative: 25 knots are
        // 46.3, shown as 46.
        const int kmh = static_cast<int>(wind.speed * 1852.0 / 1000.0 + 0.5);
        // to_string promotes the 8-bit fields to int, so they print as numbers and not as
        // characters.
        line += std::to_string(wind.direction) + reporttext::degree + ", " + std::to_string(wind.speed) + "kts (" +
                std::to_string(kmh) + "km/h)";
        if (wind.temperature != -125) line += ", " + std::to_string(wind.temperature) + reporttext::degree + "C";
    } else if (wind.temperature != -125) {
        line += std::to_string(wind.temperature) + reporttext::degree + "C";
    }
    return line;
}

std::string WindsReport::calcHTITranslation(bool raw) const {
    if (!valid) return std::string();
    // The backslashes are escaped: the text starts with \T and a quote, and ends with a quote and
    // the two characters \n, not a line break.
    std::string text = "\\T\"";
    if (raw) {
        text += reportText + "\n\"\\n";
    } else {
        text += heading() + "\n";
        for (const auto& [altitude, wind] : windVectors) text += decodedLine(altitude, wind) + "\n";
        text += "\"\\n";
    }
    std::cout << text << "\n";
    return text;
}

std::string WindsReport::calcAMLTranslation(const std::string&, bool raw) const {
    if (!valid) return std::string();
    if (raw) {
        // Angle brackets go first; replacing them after the line breaks would destroy the tags
        // inserted for those.
        std::string text = replaceString(reportText, std::string("<"), std::string(" "));
        text = replaceString(text, std::string(">"), std::string(" "));
        text = replaceString(text, std::string("\n"), std::string("</text><text>"));
        return "<text>" + text + "</text>";
    }
    std::string aml = "<text>" + heading() + "</text>";
    // The map iterates in ascending altitude, whatever order the product used.
    for (const auto& [altitude, wind] : windVectors) aml += "<text>" + decodedLine(altitude, wind) + "</text>";
    return aml;
}
