// Whole imports against reference pixels: the decoded tiles of fixed imports must keep the
// SHA-256 of their pixel bytes, so a change in how tiles are computed (order of the sums,
// sharing work between pixels or threads, skipping sub-samples) shows up as a changed digest.
// detail.tif gives every pixel its own colour, so each sub-sample's interpolation and each
// pixel's mean count. The digests were taken with this machine's GDAL 3.6 and PROJ 9.1 (the
// coordinate conversions come from them); they change if those libraries compute differently.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ChartImportKit.h"
#include "TempDir.h"
#include "chart/area/BackgroundList.h"
#include "common/sha2.h"
#include "tools/chartimport/GeoTiffImporter.h"

namespace {

struct Import {
    std::string chart;
    int count;
    std::vector<double*> borders;  // west, east, south, north, each null for none
    irr::core::rect<int>* rect;
};

class ImportReferenceTest : public testing::Test {
protected:
    // One importer for all imports, as the program's one import: it builds the area tree once.
    static void SetUpTestSuite() {
        engine = new cikit::Engine();
        importer = new GeoTiffImporter(engine->device, "Me", true);
    }
    static void TearDownTestSuite() {
        delete importer;
        delete engine;
    }

    // Runs the import into out and returns its standard output with out written as "OUT/".
    static std::string import(const Import& what, const std::string& out) {
        testing::internal::CaptureStdout();
        const bool ok =
            importer->importGeoTiffManually(cikit::fixture(what.chart), IArea::VFR, out, what.count, what.borders[0],
                                            what.borders[1], what.borders[2], what.borders[3], what.rect);
        std::string text = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(ok) << text;
        for (std::size_t at = text.find(out); at != std::string::npos; at = text.find(out, at))
            text.replace(at, out.size(), "OUT/");
        return text;
    }

    // "name WxH digest" of every tile in the vendor folder, by name.
    static std::vector<std::string> tileDigests(const std::string& out) {
        std::vector<std::string> out_;
        const std::string folder = bgVendorFolder(out, "Me");
        for (const std::string& name : cikit::filesBelow(folder)) {
            if (name.size() < 4 || name.substr(name.size() - 4) != ".png") continue;
            irr::video::IImage* image = engine->driver()->createImageFromFile((folder + name).c_str());
            if (!image) {
                out_.push_back(name + " unreadable");
                continue;
            }
            const auto size = image->getDimension();
            const std::string bytes(static_cast<const char*>(image->lock()), image->getImageDataSizeInBytes());
            image->unlock();
            out_.push_back(name + " " + std::to_string(size.Width) + "x" + std::to_string(size.Height) + " " +
                           sha256(bytes));
            image->drop();
        }
        return out_;
    }

    static cikit::Engine* engine;
    static GeoTiffImporter* importer;
};
cikit::Engine* ImportReferenceTest::engine = nullptr;
GeoTiffImporter* ImportReferenceTest::importer = nullptr;

// A 300 x 200 tile, its left half transparent and its right half opaque in stripes, stored for
// leaf 18170 (11-11.5 E, 48-48.5 N) before the import blends into it.
void storeOddTile(irr::video::IVideoDriver* driver, const std::string& out) {
    irr::video::IImage* tile =
        driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(300, 200));
    for (irr::u32 y = 0; y < 200; ++y)
        for (irr::u32 x = 0; x < 300; ++x)
            tile->setPixel(
                x, y,
                x < 150 ? irr::video::SColor(0, 0, 0, 0) : irr::video::SColor(255, (x * 7) % 256, (y * 5) % 256, 99));
    const std::string folder = bgVendorFolder(out, "Me");
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(driver->writeImageToFile(tile, (folder + "vfr_18170.png").c_str()));
    tile->drop();
}

