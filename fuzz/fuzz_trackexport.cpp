// A recording copied from another device is read for its track: a damaged or foreign one must
// never crash the reader or the writers, nor give a fix outside the globe, an empty stretch or an
// IGC fix line of another length.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzScratch.h"
#include "exchange/TrackFormats.h"
#include "exchange/TrackReader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A damaged index is reported on standard output; a flood of it would drown the run.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* tmp = std::getenv("TMPDIR");
    static const std::string path = fuzzscratch::removedAtExit(std::string(tmp && *tmp ? tmp : "/tmp") +
                                                               "/fuzz_trackexport_" + std::to_string(getpid()) + ".dat");
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return 0;
    if (size > 0 && std::fwrite(data, 1, size, out) != size) std::abort();
    std::fclose(out);

    exchange::Track track;
    std::string error;
    if (!exchange::readRecordingTrack(path, track, error)) {
        if (error.find(path) == std::string::npos || !track.stretches.empty()) std::abort();
        return 0;
    }
    if (track.pointCount() == 0) std::abort();
    for (const auto& stretch : track.stretches) {
        if (stretch.empty()) std::abort();
        for (const exchange::TrackPoint& p : stretch)
            if (!(std::fabs(p.latitude) <= 90.0) || !(std::fabs(p.longitude) <= 180.0)) std::abort();
    }
    const exchange::TrackIdentity identity{"P\xc3\xa9", "T\n", "R~"};
    const std::string igc = exchange::igcText(track, identity);
    for (size_t at = igc.find("\nB"); at != std::string::npos; at = igc.find("\nB", at + 1))
        if (igc.find("\r\n", at + 1) != at + 1 + 35) std::abort();
    if (exchange::gpxText(track, "x").find("</gpx>") == std::string::npos) std::abort();
    if (exchange::kmlText(track, "x").find("</kml>") == std::string::npos) std::abort();
    return 0;
}
