#include "tools/chartimport/GeoTiffImporter.h"

#include <IImage.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "chart/area/AreaTree.h"
#include "chart/area/BackgroundList.h"
#include "common/FileReplace.h"
#include "common/IrrCompat.h"
#include "common/StringHelpers.h"
#include "common/mathUtils.h"
#include "tools/chartimport/GeoTiffProjection.h"

struct GeoTiffImporter::Scratch {
    // Sub-sample longitudes and latitudes, and whether the borders keep them.
    std::vector<double> lon, lat;
    std::vector<char> lonKept, latKept;
    // Points to convert exactly, the pixel each belongs to, and the results.
    std::vector<double> cx, cy;
    std::vector<int> ok;
    std::vector<std::size_t> where;
    // Red, green, blue and count per pixel of a column.
    std::vector<long> sums;
    // The lattice's points, whether they converted, and its error bound per cell.
    std::vector<double> px, py;
    std::vector<int> latticeOk;
    std::vector<double> bound;
};

namespace {

constexpr irr::u32 kNewTileSize = 512;

bool isFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Creates the folder unless it exists; false with a message when there is no folder afterwards.
bool makeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0770) == 0 || isFolder(path)) return true;
    const int code = errno;
    std::string name = path;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    struct stat st;
    const bool inTheWay = ::lstat(name.c_str(), &st) == 0;
    std::printf("Error: cannot create the folder %s: %s\n", path.c_str(),
                inTheWay         ? "a file of that name is in the way"
                : code == ENOENT ? "the folder it goes in does not exist"
                                 : std::strerror(code));
    return false;
}

// Writes the whole text beside the target and renames it into place.
bool replaceFileWith(const std::string& path, const std::string& text) {
    return files::replaceFileAtomically(path, text);
}

// The engine image of the file at path, or null; only regular files are read.
irr::video::IImage* loadFirstImage(irr::video::IVideoDriver* driver, const std::string& path) {
    if (!isRegularFile(path)) return nullptr;
    irr::core::array<irr::video::IImage*> images = irrcompat::createImagesFromFile(driver, path.c_str());
    irr::video::IImage* first = images.empty() ? nullptr : images[0];
    for (irr::u32 k = 1; k < images.size(); ++k) images[k]->drop();
    return first;
}

// The stored tile as 32-bit ARGB (a tile saved without alpha gets opaque pixels).
irr::video::IImage* toArgb(irr::video::IVideoDriver* driver, irr::video::IImage* image) {
    if (!image || image->getColorFormat() == irr::video::ECF_A8R8G8B8) return image;
    irr::video::IImage* argb = driver->createImage(irr::video::ECF_A8R8G8B8, image->getDimension());
    image->copyTo(argb);
    image->drop();
    return argb;
}

// Reads pixels of a 32-bit ARGB image straight from its memory, others through getPixel.
struct PixelSource {
    irr::video::IImage* image;
    const irr::u32* words = nullptr;
    irr::u32 width;
    irr::u32 height;
    irr::u32 pitchWords = 0;

    explicit PixelSource(irr::video::IImage* source)
        : image(source), width(source->getDimension().Width), height(source->getDimension().Height) {
        if (image->getColorFormat() == irr::video::ECF_A8R8G8B8) {
            words = static_cast<const irr::u32*>(image->lock());
            pitchWords = image->getPitch() / 4;
        }
    }
    ~PixelSource() {
        if (words) image->unlock();
    }
    PixelSource(const PixelSource&) = delete;
    PixelSource& operator=(const PixelSource&) = delete;

    irr::video::SColor at(irr::u32 x, irr::u32 y) const {
        return words ? irr::video::SColor(words[y * pitchWords + x]) : image->getPixel(x, y);
    }
};

// Where sub-sample i of tile column x, and sub-sample j of tile row y, lie: n sub-samples spread
// over x - 0.5 .. x + 0.5 tile pixels, so pixel x is centred on the fraction x / tileWidth of
// the leaf.
inline double sampleLongitude(double lonW, double dLon, int tileWidth, int n, int x, int i) {
    return lonW + ((i + 0.5) / n + (x - 0.5)) / tileWidth * dLon;
}
inline double sampleLatitude(double latS, double dLat, int tileHeight, int n, int y, int j) {
    return latS + (1.0 - ((j + 0.5) / n + (y - 0.5)) / tileHeight) * dLat;
}

// Converts with the calling thread's converter, or with the projection itself when none.
void convert(GeoTiffProjection* projection, const GeoTiffProjection::Converter* converter, std::size_t count,
             double* x, double* y, int* ok) {
    if (converter)
        converter->longLat2ImgCoords(count, x, y, ok);
    else
        projection->longLat2ImgCoords(count, x, y, ok);
}

// Raster positions of a tile's sub-samples from a lattice of exact conversions, for the
// sub-samples whose colour does not depend on the last digits of their position.
//
// Converting every sub-sample exactly is most of an import's work. The lattice converts exactly
// only every kStep-th sub-sample position along each axis, and the half-way points between
// them; inside a cell of kStep x kStep sub-samples a position is interpolated bilinearly from the
// cell's corners. The error of that is bounded per cell from the half-way points: for a smooth
// map the bilinear error is the second-order part, which the deviation of the edge mid-points
// (one per axis) and the centre from the corners' means measures; the bound takes four times
// their sum plus 1e-4 pixel. A sub-sample is settled by the lattice only when its position
// within the bound leaves no doubt: it lies off the image (or the pixel rectangle) for every
// position the bound allows, or it lies on the image and every allowed position has the same
// four neighbouring pixels, which all have the same colour, so the weighted mean is that colour
// (interpolateOnImage). Everything else, and every cell with a corner or half-way point that does
// not convert or bends more than a tenth of a pixel, is converted exactly. The colours are
// therefore the same as with every sub-sample converted, at a fraction of the conversions in the
// flat areas and off the image.
class Lattice {
public:
    enum Verdict { Off, Flat, Unsure };
    static constexpr std::size_t kStep = 16;

