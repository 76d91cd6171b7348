// Tile lists arrive with downloaded map-tile packages: the reader must take every byte sequence,
// and every tile it reads must come back unchanged from the store path made for it (the store
// finds its tiles by those paths, so a tile that read back differently would be fetched and
// deleted on every update).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

#include "map2d/tiles/OSMTileUpdaterPrivate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const OSMTileUpdaterPrivate store("/store/Images/tiles/", "/store/Images/", "https://127.0.0.1/",
                                             TransferPolicy());
    std::istringstream list(std::string(reinterpret_cast<const char*>(data), size));
    std::set<OSMTileIndex> wanted;
    OSMTileUpdaterPrivate::readTileList(list, wanted);
    for (const OSMTileIndex& tile : wanted) {
        if (!(OSMTileUpdaterPrivate::parseTileIndex(store.tilePath(tile)) == tile)) std::abort();
        if (!(OSMTileUpdaterPrivate::parseTileIndex(store.tilePath(tile) + ".000") == tile)) std::abort();
    }
    return 0;
}