TEST_F(ImportReferenceTest, TilesKeepTheirPixels) {
    double west = 10.9, east = 11.1, south = 48.3, dateWest = 179.6, dateEast = -179.6;
    double blocksWest = 10.6, blocksEast = 11.4, blocksSouth = 48.1, blocksNorth = 48.4;
    irr::core::rect<int> rect(10, 5, 140, 80), blocksRect(30, 20, 150, 95);
    const std::vector<double*> none = {nullptr, nullptr, nullptr, nullptr};
    struct Case {
        const char* what;
        std::function<void(const std::string& out)> before;
        Import import;
        std::vector<std::string> tiles;
        // The progress lines from "Filling Leafes...", when checked.
        std::string progress;
    };
    const std::vector<Case> cases = {
        {"count 1",
         nullptr,
         {"detail.tif", 1, none, nullptr},
         {"vfr_18165.png 512x512 c7d863b6bed3d127e21027e5314dcfbd9b4ba2e888910c5aaf2802c2e747bc20",
          "vfr_18170.png 512x512 2fef61047610adcd3f174dd2d2762bc08122844658709956bcc4323e6950f4e6"},
         ""},
        {"count 4",
         nullptr,
         {"detail.tif", 4, none, nullptr},
         {"vfr_18165.png 512x512 fb2f206786c9e01be60b275048970745966bf3b7b9f905cae204343f3c07f712",
          "vfr_18170.png 512x512 b0c1d900e30dfc7ebd9e0c6b6fc9711e75a519bb3ee59c48534b4afbcd57bb92"},
         ""},
        // Into the tile of an earlier import and into a stored tile of another size; count 3
        // puts the sub-samples elsewhere than the even counts.
        {"blend",
         [](const std::string& out) {
             import({"overlap.tif", 1, {nullptr, nullptr, nullptr, nullptr}, nullptr}, out);
             storeOddTile(engine->driver(), out);
         },
         {"detail.tif", 3, none, nullptr},
         {"vfr_18165.png 512x512 28975e5a5aa1d9c20d875cc70800f55e6efff612f5bbadead2fde82a71ab5c5c",
          "vfr_18170.png 300x200 87e81216a8afbf7f3d89581f83b79a9a2747ebf478d1cef0cc4aa2afc8da2bd8"},
         ""},
        // Borders across both leaves, one border open, and a pixel rectangle inside the chart.
        {"borders and rectangle",
         nullptr,
         {"detail.tif", 4, {&west, &east, &south, nullptr}, &rect},
         {"vfr_18165.png 512x512 c7b8d33a2a613695176a98812e450916490f767e882a8728c64c74f82d3daa3f",
          "vfr_18170.png 512x512 ed12c65b58d127901471f6a7ee5283ecd4033198179dbbe09ad52f9149a32d15"},
         ""},
        // Flat colour blocks in a projection, where most sub-samples' colours do not depend on
        // the last digits of their raster position, cut by borders and a pixel rectangle.
        {"blocks",
         nullptr,
         {"lambert.tif", 4, {&blocksWest, &blocksEast, &blocksSouth, &blocksNorth}, &blocksRect},
         {"vfr_18165.png 512x512 804776bb204f50a3946c9df2504ca6ed63bc7f24a34d5fe4fe37eb08a409d315",
          "vfr_18170.png 512x512 0c514e14f03d5f7504f6439db6e9c124eeecc749cec0382ef0ba1456fd067b94"},
         ""},
        // Across the 180 meridian: the leaves between the borders, in both rows the chart's
        // north edge touches.
        {"dateline borders",
         nullptr,
         {"dateline.tif", 2, {&dateWest, &dateEast, nullptr, nullptr}, nullptr},
         {"vfr_217494.png 512x512 707d28aa26ac7dcc81b0379e99b6db74e072fc0425293720b6a331bd1b188043",
          "vfr_217567.png 512x512 379716036370bd442523473a3be70c26c609593c31761b428e1762d0c88acd96",
          "vfr_217638.png 512x512 9ec87fe1167106a3ff8b57d37a5fe59f0087384d658cc9880baaaec0b735f138",
          "vfr_217711.png 512x512 360e7194bc48748a0394498e075c92cbddc2b2edc6ab16034782c27bfc395b7e"},
         "Filling Leafes...\n"
         "Filling Leaf 1 of 18 ...\nFilling Leaf 2 of 18 ...\nFilling Leaf 3 of 18 ...\nFilling Leaf 4 of 18 ...\n"
         "Filling Leaf 5 of 18 ...\nFilling Leaf 6 of 18 ...\nWriting image: OUT/Me_Backgrounds/vfr_217494.png...\n"
         "Filling Leaf 7 of 18 ...\nFilling Leaf 8 of 18 ...\nFilling Leaf 9 of 18 ...\n"
         "Writing image: OUT/Me_Backgrounds/vfr_217567.png...\n"
         "Filling Leaf 10 of 18 ...\nFilling Leaf 11 of 18 ...\nFilling Leaf 12 of 18 ...\nFilling Leaf 13 of 18 ...\n"
         "Filling Leaf 14 of 18 ...\nFilling Leaf 15 of 18 ...\nWriting image: OUT/Me_Backgrounds/vfr_217638.png...\n"
         "Filling Leaf 16 of 18 ...\nWriting image: OUT/Me_Backgrounds/vfr_217711.png...\n"
         "Filling Leaf 17 of 18 ...\nFilling Leaf 18 of 18 ...\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string out = dir.path() + "/";
        if (c.before) c.before(out);
        const std::string printed = import(c.import, out);
        EXPECT_EQ(tileDigests(out), c.tiles);
        if (!c.progress.empty()) EXPECT_EQ(printed.substr(printed.find("Filling Leafes...")), c.progress);
    }
}

}  // namespace