    // across x down sub-samples; lonAt and latAt give the longitude and latitude of a (real)
    // sub-sample column and row.
    template <typename Lon, typename Lat>
    Lattice(GeoTiffProjection* projection, const GeoTiffProjection::Converter* converter,
            GeoTiffImporter::Scratch& buffers, std::size_t across, std::size_t down, Lon lonAt, Lat latAt)
        : b(buffers) {
        if (across == 0 || down == 0) return;
        cellsAcross = (across - 1) / kStep + 1;
        cellsDown = (down - 1) / kStep + 1;
        // Points at every half step, corners, mid-points and centres in one call.
        pointsAcross = 2 * cellsAcross + 1;
        const std::size_t pointsDown = 2 * cellsDown + 1;
        const std::size_t count = pointsAcross * pointsDown;
        b.px.resize(count);
        b.py.resize(count);
        b.latticeOk.assign(count, 0);
        for (std::size_t r = 0; r < pointsDown; ++r) {
            const double lat = latAt(static_cast<double>(r * kStep / 2));
            for (std::size_t q = 0; q < pointsAcross; ++q) {
                b.px[r * pointsAcross + q] = lonAt(static_cast<double>(q * kStep / 2));
                b.py[r * pointsAcross + q] = lat;
            }
        }
        convert(projection, converter, count, b.px.data(), b.py.data(), b.latticeOk.data());
        b.bound.resize(cellsAcross * cellsDown);
        for (std::size_t cy = 0; cy < cellsDown; ++cy)
            for (std::size_t cx = 0; cx < cellsAcross; ++cx) b.bound[cy * cellsAcross + cx] = cellBound(cx, cy);
    }

    // The part of sub-sample column u that lies in cell row cellRow: where its positions run
    // (linearly in v from the top to the bottom edge of the cell), the error bound, and whether
    // the whole part lies off the image or needs exact conversions.
    struct Segment {
        enum Kind { AllOff, AllUnsure, Mixed } kind;
        double x, y, dx, dy;  // position at the cell's top edge, and its change per sub-sample row
        double bound;
    };
    std::size_t cellRows() const { return cellsDown; }
    Segment segment(std::size_t u, std::size_t cellRow, const PixelSource& source,
                    const irr::core::rect<int>* rect) const {
        const std::size_t cx = u / kStep;
        Segment s{Segment::AllUnsure, 0, 0, 0, 0, 0};
        const double e = b.bound[cellRow * cellsAcross + cx];
        if (!(e <= kMaxBound)) return s;
        const double tu = static_cast<double>(u - cx * kStep) / kStep;
        const std::size_t at = 2 * cellRow * pointsAcross + 2 * cx;
        const std::size_t below = at + 2 * pointsAcross;
        const double topX = (1 - tu) * b.px[at] + tu * b.px[at + 2], topY = (1 - tu) * b.py[at] + tu * b.py[at + 2];
        const double bottomX = (1 - tu) * b.px[below] + tu * b.px[below + 2];
        const double bottomY = (1 - tu) * b.py[below] + tu * b.py[below + 2];
        s = {Segment::Mixed, topX, topY, (bottomX - topX) / kStep, (bottomY - topY) / kStep, e};
        // The positions lie between the two ends: both beyond one side puts all of them there.
        auto beyond = [&](double low, double high, double a, double c) {
            return (a + e < low && c + e < low) || (a - e >= high && c - e >= high);
        };
        if (beyond(0, source.width, topX, bottomX) || beyond(0, source.height, topY, bottomY)) s.kind = Segment::AllOff;
        if (rect && (beyond(rect->UpperLeftCorner.X, rect->LowerRightCorner.X, topX, bottomX) ||
                     beyond(rect->UpperLeftCorner.Y, rect->LowerRightCorner.Y, topY, bottomY)))
            s.kind = Segment::AllOff;
        return s;
    }

    // What the lattice knows of the sub-sample at rows below the top of a Mixed segment; for
    // Flat, rgb gets the colour.
    static Verdict classify(const Segment& s, std::size_t rows, const PixelSource& source,
                            const irr::core::rect<int>* rect, irr::u32& rgb) {
        const double x = s.x + s.dx * static_cast<double>(rows);
        const double y = s.y + s.dy * static_cast<double>(rows);
        const double e = s.bound;
        const double width = source.width, height = source.height;
        if (x + e < 0 || x - e >= width || y + e < 0 || y - e >= height) return Off;
        if (!(x - e >= 0 && x + e < width && y - e >= 0 && y + e < height)) return Unsure;
        if (rect) {
            const double minX = rect->UpperLeftCorner.X, minY = rect->UpperLeftCorner.Y;
            const double maxX = rect->LowerRightCorner.X, maxY = rect->LowerRightCorner.Y;
            if (x + e <= minX || x - e >= maxX || y + e <= minY || y - e >= maxY) return Off;
            if (!(minX < x - e && x + e < maxX && minY < y - e && y + e < maxY)) return Unsure;
        }
        if (!source.words) return Unsure;
        const irr::u32 x0 = static_cast<irr::u32>(x - e), y0 = static_cast<irr::u32>(y - e);
        if (x0 != static_cast<irr::u32>(x + e) || y0 != static_cast<irr::u32>(y + e)) return Unsure;
        const irr::u32* row = source.words + static_cast<std::size_t>(y0) * source.pitchWords;
        rgb = row[x0] & 0x00FFFFFFu;
        const bool right = x0 + 1 < source.width;
        const bool down = y0 + 1 < source.height;
        const irr::u32* next = row + source.pitchWords;
        if ((right && (row[x0 + 1] & 0x00FFFFFFu) != rgb) || (down && (next[x0] & 0x00FFFFFFu) != rgb) ||
            (right && down && (next[x0 + 1] & 0x00FFFFFFu) != rgb))
            return Unsure;
        return Flat;
    }

private:
    // Past this bound (pixels) a cell is converted sub-sample by sub-sample.
    static constexpr double kMaxBound = 0.1;

