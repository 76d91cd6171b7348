#include "chart/ElementText.h"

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
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

std::string numberText(double value) {
    return roundTripNumberText(value);
}

}  // namespace elementtext
