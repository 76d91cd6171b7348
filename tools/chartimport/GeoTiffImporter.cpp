#include "tools/chartimport/GeoTiffImporter.h"

#include <IImage.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "chart/area/AreaTree.h"
#include "chart/area/BackgroundList.h"
#include "common/FileReplace.h"
#include "common/IrrCompat.h"
#include "common/StringHelpers.h"
#include "common/mathUtils.h"
#include "tools/chartimport/GeoTiffProjection.h"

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
    std::printf("Error: cannot create the folder %s: %s\n", path.c_str(),
                code == EEXIST ? "a file of that name is in the way" : std::strerror(code));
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

}  // namespace

GeoTiffImporter::GeoTiffImporter(irr::IrrlichtDevice* engineDevice, const std::string& vendor, bool dirtyIni)
    : device(engineDevice),
      driver(engineDevice ? engineDevice->getVideoDriver() : nullptr),
      vendorName(vendor),
      writeDirtyIni(dirtyIni) {}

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
    int counter = 0;
    for (int leaf : leaves) {
        std::printf("Filling Leaf %i of %i ...\n", ++counter, static_cast<int>(leaves.size()));
        const std::string path = prefix + std::to_string(leaf) + ".png";
        irr::video::IImage* tile = toArgb(driver, loadFirstImage(driver, path));
        if (!tile) {
            tile = driver->createImage(irr::video::ECF_A8R8G8B8,
                                       irr::core::dimension2d<irr::u32>(kNewTileSize, kNewTileSize));
            std::memset(tile->lock(), 0, tile->getImageDataSizeInBytes());
            tile->unlock();
        }
        const int width = static_cast<int>(tile->getDimension().Width);
        const int height = static_cast<int>(tile->getDimension().Height);
        IArea* area = tree->get(leaf);
        const ChartPosition leafNW = area->getNWEdge();
        const ChartPosition leafSE = area->getSEEdge();
        if (leafOutsideBorders(leafNW, leafSE, width, height, limits)) {
            // Nothing of the image lands on this tile: it stays as it is.
            tile->drop();
            continue;
        }

        bool covered = false;
        std::vector<irr::video::SColor> column(static_cast<std::size_t>(height));
        for (int x = 0; x < width; ++x) {
            fillColumn(image, projection, width, height, x, 0, height, leafNW, leafSE, antiAliasing, limits,
                       column.data());
            for (int y = 0; y < height; ++y) {
                const irr::video::SColor fresh = column[static_cast<std::size_t>(y)];
                const irr::video::SColor stored = tile->getPixel(static_cast<irr::u32>(x), static_cast<irr::u32>(y));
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
                tile->setPixel(static_cast<irr::u32>(x), static_cast<irr::u32>(y), result);
            }
        }

        if (covered) {
            std::printf("Writing image: %s...\n", path.c_str());
            // Written beside the tile and renamed into place, so a tile on disk is always whole.
            const std::string temp = tileFolder + ".tmp_" + stripDir(path);
            const bool ok = driver->writeImageToFile(tile, temp.c_str()) && ::rename(temp.c_str(), path.c_str()) == 0;
            if (!ok) {
                const int code = errno;
                ::unlink(temp.c_str());
                tile->drop();
                if (writeError) *writeError = "cannot write the tile " + path + ": " + std::strerror(code);
                break;
            }
            written[leaf] = true;
        }
        tile->drop();
    }
    std::fflush(stdout);
    return written;
}

void GeoTiffImporter::fillColumn(irr::video::IImage* image, GeoTiffProjection* projection, int tileWidth,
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
    const std::size_t perPixel = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    const std::size_t total = perPixel * static_cast<std::size_t>(count);

    // All sub-samples of the column: i (along longitude) outer, j (along latitude) inner. Those
    // inside the borders are listed in `where` and converted in one call.
    Scratch& b = scratch;
    b.px.resize(total);
    b.py.resize(total);
    b.converted.assign(total, 0);
    b.where.clear();
    b.cx.clear();
    b.cy.clear();
    std::size_t at = 0;
    for (int k = 0; k < count; ++k) {
        const int y = yFirst + k;
        for (int i = 0; i < n; ++i) {
            const double lon = lonW + ((i + 0.5) / n + (x - 0.5)) / tileWidth * dLon;
            for (int j = 0; j < n; ++j, ++at) {
                const double lat = latS + (1.0 - ((j + 0.5) / n + (y - 0.5)) / tileHeight) * dLat;
                const bool dropped = (limits.west && transformLongitude(lon, *limits.west) < 0) ||
                                     (limits.east && transformLongitude(lon, *limits.east) > 0) ||
                                     (limits.south && lat < *limits.south) || (limits.north && lat > *limits.north);
                if (dropped) continue;
                b.where.push_back(at);
                b.cx.push_back(lon);
                b.cy.push_back(lat);
            }
        }
    }
    b.ok.assign(b.where.size(), 0);
    projection->longLat2ImgCoords(b.where.size(), b.cx.data(), b.cy.data(), b.ok.data());
    for (std::size_t k = 0; k < b.where.size(); ++k) {
        b.px[b.where[k]] = b.cx[k];
        b.py[b.where[k]] = b.cy[k];
        b.converted[b.where[k]] = b.ok[k];
    }
    const std::vector<double>& px = b.px;
    const std::vector<double>& py = b.py;
    const std::vector<int>& converted = b.converted;

    const PixelSource source(image);
    const double width = source.width;
    const double height = source.height;
    const irr::core::rect<int>* rect = limits.pixelRect;
    at = 0;
    for (int k = 0; k < count; ++k) {
        long red = 0, green = 0, blue = 0, hits = 0;
        for (std::size_t s = 0; s < perPixel; ++s, ++at) {
            if (!converted[at]) continue;
            const double sx = px[at];
            const double sy = py[at];
            if (!(sx >= 0 && sx < width && sy >= 0 && sy < height)) continue;
            if (rect && !(rect->UpperLeftCorner.X < sx && sx < rect->LowerRightCorner.X &&
                          rect->UpperLeftCorner.Y < sy && sy < rect->LowerRightCorner.Y))
                continue;
            const irr::video::SColor c = interpolate(source, sx, sy);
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
    fillColumn(image, projection, tileWidth, tileHeight, x, y, 1, leafNorthWest, leafSouthEast, antiAliasing,
               Limits{west, east, south, north, pixelRect}, &colour);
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
