#pragma once
// The georeferencing of one GeoTIFF: its raster size, its spatial reference and its affine
// geotransform, and conversions between raster pixel positions and WGS 84 longitude and
// latitude in degrees. GDAL does the geodesy; the raster size comes from the TIFF tags.
//
// Pixel positions follow GDAL: (0, 0) is the outer top-left corner of the first pixel and
// (width, height) the outer bottom-right corner of the raster. Geographic positions are
// longitude first on both sides of every conversion, whatever axis order the reference's
// authority defines.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class OGRSpatialReference;
class OGRCoordinateTransformation;
class GDALDataset;
struct tiff;

class GeoTiffProjection {
public:
    GeoTiffProjection();
    ~GeoTiffProjection();
    GeoTiffProjection(const GeoTiffProjection&) = delete;
    GeoTiffProjection& operator=(const GeoTiffProjection&) = delete;

    // Opens the file and prepares both conversions. False, with a line on standard output saying
    // why (and in getError()), when the file is not a TIFF GDAL can read, has no projection, no
    // usable geotransform or no transformation to and from WGS 84. May be called again.
    bool readFromFile(const char* path);
    bool lastSuccess() const { return success; }
    const std::string& getError() const { return error; }

    uint32_t getImageWidth() const { return imageWidth; }
    uint32_t getImageHeight() const { return imageHeight; }

    // One point each way. A longitude is taken modulo 360, on the raster's side. False when the transformation of the point failed; the outputs are then
    // not to be used.
    bool imgCoords2LongLat(double px, double py, double& lon, double& lat) const;
    bool longLat2ImgCoords(double& px, double& py, double lon, double lat) const;

    // Many points at once, with the same numbers as one at a time: x and y hold longitudes and
    // latitudes on entry and pixel positions on return; ok[k] tells whether point k converted.
    void longLat2ImgCoords(std::size_t count, double* x, double* y, int* ok) const;
    void imgCoords2LongLat(std::size_t count, double* x, double* y, int* ok) const;

    // The conversion from WGS 84 to raster pixels on its own, for one thread: GDAL's
    // transformations must not be used by two threads at once. A converter gives the same numbers
    // as the projection's own longLat2ImgCoords, being made by the same steps.
    class Converter {
    public:
        ~Converter();
        Converter(const Converter&) = delete;
        Converter& operator=(const Converter&) = delete;
        // As GeoTiffProjection::longLat2ImgCoords.
        void longLat2ImgCoords(std::size_t count, double* x, double* y, int* ok) const;

    private:
        friend class GeoTiffProjection;
        Converter() = default;
        OGRSpatialReference* wgs84 = nullptr;
        OGRSpatialReference* fileReference = nullptr;
        OGRCoordinateTransformation* toFile = nullptr;
        double inverseGeoTransform[6] = {0, 1, 0, 0, 0, 1};
        double centreLongitude = 0;
    };
    // A new converter, made on the thread that will use it; null when the file was not read or
    // GDAL cannot make the transformation again.
    std::unique_ptr<Converter> newConverter() const;

private:
    void close();
    bool fail(const std::string& message);

    bool success = false;
    tiff* tiffHandle = nullptr;
    uint32_t imageWidth = 0;
    uint32_t imageHeight = 0;
    OGRSpatialReference* wgs84 = nullptr;
    OGRSpatialReference* fileReference = nullptr;
    double geoTransform[6] = {0, 1, 0, 0, 0, 1};
    double inverseGeoTransform[6] = {0, 1, 0, 0, 0, 1};
    // The file's spatial reference as GDAL gave it, for the converters.
    std::string fileWkt;
    // The conversion to raster pixels of longLat2ImgCoords.
    std::unique_ptr<Converter> toFile;
    OGRCoordinateTransformation* toWgs84 = nullptr;
    GDALDataset* dataset = nullptr;
    // Longitude of the raster's centre; longitudes are converted within 180 degrees of it.
    double centreLongitude = 0;
    std::string error;
};

// Applies a six-coefficient geotransform in place: x' = g0 + g1 x + g2 y, y' = g3 + g4 x + g5 y.
void transformGeo(const double* g, double& x, double& y);
