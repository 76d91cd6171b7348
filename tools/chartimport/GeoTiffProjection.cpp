/*
 * Converts between raster pixel positions and WGS 84 degrees in two steps each way: an affine
 * geotransform and a GDAL coordinate transformation. Reading a file builds the direction to
 * degrees first, because the raster's centre longitude comes from it and is copied into the
 * converter for the other direction. The single-point methods are batches of one, and the batch
 * methods overwrite the arrays they are given. Before a successful read and after a failed one,
 * conversions mark each point as failed without calling GDAL.
 */
#include "tools/chartimport/GeoTiffProjection.h"

#include "common/mathUtils.h"

#include <gdal_priv.h>
#include <geotiff/xtiffio.h>
#include <ogr_spatialref.h>
#include <tiffio.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {
// GDAL's drivers are registered once per process.
bool gdalregistered = false;

// WGS 84 with longitude first.
OGRSpatialReference* newWgs84() {
    auto* wgs84 = new OGRSpatialReference();
    wgs84->SetWellKnownGeogCS("WGS84");
    // Without this, GDAL 3 would expect latitude first for WGS 84, and x and y would change
    // places.
    wgs84->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return wgs84;
}
}  // namespace

void transformGeo(const double* g, double& x, double& y) {
    // Both inputs are saved first, because the second line still needs the old x. With g = {10,
    // 0.5, 0, 50, 0, -0.5} the pixel (4, 2) becomes (12, 49).
    const double ox = x;
    const double oy = y;
    x = g[0] + g[1] * ox + g[2] * oy;
    y = g[3] + g[4] * ox + g[5] * oy;
}

GeoTiffProjection::GeoTiffProjection() {
    if (!gdalregistered) {
        GDALAllRegister();
        gdalregistered = true;
    }
    wgs84 = newWgs84();
}

GeoTiffProjection::~GeoTiffProjection() {
    close();
    delete wgs84;
}

// Transformations go before the reference they were made from. Pointers are cleared as they are
// released, so repeated calls do no harm; wgs84 stays, since the next read uses it again.
void GeoTiffProjection::close() {
    toFile.reset();
    if (toWgs84) OGRCoordinateTransformation::DestroyCT(toWgs84);
    toWgs84 = nullptr;
    fileWkt.clear();
    if (dataset) GDALClose(dataset);
    dataset = nullptr;
    delete fileReference;
    fileReference = nullptr;
    if (tiffHandle) XTIFFClose(tiffHandle);
    tiffHandle = nullptr;
}

bool GeoTiffProjection::fail(const std::string& message) {
    error = message;
    std::printf("Error: %s\n", message.c_str());
    std::fflush(stdout);
    close();
    return false;
}

bool GeoTiffProjection::readFromFile(const char* path) {
    success = false;
    error.clear();
    close();
    const std::string name = path ? path : "";

    tiffHandle = XTIFFOpen(name.c_str(), "r");
    if (!tiffHandle) return fail(name + " cannot be opened as a TIFF file");
    uint32_t width = 0, height = 0;
    TIFFGetField(tiffHandle, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiffHandle, TIFFTAG_IMAGELENGTH, &height);

    // Only the GeoTIFF driver: the file is a TIFF, and no other driver gets to interpret it
    // (some would follow references to other files or to the network).
    const char* const drivers[] = {"GTiff", nullptr};
    dataset = GDALDataset::FromHandle(
        GDALOpenEx(name.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, drivers, nullptr, nullptr));
    if (!dataset) return fail("GDAL cannot open " + name);

    const char* projection = dataset->GetProjectionRef();
    std::printf("sProj: %s\n", projection ? projection : "");
    if (!projection || !*projection) return fail(name + " has no projection (not georeferenced)");
    fileReference = new OGRSpatialReference();
    if (fileReference->importFromWkt(projection) != OGRERR_NONE)
        return fail(name + " has a projection that cannot be read");
    fileReference->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);

    if (dataset->GetGeoTransform(geoTransform) != CE_None) return fail(name + " has no geotransform");
    if (!GDALInvGeoTransform(geoTransform, inverseGeoTransform)) return fail(name + " has a singular geotransform");

    // The text belongs to the dataset, so a copy is kept for newConverter, which parses it again
    // for each converter.
    fileWkt = projection;
    toWgs84 = OGRCreateCoordinateTransformation(fileReference, wgs84);
    if (toWgs84) {
        // Longitudes are placed around the raster's centre, which comes from toWgs84.
        imageWidth = width;
        imageHeight = height;
        // Set early because imgCoords2LongLat and newConverter refuse to work while it is false;
        // taken back below when the converter cannot be made.
        success = true;
        double lat = 0;
        centreLongitude = 0;
        if (!imgCoords2LongLat(width / 2.0, height / 2.0, centreLongitude, lat) || !std::isfinite(centreLongitude))
            centreLongitude = 0;
        // Has to follow the centre longitude, which the new converter copies.
        toFile = newConverter();
    }
    if (!toFile || !toWgs84) {
        success = false;
        imageWidth = imageHeight = 0;
        return fail("no coordinate transformation between " + name + " and WGS 84");
    }
    return true;
}

