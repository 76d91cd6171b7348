// The tile importer on the committed test images: the leaves written against GDAL's extent of the
// image, tile pixels inside flat colour blocks against gdallocationinfo at the same place (tiles
// read back through GDAL's PNG driver), blending, borders across both meridians, the pixel
// rectangle, and the list and dirty flag beside the tiles.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ChartImportKit.h"
#include "TempDir.h"
#include "chart/area/AreaTree.h"
#include "chart/area/BackgroundList.h"
#include "tools/chartimport/GeoTiffImporter.h"
#include "tools/chartimport/GeoTiffProjection.h"

namespace {

namespace fs = std::filesystem;

// One engine, one importer and its area tree serve the whole suite, so what the tests write is
// kept apart only by the TempDir each of them makes. The helpers work out the expected leaves and
// places from the tree's own edges, which leaves the importer's search and sampling as the thing
// under test.
class GeoTiffImporterTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        engine = new cikit::Engine();
        importer = new GeoTiffImporter(engine->device, "Me", true);
        // Points into the importer rather than at a copy, so it can be used only until
        // TearDownTestSuite deletes the importer.
        tree = &importer->areaTree();
    }
    static void TearDownTestSuite() {
        // The importer was built on the engine's device, so it goes first.
        delete importer;
        delete engine;
    }

    // Runs one import quietly.
    static bool import(const std::string& file, const std::string& out, int n, double* west = nullptr,
                       double* east = nullptr, double* south = nullptr, double* north = nullptr,
                       irr::core::rect<int>* rect = nullptr) {
        // gtest allows one stdout capture at a time, so this helper must not be called between
        // another CaptureStdout and its GetCapturedStdout. The text is kept in lastOutput for the
        // failure messages of the callers.
        testing::internal::CaptureStdout();
        const bool ok = importer->importGeoTiffManually(file, IArea::VFR, out, n, west, east, south, north, rect);
        lastOutput = testing::internal::GetCapturedStdout();
        return ok;
    }

    // The leaf holding the point (its west and north edges included), found by descending the tree.
    static int leafAt(double lon, double lat) {
        // Index 0 is the root. The longitude must be on the tree's 0..360 scale: 359.75 finds a
        // leaf where -0.25 matches no child and gives -1.
        int index = 0;
        while (!tree->get(index)->isLeaf()) {
            int next = -1;
            for (int child : static_cast<AreaNode*>(tree->get(index))->getChildren()) {
                const ChartPosition nw = tree->get(child)->getNWEdge(), se = tree->get(child)->getSEEdge();
                // The box is half open, with the west and south edges belonging to it and the east
                // and north edges not, so a point on a border shared by two areas matches just one
                // of them.
                if (nw.longitude <= lon && lon < se.longitude && se.latitude <= lat && lat < nw.latitude) {
                    next = child;
                    break;
                }
            }
            if (next < 0) return -1;
            index = next;
        }
        return index;
    }
    // Leaves whose inside overlaps the box west, north, east, south (longitudes 0..360).
    static std::set<int> leavesOverlapping(double west, double north, double east, double south) {
        std::set<int> out;
        // Goes through every area instead of using findOverlappingAreaLeafes, so the expected set
        // does not depend on the search the chart import is checked for.
        for (int k = 0; k < areatree::kAreaCount; ++k) {
            IArea* a = tree->get(k);
            if (!a->isLeaf()) continue;
            const ChartPosition nw = a->getNWEdge(), se = a->getSEEdge();
            // All four comparisons are strict, so a leaf that merely touches the box is left out.
            // For 10..12 E and 48..49 N, the leaf starting at 12 E fails nw.longitude < east.
            if (nw.longitude < east && west < se.longitude && se.latitude < north && south < nw.latitude) out.insert(k);
        }
        return out;
    }
    // Where tile pixel (x, y) of a leaf samples (with one sub-sample).
    static std::pair<double, double> tilePoint(int leaf, int x, int y) {
        // A pixel samples at its north-west corner, not its centre: column 0 lies on the leaf's
        // west edge and row 0 on its north edge. In a half-degree leaf column 256 is 0.25 degree
        // east of the edge, and a column 512 would be column 0 of the next leaf.
        const ChartPosition nw = tree->get(leaf)->getNWEdge(), se = tree->get(leaf)->getSEEdge();
        return {nw.longitude + x / 512.0 * (se.longitude - nw.longitude),
                nw.latitude - y / 512.0 * (nw.latitude - se.latitude)};
    }
    // Collects the leaf numbers of the tiles in a folder. Names that do not parse as a tile, such
    // as dirty.ini, are passed over, so the result can be compared directly with a set of leaves.
    static std::set<int> tilesIn(const std::string& folder) {
        std::set<int> out;
        for (const std::string& name : cikit::filesBelow(folder)) {
            IArea::BgType type;
            int index;
            if (parseBgFileName(name, type, index)) out.insert(index);
        }
        return out;
    }
    // Inside one of geo.tif's 0.25-degree colour blocks, at least 0.03 degree from its edges.
    static bool insideBlock(double lon, double lat) {
        // fx and fy are the position within a block as a fraction, and 0.12 of 0.25 degree is the
        // 0.03 margin. At 10.79 E, 0.79 leaves 0.04, so fx is 0.16 and the point counts. The
        // margin keeps a rounding difference of a pixel from landing in another colour. Left of 10
        // E fmod turns negative, but the range test refuses those points anyway.
        const double fx = std::fmod(lon - 10.0, 0.25) / 0.25, fy = std::fmod(49.0 - lat, 0.25) / 0.25;
        return lon > 10 && lon < 12 && lat > 48 && lat < 49 && fx > 0.12 && fx < 0.88 && fy > 0.12 && fy < 0.88;
    }

    // Tile pixels on a grid of the given leaves that sample inside flat blocks, compared with the
    // chart's value there; returns the number compared. The tiles are read through GDAL's PNG
    // driver, side by side in one virtual raster, so each side takes one gdallocationinfo run.
    static int compareTilesWithGdal(const std::string& chart, const std::string& tileFolder, const std::set<int>& leaves,
                                    const TempDir& scratch, std::array<double, 4> within = {-1e9, 1e9, -1e9, 1e9}) {
        // pixels and places grow together, so entry k of both describes the same sample: its
        // position in the mosaic and its longitude and latitude. The array within holds west,
        // east, south, north in that order.
        std::vector<std::pair<double, double>> pixels, places;
        std::string vrt;
        int column = 0;
        for (int leaf : leaves) {
            // The grid gives 23 columns by 18 rows, 414 candidates a leaf, before insideBlock and
            // the limits thin them out.
            for (int x = 5; x < 512; x += 23)
                for (int y = 7; y < 512; y += 29) {
                    const auto p = tilePoint(leaf, x, y);
                    if (!insideBlock(p.first, p.second) || p.first < within[0] || p.first > within[1] ||
                        p.second < within[2] || p.second > within[3])
                        continue;
                    // Each leaf takes a 512 pixel wide slot in the mosaic. Pixel 28 of the third
                    // leaf becomes 2 * 512 + 28 = 1052, and the failure message below gets tile 2
                    // and pixel 28 back by division and remainder.
                    pixels.emplace_back(column * 512 + x, y);
                    places.push_back(p);
                }
            for (int band = 1; band <= 4; ++band)
                vrt += "<SimpleSource band='" + std::to_string(band) + "'><SourceFilename>" +
                       bgImagePath(tileFolder, IArea::VFR, leaf) + "</SourceFilename><SourceBand>" +
                       std::to_string(band) + "</SourceBand><SrcRect xOff='0' yOff='0' xSize='512' ySize='512'/>" +
                       "<DstRect xOff='" + std::to_string(column * 512) + "' yOff='0' xSize='512' ySize='512'/></SimpleSource>";
            // Advances even when none of the leaf's pixels was kept, because its sources are in
            // the mosaic all the same and the slots must stay in step with them.
            ++column;
        }
        // Nothing is checked in this case, so callers have to demand a minimum count; without that
        // an empty comparison would pass.
        if (pixels.empty()) return 0;
        std::string xml = "<VRTDataset rasterXSize='" + std::to_string(column * 512) + "' rasterYSize='512'>";
        for (int band = 1; band <= 4; ++band) {
            xml += "<VRTRasterBand dataType='Byte' band='" + std::to_string(band) + "'>";
            std::string sources = vrt;
            // Keep only this band's sources.
            std::string mine;
            const std::string tag = "<SimpleSource band='" + std::to_string(band) + "'>";
            for (std::size_t at = sources.find(tag); at != std::string::npos; at = sources.find(tag, at + 1)) {
                // 15 is the length of the closing tag, so the piece cut out below still ends with
                // it. The opening tag with its band attribute served only for sorting the sources
                // and is replaced by a plain one.
                const std::size_t end = sources.find("</SimpleSource>", at) + 15;
                mine += "<SimpleSource>" + sources.substr(at + tag.size(), end - at - tag.size());
            }
            xml += mine + "</VRTRasterBand>";
        }
        xml += "</VRTDataset>";
        const std::string mosaic = scratch.write("tiles.vrt", xml);
        // The chart is asked by longitude and latitude for three bands, the mosaic by pixel
        // position for four.
        const auto expected = cikit::gdalValues(chart, places, 3, true);
        const auto actual = cikit::gdalValues(mosaic, pixels, 4, false);
        int compared = 0;
        for (std::size_t k = 0; k < pixels.size(); ++k) {
            // The fourth value must be 255: a tile pixel inside the chart has to be opaque as well
            // as have the right colour. EXPECT is used because gtest's ASSERT macros need a
            // function returning void.
            EXPECT_EQ(actual[k], (std::vector<int>{expected[k][0], expected[k][1], expected[k][2], 255}))
                << "tile " << static_cast<int>(pixels[k].first) / 512 << " pixel "
                << static_cast<int>(pixels[k].first) % 512 << "," << pixels[k].second;
            ++compared;
        }
        return compared;
    }

    // Returns each tile's name joined to its decoded pixels, so two calls compare equal only if
    // names and pixels agree, whatever the PNG encoding of the files. The folder must end in a
    // slash, since names are simply appended to it.
    static std::vector<std::string> decodedTiles(const std::string& folder) {
        std::vector<std::string> out;
        for (const std::string& name : cikit::filesBelow(folder)) {
            if (name.size() < 4 || name.substr(name.size() - 4) != ".png") continue;
            irr::video::IImage* image = engine->driver()->createImageFromFile((folder + name).c_str());
            if (!image) {
                // An unreadable tile becomes an entry of its own instead of vanishing from the
                // list.
                out.push_back(name + ": unreadable");
                continue;
            }
            out.push_back(name + std::string(static_cast<const char*>(image->lock()), image->getImageDataSizeInBytes()));
            image->unlock();
            // createImageFromFile hands over a reference that the caller must drop. The pixels
            // were copied into the string before that.
            image->drop();
        }
        return out;
    }

    static cikit::Engine* engine;
    static AreaTree* tree;
    static GeoTiffImporter* importer;
    // Output of the latest import only; each call replaces it.
    static std::string lastOutput;
};
cikit::Engine* GeoTiffImporterTest::engine = nullptr;
AreaTree* GeoTiffImporterTest::tree = nullptr;
GeoTiffImporter* GeoTiffImporterTest::importer = nullptr;
std::string GeoTiffImporterTest::lastOutput;

