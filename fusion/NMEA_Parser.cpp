#include "fusion/NMEA_Parser.h"

int calculateNMEAChecksum(const std::string& sentence) {
    size_t begin = 0;
    size_t end = sentence.size();
    if (end > 0 && sentence[0] == '$') begin = 1;
    if (end > begin && sentence[end - 1] == '*') --end;
    int sum = 0;
    for (size_t i = begin; i < end; ++i) sum ^= static_cast<int>(static_cast<signed char>(sentence[i]));
    return sum;
}