    double cellBound(std::size_t cx, std::size_t cy) const {
        const std::size_t at = 2 * cy * pointsAcross + 2 * cx;
        const std::size_t points[9] = {at,
                                       at + 1,
                                       at + 2,
                                       at + pointsAcross,
                                       at + pointsAcross + 1,
                                       at + pointsAcross + 2,
                                       at + 2 * pointsAcross,
                                       at + 2 * pointsAcross + 1,
                                       at + 2 * pointsAcross + 2};
        for (std::size_t p : points)
            if (!b.latticeOk[p] || !std::isfinite(b.px[p]) || !std::isfinite(b.py[p]))
                return std::numeric_limits<double>::infinity();
        // How far a point is from the mean of two (or four) others, in pixels.
        auto off = [&](std::size_t p, std::size_t q, std::size_t r) {
            return std::max(std::fabs(b.px[p] - (b.px[q] + b.px[r]) / 2), std::fabs(b.py[p] - (b.py[q] + b.py[r]) / 2));
        };
        const std::size_t nw = points[0], ne = points[2], sw = points[6], se = points[8];
        const double alongRows = std::max(off(points[1], nw, ne), off(points[7], sw, se));
        const double alongColumns = std::max(off(points[3], nw, sw), off(points[5], ne, se));
        const double centre = std::max(std::fabs(b.px[points[4]] - (b.px[nw] + b.px[ne] + b.px[sw] + b.px[se]) / 4),
                                       std::fabs(b.py[points[4]] - (b.py[nw] + b.py[ne] + b.py[sw] + b.py[se]) / 4));
        return 4 * (alongRows + alongColumns + centre) + 1e-4;
    }

    GeoTiffImporter::Scratch& b;
    std::size_t cellsAcross = 0, cellsDown = 0, pointsAcross = 0;
};

// Processors this process may run on (a taskset or container limit counts), at least 1.
std::size_t processorCount() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<std::size_t>(CPU_COUNT(&set));
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware > 0 ? hardware : 1;
}

irr::video::SColor interpolate(const PixelSource& source, double x, double y) {
    const long x0 = static_cast<long>(x);
    const long y0 = static_cast<long>(y);
    const long x1 = x0 + 1;
    const long y1 = y0 + 1;
    const double d00 = std::hypot(x - x0, y - y0);
    const double d10 = std::hypot(x - x1, y - y0);
    const double d11 = std::hypot(x - x1, y - y1);
    const double d01 = std::hypot(x - x0, y - y1);
    // Each weight is the product of the other three distances: inverse to its own distance, and
    // a position on a pixel gives that pixel alone.
    const struct {
        long column, row;
        double weight;
    } neighbours[4] = {{x0, y0, d10 * d11 * d01}, {x1, y0, d00 * d11 * d01}, {x1, y1, d10 * d00 * d01},
                       {x0, y1, d11 * d10 * d00}};
    double a = 0, r = 0, g = 0, b = 0, sum = 0;
    for (const auto& n : neighbours) {
        if (n.column < 0 || n.row < 0 || n.column >= static_cast<long>(source.width) ||
            n.row >= static_cast<long>(source.height))
            continue;
        const irr::video::SColor c = source.at(static_cast<irr::u32>(n.column), static_cast<irr::u32>(n.row));
        a += c.getAlpha() * n.weight;
        r += c.getRed() * n.weight;
        g += c.getGreen() * n.weight;
        b += c.getBlue() * n.weight;
        sum += n.weight;
    }
    if (sum <= 0) return irr::video::SColor(0);
    // Truncated, after a guard against rounding noise: four neighbours of one colour give that
    // colour, not one less.
    constexpr double kNoise = 1e-6;
    return irr::video::SColor(static_cast<irr::u32>(a / sum + kNoise), static_cast<irr::u32>(r / sum + kNoise),
                              static_cast<irr::u32>(g / sum + kNoise), static_cast<irr::u32>(b / sum + kNoise));
}

// The red, green and blue of interpolate() at a position on the image (0 <= x < width,
// 0 <= y < height). Where the neighbours inside the image all have the same red, green and blue,
// that is the result without weighing: the weighted mean of equal values is off by a few units of
// 2^-53 relative, at most 255 times that, which the rounding guard of 1e-6 absorbs, so the
// truncated channels come out as the value itself. In the flat areas of a chart most sub-samples
// are of this kind.
irr::video::SColor interpolateOnImage(const PixelSource& source, double x, double y) {
    if (source.words) {
        const irr::u32 x0 = static_cast<irr::u32>(x);
        const irr::u32 y0 = static_cast<irr::u32>(y);
        const irr::u32* row = source.words + static_cast<std::size_t>(y0) * source.pitchWords;
        const irr::u32 rgb = row[x0] & 0x00FFFFFFu;
        const bool right = x0 + 1 < source.width;
        const bool down = y0 + 1 < source.height;
        const irr::u32* below = row + source.pitchWords;
        if ((!right || (row[x0 + 1] & 0x00FFFFFFu) == rgb) && (!down || (below[x0] & 0x00FFFFFFu) == rgb) &&
            (!right || !down || (below[x0 + 1] & 0x00FFFFFFu) == rgb))
            return irr::video::SColor(0xFF000000u | rgb);
    }
    return interpolate(source, x, y);
}

}  // namespace

