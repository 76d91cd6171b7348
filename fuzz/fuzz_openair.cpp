// OpenAir files are outside input: any bytes must be survived, every airspace read must be one
// the chart can hold (an outline of three or more points within the bounds, on the globe, a
// ceiling above a floor of the same reference), and its GeoJSON copy must be JSON.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "common/JSONParser.h"
#include "common/RPCValues.h"
#include "exchange/AirspaceImport.h"
#include "exchange/OpenAirReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const exchange::OpenAirContents read = exchange::readOpenAir(text);
    for (const exchange::OpenAirAirspace& a : read.airspaces) {
        if (a.outline.size() < 3 || a.outline.size() > exchange::kMaxOutlinePoints) std::abort();
        for (const ChartPosition& p : a.outline)
            if (!std::isfinite(p.latitude) || std::fabs(p.latitude) > 90.0 || !(p.longitude > -180.0) ||
                p.longitude > 180.0)
                std::abort();
        if (a.top != exchange::kUnlimited && a.topReference == a.bottomReference && a.top <= a.bottom) std::abort();
        if (a.chartClass.empty()) std::abort();
    }
    for (const exchange::OpenAirSkipped& s : read.skipped)
        if (s.line < 1 || s.reason.empty()) std::abort();
    if (read.airspaces.empty()) return 0;
    JSONParser parser;
    if (parser.parse(exchange::airspacesAsGeoJson(read.airspaces)) != 0) std::abort();
    std::unique_ptr<IRPCValue> tree(parser.stealResult());
    if (!tree || tree->getType() != IRPCValue::TYPE_OBJECT) std::abort();
    return 0;
}
