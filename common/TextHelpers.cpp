#include "common/TextHelpers.h"

#include <locale>
#include <sstream>

template <typename C>
std::basic_string<C> roundToString(double value, int decimals) {
    std::basic_ostringstream<C> stream;
    stream.imbue(std::locale::classic());
    stream.setf(std::ios_base::fixed, std::ios_base::floatfield);
    stream.precision(decimals < 0 ? 6 : decimals);
    stream << value;
    return stream.str();
}

template std::basic_string<char> roundToString<char>(double, int);
template std::basic_string<wchar_t> roundToString<wchar_t>(double, int);
