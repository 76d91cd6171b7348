// NMEA sentences come from serial devices and the network: any bytes must be survived, the hook
// sees only whole sentences within the length limit, and the record's time stays in range when
// its flag says it is there.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fusion/NMEA_Parser.h"

namespace {
struct CheckingHook : IAdditionalParser {
    bool parse(const std::vector<std::string>& fields, bool checksumOk) override {
        if (fields.empty()) std::abort();
        size_t bytes = fields.size() - 1;  // the commas
        for (const std::string& f : fields) {
            bytes += f.size();
            if (f.find(',') != std::string::npos || f.find('$') != std::string::npos) std::abort();
        }
        if (bytes > NMEA_Parser::maxSentenceBytes) std::abort();
        return checksumOk && fields[0].size() == 5 && fields[0][0] == 'E';
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks the variant and whether a hook is set, the rest is the stream.
    CheckingHook hook;
    NMEA_Parser parser(static_cast<NMEA_Parser::NMEA_VERSION>(data[0] % 4), (data[0] & 4) ? 0 : 5000);
    if (data[0] & 8) parser.setAdditionalParser(&hook);
    for (size_t i = 1; i < size; ++i) {
        if (parser.doStep(static_cast<char>(data[i]))) {
            const GPS_Data r = parser.getGPSData();
            if (r.timeAvail && (r.millisecond < 0 || r.millisecond > 999)) std::abort();
        }
    }
    parser.doStep('\n');
    return 0;
}