GeoTiffImporter::GeoTiffImporter(irr::IrrlichtDevice* engineDevice, const std::string& vendor, bool dirtyIni)
    : device(engineDevice),
      driver(engineDevice ? engineDevice->getVideoDriver() : nullptr),
      vendorName(vendor),
      writeDirtyIni(dirtyIni),
      scratch(std::make_unique<Scratch>()) {}

GeoTiffImporter::~GeoTiffImporter() = default;

AreaTree& GeoTiffImporter::areaTree() {
    if (!tree) tree = std::make_unique<AreaTree>();
    return *tree;
}

bool GeoTiffImporter::leafOutsideBorders(const ChartPosition& leafNorthWest, const ChartPosition& leafSouthEast,
                                         int tileWidth, int tileHeight, const Limits& limits) {
    // Sub-samples spread half a tile pixel beyond the leaf on each side; one pixel is ample.
    const double dLon = (leafSouthEast.longitude - leafNorthWest.longitude) / tileWidth;
    const double dLat = (leafNorthWest.latitude - leafSouthEast.latitude) / tileHeight;
    const double lonLow = leafNorthWest.longitude - dLon;
    const double lonHigh = leafSouthEast.longitude + dLon;
    if (limits.north && leafSouthEast.latitude - dLat > *limits.north) return true;
    if (limits.south && leafNorthWest.latitude + dLat < *limits.south) return true;
    // Both ends on the dropped side, and no wrap between them.
    const double span = lonHigh - lonLow;
    if (limits.west) {
        const double a = transformLongitude(lonLow, *limits.west);
        const double b = transformLongitude(lonHigh, *limits.west);
        if (a < 0 && b < 0 && std::fabs((b - a) - span) < 1e-9) return true;
    }
    if (limits.east) {
        const double a = transformLongitude(lonLow, *limits.east);
        const double b = transformLongitude(lonHigh, *limits.east);
        if (a > 0 && b > 0 && std::fabs((b - a) - span) < 1e-9) return true;
    }
    return false;
}

bool GeoTiffImporter::findOutline(const GeoTiffProjection& projection, ChartPosition& northWest,
                                  ChartPosition& southEast) {
    const double width = projection.getImageWidth();
    const double height = projection.getImageHeight();
    // Points every 1/256 of each edge, corners included.
    constexpr int kSteps = 256;
    std::vector<double> xs, ys;
    xs.reserve(4 * (kSteps + 1));
    ys.reserve(4 * (kSteps + 1));
    for (int k = 0; k <= kSteps; ++k) {
        const double f = static_cast<double>(k) / kSteps;
        xs.push_back(f * width), ys.push_back(0);            // top, from the top-left corner
        xs.push_back(f * width), ys.push_back(height);       // bottom
        xs.push_back(0), ys.push_back(f * height);           // west
        xs.push_back(width), ys.push_back(f * height);       // east
    }
    std::vector<int> ok(xs.size(), 0);
    projection.imgCoords2LongLat(xs.size(), xs.data(), ys.data(), ok.data());
    bool any = false;
    double reference = 0, west = 0, east = 0, north = 0, south = 0;
    for (std::size_t k = 0; k < xs.size(); ++k) {
        if (!ok[k] || !std::isfinite(xs[k]) || !std::isfinite(ys[k])) continue;
        if (!any) reference = xs[k];
        const double lon = reference + transformLongitude(xs[k], reference);
        if (!any || lon < west) west = lon;
        if (!any || lon > east) east = lon;
        if (!any || ys[k] > north) north = ys[k];
        if (!any || ys[k] < south) south = ys[k];
        any = true;
    }
    if (!any) return false;
    northWest = ChartPosition{west, north};
    southEast = ChartPosition{east, south};
    return true;
}

