#pragma once
// The part of the tile store updater the worker thread shares; also the tile list reader, which
// the tests and the fuzz target reach directly.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <iosfwd>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "chart/OSMTileIndex.h"
#include "map2d/tiles/TileTransfer.h"

class OSMTileUpdaterPrivate {
public:
    OSMTileUpdaterPrivate(const std::string& tilesFolder, const std::string& imagesFolder, const std::string& baseUrl,
                          TransferPolicy policy);

    static void* threadMainWrapper(void* self);
    void threadMain();
    static size_t write_callback(char* data, size_t size, size_t count, void* context);

    // A tile index from a list line ("11/1073/698") or a file path (".../11/1073/698.png"): the
    // last three numbers, separated by "/" or "\", read from the end; see the tests for the odd
    // cases. A text without digits gives (0, 0, 0).
    static OSMTileIndex parseTileIndex(const std::string& text);
    // Adds the tile of every line of a tile list (a blank line too: it names (0, 0, 0)).
    static void readTileList(std::istream& list, std::set<OSMTileIndex>& wanted);
    // Reads the lists and the store: the stored tiles no list wants and the listed tiles the
    // store lacks, each in ascending order. False (logged) when the images folder, the tiles
    // folder or a list cannot be read.
    bool collect(std::vector<OSMTileIndex>& toDelete, std::vector<OSMTileIndex>& toDownload) const;
    // The tile's image path below the tiles folder.
    std::string tilePath(const OSMTileIndex& tile) const;

    const std::string tilesFolder, imagesFolder, baseUrl;
    const TransferPolicy policy;
    unsigned long workerThread = 0;

    std::mutex progressMutex;  // guards the four fields below
    std::condition_variable cancelWake;
    bool cancelRequested = false;
    uint32_t tilesToDownload = 0;
    uint32_t tilesDownloaded = 0;
    int state = 3;
    // Mirrors cancelRequested for libcurl's progress function, which aborts running transfers.
    std::atomic<bool> abortTransfers{false};

private:
    // Sets the counters and the state of a new phase; false (state IDLE) when a cancel came.
    bool enterPhase(int newState, uint32_t toDownload, uint32_t downloaded);
    void setState(int newState);
};
