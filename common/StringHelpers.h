#pragma once
// Stateless text helpers: numbers to text and back, shape tests for numbers, trimming, splitting,
// paths, command-line lookup and the degrees-and-minutes text of an angle.
#include <string>
#include <vector>

// The text a default-formatted output stream writes in the classic locale: integers in decimal,
// floating-point values with 6 significant digits. Instantiated for the arithmetic types
// (bool, short, int, long, long long and their unsigned forms, float, double, long double).
template <typename T>
std::string convertToString(T value);

// The value a default-formatted input stream reads (classic locale) into a T that starts as 0:
// leading white space skipped, reading stops at the first byte that does not fit, 0 when the
// text does not start with a number, integers out of range give the nearest limit. Instantiated
// for short, int, long, long long and their unsigned forms, float, double and long double.
template <typename T>
T convertStringTo(const std::string& text);

// What readInteger makes of a value outside its range.
enum class OutOfRange { Clamp, Zero };

// The decimal integer at the start of a text (a setting, an argument), read as strtol reads it:
// leading white space and a sign are allowed, reading stops at the first byte that is not a
// digit, and a text without digits reads as 0. A value outside [low, high], one beyond even a
// long included, becomes the nearer limit, or 0 with OutOfRange::Zero.
long readInteger(const std::string& text, long low, long high, OutOfRange outside = OutOfRange::Clamp);

// Shape tests; the empty text passes all three.
bool isADouble(const std::string& s);          // [-.0-9][.0-9]*, at most one '.'
bool isAnInteger(const std::string& s);        // [-0-9][0-9]*
bool isPositiveInteger(const std::string& s);  // [0-9]*

// Removes leading and trailing spaces (0x20 only; tabs and line ends stay).
std::string stripSpaces(std::string s);

// Changes 'a'..'z' to 'A'..'Z'; every other byte stays.
std::string convertStringToUpper(const std::string& s);

// Splits `text` at every byte that occurs in `separators` and appends the pieces to `out` (what
// `out` held stays). An empty piece before a separator is kept unless `dropEmpty` is set; the
// last piece is appended only when it is not empty. Container needs push_back(std::string).
template <typename Container>
void parseSeparatedString(Container& out, const std::string& text, const std::string& separators, bool dropEmpty) {
    std::string piece;
    for (char c : text) {
        if (separators.find(c) != std::string::npos) {
            if (!(dropEmpty && piece.empty())) out.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty()) out.push_back(piece);
}

// The pieces of `text` split at `separator` (see the general form above).
std::vector<std::string> parseSeparatedString(const std::string& text, char separator, bool dropEmpty);

// A count and its noun for a message: "1 point", "2 points", "0 points".
std::string countedNoun(unsigned long long count, const std::string& singular, const std::string& plural);

// Paths: "/" and "\" both count as separators for stripDir and stripFile.
std::string stripDir(const std::string& path);   // after the last separator
std::string stripFile(const std::string& path);  // up to and including the last separator
std::string stripExt(const std::string& path);   // before the last '.'
std::string getExt(const std::string& path);     // after the last '.'
std::string cleanPath(const std::string& path);  // runs of '/' collapsed to one
bool isGlobalPath(std::string path);             // "/..." or a drive path "X:/..." / "X:\..."

// True when one of argv[0..argc-1] equals `name` exactly.
bool hasCommandLineArgument(int argc, char** argv, const char* name);

// The first argument that begins with `name` decides: when it equals `name` the value is the
// next argument (empty when there is none or it begins with `optionPrefix`), otherwise the rest
// of the argument after `name`. Without such an argument `value` gets `defaultValue` and the
// result is false.
bool getCommandLineArgument(std::string& value, int argc, char** argv, const std::string& name,
                            const std::string& defaultValue, char optionPrefix);

// Whole degrees, two spaces, the minutes (6 significant digits, carrying the sign) and an
// apostrophe: 47.5 gives "47  30'".
std::string LatLongToString(double angle);
