#pragma once
// Turns one georeferenced chart image into background-chart tiles: every 0.5-degree leaf of the
// world-wide area tree that the image's outline overlaps gets its 512 x 512 tile resampled from
// the image (n x n sub-samples per tile pixel), blended into the tile already there, and
// written when the image covered any of it. The written leaves are merged into the image's
// ".bg" list and the vendor's dirty flag is set, so the program rebuilds the vendor's coarser
// images at its next start (chart/area/BackgroundList.h has the names and formats).
//
// Tiles are filled on as many threads as there are processors and written in the leaves' order;
// the lines printed and the files written do not depend on the number of threads.
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <SColor.h>
#include <rect.h>

#include "chart/area/IArea.h"
#include "common/ChartPosition.h"
#include "tools/chartimport/GeoTiffProjection.h"

namespace irr {
class IrrlichtDevice;
namespace video {
class IImage;
class IVideoDriver;
}  // namespace video
}  // namespace irr

class AreaTree;

class GeoTiffImporter {
public:
    // Optional limits: a null pointer means none. Borders in degrees, inclusive; the pixel
    // rectangle in raster pixels of the GeoTIFF, exclusive.
    struct Limits {
        double* west = nullptr;
        double* east = nullptr;
        double* south = nullptr;
        double* north = nullptr;
        irr::core::rect<int>* pixelRect = nullptr;
    };

    GeoTiffImporter(irr::IrrlichtDevice* device, const std::string& vendorName, bool writeDirtyIni);
    virtual ~GeoTiffImporter();

    // The whole import. outFolder ends in "/"; it and the vendor's tile folder are created when
    // missing, but only once the GeoTIFF has been read, georeferenced and decoded. False, with a
    // message on standard output, when any of that or a write fails; the list then names only
    // the tiles on disk.
    virtual bool importGeoTiffManually(std::string geoTiffPath, IArea::BgType type, std::string outFolder,
                                       int antiAliasing, double* west, double* east, double* south, double* north,
                                       irr::core::rect<int>* pixelRect);

    // After a failed import: true when the GeoTIFF was read and the output could not be written
    // (a folder, the dirty flag, a tile or the list), false when the GeoTIFF itself failed.
    bool failedWriting() const { return writeFailed; }

    // Fills and writes the tiles of the leaves overlapping the outline; returns the leaves
    // written. When a tile cannot be written, *writeError (when given) gets the reason and the
    // import stops there.
    virtual std::map<int, bool> importGeoTiff(irr::video::IImage* image, GeoTiffProjection* projection,
                                              IArea::BgType type, std::string tileFolder, ChartPosition northWest,
                                              ChartPosition southEast, int antiAliasing, double* west, double* east,
                                              double* south, double* north, irr::core::rect<int>* pixelRect,
                                              std::string* writeError = nullptr);

    // The colour of tile pixel (x, y): the mean of the n x n sub-samples that fall on the image
    // inside the limits, opaque, or transparent black when none does.
    virtual irr::video::SColor readGeoTiffPixelAntiAliased(irr::video::IImage* image, GeoTiffProjection* projection,
                                                           int tileWidth, int tileHeight, int x, int y,
                                                           const ChartPosition& leafNorthWest,
                                                           const ChartPosition& leafSouthEast, int antiAliasing,
                                                           double* west, double* east, double* south, double* north,
                                                           irr::core::rect<int>* pixelRect);

    // The image's colour at a fractional raster position, from the four neighbouring pixels
    // weighted by inverse distance (a position on a pixel gives that pixel).
    virtual irr::video::SColor getInterpolatedColor(irr::video::IImage* image, double x, double y);

    // The world-wide area tree the importer uses (built at the first call).
    AreaTree& areaTree();

    // The geographic outline of the raster, from points along all four of its edges (a projected
    // chart's edges bow). Longitudes are unwrapped from the top-left corner, so an outline across
    // the 180 meridian runs past 180. False when no edge point converts.
    static bool findOutline(const GeoTiffProjection& projection, ChartPosition& northWest, ChartPosition& southEast);

    // Buffers for filling tiles, one set per thread (defined with the code that uses them).
    struct Scratch;

private:
    // Colours of the tile pixels (x, yFirst) .. (x, yFirst + count - 1), converting all their
    // sub-samples in one call: with the projection itself, or with a converter of the calling
    // thread when one is given.
    static void fillColumn(irr::video::IImage* image, GeoTiffProjection* projection,
                           const GeoTiffProjection::Converter* converter, Scratch& scratch, int tileWidth,
                           int tileHeight, int x, int yFirst, int count, const ChartPosition& leafNorthWest,
                           const ChartPosition& leafSouthEast, int antiAliasing, const Limits& limits,
                           irr::video::SColor* out);

    // Resamples the image onto the tile and blends the result into it; true when the image
    // covered any of its pixels.
    static bool fillTile(irr::video::IImage* image, GeoTiffProjection* projection,
                         const GeoTiffProjection::Converter* converter, Scratch& scratch, irr::video::IImage* tile,
                         const ChartPosition& leafNorthWest, const ChartPosition& leafSouthEast, int antiAliasing,
                         const Limits& limits);

    // True when every sub-sample of the leaf's tile lies outside the borders.
    static bool leafOutsideBorders(const ChartPosition& leafNorthWest, const ChartPosition& leafSouthEast,
                                   int tileWidth, int tileHeight, const Limits& limits);

    irr::IrrlichtDevice* device;
    irr::video::IVideoDriver* driver;
    std::string vendorName;
    bool writeDirtyIni;
    // The last import failed at its output.
    bool writeFailed = false;
    // Built at the first import and kept for the next ones.
    std::unique_ptr<AreaTree> tree;
    // The buffers of the calling thread.
    std::unique_ptr<Scratch> scratch;
};

// Leaves of the tree overlapping the box (borders count), every leaf under rootIndex tested; a
// box across longitude 0/360 is searched as two boxes, the part up to 360 first.
std::list<int> findOverlappingAreaLeafes(IArea** areas, ChartPosition northWest, ChartPosition southEast,
                                         int rootIndex);
std::list<int> hlp_findOverlappingAreaLeafes(IArea** areas, ChartPosition northWest, ChartPosition southEast,
                                             int index);