// Shares no GDAL object with the projection and copies the numbers it needs, so a converter keeps
// working for its file after the projection closes or reads another. On an early return the
// destructor frees whatever was already made.
std::unique_ptr<GeoTiffProjection::Converter> GeoTiffProjection::newConverter() const {
    if (!success) return nullptr;
    std::unique_ptr<Converter> converter(new Converter());
    converter->wgs84 = newWgs84();
    converter->fileReference = new OGRSpatialReference();
    if (converter->fileReference->importFromWkt(fileWkt.c_str()) != OGRERR_NONE) return nullptr;
    converter->fileReference->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    converter->toFile = OGRCreateCoordinateTransformation(converter->wgs84, converter->fileReference);
    if (!converter->toFile) return nullptr;
    for (int k = 0; k < 6; ++k) converter->inverseGeoTransform[k] = inverseGeoTransform[k];
    converter->centreLongitude = centreLongitude;
    return converter;
}

GeoTiffProjection::Converter::~Converter() {
    if (toFile) OGRCoordinateTransformation::DestroyCT(toFile);
    delete fileReference;
    delete wgs84;
}

void GeoTiffProjection::Converter::longLat2ImgCoords(std::size_t count, double* x, double* y, int* ok) const {
    // A geographic file takes longitudes as they come: 350 is not -10 to it. Each longitude is
    // therefore given within 180 degrees of the raster's centre, on the raster's side of any
    // meridian it crosses; a projection sees the same point either way.
    for (std::size_t k = 0; k < count; ++k) x[k] = centreLongitude + transformLongitude(x[k], centreLongitude);
    // With the centre at 179, a longitude of -179 reaches this call as 181.
    toFile->Transform(count, x, y, nullptr, ok);
    // Failed points go through the affine step too, so only ok tells them apart.
    for (std::size_t k = 0; k < count; ++k) transformGeo(inverseGeoTransform, x[k], y[k]);
}

// px and py are copies, used as input and output of the batch call.
bool GeoTiffProjection::imgCoords2LongLat(double px, double py, double& lon, double& lat) const {
    int ok = 0;
    imgCoords2LongLat(1, &px, &py, &ok);
    lon = px;
    lat = py;
    return ok != 0;
}

bool GeoTiffProjection::longLat2ImgCoords(double& px, double& py, double lon, double lat) const {
    int ok = 0;
    longLat2ImgCoords(1, &lon, &lat, &ok);
    px = lon;
    py = lat;
    return ok != 0;
}

void GeoTiffProjection::imgCoords2LongLat(std::size_t count, double* x, double* y, int* ok) const {
    // The transformations may be null here, so the points are marked as failed and x and y stay
    // untouched.
    if (!success) {
        for (std::size_t k = 0; k < count; ++k) ok[k] = 0;
        return;
    }
    for (std::size_t k = 0; k < count; ++k) transformGeo(geoTransform, x[k], y[k]);
    // The overall result is false when any point failed; ok says which.
    toWgs84->Transform(count, x, y, nullptr, ok);
}

void GeoTiffProjection::longLat2ImgCoords(std::size_t count, double* x, double* y, int* ok) const {
    if (!success) {
        for (std::size_t k = 0; k < count; ++k) ok[k] = 0;
        return;
    }
    toFile->longLat2ImgCoords(count, x, y, ok);
}
