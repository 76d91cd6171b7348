// The level averaging and the slopes of terrain images against GDAL's own tools on the same
// samples: gdal_translate -r average (no-data samples left out) and gdaldem slope and aspect
// with the Zevenbergen-Thorne differences; and a leaf made from a GeoTIFF that GDAL wrote, read
// back against gdallocationinfo.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ReferenceTool.h"
#include "TempDir.h"
#include "TerrainFixture.h"
#include "common/mathUtils.h"
#include "map3d/TerrainManager.h"
#include "map3d/TerrainTree.h"

namespace terrain_gdal_reference_test {

using namespace terrainfixture;

bool haveGdal() {
    return std::system("command -v gdal_translate >/dev/null 2>&1 && command -v gdaldem >/dev/null 2>&1") == 0;
}

// A raster GDAL reads: raw little-endian samples and an ENVI header (data type 2 int16, 4 float32).
template <class T>
std::string writeEnvi(TempDir& dir, const std::string& name, const std::vector<T>& samples, int columns, int rows,
                      int dataType, const std::string& extra = "") {
    std::ofstream(dir / (name + ".hdr")) << "ENVI\nsamples = " << columns << "\nlines = " << rows
                                         << "\nbands = 1\nheader offset = 0\nfile type = ENVI Standard\ndata type = "
                                         << dataType << "\ninterleave = bsq\nbyte order = 0\n"
                                         << extra;
    std::ofstream out(dir / (name + ".bin"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(T)));
    return dir / (name + ".bin");
}

std::vector<float> readFloats(const std::string& path, size_t count) {
    std::vector<float> values(count);
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(values.data()), static_cast<std::streamsize>(count * sizeof(float)));
    if (static_cast<size_t>(in.gcount()) != count * sizeof(float)) values.clear();
    return values;
}

struct GdalReference : ::testing::Test {
    void SetUp() override {
        if (!haveGdal()) GTEST_SKIP() << "gdal_translate and gdaldem (gdal-bin) not available";
        sharedTerrainReset();
    }
    TerrainManager& terrain = sharedTerrain();
    TempDir scratch;
};

// A leaf with a cone, a ridge and a hole without data under its 2 x 1 parent: the parent's block
// of it is GDAL's average of each pair of samples, the hole's samples left out.
TEST_F(GdalReference, LevelAverageIsGdalsAverage) {
    constexpr int kLeaf = 27863, kParent = 27862;
    Grid leaf = withHole(makeGrid([](int r, int c) {
                             const double cone = 900.0 - 1.3 * std::hypot(r - 400.0, c - 700.0);
                             return static_cast<int>(std::lround(std::max(0.0, cone) + 37.0 * std::sin(c / 17.0) +
                                                                 (r * 7 + c * 13) % 11 - 20));
                         }),
                         100, 157);
    writeTile(terrain, kLeaf, leaf);
    auto* parent = static_cast<MMTerrainNode*>(findNode(terrain.getTerrainTree(), kParent));
    ASSERT_EQ(parent->getColumns(), 2);
    ASSERT_EQ(parent->getRows(), 1);
    parent->recalculateMipMapLevels(terrain.getTerrainPath().c_str(), nullptr);

    // The 1200 x 1200 samples the parent reads (its last row and column are the neighbours').
    std::vector<short> child(1200 * 1200);
    for (int r = 0; r < 1200; ++r)
        for (int c = 0; c < 1200; ++c) child[r * 1200 + c] = leaf[r * kTerrainGridSide + c];
    const std::string in = writeEnvi(scratch, "child", child, 1200, 1200, 2, "data ignore value = -32768\n");
    const std::string out = scratch / "average.bin";
    std::string said;
    ASSERT_TRUE(reftool::run("gdal_translate -q -of ENVI -ot Float32 -a_nodata -32768 -r average -outsize 600 1200 " +
                                 in + " " + out,
                             said));
    const std::vector<float> reference = readFloats(out, 600 * 1200);
    ASSERT_EQ(reference.size(), 600u * 1200u);

    terrain.dropCachedGrids();
    parent->setLoadable(true);
    MMData data;
    parent->loadCorrespondingData(terrain.getTerrainPath().c_str(), &data, nullptr);
    ASSERT_NE(data.grid, nullptr);
    int compared = 0, unknown = 0;
    for (int r = 0; r < 1200; ++r) {
        for (int c = 0; c < 600; ++c) {
            const float expected = reference[static_cast<size_t>(r) * 600 + c];
            const int ours = data.grid[r * kTerrainGridSide + c];
            if (expected == -32768.0f) {
                EXPECT_EQ(ours, kTerrainNoData) << r << " " << c;
                ++unknown;
                continue;
            }
            ASSERT_NEAR(ours, expected, 1.0) << r << " " << c;
            ++compared;
        }
    }
    EXPECT_GT(unknown, 50 * 20);
    EXPECT_GT(compared, 600 * 1000);
    // The eastern block (no tile) stays unknown.
    EXPECT_EQ(data.grid[600 * kTerrainGridSide + 900], kTerrainNoData);
}