TEST_F(GeoTiffImporterTest, GeographicChartFillsTheLeavesOfGdalsExtentWithGdalsColours) {
    if (!cikit::haveGdalTools()) GTEST_SKIP() << "gdal-bin is not installed";
    TempDir dir;
    // File names are appended to this folder as plain text, hence the closing slash.
    const std::string out = dir.path() + "/";
    const std::string chart = cikit::fixture("geo.tif");
    ASSERT_TRUE(import(chart, out, 1)) << lastOutput;

    // The extent comes as west, north, east, south, the order leavesOverlapping takes.
    const auto box = cikit::gdalWgs84Extent(chart);
    const std::set<int> expected = leavesOverlapping(box[0], box[1], box[2], box[3]);
    // The chart spans 2 by 1 degrees and the leaves half a degree each way, so 4 * 2 = 8. Fixing
    // the number keeps an error in the helper from agreeing with the same error in the importer.
    EXPECT_EQ(expected.size(), 8u);
    const std::string tileFolder = bgVendorFolder(out, "Me");
    EXPECT_EQ(tilesIn(tileFolder), expected);

    std::string vendor;
    IArea::BgType type;
    // Starts as true so that the check for false below proves the value was read from the list
    // file.
    bool common = true;
    const std::list<int> listed = parseBgFile(out + "geo.tif.bg", &vendor, nullptr, &type, &common, nullptr);
    EXPECT_EQ(std::set<int>(listed.begin(), listed.end()), expected);
    // Checked on the list itself, since the set used for the comparison above would hide both the
    // order and any duplicates.
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
    EXPECT_EQ(vendor, "Me");
    EXPECT_EQ(type, IArea::VFR);
    EXPECT_FALSE(common);
    EXPECT_EQ(TempDir::read(tileFolder + "dirty.ini"), "dirty = 1\n");

    // The minimum makes sure that a real number of pixels was compared, out of 8 * 414 = 3312
    // candidates.
    EXPECT_GT(compareTilesWithGdal(chart, tileFolder, expected, dir), 100);

    // The outline is GDAL's extent for a north-up chart.
    GeoTiffProjection projection;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(projection.readFromFile(chart.c_str()));
    testing::internal::GetCapturedStdout();
    ChartPosition nw, se;
    ASSERT_TRUE(GeoTiffImporter::findOutline(projection, nw, se));
    EXPECT_NEAR(nw.longitude, box[0], 1e-7);
    EXPECT_NEAR(nw.latitude, box[1], 1e-7);
    EXPECT_NEAR(se.longitude, box[2], 1e-7);
    EXPECT_NEAR(se.latitude, box[3], 1e-7);

}

