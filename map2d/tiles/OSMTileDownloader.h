#pragma once
// Fetches every map tile of an area, for all zooms up to a maximum, from the caller's mirrors
// into a tile folder (zoom/column/row.png), one tile at a time on a worker thread; skips the
// tiles the content table calls uniformly water, land or ice, keeps tiles already on disk, and
// estimates the space a download needs.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/ChartPosition.h"
#include "map2d/tiles/TileTransfer.h"

class OSMTileDownloaderPrivate;
struct OSMTileIndex;

// The content class of a tile (0: it has an image of its own; see TileMath.h).
using TileContentLookup = std::function<uint8_t(const OSMTileIndex&)>;

class OSMTileDownloader {
public:
    // content: the content classes to go by; empty: the program's built-in table.
    explicit OSMTileDownloader(TransferPolicy policy = TransferPolicy(),
                               TileContentLookup content = TileContentLookup());
    // Cancels a run and waits for it (it stops after its current tile).
    ~OSMTileDownloader();
    OSMTileDownloader(const OSMTileDownloader&) = delete;
    OSMTileDownloader& operator=(const OSMTileDownloader&) = delete;

    // 0 idle, 1 a run is active, 2 the last run (or its start) failed.
    int getState() const;
    // The fraction of the run's tiles handled; 1 when no run is active.
    double getProgress() const;
    // Asks a run to stop after its current tile; a running transfer is aborted.
    void cancel();

    // The expected download size: the tiles of the area up to maxZoom that need an image of
    // their own, times bytesPerTile.
    uint64_t estimateSpaceRequirements(ChartPosition northWest, ChartPosition southEast, unsigned maxZoom,
                                       uint64_t bytesPerTile) const;
    // Starts a run; false when one is active, no https mirror or no folder is given, or the
    // worker cannot start. Mirrors that are not https addresses are left out.
    bool downloadTilesForArea(const std::string& targetFolder, const std::vector<std::string>& mirrors,
                              ChartPosition northWest, ChartPosition southEast, unsigned maxZoom);

private:
    OSMTileDownloaderPrivate* d;
};
