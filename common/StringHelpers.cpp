#include "common/StringHelpers.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale>
#include <sstream>
#include <type_traits>

long readInteger(const std::string& text, long low, long high, OutOfRange outside) {
    errno = 0;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    // strtol holds a value beyond long at its limit; only then is errno set.
    const bool beyondLong = errno == ERANGE;
    if (value >= low && value <= high && !beyondLong) return value;
    if (outside == OutOfRange::Zero) return 0;
    return value < low ? low : value > high ? high : value;
}

template <typename T>
std::string convertToString(T value) {
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << value;
    return stream.str();
}

namespace {

// The stream reading below, without a stream for the common plain number: [space][sign]digits
// (and for floating point .digits) ending where the stream would stop too. Anything else (an
// exponent, hexadecimal, a value out of range, a minus for an unsigned type) takes the stream.
// A stream per number had cost most of the time of decoding texts full of numbers.
bool isStreamSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

template <typename T>
bool readPlainNumber(const std::string& text, T& value) {
    const char* p = text.c_str();
    while (isStreamSpace(*p)) ++p;
    const char* start = p;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    const char* digits = p;
    while (*p >= '0' && *p <= '9') ++p;
    const size_t count = static_cast<size_t>(p - digits);
    if (count == 0 || count > 18) return false;
    if constexpr (std::is_integral_v<T>) {
        if (negative && std::is_unsigned_v<T>) return false;
        if (*p == 'x' || *p == 'X') return false;  // "0x..." reads as 0 either way; keep it simple
        long long magnitude = 0;
        for (const char* d = digits; d < p; ++d) magnitude = magnitude * 10 + (*d - '0');
        const long long signedValue = negative ? -magnitude : magnitude;
        if (signedValue < static_cast<long long>(std::numeric_limits<T>::min()) ||
            (signedValue > 0 && static_cast<unsigned long long>(signedValue) >
                                    static_cast<unsigned long long>(std::numeric_limits<T>::max())))
            return false;
        value = static_cast<T>(signedValue);
        return true;
    } else {
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9') ++p;
        }
        // An exponent or a hexadecimal or special form: the stream decides.
        if (*p == 'e' || *p == 'E' || *p == 'x' || *p == 'X' || *p == 'p' || *p == 'P' || *p == '.') return false;
        // The stream hands the same characters to the C library's conversion.
        const std::string number(start, p);
        if constexpr (std::is_same_v<T, float>)
            value = std::strtof(number.c_str(), nullptr);
        else if constexpr (std::is_same_v<T, double>)
            value = std::strtod(number.c_str(), nullptr);
        else
            value = std::strtold(number.c_str(), nullptr);
        return true;
    }
}

}  // namespace

template <typename T>
T convertStringTo(const std::string& text) {
    T value = 0;
    if (readPlainNumber(text, value)) return value;
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    stream >> value;
    return value;
}

template std::string convertToString<bool>(bool);
template std::string convertToString<short>(short);
template std::string convertToString<unsigned short>(unsigned short);
template std::string convertToString<int>(int);
template std::string convertToString<unsigned int>(unsigned int);
template std::string convertToString<long>(long);
template std::string convertToString<unsigned long>(unsigned long);
template std::string convertToString<long long>(long long);
template std::string convertToString<unsigned long long>(unsigned long long);
template std::string convertToString<float>(float);
template std::string convertToString<double>(double);
template std::string convertToString<long double>(long double);

template short convertStringTo<short>(const std::string&);
template unsigned short convertStringTo<unsigned short>(const std::string&);
template int convertStringTo<int>(const std::string&);
template unsigned int convertStringTo<unsigned int>(const std::string&);
template long convertStringTo<long>(const std::string&);
template unsigned long convertStringTo<unsigned long>(const std::string&);
template long long convertStringTo<long long>(const std::string&);
template unsigned long long convertStringTo<unsigned long long>(const std::string&);
template float convertStringTo<float>(const std::string&);
template double convertStringTo<double>(const std::string&);
template long double convertStringTo<long double>(const std::string&);

namespace {
bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isPathSeparator(char c) {
    return c == '/' || c == '\\';
}
}  // namespace

bool isADouble(const std::string& s) {
    int dots = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '.') {
            if (++dots > 1) return false;
        } else if (!isAsciiDigit(c) && !(i == 0 && c == '-')) {
            return false;
        }
    }
    return true;
}

bool isAnInteger(const std::string& s) {
    for (size_t i = 0; i < s.size(); ++i) {
        if (!isAsciiDigit(s[i]) && !(i == 0 && s[i] == '-')) return false;
    }
    return true;
}

bool isPositiveInteger(const std::string& s) {
    for (char c : s) {
        if (!isAsciiDigit(c)) return false;
    }
    return true;
}

std::string stripSpaces(std::string s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    const size_t last = s.find_last_not_of(' ');
    return s.substr(first, last - first + 1);
}

std::string convertStringToUpper(const std::string& s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

std::vector<std::string> parseSeparatedString(const std::string& text, char separator, bool dropEmpty) {
    std::vector<std::string> out;
    parseSeparatedString(out, text, std::string(1, separator), dropEmpty);
    return out;
}

std::string countedNoun(unsigned long long count, const std::string& singular, const std::string& plural) {
    return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

std::string stripDir(const std::string& path) {
    for (size_t i = path.size(); i > 0; --i) {
        if (isPathSeparator(path[i - 1])) return path.substr(i);
    }
    return path;
}

std::string stripFile(const std::string& path) {
    for (size_t i = path.size(); i > 0; --i) {
        if (isPathSeparator(path[i - 1])) return path.substr(0, i);
    }
    return std::string();
}

std::string stripExt(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return path;
    return path.substr(0, dot);
}

std::string getExt(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return std::string();
    return path.substr(dot + 1);
}

std::string cleanPath(const std::string& path) {
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out += c;
    }
    return out;
}

bool isGlobalPath(std::string path) {
    if (path.empty()) return false;
    if (path[0] == '/') return true;
    return path.size() > 2 && path[1] == ':' && isPathSeparator(path[2]);
}

bool hasCommandLineArgument(int argc, char** argv, const char* name) {
    if (argv == nullptr || name == nullptr) return false;
    for (int i = 0; i < argc; ++i) {
        if (argv[i] != nullptr && std::strcmp(argv[i], name) == 0) return true;
    }
    return false;
}

bool getCommandLineArgument(std::string& value, int argc, char** argv, const std::string& name,
                            const std::string& defaultValue, char optionPrefix) {
    for (int i = 0; argv != nullptr && i < argc; ++i) {
        if (argv[i] == nullptr) continue;
        const std::string arg(argv[i]);
        if (arg.compare(0, name.size(), name) != 0) continue;
        if (arg.size() > name.size()) {
            value = arg.substr(name.size());
        } else if (i + 1 < argc && argv[i + 1] != nullptr && argv[i + 1][0] != optionPrefix) {
            value = argv[i + 1];
        } else {
            value.clear();
        }
        return true;
    }
    value = defaultValue;
    return false;
}

std::string LatLongToString(double angle) {
    // Converting a value outside int's range (or NaN) to int is undefined; such an angle is
    // garbage anyway, so show it as it is rather than invent degrees.
    if (!(std::fabs(angle) < 2147483648.0)) return convertToString<double>(angle) + "'";
    const int whole = static_cast<int>(angle);
    return convertToString<int>(whole) + "  " + convertToString<double>(60.0 * (angle - whole)) + "'";
}
