// The TIFF loader through the engine: pixels against GDAL's decoding of the same files, the
// orientation, the declared-size check, and how the driver finds the loader.
#include <gtest/gtest.h>

#include <string>

#include "ChartImportKit.h"
#include "TempDir.h"
#include "tools/chartimport/TIFFImageLoader.h"

namespace {

// Decodes TIFF fixtures through one engine shared by the whole suite and compares the pixels with
// known colours or with GDAL's decoding of the same file. Images from load take the driver's path,
// where the driver chooses the loader. Other tests build a TIFFImageLoader on the same driver to
// question its format, size and extension checks one by one. The engine has to outlive every image
// and loader, so each test drops what it was given before it ends.
class TIFFImageLoaderTest : public testing::Test {
protected:
    static void SetUpTestSuite() { engine = new cikit::Engine(); }
    static void TearDownTestSuite() {
        delete engine;
        engine = nullptr;
    }
    // Gives null when the driver cannot decode the file; otherwise the caller owns the image and
    // must drop it.
    static irr::video::IImage* load(const std::string& name) {
        return engine->driver()->createImageFromFile(cikit::fixture(name).c_str());
    }
    static cikit::Engine* engine;
};
cikit::Engine* TIFFImageLoaderTest::engine = nullptr;

TEST_F(TIFFImageLoaderTest, OneRedPixel) {
    irr::video::IImage* image = load("red1x1.tif");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getDimension(), irr::core::dimension2d<irr::u32>(1, 1));
    EXPECT_EQ(image->getColorFormat(), irr::video::ECF_A8R8G8B8);
    EXPECT_EQ(image->getPixel(0, 0).color, irr::video::SColor(255, 255, 0, 0).color);
    image->drop();
}

TEST_F(TIFFImageLoaderTest, PixelsMatchGdalsDecoding) {
    if (!cikit::haveGdalTools()) GTEST_SKIP() << "gdal-bin is not installed";
    TempDir dir;
    struct Case {
        const char* name;
        const char* options;
        const char* layout;  // gdal_translate options that rewrite the file first, or empty
    };
    // A palette image against GDAL's expansion to RGB; deflate-compressed RGB charts; a chart of
    // pixels that all differ, as it is (strips), in strips whose last one is short, and in
    // tiles whose right and bottom ones reach past the image.
    for (const Case& c : {Case{"palette.tif", "-expand rgb", ""}, Case{"geo.tif", "", ""}, Case{"lambert.tif", "", ""},
                          Case{"detail.tif", "", ""}, Case{"detail.tif", "", "-co BLOCKYSIZE=7"},
                          Case{"detail.tif", "", "-co TILED=YES -co BLOCKXSIZE=32 -co BLOCKYSIZE=16 -co COMPRESS=LZW"}}) {
        SCOPED_TRACE(std::string(c.name) + " " + c.layout);
        std::string file = cikit::fixture(c.name);
        // A rewritten copy replaces the fixture for both decoders, so GDAL and the loader still
        // read the very same file.
        if (*c.layout) {
            const std::string copy = dir / "layout.tif";
            ASSERT_EQ(cikit::run("gdal_translate -q " + std::string(c.layout) + " " + cikit::quote(file) + " " +
                                 cikit::quote(copy)).second, 0);
            file = copy;
        }
        // The options reach GDAL alone: for palette.tif the reference is expanded to RGB while the
        // loader has to resolve the palette itself.
        const cikit::Ppm reference = cikit::gdalAsPpm(file, c.options, dir / "ref.ppm");
        irr::video::IImage* image = engine->driver()->createImageFromFile(file.c_str());
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(static_cast<int>(image->getDimension().Width), reference.width);
        ASSERT_EQ(static_cast<int>(image->getDimension().Height), reference.height);
        // Three bytes per pixel; the loop below indexes the buffer by width and height, so a
        // shorter one must stop the test here.
        ASSERT_EQ(reference.rgb.size(), static_cast<std::size_t>(3 * reference.width * reference.height));
        int mismatches = 0;
        for (int y = 0; y < reference.height; ++y)
            for (int x = 0; x < reference.width; ++x) {
                // Rows follow each other without padding: in an image 10 wide, pixel (2, 1) starts
                // at byte 3 * (1 * 10 + 2) = 36.
                const auto* rgb = reinterpret_cast<const unsigned char*>(reference.rgb.data()) + 3 * (y * reference.width + x);
                const irr::video::SColor expected(255, rgb[0], rgb[1], rgb[2]);
                if (image->getPixel(static_cast<irr::u32>(x), static_cast<irr::u32>(y)).color != expected.color) ++mismatches;
            }
        // Counting first gives one failure with the number of wrong pixels instead of one message
        // per pixel.
        EXPECT_EQ(mismatches, 0);
        image->drop();
    }
}

