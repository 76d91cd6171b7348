#pragma once
// Small text helpers the element classes share.
#include <string>

class IniFile;

namespace elementtext {
// Remark text as markup lines: a semicolon with ten blanks, the two characters backslash and n,
// and a line break each end one text line.
std::string remarksToLines(const std::string& remarks);
// The INI text of an element's settings form.
std::string iniText(IniFile& ini);
// Reads a decimal number the way the C library does (leading number, 0 without one).
double parseDouble(const std::string& text);
// Beyond the int range: the nearest int.
int parseInt(const std::string& text);
// Beyond the float range: the largest float of the same sign.
float parseFloat(const std::string& text);
// A position or other measured value as INI text, exact on reading back.
std::string numberText(double value);
std::string numberText(float value);
}  // namespace elementtext