bool GeoTiffImporter::importGeoTiffManually(std::string geoTiffPath, IArea::BgType type, std::string outFolder,
                                            int antiAliasing, double* west, double* east, double* south,
                                            double* north, irr::core::rect<int>* pixelRect) {
    writeFailed = false;
    GeoTiffProjection projection;
    if (!projection.readFromFile(geoTiffPath.c_str())) return false;

    ChartPosition northWest, southEast;
    if (!findOutline(projection, northWest, southEast)) {
        std::printf("Error: no edge of %s converts to WGS 84.\n", geoTiffPath.c_str());
        return false;
    }

    irr::video::IImage* image = toArgb(driver, loadFirstImage(driver, geoTiffPath));
    if (!image) {
        std::printf("Error: %s cannot be decoded as an image.\n", geoTiffPath.c_str());
        return false;
    }
    if (image->getDimension().Width != projection.getImageWidth() ||
        image->getDimension().Height != projection.getImageHeight()) {
        std::printf("Error: the decoded image of %s is not the size its georeferencing describes.\n",
                    geoTiffPath.c_str());
        image->drop();
        return false;
    }

    // Nothing is written before the chart has been read whole.
    const std::string tileFolder = bgVendorFolder(outFolder, vendorName);
    // From here on a failure is one of writing, and its message says what.
    writeFailed = true;
    if (!makeFolder(outFolder) || !makeFolder(tileFolder)) {
        image->drop();
        return false;
    }
    if (writeDirtyIni && !replaceFileWith(tileFolder + bglist::kDirtyFileName, bglist::kDirtyFileText)) {
        std::printf("Error: cannot write the dirty flag %s%s\n", tileFolder.c_str(), bglist::kDirtyFileName);
        image->drop();
        return false;
    }

    std::string writeError;
    const std::map<int, bool> written = importGeoTiff(image, &projection, type, tileFolder, northWest, southEast,
                                                      antiAliasing, west, east, south, north, pixelRect, &writeError);
    image->drop();

    std::list<int> leaves;
    for (const auto& entry : written) leaves.push_back(entry.first);
    const std::string listPath = outFolder + stripDir(geoTiffPath) + bglist::kListSuffix;
    if (!mergeBgFile(listPath, vendorName, type, false, leaves)) {
        std::printf("Error: cannot write the list %s\n", listPath.c_str());
        return false;
    }
    if (!writeError.empty()) {
        std::printf("Error: %s\n", writeError.c_str());
        return false;
    }
    writeFailed = false;
    std::fflush(stdout);
    return true;
}

std::map<int, bool> GeoTiffImporter::importGeoTiff(irr::video::IImage* image, GeoTiffProjection* projection,
                                                   IArea::BgType type, std::string tileFolder,
                                                   ChartPosition northWest, ChartPosition southEast,
                                                   int antiAliasing, double* west, double* east, double* south,
                                                   double* north, irr::core::rect<int>* pixelRect,
                                                   std::string* writeError) {
    std::map<int, bool> written;
    std::list<int> found = findOverlappingAreaLeafes(areaTree().areas(), northWest, southEast, 0);
    // A box split at longitude 0/360 finds the leaves at its seam twice; fill each once.
    std::vector<int> leaves;
    std::set<int> seen;
    for (int leaf : found)
        if (seen.insert(leaf).second) leaves.push_back(leaf);

    const Limits limits{west, east, south, north, pixelRect};
    const std::string prefix = tileFolder + bgImagePrefix(type);
    std::printf("Filling Leafes...\n");

    // The tiles are filled by worker threads, each with its own coordinate conversion, in list
    // order as workers come free; a worker writes a covered tile beside its place under a
    // temporary name. This thread reads the stored tiles ahead of the workers, a few at a time,
    // and prints and renames the tiles into place strictly in list order, so the lines and files
    // are those of a fill one tile after another, also when a write fails. Every tile is computed
    // whole by one thread, so its pixels do not depend on how many threads there are.
    struct Job {
        int leaf = 0;
        std::string path;
        std::string temp;
        irr::video::IImage* tile = nullptr;  // held until it is written
        bool outside = false;                // nothing of the image can land on it: it stays as it is
        bool taken = false;
        bool done = false;
        bool covered = false;
        bool written = false;  // the temporary file holds the tile
        int writeErrno = 0;    // why it could not be written
    };
    const std::size_t total = leaves.size();
    std::vector<Job> jobs(total);
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t prepared = 0;  // jobs whose tile is loaded; guarded by mutex
    std::size_t nextJob = 0;   // the first job nobody has taken; guarded by mutex
    bool stopping = false;     // guarded by mutex

    auto compute = [&](Job& job, const GeoTiffProjection::Converter* converter, Scratch& buffers) {
        if (!job.outside) {
            IArea* area = tree->get(job.leaf);
            job.covered = fillTile(image, projection, converter, buffers, job.tile, area->getNWEdge(),
                                   area->getSEEdge(), antiAliasing, limits);
        }
        if (job.covered) {
            job.written = driver->writeImageToFile(job.tile, job.temp.c_str());
            if (!job.written) {
                job.writeErrno = errno;
                ::unlink(job.temp.c_str());
            }
        }
        job.tile->drop();
        job.tile = nullptr;
    };
    // Takes the next loaded job, or null at the end.
    auto take = [&](std::unique_lock<std::mutex>& lock) -> Job* {
        changed.wait(lock, [&] { return stopping || nextJob == total || nextJob < prepared; });
        if (stopping || nextJob == total) return nullptr;
        Job* job = &jobs[nextJob++];
        job->taken = true;
        return job;
    };
    auto work = [&] {
        std::unique_ptr<GeoTiffProjection::Converter> converter = projection->newConverter();
        // Without a conversion of its own the worker leaves its share to the others.
        if (!converter) return;
        Scratch buffers;
        std::unique_lock<std::mutex> lock(mutex);
        while (Job* job = take(lock)) {
            lock.unlock();
            compute(*job, converter.get(), buffers);
            lock.lock();
            job->done = true;
            changed.notify_all();
        }
    };

    std::vector<std::thread> workers;
    const std::size_t wanted = std::min(total, processorCount());
    for (std::size_t k = 0; k < wanted && total > 1; ++k) {
        try {
            workers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // fewer workers; this thread fills what they leave
        }
    }
    // Tiles held at once: enough that no worker waits for this thread's reading.
    const std::size_t window = 2 * workers.size() + 1;

    std::size_t loaded = 0;
    for (std::size_t k = 0; k < total; ++k) {
        for (; loaded < total && loaded < k + window; ++loaded) {
            Job& job = jobs[loaded];
            job.leaf = leaves[loaded];
            job.path = prefix + std::to_string(job.leaf) + ".png";
            job.temp = tileFolder + ".tmp_" + stripDir(job.path);
            job.tile = toArgb(driver, loadFirstImage(driver, job.path));
            if (!job.tile) {
                job.tile = driver->createImage(irr::video::ECF_A8R8G8B8,
                                               irr::core::dimension2d<irr::u32>(kNewTileSize, kNewTileSize));
                std::memset(job.tile->lock(), 0, job.tile->getImageDataSizeInBytes());
                job.tile->unlock();
            }
            IArea* area = tree->get(job.leaf);
            job.outside = leafOutsideBorders(area->getNWEdge(), area->getSEEdge(),
                                             static_cast<int>(job.tile->getDimension().Width),
                                             static_cast<int>(job.tile->getDimension().Height), limits);
            const std::lock_guard<std::mutex> lock(mutex);
            prepared = loaded + 1;
            changed.notify_all();
        }

        Job& job = jobs[k];
        std::printf("Filling Leaf %i of %i ...\n", static_cast<int>(k + 1), static_cast<int>(total));
        {
            std::unique_lock<std::mutex> lock(mutex);
            if (!job.taken) {
                // No worker has come to it: this thread fills it.
                Job* mine = take(lock);
                lock.unlock();
                compute(*mine, nullptr, *scratch);
                lock.lock();
                mine->done = true;
            }
            changed.wait(lock, [&] { return job.done; });
        }

        if (!job.covered) continue;
        std::printf("Writing image: %s...\n", job.path.c_str());
        // Written beside the tile and renamed into place, so a tile on disk is always whole.
        int code = job.writeErrno;
        if (job.written) {
            job.written = false;
            if (::rename(job.temp.c_str(), job.path.c_str()) == 0) {
                written[job.leaf] = true;
                continue;
            }
            code = errno;
            ::unlink(job.temp.c_str());
        }
        if (writeError) *writeError = "cannot write the tile " + job.path + ": " + std::strerror(code);
        break;
    }

    {
        const std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        changed.notify_all();
    }
    for (std::thread& worker : workers) worker.join();
    // Tiles read or written ahead of a failed write.
    for (Job& job : jobs) {
        if (job.tile) job.tile->drop();
        if (job.written) ::unlink(job.temp.c_str());
    }
    std::fflush(stdout);
    return written;
}