TEST_F(TIFFImageLoaderTest, BottomUpRowsLoadTopRowFirst) {
    irr::video::IImage* image = load("bottomup.tif");
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->getDimension(), irr::core::dimension2d<irr::u32>(2, 3));
    // Red, green, blue from the top; a loader that kept the stored order would swap the first and
    // last rows, and the middle one would not show it.
    const irr::video::SColor rows[3] = {{255, 255, 0, 0}, {255, 0, 255, 0}, {255, 0, 0, 255}};
    for (irr::u32 y = 0; y < 3; ++y)
        for (irr::u32 x = 0; x < 2; ++x) EXPECT_EQ(image->getPixel(x, y).color, rows[y].color) << x << "," << y;
    image->drop();
}

TEST_F(TIFFImageLoaderTest, RefusesADeclaredSizeNoImageCanHold) {
    irr::io::IReadFile* file = engine->device->getFileSystem()->createAndOpenFile(cikit::fixture("huge.tif").c_str());
    ASSERT_NE(file, nullptr);
    TIFFImageLoader loader(engine->driver());
    // The header is a valid TIFF one, so the refusal has to come from loadImage, which also prints
    // the declared size.
    EXPECT_TRUE(loader.isALoadableFileFormat(file));
    file->seek(0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(loader.loadImage(file), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("100000 x 100000"), std::string::npos);
    file->drop();

    EXPECT_FALSE(loader.sizeFits(0, 10));
    EXPECT_FALSE(loader.sizeFits(10, 0));
    // At four bytes per pixel this is 4294967296 bytes, one more than 32 bits can count; a row
    // less gives 4294836224, which fits.
    EXPECT_FALSE(loader.sizeFits(32768, 32768));  // exactly 4 GiB
    EXPECT_TRUE(loader.sizeFits(32768, 32767));
}

TEST_F(TIFFImageLoaderTest, NotATiffGivesNoImage) {
    irr::io::IReadFile* file = engine->device->getFileSystem()->createAndOpenFile(cikit::fixture("notatiff.tif").c_str());
    ASSERT_NE(file, nullptr);
    TIFFImageLoader loader(engine->driver());
    EXPECT_FALSE(loader.isALoadableFileFormat(file));
    file->seek(0);
    // loadImage must refuse by itself too, even when the caller ignores the format test's answer.
    EXPECT_EQ(loader.loadImage(file), nullptr);
    file->drop();
    EXPECT_EQ(load("notatiff.tif"), nullptr);
}

// ".tif" must be followed by one more character: "chart.TiFx" ends in ".TiFx" and passes, while
// the last five of "a.tif" begin with "a". "tiff" and "" are shorter than five characters.
TEST_F(TIFFImageLoaderTest, ExtensionTestLooksAtTheLastFiveCharacters) {
    TIFFImageLoader loader(engine->driver());
    for (const char* yes : {"a.tiff", "A.TIFF", "chart.TiFx", ".tiff"}) EXPECT_TRUE(loader.isALoadableFileExtension(yes)) << yes;
    for (const char* no : {"a.tif", "tiff", "", "a.png", "a.tigf"}) EXPECT_FALSE(loader.isALoadableFileExtension(no)) << no;
    // A ".tif" name reaches the loader through the content test: the driver loads red1x1.tif.
    irr::video::IImage* image = load("red1x1.tif");
    EXPECT_NE(image, nullptr);
    if (image) image->drop();
}

}  // namespace