TEST_F(GeoTiffImporterTest, LambertChartReachesTheLeavesBeyondItsCornersWhereItsEdgeBows) {
    if (!cikit::haveGdalTools()) GTEST_SKIP() << "gdal-bin is not installed";
    TempDir dir;
    const std::string out = dir.path() + "/";
    const std::string chart = cikit::fixture("lambert.tif");
    ASSERT_TRUE(import(chart, out, 1)) << lastOutput;
    const std::string tileFolder = bgVendorFolder(out, "Me");
    const std::set<int> written = tilesIn(tileFolder);

    // GDAL's extent comes from the corners, all below 49 N; the top edge bows above it.
    const auto box = cikit::gdalWgs84Extent(chart);
    // Leaf borders run along 49 N, so a search from the corners alone would not reach the leaves
    // north of it. This and the check of the top middle prove that the fixture really has such a
    // bow.
    EXPECT_LT(box[1], 49.0);
    GeoTiffProjection projection;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(projection.readFromFile(chart.c_str()));
    testing::internal::GetCapturedStdout();
    const double w = projection.getImageWidth(), h = projection.getImageHeight();
    const auto topMiddle = cikit::gdalTransform(chart, {{w / 2, 0}}, false);
    ASSERT_EQ(topMiddle.size(), 1u);
    EXPECT_GT(topMiddle[0].second, 49.003);
    EXPECT_TRUE(written.count(leafAt(topMiddle[0].first, topMiddle[0].second))) << "the leaf above the corners";

    // Every leaf GDAL puts a raster point in (every 3 pixels, edges included) has its tile.
    std::vector<std::pair<double, double>> grid;
    // Steps of 3 pixels, with the last one shortened to land on the edge. For a height of 100 the
    // rows are 0, 3, ... 99, then 100, and the minimum step of 0.5 then ends the loop instead of
    // repeating row 100 for ever. Points on the far edges are pulled in by 1e-6 so that they stay
    // inside the last pixel.
    for (double y = 0; y <= h; y += std::min(3.0, std::max(h - y, 0.5)))
        for (double x = 0; x <= w; x += std::min(3.0, std::max(w - x, 0.5))) grid.emplace_back(std::min(x, w - 1e-6), std::min(y, h - 1e-6));
    std::set<int> hit;
    // The last argument works out to false, which converts pixels to longitude and latitude as in
    // the call for the top middle.
    for (const auto& p : cikit::gdalTransform(chart, grid, true ? false : true)) hit.insert(leafAt(p.first, p.second));
    for (int leaf : hit) EXPECT_TRUE(written.count(leaf)) << leaf;
    // Every hit leaf was found among the written ones above, so equal sizes mean equal sets and no
    // tile too many.
    EXPECT_EQ(written.size(), hit.size());

    EXPECT_GT(compareTilesWithGdal(chart, tileFolder, written, dir), 100);
}

