// The chart import reads the georeferencing of any GeoTIFF it is given: whatever the file holds,
// opening it must fail with a reason or give a projection, and a projection must convert points
// both ways without a fault, many at once with the same numbers as one at a time, and its
// converters with the same numbers as the projection itself.
#include <cpl_conv.h>
#include <cpl_error.h>
#include <tiffio.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "tools/chartimport/GeoTiffProjection.h"

namespace {

struct GeoTiffFile {
    std::string path = "/tmp/vantora-fuzz-geotiff-" + std::to_string(::getpid()) + ".tif";
    ~GeoTiffFile() { std::remove(path.c_str()); }
};

// The same double, or both not a number.
bool same(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The projection says why a file failed on standard output; GDAL and libtiff would add theirs.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    CPLSetErrorHandler(CPLQuietErrorHandler);
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    // Only the file itself: no side files searched for, no grids fetched.
    CPLSetConfigOption("GDAL_DISABLE_READDIR_ON_OPEN", "EMPTY_DIR");
    CPLSetConfigOption("PROJ_NETWORK", "OFF");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static GeoTiffFile file;
    FILE* f = std::fopen(file.path.c_str(), "wb");
    if (f == nullptr) return 0;
    const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0 || !written) return 0;

    GeoTiffProjection projection;
    if (!projection.readFromFile(file.path.c_str())) {
        if (projection.lastSuccess() || projection.getError().empty()) std::abort();
        return 0;
    }
    const double w = projection.getImageWidth(), h = projection.getImageHeight();
    // The corners and the centre of the raster, and points around the globe.
    double px[5] = {0, w, 0, w, w / 2}, py[5] = {0, 0, h, h, h / 2};
    double lon[5] = {-180, 0, 10.5, 179.9, 359}, lat[5] = {-89, 0, 47.25, 60, 89};

    double bx[5], by[5];
    int bok[5];
    std::memcpy(bx, px, sizeof bx);
    std::memcpy(by, py, sizeof by);
    projection.imgCoords2LongLat(5, bx, by, bok);
    for (int k = 0; k < 5; ++k) {
        double x = 0, y = 0;
        const bool ok = projection.imgCoords2LongLat(px[k], py[k], x, y);
        if (ok != (bok[k] != 0) || (ok && (!same(x, bx[k]) || !same(y, by[k])))) std::abort();
        // Back again: anything, but no fault.
        double qx = 0, qy = 0;
        if (ok) (void)projection.longLat2ImgCoords(qx, qy, x, y);
    }

    std::unique_ptr<GeoTiffProjection::Converter> converter = projection.newConverter();
    if (!converter) return 0;
    std::memcpy(bx, lon, sizeof bx);
    std::memcpy(by, lat, sizeof by);
    converter->longLat2ImgCoords(5, bx, by, bok);
    for (int k = 0; k < 5; ++k) {
        double x = 0, y = 0;
        const bool ok = projection.longLat2ImgCoords(x, y, lon[k], lat[k]);
        if (ok != (bok[k] != 0) || (ok && (!same(x, bx[k]) || !same(y, by[k])))) std::abort();
    }
    return 0;
}
