// Imported logbook files are outside input: any bytes must be survived, and every reported line
// has exactly the slots its header made.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/CSVParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks the separator, the rest is the file.
    const char separators[] = {',', ';', '\t', '|'};
    CSVParser parser(separators[data[0] % 4]);
    size_t slots = 0;
    for (size_t i = 1; i < size; ++i) {
        if (parser.parse(static_cast<char>(data[i]))) {
            const size_t n = parser.getCurrentCSVLine().size();
            if (n < 2 || n > static_cast<size_t>(CSVParser::kMaxSlots) || (slots && n != slots)) std::abort();
            slots = n;
        }
    }
    if (parser.finish() && parser.getCurrentCSVLine().size() < 2) std::abort();
    parser.clear();
    for (size_t i = 1; i < size; ++i) parser.parse(static_cast<char>(data[i]));
    return 0;
}