bool GeoTiffImporter::fillTile(irr::video::IImage* image, GeoTiffProjection* projection,
                               const GeoTiffProjection::Converter* converter, Scratch& b, irr::video::IImage* tile,
                               const ChartPosition& leafNorthWest, const ChartPosition& leafSouthEast,
                               int antiAliasing, const Limits& limits) {
    const int width = static_cast<int>(tile->getDimension().Width);
    const int height = static_cast<int>(tile->getDimension().Height);
    const int n = std::max(antiAliasing, 0);
    const std::size_t un = static_cast<std::size_t>(n);
    const std::size_t across = static_cast<std::size_t>(width) * un;  // sub-sample columns
    const std::size_t down = static_cast<std::size_t>(height) * un;   // sub-sample rows
    const double lonW = leafNorthWest.longitude;
    const double dLon = leafSouthEast.longitude - lonW;
    const double latS = leafSouthEast.latitude;
    const double dLat = leafNorthWest.latitude - latS;

    // Every sub-sample's longitude (by sub-sample column x n + i) and latitude (by row y n + j),
    // each with whether the borders keep it.
    b.lon.resize(across);
    b.lonKept.resize(across);
    for (int x = 0; x < width; ++x)
        for (int i = 0; i < n; ++i) {
            const std::size_t u = static_cast<std::size_t>(x) * un + static_cast<std::size_t>(i);
            b.lon[u] = sampleLongitude(lonW, dLon, width, n, x, i);
            b.lonKept[u] = !((limits.west && transformLongitude(b.lon[u], *limits.west) < 0) ||
                             (limits.east && transformLongitude(b.lon[u], *limits.east) > 0));
        }
    b.lat.resize(down);
    b.latKept.resize(down);
    for (int y = 0; y < height; ++y)
        for (int j = 0; j < n; ++j) {
            const std::size_t v = static_cast<std::size_t>(y) * un + static_cast<std::size_t>(j);
            b.lat[v] = sampleLatitude(latS, dLat, height, n, y, j);
            b.latKept[v] = !((limits.south && b.lat[v] < *limits.south) || (limits.north && b.lat[v] > *limits.north));
        }

    const PixelSource source(image);
    const Lattice lattice(projection, converter, b, across, down, [&](double u) {
        return lonW + ((u + 0.5) / n - 0.5) / width * dLon;
    }, [&](double v) { return latS + (1.0 - ((v + 0.5) / n - 0.5) / height) * dLat; });

    // Tiles are 32-bit ARGB (toArgb): their pixels are read and written as words.
    irr::u32* words = static_cast<irr::u32*>(tile->lock());
    const std::size_t pitch = tile->getPitch() / 4;
    bool covered = false;
    const double imageWidth = source.width;
    const double imageHeight = source.height;
    const irr::core::rect<int>* rect = limits.pixelRect;
    std::vector<long>& sums = b.sums;
    for (int x = 0; x < width; ++x) {
        // Red, green, blue and count of the sub-samples on the image, per pixel of the column.
        sums.assign(4 * static_cast<std::size_t>(height), 0);
        b.where.clear();
        b.cx.clear();
        b.cy.clear();
        for (std::size_t i = 0; i < un; ++i) {
            const std::size_t u = static_cast<std::size_t>(x) * un + i;
            if (!b.lonKept[u]) continue;
            for (std::size_t cellRow = 0; cellRow < lattice.cellRows(); ++cellRow) {
                const Lattice::Segment segment = lattice.segment(u, cellRow, source, rect);
                if (segment.kind == Lattice::Segment::AllOff) continue;
                const std::size_t first = cellRow * Lattice::kStep;
                const std::size_t end = std::min(down, first + Lattice::kStep);
                for (std::size_t v = first; v < end; ++v) {
                    if (!b.latKept[v]) continue;
                    const std::size_t y = v / un;
                    irr::u32 rgb = 0;
                    const Lattice::Verdict verdict = segment.kind == Lattice::Segment::AllUnsure
                                                         ? Lattice::Unsure
                                                         : Lattice::classify(segment, v - first, source, rect, rgb);
                    if (verdict == Lattice::Flat) {
                        long* sum = &sums[4 * y];
                        sum[0] += (rgb >> 16) & 0xFF;
                        sum[1] += (rgb >> 8) & 0xFF;
                        sum[2] += rgb & 0xFF;
                        ++sum[3];
                    } else if (verdict == Lattice::Unsure) {
                        b.where.push_back(y);
                        b.cx.push_back(b.lon[u]);
                        b.cy.push_back(b.lat[v]);
                    }
                }
            }
        }
        // The sub-samples the lattice cannot settle, converted exactly and weighed as in
        // fillColumn; the sums are whole numbers, so their order does not matter.
        b.ok.assign(b.where.size(), 0);
        convert(projection, converter, b.where.size(), b.cx.data(), b.cy.data(), b.ok.data());
        for (std::size_t k = 0; k < b.where.size(); ++k) {
            if (!b.ok[k]) continue;
            const double sx = b.cx[k];
            const double sy = b.cy[k];
            if (!(sx >= 0 && sx < imageWidth && sy >= 0 && sy < imageHeight)) continue;
            if (rect && !(rect->UpperLeftCorner.X < sx && sx < rect->LowerRightCorner.X &&
                          rect->UpperLeftCorner.Y < sy && sy < rect->LowerRightCorner.Y))
                continue;
            const irr::video::SColor c = interpolateOnImage(source, sx, sy);
            long* sum = &sums[4 * b.where[k]];
            sum[0] += c.getRed();
            sum[1] += c.getGreen();
            sum[2] += c.getBlue();
            ++sum[3];
        }

        for (int y = 0; y < height; ++y) {
            const long* sum = &sums[4 * static_cast<std::size_t>(y)];
            const irr::video::SColor fresh =
                sum[3] == 0 ? irr::video::SColor(0)
                            : irr::video::SColor(255, static_cast<irr::u32>(sum[0] / sum[3]),
                                                 static_cast<irr::u32>(sum[1] / sum[3]),
                                                 static_cast<irr::u32>(sum[2] / sum[3]));
            irr::u32& word = words[static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(x)];
            const irr::video::SColor stored(word);
            if (fresh.getAlpha() != 0) covered = true;
            irr::video::SColor result = fresh;
            if (stored.getAlpha() != 0) {
                if (fresh.getAlpha() == 0)
                    result = stored;
                else
                    result = irr::video::SColor(255, (stored.getRed() + fresh.getRed()) / 2,
                                                (stored.getGreen() + fresh.getGreen()) / 2,
                                                (stored.getBlue() + fresh.getBlue()) / 2);
            }
            word = result.color;
        }
    }
    tile->unlock();
    return covered;
}

