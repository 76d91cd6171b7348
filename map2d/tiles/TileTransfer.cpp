/*
 * Judges a tile server's answer by curl result, status and first bytes, so that the updater can
 * store, skip or retry the tile.
 */
#include "map2d/tiles/TileTransfer.h"

#include <curl/curl.h>

#include <cstring>

bool hasPngSignature(const std::string& start) {
    static const char signature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    return start.size() >= 8 && std::memcmp(start.data(), signature, 8) == 0;
}

TileAnswer classifyTileAnswer(int curlResult, long status, const std::string& start) {
    if (curlResult != CURLE_OK) return TileAnswer::Retry;
    // Tested before status 200, since a text starting with "Access denied." counts as refused
    // whatever its status.
    if (status == 401 || status == 403 || status == 451 || start.compare(0, 14, "Access denied.") == 0)
        return TileAnswer::Refused;
    if (status == 404 || status == 410) return TileAnswer::Missing;
    if (status == 200 && hasPngSignature(start)) return TileAnswer::Tile;
    return TileAnswer::Retry;
}
