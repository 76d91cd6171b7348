#pragma once
// The map-tile store: the PNG tiles below the tiles folder follow the wanted tile lists (".tl"
// files in the images folder). A run on a worker thread deletes the stored tiles no list wants
// and downloads the listed ones the store lacks, up to 20 at a time, then clears the flag file
// "tileInfoDirty.ini" that asked for it. The GUI thread starts runs, polls them and may cancel.
#include <cstdint>
#include <string>

#include "map2d/tiles/TileTransfer.h"

class OSMTileUpdaterPrivate;

// The path with "/" appended unless it already ends in one; an empty path gives "/".
template <typename C>
std::basic_string<C> appendMissingPathDelimeter(const std::basic_string<C>& path) {
    std::basic_string<C> out = path;
    if (out.empty() || out.back() != static_cast<C>('/')) out += static_cast<C>('/');
    return out;
}

class OSMTileUpdater {
public:
    enum State {
        COLLECTING = 0,
        DELETING = 1,
        DOWNLOADING = 2,
        IDLE = 3,
        WRITE_ERROR = 4,
        DOWNLOAD_ERROR = 5,
    };
    struct Progress {
        uint32_t tilesToDownload = 0;
        uint32_t tilesDownloaded = 0;
        int state = IDLE;
    };

    // Creates the images folder and the tiles folder (failures ignored). baseUrl is the tile
    // server's https address; anything else leaves the updater unconfigured: no run starts.
    OSMTileUpdater(const std::string& tilesFolder, const std::string& imagesFolder, const std::string& baseUrl,
                   TransferPolicy policy = TransferPolicy());
    // Cancels and waits for a running worker.
    ~OSMTileUpdater();
    OSMTileUpdater(const OSMTileUpdater&) = delete;
    OSMTileUpdater& operator=(const OSMTileUpdater&) = delete;

    // Asks a running worker to stop (running transfers are aborted) and waits until it has.
    void cancel();
    Progress getProgress() const;
    // Key "dirty" of the flag file's global section is "1".
    bool checkDirty() const;
    // Starts a run when none is running, a server is configured and the flag is set.
    void checkDirtyAndDownload();
    // A tile server address is set and is https.
    bool isConfigured() const;

private:
    OSMTileUpdaterPrivate* d;
    bool workerToJoin = false;
};
