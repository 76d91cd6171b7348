#include "weather/Metar.h"

namespace {

// The tokens of every line, separated by blanks, lines by line breaks.
std::string joinedLines(const std::list<std::list<std::string>>& lines, const char* lineBreak) {
    std::string text;
    for (const std::list<std::string>& line : lines) {
        if (!text.empty()) text += lineBreak;
        bool first = true;
        for (const std::string& token : line) {
            if (!first) text += ' ';
            text += token;
            first = false;
        }
    }
    return text;
}

}  // namespace

std::string Metar::calcHTITranslation(bool) const {
    return joinedLines(lines, "\n");
}

std::string Metar::calcAMLTranslation(const std::string& textAttributes, bool) const {
    std::string aml;
    for (const std::list<std::string>& line : lines)
        aml += "<text " + textAttributes + ">" + joinedLines({line}, "") + "</text>";
    return aml;
}

IChartElementReport* Metar::newCopy() const {
    Metar* copy = new Metar(lines);
    copy->skyCondition = skyCondition;
    copy->skyConditionPending = skyConditionPending;
    return copy;
}

SkyCondition& Metar::getSkyCondition(double) {
    skyConditionPending = false;
    return skyCondition;
}