// The normal of each interior pixel of a painted image, from gdaldem's slope s and aspect a (the
// downhill direction, clockwise from north): east sin(s) sin(a), north sin(s) cos(a).
TEST_F(GdalReference, ImageSlopesAreGdaldems) {
    constexpr int kLeaf = 27863;
    writeTile(terrain, kLeaf, makeGrid([](int r, int c) {
                  return static_cast<int>(std::lround(600.0 + 250.0 * std::sin(c / 40.0) * std::cos(r / 55.0) +
                                                      0.4 * (c - r)));
              }));
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    constexpr int W = 64, H = 48;
    irr::video::IImage* image =
        device->getVideoDriver()->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2du(W, H));
    ImageCall call;
    call.nw = {10.95, 47.55};
    call.se = {10.99, 47.52};
    call.image = image;
    // Square pixels: gdaldem's aspect works in pixel steps, as if they were.
    for (int i = 0; i < 3; ++i) {
        const irr::core::vector3d<irr::f64> e = ChartPosition2Vector3df64(call.nw, call.se, 0.0, 10000.0);
        const double wanted = e.X / (W - 1) * (H - 1);
        call.se.latitude = call.nw.latitude - (call.nw.latitude - call.se.latitude) * wanted / -e.Z;
    }
    terrain.paintImageCall(call);
    ASSERT_FALSE(call.undefined);

    const irr::core::vector3d<irr::f64> extent = ChartPosition2Vector3df64(call.nw, call.se, 0.0, 10000.0);
    const double dx = extent.X / (W - 1), dz = -extent.Z / (H - 1);
    ASSERT_NEAR(dx, dz, 0.01);
    std::vector<float> heights(W * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            heights[y * W + x] = static_cast<float>(static_cast<int>(image->getPixel(x, y).color & 0xFFFFu) - 12000);
    const std::string in = writeEnvi(scratch, "heights", heights, W, H, 4);
    std::string said;
    const std::string georef = scratch / "heights.tif";
    ASSERT_TRUE(reftool::run("gdal_translate -q -of GTiff -a_ullr 0 " + std::to_string(H * dz) + " " +
                                 std::to_string(W * dx) + " 0 " + in + " " + georef,
                             said));
    for (const char* what : {"slope", "aspect"}) {
        ASSERT_TRUE(reftool::run(std::string("gdaldem ") + what + " -q -alg ZevenbergenThorne -of ENVI " + georef +
                                     " " + (scratch / (std::string(what) + ".bin")),
                                 said));
    }
    const std::vector<float> slope = readFloats(scratch / "slope.bin", W * H);
    const std::vector<float> aspect = readFloats(scratch / "aspect.bin", W * H);
    ASSERT_EQ(slope.size(), static_cast<size_t>(W * H));
    ASSERT_EQ(aspect.size(), static_cast<size_t>(W * H));
    auto code = [](double v) { return std::floor((v * 0.5 + 0.5) * 255.0 + 0.5); };
    int steep = 0;
    for (int y = 1; y < H - 1; ++y) {
        for (int x = 1; x < W - 1; ++x) {
            const double s = slope[y * W + x] * M_PI / 180.0;
            const double a = aspect[y * W + x] * M_PI / 180.0;
            const bool level = aspect[y * W + x] < 0.0f;  // no aspect on level ground
            const double east = level ? 0.0 : std::sin(s) * std::sin(a);
            const double north = level ? 0.0 : std::sin(s) * std::cos(a);
            const irr::u32 pixel = image->getPixel(x, y).color;
            EXPECT_NEAR(static_cast<double>(pixel >> 24), code(east), 1.0) << x << " " << y;
            EXPECT_NEAR(static_cast<double>((pixel >> 16) & 0xFFu), code(north), 1.0) << x << " " << y;
            steep += slope[y * W + x] > 5.0f;
        }
    }
    EXPECT_GT(steep, 100);  // the surface is not level
    image->drop();
    device->drop();
}

}  // namespace terrain_gdal_reference_test

