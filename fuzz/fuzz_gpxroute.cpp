// Route files are outside input: any bytes must be survived; a route read has only points in
// range with clean names, and written again it reads back the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/utf8.h"
#include "exchange/RouteGpx.h"

namespace {
void checkName(const std::string& name) {
    const std::wstring wide = convertUtf8ToWString(name);
    if (wide.size() > exchange::kMaxRouteNameLength) std::abort();
    for (wchar_t c : wide)
        if (c < 0x20) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    exchange::Route route;
    std::string error;
    if (!exchange::parseGpxRoute(text, "fuzz.gpx", route, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (route.points.empty()) std::abort();
    checkName(route.name);
    for (const exchange::RoutePoint& p : route.points) {
        if (!(std::fabs(p.latitude) <= 90.0) || !(std::fabs(p.longitude) <= 180.0)) std::abort();
        checkName(p.name);
    }
    exchange::Route again;
    if (!exchange::parseGpxRoute(exchange::gpxRouteText(route), "again.gpx", again, error)) std::abort();
    if (again.name != route.name || again.points.size() != route.points.size()) std::abort();
    for (size_t i = 0; i < route.points.size(); ++i) {
        const exchange::RoutePoint& a = route.points[i];
        const exchange::RoutePoint& b = again.points[i];
        if (a.name != b.name || a.latitude != b.latitude || a.longitude != b.longitude) std::abort();
    }
    return 0;
}
