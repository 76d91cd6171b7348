// The GeoTIFF projection against GDAL's own command-line tools on the same files, its corners,
// the longitude branch it converts on, and the files it refuses with a reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChartImportKit.h"
#include "tools/chartimport/GeoTiffProjection.h"

namespace {

// Both directions are compared with GDAL separately, since a round trip alone would also succeed
// if the two conversions shared the same error.
TEST(GeoTiffProjection, AgreesWithGdaltransformBothWays) {
    if (!cikit::haveGdalTools()) GTEST_SKIP() << "gdal-bin is not installed";
    for (const char* name : {"geo.tif", "lambert.tif"}) {
        SCOPED_TRACE(name);
        const std::string file = cikit::fixture(name);
        GeoTiffProjection projection;
        ASSERT_TRUE(projection.readFromFile(file.c_str()));
        const double w = projection.getImageWidth();
        const double h = projection.getImageHeight();
        // The four outer corners, the middle, and some fractional positions that would expose a
        // conversion rounding to whole pixels.
        const std::vector<std::pair<double, double>> pixels = {
            {0, 0}, {w, 0}, {0, h}, {w, h}, {w / 2, h / 2}, {13.3, 71.7}, {w - 0.25, 2.5}, {w / 3, h - 1}};
        const auto lonLat = cikit::gdalTransform(file, pixels, false);
        // The loop below indexes both vectors together, so a short answer from the tool has to
        // stop the test here.
        ASSERT_EQ(lonLat.size(), pixels.size());
        for (std::size_t k = 0; k < pixels.size(); ++k) {
            double lon, lat;
            // This call takes its results last, while longLat2ImgCoords further down takes them
            // first.
            ASSERT_TRUE(projection.imgCoords2LongLat(pixels[k].first, pixels[k].second, lon, lat));
            EXPECT_NEAR(lon, lonLat[k].first, 1e-9) << k;
            EXPECT_NEAR(lat, lonLat[k].second, 1e-9) << k;
        }
        // GDAL's own longitudes and latitudes go in here, so an error in the first direction
        // cannot carry over into the second.
        const auto back = cikit::gdalTransform(file, lonLat, true);
        ASSERT_EQ(back.size(), pixels.size());
        for (std::size_t k = 0; k < pixels.size(); ++k) {
            double px, py;
            ASSERT_TRUE(projection.longLat2ImgCoords(px, py, lonLat[k].first, lonLat[k].second));
            EXPECT_NEAR(px, back[k].first, 1e-6) << k;
            EXPECT_NEAR(py, back[k].second, 1e-6) << k;
            // And the round trip returns to the pixel it started from.
            EXPECT_NEAR(px, pixels[k].first, 1e-6) << k;
            EXPECT_NEAR(py, pixels[k].second, 1e-6) << k;
        }
    }
}

TEST(GeoTiffProjection, CornersAreTheOuterEdgeWithLongitudeFirst) {
    GeoTiffProjection projection;
    ASSERT_TRUE(projection.readFromFile(cikit::fixture("geo.tif").c_str()));
    EXPECT_EQ(projection.getImageWidth(), 200u);
    EXPECT_EQ(projection.getImageHeight(), 100u);
    double lon, lat;
    projection.imgCoords2LongLat(0, 0, lon, lat);
    EXPECT_NEAR(lon, 10.0, 1e-12);
    EXPECT_NEAR(lat, 49.0, 1e-12);
    // Pixel positions count from the outer corner, so (200, 100) is the far corner and each pixel
    // is 2 / 200 = 0.01 degree. If they counted from pixel centres, (0, 0) would give 10.005
    // instead of 10. The distinct values also reveal swapped axes.
    projection.imgCoords2LongLat(200, 100, lon, lat);
    EXPECT_NEAR(lon, 12.0, 1e-12);
    EXPECT_NEAR(lat, 48.0, 1e-12);
}

TEST(GeoTiffProjection, LongitudesConvertOnTheRastersSideOfAMeridian) {
    // A geographic file west of Greenwich: the tree's 359.75 is -0.25 to it.
    GeoTiffProjection zero;
    ASSERT_TRUE(zero.readFromFile(cikit::fixture("zero.tif").c_str()));
    double px, py, qx, qy;
    ASSERT_TRUE(zero.longLat2ImgCoords(px, py, 359.75, 50.25));
    ASSERT_TRUE(zero.longLat2ImgCoords(qx, qy, -0.25, 50.25));
    // The raster starts at -1 with 0.05 degree a pixel, so -0.25 is column 0.75 / 0.05 = 15. Taken
    // as it stands, 359.75 would land at column 7215, far outside the image.
    EXPECT_NEAR(px, 15.0, 1e-9);
    EXPECT_NEAR(qx, 15.0, 1e-9);
    EXPECT_NEAR(py, 5.0, 1e-9);
    // One across 180: its east half lies at 180.5 or -179.5 alike.
    GeoTiffProjection dateline;
    ASSERT_TRUE(dateline.readFromFile(cikit::fixture("dateline.tif").c_str()));
    // Neither this value nor the next may depend on which of the two notations the file itself
    // uses.
    ASSERT_TRUE(dateline.longLat2ImgCoords(px, py, 180.5, -9.75));
    ASSERT_TRUE(dateline.longLat2ImgCoords(qx, qy, -179.5, -9.75));
    EXPECT_NEAR(px, 30.0, 1e-9);
    EXPECT_NEAR(qx, 30.0, 1e-9);
}

TEST(GeoTiffProjection, RefusesFilesItCannotGeoreferenceAndSaysWhy) {
    struct Case {
        std::string file;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {cikit::fixture("missing.tif"), "cannot be opened as a TIFF"},
        {cikit::fixture("notatiff.tif"), "cannot be opened as a TIFF"},
        {cikit::fixture("nogeo.tif"), "no projection"},
        {cikit::fixture("palette.tif"), "no projection"},
        {cikit::fixture("notransform.tif"), "no geotransform"},
    };
    // One object goes through all the cases, so each refusal must replace the reason left by the
    // one before.
    GeoTiffProjection projection;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(projection.readFromFile(c.file.c_str()));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(projection.lastSuccess());
        // Only part of the message is compared, which leaves room for details such as the file
        // name.
        EXPECT_NE(projection.getError().find(c.reason), std::string::npos) << projection.getError();
        EXPECT_NE(out.find("Error: "), std::string::npos);
        // After a failed read the conversion has to refuse as well, and not go on with the
        // georeference of an earlier file.
        double px = -1, py = -1;
        EXPECT_FALSE(projection.longLat2ImgCoords(px, py, 10, 48));
    }
    // The same object reads a good file afterwards.
    testing::internal::CaptureStdout();
    // A failure must not stick: the next good file clears the error state.
    EXPECT_TRUE(projection.readFromFile(cikit::fixture("geo.tif").c_str()));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(projection.lastSuccess());
}

}  // namespace