void GeoTiffImporter::fillColumn(irr::video::IImage* image, GeoTiffProjection* projection,
                                 const GeoTiffProjection::Converter* converter, Scratch& b, int tileWidth,
                                 int tileHeight, int x, int yFirst, int count, const ChartPosition& leafNorthWest,
                                 const ChartPosition& leafSouthEast, int antiAliasing, const Limits& limits,
                                 irr::video::SColor* out) {
    const int n = antiAliasing;
    if (n <= 0 || count <= 0) {
        for (int k = 0; k < count; ++k) out[k] = irr::video::SColor(0);
        return;
    }
    const double lonW = leafNorthWest.longitude;
    const double latN = leafNorthWest.latitude;
    const double dLon = leafSouthEast.longitude - lonW;
    const double dLat = latN - leafSouthEast.latitude;
    const double latS = leafSouthEast.latitude;
    const std::size_t un = static_cast<std::size_t>(n);
    const std::size_t perPixel = un * un;

    // The column's sub-sample longitudes (one per i) and latitudes (one per row and j), each
    // with whether the borders keep it: a sub-sample is dropped when its longitude or its
    // latitude is.
    b.lon.resize(un);
    b.lonKept.resize(un);
    for (int i = 0; i < n; ++i) {
        const double lon = sampleLongitude(lonW, dLon, tileWidth, n, x, i);
        b.lon[static_cast<std::size_t>(i)] = lon;
        b.lonKept[static_cast<std::size_t>(i)] = !((limits.west && transformLongitude(lon, *limits.west) < 0) ||
                                                   (limits.east && transformLongitude(lon, *limits.east) > 0));
    }
    b.lat.resize(un * static_cast<std::size_t>(count));
    b.latKept.resize(b.lat.size());
    for (int k = 0; k < count; ++k) {
        const int y = yFirst + k;
        for (int j = 0; j < n; ++j) {
            const double lat = sampleLatitude(latS, dLat, tileHeight, n, y, j);
            const std::size_t at = static_cast<std::size_t>(k) * un + static_cast<std::size_t>(j);
            b.lat[at] = lat;
            b.latKept[at] = !((limits.south && lat < *limits.south) || (limits.north && lat > *limits.north));
        }
    }

    // The kept sub-samples, i (along longitude) outer and j (along latitude) inner per pixel;
    // `where` holds each one's index among the column's count x n x n, and all are converted in
    // one call.
    b.where.clear();
    b.cx.clear();
    b.cy.clear();
    for (int k = 0; k < count; ++k) {
        for (std::size_t i = 0; i < un; ++i) {
            if (!b.lonKept[i]) continue;
            const double lon = b.lon[i];
            for (std::size_t j = 0; j < un; ++j) {
                const std::size_t row = static_cast<std::size_t>(k) * un + j;
                if (!b.latKept[row]) continue;
                b.where.push_back(static_cast<std::size_t>(k) * perPixel + i * un + j);
                b.cx.push_back(lon);
                b.cy.push_back(b.lat[row]);
            }
        }
    }
    b.ok.assign(b.where.size(), 0);
    convert(projection, converter, b.where.size(), b.cx.data(), b.cy.data(), b.ok.data());

    const PixelSource source(image);
    const double width = source.width;
    const double height = source.height;
    const irr::core::rect<int>* rect = limits.pixelRect;
    std::size_t s = 0;
    for (int k = 0; k < count; ++k) {
        const std::size_t end = (static_cast<std::size_t>(k) + 1) * perPixel;
        long red = 0, green = 0, blue = 0, hits = 0;
        for (; s < b.where.size() && b.where[s] < end; ++s) {
            if (!b.ok[s]) continue;
            const double sx = b.cx[s];
            const double sy = b.cy[s];
            if (!(sx >= 0 && sx < width && sy >= 0 && sy < height)) continue;
            if (rect && !(rect->UpperLeftCorner.X < sx && sx < rect->LowerRightCorner.X &&
                          rect->UpperLeftCorner.Y < sy && sy < rect->LowerRightCorner.Y))
                continue;
            const irr::video::SColor c = interpolateOnImage(source, sx, sy);
            red += c.getRed();
            green += c.getGreen();
            blue += c.getBlue();
            ++hits;
        }
        out[k] = hits == 0 ? irr::video::SColor(0)
                           : irr::video::SColor(255, static_cast<irr::u32>(red / hits),
                                                static_cast<irr::u32>(green / hits),
                                                static_cast<irr::u32>(blue / hits));
    }
}

