#pragma once
// Small pieces of the texts the weather reports are translated into.

#include <string>

namespace reporttext {

// The degree sign, UTF-8.
constexpr const char* degree = "\xC2\xB0";

// A number of at least two digits: 7 gives "07".
inline std::string twoDigits(int value) {
    return (value >= 0 && value < 10 ? "0" : "") + std::to_string(value);
}

}  // namespace reporttext
