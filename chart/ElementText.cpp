#include "chart/ElementText.h"

#include <cfloat>
#include <climits>
#include <cstdlib>

#include "common/IniFile.h"
#include "common/TextHelpers.h"

namespace elementtext {

std::string remarksToLines(const std::string& remarks) {
    std::string s = replaceString<std::string>(remarks, ";          ", "</text><text>");
    s = replaceString<std::string>(s, "\\n", "</text><text>");
    return replaceString<std::string>(s, "\n", "</text><text>");
}

std::string iniText(IniFile& ini) {
    return ini.toString();
}

double parseDouble(const std::string& text) {
    return std::strtod(text.c_str(), nullptr);
}

int parseInt(const std::string& text) {
    // A number beyond the int range reads as the nearest int, not as its low bits.
    const long v = std::strtol(text.c_str(), nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

float parseFloat(const std::string& text) {
    // Narrowing a double beyond the float range is undefined; such values read as the largest float.
    const double v = parseDouble(text);
    if (v > FLT_MAX) return FLT_MAX;
    if (v < -FLT_MAX) return -FLT_MAX;
    // Read as a float directly: rounding through a double could miss the float the text names.
    return std::strtof(text.c_str(), nullptr);
}

std::string numberText(double value) {
    return roundTripNumberText(value);
}

std::string numberText(float value) {
    return roundTripNumberText(value);
}

}  // namespace elementtext