irr::video::SColor GeoTiffImporter::readGeoTiffPixelAntiAliased(
    irr::video::IImage* image, GeoTiffProjection* projection, int tileWidth, int tileHeight, int x, int y,
    const ChartPosition& leafNorthWest, const ChartPosition& leafSouthEast, int antiAliasing, double* west,
    double* east, double* south, double* north, irr::core::rect<int>* pixelRect) {
    irr::video::SColor colour;
    fillColumn(image, projection, nullptr, *scratch, tileWidth, tileHeight, x, y, 1, leafNorthWest, leafSouthEast,
               antiAliasing, Limits{west, east, south, north, pixelRect}, &colour);
    return colour;
}

irr::video::SColor GeoTiffImporter::getInterpolatedColor(irr::video::IImage* image, double x, double y) {
    if (!image) return irr::video::SColor(0);
    const PixelSource source(image);
    return interpolate(source, x, y);
}

std::list<int> findOverlappingAreaLeafes(IArea** areas, ChartPosition northWest, ChartPosition southEast,
                                         int rootIndex) {
    const double W = Angle360(northWest.longitude);
    double N = Latitudinize(northWest.latitude);
    const double E = Angle360(southEast.longitude);
    double S = Latitudinize(southEast.latitude);
    if (W > E) {
        std::list<int> out = findOverlappingAreaLeafes(areas, ChartPosition{W, N}, ChartPosition{360.0, S}, rootIndex);
        out.splice(out.end(), findOverlappingAreaLeafes(areas, ChartPosition{0.0, N}, ChartPosition{E, S}, rootIndex));
        return out;
    }
    if (S > N) std::swap(S, N);
    return hlp_findOverlappingAreaLeafes(areas, ChartPosition{W, N}, ChartPosition{E, S}, rootIndex);
}

std::list<int> hlp_findOverlappingAreaLeafes(IArea** areas, ChartPosition northWest, ChartPosition southEast,
                                             int index) {
    std::list<int> out;
    IArea* area = areas[index];
    if (!area) return out;
    if (!area->isLeaf()) {
        for (int child : static_cast<AreaNode*>(area)->getChildren())
            out.splice(out.end(), hlp_findOverlappingAreaLeafes(areas, northWest, southEast, child));
        return out;
    }
    const double lw = area->getNWEdge().longitude;
    const double ln = area->getNWEdge().latitude;
    const double le = area->getSEEdge().longitude;
    const double ls = area->getSEEdge().latitude;
    const double W = Angle0to360(northWest.longitude);
    const double E = Angle0to360(southEast.longitude);
    const double N = Latitudinize(northWest.latitude);
    const double S = Latitudinize(southEast.latitude);
    auto within = [](double low, double v, double high) { return low <= v && v <= high; };
    bool lonHit;
    if (W <= E)
        lonHit = within(lw, W, le) || within(lw, E, le) || (W <= lw && le <= E);
    else
        lonHit = within(lw, W, le) || within(lw, 360.0, le) || (W <= lw && le <= 360.0) || within(lw, 0.0, le) ||
                 within(lw, E, le) || (0.0 <= lw && le <= E);
    const bool latHit = within(ls, S, ln) || within(ls, N, ln) || (S <= ls && ln <= N);
    if (lonHit && latHit) out.push_back(index);
    return out;
}