#include <algorithm>
#include <filesystem>
#include <limits>
#include <sstream>

#include "SkipOrFailInCi.h"

namespace terrain_gdal_reference_test {

// One leaf's 1201 x 1201 samples written by GDAL itself (python3-gdal, a GeoTIFF whose pixel
// centres are the samples, some below sea level), turned into tiles by terraingen: the leaf tile
// our reader loads, and the tree's heights, equal what gdallocationinfo reads from the GeoTIFF
// at the four corners and at 200 samples spread over the leaf (below 0 read as 0, sea in the
// tiles' layout).
// A python3 that has GDAL's bindings (Debian's, where another python3 comes first), or empty.
std::string pythonWithGdal() {
    for (const char* python : {"python3", "/usr/bin/python3"})
        if (std::system((std::string(python) + " -c \"from osgeo import gdal\" >/dev/null 2>&1").c_str()) == 0)
            return python;
    return "";
}

TEST_F(GdalReference, TerraingenLeafEqualsGdalsReading) {
    const std::string python = pythonWithGdal();
    if (std::system("command -v gdallocationinfo >/dev/null 2>&1") != 0 || python.empty())
        GTEST_SKIP() << "gdal-bin or python3-gdal not available";
    std::error_code ec;
    const std::filesystem::path program =
        std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "terraingen";
    if (!std::filesystem::exists(program)) SKIP_OR_FAIL_IN_CI() << program << " not built";
    TempDir& dir = scratch;
    const std::string tif = dir / "leaf.tif";
    const std::string writer =
        "import sys\n"
        "from osgeo import gdal\n"
        "import numpy\n"
        "n=1201\n"
        "s=1.0/1200\n"
        "r,c=numpy.mgrid[0:n,0:n]\n"
        "v=(900*numpy.sin(c/97.0)*numpy.cos(r/61.0)+(r*7+c*13)%23+300).astype(numpy.int16)\n"
        "d=gdal.GetDriverByName(\"GTiff\").Create(sys.argv[1],n,n,1,gdal.GDT_Int16)\n"
        "d.SetGeoTransform((10-s/2,s,0,48+s/2,0,-s))\n"
        "d.GetRasterBand(1).WriteArray(v)\n"
        "d=None\n";
    std::string said;
    ASSERT_TRUE(reftool::run(python + " -c '" + writer + "' " + tif, said)) << said;
    ASSERT_TRUE(reftool::run(program.string() + " " + tif + " " + std::string(dir / "tiles") + " 2>&1", said)) << said;

    // The corners, then 200 samples.
    std::vector<std::pair<int, int>> samples{{0, 0}, {0, 1200}, {1200, 0}, {1200, 1200}};
    for (int k = 0; k < 200; ++k) samples.emplace_back(1 + (k * 613 + 37) % 1199, 1 + (k * 997) % 1199);
    std::string points;
    for (const auto& [row, column] : samples) points += std::to_string(column) + " " + std::to_string(row) + "\n";
    // Pixel coordinates: the samples themselves, no georeferencing arithmetic on GDAL's side.
    ASSERT_TRUE(reftool::run("gdallocationinfo -valonly " + tif + " < " + dir.write("points.txt", points), said));
    std::istringstream in(said);
    std::vector<int> reference;
    for (int v; in >> v;) reference.push_back(v);
    ASSERT_EQ(reference.size(), samples.size()) << said;

    // Read through the program's shared service (its tree is built once for all these tests).
    auto* leaf = static_cast<MMTerrainNode*>(
        findFittingNode(terrain.getTerrainTree(), {10.0, 48.0}, {11.0, 47.0}));
    ASSERT_NE(leaf, nullptr);
    std::filesystem::copy_file(leaf->tilePath((std::string(dir / "tiles") + "/").c_str()),
                               leaf->tilePath(terrain.getTerrainPath().c_str()));
    MMData data;
    leaf->loadCorrespondingData(terrain.getTerrainPath().c_str(), &data, nullptr);
    ASSERT_NE(data.grid, nullptr);
    int belowSea = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const auto [row, column] = samples[i];
        const int want = std::max(0, reference[i]);
        belowSea += reference[i] < 0;
        EXPECT_EQ(data.grid[row * kTerrainGridSide + column], want) << row << " " << column;
        if (i < 4) continue;  // a corner lies on other leaves' edges too
        EXPECT_EQ(terrain.getTerrainTree()->getHeight({10.0 + column / 1200.0, 48.0 - row / 1200.0}, 1e9, false, false),
                  static_cast<float>(want))
            << row << " " << column;
    }
    EXPECT_GT(belowSea, 10);
}

