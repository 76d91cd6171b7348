#pragma once
// The tile half of a map-tile transfer: which answers hold a tile. Everything a tile transfer
// shares with the program's other transfers (policy, options, multi driver, back-off) is in
// net/Transfer.h.
#include <string>

#include "net/Transfer.h"

// True when the bytes start with the eight-byte PNG file signature.
bool hasPngSignature(const std::string& start);

// How a finished tile transfer is to be treated.
enum class TileAnswer {
    Tile,     // status 200 with a PNG image: store it
    Missing,  // 404 or 410: the server has no such tile; skip it
    Refused,  // 401, 403, 451 or "Access denied.": the server does not want us; stop
    Retry,    // a transfer error, 429, 5xx, or an answer that is no tile: try again later
};
// curlResult: the transfer's libcurl result; status: the HTTP status; start: the first bytes of
// the body.
TileAnswer classifyTileAnswer(int curlResult, long status, const std::string& start);