TEST_F(GeoTiffImporterTest, CountFourMatchesGdalInsideTheBlocks) {
    if (!cikit::haveGdalTools()) GTEST_SKIP() << "gdal-bin is not installed";
    // A part of one leaf, inside borders, to keep the test quick.
    double west = 10.51, east = 10.74, south = 48.01, north = 48.24;
    // The borders lie within this one leaf, 10.5..11 E and 48..48.5 N, so a single tile is enough
    // to compare.
    const int leaf = leafAt(10.75, 48.25);
    for (const char* name : {"geo.tif", "lambert.tif"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        const std::string out = dir.path() + "/";
        ASSERT_TRUE(import(cikit::fixture(name), out, 4, &west, &east, &south, &north)) << lastOutput;
        // Inside the borders and the block margins the grid keeps 8 columns (51 to 212) and 7 rows
        // (297 to 471), which makes 56 points, above the 40 asked for. A tile pixel is about 0.001
        // degree wide, so all its sub-samples stay in the flat colour and their mean is that
        // colour.
        EXPECT_GT(compareTilesWithGdal(cikit::fixture(name), bgVendorFolder(out, "Me"), {leaf}, dir,
                                       {west, east, south, north}),
                  40);
    }
}

TEST_F(GeoTiffImporterTest, OverlapGivesTheRoundedDownMeanAndTheListIsNamedAfterTheFile) {
    TempDir dir;
    // The test creates only the maps folder, so the import has to make this one itself.
    const std::string out = dir.path() + "/out/";
    fs::create_directories(dir / "maps");
    fs::copy_file(cikit::fixture("overlap.tif"), dir / "maps/area.tif");
    ASSERT_TRUE(import(dir / "maps/area.tif", out, 1)) << lastOutput;
    const int leaf = leafAt(10.75, 48.25);
    EXPECT_EQ(parseBgFile(out + "area.tif.bg", nullptr, nullptr, nullptr, nullptr, nullptr), (std::list<int>{leaf}));
    // The list belongs with the output, not beside the chart it was made from.
    EXPECT_FALSE(fs::exists(dir / "maps/area.tif.bg"));

    const std::string tile = bgImagePath(bgVendorFolder(out, "Me"), IArea::VFR, leaf);
    // Reads the tile from disk on each call, so the same lambda shows the state before and after a
    // later import. Pixel (300, 300) samples 10.5 + 300 / 1024 = 10.793 E and 48.207 N.
    auto pixel = [&](int x, int y) {
        irr::video::IImage* image = engine->driver()->createImageFromFile(tile.c_str());
        const irr::video::SColor c = image->getPixel(static_cast<irr::u32>(x), static_cast<irr::u32>(y));
        image->drop();
        return c;
    };
    // (10.79, 48.21) is inside the overlap image; (10.55, 48.45) only inside geo.tif's block (2, 2).
    EXPECT_EQ(pixel(300, 300).color, irr::video::SColor(255, 200, 100, 50).color);
    // No chart has covered this place yet, so the pixel must still be transparent. The import of
    // geo.tif further down relies on that.
    EXPECT_EQ(pixel(51, 51).getAlpha(), 0u);

    // Importing the same chart again changes no tile and no list.
    const auto before = decodedTiles(bgVendorFolder(out, "Me"));
    ASSERT_TRUE(import(dir / "maps/area.tif", out, 1)) << lastOutput;
    // Blending a colour with itself gives it back, (200 + 200) / 2 = 200, so a repeated import
    // must leave the pixels alone.
    EXPECT_EQ(decodedTiles(bgVendorFolder(out, "Me")), before);
    // Compared as a list, so a leaf entered twice by the second import would show.
    EXPECT_EQ(parseBgFile(out + "area.tif.bg", nullptr, nullptr, nullptr, nullptr, nullptr), (std::list<int>{leaf}));

    // Just inside the leaf's edges, so that geo.tif touches this tile and no neighbour.
    double west = 10.5, east = 10.99, south = 48.01, north = 48.49;
    ASSERT_TRUE(import(cikit::fixture("geo.tif"), out, 1, &west, &east, &south, &north)) << lastOutput;
    // geo.tif's block (3, 3) at (10.79, 48.21): (115, 180, (111 + 213) % 200 + 20).
    EXPECT_EQ(pixel(300, 300).color, irr::video::SColor(255, (200 + 115) / 2, (100 + 180) / 2, (50 + 144) / 2).color);
    // The old pixel was transparent, so the new colour is taken whole and not averaged with it.
    // Blue is 216 % 200 + 20 = 36.
    EXPECT_EQ(pixel(51, 51).color, irr::video::SColor(255, 90, 130, (74 + 142) % 200 + 20).color);
    EXPECT_EQ(tilesIn(bgVendorFolder(out, "Me")), std::set<int>{leaf});
}

TEST_F(GeoTiffImporterTest, ChartAcrossLongitudeZeroIsSearchedInTwoParts) {
    TempDir dir;
    const std::string out = dir.path() + "/";
    GeoTiffProjection projection;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(projection.readFromFile(cikit::fixture("zero.tif").c_str()));
    testing::internal::GetCapturedStdout();
    ChartPosition nw, se;
    ASSERT_TRUE(GeoTiffImporter::findOutline(projection, nw, se));
    // The outline stays continuous across the meridian, -1 to 1, and is not turned into 359 to 1.
    // West therefore remains smaller than east, and the search has to bring the negative part onto
    // the tree's 0..360 scale.
    EXPECT_NEAR(nw.longitude, -1.0, 1e-9);
    EXPECT_NEAR(se.longitude, 1.0, 1e-9);
    const std::list<int> found = findOverlappingAreaLeafes(tree->areas(), nw, se, 0);
    const std::set<int> leaves(found.begin(), found.end());
    EXPECT_TRUE(leaves.count(leafAt(359.75, 50.25)) && leaves.count(leafAt(0.25, 50.25)));

    ASSERT_TRUE(import(cikit::fixture("zero.tif"), out, 1)) << lastOutput;
    const int westLeaf = leafAt(359.75, 50.25), eastLeaf = leafAt(0.25, 50.25);
    // The exact set shows that the search neither stops at the meridian nor runs the long way
    // round the globe.
    EXPECT_EQ(tilesIn(bgVendorFolder(out, "Me")),
              (std::set<int>{leafAt(359.25, 50.25), westLeaf, eastLeaf, leafAt(0.75, 50.25)}));
    auto pixel = [&](int leaf) {
        irr::video::IImage* image =
            engine->driver()->createImageFromFile(bgImagePath(bgVendorFolder(out, "Me"), IArea::VFR, leaf).c_str());
        // The middle of the tile, a quarter of a degree from the meridian.
        const irr::video::SColor c = image->getPixel(256, 256);
        image->drop();
        return c.color;
    };
    // The two halves of the fixture differ in colour, so a longitude converted to the wrong side
    // would show up here and not just as a missing tile.
    EXPECT_EQ(pixel(westLeaf), irr::video::SColor(255, 10, 200, 30).color);
    EXPECT_EQ(pixel(eastLeaf), irr::video::SColor(255, 200, 10, 30).color);
}

TEST_F(GeoTiffImporterTest, BordersLimitTheTilesAcrossTheDatelineAndInsideTheTreesRange) {
    // 179.6 W-border and -179.6 E-border keep the 0.8 degrees across 180.
    TempDir dir;
    const std::string out = dir.path() + "/";
    // West is numerically larger than east here, which means the range that runs across 180. On
    // the tree's scale it is 179.6 to 180.4.
    double west = 179.6, east = -179.6;
    ASSERT_TRUE(import(cikit::fixture("dateline.tif"), out, 1, &west, &east)) << lastOutput;
    // The tree counts on past 180, so the place at -179.75 is looked up as 180.25.
    const int left = leafAt(179.75, -9.75), right = leafAt(180.25, -9.75);
    EXPECT_EQ(tilesIn(bgVendorFolder(out, "Me")), (std::set<int>{left, right}));

    GeoTiffProjection dateline, geo;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(dateline.readFromFile(cikit::fixture("dateline.tif").c_str()));
    ASSERT_TRUE(geo.readFromFile(cikit::fixture("geo.tif").c_str()));
    testing::internal::GetCapturedStdout();
    irr::video::IImage* datelineImage = engine->driver()->createImageFromFile(cikit::fixture("dateline.tif").c_str());
    irr::video::IImage* geoImage = engine->driver()->createImageFromFile(cikit::fixture("geo.tif").c_str());
    ASSERT_TRUE(datelineImage && geoImage);

    // One sample and whether it should be opaque. The four borders are pointers because the
    // importer takes them that way, and a null one leaves its side open.
    struct Case {
        const char* what;
        GeoTiffProjection* projection;
        irr::video::IImage* image;
        double lon, lat;
        double *west, *east, *south, *north;
        bool opaque;
    };
    // The cases hold the addresses of these variables, so they must outlive the loop below.
    double w179 = 179.6, eM179 = -179.6, w10 = 10.6, e11 = 11.4, n48 = 48.7, s48 = 48.3;
    const std::vector<Case> cases = {
        {"west of 179.6", &dateline, datelineImage, 179.55, -9.75, &w179, &eM179, nullptr, nullptr, false},
        {"east of 179.6", &dateline, datelineImage, 179.65, -9.75, &w179, &eM179, nullptr, nullptr, true},
        {"east of 180", &dateline, datelineImage, 180.35, -9.75, &w179, &eM179, nullptr, nullptr, true},
        {"east of -179.6", &dateline, datelineImage, 180.45, -9.75, &w179, &eM179, nullptr, nullptr, false},
        {"west of 10.6", &geo, geoImage, 10.55, 48.5, &w10, &e11, &s48, &n48, false},
        {"inside", &geo, geoImage, 10.65, 48.5, &w10, &e11, &s48, &n48, true},
        {"east of 11.4", &geo, geoImage, 11.45, 48.5, &w10, &e11, &s48, &n48, false},
        {"north of 48.7", &geo, geoImage, 11.0, 48.75, &w10, &e11, &s48, &n48, false},
        {"south of 48.3", &geo, geoImage, 11.0, 48.25, &w10, &e11, &s48, &n48, false},
        {"inside south", &geo, geoImage, 11.0, 48.35, &w10, &e11, &s48, &n48, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int leaf = leafAt(c.lon, c.lat);
        const ChartPosition nw = tree->get(leaf)->getNWEdge(), se = tree->get(leaf)->getSEEdge();
        // The inverse of tilePoint for a half-degree leaf, rounded to the nearest pixel: 10.55 E
        // in the leaf from 10.5 E gives 51.2 and so column 51. The places lie 0.05 degree from the
        // nearest border, about 51 pixels, so neither the rounding nor the 4 x 4 sub-samples can
        // cross it.
        const int x = static_cast<int>(std::lround((c.lon - nw.longitude) / 0.5 * 512));
        const int y = static_cast<int>(std::lround((nw.latitude - c.lat) / 0.5 * 512));
        const irr::video::SColor colour = importer->readGeoTiffPixelAntiAliased(
            c.image, c.projection, 512, 512, x, y, nw, se, 4, c.west, c.east, c.south, c.north, nullptr);
        EXPECT_EQ(colour.getAlpha(), c.opaque ? 255u : 0u);
    }
    datelineImage->drop();
    geoImage->drop();
}

TEST_F(GeoTiffImporterTest, PixelRectangleIsStrictAndPartialHitsAreOpaque) {
    GeoTiffProjection geo;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(geo.readFromFile(cikit::fixture("geo.tif").c_str()));
    testing::internal::GetCapturedStdout();
    irr::video::IImage* image = engine->driver()->createImageFromFile(cikit::fixture("geo.tif").c_str());
    ASSERT_NE(image, nullptr);

    // Tile column 0 of the leaf from 10.5 E samples exactly raster column 50 with one sub-sample.
    const int leaf = leafAt(10.75, 48.75);
    const ChartPosition nw = tree->get(leaf)->getNWEdge(), se = tree->get(leaf)->getSEEdge();
    double px, py;
    ASSERT_TRUE(geo.longLat2ImgCoords(px, py, 10.5, 48.75));
    // Compared exactly on purpose: the strictness check below means something only if the sample
    // falls on column 50 with no rounding error.
    ASSERT_EQ(px, 50.0);
    // The rectangles differ only in their left side. Column 50 must lie strictly to the right of
    // it, so a left side of 50 refuses the sample and 49 lets it through.
    irr::core::rect<int> onTheLine(50, 0, 150, 100), leftOfIt(49, 0, 150, 100);
    EXPECT_EQ(importer->readGeoTiffPixelAntiAliased(image, &geo, 512, 512, 0, 256, nw, se, 1, nullptr, nullptr, nullptr,
                                                    nullptr, &onTheLine).color, 0u);
    EXPECT_EQ(importer->readGeoTiffPixelAntiAliased(image, &geo, 512, 512, 0, 256, nw, se, 1, nullptr, nullptr, nullptr,
                                                    nullptr, &leftOfIt).getAlpha(), 255u);
    // With a count of zero there are no sub-samples, so the pixel stays transparent even without
    // borders or a rectangle.
    EXPECT_EQ(importer->readGeoTiffPixelAntiAliased(image, &geo, 512, 512, 0, 256, nw, se, 0, nullptr, nullptr, nullptr,
                                                    nullptr, nullptr).color, 0u);

    // Column 0 of the leaf east of the chart: half of its 4 x 4 sub-samples fall on the chart's
    // last column, block (7, 0), and the pixel is opaque in that colour.
    const int eastLeaf = leafAt(12.25, 48.75);
    const ChartPosition enw = tree->get(eastLeaf)->getNWEdge(), ese = tree->get(eastLeaf)->getSEEdge();
    // The mean is taken over the sub-samples that hit the chart, not over all sixteen. Dividing by
    // all of them would bring red down from 215 to about 107.
    EXPECT_EQ(importer->readGeoTiffPixelAntiAliased(image, &geo, 512, 512, 0, 100, enw, ese, 4, nullptr, nullptr,
                                                    nullptr, nullptr, nullptr).color,
              irr::video::SColor(255, 215, 30, 79).color);
    // A single sub-sample lies at 12 E itself, the raster's outer edge at column 200, one past the
    // last column 199, so nothing is hit.
    EXPECT_EQ(importer->readGeoTiffPixelAntiAliased(image, &geo, 512, 512, 0, 100, enw, ese, 1, nullptr, nullptr,
                                                    nullptr, nullptr, nullptr).color, 0u);
    image->drop();
}

TEST_F(GeoTiffImporterTest, TransparentChartPixelsComeOutOpaque) {
    // Only red, green and blue are sampled: a fully transparent image still gives opaque tiles.
    GeoTiffProjection overlap;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(overlap.readFromFile(cikit::fixture("overlap.tif").c_str()));
    testing::internal::GetCapturedStdout();
    irr::video::IImage* image =
        engine->driver()->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(30, 30));
    // The image is made in memory with alpha 0, and overlap.tif supplies only the georeference.
    image->fill(irr::video::SColor(0, 10, 20, 30));
    const int leaf = leafAt(10.75, 48.25);
    const ChartPosition nw = tree->get(leaf)->getNWEdge(), se = tree->get(leaf)->getSEEdge();
    // Pixel (256, 256) is the middle of the leaf, 10.75 E and 48.25 N.
    EXPECT_EQ(importer->readGeoTiffPixelAntiAliased(image, &overlap, 512, 512, 256, 256, nw, se, 2, nullptr, nullptr,
                                                    nullptr, nullptr, nullptr).color,
              irr::video::SColor(255, 10, 20, 30).color);
    image->drop();
}

TEST_F(GeoTiffImporterTest, CountBelowOneWritesNoTile) {
    TempDir dir;
    const std::string out = dir.path() + "/";
    // The import still reports success, so a caller cannot tell from the result that no tile was
    // written.
    ASSERT_TRUE(import(cikit::fixture("overlap.tif"), out, 0)) << lastOutput;
    EXPECT_TRUE(tilesIn(bgVendorFolder(out, "Me")).empty());
    EXPECT_TRUE(parseBgFile(out + "overlap.tif.bg", nullptr, nullptr, nullptr, nullptr, nullptr).empty());
}

}  // namespace