// Two DEMs of posts 1/120 degree apart (every tenth leaf sample a post), written by GDAL itself
// with the no-data value -32768, through terraingen, read back against gdallocationinfo on the
// same files: one over 72-69 W, 31-32 S, whose western leaf is all voids and whose middle leaf has
// a block of voids and one lone void post; one across 180 degrees (179-181 E, 10-9 N). A void post
// reads unknown, and so does every sample drawn from it, never a height mixed with -32768; the
// leaf of voids is not written; the reader finds the leaves at the longitudes GDAL gives.
TEST_F(GdalReference, TerraingenVoidsAndLongitudesAsGdalReadsThem) {
    const std::string python = pythonWithGdal();
    if (std::system("command -v gdallocationinfo >/dev/null 2>&1") != 0 || python.empty())
        GTEST_SKIP() << "gdal-bin or python3-gdal not available";
    std::error_code ec;
    const std::filesystem::path program =
        std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "terraingen";
    if (!std::filesystem::exists(program)) SKIP_OR_FAIL_IN_CI() << program << " not built";
    // argv: file, west, north, columns, rows, voids (0 or 1)
    const std::string writer =
        "import sys\n"
        "from osgeo import gdal\n"
        "import numpy\n"
        "f,w,n,cols,rows,voids=sys.argv[1],float(sys.argv[2]),float(sys.argv[3]),int(sys.argv[4]),int(sys.argv[5]),sys.argv[6]==\"1\"\n"
        "s=1.0/120\n"
        "r,c=numpy.mgrid[0:rows,0:cols]\n"
        "v=(460+250*numpy.sin(c/11.0)*numpy.cos(r/7.0)+(r*7+c*13)%17).astype(numpy.int16)\n"
        "if voids:\n"
        "    v[:,0:121]=-32768\n"
        "    v[40:56,150:171]=-32768\n"
        "    v[90,200]=-32768\n"
        "d=gdal.GetDriverByName(\"GTiff\").Create(f,cols,rows,1,gdal.GDT_Int16)\n"
        "d.SetGeoTransform((w-s/2,s,0,n+s/2,0,-s))\n"
        "b=d.GetRasterBand(1)\n"
        "b.SetNoDataValue(-32768)\n"
        "b.WriteArray(v)\n"
        "d=None\n";
    struct Dem {
        const char* name;
        int west, north, leaves;
        bool voids;
        std::vector<int> written;  // the leaves (from the west) that get a tile
    };
    const Dem dems[] = {{"west", -72, -31, 3, true, {1, 2}}, {"antimeridian", 179, 10, 2, false, {0, 1}}};
    ITerrainNode* root = terrain.getTerrainTree();
    int voidSamples = 0, nearVoid = 0;
    for (const Dem& dem : dems) {
        SCOPED_TRACE(dem.name);
        const int columns = dem.leaves * 120 + 1, rows = 121;
        const std::string tif = scratch / (std::string(dem.name) + ".tif");
        const std::string tiles = scratch / (std::string(dem.name) + "-tiles");
        std::string said;
        ASSERT_TRUE(reftool::run(python + " -c '" + writer + "' " + tif + " " + std::to_string(dem.west) + " " +
                                     std::to_string(dem.north) + " " + std::to_string(columns) + " " +
                                     std::to_string(rows) + (dem.voids ? " 1" : " 0"),
                                 said))
            << said;
        ASSERT_TRUE(reftool::run(program.string() + " " + tif + " " + tiles + " 2>&1", said)) << said;

        // Every post as GDAL reads it, by pixel.
        std::string points;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) points += std::to_string(c) + " " + std::to_string(r) + "\n";
        ASSERT_TRUE(reftool::run("gdallocationinfo -valonly " + tif + " < " + scratch.write("posts.txt", points), said));
        std::istringstream in(said);
        std::vector<int> post;
        for (int v; in >> v;) post.push_back(v);
        ASSERT_EQ(post.size(), static_cast<size_t>(columns * rows));
        const auto at = [&](int r, int c) { return post[static_cast<size_t>(r * columns + c)]; };

        for (int k = 0; k < dem.leaves; ++k) {
            SCOPED_TRACE(k);
            const double west = Angle0to360(dem.west + k);
            auto* leaf = static_cast<MMTerrainNode*>(findFittingNode(root, {west, dem.north + 0.0}, {west + 1.0, dem.north - 1.0}));
            ASSERT_NE(leaf, nullptr);
            const std::string tile = leaf->tilePath((tiles + "/").c_str());
            const bool written = std::find(dem.written.begin(), dem.written.end(), k) != dem.written.end();
            ASSERT_EQ(std::filesystem::exists(tile), written) << tile;
            if (!written) continue;
            std::filesystem::copy_file(tile, leaf->tilePath(terrain.getTerrainPath().c_str()));
            MMData data;
            leaf->loadCorrespondingData(terrain.getTerrainPath().c_str(), &data, nullptr);
            ASSERT_NE(data.grid, nullptr);
            // Each sample against the posts it lies between: unknown when one of them is (the
            // posts with a share in it), else their bilinear value.
            int wrong = 0;
            std::string first;
            for (int r = 0; r < kTerrainGridSide; ++r) {
                for (int c = 0; c < kTerrainGridSide; ++c) {
                    const int pr = r / 10, pc = k * 120 + c / 10;
                    const double fy = (r % 10) / 10.0, fx = (c % 10) / 10.0;
                    const int pr1 = fy > 0 ? pr + 1 : pr, pc1 = fx > 0 ? pc + 1 : pc;
                    const int a = at(pr, pc), b = at(pr, pc1), cc = at(pr1, pc), d = at(pr1, pc1);
                    const int got = data.grid[r * kTerrainGridSide + c];
                    bool ok;
                    if (a == -32768 || b == -32768 || cc == -32768 || d == -32768) {
                        ok = got == kTerrainNoData;
                        ++voidSamples;
                        nearVoid += a != -32768 || b != -32768 || cc != -32768 || d != -32768;
                    } else {
                        const double want = (a * (1 - fx) + b * fx) * (1 - fy) + (cc * (1 - fx) + d * fx) * fy;
                        ok = std::fabs(got - want) <= 0.5 + 1e-9;
                    }
                    if (!ok && wrong++ == 0)
                        first = std::to_string(r) + " " + std::to_string(c) + ": " + std::to_string(got) + " from " +
                                std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(cc) + " " +
                                std::to_string(d);
                }
            }
            EXPECT_EQ(wrong, 0) << "first " << first;
        }

        // The program's reader at GDAL's own coordinates (negative longitudes west of Greenwich,
        // beyond 180 across it) against gdallocationinfo -geoloc: 200 posts of the written leaves.
        std::vector<std::pair<double, double>> places;
        std::string geo;
        for (int j = 0; j < 200; ++j) {
            const int r = 1 + (j * 37) % (rows - 2);
            const int c = dem.written.front() * 120 + 1 + (j * 613) % (static_cast<int>(dem.written.size()) * 120 - 1);
            places.emplace_back(dem.west + c / 120.0, dem.north - r / 120.0);
            char line[64];
            std::snprintf(line, sizeof line, "%.9f %.9f\n", places.back().first, places.back().second);
            geo += line;
        }
        ASSERT_TRUE(reftool::run("gdallocationinfo -valonly -geoloc " + tif + " < " + scratch.write("geo.txt", geo), said));
        std::istringstream gin(said);
        std::vector<int> gdal;
        for (int v; gin >> v;) gdal.push_back(v);
        ASSERT_EQ(gdal.size(), places.size());
        for (size_t j = 0; j < places.size(); ++j) {
            const auto [lon, lat] = places[j];
            // Unknown where GDAL has no data: the leaf's void falls to its parent, which has no tile here.
            const float want = gdal[j] == -32768 ? std::numeric_limits<float>::infinity() : static_cast<float>(gdal[j]);
            EXPECT_EQ(root->getHeight({lon, lat}, 1e9, false, false), want) << lon << " " << lat;
        }
    }
    EXPECT_GT(voidSamples, 300 * 100);
    EXPECT_GT(nearVoid, 1000) << "samples between a void and known posts";
}

}  // namespace terrain_gdal_reference_test
